// Placeholders of the golf-play services; see pending.h for what a neutral answer means here.
#include "play/gametexts.h"
#include "play/pending.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/automsg.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "play/matchsettings.h"
#include "course/divot.h"
#include "course/flag.h"
#include "display/overlay.h"
#include "display/screen.h"
#include "platform/system.h"
#include "play/holestart.h"
#include "play/player.h"
#include "screens/playscreen.h"
#include "window/winlooks.h"
#include "window/winclasses.h"
#include "window/window.h"
#ifdef TEEMARK_TEST_BUILD
#include "testscreens/testscreens.h"
#endif





// Placeholder: procedures of screens and controls not built yet.
TEEMARK_DEFAULT_WINDOW_PROC(GamDropButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamSaveShotButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamEndHoleButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPlayOptionSliderProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPlayerSelectButtonProc)
TEEMARK_DEFAULT_WINDOW_PROC(GamPendingControlProc)

// Placeholder: the swing button paints as the two-state button it is; a click does nothing yet.
i16 GamSwingButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return WinNavButtonProc(hwnd, msg, wParam, lParam);
}

// Placeholder: photograph reloads.
void GamClearPhotoDrawn() {}
void GamReloadCurrentPhotograph() {}
void GamOpenPlanView() {}

// Placeholder: holes never end.
void GamEndHole(u16 /*mode*/) {}

// Placeholder: no dropback.
ErrorCode DrpCreateDropBackWindows(WinHandle /*screen*/) { return kErrNone; }
void DrpSetDropKind(u16 /*kind*/) {}
u16 DrpStartDropBack(u16 /*show*/, u16 /*query*/) { return 0; }
void DrpPlayFromPreviousSpot() {}

// Placeholder: nothing opens after a shot until the after-shot panel lands.
void GamHandOverAfterShot(u16 /*event*/) {}

