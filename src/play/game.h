// The game layer: which top-level screen is current and the hand-overs between screens, the
// main menu's buttons, the back action, the game-layer flags, the game's player slot table and
// the procedures of a few game windows (the play window, titled texts, the golfer window, the
// in-game menu button).
//
// Screens are built by their creators (screens/); this module only hides, shows and destroys
// them, moves the pointer and keeps the current screen id.
#pragma once

#include <array>
#include <cstddef>

#include "core/types.h"

// Screen ids (the top windows' ids).
enum : WindowID {
  kScrMainMenu = 2,
  kScrPlay = 200,
  kScrScoreCard = 400,
  kScrPlayerSelect = 500,
  kScrPlayerCreate = 600,
  kScrSystemOptions = 730,
  kScrMatch = 800,
  kScrPlayOptions = 900,
  kScrCourseSelect = 1000,
  kScrConnection = 1100,
  kScrPractice = 1200,
  kScrHallOfFame = 1910,
  kScrSaveLoad = 2000,
  kScrTournament = 6030,
  kScrAIStats = 6300,
};

// ---- the first screen ------------------------------------------------------------------------------

// Leaves the game for the main menu (in a network game for the connection screen): game sounds
// stop, the menu is built (fatal on error) and entered with the pointer on the single-round
// entry, and the menu music starts. The test build opens the developer screen named by
// TEEMARK_TEST_SCREEN instead, when one is named.
void GamEnterMainMenu();

// ---- hand-overs between the set-up screens ------------------------------------------------------------
// Each hides and disables the current screen, enables and shows the new one (disabled, with the
// cursor hidden, while the network's screen-control state is below 2 where the screen says so),
// puts the pointer on its default control, makes it current and repaints. The screen must have
// been built.

void GamEnterCourseSelect();     // 1000, pointer on the next button 1012
void GamEnterTournamentScreen(); // 6030, pointer on 6050
void GamEnterMatchScreen();      // 800, pointer on 898
void GamEnterPlayOptions();      // 900, pointer on 998
// 500, remembered the screen it came from as the previous one; the pointer on the next button
// 508 when the game has players, else on the player list 521 (stored people exist) or the new
// player button 506; outside a tournament 508 is disabled while nobody plays.
void GamEnterPlayerSelect();
// 730, built here; network polling is suspended in a session, delayed messages are dropped and
// game sounds stop. The screen it came from is remembered as the previous one.
void GamEnterSystemOptions();
// 6300, built here after the current computer golfer's attributes are backed up.
void GamEnterAIStatsScreen();
// The swing trial on screen 200 (built here): the music fades, the pointer goes to 1935 and the
// ambient sound starts. The screen it came from is remembered as the previous one.
void GamEnterShotViewer();
// From the course select to the match screen (built here); 0.
i16 GamCourseSelectToMatch();
// Leaves the player select outside a tournament: back (0) to the match screen, or on (1) to
// the play options; on with nobody in the game only beeps. 0.
i16 GamLeavePlayerSelect(u16 forward);
// The start of a network game on every machine: from the game room to the course select. 1.
i16 GamNetStartCourseSelect();

// ---- back and end ---------------------------------------------------------------------------------------

// The back action (Esc, the back commands) by the current screen; 1 when handled, 0 after it
// clicked the main menu's exit button (the exit question is then open).
i16 GamEscapeScreen();
// Ends the round: holes restored, course unloaded, temporary shot files deleted, sounds
// stopped, back to the main menu with its music, the play window destroyed, all players gone.
void GamQuitRound();

// ---- the play screen -------------------------------------------------------------------------------------

// Enters the play screen for the current player at his address: the last address's buttons go,
// the screen it came from is hidden (not in a lesson), the plate, wind, lie, club and distance
// panels, the golfer and his ball are shown, the swing and menu buttons offered as the player
// and the network allow, and the view is opened: at once, or after the hole preview (the view
// opens when the preview ends, or at once when there is none to play) or the match-strokes
// message.
void GamEnterPlayScreen();
// The opening of the play view after the play screen was entered: aim marker, flag (when in view)
// and ball shown, the pointer on the swing button, the ambient sound started, then after a short
// pause the play window hears 520, the flag's timer starts and the wind indicator shows.
void GamRevealPlayView();
// Set while the view waits for the hole preview to end (the preview's end reveals it).
void GamSetRevealPending(u16 pending);
u16 GamIsRevealPending();

// The player plate: name (the surname placed right after the first name), distance to the pin,
// stroke number, par and the score (against par, or holes up in match play). The first error of
// a text.
ErrorCode GamRefreshPlayerPanel();
// The plate, the lie name and the distance and height panel; the first error of a text.
ErrorCode GamRefreshShotWindows();
// The score as the plate shows it: level (text 171), "+%-3d" over par, "%-3d" under; in match
// play "%2d %s" with holes up (426) or down (427), all square (428). Cut to `size`.
void GamFormatScoreText(char* text, std::size_t size, u16 format, i16 score);
// The current player's score the plate shows: his running score, which a hole moves only once
// it is recorded (in match play the holes up, negative down).
i16 GamGetPlateScore();
// The new-photograph button 338: offered (with the photograph's rank among those that show the
// ball) only when another photograph shows it, to a player the computer does not drive and, in
// a network game, on his own machine.
void GamShowNewPhotoButton();
// The next photograph that shows the ball becomes the player's, with its own aim, and the view
// is rebuilt round it.
void GamChooseNewPhotograph();
// After the photograph changed: the club text and colour, the stance panel, the club button,
// and the buttons that blend their faces over the photograph.
void GamResetPlayButtons();
// Opens the stance panel 216 from the shot-setting word; the tee-height slider only on the tee. 0.
i16 GamShowStancePanel();
// Chooses the club of club button `button` (4311 + n: the n-th club of the bag) unless it is the
// present club or the ball lies on the green; with `reload` the swing is chosen again. 0.
i16 GamSelectClubFromButton(u16 reload, WindowID button);

// ---- tournaments ----------------------------------------------------------------------------------------

// At the start of a tournament round: the round's message once (text 666, the round number,
// text 667), then the score card, on which the groups start.
void GamShowTournamentRoundMessage();
// The message for `round`, cut to `size`.
void GamFormatRoundMessage(char* text, std::size_t size, u16 round);

// ---- the in-game menu ------------------------------------------------------------------------------------

// An entry of the in-game menu was chosen (its window): the menu closes, then 238 system options,
// 241 quit the round, 346 drop on the line from the hole, 347 play again from the previous spot,
// 348 chat on or off (network games), 406 the score card at the current hole.
void GamGameMenuCommand(WinHandle entry);
// The rows the options button asks of the in-game menu for the current player (bits of the
// menu's item mask).
u32 GamGetGameMenuMask();

// ---- flags -----------------------------------------------------------------------------------------

u16 GamIsGameMenuOpen();
void GamSetGameMenuOpen(u16 open);
// The plan-view-open flag: set by a click in the plan view; the aim line stops blinking.
u16 GamIsPlanViewOpen();
void GamSetPlanViewOpen(u16 open);
u16 GamGetPlanViewToggle();
void GamSetPlanViewToggle(u16 toggle);
u16 GamIsAimDragActive();
void GamSetAimDragActive(u16 active);
void GamCancelAimDrag();
// The screen column the player aims through; the screen's middle at start.
i16 GamGetAimScreenX();
void GamSetAimScreenX(i16 x);
// Asks the course select to check the chosen course's space when it is entered next.
void GamRequestCourseCheck();
// 0 in normal use; set, the play screen shows the developer windows 203, 205 and 229.
u16 GamGetTraceDisplay();

// ---- the speaker -----------------------------------------------------------------------------------

// Kind 3, the error and saved-shot beep: the speaker at 1046 Hz for 200 ms; every other kind
// makes no sound.
void GamBeep(u16 kind);

// ---- the game's player slot table -------------------------------------------------------------------

struct GamPlayerSlot {
  u16 kind = 0;  // 0 free, 1 recorded round, 2 human player, 3 computer golfer
  i16 id = 0;
};
inline constexpr u16 kGamPlayerSlotCount = 64;
// All 64 entries := 0.
void GamClearPlayerSlotTable();
std::array<GamPlayerSlot, kGamPlayerSlotCount>& GamGetPlayerSlotTable();

// ---- window procedures --------------------------------------------------------------------------------

i16 GamGolferWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamPanelWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamTitleTextProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamQuickStartButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamPracticeButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamPlayButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamNetworkButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamOptionsButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamHallOfFameButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamLoadButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamExitButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamQuitConfirmProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamTournamentButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamFlagTimerWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamReturnToViewButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamGameMenuButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamOptionsBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GamShotSettingButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
