// The after-shot panel (251) as the play of a hole opens and fills it, and the buttons whose
// choices play/holeplay.h does not carry out itself: drop, save shot and the end of a decided
// match hole.
//
// GamShowShotResult builds the panel on the play window for the shot's result: a lost ball
// (rest bit clear) offers retake, mulligan, replay under penalty and, where a drop is possible,
// drop; any other ball offers continue, save shot and, within the gimme distance, pick up. In
// match play a decided hole turns continue into the end of the hole. The panel shows the shot's
// length, the distance left to the pin and the lie. Main thread only.
#pragma once

#include "core/types.h"
#include "window/window.h"

// The panel's flags for a result: 2 for a lost ball; in match play 32 won, 64 halved, 128 lost.
u32 GamAfterShotFlags(LieWord lie, u16 matchResult);
// The match-play result of the current player's hole that the panel carries for a shot that
// ended with `lie` (0 outside match play): a holed ball's won, halved or lost once it is
// settled; a ball still out lost when it can no longer halve the hole.
u16 GamPanelMatchResult(LieWord lie);

// The panel's result lines for the shot played from `start` that ended with `lie`: the strokes,
// the shot's length, the distance left to the pin and the lie. The one filler of those lines:
// the replay of a saved shot fills them through it too.
void GamFillShotLines(const WorldPos* start, LieWord lie);

// Fills and opens the panel for the shot played from `start` that ended with `lie` (the ball's
// resting place is the flight's). A panel that cannot be built is fatal; 0.
ErrorCode GamShowShotResult(const WorldPos* start, LieWord lie);

// What the panel's buttons do with the messages that are not their choice: the two-state button's
// handling, and a disabled button painted receded (stippled face, grey text).
i16 GamAfterShotButtonDefault(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

i16 GamDropButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamSaveShotButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamEndHoleButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
