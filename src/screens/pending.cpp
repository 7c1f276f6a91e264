// Placeholders of the game-screen services; see pending.h for what a neutral answer means here.
#include "screens/pending.h"

#include "core/errors.h"
#include "window/window.h"

// Placeholder: the play screen.

// Placeholder: the screens of the game.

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


// Placeholder: registrars of screens not built yet.

// Placeholder: the roads of screens not built yet.

u16 GscIsSwingTrialBuilt() { return 0; }
void DmCreateSwingButton() {}
