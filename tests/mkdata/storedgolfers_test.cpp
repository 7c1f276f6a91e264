// The demo data's stored computer golfers, read back by the game's own player lists: a data
// folder's SAVED/PLAYERS is what a fresh home lists beneath the player's own files, so these are
// the opponents a new player finds under Choose players without making one first.
#include "storedgolfers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/errors.h"
#include "play/player.h"
#include "sim/playertable.h"
#include "support/process.h"

namespace {

using testsupport::TempFolder;

TEST(StoredGolfers, TheGamesListOfComputerGolfersReadsThemWithTheirNamesAndDifferentLevels) {
  TempFolder folder;
  ASSERT_TRUE(MkWriteStoredGolfers(folder.path()));
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  PlrBuildSavedPlayerList(kPlrTypeComputer);
  PlrBuildSavedPlayerList(kPlrTypeHuman);
  const u16 computers = PlrGetNumSavedPlayers(kPlrTypeComputer);
  const u16 people = PlrGetNumSavedPlayers(kPlrTypeHuman);
  std::set<std::string> names;
  std::set<u16> levels;
  size_t written = 0;
  const MkStoredGolfer* golfers = MkStoredGolfers(&written);
  for (u16 n = 1; n <= written; ++n) {
    PlayerDetails d;
    ASSERT_EQ(PlrReadPlayerFile(n, kPlrTypeComputer, &d), kErrNone) << n;
    EXPECT_EQ(d.type, kPlrTypeComputer);
    EXPECT_EQ(d.version, kPlrDetailsVersion);
    names.insert(d.name.data());
    levels.insert(PlrGetProfileOption(d, 5));
    EXPECT_EQ(PlrGetProfileOption(d, 5), golfers[n - 1].skill) << d.name.data();
    // A golfer's handicap is his level's: the beginner's the highest.
    if (n > 1) {
      PlayerDetails weaker;
      ASSERT_EQ(PlrReadPlayerFile(static_cast<u16>(n - 1), kPlrTypeComputer, &weaker), kErrNone);
      if (golfers[n - 2].skill < golfers[n - 1].skill) {
        EXPECT_GT(weaker.handicap, d.handicap) << d.name.data();
      }
    }
  }
  std::filesystem::current_path(previous);
  // A few, each his own name and at least three levels among them; no person is made.
  EXPECT_GE(written, 3u);
  EXPECT_EQ(computers, written);
  EXPECT_EQ(people, 0);
  EXPECT_EQ(names.size(), written);
  EXPECT_GE(levels.size(), 3u);
}

}  // namespace
