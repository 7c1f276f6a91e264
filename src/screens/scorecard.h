// The score card: the screen shown after every hole and at the end of a round.
//
// Screen 400 (class 212, over NEWSCORE.TGA) is built on the first card of a game and kept; each
// card rebuilds its page window, 401 the group page (one block of rows per group of the match:
// the holes' scores, gross and net, with the par and stroke-index rows under them) or 402 the
// standings page (the players sorted by their standing, 16 rows at a time with a row slider).
// Nine hole columns show at a time and scroll with the hole slider. The buttons continue play
// (the next hole, the next round or the end of the game), save the game, save the round, switch
// pages and quit. In a tournament the card also steps the simulated groups on a timer
// (message 532 to the screen), and it words the end-of-round and end-of-game messages.
//
// The end of a hole builds the card with ScdCreateScoreCard and scrolls it with
// ScdScrollToCurrentHole, offers to save the round (ScdOfferSaveRound) and shows the round's
// result (ScdShowRoundResult). The rules that pick what continue does and who leads are split
// into pure routines (ScdDecideContinueAction, ScdComposeTournamentMessage, ScdComposeLeaders)
// so that they can be checked case by case; the routines the game calls gather the facts from
// the player table, the match settings and the network and hand them over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/types.h"
#include "window/screenids.h"

// ---- ids ----------------------------------------------------------------------------------------

inline constexpr WindowID kScdGroupPage = 401;
inline constexpr WindowID kScdStandingsPage = 402;
inline constexpr WindowID kScdContinueButton = 404;
inline constexpr WindowID kScdRoundNumber = 405;
inline constexpr WindowID kScdSaveButton = 407;
inline constexpr WindowID kScdTitle = 1540;
inline constexpr WindowID kScdTopBar = 5001;
inline constexpr WindowID kScdHoleSlider = 5014;
inline constexpr WindowID kScdRowSlider = 5015;
inline constexpr WindowID kScdPageButton = 6400;
inline constexpr WindowID kScdParTotal = 1390;
inline constexpr WindowID kScdParFirst = 1391;          // 1391..1399 the shown holes' pars
inline constexpr WindowID kScdStrokeIndexFirst = 1401;  // 1401..1409 their stroke indexes
// The windows of a grid row: id kScdCellIdBase + cell key + column, columns 0..8 the shown
// holes, 9 the row's total, 10 the running score and 11 the row's label.
inline constexpr WindowID kScdCellIdBase = 5100;
inline constexpr u16 kScdCellsPerRow = 12;
// The name and handicap of player line n: kScdNameIdBase + 2n and + 2n + 1.
inline constexpr WindowID kScdNameIdBase = 4400;

inline constexpr WindowMessage kScdTimerMessage = 532;
inline constexpr u32 kScdTimerMs = 500;

// ---- building -----------------------------------------------------------------------------------

// mode 0 the group page, 1 the standings page, 2 the page the player last chose. Builds 400
// when it does not exist, else takes the old page down; builds the page and everything on it.
ErrorCode ScdCreateScoreCard(u32 mode);
// Rewrites the title, the round number, the par rows and every cell of the current page.
void ScdRefreshScoreCard();
// The first column that shows the nine holes round the current hole (no earlier than the first
// hole of the round), the hole slider set to it, the card refreshed. Nothing without a card.
void ScdScrollToCurrentHole();
// Writes the lengths of the nine shown holes for the tee of match option 1, in the player's
// units without the unit word ("%3d" yards, or whole metres), into the windows first to
// first + 8 that exist. No window of the card's own pages is a length row.
void ScdShowHoleLengths(WindowID first);
// The status line's hole: how many holes of the round are played or being played (the current
// hole counts while it is still in play), so that a round of holes 3 and 7 reads "1 of 2".
u16 ScdHoleOfRound();

// ---- the grid's layout --------------------------------------------------------------------------

struct ScdLayout {
  u16 playersPerGroup = 1;  // P
  u16 sides = 1;            // S
  u16 groups = 1;           // G (on the standings page at most 16 / P when P x G is above 16)
  u16 rounds = 1;           // R
  u16 rowKinds = 1;         // N
  u16 blockRows = 1;        // B = max(S x R x N, P)
  u16 rowCount = 0;         // the rows the page shows at most: P x G
  bool compact = false;     // G x B below 13 on the group page: par rows, blocks spread out
  u16 gridTop = 69;         // the top bar's y is gridTop - 1
};
// The layout of page 1 (group) or 0 (standings) from the match settings.
ScdLayout ScdComputeLayout(u16 groupPage);
// The y of group block g's first row, and of the par rows (compact layouts only).
u16 ScdBlockTop(const ScdLayout& layout, u16 group);
u16 ScdParRowsTop(const ScdLayout& layout);

// ---- cells --------------------------------------------------------------------------------------

// The cell type of a format and row kind (2 gross, 3 net, 4 the hole's value); formats outside
// 0..7 read as stroke play.
u16 ScdCellType(u16 format, u16 rowKind);
// The palette index of a hole's score against its par: 71 ("G", 3 or more under) to 77 ("M",
// 3 or more over); 74 ("J") is par.
u8 ScdScoreColourIndex(i16 score, i16 par);
// The text of a cell of the slot's row of that kind (column 0..8 the shown holes, 9 the total,
// above 9 the running score) into out; returns the text colour (20 unless a stroke-play score
// shows its colour against par). The slot's record is read directly; the current player stays.
u8 ScdFormatScoreCell(char* out, std::size_t size, u16 slot, u16 rowKind, u16 column);
// The label of a row of that kind for the current format ("" when none).
void ScdFormatRowLabel(char* out, std::size_t size, u16 rowKind);
// The slot's name as the card shows it: "surname, first name" when both parts are present.
void ScdGetPlayerName(char* out, std::size_t size, u16 slot);
// A course handicap in tenths: "%5.1f" of value / 10, or "%+5.1f" of value / -10 for a player
// better than scratch.
void ScdFormatHandicap(char* out, std::size_t size, i32 tenths);

// ---- continue --------------------------------------------------------------------------------------

// The facts continue decides by.
struct ScdContinueFacts {
  bool allHoledOut = false;     // H: nobody of the group is left on the hole
  bool lastHole = false;        // L: no rounds left and no next hole
  bool offline = false;         // Q: no network session and no network game
  bool humanPlays = false;      // U: the current player is not computer-driven
  bool drivesScreens = false;   // C: this machine drives the shared screens
  bool matchPlay = false;
  bool matchDecided = false;
  bool tournament = false;
};
// 0 play on to the next hole, 1 the card waits for the player, 2 the card waits for the end
// of the round or the game.
u16 ScdDecideContinueAction(const ScdContinueFacts& facts);
ScdContinueFacts ScdGatherContinueFacts();
u16 ScdGetContinueAction();

// ---- the tournament ---------------------------------------------------------------------------------

// One step of the simulated groups; 1 while more steps are due.
u16 ScdAdvanceTournament();
// Starts the timer (532 to the screen after 500 ms) and removes it.
void ScdStartTournamentTimer();
void ScdStopTournamentTimer();
// Steps of the timer left before the other groups advance.
i32 ScdGetTournamentCountdown();
void ScdSetTournamentCountdown(i32 steps);

// A leader at the head of the standings, as the messages name him.
struct ScdLeader {
  std::string name;
  bool humanOnCourse = false;  // a person of the group on the course
};
// The end-of-round message of a tournament (at most 200 bytes with its terminator; names that
// do not fit end the list with ", ..."). leaders are the players level at the head of the
// standings, in standings order; fieldSize is match option 21.
std::string ScdComposeTournamentMessage(u16 roundsLeft, u16 fieldSize,
                                        const std::vector<ScdLeader>& leaders);
// The leaders line of a game that is not a tournament (at most 100 bytes with its terminator).
std::string ScdComposeLeaders(u16 fieldSize, const std::vector<ScdLeader>& leaders);
// The same from the player table (sorted here) and the match settings.
std::string ScdFormatTournamentMessage();
void ScdFormatLeaders(char* out, std::size_t size);
// Match play: who is how many up, with or without holes left.
void ScdFormatLeaderLine(char* out, std::size_t size);

// ---- messages -----------------------------------------------------------------------------------------

// When continue would wait for the player and 9 or more holes are still to play: asks whether
// to save the round (1); else 0 and nothing shown.
u16 ScdOfferSaveRound();
// The result of a game that is not a tournament, in a message box.
void ScdShowRoundResult();
// After the handicap update: who won (or all square), over the card.
void ScdShowMatchResult();
// At the start of a match-play hole with handicap strokes: how many the player receives or
// gives, over the play window; 1 when shown, 0 when there are none.
u16 GwpShowMatchStrokes();

// ---- window procedures and classes ------------------------------------------------------------------

i16 GwpScoreCardProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 212
i16 GwpScoreCardPageProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 328
i16 ScdHoleSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 326
i16 ScdRowSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 327
i16 ScdContinueButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam); // 191
i16 ScdQuitButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 222
i16 ScdSaveButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 188
i16 ScdSaveRoundButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);// 194
i16 ScdPageButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 192
i16 ScdSaveRoundYesProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 225
i16 ScdDiscAnsweredProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 200
i16 ScdQuitConfirmProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 223
i16 ScdPanelRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 228
// Registers the card's classes 326, 327, 192, 200, 223 and 228.
void GscRegisterScoreCardClasses();

// ---- state, for the game layer and the tests ----------------------------------------------------------

// 1 the group page, 0 the standings page.
u16 ScdGetPageFlag();
u16 ScdGetFirstColumn();
u16 ScdGetFirstRow();
u16 ScdGetRowCount();
