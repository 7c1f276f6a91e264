// Sensible golf: shots played the way a swing plays them (the set-up, the swing's launch with
// its corrections, the flight on level ground) with the demo data's ground effects, checked
// against a golfer's rules of thumb. Every case runs through flightlab's swing mode (the shared
// helper), so what the tool prints is what is tested here.
#include <gtest/gtest.h>

#include <cmath>

#include "../../tools/flightlab/swinglab.h"
#include "../../tools/mkdata/clubdistances.h"
#include "platform/system.h"

namespace {

constexpr int kFiveIron = 11;
constexpr int kSevenIron = 13;
constexpr int kSandWedge = 17;
constexpr int kPutter = 18;

class SensibleGolf : public ::testing::Test {
 protected:
  void SetUp() override { os::MarkMainThread(); }
  void TearDown() override { GndResetParams(); }

  static FlwSwingResult Play(int club, double v, double timing, int lie) {
    FlwSwing s;
    s.club = club;
    s.v = v;
    s.timing = timing;
    s.lieClass = lie;
    return FlwPlaySwing(s);
  }
};

TEST_F(SensibleGolf, AFullSquareFiveIronFromTheFairwayFliesAsTheBareLaunch) {
  const FlwSwingResult swing = Play(kFiveIron, 1.0, 0.0, 1);
  EXPECT_NEAR(swing.launch.speed, 71.0 / 72.0, 1e-9);
  // The bare launch: the flight module's own shot at power 71/72, nothing adjusted.
  const u16 scatter = SplGetSlopeScatterEnabled();
  SplSetSlopeScatterEnabled(0);
  const WorldPos start = FlwAt(0, 0);
  BflSetBallStart(&start);
  BflLaunchBall(kFiveIron, 71.0 / 72.0, 0, 0, 0, 1);
  for (int guard = 0; BflStep(0) == 0 && guard < 5000; ++guard) {
  }
  SplSetSlopeScatterEnabled(scatter);
  WorldPos rest;
  BflGetBallPosition(&rest);
  EXPECT_NEAR(swing.along, -(rest.z - start.z) / 65536.0, 0.01);
  EXPECT_NEAR(swing.side, (rest.x - start.x) / 65536.0, 0.01);
}

TEST_F(SensibleGolf, LiesKeepTheShareOfFairwayLengthAGolferExpects) {
  // Lie classes of the ground-effect tables: 2 light rough, 4 heavy rough, 5 good sand,
  // 7 plugged; the shares a club golfer would give for a 5-iron.
  struct Case {
    int lie;
    double low, high;
  };
  const double fairway = Play(kFiveIron, 1.0, 0.0, 1).total;
  ASSERT_GT(fairway, 120.0);
  for (const Case& c : {Case{2, 0.85, 0.95}, Case{4, 0.60, 0.75}, Case{5, 0.70, 0.85}, Case{7, 0.35, 0.50}}) {
    const double share = Play(kFiveIron, 1.0, 0.0, c.lie).total / fairway;
    EXPECT_GE(share, c.low) << "lie " << c.lie;
    EXPECT_LE(share, c.high) << "lie " << c.lie;
  }
}

TEST_F(SensibleGolf, ALateReleaseCostsLengthInHeavyRoughOnly) {
  // A release at 0.25 lies past the timing window (0.05 +- 0.10). Heavy rough grabs the club;
  // the fairway and the sand do not. (Light rough is a blend of fairway and heavy rough, so it
  // loses a third as much.)
  for (const int lie : {1, 5}) {
    EXPECT_NEAR(Play(kFiveIron, 1.0, 0.25, lie).total, Play(kFiveIron, 1.0, 0.0, lie).total, 0.01) << lie;
  }
  const double inTime = Play(kFiveIron, 1.0, 0.0, 4).total;
  EXPECT_LT(Play(kFiveIron, 1.0, 0.25, 4).total, 0.95 * inTime);
}

TEST_F(SensibleGolf, TheShotFlagChipsLowerAndPitchesHigherAtAboutTheSameLength) {
  // The same open stance with and without the flag, a sand wedge at V 0.5 from the fairway:
  // a chip (release 0) launches 6 degrees lower and rolls further; a pitch (release -0.02, in
  // the timing window) launches 4 degrees higher with more backspin (the wedge rows' spin
  // column 1 is above 100). Both stay within 10 % of the plain shot's length.
  auto shot = [](double timing, bool flag) {
    FlwSwing s;
    s.club = kSandWedge;
    s.v = 0.5;
    s.timing = timing;
    s.shotFlag = flag;
    s.stanceGiven = true;
    s.open = 12;
    s.ball = -8;
    return FlwPlaySwing(s);
  };
  const FlwSwingResult plain = shot(0.0, false), chip = shot(0.0, true);
  EXPECT_NEAR(chip.launchDeg, plain.launchDeg - 6.0, 0.05);
  EXPECT_GT(chip.total - chip.carry, plain.total - plain.carry);
  EXPECT_NEAR(chip.total / plain.total, 1.0, 0.10);

  const FlwSwingResult plainEarly = shot(-0.02, false), pitch = shot(-0.02, true);
  EXPECT_NEAR(pitch.launchDeg, plainEarly.launchDeg + 4.0, 0.05);
  EXPECT_GT(pitch.launch.spin, plainEarly.launch.spin + 10.0);
  EXPECT_GT(pitch.spinRads, plainEarly.spinRads);
  EXPECT_NEAR(pitch.total / plainEarly.total, 1.0, 0.10);
}

TEST_F(SensibleGolf, AnUpslopeAddsItsAngleAndASideSlopeCurvesTheBallDownhill) {
  FlwSwing s;
  s.club = kSevenIron;
  const double flat = FlwPlaySwing(s).launchDeg;
  s.upSlopeDeg = 5;
  EXPECT_NEAR(FlwPlaySwing(s).launchDeg, flat + 5.0, 0.05);

  // The ground falling to the right (positive) is downhill to the right, for either hand.
  for (const bool left : {false, true}) {
    for (const double slope : {5.0, -5.0}) {
      FlwSwing side;
      side.club = kFiveIron;
      side.left = left;
      side.sideSlopeDeg = slope;
      const double downhill = FlwPlaySwing(side).side * (slope > 0 ? 1 : -1);
      EXPECT_GE(downhill, 2.0) << left << " " << slope;
      EXPECT_LE(downhill, 6.0) << left << " " << slope;
    }
  }
}

TEST_F(SensibleGolf, APuttRollsTheDistanceOfItsClubDistanceEntry) {
  // The club distance file's putt table holds where a putt at V = k / 25 rests on level green;
  // the swing's putt at that V must roll as far (within 3 %).
  const MkClubDistances table = MkComputeClubDistances(66);
  for (const int k : {3, 8, 13, 20, 25}) {
    FlwSwing s;
    s.club = kPutter;
    s.v = k / 25.0;
    s.lieClass = 1;
    const double rolled = FlwPlaySwing(s).total;
    const double entry = table.putts[k] / 65536.0;
    EXPECT_NEAR(rolled / entry, 1.0, 0.03) << "k " << k << " rolled " << rolled << " entry " << entry;
  }
}

}  // namespace
