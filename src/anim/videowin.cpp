// The video window; see videowin.h.
#include "anim/videowin.h"

#include "anim/animservices.h"
#include <algorithm>

#include "anim/video.h"
#include "core/clock.h"
#include "core/memory.h"
#include "course/camera.h"
#include "platform/statereset.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"

namespace {

constexpr WindowMessage kCommand = 273;

u32 gStart = 0;       // the clock when the video's frame 0 (or the fly-over's start) was shown
u16 gFirst = 0;       // the fly-over's start frame
u16 gLast = 0;        // the frame shown last
u16 gCount = 0;       // frames of the video (command 39)
const StateReset kVideoWinReset(kStateLayerAnim, [] {
  gStart = 0;
  gFirst = gLast = gCount = 0;
});

MemHandle PictureOf(WinHandle hwnd) {
  MemHandle pixels = 0;
  if (WinGetWindowImageHandle(hwnd, &pixels) != 0) return 0;
  return pixels;
}

// Draws every frame after the last one shown up to `due`.
void DrawForward(WinHandle hwnd, MemHandle picture, u16 due) {
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  while (gLast < due) {
    if (VidDrawFrame(picture, static_cast<u16>(gLast + 1), wid) != 0) return;
    ++gLast;
  }
}

void FlybyForward(MemHandle picture, u16 due) {
  while (gLast < due) {
    if (VidDecodeFlybyFrame(picture, static_cast<u16>(gLast + 1)) != 0) return;
    ++gLast;
  }
}

// The inside of the fly-over window within its 4-pixel frame, black; camera viewport 2 is
// that inside on the screen.
void ClearInside(WinHandle hwnd, MemHandle picture) {
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(hwnd, &x, &y, &w, &h);
  if (w <= 8 || h <= 8) return;
  u16* p = MemPointer<u16>(picture);
  const u32 capacity = MemGetSizeofMemoryBlock(picture) / 2;
  for (u32 r = 4; r + 4 < h; ++r) {
    for (u32 c = 4; c + 4 < w; ++c) {
      if (r * w + c < capacity) p[r * w + c] = 0;
    }
  }
  CamSetViewport(static_cast<i16>(w - 8), static_cast<i16>(h - 8), static_cast<i16>(x + 4), static_cast<i16>(y + 4), 2);
}

}  // namespace

i16 GamVideoWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kCommand || (wParam < 28 || wParam > 41) || (wParam > 31 && wParam < 39)) {
    return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
  const MemHandle picture = PictureOf(hwnd);
  const u32 now = SysGetTicks32();
  switch (wParam) {
    case 39:
      VidSetStopFlag(0);
      gCount = static_cast<u16>(lParam >> 16);
      if (gCount == 0 || gCount > VidGetFrameCount()) gCount = VidGetFrameCount();
      gLast = 0;
      if (picture != 0) VidDrawFrame(picture, 0, WinGetWindowIDFromWinHandle(hwnd));
      gStart = now;
      break;
    case 41:
      gStart = now;
      break;
    case 40: {
      const u32 period = std::max<u32>(VidGetFramePeriod(), 1);
      const u32 due = (now - gStart) / period;
      if (gCount == 0 || VidIsOpen() == 0) {
        VidSetStopFlag(1);
        break;
      }
      if (picture != 0) DrawForward(hwnd, picture, static_cast<u16>(std::min<u32>(due, gCount - 1u)));
      // The last frame keeps its time on the screen before the video counts as ended.
      if (due >= gCount) VidSetStopFlag(1);
      break;
    }
    case 29:
      if (picture != 0) ClearInside(hwnd, picture);
      break;
    case 30:
      gFirst = static_cast<u16>(lParam & 0xFFFF);
      if (picture != 0 && VidSeekFlybyFrame(picture, gFirst) == 0) {
        gLast = VidGetCurrentFrame();
        AnimGetServices().drawVideoBallDot(1);
      }
      gStart = now;
      break;
    case 28: {
      const u32 due = gFirst + static_cast<u32>((static_cast<u64>(now - gStart) * kVidFlybyFramesPerSecond) / kTicksPerSecond);
      const u16 count = VidGetFrameCount();
      if (picture != 0 && count != 0) {
        FlybyForward(picture, static_cast<u16>(std::min<u32>(due, count - 1u)));
        VidSetFrameCameraSlot(gLast);
        AnimGetServices().drawVideoBallDot(0);
      }
      break;
    }
    case 31:
      VidSetStopFlag(1);
      break;
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
  WinRepaintWindow(hwnd);
  return 0;
}

u16 VidWindowLastFrameForTests() { return gLast; }
