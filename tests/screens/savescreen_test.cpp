// The save and load screen: the remembered slots with every slot empty and with slots 1 and 3
// used, a damaged slot file shown empty and offered for saving, the summary's names ending in
// ", ..." inside the box, and the save button writing the chosen slot's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/font.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedgames.h"
#include "play/savefolders.h"
#include "screens/savescreen.h"
#include "screens/savefixture.h"
#include "support/process.h"

namespace {

namespace stdfs = std::filesystem;

class SaveScreen : public screentest::SaveFolderTest {
 protected:
  static void AddHuman(u16 n, const std::string& name) {
    PlrNewPlayerDetails(kPlrTypeHuman);
    PlrSetPlayerName(name.c_str());
    ASSERT_EQ(PlrSavePlayerDetails(n, kPlrTypeHuman), 0);
    PlrAddPlayerFromDetails();
  }
  static void SaveInto(u16 slot) {
    GameRecord record;
    SavFillGameRecord(&record);
    ASSERT_EQ(SavSaveGame(slot, &record), kErrNone);
  }
  static bool Selected(WindowID wid) { return (WinGetRecord(Handle(wid)).style & kWsSelected) != 0; }
};

TEST_F(SaveScreen, WithEverySlotEmptyBothModesChooseTheFirst) {
  for (const u16 mode : {0, 1}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(GscOpenSaveScreen(mode), 0);
    EXPECT_EQ(WinGetRecord(Handle(2000)).classId, 218);
    EXPECT_EQ(PictureOf(2000), "SAVESCRN.TGA");
    EXPECT_TRUE(WinWindowIDExists(2001));
    EXPECT_EQ(GscGetRememberedLoadSlot(), 0xFFFF);
    EXPECT_EQ(GscGetRememberedSaveSlot(), 0);
    EXPECT_TRUE(Selected(2011));
    for (WindowID wid = 2012; wid <= 2014; ++wid) EXPECT_FALSE(Selected(wid));
    EXPECT_EQ(WinGetRecord(Handle(2009)).classId, mode == 0 ? 193 : 196);
    EXPECT_EQ(WinWindowIDExists(6010) != 0, mode == 0);
    WinHandle screen = Handle(2000);
    WinDestroyWindow(&screen);
  }
}

TEST_F(SaveScreen, WithSlotsOneAndThreeUsedLoadChoosesOneAndSaveChoosesZero) {
  AddHuman(1, "Ann Example");
  SaveInto(1);
  SaveInto(3);
  MatchSetOption(8, 5);  // the game's own settings come back after the summaries
  ASSERT_EQ(GscOpenSaveScreen(0), 0);
  EXPECT_EQ(MatchGetOption(8), 5u);
  EXPECT_EQ(GscGetRememberedLoadSlot(), 1);
  EXPECT_EQ(GscGetRememberedSaveSlot(), 0);
  EXPECT_TRUE(Selected(2012));
  ASSERT_EQ(GscBuildSaveScreen(1), 0);
  EXPECT_TRUE(Selected(2011));
  EXPECT_FALSE(Selected(2012));
}

// Loading wants a game: the start button is greyed while an empty slot is chosen (with every
// slot empty from the start) and lights when a used slot is chosen; back on an empty one it
// greys again. Save mode has no load button.
TEST_F(SaveScreen, LoadsStartButtonLightsOnlyOnAUsedSlot) {
  const auto enabled = [] { return (WinGetRecord(GscGetLoadButton()).style & kWsEnabled) != 0; };
  ASSERT_EQ(GscOpenSaveScreen(0), 0);
  ASSERT_NE(GscGetLoadButton(), 0);
  EXPECT_FALSE(enabled());
  WinHandle screen = Handle(2000);
  WinDestroyWindow(&screen);

  AddHuman(1, "Ann Example");
  SaveInto(2);
  ASSERT_EQ(GscOpenSaveScreen(0), 0);
  EXPECT_TRUE(Selected(2013));
  EXPECT_TRUE(enabled());
  for (const auto& [slot, used] : {std::pair{2011, false}, {2013, true}, {2014, false}}) {
    SCOPED_TRACE(slot);
    WinSendMessage(Handle(static_cast<WindowID>(slot)), kWmLeftUp, 0, 0);
    EXPECT_TRUE(Selected(static_cast<WindowID>(slot)));
    EXPECT_EQ(enabled(), used);
  }
  ASSERT_EQ(GscBuildSaveScreen(1), 0);
  EXPECT_EQ(GscGetLoadButton(), 0);
}

TEST_F(SaveScreen, ADamagedSlotShowsEmptyAndIsOfferedForSaving) {
  AddHuman(1, "Ann Example");
  for (const u16 slot : {1, 2, 3}) SaveInto(slot);
  testsupport::WriteFile("SAVED/GAMES/GAME01.SA2", std::string(300, '\x7f'));
  ASSERT_EQ(GscOpenSaveScreen(1), 0);
  EXPECT_EQ(GscGetRememberedSaveSlot(), 0);
  EXPECT_EQ(GscGetRememberedLoadSlot(), 1);
  EXPECT_TRUE(Selected(2011));
}

TEST_F(SaveScreen, NamesEndInAnEllipsisInsideTheirWidthOnlyWhenSomeAreLeftOut) {
  ScrSetFont(6);
  const std::vector<std::string> names = {"Ann", "Bob", "Cecilia", "Dominic", "Eve", "Frank",
                                          "Gwendolyn", "Horatio", "Isadora", "Jeremiah"};
  for (const u16 width : {60, 150, 300}) {
    const std::string joined = GscJoinSlotNames(names, width);
    SCOPED_TRACE(joined);
    ASSERT_GE(joined.size(), 5u);
    EXPECT_EQ(joined.substr(joined.size() - 5), ", ...");
    u16 w = 0, h = 0;
    ASSERT_EQ(ScrGetTextExtent(joined.c_str(), &w, &h), 0);
    EXPECT_LE(w, width);
  }
  // ", ..." says more players follow, so a line that holds every name has none: a two-player
  // game's slot read "Ann, Bob, ..." as if a third were left out.
  EXPECT_EQ(GscJoinSlotNames({"Ann", "Bob"}, 2000), "Ann, Bob");
  EXPECT_EQ(GscJoinSlotNames(names, 2000),
            "Ann, Bob, Cecilia, Dominic, Eve, Frank, Gwendolyn, Horatio, Isadora, Jeremiah");
  ScrSetFont(0);
}

TEST_F(SaveScreen, SaveWritesTheChosenSlot) {
  AddHuman(1, "Ann Example");
  ASSERT_EQ(GscOpenSaveScreen(1), 0);
  WinSendMessage(Handle(2013), kWmLeftUp, 0, 0);  // slot 2
  EXPECT_TRUE(Selected(2013));
  EXPECT_FALSE(Selected(2011));
  WinHandle save = 0;
  for (WinHandle child : Children(Handle(2001))) {
    if (child != 0 && WinGetWindowClass(child) == 195) save = child;
  }
  ASSERT_NE(save, 0);
  WinSendMessage(save, kWmLeftUp, 0, 0);
  EXPECT_TRUE(stdfs::exists("SAVED/GAMES/GAME03.SA2"));
  EXPECT_FALSE(stdfs::exists("SAVED/GAMES/GAME01.SA2"));
  GameRecord record;
  ASSERT_EQ(SavReadSavedGame(2, &record, 0), 0);
  EXPECT_EQ(record.playerCount, 1);
}

}  // namespace
