// The chat panel from one turn to the next in a network game. A panel open at an address steps
// aside for the address's view (it is not drawn there), and comes back beside the result after the
// swing. At the next address it is therefore closed, and it must count as closed: the chat icon
// tells of a line that comes meanwhile, C opens the panel with one press, and the end of the next
// swing does not bring it back by itself.
// TEEMARK_NET_ROAD_SHOTS=DIR keeps the road's screenshots there for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "netpair.h"
#include "netrun.h"
#include "screenshot.h"
#include "shotroads.h"
#include "support/process.h"

namespace {

using netpair::Lines;
using netpair::PrepareHostAndJoiner;
using shots::DumpOnFailure;
using shots::NetRun;

// The place in `output` of the `n`th line holding `text` (from 1), or npos.
size_t Nth(const std::string& output, const std::string& text, size_t n) {
  size_t at = std::string::npos;
  for (size_t i = 0, from = 0; i < n; ++i, from = at + 1) {
    at = output.find(text, from);
    if (at == std::string::npos) return at;
  }
  return at;
}

// The road: the host's player tees first. At that address the host presses C (the panel opens at
// its place there, 270,50) and tees off with it open; the panel stands beside the result (at
// 0,302) until the result's OK. At the next address, the joiner's, the joiner presses C and sends
// a line, then tees off; the host, watching, presses C once the line has come, and both quit after
// the joiner's result. Expected (from the chat's rules): on the host the panel is closed at the
// joiner's address before the line comes (its close, "NETLOG ... 4000 40 0", is printed after the
// host's result, as the joiner's address is set up), so the line shows the chat icon ("NETLOG
// ... 4033 8 1"); the host's one press of C there opens the panel ("4000 96 1" once more), drawn
// at 270,50 (the screen there differs from the address before C by the panel's picture); the
// joiner's swing ends with the host's panel still open, where C left it, not closed again.
// (Before, the panel that stepped aside at the address stayed chosen: it counted as open, drawn
// nowhere, and the line came with no icon, unseen.)
TEST(NetChatTurn, TwoProgramsThePanelOpenAtAnAddressIsClosedAtTheNextAndSaysSo) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  const std::string kLine = "Your honour, partner";
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const shots::TeeScripts tee = shots::SavedPlayersToTee(run);
  const std::string hostTurn = "play: turn here hole 1 ", hostWatch = "play: turn there hole 1 ";
  run.AddCue({false, 0, hostTurn, 1, run.ProgramFile(0, "hostturn")});
  run.AddCue({false, 1, hostWatch, 1, run.ProgramFile(0, "hostturnseen")});
  run.AddCue({false, 0, " 4000 96 1\n", 1, run.ProgramFile(0, "hostopen")});
  run.AddCue({false, 0, "play: result ", 1, run.ProgramFile(0, "hostresult")});
  run.AddCue({false, 0, hostWatch, 1, run.ProgramFile(0, "hostwatch")});
  run.AddCue({false, 1, "play: turn here hole 1 ", 1, run.ProgramFile(1, "joinerturn")});
  run.AddCue({false, 1, " 4000 96 1\n", 1, run.ProgramFile(1, "joineropen")});
  // The room's hello, then the joiner's line, on both.
  run.AddCue({false, 0, "NETCHAT ", 2, run.ProgramFile(0, "heard")});
  run.AddCue({false, 0, "NETCHAT ", 2, run.ProgramFile(1, "heard")});
  run.AddCue({false, 1, "NETCHAT ", 2, run.ProgramFile(1, "ownline")});
  run.AddCue({false, 0, " 4000 96 1\n", 2, run.ProgramFile(0, "hostreopen")});
  run.AddCue({false, 0, " 4000 96 1\n", 2, run.ProgramFile(1, "hostreopen")});
  run.AddCueAfter("play: turn here hole 1 ", {false, 1, "play: result ", 1, run.ProgramFile(1, "joinerresult")});
  for (size_t to : {0u, 1u}) run.AddCue({false, 0, "play: result ", 2, run.ProgramFile(to, "joinerseen")});

  // The host: C at its address, the panel shot there, its tee shot with the panel open, the result
  // (the panel beside it) and its OK; at the joiner's address, once the line has come, C.
  const std::string host = tee.host +
                           "until hostturn 180000\nuntil hostturnseen 180000\nsettle 3000\nmoveto 600 250\nsettle 3000\n"
                           "key c\nuntil hostopen 30000\nsettle 3000\nshot hostopen.bmp\nkey Return\nsettle 3000\n"
                           "plan\nuntil hostresult 120000\nsettle 3000\nshot hostresult.bmp\nclick 272 332\n"
                           "until hostwatch 180000\nuntil heard 60000\nsettle 3000\nmoveto 600 250\nsettle 3000\n"
                           "shot hostwatch.bmp\nkey c\nuntil hostreopen 30000\nsettle 3000\nshot hostreopen.bmp\n"
                           "until joinerseen 180000\nsettle 3000\nshot hostend.bmp\nquit\n";
  // The joiner: at its own address C, the line and Return; once the host has opened its panel,
  // its tee shot and the result's OK.
  const std::string joiner = tee.joiner +
                             "until joinerturn 180000\nsettle 3000\nkey c\nuntil joineropen 30000\nsettle 1000\n"
                             "text " + kLine + "\nkey Return\nuntil ownline 60000\nuntil hostreopen 60000\n"
                             "settle 3000\nplan\nuntil joinerresult 120000\nsettle 3000\nclick 272 332\n"
                             "until joinerseen 60000\nsettle 3000\nquit\n";
  run.program(0).script = host;
  run.program(1).script = joiner;
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(120));
  run.Run(std::chrono::seconds(420));
  const DumpOnFailure dump{run};
  EXPECT_EQ(run.cutShort(), "");
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;
  const std::string& ho = run.program(0).output;

  // The line reached the host, whole.
  const std::vector<std::string> heard = Lines(ho, "NETCHAT ");
  ASSERT_EQ(heard.size(), 2u) << ho;
  EXPECT_NE(heard[1].find("Joiner: " + kLine), std::string::npos) << heard[1];
  // On the host: opened at its address, closed at the joiner's before the line came, the line's
  // icon, then opened again by the one press of C.
  const size_t opened = Nth(ho, " 4000 96 1\n", 1);
  const size_t watch = Nth(ho, hostWatch, 1);
  const size_t line = Nth(ho, "NETCHAT ", 2);
  const size_t reopened = Nth(ho, " 4000 96 1\n", 2);
  ASSERT_NE(opened, std::string::npos);
  ASSERT_NE(watch, std::string::npos);
  ASSERT_NE(line, std::string::npos);
  ASSERT_NE(reopened, std::string::npos);
  ASSERT_LT(opened, watch);
  // (The address's lines, "play: ready" and "play: turn", are printed once it is set up.)
  const size_t hostResult = Nth(ho, "play: result ", 1);
  ASSERT_NE(hostResult, std::string::npos);
  const size_t closed = ho.find(" 4000 40 0\n", opened);
  EXPECT_TRUE(closed != std::string::npos && closed > hostResult && closed < watch)
      << "the panel that stepped aside at the joiner's address was never closed there";
  const size_t icon = ho.find(" 4033 8 1\n", watch);
  EXPECT_TRUE(icon != std::string::npos && icon < reopened) << "the line came with no icon";
  // The joiner's swing left the host's panel as C left it: open, not closed again by the time the
  // shot's result shows.
  const size_t joinerResult = Nth(ho, "play: result ", 2);
  ASSERT_NE(joinerResult, std::string::npos);
  EXPECT_GT(ho.find(" 4000 40 0\n", reopened), joinerResult);
  // Drawn where C opened it at the address: the panel's picture at 270,50 (some 250 x 120).
  const shots::Screenshot before = run.program(0).run->Shot("hostwatch.bmp");
  const shots::Screenshot after = run.program(0).run->Shot("hostreopen.bmp");
  ASSERT_TRUE(before.Valid() && after.Valid());
  EXPECT_GT(shots::Differ(before, after, 270, 50, 520, 170), 5000);
}

}  // namespace
