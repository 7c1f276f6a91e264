/*
 * Opens a panel of coloured boxes and handles the messages of each box. The panel is created first
 * because every box needs its handle as parent, and each box's index is stored in its rectangle as
 * the fill colour. That stored colour is what a mouse release reads back and sends to the swatch,
 * so nothing is remembered here between opening and choosing.
 */
#include "course/chooser.h"

#include "core/errors.h"
#include "display/draw.h"
#include "window/gadget.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kPanelClass = kWcRadioGroup;  // the radio group
constexpr u16 kFilledAndFramed = kGadRectFilled | kGadRectFramed;
constexpr u8 kCurrentFrame = 255;
constexpr u8 kOtherFrame = 252;

}  // namespace

ErrorCode CchOpenChooser(WinHandle parent, u8 currentColour) {
  WinHandle panel = 0;
  if (const ErrorCode error = WinCreateWindow(&panel, kCchPanelId, kPanelClass, kWsEnabled, 161,
                                              339, 134, 24, parent, kCchBoxCount);
      error != kErrNone) {
    return error;
  }
  for (u16 i = 0; i < kCchBoxCount; ++i) {
    WinHandle box = 0;
    if (const ErrorCode error = WinCreateWindow(&box, WinGetUniqueWindowID(), kCchBoxClass,
                                                kWsEnabled, CchBoxX(i), CchBoxY(i), 10, 10, panel, 0);
        error != kErrNone) {
      return error;
    }
    GadSetRectInfo(box, kFilledAndFramed, static_cast<u8>(i),
                   i == currentColour ? kCurrentFrame : kOtherFrame);
  }
  return kErrNone;
}

i16 CchBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPaint:
      // Palette table 1 is selected just for this box's painting; table 0 must be back before
      // anything else draws.
      ScrSelectPalette(1);
      GadRectProc(hwnd, msg, wParam, lParam);
      ScrSelectPalette(0);
      return 0;
    case kWmLeftUp: {
      GadRectProc(hwnd, msg, wParam, lParam);
      // The colour lives in the box, so it is read before the panel is destroyed.
      const u8 colour = GadGetRectColour(hwnd);
      WinSendMessageToWindowID(kCchSwatchId, kWmCommand, kCchColourChosen, colour);
      // The panel and every box go, this one too: nothing below may touch hwnd.
      WinSendMessageToWindowID(kCchPanelId, kWmDestroy, 0, 0);
      WinResetPointerWindow();
      WinSetFocusWindow(0);
      WinRepaintAll();
      return 0;
    }
    default:
      return GadRectProc(hwnd, msg, wParam, lParam);
  }
}
