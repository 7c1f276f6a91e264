// The live swing: sampling, the club path, impact and launch, the swing's ending.
#include "play/swingctl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "ai/aicore.h"
#include "anim/golfer.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/utility.h"
#include "course/camera.h"
#include "course/course.h"
#include "play/divot.h"
#include "scene/flag.h"
#include "platform/input.h"
#include "platform/system.h"
#include "play/balldraw.h"
#include "sim/ballflight.h"
#include "play/game.h"
#include "sim/groundfx.h"
#include "play/player.h"
#include "play/gamscreens.h"
#include "sim/swing.h"
#include "sim/wind.h"
#include "core/lessonstate.h"
#include "sound/manager.h"
#include "sound/commentary.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "platform/statereset.h"
#include "sound/soundservices.h"

namespace {

constexpr f64 kPi = 3.1415927;
constexpr f64 kHalfPi = 1.57079635;
constexpr f64 kThreeHalfPi = 4.71238905;
constexpr f64 kClockRate = 1193046.47;
constexpr u32 kFollowThroughTicks = 1179648;  // about 0.99 s
constexpr u16 kPutter = kMouPutter;
constexpr WindowID kFlagWindow = 340;
constexpr WindowID kWindIndicator = 207;

// The linkage of the swing animation in use.
struct Linkage {
  i8 followSpeed = 100;  // S1, per cent
  i8 backSpeed = 100;    // S2, per cent
  i16 top = 0;           // frame positions (frame x 32)
  i16 impact = 0;
  i16 end = 0;
  MouFrameTable table{};
};

// The check of each live sample for a tip before the swing gets going (MouCheckSwingStart):
// kept over the returns to address of one MouControlSwing, started afresh with the next.
struct StartCheck {
  u32 still = 0;       // samples in a row without movement
  u16 presses = 0;     // presses of the swing button since the swing started
  u16 releases = 0;    // and lets-go
  u16 button = 0;      // the swing button as last seen
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct State {
  u16 mode = 1;
  u16 flag = 0;
  Linkage link;
  bool linkGiven = false;
  f64 secondsPerSample = 0.025;
  u32 period = kInpSamplePeriod;  // ticks
  f64 mouseScale = 1;
  u32 timer = 0;                  // the replay's sample timer

  // The swing.
  f64 p = 0;                      // path position P
  i16 top = 0;                    // T: the most negative P
  f64 angle = -1.5707963;         // club angle
  i16 frame = 0;                  // F
  i16 lastReported = 0;
  std::array<i16, 3> history{};   // the last three rounded path positions
  u16 phase = 0;                  // bit 0 down swing, bit 1 the swing counts
  bool backStarted = false, recording = false, launched = false, impact = false, done = false;
  bool timerStarted = false, followComplete = false, whooshed = false, escape = false;
  bool holedAtAddress = false, cancelPressed = false, halfSeen = false;
  f32 slopeSum = 0;
  i32 slopeCount = 1;
  f32 halfSum = 0;
  i32 halfCount = 1;
  f64 release = 0;                // p, fixed when the ball is launched
  bool releaseFixed = false;
  u32 releasedPasses = 0;
  bool released = false;
  u16 button = 0;                 // the swing button, as last sampled
  u16 rawButtons = 0;
  ProgramTicks deadline = 0;
  ProgramTicks lastService = 0;  // the time of the last sample
  ProgramTicks serviced = 0;     // how far the timers have run
  bool servicedSet = false;
  u16 windTextTimer = 40;
  u16 flagDelay = 0;
  i64 sumV = 0;
  u32 idle = 0;
  u32 stillCounter = 0;
  bool fast = false;
  u32 fastCount = 0, slowCount = 0;
  i16 prevV = 0;
  i16 maxAccel = 0;
  i16 maxV = 0;
  f64 lastSlope = 0;
  i16 lastDy = 0;
  u16 pendingTip = 0;

  // The club path.
  bool topSet = false;
  f64 topAmplitude = 0;           // A_top
  f64 followTarget = 0;           // the follow-through amplitude the club swings to
  i16 downStart = 0;              // F_ds
  i16 followFrame = 0;            // F_follow
  f64 omega1 = 0, omega2 = 0;
  f64 length = 0;                 // b
  f64 lengthClamp = 0;            // min(b, 1)
  f64 tempo = 0;                  // t
  f64 v = 0;                      // V
  f64 ratio = 1;                  // R
  i32 backOverrun = 0, followOverrun = 0;
  bool fairlyLong = false, longSwing = false, overswingRecorded = false, followStartRecorded = false;
  f64 overswingSum = 0;
  i32 wobble = 0;
  f64 overswingSine = 1;          // s_o of a replayed path description

  // Tips. Each fault's history starts as 1 (bit 0 set), so that a fault in the first three
  // analysed swings already has its last four bits set.
  std::array<u64, 11> histories{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  bool analysed = false;
  i16 faultA = 0, faultB = 0;
  bool releasedBeforeTop = false;  // the swing button let go before the club turned at the top
  i16 impactSpeed = 0;             // the speed of the sample that reached the ball
  f64 largestP = 0;                // the largest P of the down swing and follow-through
  i32 startSumX = 0;               // the movement before the down swing, for its direction
  i32 startSumY = 0;
  bool directionChecked = false;
  StartCheck check;
  u16 lastTip = 0;
  MouImpactValues impactValues;
  bool resetPause = true;
  // The next replay launches the ready plan whoever the player is (MouReplayPlannedShot).
  bool plannedNext = false;
  // The replay under way launches the ready plan: a computer golfer's swing, or a planned shot.
  bool planned = false;
};

State g;

i32 Param(const char* name) { return GndGetParam(name); }
bool Live() { return g.mode != 0; }
bool ReplayPath() { return g.mode == 0 && MouGetSwingHeader().version > 512; }

// The linkage record's bytes: two signed speed bytes, three i16 frame positions, eight rows of
// four i16.
Linkage DecodeLinkage(const AnimSwingLinkage& bytes) {
  Linkage l;
  l.followSpeed = static_cast<i8>(bytes[0]);
  l.backSpeed = static_cast<i8>(bytes[1]);
  l.top = ReadLeI16(&bytes[2]);
  l.impact = ReadLeI16(&bytes[4]);
  l.end = ReadLeI16(&bytes[6]);
  for (u32 r = 0; r < 8; ++r) {
    for (u32 c = 0; c < 4; ++c) l.table[r][c] = ReadLeI16(&bytes[8 + 8 * r + 2 * c]);
  }
  return l;
}

// A frame gap in whole frames; a gap of none counts as one step (the table may put two
// frames on one position).
f64 FrameSteps(i32 from, i32 to) { return std::max(1, (to - from) >> 5); }

void PaintGolfer(i16 frame) {
  if (WinWindowIDExists(kMouGolferWindow) == 0) return;
  WinSendMessageToWindowID(kMouGolferWindow, kWmPaint, static_cast<u16>(std::max<i16>(frame, 0) >> 5), 0);
}

bool WindowExists(WindowID wid) { return WinWindowIDExists(wid) != 0; }

// ---- sounds and effects at impact ---------------------------------------------------------------

void PlayWhoosh() {
  const u16 club = MouGetShotSetup().in.club;
  if (club == kPutter) return;
  const i32 q = static_cast<i32>(MouGetSwingHeader().swingSpeed * 100 * MouGetShotSetup().clubFactor);
  i32 id = -1;
  if (club <= 6) {
    if (q >= 91) id = 0;
    else if (q >= 81) id = 1;
    else if (q >= 61) id = 2;
    else if (q >= 41) id = 3;
    else if (q >= 21) id = 4;
  } else {
    if (q >= 67) id = 5;
    else if (q >= 41) id = 6;
    else if (q >= 25) id = 7;
    else if (q >= 6) id = 8;
  }
  if (id >= 0) SndPlayEffect(id, 0, 127, -2);
}

}  // namespace

// ---- the impact sound and the ground's answer ------------------------------------------------------

void MouFinishLaunch(f64 x, f64 p) {
  const MouShotSetup& su = MouGetShotSetup();
  const u16 club = su.in.club;
  const u16 lie = su.in.lieClass;
  const bool wood = club <= 6;
  WorldPos ball;
  BflGetBallPosition(&ball);
  u8 volume = static_cast<u8>(static_cast<i32>(100 * x + 2));
  i32 sound = -1;
  if (club == kPutter) {
    volume = static_cast<u8>(static_cast<i32>(50 * x + 64));
    sound = x <= 0.5 ? 14 : 13;
  } else {
    const f32 strength = static_cast<f32>(1.6666666666666667 * p);
    const f32 bearing = BflGetLaunchBearing();
    switch (lie) {
      case 0:
        DivMakeDivot(strength, lie, club, bearing);
        sound = wood ? 26 : 20;
        break;
      case 1:
      case 11:
        DivMakeDivot(strength, lie, club, bearing);
        sound = wood ? 25 : 20;
        break;
      case 2:
        DivTriggerHotSpot(3, 100, &ball);
        sound = wood ? (x > 0.7 ? 23 : 24) : 19;
        break;
      case 3:
      case 4:
        DivTriggerHotSpot(3, 100, &ball);
        sound = wood ? (x > 0.7 ? 21 : 22) : 18;
        break;
      case 5:
      case 6:
      case 7:
        DivTriggerHotSpot(2, static_cast<u16>(std::max<i32>(DivGetEffectSize(club, strength, lie), 15)), &ball);
        sound = p < -0.35 ? 16 : 17;
        break;
      case 8:
        sound = 12;
        break;
      case 9:
        sound = p < -0.35 ? 16 : 17;
        break;
      default:
        sound = wood ? (x > 0.7 ? 23 : 24) : 19;
        break;
    }
  }
  SndPlayEffect(sound, 0, volume, -2);
}

// ---- the club path -----------------------------------------------------------------------------------

namespace {

// Prepares the down swing's frame mapping from the amplitude at the top.
void PrepareDownSwing(f64 amplitude, f64 followAmplitude) {
  const Linkage& l = g.link;
  g.topSet = true;
  g.topAmplitude = std::max(amplitude, 1.0);
  g.followTarget = std::max(followAmplitude, 1.0);
  g.downStart = MouFrameLookup(l.table, 1, 2, g.frame);
  g.followFrame = g.topAmplitude <= 2000 ? MouFrameLookup(l.table, 1, 3, g.frame) : l.end;
  const f64 w = std::clamp(g.topAmplitude / 2000, 0.2, 1.0);
  g.omega1 = 117.80972625 / FrameSteps(g.downStart, l.impact) * w;
  g.omega2 = 117.80972625 / FrameSteps(l.impact, g.followFrame) * w;
}

// The swing-speed value from the length and the down swing's tempo.
void FormSwingSpeed() {
  const std::span<i16, kMouMaxSamples> samples = MouGetSamples();
  const u16 n = MouGetSampleIndex();
  const MouPathBlock& path = MouGetPathBlock();
  i32 sum = 0, weights = 0, weight = 1;
  for (i32 i = std::max<i32>(path.topIndex, 0); i < n && i < kMouMaxSamples; ++i, ++weight) {
    const i32 value = std::clamp(samples[i] * 10 / 9, 0, 256);
    sum += value * weight;
    weights += weight;
  }
  g.tempo = weights > 0 ? static_cast<f64>(sum) / (static_cast<f64>(weights) * 256) : 0;
  const f64 b = std::max(g.length, 1e-6);
  f64 d = std::min(g.tempo - std::min(g.length, 1.0), 0.4);
  if (d <= -0.2) d = -std::pow(std::abs(d), 2.5);
  else if (d <= 0) d = -0.2 * std::pow(std::abs(d), 1.5);
  else d = 0.1 * d;
  if (b + d < 0.02) d = 2 * d + b;
  g.ratio = (b + d) / b;
  g.v = (MouGetShotSetup().in.club == kPutter && Param("ProportionalPuttPower") == 0) ? g.ratio : b * g.ratio;
}

}  // namespace

i16 MouAdvanceClubPath(i16 speed, u16 down) {
  const Linkage& l = g.link;
  MouPathBlock& path = MouGetPathBlock();
  const f64 q = g.secondsPerSample;
  const i32 animSpeed = Param("AnimSpeed"), fasterBack = Param("FasterBackswings");
  const f64 s1 = animSpeed != -1 ? animSpeed : l.followSpeed;
  const f64 s2 = fasterBack != -1 ? fasterBack : l.backSpeed;
  const f64 longStep = s1 * (q * 3 / 2) / 100, shortStep = s1 * (q / 4) / 100;
  const u16 n = MouGetSampleIndex();
  f64 v = speed;

  if (ReplayPath()) {
    // The path description drives P by the sample index.
    const f64 iTop = std::max<f64>(path.topIndex, 1);
    const f64 aTop = path.topAmplitude, aFt = path.followAmplitude;
    if (path.overswingIndex > 0 && n < path.overswingIndex) {
      g.p = -(2000 / g.overswingSine) * std::sin(n / iTop * kHalfPi);
    } else if (n < path.topIndex) {
      const f64 s = std::sin(n / iTop * kHalfPi);
      g.p = path.overswingIndex == 0 ? -aTop * s
                                      : -2000 - (s - g.overswingSine) * (aTop - 2000) / std::max(1 - g.overswingSine, 1e-6);
    } else if (n < path.followStartIndex) {
      if (!g.topSet) PrepareDownSwing(aTop, aFt);
      g.p = -aTop * std::sin(((n - path.topIndex) / std::max<f64>(path.followStartIndex - path.topIndex, 1) + 1) * kHalfPi);
    } else if (n < path.followEndIndex) {
      if (!g.topSet) PrepareDownSwing(aTop, aFt);
      g.p = aFt * std::sin((n - path.followStartIndex) / std::max<f64>(path.followEndIndex - path.followStartIndex, 1) * kHalfPi);
    } else {
      if (!g.topSet) PrepareDownSwing(aTop, aFt);
      g.p = aFt;
    }
  } else {
    if (down != 0 && !g.topSet) {
      // The first sample of the down swing: the top is where the club turned.
      PrepareDownSwing(-g.top, -g.top);
      path.topIndex = static_cast<i16>(n - 1);
      path.topAmplitude = static_cast<i16>(g.topAmplitude);
    }
    if (down == 0) {
      const f64 theta0 = std::max(g.angle, -0.94247781);
      const f64 rate = s2 * (235.6194525 / FrameSteps(0, l.top)) / 100;
      const f64 thetaL = theta0 + shortStep * rate > kHalfPi ? kHalfPi : std::min(theta0 + longStep * rate, kHalfPi);
      const f64 reach = (-std::sin(thetaL) - 1) * 2000;
      if (g.p + v < reach) {
        g.backOverrun += static_cast<i32>(reach - (g.p + v));
        v = reach - g.p;
      }
    } else {
      f64 rate = g.p >= 0 ? g.omega2 : g.omega1;
      if (g.length > 1) rate *= g.length;
      const f64 thetaL = g.angle + shortStep * rate > kThreeHalfPi ? kThreeHalfPi : std::min(g.angle + longStep * rate, kThreeHalfPi);
      const f64 reach = -std::sin(thetaL) * g.topAmplitude;
      if (g.p + v > reach) {
        g.followOverrun += static_cast<i32>(g.p + v - reach);
        v = reach - g.p;
      }
      if (!g.done && g.p >= 0 && g.p + v < 0) {
        // The club swung back through the ball: start again.
        MouResetSwing();
        return g.frame;
      }
    }
    g.p += v;
  }

  // The back swing's length.
  const f64 c = MouOverswingCurve(-g.p / 2000, down);
  if (g.p < g.top) {
    g.length = c / 100;
    g.top = static_cast<i16>(g.p);
    g.lengthClamp = std::min(g.length, 1.0);
  }
  // The FB bar follows the club (the lessons' recorder would take c / 125 instead).
  if (LesIsLessonActive() == 0 && (GamScreens().fbBarMode() & 4) != 0) {
    GamScreens().updateFbBar(0, down, c / 125, MouOverswingCurve(-2 * g.release, 1) / 125);
  }

  if (down == 0) {
    g.p = std::min(g.p, 0.0);
    if (-g.p > 600) g.fairlyLong = true;
    if (-g.p > 1000) g.longSwing = true;
    if (-g.p > 2000) {
      if (!g.overswingRecorded && Live()) {
        g.overswingRecorded = true;
        path.overswingIndex = static_cast<i16>(n);
      }
      const f64 e = -g.p / 2000 - 0.9;
      g.overswingSum += e;
      const i32 o = std::min(static_cast<i32>(g.overswingSum * e + 3.0), 10);
      g.angle = kHalfPi;
      // The golfer wobbles about the top: the factor runs 1..11, 11..1 and again.
      if (g.wobble >= 0) {
        ++g.wobble;
        g.frame = static_cast<i16>(l.top - (o * g.wobble / 12) * 32);
        if (g.wobble >= 11) g.wobble = -1;
      } else {
        g.frame = static_cast<i16>(l.top - (o * (g.wobble + 12) / 12) * 32);
        --g.wobble;
        if (g.wobble <= -12) g.wobble = 0;
      }
    } else {
      g.angle = std::asin(std::clamp(-1 - g.p / 2000, -1.0, 1.0));
      g.frame = MouFrameLookup(l.table, 0, 1, static_cast<i16>(32 * c));
    }
  } else {
    g.p = std::max(g.p, -g.topAmplitude);
    if (Live()) path.followAmplitude = std::max<i16>(path.followAmplitude, static_cast<i16>(g.p));
    const f64 aFt = g.followTarget;
    if (g.p >= aFt) {
      g.p = aFt;
      g.angle = kThreeHalfPi;
      g.frame = (LesIsLessonActive() != 0 && LesGetLessonKind() == 2) ? l.impact : g.followFrame;
      g.followComplete = true;
    } else if (g.p >= 0) {
      g.angle = std::asin(std::min(g.p / aFt * 100 / Param("FollowThruLength"), 1.0)) + kPi;
      g.frame = static_cast<i16>(l.impact + static_cast<i32>((g.followFrame - l.impact) * (2 * g.angle / kPi - 2)));
      if (Live()) {
        if (!g.followStartRecorded) {
          g.followStartRecorded = true;
          path.followStartIndex = static_cast<i16>(n);
        }
        path.followEndIndex = static_cast<i16>(n);
      }
      if (g.p * 1.05 > aFt) g.followComplete = true;
    } else {
      // Before impact the club comes down the arc of the back swing's amplitude.
      g.angle = std::asin(std::max(g.p / g.topAmplitude, -1.0)) + kPi;
      g.frame = static_cast<i16>(g.downStart + static_cast<i32>((l.impact - g.downStart) * (2 * g.angle / kPi - 1)));
    }
    g.frame = std::min(g.frame, l.end);
    if (Live()) FormSwingSpeed();
  }
  if (g.top < 0 && path.topAmplitude < 0) path.topAmplitude = 0;
  return g.frame;
}

// ---- reset, sampling and timers -----------------------------------------------------------------------

void MouResetSwing() {
  if (g.done) return;
  MouGiveSwingTip(0);
  MouSwingHeader& header = MouGetSwingHeader();
  MouPathBlock& path = MouGetPathBlock();
  if (g.mode == 0 && header.version > 512) {
    const f64 top = std::max<f64>(path.topIndex, 1);
    g.overswingSine = path.overswingIndex > 0 ? std::sin(path.overswingIndex * 1.57079635 / top) : 1;
  } else if (Live()) {
    header.version = kMouVersion;
    path.overswingIndex = 0;
    path.followAmplitude = 0;
    path.followStartIndex = 0;
  }
  const i16 shownFrame = g.frame;
  const State keep = g;
  g = State{};
  g.mode = keep.mode;
  g.flag = keep.flag;
  g.link = keep.link;
  g.linkGiven = keep.linkGiven;
  g.secondsPerSample = keep.secondsPerSample;
  g.period = keep.period;
  g.mouseScale = keep.mouseScale;
  g.timer = keep.timer;
  g.histories = keep.histories;
  g.overswingSine = keep.overswingSine;
  g.lastService = keep.lastService;
  g.serviced = keep.serviced;
  g.servicedSet = keep.servicedSet;
  g.windTextTimer = keep.windTextTimer;
  g.flagDelay = keep.flagDelay;
  g.button = keep.button;
  g.rawButtons = keep.rawButtons;
  g.lastReported = keep.lastReported;
  g.holedAtAddress = keep.holedAtAddress;
  // What outlives one swing: the start check, the tips, the impact, the planned replays.
  g.check = keep.check;
  g.lastTip = keep.lastTip;
  g.impactValues = keep.impactValues;
  g.resetPause = keep.resetPause;
  g.plannedNext = keep.plannedNext;
  g.planned = keep.planned;
  MouSetSampleIndex(0);
  BflSetFlightActive(0);
  if (g.resetPause) WinWaitMilliseconds(120);
  SndStopAllEffects();
  if (shownFrame != 0) {
    PaintGolfer(0);
    GamRedrawScene(0);
  }
  if ((GamScreens().fbBarMode() & 4) != 0) GamScreens().resetFbBarMarks();
}

i16 MouReadSwingSample(i16 out[3]) {
  const MouSwingHeader& header = MouGetSwingHeader();
  u16 n = MouGetSampleIndex();
  if (!Live()) {
    if (InpTimerPeriods(&g.timer, static_cast<i32>(g.period)) == 0) return 0;
    i16 v = 1;
    if (header.version <= 512) v = MouGetSamples()[std::min<u16>(n, kMouMaxSamples - 1)];
    out[0] = v;
    out[1] = 0;
    out[2] = n < header.releaseCount ? 1 : 0;
    g.lastSlope = 0;
    MouSetSampleIndex(std::min<u16>(static_cast<u16>(n + 1), kMouMaxSamples - 1));
    g.lastService += g.period;
    return 1;
  }
  i16 raw[3] = {0, 0, 0};
  if (InpReadMouseBuffer(raw) == 0) return 0;
  g.lastService = InpGetSampleTime();
  i16 dx = raw[0], dy = raw[1];
  if (PlrGetDetail(8, 0) == 1) InpNormaliseSwingDelta(&dx, &dy);
  // Detail 7 turns the mouse's direction round: the back swing is a push to the right.
  if (PlrGetDetail(7, 0) != 0) dx = static_cast<i16>(-dx);
  const bool swap = PlrGetDetail(3, 0) == 0;
  const u16 buttons = static_cast<u16>(raw[2]);
  g.rawButtons = buttons;
  const u16 button = swap ? (buttons >> 1) & 1 : buttons & 1;
  const u16 cancel = swap ? buttons & 1 : (buttons >> 1) & 1;
  if (cancel != 0) g.cancelPressed = true;
  if (const u16 tip = MouCheckSwingStart(dx, dy, button); tip != 0) g.pendingTip = tip;
  const f64 s = g.mouseScale;
  f64 v = std::min(std::sqrt(static_cast<f64>(dx) * dx + static_cast<f64>(dy) * dy) * s, 256.0);
  if (dx < 0) v = -v;
  const i16 dyScaled = static_cast<i16>(std::clamp(dy * s, -256.0, 256.0));
  g.lastSlope = dx != 0 ? static_cast<f64>(dy) / dx : 0.0;
  out[0] = static_cast<i16>(v);
  out[1] = dyScaled;
  out[2] = static_cast<i16>(button);
  MouGetSamples()[std::min<u16>(n, kMouMaxSamples - 1)] = out[0];
  ++n;
  MouSetSampleIndex(n);
  if (n >= kMouMaxSamples) MouResetSwing();
  return 1;
}

void MouServiceSwingTimers() {
  if (g.done) return;
  const ProgramTicks now = g.lastService;
  // The timers start with the swing's first sample; a long gap (the device was still) is not
  // made up period by period.
  if (!g.servicedSet || g.serviced > now || now - g.serviced > 40ull * kInpSamplePeriod) {
    g.servicedSet = true;
    g.serviced = now;
  }
  while (now - g.serviced >= kInpSamplePeriod) {
    g.serviced += kInpSamplePeriod;
    i32 wind[3];
    WndUpdateGusts(wind, 0);
    if (g.windTextTimer == 0 || --g.windTextTimer == 0) g.windTextTimer = 40;
    if (WindowExists(kFlagWindow)) {
      if (g.flagDelay == 0) g.flagDelay = FlgGetWaveDelay();
      if (g.flagDelay > 0 && --g.flagDelay == 0) {
        FlgScaleToView();
        WinRepaintWindow(WinGetWinHandleFromWindowID(kFlagWindow));
      }
    }
  }
}

void MouSetSwingFlag(u16 flag) {
  g.flag = flag;
  if (flag == 0) {
    InpEndSwingSampling();
    PtrFlushMouse();
  }
}
u16 MouGetSwingFlag() { return g.flag; }

u16 MouGetSwingFrame() { return static_cast<u16>(std::max<i16>(g.frame, 0) >> 5); }
i16 MouGetFramePosition() { return g.frame; }
u16 MouIsFollowThroughOver() {
  return g.done && (g.followComplete || (g.timerStarted && g.lastService >= g.deadline)) ? 1 : 0;
}
u16 MouIsSwingDone() { return g.done ? 1 : 0; }
f64 MouGetPathPosition() { return g.p; }
f64 MouGetClubAngle() { return g.angle; }
const MouImpactValues& MouGetImpactValues() { return g.impactValues; }

void MouUseLinkage(const AnimSwingLinkage& linkage) {
  g.link = DecodeLinkage(linkage);
  g.linkGiven = true;
}

void MouSetResetPauseForTests(u16 on) { g.resetPause = on != 0; }
void MouReplayPlannedShot() { g.plannedNext = true; }
u16 MouIsPlannedShotWaiting() { return g.plannedNext ? 1 : 0; }

// ---- tips -------------------------------------------------------------------------------------------

namespace {

// How often a fault came lately: 3 in each of the last four swings, 2 in more than 8 of the
// last 15, 1 in more than 20 of the last 64.
u16 MouTipAge(u64 history) {
  if ((history & 0xF) == 0xF) return 3;
  if (std::popcount(history & 0x7FFF) > 8) return 2;
  if (std::popcount(history) > 20) return 1;
  return 0;
}

}  // namespace

u16 MouGetLastSwingFault() { return MouGetSwingFault(g.faultA, g.faultB); }

u16 MouGiveSwingTip(u16 force) {
  if (!g.recording || !g.analysed) return 0;
  if (g.pendingTip != 0 && force == 0) return 0;
  for (u64& h : g.histories) h <<= 1;
  g.analysed = false;
  // Tips are given only in lessons; outside them the histories still move on.
  if (LesIsLessonActive() == 0) return 0;
  const i32 a = g.faultA, b = g.faultB;
  if (std::abs(a + b) < 10) return 0;
  const bool candidates[11] = {
      a > 10,                                  // 10
      a < -10,                                 // 11
      a >= 51,                                 // 12
      a < -50,                                 // 13
      b > 10,                                  // 14
      b < -10,                                 // 15
      // 16: let go before the top, a long run of fast samples, or a fast swing that slowed
      // into the ball (its top speed beyond 204, the sample at the ball under two thirds of it).
      g.releasedBeforeTop || g.fastCount > 8 || (g.maxV > 204 && 3 * g.impactSpeed < 2 * g.maxV),
      g.backOverrun > 500,                     // 17
      g.followOverrun > 1000,                  // 18
      g.fairlyLong && g.check.releases > 2,    // 19: a long swing with the button let go often
      // 20: the club stopped short: its largest P past the ball under half the top's amplitude.
      g.topSet && g.largestP < g.topAmplitude / 2,
  };
  static constexpr u16 kOrder[11] = {12, 10, 13, 11, 14, 15, 16, 17, 18, 19, 20};
  u16 best = 0, bestLevel = 0;
  for (const u16 tip : kOrder) {
    if ((tip == 10 && best == 12) || (tip == 11 && best == 13)) continue;
    if (!candidates[tip - 10]) continue;
    u64& h = g.histories[tip - 10];
    h |= 1;
    const u16 level = MouTipAge(h);
    if (level > bestLevel) {
      bestLevel = level;
      best = tip;
    }
  }
  if (best != 0) MouShowSwingTip(best);
  return best;
}

void MouShowSwingTip(u16 code) {
  g.lastTip = code;
  GamScreens().swingProblem(code);
}

u16 MouGetLastSwingTip() { return g.lastTip; }

void MouBeginSwingChecks() {
  g.check = StartCheck{};
  g.lastTip = 0;
}

void MouResetTipsForTests() {
  g.histories.fill(1);
  g.analysed = false;
  g.pendingTip = 0;
  MouBeginSwingChecks();
}

u16 MouCheckSwingStart(i16 dx, i16 dy, u16 button) {
  // Stillness after a recorded swing is when its tip is due; a tip given ends the check.
  if (dx == 0 && dy == 0) {
    if (++g.check.still == 40 && MouGiveSwingTip(0) != 0) return 0;
  } else {
    g.check.still = 0;
  }
  const bool pressed = button != 0 && g.check.button == 0;
  const bool released = button == 0 && g.check.button != 0;
  g.check.button = button;
  if (pressed) ++g.check.presses;
  if (released) {
    ++g.check.releases;
    if (g.backStarted && (g.phase & 1) == 0) g.releasedBeforeTop = true;
  }
  // Tips are on in the lessons only (as the tips of the swing's faults).
  if (LesIsLessonActive() == 0) return 0;
  if (pressed && g.check.presses == 4) return 1;
  if ((g.phase & 1) == 0 && !g.directionChecked) {
    g.startSumX += dx;
    g.startSumY += dy;
    const f64 length = std::hypot(static_cast<f64>(g.startSumX), static_cast<f64>(g.startSumY));
    if (length >= 1200) {
      // A back swing pulls the mouse toward the player (dx below 0): the angle from that line.
      g.directionChecked = true;
      const f64 angle = std::atan2(static_cast<f64>(g.startSumY), -static_cast<f64>(g.startSumX));
      if (std::abs(angle) >= 2.0943951333333333) return 2;
    }
  }
  return 0;
}

// ---- the input loop ---------------------------------------------------------------------------------

namespace {

// Impact: the four launch values and the release timing from the swing's path.
void FormLaunchValues() {
  const MouShotSetup& su = MouGetShotSetup();
  const MouSwingHeader& header = MouGetSwingHeader();
  const bool putter = su.in.club == kPutter;
  f64 p = g.release;
  if (!g.releaseFixed) {
    if (su.in.skillLevel == 0) p = su.timingLimit;
    else p = putter ? 0.0 : MouGetPathBlock().releaseTiming / 32768.0;
  }
  if (p < 0) p = (std::sin((p - 0.5) * kPi) + 1) * (-Param("EarliestTiming") / 100.0) / 2;
  const f64 m = g.slopeSum / g.slopeCount;
  const f64 mHalf = g.halfSum / g.halfCount;
  const f64 fadeRaw = std::abs(m) * m / 50;
  const f64 fs = putter ? 1.0 : std::max(1.0, 5000.0 / (1000.0 - g.top));
  const f64 sliceRaw = (m - mHalf) * fs * 0.05333 * std::max(0.2, 1 - 3 * std::abs(m));
  const char* sliceName = "SliceFactor";
  const char* fadeName = "FadeFactor";
  if (putter) {
    sliceName = "Putt_SliceFactor";
    fadeName = "Putt_FadeFactor";
  } else if (su.shotFlag) {
    sliceName = p >= 0 ? "Chip_SliceFactor" : "Pich_SliceFactor";
    fadeName = p >= 0 ? "Chip_FadeFactor" : "Pich_FadeFactor";
  }
  static constexpr f64 kSliceSkill[3] = {0.6, 1.4, 3.0};
  const u16 level = std::min<u16>(su.in.skillLevel, 2);
  MouImpactValues& iv = g.impactValues;
  iv.speed = std::min(g.v, 1.25);
  iv.slice = Param(sliceName) * sliceRaw * kSliceSkill[level];
  iv.fade = Param(fadeName) * fadeRaw;
  iv.direction = 0;  // the swing gives no direction of its own: stance and slope do
  iv.timing = p;
  iv.ratio = g.ratio;
  iv.meanSlope = m;
  iv.halfSlope = mHalf;
  g.faultA = static_cast<i16>(std::clamp(iv.slice * 100, -32768.0, 32767.0));
  g.faultB = static_cast<i16>(std::clamp(iv.fade * 100, -32768.0, 32767.0));
  g.analysed = true;
  (void)header;
}

void Impact() {
  FormLaunchValues();
  const MouImpactValues& iv = g.impactValues;
  MouSwingHeader& header = MouGetSwingHeader();
  MouGetShotSetup().pathRatio = iv.ratio;
  if ((g.phase & 2) != 0 && g.mode != 2) {
    if (g.mode == 0) {
      if (g.planned) AIPlayCalculatedShot();
      else BflRewindFlight();
    } else if (g.mode == 1) {
      header.slice = static_cast<f32>(iv.slice);
      header.fade = static_cast<f32>(iv.fade);
      header.direction = static_cast<f32>(iv.direction);
      header.swingSpeed = static_cast<f32>(iv.speed);
      MouSetPositionTwoBack(g.history[1]);
      MouLaunchSwing(iv.speed, iv.slice, iv.fade, iv.direction, iv.timing);
      header.adjustedSpeed = MouGetShotSetup().keptSpeed;
    } else {
      MouSetPositionTwoBack(g.history[1]);
      MouLaunchSwing(header.swingSpeed, header.slice, header.fade, header.direction, iv.timing);
    }
    g.launched = true;
    BflSetFlightActive(1);
    MouFinishLaunch(MouGetShotSetup().keptSpeed, iv.timing);
    if (WindowExists(kWindIndicator)) WinSendMessageToWindowID(kWindIndicator, kWmHide, 0, 0);
  }
}

// The release of a human's swing fixes p; a late release in the rough drags the club.
void HumanRelease() {
  const MouShotSetup& su = MouGetShotSetup();
  MouSwingHeader& header = MouGetSwingHeader();
  const f64 r = static_cast<i32>(g.history[1]) / 4000.0;
  if (!g.releaseFixed) {
    const bool beginner = su.in.skillLevel == 0;
    if (beginner && r >= su.timingLimit) {
      g.release = su.timingLimit;
      g.releaseFixed = true;
    } else if (!beginner || r < su.timingLimit) {
      if (g.done) ++g.releasedPasses;
      if (g.released || r > 0.5 || (g.done && g.releasedPasses > 5)) {
        f64 p = r;
        const f64 floor = beginner ? -0.4 : -0.5;
        if (p < floor) p = floor;
        if (beginner && p >= su.timingLimit) p = su.timingLimit;
        if (g.mode == 0 && header.version > 512) p = MouGetPathBlock().releaseTiming / 32768.0;
        g.release = p;
        g.releaseFixed = true;
      }
    }
    if (g.releaseFixed && g.mode != 0) {
      MouGetPathBlock().releaseTiming = static_cast<i16>(std::clamp(g.release * 32768, -32768.0, 32767.0));
    }
  }
  // Rough drag: a late swing through heavy grass slows the ball once it is struck.
  if (su.in.club != kPutter && g.done && g.launched) {
    MouShotSetup& setup = MouGetShotSetup();
    const i32 steps = static_cast<i32>(20 * r);
    if (steps > 20 * setup.upperTiming) {
      f64 f = (r - setup.upperTiming) * setup.roughRate * Param("glFactor") / 100 + 1;
      if (f < setup.launchScale) {
        f64 relative = f / setup.launchScale;
        if (relative < 0.7) {
          relative = 0.7;
          f = 0.7 * setup.launchScale;
        }
        f = std::max(f, 0.01);
        BflScaleLaunch(relative);
        setup.launchScale = f;
      }
      i16 applied = MouGetAppliedRoughSteps();
      if (applied < steps) {
        f64 scale = 1, angle = 0;
        for (; applied < steps; ++applied) {
          scale *= GndGetSpinFactor(su.in.lieClass, su.in.club);
          angle += GndGetSpinTerm(su.in.lieClass, su.in.club);
        }
        MouSetAppliedRoughSteps(applied);
        BflAdjustLaunchVector(scale, angle * kPi / 180);
        BflStep(0);
      }
    }
  }
}

// Starts recording when the back swing passes -200.
void StartRecording() {
  MouSwingHeader& header = MouGetSwingHeader();
  if (g.mode == 1) {
    g.recording = true;
    MouSetSampleIndex(0);
    header.startAngle = static_cast<f32>(g.angle);
    header.samplePeriod = g.period;
    header.startPosition = static_cast<f32>(g.p);
    header.seed = static_cast<u16>(os::Rand());
    header.releaseCount = kMouMaxSamples;
    header.mouseScale = static_cast<f32>(g.mouseScale);
    UtlSeedRandom(header.seed);
    WndState wind;
    WndGetState(&wind);
    header.wind = {wind.seed, static_cast<u32>(wind.goalSpeed), static_cast<u32>(wind.speedStep),
                   static_cast<u32>(wind.countdown), static_cast<u32>(wind.direction),
                   static_cast<u32>(wind.currentSpeed), wind.clock};
  } else {
    ++g.stillCounter;
  }
  g.backStarted = true;
}

void OneSample(i16 v, i16 dy, u16 button) {
  g.history[2] = g.history[1];
  g.history[1] = g.history[0];
  g.history[0] = static_cast<i16>(std::lround(g.p));
  g.sumV += v;
  MouServiceSwingTimers();

  // The swing button.
  if (g.done && g.button == 0 && Param("DrivingRange") == 0) button = 0;
  if (button != 0 && g.button == 0 && g.mode != 0) {
    if (LesIsLessonActive() == 0) {
      MouResetSwing();
    } else {
      // In a lesson the click belongs to the lesson: a captured movement is commented on, a
      // demonstration ignores it, the player's own swing starts again.
      const u8 kind = LesGetLessonKind();
      if (kind == 2) {
        GamScreens().afterSwingFeedback();
        GamScreens().resetSwingCapture();
        button = 0;
      } else if (kind == 0 || kind == 1) {
        GamScreens().resetSwingCapture();
        button = 0;
      } else if (kind == 3) {
        GamScreens().resetSwingCapture();
        MouResetSwing();
      }
    }
  }
  if (button == 0 && g.button != 0) {
    g.released = true;
    if (g.mode == 1) MouGetSwingHeader().releaseCount = MouGetSampleIndex();
  }
  g.button = button;

  if (LesIsLessonActive() != 0) {
    // The lesson panel's markers follow the swing; the player's own movements are recorded.
    const u8 kind = LesGetLessonKind();
    if (kind == 2 || kind == 3) GamScreens().captureSample(v);
    const f32 speed = static_cast<f32>(v) / 256.0f;
    if ((g.phase & 1) == 0 && kind != 2) {
      GamScreens().trackBackSwing(0, speed);
    } else {
      GamScreens().trackDownSwing(0, speed);
      GamScreens().setSwingSide(1, v, dy);
    }
  }

  if (std::abs(v) > 30) {
    g.slopeSum += static_cast<f32>(g.lastSlope);
    ++g.slopeCount;
  }

  // Stillness returns to address: 1 s at address, 8 s at the top, 3 s in the follow-through.
  if (v == 0 && dy == 0 && !g.done) {
    ++g.idle;
    const f64 unit = std::abs(g.frame - g.link.top) <= 480 ? 2.0 : (g.frame <= g.link.impact ? 0.25 : 0.75);
    u32 limit = static_cast<u32>(unit / g.secondsPerSample);
    if ((g.phase & 2) != 0) limit *= 2;
    if (g.idle > 4 * limit) MouResetSwing();
  } else {
    g.idle = 0;
  }

  if (g.fast) {
    ++g.fastCount;
    if (v < 25) {
      if (g.slowCount > 10) g.fast = false;
      ++g.slowCount;
    } else {
      g.slowCount = 0;
    }
  }

  if ((g.phase & 1) == 0) {
    g.frame = MouAdvanceClubPath(v, 0);
    if (!g.backStarted && g.p < -200) StartRecording();
    bool begin = false;
    if (g.mode == 0 && MouGetSwingHeader().version > 512) {
      begin = MouGetSampleIndex() >= MouGetPathBlock().topIndex && MouGetPathBlock().topIndex > 0;
    } else if (g.backStarted) {
      begin = (v > 24 && g.stillCounter != 0) || g.p > 0.8 * g.top;
    }
    if (begin) {
      g.phase |= 1;
      if (g.button != 0 || g.mode == 0) g.phase |= 2;
    } else if (g.frame < 480 || std::abs(v) > 24) {
      g.stillCounter = 0;
    } else {
      ++g.stillCounter;
    }
  } else {
    if (!g.whooshed && g.p > g.top / 4.0) {
      g.whooshed = true;
      PlayWhoosh();
    }
    if (!g.halfSeen && g.p > g.top / 2.0) {
      g.halfSeen = true;
      g.halfSum = g.slopeSum;
      g.halfCount = g.slopeCount;
    }
    i16 fed = v;
    if (v > 0) {
      const i16 accel = static_cast<i16>(std::min<i32>(v - g.prevV, 128));
      g.maxAccel = std::max(g.maxAccel, accel);
      if (v > 102) {
        g.fast = true;
        g.slowCount = 0;
      }
      g.maxV = std::max(g.maxV, v);
    } else if (v == 0) {
      fed = static_cast<i16>(std::max(g.prevV - g.maxAccel / 3, 0));
    } else if (g.fast) {
      fed = static_cast<i16>(std::min<f64>(g.prevV + g.maxAccel / 2, 50 * g.v));
    }
    g.frame = MouAdvanceClubPath(fed, 1);
    if ((PlrIsAI() != 0 && PlrGetCurrentPlayer() < 64) || (g.planned && PlrIsAI() == 0)) {
      BflSetFlightActive(1);
      g.launched = true;
    } else {
      HumanRelease();
    }
    g.largestP = std::max(g.largestP, g.p);
    if (g.p >= 0 && !g.impact) {
      g.impact = true;
      g.impactSpeed = fed;
      Impact();
    }
    if (g.p >= 0 && (g.phase & 2) != 0 && !g.timerStarted) {
      g.timerStarted = true;
      if (g.mode != 2) g.done = true;
      g.deadline = g.lastService + kFollowThroughTicks;
    }
    v = fed;
  }
  g.prevV = v;
}

// Esc while the swing may still be abandoned.
bool CheckEscapeKey() {
  if (KeyIsKeyReady() == 0) return false;
  const u8 code = KeyWaitForKey();
  return code == in::kDikEscape && !g.done && PlrIsComputerDriven() == 0;
}

}  // namespace

u16 MouSwingInputLoop() {
  i16 sample[3];
  while (MouReadSwingSample(sample) != 0) {
    OneSample(sample[0], sample[1], static_cast<u16>(sample[2]));
  }
  if (g.pendingTip != 0) {
    MouShowSwingTip(g.pendingTip);
    g.pendingTip = 0;
    if (LesIsLessonActive() == 0) {
      MouResetSwing();
    } else if (LesGetLessonKind() == 3) {
      GamScreens().resetSwingCapture();
    }
  }
  const i16 shown = static_cast<i16>(std::max<i16>(g.frame, 0) >> 5);
  const u16 changed = shown != g.lastReported ? 1 : 0;
  g.lastReported = shown;
  return changed;
}

u16 MouCheckEscape(u16* result) {
  if (!CheckEscapeKey()) return 0;
  g.escape = true;
  *result = kMouSwingCancelled;
  return 1;
}

i16 MouControlSwing(const WorldPos* ballPosition, u16 mode) {
  BflSetBallStart(ballPosition);
  g.done = false;
  g.followComplete = false;
  g.escape = false;
  MouBeginSwingChecks();
  MouSetSwingFlag(1);

  if (InpGetMouseRateCount() > 10) g.period = std::max<u32>(InpGetMouseRateSum() / InpGetMouseRateCount(), 1);
  g.mode = mode;
  g.planned = mode == 0 && (PlrIsAI() != 0 || g.plannedNext);
  g.plannedNext = false;

  // The linkage of the golfer's swing, which must match its animation.
  const u32 swing = AnimGetLoadedSwing();
  if (swing < AnimGetSwingCount()) {
    AnimSwingLinkage bytes{};
    AnimGetSwingLinkage(&bytes, static_cast<u8>(swing));
    g.link = DecodeLinkage(bytes);
    const u16 frames = AnimGetFrameCount();
    const i32 expected = (g.link.end >> 5) + 1;
    if (frames != 0 && frames != expected) {
      ErrFatalMessage("Swing #%-2d has %d frames, but MOUSE.C assumes there are %d.", static_cast<int>(swing),
                      static_cast<int>(frames), expected);
    }
  } else if (!g.linkGiven) {
    ErrFatalMessage("No swing animation is loaded for the swing");
  }

  const f64 bearing = CamScreenXToBearing(ballPosition, GamGetAimScreenX(), 0);
  MouHoldBallPosition(ballPosition);
  MouSetupShot(bearing);

  // A short club needs less hand movement for the same path.
  u16 range = PlrGetDetail(9, 0);
  if (range == 0) range = 793;
  g.mouseScale = std::exp(std::log(2000.0 / range) * (0.5 * MouGetShotSetup().clubFactor + 0.5));

  MouResetSwing();
  InpStartTimer(&g.timer);
  if (WindowExists(kFlagWindow)) {
    FlgScaleToView();
    WinRepaintWindow(WinGetWinHandleFromWindowID(kFlagWindow));
  }
  i32 wind[3];
  WndUpdateGusts(wind, 1);
  InpStartTimer(&g.timer);

  MouSwingHeader& header = MouGetSwingHeader();
  if (mode == 0) {
    g.angle = header.startAngle;
    g.p = header.startPosition;
    g.period = std::max<u32>(header.samplePeriod, 1);
    if (!g.planned) {
      WndState state;
      state.seed = header.wind[0];
      state.goalSpeed = static_cast<i32>(header.wind[1]);
      state.speedStep = static_cast<i32>(header.wind[2]);
      state.countdown = static_cast<i32>(header.wind[3]);
      state.direction = static_cast<i32>(header.wind[4]);
      state.currentSpeed = static_cast<i32>(header.wind[5]);
      state.clock = header.wind[6];
      WndSetState(state);
    }
    UtlSeedRandom(header.seed);
    g.holedAtAddress = header.holedAtAddress != 0;
    g.recording = true;
  } else if (LesIsLessonActive() == 0) {
    if (InpFlushMouseMovement() == 41) return kMouSwingCancelled;
  }
  InpStartSwingSampling();
  g.lastService = 0;
  g.servicedSet = false;
  g.secondsPerSample = g.period / kClockRate;
  GamRedrawScene(1);

  for (;;) {
    WinProcessInput(kWinSkipPointer | kWinSkipKeyboard);
    const u16 changed = MouSwingInputLoop();
    if (LesIsLessonActive() != 0) {
      const u8 kind = LesGetLessonKind();
      if (kind == 0 && g.followComplete) return kMouSwingOver;
      if (kind == 0 || kind == 1) GamScreens().stepLessonText();
      if (kind == 2 && GamScreens().finishPendingText() != 0) return kMouSwingOver;
      if (kind == 3) GamScreens().stepLessonText();
    }
    if (changed != 0) {
      PaintGolfer(g.frame);
      GamRedrawScene(0);
    } else {
      os::Sleep(1);
    }

    if (g.mode == 2 && g.timerStarted && g.lastService >= g.deadline) return kMouSwingCaptured;
    if (g.done && BflHasStepsToShow() == 0) return kMouSwingOver;
    if (g.cancelPressed) {
      g.cancelPressed = false;
      if (!g.done && (g.frame >> 5) == 0) {
        MouGiveSwingTip(0);
        return kMouSwingCancelled;
      }
    }
    if (g.escape || CheckEscapeKey()) {
      g.escape = false;
      MouGiveSwingTip(0);
      return kMouSwingCancelled;
    }
    if (g.holedAtAddress) {
      g.holedAtAddress = false;
      BflSetLie(static_cast<LieWord>((BflGetLie() & 0x8000) | (13 << 8) | 1));
      WorldPos pin;
      CrsGetPinPos(&pin);
      BflSetBallPosition(&pin);
      CmntShotFinished();
      return kMouSwingHoled;
    }
    if (g.launched && g.done) {
      MouGiveSwingTip(0);
      return kMouSwingFlying;
    }
    // A program told to quit leaves the swing rather than wait for a shot that cannot come.
    if (WinGetQuitFlag() != 0) return kMouSwingCancelled;
  }
}

i16 MouPlayShot(u16 mode, MouSwingOutcome* outcome) {
  WorldPos ball;
  PlrGetBallPosition(&ball);
  const i16 result = MouControlSwing(&ball, mode);
  MouSwingOutcome o;
  o.result = result;
  const MouSwingHeader& header = MouGetSwingHeader();
  o.speed = header.swingSpeed;
  o.slice = header.slice;
  o.fade = header.fade;
  o.direction = header.direction;
  o.timing = g.impactValues.timing;
  o.samples = MouGetSampleIndex();
  if (outcome != nullptr) *outcome = o;
  return result;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kStateReset(kStateLayerPlay, [] { g = State{}; });

// The commentary's speech slows while a swing runs (sound/soundservices.h).
const SoundServicesFiller kFillSoundServices([](SoundServices& s) { s.swingFlag = MouGetSwingFlag; });
