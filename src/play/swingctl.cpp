// The live swing: sampling, the club path, impact and launch, the swing's ending.
#include "play/swingctl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "ai/aicore.h"
#include "anim/golfer.h"
#include "core/bytes.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/setup.h"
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
constexpr u32 kMaxReplayPeriod = 1193046;      // one second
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
struct SwingCtlState {
  u16 mode = 1;
  // The live swing's speed samples since its recording began, which its speed is formed from.
  std::array<i16, kMouMaxSamples> samples{};
  u16 sampleCount = 0;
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
  // The lesson's capture of a movement (no ball): its end once the sweep has come through the
  // ball, and the press that asks for its comment.
  bool captureThrough = false;
  ProgramTicks captureDeadline = 0;
  bool captureOver = false;
  // The button as the player holds it in a capture, where the swing itself sees it up: a press
  // is one press however long it is held.
  bool captureHeld = false;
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
  MouTipCounters tipCounters;
  std::array<char, 40> calibText{};  // the last prompt 5's "CalibX=%d, CalibY=%d"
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
  bool addressPause = true;
  // The next replay launches the ready plan whoever the player is (MouReplayPlannedShot).
  bool plannedNext = false;
  // The replay under way launches the ready plan: a computer golfer's swing, or a planned shot.
  bool planned = false;
};

SwingCtlState gSwingCtl;

i32 Param(const char* name) { return GndGetParam(name); }
// The swing tips are on while a lesson runs: they go to the lesson's feedback, and outside a
// lesson nothing would show them.
bool TipsOn() { return LesIsLessonActive() != 0; }
bool Live() { return gSwingCtl.mode != 0; }
bool ReplayPath() { return gSwingCtl.mode == 0 && MouGetSwingHeader().version > 512; }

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
  const Linkage& l = gSwingCtl.link;
  gSwingCtl.topSet = true;
  gSwingCtl.topAmplitude = std::max(amplitude, 1.0);
  gSwingCtl.followTarget = std::max(followAmplitude, 1.0);
  gSwingCtl.downStart = MouFrameLookup(l.table, 1, 2, gSwingCtl.frame);
  gSwingCtl.followFrame = gSwingCtl.topAmplitude <= 2000 ? MouFrameLookup(l.table, 1, 3, gSwingCtl.frame) : l.end;
  const f64 w = std::clamp(gSwingCtl.topAmplitude / 2000, 0.2, 1.0);
  gSwingCtl.omega1 = 117.80972625 / FrameSteps(gSwingCtl.downStart, l.impact) * w;
  gSwingCtl.omega2 = 117.80972625 / FrameSteps(l.impact, gSwingCtl.followFrame) * w;
}

// The swing-speed value from the length and the down swing's tempo.
void FormSwingSpeed() {
  const std::array<i16, kMouMaxSamples>& samples = gSwingCtl.samples;
  const u16 n = gSwingCtl.sampleCount;
  const MouPathBlock& path = MouGetPathBlock();
  i32 sum = 0, weights = 0, weight = 1;
  for (i32 i = std::max<i32>(path.topIndex, 0); i < n && i < kMouMaxSamples; ++i, ++weight) {
    const i32 value = std::clamp(samples[i] * 10 / 9, 0, 256);
    sum += value * weight;
    weights += weight;
  }
  gSwingCtl.tempo = weights > 0 ? static_cast<f64>(sum) / (static_cast<f64>(weights) * 256) : 0;
  const f64 b = std::max(gSwingCtl.length, 1e-6);
  f64 d = std::min(gSwingCtl.tempo - std::min(gSwingCtl.length, 1.0), 0.4);
  if (d <= -0.2) d = -std::pow(std::abs(d), 2.5);
  else if (d <= 0) d = -0.2 * std::pow(std::abs(d), 1.5);
  else d = 0.1 * d;
  if (b + d < 0.02) d = 2 * d + b;
  gSwingCtl.ratio = (b + d) / b;
  gSwingCtl.v = (MouGetShotSetup().in.club == kPutter && Param("ProportionalPuttPower") == 0) ? gSwingCtl.ratio : b * gSwingCtl.ratio;
}

}  // namespace

i16 MouAdvanceClubPath(i16 speed, u16 down) {
  const Linkage& l = gSwingCtl.link;
  MouPathBlock& path = MouGetPathBlock();
  const f64 q = gSwingCtl.secondsPerSample;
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
      gSwingCtl.p = -(2000 / gSwingCtl.overswingSine) * std::sin(n / iTop * kHalfPi);
    } else if (n < path.topIndex) {
      const f64 s = std::sin(n / iTop * kHalfPi);
      gSwingCtl.p = path.overswingIndex == 0 ? -aTop * s
                                      : -2000 - (s - gSwingCtl.overswingSine) * (aTop - 2000) / std::max(1 - gSwingCtl.overswingSine, 1e-6);
    } else if (n < path.followStartIndex) {
      if (!gSwingCtl.topSet) PrepareDownSwing(aTop, aFt);
      gSwingCtl.p = -aTop * std::sin(((n - path.topIndex) / std::max<f64>(path.followStartIndex - path.topIndex, 1) + 1) * kHalfPi);
    } else if (n < path.followEndIndex) {
      if (!gSwingCtl.topSet) PrepareDownSwing(aTop, aFt);
      gSwingCtl.p = aFt * std::sin((n - path.followStartIndex) / std::max<f64>(path.followEndIndex - path.followStartIndex, 1) * kHalfPi);
    } else {
      if (!gSwingCtl.topSet) PrepareDownSwing(aTop, aFt);
      gSwingCtl.p = aFt;
    }
  } else {
    if (down != 0 && !gSwingCtl.topSet) {
      // The first sample of the down swing: the top is where the club turned.
      PrepareDownSwing(-gSwingCtl.top, -gSwingCtl.top);
      path.topIndex = static_cast<i16>(n - 1);
      path.topAmplitude = static_cast<i16>(gSwingCtl.topAmplitude);
    }
    if (down == 0) {
      const f64 theta0 = std::max(gSwingCtl.angle, -0.94247781);
      const f64 rate = s2 * (235.6194525 / FrameSteps(0, l.top)) / 100;
      const f64 thetaL = theta0 + shortStep * rate > kHalfPi ? kHalfPi : std::min(theta0 + longStep * rate, kHalfPi);
      const f64 reach = (-std::sin(thetaL) - 1) * 2000;
      if (gSwingCtl.p + v < reach) {
        gSwingCtl.backOverrun += static_cast<i32>(reach - (gSwingCtl.p + v));
        v = reach - gSwingCtl.p;
      }
    } else {
      f64 rate = gSwingCtl.p >= 0 ? gSwingCtl.omega2 : gSwingCtl.omega1;
      if (gSwingCtl.length > 1) rate *= gSwingCtl.length;
      const f64 thetaL = gSwingCtl.angle + shortStep * rate > kThreeHalfPi ? kThreeHalfPi : std::min(gSwingCtl.angle + longStep * rate, kThreeHalfPi);
      const f64 reach = -std::sin(thetaL) * gSwingCtl.topAmplitude;
      if (gSwingCtl.p + v > reach) {
        gSwingCtl.followOverrun += static_cast<i32>(gSwingCtl.p + v - reach);
        v = reach - gSwingCtl.p;
      }
      if (!gSwingCtl.done && gSwingCtl.p >= 0 && gSwingCtl.p + v < 0) {
        // The club swung back through the ball: start again.
        MouResetSwing();
        return gSwingCtl.frame;
      }
    }
    gSwingCtl.p += v;
  }

  // The back swing's length.
  const f64 c = MouOverswingCurve(-gSwingCtl.p / 2000, down);
  if (gSwingCtl.p < gSwingCtl.top) {
    gSwingCtl.length = c / 100;
    gSwingCtl.top = static_cast<i16>(gSwingCtl.p);
    gSwingCtl.lengthClamp = std::min(gSwingCtl.length, 1.0);
  }
  // The FB bar follows the club (the lessons' recorder would take c / 125 instead).
  if (LesIsLessonActive() == 0 && (GamScreens().fbBarMode() & 4) != 0) {
    GamScreens().updateFbBar(0, down, c / 125, MouOverswingCurve(-2 * gSwingCtl.release, 1) / 125);
  }

  if (down == 0) {
    gSwingCtl.p = std::min(gSwingCtl.p, 0.0);
    if (-gSwingCtl.p > 600) gSwingCtl.fairlyLong = true;
    if (-gSwingCtl.p > 1000) gSwingCtl.longSwing = true;
    if (-gSwingCtl.p > 2000) {
      if (!gSwingCtl.overswingRecorded && Live()) {
        gSwingCtl.overswingRecorded = true;
        path.overswingIndex = static_cast<i16>(n);
      }
      const f64 e = -gSwingCtl.p / 2000 - 0.9;
      gSwingCtl.overswingSum += e;
      const i32 o = std::min(static_cast<i32>(gSwingCtl.overswingSum * e + 3.0), 10);
      gSwingCtl.angle = kHalfPi;
      // The golfer wobbles about the top: the factor runs 1..11, 11..1 and again.
      if (gSwingCtl.wobble >= 0) {
        ++gSwingCtl.wobble;
        gSwingCtl.frame = static_cast<i16>(l.top - (o * gSwingCtl.wobble / 12) * 32);
        if (gSwingCtl.wobble >= 11) gSwingCtl.wobble = -1;
      } else {
        gSwingCtl.frame = static_cast<i16>(l.top - (o * (gSwingCtl.wobble + 12) / 12) * 32);
        --gSwingCtl.wobble;
        if (gSwingCtl.wobble <= -12) gSwingCtl.wobble = 0;
      }
    } else {
      gSwingCtl.angle = std::asin(std::clamp(-1 - gSwingCtl.p / 2000, -1.0, 1.0));
      gSwingCtl.frame = MouFrameLookup(l.table, 0, 1, static_cast<i16>(32 * c));
    }
  } else {
    gSwingCtl.p = std::max(gSwingCtl.p, -gSwingCtl.topAmplitude);
    if (Live()) path.followAmplitude = std::max<i16>(path.followAmplitude, static_cast<i16>(gSwingCtl.p));
    const f64 aFt = gSwingCtl.followTarget;
    if (gSwingCtl.p >= aFt) {
      gSwingCtl.p = aFt;
      gSwingCtl.angle = kThreeHalfPi;
      gSwingCtl.frame = (LesIsLessonActive() != 0 && LesGetLessonKind() == 2) ? l.impact : gSwingCtl.followFrame;
      gSwingCtl.followComplete = true;
    } else if (gSwingCtl.p >= 0) {
      gSwingCtl.angle = std::asin(std::min(gSwingCtl.p / aFt * 100 / Param("FollowThruLength"), 1.0)) + kPi;
      gSwingCtl.frame = static_cast<i16>(l.impact + static_cast<i32>((gSwingCtl.followFrame - l.impact) * (2 * gSwingCtl.angle / kPi - 2)));
      if (Live()) {
        if (!gSwingCtl.followStartRecorded) {
          gSwingCtl.followStartRecorded = true;
          path.followStartIndex = static_cast<i16>(n);
        }
        path.followEndIndex = static_cast<i16>(n);
      }
      if (gSwingCtl.p * 1.05 > aFt) gSwingCtl.followComplete = true;
    } else {
      // Before impact the club comes down the arc of the back swing's amplitude.
      gSwingCtl.angle = std::asin(std::max(gSwingCtl.p / gSwingCtl.topAmplitude, -1.0)) + kPi;
      gSwingCtl.frame = static_cast<i16>(gSwingCtl.downStart + static_cast<i32>((l.impact - gSwingCtl.downStart) * (2 * gSwingCtl.angle / kPi - 1)));
    }
    gSwingCtl.frame = std::min(gSwingCtl.frame, l.end);
    if (Live()) FormSwingSpeed();
  }
  if (gSwingCtl.top < 0 && path.topAmplitude < 0) path.topAmplitude = 0;
  return gSwingCtl.frame;
}

// ---- reset, sampling and timers -----------------------------------------------------------------------

void MouResetSwing() {
  if (gSwingCtl.done) return;
  MouGiveSwingTip(0);
  MouSwingHeader& header = MouGetSwingHeader();
  MouPathBlock& path = MouGetPathBlock();
  if (gSwingCtl.mode == 0 && header.version > 512) {
    const f64 top = std::max<f64>(path.topIndex, 1);
    gSwingCtl.overswingSine = path.overswingIndex > 0 ? std::sin(path.overswingIndex * 1.57079635 / top) : 1;
  } else if (Live()) {
    header.version = kMouVersion;
    path.overswingIndex = 0;
    path.followAmplitude = 0;
    path.followStartIndex = 0;
  }
  const i16 shownFrame = gSwingCtl.frame;
  const SwingCtlState keep = gSwingCtl;
  gSwingCtl = SwingCtlState{};
  gSwingCtl.mode = keep.mode;
  gSwingCtl.flag = keep.flag;
  gSwingCtl.link = keep.link;
  gSwingCtl.linkGiven = keep.linkGiven;
  gSwingCtl.secondsPerSample = keep.secondsPerSample;
  gSwingCtl.period = keep.period;
  gSwingCtl.mouseScale = keep.mouseScale;
  gSwingCtl.timer = keep.timer;
  gSwingCtl.histories = keep.histories;
  gSwingCtl.tipCounters = keep.tipCounters;
  gSwingCtl.calibText = keep.calibText;
  gSwingCtl.overswingSine = keep.overswingSine;
  gSwingCtl.lastService = keep.lastService;
  gSwingCtl.serviced = keep.serviced;
  gSwingCtl.servicedSet = keep.servicedSet;
  gSwingCtl.windTextTimer = keep.windTextTimer;
  gSwingCtl.flagDelay = keep.flagDelay;
  gSwingCtl.button = keep.button;
  gSwingCtl.rawButtons = keep.rawButtons;
  gSwingCtl.lastReported = keep.lastReported;
  gSwingCtl.holedAtAddress = keep.holedAtAddress;
  gSwingCtl.captureOver = keep.captureOver;
  gSwingCtl.captureHeld = keep.captureHeld;
  // What outlives one swing: the start check, the tips, the impact, the planned replays.
  gSwingCtl.check = keep.check;
  gSwingCtl.lastTip = keep.lastTip;
  gSwingCtl.impactValues = keep.impactValues;
  gSwingCtl.addressPause = keep.addressPause;
  gSwingCtl.plannedNext = keep.plannedNext;
  gSwingCtl.planned = keep.planned;
  MouSetSampleIndex(0);
  gSwingCtl.sampleCount = 0;
  BflSetFlightActive(0);
  if (gSwingCtl.addressPause) WinWaitMilliseconds(120);
  SndStopAllEffects();
  if (shownFrame != 0) {
    PaintGolfer(0);
    GamRedrawScene(0);
  }
  if ((GamScreens().fbBarMode() & 4) != 0) GamScreens().resetFbBarMarks();
}

namespace {

// A replayed swing's samples come one a sampling period of the real clock, so that a person sees
// the golfer swing at his own speed; the path, the timers and the launch go by the sample's index
// and its period whatever the real clock did, so the quick pace (a tenth of the wait) replays the
// same swing.
u32 ReplayPeriod() { return SysQuickPace() ? std::max<u32>(gSwingCtl.period / 10, 1) : gSwingCtl.period; }

// The replay's samples due now and not yet read.
u32 ReplaySamplesDue() { return (SysGetTicks32() - gSwingCtl.timer) / ReplayPeriod(); }

}  // namespace

i16 MouReadSwingSample(i16 out[3]) {
  const MouSwingHeader& header = MouGetSwingHeader();
  u16 n = MouGetSampleIndex();
  if (!Live()) {
    if (InpTimerPeriods(&gSwingCtl.timer, static_cast<i32>(ReplayPeriod())) == 0) return 0;
    i16 v = 1;
    if (header.version <= 512) v = MouGetSamples()[std::min<u16>(n, kMouMaxSamples - 1)];
    out[0] = v;
    out[1] = 0;
    out[2] = n < header.releaseCount ? 1 : 0;
    gSwingCtl.lastSlope = 0;
    MouSetSampleIndex(std::min<u16>(static_cast<u16>(n + 1), kMouMaxSamples - 1));
    gSwingCtl.lastService += gSwingCtl.period;
    return 1;
  }
  i16 raw[3] = {0, 0, 0};
  if (InpReadMouseBuffer(raw) == 0) return 0;
  gSwingCtl.lastService = InpGetSampleTime();
  i16 dx = raw[0], dy = raw[1];
  if (PlrGetDetail(kPlrDetailNormaliseSwing, 0) == 1) InpNormaliseSwingDelta(&dx, &dy);
  // Detail 7 turns the mouse's direction round: the back swing is a push to the right.
  if (PlrGetDetail(kPlrDetailBackSwingRight, 0) != 0) dx = static_cast<i16>(-dx);
  const bool swap = PlrGetDetail(kPlrDetailButtonSwitch, 0) == 0;
  const u16 buttons = static_cast<u16>(raw[2]);
  gSwingCtl.rawButtons = buttons;
  const u16 button = swap ? (buttons >> 1) & 1 : buttons & 1;
  const u16 cancel = swap ? buttons & 1 : (buttons >> 1) & 1;
  if (cancel != 0) gSwingCtl.cancelPressed = true;
  if (const u16 tip = MouCheckSwingStart(dx, dy, button); tip != 0) gSwingCtl.pendingTip = tip;
  const f64 s = gSwingCtl.mouseScale;
  f64 v = std::min(std::sqrt(static_cast<f64>(dx) * dx + static_cast<f64>(dy) * dy) * s, 256.0);
  if (dx < 0) v = -v;
  const i16 dyScaled = static_cast<i16>(std::clamp(dy * s, -256.0, 256.0));
  gSwingCtl.lastSlope = dx != 0 ? static_cast<f64>(dy) / dx : 0.0;
  out[0] = static_cast<i16>(v);
  out[1] = dyScaled;
  out[2] = static_cast<i16>(button);
  // The swing's speed is formed from the game's own samples; the simulation keeps its copy for
  // the shot's record only.
  gSwingCtl.samples[std::min<u16>(n, kMouMaxSamples - 1)] = out[0];
  n = MouRecordSample(out[0]);
  gSwingCtl.sampleCount = n;
  if (n >= kMouMaxSamples) MouResetSwing();
  return 1;
}

void MouServiceSwingTimers() {
  if (gSwingCtl.done) return;
  const ProgramTicks now = gSwingCtl.lastService;
  // The timers start with the swing's first sample; a long gap (the device was still) is not
  // made up period by period.
  if (!gSwingCtl.servicedSet || gSwingCtl.serviced > now || now - gSwingCtl.serviced > 40ull * kInpSamplePeriod) {
    gSwingCtl.servicedSet = true;
    gSwingCtl.serviced = now;
  }
  while (now - gSwingCtl.serviced >= kInpSamplePeriod) {
    gSwingCtl.serviced += kInpSamplePeriod;
    i32 wind[3];
    WndUpdateGusts(wind, 0);
    if (gSwingCtl.windTextTimer == 0 || --gSwingCtl.windTextTimer == 0) gSwingCtl.windTextTimer = 40;
    if (WindowExists(kFlagWindow)) {
      if (gSwingCtl.flagDelay == 0) gSwingCtl.flagDelay = FlgGetWaveDelay();
      if (gSwingCtl.flagDelay > 0 && --gSwingCtl.flagDelay == 0) {
        FlgScaleToView();
        WinRepaintWindow(WinGetWinHandleFromWindowID(kFlagWindow));
      }
    }
  }
}

void MouSetSwingFlag(u16 flag) {
  gSwingCtl.flag = flag;
  if (flag == 0) {
    InpEndSwingSampling();
    PtrFlushMouse();
  }
}
void MouAbandonSwing() { gSwingCtl.cancelPressed = true; }

u16 MouGetSwingFlag() { return gSwingCtl.flag; }

u16 MouGetSwingFrame() { return static_cast<u16>(std::max<i16>(gSwingCtl.frame, 0) >> 5); }
u16 MouIsFollowThroughOver() {
  return gSwingCtl.done && (gSwingCtl.followComplete || (gSwingCtl.timerStarted && gSwingCtl.lastService >= gSwingCtl.deadline)) ? 1 : 0;
}
u16 MouWasSweptWithoutButton() { return gSwingCtl.captureThrough && (gSwingCtl.phase & 2) == 0 ? 1 : 0; }
const MouImpactValues& MouGetImpactValues() { return gSwingCtl.impactValues; }

void MouUseLinkage(const AnimSwingLinkage& linkage) {
  gSwingCtl.link = DecodeLinkage(linkage);
  gSwingCtl.linkGiven = true;
}

void MouSetAddressPauseForTests(u16 on) { gSwingCtl.addressPause = on != 0; }
void MouReplayPlannedShot() { gSwingCtl.plannedNext = true; }
u16 MouIsPlannedShotWaiting() { return gSwingCtl.plannedNext ? 1 : 0; }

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

u16 MouGetLastSwingFault() { return MouGetSwingFault(gSwingCtl.faultA, gSwingCtl.faultB); }

u16 MouCalibrationPrompt(MouTipCounters& c, const MouTipSwing& s) {
  ++c.swings;
  c.sinceFairlyLong = s.fairlyLong ? 0 : static_cast<u16>(c.sinceFairlyLong + 1);
  c.sinceLong = s.longSwing ? 0 : static_cast<u16>(c.sinceLong + 1);
  if (s.unstruck) ++c.unstruck;
  if (c.swings % 10 == 0) return 5;
  if (c.sinceFairlyLong >= 5 || c.sinceLong >= 10) {
    // Told once: the counts start again, so a player still swinging short hears it again
    // after as many swings, not at every one.
    c.sinceFairlyLong = 0;
    c.sinceLong = 0;
    return 6;
  }
  if (!s.unstruck) return 0;
  if (s.fairlyLong && c.unstruck % 3 == 0 && c.swings < 11 && c.unstruck < 11) return 7;
  if (c.unstruck >= c.threshold) {
    c.threshold = static_cast<u16>(c.threshold + 3);
    return s.releases > 3 ? 9 : 8;
  }
  return 0;
}

u16 MouGiveSwingTip(u16 force) {
  if (!gSwingCtl.recording || !gSwingCtl.analysed) return 0;
  if (gSwingCtl.pendingTip != 0 && force == 0) return 0;
  for (u64& h : gSwingCtl.histories) h <<= 1;
  gSwingCtl.analysed = false;
  if (!TipsOn()) return 0;
  // A swing "struck nothing" only where the button is the player's to hold (a lesson that
  // plays real shots): the other lessons take the swing with the button left to them.
  MouTipSwing swing;
  swing.fairlyLong = gSwingCtl.fairlyLong;
  swing.longSwing = gSwingCtl.longSwing;
  swing.unstruck = (gSwingCtl.phase & 2) == 0 && gSwingCtl.mode != 0 && LesGetLessonKind() == 3;
  swing.releases = gSwingCtl.check.releases;
  const u16 prompt = MouCalibrationPrompt(gSwingCtl.tipCounters, swing);
  if (prompt != 0) {
    if (prompt == 5) {
      const SetupMouseRange* range = SetupGetMouseRange();
      const int x = range != nullptr ? static_cast<i16>(range->maxX) - static_cast<i16>(range->minX) : 0;
      const int y = range != nullptr ? static_cast<i16>(range->maxY) - static_cast<i16>(range->minY) : 0;
      std::snprintf(gSwingCtl.calibText.data(), gSwingCtl.calibText.size(), "CalibX=%d, CalibY=%d", x, y);
    }
    MouShowSwingTip(prompt);
    return prompt;
  }
  const i32 a = gSwingCtl.faultA, b = gSwingCtl.faultB;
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
      gSwingCtl.releasedBeforeTop || gSwingCtl.fastCount > 8 || (gSwingCtl.maxV > 204 && 3 * gSwingCtl.impactSpeed < 2 * gSwingCtl.maxV),
      gSwingCtl.backOverrun > 500,                     // 17
      gSwingCtl.followOverrun > 1000,                  // 18
      gSwingCtl.fairlyLong && gSwingCtl.check.releases > 2,    // 19: a long swing with the button let go often
      // 20: the club stopped short: its largest P past the ball under half the top's amplitude.
      gSwingCtl.topSet && gSwingCtl.largestP < gSwingCtl.topAmplitude / 2,
  };
  static constexpr u16 kOrder[11] = {12, 10, 13, 11, 14, 15, 16, 17, 18, 19, 20};
  u16 best = 0, bestLevel = 0;
  for (const u16 tip : kOrder) {
    if ((tip == 10 && best == 12) || (tip == 11 && best == 13)) continue;
    if (!candidates[tip - 10]) continue;
    u64& h = gSwingCtl.histories[tip - 10];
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
  gSwingCtl.lastTip = code;
  GamScreens().swingProblem(code);
}

u16 MouGetLastSwingTip() { return gSwingCtl.lastTip; }

void MouBeginSwingChecks() {
  gSwingCtl.check = StartCheck{};
  gSwingCtl.lastTip = 0;
}

const char* MouGetCalibrationText() { return gSwingCtl.calibText.data(); }

u16 MouCheckSwingStart(i16 dx, i16 dy, u16 button) {
  // Stillness after a recorded swing is when its tip is due; a tip given ends the check.
  if (dx == 0 && dy == 0) {
    if (++gSwingCtl.check.still == 40 && MouGiveSwingTip(0) != 0) return 0;
  } else {
    gSwingCtl.check.still = 0;
  }
  const bool pressed = button != 0 && gSwingCtl.check.button == 0;
  const bool released = button == 0 && gSwingCtl.check.button != 0;
  gSwingCtl.check.button = button;
  if (pressed) ++gSwingCtl.check.presses;
  if (released) {
    ++gSwingCtl.check.releases;
    if (gSwingCtl.backStarted && (gSwingCtl.phase & 1) == 0) gSwingCtl.releasedBeforeTop = true;
  }
  if (!TipsOn()) return 0;
  if (pressed && gSwingCtl.check.presses == 4) return 1;
  if ((gSwingCtl.phase & 1) == 0 && !gSwingCtl.directionChecked) {
    gSwingCtl.startSumX += dx;
    gSwingCtl.startSumY += dy;
    const f64 length = std::hypot(static_cast<f64>(gSwingCtl.startSumX), static_cast<f64>(gSwingCtl.startSumY));
    if (length >= 1200) {
      // A back swing pulls the mouse toward the player (dx below 0): the angle from that line.
      gSwingCtl.directionChecked = true;
      const f64 angle = std::atan2(static_cast<f64>(gSwingCtl.startSumY), -static_cast<f64>(gSwingCtl.startSumX));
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
  f64 p = gSwingCtl.release;
  if (!gSwingCtl.releaseFixed) {
    if (su.in.skillLevel == 0) p = su.timingLimit;
    else p = putter ? 0.0 : MouGetPathBlock().releaseTiming / 32768.0;
  }
  if (p < 0) p = (std::sin((p - 0.5) * kPi) + 1) * (-Param("EarliestTiming") / 100.0) / 2;
  const f64 m = gSwingCtl.slopeSum / gSwingCtl.slopeCount;
  const f64 mHalf = gSwingCtl.halfSum / gSwingCtl.halfCount;
  const f64 fadeRaw = std::abs(m) * m / 50;
  const f64 fs = putter ? 1.0 : std::max(1.0, 5000.0 / (1000.0 - gSwingCtl.top));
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
  MouImpactValues& iv = gSwingCtl.impactValues;
  iv.speed = std::min(gSwingCtl.v, 1.25);
  iv.slice = Param(sliceName) * sliceRaw * kSliceSkill[level];
  iv.fade = Param(fadeName) * fadeRaw;
  iv.direction = 0;  // the swing gives no direction of its own: stance and slope do
  iv.timing = p;
  iv.ratio = gSwingCtl.ratio;
  iv.meanSlope = m;
  iv.halfSlope = mHalf;
  gSwingCtl.faultA = static_cast<i16>(std::clamp(iv.slice * 100, -32768.0, 32767.0));
  gSwingCtl.faultB = static_cast<i16>(std::clamp(iv.fade * 100, -32768.0, 32767.0));
  // Analysed for the tips once its launch values are formed, with tips on; a launch that turns
  // out a duffed shot takes the mark back (Impact). Lesson steps that take the swing without
  // launching the ball still have their swings analysed.
  gSwingCtl.analysed = TipsOn();
  (void)header;
}

void Impact() {
  FormLaunchValues();
  const MouImpactValues& iv = gSwingCtl.impactValues;
  MouSwingHeader& header = MouGetSwingHeader();
  MouGetShotSetup().pathRatio = iv.ratio;
  if ((gSwingCtl.phase & 2) != 0 && gSwingCtl.mode != 2) {
    // The speed the launch kept: a computer golfer's was kept as his shot was planned.
    f64 kept = 0;
    if (gSwingCtl.mode == 0) {
      if (gSwingCtl.planned) AIPlayCalculatedShot();
      else BflRewindFlight();
      kept = MouGetShotSetup().keptSpeed;
    } else if (gSwingCtl.mode == 1) {
      MouSetPositionTwoBack(gSwingCtl.history[1]);
      kept = MouLaunchLiveSwing(iv.speed, iv.slice, iv.fade, iv.direction, iv.timing);
    } else {
      MouSetPositionTwoBack(gSwingCtl.history[1]);
      kept = MouLaunchSwing(header.swingSpeed, header.slice, header.fade, header.direction, iv.timing);
    }
    // A duffed shot's launch says nothing of the swing: it is not analysed for the tips.
    if (gSwingCtl.mode != 0 && MouWasLastSwingDuffed() != 0) gSwingCtl.analysed = false;
    gSwingCtl.launched = true;
    BflSetFlightActive(1);
    MouFinishLaunch(kept, iv.timing);
    if (WindowExists(kWindIndicator)) WinSendMessageToWindowID(kWindIndicator, kWmHide, 0, 0);
  }
}

// The release of a human's swing fixes p; a late release in the rough drags the club.
void HumanRelease() {
  const MouShotSetup& su = MouGetShotSetup();
  MouSwingHeader& header = MouGetSwingHeader();
  const f64 r = static_cast<i32>(gSwingCtl.history[1]) / 4000.0;
  if (!gSwingCtl.releaseFixed) {
    const bool beginner = su.in.skillLevel == 0;
    if (beginner && r >= su.timingLimit) {
      gSwingCtl.release = su.timingLimit;
      gSwingCtl.releaseFixed = true;
    } else if (!beginner || r < su.timingLimit) {
      if (gSwingCtl.done) ++gSwingCtl.releasedPasses;
      if (gSwingCtl.released || r > 0.5 || (gSwingCtl.done && gSwingCtl.releasedPasses > 5)) {
        f64 p = r;
        const f64 floor = beginner ? -0.4 : -0.5;
        if (p < floor) p = floor;
        if (beginner && p >= su.timingLimit) p = su.timingLimit;
        if (gSwingCtl.mode == 0 && header.version > 512) p = MouGetPathBlock().releaseTiming / 32768.0;
        gSwingCtl.release = p;
        gSwingCtl.releaseFixed = true;
      }
    }
    if (gSwingCtl.releaseFixed && gSwingCtl.mode != 0) {
      MouGetPathBlock().releaseTiming = static_cast<i16>(std::clamp(gSwingCtl.release * 32768, -32768.0, 32767.0));
    }
  }
  // Rough drag: a late swing through heavy grass slows the ball once it is struck.
  if (su.in.club != kPutter && gSwingCtl.done && gSwingCtl.launched) {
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
  if (gSwingCtl.mode == 1) {
    gSwingCtl.recording = true;
    MouSetSampleIndex(0);
    gSwingCtl.sampleCount = 0;
    header.startAngle = static_cast<f32>(gSwingCtl.angle);
    header.samplePeriod = gSwingCtl.period;
    header.startPosition = static_cast<f32>(gSwingCtl.p);
    header.seed = static_cast<u16>(os::Rand());
    header.releaseCount = kMouMaxSamples;
    header.mouseScale = static_cast<f32>(gSwingCtl.mouseScale);
    UtlSeedRandom(header.seed);
    WndState wind;
    WndGetState(&wind);
    header.wind = WndStateToWords(wind);
  } else {
    ++gSwingCtl.stillCounter;
  }
  gSwingCtl.backStarted = true;
}

void OneSample(i16 v, i16 dy, u16 button) {
  gSwingCtl.history[2] = gSwingCtl.history[1];
  gSwingCtl.history[1] = gSwingCtl.history[0];
  gSwingCtl.history[0] = static_cast<i16>(std::lround(gSwingCtl.p));
  gSwingCtl.sumV += v;
  MouServiceSwingTimers();

  // The swing button.
  if (gSwingCtl.done && gSwingCtl.button == 0 && Param("DrivingRange") == 0) button = 0;
  if (button == 0) gSwingCtl.captureHeld = false;
  if (button != 0 && gSwingCtl.button == 0 && gSwingCtl.mode != 0) {
    if (LesIsLessonActive() == 0) {
      MouResetSwing();
    } else {
      // In a lesson the click belongs to the lesson: a captured movement is commented on, a
      // demonstration ignores it, the player's own swing starts again.
      const u8 kind = LesGetLessonKind();
      if (kind == 2) {
        if (!gSwingCtl.captureHeld && gSwingCtl.backStarted) {
          // The press after a back swing is one the step's text asks for: that swing is
          // commented on and over, and the panel comes back for the next, rather than the
          // capture running on with the pointer hidden until it fills.
          GamScreens().afterSwingFeedback();
          GamScreens().resetSwingCapture();
          gSwingCtl.captureOver = true;
        } else if (!gSwingCtl.captureHeld) {
          // The press that starts the player's swing: what he moved before it is commented on,
          // but its words type on while he swings. Waited for here (a second at least), they
          // held the hand's reports back while the swing was made: the reports came after it
          // as one burst, and full screen the swing was lost.
          GamScreens().giveSwingFeedback();
          GamScreens().resetSwingCapture();
        }
        gSwingCtl.captureHeld = true;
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
  if (button == 0 && gSwingCtl.button != 0) {
    gSwingCtl.released = true;
    if (gSwingCtl.mode == 1) MouGetSwingHeader().releaseCount = MouGetSampleIndex();
  }
  gSwingCtl.button = button;

  if (LesIsLessonActive() != 0) {
    // The lesson panel's markers follow the swing; the player's own movements are recorded.
    const u8 kind = LesGetLessonKind();
    if (kind == 2 || kind == 3) GamScreens().captureSample(v);
    const f32 speed = static_cast<f32>(v) / 256.0f;
    if ((gSwingCtl.phase & 1) == 0 && kind != 2) {
      GamScreens().trackBackSwing(0, speed);
    } else {
      GamScreens().trackDownSwing(0, speed);
      GamScreens().setSwingSide(1, v, dy);
    }
  }

  if (std::abs(v) > 30) {
    gSwingCtl.slopeSum += static_cast<f32>(gSwingCtl.lastSlope);
    ++gSwingCtl.slopeCount;
  }

  // Stillness returns to address: 1 s at address, 8 s at the top, 3 s in the follow-through.
  if (v == 0 && dy == 0 && !gSwingCtl.done) {
    ++gSwingCtl.idle;
    const f64 unit = std::abs(gSwingCtl.frame - gSwingCtl.link.top) <= 480 ? 2.0 : (gSwingCtl.frame <= gSwingCtl.link.impact ? 0.25 : 0.75);
    u32 limit = static_cast<u32>(unit / gSwingCtl.secondsPerSample);
    if ((gSwingCtl.phase & 2) != 0) limit *= 2;
    if (gSwingCtl.idle > 4 * limit) MouResetSwing();
  } else {
    gSwingCtl.idle = 0;
  }

  if (gSwingCtl.fast) {
    ++gSwingCtl.fastCount;
    if (v < 25) {
      if (gSwingCtl.slowCount > 10) gSwingCtl.fast = false;
      ++gSwingCtl.slowCount;
    } else {
      gSwingCtl.slowCount = 0;
    }
  }

  if ((gSwingCtl.phase & 1) == 0) {
    gSwingCtl.frame = MouAdvanceClubPath(v, 0);
    if (!gSwingCtl.backStarted && gSwingCtl.p < -200) StartRecording();
    bool begin = false;
    if (gSwingCtl.mode == 0 && MouGetSwingHeader().version > 512) {
      begin = MouGetSampleIndex() >= MouGetPathBlock().topIndex && MouGetPathBlock().topIndex > 0;
    } else if (gSwingCtl.backStarted) {
      begin = (v > 24 && gSwingCtl.stillCounter != 0) || gSwingCtl.p > 0.8 * gSwingCtl.top;
    }
    if (begin) {
      gSwingCtl.phase |= 1;
      if (gSwingCtl.button != 0 || gSwingCtl.mode == 0) gSwingCtl.phase |= 2;
    } else if (gSwingCtl.frame < 480 || std::abs(v) > 24) {
      gSwingCtl.stillCounter = 0;
    } else {
      ++gSwingCtl.stillCounter;
    }
  } else {
    if (!gSwingCtl.whooshed && gSwingCtl.p > gSwingCtl.top / 4.0) {
      gSwingCtl.whooshed = true;
      PlayWhoosh();
    }
    if (!gSwingCtl.halfSeen && gSwingCtl.p > gSwingCtl.top / 2.0) {
      gSwingCtl.halfSeen = true;
      gSwingCtl.halfSum = gSwingCtl.slopeSum;
      gSwingCtl.halfCount = gSwingCtl.slopeCount;
    }
    i16 fed = v;
    if (v > 0) {
      const i16 accel = static_cast<i16>(std::min<i32>(v - gSwingCtl.prevV, 128));
      gSwingCtl.maxAccel = std::max(gSwingCtl.maxAccel, accel);
      if (v > 102) {
        gSwingCtl.fast = true;
        gSwingCtl.slowCount = 0;
      }
      gSwingCtl.maxV = std::max(gSwingCtl.maxV, v);
    } else if (v == 0) {
      fed = static_cast<i16>(std::max(gSwingCtl.prevV - gSwingCtl.maxAccel / 3, 0));
    } else if (gSwingCtl.fast) {
      fed = static_cast<i16>(std::min<f64>(gSwingCtl.prevV + gSwingCtl.maxAccel / 2, 50 * gSwingCtl.v));
    }
    gSwingCtl.frame = MouAdvanceClubPath(fed, 1);
    if ((PlrIsAI() != 0 && PlrGetCurrentPlayer() < 64) || (gSwingCtl.planned && PlrIsAI() == 0)) {
      BflSetFlightActive(1);
      gSwingCtl.launched = true;
    } else {
      HumanRelease();
    }
    gSwingCtl.largestP = std::max(gSwingCtl.largestP, gSwingCtl.p);
    if (gSwingCtl.p >= 0 && !gSwingCtl.impact) {
      gSwingCtl.impact = true;
      gSwingCtl.impactSpeed = fed;
      Impact();
    }
    const bool lessonSwing = LesIsLessonActive() != 0 && (LesGetLessonKind() == 2 || LesGetLessonKind() == 3);
    const bool trialSwing = LesIsLessonActive() == 0 && gSwingCtl.mode == 2;
    if (gSwingCtl.p >= 0 && (gSwingCtl.phase & 2) == 0 && !gSwingCtl.captureThrough && (lessonSwing || trialSwing)) {
      // A sweep through the ball without the button, as the lesson's talk shows the swing, is a
      // swing too: commented on once the golfer has followed through. In the player's own
      // step, and in the trial, it strikes nothing, and the swing ends there rather than wait,
      // pointer hidden and the buttons away, for a second swing the player does not know he owes.
      gSwingCtl.captureThrough = true;
      gSwingCtl.captureDeadline = gSwingCtl.lastService + kFollowThroughTicks;
    }
    if (gSwingCtl.p >= 0 && (gSwingCtl.phase & 2) != 0 && !gSwingCtl.timerStarted) {
      gSwingCtl.timerStarted = true;
      if (gSwingCtl.mode != 2) gSwingCtl.done = true;
      gSwingCtl.deadline = gSwingCtl.lastService + kFollowThroughTicks;
    }
    v = fed;
  }
  gSwingCtl.prevV = v;
}

// Esc while the swing may still be abandoned.
bool CheckEscapeKey() {
  if (KeyIsKeyReady() == 0) return false;
  const u8 code = KeyWaitForKey();
  return code == in::kDikEscape && !gSwingCtl.done && PlrIsComputerDriven() == 0;
}

}  // namespace

u16 MouSwingInputLoop() {
  i16 sample[3];
  // A replay's pass reads the samples that were due as it began; those that come due while it
  // reads wait for the next pass. A sample's work (the club path, the lesson panel's markers) can
  // take longer than its period on a busy machine, most of all at the quick pace: read until none
  // was due, the replay fell further behind with each sample and the pass did not end, so the
  // swing's ending tests between passes were never reached. A lesson's putting demonstration read
  // thousands of samples past its follow-through, for up to a minute, before its ball flew.
  u32 due = Live() ? ~0u : ReplaySamplesDue();
  for (; due > 0 && MouReadSwingSample(sample) != 0; --due) {
    OneSample(sample[0], sample[1], static_cast<u16>(sample[2]));
  }
  if (gSwingCtl.pendingTip != 0) {
    MouShowSwingTip(gSwingCtl.pendingTip);
    gSwingCtl.pendingTip = 0;
    if (LesIsLessonActive() == 0) {
      MouResetSwing();
    } else if (LesGetLessonKind() == 3) {
      GamScreens().resetSwingCapture();
    }
  }
  const i16 shown = static_cast<i16>(std::max<i16>(gSwingCtl.frame, 0) >> 5);
  const u16 changed = shown != gSwingCtl.lastReported ? 1 : 0;
  gSwingCtl.lastReported = shown;
  return changed;
}

u16 MouCheckEscape(u16* result) {
  if (!CheckEscapeKey()) return 0;
  gSwingCtl.escape = true;
  *result = kMouSwingCancelled;
  return 1;
}

i16 MouControlSwing(const WorldPos* ballPosition, u16 mode) {
  BflSetBallStart(ballPosition);
  gSwingCtl.done = false;
  gSwingCtl.followComplete = false;
  gSwingCtl.escape = false;
  gSwingCtl.cancelPressed = false;
  gSwingCtl.captureOver = false;
  gSwingCtl.captureHeld = false;
  // A swing's button starts up: the swing before it may have left its own held (a lesson's
  // demonstration replays its button down to the end), and a live swing pressed at once after it
  // then saw no press: the lesson never took the press as the start of the player's swing, and
  // the swing flew as a shot with no comment.
  gSwingCtl.button = 0;
  MouBeginSwingChecks();
  MouSetSwingFlag(1);

  // A planned shot waiting (the test build's script verbs) is played as the replay of its swing
  // whatever swing the address asked for: a lesson hole's address asks for a live one, and the
  // plan would wait there for a hand that never comes.
  if (gSwingCtl.plannedNext && mode == 1) mode = 0;
  gSwingCtl.period = InpSwingSamplePeriod();
  gSwingCtl.mode = mode;
  gSwingCtl.planned = mode == 0 && (PlrIsAI() != 0 || gSwingCtl.plannedNext);
  gSwingCtl.plannedNext = false;

  // The linkage of the golfer's swing, which must match its animation.
  const u32 swing = AnimGetLoadedSwing();
  if (swing < AnimGetSwingCount()) {
    AnimSwingLinkage bytes{};
    AnimGetSwingLinkage(&bytes, static_cast<u8>(swing));
    gSwingCtl.link = DecodeLinkage(bytes);
    const u16 frames = AnimGetFrameCount();
    const i32 expected = (gSwingCtl.link.end >> 5) + 1;
    if (frames != 0 && frames != expected) {
      ErrFatalMessage("Swing #%-2d has %d frames, but MOUSE.C assumes there are %d.", static_cast<int>(swing),
                      static_cast<int>(frames), expected);
    }
  } else if (!gSwingCtl.linkGiven) {
    ErrFatalMessage("No swing animation is loaded for the swing");
  }

  const f64 bearing = CamScreenXToBearing(ballPosition, GamGetAimScreenX(), 0);
  MouHoldBallPosition(ballPosition);
  MouSetupShot(bearing);

  // A short club needs less hand movement for the same path.
  u16 range = PlrGetDetail(kPlrDetailMouseRange, 0);
  if (range == 0) range = 793;
  gSwingCtl.mouseScale = std::exp(std::log(2000.0 / range) * (0.5 * MouGetShotSetup().clubFactor + 0.5));

  MouResetSwing();
  InpStartTimer(&gSwingCtl.timer);
  if (WindowExists(kFlagWindow)) {
    FlgScaleToView();
    WinRepaintWindow(WinGetWinHandleFromWindowID(kFlagWindow));
  }
  i32 wind[3];
  WndUpdateGusts(wind, 1, SysGetTicks32());
  InpStartTimer(&gSwingCtl.timer);

  MouSwingHeader& header = MouGetSwingHeader();
  if (mode == 0) {
    gSwingCtl.angle = header.startAngle;
    gSwingCtl.p = header.startPosition;
    // A recorded period beyond a second is no swing's (a live one keeps 25 ms at most); bounded,
    // a damaged record or a faulty peer's cannot hold the replay on one sample for ever.
    gSwingCtl.period = std::clamp<u32>(header.samplePeriod, 1, kMaxReplayPeriod);
    if (!gSwingCtl.planned) {
      WndSetState(WndStateFromWords(header.wind));
    }
    UtlSeedRandom(header.seed);
    gSwingCtl.holedAtAddress = header.holedAtAddress != 0;
    gSwingCtl.recording = true;
  } else if (LesIsLessonActive() == 0) {
    if (InpFlushMouseMovement() == 41) return kMouSwingCancelled;
  }
  InpStartSwingSampling();
  gSwingCtl.lastService = 0;
  gSwingCtl.servicedSet = false;
  gSwingCtl.secondsPerSample = gSwingCtl.period / kClockRate;
  GamRedrawScene(1);
  // The whole-program roads' cue: the swing has begun to take its samples (a live swing waits
  // for the player's mouse from here).
  in::RaiseScriptCue("swing");
#ifdef TEEMARK_TEST_BUILD
  // The same moment for the roads through real input, which have no cues.
  std::printf("swing: sampling\n");
  std::fflush(stdout);
#endif

  for (;;) {
    WinProcessInput(kWinSkipPointer | kWinSkipKeyboard);
    const u16 changed = MouSwingInputLoop();
    if (LesIsLessonActive() != 0) {
      const u8 kind = LesGetLessonKind();
      // A demonstration ends with its follow-through unless its ball was launched: that goes on
      // to its flight by the ending tests below, as it does when each sample has a pass of its
      // own. On a busy machine the replay's samples come due together, impact and the
      // follow-through's end fell in one pass, and the demonstration's drive was never shown.
      if (kind == 0 && gSwingCtl.followComplete && !(gSwingCtl.launched && gSwingCtl.done)) return kMouSwingOver;
      // The step's words type on while the player swings (no press waits for them).
      if (kind == 0 || kind == 1 || kind == 2) GamScreens().stepLessonText();
      if (kind == 2 && GamScreens().finishPendingText() != 0) return kMouSwingOver;
      if (kind == 2 && gSwingCtl.captureThrough && gSwingCtl.lastService >= gSwingCtl.captureDeadline) {
        GamScreens().afterSwingFeedback();
        GamScreens().resetSwingCapture();
        return kMouSwingOver;
      }
      if (kind == 2 && gSwingCtl.captureOver) return kMouSwingOver;
      if (kind == 3) GamScreens().stepLessonText();
      if (kind == 3 && gSwingCtl.captureThrough && !gSwingCtl.launched &&
          gSwingCtl.lastService >= gSwingCtl.captureDeadline) {
        GamScreens().sweptWithoutButton();
        return kMouSwingCancelled;
      }
    }
    if (changed != 0) {
      PaintGolfer(gSwingCtl.frame);
      GamRedrawScene(0);
    } else {
      os::Sleep(1);
    }

    if (gSwingCtl.mode == 2 && gSwingCtl.timerStarted && gSwingCtl.lastService >= gSwingCtl.deadline) return kMouSwingCaptured;
    if (gSwingCtl.mode == 2 && LesIsLessonActive() == 0 && gSwingCtl.captureThrough && !gSwingCtl.timerStarted &&
        gSwingCtl.lastService >= gSwingCtl.captureDeadline) {
      return kMouSwingCancelled;
    }
    if (gSwingCtl.done && BflHasStepsToShow() == 0) return kMouSwingOver;
    if (gSwingCtl.cancelPressed) {
      gSwingCtl.cancelPressed = false;
      if (!gSwingCtl.done && (gSwingCtl.frame >> 5) == 0) {
        MouGiveSwingTip(0);
        return kMouSwingCancelled;
      }
    }
    if (gSwingCtl.escape || CheckEscapeKey()) {
      gSwingCtl.escape = false;
      MouGiveSwingTip(0);
      return kMouSwingCancelled;
    }
    if (gSwingCtl.holedAtAddress) {
      gSwingCtl.holedAtAddress = false;
      BflSetLie(static_cast<LieWord>((BflGetLie() & 0x8000) | (13 << 8) | 1));
      WorldPos pin;
      CrsGetPinPos(&pin);
      BflSetBallPosition(&pin);
      CmntShotFinished();
      return kMouSwingHoled;
    }
    if (gSwingCtl.launched && gSwingCtl.done) {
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
  o.timing = gSwingCtl.impactValues.timing;
  o.samples = MouGetSampleIndex();
  if (outcome != nullptr) *outcome = o;
  return result;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kSwingCtlReset(kStateLayerPlay, [] { gSwingCtl = SwingCtlState{}; });

// The commentary's speech slows while a swing runs (sound/soundservices.h).
const SoundServicesFiller kSwingctlFillsSoundServices([](SoundServices& s) { s.swingFlag = MouGetSwingFlag; });
