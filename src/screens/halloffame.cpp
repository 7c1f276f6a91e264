/*
 * Runs the hall of fame, one screen window with three pages: rolling credits, saved players with
 * their statistics, and saved shots that can be replayed or deleted. Build makes the windows up
 * front, except the statistics lines, which BuildStatistics makes once a player is chosen;
 * HofShowPage then shows the set for one page. Clicks reach the button, list line and slider
 * procedures, which change gHallOfFame and lay the page out again. A replay destroys the screen,
 * and HofLeaveToScreen builds it afresh, taking the earlier choices from gKept. HofRegisterClasses
 * has to run before the screen is first built.
 */
#include "screens/halloffame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/setup.h"
#include "core/textids.h"
#include "anim/video.h"
#include "course/course.h"
#include "platform/statereset.h"
#include "play/media.h"
#include "display/font.h"
#include "display/screen.h"
#include "platform/files.h"
#include "play/afterpanel.h"
#include "sim/ballflight.h"
#include "play/game.h"
#include "play/gamesound.h"
#include "play/holestart.h"
#include "play/gametexts.h"
#include "play/savedshots.h"
#include "play/shotfiles.h"
#include "sim/swing.h"
#include "play/swingctl.h"
#include "play/windwindow.h"
#include "sim/wind.h"
#include "screens/frontend.h"
#include "screens/playscreen.h"
#include "sound/commentary.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/window.h"
#include "window/winclassids.h"
#include "play/courseplay.h"

namespace {

constexpr WindowID kScreen = 1910;
constexpr WindowID kTitle = 1911;
constexpr WindowID kSubtitle = 1912;
constexpr WindowID kDelete = 1913;
constexpr WindowID kBack = 1916;
constexpr WindowID kTextButton = 1917;
constexpr WindowID kStatsButton = 1918;
constexpr WindowID kShotsButton = 1919;
constexpr WindowID kReplay = 1920;
constexpr WindowID kPageUp = 1921;
constexpr WindowID kPageDown = 1922;
constexpr WindowID kShotSlider = 1923;
constexpr WindowID kPlayerSlider = 1924;
// From here to kShotLine the ids are bases to which a line's index is added, so each run must end
// before the next base. Credits start at kTextPage + 1 and detail labels at kShotBox + 1, because
// the base itself is the containing window. Eight courses give 33 statistics lines, ids 2200 to
// 2232 and 2250 to 2282.
constexpr WindowID kTextPage = 2100;
constexpr WindowID kStatsLayout = 2200;  // the first label; values from 2250
constexpr WindowID kStatsValue = 2250;
constexpr WindowID kShotBox = 2300;
constexpr WindowID kShotValue = 2350;
constexpr WindowID kPlayerLine = 2400;
constexpr WindowID kShotLine = 2450;
constexpr WindowID kAfterRetake = 256;
constexpr WindowID kAfterMulligan = 258;
constexpr WindowID kAfterSaveShot = 254;
constexpr WindowID kAfterPickUp = 260;
constexpr WindowID kAfterContinue = 262;
constexpr WindowID kFbBarWindow = 359;
// Shared by the player and the shot list: Build makes this many line windows for each, and the
// sliders scroll the entries through them.
constexpr u16 kListLines = 15;
constexpr u16 kTextPerPage = 17;
constexpr u16 kStatsPerPage = 16;
// Ties three places together: the labels in Build, the values in FillShotDetails and the rows in
// LayOutShotDetails. A new detail has to be added to the labels and the values at the same
// position.
constexpr u16 kShotDetailLines = 11;
constexpr u16 kShotWindLine = 7;  // of the detail lines: the wind the shot was played in
constexpr u16 kRightEdge = 605;
constexpr i32 kTextTop = 76;
constexpr i32 kTextRow = 20;
// One pixel a step, so a credit row of 20 pixels takes 20 steps, about one second.
constexpr u32 kRollStepMs = 50;

constexpr u16 kScreenClass = kWcHallOfFame;
constexpr u16 kNavClass = kWcHofNav;
constexpr u16 kThreeClass = kWcHofThree;
constexpr u16 kLineClass = kWcHofLine;
constexpr u16 kLabelClass = kWcTitleText;
constexpr u16 kShotSliderClass = kWcHofShotSlider;
constexpr u16 kPlayerSliderClass = kWcHofPlayerSlider;
constexpr u16 kDeleteYesClass = kWcHofDeleteYes;
constexpr u16 kFontButtons = kFontFutBcn10;
constexpr u16 kFontLines = kFontFutBcn12;
constexpr u16 kFontTitle = kFontFutXb14Italic;
constexpr u16 kFontSubtitle = kFontFutBcn14;
constexpr u16 kTextFlags = 0x800;

// What the screen shows now. It is reset whenever the screen is built anew, so nothing that must
// survive a replay may live only here.
struct HallOfFameState {
  // 0 is the credits, 1 the players and statistics, 2 the saved shots; HofShowPage treats other
  // values as 2.
  u8 page = 1;
  // The credit line at the top when the roll is 0, counted from 1, while firstStats counts from 0.
  i16 firstText = 1;
  i16 firstStats = 0;
  u16 textLines = 0;
  i32 roll = 0;  // pixels the credits have rolled up
  // How many label and value pairs exist as windows. BuildStatistics uses it to destroy the old
  // pairs, and the page functions use it to hide them.
  u16 statsLines = 0;
  // Rows of the player list that hold an entry, at most 15. ShowLines leaves the blank rows hidden
  // and disabled, so they take no clicks.
  u16 playerLines = 0;
  u16 shotLines = 0;
  bool statsFilled = false;
  // True while header and the detail windows describe a shot that was read successfully. Replay
  // and delete both test it before they act.
  bool shotFilled = false;
  // An index into shots, not a file number. It has meaning only while shotFilled is set, and its
  // users also check it against the size of the list.
  u16 selectedShot = 0;
  // File numbers in ascending order, from HofScanShotFolder; the position in the list is the
  // entry's index.
  std::vector<u16> shots;
  std::vector<u16> players;
  ShotHeader header{};
};
HallOfFameState gHallOfFame;

// What outlives the screen while a saved shot is replayed: the shot and the player chosen, and
// the commentary's switch before the replay silenced it.
struct Kept {
  // A file number rather than a list index, because the list is scanned again after the replay and
  // positions may have shifted.
  u16 shot = 0;  // its number; 0 none
  bool playerChosen = false;
  u16 player = 0;  // the saved player's file number
  // Written by HofSilenceCommentary and put back by HofLeaveToScreen.
  u16 speech = 0;
  // Read by GamGetSavedShotTee, so it has to be set before the replay's round starts.
  ShotHeader header{};  // of the shot replayed
};
Kept gKept;

// Gives 0 for an id with no window, which the callers here test for or use to skip work.
WinHandle H(WindowID wid) { return WinWindowIDExists(wid) != 0 ? WinGetWinHandleFromWindowID(wid) : 0; }
// A message to an id with no window is dropped. The page functions rely on this when they hide or
// show windows that may not exist.
void Send(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (WinWindowIDExists(wid) != 0) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}
// Visibility and input go together here. Where a button should stay visible but dead, as the
// replay button does without a shot, the two messages are sent separately instead.
void Show(WindowID wid, bool shown) {
  Send(wid, shown ? kWmShow : kWmHide);
  Send(wid, shown ? kWmEnable : kWmDisable);
}
// The position travels in one parameter, x in the low 16 bits and y in the high 16.
void MoveTo(WindowID wid, u16 x, u16 y) {
  Send(wid, kWmMove, 0, static_cast<u32>(x) | static_cast<u32>(y) << 16);
}
// Moves the window so that its right side stands at kRightEdge, keeping its y: a value 60 pixels
// wide goes to x 545. It works from the present width, so it must be called again after the text
// changes.
void RightAlign(WindowID wid) {
  const WinHandle hwnd = H(wid);
  if (hwnd == 0) return;
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(hwnd, &x, &y, &w, &h);
  MoveTo(wid, static_cast<u16>(kRightEdge - w), y);
}

// Creates a text window and gives it its string and colours. A failed creation returns at once; a
// failed string still sets the colours and returns its error. Callers choose the font with
// ScrSetFont beforehand.
ErrorCode Text(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, u32 style,
               const char* text, u8 ink, u8 paper, u16 classId = kLabelClass) {
  WinHandle hwnd = 0;
  if (const ErrorCode error = WinCreateWindow(&hwnd, wid, classId, style, x, y, w, h, parent, 0);
      error != kErrNone) {
    return error;
  }
  const ErrorCode error = WinSetWindowString(hwnd, text, kTextFlags);
  WinSetTextColours(hwnd, ink, paper);
  return error;
}

// A missing window counts as success, so a list can be refilled without checking that its lines
// exist.
ErrorCode SetString(WindowID wid, const std::string& text) {
  const WinHandle hwnd = H(wid);
  if (hwnd == 0) return kErrNone;
  return WinSetWindowString(hwnd, text.c_str(), kTextFlags);
}

// Profile counters of 32 bits are stored as two 16-bit words, the low one first: words 1 and 2
// give 2 * 65536 + 1 = 131073.
u32 U32At(const PlayerDetails& d, u32 offset) {
  return PlrGetStatisticWord(d, offset) | static_cast<u32>(PlrGetStatisticWord(d, offset + 2)) << 16;
}

// ---- the statistics page ------------------------------------------------------------------------

struct StatsLine {
  // kGscNoText marks a course line, whose label is the course's name and is filled in by
  // BuildStatistics.
  TextID label;
  // An empty value marks a heading; BuildStatistics draws its label in a different ink.
  std::string value;
};

// The page's lines for a profile: skill level; handicap; rounds, holes and strokes; three distances; four
// averages; holes in one, eagles, birdies; then the best round and the best 18 holes of each
// listed course from 1 to 8.
std::vector<StatsLine> StatisticsLines(const PlayerDetails& d, const std::vector<u16>& courses,
                                       std::vector<std::string>* courseNames) {
  // The 15 fixed lines come first, then two headings, each followed by one line per course: three
  // courses give 15 + 2 + 6 = 23 lines. With no course there are still 17, one more than a page
  // holds, so the page arrows appear for any profile.
  std::vector<StatsLine> lines;
  const auto count = [&](TextID label, u32 offset) {
    lines.push_back({label, std::to_string(U32At(d, offset))});
  };
  // Drives and holed shots in yards or metres, a putt in feet and inches where it is short.
  const auto distance = [&](TextID label, u32 offset) {
    char text[48];
    GamFormatDistance(text, sizeof text, static_cast<i32>(U32At(d, offset)),
                      offset == 218 ? 0 : 1);
    lines.push_back({label, text});
  };
  // The player's skill level heads the page, as on his profile.
  const u16 level = std::min<u16>(PlrGetProfileOption(d, 5), 2);
  lines.push_back({kTxtSkillLevelLabel, WinGetTextFromID(static_cast<TextID>(kTxtLevelBeginner + level))});
  lines.push_back({kTxtHandicapLabel, HofFormatHandicap(d.handicap)});
  count(kTxtStatRoundsPlayed, 126);
  count(kTxtStatHolesPlayed, 130);
  count(kTxtStatShotsPlayed, 134);
  distance(kTxtStatLongestDrive, 214);
  distance(kTxtStatLongestPutt, 218);
  distance(kTxtStatLongestShot, 222);
  // Strokes per hole over the finished holes, as the averages by par below are: all shots over
  // finished holes counted a hole in play (8 strokes on one hole and 2 of the next read 10.00
  // beside "Average on par 4 8.00").
  lines.push_back({kTxtStatAverageScore,
                   HofFormatAverage(U32At(d, 238) + U32At(d, 242) + U32At(d, 246),
                                    U32At(d, 250) + U32At(d, 254) + U32At(d, 258))});
  lines.push_back({kTxtStatAveragePar3, HofFormatAverage(U32At(d, 238), U32At(d, 250))});
  lines.push_back({kTxtStatAveragePar4, HofFormatAverage(U32At(d, 242), U32At(d, 254))});
  lines.push_back({kTxtStatAveragePar5, HofFormatAverage(U32At(d, 246), U32At(d, 258))});
  count(kTxtStatHolesInOne, 226);
  count(kTxtStatEagles, 234);
  count(kTxtStatBirdies, 230);
  const char* none = WinGetTextFromID(kTxtNoneWord);
  // The first pass lists the best rounds, the second the best 18 holes. Each pass appends the
  // course names once more to courseNames, so the names added after the original ones run in step
  // with the course lines.
  for (const bool rounds : {true, false}) {
    lines.push_back({rounds ? kTxtBestRoundLabel : kTxtBestRound18, ""});
    for (size_t i = 0; i < courses.size(); ++i) {
      const u16 value = rounds ? HofBestRound(d, courses[i]) : HofBestHolesTotal(d, courses[i]);
      // kPlrNoStatistic means there is no result for this course; it is shown as the word for none
      // rather than as a number.
      lines.push_back({kGscNoText, value == kPlrNoStatistic ? none : std::to_string(value)});
      courseNames->push_back((*courseNames)[i]);
    }
  }
  return lines;
}

// The installed courses numbered 1 to 8 (at most 8) with their names; one that cannot be read
// is left out.
void ListCourses(std::vector<u16>* numbers, std::vector<std::string>* names) {
  if (CrsBuildCourseList() != kErrNone) return;
  const u32 current = CrsGetCurrentCourse();
  for (i16 i = 0; i < CrsGetCourseCount() && numbers->size() < 8; ++i) {
    const u32 course = CrsGetListedCourse(static_cast<u16>(i));
    // The profile has best scores for courses 1 to 8 only, see HofBestRound and HofBestHolesTotal.
    if (course < 1 || course > 8) continue;
    CrsSetCurrentCourse(course);
    if (CrsLoadCourseFile(course) != kErrNone) continue;
    const char* name = CrsGetCourseName(0);
    numbers->push_back(static_cast<u16>(course));
    names->push_back(name != nullptr ? name : "");
  }
  CrsSetCurrentCourse(current);
  // 0 means that no course was current, so there is no file to load again.
  if (current != 0) CrsLoadCourseFile(current);
}

// Replaces the statistics windows with those of one profile. They are created hidden and all at
// the same height; LayOutStatistics gives them their rows and shows them. Every way out after the
// font is changed sets kFontSmall again.
ErrorCode BuildStatistics(const PlayerDetails& d) {
  WinHandle screen = H(kScreen);
  // The old pairs go first because the new ones take the same ids, and a profile may now have a
  // different number of lines.
  for (u16 i = 0; i < gHallOfFame.statsLines; ++i) {
    for (const WindowID wid : {static_cast<WindowID>(kStatsLayout + i), static_cast<WindowID>(kStatsValue + i)}) {
      WinHandle old = H(wid);
      if (old != 0) WinDestroyWindow(&old);
    }
  }
  std::vector<u16> courses;
  std::vector<std::string> names;
  ListCourses(&courses, &names);
  std::vector<std::string> lineNames(names);
  const std::vector<StatsLine> lines = StatisticsLines(d, courses, &lineNames);
  ScrSetFont(kFontButtons);
  size_t courseLine = 0;
  for (u16 i = 0; i < lines.size(); ++i) {
    std::string label = lines[i].label != kGscNoText ? WinGetTextFromID(lines[i].label) : "";
    const bool heading = lines[i].value.empty();
    // lineNames holds the names once, then once more for each pass. With courses A and B it is A B
    // A B A B, and the four course lines read indices 2 to 5.
    if (lines[i].label == kGscNoText) label = "  " + lineNames[names.size() + courseLine++];
    if (const ErrorCode error = Text(screen, static_cast<WindowID>(kStatsLayout + i), 348, 90, 0, 0,
                                     kWsHidden, label.c_str(), heading ? 91 : 32, 6);
        error != kErrNone) {
      ScrSetFont(kFontSmall);
      return error;
    }
    if (const ErrorCode error = Text(screen, static_cast<WindowID>(kStatsValue + i), 500, 90, 0, 0,
                                     kWsHidden, lines[i].value.c_str(), 35, 6);
        error != kErrNone) {
      ScrSetFont(kFontSmall);
      return error;
    }
    RightAlign(static_cast<WindowID>(kStatsValue + i));
  }
  ScrSetFont(kFontSmall);
  // Set only after all pairs exist, since the other functions take this count as the number of
  // windows to address. The page starts again at its first line for the new player.
  gHallOfFame.statsLines = static_cast<u16>(lines.size());
  gHallOfFame.statsFilled = true;
  gHallOfFame.firstStats = 0;
  return kErrNone;
}

// Shows the arrows only when the lines exceed a page; first counts from 1. With 23 lines and 16 a
// page, first 1 enables only down (17 <= 23) and first 17 enables only up (33 > 23). The disabled
// down arrow is what keeps paging from passing the end, as HofButtonProc limits only the upper end
// of the list.
void UpdatePageButtons(i16 last, i16 first, i16 perPage) {
  if (last > perPage) {
    Send(kPageUp, first >= 2 ? kWmEnable : kWmDisable);
    Send(kPageDown, first + perPage <= last ? kWmEnable : kWmDisable);
    Send(kPageUp, kWmShow);
    Send(kPageDown, kWmShow);
    Send(kPageUp, kWmCommand, kCmdComposeFace, 1);
    Send(kPageDown, kWmCommand, kCmdComposeFace, 1);
  } else {
    Show(kPageUp, false);
    Show(kPageDown, false);
  }
}

// Hides all pairs, then stacks up to 16 from firstStats on, 20 pixels apart, from y 90 to 390 at
// most. Each window keeps its own x, so the right alignment done in BuildStatistics survives.
void LayOutStatistics() {
  for (u16 i = 0; i < gHallOfFame.statsLines; ++i) {
    Send(static_cast<WindowID>(kStatsLayout + i), kWmHide);
    Send(static_cast<WindowID>(kStatsValue + i), kWmHide);
  }
  u16 y = 90;
  for (u16 i = static_cast<u16>(gHallOfFame.firstStats); i < gHallOfFame.statsLines && i < gHallOfFame.firstStats + kStatsPerPage; ++i) {
    const WindowID label = static_cast<WindowID>(kStatsLayout + i);
    const WindowID value = static_cast<WindowID>(kStatsValue + i);
    u16 x = 0, oldY = 0, w = 0, h = 0;
    WinGetWindowRect(H(label), &x, &oldY, &w, &h);
    MoveTo(label, x, y);
    WinGetWindowRect(H(value), &x, &oldY, &w, &h);
    MoveTo(value, x, y);
    Send(label, kWmShow);
    Send(value, kWmShow);
    y = static_cast<u16>(y + 20);
  }
  // The statistics page counts its lines from 0; the buttons' rule counts from 1.
  UpdatePageButtons(static_cast<i16>(gHallOfFame.statsLines), static_cast<i16>(gHallOfFame.firstStats + 1), kStatsPerPage);
  WinRepaintAll();
}

// ---- the saved-shot page ------------------------------------------------------------------------

// The lie's name: the lie indicator's glyphs in their order name texts 710 to 729.
TextID LieNameText(LieWord lie) {
  static constexpr char kGlyphs[] = "0*+,-/.123456789:;<)";
  const char glyph = GamGetLieGlyph(lie).glyph;
  // One less than the array's size, so the string's closing zero is never matched. The position is
  // the offset from the first text: '.' is at index 6 and gives kTxtLieInHole + 6.
  for (u16 i = 0; i < sizeof kGlyphs - 1; ++i) {
    if (kGlyphs[i] == glyph) return static_cast<TextID>(kTxtLieInHole + i);
  }
  return kTxtLieUnknown;
}

std::string ShotFileName(u16 number) {
  char name[64];
  GamSavedShotFileName(name, sizeof name, number);
  return name;
}

// Fills the detail values from the saved shot's header; false when the file cannot be read.
bool FillShotDetails(u16 number) {
  std::vector<u8> bytes;
  ShotHeader header;
  if (!FilReadWholeFile(ShotFileName(number).c_str(), &bytes) ||
      DecodeShotHeader(bytes, &header) != kErrNone) {
    gHallOfFame.shotFilled = false;
    return false;
  }
  gHallOfFame.header = header;
  char text[96];
  std::vector<std::string> values;
  values.emplace_back(header.playerName.data());
  values.emplace_back(header.courseName.data());
  values.push_back(std::to_string(header.hole));
  const std::time_t when = static_cast<std::time_t>(header.savedAt);
  // gmtime applies no time zone, so the stored time is shown as it was recorded. A time that
  // cannot be converted or formatted leaves the line blank.
  const std::tm* local = std::gmtime(&when);
  if (local == nullptr || std::strftime(text, sizeof text, "%d %b '%y %H:%M", local) == 0) text[0] = 0;
  values.emplace_back(text);
  // A club number above 18 gives a blank value instead of a text from beyond the club names; the
  // skill level below is guarded in the same way at 2.
  values.emplace_back(header.club <= 18 ? WinGetTextFromID(static_cast<TextID>(kTxtClubShort0 + header.club)) : "");
  values.emplace_back(header.handicapKind <= 2 ? WinGetTextFromID(static_cast<TextID>(kTxtLevelBeginner + header.handicapKind)) : "");
  values.emplace_back(WinGetTextFromID(LieNameText(header.lie)));
  // The wind that blew for the shot, as the play screen showed it: its swing header recorded the
  // wind's state. A file without one falls back on the wind slider's mean speed.
  f64 mph = 0;
  // The slider's speed is a fixed-point number with 16 fraction bits: 655360 / 65536 = 10 mph.
  if (!GamStoredShotWindMph(bytes, &mph)) mph = WndSliderToSpeed(header.windSlider) / 65536.0;
  std::snprintf(text, sizeof text, "%.0f %s", WndSpeedInPlayerUnits(mph), WinGetTextFromID(WndSpeedUnitText()));
  values.emplace_back(text);
  for (const i32 d : {header.shotLength, header.startToPin, header.restToPin}) {
    GamFormatDistance(text, sizeof text, d, 0);
    values.emplace_back(text);
  }
  for (u16 i = 0; i < kShotDetailLines; ++i) {
    SetString(static_cast<WindowID>(kShotValue + i), values[i]);
  }
  gHallOfFame.shotFilled = true;
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests read the details a chosen shot shows.
  std::printf("hof: shot %u wind %s\n", static_cast<unsigned>(number), values[kShotWindLine].c_str());
  std::fflush(stdout);
#endif
  return true;
}

void LayOutShotDetails() {
  Send(kShotBox, kWmShow);
  u16 y = 82;
  for (u16 i = 0; i < kShotDetailLines; ++i) {
    const WindowID label = static_cast<WindowID>(kShotBox + 1 + i);
    const WindowID value = static_cast<WindowID>(kShotValue + i);
    MoveTo(label, 348, y);
    // The values change width with each shot chosen, so they are aligned again here; the rectangle
    // is then read back to keep the new x while y is set to the row.
    RightAlign(value);
    u16 x = 0, oldY = 0, w = 0, h = 0;
    WinGetWindowRect(H(value), &x, &oldY, &w, &h);
    MoveTo(value, x, y);
    Send(label, kWmShow);
    Send(value, kWmShow);
    y = static_cast<u16>(y + 20);
  }
  Send(kReplay, kWmCommand, kCmdComposeFace, 1);
  Send(kDelete, kWmCommand, kCmdComposeFace, 1);
  // Eleven lines never exceed a page of 16, so this call hides both arrows.
  UpdatePageButtons(kShotDetailLines, 0, kStatsPerPage);
  WinRepaintAll();
}

// ---- lists ------------------------------------------------------------------------------------

// A list: 15 lines and, when there are more entries, a vertical slider whose value is the
// first entry shown.
void FillList(WindowID firstLine, WindowID sliderWid, const std::vector<std::string>& entries,
              u16* used) {
  // The slider's value is the index of the first entry shown. With 20 entries and value 5 the
  // lines show entries 5 to 19; without a slider the list starts at 0. Lines past the last entry
  // are blanked and not counted in used.
  const u16 first = WinWindowIDExists(sliderWid) != 0 ? static_cast<u16>(GadGetSliderValue(H(sliderWid))) : 0;
  *used = 0;
  for (u16 i = 0; i < kListLines; ++i) {
    const size_t at = static_cast<size_t>(first) + i;
    SetString(static_cast<WindowID>(firstLine + i), at < entries.size() ? entries[at] : "");
    if (at < entries.size()) ++*used;
  }
}

ErrorCode MakeSlider(WinHandle screen, WindowID wid, u16 classId, size_t entries) {
  WinHandle slider = 0;
  if (const ErrorCode error =
          WinCreateWindow(&slider, wid, classId, kWsHidden, 272, 100, 17, 270, screen, 4);
      error != kErrNone) {
    return error;
  }
  // One step for each possible first entry: 20 entries in 15 lines give 6 steps, values 0 to 5. A
  // list that fits gets a single step. The last step is passed as the start, and it carries the
  // value 0 after the table below is rewritten.
  const u16 steps = entries > kListLines ? static_cast<u16>(entries - kListLines + 1) : 1;
  if (const ErrorCode error = GadDefineSliderBar(slider, kGadSliderVertical, steps, static_cast<u16>(steps - 1));
      error != kErrNone) {
    return error;
  }
  u16 count = 0;
  MemHandle table = 0;
  if (const ErrorCode error = GadGetSliderSteps(slider, &count, &table); error != kErrNone) return error;
  u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  // A vertical slider counts upward: its top step shows the first entry.
  for (u16 i = 0; data != nullptr && i < count; ++i) {
    const u32 v = static_cast<u32>(count - 1 - i);
    std::memcpy(data + 4 * i, &v, sizeof v);
  }
  GadUpdateSliderThumb(slider);
  return kErrNone;
}

std::vector<std::string> PlayerNames() {
  std::vector<std::string> names;
  for (const u16 number : gHallOfFame.players) {
    PlayerDetails d;
    // A file that cannot be read still gets an entry, shown as "?", so that the names keep the
    // same indices as gHallOfFame.players. The files are read again on each refill of the list.
    names.emplace_back(PlrReadPlayerFile(number, kPlrTypeHuman, &d) == kErrNone ? d.name.data() : "?");
  }
  return names;
}

std::vector<std::string> ShotNames() {
  std::vector<std::string> names;
  for (const u16 number : gHallOfFame.shots) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %-u", WinGetTextFromID(kTxtSavedShotWord), static_cast<unsigned>(number));
    names.emplace_back(text);
  }
  return names;
}

// This and FillShotList take no arguments so that ListSlider can call either one as its refill
// function.
void FillPlayerList() { FillList(kPlayerLine, kPlayerSlider, PlayerNames(), &gHallOfFame.playerLines); }
void FillShotList() { FillList(kShotLine, kShotSlider, ShotNames(), &gHallOfFame.shotLines); }

// Scans the folder again and makes a new slider, because the number of steps is fixed when a
// slider is defined. The new slider is hidden and at the top of the list, so HofShowPage has to
// follow for it to appear.
ErrorCode BuildShotListNow() {
  gHallOfFame.shots = HofScanShotFolder("SAVED\\SHOTS\\");
  WinHandle old = H(kShotSlider);
  if (old != 0) WinDestroyWindow(&old);
  if (const ErrorCode error = MakeSlider(H(kScreen), kShotSlider, kShotSliderClass, gHallOfFame.shots.size());
      error != kErrNone) {
    return error;
  }
  FillShotList();
  return kErrNone;
}

// ---- building ---------------------------------------------------------------------------------

ErrorCode Button(WinHandle screen, WindowID wid, u16 classId, u16 x, u16 y, TextID text, u16 flags,
                 u32 style = kWsEnabled) {
  return GscCreateButton(screen, {wid, classId, x, y, 0, 0, style, 0, text, flags, 32, 33},
                         classId == kNavClass ? GscButtonKind::kNav : GscButtonKind::kThreeState);
}

// Creates the screen and its windows and fills both lists. Once a step fails the remaining ones
// are skipped through error. The font is switched before each group because the texts take the
// font in force. A player's statistics are not built here.
ErrorCode Build() {
  WinHandle screen = 0;
  if (const ErrorCode error = GscCreateScreenWindow(kScreen, kScreenClass, kWsHidden, 120,
                                                    "HALLFAME.TGA", &screen);
      error != kErrNone) {
    return error;
  }
  ScrSetFont(kFontTitle);
  ErrorCode error = GscCreateTextControl(screen, {kTitle, kLabelClass, 159, 26, 0, 0, kWsEnabled, 0,
                                                  kTxtHallTitle, kGscHeadingFlags, 20, 89});
  ScrSetFont(kFontSubtitle);
  if (error == kErrNone) {
    error = GscCreateTextControl(screen, {kSubtitle, kLabelClass, 158, 61, 0, 0, kWsEnabled, 0,
                                          kTxtPlayers, kGscHeadingFlags, 20, 89});
  }
  ScrSetFont(kFontButtons);
  struct B {
    WindowID wid;
    u16 classId, x, y;
    TextID text;
    u16 flags;
  };
  // The page arrows (20 x 20 each) stand one over the other in the right panel's corner, inside
  // its frame (to 634, 408): 12 apart they overlapped and the lower hung below the panel.
  for (const B& b : {B{kBack, kThreeClass, 516, 448, kTxtBack, 0x1208},
                     B{kTextButton, kNavClass, 156, 406, kTxtHallCreditsButton, 0x1208},
                     B{kShotsButton, kNavClass, 220, 406, kTxtHallShotsButton, 0x1208},
                     B{kStatsButton, kNavClass, 156, 376, kTxtHallStatsButton, 0x1208},
                     B{kPageUp, kThreeClass, 612, 364, kTxtBlankCaption, 0x1238},
                     B{kPageDown, kThreeClass, 612, 385, kTxtBlankCaption, 0x1240},
                     B{kReplay, kThreeClass, 515, 409, kTxtPlayAgain, 0x1210},
                     B{kDelete, kNavClass, 347, 409, kTxtDeleteButton, 0x1208}}) {
    if (error == kErrNone) error = Button(screen, b.wid, b.classId, b.x, b.y, b.text, b.flags);
  }
  if (error != kErrNone) {
    ScrSetFont(kFontSmall);
    return error;
  }
  GscFeedSound();
  // The lists' lines, the credits and the shot details.
  ScrSetFont(kFontLines);
  for (u16 i = 0; i < kListLines && error == kErrNone; ++i) {
    const u16 y = static_cast<u16>(100 + 18 * i);
    error = Text(screen, static_cast<WindowID>(kPlayerLine + i), 72, y, 196, 17, kWsHidden, " ", 28,
                 6, kLineClass);
    if (error == kErrNone) {
      error = Text(screen, static_cast<WindowID>(kShotLine + i), 72, y, 196, 17, kWsHidden, " ", 28,
                   6, kLineClass);
    }
  }
  ScrSetFont(kFontButtons);
  WinHandle textPage = 0;
  if (error == kErrNone) {
    // A plain window: it only holds the lines and paints them.
    error = WinCreateWindow(&textPage, kTextPage, kWcPanel, kWsHidden, 340, 70, 270, 340, screen, 20);
  }
  gHallOfFame.textLines = 0;
  // textLines is raised before the id is formed, so the first credit is kTextPage + 1, the
  // numbering PlaceCredits uses.
  for (TextID id = kTxtCreditsFirst; id <= kTxtCreditsLast && error == kErrNone; ++id) {
    ++gHallOfFame.textLines;
    const bool heading = id == kTxtCreditsFirst || id == kTxtCredits2 || id == kTxtCredits5 || id == kTxtCredits13;
    error = Text(textPage, static_cast<WindowID>(kTextPage + gHallOfFame.textLines), 348, 76, 0, 0, kWsHidden,
                 WinGetTextFromID(id), heading ? 91 : 32, 6);
  }
  ScrSetFont(kFontLines);
  WinHandle box = 0;
  if (error == kErrNone) error = WinCreateWindow(&box, kShotBox, kLabelClass, kWsHidden, 348, 62, 0, 0, screen, 24);
  if (error == kErrNone) {
    error = WinSetWindowString(box, WinGetTextFromID(kTxtHallShotsPage), kTextFlags);
    WinSetTextColours(box, 20, 66);
  }
  ScrSetFont(kFontButtons);
  // The labels' own ink (31) is near black on this screen's dark box: they take the light grey
  // of the hall's other labels so that they can be read.
  constexpr u8 kDetailLabelInk = 32;
  constexpr TextID kDetailLabels[kShotDetailLines] = {kTxtNameLabel, kTxtCourseLabel, kTxtHoleLabel,
      kTxtDateLabel, kTxtClubLabel, kTxtSkillLevelLabel, kTxtLieLabel, kTxtWindLabel,
      kTxtShotDistanceLabel, kTxtStartDistanceLabel, kTxtEndDistanceLabel};
  for (u16 i = 0; i < kShotDetailLines && error == kErrNone; ++i) {
    error = Text(box, static_cast<WindowID>(kShotBox + 1 + i), 348, 82, 0, 0, kWsHidden,
                 WinGetTextFromID(kDetailLabels[i]), kDetailLabelInk, 66);
    if (error == kErrNone) {
      error = Text(box, static_cast<WindowID>(kShotValue + i), 500, 82, 0, 0, kWsHidden, " ", 20, 66);
    }
  }
  ScrSetFont(kFontSmall);
  if (error != kErrNone) return error;
  // The lists.
  gHallOfFame.players.clear();
  PlrBuildSavedPlayerList(kPlrTypeHuman);
  for (u16 i = 0; i < PlrGetNumSavedPlayers(kPlrTypeHuman); ++i) {
    gHallOfFame.players.push_back(PlrGetSavedPlayerNumber(i, kPlrTypeHuman));
  }
  if (error = MakeSlider(screen, kPlayerSlider, kPlayerSliderClass, gHallOfFame.players.size()); error != kErrNone) {
    return error;
  }
  FillPlayerList();
  return BuildShotListNow();
}

bool SliderNeeded(size_t entries) { return entries > kListLines; }

// With shown false all 15 lines are hidden whatever used is, which is how the pages clear the
// other page's list.
void ShowLines(WindowID first, u16 used, bool shown) {
  for (u16 i = 0; i < kListLines; ++i) Show(static_cast<WindowID>(first + i), shown && i < used);
}

// The arrows are hidden first; LayOutStatistics brings them back if there are statistics. Until a
// player is chosen the page shows only the list.
void ShowStatisticsPage() {
  Show(kPageUp, false);
  Show(kPageDown, false);
  Show(kReplay, false);
  Show(kDelete, false);
  Send(kTextPage, kWmHide, 1);
  Send(kShotBox, kWmHide, 1);
  ShowLines(kShotLine, 0, false);
  ShowLines(kPlayerLine, gHallOfFame.playerLines, true);
  Show(kPlayerSlider, SliderNeeded(gHallOfFame.players.size()));
  for (u16 i = 0; i < gHallOfFame.statsLines; ++i) {
    Send(static_cast<WindowID>(kStatsLayout + i), kWmHide);
    Send(static_cast<WindowID>(kStatsValue + i), kWmHide);
  }
  if (gHallOfFame.statsFilled) LayOutStatistics();
}

// The credits roll upward a pixel a step; each line shows while it stands within the page's 17
// rows, and after the last line has gone by the first comes up from below again.
void PlaceCredits() {
  const i32 cycle = (gHallOfFame.textLines + kTextPerPage) * kTextRow;
  for (u16 i = 1; i <= gHallOfFame.textLines; ++i) {
    const WindowID line = static_cast<WindowID>(kTextPage + i);
    // In C++ the remainder of a negative number is negative, so the cycle is added and the
    // remainder taken again. One pixel into the roll the top line has -1, which becomes 1139 in a
    // cycle of 1140 and hides it.
    const i32 offset = (((i - gHallOfFame.firstText) * kTextRow - gHallOfFame.roll) % cycle + cycle) % cycle;
    if (offset > (kTextPerPage - 1) * kTextRow) {
      Send(line, kWmHide);
      continue;
    }
    u16 x = 0, oldY = 0, w = 0, h = 0;
    WinGetWindowRect(H(line), &x, &oldY, &w, &h);
    MoveTo(line, x, static_cast<u16>(kTextTop + offset));
    Send(line, kWmShow);
  }
}

void StartRoll() {
  const WinHandle screen = H(kScreen);
  if (screen == 0) return;
  // A step still waiting is removed first. Otherwise showing the page again would leave two chains
  // of steps running, and the credits would roll twice as fast.
  WinRemoveDelayedMessages(screen, kWmCommand);
  WinPostDelayedMessage(kRollStepMs, screen, kWmCommand, kCmdRollStep, 0);
}

void ShowTextPage() {
  Show(kReplay, false);
  Show(kDelete, false);
  Send(kShotBox, kWmHide, 1);
  for (u16 i = 0; i < gHallOfFame.statsLines; ++i) {
    Send(static_cast<WindowID>(kStatsLayout + i), kWmHide);
    Send(static_cast<WindowID>(kStatsValue + i), kWmHide);
  }
  ShowLines(kShotLine, 0, false);
  ShowLines(kPlayerLine, 0, false);
  Send(kTextPage, kWmShow);
  // Paging comes through here as well, so the roll starts from 0 with firstText exactly at the
  // top.
  gHallOfFame.roll = 0;
  PlaceCredits();
  UpdatePageButtons(static_cast<i16>(gHallOfFame.textLines - 1), gHallOfFame.firstText, kTextPerPage);
  StartRoll();
}

void ShowShotPage() {
  // The replay button stays visible without a shot but is disabled; the delete button disappears
  // altogether.
  Send(kReplay, gHallOfFame.shotFilled ? kWmEnable : kWmDisable);
  Show(kDelete, gHallOfFame.shotFilled);
  Send(kReplay, kWmShow);
  for (u16 i = 0; i < gHallOfFame.statsLines; ++i) {
    Send(static_cast<WindowID>(kStatsLayout + i), kWmHide);
    Send(static_cast<WindowID>(kStatsValue + i), kWmHide);
  }
  Send(kTextPage, kWmHide, 1);
  ShowLines(kPlayerLine, 0, false);
  ShowLines(kShotLine, gHallOfFame.shotLines, true);
  Show(kShotSlider, SliderNeeded(gHallOfFame.shots.size()));
  Send(kShotBox, kWmHide, 1);
  Show(kPageUp, false);
  Show(kPageDown, false);
  if (gHallOfFame.shotFilled) LayOutShotDetails();
}

}  // namespace

// ---- values ---------------------------------------------------------------------------------------

std::string HofFormatHandicap(i16 tenths) {
  char text[16];
  if (tenths < 0) {
    std::snprintf(text, sizeof text, "%+5.1f", tenths / -10.0);
  } else {
    std::snprintf(text, sizeof text, "%5.1f", tenths / 10.0);
  }
  return text;
}

// Nothing counted yet gives 0.00 instead of a division by zero; 10 strokes over 4 holes give 2.50.
std::string HofFormatAverage(u32 a, u32 b) {
  char text[32];
  std::snprintf(text, sizeof text, "%4.2f", b == 0 ? 0.0 : static_cast<double>(a) / b);
  return text;
}

// Courses 1 and 2 have words of their own; 3 to 8 follow one another from offset 270, so course 5
// is at 274.
u16 HofBestRound(const PlayerDetails& d, u16 course) {
  if (course == 1) return PlrGetStatisticWord(d, 138);
  if (course == 2) return PlrGetStatisticWord(d, 140);
  if (course >= 3 && course <= 8) return PlrGetStatisticWord(d, 270 + 2u * (course - 3));
  return kPlrNoStatistic;
}

u16 HofBestHolesTotal(const PlayerDetails& d, u16 course) { return HofBestHolesTotal(d, course, 18); }

// Adds the best scores for holes 1 to lastHole. Each word holds one hole for four courses, 4 bits
// a course; courses 1 to 4 share one table and 5 to 8 the other, and hole 18 has a separate word.
// For course 6, hole 3 the word is at 178 + 6 = 184 and the shift is 4.
u16 HofBestHolesTotal(const PlayerDetails& d, u16 course, u32 lastHole) {
  if (course < 1 || course > 8 || lastHole < 1 || lastHole > 18) return kPlrNoStatistic;
  const u32 table = course <= 4 ? 142 : 178;
  const u32 last = course <= 4 ? 282 : 284;
  const u16 shift = static_cast<u16>(4 * ((course - 1) % 4));
  u16 sum = 0;
  for (u32 hole = 1; hole <= lastHole; ++hole) {
    const u16 word = PlrGetStatisticWord(d, hole == 18 ? last : table + 2 * hole);
    const u16 score = (word >> shift) & 0xF;
    // 15 marks a hole without a score. One such hole makes the whole total unavailable, so a
    // partial sum is never returned.
    if (score == 15) return kPlrNoStatistic;
    sum = static_cast<u16>(sum + score);
  }
  return sum;
}

// "shot0012.rec" gives 12, while "SHOT12.REC" is refused for its length. Four digits reach at most
// 9999, which fits, and number is written only when the whole name matches.
bool HofParseShotName(const char* name, u16* number) {
  // Exactly "SHOT", four digits and ".REC", in any case.
  if (name == nullptr || std::strlen(name) != 12) return false;
  static constexpr char kShot[] = "SHOT";
  static constexpr char kRec[] = ".REC";
  u16 value = 0;
  for (int i = 0; i < 12; ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    if (i < 4 && c != kShot[i]) return false;
    if (i >= 8 && c != kRec[i - 8]) return false;
    if (i >= 4 && i < 8) {
      if (c < '0' || c > '9') return false;
      value = static_cast<u16>(value * 10 + (c - '0'));
    }
  }
  *number = value;
  return true;
}

std::vector<u16> HofScanShotFolder(const std::string& folder) {
  std::vector<u16> numbers;
  fs::FindData data;
  fs::Find* find = fs::FindFirst((folder + "*.REC").c_str(), &data);
  // FindFirst gives null when nothing matches; then the loop does not start and there is no search
  // to close.
  for (bool more = find != nullptr; more; more = fs::FindNext(find, &data)) {
    u16 number = 0;
    if ((data.attributes & fs::kAttrDirectory) == 0 && HofParseShotName(data.name.data(), &number)) {
      numbers.push_back(number);
    }
  }
  if (find != nullptr) fs::FindClose(find);
  // The search promises no order, and the list is shown by ascending number.
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// ---- the screen -----------------------------------------------------------------------------------

ErrorCode GscCreateHallOfFameScreen() {
  gHallOfFame = HallOfFameState{};
  gKept = Kept{};
  const ErrorCode error = Build();
  ScrSetFont(kFontSmall);
  if (error != kErrNone) return error;
  return HofShowPage(1);
}

// Switches to a page, first disabling and hiding whichever other screen is current. The page
// functions do not all hide both sliders, so that is done here before one of them shows its own.
ErrorCode HofShowPage(u8 page) {
  const WindowID current = ScreenGetCurrentID();
  if (current != 0 && current != kScreen && WinWindowIDExists(current) != 0) {
    WinSendMessageToWindowID(current, kWmDisable, 0, 0);
    WinSendMessageToWindowID(current, kWmHide, 0, 0);
  }
  Send(kScreen, kWmEnable, 1);
  Send(kScreen, kWmShow, 1);
  for (const WindowID wid : {kShotsButton, kStatsButton, kTextButton, kBack}) {
    Send(wid, kWmCommand, kCmdComposeFace, 1);
  }
  Show(kShotSlider, false);
  Show(kPlayerSlider, false);
  gHallOfFame.page = page;
  const TextID title = page == 1 ? kTxtPlayers : page == 0 ? kTxtHallTextPage : kTxtHallShotsPage;
  ScrSetFont(kFontSubtitle);
  const ErrorCode error = WinSetWindowText(H(kSubtitle), title, 6144);
  ScrSetFont(kFontSmall);
  if (error != kErrNone) return error;
  if (page == 1) {
    ShowStatisticsPage();
  } else if (page == 0) {
    ShowTextPage();
  } else {
    ShowShotPage();
  }
  ScreenSetCurrentID(kScreen);
  WinRepaintAll();
  return kErrNone;
}

ErrorCode HofBuildShotList() { return BuildShotListNow(); }

void HofSilenceCommentary() {
  // Has to be paired with HofLeaveToScreen: a second call in between would store the silenced
  // value and lose the player's own setting.
  gKept.speech = CmntGetSpeechSwitch();
  if (CmntIsEnabled() != 0) CmntSetSpeechSwitch(0);
}

// Returns 1 once the hole's course can be opened and 0 when the request for the disc is given up.
// The loop tries again after each answer, so a wrong disc simply leads to another request.
u16 HofCheckCourseAvailable(u32 course, u16 hole) {
  // A course on the hard disc needs no disc.
  if (SetupIsCourseInstalled(course) != 0) return 1;
  for (;;) {
    if (CrsOpenCourse(course, hole) != 0) return 1;
    // Holes 1 to 9 give disc 1 and holes 10 to 18 give disc 2.
    CrsSetNeededDisc(static_cast<u16>(hole / 10 + 1));
    CrsSetCourseSource(course);
    if (CrsAskForCourseDisc() == 0) return 0;
  }
}

void HofFillShotPanel(const WorldPos* start, LieWord lie) {
  GamFillShotLines(start, lie);
  Send(kPsAfterShotPanel, kWmShow, 1);
  // The panel alone: its buttons are the caller's to enable.
  Send(kPsAfterShotPanel, kWmEnable, 0);
}

ErrorCode HofEndSavedShot(const WorldPos* start, LieWord lie) {
  // The replay's panel keeps only continue, which leads back to the list: the other choices
  // belong to a round.
  if (const ErrorCode error = GscCreateAfterShotPanel(kScrPlay, 0); error != kErrNone) return error;
  // The recorded flight is shown in rounded steps; the ball rests where the shot rested.
  WorldPos rest{};
  if (MouGetRecordedRest(&rest) != 0) BflSetBallPosition(&rest);
  HofFillShotPanel(start, lie);
  for (const WindowID wid : {kAfterRetake, kAfterMulligan, kAfterSaveShot, kAfterPickUp}) Show(wid, false);
  Send(kMouGolferWindow, kWmHide);
  Send(kFbBarWindow, kWmHide);
  Send(kAfterContinue, kWmEnable);
  Send(kPsAfterShotPanel, kWmCommand, kCmdComposeFace, 1);
  Send(kAfterContinue, kWmCommand, kCmdComposeFace, 1);
  if (WinWindowIDExists(kAfterContinue) != 0) WinCentrePointerOnWindow(kAfterContinue);
  WinRepaintAll();
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests wait for the replay's panel by this line.
  std::printf("hof: replay ended\n");
  std::fflush(stdout);
#endif
  return kErrNone;
}

// Comes back from a replay: ends the round's state, builds the screen anew and opens the shot
// page. An error on the way is fatal, since by then the round has been taken down and there is no
// screen to return to.
void HofLeaveToScreen() {
  VidFreeBuffers();
  // Messages still waiting for any window are dropped before the windows and the round's data
  // change beneath them.
  WinRemoveDelayedMessages(kWinAny, kWinAny);
  PlrRemoveCurrentPlayer();
  PlrClearAll(1);
  GamSetSavedShotPlayback(0);
  if (CmntIsEnabled() != 0) CmntSetSpeechSwitch(gKept.speech);
  CrsUnloadCourse();
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  // Only this state is cleared; gKept is needed below.
  gHallOfFame = HallOfFameState{};
  if (const ErrorCode error = Build(); error != kErrNone) ErrFatalError(error);
  ScrSetFont(kFontSmall);
  GamStopGameSounds();
  GamStartMusic(0);
  // The shot replayed stays chosen, and so does the player whose statistics were shown.
  const auto at = std::find(gHallOfFame.shots.begin(), gHallOfFame.shots.end(), gKept.shot);
  if (gKept.shot != 0 && at != gHallOfFame.shots.end()) {
    gHallOfFame.selectedShot = static_cast<u16>(at - gHallOfFame.shots.begin());
    FillShotDetails(gKept.shot);
  }
  PlayerDetails d;
  if (gKept.playerChosen && PlrReadPlayerFile(gKept.player, kPlrTypeHuman, &d) == kErrNone) {
    if (const ErrorCode error = BuildStatistics(d); error != kErrNone) ErrFatalError(error);
  }
  // The hall becomes the current screen before the play screen is destroyed, so the current id
  // does not name a window that is gone.
  if (const ErrorCode error = HofShowPage(2); error != kErrNone) ErrFatalError(error);
  if (WinWindowIDExists(kScrPlay) != 0) WinSendMessageToWindowID(kScrPlay, kWmDestroy, 0, 0);
  WinRepaintAll();
}

// Leaves by way of the back button's own handling, so the main menu is entered and the screen
// destroyed as after a click. Returns 1 if the hall was showing.
u16 HofLeaveIfShown() {
  if (ScreenGetCurrentID() != kScreen || WinWindowIDExists(kBack) == 0) return 0;
  WinSendMessageToWindowID(kBack, kWmLeftUp, 0, 0);
  return 1;
}

WorldPos HofGetShotHeaderPosition() {
  return WorldPos{gHallOfFame.header.start[0], gHallOfFame.header.start[1], gHallOfFame.header.start[2]};
}

WorldPos* GamGetSavedShotTee(WorldPos* out) {
  // The round of the replay starts before the shot file is read again: the tee comes from the
  // header the hall of fame read.
  const ShotHeader& header = gKept.header;
  *out = WorldPos{header.start[0], header.start[1], header.start[2]};
  return out;
}

void HofRegisterClasses() {
  // The three button classes share one procedure, which picks its base behaviour by class. The two
  // sliders need separate classes because each refills its own list.
  WinRegisterClass(kWcHofButton, 4, HofButtonProc);
  WinRegisterClass(kNavClass, 4, HofButtonProc);
  WinRegisterClass(kThreeClass, 4, HofButtonProc);
  WinRegisterClass(kLineClass, 2, HofListLineProc);
  WinRegisterClass(kShotSliderClass, 2, HofShotListSliderProc);
  WinRegisterClass(kPlayerSliderClass, 2, HofPlayerListSliderProc);
  WinRegisterClass(kDeleteYesClass, 4, HofDeleteYesProc);
}

i16 GwpHallOfFameProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCommand && wParam == kCmdRollStep) {
    // The roll runs only while the credits are shown.
    if (gHallOfFame.page == 0) {
      ++gHallOfFame.roll;
      PlaceCredits();
      WinRepaintAll();
      StartRoll();
    }
    return 0;
  }
  if (msg == kWmChar && wParam == 27) {
    // Escape closes an open question first; a second press then leaves the screen.
    if (WinIsMessageDialogOpen() != 0) {
      WinCloseMessageDialog();
    } else {
      Send(kBack, kWmLeftUp);
    }
    return 0;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// The base button procedure runs first and its result stands for every message except the release.
// The release then carries out the button's action. Back and replay destroy the screen together
// with this button, so hwnd must not be used after them.
i16 HofButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const u16 classId = WinGetWindowClass(hwnd);
  const i16 result = classId == kNavClass    ? WinNavButtonProc(hwnd, msg, wParam, lParam)
                     : classId == kThreeClass ? WinThreeStateButtonProc(hwnd, msg, wParam, lParam)
                                              : WinPushButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  switch (WinGetWindowIDFromWinHandle(hwnd)) {
    case kDelete:
      if (gHallOfFame.shotFilled) {
        char text[256];
        std::snprintf(text, sizeof text, "%s", WinGetTextFromID(kTxtDeletePlayerQuestion));
        // Both buttons of the question get the same class, so HofDeleteYesProc receives yes and no
        // alike and has to tell them apart.
        WinCreateMessageDialog(H(kScreen), 1, text, kDeleteYesClass, kDeleteYesClass);
      }
      break;
    case kBack: {
      // The main menu is entered before this screen is destroyed.
      GamEnterMainMenu();
      gHallOfFame.shots.clear();
      WinHandle screen = H(kScreen);
      if (screen != 0) WinDestroyWindow(&screen);
      break;
    }
    case kTextButton: HofShowPage(0); break;
    case kStatsButton: HofShowPage(1); break;
    case kShotsButton: HofShowPage(2); break;
    case kReplay:
      if (gHallOfFame.shotFilled && gHallOfFame.selectedShot < gHallOfFame.shots.size()) {
        const ShotHeader header = gHallOfFame.header;
        // Asked before anything is changed, so refusing the disc leaves the shot page as it was.
        if (HofCheckCourseAvailable(header.courseNumber, header.hole) == 0) break;
        // The shot is played again on the play screen, as a round of one shot, in silence.
        if (const ErrorCode error = GscCreatePlayScreen(); error != kErrNone) ErrFatalError(error);
        Send(kScrPlay, kWmShow);
        ScreenSetCurrentID(kScrPlay);
        gKept.header = header;
        HofSilenceCommentary();
        // GamPlaySavedShot takes the file number less one: SHOT0012.REC is passed as 11. The
        // number is read before the hall's window is destroyed.
        const u16 number = static_cast<u16>(gHallOfFame.shots[gHallOfFame.selectedShot] - 1);
        WinHandle screen = H(kScreen);
        if (screen != 0) WinDestroyWindow(&screen);
        GamPlaySavedShot(number, header);
        WinRepaintAll();
        return 0;
      }
      break;
    case kPageUp:
    case kPageDown: {
      const i16 step = WinGetWindowIDFromWinHandle(hwnd) == kPageUp ? -1 : 1;
      if (gHallOfFame.page == 0) {
        gHallOfFame.firstText = static_cast<i16>(std::max(1, gHallOfFame.firstText + step * kTextPerPage));
        HofShowPage(0);
      } else if (gHallOfFame.page == 1) {
        gHallOfFame.firstStats = static_cast<i16>(std::max(0, gHallOfFame.firstStats + step * kStatsPerPage));
        LayOutStatistics();
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

// Lines light up under the pointer (ink 20) and return to ink 28, the one Build gave them. A
// release chooses the entry; press, hold and command messages are swallowed.
i16 HofListLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPointerEnter:
      WinSetTextColour(hwnd, 20);
      WinRepaintWindow(hwnd);
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
    case kWmPointerLeave:
      WinSetTextColour(hwnd, 28);
      WinRepaintWindow(hwnd);
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
    case kWmPaint:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
    case kWmHide:
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    case kWmCreate:
    case kWmLeftDown:
    case kWmLeftHeld:
    case kWmRightUp:
    case kWmCommand:
      return 0;
    case kWmLeftUp: {
      const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
      if (gHallOfFame.page == 1 && wid >= kPlayerLine && wid < kPlayerLine + kListLines) {
        // The row plus the slider's value gives the entry: the third row with the slider at 5 is
        // entry 7. The index is checked against the list before use.
        const size_t index = static_cast<size_t>(wid - kPlayerLine) + GadGetSliderValue(H(kPlayerSlider));
        PlayerDetails d;
        if (index < gHallOfFame.players.size() && PlrReadPlayerFile(gHallOfFame.players[index], kPlrTypeHuman, &d) == kErrNone) {
          // Remembered as a file number so that HofLeaveToScreen can show the same player's
          // statistics after a replay.
          gKept.playerChosen = true;
          gKept.player = gHallOfFame.players[index];
          if (const ErrorCode error = BuildStatistics(d); error != kErrNone) ErrFatalError(error);
          LayOutStatistics();
        }
      } else if (gHallOfFame.page == 2 && wid >= kShotLine && wid < kShotLine + kListLines) {
        const size_t index = static_cast<size_t>(wid - kShotLine) + GadGetSliderValue(H(kShotSlider));
        if (index < gHallOfFame.shots.size()) {
          gHallOfFame.selectedShot = static_cast<u16>(index);
          // A file that cannot be read clears the kept shot. The page is shown again in either
          // case, so the details and buttons match the new shotFilled.
          gKept.shot = FillShotDetails(gHallOfFame.shots[index]) ? gHallOfFame.shots[index] : 0;
          HofShowPage(2);
        }
      }
      WinRepaintAll();
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
    }
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

namespace {
// Passes messages to the standard slider and refills the list after a scroll. Commands below
// kGadSliderPageDown refill only if the slider moved; those from it to kGadSliderDragEnd always
// do. This relies on the order of the command constants.
i16 ListSlider(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, void (*refill)()) {
  if (msg != kWmCommand) return GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return 0;
  const i16 moved = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (wParam >= kGadSliderPageDown || moved != 0) {
    refill();
    WinRepaintAll();
  }
  return 0;
}
}  // namespace

i16 HofShotListSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ListSlider(hwnd, msg, wParam, lParam, FillShotList);
}
i16 HofPlayerListSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  return ListSlider(hwnd, msg, wParam, lParam, FillPlayerList);
}

i16 HofDeleteYesProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinDialogButtonProc(hwnd, msg, wParam, lParam);
  // The left button (the dialogue's first) is yes.
  bool yes = false;
  if (const WinHandle dialogue = H(kWinDialogueId); dialogue != 0) {
    u16 count = 0;
    const u16* slots = WinGetChildSlots(dialogue, &count);
    for (u16 i = 0; slots != nullptr && i < count; ++i) {
      if (slots[i] != 0 && WinGetWindowClass(slots[i]) == kDeleteYesClass) {
        yes = slots[i] == hwnd;
        break;
      }
    }
  }
  WinRestoreChildWindows(H(kScreen));
  if (yes && gHallOfFame.shotFilled && gHallOfFame.selectedShot < gHallOfFame.shots.size()) {
    FilRemove(ShotFileName(gHallOfFame.shots[gHallOfFame.selectedShot]).c_str());
    // The details belong to the removed file, and selectedShot no longer points at it once the
    // list is rebuilt. Clearing this bars replay and delete until another shot is chosen.
    gHallOfFame.shotFilled = false;
    if (const ErrorCode error = BuildShotListNow(); error != kErrNone) ErrFatalError(error);
  }
  WinResetPointerWindow();
  // Needed after a deletion because the rebuilt slider starts hidden; it also updates which lines
  // and buttons are shown.
  HofShowPage(2);
  return 0;
}

u8 HofGetPageForTests() { return gHallOfFame.page; }
const std::vector<u16>& HofGetShotListForTests() { return gHallOfFame.shots; }

// Joins the tests' one reset of every module (platform/statereset.h): the screen's state and what
// outlives it.
const StateReset kHallOfFameReset(kStateLayerScreens, [] {
  gHallOfFame = HallOfFameState{};
  gKept = Kept{};
});
