// The quick start through the real program: on the main menu without QCKSTART.SET (a first
// start) the quick start takes the standard settings, makes course 3 current, creates player
// file 1 and goes straight to the first tee of the demo course. Stored settings it cannot read
// bring up a box whose default answer (the pointer rests on it) resets them and goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screenshot.h"

namespace {

class QuickStartRun : public shots::ReaderTest {};

TEST_F(QuickStartRun, WithoutSettingsItGoesStraightToTheFirstTeeAndUnreadableOnesAskFirst) {
  for (const bool damaged : {false, true}) {
    shots::GameRun run;
    shots::LinkCourseData(run);
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
    if (damaged) testsupport::WriteFile(run.start / "QCKSTART.SET", "not the settings");
    // Quick start; with the box, its default answer where the pointer rests.
    run.Run(std::string("wait 300\nshot menu.bmp\nclick 176 164\nwait 500\nshot box.bmp\n") +
                (damaged ? "down left\nup left\n" : "") + "wait 3000\nmoveto 630 5\nwait 500\nshot tee.bmp\nquit\n",
            shots::kGameEnv);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const shots::Screenshot menu = run.Shot("menu.bmp");
    const shots::Screenshot box = run.Shot("box.bmp");
    const shots::Screenshot tee = run.Shot("tee.bmp");
    ASSERT_TRUE(menu.Valid());
    ASSERT_TRUE(box.Valid());
    ASSERT_TRUE(tee.Valid());
    // With unreadable settings the box stands over the middle of the menu; without any, nothing
    // is asked and the tee below comes of the one click.
    if (damaged) {
      EXPECT_GT(Differ(menu, box, 200, 180, 440, 260), 2000);
    }
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(run.start.path()) / "SAVED" / "PLAYERS" / "00000001.PLR"))
        << damaged;
    // The first tee's photograph in place of the menu: blue sky above the hills where the menu
    // is dark, and the hole's panel with the player's first stroke at the top left.
    int sky = 0;
    for (int y = 50; y < 130; ++y) {
      for (int x = 0; x < 600; ++x) {
        const shots::Bgr p = tee.At(x, y);
        sky += p.blue > 150 && p.blue > p.red ? 1 : 0;
      }
    }
    EXPECT_GT(sky, 5000) << damaged;
    EXPECT_GT(Differ(tee, menu, 0, 150, 640, 440), 100000) << damaged;
    EXPECT_GT(Differ(tee, menu, 40, 5, 400, 45), 5000) << damaged;
  }
}

}  // namespace
