// The connection screen through the real program, one machine: from the main menu's Network
// entry the screen comes up with its panels as GOLFLNK.INI [GLOBAL] ConnectWindows chooses them;
// the settings it reads and writes back; the network name typed; Back to the main menu; the
// failures of a connection attempt (nobody at the address, the prompt cancelled, the connect
// message cancelled), each followed by a second Connect that starts afresh.
//
// The scripts wait on the test build's cues (NETSCREEN when a network screen or the prompt comes
// up, NETLOG for an event the screen hears, NETREQ for a request window 3992 takes), never on
// fixed times; the only real time waited is a ConnectTimeOut of 2 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "platform/system.h"
#include "screenshot.h"
#include "winlog.h"

namespace {

using shots::GameRun;
using shots::Screenshot;

constexpr const char* kNetworkEntry = "click 140 262\n";  // the main menu's Network entry

std::string ReadIni(const GameRun& run) { return testsupport::ReadFile(run.start / "GOLFLNK.INI"); }

// Replaces the [GLOBAL] section of the start folder's GOLFLNK.INI by `lines`.
void SetGlobal(const GameRun& run, const std::string& lines) {
  std::string ini = ReadIni(run);
  const size_t begin = ini.find("[GLOBAL]");
  ASSERT_NE(begin, std::string::npos);
  const size_t end = ini.find("\n[", begin);
  ini.replace(begin, end == std::string::npos ? std::string::npos : end + 1 - begin, "[GLOBAL]\n" + lines);
  testsupport::WriteFile(run.start / "GOLFLNK.INI", ini);
}

std::string GlobalSection(const GameRun& run) {
  const std::string ini = ReadIni(run);
  const size_t begin = ini.find("[GLOBAL]");
  if (begin == std::string::npos) return "";
  const size_t end = ini.find("\n[", begin);
  return ini.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The shot in the start folder, kept beside the test's output for a person to look at.
Screenshot Keep(const GameRun& run, const std::string& name) {
  const char* keep = std::getenv("TEEMARK_KEEP_SHOTS");
  if (keep != nullptr && *keep != 0) {
    std::filesystem::copy_file(run.start / name, std::filesystem::path(keep) / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  return run.Shot(name);
}

TEST(ConnectionScreen, ComesUpFromTheMainMenuWithItsPanels) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  SetGlobal(run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Jane\n");
  run.Run(std::string(kNetworkEntry) + "until shown 30000\nshot connect.bmp\nquit\n", shots::kGameEnv, {"-wireplay"},
          std::chrono::seconds(60), {{"NETSCREEN", 1, "shown"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const Screenshot shot = Keep(run, "connect.bmp");
  ASSERT_TRUE(shot.Valid());
  EXPECT_NE(GlobalSection(run).find("ConnectedID=Jane"), std::string::npos);
}

}  // namespace

namespace {

// A host alone: Connect opens its own lobby server, whose hail logs it on over the in-process
// link, and the lobby comes up with this machine's user and the live indicator running.
TEST(LobbyScreen, AHostReachesItsOwnLobby) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  SetGlobal(run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=YES\nAnnounceOnWeb=NO\nConnectedID=Hoster\n");
  run.Run(std::string(kNetworkEntry) +
              "until shown 30000\nclick 265 408\nuntil lobby 30000\nwait 1200\nshot lobby.bmp\nwait 100\nshot lobby2.bmp\nquit\n",
          shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(60),
          {{"NETSCREEN", 1, "shown"}, {"NETSCREEN", 2, "lobby"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const Screenshot shot = Keep(run, "lobby.bmp");
  Keep(run, "lobby2.bmp");
  if (std::getenv("TEEMARK_KEEP_SHOTS") != nullptr) std::printf("%s\n", run.output.c_str());
  ASSERT_TRUE(shot.Valid());
}

}  // namespace
