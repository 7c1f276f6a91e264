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

inline constexpr WindowID kPcScreen = 600;
inline constexpr WindowID kPcTitle = 652;
inline constexpr WindowID kPcSubtitle = 654;
inline constexpr WindowID kPcName = 662;
inline constexpr WindowID kPcMale = 668;
inline constexpr WindowID kPcFemale = 672;
inline constexpr WindowID kPcRightHanded = 678;
inline constexpr WindowID kPcLeftHanded = 682;
inline constexpr WindowID kPcGolferName = 684;
inline constexpr WindowID kPcGolferSlider = 685;
// Detail 4: the player keeps the club he chose; the game does not choose one for each lie.
inline constexpr WindowID kPcOwnClubSwitch = 688;
inline constexpr WindowID kPcHandicap = 691;
inline constexpr WindowID kPcColour = 695;
inline constexpr WindowID kPcBackSwingLeft = 700;
inline constexpr WindowID kPcBackSwingRight = 701;
inline constexpr WindowID kPcMouseMarker = 702;
inline constexpr WindowID kPcButtonSwitch = 708;
inline constexpr WindowID kPcTrialButton = 610;
inline constexpr WindowID kPcClubNote = 616;
inline constexpr WindowID kPcClubWarning = 617;
inline constexpr WindowID kPcFirstClub = 621;
inline constexpr WindowID kPcFirstSkill = 710;
inline constexpr WindowID kPcShortGameValue = 717;
inline constexpr WindowID kPcShortGameSlider = 718;
inline constexpr WindowID kPcAccept = 699;
inline constexpr WindowID kPcBack = 698;
inline constexpr WindowID kPcComputerHeading = 6202;
inline constexpr WindowID kPcAttributesLink = 6204;
inline constexpr WindowID kPcAttributesLabel = 6205;
// The frames under the trial button and the bag's note (a person's only).
inline constexpr WindowID kPcTrialFrame = 6206;
inline constexpr WindowID kPcClubNoteFrame = 6207;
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
u16 PlsShortGameDistanceOfStep(u16 step);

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
