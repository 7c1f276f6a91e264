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
#include <cstdio>
#include <regex>
#include <sstream>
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

#include "netrun.h"

namespace {

// GOLFLNK.INI [GLOBAL] of program `index` of a run.
void SetProgramGlobal(shots::NetRun& run, size_t index, const std::string& lines) { SetGlobal(*run.program(index).run, lines); }

// Two programs side by side: the host connects and shows its lobby with its own game box; the
// joiner connects, types the host's address into the prompt and reaches the same lobby, where the
// host's game box stands under the host's name. The host's live indicator flickers.
TEST(LobbyScreen, TwoProgramsHostAndJoinerMeetInTheHostsLobby) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::NetRun run;
  const std::string hostScript = std::string(kNetworkEntry) +
                                 "until shown 30000\nclick 265 408\nuntil joinerin 60000\nwait 800\nshot host.bmp\n"
                                 "wait 100\nshot host2.bmp\nwait 100\nshot host3.bmp\nuntil joinerdone 30000\nquit\n";
  run.AddProgram(1, hostScript);
  const std::string joinerScript = std::string(kNetworkEntry) +
                                   "until shown 30000\nuntil hostup 60000\nclick 265 408\nuntil prompt 30000\n"
                                   "shot prompt.bmp\nclick 388 172\nkey End\n" +
                                   [] {
                                     std::string keys;
                                     for (int i = 0; i < 20; ++i) keys += "key BackSpace\n";
                                     return keys;
                                   }() +
                                   "text " + run.program(0).address() +
                                   "\nshot typed.bmp\nkey Return\nclick 294 231\nuntil listed 30000\nwait 800\nshot joiner.bmp\nwait 200\nquit\n";
  run.AddProgram(2, joinerScript);
  SetProgramGlobal(run, 0, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=YES\nAnnounceOnWeb=NO\nConnectedID=Hoster\n");
  SetProgramGlobal(run, 1, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Joiner\n");
  for (size_t i : {0u, 1u}) run.AddCue({false, i, " 1100\n", 1, run.ProgramFile(i, "shown")});
  run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(1, "hostup")});
  run.AddCue({false, 1, " 4650\n", 1, run.ProgramFile(1, "prompt")});
  run.AddCue({false, 1, " 1107 2 ", 1, run.ProgramFile(1, "listed")});
  run.AddCue({false, 1, " 1107\n", 1, run.ProgramFile(0, "joinerin")});
  // The joiner's own session closes when it quits, after its shot.
  run.AddCue({false, 1, " 1107 29 ", 1, run.ProgramFile(0, "joinerdone")});
  run.Run(std::chrono::seconds(90));
  for (size_t i : {0u, 1u}) {
    EXPECT_EQ(run.program(i).exitCode, 0) << run.program(i).output << testsupport::ReadFile(run.program(i).run->start / "error.txt");
  }
  const GameRun& host = *run.program(0).run;
  const GameRun& joiner = *run.program(1).run;
  const Screenshot prompt = Keep(joiner, "prompt.bmp");
  const Screenshot joined = Keep(joiner, "joiner.bmp");
  const Screenshot hostShot = Keep(host, "host.bmp");
  const Screenshot hostShot2 = Keep(host, "host2.bmp");
  const Screenshot hostShot3 = Keep(host, "host3.bmp");
  Keep(joiner, "typed.bmp");
  ASSERT_TRUE(prompt.Valid());
  ASSERT_TRUE(joined.Valid());
  ASSERT_TRUE(hostShot.Valid() && hostShot2.Valid());
  // The address typed is the direct link's SpecificAddress now.
  EXPECT_NE(ReadIni(joiner).find("SpecificAddress=" + run.program(0).address()), std::string::npos);
  // The live indicator (10, 454) changes in the host's shots 100 ms apart (one pair may fall
  // within one frame on a loaded machine).
  EXPECT_GT(shots::Differ(hostShot, hostShot2, 10, 454, 24, 468) + shots::Differ(hostShot2, hostShot3, 10, 454, 24, 468), 0);
  // The joiner heard the host's game listed (event 2) in its lobby.
  bool listed = false;
  for (const auto& line : winlog::ParseNetLog(run.program(1).output)) listed = listed || (line.wid == 1107 && line.code == 2);
  EXPECT_TRUE(listed) << run.program(1).output;
}

}  // namespace

namespace {

// Nobody at the address: Cancel in the prompt ends the attempt and keeps SpecificAddress; Cancel
// on the connect message posts request 10; a ConnectTimeOut of 2 s posts it too; after each,
// Connect starts a new attempt (the prompt comes again).
TEST(ConnectionScreen, FailedAttemptsGiveConnectBack) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  SetGlobal(run, "ConnectWindows=31\nConnectTimeOut=2\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Lonely\n");
  const std::string nobody = testsupport::LoopbackAddress(9);
  std::string ini = ReadIni(run);
  ini.replace(ini.find("SpecificAddress=127.0.0.1"), 25, "SpecificAddress=" + nobody);
  testsupport::WriteFile(run.start / "GOLFLNK.INI", ini);
  const std::string script = std::string(kNetworkEntry) +
                             "until shown 30000\n"
                             "click 265 408\nuntil prompt1 30000\nclick 409 231\nuntil given 30000\n"
                             "click 265 408\nuntil prompt2 30000\nclick 294 231\nuntil message1 30000\n"
                             "shot message.bmp\nclick 320 237\nuntil cancelled 30000\n"
                             "click 265 408\nuntil prompt3 30000\nclick 294 231\nuntil timeout 30000\n"
                             "shot timeout.bmp\nquit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(60),
          {{"NETSCREEN", 1, "shown"},
           {" 4650\n", 1, "prompt1"},
           {" 1100 17 0", 1, "given"},
           {" 4650\n", 2, "prompt2"},
           {" 100\n", 1, "message1"},
           {"NETREQ", 3, "cancelled"},
           {" 4650\n", 3, "prompt3"},
           {" 1100 23 ", 1, "timeout"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // Cancel in the prompt left the address as it was.
  EXPECT_NE(ReadIni(run).find("SpecificAddress=" + nobody), std::string::npos);
  // The requests: open (prompt cancelled), open, abandon (message cancelled), open, abandon
  // (time-out).
  std::vector<int> requests;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    long ms = 0;
    int code = 0;
    if (std::sscanf(line.c_str(), "NETREQ %ld %d", &ms, &code) == 2) requests.push_back(code);
  }
  EXPECT_EQ(requests, (std::vector<int>{9, 9, 10, 9, 10})) << run.output;
  ASSERT_TRUE(Keep(run, "message.bmp").Valid());
  ASSERT_TRUE(Keep(run, "timeout.bmp").Valid());
}

}  // namespace

namespace {

// Leaving one's own lobby with the web announcement chosen (ConnectWindows bit 8, AnnounceOnWeb
// YES) ends network play, back on the connection screen, and the web directory hears
// action=remove (the recorder stands in for it on this process's own loopback address).
TEST(LobbyScreen, LeavingOnesOwnAnnouncedLobbyWithdrawsTheAnnouncement) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::NetRun run;
  const std::string web = testsupport::LoopbackAddress(8);
  shots::NetRun::Peer& recorder =
      run.AddPeer("httprecorder.py", {"--address", web, "--port", "8080", "--log", "requests.txt", "--lifetime", "40"});
  // The announcement's thread has a moment to finish before the program quits.
  shots::NetRun::Program& host = run.AddProgram(
      1, std::string(kNetworkEntry) + "until shown 30000\nclick 265 408\nuntil lobby 30000\nclick 575 467\n"
                                      "until back 30000\nwait 1500\nquit\n");
  host.env["TEEMARK_NET_PORTMAP"] = "80=8080";
  SetProgramGlobal(run, 0, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=YES\nAnnounceOnWeb=YES\nConnectedID=Hoster\n");
  std::string ini = ReadIni(*host.run);
  ini.replace(ini.find("WebAnnounceAddr=localhost"), 25, "WebAnnounceAddr=" + web);
  testsupport::WriteFile(host.run->start / "GOLFLNK.INI", ini);
  run.AddCue({false, 0, " 1100\n", 1, run.ProgramFile(0, "shown")});
  run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(0, "lobby")});
  run.AddCue({false, 0, " 1100\n", 2, run.ProgramFile(0, "back")});
  run.Run(std::chrono::seconds(60));
  EXPECT_EQ(run.program(0).exitCode, 0) << run.program(0).output;
  const std::string requests = testsupport::ReadFile(recorder.folder / "requests.txt");
  EXPECT_NE(requests.find("action=announce"), std::string::npos) << requests;
  EXPECT_NE(requests.find("action=remove"), std::string::npos) << requests;
}

}  // namespace
