/*
 * Plays one shot with commentary, driven by messages to a single play window. The step message
 * carries the step to run: the opening function posts the pre-shot step, the after-shot message
 * for event 0 launches the ball and starts the flying step, and that step reposts itself until the
 * flight is shown and the result step takes over. Phrases reach the screen through an observer,
 * which adds each to the list of lines that the window paints. The window must exist before the
 * first step is posted, since the steps post to its stored handle.
 */
#include "testscreens/commentaryscreen.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/errors.h"
#include "course/course.h"
#include "display/draw.h"
#include "display/font.h"
#include "platform/audio.h"
#include "sim/ballflight.h"
#include "play/player.h"
#include "sound/commentary.h"
#include "sound/stream.h"
#include "testscreens/photoscreen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winclassids.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kPlayClass = kWcTest504;
constexpr WindowMessage kStepMessage = 1100;
constexpr u16 kStepPreShot = 0;
constexpr u16 kStepFly = 1;
constexpr u16 kStepResult = 2;
constexpr u32 kFrameMs = 25;
constexpr u8 kInk = 32;
constexpr u8 kShade = 1;

WinHandle g_play = 0;
u32 g_launchTicks = 0;
std::vector<std::string> g_lines;
const StateReset kCommentaryScreenReset(kStateLayerTestScreens, [] {
  g_play = 0;
  g_launchTicks = 0;
  g_lines.clear();
});

// Clock ticks are divided by 1193 to give milliseconds: 1,193,000 ticks become 1000.
u32 NowMs() { return static_cast<u32>(SysGetTicks() / 1193); }

void Note(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  g_lines.push_back(line);
  if (g_play != 0) WinRepaintWindow(g_play);
}

void ObservePhrase(i16 event, u32 timeMs, const i32* samples, u32 count) {
  // GCC 12 at -O3 reports an overlap inside libstdc++'s string copy here that cannot happen
  // (its bug 105329).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  std::string line = "CMNTPHRASE " + std::to_string(event) + " " + std::to_string(timeMs) + " " +
                     std::to_string(aud::RenderedFrames());
  for (u32 i = 0; i < count; ++i) line += " " + std::to_string(samples[i]);
#pragma GCC diagnostic pop
  Note(line);
}

void LaunchDrive() {
  BflSetGroundTables();
  WorldPos ball{};
  PlrGetBallPosition(&ball);
  WorldPos pin{};
  CrsGetPinPos(&pin);
  // Bearing 0 points towards falling z and grows towards rising x, hence the swapped arguments and
  // the negated z. A pin straight down z gives atan2(0, 100) = 0; one at the same z but 100
  // further along x gives a quarter turn.
  const f64 aim = std::atan2(static_cast<f64>(pin.x - ball.x), -static_cast<f64>(pin.z - ball.z));
  BflSetBallStart(&ball);
  BflLaunchBall(0, 1.0, 0.0, 0.0, aim, 1);
  g_launchTicks = SysGetTicks32();
}

void Step(u16 step) {
  switch (step) {
    case kStepPreShot:
      BflPrepareShot(PlrGetFlightSetup(), 320);
      CmntSayPreShot(kCmntNoLimitMs);
      break;
    case kStepFly: {
      WorldPos ball{}, shadow{};
      // The flight follows elapsed clock time, not a count of messages, so a pass that comes 50 ms
      // late moves the ball 50 ms further instead of slowing it. The two positions are not drawn
      // here.
      BflAdvanceToTime(static_cast<i32>(SysTicksSince32(SysGetTicks32(), g_launchTicks)), &ball, &shadow);
      const u16 more = BflHasStepsToShow();
      // The game flow's pass: the pending flight events get their chance as the ball flies.
      CmntSayPending(10000);
      WinPostDelayedMessage(kFrameMs, g_play, kStepMessage, more != 0 ? kStepFly : kStepResult, 0);
      break;
    }
    case kStepResult:
      // The time left goes below zero once speech has ended, so this also measures silence: at
      // -1500 the sum is 500 and the step waits another frame; at -2000 it is 0 and the result is
      // said.
      if (CmntGetSpeechTimeLeft() + 2000 > 0) {
        WinPostDelayedMessage(kFrameMs, g_play, kStepMessage, kStepResult, 0);
        break;
      }
      CmntSayIfQuiet(4);
      break;
    default:
      break;
  }
}

i16 PlayWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) {
    WinPaintTeePhotograph();
    // The shade needs 24 rows for the heading and 16 for each line, so three lines make it 72
    // high.
    ScrFillRect(0, kShade, 20, 20, 600, static_cast<i16>(24 + 16 * g_lines.size()));
    ScrSetTextColour(kInk);
    ScrDrawTextLine("Commentary test", 30, 24, nullptr);
    for (size_t i = 0; i < g_lines.size(); ++i) {
      ScrDrawTextLine(g_lines[i].c_str(), 30, static_cast<i16>(40 + 16 * i), nullptr);
    }
  }
  if (msg == kWmAfterShot) {
    Note("CMNT528 " + std::to_string(wParam) + " " + std::to_string(NowMs()));
    if (wParam == 0) {
      LaunchDrive();
      WinPostDelayedMessage(kFrameMs, hwnd, kStepMessage, kStepFly, 0);
    }
    return 0;
  }
  if (msg == kStepMessage) {
    Step(wParam);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

ErrorCode TstOpenCommentaryScreen() {
  // A new player on hole 1's back tee, as the game puts him there.
  WinLoadTeePhotograph();
  WinRegisterClass(kPlayClass, 0, &PlayWindowProc);
  if (const ErrorCode error = WinCreateWindow(&g_play, kCommentaryScreenPlayId, kPlayClass, kWsEnabled, 0, 0, 640, 480,
                                              kWinRootHandle, 0);
      error != kErrNone) {
    return error;
  }
  // The commentator is heard alone.
  SndStopStream();
  // The observer is set before the round starts so that phrases said from then on are noted.
  CmntSetPhraseObserver(&ObservePhrase);
  CmntStartRound();
  CmntStartPlayerTurn();
  std::printf("CMNTSTART %u %u\n", static_cast<unsigned>(CmntIsEnabled()), NowMs());
  std::fflush(stdout);
  WinPostDelayedMessage(500, g_play, kStepMessage, kStepPreShot, 0);
  WinRepaintWindow(g_play);
  return kErrNone;
}
