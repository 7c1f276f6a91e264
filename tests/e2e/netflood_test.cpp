// The running game against the network tests' own flood and fuzzer (tests/net/peers/flood.py,
// written from the wire rules with its own codec), over loopback: as the host of a lobby with its
// game made, and as a joiner in the host's lobby. After each group of strangers' input the game is
// alive, its memory within a bound and its CPU back to idle within seconds, a new peer still
// hails, logs on, joins and chats at the lobby server, and no stranger's packet moved the game
// off its lobby: no route failure, no session closed, no connection broken, no game started.
//
// The keep-alive flood runs 4 s here (the tool's --flood-seconds; the 60-s figure is a run of its
// own, reported in the notes).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "netrun.h"
#include "screenshot.h"
#include "support/loopback.h"
#include "support/process.h"
#include "winlog.h"

namespace {

using shots::LinkSettings;
using shots::NetRun;

constexpr unsigned kHostH = 0x11111111;
constexpr unsigned kJoinerH = 0x22222222;
const char* const kGroups[] = {"roads", "gamestart", "headers", "silent", "keepalive"};

std::vector<std::string> Lines(const std::string& output, const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(text) != std::string::npos) out.push_back(line);
  }
  return out;
}

// After each group the script asks the game for its memory manager's total ("NETLOG memory N").
std::string GroupSteps() {
  std::string steps = "key m\n";
  for (const char* group : kGroups) steps += "until " + std::string(group) + " 120000\nkey m\n";
  return steps;
}

std::vector<std::string> FloodArgs(const std::string& target, unsigned targetH, const std::string& checkHost,
                                   const std::string& cueDir, const std::string& wait) {
  return {"--host", target, "--check-host", checkHost, "--bind", testsupport::LoopbackAddress(3), "--target-h",
          std::to_string(targetH), "--flood-seconds", "4", "--silent", "300", "--silent-hold", "7", "--cue-dir",
          cueDir, "--wait", wait, "--seed", "66", "--lifetime", "150",
          "--port", std::to_string(testsupport::LoopbackGamePort()),
          // The sanitised build's allocator keeps freed memory a while (its quarantine): the
          // bound on the process's resident memory is the allocator's, the game's own memory
          // (the memory manager's total) is held within 4 MB below.
          "--rss-bound-mb", "700"};
}

// What every program of the run shows after the groups: none of the events that would have taken
// it off its lobby, and memory back within 4 MB of where it stood before the first group.
void ExpectStayed(const std::string& output, const std::string& who) {
  // Up to the last group's memory line: the quit then closes the session itself (code 29).
  const std::string during = output.substr(0, output.rfind("NETLOG memory "));
  for (const char* code : {" 3990 16 ", " 3990 29 ", " 3990 33 ", " 3990 7 "}) {
    EXPECT_TRUE(Lines(during, code).empty()) << who << " heard" << code << "\n" << output;
  }
  const auto memory = Lines(output, "NETLOG memory ");
  ASSERT_EQ(memory.size(), std::size(kGroups) + 1) << output;
  const auto value = [](const std::string& line) { return std::stoull(line.substr(line.rfind(' ') + 1)); };
  const unsigned long long before = value(memory[0]);
  for (size_t i = 1; i < memory.size(); ++i) {
    EXPECT_LE(value(memory[i]), before + 4u * 1024 * 1024) << who << " after " << kGroups[i - 1];
  }
  std::printf("%s memory before %llu, after each group:", who.c_str(), before);
  for (size_t i = 1; i < memory.size(); ++i) std::printf(" %llu", value(memory[i]));
  std::printf("\n");
}

TEST(NetFlood, TheHostOfALobbyStaysWholeUnderStrangersFloodsAndFuzz) {
  SKIP_UNLESS_TEST_BUILD();
  NetRun run;
  auto& h = run.AddProgram(1, "key h\nuntil loggedon 30000\nkey g\nuntil created 30000\n" + GroupSteps() + "quit\n",
                           shots::TestScreenEnv("net"));
  testsupport::WriteFile(h.run->start / "GOLFLNK.INI", LinkSettings(true, "Hosta", kHostH, h.address()));
  run.AddCue({false, 0, " 3990 6 0", 1, run.ProgramFile(0, "loggedon")});
  run.AddCue({false, 0, " 3990 6 0", 2, run.ProgramFile(0, "created")});
  run.AddPeer("flood.py", FloodArgs(h.address(), kHostH, h.address(), h.run->start.path(),
                                    run.ProgramFile(0, "created")));
  run.Run(std::chrono::seconds(180));
  const std::string& out = run.program(0).output;
  const std::string& tool = run.peer(0).output;
  EXPECT_EQ(run.program(0).exitCode, 0) << out;
  EXPECT_NE(tool.find("all ok"), std::string::npos) << tool;
  ExpectStayed(out, "host");
  std::printf("%s", tool.c_str());
}

TEST(NetFlood, TwoProgramsAJoinerInTheHostsLobbyStaysWholeUnderStrangersFloodsAndFuzz) {
  SKIP_UNLESS_TEST_BUILD();
  NetRun run;
  auto& h = run.AddProgram(1, "key h\nuntil loggedon 30000\nkey g\nuntil over 240000\nquit\n",
                           shots::TestScreenEnv("net"));
  auto& j = run.AddProgram(2,
                           "until hostcreated 30000\nkey j\nuntil gamelisted 30000\nkey 1\nuntil members 30000\n" +
                               GroupSteps() + "key x\nuntil text 30000\nquit\n",
                           shots::TestScreenEnv("net"));
  testsupport::WriteFile(h.run->start / "GOLFLNK.INI", LinkSettings(true, "Hosta", kHostH, h.address()));
  testsupport::WriteFile(j.run->start / "GOLFLNK.INI", LinkSettings(false, "Joina", kJoinerH, h.address()));
  run.AddCue({false, 0, " 3990 6 0", 1, run.ProgramFile(0, "loggedon")});
  run.AddCue({false, 0, " 3990 6 0", 2, run.ProgramFile(1, "hostcreated")});
  run.AddCue({false, 1, "NETLOG entry 2 4 0 " + shots::NetHex(kHostH), 1, run.ProgramFile(1, "gamelisted")});
  run.AddCue({false, 1, "NETLOG entry 1 1 0 " + shots::NetHex(kHostH), 1, run.ProgramFile(1, "members")});
  // The joiner's own line after the groups still reaches the host through its link.
  run.AddCue({false, 0, "NETLOG text Joina Hello from Joina", 1, run.ProgramFile(1, "text")});
  run.AddCue({false, 1, "NETLOG text Joina Hello from Joina", 1, run.ProgramFile(0, "over")});
  run.AddPeer("flood.py", FloodArgs(j.address(), kJoinerH, h.address(), j.run->start.path(),
                                    run.ProgramFile(1, "members")));
  run.Run(std::chrono::seconds(240));
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  const std::string& tool = run.peer(0).output;
  EXPECT_EQ(run.program(0).exitCode, 0) << ho;
  EXPECT_EQ(run.program(1).exitCode, 0) << jo;
  EXPECT_NE(tool.find("all ok"), std::string::npos) << tool;
  ExpectStayed(jo, "joiner");
  EXPECT_FALSE(Lines(ho, "NETLOG text Joina Hello from Joina").empty()) << ho;
  std::printf("%s", tool.c_str());
}

}  // namespace
