// The save and load screen (window 2000): four slots of saved games (SAVED\GAMES\GAME01.SA2 to
// GAME04.SA2) or, while the tournament switch (extended match option 24) is on, of saved
// tournaments (SAVED\TOURNEY\GOLF01.TRN to GOLF04.TRN), each with a summary of what it holds.
// In load mode (from the main menu and the tournament set-up) a used slot is loaded and the
// game goes on; in save mode (from the score card) the game is saved into the chosen slot.
//
// Reading a slot's summary loads that game's match settings, so the screen keeps the current
// settings aside while it is built. A slot that cannot be read counts as empty and is offered
// for saving.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

enum : WindowID {
  kSaveScreen = 2000,
  kSaveGamesPanel = 2001,
  kSaveTourneyPanel = 2002,
  kSaveBack = 2009,
  kSaveSlotList = 2010,
  kSaveFirstSlot = 2011,
  kSaveKindSwitch = 6010,
};

// Mode 0 loads, 1 saves. The two openers behave alike; both build the screen with
// GscBuildSaveScreen and make it current.
ErrorCode GscOpenSaveScreen(u16 mode);
ErrorCode GscOpenTournamentSaveScreen(u16 mode);
ErrorCode GscBuildSaveScreen(u16 mode);
// Fills slot box k (0 to 3) of the list.
ErrorCode GscShowSavedGameDetails(WinHandle list, u16 slot);
// The slots the screen chose when it was built: the first used (load) and the first empty
// (save) one; 0xFFFF when none.
u16 GscGetRememberedLoadSlot();
u16 GscGetRememberedSaveSlot();
// The load mode's start button (0 in save mode or without the screen). It is enabled only while
// the chosen slot holds a game: greyed, it tells the player that an empty slot cannot be loaded.
WinHandle GscGetLoadButton();
// The names of a saved game as the first line shows them: the longest run of names that fits
// `width` pixels in the current font, joined by ", " and always ending in ", ...".
std::string GscJoinSlotNames(const std::vector<std::string>& names, u16 width);

i16 GwpSaveScreenBackProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 193
i16 GwpSaveScreenCancelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 196
i16 GwpSaveGameButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 195
i16 GwpSaveSlotFrameProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 189
