/*
 * Shows the tee photograph full screen with two hidden windows over it, one for the hole preview
 * and, as its child, one for the notes. The photograph is loaded first because the screen's window
 * procedure blits it from the cache at each paint. The opening command is only posted, so this
 * code returns to its caller before the preview starts.
 */
#include "testscreens/previewscreen.h"

#include <algorithm>

#include "anim/preview.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "anim/teletype.h"
#include "sound/stream.h"
#include "testscreens/photoscreen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kScreenClass = kWcTest508;
constexpr u16 kNotesClass = kWcTest509;
constexpr u16 kFrameHeight = 276;

// The photograph is drawn first, and the paint message still goes on to the default procedure like
// the others.
i16 PreviewScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) WinPaintTeePhotograph();
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

// The frame round the photograph and the panel of the notes: dark green with a light edge.
ErrorCode FramePicture(WinHandle hwnd) {
  BitmapInfo info{};
  info.format = WinScreenFormatCode();
  info.width = kEcbPictureWidth;
  info.height = kFrameHeight;
  u16* pixels = nullptr;
  // Two bytes a pixel: 264 x 276 x 2 = 145,728 bytes, more than a u16 holds, hence the cast to
  // u32.
  if (const ErrorCode e = MemAllocateMemory(static_cast<u32>(kEcbPictureWidth) * kFrameHeight * 2, &info.pixels,
                                            &pixels, MID_ECB, 0);
      e != kErrNone) {
    return e;
  }
  for (u32 y = 0; y < kFrameHeight; ++y) {
    for (u32 x = 0; x < static_cast<u32>(kEcbPictureWidth); ++x) {
      // The edge is two pixels wide on each side: with a height of 276, y + 2 >= 276 holds for
      // rows 274 and 275.
      const bool edge = x < 2 || y < 2 || x + 2 >= static_cast<u32>(kEcbPictureWidth) || y + 2 >= kFrameHeight;
      pixels[y * kEcbPictureWidth + x] = edge ? 0xCE59 : 0x1A44;
    }
  }
  return WinSetWindowImage(hwnd, &info);
}

}  // namespace

ErrorCode TstOpenPreviewScreen() {
  WinLoadTeePhotograph();
  WinRegisterClass(kScreenClass, 0, &PreviewScreenProc);
  WinRegisterClass(kNotesClass, 2, &TtyWindowProc);
  WinHandle screen = 0, preview = 0, notes = 0;
  if (const ErrorCode e = WinCreateWindow(&screen, kPreviewScreenId, kScreenClass, kWsEnabled, 0, 0, 640, 480,
                                          kWinRootHandle, 1);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinCreateWindow(&preview, kEcbWindow, kWcPreview, kWsHidden, 250, 50, kEcbPictureWidth, kFrameHeight,
                                          screen, 1);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = FramePicture(preview); e != kErrNone) return e;
  // The position is on the screen, not within the parent: the notes span x 262 to 498 and y 264 to
  // 320, inside the preview's 250 to 514 and 50 to 326.
  if (const ErrorCode e = WinCreateWindow(&notes, kEcbTextWindow, kNotesClass, kWsHidden, 262, 264, 236, 56, preview, 0);
      e != kErrNone) {
    return e;
  }
  // The preview's own sounds are heard alone.
  SndStopStream();
  WinRepaintWindow(screen);
  WinPostDelayedMessage(500, preview, kWmCommand, kEcbCmdOpen, 0);
  return kErrNone;
}
