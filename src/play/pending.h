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

// ---- The speaker -----------------------------------------------------------------------------------
// Placeholder: the speaker service is not reached yet.

// Kind 3 sounds the PC speaker at 1046 Hz for 200 ms; every other kind does nothing.
void GamBeep(u16 kind);

// ---- The ball in the fly-over ------------------------------------------------------------------
// Placeholder: the ball's dot in the hole's fly-over (window 244), drawn through camera slot 2
// behind what stands nearer; `first` 1 for the start frame. Draws nothing until it is built.
void GamDrawVideoBallDot(u16 first);

// ---- Drawing the play screen ---------------------------------------------------------------------
// Placeholder: the play screen's buttons and the saved shots are not built yet.

// Refreshes the club and stance windows and the in-game panel after the green grid toggles.
void GamResetPlayButtons();

// ---- Window procedures of the play and set-up screens -----------------------------------------------
// Placeholder: the set-up screens' own controls are not built yet; each hands every message to
// the window system's default. GamPendingControlProc stands for every class whose procedure
// belongs to a screen not built yet.
i16 GamPlayOptionSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamPlayerSelectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamPendingControlProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);


// ---- The game flow behind the play screen's controls ------------------------------------------
// Placeholder: the game layer's stance and club-choice hand-overs are built by the game layer
// shell; until it lands these do what its screen flow does, so that the play screen's controls
// work.

// Sets the stance panel from the shot-setting word and opens it; the tee-height slider only on
// the tee. 0.
i16 GamShowStancePanel();
// Chooses the club of club button `button` (4311 + n: the n-th club of the bag) unless it is the
// present club or the ball lies on the green; with `reload` the swing is chosen again. 0.
i16 GamSelectClubFromButton(u16 reload, WindowID button);


// Placeholder: the photograph reload belongs to the play of a hole; until then nothing is
// reloaded.
void GamClearPhotoDrawn();
void GamReloadCurrentPhotograph();
// Placeholder: the plan view's play-screen half opens it from the 3-D view; not built yet.
void GamOpenPlanView();


// ---- The play screen round the address ------------------------------------------------------------
// Placeholder: the play screen's entry and panels and the game layer's hand-overs are built by
// the play screen and the game layer shell; until they land the address only does what it can
// without them: no hand-over to the play screen, no shot windows, no new-photo button, no
// player panel, no tournament round message.
void GamEnterPlayScreen();
ErrorCode GamRefreshShotWindows();
void GamShowNewPhotoButton();
void GamRefreshPlayerPanel();
void GamShowTournamentRoundMessage();

// ---- Play of a hole --------------------------------------------------------------------------------
