// The swing's arithmetic: the length curve and its inverse, a computer golfer's synthetic swing,
// the over-power curves, frame lookups, faults, the launch corrections, and the recorded shot
// block with its checks.
#include "sim/swing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "groundfx.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/memory.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "sim/groundfx.h"
#include "sim/matchsettings.h"

namespace {

constexpr f64 kPi = 3.1415927;

class Swing : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    BflInitClubTable();
    GndResetParams();
  }
  void TearDown() override { GndResetParams(); }
};

TEST_F(Swing, LengthCurveAtHalfFullAndDoubleBackSwing) {
  // Worked by hand: driver at 0.5, y = 1 - cos(pi/4) = 0.29289, (1 - 0.2^y) x 125 = 46.98;
  // the wedge curve 100 (1 + sin(k (y - 1)) / sin k) = 23.59; the putter's warp
  // y = 1 - cos(3pi/8) / 0.7071 = 0.45880 gives 39.65. At 2: 125 (1 - 0.04) = 120.0 and
  // 125 - 25 exp(-4k / sin k) = 124.76.
  struct Case {
    u16 club;
    f64 x, percent;
  };
  const Case cases[] = {{0, 1, 100},      {11, 1, 100},     {17, 1, 100},    {18, 1, 100},
                        {0, 0.5, 46.98},  {17, 0.5, 23.59}, {18, 0.5, 39.65}, {0, 2, 120.0},
                        {17, 2, 124.76},  {18, 2, 124.76},  {0, 0, 0},       {0, -0.3, 0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(MouOverswingCurveFor(c.club, c.x, 0), c.percent, 0.01) << c.club << " " << c.x;
  }
  // The down swing reuses the last warp: x = 0.5 after a keep-0 call at 0.5 gives the same.
  const f64 back = MouOverswingCurveFor(0, 0.5, 0);
  EXPECT_NEAR(MouOverswingCurveFor(0, 0.5, 1), back, 1e-9);
}

TEST_F(Swing, LengthToPositionInvertsTheCurve) {
  for (const u16 club : {0, 11, 17, 18}) {
    for (const f64 v : {0.3, 0.6, 1.0, 1.1, 1.2}) {
      const i16 position = MouSwingLengthToPositionFor(club, v);
      const f64 back = MouOverswingCurveFor(club, position / 2000.0, 0) / 100;
      // The search stops within 0.01 above the length; the result is truncated to 1/2000.
      EXPECT_GE(back, v - 0.002) << club << " " << v;
      EXPECT_LE(back, v + 0.011) << club << " " << v;
    }
  }
  // The driver's curve climbs 125 x 0.2 x ln 5 = 40.2 percent per full swing at the top, so
  // stopping within 0.01 above leaves the answer at most 50 units past 2000.
  EXPECT_GE(MouSwingLengthToPositionFor(0, 1.0), 2000);
  EXPECT_LE(MouSwingLengthToPositionFor(0, 1.0), 2050);
}

TEST_F(Swing, ComputerGolferHeaderForThreeSpeeds) {
  // V 1: 100 samples, top 50, follow-through from 70, overswing at trunc(100 x 0.45) = 45.
  // V 1.1: k = 0.4, 108 samples, overswing trunc(108 x 0.37) = 39, top 54, impact 75.
  // V 0.8: 96 samples, top 48, impact trunc(67.2) = 67, no overswing.
  struct Case {
    f32 v;
    i16 end, over, top, follow;
  };
  const Case cases[] = {{1.0f, 100, 45, 50, 70}, {1.1f, 108, 39, 54, 75}, {0.8f, 96, 0, 48, 67}};
  for (const Case& c : cases) {
    MouSetAISwingHeader(c.v, 0.9f, 0.25f, 0);
    const MouSwingHeader& h = MouGetSwingHeader();
    const MouPathBlock& p = MouGetPathBlock();
    EXPECT_EQ(p.followEndIndex, c.end) << c.v;
    EXPECT_EQ(p.overswingIndex, c.over) << c.v;
    EXPECT_EQ(p.topIndex, c.top) << c.v;
    EXPECT_EQ(p.followStartIndex, c.follow) << c.v;
    EXPECT_EQ(p.releaseTiming, 8192);
    EXPECT_EQ(p.topAmplitude, p.followAmplitude);
    EXPECT_EQ(h.version, 513);
    EXPECT_EQ(h.samplePeriod, 29826u);
    EXPECT_EQ(h.releaseCount, 2000);
    EXPECT_FLOAT_EQ(h.startAngle, -1.0995f);
    EXPECT_FLOAT_EQ(h.startPosition, -220.0f);
    EXPECT_EQ(h.holedAtAddress, 0);
  }
  MouSetAISwingHeader(1.0f, 0.9f, 0, 1);
  EXPECT_EQ(MouGetSwingHeader().holedAtAddress, 1);
}

TEST_F(Swing, OverPowerCurvesAreLinearBetweenTheirPairs) {
  struct Case {
    u16 level;
    i32 in;
    f64 out;
  };
  // Halfway between pairs gives halfway between outputs.
  const Case cases[] = {{0, 10000, 10000}, {0, 11250, 10850}, {0, 12500, 11700},
                        {1, 10750, 10600}, {1, 12000, 11700}, {2, 10500, 10700},
                        {2, 11500, 11950}, {2, 12250, 12650}, {2, 5000, 5000}};
  for (const Case& c : cases) EXPECT_NEAR(MouOverPowerCurve(c.level, c.in), c.out, 1e-9);
}

TEST_F(Swing, FrameLookupsInterpolateAndKeepTheLastRow) {
  MouFrameTable t{};
  for (int i = 0; i < 8; ++i) {
    t[i] = {static_cast<i16>(i * 500), static_cast<i16>(i * 64), static_cast<i16>(1000 + i * 32),
            static_cast<i16>(2000 + i * 96)};
  }
  EXPECT_EQ(MouFrameLookup(t, 0, 1, 250), 32);      // halfway through row 0..1
  EXPECT_EQ(MouFrameLookup(t, 0, 1, 1000), 128);    // on row 2's key
  EXPECT_EQ(MouFrameLookup(t, 1, 2, 96), 1048);     // start lookup: 1032 + 32 / 2
  EXPECT_EQ(MouFrameLookup(t, 1, 3, 64 * 7), 2672); // end lookup on the last key
  EXPECT_EQ(MouFrameLookup(t, 0, 1, 9000), 448);    // past the last row: the last row
  EXPECT_EQ(MouFrameLookup(t, 0, 1, -250), -32);    // below row 0 the first segment extends
}

TEST_F(Swing, FaultsFromTheTwoDeviations) {
  struct Case {
    i16 a, b;
    u16 fault;
  };
  const Case cases[] = {{5, 4, 0},    {51, 0, 12},  {11, 0, 10},  {-51, 0, 13}, {-11, 0, 11},
                        {0, 11, 14},  {0, -11, 15}, {10, 5, 14},  {-10, -5, 15}, {60, -55, 0}};
  for (const Case& c : cases) EXPECT_EQ(MouGetSwingFault(c.a, c.b), c.fault) << c.a << " " << c.b;
}

TEST_F(Swing, TuningTableHoldsTheChosenValues) {
  EXPECT_EQ(GndGetParam("SpeedFactor"), 71);
  EXPECT_EQ(GndGetParam("Chip_SpeedFactor"), 71);
  EXPECT_EQ(GndGetParam("Pich_SpeedFactor"), 71);
  EXPECT_EQ(GndGetParam("ChipFudge"), -6);
  EXPECT_EQ(GndGetParam("PitchFudge"), 4);
  EXPECT_EQ(GndGetParam("UpSlope_Angle"), 400);
  EXPECT_EQ(GndGetParam("LRSlope_Slice"), -180);
  EXPECT_EQ(GndGetParam("NoSuchThing"), 0);
  EXPECT_FALSE(GndSetParam("NoSuchThing", 3));
  EXPECT_TRUE(GndSetParam("glFactor", 50));
  EXPECT_EQ(GndGetParam("glFactor"), 50);
  GndResetParams();
  EXPECT_EQ(GndGetParam("glFactor"), 100);
}

// A neutral lie: full power, no floors, no tilt cells, a spin row of 100 and no angle change.
MouShotSetup& NeutralSetup(u16 club) {
  MouShotInputs in;
  in.club = static_cast<u8>(club);
  in.lieClass = 1;
  MouSetupShotFrom(in, 0);
  MouShotSetup& s = MouGetShotSetup();
  s.row.fill(kGndUnset);
  s.row[0] = 100;
  s.row[1] = s.row[2] = s.row[3] = 0;
  s.row[4] = s.row[5] = s.row[6] = 0;
  s.tee = {100, kGndUnset, 0, 0};
  s.timingLimit = 0;
  s.roughRate = 0;
  return s;
}

struct Launch {
  f64 x, s, f, e, spin, angle;
};

Launch Adjust(f64 x, f64 p) {
  Launch l{x, 0, 0, 0, 0, 0};
  f64 bearing = 0;
  MouAdjustSwing(&l.x, &l.s, &l.f, &l.e, &p, &bearing, &l.spin, &l.angle);
  return l;
}

TEST_F(Swing, ASquareFullSwingFromANeutralLieIsTheBareLaunchAt71Of72) {
  for (const u16 club : {0, 11, 17}) {
    NeutralSetup(club);
    const Launch l = Adjust(1.0, 0.0);
    EXPECT_NEAR(l.x, 71.0 / 72.0, 1e-9) << club;
    EXPECT_NEAR(l.s, 0, 1e-12);
    EXPECT_NEAR(l.f, 0, 1e-12);
    EXPECT_NEAR(l.spin, 100, 1e-9);
    EXPECT_NEAR(l.angle, 0, 1e-12);
  }
}

// A live swing hands its values over once: the launch writes them into the record's header with
// the speed it kept, and gives that speed back. From the neutral lie a square full swing keeps
// 71/72 of its speed (as above); the header holds it as the record's 32-bit float.
TEST_F(Swing, ALiveLaunchRecordsTheSwingAndGivesBackTheSpeedItKept) {
  WorldPos start{65536 * 10, 0, 65536 * 20};
  BflSetBallStart(&start);
  NeutralSetup(0);
  const f64 kept = MouLaunchLiveSwing(1.0, 0.0, 0.0, 0.0, 0.0);
  EXPECT_NEAR(kept, 71.0 / 72.0, 1e-6);
  EXPECT_EQ(kept, static_cast<f64>(static_cast<f32>(kept)));
  const MouSwingHeader& h = MouGetSwingHeader();
  EXPECT_EQ(h.swingSpeed, 1.0f);
  EXPECT_EQ(h.slice, 0.0f);
  EXPECT_EQ(h.adjustedSpeed, static_cast<f32>(kept));
}

// The record takes a live swing's samples in order; once full, a further sample overwrites the
// last place and the count stays at the record's size.
TEST_F(Swing, TheRecordTakesSamplesInOrderAndKeepsTheLastPlaceOnceFull) {
  MouSetSampleIndex(0);
  EXPECT_EQ(MouRecordSample(5), 1);
  EXPECT_EQ(MouRecordSample(-7), 2);
  EXPECT_EQ(MouGetSamples()[0], 5);
  EXPECT_EQ(MouGetSamples()[1], -7);
  MouSetSampleIndex(kMouMaxSamples - 1);
  EXPECT_EQ(MouRecordSample(11), kMouMaxSamples);
  EXPECT_EQ(MouRecordSample(12), kMouMaxSamples);
  EXPECT_EQ(MouGetSamples()[kMouMaxSamples - 1], 12);
  EXPECT_EQ(MouGetSampleIndex(), kMouMaxSamples);
}

TEST_F(Swing, ShotFlagChangesTheAngleNotTheLength) {
  // Chip (p >= 0): ChipFudge -6 degrees; pitch (p < 0): PitchFudge +4 and more backspin from
  // a spin cell above 100: (tee[1] - 100) x 50 / 100 added.
  MouShotSetup& s = NeutralSetup(17);
  s.shotFlag = 1;
  s.tee = {100, 120, 0, 0};
  const Launch chip = Adjust(0.5, 0.0);
  EXPECT_NEAR(chip.angle, -6 * kPi / 180, 1e-9);
  EXPECT_NEAR(chip.x, 0.5 * 71 / 72, 1e-9);
  EXPECT_NEAR(chip.spin, 100, 1e-9);
  const f64 p = -0.05;  // inside the timing window of +-0.10 about a limit of 0
  const Launch pitch = Adjust(0.5, p);
  EXPECT_NEAR(pitch.angle, (4 + 0.0) * kPi / 180, 1e-9);
  EXPECT_NEAR(pitch.x, 0.5 * 71 / 72, 1e-9);
  // w = (100 - 20 x -0.05) / 100 x 100 + 20 x 50 / 100 = 101 + 10.
  EXPECT_NEAR(pitch.spin, 111, 1e-9);
}

TEST_F(Swing, UpslopeAddsItsWholeAngleAndSideSlopeCurvesDownhillForEitherHand) {
  MouShotSetup& s = NeutralSetup(13);
  const f64 five = 5 * kPi / 180;
  s.upSlope = five;
  EXPECT_NEAR(Adjust(1.0, 0).angle, five, 1e-9);
  // LRSlope_Slice -180: the right-handed slice gains 180 x (a / 8) / 100, the left-handed loses
  // it (the launch mirrors a left-handed shot, so both curve the same way on the ground).
  NeutralSetup(13).sideSlope = five;
  EXPECT_NEAR(Adjust(1.0, 0).s, 1.8 * five / 8, 1e-9);
  MouShotSetup& left = NeutralSetup(13);
  left.sideSlope = five;
  left.in.leftHanded = 1;
  EXPECT_NEAR(Adjust(1.0, 0).s, -1.8 * five / 8, 1e-9);
}

TEST_F(Swing, AFloorOfAHundredLeavesTheSpeedAndTheFloorLiftsItOtherwise) {
  MouShotSetup& s = NeutralSetup(11);
  s.row[1] = 100;
  EXPECT_TRUE(std::isfinite(Adjust(1.0, 0).x));
  EXPECT_NEAR(Adjust(1.0, 0).x, 71.0 / 72, 1e-9);
  s.row[1] = 50;
  s.row[0] = 80;
  // ((71/72 - 0.5) x 0.8) / 0.5.
  EXPECT_NEAR(Adjust(1.0, 0).x, (71.0 / 72 - 0.5) * 0.8 / 0.5, 1e-9);
}

TEST_F(Swing, SpeedNeverFallsBelowAFiftieth) {
  NeutralSetup(11);
  EXPECT_NEAR(Adjust(0.0, 0).x, 0.05, 1e-12);
}

// The length's cells for a curve (row 8) and for the attack angle (row 10), worked from the
// rule: r0 x= ((m / (30 degrees)) x (cell - 100 for m > 0, 100 - cell for m <= 0) + 100) / 100,
// m the measure; 30 degrees is 0.5235987833333333. From a neutral 5-iron (r0 = 1, no floor)
// the speed is 71/72 x r0. A cell of 130 lengthens a hook (m = -0.157: 1 + 0.157 / 0.5236 x
// 0.30 = 1.08995) as much as a slice of its size; 70 shortens both (0.91005); m = 0 leaves 1;
// an unset cell leaves 1.
TEST_F(Swing, ACurveAndAnAttackAngleChangeTheLengthAlikeWhicheverWayTheyGo) {
  struct Case {
    f64 m;
    i16 cell;
    f64 r0;
  };
  const Case cases[] = {
      {-0.157, 130, 1 + 0.157 / 0.5235987833333333 * 0.30}, {-0.052, 130, 1 + 0.052 / 0.5235987833333333 * 0.30},
      {0.0, 130, 1.0},                                       {0.052, 130, 1 + 0.052 / 0.5235987833333333 * 0.30},
      {-0.157, 70, 1 - 0.157 / 0.5235987833333333 * 0.30},  {-0.052, 70, 1 - 0.052 / 0.5235987833333333 * 0.30},
      {0.0, 70, 1.0},                                        {0.052, 70, 1 - 0.052 / 0.5235987833333333 * 0.30},
      {-0.157, kGndUnset, 1.0},                              {0.052, kGndUnset, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << " " << c.cell);
    // Row 8 against the curve (the fade passed in, nothing else bends the shot on the fairway).
    MouShotSetup& curve = NeutralSetup(11);
    curve.row[8] = c.cell;
    Launch l{1.0, 0, c.m, 0, 0, 0};
    f64 p = 0, bearing = 0;
    MouAdjustSwing(&l.x, &l.s, &l.f, &l.e, &p, &bearing, &l.spin, &l.angle);
    EXPECT_NEAR(l.x, 71.0 / 72 * c.r0, 1e-9);
    // Row 10 against the attack angle, the swing square.
    MouShotSetup& attack = NeutralSetup(11);
    attack.row[10] = c.cell;
    attack.attackAngle = c.m;
    EXPECT_NEAR(Adjust(1.0, 0).x, 71.0 / 72 * c.r0, 1e-9);
  }
}

// A duffed shot is a wood (clubs 0-6) whose speed after step 12 lies under the duff power (the
// demo's GROUNDFX.TXT: 30 %): it is raised to that power and is not analysed for the tips. From
// the neutral lie the speed is 71/72 of the swing's: a driver swung at 0.2 (0.197) is duffed and
// leaves at 0.30; at 0.5 (0.493) it is not; a 5-iron swung at 0.2 is never duffed.
TEST_F(Swing, OnlyAWoodUnderTheDuffPowerIsADuffedShot) {
  std::string fault;
  ASSERT_TRUE(GndParseGroundEffectsText(MkGroundEffectsText(), &fault)) << fault;
  struct Case {
    u16 club;
    f64 swing;
    u16 duffed;
    f64 x;
  };
  for (const Case c : {Case{0, 0.2, 1, 0.30}, Case{6, 0.2, 1, 0.30}, Case{0, 0.5, 0, 0.5 * 71 / 72},
                       Case{11, 0.2, 0, 0.2 * 71 / 72}}) {
    SCOPED_TRACE(testing::Message() << c.club << " " << c.swing);
    NeutralSetup(c.club);
    EXPECT_NEAR(Adjust(c.swing, 0).x, c.x, 1e-9);
    EXPECT_EQ(MouWasLastSwingDuffed(), c.duffed);
  }
}

// An early release (p below the timing window's lower bound) loses x := x + geFactor x (p -
// lower) x q / 100, q = (1.3 - 0.3 x option 10 / 100) x row[level + 4] / 100 = 1.3 x 0.5 with
// option 10 at 0, scaled for a curve by row[12] (c > 0) or 200 - row[11] (c < 0) and for the
// attack angle by row[14] (above 0) or row[13] (below) as stored, each as the length's cells
// are (m / 30 degrees x (cell - 100 above 0, 100 - cell below) + 100) / 100. A cell of -4096
// skips its step: a hooked swing (c = -0.157) with a closed attack (-0.052) and both cells unset
// keeps q as it is (reading 200 + 4096 would multiply it by 13.6). Set cells: row[11] = 120
// reads as 80, 1 - 0.157 / 0.5236 x 0.20 = 0.94003; row[13] = 110 as stored, 1 + 0.052 / 0.5236
// x 0.10; row[14] = 130 for an open attack (0.052), 1 + 0.052 / 0.5236 x 0.30.
TEST_F(Swing, AnUnsetCellSkipsItsStepOfTheEarlyReleaseLoss) {
  MatchResetSettings();
  MatchSetOption(10, 0);
  const f64 lower = -GndGetParam("tl_minus_te") / 100.0;
  const f64 ge = GndGetParam("geFactor");
  const f64 p = lower - 0.2;
  const f64 k = 0.5235987833333333;
  struct Case {
    f64 c, attack;
    i16 row11, row12, row13, row14;
    f64 scale;  // of q
  };
  const Case cases[] = {
      {-0.157, -0.052, kGndUnset, 100, kGndUnset, 100, 1.0},
      {0.052, 0.052, 100, kGndUnset, 100, kGndUnset, 1.0},
      {-0.157, 0.0, 120, kGndUnset, kGndUnset, kGndUnset, 1 - 0.157 / k * 0.20},
      {-0.157, -0.052, 120, kGndUnset, 110, kGndUnset, (1 - 0.157 / k * 0.20) * (1 + 0.052 / k * 0.10)},
      {0.0, -0.052, kGndUnset, kGndUnset, 90, kGndUnset, 1 - 0.052 / k * 0.10},
      {0.0, 0.052, kGndUnset, kGndUnset, kGndUnset, 130, 1 + 0.052 / k * 0.30},
      {0.052, 0.0, kGndUnset, 130, kGndUnset, kGndUnset, 1 + 0.052 / k * 0.30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c << " " << c.attack);
    MouShotSetup& s = NeutralSetup(11);
    s.row[4] = 50;
    s.row[11] = c.row11;
    s.row[12] = c.row12;
    s.row[13] = c.row13;
    s.row[14] = c.row14;
    s.attackAngle = c.attack;
    Launch l{1.0, 0, c.c, 0, 0, 0};
    f64 timing = p, bearing = 0;
    MouAdjustSwing(&l.x, &l.s, &l.f, &l.e, &timing, &bearing, &l.spin, &l.angle);
    const f64 q = 1.3 * 0.5 * c.scale;
    EXPECT_NEAR(l.x, 71.0 / 72 + ge * (p - lower) * q / 100, 1e-9);
  }
  MatchResetSettings();
}

// ---- the recorded shot ----

std::vector<u8> Header(u16 version, u16 samples) {
  MouSwingHeader h;
  h.version = version;
  h.samplesTaken = samples;
  h.seed = 4242;
  h.swingSpeed = 1.05f;
  std::vector<u8> out(kMouHeaderSize);
  MouEncodeHeader(h, std::span<u8, kMouHeaderSize>(out.data(), kMouHeaderSize));
  return out;
}

TEST_F(Swing, HeaderFieldsSitAtTheirOffsets) {
  const std::vector<u8> b = Header(514, 300);
  EXPECT_EQ(ReadLeU16(&b[80]), 514);
  EXPECT_EQ(ReadLeU16(&b[30]), 300);
  EXPECT_EQ(ReadLeU16(&b[28]), 4242);
  EXPECT_FLOAT_EQ(ReadLeF32(&b[12]), 1.05f);
}

TEST_F(Swing, FlightRecordOffsetByVersion) {
  std::array<i16, kMouMaxSamples> samples{};
  MouShotRecord r;
  // 512 with 300 samples: 88 + 600.
  std::vector<u8> b = Header(512, 300);
  b.resize(688, 0);
  WriteLeI16(&b[88 + 2 * 299], -77);
  ASSERT_EQ(MouParseShotRecord(b, &r, samples), kErrNone);
  EXPECT_EQ(r.flightOffset, 688u);
  EXPECT_EQ(samples[299], -77);
  EXPECT_FALSE(r.hasFinal);
  // 513: the path fields without a length word, 16 bytes counted.
  b = Header(513, 0);
  b.resize(104, 0);
  WriteLeI16(&b[88 + 2], 50);
  ASSERT_EQ(MouParseShotRecord(b, &r, samples), kErrNone);
  EXPECT_EQ(r.flightOffset, 104u);
  EXPECT_EQ(r.path.topIndex, 50);
  EXPECT_FALSE(r.hasFinal);
  // 514: length word 32, final position at 108.
  b = Header(514, 0);
  b.resize(120, 0);
  WriteLeU16(&b[88], 32);
  WriteLeI32(&b[112], 65536 * 3);
  ASSERT_EQ(MouParseShotRecord(b, &r, samples), kErrNone);
  EXPECT_EQ(r.flightOffset, 120u);
  EXPECT_TRUE(r.hasFinal);
  EXPECT_EQ(r.path.finalPosition.y, 65536 * 3);
}

TEST_F(Swing, BadBlocksAreRefused) {
  std::array<i16, kMouMaxSamples> samples{};
  MouShotRecord r;
  std::vector<u8> b = Header(512, 2001);  // more samples than a swing holds
  b.resize(88 + 2 * 2001, 0);
  EXPECT_EQ(MouParseShotRecord(b, &r, samples), kErrIncompatibleFile);
  b = Header(512, 300);
  b.resize(687, 0);  // one byte short of its samples
  EXPECT_EQ(MouParseShotRecord(b, &r, samples), kErrIncompatibleFile);
  b = Header(514, 0);
  b.resize(120, 0);
  WriteLeU16(&b[88], 200);  // a path block past the end
  EXPECT_EQ(MouParseShotRecord(b, &r, samples), kErrIncompatibleFile);
  WriteLeU16(&b[88], 8);  // shorter than its own fields
  EXPECT_EQ(MouParseShotRecord(b, &r, samples), kErrIncompatibleFile);
  for (u32 n = 0; n < 88; ++n) {
    EXPECT_EQ(MouParseShotRecord(std::span<const u8>(b.data(), n), &r, samples),
              kErrIncompatibleFile);
  }
}

TEST_F(Swing, BuiltRecordReplaysToTheSameHeaderPathAndPositionAndCutCopiesAreRefused) {
  WorldPos start{65536 * 10, 0, 65536 * 20};
  BflSetBallStart(&start);
  BflSetFlightAtRest();
  MouSetAISwingHeader(1.0f, 0.95f, 0.1f, 0);
  MouSetSampleIndex(123);
  const MouPathBlock path = MouGetPathBlock();
  MemHandle block = MouBuildShotRecord();
  ASSERT_NE(block, 0);
  const u32 size = MemGetSizeofMemoryBlock(block);
  u8* data = nullptr;
  MemGetPointerFromID(block, &data);
  const std::vector<u8> bytes(data, data + size);
  EXPECT_EQ(ReadLeU16(&bytes[80]), 514);
  EXPECT_EQ(ReadLeU16(&bytes[30]), 123);

  // Another swing in between, then the replay.
  MouSetAISwingHeader(0.8f, 0.5f, 0.0f, 0);
  ASSERT_EQ(MouReplaySwing(block, &start), kErrNone);
  std::vector<u8> again(kMouHeaderSize);
  MouEncodeHeader(MouGetSwingHeader(), std::span<u8, kMouHeaderSize>(again.data(), kMouHeaderSize));
  EXPECT_TRUE(std::equal(again.begin(), again.end(), bytes.begin()));
  const MouPathBlock& replayed = MouGetPathBlock();
  EXPECT_EQ(replayed.topIndex, path.topIndex);
  EXPECT_EQ(replayed.followEndIndex, path.followEndIndex);
  EXPECT_EQ(replayed.overswingIndex, path.overswingIndex);
  EXPECT_EQ(replayed.releaseTiming, path.releaseTiming);
  EXPECT_EQ(replayed.topAmplitude, path.topAmplitude);
  EXPECT_EQ(replayed.finalPosition.x, start.x);
  EXPECT_EQ(replayed.finalPosition.z, start.z);
  MemFreeMemory(&block);

  // Every cut copy is refused with nothing changed; garbled copies never crash.
  MouSetAISwingHeader(0.8f, 0.5f, 0.0f, 0);
  const u16 topBefore = MouGetPathBlock().topIndex;
  for (u32 n = 1; n < bytes.size(); ++n) {
    MemHandle cut = 0;
    u8* p = nullptr;
    ASSERT_EQ(MemAllocateMemory(n, &cut, &p, MID_DATA, 0), kErrNone);
    std::copy(bytes.begin(), bytes.begin() + n, p);
    EXPECT_EQ(MouReplaySwing(cut, &start), kErrIncompatibleFile) << n;
    MemFreeMemory(&cut);
  }
  EXPECT_EQ(MouGetPathBlock().topIndex, topBefore);
  u32 seed = 7;
  for (int round = 0; round < 200; ++round) {
    MemHandle garbled = 0;
    u8* p = nullptr;
    ASSERT_EQ(MemAllocateMemory(static_cast<u32>(bytes.size()), &garbled, &p, MID_DATA, 0), kErrNone);
    std::copy(bytes.begin(), bytes.end(), p);
    for (int k = 0; k < 4; ++k) {
      seed = seed * 1103515245u + 12345u;
      p[(seed >> 8) % bytes.size()] = static_cast<u8>(seed >> 24);
    }
    const ErrorCode e = MouReplaySwing(garbled, &start);
    EXPECT_TRUE(e == kErrNone || e == kErrIncompatibleFile);
    MemFreeMemory(&garbled);
  }
}

}  // namespace
