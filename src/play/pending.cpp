// Placeholders of the golf-play services; see pending.h for what a neutral answer means here.
#include "play/pending.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "course/chooser.h"
#include "course/flag.h"
#include "platform/system.h"
#include "window/window.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif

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
u16 SavGetRecordedBackTee() { return 0; }

// Placeholder: drawing the play screen; there is none.
void GamRedrawScene() {}
void GamDrawPlayerBall(const WorldPos* /*ball*/, const WorldPos* /*shadow*/, u16 /*pass*/,
                       BallMarkerRecord* /*marker*/, u16 /*target*/) {}
void GamPaceFrame(u16 /*first*/) {}
void GamDrawMarkerPair(BallMarkerRecord* /*marker*/) {}
void GamResetPlayButtons() {}
void GamRedrawBallsAndPresent() {}
u16 GamIsSavedShotPlayback() { return 0; }

// Placeholder: procedures of screens and controls not built yet.
#define TEEMARK_PENDING_PROC(name)                                       \
  i16 name(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {  \
    return WinDefWindowProc(hwnd, msg, wParam, lParam);                  \
  }
TEEMARK_PENDING_PROC(GamSwingButtonProc)
TEEMARK_PENDING_PROC(GamBallWindowProc)
TEEMARK_PENDING_PROC(GamVideoWindowProc)
TEEMARK_PENDING_PROC(GamMulliganButtonProc)
TEEMARK_PENDING_PROC(GamPickUpButtonProc)
TEEMARK_PENDING_PROC(GamReplayButtonProc)
TEEMARK_PENDING_PROC(GamDropButtonProc)
TEEMARK_PENDING_PROC(GamSaveShotButtonProc)
TEEMARK_PENDING_PROC(GamEndHoleButtonProc)
TEEMARK_PENDING_PROC(GamRetakeButtonProc)
TEEMARK_PENDING_PROC(GamContinueButtonProc)
TEEMARK_PENDING_PROC(GamPlayOptionSliderProc)
TEEMARK_PENDING_PROC(GamCourseListLineProc)
TEEMARK_PENDING_PROC(GamCourseSelectButtonProc)
TEEMARK_PENDING_PROC(GamPlayerSelectButtonProc)
TEEMARK_PENDING_PROC(GamPendingControlProc)
#undef TEEMARK_PENDING_PROC
void GamPaintGolferWindow(WinHandle /*hwnd*/) {}
void PlanRegisterClass() {}
void GamStopGameSounds() {}
void SavFreeRoundLists() {}
