/*
 * Paints a sample line in each font, one below the other, on a full-screen window. The paint
 * handler asks the public line function for each text, so a test that calls the same function gets
 * exactly the string that was drawn. Nothing is stored between paints.
 */
#include "testscreens/fontscreen.h"

#include "core/errors.h"
#include "display/draw.h"
#include "display/font.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kFontScreenClass = kWcTest502;

void PaintFontScreen() {
  ScrFillRect(0, kFontScreenBackground, 0, 0, 640, 480);
  const u16 previousFont = ScrGetFont();
  ScrSetTextColour(kFontScreenInk);
  ScrSetTextSecondColour(kFontScreenBackground);
  // With sixteen fonts the last line starts at row 6 + 15 * 29 = 441 and its step ends at 470,
  // inside the 480 rows.
  for (u16 font = 0; font < kScrFontCount; ++font) {
    ScrSetFont(font);
    // A line too wide for the screen draws nothing, which is what the tests look for.
    ScrDrawTextLine(WinGetFontScreenLine(font).c_str(), kFontScreenLeft,
                    static_cast<i16>(kFontScreenTop + font * kFontScreenStep), nullptr);
  }
  ScrSetFont(previousFont);
}

i16 FontScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) PaintFontScreen();
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

std::string WinGetFontScreenLine(u16 fontId) {
  return "Font " + std::to_string(fontId) + " " + ScrGetFontFileName(fontId) +
         ": Quick golfers hit 72 fairways";
}

ErrorCode WinOpenFontScreen() {
  WinRegisterClass(kFontScreenClass, 0, &FontScreenProc);
  WinHandle screen = 0;
  if (const ErrorCode error = WinCreateWindow(&screen, kFontScreenId, kFontScreenClass, kWsEnabled,
                                              0, 0, 640, 480, kWinRootHandle, 0);
      error != kErrNone) {
    return error;
  }
  WinRepaintWindow(screen);
  return kErrNone;
}

