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
// The same over holes 1 to `lastHole` (1..18).
u16 HofBestHolesTotal(const PlayerDetails& details, u16 course, u32 lastHole);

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
// Reads SAVED\SHOTS afresh into the saved-shot list and its lines.
ErrorCode HofBuildShotList();
// Whether a saved shot's course can be read for its hole; asks for the course disc while it
// cannot. 0 when the player gives up.
u16 HofCheckCourseAvailable(u32 course, u16 hole);
// The after-shot panel's result lines (the play's own filler), then the panel shown and enabled.
void HofFillShotPanel(const WorldPos* start, LieWord lie);
// The end of a replayed saved shot: the after-shot panel with its lines and only continue.
ErrorCode HofEndSavedShot(const WorldPos* start, LieWord lie);
// A replay runs without commentary: the switch is remembered and turned off until the hall of
// fame is back (HofLeaveToScreen).
void HofSilenceCommentary();
// Continue after a replayed saved shot: the play screen gives way to the hall of fame on its
// saved-shot page, the shot and the player chosen before still chosen, the commentary as it was.
void HofLeaveToScreen();
// When the hall of fame is the current screen: clicks its back button and answers 1.
u16 HofLeaveIfShown();
// The tee position of the shot last shown in the details, from its header (16.16 metres).
WorldPos HofGetShotHeaderPosition();
// The tee position of the saved shot being replayed: the start in the header of the shot the
// hall of fame chose to replay; into *out, which is returned.
WorldPos* GamGetSavedShotTee(WorldPos* out);

// The screen's own timer command: one step of the credits roll.
inline constexpr u16 kCmdRollStep = 0x4852;

i16 GwpHallOfFameProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofListLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofShotListSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofPlayerListSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 HofDeleteYesProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// For tests: the page shown, the first line of the shown page, and the list contents.
u8 HofGetPageForTests();
const std::vector<u16>& HofGetShotListForTests();
