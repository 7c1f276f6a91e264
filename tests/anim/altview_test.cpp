// The alternative views' facing angle: the aim bearing less the eye's bearing, mirrored for a
// left-hander, corrected for sets 2 and 129, rounded to the nearest still (every 30 degrees).
#include "anim/altview.h"

#include <gtest/gtest.h>

namespace {

TEST(AltViewAngle, RoundsToTheNearestStillWithTheSetCorrections) {
  struct Case {
    i32 aim;
    f64 eye;
    bool right;
    u8 set;
    u16 still;
  };
  // Worked by hand: a = aim - eye (truncated), negated for a left-hander, less 15 (set 2) or
  // 5 (set 129), brought into 0..359, then (a + 15) / 30 x 30 mod 360.
  for (const Case& c : {Case{14, 0, true, 1, 0},       // 14 -> 29 / 30 = 0
                        Case{15, 0, true, 1, 30},      // 15 -> 30
                        Case{352, 0, true, 1, 0},      // 367 / 30 = 12 -> 360 -> 0
                        Case{-8, 0, true, 1, 0},       // -8 -> 352 -> 0
                        Case{44, 0, true, 1, 30},      // 59 / 30 = 1
                        Case{45, 0, true, 1, 60},
                        Case{30, 0, true, 2, 30},      // 30 - 15 = 15 -> 30
                        Case{29, 0, true, 2, 0},       // 14 -> 0
                        Case{20, 0, true, 129, 30},    // 15 -> 30
                        Case{19, 0, true, 129, 0},     // 14 -> 0
                        Case{100, 10.5, true, 1, 90},  // 89.5 truncates to 89
                        Case{90, 0, false, 1, 270},    // mirrored: -90 -> 270
                        Case{-200, 0, true, 1, 150}}) {  // -200 -> 160 -> 175 / 30 = 5
    EXPECT_EQ(AnimAltViewAngleFrom(c.aim, c.eye, c.right, c.set), c.still)
        << c.aim << " " << c.eye << " " << c.right << " set " << int(c.set);
  }
}

}  // namespace
