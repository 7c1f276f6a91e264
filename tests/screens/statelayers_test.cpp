// The one reset's layers are the floors: every module that joins StateResetAll joins with the
// floor docs/design.md gives its folder, so that the higher floors are reset first, as the reset
// promises. This binary links the whole game, so nearly every joined module is here.
#include "platform/statereset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/automsg.h"
#include "core/utility.h"
#include "platform/system.h"
#include "window/screenids.h"

namespace {

namespace fs = std::filesystem;

// The floors' table of docs/design.md ("### Floors"): a line of the block is the floor's number
// and its folders, then the words on them.
std::map<std::string, int> Floors(const fs::path& root) {
  std::ifstream in(root / "docs" / "design.md");
  std::map<std::string, int> floors;
  std::string line;
  bool inSection = false, inBlock = false;
  while (std::getline(in, line)) {
    if (line.rfind("### Floors", 0) == 0) inSection = true;
    if (!inSection) continue;
    if (line.rfind("```", 0) == 0) {
      if (inBlock) break;
      inBlock = true;
      continue;
    }
    if (!inBlock) continue;
    std::istringstream words(line);
    int floor = -1;
    if (!(words >> floor)) continue;
    std::string folder;
    while (words >> folder && fs::is_directory(root / "src" / folder)) floors[folder] = floor;
  }
  return floors;
}

// The folder under src/ a joined module's file stands in, and the source root above it.
bool Split(const std::string& file, fs::path* root, std::string* folder) {
  const size_t at = file.rfind("/src/");
  if (at == std::string::npos) return false;
  *root = file.substr(0, at);
  const size_t end = file.find('/', at + 5);
  if (end == std::string::npos) return false;
  *folder = file.substr(at + 5, end - at - 5);
  return true;
}

TEST(StateLayers, EveryJoinedModuleResetsOnItsFoldersFloor) {
  const std::vector<StateResetJoined> joined = StateResetList();
  ASSERT_FALSE(joined.empty());
  fs::path root;
  std::string folder;
  ASSERT_TRUE(Split(joined.front().file, &root, &folder)) << joined.front().file;
  const std::map<std::string, int> floors = Floors(root);
  // The table as design.md draws it, by hand: a floor of its own for each folder but the pairs.
  ASSERT_EQ(floors.size(), 15u);
  EXPECT_EQ(floors.at("sim"), 5);
  EXPECT_EQ(floors.at("anim"), 7);
  EXPECT_EQ(floors.at("sound"), 7);
  EXPECT_EQ(floors.at("play"), 9);
  EXPECT_EQ(floors.at("testscreens"), 11);
  std::set<std::string> seen;
  for (const StateResetJoined& j : joined) {
    ASSERT_TRUE(Split(j.file, &root, &folder)) << j.file;
    ASSERT_EQ(floors.count(folder), 1u) << j.file;
    EXPECT_EQ(static_cast<int>(j.layer), floors.at(folder)) << j.file;
    seen.insert(folder);
  }
  // The game's folders with state are all linked here (not a count to keep: the check must not
  // pass on an empty list).
  for (const char* f : {"platform", "core", "display", "window", "course", "sim", "scene", "anim", "ai", "play", "net",
                        "screens", "netscreens"}) {
    EXPECT_EQ(seen.count(f), 1u) << f;
  }
}

// The network's modules are cleared by the router's one reset, in the order in which they hold
// each other's packets; none joins the reset by itself as well, or it would be cleared twice
// (the second time after the modules below it had let go of what it held).
TEST(StateLayers, TheNetworksModulesAreClearedOnceThroughTheRouter) {
  std::map<std::string, int> joins;
  for (const StateResetJoined& j : StateResetList()) ++joins[fs::path(j.file).filename().string()];
  EXPECT_EQ(joins["router.cpp"], 1);
  for (const char* chained : {"netcore.cpp", "gameclient.cpp", "gameserver.cpp", "forward.cpp", "membertree.cpp",
                              "flowcon.cpp", "queues.cpp", "lookup.cpp", "tcpdriver.cpp", "direplay.cpp"}) {
    EXPECT_EQ(joins[chained], 0) << chained;
  }
}

// State a module keeps between calls comes back to its start with the one reset, so that a test
// sees the same game whatever ran before it. The starting values: no screen current (the
// network's events are routed to the current screen), the program's generator from state 0
// (its first value 0 x 1664525 + 1013904223), the runtime generator from seed 1 (its first value
// ((1 x 214013 + 2531011) >> 16) & 0x7FFF = 41).
TEST(StateLayers, TheOneResetBringsBackEachModulesStart) {
  ScreenSetCurrentID(kPsScreen);
  ScreenSetPreviousID(kSelScreen);
  AutoMsgSetEnabled(1);
  for (int i = 0; i < 3; ++i) UtlRandom();
  for (int i = 0; i < 3; ++i) os::Rand();
  StateResetAll();
  EXPECT_EQ(ScreenGetCurrentID(), 0);
  EXPECT_EQ(ScreenGetPreviousID(), 0);
  EXPECT_EQ(AutoMsgIsEnabled(), 0);
  EXPECT_EQ(UtlRandom(), 1013904223u);
  EXPECT_EQ(os::Rand(), 41);
}

}  // namespace
