// The wind window on the play screen; see windwindow.h.
#include "play/windwindow.h"

#include <cstdio>

#include "core/options.h"
#include "core/textids.h"
#include "play/holestart.h"
#include "sim/wind.h"
#include "window/screenids.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winloop.h"

namespace {

constexpr WindowID kWindSpeedText = kPsWindSpeed;
constexpr WindowID kWindUnitText = kPsWindUnit;
constexpr WindowID kWindArrow = kPsWindArrow;
constexpr u16 kWindStepCommand = 3;
constexpr u32 kWindStepMs = 1000;
constexpr u16 kWindUnitsOption = 11;  // 1: miles per hour

void SetWindowString(WindowID wid, const char* text) {
  if (!WinWindowIDExists(wid)) return;
  WinSetWindowString(WinGetWinHandleFromWindowID(wid), text, 0x800);
}

}  // namespace

u16 WndGetArrowFrame(i32 viewDirection) {
  const i32 turn = ((viewDirection % 32768) + 32768) % 32768;
  return static_cast<u16>(((turn + 1024) / 2048) % 16);
}

f64 WndSpeedInPlayerUnits(f64 mph) { return OptGetOption(kWindUnitsOption) == 1 ? mph : mph * 1.6; }

TextID WndSpeedUnitText() { return OptGetOption(kWindUnitsOption) == 1 ? kTxtWindUnitMph : kTxtWindUnitKmh; }

void WndShowWindText() {
  WndState state;
  WndGetState(&state);
  // Still air (a lesson, practice) reads 0, whatever the last wind's figures were.
  const f64 mph = WndIsActive() != 0 ? WndGetSpeedMph() : 0.0;
  char text[32];
  std::snprintf(text, sizeof text, "%4.0f", WndSpeedInPlayerUnits(mph));
  SetWindowString(kWindSpeedText, text);
  SetWindowString(kWindUnitText, WinGetTextFromID(WndSpeedUnitText()));
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests read the wind the player is shown.
  if (WinWindowIDExists(kWindSpeedText)) {
    const char* number = text;
    while (*number == ' ') ++number;
    std::printf("play: wind shown %s %s\n", number, WinGetTextFromID(WndSpeedUnitText()));
    std::fflush(stdout);
  }
#endif
  if (WinWindowIDExists(kWindArrow)) {
    WinSetWindowAnimFrameFromWindowID(kWindArrow, WndGetArrowFrame(WndGetViewDirection(state.direction)));
  }
}

i16 WndWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCommand && wParam == kWindStepCommand) {
    i32 wind[3] = {0, 0, 0};
    // A saved shot's replay shows the wind that blew for the shot, which its swing header
    // recorded: it does not blow on.
    if (GamIsSavedShotPlayback() == 0) WndUpdateGusts(wind, 2);
    WndShowWindText();
    WinRemoveDelayedMessagesParam(hwnd, kWmCommand, kWindStepCommand);
    WinPostDelayedMessage(kWindStepMs, hwnd, kWmCommand, kWindStepCommand, 0);
    WinRepaintWindow(hwnd);
    return 0;
  }
  if (msg == kWmHide || msg == kWmDestroy) WinRemoveDelayedMessages(hwnd, kWmCommand);
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}
