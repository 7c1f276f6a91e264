// The match and tournament set-up screens: their windows, lists and spinners as their tables
// say, the rows' options and descriptions, a recorded round that locks the lists, and the roads
// their buttons take.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/textids.h"
#include "net/netcore.h"
#include "net/router.h"
#include "display/font.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "screens/courseselect.h"
#include "screens/matchsetup.h"
#include "screens/screenfixture.h"
#include "window/dialogue.h"
#include "window/listview.h"
#include "window/slider.h"
#include "window/winclasses.h"

namespace {

using screentest::ScreenTest;

class MatchSetup : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    MatchResetSettings();
    PlrResetAll();
  }
  void TearDown() override {
    PlrResetAll();
    ScreenTest::TearDown();
  }
  // The row window that shows the list's row `index`.
  static WinHandle RowWindow(WindowID list, u16 index) {
    u16 seen = 0;
    for (WinHandle child : Children(Handle(list))) {
      if (child == 0 || WinGetWindowClass(child) != 30) continue;
      if (seen++ == index) return child;
    }
    return 0;
  }
  static bool Shown(WindowID wid) { return (WinGetRecord(Handle(wid)).style & kWsHidden) == 0; }
  static void Click(WindowID wid) { WinSendMessage(Handle(wid), kWmLeftUp, 0, 0); }
};

TEST_F(MatchSetup, MatchScreenStandsAsItsTableSays) {
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  EXPECT_EQ(ScrGetFont(), 0);
  EXPECT_EQ(WinIsRepaintLocked(), 0);
  const WindowRecord& screen = WinGetRecord(Handle(800));
  EXPECT_EQ(screen.classId, 210);
  EXPECT_EQ(screen.style & kWsHidden, kWsHidden);
  EXPECT_EQ(PictureOf(800), "MATCH2.TGA");
  EXPECT_EQ(Text(Handle(852)).text, kTxtMatchSetupTitle);
  EXPECT_EQ(WinGetRecord(Handle(852)).y, 27);
  const WindowRecord& box = WinGetRecord(Handle(839));
  EXPECT_EQ(box.x, 74);
  EXPECT_EQ(box.y, 245);
  EXPECT_EQ(box.w, 334);
  EXPECT_EQ(box.h, 82);
  // The box says what the chosen format (0, stroke play: MCHDSC01) is before any row is pointed at.
  EXPECT_TRUE(Shown(839));
  // The format list: three rows, the present format (0) chosen; the team-size list one row.
  const WinHandle formats = Handle(884);
  ASSERT_EQ(GadListViewGetRowCount(formats), 3);
  for (u16 i = 0; i < 3; ++i) {
    const ListViewRow row = GadListViewGetRow(formats, i);
    EXPECT_EQ(row.key, i);
    EXPECT_EQ(row.text, kTxtGameFormatFirst + i);
    EXPECT_EQ(row.textFlags, 0x1801);
    EXPECT_EQ(row.colours, (std::array<u8, 6>{35, 20, 46, 6, 52, 54}));
    EXPECT_EQ(TextOfWindow(WinGetWindowIDFromWinHandle(RowWindow(884, i))),
              WinGetTextFromID(static_cast<TextID>(kTxtGameFormatFirst + i)));
  }
  EXPECT_NE(GadListViewGetRow(formats, 0).state & kGadRowSelected, 0);
  EXPECT_EQ(GadListViewGetRow(formats, 1).state & kGadRowSelected, 0);
  ASSERT_EQ(GadListViewGetRowCount(Handle(885)), 1);
  EXPECT_EQ(GadListViewGetRow(Handle(885), 0).text, kTxtTeamSizeSingles);
  EXPECT_EQ(WinGetRecord(Handle(884)).x, 74);
  EXPECT_EQ(WinGetRecord(Handle(885)).x, 398);
  const WindowRecord& next = WinGetRecord(Handle(898));
  EXPECT_EQ(next.classId, 161);
  EXPECT_EQ(next.x, 494);
  EXPECT_EQ(next.y, 348);
  EXPECT_EQ(WinGetRecord(Handle(899)).x, 382);
}

// The screens that follow the host's choices in a network game: on a machine that is not the
// host, course select and match set-up show neither Back nor Next but, where they stand, the
// network notice "Waiting for the host..." (text 568); on the host there is no such line.
TEST_F(MatchSetup, AFollowerInANetworkGameReadsThatItWaitsForTheHost) {
  struct Case {
    ErrorCode (*build)();
    WindowID screen, back, next;
  };
  const Case cases[] = {{&GscCreateCourseSelectScreen, 1000, 1010, 1012}, {&GscCreateMatchScreen, 800, 899, 898}};
  const std::string waiting = WinGetTextFromID(kTxtWaitForHost);
  const auto notes = [&](WindowID screen) {
    int n = 0;
    for (WinHandle child : Children(Handle(screen))) {
      if (child == 0 || WinGetWindowClass(child) != 4 || !WinIsWindowVisible(child)) continue;
      n += TextOfWindow(WinGetWindowIDFromWinHandle(child)) == waiting ? 1 : 0;
    }
    return n;
  };
  NETStartup();
  for (const bool host : {false, true}) {
    // The host is the machine whose address the turn names: a machine not this one's, or "every
    // machine" (which includes this one).
    NETSetHost(host ? NetAddress{} : NetAddrMake(1, 0x0B0000FF, 3, 0));
    ASSERT_EQ(NETIsHost(), host ? 1 : 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "host " << host << " screen " << c.screen);
      ASSERT_EQ(c.build(), 0);
      EXPECT_EQ(Shown(c.back), host);
      EXPECT_EQ(Shown(c.next), host);
      EXPECT_EQ(notes(c.screen), host ? 0 : 1);
      WinHandle screen = Handle(c.screen);
      WinDestroyWindow(&screen);
    }
  }
  NETShutdown();
}

TEST_F(MatchSetup, PointingAtARowShowsItsDescriptionAndLeavingShowsTheChosenFormatsAgain) {
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  const WinHandle row1 = RowWindow(884, 1);
  WinSendMessage(row1, kWmHover, 0, 0);
  EXPECT_TRUE(Shown(839));
  // MCHDSC02 (match play, key 1 + 1) as mkdata wrote it, within the box.
  std::ifstream file(std::string(TEEMARK_DATA_DIR) + "/DATA/MCHDSC02.ENG", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)), {});
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(TextOfWindow(839), written.substr(0, written.find_last_not_of('\n') + 1));
  EXPECT_EQ(Text(Handle(839)).colour1, 20);
  // Away from the rows the box goes back to the chosen format's description (MCHDSC01), never empty.
  WinSendMessage(row1, kWmPointerLeave, 0, 0);
  EXPECT_TRUE(Shown(839));
  std::ifstream chosen(std::string(TEEMARK_DATA_DIR) + "/DATA/MCHDSC01.ENG", std::ios::binary);
  const std::string first((std::istreambuf_iterator<char>(chosen)), {});
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(TextOfWindow(839), first.substr(0, first.find_last_not_of('\n') + 1));
  // The team-size list's row shows TM_DSC01.
  WinSendMessage(RowWindow(885, 0), kWmHover, 0, 0);
  EXPECT_EQ(TextOfWindow(839).rfind("Singles", 0), 0u);
}

TEST_F(MatchSetup, ChoosingARowSetsTheOptionAndUnmarksTheRowBefore) {
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  WinSendMessage(RowWindow(884, 2), kWmLeftUp, 0, 0);
  EXPECT_EQ(MatchGetOption(0), 2u);
  EXPECT_NE(GadListViewGetRow(Handle(884), 2).state & kGadRowSelected, 0);
  EXPECT_EQ(GadListViewGetRow(Handle(884), 0).state & kGadRowSelected, 0);
  EXPECT_TRUE(Shown(839));  // the chosen format's description
}

// The chosen team size keeps its mark (the row's selected colour) whatever format is chosen:
// choosing Match play once gave Singles the normal colour until the screen was opened again.
TEST_F(MatchSetup, ChoosingAFormatLeavesTheChosenTeamSizeMarked) {
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  for (const u16 format : {1, 2, 0, 1}) {
    SCOPED_TRACE(format);
    WinSendMessage(RowWindow(884, format), kWmLeftUp, 0, 0);
    ASSERT_EQ(MatchGetOption(0), format);
    const ListViewRow singles = GadListViewGetRow(Handle(885), 0);
    EXPECT_NE(singles.state & kGadRowSelected, 0);
    EXPECT_EQ(WinGetTextColour(RowWindow(885, 0)), singles.colours[kGadRowColourSelected]);
  }
}

TEST_F(MatchSetup, DescriptionFilesThatCannotBeReadLeaveTheBoxEmptyButShown) {
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  // The third prefix has no demo files at all.
  GwpShowDescription(3, 0);
  EXPECT_TRUE(Shown(839));
  EXPECT_EQ(TextOfWindow(839), "");
  GwpShowDescription(0, 0);
  EXPECT_FALSE(Shown(839));
}

TEST_F(MatchSetup, ALongDescriptionIsCutToTheBox) {
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  // A data folder of our own with an overlong MCHDSC01 (one line without blanks, then many).
  std::filesystem::create_directories("data");
  std::string text(700, 'w');
  for (int i = 0; i < 30; ++i) text += "\r\nanother line of the description";
  std::ofstream("data/MCHDSC01.ENG", std::ios::binary) << text;
  GcfSetDataPath(0, (std::filesystem::current_path() / "data").string().append("/").c_str());
  GwpShowDescription(1, 0);
  GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
  const std::string shown = TextOfWindow(839);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.find('\r'), std::string::npos);
  int lines = 1;
  for (char c : shown) lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 5);
  ScrSetFont(12);
  u16 w = 0, h = 0;
  EXPECT_EQ(ScrGetTextExtent(shown.substr(0, shown.find('\n')).c_str(), &w, &h), 0);
  EXPECT_LE(w, 334);
  ScrSetFont(0);
}

TEST_F(MatchSetup, ARecordedRoundLocksTheListsAndAClickExplainsWhy) {
  PlayerRecord record{};
  record.details.type = kPlrTypeReplay;
  u16 slot = 0;
  ASSERT_EQ(PlrAddPlayer(&record, nullptr, &slot), 0);
  ASSERT_EQ(PlrAnyReplayPlayers(), 1);
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  EXPECT_EQ(GadListViewGetRow(Handle(884), 1).state & kGadRowEnabled, 0);
  EXPECT_EQ(WinGetRecord(RowWindow(884, 1)).style & kWsEnabled, 0u);
  ScreenSetCurrentID(800);
  WinSendMessage(Handle(800), kWmLeftUp, 0, 0);
  ASSERT_EQ(WinIsMessageDialogOpen(), 1);
  WinCloseMessageDialog();
}

TEST_F(MatchSetup, FormatsThatCannotBePlayedAreMarkedAndTheSideSizeFollows) {
  // Match play is open to at most twice the side size in players: three players need sides of
  // two, five cannot play it at all with sides of two.
  auto addPlayers = [](int count) {
    for (int i = 0; i < count; ++i) {
      PlayerRecord record{};
      record.details.type = kPlrTypeHuman;
      u16 slot = 0;
      ASSERT_EQ(PlrAddPlayer(&record, nullptr, &slot), 0);
    }
  };
  addPlayers(3);
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  EXPECT_EQ(MatchGetOption(13), 1u);
  EXPECT_EQ(GadListViewGetRow(Handle(884), 1).state & kGadRowEnabled, 0);  // 3 > 2 x 1
  EXPECT_NE(GadListViewGetRow(Handle(884), 0).state & kGadRowEnabled, 0);
  EXPECT_NE(GadListViewGetRow(Handle(884), 2).state & kGadRowEnabled, 0);
  // Match play chosen anyway (as a saved setting may hold it): the side size goes to two.
  MatchSetOption(0, 1);
  MatchRefreshFormatLists(0);
  EXPECT_EQ(MatchGetOption(13), 2u);
  EXPECT_NE(GadListViewGetRow(Handle(884), 1).state & kGadRowEnabled, 0);  // 3 <= 2 x 2
  addPlayers(2);
  MatchRefreshFormatLists(0);
  EXPECT_EQ(GadListViewGetRow(Handle(884), 1).state & kGadRowEnabled, 0);  // 5 > 2 x 2
}

TEST_F(MatchSetup, TournamentScreenStandsWithItsSpinnersAndLists) {
  MatchSetExtOption(24, 1);  // a tournament: field option 2, four rounds
  ASSERT_EQ(GscCreateTournamentScreen(), 0);
  EXPECT_EQ(WinGetRecord(Handle(6030)).classId, 170);
  EXPECT_EQ(PictureOf(6030), "TOURNEY1.TGA");
  const WinHandle field = Handle(6033);
  EXPECT_EQ(WinGetRecord(field).classId, 168);
  EXPECT_EQ(WinGetRecord(field).x, 281);
  EXPECT_EQ(GadGetSliderValue(field), 2u);
  // Field option 2: 1 + 2 + 1 rounds' worth of 16 players.
  EXPECT_EQ(TextOfWindow(6032), "64");
  EXPECT_EQ(Text(Handle(6032)).colour1, 35);
  EXPECT_EQ(GadGetSliderValue(Handle(6036)), 4u);
  EXPECT_EQ(TextOfWindow(6035), " 4");
  ASSERT_EQ(GadListViewGetRowCount(Handle(6040)), 1);
  ASSERT_EQ(GadListViewGetRowCount(Handle(6042)), 4);
  EXPECT_EQ(GadListViewGetRow(Handle(6042), 3).text, kTxtLevelMixed);
  EXPECT_NE(GadListViewGetRow(Handle(6042), 0).state & kGadRowSelected, 0);
  EXPECT_EQ(WinGetRecord(Handle(6046)).classId, 172);
  EXPECT_EQ(WinGetRecord(Handle(6046)).w, 80);  // BUTTUPM
  EXPECT_EQ(WinGetRecord(Handle(6050)).x, 492);
  EXPECT_EQ(WinGetRecord(Handle(6051)).x, 382);
}

TEST_F(MatchSetup, SpinnerStepsChangeTheFieldAndTheRounds) {
  MatchSetExtOption(24, 1);
  ASSERT_EQ(GscCreateTournamentScreen(), 0);
  // One step back: field option 1, 32 players (two rounds' worth of 16).
  WinSendMessage(Handle(6033), kWmCommand, kGadSliderStepDown, 0);
  EXPECT_EQ(MatchGetExtOption(25), 1);
  EXPECT_EQ(TextOfWindow(6032), "32");
  WinSendMessage(Handle(6033), kWmCommand, kGadSliderStepDown, 0);
  EXPECT_EQ(TextOfWindow(6032), "16");
  // At the end a step changes nothing.
  WinSendMessage(Handle(6033), kWmCommand, kGadSliderStepDown, 0);
  EXPECT_EQ(MatchGetExtOption(25), 0);
  WinSendMessage(Handle(6036), kWmCommand, kGadSliderStepDown, 0);
  EXPECT_EQ(MatchGetOption(19), 3u);
  EXPECT_EQ(TextOfWindow(6035), " 3");
  // A tournament list row chosen sets its option.
  WinSendMessage(RowWindow(6042, 2), kWmLeftUp, 0, 0);
  EXPECT_EQ(MatchGetExtOption(28), 2);
  EXPECT_EQ(GadListViewGetRow(Handle(6042), 0).state & kGadRowSelected, 0);
}

TEST_F(MatchSetup, SingleRoundRoadsThroughTheMatchScreen) {
  // Back returns to a fresh course select; next reaches player select with the slots cleared.
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  ScreenSetCurrentID(800);
  GamGetPlayerSlotTable()[0] = {2, 5};
  Click(899);
  EXPECT_FALSE(WinWindowIDExists(800));
  EXPECT_TRUE(WinWindowIDExists(1000));
  EXPECT_EQ(ScreenGetCurrentID(), 1000);
  ASSERT_EQ(GscCreateMatchScreen(), 0);
  ScreenSetCurrentID(800);
  Click(898);
  EXPECT_FALSE(WinWindowIDExists(800));
  EXPECT_EQ(ScreenGetCurrentID(), 500);
  EXPECT_EQ(GamGetPlayerSlotTable()[0].kind, 0);
}

TEST_F(MatchSetup, TournamentRoadsThroughBothScreens) {
  MatchSetExtOption(24, 1);
  ASSERT_EQ(GscCreateTournamentScreen(), 0);
  ScreenSetCurrentID(6030);
  Click(6050);  // on to the match set-up
  EXPECT_FALSE(WinWindowIDExists(6030));
  EXPECT_EQ(ScreenGetCurrentID(), 800);
  Click(899);   // back: the tournament set-up, not course select
  EXPECT_FALSE(WinWindowIDExists(800));
  EXPECT_EQ(ScreenGetCurrentID(), 6030);
  EXPECT_FALSE(WinWindowIDExists(1000));
  Click(6051);  // back to course select
  EXPECT_EQ(ScreenGetCurrentID(), 1000);
  EXPECT_FALSE(WinWindowIDExists(6030));
}

}  // namespace
