// Two programs in a network game, where the turn's player opens the drop panel and, while it
// stands, the in-game menu, its chat, Esc and the panel's own Cancel and OK come in every order,
// on the machine that owns the turn and on the one that watches it. Whatever the order, no
// program is left waiting for the other, the game is not ended, the menu and the panels close as
// they do in a single game, and both machines go on from the same address: the turn's player
// plays his next shot, both show its result alike, and both address the shot after it.
//
// Each program is driven by its input script from the main menu's Network entry through the
// lobby, the room and the game's screens to hole 1's tee; every step waits on a cue made from
// the programs' lines, never on the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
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

// The play screen's places. The Options button (206); the in-game menu's rows, built from the
// bottom (the quit row's strip at y 420) upward 23 pixels apart (the option box's 25 less its
// 2-pixel overlap), at the player's second address in a stroke-play network game: quit,
// options, plan view, photograph, play again, drop, hole preview and, topmost, chat (no concede
// row outside match play). The drop panel (its corner at 262, 372): OK, the confirm text at
// (327, 380) and Cancel, the cancel text at (327, 406), each 90 by 18. The after-shot panel's OK.
constexpr const char* kOptions = "40 462";
constexpr const char* kDropRow = "79 317";
constexpr const char* kChatRow = "79 271";
constexpr const char* kDropOk = "345 389";
constexpr const char* kDropCancel = "345 415";
constexpr const char* kResultOk = "272 332";

// A file in both start folders once program `who` has printed `text` `count` times (after the
// `nth` appearance of `after`, when given).
void CueBoth(NetRun& run, size_t who, const std::string& text, size_t count, const std::string& file,
             const std::string& after = "", size_t nth = 1) {
  for (size_t to : {0u, 1u}) {
    const NetRun::Cue cue{false, who, text, count, run.ProgramFile(to, file)};
    if (after.empty()) {
      run.AddCue(cue);
    } else {
      run.AddCueAfter(after, cue, nth);
    }
  }
}

using ToTheTee = shots::TeeScripts;

// The players' steps, each one word: the menu's drop row ("Drop") or chat row ("Chat"), each
// opened by the Options button; the Options button alone ("Options"); the drop panel's "Cancel"
// and "OK"; the keys "Esc", "Return" and "C". The chat opened begins its line, and the pointer
// stays in the line's box until Return sends it (the panel stays) or Esc closes the chat, as on
// every screen where a line is typed: the drop panel is pressed after one of them. Each step is
// followed by a screenshot NAME-N.bmp once the program has carried it out.
std::string Steps(const std::string& steps, const std::string& name) {
  std::istringstream in(steps);
  std::string script, step;
  for (int n = 1; in >> step; ++n) {
    if (step == "Drop" || step == "Chat") {
      script += std::string("click ") + kOptions + "\nsettle 5000\nclick " + (step == "Drop" ? kDropRow : kChatRow) + "\n";
    } else if (step == "Options") {
      script += std::string("click ") + kOptions + "\n";
    } else if (step == "Cancel" || step == "OK") {
      script += std::string("click ") + (step == "OK" ? kDropOk : kDropCancel) + "\n";
    } else if (step == "Esc") {
      script += "key Escape\n";
    } else if (step == "Return") {
      script += "key Return\n";
    } else if (step == "C") {
      script += "key c\n";
    } else {
      ADD_FAILURE() << "no such step " << step;
    }
    script += "settle 5000\nshot " + name + "-" + std::to_string(n) + ".bmp\n";
  }
  return script;
}

struct Order {
  const char* name;
  size_t owner;           // the machine whose player's turn it is: 0 the host, 1 the joiner
  const char* ownSteps;   // the turn owner's, at his second address
  const char* watchSteps; // the watching machine's, once the owner's drop panel shows
  const char* lastSteps;  // the owner's again, once the watcher's steps are done
  bool dropped;           // the drop is confirmed (else it is cancelled)
  bool everyRun = false;  // in every test run; the others with TEEMARK_NET_ROAD=1 (tools/netroad.sh)
};
void PrintTo(const Order& order, std::ostream* out) { *out << order.name; }

// The turn owner's tee shot goes well short of the pin (250 m back on the line to his tee: a
// shorter club than the driver that takes the other player's at the pin, which leaves hole 1's
// par 4 about 140 m): his ball lies farther, and his second address is the hole's third.
constexpr const char* kShort = "plan pin 250\n";
constexpr const char* kAtPin = "plan\n";

void PlayOrder(const Order& order) {
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = shots::SavedPlayersToTee(run);
  const size_t owner = order.owner, watcher = 1 - order.owner;
  const std::string ownerName = owner == 0 ? "host" : "joiner", watcherName = owner == 0 ? "joiner" : "host";
  // Each machine's own tee shot and its panel's OK.
  for (size_t m : {0u, 1u}) {
    run.AddCue({false, m, "play: turn here hole 1 ", 1, run.ProgramFile(m, "teeturn")});
    run.AddCueAfter("play: turn here hole 1 ", {false, m, "play: result ", 1, run.ProgramFile(m, "teeresult")}, 1);
  }
  // The owner's second address; his steps done (their last screenshot); his third address
  // (after a cancel the same ball again, after a drop the dropped ball, the farthest); the
  // shot from there shown on both; the address after it on both.
  CueBoth(run, owner, "play: turn here hole 1 ", 2, "ownersecond");
  const std::string ownShots = order.ownSteps;
  const size_t ownCount = static_cast<size_t>(std::count(ownShots.begin(), ownShots.end(), ' ') + 1);
  CueBoth(run, owner, "SHOT " + ownerName + "-" + std::to_string(ownCount) + ".bmp", 1, "ownerstepped");
  const std::string watchShots = order.watchSteps;
  const size_t watchCount =
      watchShots.empty() ? 0 : static_cast<size_t>(std::count(watchShots.begin(), watchShots.end(), ' ') + 1);
  if (watchCount > 0) {
    CueBoth(run, watcher, "SHOT " + watcherName + "-" + std::to_string(watchCount) + ".bmp", 1, "watcherstepped");
  }
  CueBoth(run, owner, "play: turn here hole 1 ", 3, "ownerthird");
  for (size_t m : {0u, 1u}) {
    CueBoth(run, m, "play: result hole 1 ", 3, m == 0 ? "hostthird" : "joinerthird");
    CueBoth(run, m, "play: ready hole 1 ", 1, m == 0 ? "hostnext" : "joinernext", "play: result hole 1 ", 3);
  }
  std::string scripts[2] = {tee.host, tee.joiner};
  for (size_t m : {0u, 1u}) {
    scripts[m] += std::string("until teeturn 180000\n") + (m == owner ? kShort : kAtPin) +
                  "until teeresult 120000\nsettle 3000\nclick " + kResultOk + "\n";
  }
  std::string& own = scripts[owner];
  own += "until ownersecond 180000\nsettle 3000\n" + Steps(order.ownSteps, ownerName);
  if (watchCount > 0) own += "until watcherstepped 120000\n" + Steps(order.lastSteps, ownerName + "-last");
  own += "until ownerthird 120000\nsettle 3000\nshot " + ownerName + "-third.bmp\nplan\nuntil " + ownerName +
         "third 120000\nsettle 3000\nclick " + kResultOk + "\n";
  std::string& watch = scripts[watcher];
  if (watchCount > 0) watch += "until ownerstepped 180000\n" + Steps(order.watchSteps, watcherName);
  for (std::string* s : {&own, &watch}) *s += "until hostnext 180000\nuntil joinernext 180000\nsettle 3000\nquit\n";
  DumpOnFailure dump{run};
  run.program(0).script = scripts[0];
  run.program(1).script = scripts[1];
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(390));
  EXPECT_EQ(run.cutShort(), "") << order.name;
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << order.name << " " << i;
  // Nobody left: the game was never ended on either machine (each would be back in its lobby).
  for (const std::string* out : {&ho, &jo}) {
    const size_t play = out->find(" 200\n");
    ASSERT_NE(play, std::string::npos) << order.name;
    EXPECT_EQ(out->find(" 1107\n", play), std::string::npos) << order.name << ": a machine left the game";
  }
  // Each of the owner's menu rows took its click (every entry tells the lesson module first,
  // "lesson: button ID"): the drop's row 346 and the chat's 348 once a step each, the chat's
  // row not taken by the plan view beneath the menu.
  const auto steps = [](const std::string& all, const std::string& one) {
    std::istringstream in(all);
    size_t n = 0;
    for (std::string step; in >> step;) n += step == one ? 1 : 0;
    return n;
  };
  const std::string& ownOut = owner == 0 ? ho : jo;
  EXPECT_EQ(Lines(ownOut, "lesson: button 346").size(), steps(order.ownSteps, "Drop")) << order.name;
  EXPECT_EQ(Lines(ownOut, "lesson: button 348").size(), steps(order.ownSteps, "Chat")) << order.name;
  // The drop made or not, alike on both machines.
  const std::vector<std::string> hostDrops = Lines(ho, "drop: confirmed "), joinerDrops = Lines(jo, "drop: confirmed ");
  EXPECT_EQ(hostDrops.size(), order.dropped ? 1u : 0u) << order.name;
  EXPECT_EQ(hostDrops, joinerDrops) << order.name;
  // The same addresses in the same order, with the same strokes: the owner's again after the
  // drop (one stroke more after a drop, none after a cancel), and the one after his shot.
  const std::vector<std::string> hostReady = Lines(ho, "play: ready hole "), joinerReady = Lines(jo, "play: ready hole ");
  ASSERT_GE(hostReady.size(), 5u) << order.name;
  ASSERT_GE(joinerReady.size(), 5u) << order.name;
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(hostReady[i], joinerReady[i]) << order.name << " " << i;
  // "play: ready hole 1 player P strokes S": the owner's second address at stroke 2, and his
  // third at stroke 3 after a drop (the drop's stroke), at 2 again after a cancel.
  const std::string second = hostReady[2], third = hostReady[3];
  EXPECT_EQ(second.substr(second.find(" strokes ")), " strokes 2") << order.name;
  EXPECT_EQ(third.substr(0, third.find(" strokes ")), second.substr(0, second.find(" strokes "))) << order.name;
  EXPECT_EQ(third.substr(third.find(" strokes ")), order.dropped ? " strokes 3" : " strokes 2") << order.name;
  // Every result alike on both, the shot from the owner's third address among them.
  const std::vector<std::string> hostResults = Lines(ho, "play: result hole 1 "), joinerResults = Lines(jo, "play: result hole 1 ");
  ASSERT_GE(hostResults.size(), 3u) << order.name;
  ASSERT_GE(joinerResults.size(), 3u) << order.name;
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(WithoutOffer(hostResults[i]), WithoutOffer(joinerResults[i])) << order.name << " " << i;
}

// The orders. The first is the one players met, and runs in every test run (about a minute, two
// on a loaded machine): Drop, then the menu's Chat (whose click the plan view under the menu
// took: the menu stayed open, holding the network), then the panel's Cancel froze the owner's
// program at its next address; with Esc before Cancel the game ended. The others take as long
// each and run with TEEMARK_NET_ROAD=1 (tools/netroad.sh 5 build-test '*NetDrop*' runs them five
// times in a row).
class NetDrop : public ::testing::TestWithParam<Order> {};

TEST_P(NetDrop, TwoProgramsGoOnFromTheSameAddress) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  if (!GetParam().everyRun && std::getenv("TEEMARK_NET_ROAD") == nullptr) {
    GTEST_SKIP() << "a long road: TEEMARK_NET_ROAD=1 runs it";
  }
  PlayOrder(GetParam());
}

const Order kOrders[] = {
    {"HostDropChatCancel", 0, "Drop Chat Return Cancel", "", "", false, true},
    {"HostDropChatEscCancel", 0, "Drop Chat Esc Cancel", "", "", false},
    {"JoinerDropChatCancel", 1, "Drop Chat Return Cancel", "", "", false},
    {"HostDropChatOk", 0, "Drop Chat Return OK", "", "", true},
    {"HostChatEscDropOptionsEscEsc", 0, "Chat Esc Drop Options Esc Esc", "", "", false},
    {"HostDropOptionsCancel", 0, "Drop Options Cancel", "", "", false},
    {"HostDropEsc", 0, "Drop Esc", "", "", false},
    {"WatcherChatEscWhileHostDropsThenEsc", 0, "Drop", "C Esc", "Esc", false},
    {"WatcherEscWhileJoinerDropsAndChats", 1, "Drop Chat", "Esc", "Return OK", true},
};

INSTANTIATE_TEST_SUITE_P(Orders, NetDrop, ::testing::ValuesIn(kOrders),
                         [](const ::testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

}  // namespace
