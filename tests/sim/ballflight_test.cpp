// The launch and the flight: numbers worked out from the rules alone, mirror symmetry, rest and
// lie on the demo course, the cup, water, the edge of the landscape and the step limit.
#include "sim/ballflight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "../../tools/flightlab/flightworld.h"
#include "course/borders.h"
#include "course/landscape.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"

namespace {

Fixed ToFixedMetres(double metres) { return static_cast<Fixed>(metres * 65536.0); }

class Flight : public ::testing::Test {
 protected:
  void SetUp() override {
    FlwStart();
    MatchResetSettings();  // ground setting 66, wind slider 8
    WndSetActive(0);       // no wind unless a test asks for it
    SplSetSlopeScatterEnabled(0);
    BflClearNotedFacts();
  }
  void TearDown() override {
    SplSetSlopeScatterEnabled(1);
    BorderFreeHoleData();
    SplFreeLandscape();
  }
  // Flies the launched ball to rest (at most a generous number of calls).
  static void FlyToRest() {
    for (int i = 0; i < 2000 && BflStep(0) == 0; ++i) {
    }
    ASSERT_TRUE(BflIsAtRest());
  }
  static void LaunchFlat(i16 club, f64 power = 1.0, f64 path = 0, f64 face = 0, u16 right = 1) {
    FlwUseFlat();
    BflSetGroundTables();
    const WorldPos origin = FlwAt(0, 0);
    BflSetBallStart(&origin);
    BflLaunchBall(club, power, path, face, 0.0, right);
  }
  static double LaunchDegrees() {
    f64 v[3];
    BflGetVelocity(v);
    return std::atan2(v[1], std::hypot(v[0], v[2])) * 180.0 / 3.14159265358979;
  }
  static double ApexMetres() {
    const BflFlightTrack& t = BflGetTrack();
    i64 y = 0, apex = 0;
    for (u16 i = 0; i < t.computedSteps; ++i) {
      y += 8 * t.steps[i].dy;
      apex = std::max(apex, y);
    }
    return apex / 65536.0;
  }
};

// Expected numbers from tests/sim/flight_reference.py, a transcription of the written launch
// and air step (not of this code): the face normal (0, sin loft, cos loft) x 65536 truncated,
// turned by the shaft tilt, by theta = 0 and back in 2.14 (sines truncated: 45 degrees is
// 11585), E = asin(Y / 65536), then w = V r (1.3 - 0.4 r^2) / 1.461333333333 / 0.0213 with
// r = sin E, vn = 1.517341040462 V cos E, speed = |(vn, 0.00852 w)|. For the driver by hand:
// Y = trunc(sin(11 deg) 65536) = 12504, turned by 45 deg: Y = X = 11585 x 12504 >> 14 = 8841,
// back: X = 0, Y = 11585 x 17682 >> 14 = 12502; E = asin(12502 / 65536) = 0.1919418 rad.
// The flight then runs steps of 0.025 s with drag k (0.227 + 0.278 S), lift, gravity, the low
// three bits cleared, until a step goes under the ground hard enough to bounce; carry is the
// straight distance to where that step meets level ground.
struct FullShot {
  i16 club;
  double speed, spin, launchDegrees;
  u16 landingStep;
  double carry, apex;
};
const FullShot kFullShots[] = {
    {0, 67.09444623153331, 354.5162539956256, 8.41722319173934, 228, 204.098434, 20.0816650390625},
    {11, 51.254968320767695, 694.4563841665696, 21.365877917551334, 246, 149.427020, 31.217041015625},
    // The sand wedge first touches down at step 160 too softly to bounce (reaction 8.0 g):
    // it is set on the ground at z = -57.50378 m (the step's trial point, low bits cleared)
    // and the bounce, and so the landing, comes one step later from that very point.
    {17, 27.9249565342567, 841.5350800367164, 40.108746689523514, 161, 57.503784, 17.2061767578125},
};

TEST_F(Flight, FullSquareShotsLaunchAndLandAsWorkedOut) {
  for (const FullShot& shot : kFullShots) {
    SCOPED_TRACE(shot.club);
    LaunchFlat(shot.club);
    EXPECT_NEAR(BflGetBallSpeed(), shot.speed, 1e-9);
    EXPECT_NEAR(BflGetSpinRate(), shot.spin, 1e-9);
    EXPECT_NEAR(LaunchDegrees(), shot.launchDegrees, 1e-9);
    FlyToRest();
    EXPECT_EQ(BflGetFirstLandingStep(), shot.landingStep);
    EXPECT_NEAR(BflGetCarry() / 65536.0, shot.carry, 2.0 / 65536);
    EXPECT_NEAR(ApexMetres(), shot.apex, 1e-9);
    // Carry in whole yards goes to the commentary.
    EXPECT_EQ(BflGetNotedFact(48), static_cast<i32>(shot.carry / 0.9144));
  }
}

TEST_F(Flight, SquareDriverHasPureBackspinAlongTheAim) {
  LaunchFlat(0);
  f64 v[3], s[3];
  BflGetVelocity(v);
  BflGetSpin(s);
  // Along bearing 0 (-z), climbing a little below the 11 degree loft.
  EXPECT_LT(v[2], 0);
  EXPECT_NEAR(v[0], 0, 1e-5);
  EXPECT_LT(LaunchDegrees(), 11.0);
  EXPECT_GT(LaunchDegrees(), 8.0);
  // Spin only about the horizontal axis across the line.
  EXPECT_NEAR(s[1], 0, 1e-9);
  EXPECT_NEAR(s[2], 0, 1e-4);
  EXPECT_NEAR(std::fabs(s[0]), BflGetSpinRate(), 1e-3);
}

// Worked from geometry alone: a flight of 60 m/s climbing at 0.15 rad on bearing b has the
// velocity (60 cos 0.15 sin b, 60 sin 0.15, -60 cos 0.15 cos b); the axis across it, about
// which backspin turns, is (cos b, 0, sin b). With 300 rad/s of backspin and 40 of side spin
// about the vertical, a tilt of 0.1 rad and half the backspin must leave the bearing at b, the
// climb at 0.25 rad, the speed at 60 and the spin at (150 cos b, 40, 150 sin b).
TEST_F(Flight, LaunchAdjustmentTiltsTheClimbAndScalesTheBackspinOnEveryBearing) {
  FlwUseFlat();
  BflSetGroundTables();
  const WorldPos origin = FlwAt(0, 0);
  BflSetBallStart(&origin);
  for (const double b : {0.0, 0.5, 1.0, 2.0, -2.0}) {
    SCOPED_TRACE(b);
    const double e = 0.15;
    const f64 v[3] = {60 * std::cos(e) * std::sin(b), 60 * std::sin(e),
                      -60 * std::cos(e) * std::cos(b)};
    const f64 s[3] = {300 * std::cos(b), 40, 300 * std::sin(b)};
    BflStartFlight(v, s);
    BflAdjustLaunchVector(0.5, 0.1);
    f64 after[3], spinAfter[3];
    BflGetVelocity(after);
    BflGetSpin(spinAfter);
    EXPECT_NEAR(std::atan2(after[0], -after[2]), b, 1e-12);
    EXPECT_NEAR(std::atan2(after[1], std::hypot(after[0], after[2])), 0.25, 1e-12);
    EXPECT_NEAR(BflGetBallSpeed(), 60.0, 1e-9);
    EXPECT_NEAR(spinAfter[0], 150 * std::cos(b), 1e-9);
    EXPECT_NEAR(spinAfter[1], 40.0, 1e-12);
    EXPECT_NEAR(spinAfter[2], 150 * std::sin(b), 1e-9);
    EXPECT_NEAR(BflGetSpinRate(), std::hypot(150.0, 40.0), 1e-9);
  }
}

TEST_F(Flight, ScalingTheLaunchScalesSpeedSpinAndEveryComponent) {
  FlwUseFlat();
  BflSetGroundTables();
  const WorldPos origin = FlwAt(0, 0);
  BflSetBallStart(&origin);
  const f64 v[3] = {3, 4, -12}, s[3] = {-6, 2, 3};  // |v| = 13, |s| = 7
  BflStartFlight(v, s);
  BflScaleLaunch(0.75);
  f64 after[3], spinAfter[3];
  BflGetVelocity(after);
  BflGetSpin(spinAfter);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(after[i], 0.75 * v[i]);
    EXPECT_DOUBLE_EQ(spinAfter[i], 0.75 * s[i]);
  }
  EXPECT_NEAR(BflGetBallSpeed(), 9.75, 1e-12);
  EXPECT_NEAR(BflGetSpinRate(), 5.25, 1e-12);
}

TEST_F(Flight, LeftHandedShotIsTheMirrorImage) {
  const f64 path = 0.1, face = 0.1;
  LaunchFlat(3, 1.0, path, face, 1);
  f64 vr[3], sr[3];
  BflGetVelocity(vr);
  BflGetSpin(sr);
  FlyToRest();
  WorldPos right;
  BflGetBallPosition(&right);
  const u16 rightSteps = BflGetComputedSteps();

  LaunchFlat(3, 1.0, path, face, 0);
  f64 vl[3], sl[3];
  BflGetVelocity(vl);
  BflGetSpin(sl);
  // Mirrored about the aim line (x := -x; the spin, an axial vector, keeps its x). Not to the
  // last bit: the turn by pi + aim +- D2 uses pi as 3.1415927, 4.6e-8 rad off.
  EXPECT_NEAR(vl[0], -vr[0], 1e-4);
  EXPECT_NEAR(vl[1], vr[1], 1e-9);
  EXPECT_NEAR(vl[2], vr[2], 1e-4);
  EXPECT_NEAR(sl[0], sr[0], 1e-4);
  EXPECT_NEAR(sl[1], -sr[1], 1e-9);
  EXPECT_NEAR(sl[2], -sr[2], 1e-4);
  FlyToRest();
  WorldPos left;
  BflGetBallPosition(&left);
  // The shot curves well off the aim line, and the mirror ends as far off on the other side;
  // clearing the low three bits rounds both sides the same way, a few centimetres in all.
  EXPECT_GT(right.x / 65536.0, 20.0);
  EXPECT_NEAR(left.x / 65536.0, -right.x / 65536.0, 0.1);
  EXPECT_NEAR(left.z / 65536.0, right.z / 65536.0, 0.1);
  EXPECT_NEAR(BflGetComputedSteps(), rightSteps, 2);
}

TEST_F(Flight, FaceTurnedFarIsClampedToTheLimit) {
  // face = -path / 2 keeps the face's turn theta at 0, so the face bearing D is path / 2:
  // 1.45 passes, 1.55 and 1.65 are both cut to 1.4959965 rad and launch the same ball.
  auto launch = [&](f64 path) {
    LaunchFlat(0, 1.0, path, -path / 2);
    return std::pair{BflGetBallSpeed(), BflGetSpinRate()};
  };
  const auto free = launch(2.9), a = launch(3.1), b = launch(3.3);
  EXPECT_DOUBLE_EQ(a.first, b.first);
  EXPECT_DOUBLE_EQ(a.second, b.second);
  EXPECT_NE(free.first, a.first);
  // By hand at the limit, with E = 0.1919418 as for the square driver: p = cos D cos E =
  // 0.07337, vn = 1.517341 x 45 x p = 5.010, r = 0.99730, w = 45 r (1.3 - 0.4 r^2) /
  // 1.461333 / 0.0213 = 1300.9 rad/s, vt = 0.00852 w = 11.08, speed = |(vn, vt)| = 12.16.
  EXPECT_NEAR(a.first, 12.16, 0.01);
  EXPECT_NEAR(a.second, 1300.9, 0.2);
}

TEST_F(Flight, ClubWeightsRunFromDriverToSandWedge) {
  EXPECT_DOUBLE_EQ(BflClubCoefficientWeight(0), 1.0);
  EXPECT_DOUBLE_EQ(BflClubCoefficientWeight(17), 0.0);
  EXPECT_NEAR(BflClubCoefficientWeight(18), (1.25 - 1.35) / (1.56 - 1.35), 1e-12);  // -0.476
  EXPECT_DOUBLE_EQ(BflClubLoftWeight(0), 0.0);
  EXPECT_DOUBLE_EQ(BflClubLoftWeight(17), 1.0);
  EXPECT_DOUBLE_EQ(BflGetClub(11).loft, 28 * 3.1415927 / 180);
}

TEST_F(Flight, DriveOnTheDemoCourseRestsOnTheSurfaceUnderIt) {
  SplSetSlopeScatterEnabled(1);
  for (const int holeNumber : {15, 16, 7}) {
    SCOPED_TRACE(holeNumber);
    const MkHoleModel& hole = FlwUseDemoHole(holeNumber);
    BflSetGroundTables();
    const WorldPos tee = FlwAt(hole.tees[3].x, hole.tees[3].z);
    BflSetBallStart(&tee);
    const f64 aim = std::atan2(hole.pin.x - tee.x / 65536.0, -(hole.pin.z - tee.z / 65536.0));
    BflLaunchBall(0, 1.0, 0, 0, aim, 1);
    FlyToRest();
    EXPECT_EQ(BflGetEndPhase(), kBflPhaseStopped);
    ASSERT_NE(BflGetFirstLandingStep(), 0x7FFF);
    EXPECT_GT(BflGetComputedSteps(), BflGetFirstLandingStep() + 5u);  // it bounced and rolled
    EXPECT_GT(BflGetTrack().eventCount, 0);
    WorldPos rest;
    BflGetBallPosition(&rest);
    if (BflGetFirstSolidMaterial() == 0) {
      EXPECT_GT(std::hypot(rest.x - tee.x, rest.z - tee.z) / 65536.0, BflGetCarry() / 65536.0);
    } else {
      // Hole 7's drive comes down on the pin and rings off the (metal) flag pole, back toward the
      // tee: it rests short of its carry.
      EXPECT_EQ(holeNumber, 7);
      EXPECT_EQ(BflGetFirstSolidMaterial(), kMkMaterialMetal);
      EXPECT_EQ(BflGetFirstSolidStep(), BflGetFirstLandingStep());
      const double toPin = std::hypot(hole.pin.x - tee.x / 65536.0, hole.pin.z - tee.z / 65536.0);
      EXPECT_NEAR(BflGetCarry() / 65536.0, toPin, 3.0);
      EXPECT_LT(std::hypot(rest.x - tee.x, rest.z - tee.z) / 65536.0, BflGetCarry() / 65536.0);
    }
    // The lie is the border's surface there, the same one the course model drew.
    EXPECT_EQ(BflGetLie(), BorderGetSurfaceCode(&rest));
    EXPECT_EQ(BflGetLie(), hole.SurfaceAt(rest.x / 65536.0, rest.z / 65536.0));
    EXPECT_TRUE(BflGetLie() & 0x8000);
    EXPECT_EQ(rest.y, SplGetGroundHeight(&rest));
  }
}

// A ball rolled along the green straight at a pin 3 m away.
class Putt : public Flight {
 protected:
  void Roll(double speed, double offset = 0.0) {
    FlwUseFlat(kMkSurfaceGreen);
    FlwSetPin(0, -3);
    BflSetGroundTables();
    const WorldPos start = FlwAt(offset, 0);
    BflSetBallStart(&start);
    const f64 v[3] = {0, 0, -speed};
    const f64 s[3] = {speed / 0.0213, 0, 0};  // rolling: no slip at the contact point
    BflStartFlight(v, s);
    speedAtCup_ = -1;
    // The speed at the cup's edge is the last one before the ball crosses it: a step later it
    // may already have struck the far wall or the pole.
    f64 approach = speed;
    for (int i = 0; i < 2000 && BflStep(0) == 0; ++i) {
      WorldPos p;
      BflGetSimPosition(&p);
      if (p.z >= -2.94 * 65536) {
        approach = BflGetBallSpeed();
      } else if (speedAtCup_ < 0) {
        speedAtCup_ = approach;
      }
    }
    ASSERT_TRUE(BflIsAtRest());
  }
  double speedAtCup_ = -1;
};

TEST_F(Putt, SlowEnoughOverTheCupDrops) {
  // The demo green's rolling friction takes about 3 m/s off a rolling ball per second, so a
  // putt started at 4.5 m/s reaches the cup's edge 3 m away at about 1.6 m/s
  // (4.5^2 - 2 x 3.1 x 2.94 = 2.5), under the 2 m/s that lets a ball drop.
  Roll(4.5);
  EXPECT_LE(speedAtCup_, 2.0);
  EXPECT_EQ(BflGetEndPhase(), kBflPhaseHoled);
  EXPECT_EQ((BflGetLie() >> 8) & 0x7F, kBflLieClassHoled);
  EXPECT_TRUE(BflGetLie() & 0x8000);
  const BflFlightTrack& t = BflGetTrack();
  ASSERT_GT(t.eventCount, 0);
  EXPECT_EQ(t.events[t.eventCount - 1].code, kBflEventCup);
  EXPECT_EQ(t.events[t.eventCount - 1].strength, 127);
  WorldPos rest;
  BflGetBallPosition(&rest);
  EXPECT_EQ(rest.x, 0);
  EXPECT_EQ(rest.z, -3 * 65536);  // on the cup's axis
  EXPECT_EQ(BflGetNotedFact(47), -1000);
  EXPECT_EQ(BflGetNotedFact(43), -1000);
  EXPECT_EQ(BflGetNotedFact(28), 0);
}

TEST_F(Putt, TooFastRunsOverTheCup) {
  // Over the cup the air step still pulls the ball down, so a ball reaching the cup at 4 m/s
  // still catches the far wall and drops; at over 5 m/s it flies the cup. Started at 8 m/s
  // it reaches the cup at about 6.5 m/s (8^2 - 2 x 3.1 x 2.94 = 45.8).
  Roll(8.0);
  EXPECT_GT(speedAtCup_, 5.0);
  EXPECT_EQ(BflGetEndPhase(), kBflPhaseStopped);
  EXPECT_NE((BflGetLie() >> 8) & 0x7F, kBflLieClassHoled);
  WorldPos rest;
  BflGetBallPosition(&rest);
  EXPECT_LT(rest.z / 65536.0, -3.06);  // beyond the cup
}

TEST_F(Putt, ShortPuttStopsOnTheGreenAfterTheSlowSteps) {
  Roll(1.0);
  EXPECT_EQ(BflGetEndPhase(), kBflPhaseStopped);
  EXPECT_EQ(BflGetLie(), kMkSurfaceGreen);
  WorldPos rest;
  BflGetBallPosition(&rest);
  // Short of the pin, and short of the ideal roll-out v^2 / (2 f g) = 1 / (2 x 0.12 x 9.80665)
  // = 0.425 m on the demo green, since the green stops a ball still moving below 0.6 m/s after
  // 17 slow steps.
  EXPECT_GT(rest.z / 65536.0, -0.425);
  EXPECT_LT(rest.z / 65536.0, -0.2);
}

// The computer golfers' prediction step at 5 a second: one integration over 0.2 s, and the
// prediction ends once the ball has moved no more than 327680 / 5 = 65536 (1 m: 5 m/s for 0.2 s,
// |dx| + |dz|) in more than 5 steps in a row, that is at the sixth such step, whether or not
// the ball has stopped. A putt rolled at 4.5 m/s is slow from its first step (under 0.9 m), so
// its prediction ends at the sixth step, 1.2 s, with the ball still rolling (the demo green
// takes under 3.1 m/s off it a second). One rolled at 7 m/s is fast for its first steps, which
// reset the count; its prediction ends at the sixth slow step after the last fast one. The
// flight's own stop (0.6 m/s and below for 17 of its steps) comes later in both.
TEST_F(Putt, ThePredictionEndsAfterASimulatedSecondSlowerThanFiveMetresASecond) {
  for (const f64 speed : {4.5, 7.0}) {
    SCOPED_TRACE(speed);
    FlwUseFlat(kMkSurfaceGreen);
    FlwSetPin(0, -60);
    BflSetGroundTables();
    const WorldPos start = FlwAt(0, 0);
    BflSetBallStart(&start);
    const f64 v[3] = {0, 0, -speed};
    const f64 s[3] = {speed / 0.0213, 0, 0};
    BflStartFlight(v, s);
    std::vector<f64> moved;
    u16 lost = 1;
    u16 done = 0;
    WorldPos before = start;
    while (done == 0 && moved.size() < 100) {
      done = BflSimulateStep(5.0, &lost);
      WorldPos p;
      BflGetSimPosition(&p);
      moved.push_back((std::abs(static_cast<f64>(p.x) - before.x) + std::abs(static_cast<f64>(p.z) - before.z)) / 65536.0);
      before = p;
    }
    EXPECT_EQ(lost, 0);
    const int calls = static_cast<int>(moved.size());
    ASSERT_GE(calls, 6);
    if (speed < 5.0) {
      EXPECT_EQ(calls, 6);
    } else {
      EXPECT_GT(calls, 6);
    }
    for (int i = 0; i < calls; ++i) {
      if (i < calls - 6) {
        EXPECT_GT(moved[i], 1.0) << "step " << i;
      } else {
        EXPECT_LE(moved[i], 1.0) << "step " << i;
      }
    }
    EXPECT_GT(moved.back(), 0.1);  // still rolling: the prediction, not the ball, has stopped
    EXPECT_LT(BflGetPhase(), kBflPhaseStopped);
  }
}

TEST_F(Flight, BallArrivingHardInWaterSplashesBigAndStops) {
  FlwUseFlat(kMkSurfaceWater);
  BflSetGroundTables();
  WorldPos start = FlwAt(0, 0);
  start.y += ToFixedMetres(0.3);
  BflSetBallStart(&start);
  const f64 v[3] = {0, -20, -5}, s[3] = {0, 0, 0};
  BflStartFlight(v, s);
  FlyToRest();
  EXPECT_EQ(BflGetEndPhase(), kBflPhaseStopped);
  EXPECT_EQ(BflGetComputedSteps(), 1);
  EXPECT_EQ(BflGetLie(), kMkSurfaceWater);  // class 18, not in play
  const BflFlightTrack& t = BflGetTrack();
  ASSERT_EQ(t.eventCount, 1);
  EXPECT_EQ(t.events[0].code, kBflEventSplashLarge);
  EXPECT_EQ(t.events[0].strength, 127);  // 10 x 20.6 m/s, clamped
  // It stops where the step met the water: 0.3 / 0.5 of the way down, 0.075 m along.
  WorldPos rest;
  BflGetBallPosition(&rest);
  EXPECT_NEAR(rest.z / 65536.0, -0.075, 0.001);
}

// A ball 1 mm above a flat green, moving 0.15 m/s along -z and 0.24 m/s down: the step's trial
// point lies 328 units (0.005 m) under the ground, the ball rolls (speed 0.283 m/s), and
// q = 0.283^2 / (2 g 0.005) = 0.82 pulls the step back to where its speed runs out. The
// depth of the full step still lifts it: vy = -0.24 + 0.005 / 0.025 - 9.80665 x 0.025, and the
// air step takes gravity once more, -0.530 m/s in all (drag is under 1e-4 here); without the
// depth it would be -0.730.
TEST_F(Flight, AShortRollPulledBackKeepsTheDepthThatLiftsIt) {
  FlwUseFlat(kMkSurfaceGreen);
  FlwSetPin(0, -30);
  BflSetGroundTables();
  WorldPos start = FlwAt(0, 0);
  start.y += 65;  // 0.001 m
  BflSetBallStart(&start);
  const f64 v[3] = {0, -0.24, -0.15}, s[3] = {0, 0, 0};
  BflStartFlight(v, s);
  ASSERT_EQ(BflStep(0), 0);
  f64 after[3];
  BflGetVelocity(after);
  // The trial point: 65 - trunc(0.24 x 0.025 x 65536) = 65 - 393 = -328 units, the depth.
  EXPECT_NEAR(after[1], -0.24 + 328 / 65536.0 / 0.025 - 2 * 9.80665 * 0.025, 0.002);
  // Pulled back along the step: it moved less than the full 0.15 x 0.025 m.
  WorldPos p;
  BflGetSimPosition(&p);
  EXPECT_LT(-p.z, static_cast<Fixed>(0.15 * 0.025 * 65536));
  EXPECT_GT(-p.z, 0);
}

// The first landing puts the flight's lie back to "in flight" (0x8C00), except on the green,
// where it is left as it was: a ball bouncing on the green still shows the flight's lie until
// it rests.
TEST_F(Flight, AFirstLandingOnTheGreenLeavesTheFlightsLieWord) {
  for (const u16 surface : {kMkSurfaceGreen, kMkSurfaceFairway}) {
    SCOPED_TRACE(surface);
    FlwUseFlat(surface);
    FlwSetPin(0, -60);
    BflSetGroundTables();
    WorldPos start = FlwAt(0, 0);
    start.y += ToFixedMetres(2.0);
    BflSetBallStart(&start);
    const f64 v[3] = {0, -3, -6}, s[3] = {0, 0, 0};
    BflStartFlight(v, s);
    for (int i = 0; i < 200 && BflGetFirstLandingStep() == 0x7FFF; ++i) BflStep(0);
    ASSERT_NE(BflGetFirstLandingStep(), 0x7FFF);
    EXPECT_EQ(BflGetLie(), kBflLieInFlight);
    FlyToRest();
    EXPECT_EQ(BflGetLie(), surface);
  }
}

// The start distance is taken less the cup's 0.03 m and not floored at 0: a ball played from
// the pin itself has d = -0.03 / 0.9144 yards, and fact 46 (s x 100 / d) is negative rather
// than the -1000 of d = 0.
TEST_F(Flight, AShotFromThePinGivesANegativeStartDistance) {
  FlwUseFlat(kMkSurfaceGreen);
  FlwSetPin(0, 0);
  BflSetGroundTables();
  const WorldPos start = FlwAt(0, 0);
  BflSetBallStart(&start);
  const f64 v[3] = {0, 4, -4}, s[3] = {0, 0, 0};
  BflStartFlight(v, s);
  FlyToRest();
  WorldPos rest;
  BflGetSimPosition(&rest);
  const double dx = (rest.x - start.x) / 65536.0, dy = (rest.y - start.y) / 65536.0,
               dz = (rest.z - start.z) / 65536.0;
  const double shot = std::sqrt(dx * dx + dy * dy + dz * dz) / 0.9144;
  const double d = -0.03 / 0.9144;
  ASSERT_GT(shot, 1.0);
  EXPECT_EQ(BflGetNotedFact(46), static_cast<i32>(shot * 100.0 / d));
  EXPECT_LT(BflGetNotedFact(46), -1000);
}

TEST_F(Flight, BallRollingIntoWaterSlipsInQuietly) {
  FlwUseFlat(kMkSurfaceWater);
  BflSetGroundTables();
  WorldPos start = FlwAt(0, 0);
  start.y += ToFixedMetres(0.01);
  BflSetBallStart(&start);
  // 2.236 m/s, 0.04 m under the surface after the step: reaction 4.4 g, no bounce.
  const f64 v[3] = {0, -2, -1}, s[3] = {0, 0, 0};
  BflStartFlight(v, s);
  FlyToRest();
  const BflFlightTrack& t = BflGetTrack();
  ASSERT_EQ(t.eventCount, 1);
  EXPECT_EQ(t.events[0].code, kBflEventSplashSmall);
  EXPECT_EQ(t.events[0].strength, 22);  // trunc(10 x 2.236)
  EXPECT_EQ((BflGetLie() >> 8) & 0x7F, 18);
  EXPECT_FALSE(BflGetLie() & 0x8000);
  // The step into the water is not taken: it stops where that step began, the start.
  WorldPos rest;
  BflGetSimPosition(&rest);
  EXPECT_EQ(rest.x, start.x);
  EXPECT_EQ(rest.z, start.z);
}

// A drop from a hazard starts at the flight's last playable point. On ground that is all
// playable that is the end of the track (the start and every step, eight units a step unit);
// a point given for the shot by the machine that played it is taken in its place, until the
// next start forgets it.
TEST_F(Flight, TheLastPlayablePointIsTheTracksOrTheOneGivenUntilTheNextStart) {
  const auto trackEnd = [](const WorldPos& start) {
    const BflFlightTrack& t = BflGetTrack();
    WorldPos p = start;
    for (u16 i = 0; i < t.computedSteps; ++i) {
      p.x += 8 * t.steps[i].dx;
      p.y += 8 * t.steps[i].dy;
      p.z += 8 * t.steps[i].dz;
    }
    return p;
  };
  LaunchFlat(17, 0.5);
  FlyToRest();
  const WorldPos start = FlwAt(0, 0);
  WorldPos own{};
  BflFindLastPlayablePoint(&own);
  const WorldPos end = trackEnd(start);
  EXPECT_EQ(own.x, end.x);
  EXPECT_EQ(own.z, end.z);
  ASSERT_NE(own.z, start.z);  // the shot went somewhere
  const WorldPos given{own.x + 3 * 65536, own.y, own.z - 65536};
  BflSetLastPlayablePoint(&given);
  WorldPos told{};
  BflFindLastPlayablePoint(&told);
  EXPECT_EQ(told.x, given.x);
  EXPECT_EQ(told.y, given.y);
  EXPECT_EQ(told.z, given.z);
  // The next shot: its own track again.
  LaunchFlat(17, 0.5);
  FlyToRest();
  WorldPos again{};
  BflFindLastPlayablePoint(&again);
  EXPECT_EQ(again.x, own.x);
  EXPECT_EQ(again.z, own.z);
}

TEST_F(Flight, BallOffTheLandscapeIsLost) {
  FlwUseFlat();
  BflSetGroundTables();
  // The level ground ends 1024 m from the origin; a drive from x = 950 along +x leaves it.
  const WorldPos start = FlwAt(950, 0);
  BflSetBallStart(&start);
  BflLaunchBall(0, 1.0, 0, 0, 3.1415927 / 2, 1);
  FlyToRest();
  EXPECT_EQ(BflGetEndPhase(), kBflPhaseLost);
  EXPECT_EQ((BflGetLie() >> 8) & 0x7F, kBflLieClassLost);
  EXPECT_FALSE(BflGetLie() & 0x8000);
}

TEST_F(Flight, StepLimitEndsARollThatNeverStops) {
  // A long 30 % slope: the ball rolls downhill for more than 35 s.
  MkLandscape land;
  land.regions.push_back(
      MkMakeLandRegion(-20, 20, -1400, 20, 18, [](double, double z) { return 0.3 * z; }));
  FlwUseLandscape(land);
  FlwUseBorders(MkBuildNeutralBorders(), true, kMkSurfaceFairway);
  FlwSetPin(500, 0);
  BflSetGroundTables();
  const WorldPos start = FlwAt(0, 0);
  BflSetBallStart(&start);
  const f64 v[3] = {0, 0, -1}, s[3] = {1 / 0.0213, 0, 0};
  BflStartFlight(v, s);
  FlyToRest();
  // The counter passes 1400 and the flight ends: 1401 track entries, the last one kept.
  EXPECT_EQ(BflGetComputedSteps(), kBflMaxSteps + 1);
  EXPECT_EQ(BflGetEndPhase(), kBflPhaseStopped);
}

// A ball dying on a slope in the rough: the demonstration drive of the first lesson came to
// this on a bank left of the fairway and crept downhill for the whole step limit (35 s), the
// program showing it all that time. Each contact step leaves the ball a vertical speed of about
// -0.55 m/s (gravity's step, then the lift back onto the slope), so |vx| + |vy| + |vz| never
// falls below 0.8 and the stop counter never rises, while the ball moves at a walking crawl.
// Worked out: crawling means a horizontal speed below 0.8 m/s; two seconds of it (80 steps of
// 0.025 s) end the flight, so the whole flight is at most a few steps over 80 and the ball
// goes less than 80 x 0.025 x 0.8 = 1.6 m beyond where the crawl began (its start here).
TEST_F(Flight, ABallCrawlingDownASlopeInTheRoughComesToRest) {
  struct Case {
    double slope;
    uint16_t surface;
    double speed;  // m/s downhill at the start
  };
  const Case cases[] = {{0.2, kMkSurfaceLightRough, 0.3}, {0.2, kMkSurfaceMediumRough, 0.1},
                        {0.15, kMkSurfaceLightRough, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slope);
    MkLandscape land;
    const double slope = c.slope;
    land.regions.push_back(
        MkMakeLandRegion(-20, 20, -400, 20, 18, [slope](double, double z) { return slope * z; }));
    FlwUseLandscape(land);
    FlwUseBorders(MkBuildNeutralBorders(), true, c.surface);
    FlwSetPin(500, 0);
    BflSetGroundTables();
    const WorldPos start = FlwAt(0, 0);
    BflSetBallStart(&start);
    const f64 v[3] = {0, 0, -c.speed}, s[3] = {c.speed / 0.0213, 0, 0};
    BflStartFlight(v, s);
    FlyToRest();
    EXPECT_EQ(BflGetEndPhase(), kBflPhaseStopped);
    EXPECT_LE(BflGetComputedSteps(), 90);
    WorldPos rest;
    BflGetBallPosition(&rest);
    EXPECT_LT(std::hypot((rest.x - start.x) / 65536.0, (rest.z - start.z) / 65536.0), 1.6);
  }
}

TEST_F(Flight, WindPushesTheBallDownwind) {
  LaunchFlat(11);
  FlyToRest();
  WorldPos still;
  BflGetBallPosition(&still);

  CrsGetHoleRecord()->wind = 3.1415927f / 2;  // blowing toward +x
  MatchSetOption(8, 50);                      // 15 mph
  MatchSetOption(9, 0);
  WndSetActive(1);
  WndInitForHole(7, 0);
  LaunchFlat(11);
  FlyToRest();
  WorldPos blown;
  BflGetBallPosition(&blown);
  EXPECT_GT((blown.x - still.x) / 65536.0, 3.0);
}

TEST_F(Flight, IntersectionWithLevelGroundIsWhereTheSegmentCrossesIt) {
  FlwUseFlat();
  const WorldPos from{0, ToFixedMetres(1.0), 0}, to{ToFixedMetres(4.0), ToFixedMetres(-3.0), 0};
  WorldPos at;
  const f64 t = BflIntersectGroundFraction(&from, &at, &to);
  EXPECT_NEAR(t, 0.25, 1e-6);
  EXPECT_NEAR(at.x / 65536.0, 1.0, 1e-4);
  EXPECT_EQ(at.y, 0);
}

}  // namespace
