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

#include <filesystem>
#include <sstream>
#include <string>

#include "netrun.h"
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

// One replacement in a run's GOLFLNK.INI.
struct IniText {
  const GameRun& run;
  explicit IniText(const GameRun& r) : run(r) {}
  void Replace(const std::string& from, const std::string& to) const {
    std::string ini = Ini(run);
    const size_t at = ini.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    ini.replace(at, from.size(), to);
    testsupport::WriteFile(run.start / "GOLFLNK.INI", ini);
  }
};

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

// Without any description file (neither the link's nor the general one) the screen cannot be
// shown: the program ends through the fatal-error report, which names the file's trouble.
TEST(NetSetupScreen, WithoutDescriptionFilesTheProgramEndsThroughTheErrorReport) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  // The start folder's DATA: the demo data's files but the descriptions.
  std::filesystem::remove(run.start / "DATA");
  std::filesystem::create_directory(run.start / "DATA");
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TEEMARK_DATA_DIR) + "/DATA")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("NDSC", 0) == 0) continue;
    std::filesystem::create_symlink(entry.path(), run.start / ("DATA/" + name));
  }
  run.Run(std::string(kToSetup) + "quit\n", shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(60),
          {{"NETSCREEN", 1, "connection"}});
  EXPECT_NE(run.exitCode, 0) << run.output;
  EXPECT_NE(testsupport::ReadFile(run.start / "error.txt").find("Problems using Network description file"),
            std::string::npos)
      << run.output;
}

// Two programs side by side: the joiner sets the direct link to its address book, adds an entry
// for the host's address (at the port the host listens on, the tests' own), makes it the
// default, leaves, and connects: no prompt asks for an address, and it reaches the host's lobby.
TEST(NetSetupScreen, TwoProgramsAJoinerConnectsThroughItsAddressBook) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::NetRun run;
  run.AddProgram(1, "click 140 262\nuntil shown 30000\nclick 265 408\nuntil joinerdone 60000\nquit\n");
  std::string rubOut;
  for (int i = 0; i < 10; ++i) rubOut += "key BackSpace\n";
  // "host" sorts before the demo book's "This machine": its row is the first.
  const std::string joiner = "click 140 262\nuntil shown 30000\nuntil hostup 60000\nclick 560 70\nuntil setup 30000\n"
                             "click 245 273\nclick 565 381\nuntil editor 30000\nclick 398 134\ntext host\nkey Return\n"
                             "click 398 172\nkey End\n" + rubOut + "text " + run.program(0).address() +
                             "\nkey Return\nclick 398 191\nkey End\n" + rubOut + rubOut + "text " +
                             std::to_string(testsupport::LoopbackGamePort()) +
                             "\nkey Return\nclick 280 226\nclick 150 338\nshot book.bmp\nclick 573 468\n"
                             "until back 30000\nclick 265 408\nuntil joined 60000\nshot joined.bmp\nquit\n";
  run.AddProgram(2, joiner);
  IniText host(*run.program(0).run);
  host.Replace("HostingGame=NO", "HostingGame=YES");
  run.AddCue({false, 0, " 1100\n", 1, run.ProgramFile(0, "shown")});
  run.AddCue({false, 1, " 1100\n", 1, run.ProgramFile(1, "shown")});
  run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(1, "hostup")});
  run.AddCue({false, 1, " 2600\n", 1, run.ProgramFile(1, "setup")});
  run.AddCue({false, 1, " 2850\n", 1, run.ProgramFile(1, "editor")});
  run.AddCue({false, 1, " 1100\n", 2, run.ProgramFile(1, "back")});
  run.AddCue({false, 1, " 1107\n", 1, run.ProgramFile(1, "joined")});
  run.AddCue({false, 1, " 1107 29 ", 1, run.ProgramFile(0, "joinerdone")});
  run.Run(std::chrono::seconds(120));
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << run.program(i).output;
  const std::string& output = run.program(1).output;
  EXPECT_NE(output.find(" 1107\n"), std::string::npos) << output;
  EXPECT_EQ(output.find(" 4650\n"), std::string::npos) << "no address prompt in mode 0";
  const std::string ini = Ini(*run.program(1).run);
  EXPECT_NE(ini.find("ConnectToMode=0"), std::string::npos) << ini;
  EXPECT_NE(ini.find("DEFAULTSERVERUSER=0"), std::string::npos) << ini;
  // The address typed is kept as its four numbers (the entry's bytes 104 to 107).
  std::string bytes;
  std::istringstream parts(run.program(0).address());
  for (std::string part; std::getline(parts, part, '.');) bytes += static_cast<char>(std::stoi(part));
  EXPECT_NE(Book(*run.program(1).run).find(bytes), std::string::npos);
}

// The port of an address-book entry is the one its partner is reached at: the host listens on a
// port of its own (its LISTENPORT), unlike the joiner's own listen port; the joiner adds an entry
// for the host's address with the host's port typed into the editor's port field, connects
// through the book and reaches the host's lobby. A joiner that connected at its own listen port
// would find nobody there and time out.
TEST(NetSetupScreen, TwoProgramsAJoinerReachesTheHostAtThePortOfItsAddressBookEntry) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::NetRun run;
  run.AddProgram(1, "click 140 262\nuntil shown 30000\nclick 265 408\nuntil joinerdone 90000\nquit\n");
  const uint16_t hostPort = testsupport::LoopbackGamePort(1);
  ASSERT_NE(hostPort, testsupport::LoopbackGamePort());
  std::string rubOut;
  for (int i = 0; i < 10; ++i) rubOut += "key BackSpace\n";
  const std::string joiner = "click 140 262\nuntil shown 30000\nuntil hostup 60000\nclick 560 70\nuntil setup 30000\n"
                             "click 245 273\nclick 565 381\nuntil editor 30000\nclick 398 134\ntext host\nkey Return\n"
                             "click 398 172\nkey End\n" + rubOut + "text " + run.program(0).address() +
                             "\nkey Return\nclick 398 191\nkey End\n" + rubOut + rubOut + "text " + std::to_string(hostPort) +
                             "\nkey Return\nshot portentry.bmp\nclick 280 226\nclick 150 338\nclick 573 468\n"
                             "until back 30000\nclick 265 408\nuntil joined 90000\nshot joinedatport.bmp\nquit\n";
  run.AddProgram(2, joiner);
  IniText host(*run.program(0).run);
  host.Replace("HostingGame=NO", "HostingGame=YES");
  host.Replace("LISTENPORT=" + std::to_string(testsupport::LoopbackGamePort()), "LISTENPORT=" + std::to_string(hostPort));
  run.AddCue({false, 0, " 1100\n", 1, run.ProgramFile(0, "shown")});
  run.AddCue({false, 1, " 1100\n", 1, run.ProgramFile(1, "shown")});
  run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(1, "hostup")});
  run.AddCue({false, 1, " 2600\n", 1, run.ProgramFile(1, "setup")});
  run.AddCue({false, 1, " 2850\n", 1, run.ProgramFile(1, "editor")});
  run.AddCue({false, 1, " 1100\n", 2, run.ProgramFile(1, "back")});
  run.AddCue({false, 1, " 1107\n", 1, run.ProgramFile(1, "joined")});
  run.AddCue({false, 1, " 1107 29 ", 1, run.ProgramFile(0, "joinerdone")});
  run.Run(std::chrono::seconds(150));
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << run.program(i).output;
  const std::string& output = run.program(1).output;
  EXPECT_NE(output.find(" 1107\n"), std::string::npos) << output;
  EXPECT_EQ(output.find(" 4650\n"), std::string::npos) << "no address prompt in mode 0";
  // The entry keeps the port typed (bytes 110 and 111, low byte first).
  const std::string port{static_cast<char>(hostPort & 0xff), static_cast<char>(hostPort >> 8)};
  EXPECT_NE(Book(*run.program(1).run).find(port), std::string::npos);
  // The joiner's own listen port stayed what it was: the entry's port alone took it there.
  EXPECT_NE(Ini(*run.program(1).run).find("LISTENPORT=" + std::to_string(testsupport::LoopbackGamePort())),
            std::string::npos);
}

}  // namespace
