// Placeholders of the golf-play services; see pending.h for what a neutral answer means here.
#include "play/pending.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "course/chooser.h"
#include "course/planview.h"
#include "platform/system.h"
#include "window/window.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif

namespace {

// Right-handed until GOLF.CFG says otherwise.
u8 g_defaultHandedness = 1;
u16 g_planViewOpen = 0;
// Placeholder: the stand-in current player (off: no player is current).
bool g_placeholderPlayerOn = false;
PlrPlaceholderPlayer g_placeholderPlayer;

}  // namespace

// Placeholder: start-up and shutdown of the game flow and the player table.
void PlrClearAll(u16 /*mode*/) {}
ErrorCode PlrResetAll() { return kErrNone; }
// Placeholder: the game's start-up also registers the classes of every screen and loads the
// saved-game folders, flag, ball sprite and sky; until the game flow exists it starts the
// window system and its root window only.
ErrorCode GamInit() {
  if (const ErrorCode error = WinInitialise(); error != kErrNone) return error;
  CchRegisterClass();
  PlanRegisterClass();
  return WinCreateRootWindow(4);
}
void GamShutdown() {}
// Placeholder: no main menu exists yet. The test build opens the developer test screen that
// the platform names (TEEMARK_TEST_SCREEN) instead.
void GamEnterMainMenu() {
#ifdef TEEMARK_TEST_BUILD
  TstOpenTestScreen(os::TestScreenName());
#endif
}
void PlrSetDefaultLeftHanded(u8 flag) { g_defaultHandedness = flag; }
u8 PlrGetDefaultLeftHanded() { return g_defaultHandedness; }

// Placeholder: music and the speaker.
void GamStartMusic(u32 /*leaderboard*/) {}
void GamRunMusicFade(u16 /*speed*/) {}
void GamFadeOutMusic(u16 /*steps*/) {}
void GamBeep(u16 /*kind*/) {}

// Placeholder: the mouse swing.
u16 MouCalibrationNeeded() { return 0; }
ErrorCode MouCalibrate(u16 /*mode*/) { return kErrNone; }
void MouWaitMilliseconds(u16 milliseconds) { os::Sleep(milliseconds); }

// Placeholder: the current player; none is ever current.
i32* PlrGetBallPositionOrDefault(i32 out[3]) {
  if (g_placeholderPlayerOn) {
    out[0] = g_placeholderPlayer.ball.x;
    out[1] = g_placeholderPlayer.ball.y;
    out[2] = g_placeholderPlayer.ball.z;
    return out;
  }
  out[0] = kPlrDefaultBallCoordinate;
  out[1] = kPlrDefaultBallCoordinate;
  out[2] = kPlrDefaultBallCoordinate;
  return out;
}

void PlrGetBallPosition(WorldPos* out) {
  if (g_placeholderPlayerOn) {
    *out = g_placeholderPlayer.ball;
    return;
  }
  ErrFatalMessage("Requesting info from invalid current player!");
  // Only reached while the machine is being taken down, when a fatal error returns: the caller
  // still reads *out, so give it the report's default rather than whatever was there.
  *out = WorldPos{kPlrDefaultBallCoordinate, kPlrDefaultBallCoordinate, kPlrDefaultBallCoordinate};
}

ErrorCode PlrSetBallPosition(const WorldPos* position) {
  if (g_placeholderPlayerOn) g_placeholderPlayer.ball = *position;
  return kErrNone;
}

ErrorCode PlrGetPhoto(u16* out) {
  *out = PlrGetPhotoNumber();
  return kErrNone;
}

u16 PlrGetPhotoNumber() { return g_placeholderPlayerOn ? g_placeholderPlayer.photo : 0; }
u16 PlrIsRightHanded() { return g_placeholderPlayerOn ? g_placeholderPlayer.rightHanded : 1; }
void PlrSetPlaceholderPlayer(u16 on, const PlrPlaceholderPlayer* player) {
  g_placeholderPlayerOn = on != 0;
  if (on != 0 && player != nullptr) g_placeholderPlayer = *player;
}

ErrorCode PlrStartHole(u8 /*hole*/) { return kErrNone; }
void PlrAdvanceSimulatedGroups() {}
u8 PlrGetClub() { return 0; }
u8 PlrGetSwingID() { return 0; }
LieWord PlrGetLie() { return 0; }


// Placeholder: drawing the play screen; there is none.
void GamRedrawScene() {}
void GamDrawPlayerBall(const WorldPos* /*ball*/, const WorldPos* /*shadow*/, u16 /*pass*/,
                       BallMarkerRecord* /*marker*/, u16 /*target*/) {}
void GamPaceFrame(u16 /*first*/) {}
void GamDrawMarkerPair(BallMarkerRecord* /*marker*/) {}
i16 GamPanelWindowProc(WinHandle /*hwnd*/, WindowMessage /*msg*/, u16 /*wParam*/, u32 /*lParam*/) {
  return 0;
}
void GamResetPlayButtons() {}
void GamRedrawBallsAndPresent() {}
u16 GamIsPlanViewOpen() { return g_planViewOpen; }
void GamSetPlanViewOpen(u16 open) { g_planViewOpen = open; }
u16 GamIsSavedShotPlayback() { return 0; }
