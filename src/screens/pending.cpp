// Placeholders of the game-screen services; see pending.h for what a neutral answer means here.
#include "screens/pending.h"

#include "core/errors.h"
#include "window/window.h"

// Placeholder: the play screen.

// Placeholder: the screens of the game.
TEEMARK_DEFAULT_WINDOW_PROC(GwpScoreCardProc)
TEEMARK_DEFAULT_WINDOW_PROC(GwpScoreCardPageProc)

namespace {

// The screen's top window alone: the whole screen, hidden, under the root; a screen built
// before is taken down first, as the real creators do.
ErrorCode CreateEmptyScreen(WindowID wid, u16 classId) {
  WinHandle hwnd = 0;
  if (WinWindowIDExists(wid)) {
    hwnd = WinGetWinHandleFromWindowID(wid);
    WinDestroyWindow(&hwnd);
  }
  return WinCreateWindow(&hwnd, wid, classId, kWsHidden, 0, 0, 640, 480, kWinRootHandle, 4);
}

}  // namespace

ErrorCode GscCreateMtvlScreen() { return CreateEmptyScreen(200, 214); }


// Placeholder: the score card's screen alone, built once and kept; no page, no grid, nothing
// to scroll, no result shown, no save offered.
ErrorCode ScdCreateScoreCard(u32 /*mode*/) {
  if (WinWindowIDExists(400)) return kErrNone;
  return CreateEmptyScreen(400, 212);
}
void ScdScrollToCurrentHole() {}
void ScdShowRoundResult() {}
u16 ScdOfferSaveRound() { return 0; }


// Placeholder: registrars of screens not built yet.
void GscRegisterScoreCardClasses() {}
u16 GwpShowMatchStrokes() { return 0; }
void GscOpenRoundResultScreen() {}

// Placeholder: the roads of screens not built yet.


u16 GscIsSwingTrialBuilt() { return 0; }
void DmCreateSwingButton() {}
