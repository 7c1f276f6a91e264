// Two programs through the network game's room into a shared shot, from the main menu's Network
// entry: the host creates a game in the creation panel and enters its room as creator; the
// joiner types the host's address, clicks the game box in its lobby and enters the room; the
// joiner's line loses its not-connected mark at the host when its validation (19) arrives; a
// line typed in the joiner's room reaches both rooms, the sender's name in 75 at the host
// (another machine's line) and in 25 at the joiner (its own). The host then chooses every
// connected member (a right click on the choose control) and starts: both rooms hear the start
// (7) and show the start panel, and both machines go in step through course select and match
// set-up (the host's clicks forwarded to the joiner; only the host's course select offers the
// course's Install or Remove); at player select each machine chooses its
// own player (the game server hands control to every machine there; the host goes on first, so
// its player, seated first by the game server, tees first) and both start from play options; on the play screen the host plays the planner's shot, the joiner replays it, and both
// print the same result and show the same photograph. Every step waits on a cue made from the
// programs' lines, not on the clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

// The "play: result" lines up to the after-shot panel's offer (which differs by design: the
// joiner's buttons are not its own to press).
std::vector<std::string> ResultLines(const std::string& output) {
  std::vector<std::string> out;
  for (size_t at = output.find("play: result"); at != std::string::npos; at = output.find("play: result", at + 1)) {
    const size_t end = output.find(" offered", at);
    out.push_back(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return out;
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

TEST(GameRoom, TwoProgramsMeetInTheHostsRoomChatStartAndShareAShot) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::NetRun run;
  // The room's controls: the choose control 3614 at 286,161 (70x38), the start button at 384,446 (120x32).
  const std::string host =
      "click 140 262\nuntil shown 30000\nclick 265 408\nuntil hostlobby 30000\nwait 800\n"
      "click 518 155\nwait 400\nclick 380 180\ntext Sunday\nkey Return\nwait 300\nshot create.bmp\n"
      "click 300 232\nuntil hostroom 30000\nwait 500\nshot hostroom.bmp\n"
      "until validated 60000\nwait 600\nshot hostroom2.bmp\nuntil chatline 30000\nwait 400\nshot hostchat.bmp\n"
      "moveto 321 180\nwait 100\ndown right\nwait 100\nup right\nwait 300\nshot choose.bmp\nclick 444 462\n"
      "until hoststart 30000\nwait 300\nshot hoststart.bmp\n"
      "until hostcourse 60000\nuntil joinercourse 60000\nwait 1000\nshot hostcourse.bmp\nclick 552 403\n"
      "until hostmatch 30000\nuntil joinermatch 30000\nwait 1000\nclick 552 362\n"
      "until hostselect 30000\nuntil joinerselect 30000\nwait 1000\nshot hostselect.bmp\nclick 200 92\nwait 1000\nshot host4.bmp\nclick 532 422\n"
      "until hostoptions 30000\nuntil joineroptions 30000\nwait 1000\nshot host5.bmp\nclick 563 418\n"
      "until hostready 60000\nwait 1000\nshot host6.bmp\nplan\nuntil hostresult 60000\nuntil joinerresult 60000\nwait 1000\nshot hostrest.bmp\nquit\n";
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
            "shot joinercourse.bmp\nuntil joinermatch 60000\nwait 1000\nshot joinermatch.bmp\nuntil joinerselect 60000\nwait 1000\nshot joinerselect.bmp\n"
            "click 200 92\nwait 1000\nshot joiner4.bmp\nuntil hostoptions 30000\nclick 532 422\nuntil joineroptions 30000\nwait 1000\nshot joiner5.bmp\n"
            "click 563 418\nuntil joinerready 60000\nwait 1000\nshot joiner6.bmp\nuntil joinerresult 60000\nuntil hostresult 60000\nwait 1000\nshot joinerrest.bmp\nquit\n";
  run.AddProgram(2, joiner);
  for (size_t i : {0u, 1u}) {
    run.program(i).env["TEEMARK_NET_TRACE"] = run.program(i).run->start / "trace.txt";
    roads::Prepare(*run.program(i).run, roads::SetUp{});
  }
  SetGlobal(*run.program(0).run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=YES\nAnnounceOnWeb=NO\nConnectedID=Hoster\n");
  SetGlobal(*run.program(1).run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Joiner\n");
  shots::AddMeetingCues(run);
  // The screens of the game: each machine's cue is made in both start folders.
  for (size_t i : {0u, 1u}) {
    const std::string who = i == 0 ? "host" : "joiner";
    for (size_t to : {0u, 1u}) {
      run.AddCue({false, i, "play: ready", 1, run.ProgramFile(to, who + "ready")});
      run.AddCue({false, i, "play: result", 1, run.ProgramFile(to, who + "result")});
    }
  }
  run.Run(std::chrono::seconds(200));
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  roads::Keep(*run.program(0).run, "room-",
              {"create.bmp", "hostroom.bmp", "hostroom2.bmp", "hostchat.bmp", "choose.bmp", "hoststart.bmp", "hostcourse.bmp",
               "hostselect.bmp", "host4.bmp", "host5.bmp", "host6.bmp", "hostrest.bmp"});
  roads::Keep(*run.program(1).run, "room-",
              {"lobby.bmp", "joining.bmp", "joinerroom.bmp", "joinerchat.bmp", "joinerstart.bmp", "joinercourse.bmp",
               "joinermatch.bmp", "joinerselect.bmp", "joiner4.bmp", "joiner5.bmp", "joiner6.bmp", "joinerrest.bmp"});
  if (const char* keep = std::getenv("TEEMARK_KEEP_SHOTS"); keep != nullptr) {
    testsupport::WriteFile(std::string(keep) + "/room-host.txt", ho);
    testsupport::WriteFile(std::string(keep) + "/room-joiner.txt", jo);
  }
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << run.program(i).output;
  // Lobby, room: the host by its create (15), the joiner by its join (14); no way back to the
  // connection screen in between (a session closed, 29, would show it).
  // The game's screens after the room: course select, match set-up, player select, play options
  // and the play screen (the connection screen follows once the other machine has quit).
  const std::vector<std::string> hostScreens{"1100", "1107", "3600", "1000", "800", "500", "900", "200"};
  const std::vector<std::string> joinerScreens{"1100", "4650", "100", "1107", "3600", "1000", "800", "500", "900", "200"};
  std::vector<std::string> hs = Screens(ho), js = Screens(jo);
  if (hs.size() > hostScreens.size()) hs.resize(hostScreens.size());
  if (js.size() > joinerScreens.size()) js.resize(joinerScreens.size());
  EXPECT_EQ(hs, hostScreens) << ho;
  EXPECT_EQ(js, joinerScreens) << jo;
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
  // The course's Install or Remove button (105,310) goes with Back and Next: the host's course
  // select shows it, the joiner's, which follows the host's choice, does not.
  const shots::Screenshot hostCourse = run.program(0).run->Shot("hostcourse.bmp");
  const shots::Screenshot joinerCourse = run.program(1).run->Shot("joinercourse.bmp");
  ASSERT_TRUE(hostCourse.Valid() && joinerCourse.Valid());
  EXPECT_GT(shots::Differ(hostCourse, joinerCourse, 105, 310, 185, 332), 500);
  // The shared shot: struck by the host's planned shot, replayed at the joiner; both rest in the
  // same place (hole, strokes, lie, distance to the pin alike), with the same photograph on
  // both screens beside the result panel and in the hole's plan with the shot's trace.
  const std::vector<std::string> hostResults = ResultLines(ho), joinerResults = ResultLines(jo);
  ASSERT_EQ(hostResults.size(), 1u) << ho;
  ASSERT_EQ(joinerResults.size(), 1u) << jo;
  EXPECT_EQ(hostResults[0], joinerResults[0]);
  EXPECT_NE(hostResults[0].find("strokes 1 "), std::string::npos) << hostResults[0];
  const shots::Screenshot hostRest = run.program(0).run->Shot("hostrest.bmp");
  const shots::Screenshot joinerRest = run.program(1).run->Shot("joinerrest.bmp");
  ASSERT_TRUE(hostRest.Valid() && joinerRest.Valid());
  EXPECT_EQ(shots::Differ(hostRest, joinerRest, 0, 60, 200, 440), 0);    // the plan and the photograph's left
  EXPECT_EQ(shots::Differ(hostRest, joinerRest, 440, 60, 640, 440), 0);  // its right
  if (::testing::Test::HasFailure()) {
    for (size_t i : {0u, 1u}) {
      std::printf("---- program %zu\n%s\n---- its trace\n%s\n", i, run.program(i).output.c_str(),
                  testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
    }
  }
}

// The room's refusals and its creator's question on the room test screen (the creator Hamish and
// Isobel chosen and connected, Jock not connected yet; a game of two): in the choose mode Isobel
// is set aside, so start finds one player ready (a refusal); Jock cannot be chosen (a refusal);
// the creator's leave asks first. Each text is broken into the small frame's rows, so nothing of
// it stands outside the frame (180,150 to 460,260): beside the frame, on its rows, the screen is
// the room's own; and no start request goes out.
TEST(GameRoom, TheRoomsRefusalsAndQuestionStandInsideTheirFrame) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  run.Run("moveto 630 5\nwait 1500\nclick 321 180\nwait 200\nclick 450 99\nmoveto 630 5\nwait 500\nshot room.bmp\n"
          "click 444 462\nmoveto 630 5\nwait 500\nshot one.bmp\nkey Escape\nwait 300\n"
          "click 450 118\nmoveto 630 5\nwait 500\nshot notconnected.bmp\nkey Escape\nwait 300\n"
          "click 560 467\nmoveto 630 5\nwait 500\nshot leave.bmp\nkey Escape\nwait 300\n"
          "moveto 630 5\nwait 300\nshot after.bmp\nquit\n",
          shots::TestScreenEnv("gameroom"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Requests(run.output, 12), 0u) << run.output;
  const shots::Screenshot room = run.Shot("room.bmp");
  ASSERT_TRUE(room.Valid());
  for (const char* name : {"one.bmp", "notconnected.bmp", "leave.bmp"}) {
    const shots::Screenshot asked = run.Shot(name);
    ASSERT_TRUE(asked.Valid()) << name;
    EXPECT_GT(shots::Differ(room, asked, 180, 150, 460, 260), 5000) << name;  // the frame is up
    EXPECT_EQ(shots::Differ(room, asked, 120, 170, 180, 205), 0) << name;
    EXPECT_EQ(shots::Differ(room, asked, 460, 170, 520, 205), 0) << name;
  }
  // Each refusal differs from the next: three texts, not one box shown three times.
  EXPECT_GT(shots::Differ(run.Shot("one.bmp"), run.Shot("notconnected.bmp"), 180, 170, 460, 215), 100);
  EXPECT_GT(shots::Differ(run.Shot("notconnected.bmp"), run.Shot("leave.bmp"), 180, 170, 460, 215), 100);
  // Esc took each away and gave the room back.
  EXPECT_EQ(shots::Differ(room, run.Shot("after.bmp"), 120, 140, 520, 270), 0);
}

// The chat over the play screen of a network game (the chat test screen: the panel built, a line
// from another machine arriving 1500 ms in while the panel is closed): the icon shows at 400,450;
// "c" opens the panel (in the sky, clear of the player's controls) and hides the icon; Esc closes
// it (a "c" would now go into its line), and the icon stays away until another line comes.
TEST(GameRoom, TheChatPanelOverThePlayScreenTogglesAndItsIconTellsOfANewLine) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  GameRun run;
  shots::LinkCourseData(run);
  // C opens the panel with its line ready (the pointer held inside its entry while the line is
  // typed, as in every edit box); Esc, the line empty, closes it and frees the pointer, which is
  // put back where it was.
  run.Run("moveto 630 5\nwait 2500\nshot icon.bmp\nkey c\nwait 600\nshot open.bmp\nkey Escape\nmoveto 630 5\nwait 600\n"
          "shot closed.bmp\nquit\n",
          shots::TestScreenEnv("chatplay"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot icon = run.Shot("icon.bmp");
  const shots::Screenshot open = run.Shot("open.bmp");
  const shots::Screenshot closed = run.Shot("closed.bmp");
  ASSERT_TRUE(icon.Valid() && open.Valid() && closed.Valid());
  EXPECT_NE(run.output.find(" 4004 8 75\n"), std::string::npos) << run.output;
  // Open: the panel stands at 270,50 in the sky and the icon (CHATICON.TGA at 400,450) is gone;
  // the swing button and the lie box at the bottom are as they were.
  EXPECT_GT(shots::Differ(icon, open, 270, 50, 520, 170), 5000);
  EXPECT_GT(shots::Differ(icon, open, 400, 450, 424, 470), 50);
  EXPECT_EQ(shots::Differ(icon, open, 0, 430, 390, 480), 0);
  // Closed again: the sky as before, and the icon stays away until another line comes.
  EXPECT_EQ(shots::Differ(icon, closed, 270, 50, 520, 170), 0);
  EXPECT_EQ(shots::Differ(open, closed, 400, 450, 424, 470), 0);
}

}  // namespace
