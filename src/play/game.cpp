#include "play/game.h"

#include "display/screen.h"
#include "netscreens/pending.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "platform/system.h"
#include "play/pending.h"
#include "screens/pending.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/window.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif

namespace {

u16 g_gameMenuOpen = 0;
u16 g_planViewOpen = 0;
u16 g_planViewToggle = 0;
u16 g_aimDrag = 0;
i16 g_aimScreenX = 320;  // the screen's middle
u16 g_courseCheck = 0;
u16 g_traceDisplay = 0;
std::array<GamPlayerSlot, kGamPlayerSlotCount> g_slots{};

constexpr u16 kBusyCursor = 8;

void SendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinWindowIDExists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

// The common hand-over: the current screen goes, `to` comes with the pointer on `pointerOn`.
// `obeysNetwork`: the screen stays disabled, with the cursor hidden, while the network's
// screen-control state is below 2 (another machine is choosing).
void HandOver(WindowID to, WindowID pointerOn, bool obeysNetwork) {
  ScrSetCursor(kBusyCursor);
  ScrUpdateScreen();
  const WindowID current = ScreenGetCurrentID();
  if (current != 0 && current != to) {
    SendTo(current, kWmDisable);
    SendTo(current, kWmHide);
  }
  if (obeysNetwork && NscGetControlState() < 2) {
    SendTo(to, kWmDisable);
    ScrHideCursor();
  } else {
    SendTo(to, kWmEnable);
  }
  SendTo(to, kWmShow);
  if (WinWindowIDExists(pointerOn)) WinCentrePointerOnWindow(pointerOn);
  ScreenSetCurrentID(to);
  ScrSetCursor(0);
  WinRepaintAll();
}

}  // namespace

void GamEnterCourseSelect() { HandOver(kScrCourseSelect, 1012, true); }
void GamEnterTournamentScreen() { HandOver(kScrTournament, 6050, false); }
void GamEnterMatchScreen() { HandOver(kScrMatch, 898, true); }
void GamEnterPlayOptions() { HandOver(kScrPlayOptions, 998, true); }

u16 GamIsGameMenuOpen() { return g_gameMenuOpen; }
void GamSetGameMenuOpen(u16 open) { g_gameMenuOpen = open; }
u16 GamIsPlanViewOpen() { return g_planViewOpen; }
void GamSetPlanViewOpen(u16 open) { g_planViewOpen = open; }
u16 GamGetPlanViewToggle() { return g_planViewToggle; }
void GamSetPlanViewToggle(u16 toggle) { g_planViewToggle = toggle; }
u16 GamIsAimDragActive() { return g_aimDrag; }
void GamSetAimDragActive(u16 active) { g_aimDrag = active; }
void GamCancelAimDrag() { g_aimDrag = 0; }
i16 GamGetAimScreenX() { return g_aimScreenX; }
void GamSetAimScreenX(i16 x) { g_aimScreenX = x; }
void GamRequestCourseCheck() { g_courseCheck = 1; }
u16 GamIsCourseCheckRequested() { return g_courseCheck; }
u16 GamGetTraceDisplay() { return g_traceDisplay; }
void GamSetTraceDisplay(u16 on) { g_traceDisplay = on; }

void GamClearPlayerSlotTable() { g_slots.fill(GamPlayerSlot{}); }
std::array<GamPlayerSlot, kGamPlayerSlotCount>& GamGetPlayerSlotTable() { return g_slots; }

// Placeholder: the main menu's screen is not built yet, and entering an empty one would paint
// over the start logo; until the front end builds it, the first screen is the test build's
// developer screen (TEEMARK_TEST_SCREEN) or the logo left in place.
void GamEnterMainMenu() {
#ifdef TEEMARK_TEST_BUILD
  TstOpenTestScreen(os::TestScreenName());
#endif
}

// Placeholder: the procedures below are those of the game windows; until the screen flow is
// written each hands every message to the window system's default.
TEEMARK_DEFAULT_WINDOW_PROC(GamGolferWindowProc)
// Until the play window's own messages are handled here, a class-32 window is a picture window:
// it paints its picture (the play window's photograph) and its children.
i16 GamPanelWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}
TEEMARK_DEFAULT_WINDOW_PROC(GamTitleTextProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamQuickStartButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPracticeButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPlayButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamNetworkButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamOptionsButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamHallOfFameButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamLoadButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamExitButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamQuitConfirmProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamTournamentButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamFlagTimerWindowProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamReturnToViewButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamGameMenuButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamOptionsBoxProc)
// Placeholder: the shot-setting button is the radio button it is made as; a click does not yet
// change the player's shot flag.
i16 GamShotSettingButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return GadRadioButtonProc(hwnd, msg, wParam, lParam);
}
