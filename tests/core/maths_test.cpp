// Fixed-point maths: the expected numbers are worked out by hand from the rules (64-bit
// products, arithmetic shifts that round toward minus infinity, truncation toward zero where a
// double becomes an integer, low 32 or 16 bits kept), or from an independent method (a direct
// sum of powers for the patches, std::sin for the sines). Each case says which.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/maths.h"
#include "support/process.h"

namespace {

constexpr i32 kI32Max = std::numeric_limits<i32>::max();
constexpr i32 kI32Min = std::numeric_limits<i32>::min();
constexpr f64 kPi = std::numbers::pi;

// ---- 16.16 and 2.14 helpers ---------------------------------------------------------------

TEST(FixedPoint, MultiplyShiftsTheFullProductArithmetically) {
  struct Case {
    Fixed a, b, product;
  };
  const Case cases[] = {
      {0x18000, 0x20000, 0x30000},   // 1.5 x 2.0 = 3.0
      {-0x18000, 0x20000, -0x30000},  // -1.5 x 2.0
      {0x8000, 0x8000, 0x4000},      // 0.5 x 0.5 = 0.25
      {1, 1, 0},                     // 1/65536 squared: 1 >> 16 = 0
      {-1, 1, -1},                   // -1 >> 16 is -1 (toward minus infinity), not 0
      {-3, 0x8000, -2},              // -98304 >> 16 = floor(-1.5) = -2
      // 100 m x 100 m = 10000 m^2: 6553600 x 6553600 needs the 64-bit product.
      {6553600, 6553600, 655360000},
      // (2^31 - 1)^2 >> 16 = 2^46 - 65536 (floor); its low 32 bits are 0xFFFF0000 = -65536.
      {kI32Max, kI32Max, -65536},
      // (-2^31)^2 >> 16 = 2^46, whose low 32 bits are 0.
      {kI32Min, kI32Min, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SysFixedMul(c.a, c.b), c.product) << c.a << " " << c.b;
}

TEST(FixedPoint, FromDoubleTruncatesTowardZeroAndClamps) {
  struct Case {
    f64 value;
    Fixed fixed;
  };
  const Case cases[] = {
      {1.5, 0x18000},
      {-1.5, -0x18000},
      {0.9 / 65536, 0},    // less than one unit: 0
      {-0.9 / 65536, 0},   // toward zero, not -1
      {-1.9 / 65536, -1},
      {32767.99998, 2147483646},  // 2147483646.69 truncated
      {1e10, kI32Max},     // beyond the range: its end, never undefined behaviour
      {-1e10, kI32Min},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SysFixedFromDouble(c.value), c.fixed) << c.value;
  EXPECT_DOUBLE_EQ(SysFixedToDouble(-0x18000), -1.5);
  EXPECT_DOUBLE_EQ(SysFixedToDouble(1), 1.0 / 65536);
}

TEST(FixedPoint, SinesOfRadiansTruncateTowardZero) {
  struct Case {
    f64 radians;
    i16 sin, cos;
  };
  // sin and cos as doubles, times 16384, truncated toward zero.
  const Case cases[] = {
      {0.0, 0, 16384},
      {kPi / 2, 16384, 0},         // cos is 6.1e-17: 0
      {kPi, 0, -16384},            // sin is 1.2e-16: 0
      {-kPi / 2, -16384, 0},
      {kPi / 6, 8191, 14188},      // sin 0.49999999999999994 -> 8191.99999; cos 14188.96
      {-kPi / 6, -8191, 14188},    // toward zero: -8191, not -8192
      {kPi / 3, 14188, 8192},      // cos 0.5000000000000001 -> 8192.000000000002
      {kPi / 4, 11585, 11585},     // 0.70710678 x 16384 = 11585.24
      {-3 * kPi / 4, -11585, -11585},
      {2 * kPi + kPi / 2, 16384, 0},  // a whole turn more
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SysSin14(c.radians), c.sin) << c.radians;
    EXPECT_EQ(SysCos14(c.radians), c.cos) << c.radians;
  }
}

TEST(FixedPoint, SinesOfAngle16AtKnownAngles) {
  struct Case {
    Angle16 angle;
    i16 sin, cos;
  };
  // 65536 units to a turn; values are sin and cos of angle x 2 pi / 65536, x 16384, truncated.
  const Case cases[] = {
      {0, 0, 16384},
      {16384, 16384, 0},        // a quarter turn: exact
      {32768, 0, -16384},       // half
      {49152, -16384, 0},       // three quarters
      {8192, 11585, 11585},     // 45 degrees: 11585.24
      {24576, 11585, -11585},   // 135 degrees
      {5461, 8191, 14189},      // 29.997 degrees: sin 0.49995 -> 8191.2
      {10923, 14189, 8191},     // 60.002 degrees
      {1, 1, 16383},            // 2 pi / 65536 = 9.59e-5: sin x 16384 = 1.57 -> 1; cos -> 16383.9999
      {65535, -1, 16383},       // minus one unit: wraps to just below a whole turn
      {static_cast<Angle16>(-8192), -11585, 11585},  // -45 degrees
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SysAngleSin14(c.angle), c.sin) << c.angle;
    EXPECT_EQ(SysAngleCos14(c.angle), c.cos) << c.angle;
  }
}

TEST(FixedPoint, Angle16SinesAreSymmetricAndCloseToTheDirectFormula) {
  for (u32 a = 0; a < 65536; ++a) {
    const auto angle = static_cast<Angle16>(a);
    const auto minus = static_cast<Angle16>(0u - a);
    const i16 s = SysAngleSin14(angle);
    const i16 c = SysAngleCos14(angle);
    ASSERT_EQ(SysAngleSin14(minus), -s) << a;   // odd
    ASSERT_EQ(SysAngleCos14(minus), c) << a;    // even
    ASSERT_EQ(SysAngleSin14(static_cast<Angle16>(a + 32768)), -s) << a;
    // Against sin(a x 2 pi / 65536) x 16384 truncated: the table reaches each quadrant by
    // symmetry, so it may differ from the direct double by one unit, never more.
    const f64 radians = a * (2 * kPi / 65536);
    ASSERT_LE(std::abs(s - static_cast<int>(std::sin(radians) * 16384)), 1) << a;
    ASSERT_LE(std::abs(c - static_cast<int>(std::cos(radians) * 16384)), 1) << a;
  }
}

// ---- rotations ----------------------------------------------------------------------------

TEST(Rotation, Rotate2D14Cases) {
  struct Case {
    i16 sin, cos;
    i32 x, y;
    i32 outX, outY;
  };
  const Case cases[] = {
      {0, 16384, 3, 5, 3, 5},          // no turn: unchanged
      {0, 16384, -7, 123456, -7, 123456},
      {16384, 0, 3, 5, -5, 3},         // a quarter turn: (x, y) -> (-y, x); needs the old x
      {0, -16384, 3, -5, -3, 5},       // half a turn
      {11585, 11585, 16384, 0, 11585, 11585},  // 45 degrees of (1.0, 0) in 2.14
      // Scaling by one half (cos 8192): -3 x 8192 >> 14 = floor(-1.5) = -2; 3 -> 1.
      {0, 8192, -3, 3, -2, 1},
      // The largest coordinates need the 64-bit products: 2^31 x 2^14 overflows 32 bits.
      {0, 16384, kI32Max, kI32Min, kI32Max, kI32Min},
      {16384, 0, kI32Min, 0, 0, kI32Min},
      // -y for y = -2^31 is 2^31, whose low 32 bits are -2^31 again.
      {16384, 0, 0, kI32Min, kI32Min, 0},
  };
  for (const Case& c : cases) {
    i32 x = c.x;
    i32 y = c.y;
    SysRotate2D14(c.sin, c.cos, &x, &y);
    EXPECT_EQ(x, c.outX) << c.sin << " " << c.cos << " " << c.x << " " << c.y;
    EXPECT_EQ(y, c.outY) << c.sin << " " << c.cos << " " << c.x << " " << c.y;
  }
}

TEST(Rotation, RotateDoublesUsesTheOldValues) {
  // By (sin 0.6, cos 0.8): x = 1 x 0.8 - 2 x 0.6 = -0.4, y = 2 x 0.8 + 1 x 0.6 = 2.2.
  f64 x = 1.0;
  f64 y = 2.0;
  SysRotateDoubles(0.6, 0.8, &x, &y);
  EXPECT_DOUBLE_EQ(x, -0.4);
  EXPECT_DOUBLE_EQ(y, 2.2);
  // A quarter turn: (2, 3) -> (-3, 2).
  x = 2.0;
  y = 3.0;
  SysRotateDoubles(1.0, 0.0, &x, &y);
  EXPECT_DOUBLE_EQ(x, -3.0);
  EXPECT_DOUBLE_EQ(y, 2.0);
}

TEST(Rotation, LoadedPairServesASeriesAndLastReleasesIt) {
  SysRotateLoad(1.0, 0.0);  // quarter turns
  f64 x = 1.0;
  f64 y = 0.0;
  SysRotateNext(&x, &y);  // (0, 1)
  EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_DOUBLE_EQ(y, 1.0);
  SysRotateNext(&x, &y);  // (-1, 0): the pair stays loaded
  EXPECT_DOUBLE_EQ(x, -1.0);
  EXPECT_DOUBLE_EQ(y, 0.0);
  SysRotateLast(&x, &y);  // (0, -1), and the pair is released
  EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_DOUBLE_EQ(y, -1.0);
  // A stray Next after the series turns nothing rather than by a stale angle.
  SysRotateNext(&x, &y);
  EXPECT_DOUBLE_EQ(x, 0.0);
  EXPECT_DOUBLE_EQ(y, -1.0);
}

TEST(Rotation, SinCos) {
  f64 s = 0;
  f64 c = 0;
  SysSinCos(&s, &c, kPi / 6);
  EXPECT_NEAR(s, 0.5, 1e-15);
  EXPECT_NEAR(c, std::sqrt(3.0) / 2, 1e-15);
}

// ---- projection ---------------------------------------------------------------------------

constexpr SysScreenPoint kCentre{320, 240};

TEST(Projection, ProjectPointCases) {
  struct Case {
    WorldPos point;
    i32 scaleX, scaleY;
    SysScreenPoint origin;
    i16 sx, sy;
  };
  const Case cases[] = {
      // 1 m right, 2 m up, 10 m in front (z = -10 m), scale 400:
      // sx = 320 - 65536 x 400 / -655360 = 320 + 40; sy = 240 + 131072 x 400 / -655360 = 160.
      {{65536, 131072, -655360}, 400, 400, kCentre, 360, 160},
      // Truncation toward zero: 1 x 1 / -3 = -0.33 -> 0 (floor would give -1 and sx 321);
      // -2 x 1 / 3 = -0.67 -> 0.
      {{1, -2, -3}, 1, 1, kCentre, 320, 240},
      {{-2, 1, 3}, 1, 1, kCentre, 320, 240},
      // The product needs 64 bits: (2^31 - 1) x 4 / -(2^31 - 1) = -4, sx = 324.
      {{kI32Max, 0, -kI32Max}, 4, 4, kCentre, 324, 240},
      // Far off screen the result keeps its low 16 bits: 0 - (-40000) = 40000 -> -25536.
      {{40000, 0, -1}, 1, 1, SysScreenPoint{0, 0}, -25536, 0},
  };
  for (const Case& c : cases) {
    SysScreenPoint screen;
    SysProjectPoint(c.point, &screen, c.scaleX, c.scaleY, c.origin);
    EXPECT_EQ(screen.x, c.sx) << c.point.x << " " << c.point.z;
    EXPECT_EQ(screen.y, c.sy) << c.point.y << " " << c.point.z;
    EXPECT_EQ(SysProjectY(c.point, c.scaleY, c.origin), c.sy);
  }
}

TEST(Projection, UnprojectInvertsAtTheGivenDepth) {
  // The first projection above, backwards: x = (320 - 360) x -655360 / 400 = 65536,
  // y = (160 - 240) x -655360 / 400 = 131072; z stays.
  WorldPos point{0, 0, -655360};
  SysUnprojectPoint(SysScreenPoint{360, 160}, &point, 400, 400, kCentre);
  EXPECT_EQ(point.x, 65536);
  EXPECT_EQ(point.y, 131072);
  EXPECT_EQ(point.z, -655360);

  // Truncation toward zero: (320 - 319) x -5 / 2 = -2.5 -> -2.
  point = WorldPos{7, 7, -5};
  SysUnprojectPoint(SysScreenPoint{319, 240}, &point, 2, 2, kCentre);
  EXPECT_EQ(point.x, -2);
  EXPECT_EQ(point.y, 0);

  // The screen differences are 16-bit: 0 - (-32768) = 32768 is -32768 as an i16.
  point = WorldPos{0, 0, 1};
  SysUnprojectPoint(SysScreenPoint{-32768, 0}, &point, 1, 1, SysScreenPoint{0, 0});
  EXPECT_EQ(point.x, -32768);
}

// The fatal path prints its message first and writes its report into the current folder: run
// it in a temporary one. The child is forked where the test stands ("fast"), so it writes into
// this same folder; a re-executed child would make a folder of its own.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

class ProjectionDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(ProjectionDeathTest, ZeroDepthOrScaleIsFatal) {
  SysScreenPoint screen;
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        SysProjectPoint(WorldPos{1, 1, 0}, &screen, 400, 400, kCentre);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(FirstLine(testsupport::ReadFile("out.txt")), "SysProjectPoint Error: depth 0");
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        SysProjectY(WorldPos{1, 1, 0}, 400, kCentre);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(FirstLine(testsupport::ReadFile("out.txt")), "SysProjectY Error: depth 0");
  WorldPos point{0, 0, -65536};
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        SysUnprojectPoint(kCentre, &point, 0, 400, kCentre);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(FirstLine(testsupport::ReadFile("out.txt")), "SysUnprojectPoint Error: scale 0");
}

TEST(ProjectionWhileShuttingDown, AReturningFatalErrorDividesByNothing) {
  // During the shutdown the fatal error returns: the projections must not go on to divide by
  // the zero (the undefined-behaviour sanitizer ends the test if they do).
  ErrSetClosingDown();
  SysScreenPoint screen{11, 22};
  SysProjectPoint(WorldPos{1, 1, 0}, &screen, 400, 400, kCentre);
  EXPECT_EQ(screen.x, 11);
  EXPECT_EQ(screen.y, 22);
  EXPECT_EQ(SysProjectY(WorldPos{1, 1, 0}, 400, kCentre), kCentre.y);
  WorldPos point{5, 6, -65536};
  SysUnprojectPoint(kCentre, &point, 0, 400, kCentre);
  SysUnprojectPoint(kCentre, &point, 400, 0, kCentre);
  EXPECT_EQ(point.x, 5);
  EXPECT_EQ(point.y, 6);
}

// ---- lengths and small helpers ------------------------------------------------------------

TEST(SmallHelpers, ApproxLength) {
  struct Case {
    i32 dx, dy, length;
  };
  const Case cases[] = {
      {3, -4, 5},          // 4 + 3 / 2 = 4 + 1
      {-7, 0, 7},
      {0, 0, 0},
      {5, 5, 7},           // 5 + 2
      {-5, -5, 7},
      {1, 1, 1},           // 1 + 0
      {196608, 262144, 360448},  // 3 m and 4 m in 16.16: 4 m + 1.5 m = 5.5 m
      {-(1 << 30), 1 << 30, (1 << 30) + (1 << 29)},
      // |-2^31| and the sums below do not fit an i32: the length stops at its largest value.
      {kI32Min, 0, kI32Max},
      {kI32Max, kI32Max, kI32Max},
      {kI32Max, 1, kI32Max},     // 2^31 - 1 + 0: still fits
  };
  for (const Case& c : cases) EXPECT_EQ(SysApproxLength(c.dx, c.dy), c.length) << c.dx << " " << c.dy;
}

TEST(SmallHelpers, AbsSignSquareShift) {
  EXPECT_EQ(SysAbs16(-5), 5);
  EXPECT_EQ(SysAbs16(32767), 32767);
  EXPECT_EQ(SysAbs16(-32768), -32768);  // has no positive twin in 16 bits
  EXPECT_EQ(SysAbs32(-5), 5);
  EXPECT_EQ(SysAbs32(kI32Min), kI32Min);

  EXPECT_EQ(SysSign(-5), -1);
  EXPECT_EQ(SysSign(0), 0);
  EXPECT_EQ(SysSign(7), 1);
  EXPECT_EQ(SysSign(kI32Min), -1);
  EXPECT_EQ(SysSign(kI32Max), 1);

  EXPECT_EQ(SysSquare(-3), 9);
  EXPECT_EQ(SysSquare(46340), 2147395600);   // the largest square below 2^31
  EXPECT_EQ(SysSquare(46341), -2147479015);  // 2147488281 - 2^32: wraps
  EXPECT_EQ(SysSquare(65536), 0);            // 2^32
  EXPECT_DOUBLE_EQ(SysSquareDouble(-1.5), 2.25);

  u64 value = 0x8000000000000003ull;
  SysShiftLeft64(&value);
  EXPECT_EQ(value, 6u);  // the top bit falls off
  u64 other = 21;
  EXPECT_EQ(SysShiftLeft64Ptr(&other, 12345), &other);
  EXPECT_EQ(other, 42u);
  EXPECT_EQ(SysReturnZero(), 0u);
}

// ---- bicubic surface patches --------------------------------------------------------------

SysPatch OneWord(int word, Fixed value) {
  SysPatch patch{};
  patch[word] = value;
  return patch;
}

TEST(Patch, ConstantPatchIsOneEverywhereWithoutSlope) {
  const SysPatch patch = OneWord(15, 0x10000);
  const Fixed params[] = {0, 0x4000, 0x8000, 0xFFFF, 0x10000, -0x8000, 0x7FFFFFFF};
  for (Fixed u : params) {
    for (Fixed v : params) {
      EXPECT_EQ(SysPatchEvaluate(u, v, patch), 0x10000) << u << " " << v;
      EXPECT_EQ(SysPatchSlopeU(u, v, patch), 0) << u << " " << v;
      EXPECT_EQ(SysPatchSlopeV(u, v, patch), 0) << u << " " << v;
    }
  }
}

TEST(Patch, SingleTermsFollowTheWordLayout) {
  // Word 4i + j multiplies u^(3-j) v^(3-i); the values are those monomials and their
  // derivatives at u = 0.5, v = 0.25 (all exact in 16.16).
  struct Case {
    int word;
    Fixed value, slopeU, slopeV;
  };
  const Fixed u = 0x8000;  // 0.5
  const Fixed v = 0x4000;  // 0.25
  // Two rows need care: v^3 at 0.25 is 1/64 = 0x400, its slope 3 v^2 = 3/16 = 0x3000;
  // u^3 v^3 at (0.5, 0.25) is 1/8 x 1/64 = 1/512 = 0x80, d/du = 3 u^2 v^3 = 3/4 x 1/64 = 3/256
  // = 0x300, d/dv = 3 u^3 v^2 = 3/8 x 1/16 = 3/128 = 0x600.
  const Case exact[] = {
      {14, 0x8000, 0x10000, 0},      // u: 0.5, d/du 1
      {11, 0x4000, 0, 0x10000},      // v: 0.25, d/dv 1
      {12, 0x2000, 0xC000, 0},       // u^3: 0.125, 3 u^2 = 0.75
      {3, 0x400, 0, 0x3000},         // v^3
      {10, 0x2000, 0x4000, 0x8000},  // u v: 0.125, d/du = v = 0.25, d/dv = u = 0.5
      {0, 0x80, 0x300, 0x600},       // u^3 v^3
  };
  for (const Case& c : exact) {
    const SysPatch patch = OneWord(c.word, 0x10000);
    EXPECT_EQ(SysPatchEvaluate(u, v, patch), c.value) << "word " << c.word;
    EXPECT_EQ(SysPatchSlopeU(u, v, patch), c.slopeU) << "word " << c.word;
    EXPECT_EQ(SysPatchSlopeV(u, v, patch), c.slopeV) << "word " << c.word;
  }
}

TEST(Patch, ShiftsRoundTowardMinusInfinity) {
  // Word 14 (the u term) = -1 unit at u = 0.5: the last Horner step is (-1 x 0x8000) >> 16 =
  // floor(-0.5) = -1. Truncation toward zero would give 0.
  EXPECT_EQ(SysPatchEvaluate(0x8000, 0, OneWord(14, -1)), -1);
  // Word 12 (u^3) = -1 unit makes C0 = -1: slope along u at u = 0.5 is
  // ((3 x -1 x 0x8000) >> 16 = floor(-1.5) = -2, + 0) x 0x8000 >> 16 = floor(-1) = -1, + 0.
  EXPECT_EQ(SysPatchSlopeU(0x8000, 0, OneWord(12, -1)), -1);
  // Word 3 (v^3) = -1 unit makes R0 = -1: the same steps along v.
  EXPECT_EQ(SysPatchSlopeV(0, 0x8000, OneWord(3, -1)), -1);
}

TEST(Patch, SumsWrapAtThirtyTwoBits) {
  // Row 2 is the constant 1.0 (word 11, the v term), so after it acc = (0x10000 x 1) >> 16 = 1;
  // row 3 ends with 0 + acc + 0x7FFFFFFF = 2^31, whose low 32 bits are -2^31.
  SysPatch patch{};
  patch[11] = 0x10000;
  patch[15] = kI32Max;
  EXPECT_EQ(SysPatchEvaluate(0, 1, patch), kI32Min);
}

// The exact value of the patch polynomial and its derivatives at (u, v), by a direct sum of
// powers in doubles: an independent method, equal to the fixed-point result whenever no
// product loses bits.
struct Exact {
  f64 value = 0, slopeU = 0, slopeV = 0;
};
Exact ExactPatch(const SysPatch& patch, Fixed u16, Fixed v16) {
  const f64 u = u16 / 65536.0;
  const f64 v = v16 / 65536.0;
  Exact e;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const f64 c = patch[4 * i + j] / 65536.0;
      const int pu = 3 - j;
      const int pv = 3 - i;
      e.value += c * std::pow(u, pu) * std::pow(v, pv);
      if (pu > 0) e.slopeU += c * pu * std::pow(u, pu - 1) * std::pow(v, pv);
      if (pv > 0) e.slopeV += c * pv * std::pow(u, pu) * std::pow(v, pv - 1);
    }
  }
  e.value *= 65536;
  e.slopeU *= 65536;
  e.slopeV *= 65536;
  return e;
}

TEST(Patch, MatchesTheExactPolynomialWhereNoBitsAreLost) {
  // Coefficients in sixteenths and parameters in quarters: every product of up to six factors
  // is a multiple of 2^-16, so Horner's rule in 16.16 is exact.
  std::mt19937 random(1107);
  std::uniform_int_distribution<int> sixteenths(-64, 64);
  const Fixed params[] = {-0x4000, 0, 0x4000, 0x8000, 0xC000, 0x10000};
  for (int trial = 0; trial < 20; ++trial) {
    SysPatch patch;
    for (Fixed& c : patch) c = sixteenths(random) * 0x1000;
    for (Fixed u : params) {
      for (Fixed v : params) {
        const Exact e = ExactPatch(patch, u, v);
        ASSERT_EQ(SysPatchEvaluate(u, v, patch), static_cast<Fixed>(e.value)) << u << " " << v;
        ASSERT_EQ(SysPatchSlopeU(u, v, patch), static_cast<Fixed>(e.slopeU)) << u << " " << v;
        ASSERT_EQ(SysPatchSlopeV(u, v, patch), static_cast<Fixed>(e.slopeV)) << u << " " << v;
      }
    }
  }
}

TEST(Patch, GeneralPatchWithRounding) {
  // Every word nonzero and odd parameters. Expected values worked step by step from the rule
  // (t = (t x s) >> 16 + next, floor shifts, rows carried down by v); they lie a few units
  // below the exact values 153393.52, 22448.42 and 73006.31, since every shift rounds down.
  const SysPatch patch = {12345,  -67890,  0x23456, -0x10001, -7777,   0x8123,
                          -0x4567, 0x1F000, 0x3333,  -0x2222,  0x1111,  -0x0FFF,
                          0x0ABC, -0x1DEF, 0x5A5A,  0x20000};
  const Fixed u = 0x9ABC;
  const Fixed v = 0x4BAA;
  EXPECT_EQ(SysPatchEvaluate(u, v, patch), 153392);
  EXPECT_EQ(SysPatchSlopeU(u, v, patch), 22447);
  EXPECT_EQ(SysPatchSlopeV(u, v, patch), 73004);
  const Exact e = ExactPatch(patch, u, v);
  EXPECT_NEAR(SysPatchEvaluate(u, v, patch), e.value, 4);
  EXPECT_NEAR(SysPatchSlopeU(u, v, patch), e.slopeU, 4);
  EXPECT_NEAR(SysPatchSlopeV(u, v, patch), e.slopeV, 4);
}

TEST(Patch, SlopeAlongVReadsOnlyTheFirstTwelveWords) {
  SysPatch patch = OneWord(6, 0x10000);  // u v^2
  const Fixed before = SysPatchSlopeV(0x8000, 0x8000, patch);
  for (int word = 12; word < 16; ++word) patch[word] = 0x12345;
  EXPECT_EQ(SysPatchSlopeV(0x8000, 0x8000, patch), before);
  EXPECT_EQ(before, 0x8000);  // d/dv u v^2 = 2 u v = 0.5
}

// ---- Huffman bit walker -------------------------------------------------------------------

// A node table for three symbols (0, 1, 2) and the end code 3: leaves 0 to 3, inner nodes 4 to
// 6, root 6. Codes: 0 -> "0", 1 -> "10", 2 -> "110", end -> "111".
struct HuffNode {
  i32 count, child0, child1;
};
std::vector<u8> NodeBytes(const std::vector<HuffNode>& nodes) {
  std::vector<u8> bytes;
  for (const HuffNode& n : nodes) {
    for (i32 field : {n.count, n.child0, n.child1}) {
      const auto u = static_cast<u32>(field);
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<u8>(u >> shift));
    }
  }
  return bytes;
}
std::vector<HuffNode> ThreeSymbolTree() {
  return {{5, 0, 0},  {3, 0, 0}, {2, 0, 0}, {1, 0, 0},   // leaves
          {0, 2, 3},  {0, 1, 4}, {0, 0, 5},              // inner nodes, 6 the root
          {0x0FFFFFFF, 0, 0}};                           // sentinel
}
constexpr u32 kRoot = 6;
constexpr u32 kEnd = 3;

TEST(HuffDecode, DecodesUntilTheEndCode) {
  struct Case {
    std::vector<u8> stream;
    std::vector<u16> symbols;
  };
  const Case cases[] = {
      // 0 10 110 0 0 111 + five zero fill bits: 01011000 11100000.
      {{0x58, 0xE0}, {0, 1, 2, 0, 0}},
      // 110 110 110 111: 11011011 01110000; the second code crosses a byte boundary.
      {{0xDB, 0x70}, {2, 2, 2}},
      // The end code alone: 111 00000.
      {{0xE0}, {}},
      // Bytes after the end code are never read: 10 111 000, then garbage.
      {{0xB8, 0xFF, 0xFF}, {1}},
  };
  const std::vector<u8> table = NodeBytes(ThreeSymbolTree());
  for (const Case& c : cases) {
    std::vector<u16> out(16, 0xEEEE);
    u32 written = 99;
    EXPECT_EQ(SysHuffDecode(kRoot, c.stream, out, table, kEnd, &written), kErrNone);
    ASSERT_EQ(written, c.symbols.size());
    for (size_t i = 0; i < written; ++i) EXPECT_EQ(out[i], c.symbols[i]) << i;
    EXPECT_EQ(out[written], 0xEEEE);  // nothing beyond
  }
}

TEST(HuffDecode, BadInputIsRefusedWithoutOverrun) {
  const std::vector<u8> good = NodeBytes(ThreeSymbolTree());
  std::vector<u16> out(16);
  u32 written = 0;

  // The stream ends before the end code: 01011000 holds 0, 1, 2, 0, 0 and then runs out.
  const std::vector<u8> cut = {0x58};
  EXPECT_EQ(SysHuffDecode(kRoot, cut, out, good, kEnd, &written), kErrIncompatibleFile);
  EXPECT_EQ(written, 5u);

  // An output with room for two symbols stops at the third.
  const std::vector<u8> stream = {0x58, 0xE0};
  std::vector<u16> small(2);
  EXPECT_EQ(SysHuffDecode(kRoot, stream, small, good, kEnd, &written), kErrIncompatibleFile);
  EXPECT_EQ(written, 2u);

  // No node table at all.
  EXPECT_EQ(SysHuffDecode(kRoot, stream, out, {}, kEnd, &written), kErrHuffNoNodeTable);

  // A start that is not a node: a leaf, or beyond the table.
  EXPECT_EQ(SysHuffDecode(2, stream, out, good, kEnd, &written), kErrIncompatibleFile);
  EXPECT_EQ(SysHuffDecode(100, stream, out, good, kEnd, &written), kErrIncompatibleFile);

  // A child pointing past the table (node 5's 1 branch to node 100) on the path "11".
  auto nodes = ThreeSymbolTree();
  nodes[5].child1 = 100;
  EXPECT_EQ(SysHuffDecode(kRoot, std::vector<u8>{0xC0}, out, NodeBytes(nodes), kEnd, &written),
            kErrIncompatibleFile);

  // A negative child is below the end code, so a symbol, but no u16 symbol is negative.
  nodes = ThreeSymbolTree();
  nodes[6].child0 = -5;
  EXPECT_EQ(SysHuffDecode(kRoot, std::vector<u8>{0x00}, out, NodeBytes(nodes), kEnd, &written),
            kErrIncompatibleFile);
  EXPECT_EQ(written, 0u);

  // A node that leads to itself only loops as long as there are bits.
  nodes = ThreeSymbolTree();
  nodes[6].child0 = 6;
  EXPECT_EQ(SysHuffDecode(kRoot, std::vector<u8>(64, 0), out, NodeBytes(nodes), kEnd, &written),
            kErrIncompatibleFile);

  // A table cut in the middle of a record: the partial record is not a node.
  std::vector<u8> partial = good;
  partial.resize(6 * 12 + 5);  // nodes 0 to 5 whole, the root cut
  EXPECT_EQ(SysHuffDecode(kRoot, stream, out, partial, kEnd, &written), kErrIncompatibleFile);
}

TEST(HuffDecode, GarbledTablesAndStreamsStayInBounds) {
  std::mt19937 random(2141);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<int> small(-3, 12);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<HuffNode> nodes(static_cast<size_t>(length(random) % 10));
    for (HuffNode& n : nodes) n = {0, small(random), small(random)};
    std::vector<u8> table = NodeBytes(nodes);
    if (trial % 3 == 0 && !table.empty()) table.resize(table.size() - 1);
    std::vector<u8> stream(static_cast<size_t>(length(random)));
    for (u8& b : stream) b = static_cast<u8>(byte(random));
    std::vector<u16> out(static_cast<size_t>(length(random) % 8));
    u32 written = 0;
    const ErrorCode code = SysHuffDecode(static_cast<u32>(small(random)), stream, out, table,
                                         static_cast<u32>(small(random) % 5), &written);
    ASSERT_TRUE(code == kErrNone || code == kErrIncompatibleFile || code == kErrHuffNoNodeTable);
    ASSERT_LE(written, out.size());
  }
}

// ---- empty in this build ------------------------------------------------------------------

TEST(EmptyRoutines, WriteNothing) {
  u8 destination[4] = {1, 2, 3, 4};
  const u8 values[4] = {9, 9, 9, 9};
  EXPECT_EQ(SysRleEmitSkip(destination, 4), 0u);
  EXPECT_EQ(SysRleEmitCopy(destination, 4, values), 0u);
  EXPECT_EQ(SysRleEmitRepeat(destination, 4, 9), 0u);
  EXPECT_EQ(SysRleEmitLiterals(destination, 4, values), 0u);
  EXPECT_EQ(destination[0], 1);
  EXPECT_EQ(destination[3], 4);
  SysSpeakerOn(1046);
  SysSpeakerOff();
}

}  // namespace
