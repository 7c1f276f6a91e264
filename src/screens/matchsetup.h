// The match set-up (800) and tournament set-up (6030) screens, between course select and player
// select, and the procedures of their controls: the navigation buttons, the format, team-size
// and tournament lists, the field-size and rounds spinners, the team-mode radios and the load
// buttons; the description box that explains the entry under the pointer.
//
// The roads: single round, course select -> match -> player select (a fresh one); tournament,
// course select -> tournament -> match -> player select. Back goes the same way home. A
// navigation button disables itself, builds and enters the next screen (a build failure is
// fatal) and destroys the screen it leaves.
#pragma once

#include "core/types.h"
#include "window/screenids.h"

inline constexpr WindowID kGscMatchDescription = 839;
inline constexpr WindowID kGscFormatList = 884;
inline constexpr WindowID kGscTeamSizeList = 885;
inline constexpr WindowID kGscMatchNext = 898;
inline constexpr WindowID kGscMatchBack = 899;
inline constexpr WindowID kGscTournamentScreen = 6030;
inline constexpr WindowID kGscFieldSizeValue = 6032;
inline constexpr WindowID kGscFieldSizeSlider = 6033;
inline constexpr WindowID kGscRoundsValue = 6035;
inline constexpr WindowID kGscRoundsSlider = 6036;
inline constexpr WindowID kGscTournamentKindList = 6040;
inline constexpr WindowID kGscTournamentLevelList = 6042;
inline constexpr WindowID kGscTournamentLoad = 6046;
inline constexpr WindowID kGscTournamentNext = 6050;
inline constexpr WindowID kGscTournamentBack = 6051;

// Build the screens, hidden (the game layer enters them). 0, or the first failing code.
ErrorCode GscCreateMatchScreen();
ErrorCode GscCreateTournamentScreen();
// The description box 839 of the match set-up, hidden and empty.
ErrorCode GscCreateMatchDescriptionBox(WinHandle screen);

// Marks every row of the format and team-size lists available (enabled) or not for the present
// format and side size; when the present pair is not allowed the side size goes back to 1 or 2
// and the team-size list follows. `changed` is the option just changed (0 or 14).
void MatchRefreshFormatLists(u16 changed);

// Kind 0 hides the description box; kinds 1, 2 and 3 fill it with "MCH", "TM_" or "MSC" +
// "DSC%02u" of key + 1 in the language's extension from the main data folder (a file that
// cannot be read leaves it empty, a long one is cut to the box) and show it.
void GwpShowDescription(u16 kind, u32 key);
// Mode 0: course select afresh (divots cleared). Any other mode: player select afresh (slots
// and players cleared, the recorded-round filter set to the course, temporary shot files gone).
void GwpBackToCourseSelect(u16 mode);

// Window procedures (the class table binds them).
i16 GwpMatchNavButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 161
i16 GwpTeamModeRadioProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 167
i16 GwpPlayerCountSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);  // 168
i16 GwpLoadButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);         // 172
// Row procedures of the lists.
i16 GwpFormatRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpTeamSizeRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpTourneyRowProc(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpTourneyRowProc2(u32 key, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
