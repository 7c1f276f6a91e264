// The wind of a hole: its state, its generator and the gust updates.
#include "sim/wind.h"

#include <algorithm>
#include <cmath>

#include "core/commentaryfacts.h"
#include "course/borders.h"
#include "core/clock.h"
#include "course/camera.h"
#include "course/course.h"
#include "platform/system.h"
#include "sim/matchsettings.h"
#include "sim/simservices.h"
#include "platform/statereset.h"

namespace {

// Keeps one wind state for the hole being played, advances it in random but repeatable steps and
// turns it into a wind vector. WndInitForHole sets seed, direction, strength and clock;
// WndUpdateGusts then runs UpdateOnce as often as its mode asks, builds the vector and reports two
// facts to the commentary. The functions share gWind, and the updates draw from the one seed in
// it, so the number and order of draws decide how the gusts go on. WndSetActive must have switched
// the wind on, or the vector stays zero.
constexpr f64 kMphToMetresPerSecond = 0.44704;
constexpr f64 kMetresPerSecondToMph = 2.236936292;
// A 32-bit tick difference holds at most 4294967295 / 1193046 = 3600 whole seconds, which is also
// the limit WndUpdateGusts sets on its updates.
constexpr u32 kTicksPerSecond32 = 1193046;

// The module's state: one struct, which the tests' one reset makes fresh.
struct WindState {
  WndState state;
  WndStrength strength;
  i32 holeDirection = 0;
  u16 active = 0;
  std::array<i32, 2> lastFacts{};  // facts 3 and 4
};
WindState gWind;

u32 NextValue() {
  // Unsigned arithmetic wraps at 32 bits, which the generator relies on. An added or dropped draw
  // shifts the values that follow, so a saved state would no longer replay the same gusts.
  gWind.state.seed = gWind.state.seed * 1664525u + 1013904223u;
  return gWind.state.seed;
}
// -32768..32767
i32 R16() { return static_cast<i32>(NextValue()) >> 16; }
// 0..255
i32 R8() { return static_cast<i32>(NextValue() >> 24); }

// The fixed-surface flag of the hole borders: while a simulated ball flies, every surface is
// the same and the wind holds the hole's direction at the slider's speed.
bool FixedSurface() { return BorderGetSimulationOverride() != 0; }

// Draws two values when the direction changes, one more when a new goal speed is due, and one for
// the speed step, in that order. Replays depend on this order.
void UpdateOnce() {
  if (--gWind.state.countdown < 1) {
    const i32 d = gWind.holeDirection - gWind.state.direction;
    i32 r = R16();
    // A step more than twice the way back is turned to point back: the wind never runs away
    // from the hole's direction. On the hole's direction itself the step goes positive.
    if (std::abs(r) > 2 * std::abs(d)) r = d >= 0 ? std::abs(r) : -std::abs(r);
    // With the default step of 2048 a draw of 5000 turns the wind by 5000 * 2048 >> 16 = 156
    // units, and the largest draw by 1024, an eighth of a quarter turn. The product is taken in 64
    // bits before the shift.
    gWind.state.direction += static_cast<i32>((static_cast<i64>(r) * gWind.strength.directionStep) >> 16);
    gWind.state.countdown = gWind.strength.directionDelay;
    // Reads the countdown set on the line above, so the two must stay in order. A delay of 20
    // gives a factor of 2, and the shifted product is -1 or 0: the next change comes after 19 or
    // 20 updates.
    gWind.state.countdown += static_cast<i32>((static_cast<i64>(R16()) * (gWind.state.countdown / 10)) >> 16);
  }
  if (FixedSurface()) gWind.state.direction = gWind.holeDirection;
  const i32 spread = gWind.strength.maximumSpeed - gWind.strength.minimumSpeed;
  // The moves below stop exactly on the goal, so this equality is sure to be met once it is
  // reached. The draw is at most 255/256 of the spread, which keeps the goal just under the
  // maximum.
  if (gWind.state.currentSpeed == gWind.state.goalSpeed) {
    gWind.state.goalSpeed = gWind.strength.minimumSpeed + static_cast<i32>((static_cast<i64>(spread) * R8()) >> 8);
  }
  i32 step = static_cast<i32>((static_cast<i64>(spread >> 2) * R8()) >> 8);
  // The step lies between a sixteenth and nearly a quarter of the spread before the division. A
  // spread of 65536 and the divisor 5 give steps from 819 to 3264.
  step = std::max(step, spread >> 4);
  step /= gWind.strength.speedStepDivisor;
  gWind.state.speedStep = step;
  if (gWind.state.currentSpeed < gWind.state.goalSpeed) {
    gWind.state.currentSpeed = std::min(gWind.state.goalSpeed, gWind.state.currentSpeed + step);
  } else if (gWind.state.currentSpeed > gWind.state.goalSpeed) {
    gWind.state.currentSpeed = std::max(gWind.state.goalSpeed, gWind.state.currentSpeed - step);
  }
}

}  // namespace

// ---- a hole's wind -----------------------------------------------------------------------

void WndInitForHole(u32 seed, u32 now) {
  gWind.state.seed = seed;
  // Turns radians into 32768 units to a turn: about 1.5708, a quarter turn, becomes about 8192.
  gWind.holeDirection = static_cast<i32>(CrsGetHoleWind() * 32768.0 / 6.2831855);
  gWind.state.direction = gWind.holeDirection;
  WndSetStrengthFromOptions();
  gWind.state.countdown = gWind.strength.directionDelay;
  gWind.state.clock = now;
  // The wind window's indicator picture belongs to the play screen, which loads it with its
  // window; there is none to give it to here.
}

void WndStartHole(const os::CalendarTime& local, u32 now) {
  // The fields are packed by multiplying, but some, such as minutes up to 59 against a factor of
  // 32, run into the field above, and the top wraps off at 32 bits. The result is a mix and cannot
  // be unpacked into a date.
  u32 seed = static_cast<u32>(local.second);
  seed = seed * 32 + static_cast<u32>(local.minute);
  seed = seed * 32 + static_cast<u32>(local.hour);
  seed = seed * 16 + static_cast<u32>(local.day);
  seed = seed * 16 + static_cast<u32>(local.month);
  seed = seed * 8 + static_cast<u32>(local.weekday);
  seed = seed * 256 + static_cast<u32>(local.yearDay + 1);
  WndInitForHole(seed, now);
}

u32 WndSharedHoleSeed(u32 gameServerH, u16 course, u16 hole, u16 roundsLeft) {
  u32 seed = gameServerH ^ (static_cast<u32>(course) << 16) ^ (static_cast<u32>(hole) << 8) ^ roundsLeft;
  // A few steps of the wind's own generator spread neighbouring holes apart.
  for (int i = 0; i < 3; ++i) seed = seed * 1664525u + 1013904223u;
  return seed;
}

// Option 50 gives 15 miles per hour, which is 983040.
i32 WndSliderToSpeed(u16 option8) {
  return static_cast<i32>(option8 * 30.0 / 100.0 * 65536.0);
}

void WndSetStrengthFromOptions() {
  gWind.strength.sliderSpeed = WndSliderToSpeed(static_cast<u16>(MatchGetOption(kMoWindSpeed)));
  gWind.strength.gustRange =
      static_cast<i32>(static_cast<i64>(MatchGetOption(kMoGusts)) * gWind.strength.sliderSpeed / 100);
  const i32 low = std::max(0, gWind.strength.sliderSpeed - gWind.strength.gustRange / 2);
  const i32 high = gWind.strength.sliderSpeed + gWind.strength.gustRange / 2;
  gWind.strength.minimumSpeed = static_cast<i32>(low * kMphToMetresPerSecond);
  gWind.strength.maximumSpeed = static_cast<i32>(high * kMphToMetresPerSecond);
  gWind.state.goalSpeed = gWind.strength.minimumSpeed;
  gWind.state.currentSpeed = gWind.strength.minimumSpeed;
}

// ---- the gusts ------------------------------------------------------------------------------

u32 WndUpdateGusts(i32 wind[3], i16 mode, u32 now) {
  wind[0] = wind[1] = wind[2] = 0;
  // The early way out draws nothing: seed, goal speed, countdown and clock stay as they were, and
  // no facts are reported.
  if (gWind.active == 0 || MatchGetOption(kMoWindSpeed) == 0) {
    gWind.state.direction = 0;
    gWind.state.currentSpeed = 0;
    return gWind.state.seed;
  }
  i32 updates = 1;
  if (mode == 1) {
    const u32 seconds = SysTicksSince32(now, gWind.state.clock) / kTicksPerSecond32;
    // Only whole seconds count: a wait of 2.7 seconds gives 2 updates, and the rest is not carried
    // over. With 0 updates the vector is still rebuilt from the present state.
    updates = static_cast<i32>(std::min<u32>(seconds, 3600));
    gWind.state.clock = now;
  } else if (mode == 2) {
    updates = 40;
  }
  for (i32 i = 0; i < updates; ++i) UpdateOnce();
  if (FixedSurface()) {
    gWind.state.currentSpeed = static_cast<i32>(gWind.strength.sliderSpeed * kMphToMetresPerSecond);
  }
  // The direction may have drifted below 0 or past 32768; sine and cosine repeat, so it needs no
  // wrapping here.
  const f64 a = gWind.state.direction * 3.1415926536 / 16384.0;
  // Dropping 8 bits here and 8 after the product brings the result back to 16.16. At 5 m/s `s` is
  // 1280, and a sine of 65536 gives 65536 * 1280 >> 8 = 327680, again 5 m/s.
  const i64 s = gWind.state.currentSpeed >> 8;
  const i64 sine = static_cast<i64>(std::sin(a) * 65536.0);
  const i64 cosine = static_cast<i64>(std::cos(a) * 65536.0);
  wind[0] = static_cast<i32>((sine * s) >> 8);
  wind[2] = static_cast<i32>(-((cosine * s) >> 8));

  // The class rises by one for each doubling of the speed: 4 m/s gives 3 and 16 m/s gives 5. The
  // floor of 64, a quarter m/s, keeps the logarithm away from zero.
  const f64 strengthClass = std::log2(static_cast<f64>(std::max<i64>(s, 64)) / 256.0) + 1.0;
  gWind.lastFacts[0] = std::clamp(static_cast<i32>(strengthClass), 0, 5);
  gWind.lastFacts[1] = WndGetViewDirection(gWind.state.direction) * 360 / 32768;
  SimCommentaryFact(kFactWindStrength, gWind.lastFacts[0]);
  SimCommentaryFact(kFactWindDirection, gWind.lastFacts[1]);
  return gWind.state.seed;
}

// The goal speed is left alone, so the next update already moves the speed toward the old goal.
// The direction holds until the full delay has run down.
void WndSetSpeedAndDirection(i32 speed, i32 direction) {
  gWind.state.currentSpeed = speed;
  gWind.state.direction = direction;
  gWind.state.countdown = gWind.strength.directionDelay;
}

f64 WndSpeedToMph(i32 speed) { return speed / 65536.0 * kMetresPerSecondToMph; }
f64 WndGetSpeedMph() { return WndSpeedToMph(gWind.state.currentSpeed); }

i32 WndGetViewDirection(i32 direction) {
  const i32 yaw = CamGetYaw(0);
  i32 view = (32768 - yaw / 2) + direction;
  view %= 32768;
  // The remainder keeps the sign of its left side, so a negative one is moved up a turn. A yaw of
  // 16384 with direction 0 gives 24576, or 270 degrees.
  if (view < 0) view += 32768;
  return view;
}

// ---- the state --------------------------------------------------------------------------------

void WndGetState(WndState* out) { *out = gWind.state; }
// Strength, hole direction and the active switch are not part of this state; a replay gets the
// same gusts only if they are set alike.
void WndSetState(const WndState& in) { gWind.state = in; }

WndWords WndStateToWords(const WndState& s) {
  return {s.seed, static_cast<u32>(s.goalSpeed), static_cast<u32>(s.speedStep), static_cast<u32>(s.countdown),
          static_cast<u32>(s.direction), static_cast<u32>(s.currentSpeed), s.clock};
}

WndState WndStateFromWords(const WndWords& w) {
  WndState s;
  s.seed = w[0];
  s.goalSpeed = static_cast<i32>(w[1]);
  s.speedStep = static_cast<i32>(w[2]);
  s.countdown = static_cast<i32>(w[3]);
  s.direction = static_cast<i32>(w[4]);
  s.currentSpeed = static_cast<i32>(w[5]);
  s.clock = w[6];
  return s;
}
const WndStrength& WndGetStrength() { return gWind.strength; }
i32 WndGetHoleDirection() { return gWind.holeDirection; }
u16 WndIsActive() { return gWind.active; }
void WndSetActive(u16 on) { gWind.active = on; }
u32 WndGetSeed() { return gWind.state.seed; }
void WndSetSeed(u32 seed) {
  if (seed != 0) gWind.state.seed = seed;
}
u16 WndGetFlagWave() { return 0; }
u16 WndGetCloudScale() {
  const u32 ground = SimLessonActive() ? 100u : MatchGetOption(kMoGround);
  return static_cast<u16>(ground * 256 / 100);
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kWindReset(kStateLayerSim, [] { gWind = WindState{}; });
