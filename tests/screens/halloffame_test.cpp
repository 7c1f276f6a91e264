// The hall of fame: the statistics of a fixture profile worked from its statistics block, best
// rounds and best-holes totals with "none", the saved-shot folder scan with odd and overlong
// names, a damaged shot file, the shot details, delete, and the pages' buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/gamecfg.h"
#include "core/options.h"
#include "core/setup.h"
#include "core/textids.h"
#include "play/media.h"
#include "play/holestart.h"
#include "play/player.h"
#include "window/winlooks.h"
#include "play/savedshots.h"
#include "play/shotfiles.h"
#include "screens/halloffame.h"
#include "sim/scoring.h"
#include "screens/screenfixture.h"
#include "sound/commentary.h"
#include "support/process.h"
#include "window/dialogue.h"
#include "play/courseplay.h"

namespace {

using screentest::ScreenTest;
namespace stdfs = std::filesystem;

PlayerDetails NoStatistics() {
  PlayerDetails d{};
  d.version = kPlrDetailsVersion;
  // As a new profile has them: no best rounds, every best hole 15 (none).
  PlrSetStatisticWord(&d, 138, kPlrNoStatistic);
  PlrSetStatisticWord(&d, 140, kPlrNoStatistic);
  for (u32 c = 0; c < 6; ++c) PlrSetStatisticWord(&d, 270 + 2 * c, kPlrNoStatistic);
  for (u32 h = 1; h <= 17; ++h) {
    PlrSetStatisticWord(&d, 142 + 2 * h, 0xFFFF);
    PlrSetStatisticWord(&d, 178 + 2 * h, 0xFFFF);
  }
  PlrSetStatisticWord(&d, 282, 0xFFFF);
  PlrSetStatisticWord(&d, 284, 0xFFFF);
  return d;
}

TEST(HallOfFameValues, HandicapsAndAveragesAsTheyAreWritten) {
  // "%5.1f" of tenths / 10; a plus handicap (negative tenths) "%+5.1f" of tenths / -10.
  EXPECT_EQ(HofFormatHandicap(280), " 28.0");
  EXPECT_EQ(HofFormatHandicap(0), "  0.0");
  EXPECT_EQ(HofFormatHandicap(-23), " +2.3");
  EXPECT_EQ(HofFormatAverage(0, 0), "0.00");
  EXPECT_EQ(HofFormatAverage(85, 18), "4.72");  // 4.7222...
  EXPECT_EQ(HofFormatAverage(7, 2), "3.50");
}

TEST(HallOfFameValues, BestRoundsAndBestHolesFromTheBlock) {
  PlayerDetails d = NoStatistics();
  for (u16 course = 1; course <= 8; ++course) {
    EXPECT_EQ(HofBestRound(d, course), kPlrNoStatistic) << course;
    EXPECT_EQ(HofBestHolesTotal(d, course), kPlrNoStatistic) << course;
  }
  PlrSetStatisticWord(&d, 140, 77);               // course 2
  PlrSetStatisticWord(&d, 270 + 2 * (7 - 3), 69);  // course 7
  EXPECT_EQ(HofBestRound(d, 2), 77);
  EXPECT_EQ(HofBestRound(d, 7), 69);
  // Course 3 (bits 8-11 of the first table) scores 4 on every hole but hole 18, which scores 3:
  // 17 x 4 + 3 = 71. Course 6 (bits 4-7 of the second table): 3 on holes 1-17, hole 18 still 15.
  for (u32 h = 1; h <= 17; ++h) {
    PlrSetStatisticWord(&d, 142 + 2 * h, 0xF4FF);
    PlrSetStatisticWord(&d, 178 + 2 * h, 0xFF3F);
  }
  PlrSetStatisticWord(&d, 282, 0xF3FF);
  EXPECT_EQ(HofBestHolesTotal(d, 3), 71);
  EXPECT_EQ(HofBestHolesTotal(d, 6), kPlrNoStatistic);
  EXPECT_EQ(HofBestHolesTotal(d, 1), kPlrNoStatistic);
  EXPECT_EQ(HofBestHolesTotal(d, 9), kPlrNoStatistic);
}

TEST(HallOfFameValues, OnlyShotNamesAreListed) {
  testsupport::TempFolder folder;
  const std::vector<std::string> names = {
      "SHOT0003.REC", "shot0001.rec", "SHOT0012.REC",  // listed: 1, 3, 12
      "SHOT12.REC",   "SHOTABCD.REC", "XHOT0002.REC",  // too short, not digits, wrong letters
      "SHOT00055.REC", "SHOT0004.REC.REC",
      "SHOT0007" + std::string(200, 'X') + ".REC",  // overlong
  };
  for (const std::string& name : names) testsupport::WriteFile(folder / name, "x");
  stdfs::create_directory(folder / "SHOT0009.REC");  // a folder, not a shot
  std::string dos = "C:" + folder.path() + "/";
  std::replace(dos.begin(), dos.end(), '/', '\\');
  EXPECT_EQ(HofScanShotFolder(dos), (std::vector<u16>{1, 3, 12}));
  EXPECT_TRUE(HofScanShotFolder(dos + "EMPTY\\").empty());
  u16 number = 0;
  EXPECT_TRUE(HofParseShotName("Shot9999.Rec", &number));
  EXPECT_EQ(number, 9999);
  EXPECT_FALSE(HofParseShotName(nullptr, &number));
}

class HallOfFame : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    stdfs::create_directories("SAVED/SHOTS");
    stdfs::create_directories("SAVED/PLAYERS");
  }
  void TearDown() override {
    PlrFreeSavedPlayerLists();
    ScreenTest::TearDown();
  }
  static bool Shown(WindowID wid) {
    return WinWindowIDExists(wid) && (WinGetRecord(Handle(wid)).style & kWsHidden) == 0;
  }
  static void Click(WindowID wid) { WinSendMessage(Handle(wid), kWmLeftUp, 0, 0); }
  // A saved shot file with a header of the given player and hole and a short block after it.
  static void WriteShot(u16 number, const char* player, u8 hole) {
    ShotHeader header;
    std::snprintf(header.playerName.data(), header.playerName.size(), "%s", player);
    std::snprintf(header.courseName.data(), header.courseName.size(), "Demo Links");
    header.courseNumber = 3;
    header.hole = hole;
    header.club = 0;
    header.savedAt = 0;
    std::vector<u8> bytes(kShotHeaderSize + 64, 0);
    EncodeShotHeader(header, std::span<u8, kShotHeaderSize>(bytes.data(), kShotHeaderSize));
    char name[64];
    GamSavedShotFileName(name, sizeof name, number);
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(HallOfFame, OpensOnTheStatisticsPageWithThePlayersListed) {
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrSetPlayerName("Ann Example");
  PlrSetProfileOption(&PlrGetDetailsBuffer(), 5, 1);  // skill level 1
  ASSERT_EQ(PlrSavePlayerDetails(PlrGetDetailsBuffer().fileNumber, kPlrTypeHuman), 0);
  ScreenSetCurrentID(0);
  ASSERT_EQ(GscCreateHallOfFameScreen(), 0);
  EXPECT_EQ(ScreenGetCurrentID(), 1910);
  EXPECT_EQ(PictureOf(1910), "HALLFAME.TGA");
  EXPECT_EQ(HofGetPageForTests(), 1);
  EXPECT_TRUE(Shown(2400));
  EXPECT_EQ(TextOfWindow(2400), "Ann Example");
  EXPECT_FALSE(Shown(2401));
  EXPECT_FALSE(Shown(1924));  // one player: no slider
  // Clicking the player fills the statistics: his skill level ("Level" first on the page),
  // a new player's handicap 28.0 and "none" for the demo course's best round.
  Click(2400);
  EXPECT_EQ(TextOfWindow(2200), "Level");
  EXPECT_EQ(TextOfWindow(2250), "Amateur");
  EXPECT_EQ(TextOfWindow(2201), WinGetTextFromID(kTxtHandicapLabel));
  EXPECT_EQ(TextOfWindow(2251), " 28.0");
  EXPECT_TRUE(Shown(2250));
  EXPECT_TRUE(Shown(2251));
  bool none = false;
  for (WindowID wid = 2264; wid < 2290 && WinWindowIDExists(wid); ++wid) {
    none = none || TextOfWindow(wid) == "none";
  }
  EXPECT_TRUE(none);
  // Not every line fits one page (15 figures, two headings and the demo course twice = 19 > 16).
  EXPECT_TRUE(Shown(1922));
}

// The player: one par 4 finished in 8 strokes and two shots of the next hole. Every
// shot counts (10 shots played, 1 hole), but strokes per hole is over finished holes, as the
// averages by par are: 8 / 1 = 8.00, the same as the par-4 average, not 10 / 1.
TEST_F(HallOfFame, StrokesPerHoleCountsTheFinishedHolesOnly) {
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrSetPlayerName("Ann Example");
  PlayerDetails& d = PlrGetDetailsBuffer();
  PlrSetStatisticLong(&d, 130, 1);   // holes played
  PlrSetStatisticLong(&d, 134, 10);  // shots played
  PlrSetStatisticLong(&d, 242, 8);   // strokes on par 4s
  PlrSetStatisticLong(&d, 254, 1);   // par 4s played
  ASSERT_EQ(PlrSavePlayerDetails(d.fileNumber, kPlrTypeHuman), 0);
  ScreenSetCurrentID(0);
  ASSERT_EQ(GscCreateHallOfFameScreen(), 0);
  Click(2400);
  std::string perHole, par4;
  for (WindowID i = 0; i < 16 && WinWindowIDExists(2200 + i); ++i) {
    const std::string label = TextOfWindow(2200 + i);
    if (label == WinGetTextFromID(kTxtStatAverageScore)) perHole = TextOfWindow(2250 + i);
    if (label == WinGetTextFromID(kTxtStatAveragePar4)) par4 = TextOfWindow(2250 + i);
  }
  EXPECT_EQ(perHole, "8.00");
  EXPECT_EQ(par4, "8.00");
}

TEST_F(HallOfFame, SavedShotsAreListedDetailedAndDeleted) {
  WriteShot(1, "Ann Example", 7);
  WriteShot(2, "Bob Example", 12);
  testsupport::WriteFile("SAVED/SHOTS/SHOT0005.REC", "damaged");
  testsupport::WriteFile("SAVED/SHOTS/NOTES.REC", "not a shot");
  ASSERT_EQ(GscCreateHallOfFameScreen(), 0);
  EXPECT_EQ(HofGetShotListForTests(), (std::vector<u16>{1, 2, 5}));
  Click(1919);
  EXPECT_EQ(HofGetPageForTests(), 2);
  EXPECT_EQ(TextOfWindow(2450), "Shot 1");
  EXPECT_EQ(TextOfWindow(2452), "Shot 5");
  EXPECT_FALSE(Shown(1913));  // nothing chosen yet: no delete
  Click(2452);                // the damaged file: its reader refuses, no details
  EXPECT_FALSE(Shown(1913));
  EXPECT_FALSE(Shown(2350));
  Click(2451);
  EXPECT_TRUE(Shown(1913));
  EXPECT_EQ(TextOfWindow(2350), "Bob Example");
  // The details' box and values in their own colour, 20; the labels in the hall's light grey
  // (32), their own (31) being near black on the dark box.
  EXPECT_EQ(WinGetTextColour(Handle(2300)), 20);
  EXPECT_EQ(WinGetTextColour(Handle(2301)), 32);
  EXPECT_EQ(WinGetTextColour(Handle(2350)), 20);
  EXPECT_EQ(TextOfWindow(2351), "Demo Links");
  EXPECT_EQ(TextOfWindow(2352), "12");
  EXPECT_EQ(TextOfWindow(2353), "01 Jan '70 00:00");
  // Delete asks; yes removes the file and the list loses the line.
  Click(1913);
  ASSERT_TRUE(WinIsMessageDialogOpen());
  WinHandle yes = 0;
  for (WinHandle child : Children(Handle(kWinDialogueId))) {
    if (WinGetWindowClass(child) == 249 && yes == 0) yes = child;
  }
  ASSERT_NE(yes, 0);
  WinSendMessage(yes, kWmLeftUp, 0, 0);
  EXPECT_FALSE(stdfs::exists("SAVED/SHOTS/SHOT0002.REC"));
  EXPECT_TRUE(stdfs::exists("SAVED/SHOTS/SHOT0001.REC"));
  EXPECT_EQ(HofGetShotListForTests(), (std::vector<u16>{1, 5}));
  EXPECT_FALSE(Shown(1913));
}

TEST_F(HallOfFame, TheCreditsFitOnePageAndBackReturnsToTheMenu) {
  ASSERT_EQ(GscCreateHallOfFameScreen(), 0);
  Click(1917);
  EXPECT_EQ(HofGetPageForTests(), 0);
  EXPECT_TRUE(Shown(2101));
  EXPECT_EQ(TextOfWindow(2101), WinGetTextFromID(kTxtCreditsFirst));
  EXPECT_FALSE(Shown(2400));
  // 17 lines fit the text page: the page buttons are hidden.
  EXPECT_FALSE(Shown(1921));
  EXPECT_FALSE(Shown(1922));
  // Escape clicks back: the main menu is current and the hall is gone.
  WinSendMessage(Handle(1910), kWmChar, 27, 0);
  EXPECT_EQ(ScreenGetCurrentID(), 2);
  EXPECT_FALSE(WinWindowIDExists(1910));
}

// The disc question's answers in turn (1 look again, 0 give up), and how often it was asked.
std::vector<u32> gAnswers;
size_t gAsked = 0;
u32 AnswerDisc(const char*) { return gAsked < gAnswers.size() ? gAnswers[gAsked++] : 0; }

class HallOfFameReplay : public HallOfFame {
 protected:
  void SetUp() override {
    HallOfFame::SetUp();
    gAnswers.clear();
    gAsked = 0;
    CrsSetDiscQuestion(AnswerDisc);
    SetupSetCourseInstalled(3, 0);
  }
  void TearDown() override {
    CrsSetDiscQuestion(nullptr);
    GcfSetDataPath(7, "");
    HallOfFame::TearDown();
  }
  // The CD: the demo data's, or an empty folder standing for a drive without the disc.
  static void UseCd(bool present) {
    std::string path = present ? std::string(TEEMARK_DATA_DIR) + "/cd/TEEMARK/"
                               : (stdfs::current_path() / "nodisc").string() + "/";
    stdfs::create_directories("nodisc");
    std::replace(path.begin(), path.end(), '/', '\\');
    GcfSetDataPath(7, ("C:" + path).c_str());
  }
};

TEST_F(HallOfFameReplay, TheCourseMustBeReadableOrTheDiscIsAskedFor) {
  // The needed disc for a hole is hole / 10 + 1, as for any hole of a course.
  struct Case {
    bool cd;
    bool installed;
    u16 hole;
    std::vector<u32> answers;
    u16 result;
    size_t asked;
    u16 disc;  // recorded as needed when asked
  };
  const Case cases[] = {
      {true, false, 7, {}, 1, 0, 0},       // on the CD: no question
      {false, true, 7, {}, 1, 0, 0},       // installed on the hard disc: no question
      {false, false, 7, {0}, 0, 1, 1},     // asked once, given up
      {false, false, 12, {1, 1, 0}, 0, 3, 2},  // looked again twice, then given up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hole);
    UseCd(c.cd);
    SetupSetCourseInstalled(3, c.installed ? 1 : 0);
    gAnswers = c.answers;
    gAsked = 0;
    EXPECT_EQ(HofCheckCourseAvailable(3, c.hole), c.result);
    EXPECT_EQ(gAsked, c.asked);
    if (c.asked != 0) {
      u16 disc = 0;
      u32 course = 0;
      CrsGetDiscInfo(&disc, &course);
      EXPECT_EQ(disc, c.disc);
      EXPECT_EQ(course, 3u);
    }
    CrsUnloadCourse();
  }
}

TEST_F(HallOfFameReplay, GivingUpOnTheDiscLeavesTheHallAsItWas) {
  UseCd(false);
  WriteShot(1, "Ann Example", 7);
  ASSERT_EQ(GscCreateHallOfFameScreen(), 0);
  Click(1919);
  Click(2450);
  ASSERT_TRUE(Shown(1913));
  gAnswers = {0};
  Click(1920);
  EXPECT_EQ(gAsked, 1u);
  EXPECT_EQ(ScreenGetCurrentID(), 1910);
  EXPECT_FALSE(WinWindowIDExists(200));
  EXPECT_EQ(GamIsSavedShotPlayback(), 0);
  EXPECT_EQ(TextOfWindow(2350), "Ann Example");
}

TEST_F(HallOfFameReplay, AfterTheReplayTheHallReturnsWithItsChoicesAndTheCommentary) {
  for (const char* folder : {"DATA", "SFX"}) {
    if (!stdfs::exists(folder)) stdfs::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, folder);
  }
  OptSetOption(22, 0);
  ASSERT_EQ(CmntInit("DATA\\", "ENG"), 1);
  ASSERT_EQ(CmntGetSpeechSwitch(), 1);
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrSetPlayerName("Ann Example");
  ASSERT_EQ(PlrSavePlayerDetails(PlrGetDetailsBuffer().fileNumber, kPlrTypeHuman), 0);
  WriteShot(1, "Ann Example", 7);
  WriteShot(2, "Bob Example", 12);
  ASSERT_EQ(GscCreateHallOfFameScreen(), 0);
  Click(2400);  // the player's statistics
  Click(1919);
  Click(2451);  // shot 2
  ASSERT_EQ(TextOfWindow(2350), "Bob Example");
  // What the replay does before the round of one shot starts, as far as the hall is concerned:
  // the commentary silenced, the hall gone, the play screen current with the shot's player.
  HofSilenceCommentary();
  EXPECT_EQ(CmntGetSpeechSwitch(), 0);
  WinHandle hall = Handle(1910);
  WinDestroyWindow(&hall);
  WinHandle play = 0;
  ASSERT_EQ(WinCreateWindow(&play, 200, 1, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 8), 0);
  ScreenSetCurrentID(200);
  PlrResetAll();
  PlrAddPlayerFromDetails();
  GamSetSavedShotPlayback(1);

  HofLeaveToScreen();
  EXPECT_EQ(CmntGetSpeechSwitch(), 1);
  EXPECT_EQ(GamIsSavedShotPlayback(), 0);
  EXPECT_FALSE(WinWindowIDExists(200));
  EXPECT_EQ(ScreenGetCurrentID(), 1910);
  EXPECT_EQ(HofGetPageForTests(), 2);
  // The replayed shot is still the chosen one, with its details and its buttons.
  EXPECT_EQ(TextOfWindow(2350), "Bob Example");
  EXPECT_EQ(TextOfWindow(2352), "12");
  EXPECT_TRUE(Shown(1913));
  EXPECT_TRUE(Shown(2350));
  EXPECT_FALSE(Shown(2250));  // the statistics wait on their own page
  // ... and so are the player's statistics.
  Click(1918);
  EXPECT_TRUE(Shown(2251));
  EXPECT_EQ(TextOfWindow(2251), " 28.0");
  CmntShutdown();
}

TEST_F(HallOfFame, TheCreditsRollUpAndComeRoundAgain) {
  ASSERT_EQ(GscCreateHallOfFameScreen(), 0);
  Click(1917);
  const auto top = [](WindowID wid) {
    u16 x = 0, y = 0, w = 0, h = 0;
    WinGetWindowRect(WinGetWinHandleFromWindowID(wid), &x, &y, &w, &h);
    return static_cast<int>(y);
  };
  const auto step = [](int n) {
    for (int i = 0; i < n; ++i) WinSendMessage(WinGetWinHandleFromWindowID(1910), kWmCommand, kCmdRollStep, 0);
  };
  // 17 lines, 20 pixels apart from y 76; the page shows rows 76 to 396. The roll moves them up a
  // pixel a step; a line that leaves the top comes back from below after every line has passed
  // and a page of space: (17 + 17) x 20 = 680 steps a round.
  const WindowID first = 2101, last = 2117;
  EXPECT_EQ(top(first), 76);
  EXPECT_EQ(top(last), 76 + 16 * 20);
  step(5);
  EXPECT_FALSE(Shown(first));  // 76 - 5 is above the page: the line goes
  EXPECT_EQ(top(first + 1), 96 - 5);
  EXPECT_EQ(top(last), 396 - 5);
  EXPECT_TRUE(Shown(last));
  step(355);  // 360 in all: the first line is back at the page's bottom row
  EXPECT_TRUE(Shown(first));
  EXPECT_EQ(top(first), 76 + 680 - 360);
  EXPECT_FALSE(Shown(last));
  step(320);  // a whole round: as at the start
  EXPECT_EQ(top(first), 76);
  EXPECT_EQ(top(last), 396);
  // On another page the roll stands still and shows nothing; coming back starts it afresh.
  Click(1918);
  step(40);
  for (WindowID wid = first; wid <= last; ++wid) EXPECT_FALSE(Shown(wid)) << wid;
  Click(1917);
  EXPECT_EQ(top(first), 76);
  EXPECT_TRUE(Shown(first));
}

}  // namespace
