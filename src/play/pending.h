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

// ---- Opening player creation for a player ------------------------------------------------------
// Placeholder: the game flow's opening of player creation belongs with the game's players
// (play/slots.h), which do not hold it yet; these stand in, filling the screen through
// screens/plrcreate.h.

// Opens player creation for a stored player (his details loaded, the titles of editing); 1
// when his file cannot be read (nothing opens), else 0.
i16 GamEditPlayer(i16 id, u16 kind);
// Shows player creation (600) for the details buffer's player of `kind`; another type in the
// buffer is fatal ("Player type mismatch in GamActivatePlrCreateWindow").
void GamActivatePlrCreateWindow(u16 kind);


// Placeholder: the photograph reload belongs to the play of a hole; until then nothing is
// reloaded.
void GamClearPhotoDrawn();
void GamReloadCurrentPhotograph();
// Placeholder: the plan view's play-screen half opens it from the 3-D view; not built yet.
void GamOpenPlanView();


// ---- The after-shot hand-over ----------------------------------------------------------------------
// Placeholder: the after-shot panel belongs to the play of a hole; the play window hands it
// message 528 (wParam the event) here, and until it lands nothing opens.
void GamHandOverAfterShot(u16 event);

// ---- Play of a hole --------------------------------------------------------------------------------
