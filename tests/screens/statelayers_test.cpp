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

}  // namespace
