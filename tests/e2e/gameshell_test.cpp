// The real program through the game layer's start and end: it makes the saved-data folders,
// throws away the temporary shot files, reaches the first screen and quits with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/teststart.h"
#include "startfolder.h"
#include "support/process.h"

namespace {

using testsupport::Child;
using Env = std::map<std::string, std::string>;

// A start folder with the demo data and sound banks, and the environment of a headless run
// whose input script waits a moment and quits.
Env PrepareStart(const std::filesystem::path& start, const std::string& home) {
  EXPECT_TRUE(testsupport::WriteTestStartFolder(start));
  const std::string data = std::string(TEEMARK_DATA_DIR) + "/DATA";
  if (std::filesystem::exists(data)) std::filesystem::create_directory_symlink(data, start / "DATA");
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/SFX", start / "SFX");
  testsupport::WriteFile(start / "script.txt", "wait 200\nquit\n");
  return {{"TEEMARK_HOME", home},
          {"SDL_VIDEODRIVER", "offscreen"},
          {"SDL_AUDIODRIVER", "dummy"},
          {"TEEMARK_INPUT", (start / "script.txt").string()}};
}
using testsupport::TempFolder;
using testsupport::WriteFile;

TEST(GameShell, StartsThroughTheGameLayerAndQuitsWithZero) {
  TempFolder startFolder;
  TempFolder home;
  const std::filesystem::path start = startFolder.path();
  const Env env = PrepareStart(start, home.path());
  // A round broken off last time left a player's shot file behind; a save folder is there already.
  std::filesystem::create_directories(start / "SAVED" / "TEMP");
  WriteFile(start / "SAVED" / "TEMP" / "PLR00005.TMP", "old shots");
  // With and without the intro windows.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-wireplay"},
                                               std::vector<std::string>{}}) {
    Child game(TEEMARK_BINARY, args, start.string(), env);
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.Wait(), 0) << game.Output();
  }
  for (const char* folder : {"SAVED", "SAVED/SHOTS", "SAVED/GAMES", "SAVED/ROUNDS", "SAVED/TEMP",
                             "SAVED/PLAYERS", "SAVED/TOURNEY"}) {
    EXPECT_TRUE(std::filesystem::is_directory(start / folder)) << folder;
  }
  EXPECT_FALSE(std::filesystem::exists(start / "SAVED" / "TEMP" / "PLR00005.TMP"));
}

TEST(GameShell, AMissingChatPanelPictureEndsTheStart) {
  TempFolder startFolder;
  TempFolder home;
  const std::filesystem::path start = startFolder.path();
  const Env env = PrepareStart(start, home.path());
  std::filesystem::remove(start / "CHAT.TGA");
  Child game(TEEMARK_BINARY, {"-wireplay"}, start.string(), env);
  ASSERT_TRUE(game.started());
  EXPECT_NE(game.Wait(), 0) << game.Output();
}

}  // namespace
