/*
 * Plays one golf shot from the tee, live or from a recorded file, and prints its figures. Open
 * sets up the player, the view and the windows, then posts a delayed command; ScreenProc answers
 * it by running the whole shot before it returns. The live and replay paths differ in where the
 * swing comes from and how the ball reaches its rest, but share FinishShot and PrintShot. gReplay
 * chooses the path, gPlayed limits each opening to one shot, and gStart keeps the strike position
 * for the distance.
 */
#include "testscreens/swingscreen.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "anim/golfer.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "course/camera.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "play/overlay.h"
#include "play/balldraw.h"
#include "sim/ballflight.h"
#include "play/game.h"
#include "sim/groundfx.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "sim/swing.h"
#include "play/swingctl.h"
#include "sim/wind.h"
#include "testscreens/photoscreen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kScreenClass = kWcTest505;
constexpr u16 kGolferClass = kWcGolfer;
constexpr u16 kStartCommand = 78;
constexpr u32 kStartDelayMs = 200;
constexpr const char* kRecordFile = "SWING.REC";

bool gReplay = false;
bool gPlayed = false;

// World coordinates hold 65536 units to the metre, so 98304 gives 1.5.
f64 Metres(Fixed v) { return v / 65536.0; }

// Runs the swing's follow-through on its samples, then the flight to its end.
void FinishShot(i16 result) {
  // With any other result there is no follow-through or flight to run, and only the final redraw
  // below is done.
  if (result == kMouSwingFlying) {
    // Input has to be pumped inside this loop, since the message handler that started the shot has
    // not returned; the quit flag lets the program close in the middle of a swing.
    while (MouIsFollowThroughOver() == 0 && WinGetQuitFlag() == 0) {
      WinProcessInput(kWinSkipPointer | kWinSkipKeyboard);
      if (MouSwingInputLoop() != 0) {
        WinSendMessageToWindowID(kMouGolferWindow, kWmPaint, MouGetSwingFrame(), 0);
        GamRedrawScene(0);
      }
    }
    MouSetSwingFlag(0);
    // A replay takes its resting place from the record, when it holds one, instead of stepping the
    // flight here.
    if (gReplay) {
      BflShowSteps(0);
      WorldPos rest;
      if (MouGetRecordedRest(&rest) != 0) BflSetBallPosition(&rest);
    } else {
      // BflStep returns nonzero once the flight is over; the guard ends the loop after 5000 steps
      // if that never comes.
      for (int guard = 0; BflStep(0) == 0 && guard < 5000; ++guard) {
      }
    }
  }
  WinSendMessageToWindowID(kMouGolferWindow, kWmPaint, MouGetSwingFrame(), 0);
  GamRedrawScene(0);
}

WorldPos gStart;  // where the ball was struck from
const StateReset kSwingScreenReset(kStateLayerTestScreens, [] {
  gReplay = false;
  gPlayed = false;
  gStart = {};
});

void PrintShot(i16 result) {
  const MouSwingHeader& h = MouGetSwingHeader();
  const MouPathBlock& p = MouGetPathBlock();
  WorldPos rest;
  BflGetBallPosition(&rest);
  std::printf("result: %d\n", result);
  std::printf("samples: %u\n", h.samplesTaken);
  std::printf("release_count: %u\n", h.releaseCount);
  std::printf("overswing_index: %d\n", p.overswingIndex);
  std::printf("top_index: %d\n", p.topIndex);
  std::printf("follow_start_index: %d\n", p.followStartIndex);
  std::printf("follow_end_index: %d\n", p.followEndIndex);
  std::printf("top_amplitude: %d\n", p.topAmplitude);
  std::printf("follow_amplitude: %d\n", p.followAmplitude);
  std::printf("seed: %u\n", h.seed);
  std::printf("V: %.6f\n", h.swingSpeed);
  std::printf("slice: %.6f\n", h.slice);
  std::printf("fade: %.6f\n", h.fade);
  std::printf("direction: %.6f\n", h.direction);
  // The timing is stored in 1/32768 parts, so 16384 prints as 0.500000.
  std::printf("timing: %.6f\n", p.releaseTiming / 32768.0);
  std::printf("rest_x: %.4f\n", Metres(rest.x));
  std::printf("rest_y: %.4f\n", Metres(rest.y));
  std::printf("rest_z: %.4f\n", Metres(rest.z));
  std::printf("lie: 0x%04X\n", BflGetLie());
  WorldPos start;
  PlrGetBallPosition(&start);
  std::printf("start_x: %.4f\n", Metres(start.x));
  std::printf("start_z: %.4f\n", Metres(start.z));
  // The drive as a player reads it: yards over the ground from where the ball was struck.
  const f64 dx = Metres(rest.x - gStart.x), dz = Metres(rest.z - gStart.z);
  // Height is left out. A ball resting 100 m away prints 100 / 0.9144 = 109.4 yards.
  std::printf("distance_yards: %.1f\n", std::sqrt(dx * dx + dz * dz) / 0.9144);
  std::fflush(stdout);
}

void PlayLive() {
  // Taken before the swing, so that the distance does not depend on what the shot does to the
  // player's stored position.
  PlrGetBallPosition(&gStart);
  // Whoever swings (a script, or a person) may go now.
  std::printf("swing: ready\n");
  std::fflush(stdout);
  const i16 result = MouPlayShot(1, nullptr);
  FinishShot(result);
  // Only a struck ball is recorded; after any other result an existing record file stays as it
  // was.
  if (result == kMouSwingFlying) {
    MemHandle block = MouBuildShotRecord();
    u8* data = nullptr;
    MemGetPointerFromID(block, &data);
    FilSaveFile(data, MemGetSizeofMemoryBlock(block), kRecordFile);
    // The block belongs to this function once built, and data points into it, so it is freed only
    // after the save.
    MemFreeMemory(&block);
  }
  PrintShot(result);
}

void PlayReplay() {
  MemHandle block = 0;
  // A zero return counts as a failed load, and no block is freed on this path.
  if (FilLoadFile(kRecordFile, &block, 0) == 0) {
    std::printf("replay_error: %d\n", kErrIncompatibleFile);
    std::fflush(stdout);
    return;
  }
  WorldPos ball;
  PlrGetBallPosition(&ball);
  gStart = ball;
  const ErrorCode error = MouReplaySwing(block, &ball);
  // Freed before the error test, so both outcomes release it; the shot below runs without the
  // block.
  MemFreeMemory(&block);
  if (error != kErrNone) {
    std::printf("replay_error: %d\n", error);
    std::fflush(stdout);
    return;
  }
  const i16 result = MouPlayShot(0, nullptr);
  FinishShot(result);
  PrintShot(result);
}

i16 ScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCommand && wParam == kStartCommand) {
    if (!gPlayed) {
      // Set before the shot starts, because the shot processes input while it runs and a repeated
      // command must not begin a second one.
      gPlayed = true;
      if (gReplay) PlayReplay();
      else PlayLive();
    }
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

ErrorCode Open(bool replay) {
  gReplay = replay;
  gPlayed = false;
  WinLoadTeePhotograph();
  // No wind: the swing alone decides the shot.
  MatchSetOption(kMoWindSpeed, 0);
  MatchSetOption(kMoGusts, 0);
  WndSetActive(0);
  CamSetSlot(CamGetSlot(0), 1);
  GamSetAimScreenX(320);
  if (const ErrorCode e = PlrSetCurrentPlayer(PlrGetCurrentPlayer(), 1); e != kErrNone) return e;
  PlrSetClub(0);
  BflSetGroundTables();

  WinRegisterClass(kScreenClass, 0, &ScreenProc);
  WinHandle screen = 0;
  // This window has no size; it exists to receive the delayed start command.
  if (const ErrorCode e = WinCreateWindow(&screen, kSwingScreenId, kScreenClass, kWsEnabled, 0, 0, 0, 0, kWinRootHandle, 0);
      e != kErrNone) {
    return e;
  }
  WinHandle play = 0;
  MemHandle picture = 0;
  if (const ErrorCode e = WinCreatePhotoPlayWindow(&play, 4, &picture); e != kErrNone) return e;
  WinHandle golfer = 0;
  if (const ErrorCode e = WinCreateWindow(&golfer, kMouGolferWindow, kGolferClass, kWsEnabled, 0, 0, 0, 0, play, 1);
      e != kErrNone) {
    return e;
  }

  // The golfer of the player's swing set, at his ball, behind what stands nearer.
  const u8 swing = PlrChooseSwing(0);
  // A missing golfer is reported but does not stop the screen, as the shot can be played and
  // measured without him.
  if (const ErrorCode e = AnimLoadSwingAnimation(swing); e != kErrNone) {
    std::fprintf(stderr, "swing screen: the golfer cannot be shown (%d)\n", e);
  }
  AnimSetTargetImage(picture);
  AnimBuildOcclusionMask(0);
  OvlStartLayers();
  WinRepaintWindow(play);
  WinSendMessageToWindowID(kMouGolferWindow, kWmPaint, 0, 0);
  GamRedrawScene(0);
  // Posted and not called directly, so that Open can return to its caller before the shot takes
  // over.
  WinPostDelayedMessage(kStartDelayMs, screen, kWmCommand, kStartCommand, 0);
  return kErrNone;
}

}  // namespace

ErrorCode TstOpenSwingScreen() { return Open(false); }
ErrorCode TstOpenSwingReplayScreen() { return Open(true); }
