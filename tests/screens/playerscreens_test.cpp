// Player select, player creation, the computer golfer attributes and the play options: the rules
// of their controls as tables (the list selector's correction, the list sliders' steps, the name
// box's rule, the random holes, the handicap and Mulligan texts, the play-for-handicap box), and
// the screens built over real player files, damaged ones among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ai/aiplayers.h"
#include "core/textids.h"
#include "display/font.h"
#include "platform/system.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/slots.h"
#include "play/player.h"
#include "screens/aiattrib.h"
#include "screens/playerselect.h"
#include "screens/playoptions.h"
#include "screens/plrcreate.h"
#include "screens/plsetup.h"
#include "screens/screenfixture.h"
#include "core/automsg.h"
#include "window/editbox.h"
#include "window/gadget.h"
#include "window/listview.h"
#include "window/winlayout.h"
#include "window/winlooks.h"
#include "window/slider.h"

namespace {

using screentest::ScreenTest;

// ---- rules as tables -------------------------------------------------------------------------------

TEST(PlayerSelectRules, TheListSelectorSkipsTheRecordedRoundsWhereTheyCannotBeChosenAndGoesRound) {
  // From the rule: below 1 becomes 3; above 3 becomes 2 when the recorded rounds are out (a
  // tournament, or a recorded round already in the game), else 1; 1 with the rounds out becomes
  // 2 after a step on and 3 after a step back; 2 and 3 stand.
  struct Case {
    u16 value;
    bool stepOn;
    bool noRounds;
    u16 expected;
  };
  const Case cases[] = {
      {0, false, false, 3}, {0, false, true, 3}, {4, true, false, 1}, {4, true, true, 2},
      {1, true, false, 1},  {1, false, false, 1}, {1, true, true, 2},  {1, false, true, 3},
      {2, true, false, 2},  {2, false, true, 2}, {3, true, true, 3},   {3, false, false, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GwpCorrectSelectorValue(c.value, c.stepOn, c.noRounds), c.expected)
        << c.value << (c.stepOn ? " on" : " back") << (c.noRounds ? " without rounds" : "");
  }
}

TEST(PlayerSelectRules, AListSliderHasOneStepPerLineBeyondTheEightShown) {
  // Eight lines show: n - 7 steps above 8 items (the first line can be 0 to n - 8), else 1.
  const std::pair<u16, u16> cases[] = {{0, 1}, {1, 1}, {8, 1}, {9, 2}, {12, 5}, {64, 57}};
  for (const auto& [items, steps] : cases) EXPECT_EQ(GwpListSliderSteps(items), steps) << items;
}

TEST(PlayerSelectRules, HandicapsAreWrittenInStrokesAPlusHandicapWithItsSign) {
  // Tenths of a stroke; a negative stored value is a plus handicap of its magnitude.
  const std::pair<i16, const char*> cases[] = {
      {-20, " +2.0"}, {125, " 12.5"}, {0, "  0.0"}, {280, " 28.0"}, {-5, " +0.5"}, {-200, "+20.0"}};
  for (const auto& [tenths, text] : cases) {
    char out[16];
    GwpFormatHandicap(out, sizeof out, tenths);
    EXPECT_STREQ(out, text) << tenths;
  }
}

TEST(PlayOptionsRules, MulligansShowTheirCountAndUnlimitedAsTheInfinitySign) {
  const std::pair<u16, std::string> cases[] = {{0, " 0"}, {9, " 9"}, {18, "18"}, {127, "\xEC"}};
  for (const auto& [value, text] : cases) {
    char out[8];
    GwpFormatMulligans(out, sizeof out, value);
    EXPECT_EQ(std::string(out), text) << value;
  }
}

TEST(PlayOptionsRules, PlayForHandicapOnlyOnEighteenHolesOfStrokePlay) {
  struct Case {
    u32 holes, format;
    bool allowed;
  };
  // Format 1 is match play; 0 stroke play and 2 Stableford count as stroke play here.
  const Case cases[] = {{18, 0, true}, {18, 2, true}, {18, 1, false}, {9, 0, false},
                        {9, 1, false}, {1, 0, false}, {17, 2, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(GscPlayForHandicapAllowed(c.holes, c.format), c.allowed) << c.holes << "/" << c.format;
  }
}

// The generator of the platform (the decision's rand()): state x 214013 + 2531011, result bits
// 16-30. Written out here so that the expected picks do not come from the code under test.
class Lcg {
 public:
  explicit Lcg(u32 seed) : state_(seed) {}
  u32 Next() {
    state_ = state_ * 214013u + 2531011u;
    return (state_ >> 16) & 0x7FFF;
  }

 private:
  u32 state_;
};

TEST(PlayOptionsRules, RandomHolesFollowTheWalkAndNeverAskForMoreThanEighteen) {
  for (const u32 count : {1u, 9u, 12u, 18u, 40u}) {
    os::Srand(4711);
    std::array<u8, 18> flags{};
    GwpPickRandomHoles(&flags, count);
    // The walk: p := (p + r) mod 18, then on to the next free hole; at most 18 holes.
    Lcg lcg(4711);
    std::array<u8, 18> expected{};
    u32 p = 0;
    for (u32 i = 0; i < std::min(count, 18u); ++i) {
      p = (p + lcg.Next()) % 18;
      while (expected[p] != 0) p = (p + 1) % 18;
      expected[p] = 1;
    }
    EXPECT_EQ(flags, expected) << count;
    u32 set = 0;
    for (const u8 f : flags) set += f;
    EXPECT_EQ(set, std::min(count, 18u)) << count;
  }
}

// ---- the screens ----------------------------------------------------------------------------------

class PlayerScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::filesystem::create_directories("SAVED/PLAYERS");
    // The golfer slider reads golfers.ini from the current folder.
    std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", "golfers.ini",
                               std::filesystem::copy_options::overwrite_existing);
    MatchResetSettings();
    PlrResetAll();
    GamClearPlayerSlotTable();
    PlrFreeSavedPlayerLists();
    PlsSetEditFlag(0);
  }
  void TearDown() override {
    PlrResetAll();
    GamClearPlayerSlotTable();
    PlrFreeSavedPlayerLists();
    ScreenTest::TearDown();
  }
  // A saved person or computer golfer of that name as file n.
  static void SavePlayer(u16 n, u8 type, const char* name) {
    PlrNewPlayerDetails(type);
    PlrSetPlayerName(name);
    ASSERT_EQ(PlrSavePlayerDetails(n, type), 0);
  }
  static void WriteRaw(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The raw text of a list's row.
  static std::string RowText(WinHandle list, u16 index) {
    const ListViewRow row = GadListViewGetRow(list, index);
    const char* text = nullptr;
    MemGetPointerFromID(row.text, &text);
    return text != nullptr ? text : "";
  }
  static u32 Key(u16 id, u16 kind) { return static_cast<u32>(id) << 16 | kind; }
  static bool Shown(WindowID wid) { return (WinGetRecord(Handle(wid)).style & kWsHidden) == 0; }
  static bool Enabled(WindowID wid) { return (WinGetRecord(Handle(wid)).style & kWsEnabled) != 0; }
  static bool Selected(WindowID wid) { return (WinGetRecord(Handle(wid)).style & kWsSelected) != 0; }
  static void Click(WindowID wid) { WinSendMessage(Handle(wid), kWmLeftUp, 0, 0); }
  static void Step(WindowID wid, u16 code) { WinSendMessage(Handle(wid), kWmCommand, code, 0); }
  static u16 Steps(WindowID wid) {
    u16 steps = 0;
    MemHandle table = 0;
    GadGetSliderSteps(Handle(wid), &steps, &table);
    return steps;
  }
};

// A recorded round's details: the record line "[%3d%s]%s   %-u %s" of the round's running score
// with " rd", "Last rounds", and the rounds the player's record counts with "rounds"; the best
// scores "%s : %-u" ("%s : %-u+" from 99 up) of "Best 18 holes" (the best round on the round's
// course: statistics word 138 for course 1) and "Best 9 holes" (the best scores of holes 1-9,
// the low nibble of words 144..160 for course 1, added up), each only where the record has it
// (30583 for no best round, a nibble of 15 for a hole without a best score).
TEST_F(PlayerScreens, ARecordedRoundShowsItsRecordLineAndTheBestScoresItHas) {
  PlayerDetails d;
  PlrSetNewProfileStatistics(&d);
  d.roundsCounted = 12;
  RoundSummary summary;
  summary.course = 1;
  summary.score = 5;
  GscRoundRecordTexts t = GscFormatRoundRecord(summary, d);
  EXPECT_EQ(t.record, "[  5 rd]Last rounds   12 rounds");
  EXPECT_FALSE(t.best18Shown);
  EXPECT_FALSE(t.best9Shown);

  const u16 nine[9] = {4, 5, 3, 4, 4, 5, 3, 4, 3};  // 35
  for (u32 hole = 1; hole <= 9; ++hole) {
    const u32 offset = 142 + 2 * hole;
    PlrSetStatisticWord(&d, offset, static_cast<u16>((PlrGetStatisticWord(d, offset) & ~0xFu) | nine[hole - 1]));
  }
  PlrSetStatisticWord(&d, 138, 78);
  summary.score = -3;
  t = GscFormatRoundRecord(summary, d);
  EXPECT_EQ(t.record, "[ -3 rd]Last rounds   12 rounds");
  EXPECT_TRUE(t.best18Shown);
  EXPECT_EQ(t.best18, "Best 18 holes : 78");
  EXPECT_TRUE(t.best9Shown);
  EXPECT_EQ(t.best9, "Best 9 holes : 35");

  PlrSetStatisticWord(&d, 138, 104);
  EXPECT_EQ(GscFormatRoundRecord(summary, d).best18, "Best 18 holes : 104+");
  PlrSetStatisticWord(&d, 138, 99);
  EXPECT_EQ(GscFormatRoundRecord(summary, d).best18, "Best 18 holes : 99+");
  // On another course the record has no best round yet.
  summary.course = 2;
  t = GscFormatRoundRecord(summary, d);
  EXPECT_FALSE(t.best18Shown);
  EXPECT_FALSE(t.best9Shown);
}

TEST_F(PlayerScreens, DamagedPlayerFilesAreLeftOutAsTheirReaderSaysAndTheRestAreListed) {
  SavePlayer(1, kPlrTypeHuman, "Ann Able");
  SavePlayer(2, kPlrTypeHuman, "Bob Baker");
  SavePlayer(1, kPlrTypeComputer, "Cyd Robot");
  // A truncated profile, an empty one, a file whose name is not a number and a garbled record
  // whose name runs to the end of its field.
  WriteRaw("SAVED/PLAYERS/00000003.PLR", std::string(100, 'x'));
  WriteRaw("SAVED/PLAYERS/00000004.PLR", "");
  WriteRaw("SAVED/PLAYERS/NOTES.PLR", std::string(286, '\0'));
  std::string garbled(286, '\xFF');
  WriteRaw("SAVED/PLAYERS/00000005.PLR", garbled);
  WriteRaw("SAVED/PLAYERS/00000002.AIP", std::string(200, 'y'));
  PlrFreeSavedPlayerLists();
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  std::vector<std::string> lines;
  const WinHandle people = Handle(kSelHumanList);
  for (u16 i = 0; i < GadListViewGetRowCount(people); ++i) lines.push_back(RowText(people, i));
  // The reader keeps only files as long as their record; the garbled one is readable, its name
  // stopped inside its field (31 characters).
  ASSERT_EQ(lines.size(), PlrGetNumSavedPlayers(kPlrTypeHuman));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Ann Able");
  EXPECT_EQ(lines[1], "Bob Baker");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 31u);
  const WinHandle computers = Handle(kSelComputerList);
  ASSERT_EQ(GadListViewGetRowCount(computers), PlrGetNumSavedPlayers(kPlrTypeComputer));
  EXPECT_EQ(GadListViewGetRowCount(computers), 1);
  // Nobody plays yet: next is disabled, and the people's panel is the one shown.
  EXPECT_FALSE(Enabled(kSelNext));
  EXPECT_TRUE(Shown(kSelHumanPanel));
  EXPECT_FALSE(Shown(kSelComputerPanel));
}

TEST_F(PlayerScreens, TwelveStoredPeopleGiveTheirSliderFiveStepsAndItScrollsTheLines) {
  for (u16 n = 1; n <= 12; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Golfer %02u", n);
    SavePlayer(n, kPlrTypeHuman, name);
  }
  PlrFreeSavedPlayerLists();
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  // Eight rows show: the scroll bar has a step for each first row 0 to 4.
  const WinHandle people = Handle(kSelHumanList);
  ASSERT_EQ(GadListViewGetRowCount(people), 12);
  const WinHandle bar = GadListViewGetScrollBar(people);
  u16 steps = 0;
  MemHandle table = 0;
  ASSERT_EQ(GadGetSliderSteps(bar, &steps, &table), 0);
  EXPECT_EQ(steps, GwpListSliderSteps(12));
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(RowText(people, 0), "Golfer 01");
  EXPECT_EQ(RowText(people, 11), "Golfer 12");
  EXPECT_EQ(GadListViewGetFirstShown(people), 0);
  // One step down the list (the bar counts upward: its top is the first row).
  WinSendMessage(bar, kWmCommand, kGadSliderStepDown, 0);
  EXPECT_EQ(GadListViewGetFirstShown(people), 1);
  // After a delete the list starts again from its first row.
  EXPECT_EQ(GwpResetListSliders(2), 0);
  EXPECT_EQ(GadListViewGetFirstShown(people), 0);
}

TEST_F(PlayerScreens, ClickingALineAddsThePlayerAndItsRowTakesHimOutAgain) {
  SavePlayer(1, kPlrTypeHuman, "Ann Able");
  PlrFreeSavedPlayerLists();
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  const WinHandle people = Handle(kSelHumanList);
  // A click on her row chooses it (the list's command 21 with the key).
  WinSendMessage(people, kWmCommand, kGadListSelectKey, Key(1, kPlrTypeHuman));
  EXPECT_EQ(PlrGetNumPlayers(), 1);
  EXPECT_EQ(GamIsPlayerInGame(1, kPlrTypeHuman), 1);
  EXPECT_EQ(GadListViewGetRow(people, 0).state & kGadRowEnabled, 0);
  EXPECT_TRUE(Enabled(kSelNext));
  const WinHandle game = Handle(kSelGameList);
  ASSERT_EQ(GadListViewGetRowCount(game), 1);
  const u32 key = Key(1, kPlrTypeHuman);
  EXPECT_EQ(GadListViewGetRow(game, 0).key, key);
  // Choosing the row removes him: the line comes back and next is disabled again.
  GadListViewUpdateItem(kSelGameList, key, kWmSelect, 0, 0);
  EXPECT_EQ(PlrGetNumPlayers(), 0);
  EXPECT_EQ(GamIsPlayerInGame(1, kPlrTypeHuman), 0);
  EXPECT_EQ(GadListViewGetRowCount(game), 0);
  EXPECT_NE(GadListViewGetRow(people, 0).state & kGadRowEnabled, 0);
  EXPECT_FALSE(Enabled(kSelNext));
}

// The stored people and the recorded rounds are list views: their rows and scroll bars are
// the list's own windows. No window of the line classes (201, 202) or of their scroll bars
// (204, 205) is made, which is why those classes keep the window system's procedure.
TEST_F(PlayerScreens, TheStoredListsAreListViewsWithNoWindowOfTheLineClasses) {
  SavePlayer(1, kPlrTypeHuman, "Ann Able");
  PlrFreeSavedPlayerLists();
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  ASSERT_TRUE(WinWindowIDExists(kSelRoundList));
  for (const WindowID list : {kSelHumanList, kSelRoundList}) {
    EXPECT_NE(GadListViewGetScrollBar(Handle(list)), 0) << list;
  }
  u16 windows = 0;
  for (WinHandle hwnd = 2; hwnd <= kWinTableSize; ++hwnd) {
    if (WinIsValidHandle(hwnd) == 0) continue;
    ++windows;
    const u16 classId = WinGetWindowClass(hwnd);
    EXPECT_TRUE(classId != 201 && classId != 202 && classId != 204 && classId != 205)
        << "window " << WinGetWindowIDFromWinHandle(hwnd) << " of class " << classId;
  }
  // Player select and the hidden player creation were walked, not an empty table.
  EXPECT_GT(windows, 50);
}

TEST_F(PlayerScreens, TheSelectorShowsOnePanelAndSkipsTheRoundsInATournament) {
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  // Back from the people (2): the recorded rounds (1), then round to the computer golfers (3).
  Step(kSelSelector, kGadSliderStepDown);
  EXPECT_TRUE(Shown(kSelRoundPanel));
  EXPECT_FALSE(Shown(kSelHumanPanel));
  Step(kSelSelector, kGadSliderStepDown);
  EXPECT_TRUE(Shown(kSelComputerPanel));
  EXPECT_FALSE(Shown(kSelRoundPanel));
  Step(kSelSelector, kGadSliderStepUp);
  EXPECT_TRUE(Shown(kSelRoundPanel));

  EXPECT_EQ(TextOfWindow(kSelGameHeading), "Players in this game");

  MatchSetExtOption(24, 1);
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  EXPECT_FALSE(WinWindowIDExists(kSelRoundPanel));
  // The group's list has a heading of its own; the field's frame alone is headed by the field
  // (it was both lists' heading, and the free places' words too).
  EXPECT_EQ(TextOfWindow(kSelGameHeading), "Players in your group");
  Step(kSelSelector, kGadSliderStepDown);  // people -> (rounds skipped) -> computer golfers
  EXPECT_TRUE(Shown(kSelComputerPanel));
  Step(kSelSelector, kGadSliderStepUp);    // computer golfers -> round to the people
  EXPECT_TRUE(Shown(kSelHumanPanel));
  MatchSetExtOption(24, 0);
}

// Each page of the selector, as the player sees it once the screen is shown with all its
// children: the heading of its list (texts 196, 25 and 607), only that panel's buttons (New and
// Edit belong to the people and the computer golfers; Delete, 514, serves every page), and no
// scroll bar on a list that fits its eight lines (one stored person, no recorded round, nobody
// in the game). A details panel left open by the page before goes with it.
TEST_F(PlayerScreens, EachSelectorPageShowsItsHeadingButtonsAndNoStrayScrollBar) {
  SavePlayer(1, kPlrTypeHuman, "Ann Able");
  SavePlayer(1, kPlrTypeComputer, "Cyd Robot");
  PlrFreeSavedPlayerLists();
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  GscRefillPlayerLists();
  WinSendMessage(Handle(kSelScreen), kWmShow, 1, 0);
  const auto bar = [](WindowID list) { return WinGetWindowIDFromWinHandle(GadListViewGetScrollBar(Handle(list))); };
  const struct {
    u16 step;  // the selector's step to this page (0: the page the screen opens on)
    WindowID panel;
    const char* heading;
    std::vector<WindowID> shown, hidden;
  } pages[] = {
      {0, kSelHumanPanel, "Saved players", {kSelNewHuman, kSelEditHuman, kSelDeleteMode},
       {bar(kSelHumanList), bar(kSelGameList), kSelNewComputer, kSelEditComputer}},
      {kGadSliderStepDown, kSelRoundPanel, "Recorded rounds", {kSelDeleteMode},
       {bar(kSelRoundList), bar(kSelGameList), kSelNewHuman, kSelEditHuman, kSelNewComputer, kSelEditComputer,
        kSelDetailsPanel}},
      {kGadSliderStepDown, kSelComputerPanel, "Computer golfers", {kSelNewComputer, kSelEditComputer, kSelDeleteMode},
       {bar(kSelComputerList), kSelNewHuman, kSelEditHuman}},
      {kGadSliderStepDown, kSelHumanPanel, "Saved players", {kSelNewHuman, kSelEditHuman},
       {bar(kSelHumanList), kSelComputerDetails, kSelNewComputer}},
  };
  ASSERT_EQ(WinGetTextFromID(kTxtSavedRoundsHeading), std::string("Recorded rounds"));
  for (const auto& page : pages) {
    SCOPED_TRACE(page.heading);
    if (page.step != 0) Step(kSelSelector, page.step);
    EXPECT_TRUE(Shown(page.panel));
    EXPECT_EQ(TextOfWindow(kSelSelectorHeading), page.heading);
    for (const WindowID wid : page.shown) EXPECT_TRUE(Shown(wid)) << wid;
    for (const WindowID wid : page.hidden) EXPECT_FALSE(Shown(wid)) << wid;
    // The details panels as pointing at a line leaves them, for the next page to put away.
    WinSendMessage(Handle(page.panel == kSelComputerPanel ? kSelComputerDetails : kSelDetailsPanel), kWmShow, 1, 0);
  }
}

// A fresh home: no stored person, the demo data's three computer golfers. The kinds of player
// are named on the screen as it opens, with nothing clicked: a shown window reads "Computer
// golfers" (text 607). One click at its middle, handed to whatever window the window system
// finds there (as its input pass does), lists the three. Before, that name stood only in the
// heading of a list reached through the selector's unlabelled arrows.
TEST_F(PlayerScreens, AFreshHomeNamesTheComputerGolfersAndOneClickListsThem) {
  for (const auto& [n, name] : {std::pair<u16, const char*>{1, "Ada Iron"}, {2, "Ben Wedge"}, {3, "Cy Putter"}}) {
    SavePlayer(n, kPlrTypeComputer, name);
  }
  PlrFreeSavedPlayerLists();
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  GscRefillPlayerLists();
  WinSendMessage(Handle(kSelScreen), kWmShow, 1, 0);
  WinSendMessage(Handle(kSelScreen), kWmEnable, 1, 0);
  GscRestorePlayerSelectLook();
  ASSERT_FALSE(Shown(kSelComputerPanel));
  // Shown when it and every window it stands in are.
  const auto seen = [](WinHandle h) {
    for (; h != 0 && h != kWinRootHandle; h = WinGetParent(h)) {
      if ((WinGetRecord(h).style & kWsHidden) != 0) return false;
    }
    return true;
  };
  const std::string kind = WinGetTextFromID(kTxtComputerGolfersHeading);
  ASSERT_EQ(kind, "Computer golfers");
  WinHandle named = 0;
  std::vector<WinHandle> todo = {Handle(kSelScreen)};
  while (!todo.empty() && named == 0) {
    const WinHandle h = todo.back();
    todo.pop_back();
    u32 length = 0;
    if (WinGetWindowTextLength(h, &length) == 0 && length > 1) {
      std::string text(length, '\0');
      WinGetWindowText(h, text.data());
      text.pop_back();
      if (text == kind && seen(h)) named = h;
    }
    u16 count = 0;
    const u16* slots = WinGetChildSlots(h, &count);
    for (u16 i = 0; i < count; ++i) {
      if (slots[i] != 0 && WinIsValidHandle(slots[i])) todo.push_back(slots[i]);
    }
  }
  ASSERT_NE(named, 0) << "no shown window names the computer golfers";
  const WindowRecord& at = WinGetRecord(named);
  WinHandle hit = 0;
  WinFindWindowAtPoint(kWinRootHandle, &hit, WinMakePoint(static_cast<u16>(at.x + at.w / 2), static_cast<u16>(at.y + at.h / 2)));
  ASSERT_NE(hit, 0);
  WinSendMessage(hit, kWmLeftDown, 0, 0);
  WinSendMessage(hit, kWmLeftUp, 0, 0);
  EXPECT_TRUE(Shown(kSelComputerPanel));
  EXPECT_FALSE(Shown(kSelHumanPanel));
  EXPECT_EQ(TextOfWindow(kSelSelectorHeading), kind);
  const WinHandle list = Handle(kSelComputerList);
  ASSERT_EQ(GadListViewGetRowCount(list), 3);
  std::string rows;
  for (u16 i = 0; i < 3; ++i) rows += RowText(list, i) + "|";
  for (const char* name : {"Ada Iron", "Ben Wedge", "Cy Putter"}) EXPECT_NE(rows.find(name), std::string::npos) << rows;
  // And back: the people's choice is one click too.
  WinFindWindowAtPoint(kWinRootHandle, &hit, WinMakePoint(static_cast<u16>(at.x + at.w / 2), static_cast<u16>(at.y - at.h / 2)));
  WinSendMessage(hit, kWmLeftUp, 0, 0);
  EXPECT_TRUE(Shown(kSelHumanPanel));
  EXPECT_FALSE(Shown(kSelComputerPanel));
}

// A computer golfer's details under his list: each label ("Player", "Level", "Handicap index")
// whole in its box and each value beside it, none cut or run into the next (the layout check's
// "text too wide" and "overlap" lines name any that is).
TEST_F(PlayerScreens, TheComputerGolfersDetailsFitTheirBoxes) {
  SavePlayer(1, kPlrTypeComputer, "Cyd Robot");
  PlrFreeSavedPlayerLists();
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  GscRefillPlayerLists();
  WinSendMessage(Handle(kSelScreen), kWmShow, 1, 0);
  // The screen's own faults, if any, stand before the details are shown; showing them adds none.
  const std::vector<std::string> before = WinCheckLayout();
  GscShowAIPlayerDetails(1);
  WinSendMessage(Handle(kSelComputerDetails), kWmShow, 1, 0);
  ASSERT_TRUE(Shown(kSelComputerDetails));
  EXPECT_NE(TextOfWindow(6103), "");  // his handicap index, filled in
  for (const std::string& line : WinCheckLayout()) {
    // The details panel stands across the list panel's lower edge under the list's buttons, as
    // the human players' details do: a layer the check reads as a part overlap.
    if (line.rfind("overlap 519 ", 0) == 0 && line.find(" and 6100 ") != std::string::npos) continue;
    EXPECT_NE(std::find(before.begin(), before.end(), line), before.end()) << line;
  }
}

// The new-player buttons light (colour 47) while pointed at and go back to 32 when the pointer
// leaves. A click opens player creation, which takes the pointer away without a leave message:
// back on player select after one new player, the button must read as before, not lit.
TEST_F(PlayerScreens, TheNewButtonLooksAsBeforeOnceANewPlayerIsMade) {
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  const auto colour = [](WindowID wid) {
    TextInfo info;
    EXPECT_TRUE(WinReadTextInfo(WinGetTextInfoHandle(Handle(wid), 0), &info));
    return info.colour1;
  };
  for (const WindowID button : {WindowID{506}, WindowID{6090}}) {
    SCOPED_TRACE(button);
    WinSendMessage(Handle(button), kWmPointerEnter, 0, 0);
    EXPECT_EQ(colour(button), 47);
    Click(button);
    Click(kPcBack);
    EXPECT_EQ(colour(button), 32);
  }
}

TEST_F(PlayerScreens, ABagOfFourteenRefusesAFifteenthClubAndShowsTheWarning) {
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  const u16 counter = PlrGetNewPlayerCounter();
  ASSERT_EQ(PlrCreateNewPlayer(kPlrTypeHuman), 0);
  GamActivatePlrCreateWindow(kPlrTypeHuman);
  // The new player's bag: 14 clubs (0x7FF15), the 2-wood (club 1) not among them.
  EXPECT_EQ(PlsCountBagLines(), 14);
  EXPECT_FALSE(Selected(kPcFirstClub + 1));
  Click(kPcFirstClub + 1);
  EXPECT_FALSE(Selected(kPcFirstClub + 1));
  EXPECT_EQ(PlrDetailsHasClub(1), 0);
  EXPECT_TRUE(Shown(kPcClubWarning));
  EXPECT_FALSE(Shown(kPcClubNote));
  // The warning goes by a message to the clicked line one second on.
  WinSendMessage(Handle(kPcFirstClub + 1), kWmCommand, 33, 0);
  EXPECT_FALSE(Shown(kPcClubWarning));
  EXPECT_TRUE(Shown(kPcClubNote));
  // A club out first makes room for another.
  Click(kPcFirstClub + 0);
  Click(kPcFirstClub + 1);
  EXPECT_EQ(PlrDetailsHasClub(0), 0);
  EXPECT_EQ(PlrDetailsHasClub(1), 1);
  EXPECT_EQ(PlsCountBagLines(), 14);
  // Back drops the new player: no file, the counter given back.
  Click(kPcBack);
  EXPECT_EQ(PlrGetNewPlayerCounter(), counter);
  EXPECT_FALSE(std::filesystem::exists("SAVED/PLAYERS/00000001.PLR"));
}

TEST_F(PlayerScreens, ANameTypedPastTheBoxStopsAtItsRule) {
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  ASSERT_EQ(PlrCreateNewPlayer(kPlrTypeHuman), 0);
  GamActivatePlrCreateWindow(kPlrTypeHuman);
  const WinHandle box = Handle(kPcName);
  WinSendMessage(box, kWmLeftUp, 0, 0);  // editing begins
  for (int i = 0; i < 12; ++i) WinSendMessage(box, kWmChar, 8, 0);
  const std::string typed = "Maximilian Worthington Bartholomew";
  for (const char c : typed) WinSendMessage(box, kWmChar, static_cast<u8>(c), 0);
  char name[kPlrNameSize];
  PlrGetPlayerName(name);
  const std::string kept = name;
  // The longest start of what was typed that still fits: one character more would not.
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(typed.compare(0, kept.size(), kept), 0);
  EXPECT_LT(kept.size(), typed.size());
  EXPECT_EQ(GwpFitNameToBox(kept.c_str()), 0);
  EXPECT_EQ(GwpFitNameToBox(typed.substr(0, kept.size() + 1).c_str()), 1);
  u16 edited = 0;
  EXPECT_EQ(GadGetEditState(&edited), 0);  // the editing ended at the rule
}

// A new player's box holds the name he is given ("Player 1"): entering it shows that name
// chosen (the hint's amber, 20, not the typed colour 3), and the first character, Backspace or
// Delete replaces it, so typing "Golfer" gives "Golfer" (it once gave "Player 1Golfer"). A key
// that moves the caret keeps the given name to be edited, Esc keeps it, and a name of the
// player's own is never replaced: typing adds to it.
TEST_F(PlayerScreens, TheGivenNameIsReplacedByTheFirstKeyAndAnOwnNameIsNot) {
  constexpr u16 kEnter = 13, kEscape = 27, kBackspace = 8, kDelete = 211, kLeft = 203;
  struct Case {
    const char* own;  // the player's own name, or none for the given one
    std::vector<u16> keys;
    const char* expected;  // "*" stands for the given name
    u8 colourOnEntry;
  };
  const auto text = [](const char* t) { return std::vector<u16>(t, t + std::strlen(t)); };
  const auto join = [](std::vector<u16> a, const std::vector<u16>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {nullptr, join(text("Golfer"), {kEnter}), "Golfer", 20},
      {nullptr, join(join({kBackspace}, text("Ann")), {kEnter}), "Ann", 20},
      {nullptr, join(join({kDelete}, text("Bo")), {kEnter}), "Bo", 20},
      {nullptr, join(text("Al"), {kEscape}), "*", 20},
      {nullptr, {kLeft, 'X', kEnter}, "*X", 20},
      {"Harriet", join(text("s"), {kEnter}), "Harriets", 3},
  };
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ASSERT_EQ(PlrCreateNewPlayer(kPlrTypeHuman), 0);
    if (c.own != nullptr) PlrSetPlayerName(c.own);
    GamActivatePlrCreateWindow(kPlrTypeHuman);
    char given[kPlrNameSize];
    PlrGetPlayerName(given);
    const WinHandle box = Handle(kPcName);
    WinSendMessage(box, kWmLeftUp, 0, 0);  // editing begins
    EXPECT_EQ(WinGetTextColour(box), c.colourOnEntry);
    for (const u16 key : c.keys) WinSendMessage(box, kWmChar, key, 0);
    std::string expected = c.expected;
    if (expected == "*") expected = given;
    // The caret one step left of the end: the character goes before the given name's last.
    if (expected == "*X") expected = std::string(given, std::strlen(given) - 1) + "X" + given[std::strlen(given) - 1];
    char name[kPlrNameSize];
    PlrGetPlayerName(name);
    EXPECT_EQ(std::string(name), expected);
    char shown[128] = "";
    WinGetWindowText(box, shown);
    EXPECT_EQ(std::string(shown), expected);
    Click(kPcBack);  // the new player dropped: the next case makes its own
  }
}

TEST_F(PlayerScreens, TheNameRuleMeasuresTheFirstWordAndTheCapitalisedRest) {
  // Measured here as the rule says: the first word in FUTBCN14 (9), the rest in capitals in
  // FUTXB14I (11), 4 pixels more, against 150.
  const auto fits = [](const std::string& name) {
    const size_t blank = name.find(' ');
    std::string first = name.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : name.substr(blank);
    for (char& c : rest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    u16 w1 = 0, w2 = 0, h = 0;
    ScrSetFont(9);
    ScrGetTextExtent(first.c_str(), &w1, &h);
    ScrSetFont(11);
    if (!rest.empty()) ScrGetTextExtent(rest.c_str(), &w2, &h);
    ScrSetFont(0);
    return w1 + w2 + 4 <= 150;
  };
  for (const char* name : {"Jo", "Jane Birdie", "Ann Marie Smith", "Bartholomew Worthington",
                           "WWWWWWWWWWWWWWWW", "Al Bo Cy Di Ed Fu Gi"}) {
    EXPECT_EQ(GwpFitNameToBox(name), fits(name) ? 0 : 1) << name;
    EXPECT_EQ(ScrGetFont(), 0);
  }
  EXPECT_EQ(GwpFitNameToBox("Jo"), 0);
  EXPECT_EQ(GwpFitNameToBox("Bartholomew Maximilian Worthington"), 1);
}

TEST_F(PlayerScreens, AComputerGolfersPresetSetsTheSlidersBackRestoresAndAcceptKeeps) {
  ASSERT_EQ(GscCreatePlayerSelectScreen(), 0);
  ASSERT_EQ(PlrCreateNewPlayer(kPlrTypeComputer), 0);
  GamActivatePlrCreateWindow(kPlrTypeComputer);
  EXPECT_TRUE(Shown(kPcAttributesLink));
  EXPECT_FALSE(Shown(kPcShortGameSlider));
  AIPlrSetNewAttribute(5, 0.5F);
  std::array<u8, 56> before{};
  AIPlrWriteCurrentAttributes(before);
  Click(kPcAttributesLink);
  ASSERT_TRUE(WinWindowIDExists(kAiScreen));
  EXPECT_EQ(ScreenGetCurrentID(), kAiScreen);
  // Row 1 shows attribute 5 (the order 0, 5, 2, 6, 1, 3, 4): 0.5 stands in the middle.
  EXPECT_EQ(GadGetSliderPosition(Handle(kAiFirstSlider + 1)), 32767);
  // The professional preset: every slider shows its attribute of the new block.
  Click(kAiFirstPreset + 2);
  constexpr u16 kOrder[7] = {0, 5, 2, 6, 1, 3, 4};
  for (u16 i = 0; i < 7; ++i) {
    float attribute = 0;
    AIPlrGetNewAttribute(kOrder[i], &attribute);
    const u32 expected = static_cast<u32>(std::lround(attribute * 100.0F)) * 65535 / 100;
    EXPECT_EQ(GadGetSliderPosition(Handle(kAiFirstSlider + i)), expected) << i;
  }
  float ability = 0;
  AIPlrGetNewAttribute(0, &ability);
  EXPECT_GE(ability, 0.6F);  // a professional's ability
  Click(kAiBack);
  std::array<u8, 56> after{};
  AIPlrWriteCurrentAttributes(after);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(WinWindowIDExists(kAiScreen));
  EXPECT_EQ(ScreenGetCurrentID(), kPcScreen);

  // Accept keeps a moved slider (row 1, attribute 5, to the top: 1.0).
  Click(kPcAttributesLink);
  GadSetSliderPercent(Handle(kAiFirstSlider + 1), 100);
  Step(kAiFirstSlider + 1, kGadSliderDragEnd);
  Click(kAiAccept);
  float power = 0;
  AIPlrGetNewAttribute(5, &power);
  EXPECT_FLOAT_EQ(power, 1.0F);
  float mark = 1;
  AIPlrGetNewAttribute(9, &mark);
  EXPECT_FLOAT_EQ(mark, 0.0F);  // no longer a level's defaults
}

TEST_F(PlayerScreens, NineHolesClearAndDisableThePlayForHandicapBoxEighteenEnableIt) {
  MatchSetOption(4, 0);
  MatchSetOption(12, 1);
  for (u16 h = 0; h < 18; ++h) MatchSetHoleInPlay(h, 1);
  MatchSetOption(6, 0);
  ASSERT_EQ(GscCreatePlayOptionsScreen(), 0);
  GscUpdatePlayForHandicapBox();
  EXPECT_TRUE(Enabled(kPoPlayForHandicap));
  WinSendMessage(Handle(kPoFirstHoles + 1), kWmSelect, 0, 0);  // the front nine
  EXPECT_EQ(MatchGetOption(6), 9u);
  for (u16 h = 0; h < 18; ++h) EXPECT_EQ(MatchGetHoleInPlay(h), h < 9 ? 1 : 0) << h;
  EXPECT_EQ(MatchGetOption(12), 0u);
  EXPECT_FALSE(Enabled(kPoPlayForHandicap));
  // The greyed box looks it and says why: its label (960) in the disabled grey (12, as a
  // disabled labelled control's), and the two lines under the holes (966, 967) shown.
  EXPECT_EQ(WinGetTextColour(Handle(960)), 12);
  EXPECT_TRUE(Shown(966));
  EXPECT_TRUE(Shown(967));
  EXPECT_EQ(GadGetSliderValue(Handle(kPoCountSlider)), 9u);
  WinSendMessage(Handle(kPoFirstHoles), kWmSelect, 0, 0);  // back to 18
  EXPECT_TRUE(Enabled(kPoPlayForHandicap));
  EXPECT_EQ(MatchGetOption(12), 0u);
  EXPECT_EQ(WinGetTextColour(Handle(960)), 32);
  EXPECT_FALSE(Shown(966));
  EXPECT_FALSE(Shown(967));
  // "Choose holes" shows the panel with the holes in play selected.
  WinSendMessage(Handle(kPoFirstHoles + 3), kWmSelect, 0, 0);
  EXPECT_TRUE(Shown(kPoHolePanel));
  for (u16 h = 0; h < 18; ++h) EXPECT_TRUE(Selected(kPoFirstCell + h)) << h;
  // The skill slider: four positions for 0, 33, 66 and 100.
  EXPECT_EQ(Steps(kPoSkillSlider), 4);
  for (const u16 value : {0, 33, 66, 100}) {
    MatchSetOption(10, value);
    ASSERT_EQ(GscCreatePlayOptionsScreen(), 0);
    EXPECT_EQ(GadGetSliderValue(Handle(kPoSkillSlider)), value);
  }
}

// The end of a thumb's drag that carries its value (the value + 1, as the host of a network game
// sends it after its own drag) sets the option to that very value, every value from 0 to 100 of
// the wind and the gusts. The thumb has 65536 places: a percentage turned into one and read back
// falls one short for most values (21: 21 x 65535 / 100 = 13762, 13762 x 100 / 65535 = 20.99),
// so a value read back from the thumb would end the host's drag one lower on every machine.
TEST_F(PlayerScreens, AThumbDragsEndCarryingItsValueSetsTheWindAndGustsToThatValue) {
  ASSERT_EQ(GscCreatePlayOptionsScreen(), 0);
  for (const auto& [slider, option] : {std::pair<WindowID, u16>{kPoWindSlider, kMoWindSpeed}, {kPoGustSlider, kMoGusts}}) {
    for (u32 value = 0; value <= 100; ++value) {
      WinSendMessage(Handle(slider), kWmCommand, kGadSliderDragEnd, value + 1);
      EXPECT_EQ(MatchGetOption(option), value) << slider;
    }
  }
}

TEST_F(PlayerScreens, TheMulliganSliderReachesUnlimitedAndTickingPlayForHandicapZeroesIt) {
  MatchSetOption(2, 18);
  ASSERT_EQ(GscCreatePlayOptionsScreen(), 0);
  Step(kPoMulliganSlider, kGadSliderStepUp);
  EXPECT_EQ(MatchGetOption(2), 127u);
  EXPECT_EQ(TextOfWindow(kPoMulliganValue), "\xEC");
  // Ticking play for handicap sets both allowances to 0 and disables their sliders.
  Click(kPoPlayForHandicap);
  EXPECT_EQ(MatchGetOption(12), 1u);
  EXPECT_EQ(MatchGetOption(2), 0u);
  EXPECT_EQ(MatchGetOption(3), 0u);
  EXPECT_FALSE(Enabled(kPoMulliganSlider));
  EXPECT_FALSE(Enabled(kPoGimmeSlider));
  EXPECT_EQ(TextOfWindow(kPoMulliganValue), " 0");
}

}  // namespace
