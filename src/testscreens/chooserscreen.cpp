/*
 * Puts one colour swatch on a full-screen window and lets clicks on it open and close the colour
 * chooser. The chooser answers the swatch with commands, which are logged; a chosen colour also
 * becomes the swatch's fill. No variable here records whether the chooser is open: the swatch and
 * the screen both ask the window system whether the panel's id exists.
 */
#include "testscreens/chooserscreen.h"

#include <cstdio>

#include "core/errors.h"
#include "course/chooser.h"
#include "display/draw.h"
#include "display/font.h"
#include "platform/system.h"
#include "window/gadget.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kScreenClass = kWcTest509;
constexpr u16 kSwatchClass = kWcTest510;
constexpr u8 kBackground = 67;
constexpr u8 kInk = 32;

void Log(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam) {
  std::printf("WINLOG %ld %u %u %u %u\n", os::ClockMs(), static_cast<unsigned>(wid),
              static_cast<unsigned>(msg), static_cast<unsigned>(wParam),
              static_cast<unsigned>(lParam));
  std::fflush(stdout);
}

i16 ScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) {
    ScrFillRect(0, kBackground, 0, 0, 640, 480);
    ScrSetTextColour(kInk);
    ScrSetTextSecondColour(kBackground);
    ScrDrawTextLine("Colour chooser: click the swatch, then a colour", 40, 40, nullptr);
    Log(kChooserScreenId, kWmPaint, WinWindowIDExists(kCchPanelId), 0);
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

// The swatch as a set-up screen's would behave: a click opens or closes the chooser, and the
// chosen colour comes back as command 23.
i16 SwatchProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      // Palette 1 is selected just for the rectangle's own drawing. Palette 0 has to be selected
      // again before returning, or whatever is drawn next would use the swatch's palette.
      ScrSelectPalette(1);
      GadRectProc(hwnd, msg, wParam, lParam);
      ScrSelectPalette(0);
      return 0;
    case kWmLeftUp:
      if (WinWindowIDExists(kCchPanelId)) {
        WinSendMessageToWindowID(kCchPanelId, kWmDestroy, 0, 0);
        WinRepaintAll();
      } else if (const ErrorCode error = CchOpenChooser(WinGetParent(hwnd), GadGetRectColour(hwnd));
                 error != kErrNone) {
        ErrFatalError(error);
      } else {
        WinRepaintAll();
      }
      return 0;
    case kWmCommand:
      Log(kCchSwatchId, msg, wParam, lParam);
      if (wParam == kCchColourChosen) GadSetRectColour(hwnd, static_cast<u8>(lParam));
      return 0;
    default:
      return GadRectProc(hwnd, msg, wParam, lParam);
  }
}

// A creation error goes to ErrFatalError instead of back to the caller, so callers use the handle
// without checking it.
WinHandle Create(WindowID wid, u16 classId, u16 x, u16 y, u16 w, u16 h, WinHandle parent,
                 u16 children) {
  WinHandle hwnd = 0;
  if (const ErrorCode error =
          WinCreateWindow(&hwnd, wid, classId, kWsEnabled, x, y, w, h, parent, children);
      error != kErrNone) {
    ErrFatalError(error);
  }
  return hwnd;
}

}  // namespace

ErrorCode WinOpenChooserScreen() {
  WinRegisterClass(kScreenClass, 0, &ScreenProc);
  WinRegisterClass(kSwatchClass, 2, &SwatchProc);
  // The last argument is the room for child windows. The swatch takes one place, and the chooser
  // is opened with the swatch's parent, this same screen, as its parent.
  const WinHandle screen =
      Create(kChooserScreenId, kScreenClass, 0, 0, 640, 480, kWinRootHandle, 4);
  const WinHandle swatch = Create(kCchSwatchId, kSwatchClass, 100, 300, 40, 20, screen, 0);
  GadSetRectInfo(swatch, kGadRectFilled | kGadRectFramed, kChooserStartColour, 252);
  WinRepaintAll();
  return kErrNone;
}
