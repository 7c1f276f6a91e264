// The player creation screen (600): where a person or a computer golfer is made or edited. The
// controls write the details buffer (play/player.h) as they are used: name, sex and the golfer
// figure of that sex, hand, handicap kind, shirt colour, mouse direction, swing trace, the bag of
// at most fourteen clubs and the short-game distance; a computer golfer's attributes are edited
// on a screen of their own (aiattrib.h). Accept saves the player's file, back drops a new one;
// both return to player select.
//
// The screen is built hidden with player select (playerselect.h). The game flow opens it for a
// player with GscFillPlayerCreateScreen after the buffer holds him: the controls take his values
// and the windows of his kind are shown. The player set-up controls (the new-player and mode
// buttons of player select, the bag lines, the short-game slider, accept and back) are
// plsetup.h's.
#pragma once

#include "core/types.h"
#include "play/screenids.h"

inline constexpr u16 kPcClubCount = 19;
inline constexpr u16 kPcShirtCount = 8;

// Builds the screen, hidden; 0 or the first failing code.
ErrorCode GscCreatePlayerCreateScreen();
// Fills the controls from the details buffer and shows the windows of `kind` (2 a person, 3 a
// computer golfer), hiding the others.
void GscFillPlayerCreateScreen(u16 kind);
// Destroys player creation and player select.
void GscDestroyPlayerScreens();
// Skill line 712 is disabled for types 0 and 1, lines 710 and 711 for type 2.
void GscDisablePlayerTypeButtons(u16 type);
// The short-game distance (centimetres) written into window 717.
void PlsShowShortGameDistance(u16 centimetres);
// The short-game slider's steps: the distances (centimetres) a player can choose.
inline constexpr u16 kPcShortGameSteps = 7;

// Window procedures (the game's class table binds them).
i16 GwpPlrDetail7ButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 71
i16 GwpPlrColourBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 72
i16 GwpPlrDetail1RadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 74
i16 GwpPlrDetail2RadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 75
i16 GwpPlrDetail4RadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 76
i16 GwpPlrDetailTextProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 77
i16 GwpPlrDetail3RadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 78
i16 GwpGolferSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 181
i16 GwpPlayerNameEditProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 240
i16 GwpHandicapOkButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 243
i16 GwpAIStatsLinkProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);       // 329
