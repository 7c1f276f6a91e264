// Two game processes side by side on the network test screen, over the direct TCP/IP link on
// loopback addresses of this test's own: the host (HostingGame YES) logs on at its own lobby
// server and creates its game; the joiner (connecting in mode 2 to the host's address) logs on,
// sees the game under the name it was given, joins it and says hello; the host starts the game, both
// open their game roles (the host tests the joiner's connection, the joiner syncs), the shot the
// host plays comes to rest at the same place with the same lie on both machines, and the host
// ends the game. Every step waits on a cue made from the other program's NETLOG lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "netrun.h"
#include "screenshot.h"
#include "support/process.h"
#include "winlog.h"

namespace {

using shots::LinkSettings;
using shots::NetRun;

// The two machines' fixed addresses (GOLFLNK.INI [GLOBAL] ADDRESS: D 0, H as given).
constexpr unsigned kHostH = 0x11111111;
constexpr unsigned kJoinerH = 0x22222222;

// The lines of `output` that hold `text`.
std::vector<std::string> Lines(const std::string& output, const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(text) != std::string::npos) out.push_back(line.substr(line.find(text)));
  }
  return out;
}

size_t Count(const std::string& output, const std::string& text) { return Lines(output, text).size(); }

TEST(NetGame, TwoProgramsLogOnStartAGameShareAShotAndEndIt) {
  SKIP_UNLESS_TEST_BUILD();
  NetRun run;
  const std::string host =
      "key h\n"
      "until loggedon 30000\n"
      "key g\n"
      "until joinerlisted 30000\n"
      "key a\n"
      "until text 30000\n"
      "key s\n"
      "until hoststarted 60000\n"
      "until bothstarted 60000\n"
      "key w\n"
      "until joinershot 60000\n"
      "key e\n"
      "until joinerover 30000\n"
      "until hostover 30000\n"
      "quit\n";
  const std::string joiner =
      "until hostlisted 30000\n"
      // The joiner hails once the host's game is made: a lobby hailed before that is listed by
      // its host's network name, and the listing is the first the joiner hears.
      "until hostcreated 30000\n"
      "key j\n"
      "until gamelisted 30000\n"
      "key 1\n"
      "until members 30000\n"
      "key x\n"
      "until started 60000\n"
      "key w\n"
      "until over 60000\n"
      "quit\n";
  auto& h = run.AddProgram(1, host, shots::TestScreenEnv("net"));
  auto& j = run.AddProgram(2, joiner, shots::TestScreenEnv("net"));
  for (NetRun::Program* p : {&h, &j}) {
    p->env["TEEMARK_NET_TRACE"] = p->run->start / "trace.txt";
    shots::LinkCourseData(*p->run);  // the shot is struck on hole 1 of the demo course
  }
  testsupport::WriteFile(h.run->start / "GOLFLNK.INI", LinkSettings(true, "Hosta", kHostH, h.address()));
  testsupport::WriteFile(j.run->start / "GOLFLNK.INI", LinkSettings(false, "Joina", kJoinerH, h.address()));
  shots::AddSharedGameCues(run, kHostH, kJoinerH);
  run.Run(std::chrono::seconds(150));
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  EXPECT_EQ(run.program(0).exitCode, 0) << ho;
  EXPECT_EQ(run.program(1).exitCode, 0) << jo;

  // Logged on: the host by itself, listing its own game; the joiner, listing the host's game
  // by the name its creator gave it (the net test screen's), not by the host's name, until the
  // game starts. (Back in the automatic lobby after the game, the host's lobby is offered under
  // its host's name again: the game it was named for is over.)
  EXPECT_GE(Count(ho, " 3990 6 0"), 2u);
  const std::string joinerBeforeStart = jo.substr(0, jo.find("NETLOG game started joiner"));
  EXPECT_EQ(Count(joinerBeforeStart, "NETLOG entry 2 4 0 " + shots::NetHex(kHostH) + " 4 1 Teemark test"), 1u) << jo;
  EXPECT_EQ(Count(joinerBeforeStart, "NETLOG entry 2 4 0 " + shots::NetHex(kHostH) + " 4 1 Hosta"), 0u) << jo;
  // The host is its game's creator; the join is told to both (code 1 about each other).
  EXPECT_GE(Count(ho, "NETLOG entry 1 1 0 " + shots::NetHex(kJoinerH)), 1u);
  EXPECT_GE(Count(jo, "NETLOG entry 1 1 0 " + shots::NetHex(kHostH)), 1u);
  EXPECT_EQ(Count(ho, "NETLOG text Joina Hello from Joina"), 1u);
  // The host's acknowledged link test reaches the joiner, the last machine announced to it.
  EXPECT_EQ(Count(ho, "NETLOG link test " + shots::NetHex(kJoinerH) + " 0"), 1u);
  EXPECT_NE(testsupport::ReadFile(run.program(1).run->start / "trace.txt")
                .find("lobbyclt : message 200 from " + shots::NetHex(kHostH)),
            std::string::npos);
  // The game start on both (code 7), the game roles open, each machine's join relayed to both.
  EXPECT_EQ(Count(ho, " 3990 7 0"), 1u);
  EXPECT_EQ(Count(jo, " 3990 7 0"), 1u);
  EXPECT_EQ(Count(ho, "NETLOG game started host"), 1u);
  EXPECT_EQ(Count(jo, "NETLOG game started joiner"), 1u);
  // Each machine's join (192) is relayed to both: after the start both hear of both machines.
  for (const std::string* out : {&ho, &jo}) {
    const std::string after = out->substr(std::min(out->find(" 3990 7 0"), out->size()));
    for (unsigned machine : {kHostH, kJoinerH}) {
      EXPECT_NE(after.find("NETLOG entry 1 1 0 " + shots::NetHex(machine)), std::string::npos) << shots::NetHex(machine);
    }
  }
  // The shot: struck at the host, replayed at the joiner from its record; both rest at the same
  // place with the same lie, away from the tee.
  const auto hostShot = Lines(ho, "NETLOG shot ");
  const auto joinerShot = Lines(jo, "NETLOG shot ");
  ASSERT_EQ(hostShot.size(), 1u);
  ASSERT_EQ(joinerShot.size(), 1u);
  EXPECT_EQ(hostShot[0], joinerShot[0]);
  std::printf("the shared shot: %s\n", hostShot[0].c_str());
  EXPECT_EQ(hostShot[0].find("none"), std::string::npos);
  // The end: both go back (code 33).
  EXPECT_GE(Count(ho, " 3990 33 0"), 1u);
  EXPECT_GE(Count(jo, " 3990 33 0"), 1u);
  if (::testing::Test::HasFailure()) {
    for (size_t i : {0u, 1u}) {
      std::printf("---- output of program %zu\n%s\n---- trace of program %zu\n%s\n", i,
                  run.program(i).output.c_str(), i,
                  testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
    }
  }
}

std::string Hexes(const std::vector<unsigned char>& bytes) {
  std::string out;
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}
std::string Repeat(unsigned char byte, size_t n) { return Hexes(std::vector<unsigned char>(n, byte)); }

// The host against the independent peer (its own codec) sending bad lobby packets: a created list
// of 15 bytes, a user list of 3 bytes, a created user whose names are shorter than its addresses
// need, a listing of 20 users with 30 unterminated names, a 2000-byte text with an unterminated
// sender. The host lists what is whole (20 users, names cut at 31 characters), shows the text cut
// to 127 characters, and the peer, hailing afterwards, is still answered with the host's game.
TEST(NetGame, BadLobbyPacketsFromAPeerAreSurvivedAndItStillLogsOn) {
  SKIP_UNLESS_TEST_BUILD();
  NetRun run;
  auto& h = run.AddProgram(1, "key h\nuntil loggedon 30000\nuntil text 30000\nuntil answered 30000\nquit\n",
                           shots::TestScreenEnv("net"));
  testsupport::WriteFile(h.run->start / "GOLFLNK.INI", LinkSettings(true, "Hosta", kHostH, h.address()));
  const unsigned peerH = 0x33333333;
  NetRun::Peer& peer = run.AddPeer("zamppeer.py", {"--bind", testsupport::LoopbackAddress(3), "--h",
                                                    std::to_string(peerH), "--commands", "commands.txt",
                                                    "--lifetime", "60"});
  const std::string to = " 134=addr:0," + std::to_string(kHostH) + ",0,0 135=own 136=u8:5";
  std::vector<unsigned char> twenty, thirty, three;
  for (int i = 0; i < 20; ++i) twenty.insert(twenty.end(), {0, static_cast<unsigned char>(i + 1), 0, 0, 0});
  for (int i = 0; i < 3; ++i) three.insert(three.end(), {0, static_cast<unsigned char>(i + 0x40), 0, 0, 0, 3, 0, 0, 0, 0});
  const std::string commands =
      "connect " + h.address() + " " + std::to_string(testsupport::LoopbackGamePort()) + "\n"
      "send tcp 1=u8:145" + to + " 132=u8:1 151=hex:9b 138=hex:" + Repeat(1, 15) + " 155=hex:" + Repeat('a', 32) +
      " 4=u16:513\n"
      "send tcp 1=u8:144" + to + " 132=u8:1 151=hex:9b 25=u8:2 149=hex:010203\n"
      "send tcp 1=u8:145" + to + " 132=u8:1 151=hex:9b 138=hex:" + Hexes(three) + " 155=hex:" + Repeat('b', 40) +
      " 4=u16:513\n"
      "send tcp 1=u8:144" + to + " 132=u8:1 151=hex:9b 25=u8:2 149=hex:" + Hexes(twenty) + " 155=hex:" +
      Repeat('n', 30 * 32) + "\n"
      "send tcp 1=u8:147" + to + " 152=u8:1 21=u8:1 11=hex:" + Repeat('t', 2000) + " 15=hex:" + Repeat('p', 50) +
      "\n"
      "send tcp 1=u8:195 134=addr:0,0,0,0 135=own 136=u8:6 205=hex:" + Hexes({'P', 'e', 'e', 'r'}) +
      Repeat(0, 28) + " 4=u16:513\n";
  run.AddCue({false, 0, " 3990 6 0", 1, run.ProgramFile(0, "loggedon")});
  run.AddCue({false, 0, " 3990 6 0", 1, peer.folder / "commands.txt"});
  run.AddCue({false, 0, "NETLOG text ", 1, run.ProgramFile(0, "text")});
  run.AddCue({true, 0, "recv tcp cmd=145", 1, run.ProgramFile(0, "answered")});
  // The peer's commands go once the host is logged on (the cue makes the file; it is filled
  // just before, so the peer finds it whole).
  std::thread feeder([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < until && !testsupport::FileExists(peer.folder / "commands.txt")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    testsupport::WriteFile(peer.folder / "commands.txt", commands);
  });
  run.Run(std::chrono::seconds(90));
  feeder.join();
  const std::string& ho = run.program(0).output;
  EXPECT_EQ(run.program(0).exitCode, 0) << ho;
  EXPECT_NE(run.peer(0).output.find("recv tcp cmd=145"), std::string::npos) << run.peer(0).output;
  // 20 users listed (the 30 names cut to the 20 addresses, each to 31 characters); the created
  // user with 3 addresses and 40 bytes of names: one name, the others empty. Besides them the
  // host's lobby server names the automatic lobby's players online: the host itself, and the
  // peer once it hailed.
  EXPECT_EQ(Count(ho, "NETLOG entry 1 1 0 "), 25u) << ho;
  EXPECT_EQ(Count(ho, "NETLOG entry 1 1 0 " + shots::NetHex(kHostH) + " 3 0 Hosta"), 1u) << ho;
  EXPECT_EQ(Count(ho, "NETLOG entry 1 1 0 " + shots::NetHex(peerH) + " 3 0 Peer"), 1u) << ho;
  EXPECT_EQ(Count(ho, "NETLOG entry 1 1 0 00000014 0 0 " + std::string(31, 'n')), 1u) << ho;
  EXPECT_EQ(Count(ho, "NETLOG text " + std::string(31, 'p') + " " + std::string(127, 't')), 1u) << ho;
}

}  // namespace
