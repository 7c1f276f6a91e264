// The players of a game before the round, on a fixture screen with the five player-select list
// views, the next button and the group-size slider: adding and removing stored players with the
// limits of the format and of a tournament's group and field, the placeholder rows of the free
// places, and the stored lists that disable the players already in the game.
//
// Expected limits are worked from the match settings: one player a side in stroke play allows
// 4 players; a tournament's field of option 25 = 1 holds 32 (16 a round, two rounds).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/memory.h"
#include "core/textids.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedrounds.h"
#include "course/course.h"
#include "play/savefolders.h"
#include "play/slots.h"
#include "screens/screenfixture.h"
#include "window/listview.h"
#include "window/slider.h"
#include "window/window.h"

namespace {

constexpr u16 kListClassRows = 10;

class GamePlayers : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(SavCreateFolders(), 0);
    MatchResetSettings();
    MatchSetExtOption(24, 0);
    PlrResetAll();
    GamClearPlayerSlotTable();
    screen_ = Create(500, kWinRootHandle, 0, 0, 640, 480, 16);
    const WindowID lists[] = {kPlsHumanList, kPlsRoundList, kPlsComputerList, kPlsGameList, kPlsFieldList};
    u16 x = 10;
    for (const WindowID wid : lists) {
      ListViewHeader header;
      header.visibleRows = kListClassRows;
      header.rowProc = [](u32, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) -> i16 {
        return GadListViewRowProc(hwnd, msg, wParam, lParam);
      };
      WinHandle list = 0;
      ASSERT_EQ(GadCreateListView(wid, &list, screen_, x, 40, static_cast<u16>(x + 110), 40 + 20 * kListClassRows,
                                  &header, kListClassRows, kListClassRows + 1),
                0);
      x = static_cast<u16>(x + 120);
    }
    next_ = Create(kPlsNextButton, screen_, 500, 440, 60, 20, 2);
    // Stored players: humans 1-6 with handicaps 10.0 .. 15.0, computer golfers 1-8.
    for (u16 n = 1; n <= 6; ++n) {
      PlrNewPlayerDetails(kPlrTypeHuman);
      PlrSetPlayerName(("Human " + std::to_string(n)).c_str());
      PlrGetDetailsBuffer().handicap = static_cast<i16>(95 + 5 * n);
      ASSERT_EQ(PlrSavePlayerDetails(n, kPlrTypeHuman), 0);
    }
    for (u16 n = 1; n <= 8; ++n) {
      PlrNewPlayerDetails(kPlrTypeComputer);
      PlrSetPlayerName(("Robot " + std::to_string(n)).c_str());
      ASSERT_EQ(PlrSavePlayerDetails(n, kPlrTypeComputer), 0);
    }
    PlrBuildSavedPlayerList(kPlrTypeHuman);
    PlrBuildSavedPlayerList(kPlrTypeComputer);
  }
  void TearDown() override {
    PlrClearAll(1);
    GamClearPlayerSlotTable();
    MatchSetExtOption(24, 0);
    MatchResetSettings();
    ScreenTest::TearDown();
  }
  // A tournament with group size `group` and field option 25 = `field` (0: 16, 1: 32, 2: 64).
  static void Tournament(u16 group, u16 field) {
    MatchSetExtOption(24, 1);
    MatchSetExtOption(25, field);
    MatchSetExtOption(29, group);
  }
  // The group-size slider: values 1..8 with the present group size chosen.
  void GroupSlider() {
    WinHandle slider = 0;
    ASSERT_EQ(WinCreateWindow(&slider, kPlsGroupSlider, 168, kWsEnabled, 522, 358, 0, 34, screen_, 4), 0);
    ASSERT_EQ(GadDefineSliderBar(slider, 12, 8, static_cast<u16>(MatchGetExtOption(29) - 1)), 0);
    u16 steps = 0;
    MemHandle table = 0;
    ASSERT_EQ(GadGetSliderSteps(slider, &steps, &table), 0);
    u8* values = nullptr;
    MemGetPointerFromID(table, &values);
    for (u32 i = 0; i < 8; ++i) WriteLeU32(values + 4 * i, i + 1);
    GadUpdateSliderThumb(slider);
  }
  static std::vector<ListViewRow> Rows(WindowID list) {
    const WinHandle hwnd = WinGetWinHandleFromWindowID(list);
    std::vector<ListViewRow> rows;
    for (u16 i = 0; i < GadListViewGetRowCount(hwnd); ++i) rows.push_back(GadListViewGetRow(hwnd, i));
    return rows;
  }
  static u16 Count(WindowID list, bool placeholders) {
    u16 n = 0;
    for (const ListViewRow& r : Rows(list)) n += (r.key == kPlsPlaceholderKey) == placeholders ? 1 : 0;
    return n;
  }
  static bool NextEnabled() {
    return (WinGetWindowStyle(WinGetWinHandleFromWindowID(kPlsNextButton)) & kWsEnabled) != 0;
  }
  WinHandle screen_ = 0;
  WinHandle next_ = 0;
};

// Stroke play with one player a side allows 4: the fifth sounds the tone and changes nothing.
TEST_F(GamePlayers, PastTheFormatsMaximumNothingIsAdded) {
  ASSERT_EQ(MatchGetMaxPlayers(), 4u);
  for (i16 id = 1; id <= 4; ++id) EXPECT_EQ(GamAddPlayerToGame(id, kGamSlotHuman), 1u) << id;
  const u32 tones = GamGetRefusalCount();
  EXPECT_EQ(GamAddPlayerToGame(5, kGamSlotHuman), 0u);
  EXPECT_EQ(GamGetRefusalCount(), tones + 1);
  EXPECT_EQ(PlrGetNumPlayers(), 4);
  EXPECT_EQ(GamIsPlayerInGame(5, kGamSlotHuman), 0);
  EXPECT_EQ(GamFindFreePlayerSlot(), 4);
  // The game list: the four rows in order, keyed (id << 16) | kind, in the human colour.
  const std::vector<ListViewRow> rows = Rows(kPlsGameList);
  ASSERT_EQ(rows.size(), 4u);
  for (u16 i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].key, (static_cast<u32>(i + 1) << 16) | 2u);
    EXPECT_EQ(rows[i].colours[kGadRowColourNormal], 93);
  }
  // Slot i stands with record i: the same stored player.
  for (u16 i = 0; i < 4; ++i) {
    EXPECT_EQ(GamGetPlayerSlotTable()[i].kind, kGamSlotHuman);
    EXPECT_EQ(PlrGetPlayerRecord(i).details.fileNumber, i + 1);
  }
}

// Removing a player closes up both tables alike; removing the last disables the next button.
TEST_F(GamePlayers, RemovingKeepsTheTablesTogetherAndTheLastDisablesNext) {
  for (i16 id : {1, 2, 3}) GamAddPlayerToGame(id, kGamSlotHuman);
  EXPECT_TRUE(NextEnabled());
  GamRemovePlayerFromGame(2, kGamSlotHuman);
  EXPECT_EQ(PlrGetNumPlayers(), 2);
  EXPECT_EQ(GamGetPlayerSlotTable()[0].id, 1);
  EXPECT_EQ(GamGetPlayerSlotTable()[1].id, 3);
  EXPECT_EQ(GamGetPlayerSlotTable()[2].kind, 0);
  EXPECT_EQ(PlrGetPlayerRecord(1).details.fileNumber, 3);
  EXPECT_EQ(Rows(kPlsGameList).size(), 2u);
  EXPECT_EQ(GadListViewHasItem(kPlsGameList, GamPlayerRowKey(2, kGamSlotHuman)), 0);
  GamRemovePlayerFromGame(1, kGamSlotHuman);
  EXPECT_TRUE(NextEnabled());
  GamRemovePlayerFromGame(3, kGamSlotHuman);
  EXPECT_FALSE(NextEnabled());
  EXPECT_EQ(GamFindFreePlayerSlot(), 0);
}

// The stored lists show every stored player; those already in the game are disabled.
TEST_F(GamePlayers, StoredRowsOfPlayersInTheGameAreDisabled) {
  GamAddPlayerToGame(2, kGamSlotHuman);
  GamAddPlayerToGame(7, kGamSlotComputer);
  ASSERT_EQ(GamFillPlayerList(kGamSlotHuman), 0);
  ASSERT_EQ(GamFillPlayerList(kGamSlotComputer), 0);
  const struct {
    WindowID list;
    u16 kind;
    u16 count;
    i16 inGame;
    u8 colour;
  } cases[] = {{kPlsHumanList, kGamSlotHuman, 6, 2, 93}, {kPlsComputerList, kGamSlotComputer, 8, 7, 97}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const std::vector<ListViewRow> rows = Rows(c.list);
    ASSERT_EQ(rows.size(), c.count);
    for (u16 i = 0; i < c.count; ++i) {
      const i16 id = static_cast<i16>(i + 1);
      EXPECT_EQ(rows[i].key, GamPlayerRowKey(id, c.kind));
      EXPECT_EQ((rows[i].state & kGadRowEnabled) != 0, id != c.inGame) << id;
      EXPECT_EQ(rows[i].colours[kGadRowColourNormal], c.colour);
    }
  }
  // The computer golfer's game row is in the computer colour.
  EXPECT_EQ(Rows(kPlsGameList)[1].colours[kGadRowColourNormal], 97);
}

// A tournament's lists: the group shows option 29 places and the field the rest of the field
// size, players first, placeholders (disabled, key 0x7FFF7FFC) after them.
TEST_F(GamePlayers, ATournamentShowsAPlaceForEveryFreePlaceOfGroupAndField) {
  const struct {
    u16 group, field;
    u16 groupRows, fieldRows;
  } cases[] = {{2, 1, 2, 30}, {4, 0, 4, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    Tournament(c.group, c.field);
    ASSERT_EQ(GamFillGamePlayerLists(), 0);
    EXPECT_EQ(Rows(kPlsGameList).size(), c.groupRows);
    EXPECT_EQ(Rows(kPlsFieldList).size(), c.fieldRows);
    for (const ListViewRow& r : Rows(kPlsFieldList)) {
      EXPECT_EQ(r.key, kPlsPlaceholderKey);
      EXPECT_EQ(r.state & (kGadRowEnabled | kGadRowSelected), 0);
    }
    // Players take the places: one computer golfer in the group, the group then full of
    // computer golfers, and the next goes to the field.
    for (i16 id = 1; id <= static_cast<i16>(c.group) + 1; ++id) {
      ASSERT_EQ(GamAddPlayerToGame(id, kGamSlotComputer), 1u) << id;
    }
    EXPECT_EQ(Count(kPlsGameList, false), c.group);
    EXPECT_EQ(Count(kPlsGameList, true), 0);
    EXPECT_EQ(Count(kPlsFieldList, false), 1);
    EXPECT_EQ(Count(kPlsFieldList, true), c.fieldRows - 1);
    EXPECT_EQ(PlrGetPlayerRecord(c.group).group, 1);
    // Refilled from the table, the lists look the same.
    ASSERT_EQ(GamFillGamePlayerLists(), 0);
    EXPECT_EQ(Count(kPlsFieldList, false), 1);
    EXPECT_EQ(Count(kPlsFieldList, true), c.fieldRows - 1);
    // Removing the field player puts a placeholder back.
    GamRemovePlayerFromGame(static_cast<i16>(c.group + 1), kGamSlotComputer);
    EXPECT_EQ(Count(kPlsFieldList, true), c.fieldRows);
    PlrClearAll(1);
    GamClearPlayerSlotTable();
  }
}

// A tournament of group 4 and field 16 takes computer golfers into the field up to the field
// size; the 17th is refused with the tone.
TEST_F(GamePlayers, ComputerGolfersFillTheFieldUpToItsSize) {
  for (u16 n = 9; n <= 17; ++n) {
    PlrNewPlayerDetails(kPlrTypeComputer);
    ASSERT_EQ(PlrSavePlayerDetails(n, kPlrTypeComputer), 0);
  }
  Tournament(4, 0);
  ASSERT_EQ(MatchGetExtOption(31), 16);
  GamFillGamePlayerLists();
  for (i16 id = 1; id <= 16; ++id) EXPECT_EQ(GamAddPlayerToGame(id, kGamSlotComputer), 1u) << id;
  EXPECT_EQ(Count(kPlsGameList, false), 4);
  EXPECT_EQ(Count(kPlsFieldList, false), 12);
  EXPECT_EQ(Count(kPlsFieldList, true), 0);
  const u32 tones = GamGetRefusalCount();
  EXPECT_EQ(GamAddPlayerToGame(17, kGamSlotComputer), 0u);
  EXPECT_EQ(GamGetRefusalCount(), tones + 1);
  EXPECT_EQ(PlrGetNumPlayers(), 16);
}

// In a tournament a human added to a full group grows it by one place while the field list
// still has a placeholder (the slider steps on); with no placeholder left the tone sounds and
// nothing is added.
TEST_F(GamePlayers, AHumanGrowsAFullGroupWhileTheFieldHasAPlace) {
  Tournament(2, 0);
  GamFillGamePlayerLists();
  GroupSlider();
  for (i16 id : {1, 2}) ASSERT_EQ(GamAddPlayerToGame(id, kGamSlotHuman), 1u);
  const u16 fieldPlaces = Count(kPlsFieldList, true);
  ASSERT_EQ(fieldPlaces, 14);
  EXPECT_EQ(GamAddPlayerToGame(3, kGamSlotHuman), 1u);
  EXPECT_EQ(MatchGetExtOption(29), 3);
  EXPECT_EQ(GadGetSliderValue(WinGetWinHandleFromWindowID(kPlsGroupSlider)), 3u);
  EXPECT_EQ(Count(kPlsGameList, false), 3);
  EXPECT_EQ(Count(kPlsGameList, true), 0);
  EXPECT_EQ(Count(kPlsFieldList, true), fieldPlaces - 1);
  // The field's places taken away: the group cannot grow.
  while (GadListViewRemoveItem(kPlsFieldList, nullptr, kPlsPlaceholderKey) == 0) {
  }
  const u32 tones = GamGetRefusalCount();
  EXPECT_EQ(GamAddPlayerToGame(4, kGamSlotHuman), 0u);
  EXPECT_EQ(GamGetRefusalCount(), tones + 1);
  EXPECT_EQ(MatchGetExtOption(29), 3);
  EXPECT_EQ(GadGetSliderValue(WinGetWinHandleFromWindowID(kPlsGroupSlider)), 3u);
  EXPECT_EQ(PlrGetNumPlayers(), 3);
}

// Match play outside a network session shows the free places of its two sides too.
TEST_F(GamePlayers, MatchPlayShowsItsFreePlaces) {
  MatchSetOption(0, 1);
  MatchSetExtOption(29, 2);
  GamFillGamePlayerLists();
  EXPECT_EQ(Count(kPlsGameList, true), 2);
  GamAddPlayerToGame(1, kGamSlotHuman);
  EXPECT_EQ(Count(kPlsGameList, true), 1);
  EXPECT_EQ(Rows(kPlsGameList)[0].key, GamPlayerRowKey(1, kGamSlotHuman));
}

// A free place reads as what it is (text 772), in a single round's match and in a tournament's
// group and field alike; never as the field's heading (text 610), which a player of a round would
// take for a tournament he never chose, and which in a tournament stood over rows of its own
// words.
TEST_F(GamePlayers, AFreePlaceReadsAsOneAndNeverAsTheFieldsHeading) {
  const auto placeholderText = [](WindowID list) {
    for (const ListViewRow& r : Rows(list)) {
      if (r.key != kPlsPlaceholderKey) continue;
      char* text = nullptr;
      MemGetPointerFromID(r.text, &text);
      return std::string(text != nullptr ? text : "");
    }
    return std::string("(none)");
  };
  MatchSetOption(0, 1);
  MatchSetExtOption(29, 2);
  ASSERT_EQ(GamFillGamePlayerLists(), 0);
  EXPECT_EQ(placeholderText(kPlsGameList), WinGetTextFromID(kTxtFreePlaceRow));
  MatchSetOption(0, 0);
  Tournament(2, 0);
  ASSERT_EQ(GamFillGamePlayerLists(), 0);
  EXPECT_EQ(placeholderText(kPlsGameList), WinGetTextFromID(kTxtFreePlaceRow));
  EXPECT_EQ(placeholderText(kPlsFieldList), WinGetTextFromID(kTxtFreePlaceRow));
  EXPECT_NE(std::string(WinGetTextFromID(kTxtFreePlaceRow)), WinGetTextFromID(kTxtFieldPlayersRow));
}

// A saved round joins as a recorded-round player (its row in the round colour) while it matches
// the filter: the course, and a handicap above the lowest of the game's humans (at most 12.0).
// When the last human leaves the filter rises to 120 and the round of handicap 110 leaves too.
TEST_F(GamePlayers, ARecordedRoundLeavesWhenItNoLongerMatches) {
  ASSERT_EQ(GamAddPlayerToGame(3, kGamSlotHuman), 1u);  // handicap 11.0
  ASSERT_EQ(PlrSetCurrentPlayer(0, 0), 0);
  ASSERT_EQ(SavSaveRound(), 0);
  GamRemovePlayerFromGame(3, kGamSlotHuman);
  SavSetRoundFilterKey(CrsGetCurrentCourse());
  SavMarkRoundList();
  ASSERT_EQ(GamAddPlayerToGame(1, kGamSlotHuman), 1u);  // handicap 10.0
  EXPECT_EQ(SavGetRoundFilterValue(), 100);
  GamFillPlayerList(kGamSlotRecordedRound);
  ASSERT_EQ(Rows(kPlsRoundList).size(), 1u);
  EXPECT_EQ(Rows(kPlsRoundList)[0].key, GamPlayerRowKey(1, kGamSlotRecordedRound));
  ASSERT_EQ(GamAddPlayerToGame(1, kGamSlotRecordedRound), 1u);
  EXPECT_EQ(PlrGetPlayerRecord(1).details.type, kPlrTypeReplay);
  EXPECT_EQ(Rows(kPlsGameList)[1].colours[kGadRowColourNormal], 95);
  GamRemovePlayerFromGame(1, kGamSlotHuman);
  EXPECT_EQ(SavGetRoundFilterValue(), 120);
  EXPECT_EQ(GamIsPlayerInGame(1, kGamSlotRecordedRound), 0);
  EXPECT_EQ(PlrGetNumPlayers(), 0);
  EXPECT_EQ(Rows(kPlsRoundList).size(), 0u);
  EXPECT_EQ(Rows(kPlsGameList).size(), 0u);
}

}  // namespace
