// A third machine, in no game, speaks to the game server of a network game being played
// (tests/net/peers/intruder.py, written from the wire rules with the tests' own codec): once the
// joiner's first turn on hole 1 has come, it opens connections of its own to the host's port and
// sends each game command (game end, concede, resign, sync, next hole, a click on the Swing
// button, a shot with no swing) under the joiner's source and under a made-up one. None of it is
// a member's over its own link: the host's game server refuses every one, and both programs play
// the hole on, turn by turn, to the same card. Every step waits on a cue made from the programs'
// and the tool's lines, never on the clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "netpair.h"
#include "netrun.h"
#include "screenshot.h"
#include "support/loopback.h"
#include "support/process.h"

namespace {

using netpair::Lines;
using netpair::OwnTurns;
using netpair::PrepareHostAndJoiner;
using netpair::WithoutOffer;
using shots::NetRun;

constexpr size_t kMostTurns = 8;

bool Has(const std::string& output, const std::string& text) { return output.find(text) != std::string::npos; }

// The machines' H words, which their packets carry.
constexpr unsigned kHostH = 0x11110001;
constexpr unsigned kJoinerH = 0x22220002;

// The [GLOBAL] section of PrepareHostAndJoiner, with the machine's own address.
void NameTheMachines(NetRun& run) {
  const std::string common = "ConnectWindows=31\nConnectTimeOut=60\nAnnounceOnWeb=NO\n";
  netpair::SetGlobal(*run.program(0).run,
                     common + "HostingGame=YES\nConnectedID=Hoster\nADDRESS=0 " + std::to_string(kHostH) + " 0 0\n");
  netpair::SetGlobal(*run.program(1).run,
                     common + "HostingGame=NO\nConnectedID=Joiner\nADDRESS=0 " + std::to_string(kJoinerH) + " 0 0\n");
}

TEST(NetIntruder, TwoProgramsPlayAHoleToTheSameCardWhileAThirdMachineSendsEveryGameCommand) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const shots::TeeScripts tee = shots::SavedPlayersToTee(run);
  PrepareHostAndJoiner(run);
  NameTheMachines(run);
  // The joiner's first turn waits until the third machine has said everything.
  run.AddCue({false, 1, "play: turn here hole 1 ", 1, run.ProgramFile(1, "joinersturn")});
  std::string host = tee.host + OwnTurns(run, 0, kMostTurns);
  std::string joiner = tee.joiner + "until joinersturn 180000\nuntil intruded 60000\n" + OwnTurns(run, 1, kMostTurns);
  for (size_t i : {0u, 1u}) {
    const std::string who = i == 0 ? "host" : "joiner";
    for (size_t to : {0u, 1u}) run.AddCue({false, i, "play: card hole 1", 1, run.ProgramFile(to, who + "card")});
  }
  run.AddCue({false, 1, "SHOT joinercard.bmp", 1, run.ProgramFile(0, "joinerdone")});
  host += "until hostcard 120000\nuntil joinercard 120000\nsettle 2000\nshot hostcard.bmp\nuntil joinerdone 60000\nquit\n";
  joiner += "until joinercard 120000\nuntil hostcard 120000\nsettle 2000\nshot joinercard.bmp\nquit\n";
  run.program(0).script = host;
  run.program(1).script = joiner;
  run.AddPeer("intruder.py", {"--host", run.program(0).address(), "--port", std::to_string(testsupport::LoopbackGamePort()),
                              "--bind", testsupport::LoopbackAddress(3), "--target-h", std::to_string(kHostH),
                              "--member-h", std::to_string(kJoinerH), "--wait", run.ProgramFile(1, "joinersturn"),
                              "--done", run.ProgramFile(1, "intruded"), "--lifetime", "300"});
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(360));
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  const std::string& tool = run.peer(0).output;
  struct Dump {
    NetRun& run;
    ~Dump() {
      if (!::testing::Test::HasFailure()) return;
      for (size_t i : {0u, 1u}) {
        std::printf("---- program %zu\n%s\n---- its trace\n%s\n", i, run.program(i).output.c_str(),
                    testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
      }
    }
  } dump{run};
  EXPECT_EQ(run.cutShort(), "");
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;
  // Every command went under both sources, over the third machine's own connections.
  EXPECT_TRUE(Has(tool, "sent member 7\n")) << tool;
  EXPECT_TRUE(Has(tool, "sent made-up 7\n")) << tool;
  EXPECT_TRUE(Has(tool, "intruded\n")) << tool;
  // The host's game server refused them all, and said why.
  const std::string trace = testsupport::ReadFile(run.program(0).run->start / "trace.txt");
  for (const char* command : {"208", "217", "216", "214", "215", "203", "207"}) {
    size_t refusals = 0;
    const std::string line = std::string("refused command ") + command + " from ";
    for (size_t at = trace.find(line); at != std::string::npos; at = trace.find(line, at + 1)) ++refusals;
    EXPECT_EQ(refusals, 2u) << command;
  }
  // Nothing ended the game: neither program heard of a game over (33) before its card, nor went
  // back to a lobby.
  for (size_t i : {0u, 1u}) {
    const std::string& out = run.program(i).output;
    const size_t play = out.find(" 200\n");
    ASSERT_NE(play, std::string::npos) << i;
    const std::string onThePlayScreen = out.substr(play, out.find("play: card hole 1") - play);
    EXPECT_FALSE(Has(onThePlayScreen, " 3990 33 ")) << i;
    EXPECT_FALSE(Has(onThePlayScreen, " 1107\n")) << i;
  }
  // The hole played on to its end: each player teed off on his own machine, every result alike
  // on both, the last one holed, and the same card on both.
  const std::vector<std::string> hostResults = Lines(ho, "play: result "), joinerResults = Lines(jo, "play: result ");
  ASSERT_EQ(hostResults.size(), joinerResults.size());
  ASSERT_GE(hostResults.size(), 2u);
  EXPECT_NE(hostResults.back().find(" lie 8d"), std::string::npos) << hostResults.back();
  for (size_t i = 0; i < hostResults.size(); ++i) EXPECT_EQ(WithoutOffer(hostResults[i]), WithoutOffer(joinerResults[i])) << i;
  const std::vector<std::string> hostCard = Lines(ho, "play: card scores hole 1"), joinerCard = Lines(jo, "play: card scores hole 1");
  ASSERT_EQ(hostCard.size(), 1u);
  ASSERT_EQ(joinerCard.size(), 1u);
  EXPECT_EQ(hostCard[0], joinerCard[0]);
  EXPECT_EQ(Lines(ho, "play: turn here hole 1 ").size() + Lines(jo, "play: turn here hole 1 ").size(), hostResults.size());
  EXPECT_TRUE(run.program(0).run->Shot("hostcard.bmp").Valid());
  EXPECT_TRUE(run.program(1).run->Shot("joinercard.bmp").Valid());
  std::printf("%s", tool.c_str());
}

}  // namespace
