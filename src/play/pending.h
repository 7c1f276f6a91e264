// Golf play services that the core, the display and window system and the course scene call:
// placeholders until the golf-play modules (players, game flow, ball flight, mouse swing, wind,
// ground effects, match options) are written.
//
// Each golf-play module, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include. Until then every function gives the neutral answer of a game in which no
// player is current and no shot is in flight: start-up steps succeed (0), nothing is drawn, no
// ball moves, queries answer 0 (no photograph, club 0, lie 0, no wind). The one exception is
// PlrGetBallPosition, which is fatal with no current player, as the real one is.
#pragma once

#include <array>

#include "core/types.h"

// ---- Window procedures of the play and set-up screens -----------------------------------------------
// Placeholder: the set-up screens' own controls are not built yet; each hands every message to
// the window system's default. GamPendingControlProc stands for every class whose procedure
// belongs to a screen not built yet.
i16 GamPendingControlProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

