// Loading a saved game from the save screen's load button when its file is damaged past the
// part the screen's summary reads: the game is refused, the player table is left empty (no
// half-read players stay behind), no play screen is made and the save screen stays current.
//
// The layout the damage is placed by: the 2106-byte record, the 128-byte settings, the table's
// 16-byte head, then per player a u32 slot number and the 444-byte record; the first player's
// slot number is at 2106 + 128 + 16 = 2250.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/automsg.h"
#include "core/bytes.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedgames.h"
#include "play/savefolders.h"
#include "screens/savescreen.h"
#include "screens/savefixture.h"
#include "support/process.h"

namespace {

class SavedGameLoad : public screentest::SaveFolderTest {
 protected:
  static WinHandle LoadButton() {
    for (WinHandle child : Children(Handle(kSaveGamesPanel))) {
      if (child != 0 && WinGetWindowClass(child) == 193 && WinGetButtonType(child) == 16) return child;
    }
    return 0;
  }
};

TEST_F(SavedGameLoad, ADamagedGameIsRefusedWithThePlayerTableCleared) {
  constexpr std::size_t kFirstSlotAt = 2250;
  const struct {
    const char* what;
    void (*damage)(std::string&);
  } cases[] = {
      {"cut inside the first player", [](std::string& f) { f.resize(kFirstSlotAt + 100); }},
      {"a slot number beyond the table", [](std::string& f) { WriteLeU32(reinterpret_cast<u8*>(f.data()) + kFirstSlotAt, 64); }},
      {"a garbled table head", [](std::string& f) { WriteLeU16(reinterpret_cast<u8*>(f.data()) + kFirstSlotAt - 14, 0xFFFF); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlrResetAll();
    for (const char* name : {"Ann Example", "Bob Sample"}) {
      PlrNewPlayerDetails(kPlrTypeHuman);
      PlrSetPlayerName(name);
      PlrAddPlayerFromDetails();
    }
    GameRecord record;
    SavFillGameRecord(&record);
    ASSERT_EQ(SavSaveGame(0, &record), kErrNone);
    std::string file = testsupport::ReadFile("SAVED/GAMES/GAME01.SA2");
    ASSERT_GT(file.size(), kFirstSlotAt + 444);
    ASSERT_EQ(ReadLeU32(reinterpret_cast<const u8*>(file.data()) + kFirstSlotAt), 0u);
    c.damage(file);
    testsupport::WriteFile("SAVED/GAMES/GAME01.SA2", file);

    ASSERT_EQ(GscOpenSaveScreen(0), 0);
    ScreenSetCurrentID(kSaveScreen);  // as the main menu's load entry leaves it
    // The summary still reads: the slot is offered for loading and chosen.
    ASSERT_EQ(GscGetRememberedLoadSlot(), 0);
    EXPECT_EQ(SavSelectedDialogSlot(), 0);
    const WinHandle load = LoadButton();
    ASSERT_NE(load, 0);
    WinSendMessage(load, kWmLeftUp, 0, 0);
    EXPECT_EQ(PlrGetNumPlayers(), 0);
    EXPECT_FALSE(WinWindowIDExists(kScrPlay));
    EXPECT_TRUE(WinWindowIDExists(kSaveScreen));
    EXPECT_EQ(ScreenGetCurrentID(), kSaveScreen);
    WinHandle screen = Handle(kSaveScreen);
    WinDestroyWindow(&screen);
  }
}

}  // namespace
