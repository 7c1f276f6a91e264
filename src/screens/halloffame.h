// The hall of fame (window 1910): three pages over one background. The statistics page lists
// the saved human players and shows the lifetime statistics of the one clicked; the saved-shot
// page lists the shots of SAVED\SHOTS with the details of the one clicked, which can be replayed
// or deleted; the text page is the credits.
//
// The figures come from the player's profile (its statistics block) and from each saved shot's
// header; the lists are read afresh each time the screen is built or a shot is deleted. Only
// files named SHOTnnnn.REC are listed, and a shot file whose header cannot be read shows no
// details.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/types.h"
#include "play/player.h"

// ---- what the pages show ---------------------------------------------------------------------

// "%5.1f" of value / 10, or for a plus handicap (negative) "%+5.1f" of value / -10.
std::string HofFormatHandicap(i16 tenths);
// a / b as "%4.2f", "0.00" when b is 0.
std::string HofFormatAverage(u32 a, u32 b);
// The best round on course 1 to 8, or kPlrNoStatistic when none.
u16 HofBestRound(const PlayerDetails& details, u16 course);
// The sum over the 18 holes of the best score of each hole on course 1 to 8; kPlrNoStatistic
// when any hole has none (15).
u16 HofBestHolesTotal(const PlayerDetails& details, u16 course);

// The saved shots' numbers, from the names SHOTnnnn.REC (any case) of the folder, in rising
// order; other names are left out.
std::vector<u16> HofScanShotFolder(const std::string& folder);
// Whether a name is one of those, and its number.
bool HofParseShotName(const char* name, u16* number);

// ---- the screen ---------------------------------------------------------------------------------

// Builds the screen and enters it on the statistics page (the hall of fame's entry).
ErrorCode GscCreateHallOfFameScreen();
// 0 the text page, 1 statistics, 2 saved shots.
ErrorCode HofShowPage(u8 page);
void HofRegisterClasses();
// When the hall of fame is the current screen: clicks its back button and answers 1.
u16 HofLeaveIfShown();
// The tee position of the shot last shown in the details, from its header (16.16 metres).
WorldPos HofGetShotHeaderPosition();
// The tee position of the saved shot being replayed: the start in the header of the last stored
// shot read; into *out, which is returned.
WorldPos* GamGetSavedShotTee(WorldPos* out);

i16 GwpHallOfFameProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofListLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofShotListSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofPlayerListSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofDeleteYesProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// For tests: the page shown, the first line of the shown page, and the list contents.
u8 HofGetPageForTests();
const std::vector<u16>& HofGetShotListForTests();
