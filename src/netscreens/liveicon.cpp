// The 'live' indicator; see liveicon.h.
#include "netscreens/liveicon.h"

#include <cstdio>

#include "core/clock.h"
#include "core/errors.h"
#include "platform/statereset.h"
#include "window/winclasses.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/wingeom.h"

namespace {

constexpr u16 kPicturesFolder = 0;
constexpr u32 kFrameMs = 100;
constexpr u32 kLiveMs = 60000;

struct LiveIconState {
  u16 x = 10, y = 454;
  u16 width = 0, height = 0;
  u16 frames = 0;
  u32 deadline = 0;
  u32 lastFrame = 0;
  u16 stopped = 0;
  u16 registered = 0;
  // The lamp was lit when the screen it stood on was destroyed with it (the score card, left for
  // the next hole): the next screen it is moved to gets it back lit.
  u16 lostLit = 0;
};
LiveIconState gLiveIcon;

void ResetLiveIcon() { gLiveIcon = LiveIconState{}; }
const StateReset kLiveIconReset(kStateLayerScreens, ResetLiveIcon);

void ReadFrameCount(WinHandle hwnd) {
  if (gLiveIcon.frames == 0) WinGetWindowAnimFrame(hwnd, &gLiveIcon.frames, 1);
}

u16 CurrentFrame(WinHandle hwnd) {
  u16 frame = 0;
  WinGetWindowAnimFrame(hwnd, &frame, 0);
  return frame;
}

// The test build prints "LIVEICON <frame>" at each frame the lamp shows, so that the
// whole-program tests take their shots on the lamp's own steps rather than on real time.
void LogFrame(WinHandle hwnd) {
#ifdef TEEMARK_TEST_BUILD
  std::printf("LIVEICON %u\n", CurrentFrame(hwnd));
  std::fflush(stdout);
#else
  static_cast<void>(hwnd);
#endif
}

void Step(WinHandle hwnd, u16 frame) {
  if (NscLiveDeadlinePassed() != 0) {
    // The lamp stays lit, still, on its first frame.
    if (CurrentFrame(hwnd) != 0) {
      WinBitmapWindowProc(hwnd, kWmCommand, kCmdSelectFrame, 0);
      WinRepaintWindow(hwnd);
      LogFrame(hwnd);
    }
    return;
  }
  WinBitmapWindowProc(hwnd, kWmCommand, kCmdSelectFrame, frame);
  WinRemoveDelayedMessages(hwnd, kWmCommand);
  ReadFrameCount(hwnd);
  const u16 next = gLiveIcon.frames != 0 ? static_cast<u16>((CurrentFrame(hwnd) + 1) % gLiveIcon.frames) : 0;
  WinPostDelayedMessage(kFrameMs, hwnd, kWmCommand, kLiveCmdFrame, next);
  WinRepaintWindow(hwnd);
  LogFrame(hwnd);
}

void Refresh(WinHandle hwnd, u32 now) {
  ReadFrameCount(hwnd);
  if (NscLiveDeadlinePassed() != 0) return;
  if (SysTicksSince32(now, gLiveIcon.lastFrame) > 0x80000000u) {
    // A clock value before the last frame's: start over.
    WinBitmapWindowProc(hwnd, kWmCommand, kCmdSelectFrame, 0);
  } else if (SysTicksSince32(now, gLiveIcon.lastFrame) > SysTicksFromMilliseconds(kFrameMs)) {
    const u16 next = gLiveIcon.frames != 0 ? static_cast<u16>((CurrentFrame(hwnd) + 1) % gLiveIcon.frames) : 0;
    WinBitmapWindowProc(hwnd, kWmCommand, kCmdSelectFrame, next);
  } else {
    return;
  }
  gLiveIcon.lastFrame = now;
  WinRepaintWindow(hwnd);
  LogFrame(hwnd);
}

}  // namespace

i16 NscLiveIconProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      // The lamp is keyed: what lies under it is the parent's picture.
      if (const WinHandle parent = WinGetParent(hwnd); parent != 0) {
        WinPaintBitmapRect(parent, static_cast<i16>(gLiveIcon.x), static_cast<i16>(gLiveIcon.y), static_cast<i16>(gLiveIcon.width),
                           static_cast<i16>(gLiveIcon.height));
      }
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmMove:
      gLiveIcon.x = static_cast<u16>(lParam & 0xFFFF);
      gLiveIcon.y = static_cast<u16>(lParam >> 16);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmHide:
      // A screen hidden with all its children (wParam 1, as player select is around player
      // creation) leaves its lamp alone: the lamp takes no show, and would stay hidden for the
      // rest of the session.
      if (wParam == 1) return 1;
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmShow:
      return 0;
    case kWmDestroy:
      gLiveIcon.lostLit = WinIsWindowVisible(hwnd);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmCommand:
      if (wParam == kLiveCmdFrame) {
        Step(hwnd, static_cast<u16>(lParam));
        return 0;
      }
      if (wParam == kLiveCmdRefresh) {
        Refresh(hwnd, lParam);
        return 0;
      }
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

ErrorCode NscCreateLiveIcon(WindowID screen) {
  if (WinWindowIDExists(screen) == 0) return 56;
  if (WinWindowIDExists(kLiveIconId) != 0) {
    if (WinGetParent(WinGetWinHandleFromWindowID(kLiveIconId)) != WinGetWinHandleFromWindowID(screen)) {
      NscMoveLiveIcon(screen);
    }
    return kErrNone;
  }
  gLiveIcon.lostLit = 0;
  if (gLiveIcon.registered == 0) {
    WinRegisterClass(kLiveIconClass, 4, &NscLiveIconProc);
    gLiveIcon.registered = 1;
  }
  WinHandle hwnd = 0;
  if (const ErrorCode error = WinCreateWindow(&hwnd, kLiveIconId, kLiveIconClass, kWsHidden, gLiveIcon.x, gLiveIcon.y, 0, 0,
                                              WinGetWinHandleFromWindowID(screen), 0);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinSetWindowAnimBitmap(hwnd, kPicturesFolder, "NETLIVE.EGB", 1); error != kErrNone) {
    return error;
  }
  BitmapInfo picture;
  if (WinGetWindowImage(hwnd, &picture) == kErrNone) {
    gLiveIcon.width = picture.paintW != 0 ? picture.paintW : picture.width;
    gLiveIcon.height = picture.paintH != 0 ? picture.paintH : picture.height;
  }
  return kErrNone;
}

i32 NscMoveLiveIcon(WindowID screen) {
  if (WinWindowIDExists(screen) == 0) return 0;
  if (WinWindowIDExists(kLiveIconId) == 0) {
    if (gLiveIcon.lostLit == 0 || NscCreateLiveIcon(screen) != kErrNone) return 0;
    const WinHandle hwnd = WinGetWinHandleFromWindowID(kLiveIconId);
    WinDefWindowProc(hwnd, kWmShow, 0, 0);
    WinSendMessage(hwnd, kWmCommand, kLiveCmdFrame, 0);
    return 0;
  }
  WinChangeParent(WinGetWinHandleFromWindowID(kLiveIconId), WinGetWinHandleFromWindowID(screen));
  return 0;
}

void NscStartLiveIndicator() {
  if (WinWindowIDExists(kLiveIconId) == 0) return;
  const WinHandle hwnd = WinGetWinHandleFromWindowID(kLiveIconId);
  WinDefWindowProc(hwnd, kWmShow, 0, 0);
  NscSetLiveDeadline(kLiveMs);
  WinSendMessage(hwnd, kWmCommand, kLiveCmdFrame, 0);
}

void NscSetLiveDeadline(u32 ms) {
  gLiveIcon.deadline = SysGetTicks32() + static_cast<u32>(SysTicksFromMilliseconds(ms));
}

void NscSetLiveStopped(u16 flag) { gLiveIcon.stopped = flag; }

u16 NscLiveDeadlinePassed() {
  // Stopped means still: the deadline counts as passed.
  if (gLiveIcon.stopped != 0) return 1;
  return SysTicksReached32(SysGetTicks32(), gLiveIcon.deadline) ? 1 : 0;
}
