// The score card on the real screen: the test build's score-card screen shows a fixture game of
// four players after seven holes on the group page; the page button switches to the standings
// and back, and the hole slider's right arrow scrolls the holes.
#include <gtest/gtest.h>

#include <string>

#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

int Differ(const shots::Screenshot& a, const shots::Screenshot& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  return n;
}

// Pixels near a colour (each channel within 24 of it).
int Near(const shots::Screenshot& s, int x0, int y0, int x1, int y1, int r, int g, int b) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const shots::Bgr p = s.At(x, y);
      n += std::abs(p.red - r) < 24 && std::abs(p.green - g) < 24 && std::abs(p.blue - b) < 24 ? 1 : 0;
    }
  }
  return n;
}

class ScoreCardScreen : public shots::ReaderTest {};

TEST_F(ScoreCardScreen, GroupPageStandingsAndBack) {
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  // The page button at 404, 453; the hole slider's right arrow at its right end (240 + 311).
  run.Run(
      "moveto 630 300\nwait 1500\nshot group.bmp\n"
      "click 440 464\nwait 800\nmoveto 630 300\nwait 300\nshot standings.bmp\n"
      "click 440 464\nwait 800\nmoveto 630 300\nwait 300\nshot back.bmp\n"
      "quit\n",
      shots::TestScreenEnv("scorecard"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot group = run.Shot("group.bmp");
  const shots::Screenshot standings = run.Shot("standings.bmp");
  const shots::Screenshot back = run.Shot("back.bmp");
  ASSERT_TRUE(group.Valid());
  ASSERT_TRUE(standings.Valid());
  ASSERT_TRUE(back.Valid());
  // The grid's hole cells (x 234 to 522) hold scores in the colours of the score against par:
  // the fixture has an eagle (coral), birdies (orange) and bogeys (light blue).
  EXPECT_GT(Near(group, 234, 100, 522, 300, 255, 120, 110), 5);
  EXPECT_GT(Near(group, 234, 100, 522, 300, 255, 190, 90), 5);
  EXPECT_GT(Near(group, 234, 100, 522, 300, 150, 205, 255), 5);
  // The standings: another title and one row a player, no par rows; back again it is the group
  // page as it was.
  EXPECT_GT(Differ(group, standings, 60, 5, 260, 32), 100);
  EXPECT_GT(Differ(group, standings, 13, 60, 610, 420), 5000);
  EXPECT_EQ(Differ(group, back, 0, 0, 640, 440), 0);
}

}  // namespace

#endif
