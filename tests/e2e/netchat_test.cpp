// The chat in the first game two programs play, reached as two new players reach it: each makes
// a player of his own on player select (New, his name typed, Save) before taking one into the
// game. Every step waits on a cue made from the programs' printed lines, never on the clock.
//
// The road: the host creates "Morning round" in its lobby, the joiner types the host's address,
// joins and says hello in the room, the host starts; course select, match set-up, player select
// (a player made on each machine), play options, and hole 1's tee, where the host's player tees
// first. At that first address the host presses C, types a line and presses Return; the joiner,
// watching with its panel closed, hears the line and is told so by the chat icon; the joiner
// presses C (the panel opens with the line, the icon goes) and closes it with Esc; then each tees
// off and both quit.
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
using netpair::WithoutOffer;
using shots::DumpOnFailure;
using shots::NetRun;

// A line without its first words up to and with the program clock's milliseconds
// ("NETCHAT 1234 75 Hoster: ..." -> "75 Hoster: ...").
std::string WithoutClock(const std::string& line) {
  const size_t first = line.find(' ');
  const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  return second == std::string::npos ? line : line.substr(second + 1);
}

// Player select's New (218, 288), player creation's name box (222, 70), emptied and given the
// name, and its Save (577, 405); back on player select, the first saved player (200, 92) taken
// into the game.
std::string MakePlayerAndTakeOne(const std::string& name) {
  std::string script = "click 218 288\nsettle 3000\nclick 222 70\nkey End\n";
  for (int i = 0; i < 24; ++i) script += "key BackSpace\n";
  return script + "text " + name + "\nkey Return\nsettle 3000\nclick 577 405\nsettle 3000\nclick 200 92\nwait 1000\n";
}

// The chat in the first game: C at the first address opens the panel on the play screen, and the
// line typed there reaches the other machine, whose closed panel is told of it by its icon.
// Expected (from the chat's rules, not from a run): the host shows its panel at its place on the
// play screen (270, 50: the screen differs there from the address before C by the panel's
// picture); the joiner hears the line whole, in the colour of another machine's line (75), after
// the room's hello (its own, 25), and the host its own copy in 25; the joiner's chat icon
// (CHATICON.TGA at 400, 450) shows while its panel is closed, and C there opens the panel (at
// 270, 50) and takes the icon away; on the host, C closes the panel and the in-game menu's Chat
// opens it again; both then play their tee shots alike.
// (Before the chat window kept its own hidden style, player select hidden and shown with its
// children around player creation left the chat window shown over a closed panel: C only ever
// closed, no panel opened and the line typed after it was lost.)
TEST(NetChat, TwoProgramsChatInTheirFirstGameAfterMakingTheirPlayers) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  const std::string kLine = "Chip close, chaps: catch";
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  shots::AddMeetingCues(run);
  run.AddCue({false, 0, "play: turn here hole 1 ", 1, run.ProgramFile(0, "hostturn")});
  run.AddCue({false, 1, "play: turn there hole 1 ", 1, run.ProgramFile(0, "hostturnseen")});
  run.AddCue({false, 1, "play: turn there hole 1 ", 1, run.ProgramFile(1, "watching")});
  run.AddCue({false, 0, " 4000 96 1\n", 1, run.ProgramFile(0, "hostopen")});
  run.AddCue({false, 0, " 4000 40 0\n", 1, run.ProgramFile(0, "hostclosed")});
  run.AddCue({false, 0, " 4000 96 1\n", 2, run.ProgramFile(0, "hostmenuopen")});
  run.AddCue({false, 0, " 4000 40 0\n", 2, run.ProgramFile(0, "hostmenuclosed")});
  run.AddCue({false, 1, "NETCHAT ", 2, run.ProgramFile(0, "heard")});  // the room's hello, then the line
  run.AddCue({false, 1, "NETCHAT ", 2, run.ProgramFile(1, "heard")});
  run.AddCue({false, 1, " 4033 8 1\n", 1, run.ProgramFile(1, "sign")});
  run.AddCue({false, 1, " 4000 96 1\n", 1, run.ProgramFile(1, "joineropen")});
  run.AddCue({false, 1, " 4000 40 0\n", 1, run.ProgramFile(1, "joinerclosed")});
  run.AddCue({false, 1, " 4000 40 0\n", 1, run.ProgramFile(0, "joinerclosed")});
  run.AddCue({false, 0, "play: result ", 1, run.ProgramFile(0, "hostresult")});
  run.AddCue({false, 1, "play: turn here hole 1 ", 1, run.ProgramFile(1, "joinerturn")});
  run.AddCueAfter("play: turn here hole 1 ", {false, 1, "play: result ", 1, run.ProgramFile(1, "joinerresult")});
  for (size_t to : {0u, 1u}) run.AddCue({false, 0, "play: result ", 2, run.ProgramFile(to, "hostboth")});
  for (size_t to : {0u, 1u}) run.AddCue({false, 1, "play: result ", 2, run.ProgramFile(to, "joinerboth")});

  std::string host =
      "click 140 262\nuntil shown 30000\nclick 265 408\nuntil hostlobby 30000\nwait 800\n"
      "click 518 155\nwait 400\nclick 380 180\ntext Morning round\nkey Return\nwait 300\n"
      "click 300 232\nuntil hostroom 30000\nwait 500\n"
      "until validated 60000\nwait 600\nuntil chatline 30000\nwait 400\n"
      "moveto 321 180\nwait 100\ndown right\nwait 100\nup right\nwait 300\nclick 444 462\n"
      "until hoststart 30000\nuntil hostcourse 60000\nuntil joinercourse 60000\nwait 1000\nclick 552 403\n"
      "until hostmatch 30000\nuntil joinermatch 30000\nwait 1000\nclick 552 362\n"
      "until hostselect 30000\nuntil joinerselect 30000\nwait 1000\n" +
      MakePlayerAndTakeOne("Hamish") + "click 532 422\nuntil hostoptions 30000\nuntil joineroptions 30000\nwait 1000\nclick 563 418\n";
  std::string joiner = "click 140 262\nuntil shown 30000\nuntil hostroom 60000\nclick 265 408\nuntil prompt 30000\n"
                       "click 388 172\nkey End\n";
  for (int i = 0; i < 20; ++i) joiner += "key BackSpace\n";
  joiner += "text " + run.program(0).address() +
            "\nkey Return\nclick 294 231\nuntil listed 30000\nwait 800\nclick 323 195\nwait 200\n"
            "until joinerroom 30000\nwait 800\nclick 300 395\ntext Hello host\n"
            "key Return\nuntil ownline 30000\nwait 400\n"
            "until joinerstart 30000\nuntil joinercourse 60000\nuntil joinerselect 60000\nwait 1000\n" +
            MakePlayerAndTakeOne("Isobel") +
            "until hostoptions 60000\nclick 532 422\nuntil joineroptions 30000\nuntil hostoptions 30000\nwait 1000\n"
            "click 563 418\n";

  // The host at its first address: C, the line, Return; its tee shot once the joiner has looked.
  host += "until hostturn 180000\nuntil hostturnseen 180000\nsettle 3000\nmoveto 600 250\nsettle 3000\n"
          "shot hostaddress.bmp\nkey c\nuntil hostopen 30000\nsettle 3000\nshot hostopen.bmp\ntext " + kLine +
          "\nkey Return\nuntil heard 60000\nuntil joinerclosed 120000\nsettle 3000\n"
          // C closes the panel (Return gave the keys back to the screen); the in-game menu's Chat
          // (the Options button, then its row at 79, 316 on a tee: quit, options, plan view,
          // photographs, preview, chat, 23 pixels apart from 431 up) opens it again; Esc closes it.
          "key c\nuntil hostclosed 30000\nsettle 3000\nclick 40 462\nsettle 3000\nshot hostmenu.bmp\nclick 79 316\n"
          "until hostmenuopen 30000\nsettle 3000\nshot hostmenuopen.bmp\nkey Escape\nuntil hostmenuclosed 30000\nsettle 3000\n"
          "plan\nuntil hostresult 120000\n"
          "settle 3000\nclick 272 332\nuntil joinerboth 180000\nsettle 3000\nquit\n";
  // The joiner watching: the line and its sign, C, Esc; then its own tee shot.
  joiner += "until watching 180000\nsettle 3000\nmoveto 600 250\nsettle 3000\nshot joineraddress.bmp\n"
            "until heard 60000\nuntil sign 30000\nsettle 3000\nshot joinersign.bmp\nkey c\nuntil joineropen 30000\n"
            "settle 3000\nshot joineropen.bmp\nkey Escape\nuntil joinerclosed 30000\nsettle 3000\n"
            "until joinerturn 180000\nsettle 3000\nplan\nuntil joinerresult 120000\nsettle 3000\nclick 272 332\n"
            "until hostboth 180000\nsettle 3000\nquit\n";
  run.program(0).script = host;
  run.program(1).script = joiner;
  PrepareHostAndJoiner(run);
  // Player creation names the golfers of golfers.ini.
  for (size_t i : {0u, 1u}) {
    std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", run.program(i).run->start / "golfers.ini");
  }
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(120));
  run.Run(std::chrono::seconds(480));
  const DumpOnFailure dump{run};
  EXPECT_EQ(run.cutShort(), "");
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;

  // Each machine made a player, as the road meant: the chat followed it to player select twice,
  // from match set-up and back from player creation.
  for (const std::string* out : {&ho, &jo}) {
    size_t select = 0;
    for (const std::string& line : Lines(*out, "NETSCREEN ")) select += line.size() > 4 && line.substr(line.size() - 4) == " 500";
    EXPECT_EQ(select, 2u) << *out;
  }

  // The line, whole, on both: after the room's hello, in the colour of another machine's line on
  // the joiner and of its own on the host.
  const std::vector<std::string> heard = Lines(jo, "NETCHAT "), own = Lines(ho, "NETCHAT ");
  ASSERT_EQ(heard.size(), 2u) << jo;
  EXPECT_EQ(WithoutClock(heard[0]), "25 Joiner: Hello host");
  EXPECT_EQ(WithoutClock(heard[1]), "75 Hoster: " + kLine);
  ASSERT_EQ(own.size(), 2u) << ho;
  EXPECT_EQ(WithoutClock(own[1]), "25 Hoster: " + kLine);

  // The host's panel at its place on the play screen (270, 50; CHAT.TGA some 250 x 120 there).
  const shots::Screenshot hostAddress = run.program(0).run->Shot("hostaddress.bmp");
  const shots::Screenshot hostOpen = run.program(0).run->Shot("hostopen.bmp");
  ASSERT_TRUE(hostAddress.Valid() && hostOpen.Valid());
  EXPECT_GT(shots::Differ(hostAddress, hostOpen, 270, 50, 520, 170), 5000);
  // The menu's Chat opens the same panel there.
  const shots::Screenshot hostMenuOpen = run.program(0).run->Shot("hostmenuopen.bmp");
  ASSERT_TRUE(hostMenuOpen.Valid());
  EXPECT_GT(shots::Differ(hostAddress, hostMenuOpen, 270, 50, 520, 170), 5000);
  // The joiner's sign: the icon at 400, 450 (24 x 20) shows with the line, the sky of the
  // panel's place as it was (the panel closed; the rows above the waving flag at 300, 160); C
  // opens the panel and the icon goes.
  const shots::Screenshot joinerAddress = run.program(1).run->Shot("joineraddress.bmp");
  const shots::Screenshot joinerSign = run.program(1).run->Shot("joinersign.bmp");
  const shots::Screenshot joinerOpen = run.program(1).run->Shot("joineropen.bmp");
  ASSERT_TRUE(joinerAddress.Valid() && joinerSign.Valid() && joinerOpen.Valid());
  EXPECT_GT(shots::Differ(joinerAddress, joinerSign, 400, 450, 424, 470), 50);
  EXPECT_EQ(shots::Differ(joinerAddress, joinerSign, 270, 50, 520, 140), 0);
  EXPECT_GT(shots::Differ(joinerSign, joinerOpen, 270, 50, 520, 170), 5000);
  EXPECT_EQ(shots::Differ(joinerAddress, joinerOpen, 400, 450, 424, 470), 0);

  // Both tee shots played alike on both machines after the chat.
  const std::vector<std::string> hostResults = Lines(ho, "play: result hole 1 "), joinerResults = Lines(jo, "play: result hole 1 ");
  ASSERT_GE(hostResults.size(), 2u);
  ASSERT_GE(joinerResults.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(WithoutOffer(hostResults[i]), WithoutOffer(joinerResults[i])) << i;
}

}  // namespace
