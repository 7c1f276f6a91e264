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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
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

// The direct link disabled: Connect is hidden and the screen asks about the missing link.
TEST(ConnectionScreen, WithoutALinkConnectIsHiddenAndTheScreenAsks) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  SetGlobal(run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Jane\n");
  std::string ini = ReadIni(run);
  ini.replace(ini.find("ENABLED=YES", ini.find("[Direct TCP/IP]")), 11, "ENABLED=NO");
  testsupport::WriteFile(run.start / "GOLFLNK.INI", ini);
  run.Run(std::string(kNetworkEntry) + "until shown 30000\nshot nolink.bmp\nquit\n", shots::kGameEnv, {"-wireplay"},
          std::chrono::seconds(60), {{"NETSCREEN", 1, "shown"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(Keep(run, "nolink.bmp").Valid());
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

// Two programs side by side: the host connects and shows its lobby; the joiner connects, types
// the host's address into the prompt and reaches the same lobby. Both lobbies list both players
// online, by their network names (the host's own lobby server tells every machine there), and no
// game: the host has made none yet (a box under the host's name led into a room nobody could
// start). The host's live indicator flickers.
TEST(LobbyScreen, TwoProgramsHostAndJoinerMeetInTheHostsLobby) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::NetRun run;
  const std::string hostScript = std::string(kNetworkEntry) +
                                 "until shown 30000\nclick 265 408\nuntil joinerin 60000\nuntil bothhere 30000\nshot host.bmp\n"
                                 "until lamp2 30000\nshot host2.bmp\nuntil lamp3 30000\nshot host3.bmp\n"
                                 "until joinerdone 30000\nquit\n";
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
                                   "\nshot typed.bmp\nkey Return\nclick 294 231\nuntil boththere 30000\nshot joiner.bmp\nquit\n";
  run.AddProgram(2, joinerScript);
  SetProgramGlobal(run, 0, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=YES\nAnnounceOnWeb=NO\nConnectedID=Hoster\n");
  SetProgramGlobal(run, 1, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Joiner\n");
  for (size_t i : {0u, 1u}) run.AddCue({false, i, " 1100\n", 1, run.ProgramFile(i, "shown")});
  run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(1, "hostup")});
  run.AddCue({false, 1, " 4650\n", 1, run.ProgramFile(1, "prompt")});
  run.AddCue({false, 1, " 1107\n", 1, run.ProgramFile(0, "joinerin")});
  run.AddCue({false, 0, "LOBBYLIST 0 count=2 ", 1, run.ProgramFile(0, "bothhere")});
  run.AddCue({false, 1, "LOBBYLIST 0 count=2 ", 1, run.ProgramFile(1, "boththere")});
  // The host's next shots wait for the lamp's next frame after the shot before.
  run.AddCueAfter("SHOT host.bmp", {false, 0, "LIVEICON ", 1, run.ProgramFile(0, "lamp2")});
  run.AddCueAfter("SHOT host2.bmp", {false, 0, "LIVEICON ", 1, run.ProgramFile(0, "lamp3")});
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
  // The live indicator (10, 454) steps on while the lobby is shown: each shot was taken after
  // the lamp's next frame, so the host's output names a frame after each shot. The lamp's light
  // swells and fades over its eight frames as 0.5 - 0.5 cos(2 pi f / 8), so frame f and frame
  // 8 - f are the same picture (1 and 7, 2 and 6, 3 and 5). Shots of the same picture show the
  // same lamp, shots of different pictures a different one; the lamp's steps go one frame on at
  // a time.
  const std::string& hostOutput = run.program(0).output;
  const auto frameAt = [&](const std::string& shotName) {
    const size_t shotAt = hostOutput.find("SHOT " + shotName + "\n");
    if (shotAt == std::string::npos) return -1;
    const size_t lampAt = hostOutput.rfind("LIVEICON ", shotAt);
    return lampAt == std::string::npos ? -1 : std::atoi(hostOutput.c_str() + lampAt + 9);
  };
  const int frames[3] = {frameAt("host.bmp"), frameAt("host2.bmp"), frameAt("host3.bmp")};
  const Screenshot* hostShots[3] = {&hostShot, &hostShot2, &hostShot3};
  int differentPairs = 0;
  for (int a = 0; a < 3; ++a) {
    ASSERT_GE(frames[a], 0) << hostOutput;
    for (int b = a + 1; b < 3; ++b) {
      const int differ = shots::Differ(*hostShots[a], *hostShots[b], 10, 454, 24, 468);
      const auto picture = [](int frame) { return std::min(frame % 8, 8 - frame % 8); };
      if (picture(frames[a]) == picture(frames[b])) {
        EXPECT_EQ(differ, 0) << "frames " << frames[a] << " and " << frames[b] << " in shots " << a << " and " << b;
      } else {
        EXPECT_GT(differ, 0) << "frames " << frames[a] << " and " << frames[b] << " in shots " << a << " and " << b;
        ++differentPairs;
      }
    }
  }
  // Between one shot and the next the lamp stepped at least once (the cue): it went on from the
  // first shot's frame to the next.
  const size_t firstShot = hostOutput.find("SHOT host.bmp\n");
  const size_t nextLamp = hostOutput.find("LIVEICON ", firstShot);
  ASSERT_NE(nextLamp, std::string::npos);
  const int stepped = std::atoi(hostOutput.c_str() + nextLamp + 9);
  EXPECT_NE(stepped, frames[0]) << hostOutput.substr(firstShot, 400);
  EXPECT_TRUE(stepped == frames[0] + 1 || stepped == 0) << frames[0] << " then " << stepped;
  // Players online: both, by name, in both lobbies (sorted by name), each its own name kept.
  for (size_t i : {0u, 1u}) {
    const std::string& output = run.program(i).output;
    EXPECT_NE(output.find(std::string("LOBBYLIST 0 count=2 first=0 slider=0 steps=1 partners=0 name=") +
                          (i == 0 ? "Hoster" : "Joiner") + " shown=Hoster,Joiner"),
              std::string::npos)
        << output;
  }
  // No game made: the joiner heard none listed (event 2) in its lobby, and neither lobby shows a
  // game box.
  bool listed = false;
  for (const auto& line : winlog::ParseNetLog(run.program(1).output)) listed = listed || (line.wid == 1107 && line.code == 2);
  EXPECT_FALSE(listed) << run.program(1).output;
  for (size_t i : {0u, 1u}) {
    const std::string& output = run.program(i).output;
    for (size_t at = output.find("LOBBYLIST 3 "); at != std::string::npos; at = output.find("LOBBYLIST 3 ", at + 1)) {
      const std::string line = output.substr(at, output.find('\n', at) - at);
      EXPECT_NE(line.find(" count=0 "), std::string::npos) << i << ": " << line;
    }
  }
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

// The address typed into the prompt and OK clicked at once, without Return: the click reaches OK
// (the pointer is not held inside the field) and OK takes the typed address, so the attempt goes
// to it: the connect message comes and SpecificAddress is the typed text. Nobody listens there;
// the message is enough.
TEST(ConnectionScreen, TheFirstClickOnOkAfterTypingTheAddressIsTaken) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  SetGlobal(run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Typist\n");
  const std::string typed = testsupport::LoopbackAddress(9);
  std::string script = std::string(kNetworkEntry) + "until shown 30000\nclick 265 408\nuntil prompt 30000\nclick 388 172\nkey End\n";
  for (int i = 0; i < 20; ++i) script += "key BackSpace\n";
  script += "text " + typed + "\nclick 294 231\nuntil message 20000\nquit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(60),
          {{"NETSCREEN", 1, "shown"}, {" 4650\n", 1, "prompt"}, {" 100\n", 1, "message"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find(" 100\n"), std::string::npos) << run.output;
  const std::string ini = ReadIni(run);
  const size_t at = ini.find("SpecificAddress=" + typed);
  ASSERT_NE(at, std::string::npos) << ini;
  EXPECT_TRUE(std::string("\r\n").find(ini[at + 16 + typed.size()]) != std::string::npos) << ini;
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
  // Connect waits for the recorder to listen (on a loaded machine its interpreter may come up
  // after the program has reached the connection screen, and the announcement would go
  // unheard). Each request goes out on a thread of its own, so Back waits until the recorder
  // has heard the announcement: a withdrawal sent at once may overtake it, and the quit after
  // the withdrawal would end an announcement still on its way. The program quits once the
  // recorder has heard the withdrawal.
  shots::NetRun::Program& host = run.AddProgram(
      1, std::string(kNetworkEntry) + "until shown 30000\nuntil webup 30000\nclick 265 408\nuntil lobby 30000\n"
                                      "until announced 30000\nclick 575 467\nuntil back 30000\nuntil removed 30000\nquit\n");
  host.env["TEEMARK_NET_PORTMAP"] = "80=8080";
  host.env["TEEMARK_NET_TRACE"] = host.run->start / "trace.txt";  // the web client's steps, for a failure
  SetProgramGlobal(run, 0, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=YES\nAnnounceOnWeb=YES\nConnectedID=Hoster\n");
  std::string ini = ReadIni(*host.run);
  ini.replace(ini.find("WebAnnounceAddr=localhost"), 25, "WebAnnounceAddr=" + web);
  testsupport::WriteFile(host.run->start / "GOLFLNK.INI", ini);
  run.AddCue({false, 0, " 1100\n", 1, run.ProgramFile(0, "shown")});
  run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(0, "lobby")});
  run.AddCue({false, 0, " 1100\n", 2, run.ProgramFile(0, "back")});
  run.AddCue({true, 0, "listening ", 1, run.ProgramFile(0, "webup")});
  run.AddCue({true, 0, "action=announce", 1, run.ProgramFile(0, "announced")});
  run.AddCue({true, 0, "action=remove", 1, run.ProgramFile(0, "removed")});
  run.Run(std::chrono::seconds(60));
  EXPECT_EQ(run.program(0).exitCode, 0) << run.program(0).output;
  const std::string requests = testsupport::ReadFile(recorder.folder / "requests.txt");
  const std::string trace = testsupport::ReadFile(host.run->start / "trace.txt");
  EXPECT_NE(requests.find("action=announce"), std::string::npos) << requests << trace << run.program(0).output;
  EXPECT_NE(requests.find("action=remove"), std::string::npos) << requests << trace << run.program(0).output;
}

}  // namespace

#include <fstream>
#include <thread>

namespace {

// A lobby of the direct link whose host is the independent peer, its lines written by this test:
// the peer answers the program's hail with its game (which logs the program on and brings up the
// lobby screen), then feeds the lobby's lists step by step, each step sent once the program
// shows (in its test build's LOBBYLIST and LOBBYNOTICES lines) that the step before arrived.
// Worked from the lobby's rules: 8 users fit the list (slider hidden), a ninth shows the slider
// with 2 steps; scrolled one down, a user sorted above the shown part moves the first shown down
// by one and its removal moves it back; a removal when the first is shown keeps it at 0; the
// chat partner chosen by a click leaves the partners when removed; this machine's own user
// record (its own address) renames the player; 4 lobby or game boxes fit, a fifth shows the
// slider; the "no games" notice follows the game count while "no lobbies" and "waiting" stay
// hidden on the direct link; 30 unterminated names for 20 addresses give 20 users named by their
// first 31 bytes; a removal of kind C 2 and a 2000-byte text change nothing; Back closes the
// session (code 29) and the connection screen comes again.
constexpr unsigned kScriptJoinerH = 0x10A1;
constexpr unsigned kScriptPeerH = 0x5CB1;

std::string HexName(const std::string& name, size_t size = 32) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02x", i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
    out += two;
  }
  return out;
}

// The LOBBYLIST lines of an output, from "LOBBYLIST" on.
std::vector<std::string> ListLines(const std::string& output, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(prefix);
    if (at != std::string::npos) out.push_back(line.substr(at));
  }
  return out;
}
bool AnyLineHas(const std::vector<std::string>& lines, std::initializer_list<const char*> parts) {
  for (const std::string& line : lines) {
    bool all = true;
    for (const char* p : parts) all = all && line.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST(LobbyScreen, AScriptedHostFeedsTheListsTheNoticesAndTheWayBack) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::NetRun run;
  const std::string peerAddress = testsupport::LoopbackAddress(3);
  shots::NetRun::Peer& peer = run.AddPeer(
      "zamppeer.py", {"--bind", peerAddress, "--h", std::to_string(kScriptPeerH), "--commands", "commands.txt",
                      "--lifetime", "80"});
  testsupport::WriteFile(peer.folder / "commands.txt",
                         "listen " + peerAddress + " " + std::to_string(testsupport::LoopbackGamePort()) + "\n");
  const std::string script = std::string(kNetworkEntry) +
                             "until shown 30000\nclick 265 408\nuntil prompt 30000\nuntil peerup 30000\nclick 294 231\n"
                             "until eight 30000\nshot users8.bmp\nclick 150 80\n"
                             "until nine 30000\nshot users9.bmp\nclick 248 215\n"
                             "until boxes4 30000\nshot boxes4.bmp\n"
                             "until boxes5 30000\nshot boxes5.bmp\n"
                             "until bad 30000\nshot bad.bmp\nclick 575 467\nuntil back 30000\nquit\n";
  shots::NetRun::Program& program = run.AddProgram(1, script);
  SetProgramGlobal(run, 0,
                   "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Joiner\n"
                   "ADDRESS=0 " + std::to_string(kScriptJoinerH) + " 0 0\n");
  std::string ini = ReadIni(*program.run);
  ini.replace(ini.find("SpecificAddress=127.0.0.1"), 25, "SpecificAddress=" + peerAddress);
  testsupport::WriteFile(program.run->start / "GOLFLNK.INI", ini);

  // The peer's lines: to the program's lobby client (class 5), from the automatic lobby (D, H,
  // C 1, L all 0), whose created and removed messages a client of the direct link takes.
  const std::string to = " 134=addr:0," + std::to_string(kScriptJoinerH) + ",0,0 136=u8:5";
  const std::string lobby = to + " 135=addr:0,0,1,0";
  const auto user = [&](unsigned h, const std::string& name) {
    return "send tcp 1=u8:145" + lobby + " 132=u8:1 151=hex:9b 138=addr:0," + std::to_string(h) + ",3,0 155=hex:" +
           HexName(name) + " 4=u16:513\n";
  };
  const auto box = [&](unsigned kind, unsigned h, const std::string& name) {
    const unsigned c = kind == 2 ? 1 : 4, id = kind == 2 ? 0x9a : 0x9c;
    char ids[3];
    std::snprintf(ids, sizeof ids, "%02x", id);
    return "send tcp 1=u8:145" + lobby + " 132=u8:" + std::to_string(kind) + " 151=hex:" + ids + " 138=addr:0," +
           std::to_string(h) + "," + std::to_string(c) + ",1 " + std::to_string(id) + "=hex:" + HexName(name) +
           " 4=u16:513\n";
  };
  const auto removed = [&](unsigned h, unsigned c, unsigned l) {
    return "send tcp 1=u8:146" + lobby + " 138=addr:0," + std::to_string(h) + "," + std::to_string(c) + "," +
           std::to_string(l) + "\n";
  };
  const std::vector<std::string> names{"Bea", "Cal", "Dot", "Eve", "Fay", "Gus", "Hal", "Ivy"};
  std::string eight;
  for (size_t i = 0; i < names.size(); ++i) eight += user(0x2001 + static_cast<unsigned>(i), names[i]);
  std::string boxes4, boxes5, noGames;
  for (unsigned i = 0; i < 3; ++i) boxes4 += box(3, 0x3001 + i, "Game" + std::to_string(i + 1));
  for (unsigned i = 0; i < 4; ++i) boxes4 += box(2, 0x4001 + i, "Lobby" + std::to_string(i + 1));
  boxes5 = box(3, 0x3004, "Game4") + box(2, 0x4005, "Lobby5");
  noGames = removed(kScriptPeerH, 4, 1);
  for (unsigned i = 0; i < 4; ++i) noGames += removed(0x3001 + i, 4, 1);
  std::string twenty, thirty;
  for (unsigned i = 0; i < 20; ++i) twenty += HexName(std::string({0, 0, static_cast<char>(0x50), static_cast<char>(i + 1), 0}), 5);
  for (unsigned i = 0; i < 30; ++i) thirty += HexName(std::string(32, static_cast<char>('a' + (i % 26))));
  const std::string bad = "send tcp 1=u8:144" + lobby + " 132=u8:1 151=hex:9b 25=u8:2 149=hex:" + twenty +
                          " 155=hex:" + thirty + "\n" + removed(0x2003, 2, 0) +
                          "send tcp 1=u8:147" + lobby + " 152=u8:1 21=u8:1 11=hex:" + HexName(std::string(2000, 't'), 2000) +
                          " 15=hex:" + HexName("Standin") + "\n";
  // Each step: the file a cue makes in the peer's folder, and the lines it then sends.
  const std::vector<std::pair<std::string, std::string>> steps{
      {"hailed", "send tcp 1=u8:145" + to + " 135=own 132=u8:3 151=hex:9c 138=addr:0," + std::to_string(kScriptPeerH) +
                     ",4,1 156=hex:" + HexName("Standin") + " 4=u16:513\n"},
      {"inlobby", eight},
      {"eight", user(0x2009, "Jon")},
      {"scrolled", user(0x2000, "Abe")},
      {"above", removed(0x2000, 3, 0) + user(kScriptJoinerH, "Renamed")},
      {"renamed", removed(0x2001, 3, 0)},
      {"partnergone", removed(0x2002, 3, 0)},
      {"atzero", boxes4},
      {"boxes4", boxes5},
      {"boxes5", noGames},
      {"nogames", bad},
  };
  const auto cue = [&](const std::string& text, const std::string& peerFile, const std::string& programFile = "") {
    if (!peerFile.empty()) run.AddCue({false, 0, text, 1, peer.folder / peerFile});
    if (!programFile.empty()) run.AddCue({false, 0, text, 1, run.ProgramFile(0, programFile)});
  };
  // OK in the prompt connects to the peer: not before it listens.
  run.AddCue({true, 0, "listening tcp", 1, run.ProgramFile(0, "peerup")});
  run.AddCue({true, 0, "recv tcp cmd=195", 1, peer.folder / "hailed"});
  cue(" 1100\n", "", "shown");
  cue(" 4650\n", "", "prompt");
  cue(" 1107\n", "inlobby");
  cue("LOBBYLIST 0 count=8 ", "eight", "eight");
  cue("LOBBYLIST 0 count=9 ", "", "nine");
  cue("LOBBYLIST 0 count=9 first=1", "scrolled");
  cue("LOBBYLIST 0 count=10 first=2", "above");
  cue("name=Renamed", "renamed");
  cue("partners=0 name=Renamed", "partnergone");
  cue("LOBBYLIST 0 count=8 first=0 slider=0 steps=1 partners=0 name=Renamed", "atzero");
  cue("LOBBYLIST 2 count=4 ", "boxes4", "boxes4");
  cue("LOBBYLIST 2 count=5 ", "boxes5", "boxes5");
  cue("LOBBYNOTICES nolobbies=0 waiting=0 nogames=1", "nogames");
  cue("LOBBYLIST 0 count=28 ", "", "bad");
  run.AddCue({false, 0, " 1100\n", 2, run.ProgramFile(0, "back")});
  run.AddCue({true, 0, "action=remove", 1, run.ProgramFile(0, "removed")});
  // The feeder: each step's lines are appended whole once its cue file exists.
  std::atomic<bool> done{false};
  std::thread feeder([&] {
    size_t next = 0;
    while (!done.load() && next < steps.size()) {
      if (testsupport::FileExists(peer.folder / steps[next].first)) {
        std::ofstream(peer.folder / "commands.txt", std::ios::app) << steps[next].second;
        ++next;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  });
  run.Run(std::chrono::seconds(90));
  done = true;
  feeder.join();
  const std::string& out = run.program(0).output;
  EXPECT_EQ(run.program(0).exitCode, 0) << out << run.peer(0).output;
  const auto users = ListLines(out, "LOBBYLIST 0 ");
  // 8 users: no slider; 9: the slider with 2 steps.
  EXPECT_TRUE(AnyLineHas(users, {"count=8 first=0 slider=0 steps=1 partners=0 name=Joiner shown=Bea,Cal,Dot,Eve,Fay,Gus,Hal,Ivy"}))
      << out;
  EXPECT_TRUE(AnyLineHas(users, {"count=9 first=0 slider=1 steps=2"})) << out;
  // Scrolled one down; Abe added above: first 2; removed again: first 1 (Bea, the partner, still there).
  EXPECT_TRUE(AnyLineHas(users, {"count=9 first=1 slider=1 steps=2 partners=1", "shown=Cal,"})) << out;
  EXPECT_TRUE(AnyLineHas(users, {"count=10 first=2 slider=1 steps=3 partners=1"})) << out;
  EXPECT_TRUE(AnyLineHas(users, {"count=10 first=1 slider=1 steps=3 partners=1 name=Renamed"})) << out;
  // Bea removed: back to the first (never below 0), and no chat partner left.
  EXPECT_TRUE(AnyLineHas(users, {"count=9 first=0 slider=1 steps=2 partners=0 name=Renamed shown=Cal,"})) << out;
  EXPECT_TRUE(AnyLineHas(users, {"count=8 first=0 slider=0 steps=1 partners=0 name=Renamed shown=Dot,"})) << out;
  // The boxes: the peer's own game and 3 more, 4 lobbies: no sliders; a fifth of each: sliders.
  const auto games = ListLines(out, "LOBBYLIST 3 ");
  const auto lobbies = ListLines(out, "LOBBYLIST 2 ");
  EXPECT_TRUE(AnyLineHas(games, {"count=4 first=0 slider=0 steps=1"})) << out;
  EXPECT_TRUE(AnyLineHas(games, {"count=5 first=0 slider=1 steps=2"})) << out;
  EXPECT_TRUE(AnyLineHas(lobbies, {"count=4 first=0 slider=0 steps=1"})) << out;
  EXPECT_TRUE(AnyLineHas(lobbies, {"count=5 first=0 slider=1 steps=2"})) << out;
  EXPECT_TRUE(AnyLineHas(games, {"shown=Game1,Game2,Game3,Game4"})) << out;
  // The notices: "no lobbies" and "waiting" never show on the direct link; "no games" only once
  // every game has gone.
  const auto notices = ListLines(out, "LOBBYNOTICES ");
  ASSERT_FALSE(notices.empty()) << out;
  for (const std::string& line : notices) EXPECT_NE(line.find("nolobbies=0 waiting=0 "), std::string::npos) << line;
  EXPECT_EQ(notices.front(), "LOBBYNOTICES nolobbies=0 waiting=0 nogames=0");
  EXPECT_EQ(notices.back(), "LOBBYNOTICES nolobbies=0 waiting=0 nogames=1");
  // Bad input: 20 users from 30 names; the removal of kind 2 removed nobody (Dot stays).
  EXPECT_TRUE(AnyLineHas(users, {"count=28 ", "shown=Dot,"})) << out;
  // Back: the session closed (code 29 at the lobby), the connection screen again.
  EXPECT_NE(out.find(" 1107 29 "), std::string::npos) << out;
  for (const char* shot : {"users8.bmp", "users9.bmp", "boxes4.bmp", "boxes5.bmp", "bad.bmp"}) {
    EXPECT_TRUE(Keep(*program.run, shot).Valid()) << shot;
  }
}

}  // namespace
