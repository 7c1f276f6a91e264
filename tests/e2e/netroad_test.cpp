// Two programs play a whole network hole, from the main menu's Network entry: the host creates
// "Morning round" in its lobby, the joiner types the host's address, joins from its lobby and
// says hello in the room, the host starts; both go through the game's screens to hole 1's tee.
// Then every turn is played on its own machine (a machine's script verbs wait for its own
// player's address): every shot planned, each after-shot panel's OK clicked by the machine whose
// turn it was, until the hole is over and its card shows on both. On the card the machine that
// controls the screens answers the save-round question and presses Next, and both go on to
// hole 2's tee together. Every step waits on a cue made from the programs' lines, never on the
// clock. The road asserts the turns, the results, the cards and the next tee, never where a ball
// rests.
//
// The whole hole to the next tee runs in every test run (20-60 s in the sanitised build); the
// leaving joiner's three cases take minutes and run only when TEEMARK_NET_ROAD=1. tools/netroad.sh
// sets it and runs the roads many times in a row.
// TEEMARK_NET_ROAD_SHOTS=DIR keeps its screenshots there for a person to look at.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "netpair.h"
#include "netrun.h"
#include "screenshot.h"
#include "core/textids.h"
#include "shotroads.h"
#include "support/loopback.h"
#include "support/process.h"

namespace {

using netpair::Lines;
using netpair::OwnTurns;
using netpair::PrepareHostAndJoiner;
using netpair::SetGlobal;
using netpair::WithoutOffer;

using shots::GameRun;
using shots::NetRun;

// The host's and the joiner's scripts from the main menu to hole 1's tee, and the cues they
// wait on. The coordinates are those of the connection screen, the lobby, the creation panel,
// the room and the game's screens (as in gameroom_test.cpp).
constexpr size_t kMostTurns = 8;

struct ToTheTee {
  std::string host, joiner;
};

// Each machine takes its first saved player into the game (a network game takes one player a
// machine). With `hostFirst` the joiner presses player select's Next only once the host has gone on from
// it, so that the host's player is seated first and tees first.
// The host's and the joiner's scripts of a meeting. `again` (a cue-file suffix) makes it a second
// meeting: the host starts from its lobby, where it already is, and its cues count only what it
// prints after `after`; the joiner is then program `joiner`, a newcomer whose script starts at the
// main menu. The cues are those of AddMeetingCues, under file names with the suffix.
struct Meeting {
  size_t joiner = 1;
  std::string again;  // "" for the first meeting
  std::string after;  // the host's line that the second meeting's cues count from
};

void AddMeetingCuesAgain(NetRun& run, const Meeting& m) {
  const size_t h = 0, j = m.joiner;
  const auto host = [&](const std::string& text, size_t to, const std::string& name) {
    run.AddCueAfter(m.after, {false, h, text, 1, run.ProgramFile(to, name + m.again)});
  };
  const auto joiner = [&](const std::string& text, size_t to, const std::string& name) {
    run.AddCue({false, j, text, 1, run.ProgramFile(to, name + m.again)});
  };
  joiner(" 1100\n", j, "shown");
  for (size_t to : {h, j}) host(" 3600\n", to, "hostroom");
  joiner(" 4650\n", j, "prompt");
  joiner(" 1107 2 ", j, "listed");
  joiner(" 3600\n", j, "joinerroom");
  host(" 3600 19 ", h, "validated");
  host(" 4004 8 75\n", h, "chatline");
  joiner(" 4004 8 25\n", j, "ownline");
  for (size_t to : {h, j}) {
    for (const auto& [text, name] : std::vector<std::pair<std::string, std::string>>{
             {" 3600 7 ", "start"}, {" 1000\n", "course"}, {" 800\n", "match"}, {" 500\n", "select"}, {" 900\n", "options"}}) {
      host(text, to, "host" + name);
      joiner(text, to, "joiner" + name);
    }
  }
}

ToTheTee LobbyToTee(NetRun& run, const std::string& hostAddress, bool hostFirst = false, const Meeting& m = {}) {
  ToTheTee t;
  const std::string& a = m.again;
  const auto until = [&](const std::string& name, int ms) { return "until " + name + a + " " + std::to_string(ms) + "\n"; };
  t.host = (a.empty() ? "click 140 262\nuntil shown 30000\nclick 265 408\nuntil hostlobby 30000\n" : "") +
           std::string("wait 800\n"
                       "click 518 155\nwait 400\nclick 380 180\ntext Morning round\nkey Return\nwait 300\n"
                       "click 300 232\n") +
           until("hostroom", 30000) + "wait 500\n" + until("validated", 60000) + "wait 600\n" + until("chatline", 30000) +
           "wait 400\n"
           "moveto 321 180\nwait 100\ndown right\nwait 100\nup right\nwait 300\nclick 444 462\n" +
           until("hoststart", 30000) + until("hostcourse", 60000) + until("joinercourse", 60000) +
           "wait 1000\nclick 552 403\n" + until("hostmatch", 30000) + until("joinermatch", 30000) +
           "wait 1000\nclick 552 362\n" + until("hostselect", 30000) + until("joinerselect", 30000) +
           "wait 1000\nclick 200 92\nwait 1000\nclick 532 422\n" + until("hostoptions", 30000) +
           until("joineroptions", 30000) + "wait 1000\nclick 563 418\n";
  // A newcomer connects at once: the host waits in its lobby until it sees him there.
  t.joiner = "click 140 262\n" + until("shown", 30000) + (a.empty() ? until("hostroom", 60000) : "") + "click 265 408\n" +
             until("prompt", 30000) + "click 388 172\nkey End\n";
  for (int i = 0; i < 20; ++i) t.joiner += "key BackSpace\n";
  // A newcomer, listed in the host's lobby already, joins once the host's game is made (the box
  // listed before it is the host's lobby under its last game's name).
  t.joiner += "text " + hostAddress + "\nkey Return\nclick 294 231\n" + (a.empty() ? "" : until("hostroom", 120000)) +
              until("listed", 30000) +
              "wait 800\nclick 323 195\nwait 200\n" + until("joinerroom", 30000) +
              "wait 800\nclick 300 395\ntext Hello host\nkey Return\n" + until("ownline", 30000) + "wait 400\n" +
              until("joinerstart", 30000) + until("joinercourse", 60000) + until("joinerselect", 60000) +
              "wait 1000\nclick 200 92\nwait 1000\n" + (hostFirst ? until("hostoptions", 60000) : "") +
              "click 532 422\n" + until("joineroptions", 30000) + until("hostoptions", 30000) +
              "wait 1000\nclick 563 418\n";
  if (a.empty()) {
    shots::AddMeetingCues(run);
  } else {
    AddMeetingCuesAgain(run, m);
  }
  return t;
}

void PlayHoleOneAndGoOnToTheNextTee() {
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = LobbyToTee(run, run.program(0).address());
  std::string host = tee.host, joiner = tee.joiner;
  host += OwnTurns(run, 0, kMostTurns);
  joiner += OwnTurns(run, 1, kMostTurns);
  // The card of hole 1 on both, then both quit, the joiner first.
  for (size_t i : {0u, 1u}) {
    const std::string who = i == 0 ? "host" : "joiner";
    for (size_t to : {0u, 1u}) run.AddCue({false, i, "play: card hole 1", 1, run.ProgramFile(to, who + "card")});
  }
  run.AddCue({false, 1, "joinercard.bmp", 1, run.ProgramFile(0, "joinerdone")});
  for (size_t i : {0u, 1u}) {
    const std::string who = i == 0 ? "host" : "joiner";
    for (size_t to : {0u, 1u}) run.AddCueAfter("play: card hole 1", {false, i, "play: turn ", 1, run.ProgramFile(to, who + "tee2")});
  }
  // Each machine's script passes the turns it did not need before either machine moves on (its
  // card's screenshot says so); then the save-round question is answered No where it is asked
  // (on the machine that controls the card; elsewhere the click falls on the card) and Next is
  // pressed on both (taken only where it is enabled).
  run.AddCue({false, 0, "SHOT hostcard.bmp", 1, run.ProgramFile(1, "hostcardseen")});
  run.AddCue({false, 1, "SHOT joinercard.bmp", 1, run.ProgramFile(0, "joinercardseen")});
  const auto onTheCard = [](const std::string& who, const std::string& other) {
    return "settle 3000\nshot " + who + "card.bmp\nuntil " + other + "cardseen 60000\nclick 372 237\nsettle 2000\nshot " + who +
           "nosave.bmp\nclick 576 466\n";
  };
  host += "until hostcard 120000\nuntil joinercard 120000\n" + onTheCard("host", "joiner") + "until joinerdone 60000\n"
          "until hosttee2 60000\nuntil joinertee2 60000\nsettle 3000\nshot hosttee2.bmp\nuntil joinertee2done 60000\nquit\n";
  joiner += "until joinercard 120000\nuntil hostcard 120000\n" + onTheCard("joiner", "host") +
            "until joinertee2 60000\nuntil hosttee2 60000\nsettle 3000\nshot joinertee2.bmp\nquit\n";
  run.AddCue({false, 1, "joinertee2.bmp", 1, run.ProgramFile(0, "joinertee2done")});
  // Each address's flight as it first shows on each machine: how late the watching machine shows
  // a shot after the playing one (a figure printed, not asserted).
  for (size_t n = 1; n <= 2 * kMostTurns; ++n) {
    for (size_t i : {0u, 1u}) {
      run.AddCueAfter("play: turn ", {false, i, "CUE flight", 1, run.ProgramFile(i, "flight" + std::to_string(n))}, n);
    }
  }
  run.program(0).script = host;
  run.program(1).script = joiner;
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(420));
  EXPECT_EQ(run.cutShort(), "");
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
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
  if (const char* keep = std::getenv("TEEMARK_NET_ROAD_SHOTS"); keep != nullptr) {
    // The screenshots kept for a person to look at.
    for (size_t i : {0u, 1u}) {
      for (const auto& entry : std::filesystem::directory_iterator(run.program(i).run->start.path())) {
        if (entry.path().extension() == ".bmp") std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / entry.path().filename(), std::filesystem::copy_options::overwrite_existing);
      }
    }
  }
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;

  // Both machines hold the same players in the same order, and every address names the same
  // player on both; each turn is "here" on one machine and "there" on the other.
  const std::vector<std::string> hostTurns = Lines(ho, "play: turn "), joinerTurns = Lines(jo, "play: turn ");
  ASSERT_EQ(hostTurns.size(), joinerTurns.size());
  size_t hereAtHost = 0, hereAtJoiner = 0;
  for (size_t i = 0; i < hostTurns.size(); ++i) {
    const std::string& h = hostTurns[i];
    const std::string& j = joinerTurns[i];
    const bool hostHere = h.rfind("play: turn here ", 0) == 0, joinerHere = j.rfind("play: turn here ", 0) == 0;
    EXPECT_NE(hostHere, joinerHere) << h << " / " << j;
    EXPECT_EQ(h.substr(h.find(" hole ")), j.substr(j.find(" hole "))) << i;
    if (h.find(" hole 1 ") == std::string::npos) continue;
    hereAtHost += hostHere ? 1 : 0;
    hereAtJoiner += joinerHere ? 1 : 0;
  }
  // The replay's lag: the watcher's first flight frame after the player's, address by address.
  for (size_t n = 1; n <= hostTurns.size(); ++n) {
    const auto atHost = run.MadeAt(run.ProgramFile(0, "flight" + std::to_string(n)));
    const auto atJoiner = run.MadeAt(run.ProgramFile(1, "flight" + std::to_string(n)));
    if (!atHost || !atJoiner) continue;
    const bool hostPlayed = hostTurns[n - 1].rfind("play: turn here ", 0) == 0;
    const auto lag = hostPlayed ? *atJoiner - *atHost : *atHost - *atJoiner;
    std::printf("replay lag: address %zu played by the %s, shown by the other %.2f s later\n", n, hostPlayed ? "host" : "joiner",
                std::chrono::duration<double>(lag).count());
  }
  // Hole 2's tee on both, once, and nothing of hole 1 after it: the card's Next ran once on
  // every machine.
  ASSERT_FALSE(hostTurns.empty());
  EXPECT_NE(hostTurns.back().find(" hole 2 "), std::string::npos) << hostTurns.back();
  EXPECT_EQ(Lines(ho, "play: ready hole 2 ").size(), 1u);
  EXPECT_EQ(Lines(jo, "play: ready hole 2 ").size(), 1u);
  // One wind for the game: both machines start each hole's wind from the same seed.
  const std::vector<std::string> hostWinds = Lines(ho, "play: wind hole "), joinerWinds = Lines(jo, "play: wind hole ");
  EXPECT_EQ(hostWinds.size(), 2u);
  EXPECT_EQ(hostWinds, joinerWinds);
  // The card's Next offered on the machine that controls the card, and there alone.
  const std::vector<std::string> hostNext = Lines(ho, "play: card next "), joinerNext = Lines(jo, "play: card next ");
  ASSERT_EQ(hostNext.size(), 1u);
  ASSERT_EQ(joinerNext.size(), 1u);
  EXPECT_NE(hostNext[0], joinerNext[0]);
  // Every player of the game had his turns on his own machine: the host's players' turns are
  // "here" at the host alone, the joiner's at the joiner.
  std::map<std::string, bool> playedAtHost;
  for (const std::string& h : hostTurns) {
    if (h.find(" hole 1 ") == std::string::npos) continue;
    const std::string who = h.substr(h.find(" player "));
    const bool here = h.rfind("play: turn here ", 0) == 0;
    if (playedAtHost.count(who) != 0) {
      EXPECT_EQ(playedAtHost[who], here) << h;
    }
    playedAtHost[who] = here;
  }
  EXPECT_EQ(playedAtHost.size(), 2u);
  EXPECT_EQ(std::count_if(playedAtHost.begin(), playedAtHost.end(), [](const auto& p) { return p.second; }), 1);
  // Hole 1: at least a tee shot on each machine.
  EXPECT_GE(hereAtHost, 1u);
  EXPECT_GE(hereAtJoiner, 1u);
  // Every shot's result alike on both machines, one result for each address of hole 1.
  const std::vector<std::string> hostResults = Lines(ho, "play: result "), joinerResults = Lines(jo, "play: result ");
  ASSERT_EQ(hostResults.size(), joinerResults.size());
  EXPECT_EQ(hostResults.size(), hereAtHost + hereAtJoiner);
  ASSERT_FALSE(hostResults.empty());
  EXPECT_NE(hostResults.back().find(" lie 8d"), std::string::npos) << hostResults.back();  // the last one holed
  for (size_t i = 0; i < hostResults.size(); ++i) EXPECT_EQ(WithoutOffer(hostResults[i]), WithoutOffer(joinerResults[i])) << i;
  // One card of hole 1 on each.
  EXPECT_EQ(Lines(ho, "play: card hole 1").size(), 1u);
  EXPECT_EQ(Lines(jo, "play: card hole 1").size(), 1u);
  EXPECT_TRUE(run.program(0).run->Shot("hostcard.bmp").Valid());
  EXPECT_TRUE(run.program(1).run->Shot("joinercard.bmp").Valid());
}

TEST(NetRoad, TwoProgramsPlayAWholeHoleTurnByTurnAndGoOnToTheNextTee) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  PlayHoleOneAndGoOnToTheNextTee();
}

// A joiner that leaves in the middle of a hole: the host tees off, and the joiner's program ends
// (its player's quit) at one of the moments a machine waits for the other: while the host's
// ball flies, once the host's result panel is open (the host's OK then addresses the joiner's
// player, whose machine is gone), or at its own player's address with the host watching. The host learns that the connection broke and goes
// back to its lobby: it never hangs and never stops with an error, and quits cleanly from there.
TEST(NetRoad, TheJoinerLeavesMidHoleAndTheHostGoesBackToItsLobby) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  if (std::getenv("TEEMARK_NET_ROAD") == nullptr) GTEST_SKIP() << "a long road: TEEMARK_NET_ROAD=1 runs it";
  struct Case {
    const char* when;
    const char* hostLine;  // the host's line the joiner leaves at
  };
  for (const Case& c : {Case{"while the host's ball flies", "CUE flight"}, Case{"at the host's result panel", "CUE panel"},
                        Case{"at its own address, the host watching", "play: turn there "}}) {
    SCOPED_TRACE(c.when);
    NetRun run;
    run.AddProgram(1, "");
    run.AddProgram(2, "");
    const ToTheTee tee = LobbyToTee(run, run.program(0).address(), true);
    // The host tees off and clicks its result's OK; then it waits to be back in its lobby.
    run.AddCue({false, 0, "play: turn here hole 1 ", 1, run.ProgramFile(0, "hostturn")});
    run.AddCue({false, 0, "play: result ", 1, run.ProgramFile(0, "hostresult")});
    run.AddCueAfter("play: result ", {false, 0, " 1107\n", 1, run.ProgramFile(0, "hostlobbyagain")});
    run.AddCue({false, 0, c.hostLine, 1, run.ProgramFile(1, "leave")});
    run.program(0).script = tee.host + "until hostturn 120000\nplan\nuntil hostresult 120000\nsettle 3000\nclick 272 332\n"
                                       "until hostlobbyagain 120000\nsettle 3000\nshot hostlobbyagain.bmp\nquit\n";
    run.program(1).script = tee.joiner + "until leave 120000\nquit\n";
    PrepareHostAndJoiner(run);
    run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
    run.Run(std::chrono::seconds(180));
    EXPECT_EQ(run.cutShort(), "");
    const std::string& ho = run.program(0).output;
    for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;
    // The host played its shot, the joiner left, and the host came back to its lobby.
    EXPECT_EQ(Lines(ho, "play: result ").size(), 1u);
    EXPECT_TRUE(run.program(0).run->Shot("hostlobbyagain.bmp").Valid());
    EXPECT_EQ(ho.find("error report"), std::string::npos);
    if (::testing::Test::HasFailure()) {
      for (size_t i : {0u, 1u}) {
        std::printf("---- program %zu\n%s\n---- its trace\n%s\n---- its error report\n%s\n", i, run.program(i).output.c_str(),
                    testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str(),
                    testsupport::ReadFile(run.program(i).run->start / "error.txt").c_str());
      }
      return;
    }
  }
}

// TEEMARK_NET_ROAD_SHOTS=DIR: the screenshots of the first `count` programs kept there for a
// person to look at.
void KeepShots(NetRun& run, size_t count) {
  const char* keep = std::getenv("TEEMARK_NET_ROAD_SHOTS");
  if (keep == nullptr) return;
  for (size_t i = 0; i < count; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(run.program(i).run->start.path())) {
      if (entry.path().extension() == ".bmp") {
        std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
  }
}

// The whole output of every program and its trace, for a road that failed.
void DumpPrograms(NetRun& run, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    std::printf("---- program %zu\n%s\n---- its trace\n%s\n", i, run.program(i).output.c_str(),
                testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
  }
}

// The text id of every network message a program put in front of its player, in order.
std::vector<std::string> Messages(const std::string& output) {
  std::vector<std::string> ids;
  for (const std::string& line : Lines(output, "NETMESSAGE ")) ids.push_back(line.substr(line.rfind(' ') + 1));
  return ids;
}

// A joiner whose program is ended (SIGTERM) in the middle of hole 1, at the host's turn (the
// host's Swing offered, the joiner watching): the host is told that a player has left, its game
// is over and it is back in its lobby, which lists the host; that lobby works: a newcomer (a
// third program, waiting at its main menu until then) connects and is listed there beside the
// host, joins the host's new game and both go to the tee, where the host tees off and the
// newcomer plays its own shot.
TEST(NetRoad, TwoProgramsAJoinerEndedMidHoleIsToldToTheHostWhoseLobbyTakesANewcomer) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  run.AddProgram(3, "");
  const ToTheTee tee = LobbyToTee(run, run.program(0).address(), true);
  const Meeting again{2, "2", "SHOT hostlobbyagain.bmp"};
  const ToTheTee second = LobbyToTee(run, run.program(0).address(), true, again);
  // The joiner is ended as the host's first turn comes; the host is told, and is back in its lobby.
  run.AddCue({false, 0, "play: turn here hole 1 ", 1, run.ProgramFile(0, "hostturn")});
  run.AddSignal(0, "play: turn here hole 1 ", 1, 1, SIGTERM, "ended");
  run.AddCue({false, 0, "NETMESSAGE ", 1, run.ProgramFile(0, "told")});
  run.AddCueAfter("play: turn here hole 1 ", {false, 0, " 1107\n", 1, run.ProgramFile(0, "hostlobbyagain")});
  // The newcomer comes once the host's lobby has been seen again.
  run.AddCue({false, 0, "SHOT hostlobbyagain.bmp", 1, run.ProgramFile(2, "hostback")});
  // The second game: the host's tee shot, then the newcomer's.
  run.AddCueAfter("SHOT hostlobbyagain.bmp", {false, 0, "play: turn here hole 1 ", 1, run.ProgramFile(0, "hostturn2")});
  run.AddCueAfter("SHOT hostlobbyagain.bmp", {false, 0, "play: result ", 1, run.ProgramFile(0, "hostresult2")});
  run.AddCue({false, 2, "play: turn here hole 1 ", 1, run.ProgramFile(2, "ownturn")});
  run.AddCue({false, 2, "play: result ", 2, run.ProgramFile(2, "ownresult")});
  run.AddCueAfter("SHOT hostlobbyagain.bmp", {false, 0, "play: result ", 2, run.ProgramFile(0, "newcomerresult")});
  run.AddCueAfter("SHOT hostlobbyagain.bmp", {false, 0, "Newcomer", 1, run.ProgramFile(0, "newcomerlisted")});
  run.program(0).script = tee.host + "until told 120000\nuntil hostlobbyagain 120000\nsettle 3000\nshot hostlobbyagain.bmp\n"
                                     "key Escape\nuntil newcomerlisted 120000\nsettle 1000\nshot hostnewcomer.bmp\n" +
                          second.host +
                          "until hostturn2 120000\nplan\nuntil hostresult2 120000\nsettle 3000\nclick 272 332\n"
                          "until newcomerresult 180000\nsettle 2000\nshot hostsecond.bmp\nquit\n";
  run.program(1).script = tee.joiner + "until hostturn 180000\nwait 120000\nquit\n";
  run.program(2).script = "until hostback 400000\n" + second.joiner +
                          "until ownturn 180000\nplan\nuntil ownresult 120000\nsettle 2000\nshot newcomer.bmp\nquit\n";
  PrepareHostAndJoiner(run);
  run.program(2).env["TEEMARK_NET_TRACE"] = run.program(2).run->start / "trace.txt";
  roads::Prepare(*run.program(2).run, roads::SetUp{});
  SetGlobal(*run.program(2).run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Newcomer\n");
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(480));
  KeepShots(run, 3);
  const std::string& ho = run.program(0).output;
  const std::string& no = run.program(2).output;
  struct Dump {
    NetRun& run;
    ~Dump() {
      if (::testing::Test::HasFailure()) DumpPrograms(run, 3);
    }
  } dump{run};
  EXPECT_EQ(run.program(0).exitCode, 0);
  EXPECT_EQ(run.program(2).exitCode, 0);
  // The host was told why its game ended: a player left.
  const std::vector<std::string> told = Messages(ho);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0], std::to_string(kTxtPlayerLeft));
  if (const auto ended = run.MadeAt("ended"), heard = run.MadeAt(run.ProgramFile(0, "told")); ended && heard) {
    std::printf("the host was told %.2f s after the joiner's program was ended\n", std::chrono::duration<double>(*heard - *ended).count());
  }
  // Its first game ended at its first turn: it never swung there.
  const size_t back = ho.find("SHOT hostlobbyagain.bmp");
  ASSERT_NE(back, std::string::npos);
  EXPECT_EQ(Lines(ho.substr(0, back), "play: result ").size(), 0u);
  // The newcomer was listed in the host's lobby and played in its game: its own shot's result,
  // the same on both machines.
  // Its lobby lists the host itself, and then the newcomer beside it.
  bool hostListed = false, bothListed = false;
  for (const std::string& line : Lines(ho.substr(back), "LOBBYLIST 0 ")) {
    const std::string shown = line.substr(line.find(" shown="));
    hostListed = hostListed || shown.find("Hoster") != std::string::npos;
    bothListed = bothListed || (shown.find("Hoster") != std::string::npos && shown.find("Newcomer") != std::string::npos);
  }
  EXPECT_TRUE(hostListed);
  EXPECT_TRUE(bothListed);
  const std::vector<std::string> hostResults = Lines(ho.substr(back), "play: result "), newResults = Lines(no, "play: result ");
  ASSERT_EQ(hostResults.size(), 2u);
  ASSERT_EQ(newResults.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(WithoutOffer(hostResults[i]), WithoutOffer(newResults[i])) << i;
  EXPECT_GE(Lines(no, "play: turn here hole 1 ").size(), 1u);
  EXPECT_TRUE(run.program(0).run->Shot("hostlobbyagain.bmp").Valid());
  EXPECT_TRUE(run.program(2).run->Shot("newcomer.bmp").Valid());
}

// A host whose program is ended (SIGTERM) in the middle of hole 1, at the joiner's turn: the
// joiner is told that the server closed the connection and is back on the connection screen,
// which works: its Connect asks for the address of a host again.
TEST(NetRoad, TwoProgramsAHostEndedMidHoleIsToldToTheJoinerOnTheConnectionScreen) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = LobbyToTee(run, run.program(0).address(), true);
  run.AddCue({false, 0, "play: turn here hole 1 ", 1, run.ProgramFile(0, "hostturn")});
  run.AddCue({false, 0, "play: result ", 1, run.ProgramFile(0, "hostresult")});
  run.AddSignal(1, "play: turn here hole 1 ", 1, 0, SIGTERM, "ended");
  run.AddCue({false, 1, "NETMESSAGE ", 1, run.ProgramFile(1, "told")});
  run.AddCueAfter("play: turn here hole 1 ", {false, 1, " 1100\n", 1, run.ProgramFile(1, "connection")});
  run.AddCueAfter("SHOT joinertold.bmp", {false, 1, " 4650\n", 1, run.ProgramFile(1, "promptagain")});
  run.program(0).script = tee.host + "until hostturn 120000\nplan\nuntil hostresult 120000\nsettle 3000\nclick 272 332\n"
                                     "wait 120000\nquit\n";
  run.program(1).script = tee.joiner + "until told 180000\nuntil connection 60000\nsettle 2000\nshot joinertold.bmp\n"
                                       "key Return\nwait 500\nclick 265 408\nuntil promptagain 30000\nsettle 1000\n"
                                       "shot joinerprompt.bmp\nquit\n";
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(400));
  KeepShots(run, 2);
  const std::string& jo = run.program(1).output;
  struct Dump {
    NetRun& run;
    ~Dump() {
      if (::testing::Test::HasFailure()) DumpPrograms(run, 2);
    }
  } dump{run};
  EXPECT_EQ(run.program(1).exitCode, 0);
  const std::vector<std::string> told = Messages(jo);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told[0], std::to_string(kTxtServerGone));
  if (const auto ended = run.MadeAt("ended"), heard = run.MadeAt(run.ProgramFile(1, "told")); ended && heard) {
    std::printf("the joiner was told %.2f s after the host's program was ended\n", std::chrono::duration<double>(*heard - *ended).count());
  }
  // The joiner's game ended there, on the connection screen (never back in a lobby), whose
  // Connect brought the address prompt.
  const size_t turn = jo.find("play: turn here hole 1 ");
  ASSERT_NE(turn, std::string::npos);
  EXPECT_EQ(jo.find(" 1107\n", turn), std::string::npos);
  EXPECT_NE(jo.find(" 4650\n", turn), std::string::npos);
  EXPECT_EQ(Lines(jo, "play: result ").size(), 1u);
  EXPECT_TRUE(run.program(1).run->Shot("joinertold.bmp").Valid());
}

// A line to everyone in the lobby (the "chosen users" lamp off): the host and the joiner both
// in the lobby, neither in a game, the joiner types a line and presses Return; the line shows
// on both machines, as the joiner's own (25) there and as another machine's (75) at the host.
TEST(NetRoad, TwoProgramsInTheLobbyHearALineToEveryone) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "click 140 262\nuntil shown 30000\nclick 265 408\nuntil hostlobby 30000\nuntil heard 60000\n"
                    "wait 300\nshot hostlobby.bmp\nuntil joinerdone 30000\nquit\n");
  run.AddProgram(2, "");
  std::string joiner = "click 140 262\nuntil shown 30000\nuntil hostlobby 60000\nclick 265 408\nuntil prompt 30000\n"
                       "click 388 172\nkey End\n";
  for (int i = 0; i < 20; ++i) joiner += "key BackSpace\n";
  joiner += "text " + run.program(0).address() +
            "\nkey Return\nclick 294 231\nuntil joinerlobby 30000\nuntil bothonline 30000\nwait 800\n"
            "click 300 395\ntext Hello everyone\nkey Return\nuntil ownline 30000\nuntil heard 30000\nwait 300\n"
            "shot joinerlobby.bmp\nquit\n";
  run.program(1).script = joiner;
  PrepareHostAndJoiner(run);
  for (size_t i : {0u, 1u}) {
    run.AddCue({false, i, " 1100\n", 1, run.ProgramFile(i, "shown")});
    run.AddCue({false, 0, " 1107\n", 1, run.ProgramFile(i, "hostlobby")});
    run.AddCue({false, 0, " 4004 8 75\n", 1, run.ProgramFile(i, "heard")});
  }
  run.AddCue({false, 1, " 4650\n", 1, run.ProgramFile(1, "prompt")});
  run.AddCue({false, 1, " 1107\n", 1, run.ProgramFile(1, "joinerlobby")});
  run.AddCue({false, 1, "LOBBYLIST 0 count=2", 1, run.ProgramFile(1, "bothonline")});
  run.AddCue({false, 1, " 4004 8 25\n", 1, run.ProgramFile(1, "ownline")});
  run.AddCue({false, 1, "joinerlobby.bmp", 1, run.ProgramFile(0, "joinerdone")});
  run.Run(std::chrono::seconds(120));
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;
  EXPECT_EQ(Lines(jo, " 4004 8 25").size(), 1u) << jo;
  EXPECT_EQ(Lines(ho, " 4004 8 75").size(), 1u) << ho;
  if (::testing::Test::HasFailure()) {
    for (size_t i : {0u, 1u}) {
      std::printf("---- trace of program %zu\n%s\n", i, testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
    }
  }
}

// Another program's sockets at this process's address `host` and `port`: a TCP listener and a
// UDP socket, both bound as a copy of the game would hold them (SO_REUSEADDR), closed when the
// object goes.
class PortHolder {
 public:
  PortHolder(int host, uint16_t port) {
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
      const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
      const int on = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      a.sin_addr.s_addr = testsupport::LoopbackAddressValue(host);
      held_ = held_ && fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              (type != SOCK_STREAM || ::listen(fd, 5) == 0);
      fds_.push_back(fd);
    }
  }
  ~PortHolder() {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  bool held() const { return held_; }

 private:
  std::vector<int> fds_;
  bool held_ = true;
};

// A port that cannot be had. A host whose listen port another program holds (a copy of the game
// being played, say) could be joined by nobody: it says so at once, naming the port, and stays
// on the connection screen. A joiner sent to its own address reaches only its own listener: it
// does not take that for the host and wait there until the time-out, but is told at once that
// the connection could not be made (the time-out would tell of a timed-out attempt instead).
// Neither ever shows the lobby.
TEST(NetRoad, APortThatCannotBeHadIsToldAtOnceOnTheConnectionScreen) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  struct Case {
    const char* what;
    bool hosting;
    bool portHeld;
    TextID told;
    const char* shot;
  };
  for (const Case& c : {Case{"a host whose listen port is held", true, true, kTxtPortTaken, "porttaken.bmp"},
                        Case{"a joiner sent to its own address", false, false, kTxtConnectFailed, "ownaddress.bmp"}}) {
    SCOPED_TRACE(c.what);
    NetRun run;
    std::string script = "click 140 262\nuntil shown 30000\nclick 265 408\n";
    if (!c.hosting) {
      script += "until prompt 30000\nclick 388 172\nkey End\n";
      for (int i = 0; i < 20; ++i) script += "key BackSpace\n";
      script += "text " + testsupport::LoopbackAddress(1) + "\nkey Return\nclick 294 231\n";
    }
    script += "until told 120000\nsettle 2000\nshot " + std::string(c.shot) + "\nquit\n";
    run.AddProgram(1, script);
    run.program(0).env["TEEMARK_NET_TRACE"] = run.program(0).run->start / "trace.txt";
    roads::Prepare(*run.program(0).run, roads::SetUp{});
    SetGlobal(*run.program(0).run, std::string("ConnectWindows=31\nConnectTimeOut=60\nHostingGame=") +
                                       (c.hosting ? "YES" : "NO") + "\nAnnounceOnWeb=NO\nConnectedID=Alone\n");
    run.AddCue({false, 0, " 1100\n", 1, run.ProgramFile(0, "shown")});
    run.AddCue({false, 0, " 4650\n", 1, run.ProgramFile(0, "prompt")});
    run.AddCue({false, 0, "NETMESSAGE ", 1, run.ProgramFile(0, "told")});
    std::optional<PortHolder> holder;
    if (c.portHeld) {
      holder.emplace(1, testsupport::LoopbackGamePort());
      ASSERT_TRUE(holder->held());
    }
    run.Run(std::chrono::seconds(180));
    KeepShots(run, 1);
    const std::string& out = run.program(0).output;
    EXPECT_EQ(run.program(0).exitCode, 0);
    const std::vector<std::string> told = Lines(out, "NETMESSAGE ");
    ASSERT_EQ(told.size(), 1u) << out;
    EXPECT_EQ(told[0].substr(told[0].rfind(' ') + 1), std::to_string(c.told)) << told[0];
    // Still on the connection screen: no lobby came up, no time-out was waited for.
    EXPECT_EQ(out.find(" 1107\n"), std::string::npos) << out;
    EXPECT_EQ(out.find(" 1100 23 "), std::string::npos) << out;
    EXPECT_TRUE(run.program(0).run->Shot(c.shot).Valid());
    if (::testing::Test::HasFailure()) {
      std::printf("---- its trace\n%s\n", testsupport::ReadFile(run.program(0).run->start / "trace.txt").c_str());
      return;
    }
  }
}

}  // namespace
