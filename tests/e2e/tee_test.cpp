// The first tee, on the real screen: the test build's tee screen starts a round of two new
// players on hole 1 of the demo course through the game's start of a round and hole; the first
// player addresses his ball on the tee. Then the second player's ball goes onto the fairway and
// the first is re-addressed: both balls show. Each shot is compared with the bare photograph of
// the photo screen (the same photograph under the same fixed-time clouds); the screen prints
// where each ball projects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

struct Point {
  int x = -1;
  int y = -1;
};

// "ball <who> x,y" from the program's output.
Point BallFrom(const std::string& output, const char* who) {
  const std::string key = std::string("ball ") + who + " ";
  const size_t at = output.find(key);
  Point p;
  if (at != std::string::npos) std::sscanf(output.c_str() + at + key.size(), "%d,%d", &p.x, &p.y);
  return p;
}

bool Whitish(const shots::Bgr& p) { return p.red > 150 && p.green > 150 && p.blue > 150; }

class TeeScreen : public shots::ReaderTest {};

TEST_F(TeeScreen, TheRoundStartsAtTheFirstTeeWithTheGolferAtAddress) {
  const shots::Screenshot photo = shots::BareTeePhotograph();
  ASSERT_TRUE(photo.Valid());

  shots::GameRun run;
  shots::LinkCourseData(run);
  // Four seconds in, the screen puts the second ball on the fairway and re-addresses.
  run.Run("moveto 630 5\nwait 3000\nshot a.bmp\nwait 2500\nshot b.bmp\nquit\n", shots::TestScreenEnv("tee"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot a = run.Shot("a.bmp");
  const shots::Screenshot b = run.Shot("b.bmp");
  ASSERT_TRUE(a.Valid());
  ASSERT_TRUE(b.Valid());
  const Point first = BallFrom(run.output, "1");
  const Point second = BallFrom(run.output, "2");
  ASSERT_GE(first.x, 0) << run.output;
  ASSERT_GE(second.x, 0) << run.output;

  // The tee photograph: the sky and the hills below the top panels and the near left of the
  // view above the bottom ones are the photo screen's.
  EXPECT_EQ(Differ(a, photo, 0, 60, 600, 140), 0);
  EXPECT_EQ(Differ(a, photo, 0, 250, 200, 435), 0);
  // The ball at its projected pixel: a white ball within a pixel or two of it.
  int white = 0;
  for (int y = first.y - 4; y <= first.y + 2; ++y) {
    for (int x = first.x - 3; x <= first.x + 3; ++x) white += Whitish(a.At(x, y)) && !Whitish(photo.At(x, y)) ? 1 : 0;
  }
  EXPECT_GE(white, 2) << "the ball at " << first.x << "," << first.y;
  // The golfer at address: a figure beside and above his ball.
  EXPECT_GT(Differ(a, photo, first.x - 120, first.y - 200, first.x + 60, first.y + 10), 500);

  // The second ball on the fairway: a few pixels change there, and nowhere else but the flag's
  // cloth (which waves between the shots) and the first player's golfer and ball stay put.
  EXPECT_GE(Differ(a, b, second.x - 3, second.y - 3, second.x + 4, second.y + 4), 1);
  EXPECT_LE(Differ(a, b, second.x - 3, second.y - 3, second.x + 4, second.y + 4), 36);
  // The golfer's own box, from his ball up to 150 px above it (the figure at address stands
  // some 85 px tall): down the demo hole's straight fairway the second ball (at 311,194) and
  // the flag's cloth above the brow (302-307, 168-172) are seen right above the first golfer
  // (his ball at 405,356), within 200 px of his ball.
  EXPECT_EQ(Differ(a, b, first.x - 120, first.y - 150, first.x + 60, first.y + 10), 0);
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
