// The play screen on the real screen: the test build's "play" screen stands a new player on the
// back tee of the demo course's first hole and enters the play screen. Shot headless, the panels
// stand where the screen puts them over the photograph, and a click on the club button opens the
// club bag with its club distance panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using shots::Bgr;

// The panels are slate with a gold rim: dark, bluish-grey pixels; the photograph round them is
// grass or sky.
bool Slate(const Bgr& p) { return p.red < 90 && p.green < 100 && p.blue < 120 && p.blue >= p.red; }

int CountSlate(const shots::Screenshot& shot, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += Slate(shot.At(x, y)) ? 1 : 0;
  }
  return n;
}

class PlayScreen : public shots::ReaderTest {};

TEST_F(PlayScreen, PanelsStandRoundThePhotographAndTheClubButtonOpensTheBag) {
  UseFormat(true);
  shots::GameRun run;
  for (const char* folder : {"cd", "coursexx", "course03", "aidata"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder,
                                              run.start / folder);
  }
  run.Run("wait 3000\nshot before.bmp\nclick 615 455\nwait 600\nshot bag.bmp\nquit\n",
          {{"TEEMARK_TEST_SCREEN", "play"}, {"TEEMARK_PIXEL_FORMAT", "565"},
           {"TEEMARK_FIXED_TIME", "1000000"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot before = run.Shot("before.bmp");
  const shots::Screenshot bag = run.Shot("bag.bmp");
  ASSERT_TRUE(before.Valid() && bag.Valid()) << run.output;

  // The name plate (40..340 x 7..45) and the wind panel (524..616 x 7..39) are mostly panel.
  EXPECT_GT(CountSlate(before, 60, 10, 200, 20), 140 * 10 / 2);
  EXPECT_GT(CountSlate(before, 530, 10, 560, 36), 30 * 26 / 2);
  // The club bag (460..640 x 325..440) is closed before the click and open after it; its 14
  // lines (two columns of seven) stand on the bag's dark field.
  EXPECT_LT(CountSlate(before, 470, 340, 630, 430), 160 * 90 / 10);
  EXPECT_GT(CountSlate(bag, 470, 340, 630, 430), 160 * 90 / 2);
}

}  // namespace

#endif
