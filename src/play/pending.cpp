// Placeholders of the golf-play services; see pending.h for what a neutral answer means here.
#include "play/pending.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "course/chooser.h"
#include "course/divot.h"
#include "course/flag.h"
#include "course/planview.h"
#include "display/overlay.h"
#include "display/screen.h"
#include "platform/system.h"
#include "window/winclasses.h"
#include "window/window.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif

namespace {

u16 g_planViewOpen = 0;
i16 g_aimScreenX = 320;  // the screen's middle

}  // namespace

// Placeholder: start-up and shutdown of the game flow.
// Placeholder: the game's start-up also registers the classes of every screen and loads the
// saved-game folders, ball sprite and sky; until the game flow exists it starts the window
// system, its root window and the flag only.
ErrorCode GamInit() {
  if (const ErrorCode error = WinInitialise(); error != kErrNone) return error;
  CchRegisterClass();
  PlanRegisterClass();
  if (const ErrorCode error = WinCreateRootWindow(4); error != kErrNone) return error;
  return FlgInit();
}
void GamShutdown() { FlgExit(); }
// Placeholder: no main menu exists yet. The test build opens the developer test screen that
// the platform names (TEEMARK_TEST_SCREEN) instead.
void GamEnterMainMenu() {
#ifdef TEEMARK_TEST_BUILD
  TstOpenTestScreen(os::TestScreenName());
#endif
}

// Placeholder: music and the speaker.
void GamStartMusic(u32 /*leaderboard*/) {}
void GamRunMusicFade(u16 /*speed*/) {}
void GamFadeOutMusic(u16 /*steps*/) {}
void GamBeep(u16 /*kind*/) {}

// Placeholder: the mouse swing.
u16 MouCalibrationNeeded() { return 0; }
ErrorCode MouCalibrate(u16 /*mode*/) { return kErrNone; }
void MouWaitMilliseconds(u16 milliseconds) { os::Sleep(milliseconds); }

// Placeholder: the game flow round the players.
void PlrAdvanceSimulatedGroups() {}
i16 GamGetAimScreenX() { return g_aimScreenX; }
void GamSetAimScreenX(i16 x) { g_aimScreenX = x; }
u16 SavGetRecordedBackTee() { return 0; }

// Placeholder: drawing the play screen; there is none, so no ball is drawn. The scene is
// redrawn as far as it exists: the divot and hot-spot effects are brought up to now and drawn
// in an overlay frame, which is presented at once, without the game's frame pacing.
void GamRedrawScene() {
  DivUpdateEffects(SysGetTicks32());
  OvlDrawFrame(0, 0);
}
void GamDrawPlayerBall(const WorldPos* /*ball*/, const WorldPos* /*shadow*/, u16 /*pass*/,
                       BallMarkerRecord* /*marker*/, u16 /*target*/) {}
void GamPaceFrame(u16 /*first*/) {
  ScrUpdateScreen();
  SysPumpMessages();
}
void GamDrawMarkerPair(BallMarkerRecord* /*marker*/) {}
// Until the play screen's panels handle their own messages, a class-32 window is a picture
// window: it paints its picture (the play window's photograph) and its children.
i16 GamPanelWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}
void GamResetPlayButtons() {}
void GamRedrawBallsAndPresent() {}
u16 GamIsPlanViewOpen() { return g_planViewOpen; }
void GamSetPlanViewOpen(u16 open) { g_planViewOpen = open; }
u16 GamIsSavedShotPlayback() { return 0; }
