// The quick start through the real program: on the main menu without QCKSTART.SET the quick
// start asks whether to reset to the defaults; OK makes course 3 current, creates player file 1
// and presses the quick start again, which goes straight to the first tee of the demo course.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screenshot.h"

namespace {

class QuickStartRun : public shots::ReaderTest {};

TEST_F(QuickStartRun, WithoutSettingsTheResetBoxLeadsToTheFirstTee) {
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  run.Run(
      "wait 300\nshot menu.bmp\n"
      "click 176 164\nwait 500\nshot box.bmp\n"  // quick start: the reset box
      "click 256 257\nwait 3000\nmoveto 630 5\nwait 500\nshot tee.bmp\nquit\n",  // OK
      shots::kGameEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot menu = run.Shot("menu.bmp");
  const shots::Screenshot box = run.Shot("box.bmp");
  const shots::Screenshot tee = run.Shot("tee.bmp");
  ASSERT_TRUE(menu.Valid());
  ASSERT_TRUE(box.Valid());
  ASSERT_TRUE(tee.Valid());
  // The box stands over the middle of the menu.
  EXPECT_GT(Differ(menu, box, 200, 180, 440, 260), 2000);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(run.start.path()) / "SAVED" / "PLAYERS" / "00000001.PLR"));
  // The first tee's photograph in place of the menu: blue sky above the hills where the menu
  // is dark, and the hole's panel with the player's first stroke at the top left.
  int sky = 0;
  for (int y = 50; y < 130; ++y) {
    for (int x = 0; x < 600; ++x) {
      const shots::Bgr p = tee.At(x, y);
      sky += p.blue > 150 && p.blue > p.red ? 1 : 0;
    }
  }
  EXPECT_GT(sky, 5000);
  EXPECT_GT(Differ(tee, menu, 0, 150, 640, 440), 100000);
  EXPECT_GT(Differ(tee, menu, 40, 5, 400, 45), 5000);
}

}  // namespace
