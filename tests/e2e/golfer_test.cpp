// The golfer animation on the real screen: the test build's golfer screen swings the driver
// on the back-tee photograph of hole 1 with a new player. Address, the top of the back swing
// and the finish are shot exactly (keys a, t, f) and compared with the bare photograph of the
// photo screen (the same photograph under the same fixed-time clouds).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

class GolferScreen : public shots::ReaderTest {};

struct Box {
  int x0 = 640, y0 = 480, x1 = -1, y1 = -1, count = 0;
};

// The pixels where two shots differ (the pointer's corner left aside).
Box Differ(const shots::Screenshot& a, const shots::Screenshot& b) {
  Box box;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if ((x >= 600 && y < 40) || a.At(x, y) == b.At(x, y)) continue;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x);
      box.y1 = std::max(box.y1, y);
      ++box.count;
    }
  }
  return box;
}

TEST_F(GolferScreen, TheDriverSwingIsDrawnIntoThePhotographAndNothingElseChanges) {
  // The pointer waits in the sky's corner in both runs.
  const shots::Screenshot photo = shots::BareTeePhotograph();
  ASSERT_TRUE(photo.Valid());

  shots::GameRun run;
  shots::LinkCourseData(run);
  run.Run("moveto 630 5\nwait 2500\nshot a.bmp\nkey t\nwait 300\nshot t.bmp\nkey f\nwait 300\nshot f.bmp\nquit\n",
          shots::TestScreenEnv("golfer"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot address = run.Shot("a.bmp"), top = run.Shot("t.bmp"), finish = run.Shot("f.bmp");
  ASSERT_TRUE(address.Valid() && top.Valid() && finish.Valid()) << run.output;

  // Each position changes the photograph only in a golfer-sized box on the tee (the golfer and
  // his shadow; the tee's ball lies in the lower half): a person 1.8 m tall is 89 pixels there.
  for (const auto* shot : {&address, &top, &finish}) {
    const Box golfer = Differ(photo, *shot);
    EXPECT_GT(golfer.count, 1500);
    EXPECT_LT(golfer.x1 - golfer.x0, 200);
    EXPECT_LT(golfer.y1 - golfer.y0, 160);
    EXPECT_GT(golfer.y1, 240);
  }
  // The three positions differ from one another near the ball, and only there.
  const Box all = Differ(photo, address);
  for (const auto& [a, b] : {std::pair{&address, &top}, std::pair{&top, &finish}, std::pair{&address, &finish}}) {
    const Box moved = Differ(*a, *b);
    EXPECT_GT(moved.count, 300);
    EXPECT_GE(moved.x0, all.x0 - 120);
    EXPECT_LE(moved.x1, all.x1 + 120);
    EXPECT_GE(moved.y0, all.y0 - 120);
    EXPECT_LE(moved.y1, all.y1 + 60);
  }
}

}  // namespace

#endif
