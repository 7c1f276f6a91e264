// Two programs through the network game's room, from the main menu's Network entry: the host
// creates a game in the creation panel and enters its room as creator; the joiner types the
// host's address, clicks the game box in its lobby and enters the room; the joiner's line loses
// its not-connected mark at the host when its validation (19) arrives; a line typed in the
// joiner's room reaches both rooms, the sender's name in 75 at the host (another machine's line)
// and in 25 at the joiner (its own). The host then chooses every connected member (a right click
// on the choose control) and starts: both rooms hear the start (7), and both machines go in step
// through course select, match set-up and player select, the host's clicks forwarded to the
// joiner. Every step waits on a cue made from the other program's lines, not on the clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "netrun.h"
#include "screenshot.h"
#include "shotroads.h"
#include "support/process.h"

namespace {

using shots::GameRun;

void SetGlobal(const GameRun& run, const std::string& lines) {
  std::string ini = testsupport::ReadFile(run.start / "GOLFLNK.INI");
  const size_t begin = ini.find("[GLOBAL]");
  ASSERT_NE(begin, std::string::npos);
  const size_t end = ini.find("\n[", begin);
  ini.replace(begin, end == std::string::npos ? std::string::npos : end + 1 - begin, "[GLOBAL]\n" + lines);
  testsupport::WriteFile(run.start / "GOLFLNK.INI", ini);
}

size_t Count(const std::string& output, const std::string& text) {
  size_t n = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

// How many requests of `code` the screens sent ("NETREQ <ms> <code>" lines).
size_t Requests(const std::string& output, unsigned code) {
  size_t n = 0;
  for (size_t at = output.find("NETREQ "); at != std::string::npos; at = output.find("NETREQ ", at + 1)) {
    const size_t space = output.find(' ', at + 7);
    if (space != std::string::npos && output.compare(space + 1, std::to_string(code).size() + 1, std::to_string(code) + "\n") == 0) ++n;
  }
  return n;
}

// The network screens each machine showed, in order (the "NETSCREEN <ms> <wid>" lines).
std::vector<std::string> Screens(const std::string& output) {
  std::vector<std::string> out;
  for (size_t at = output.find("NETSCREEN "); at != std::string::npos; at = output.find("NETSCREEN ", at + 1)) {
    const size_t space = output.find(' ', at + 10);
    const size_t end = output.find('\n', space);
    const std::string wid = output.substr(space + 1, end - space - 1);
    if (out.empty() || out.back() != wid) out.push_back(wid);
  }
  return out;
}

TEST(GameRoom, TwoProgramsMeetInTheHostsRoomChatStartAndGoOnInStep) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::NetRun run;
  // The room's controls: the choose control 3614 at 286,161 (70x38), the start button at 280,202.
  const std::string host =
      "click 140 262\nuntil shown 30000\nclick 265 408\nuntil hostlobby 30000\nwait 800\n"
      "click 518 155\nwait 400\nclick 380 180\ntext Sunday\nkey Return\nwait 300\nshot create.bmp\n"
      "click 300 232\nuntil hostroom 30000\nwait 500\nshot hostroom.bmp\n"
      "until validated 60000\nwait 600\nshot hostroom2.bmp\nuntil chatline 30000\nwait 400\nshot hostchat.bmp\n"
      "moveto 321 180\nwait 100\ndown right\nwait 100\nup right\nwait 300\nshot choose.bmp\nclick 338 217\n"
      "until hoststart 30000\nwait 300\nshot hoststart.bmp\n"
      "until hostcourse 60000\nuntil joinercourse 60000\nwait 1000\nshot hostcourse.bmp\nclick 552 403\n"
      "until hostmatch 30000\nuntil joinermatch 30000\nwait 1000\nclick 552 362\n"
      "until hostselect 30000\nuntil joinerselect 30000\nwait 1000\nshot hostselect.bmp\nquit\n";
  run.AddProgram(1, host);
  std::string joiner =
      "click 140 262\nuntil shown 30000\nuntil hostroom 60000\nclick 265 408\nuntil prompt 30000\n"
      "click 388 172\nkey End\n";
  for (int i = 0; i < 20; ++i) joiner += "key BackSpace\n";
  joiner += "text " + run.program(0).address() +
            "\nkey Return\nclick 294 231\nuntil listed 30000\nwait 800\nshot lobby.bmp\nclick 323 195\nwait 200\n"
            "shot joining.bmp\nuntil joinerroom 30000\nwait 800\nshot joinerroom.bmp\nclick 300 395\ntext Hello host\n"
            "key Return\nuntil ownline 30000\nwait 400\nshot joinerchat.bmp\n"
            "until joinerstart 30000\nwait 300\nshot joinerstart.bmp\nuntil joinercourse 60000\nwait 1000\n"
            "shot joinercourse.bmp\nuntil joinerselect 60000\nwait 1000\nshot joinerselect.bmp\n"
            "until hostdone 30000\nquit\n";
  run.AddProgram(2, joiner);
  for (size_t i : {0u, 1u}) {
    run.program(i).env["TEEMARK_NET_TRACE"] = run.program(i).run->start / "trace.txt";
    roads::Prepare(*run.program(i).run, roads::SetUp{});
  }
  SetGlobal(*run.program(0).run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=YES\nAnnounceOnWeb=NO\nConnectedID=Hoster\n");
  SetGlobal(*run.program(1).run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Joiner\n");
  for (size_t i : {0u, 1u}) run.AddCue({false, i, " 1100\n", 1, run.ProgramFile(i, "shown")});
  run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(0, "hostlobby")});
  for (size_t i : {0u, 1u}) run.AddCue({false, 0, " 3600\n", 1, run.ProgramFile(i, "hostroom")});
  run.AddCue({false, 1, " 4650\n", 1, run.ProgramFile(1, "prompt")});
  run.AddCue({false, 1, " 1107 2 ", 1, run.ProgramFile(1, "listed")});
  run.AddCue({false, 1, " 3600\n", 1, run.ProgramFile(1, "joinerroom")});
  run.AddCue({false, 0, " 3600 19 ", 1, run.ProgramFile(0, "validated")});
  run.AddCue({false, 0, " 4004 8 75\n", 1, run.ProgramFile(0, "chatline")});
  run.AddCue({false, 1, " 4004 8 25\n", 1, run.ProgramFile(1, "ownline")});
  // The screens of the game: each machine's cue is made in both start folders.
  for (size_t i : {0u, 1u}) {
    const std::string who = i == 0 ? "host" : "joiner";
    for (size_t to : {0u, 1u}) {
      run.AddCue({false, i, " 3600 7 ", 1, run.ProgramFile(to, who + "start")});
      run.AddCue({false, i, " 1000\n", 1, run.ProgramFile(to, who + "course")});
      run.AddCue({false, i, " 800\n", 1, run.ProgramFile(to, who + "match")});
      run.AddCue({false, i, " 500\n", 1, run.ProgramFile(to, who + "select")});
    }
  }
  run.AddCue({false, 0, " 500\n", 1, run.ProgramFile(1, "hostdone")});
  run.Run(std::chrono::seconds(150));
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << run.program(i).output;
  // Lobby, room: the host by its create (15), the joiner by its join (14); no way back to the
  // connection screen in between (a session closed, 29, would show it).
  const std::vector<std::string> hostScreens{"1100", "1107", "3600", "1000", "800", "500"};
  const std::vector<std::string> joinerScreens{"1100", "4650", "100", "1107", "3600", "1000", "800", "500"};
  EXPECT_EQ(Screens(ho), hostScreens) << ho;
  EXPECT_EQ(Screens(jo), joinerScreens) << jo;
  EXPECT_EQ(Requests(ho, 15), 1u);
  EXPECT_EQ(Requests(jo, 14), 1u);
  EXPECT_EQ(Requests(ho, 12), 1u);
  EXPECT_EQ(Count(ho, " 3600 29 ") + Count(jo, " 3600 29 "), 0u);
  // The validation of the joiner at the host; the line in both colours.
  EXPECT_EQ(Count(ho, " 3600 19 "), 1u);
  EXPECT_EQ(Count(ho, " 4004 8 75\n"), 1u);
  EXPECT_EQ(Count(jo, " 4004 8 25\n"), 1u);
  EXPECT_EQ(Count(ho, " 4004 8 25\n") + Count(jo, " 4004 8 75\n"), 0u);
  // One start request (12), heard by both rooms (7).
  EXPECT_EQ(Count(ho, " 3600 7 "), 1u);
  EXPECT_EQ(Count(jo, " 3600 7 "), 1u);
  // The start panel shows on both (the host's with its names): it covers the room's middle.
  for (size_t i : {0u, 1u}) {
    const GameRun& r = *run.program(i).run;
    const shots::Screenshot room = r.Shot(i == 0 ? "hostchat.bmp" : "joinerchat.bmp");
    const shots::Screenshot start = r.Shot(i == 0 ? "hoststart.bmp" : "joinerstart.bmp");
    ASSERT_TRUE(room.Valid() && start.Valid()) << i;
    EXPECT_GT(shots::Differ(room, start, 220, 122, 420, 242), 2000) << i;
  }
  if (::testing::Test::HasFailure()) {
    for (size_t i : {0u, 1u}) {
      std::printf("---- program %zu\n%s\n---- its trace\n%s\n", i, run.program(i).output.c_str(),
                  testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
    }
  }
}

}  // namespace
