// The network set-up screen through the real program: from the main menu's Network entry and
// the connection screen's Set-up the screen comes up with the direct link chosen and its panel
// open; leaving it unchanged writes nothing; an entry added to the address book is kept across
// a restart of the program (the next run finds it in the list and deletes it). The panels of the
// other links are reached through the net test screen's keys (every link available, another
// current), since a player is offered only the direct link.
//
// The scripts wait on the test build's cues (NETSCREEN when a network screen, the set-up screen
// an entry editor or the delete question comes up), never on fixed times.
#include <gtest/gtest.h>

#include <string>

#include "screenshot.h"

namespace {

using shots::GameRun;

// The main menu's Network entry, then the connection screen's Set-up.
constexpr const char* kToSetup =
    "click 140 262\nuntil connection 30000\nclick 560 70\nuntil setup 30000\n";
const std::vector<GameRun::Cue> kCues = {{"NETSCREEN", 1, "connection"}, {"NETSCREEN", 2, "setup"},
                                         {"NETSCREEN", 3, "third"},      {"NETSCREEN", 4, "fourth"}};

std::string Ini(const GameRun& run) { return testsupport::ReadFile(run.start / "GOLFLNK.INI"); }
std::string Book(const GameRun& run) { return testsupport::ReadFile(run.start / "TKLINKS.LBK"); }

TEST(NetSetupScreen, ComesUpFromTheConnectionScreenAndLeavingUnchangedWritesNothing) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  // A first visit of the connection screen completes [GLOBAL] (its own keys).
  run.Run("click 140 262\nuntil connection 30000\nquit\n", shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(60),
          kCues);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string before = Ini(run);
  // Leave (2601) back to the connection screen, the third network screen shown.
  run.Run(std::string(kToSetup) + "shot setup.bmp\nclick 573 468\nuntil third 30000\nquit\n", shots::kGameEnv,
          {"-wireplay"}, std::chrono::seconds(60), kCues);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(" 2600\n"), std::string::npos) << run.output;
  const size_t setup = run.output.find(" 2600\n");
  EXPECT_NE(run.output.find(" 1100\n", setup), std::string::npos) << run.output;
  ASSERT_TRUE(run.Shot("setup.bmp").Valid());
  EXPECT_EQ(Ini(run), before);
}

// An entry added in one run is listed in the next: the second run's delete of the first row
// (where "office" sorts before the demo book's "This machine") takes it out of the book.
TEST(NetSetupScreen, AnAddedEntryIsKeptAfterARestart) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  // Address book mode; New; the editor's name, host and an empty port (2914); OK; leave.
  run.Run(std::string(kToSetup) +
              "click 245 273\nclick 565 381\nuntil third 30000\n"
              "click 398 134\ntext office\nkey Return\nclick 398 153\ntext localhost\nkey Return\n"
              "click 398 191\nkey Return\nshot editor.bmp\nclick 280 226\nshot added.bmp\n"
              "click 573 468\nuntil fourth 30000\nquit\n",
          shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(60), kCues);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(Book(run).find("office"), std::string::npos);
  EXPECT_NE(Book(run).find("localhost"), std::string::npos);
  EXPECT_NE(Ini(run).find("ConnectToMode=0"), std::string::npos);
  // "office" sorts first, so the default ("This machine", 0 before) moved to 1.
  EXPECT_NE(Ini(run).find("DEFAULTSERVERUSER=1"), std::string::npos) << Ini(run);
  // The restart: the delete toggle, the first row, the question's Yes.
  run.Run(std::string(kToSetup) + "click 568 358\nclick 150 338\nuntil third 30000\nshot question.bmp\n"
                                  "click 266 237\nclick 573 468\nuntil fourth 30000\nquit\n",
          shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(60), kCues);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Book(run).find("office"), std::string::npos);
  EXPECT_NE(Book(run).find("This machine"), std::string::npos);
  EXPECT_NE(Ini(run).find("DEFAULTSERVERUSER=0"), std::string::npos) << Ini(run);
}

// Every link made available: four links, a slider; the lobby-server link current at entry
// opens its own panel.
TEST(NetSetupScreen, TheLobbyServerLinkOpensItsOwnPanelAtEntry) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  run.Run("text VRU\nuntil screen 30000\nshot lobbylink.bmp\nquit\n", shots::TestScreenEnv("net"), {"-wireplay"},
          std::chrono::seconds(60), {{"NETSCREEN", 1, "screen"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("NETLOG setup available 4"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("NETLOG setup current 1 1 5"), std::string::npos) << run.output;
  // The panel writes the lobby-server link's name and description.
  EXPECT_NE(Ini(run).find("LINKNAME=Guest"), std::string::npos) << Ini(run);
  ASSERT_TRUE(run.Shot("lobbylink.bmp").Valid());
}

}  // namespace
