// The real program through the game layer's start and end: it makes the saved-data folders,
// throws away the temporary shot files, reaches the main menu, asks before it quits on Esc and
// quits with 0 on "yes".
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "display/picture.h"
#include "display/tga.h"
#include "screenshot.h"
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
  // A round broken off last time left a player's shot file behind in his folder; a save folder is
  // there already.
  std::filesystem::create_directories(home / "SAVED/TEMP");
  WriteFile(home / "SAVED/TEMP/PLR00005.TMP", "old shots");
  // With and without the intro windows.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-wireplay"},
                                               std::vector<std::string>{}}) {
    Child game(TEEMARK_BINARY, args, start.string(), env);
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.Wait(), 0) << game.Output();
  }
  for (const char* folder : {"SAVED", "SAVED/SHOTS", "SAVED/GAMES", "SAVED/ROUNDS", "SAVED/TEMP",
                             "SAVED/PLAYERS", "SAVED/TOURNEY"}) {
    // The save folders are the player's, made in his folder; the data folder gets none.
    EXPECT_TRUE(std::filesystem::is_directory(home / folder)) << folder;
    EXPECT_FALSE(std::filesystem::exists(start / folder)) << folder;
  }
  EXPECT_FALSE(std::filesystem::exists(home / "SAVED/TEMP/PLR00005.TMP"));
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

// The main menu over its background, the exit question over the menu, and the end.
class GameShellMenu : public shots::ReaderTest {};

TEST_F(GameShellMenu, StartsToTheMainMenuWhereEscAsksToQuitAndYesQuitsWithZero) {
  UseFormat(true);
  PictureRecord back{};
  back.format = PicSetFormatBytes(0, 2);
  ASSERT_EQ(TgaLoadPicture(shots::DemoData("MENUBACK.TGA").c_str(), &back), 0);
  ASSERT_EQ(back.width, 640);
  const u16* pixels = nullptr;
  ASSERT_EQ(MemGetPointerFromID(back.pixels, &pixels), 0);
  const std::vector<u16> background(pixels, pixels + 640 * 480);
  MemFreeMemory(&back.pixels);
  if (back.extra == kPicExtraMask) MemFreeMemory(&back.mask);

  shots::GameRun run;
  // No "quit": only the exit question's "yes" (the dialogue's left button) ends the program; a
  // program that did not end would be stopped after the helper's wait and fail.
  run.Run("wait 300\nshot menu.bmp\nkey Escape\nwait 300\nshot question.bmp\nclick 266 237\n", {});
  EXPECT_EQ(run.exitCode, 0) << run.output;

  // The menu: its background wherever no entry, frame or the quit button lies (the right half
  // above the quit button), not the title card.
  const shots::Screenshot menu = run.Shot("menu.bmp");
  ASSERT_TRUE(menu.Valid());
  for (const auto& [x, y] : {std::pair{300, 130}, std::pair{420, 200}, std::pair{600, 300},
                            std::pair{350, 420}, std::pair{500, 380}}) {
    EXPECT_EQ(menu.At(x, y), shots::FromScreenPixel(background[y * 640 + x], true)) << x << "," << y;
  }
  // The exit question: the dialogue covers the middle of the menu; the corners stay.
  const shots::Screenshot question = run.Shot("question.bmp");
  ASSERT_TRUE(question.Valid());
  int changed = 0;
  for (int y = 160; y < 250; y += 5) {
    for (int x = 200; x < 440; x += 5) changed += !(question.At(x, y) == menu.At(x, y));
  }
  EXPECT_GT(changed, 200) << "no dialogue over the menu";
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{630, 10}, std::pair{600, 300}}) {
    EXPECT_EQ(question.At(x, y), menu.At(x, y)) << x << "," << y;
  }
}

}  // namespace
