// The swing's arithmetic and the recorded shot block.
#include "sim/swing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/bytes.h"
#include "core/clock.h"
#include "core/commentaryfacts.h"
#include "core/errors.h"
#include "core/maths.h"
#include "core/memory.h"
#include "core/utility.h"
#include "course/landscape.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "sim/clubdist.h"
#include "sim/flightrec.h"
#include "sim/groundfx.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"
#include "sim/playertable.h"
#include "sim/simservices.h"
#include "platform/statereset.h"

namespace {

constexpr f64 kPi = 3.1415927;
constexpr f64 kHalfPi = 1.57079635;

// The module's state: one struct, which the tests' one reset makes fresh.
struct SwingState {
  MouSwingHeader header;
  MouPathBlock path;
  std::array<i16, kMouMaxSamples> samples{};
  u16 sampleIndex = 0;
  MouShotSetup setup;
  u16 puttFlag = 0;  // see MouSetPuttFlag
  f64 curveRatio = 0;  // the warp of the last back-swing curve evaluation
  // Index 0 takes the timing limit less the timing on each MouAdjustSwing; MouGetSwingMeasure
  // reads the array with its index capped at 3.
  std::array<f64, 4> measures{};
  f64 twoBack = 0;
  i16 appliedSteps = 0;
  MouLaunchValues lastLaunch;
  // The last adjusted swing was a duffed shot: it tells the tips nothing about the swing.
  bool duffed = false;
  // Holds a real place once ballHeld is set; until then MouSetupShot asks the flight for the ball.
  WorldPos heldBall;
  bool recordedRest = false;
  bool ballHeld = false;
  // Set while the planner plans a shot for whoever plays (the test build's scripted shots).
  u16 anyPlayerPlan = 0;
  // The ground effects' parameters found so far, by the name's literal (Param): the computer
  // golfers set up hundreds of shots a decision. Kept here so that the reset forgets places in
  // a table that a later test loads afresh.
  std::unordered_map<const char*, const i32*> paramSlots;
};
SwingState gSwing;

// Each name is looked up once and its value read where it lives.
i32 Param(const char* name) {
  // The map compares pointers, not text, so callers pass string literals. A name that is not found
  // is stored as null too, which saves searching for it again, and then reads as 0.
  auto it = gSwing.paramSlots.find(name);
  if (it == gSwing.paramSlots.end()) it = gSwing.paramSlots.emplace(name, GndFindParam(name)).first;
  return it->second != nullptr ? *it->second : 0;
}

// The long-club and short-club length curves.
f64 DriverCurve(f64 x) { return x <= 0 ? 200 * x : (1 - std::exp(x * std::log(0.2))) * 125; }
// The sine part runs from 0 at x = 0 to 100 at x = 1. There the exponential takes over with the
// same value and the same slope (100k / sin k), so the length has no kink at a full swing, and it
// too closes on 125.
f64 WedgeCurve(f64 x) {
  constexpr f64 k = 0.94247781;
  if (x < 0) return 200 * x;
  if (x < 1) return 100 * (1 + std::sin(k * (x - 1)) / std::sin(k));
  return 125 - 25 * std::exp(-4 * k / std::sin(k) * (x - 1));
}

// (coefficient - driver's) / (sand wedge's - driver's): 0 for the driver, 1 for the wedge.
f64 WedgeWeight(u16 club) { return 1.0 - BflClubCoefficientWeight(club); }

// Scales a base factor by a signed measure (a curve, an attack angle) against a row cell, per
// 30 degrees of the measure: the cell's excess over 100 for a positive measure, its shortfall
// for a negative one, so that a cell above 100 changes a measure of either sign alike. `above`
// is the cell for a positive measure, `below` for a negative one, each read as stored: an
// unset cell (-4096) skips the step.
f64 TiltFactor(f64 base, f64 measure, i16 above, i16 below) {
  if (measure == 0) return base;
  const i16 cell = measure > 0 ? above : below;
  if (cell == kGndUnset) return base;
  const f64 excess = measure > 0 ? cell - 100.0 : 100.0 - cell;
  return base * ((measure / 0.5235987833333333) * excess + 100) / 100;
}

// The early-release loss's cell for a hook is read mirrored about 100 (200 - cell) before the
// same scaling, so that it acts the other way round from the length's. Whether the step runs
// is the stored cell's to say.
f64 MirroredTiltFactor(f64 base, f64 measure, i16 above, i16 below) {
  if (measure < 0 && below == kGndUnset) return base;
  return TiltFactor(base, measure, above, static_cast<i16>(200 - below));
}

}  // namespace

MouSwingHeader& MouGetSwingHeader() { return gSwing.header; }
MouPathBlock& MouGetPathBlock() { return gSwing.path; }
std::span<const i16, kMouMaxSamples> MouGetSamples() { return gSwing.samples; }
u16 MouGetSampleIndex() { return gSwing.sampleIndex; }
// The count may equal kMouMaxSamples, one past the last slot, which is why MouRecordSample limits
// its write index separately.
void MouSetSampleIndex(u16 index) { gSwing.sampleIndex = std::min<u16>(index, kMouMaxSamples); }
u16 MouRecordSample(i16 value) {
  gSwing.samples[std::min<u16>(gSwing.sampleIndex, kMouMaxSamples - 1)] = value;
  MouSetSampleIndex(static_cast<u16>(gSwing.sampleIndex + 1));
  return gSwing.sampleIndex;
}

// ---- curves and tables -------------------------------------------------------------------------

f64 MouOverswingCurve(f64 x, u16 keep) { return MouOverswingCurveFor(SimPlayerClub(), x, keep); }

// With keep 0 the position is first warped, and the ratio of warped to raw is left in
// gSwing.curveRatio. With keep set that ratio is reapplied, so the down swing needs a back-swing
// call before it and follows the warp of the last such call, whatever club it was for.
f64 MouOverswingCurveFor(u16 club, f64 x, u16 keep) {
  if (keep == 0) {
    if (x < 0) x = 0;
    f64 y = x;
    if (x > 0 && x < 1) {
      // Both warps run from 0 at x = 0 to 1 at x = 1, the putter's over the second half of the
      // cosine's quarter turn. For another club x = 0.5 becomes about 0.293, leaving a ratio of
      // about 0.586. From 1 upwards the position is not warped and the ratio is 1.
      y = club == kMouPutter ? 1 - std::cos((1 + x) * kPi / 4) / 0.70710678
                             : 1 - std::cos(x * kPi / 2);
    }
    gSwing.curveRatio = (y == 0 || x == 0) ? 0 : y / x;
    x = y;
  } else {
    // The down swing may pass below the start of the path; the limit of -0.5 stops the length at
    // -100 percent.
    x = std::max(x * gSwing.curveRatio, -0.5);
  }
  if (club == kMouPutter) return WedgeCurve(x);
  const f64 d = DriverCurve(x);
  // Blends the two curves by club: weight 0 gives the driver's curve alone, weight 1 the sand
  // wedge's.
  return d + (WedgeCurve(x) - d) * WedgeWeight(club);
}

i16 MouSwingLengthToPosition(f64 v) { return MouSwingLengthToPositionFor(SimPlayerClub(), v); }

// Narrows a bracket around v until its upper end reads no more than 0.01 above v, or 50 rounds
// have passed. Each trial calls the curve with keep 0 and so overwrites the remembered warp; do
// not call this between a back swing and the down swing that relies on it.
i16 MouSwingLengthToPositionFor(u16 club, f64 v) {
  // The upper end starts at position 2.0 with 1.25, the limit both curves close on. A v of 1.24 or
  // more therefore skips the search and returns 4000.
  f64 lo = 0, fLo = 0, hi = 2.0, fHi = 1.25;
  for (int round = 0; fHi - v > 0.01 && round < 50; ++round) {
    // The trial point is halfway between the straight-line estimate and the upper end, which draws
    // the upper end in, since that is the end returned. For v = 1 the first trial is 2 * (0.4 +
    // 0.5) = 1.8.
    const f64 t = lo + (hi - lo) * ((v - fLo) / (2 * (fHi - fLo)) + 0.5);
    const f64 f = MouOverswingCurveFor(club, t, 0) / 100;
    if (f <= v) {
      lo = t;
      fLo = f;
    } else {
      hi = t;
      fHi = f;
    }
  }
  // In path units a full back swing, position 1.0, is 2000.
  return static_cast<i16>(2000 * hi);
}

// Straight lines between the points of the level's curve; past the last point the last segment is
// extended. An input of 11000 gives 10680 at level 0, 10800 at level 1 and 11400 at level 2.
// Levels above 2 use the last curve.
f64 MouOverPowerCurve(u16 skillLevel, i32 value) {
  struct Pt {
    i32 in, out;
  };
  static const std::vector<Pt> kCurves[3] = {
      {{0, 0}, {10000, 10000}, {12500, 11700}},
      {{0, 0}, {10000, 10000}, {11500, 11200}, {12500, 12200}},
      {{0, 0}, {10000, 10000}, {11000, 11400}, {12000, 12500}, {12500, 12800}},
  };
  const std::vector<Pt>& c = kCurves[std::min<u16>(skillLevel, 2)];
  size_t i = 1;
  while (i + 1 < c.size() && c[i].in < value) ++i;
  const Pt a = c[i - 1], b = c[i];
  return a.out + static_cast<f64>(b.out - a.out) * (value - a.in) / (b.in - a.in);
}

// The key column must not decrease down the rows, because the scan stops at the first following
// key that is not below the value.
i16 MouFrameLookup(const MouFrameTable& table, u16 keyColumn, u16 valueColumn, i16 value) {
  // A value past the last row's key takes the last row: nothing beyond it is known.
  if (value >= table[7][keyColumn]) return table[7][valueColumn];
  size_t i = 0;
  while (i < 6 && table[i + 1][keyColumn] < value) ++i;
  const i32 k0 = table[i][keyColumn], k1 = table[i + 1][keyColumn];
  const i32 v0 = table[i][valueColumn], v1 = table[i + 1][valueColumn];
  // Two rows with one key would divide by zero, so the earlier row's value is taken.
  if (k1 == k0) return static_cast<i16>(v0);
  // The product is formed in 32 bits, and the integer division drops the fraction.
  return static_cast<i16>(v0 + (v1 - v0) * (value - k0) / (k1 - k0));
}

void MouSetAISwingHeader(f32 v, f32 adjustedSpeed, f32 timing, u16 holed) {
  gSwing.header.holedAtAddress = holed == 1 ? 1 : 0;
  gSwing.header.swingSpeed = v;
  gSwing.header.adjustedSpeed = adjustedSpeed;
  gSwing.header.startAngle = -1.0995f;
  gSwing.header.samplePeriod = 29826;
  gSwing.header.startPosition = -220.0f;
  gSwing.header.seed = static_cast<u16>(UtlRandom());
  gSwing.header.releaseCount = kMouMaxSamples;
  gSwing.header.version = 513;
  // The wind the shot is played in, as a live swing records it when its back swing begins: a
  // computer golfer's (or a planned) shot saved or sent carries the wind it flew in, not the
  // last live swing's.
  WndState wind;
  WndGetState(&wind);
  gSwing.header.wind = WndStateToWords(wind);
  const f64 d = static_cast<f64>(v) - 1;
  i32 end = 0, over = 0;
  if (v >= 1) {
    // k runs from 0 at full power to 1 at 1.25. At v = 1 the end is 100 and the overswing index
    // 45; at v = 1.25 they are 120 and 30.
    const f64 k = 4 * d;
    end = static_cast<i32>(20 * k + 100);
    over = static_cast<i32>(end * (0.45 - 0.2 * k));
  } else {
    end = static_cast<i32>(20 * d + 100);
  }
  gSwing.path.followEndIndex = static_cast<i16>(end);
  gSwing.path.overswingIndex = static_cast<i16>(over);
  gSwing.path.followStartIndex = static_cast<i16>(0.7 * end);
  gSwing.path.topIndex = static_cast<i16>(0.5 * end);
  // The stored word holds timings from -1 up to but not including 1.
  gSwing.path.releaseTiming = static_cast<i16>(32768 * static_cast<f64>(timing));
  gSwing.path.topAmplitude = gSwing.path.followAmplitude = MouSwingLengthToPosition(v);
}

// Opposite deviations cancel first: a = 30 with b = -25 sums to 5 and is no fault. Otherwise a is
// judged before b, with 50 parting its larger faults (12, 13) from its smaller ones (10, 11). When
// neither passes 10 alone, as with 6 and 6, the sign of the sum picks 14 or 15.
u16 MouGetSwingFault(i16 a, i16 b) {
  const i32 sum = a + b;
  if (std::abs(sum) < 10) return 0;
  if (a > 50) return 12;
  if (a > 10) return 10;
  if (a < -50) return 13;
  if (a < -10) return 11;
  if (b > 10) return 14;
  if (b < -10) return 15;
  if (sum > 0) return 14;
  if (sum < 0) return 15;
  return 0;
}

// ---- the shot ----------------------------------------------------------------------------------

MouShotSetup& MouGetShotSetup() { return gSwing.setup; }

// Rebuilds the whole set-up that MouAdjustSwing works from, starting from defaults. Anything a
// caller put in it earlier, such as pathRatio, is back at its default, so such values must be set
// after this call.
void MouSetupShotFrom(const MouShotInputs& in, f64 bearing) {
  MouShotSetup& s = gSwing.setup;
  s = MouShotSetup{};
  s.in = in;
  s.bearing = bearing;
  // MouAdjustSwing raises the ratio inside this logarithm to the power 4 * (speed - 1): at speed
  // 1.25 the direction error and slice are multiplied by the ratio itself. The larger divisor at
  // level 2 lowers it.
  s.overswingFactor = std::log(Param("OverswingSensitivity") / (in.skillLevel == 2 ? 143.0 : 100.0));

  s.sideSlope = in.sideSlope;
  s.upSlope = in.upSlope;
  // The commentary's side slope is turned round for a left-handed golfer; the set-up keeps the
  // slope as given. Both slope facts are cut to whole steps from -3 to 3, so 0.2 radians gives 1.
  const f64 factSide = in.leftHanded ? -s.sideSlope : s.sideSlope;
  SimCommentaryFact(kFactClub, in.club);
  SimCommentaryFact(kFactUpSlope, static_cast<i32>(std::clamp(8.2 * s.upSlope, -3.0, 3.0)));
  SimCommentaryFact(kFactSideSlope, static_cast<i32>(std::clamp(8.2 * factSide, -3.0, 3.0)));

  const f64 c0 = BflGetClub(0).coefficient, c17 = BflGetClub(kMouSandWedge).coefficient;
  const f64 c = BflGetClub(in.club).coefficient;
  // The share of power lost, interpolated by club coefficient from the driver's parameter to the
  // sand wedge's. The constant in the next step is 4 / pi, so a parameter of 90 leaves 0.9 of the
  // power on a 45 degree side slope and 0.95 at half that angle.
  const f64 l = (c - c17) * (Param("LRSlope_PowerSW") - Param("LRSlope_Power1W")) / 100.0 /
                    (c0 - c17) +
                (100 - Param("LRSlope_PowerSW")) / 100.0;
  s.sideSlopeFactor = 1 - std::abs(s.sideSlope) * 1.2732395259258147 * l;
  s.clubFactor = 1 - 0.67 * (c0 - c) / (c0 - c17);
  // The two weights add up to 1: w1 is 1 for the driver, wS is 1 for the sand wedge. Each pair of
  // _1W and _SW parameters below is mixed with them.
  s.w1 = (c - c17) / (c0 - c17);
  s.wS = (c - c0) / (c17 - c0);

  // Seeded with the shot flag alone, then filled for the club and lie; its ball field is what the
  // stance direction is measured from.
  u16 defaults = in.shotSetting & 0x8000;
  MouDefaultShotSetting(&defaults, in.club, in.lieClass);
  s.shotFlag = (in.shotSetting >> 15) & 1;
  // Reads six bits as a signed number from -32 to 31, so a stored 60 is -4. Bits 0 to 5 feed the
  // STA_Open terms, bits 6 to 11 the STA_Ball terms, bits 12 to 14 the tee term without a sign,
  // and bit 15 is the shot flag.
  auto field = [](u16 word, int shift) {
    const i32 v = (word >> shift) & 0x3F;
    return v >= 32 ? v - 64 : v;
  };
  const f64 o = field(in.shotSetting, 0), b = field(in.shotSetting, 6);
  const f64 b0 = field(defaults, 6);
  const f64 h = (in.shotSetting >> 12) & 7;
  const f64 w1 = s.w1, wS = s.wS;
  // The parameters are degrees at a field value of 17, turned into radians here; the tee term
  // below reaches its full value at 5.
  s.attackAngle = o * Param("STA_Open_AAtk") * kPi / 180 / 17 +
                  (Param("STA_Ball_AAtk_SW") * wS + Param("STA_Ball_AAtk_1W") * w1) * b * kPi /
                      180 / 17;
  // Power falls with the size of either offset, whichever its sign, and the two losses multiply.
  s.stancePower = (1 - std::abs(o * Param("STA_Open_Powr") / 100.0 / 17)) *
                  (1 - std::abs(b * Param("STA_Ball_Powr") / 100.0 / 17));
  s.stanceSlice =
      (Param("STA_Open_Slice_SW") * wS + Param("STA_Open_Slice_1W") * w1) * o * kPi / 180 / 17;
  // Measured from the default ball place, so the default stance adds no direction error.
  s.stanceDirection =
      (Param("STA_Ball_Dirn_SW") * wS + Param("STA_Ball_Dirn_1W") * w1) * (b - b0) * kPi / 180 / 17;
  s.teeOffset =
      (Param("STA_T_Offset_PW") * wS + Param("STA_T_Offset_1W") * w1) * h * kPi / 180 / 5;

  s.timingLimit = GndGetTimingLimit(in.lieClass);
  s.roughRate = GndGetRoughRate(in.lieClass, std::min<u16>(in.skillLevel, 2));
  // The two table rows are copied so that the adjustment reads the set-up alone and does not look
  // at the player's club or lie again.
  const auto row = GndGetPowerRow(in.lieClass, in.club);
  std::copy(row.begin(), row.end(), s.row.begin());
  const auto tee = GndGetSpinRow(in.lieClass, in.club);
  std::copy(tee.begin(), tee.end(), s.tee.begin());
}

// Club, lie, stance word and skill are read from the current player, so they must be up to date
// before the call. MouSetupShotFrom then does the arithmetic.
void MouSetupShot(f64 bearing) {
  MouShotInputs in;
  // The hand the golfer plays with (detail 7 is the mouse's direction, read by the swing's
  // sampling).
  in.leftHanded = SimPlayerRightHanded() == 0 ? 1 : 0;
  in.skillLevel = std::min<u16>(SimPlayerDetail(kPlrDetailSkillLevel, 0), 2);
  in.club = SimPlayerClub();
  in.lieClass = static_cast<u8>((SimPlayerLie() >> 8) & 127);
  SimPlayerShotSetting(&in.shotSetting);
  // A held ball stays in force for later set-ups until another is held or the state is reset.
  WorldPos ball = gSwing.heldBall;
  if (!gSwing.ballHeld) BflGetBallPosition(&ball);
  i32 gx = 0, gz = 0;
  SplGetGroundSlope(&ball, &gx, &gz);
  // The downhill gradient turned into the aim frame, as the pre-shot facts take it.
  f64 along = gz / -65536.0, across = gx / -65536.0;
  SysRotateDoubles(std::sin(bearing), std::cos(bearing), &along, &across);
  // After the turn the gradients are rises per unit of distance; the arctangent makes them the
  // angles in radians that the set-up expects.
  in.upSlope = std::atan(along);
  in.sideSlope = std::atan(across);
  MouSetupShotFrom(in, bearing);
}

// Copies the position, so the caller's need not outlive the call.
void MouHoldBallPosition(const WorldPos* position) {
  gSwing.heldBall = *position;
  gSwing.ballHeld = true;
}

f64 MouGetSwingMeasure(u16 index) { return gSwing.measures[index < 4 ? index : 3]; }
void MouSetPositionTwoBack(f64 position) { gSwing.twoBack = position; }
i16 MouGetAppliedRoughSteps() { return gSwing.appliedSteps; }
void MouSetAppliedRoughSteps(i16 steps) { gSwing.appliedSteps = steps; }

// Needs a set-up made beforehand. The steps build on each other: overswing, club speed, stance and
// slope, rough, the length row, timing, spin and tilt, then the curve losses and the duff test.
// Timing and bearing are left as passed. The timing band, launchScale and the kept speed go back
// into the set-up for others to read.
void MouAdjustSwing(f64* speed, f64* slice, f64* fade, f64* direction, f64* timing, f64* bearing,
                    f64* outScale, f64* outAngle) {
  MouShotSetup& su = gSwing.setup;
  const u16 club = su.in.club;
  const u16 level = std::min<u16>(su.in.skillLevel, 2);
  const u16 lie = su.in.lieClass;
  const bool putter = club == kMouPutter;
  f64 x = *speed, s = *slice, f = *fade, e = *direction;
  const f64 p = *timing;

  su.launchScale = 1.0;
  SimCommentaryFact(kFactPowerFifths, static_cast<i32>(5 * x));
  SimCommentaryFact(kFactShotFlag, su.shotFlag);

  f = std::clamp(f, -1.2, 1.2);
  s = std::clamp(s, -1.2, 1.2);
  // Both excesses are taken from the golfer's own values, before overswing, stance or slope alter
  // them. They cut the speed near the end: slice 0.9 with fade 0.2 gives 0.1 and 0.1, leaving 0.8
  // * 0.5 = 0.4 of it.
  const f64 h1 = std::max(0.0, std::abs(s) - 0.8);
  const f64 h2 = std::max(0.0, std::abs(f + s) - 1.0);

  if (x > 1) {
    const f64 g = std::exp((x - 1) * 4 * su.overswingFactor);
    if (!putter) {
      // The club factor scales just the part above full power. At level 0 a speed of 1.1 becomes
      // 1.068 with the driver and about 1.022 with the sand wedge.
      x = (MouOverPowerCurve(level, static_cast<i32>(10000 * x)) * 0.0001 - 1) * su.clubFactor + 1;
    }
    e *= g;
    s *= g;
  }

  // The putter is tested first, so the shot flag does not affect its speed factor. A parameter of
  // 72 leaves the speed unchanged.
  if (putter) {
    x = Param("Putt_SpeedFactor") / 72.0 * x;
  } else if (!su.shotFlag) {
    x = Param("SpeedFactor") / 72.0 * x;
  } else {
    // With the shot flag set, the sign of the timing parts a chip (zero or later) from a pitch,
    // here and again for the tilt and spin.
    x = Param(p >= 0 ? "Chip_SpeedFactor" : "Pich_SpeedFactor") / 72.0 * x;
  }

  // For a left-handed golfer the slope's slice and the stance's direction change sign, while the
  // stance's slice does not.
  const f64 slopeSlice = Param("LRSlope_Slice") * (su.sideSlope / 8) / 100;
  if (!su.in.leftHanded) {
    s = s + su.stanceSlice - slopeSlice;
    e = e - su.stanceDirection;
  } else {
    s = s + su.stanceSlice + slopeSlice;
    e = e + su.stanceDirection;
  }

  const GndGeneral& general = GndGetGeneral();
  // The closedness values are hundredths of a degree. Medium rough takes the mean of the other
  // two: light 200 and heavy 600 turn the fade by 4 degrees.
  if (lie == kGndLightRough) {
    f -= general.lightRoughClosedness * kPi / 18000;
  } else if (lie == kGndMediumRough) {
    f -= (general.heavyRoughClosedness + general.lightRoughClosedness) * kPi / 36000;
  } else if (lie == kGndHeavyRough) {
    f -= general.heavyRoughClosedness * kPi / 18000;
  }

  // The total curve after stance, slope and rough; the row's curve cells and the commentary go by
  // it.
  const f64 c = f + s;
  // Half the width of the band in which timing costs nothing. On a path it is zero, so both limits
  // fall on the timing limit.
  const f64 u = lie == kGndPath ? 0.0 : Param("tl_minus_te") / 100.0;
  su.lowerTiming = su.timingLimit - u;
  su.upperTiming = su.timingLimit + u;
  gSwing.measures[0] = su.timingLimit - p;

  const auto& row = su.row;
  f64 r0 = row[0] / 100.0;
  // A hook and a slice of one size change the length alike: the cell's excess over 100 counts
  // against the curve's size, whichever way it bends.
  r0 = TiltFactor(r0, c, row[8], row[8]);
  r0 = TiltFactor(r0, su.attackAngle, row[10], row[10]);
  // Cells 1 to 3 hold the floor by skill level and cells 4 to 6 the early loss. With a floor of
  // 0.2, a speed of 1 after slope and stance gives r0 and 0.2 gives 0; less goes negative and is
  // caught by the 0.05 minimum below.
  const f64 floor = row[level + 1] / 100.0;
  // A floor of 100 would divide by nothing: the speed is left as it stands then.
  if (floor != 1.0) x = ((x * su.sideSlopeFactor * su.stancePower - floor) * r0) / (1 - floor);

  // Past the upper limit the rough rate sets the change in speed, and launchScale records the same
  // change as a factor about 1.
  if (p >= su.lowerTiming && p > su.upperTiming) {
    const f64 scale = Param("glFactor") * (p - su.upperTiming) * su.roughRate / 100;
    x += scale;
    su.launchScale = scale + 1;
  } else if (p < su.lowerTiming) {
    // The ground option scales the loss from 1.3 at 0 to 1.0 at 100. The timing difference it is
    // multiplied by is negative here, so a positive product takes speed away.
    f64 q = (1.3 - 0.3 * MatchGetOption(kMoGround) / 100.0) * row[level + 4] / 100.0;
    q = MirroredTiltFactor(q, c, row[12], row[11]);
    // The curve's cell for a hook is read mirrored (200 - row[11]), the attack angle's as
    // stored, both then scaled as the length's cells are.
    q = TiltFactor(q, su.attackAngle, row[14], row[13]);
    x += Param("geFactor") * (p - su.lowerTiming) * q / 100;
  }

  const auto& tee = su.tee;
  f64 a = 0;
  if (!su.shotFlag) {
    a = tee[2] - tee[3] * p;
  } else {
    a = Param(p >= 0 ? "ChipFudge" : "PitchFudge") + tee[2] - p * tee[3];
  }
  // The tilt has been in degrees up to here and is in radians from now on.
  a = a * kPi / 180;
  f64 w = tee[0];
  if (tee[1] != kGndUnset) {
    // With a cell of 120, a timing of 0.5 leaves 90 percent of the spin and a timing of -0.5 gives
    // 110 percent.
    w = (100 - (tee[1] - 100) * p) / 100 * w;
    if (su.shotFlag && p < 0) w += (tee[1] - 100) * Param("PitchBackspin") / 100.0;
  }
  w *= su.pathRatio;
  a *= su.pathRatio;
  // Added after the path ratio has been applied, so the tee's part of the tilt is not scaled by
  // it.
  a += su.teeOffset;

  // The curve losses can bring the product to zero or below; the minimum keeps a speed of 0.05.
  x = std::max((1 - 2 * h1) * (1 - 5 * h2) * x, 0.05);
  // Applies to clubs 0 to 6. The flag is rewritten on each call, so it describes the latest
  // adjustment, planned or played.
  gSwing.duffed = club <= 6 && x < general.duffShotPower;
  if (gSwing.duffed) {
    x = general.duffShotPower;
    a += general.duffShotLoft * kPi / 180;
    // A random number is drawn for a duffed shot alone, so the random sequence moves on by one
    // more step than for a clean one.
    const f64 r = static_cast<f64>(UtlRandom() >> 16);
    e += r * general.duffShotDirection * kPi / 180 / 65536;
  }

  SimCommentaryFact(kFactPowerPercent, static_cast<i32>(100 * x));
  SimCommentaryFact(kFactDirectionError, static_cast<i32>(e * 180 / kPi));
  i32 curveFact = 4;
  if (c < -0.5) curveFact = -4;
  else if (c < -0.2) curveFact = -3;
  else if (c < -0.1) curveFact = -2;
  else if (c < -0.05) curveFact = -1;
  else if (c <= 0.05) curveFact = 0;
  else if (c <= 0.1) curveFact = 1;
  else if (c <= 0.2) curveFact = 2;
  else if (c <= 0.5) curveFact = 3;
  SimCommentaryFact(kFactCurve, curveFact);
  SimCommentaryPhraseAge(1);

  // Kept for the callers of MouLaunchSwing, which returns it in place of the speed they passed in.
  su.keptSpeed = static_cast<f32>(x);
  a += Param("UpSlope_Angle") * (su.upSlope / 4) / 100;
  // A putt below full speed is tilted down by 10 degrees times the shortfall: 5 degrees at 0.5.
  if (putter && x < 1) a -= (1 - x) * kPi / 18;

  *speed = x;
  *slice = s;
  *fade = f;
  *direction = e;
  *outScale = w;
  *outAngle = a;
  (void)bearing;
}

// Works on its own copies of the swing's values, with the bearing taken from the set-up, so
// MouSetupShot or MouSetupShotFrom must have run for this shot.
f64 MouLaunchSwing(f64 speed, f64 slice, f64 fade, f64 direction, f64 timing) {
  f64 bearing = gSwing.setup.bearing;
  f64 spin = 100, angle = 0;
  MouAdjustSwing(&speed, &slice, &fade, &direction, &timing, &bearing, &spin, &angle);
  gSwing.lastLaunch = {speed, slice, fade, direction, bearing + direction, spin, angle};
  BflLaunchBall(gSwing.setup.in.club, speed, slice, fade, bearing + direction,
                gSwing.setup.in.leftHanded ? 0 : 1);
  // The spin percentage becomes a factor here. The launch must come first, as this alters the
  // vector it made.
  BflAdjustLaunchVector(spin / 100, angle);
  // One step per 200 path units, so a full back swing's 2000 counts as 10.
  gSwing.appliedSteps = static_cast<i16>(20 * gSwing.twoBack / 4000);
  return gSwing.setup.keptSpeed;
}

f64 MouLaunchLiveSwing(f64 speed, f64 slice, f64 fade, f64 direction, f64 timing) {
  MouSwingHeader& header = gSwing.header;
  header.slice = static_cast<f32>(slice);
  header.fade = static_cast<f32>(fade);
  header.direction = static_cast<f32>(direction);
  header.swingSpeed = static_cast<f32>(speed);
  const f64 kept = MouLaunchSwing(speed, slice, fade, direction, timing);
  header.adjustedSpeed = static_cast<f32>(kept);
  return kept;
}

// ---- a computer golfer's planned shot -----------------------------------------------------------

namespace {
}  // namespace

void MouSetPuttFlag(u16 on) { gSwing.puttFlag = on != 0 ? 1 : 0; }
u16 MouGetPuttFlag() { return gSwing.puttFlag; }

void MouPlanForAnyPlayer(u16 on) { gSwing.anyPlayerPlan = on != 0 ? 1 : 0; }

// Works on a copy of the plan, which is what lets both arguments be one object. The search values
// stay at their own offsets beside the adjusted ones, so a plan can be converted again from the
// same start.
void MouSetupAIShot(const MouShotPlan& in, MouShotPlan* out) {
  if (SimPlayerIsAI() == 0 && gSwing.anyPlayerPlan == 0) ErrFatalMessage("MouSetupAIShot called for non-AI player!");
  MouShotPlan plan = in;
  const u8* p = plan.data();
  const u8 club = p[kMouPlanClub];
  const WorldPos ball{ReadLeI32(p + kMouPlanBall), ReadLeI32(p + kMouPlanBall + 4),
                      ReadLeI32(p + kMouPlanBall + 8)};
  // Club and ball are set before the default stance and the set-up, which read the lie, club and
  // stance back from the player.
  SimSetPlayerClub(club);
  SimSetPlayerBall(&ball);
  MouHoldBallPosition(&ball);
  // A computer golfer stands as the club and lie ask; only the shot flag is his choice.
  u16 setting = (ReadLeU16(p + kMouPlanShotFlag) != 0) ? 0x8000 : 0;
  MouDefaultShotSetting(&setting, club, static_cast<u8>((SimPlayerLie() >> 8) & 127));
  SimSetPlayerShotSetting(&setting);

  // The upper limit holds for every club; the lower one for a putter with the putt flag set.
  f64 speed = std::min(ReadLeF64(p + kMouPlanSpeed), 1.25);
  if (gSwing.puttFlag != 0 && club == kMouPutter) speed = std::max(speed, 0.05);
  f64 slice = ReadLeF64(p + kMouPlanSlice);
  f64 fade = ReadLeF64(p + kMouPlanFade);
  f64 direction = 0;
  f64 timing = ReadLeF64(p + kMouPlanTiming);
  f64 bearing = ReadLeF64(p + kMouPlanBearing);
  MouSetupShot(bearing);
  gSwing.setup.launchScale = 1.0;
  f64 spin = 100, angle = 0;
  MouAdjustSwing(&speed, &slice, &fade, &direction, &timing, &bearing, &spin, &angle);
  u8* w = plan.data();
  WriteLeF64(w + kMouPlanAdjustedSpeed, speed);
  WriteLeF64(w + kMouPlanAdjustedSlice, slice);
  WriteLeF64(w + kMouPlanAdjustedFade, fade);
  // The direction has been corrected by now, so this is the line the ball leaves on and not the
  // bearing searched with.
  WriteLeF64(w + kMouPlanBearingCopy, bearing + direction);
  WriteLeF64(w + kMouPlanSpin, spin);
  WriteLeF64(w + kMouPlanAngle, angle);
  *out = plan;
}

const MouLaunchValues& MouGetLastLaunch() { return gSwing.lastLaunch; }
u16 MouWasLastSwingDuffed() { return gSwing.duffed ? 1 : 0; }

// ---- the recorded shot -------------------------------------------------------------------------

void MouEncodeHeader(const MouSwingHeader& h, std::span<u8, kMouHeaderSize> out) {
  u8* p = out.data();
  std::memset(p, 0, kMouHeaderSize);
  WriteLeF32(p + 0, h.slice);
  WriteLeF32(p + 4, h.fade);
  WriteLeF32(p + 8, h.direction);
  WriteLeF32(p + 12, h.swingSpeed);
  WriteLeF32(p + 16, h.startAngle);
  WriteLeU32(p + 20, h.samplePeriod);
  WriteLeF32(p + 24, h.startPosition);
  WriteLeU16(p + 28, h.seed);
  WriteLeU16(p + 30, h.samplesTaken);
  WriteLeU16(p + 32, h.releaseCount);
  WriteLeF32(p + 34, h.adjustedSpeed);
  for (size_t i = 0; i < h.wind.size(); ++i) WriteLeU32(p + 48 + 4 * i, h.wind[i]);
  WriteLeF32(p + 76, h.mouseScale);
  WriteLeU16(p + 80, h.version);
}

void MouDecodeHeader(std::span<const u8, kMouHeaderSize> in, MouSwingHeader* h) {
  const u8* p = in.data();
  h->slice = ReadLeF32(p + 0);
  h->fade = ReadLeF32(p + 4);
  h->direction = ReadLeF32(p + 8);
  h->swingSpeed = ReadLeF32(p + 12);
  h->startAngle = ReadLeF32(p + 16);
  h->samplePeriod = ReadLeU32(p + 20);
  h->startPosition = ReadLeF32(p + 24);
  h->seed = ReadLeU16(p + 28);
  h->samplesTaken = ReadLeU16(p + 30);
  h->releaseCount = ReadLeU16(p + 32);
  h->adjustedSpeed = ReadLeF32(p + 34);
  for (size_t i = 0; i < h->wind.size(); ++i) h->wind[i] = ReadLeU32(p + 48 + 4 * i);
  h->mouseScale = ReadLeF32(p + 76);
  h->version = ReadLeU16(p + 80);
  // Cleared because the block does not carry it; otherwise the value already in the caller's
  // header would remain.
  h->holedAtAddress = 0;
}

namespace {

// The seven path fields at p.
void ReadPathFields(const u8* p, MouPathBlock* path) {
  path->overswingIndex = ReadLeI16(p + 0);
  path->topIndex = ReadLeI16(p + 2);
  path->followStartIndex = ReadLeI16(p + 4);
  path->followEndIndex = ReadLeI16(p + 6);
  path->topAmplitude = ReadLeI16(p + 8);
  path->followAmplitude = ReadLeI16(p + 10);
  path->releaseTiming = ReadLeI16(p + 12);
}

}  // namespace

// Fills a local record and hands it over on success, so a refused block leaves *out as it was.
ErrorCode MouParseShotRecord(std::span<const u8> block, MouShotRecord* out,
                             std::span<i16, kMouMaxSamples> samples) {
  MouShotRecord r;
  if (block.size() < kMouHeaderSize) return kErrIncompatibleFile;
  MouDecodeHeader(block.first<kMouHeaderSize>(), &r.header);
  const u8* p = block.data() + kMouHeaderSize;
  const size_t rest = block.size() - kMouHeaderSize;
  if (r.header.version < 513) {
    // Raw samples: more than the array holds, or more than the block holds, is no shot.
    const u32 n = r.header.samplesTaken;
    // The count is bounded before the copy below. With 100 samples the flight starts at 88 + 200 =
    // 288.
    if (n > kMouMaxSamples || 2u * n > rest) return kErrIncompatibleFile;
    r.sampleCount = static_cast<u16>(n);
    r.flightOffset = kMouHeaderSize + 2 * n;
    for (u32 i = 0; i < n; ++i) samples[i] = ReadLeI16(p + 2 * i);
  } else if (r.header.version == 513) {
    if (rest < 16) return kErrIncompatibleFile;
    ReadPathFields(p, &r.path);
    r.path.length = 16;
    r.hasPath = true;
    r.flightOffset = kMouHeaderSize + 16;
  } else {
    if (rest < kMouPathBlockSize) return kErrIncompatibleFile;
    const u16 length = ReadLeU16(p);
    // A longer path block is accepted and its extra bytes are passed over, since the flight offset
    // follows the declared length.
    if (length < kMouPathBlockSize || length > rest) return kErrIncompatibleFile;
    r.path.length = length;
    ReadPathFields(p + 2, &r.path);
    r.path.finalPosition = {ReadLeI32(p + 20), ReadLeI32(p + 24), ReadLeI32(p + 28)};
    r.hasPath = r.hasFinal = true;
    r.flightOffset = kMouHeaderSize + length;
  }
  *out = r;
  return kErrNone;
}

// The ball's position at the time of the call is stored as the final one, so call it once the ball
// has come to rest. The samples are not written, just their count. A failed allocation is fatal,
// and the handle passes to the caller.
MemHandle MouBuildShotRecord() {
  gSwing.header.samplesTaken = gSwing.sampleIndex;
  gSwing.header.version = kMouVersion;
  MemHandle handle = 0;
  u8* data = nullptr;
  const ErrorCode error = MemAllocateMemory(kMouHeaderSize + kMouPathBlockSize, &handle, &data,
                                            MID_KLX3DATA, 0);
  if (error != kErrNone) ErrFatalError(error);
  MouEncodeHeader(gSwing.header, std::span<u8, kMouHeaderSize>(data, kMouHeaderSize));
  gSwing.path.length = kMouPathBlockSize;
  BflGetBallPosition(&gSwing.path.finalPosition);
  u8* p = data + kMouHeaderSize;
  WriteLeU16(p, gSwing.path.length);
  const i16 fields[] = {gSwing.path.overswingIndex, gSwing.path.topIndex,     gSwing.path.followStartIndex,
                        gSwing.path.followEndIndex, gSwing.path.topAmplitude, gSwing.path.followAmplitude,
                        gSwing.path.releaseTiming};
  for (size_t i = 0; i < 7; ++i) WriteLeI16(p + 2 + 2 * i, fields[i]);
  WriteLeI32(p + 20, gSwing.path.finalPosition.x);
  WriteLeI32(p + 24, gSwing.path.finalPosition.y);
  WriteLeI32(p + 28, gSwing.path.finalPosition.z);
  // The flight goes in straight after the path block, where the parser will look for it. The
  // handle is passed by address, so data is not used after this.
  BflRecordFlight(&handle, kMouHeaderSize + kMouPathBlockSize);
  return handle;
}

// The flight is loaded before the swing's state is touched, so a failure there leaves the header
// and path as they were. The block is unlocked on both outcomes.
ErrorCode MouReplaySwing(MemHandle handle, const WorldPos* ballStart) {
  if (handle == 0) return kErrIncompatibleFile;
  const u32 size = MemGetSizeofMemoryBlock(handle);
  if (size == 0) return kErrIncompatibleFile;
  const ErrorCode locked = MemLockMemoryBlock(handle);
  if (locked != kErrNone) ErrFatalError(locked);
  u8* data = nullptr;
  MemGetPointerFromID(handle, &data);
  // Everything is read and checked before anything of the swing or the flight changes.
  MouShotRecord record;
  std::array<i16, kMouMaxSamples> samples{};
  ErrorCode error = MouParseShotRecord(std::span<const u8>(data, size), &record, samples);
  if (error == kErrNone) error = BflReplayFlight(handle, record.flightOffset, ballStart);
  MemUnLockMemoryBlock(handle);
  if (error != kErrNone) return error;
  gSwing.header = record.header;
  gSwing.recordedRest = record.hasFinal;
  if (record.hasPath) {
    // A version-513 block has no final position, so the previous one is carried over; recordedRest
    // is then false and MouGetRecordedRest does not offer it.
    const WorldPos keep = gSwing.path.finalPosition;
    gSwing.path = record.path;
    if (!record.hasFinal) gSwing.path.finalPosition = keep;
  } else {
    // Copies just the samples the block held; slots past that count keep their older contents, and
    // header.samplesTaken tells how many belong to this shot.
    std::copy(samples.begin(), samples.begin() + record.sampleCount, gSwing.samples.begin());
  }
  return kErrNone;
}

// Read it before MouBuildShotRecord runs again, which writes the current ball position into the
// same field.
u16 MouGetRecordedRest(WorldPos* out) {
  if (!gSwing.recordedRest) return 0;
  *out = gSwing.path.finalPosition;
  return 1;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSwingReset(kStateLayerSim, [] { gSwing = SwingState{}; });
