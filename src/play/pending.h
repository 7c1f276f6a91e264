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

// ---- The game flow round the players ----------------------------------------------------------
// Placeholder: there is no game flow yet.

// With a recorded round in the game, whether it was played from the back tee (the saved
// rounds keep it); 0 until saved rounds exist.
u16 SavGetRecordedBackTee();

// ---- Drawing the play screen ---------------------------------------------------------------------
// Placeholder: the play screen's buttons and the saved shots are not built yet.

// Refreshes the club and stance windows and the in-game panel after the green grid toggles.
void GamResetPlayButtons();

// ---- Window procedures of the play and set-up screens -----------------------------------------------
// Placeholder: the swing button, the after-shot buttons and the
// set-up screens' own controls are not built yet; each hands every message to the window
// system's default. GamPendingControlProc stands for every class whose procedure belongs to a
// screen not built yet.
i16 GamSwingButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamDropButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamSaveShotButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamEndHoleButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamPendingControlProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Placeholder: the saved-round lists are not built; there is nothing to free.
void SavFreeRoundLists();
// Placeholder: the recorded-round filter of player select (the course its rounds must be of,
// and the filter's value); there are no recorded-round lists to filter yet.
void SavSetRoundFilterKey(u32 course);
void SavSetRoundFilterValue(u16 value);

// ---- The players of a game: the slot table and the set-up lists ------------------------------------
// Placeholder: these are the saved data's ("Saved data ... and the game's players"); until they
// land they work for stored people (kind 2) and computer golfers (kind 3) as the set-up lists
// describe, and a recorded round (kind 1) is never added, since its files are not read yet.
// The player select's windows they fill are screens/playerselect.h's.

// 1 when an entry of the slot table holds exactly (kind, id).
u16 GamIsPlayerInGame(i16 id, u16 kind);
// The first free entry, 64 when none is.
u16 GamFindFreePlayerSlot();
// Adds the stored player to the game and its list (6078, or in a tournament a computer golfer
// beyond the group 6080); 0 when refused (a full game sounds the speaker), else 1.
u32 GamAddPlayerToGame(i16 id, u16 kind);
// Takes the player out of the game and its list; 0, or 1 when he is not in the table.
i16 GamRemovePlayerFromGame(i16 id, u16 kind);
// 1 recorded rounds (540), 2 stored people (521..528 over slider 530), 3 computer golfers
// (6076); a player already in the game is shown disabled.
ErrorCode GamFillPlayerList(u16 list);
// The game's lists from the player table, with the free places of a tournament or match.
ErrorCode GamFillGamePlayerLists();
// Opens player creation for a stored player (his details loaded, the titles of editing).
i16 GamEditPlayer(i16 id, u16 kind);
// Shows player creation (600) for the details buffer's player of `kind`; another type in the
// buffer is fatal ("Player type mismatch in GamActivatePlrCreateWindow").
void GamActivatePlrCreateWindow(u16 kind);

// Placeholder: the recorded rounds of this course are not read yet: none match, none can be
// opened (error 60), marked or deleted.
u16 SavCountMatchingRounds();
u16 SavGetMatchingRound(u16 index);
ErrorCode SavOpenRound(u16 round);
void SavSetRoundToDelete(u16 round);
void SavCommitRoundDelete(u16 confirm);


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

// Placeholder: the end of a hole belongs to the play of a hole; until then a hole never ends.
void GamEndHole(u16 mode);

// Placeholder: the dropback and the temporary shot files belong to "Saved data ..."; until then
// there are no dropback controls, no drop is possible and no shot is written.
ErrorCode DrpCreateDropBackWindows(WinHandle screen);
void DrpSetDropKind(u16 kind);
u16 DrpStartDropBack(u16 show, u16 query);
void DrpPlayFromPreviousSpot();
ErrorCode SavWriteShot(u16 player, u16 hole, u16 kind);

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
