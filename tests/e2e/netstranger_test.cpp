// A stranger who holds 300 half-open connections to a host from the address of a member of the
// host's room (tests/net/peers/stranger.py, written from the wire rules with the tests' own
// codec): a third say nothing, a third send one byte of a length prefix, a third the first 7
// bytes of a lobby hail; then 32 more that hail under 40 names the stranger makes up (a
// packet's source is the sender's to write). The host's table of connections is far smaller
// than 300, so it must give places up; it gives up the stranger's, never the member's, though both come from one
// address: the member's connections with the host (counted by the tool from the system's table
// of connections, the stranger's own left out) are as many during the hold as before it. A
// newcomer from another address hails while the stranger opens his connections and again while
// he holds them, and is answered each time; the member stays in the room and its line
// reaches the host and comes back to it while the stranger holds on; and once the stranger lets
// go a new peer hails, logs on, joins the room and says a line that both machines of the room
// hear, so the host's lobby still answers a new connection at the end. Every step waits on the
// programs' and the tool's lines, not on the clock.
#include <gtest/gtest.h>

#include <string>

#include "netrun.h"
#include "screenshot.h"
#include "support/loopback.h"
#include "support/process.h"

namespace {

using shots::LinkSettings;
using shots::NetHex;
using shots::NetRun;

constexpr unsigned kHostH = 0x11111111;
constexpr unsigned kJoinerH = 0x22222222;
constexpr unsigned kNewPeerH = 0x5EED0000;

bool Has(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

TEST(NetStranger, TwoProgramsAMemberKeepsItsPlaceWhileAStrangerAtItsAddressHoldsThreeHundredHalfOpenConnections) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  auto& h = run.AddProgram(1, "key h\nuntil loggedon 30000\nkey g\nuntil done 180000\nquit\n",
                           shots::TestScreenEnv("net"));
  auto& j = run.AddProgram(2,
                           "until hostcreated 30000\nkey j\nuntil gamelisted 30000\nkey 1\nuntil held 120000\n"
                           "key x\nuntil newline 180000\nuntil hostnewline 180000\nquit\n",
                           shots::TestScreenEnv("net"));
  for (auto* p : {&h, &j}) p->env["TEEMARK_NET_TRACE"] = p->run->start / "trace.txt";
  testsupport::WriteFile(h.run->start / "GOLFLNK.INI", LinkSettings(true, "Hosta", kHostH, h.address()));
  testsupport::WriteFile(j.run->start / "GOLFLNK.INI", LinkSettings(false, "Joina", kJoinerH, h.address()));
  run.AddCue({false, 0, " 3990 6 0", 1, run.ProgramFile(0, "loggedon")});
  run.AddCue({false, 0, " 3990 6 0", 2, run.ProgramFile(1, "hostcreated")});
  run.AddCue({false, 1, "NETLOG entry 2 4 0 " + NetHex(kHostH), 1, run.ProgramFile(1, "gamelisted")});
  // The joiner is in the host's room: its listing names the host there.
  run.AddCue({false, 1, "NETLOG entry 1 1 0 " + NetHex(kHostH), 1, run.ProgramFile(1, "members")});
  run.AddCue({true, 0, "held opened=", 1, run.ProgramFile(1, "held")});
  // The member's line at the host, while the stranger still holds: then it lets go.
  run.AddCue({false, 0, "NETLOG text Joina Hello from Joina", 1, run.ProgramFile(0, "chatted")});
  // The new peer's line in the room, heard by both of its machines: the joiner quits once both
  // have, the host once the joiner has.
  run.AddCue({false, 1, "NETLOG text Checker after stranger", 1, run.ProgramFile(1, "newline")});
  run.AddCue({false, 0, "NETLOG text Checker after stranger", 1, run.ProgramFile(1, "hostnewline")});
  run.AddCue({false, 1, "NETLOG text Checker after stranger", 1, run.ProgramFile(0, "done")});
  run.AddPeer("stranger.py", {"--host", h.address(), "--port", std::to_string(testsupport::LoopbackGamePort()),
                              "--bind", j.address(), "--peer-bind", testsupport::LoopbackAddress(4), "--during",
                              "--count", "300", "--named", "32", "--names", "40", "--member", j.address(),
                              "--h", std::to_string(kNewPeerH),
                              "--wait", run.ProgramFile(1, "members"), "--release", run.ProgramFile(0, "chatted"),
                              "--lifetime", "200"});
  run.Run(std::chrono::seconds(240));
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  const std::string& tool = run.peer(0).output;
  EXPECT_EQ(run.program(0).exitCode, 0) << ho;
  EXPECT_EQ(run.program(1).exitCode, 0) << jo;
  // Every one of the 300 reached the host (the listen queue takes them while the host makes room).
  EXPECT_TRUE(Has(tool, "held opened=300 refused=0")) << tool;
  EXPECT_TRUE(Has(tool, "named opened=32 refused=0")) << tool;
  // A newcomer from another address is answered while the stranger opens his connections and
  // while he holds them.
  EXPECT_TRUE(Has(tool, "midst hail ok")) << tool;
  EXPECT_TRUE(Has(tool, "during hail ok")) << tool;
  EXPECT_TRUE(Has(tool, "\nreleased\n")) << tool;
  EXPECT_TRUE(Has(tool, "newpeer ok")) << tool;
  // None of the member's connections with the host was closed: as many during the hold as
  // before it (its own link to the host and the one that validated the host's address at least).
  const size_t before = tool.find("member-links before="), during = tool.find("member-links during=");
  ASSERT_NE(before, std::string::npos) << tool;
  ASSERT_NE(during, std::string::npos) << tool;
  const int linksBefore = std::stoi(tool.substr(before + 20)), linksDuring = std::stoi(tool.substr(during + 20));
  EXPECT_GE(linksBefore, 2) << tool;
  EXPECT_EQ(linksDuring, linksBefore) << tool;
  // The member stayed: its line came back to it from the room, and it heard the new peer's.
  EXPECT_TRUE(Has(jo, "NETLOG text Joina Hello from Joina")) << jo;
  EXPECT_TRUE(Has(jo, "NETLOG text Checker after stranger")) << jo;
  EXPECT_TRUE(Has(ho, "NETLOG text Checker after stranger")) << ho;
  // Nothing took either machine off the room: no machine lost (16), no session closed (29), no
  // connection broken (33), and the host's room never went back to the lobby.
  const std::string hostBefore = ho.substr(0, ho.find("NETLOG text Checker after stranger"));
  const std::string joinerBefore = jo.substr(0, jo.find("NETLOG text Checker after stranger"));
  for (const char* code : {" 3990 16 ", " 3990 29 ", " 3990 33 "}) {
    EXPECT_FALSE(Has(hostBefore, code)) << "host heard" << code << "\n" << ho;
    EXPECT_FALSE(Has(joinerBefore, code)) << "joiner heard" << code << "\n" << jo;
  }
  std::printf("%s", tool.c_str());
  if (::testing::Test::HasFailure()) {
    for (size_t i : {0u, 1u}) {
      const std::string trace = testsupport::ReadFile(run.program(i).run->start / "trace.txt");
      std::printf("---- program %zu's trace\n%s\n", i, trace.c_str());
    }
  }
}

}  // namespace
