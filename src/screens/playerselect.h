// The player select screen (500): who plays the game. Stored people, computer golfers and,
// outside tournaments, recorded rounds of this course are listed on the left, one panel at a
// time chosen by the named choices of its kind beside it (or the list selector's steps); a click on a line puts that player into the game's list on
// the right, a click on a game row takes him out again. The add and remove arrows show which
// way a click moves a player. Next goes on to the play options, back to the match set-up.
//
// The screen is built together with the player creation screen (600, plrcreate.h), hidden, so
// that the game flow only fills and shows it. Every list is a list view of eight rows with its
// own scroll bar; the game's players (play/slots.h) fill them. Which player stands in which place of the game is the game layer's
// (GamAddPlayerToGame and its kin); this module only shows it and passes the clicks on.
#pragma once

#include <span>
#include <string>

#include "core/types.h"
#include "play/savedrounds.h"
#include "play/screenids.h"
#include "sim/playertable.h"

inline constexpr u16 kSelLinesShown = 8;
// The key of a placeholder row: a free place of a tournament group or field, or of a match.
inline constexpr u32 kSelPlaceholderKey = 0x7FFF7FFC;

// Builds player select and, hidden, player creation; 0 or the first failing code.
ErrorCode GscCreatePlayerSelectScreen();
// The two details panels of the screen (hidden).
ErrorCode GscCreatePlayerDetailsPanel(WinHandle screen);
ErrorCode GscCreateAIPlayerDetailsPanel(WinHandle screen);
// A computer golfer's name, skill word with attribute 9, and handicap in panel 6100, shown.
void GscShowAIPlayerDetails(u16 fileNumber);
// Refills the stored lists (humans, computer golfers) and the game's lists.
void GscRefillPlayerLists();
// The screen is shown with all its children: what it keeps hidden (the details panels, the
// remove arrow, the panels the selector does not show, empty lines, scroll bars of lists that
// fit) is hidden again.
void GscRestorePlayerSelectLook();

// Mode 0: player select built again, its lists filled, and entered; other modes do nothing.
void GwpEnterPlayerSelectAgain(u16 mode);
// 1 when the name does not fit the player panel's 150 pixels: its first word in FUTBCN14, the
// rest in capitals in FUTXB14I, and 4 pixels; or when a measurement fails. Font 0 afterwards.
u16 GwpFitNameToBox(const char* name);
// The steps of a list's scroll bar for the number of items: n - 7 above 8 items, else 1. The
// lists' scroll bars follow their rows; the reset shows the list from its first row again:
// kind 2 the stored people (530), 3 nothing, others the recorded rounds (540). 0.
ErrorCode GwpResetListSliders(u16 kind);
u16 GwpListSliderSteps(u16 items);
// The list selector's value after a step: 1 recorded rounds, 2 people, 3 computer golfers; the
// recorded rounds are skipped (`noRounds`) in a tournament or with a recorded round in the game.
u16 GwpCorrectSelectorValue(u16 value, bool stepOn, bool noRounds);
// The handicap as the screens write it: "%5.1f" of tenths, a negative value as "%+5.1f" of its
// magnitude (a plus handicap).
void GwpFormatHandicap(char* out, u32 size, i16 tenths);

// The row procedures of the lists: the game's (6078, 6080), the stored people's (530), the
// recorded rounds' (540) and the computer golfers' (6076). A stored row's key is the game row's
// key it would get: (id << 16) | kind.
i16 GwpGameListRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpGameListRowProc2(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpSavedPlayerRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpSavedRoundRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpPlayerListRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// A recorded round's summary in the details panel 547, shown; nothing when it cannot be read.
void GscShowRoundDetails(u16 round);
// What the details panel shows of a recorded round beyond its name, course, tee and date: the
// record line (553) "[%3d rd]Last rounds   %u rounds" of the round's running score and the
// rounds the player's record counts, and the best 18-hole round on the round's course (555)
// and best nine holes (holes 1-9 of the best scores hole by hole, 556) as "%s : %u" ("%s : %u+"
// from 99 up), each shown only when the player's record has it.
struct GscRoundRecordTexts {
  std::string record;
  std::string best18, best9;
  bool best18Shown = false, best9Shown = false;
};
GscRoundRecordTexts GscFormatRoundRecord(const RoundSummary& summary, const PlayerDetails& details);

// Window procedures (the game's class table binds them).
i16 GwpPlayerDeleteYesProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 182
i16 GwpRoundDeleteYesProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 183
i16 GwpPlayerSelectSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 169
// A named choice of the left list's kind (6064 to 6066): a click shows that kind's list, as the
// selector's steps do; the chosen kind's name is lit, one that cannot be chosen now is dimmed.
i16 GwpPlayerKindChoiceProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 335
i16 GwpAnimatedIconProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);        // 239
i16 GamPlayerSelectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 154
