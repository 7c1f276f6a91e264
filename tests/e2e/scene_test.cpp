// What is drawn into the photograph, on the real screen: the test build's scene screen shows
// the demo course's first tee photograph with the flag, the player's demo golfer at address
// with his swing's own shadow; keys swing, take a divot, splash water and turn the view. Each shot is compared with the bare
// photograph of the photo screen (the same photograph under the same fixed-time clouds).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using shots::Bgr;

struct Box {
  int x0 = 640, y0 = 480, x1 = -1, y1 = -1;
  int count = 0;
  bool Empty() const { return count == 0; }
};

Box FindAt(int x0, int y0, int x1, int y1, const std::function<bool(int, int)>& test);

Box Find(const shots::Screenshot& shot, int x0, int y0, int x1, int y1, const std::function<bool(const Bgr&)>& test) {
  return FindAt(x0, y0, x1, y1, [&](int x, int y) { return test(shot.At(x, y)); });
}

// The box of the screen positions that pass the test.
Box FindAt(int x0, int y0, int x1, int y1, const std::function<bool(int, int)>& test) {
  Box b;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (!test(x, y)) continue;
      b.x0 = std::min(b.x0, x);
      b.y0 = std::min(b.y0, y);
      b.x1 = std::max(b.x1, x);
      b.y1 = std::max(b.y1, y);
      ++b.count;
    }
  }
  return b;
}

int Sum(const Bgr& p) { return p.red + p.green + p.blue; }

// The cloth: strong red (the figure's shirt is a darker red and stands lower).
bool Cloth(const Bgr& p) { return p.red > 180 && p.green < 70 && p.blue < 70; }
// The golfer: nothing of him is grass green (the grass and its shadow are green above red and
// blue alike).
bool Golfer(const Bgr& p) { return !(p.green > p.red + 12 && p.green > p.blue + 12); }
// Turf thrown up: brown, red above green above blue.
bool Turf(const Bgr& p) { return p.red > p.green + 10 && p.green > p.blue && p.red < 200; }
// The arrow of an indicator: yellow.
bool Yellow(const Bgr& p) { return p.red > 200 && p.green > 180 && p.blue < 90; }

class SceneScreen : public shots::ReaderTest {};

TEST_F(SceneScreen, FlagShadowDivotSplashAndIndicator) {
  const shots::Screenshot photo = shots::BareTeePhotograph();
  ASSERT_TRUE(photo.Valid());

  shots::GameRun run;
  shots::LinkCourseData(run);
  run.Run(
      "moveto 630 5\n"
      "wait 3000\n"
      "shot a.bmp\n"
      "cue flag 5000\n"  // takes every step up to here, the shot's own frame among them
      "cue flag 5000\n"  // the cloth's next frame after the shot
      "settle 5000\n"
      "shot b.bmp\n"
      "key s\n"           // the swing plays through (48 frames at 75 a second) and holds
      "wait 1500\n"
      "shot f.bmp\n"
      "key d\n"           // a full pitching wedge's divot: the effects run 3 s
      "wait 250\n"
      "shot d1.bmp\n"
      "wait 1500\n"
      "shot d2.bmp\n"
      "wait 2000\n"
      "key w\n"           // a splash ahead: it plays and ends within the 3 s
      "wait 300\n"
      "shot w1.bmp\n"
      "wait 3500\n"
      "shot w2.bmp\n"
      "key l\n"           // the view turns right: the pin lies off to the left
      "wait 600\n"
      "shot l.bmp\n"
      "quit\n",
      shots::TestScreenEnv("scene"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot a = run.Shot("a.bmp");
  ASSERT_TRUE(a.Valid()) << run.output;

  // The flag stands on the pin in the upper half, and the bare photograph has no such red.
  const Box flag = Find(a, 0, 0, 640, 260, Cloth);
  ASSERT_FALSE(flag.Empty());
  EXPECT_LT(flag.x1 - flag.x0, 60);
  EXPECT_TRUE(Find(photo, 0, 0, 640, 260, Cloth).Empty());
  // In calm air the cloth moves on a frame every few ticks of its timer: once it has (the cue
  // after the shot), the cloth differs.
  const shots::Screenshot b = run.Shot("b.bmp");
  int changed = 0;
  for (int y = flag.y0 - 2; y <= flag.y1 + 2; ++y) {
    for (int x = flag.x0 - 4; x <= flag.x1 + 4; ++x) changed += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  EXPECT_GT(changed, 0);

  // The golfer stands on the tee at address, as tall as a person there (a 1.8 m pole at the
  // ball is 89 pixels in this photograph; bent at address he is a little less); the ground by
  // his feet and toward the ball is darker than in the photograph, his own pixels are not.
  const Box legs = FindAt(0, 240, 640, 480, [&](int x, int y) { return Golfer(a.At(x, y)) && !(a.At(x, y) == photo.At(x, y)); });
  ASSERT_GT(legs.count, 300);
  EXPECT_GT(legs.y1 - legs.y0, 70);
  EXPECT_LT(legs.y1 - legs.y0, 100);
  int darker = 0, lighter = 0;
  for (int y = legs.y1 - 25; y <= std::min(479, legs.y1 + 5); ++y) {
    for (int x = legs.x0; x < std::min(639, legs.x1 + 50); ++x) {
      if (Golfer(a.At(x, y))) continue;
      const int before = Sum(photo.At(x, y)), after = Sum(a.At(x, y));
      darker += after + 6 < before ? 1 : 0;
      lighter += after > before + 6 ? 1 : 0;
    }
  }
  EXPECT_GT(darker, 30);
  EXPECT_EQ(lighter, 0);
  // The swing ends at the finish: his pixels have moved, and nothing far from him changed.
  const shots::Screenshot finish = run.Shot("f.bmp");
  int moved = 0, far = 0;
  for (int y = 240; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (a.At(x, y) == finish.At(x, y)) continue;
      const bool near = x >= legs.x0 - 60 && x <= legs.x1 + 60 && y >= legs.y0 - 60 && y <= legs.y1 + 20;
      (near ? moved : far) += 1;
    }
  }
  EXPECT_GT(moved, 200);
  EXPECT_EQ(far, 0);

  // The divot: turf beside the ball (where the finish showed none) while the clump flies and
  // after it has landed.
  const Box around{legs.x0 - 40, legs.y0, legs.x1 + 80, std::min(479, legs.y1 + 30)};
  const auto turf = [&](const shots::Screenshot& shot) {
    return FindAt(around.x0, around.y0, around.x1, around.y1, [&](int x, int y) {
             return Turf(shot.At(x, y)) && !Turf(finish.At(x, y));
           }).count;
  };
  EXPECT_GT(turf(run.Shot("d1.bmp")), 5);
  EXPECT_GT(turf(run.Shot("d2.bmp")), 5);

  // The splash brightens the ground ahead while it plays, and is gone once it has ended (the
  // waving flag left aside).
  const auto brighter = [&finish, &flag](const shots::Screenshot& shot) {
    int n = 0;
    for (int y = 150; y < 300; ++y) {
      for (int x = 0; x < 640; ++x) {
        if (x >= flag.x0 - 8 && x <= flag.x1 + 8 && y >= flag.y0 - 8 && y <= flag.y1 + 30) continue;
        n += Sum(shot.At(x, y)) > Sum(finish.At(x, y)) + 60 ? 1 : 0;
      }
    }
    return n;
  };
  EXPECT_GT(brighter(run.Shot("w1.bmp")), 10);
  EXPECT_EQ(brighter(run.Shot("w2.bmp")), 0);

  // Turned away: only the left indicator shows.
  const shots::Screenshot l = run.Shot("l.bmp");
  EXPECT_GT(Find(l, 10, 150, 50, 210, Yellow).count, 20);
  EXPECT_TRUE(Find(l, 580, 150, 620, 210, Yellow).Empty());
  EXPECT_TRUE(Find(a, 10, 150, 50, 210, Yellow).Empty());
}

}  // namespace

#endif
