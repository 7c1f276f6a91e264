// Placeholders of the golf-play services; see pending.h for what a neutral answer means here.
#include "play/pending.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/automsg.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "course/divot.h"
#include "course/flag.h"
#include "display/overlay.h"
#include "display/screen.h"
#include "platform/system.h"
#include "window/winclasses.h"
#include "window/window.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif

// Placeholder: the speaker.
void GamBeep(u16 /*kind*/) {}

// Placeholder: the mouse swing.
u16 MouCalibrationNeeded() { return 0; }
ErrorCode MouCalibrate(u16 /*mode*/) { return kErrNone; }
void GamDrawVideoBallDot(u16 /*first*/) {}

// Placeholder: the game flow round the players.
u16 SavGetRecordedBackTee() { return 0; }

// Placeholder: drawing the play screen.
void GamResetPlayButtons() {}
u16 GamIsSavedShotPlayback() { return 0; }

// Placeholder: the play of a hole and the live swing.
u16 GamIsShotRetaken() { return 0; }
i16 MouGetSwingFlag() { return 0; }

// Placeholder: procedures of screens and controls not built yet.
TEEMARK_DEFAULT_WINDOW_PROC(GamSwingButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamMulliganButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPickUpButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamReplayButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamDropButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamSaveShotButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamEndHoleButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamRetakeButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamContinueButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPlayOptionSliderProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamCourseListLineProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamCourseSelectButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPlayerSelectButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPendingControlProc)
void GamPaintGolferWindow(WinHandle /*hwnd*/) {}
void SavFreeRoundLists() {}

// Placeholder: no recorded-round lists exist, so there is nothing to filter.
void SavSetRoundFilterKey(u32 /*course*/) {}
void SavSetRoundFilterValue(u16 /*value*/) {}
