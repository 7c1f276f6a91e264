// Two programs through a network game to its end, and the chat panel while they play.
//
// The host creates "Morning round" in its lobby from the main menu's Network entry, the joiner
// types the host's address, joins from its lobby and says hello in the room, and the host starts;
// both go through the game's screens to the first tee (the host's player is seated first and
// tees first). Every turn is played on its own machine with the test build's planned shot, each
// after-shot panel's OK clicked by the machine whose turn it was. Every step waits on a cue made
// from the programs' printed lines, never on the clock.
//
// The round: on the play options the host chooses the holes one by one, three par threes of the
// demo course (3, 7 and 11), and the two machines play them to the end: the same card on both
// at every hole (the test build prints each card's strokes), Next pressed on every card by the
// machine that controls it, the round's result on both after the last hole, and the joiner quits
// from the last card with its Quit and Yes: both go back to their lobbies, where no game is
// listed (neither the round played nor a box under the host's name) until the host makes a new
// one, which the joiner joins. At the first hole's third address both machines open the in-game
// menu: the watching machine's offers only what is its own to do.
//
// The chat: C pressed at the host's address opens the chat panel with its line ready for
// typing, so a line with "c" in it goes whole to the joiner; at the host's next address a drop
// from the in-game menu opens the drop panel beside the open chat panel, a second line is typed
// into the panel's entry there and the drop is moved and confirmed with the panel's own arrows
// and OK.
// TEEMARK_NET_ROAD_SHOTS=DIR keeps the roads' screenshots there for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
using netpair::SetGlobal;
using netpair::WithoutOffer;

using shots::GameRun;
using shots::NetRun;

// A line without its first words up to and with the program clock's milliseconds
// ("NETCHAT 1234 75 Hoster: ..." -> "75 Hoster: ...").
std::string WithoutClock(const std::string& line) {
  const size_t first = line.find(' ');
  const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  return second == std::string::npos ? line : line.substr(second + 1);
}

void KeepShots(NetRun& run) {
  const char* keep = std::getenv("TEEMARK_NET_ROAD_SHOTS");
  if (keep == nullptr) return;
  for (size_t i : {0u, 1u}) {
    for (const auto& entry : std::filesystem::directory_iterator(run.program(i).run->start.path())) {
      if (entry.path().extension() == ".bmp") {
        std::filesystem::copy_file(entry.path(), std::filesystem::path(keep) / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
      }
    }
  }
}

// Both programs' output and network traces, printed when the road has failed, however it ends.
struct DumpOnFailure {
  NetRun& run;
  ~DumpOnFailure() {
    if (!::testing::Test::HasFailure()) return;
    for (size_t i : {0u, 1u}) {
      std::printf("---- program %zu\n%s\n---- its trace\n%s\n", i, run.program(i).output.c_str(),
                  testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
    }
  }
};

// The play options' holes: the list's lines (x 186, 101 wide, from y 191 20 apart: all, the
// front nine, the back nine, chosen ones) and the hole-count panel's cells (22 x 16, hole h's
// at x 302 + 24 ((h - 1) mod 9), y 175 + 20 ((h - 1) div 9)). The front nine first, then the
// chosen ones (the panel opens with the nine in play), then a click on a cell takes a hole out
// of play or puts it in.
std::string ChooseHoles(const std::vector<int>& out, const std::vector<int>& in) {
  std::string script = "click 236 200\nsettle 3000\nclick 236 220\nsettle 3000\nclick 236 260\nsettle 3000\n";
  const auto cell = [](int h) {
    return "click " + std::to_string(313 + 24 * ((h - 1) % 9)) + " " + std::to_string(183 + 20 * ((h - 1) / 9)) +
           "\nsettle 3000\n";
  };
  for (int h : out) script += cell(h);
  for (int h : in) script += cell(h);
  return script;
}

// The play screen's Options button (206) and, on the card, its Quit (the button at 141, 454);
// the quit question's Yes (the message dialogue's left button at 233, 225).
constexpr const char* kOptions = "40 462";
constexpr const char* kCardQuit = "165 462";
constexpr const char* kYes = "266 237";

// Both programs back in their lobbies after the play screen (1107 after 200), and their clean
// end.
void ExpectBackInTheirLobbies(NetRun& run) {
  for (size_t i : {0u, 1u}) {
    const std::string& out = run.program(i).output;
    const size_t play = out.find(" 200\n");
    ASSERT_NE(play, std::string::npos) << i;
    EXPECT_NE(out.find(" 1107\n", play), std::string::npos) << i << ": not back in the lobby";
  }
}

struct ToTheTee {
  std::string host, joiner;
};

// The host's and the joiner's scripts from the main menu to the first tee, and the cues they
// wait on (the coordinates are the connection screen's, the lobby's, the creation panel's, the
// room's and the game's screens', as in gameroom_test.cpp). The joiner presses player select's
// Next only once the host has gone on from it, so that the host's player is seated first and
// tees first. `holes`, when not empty, is what the host does on the play options before Start;
// the joiner goes on only once the host has done it.
ToTheTee LobbyToTee(NetRun& run, const std::string& hostAddress, const std::string& holes) {
  ToTheTee t;
  t.host =
      "click 140 262\nuntil shown 30000\nclick 265 408\nuntil hostlobby 30000\nwait 800\n"
      "click 518 155\nwait 400\nclick 380 180\ntext Morning round\nkey Return\nwait 300\n"
      "click 300 232\nuntil hostroom 30000\nwait 500\n"
      "until validated 60000\nwait 600\nuntil chatline 30000\nwait 400\n"
      "moveto 321 180\nwait 100\ndown right\nwait 100\nup right\nwait 300\nclick 444 462\n"
      "until hoststart 30000\nuntil hostcourse 60000\nuntil joinercourse 60000\nwait 1000\nclick 552 403\n"
      "until hostmatch 30000\nuntil joinermatch 30000\nwait 1000\nclick 552 362\n"
      "until hostselect 30000\nuntil joinerselect 30000\nwait 1000\nclick 200 92\nwait 1000\nclick 532 422\n"
      "until hostoptions 30000\nuntil joineroptions 30000\nwait 1000\n" + holes + "shot hostholes.bmp\nclick 563 418\n";
  t.joiner = "click 140 262\nuntil shown 30000\nuntil hostroom 60000\nclick 265 408\nuntil prompt 30000\n"
             "click 388 172\nkey End\n";
  for (int i = 0; i < 20; ++i) t.joiner += "key BackSpace\n";
  t.joiner += "text " + hostAddress +
              "\nkey Return\nclick 294 231\nuntil listed 30000\nwait 800\nclick 323 195\nwait 200\n"
              "until joinerroom 30000\nwait 800\nclick 300 395\ntext Hello host\n"
              "key Return\nuntil ownline 30000\nwait 400\n"
              "until joinerstart 30000\nuntil joinercourse 60000\nuntil joinerselect 60000\nwait 1000\n"
              "click 200 92\nwait 1000\nuntil hostoptions 60000\n"
              "click 532 422\nuntil joineroptions 30000\nuntil hostoptions 30000\nuntil holeschosen 120000\nsettle 3000\n"
              "click 563 418\n";
  shots::AddMeetingCues(run);
  run.AddCue({false, 0, "SHOT hostholes.bmp", 1, run.ProgramFile(1, "holeschosen")});
  return t;
}

// A machine's own turns on hole `hole`, each a planned shot and its after-shot panel's OK
// (272,332), as many as the hole takes: its nth turn there is cued by the nth "here" address
// of the hole it prints, its result by the first result after it. Once the card of the hole
// shows, the turns not taken pass at once (their cues are made by the card, and a verb is
// refused once the hole is over).
std::string OwnTurns(NetRun& run, size_t machine, int hole, size_t most, const std::string& atFirst = "",
                     const std::string& afterFirst = "") {
  const std::string here = "play: turn here hole " + std::to_string(hole) + " ";
  const std::string there = "play: turn there hole " + std::to_string(hole) + " ";
  const std::string card = "play: card hole " + std::to_string(hole) + "\n";
  std::string script;
  for (size_t n = 1; n <= most; ++n) {
    const std::string tag = std::to_string(hole) + "-" + std::to_string(n);
    const std::string turn = "turn" + tag, seen = "seen" + tag, result = "result" + tag;
    run.AddCue({false, machine, here, n, run.ProgramFile(machine, turn)});
    // The other machine shows the address too before the shot goes (a machine that is late
    // with its view takes the shot at once and prints no address of its own for it).
    run.AddCue({false, 1 - machine, there, n, run.ProgramFile(machine, seen)});
    run.AddCueAfter(here, {false, machine, "play: result ", 1, run.ProgramFile(machine, result)}, n);
    for (const std::string& file : {turn, seen, result}) run.AddCue({false, machine, card, 1, run.ProgramFile(machine, file)});
    script += "until " + turn + " 180000\nuntil " + seen + " 180000\n" + (n == 1 ? atFirst : "") + "plan\nuntil " +
              result + " 120000\nsettle 3000\nclick 272 332\n" + (n == 1 ? afterFirst : "");
  }
  return script;
}

constexpr size_t kMostTurns = 8;

// A network round of three holes, from the lobby to the last card, and the joiner's Quit there
// ends the game on both. Expected: what every machine plays is the same game, so every card
// (each player's strokes on every hole played) is the same on both machines, hole by hole; the
// round ends on both after its third hole with one result; back in the lobbies no game is
// listed that cannot be started, and neither program fails on the way out. The watching
// machine's in-game menu offers none of the rows that act on the turn.
TEST(NetRound, TwoProgramsPlayAThreeHoleRoundToTheLastCardAndQuit) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  const std::vector<int> holes{3, 7, 11};
  const std::string kLine = "Cracking chip, that";
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  run.AddCue({false, 1, "NETCHAT ", 2, run.ProgramFile(0, "heard")});  // the room's hello, then the line
  const ToTheTee tee = LobbyToTee(run, run.program(0).address(), ChooseHoles({1, 2, 4, 5, 6, 8, 9}, {11}));
  std::string host = tee.host, joiner = tee.joiner;
  const char* who[] = {"host", "joiner"};
  // The first hole's third address (both tee shots played: its owner has a previous spot), on
  // whichever machine it is: both open the in-game menu there and close it once both are open,
  // and the owner plays on.
  for (size_t i : {0u, 1u}) {
    run.AddCue({false, i, "play: turn ", 3, run.ProgramFile(i, "thirdaddress")});
    for (size_t to : {0u, 1u}) run.AddCue({false, i, "play: menu rows ", 1, run.ProgramFile(to, who[i] + std::string("menu"))});
  }
  const auto menu = [](const std::string& me) {
    return "until thirdaddress 180000\nsettle 3000\nclick " + std::string(kOptions) +
           "\nuntil hostmenu 60000\nuntil joinermenu 60000\nsettle 3000\nshot " + me + "menu.bmp\nclick " + kOptions +
           "\nsettle 3000\n";
  };
  for (size_t k = 0; k < holes.size(); ++k) {
    const std::string h = std::to_string(holes[k]);
    // On the second hole, back from the first card, the host chats at his first address: the
    // panel at its place on the play screen, its line shown as typed.
    host += OwnTurns(run, 0, holes[k], kMostTurns,
                     k == 1 ? "settle 3000\nmoveto 600 250\nkey c\nsettle 3000\nshot chatopen.bmp\ntext " + kLine +
                                  "\nsettle 3000\nshot chattyped.bmp\nkey Return\nuntil heard 60000\nsettle 3000\n"
                            : "",
                     k == 0 ? menu("host") : "");
    joiner += OwnTurns(run, 1, holes[k], kMostTurns, "", k == 0 ? menu("joiner") : "");
    for (size_t i : {0u, 1u}) {
      for (size_t to : {0u, 1u}) run.AddCue({false, i, "play: card hole " + h + "\n", 1, run.ProgramFile(to, who[i] + std::string("card") + h)});
      run.AddCue({false, i, "SHOT " + std::string(who[i]) + "card" + h + ".bmp", 1, run.ProgramFile(1 - i, who[i] + std::string("card") + h + "seen")});
    }
    const bool last = k + 1 == holes.size();
    for (size_t i : {0u, 1u}) {
      std::string& script = i == 0 ? host : joiner;
      const std::string me = who[i], other = who[1 - i];
      script += "until hostcard" + h + " 180000\nuntil joinercard" + h + " 180000\n";
      if (last) {
        // The round's result on both, answered; then the last card, and once the other has seen
        // its own the joiner quits from it (the card's Quit and the question's Yes), which ends
        // the game on both machines: each goes back to its lobby.
        script += "until " + me + "over 60000\nsettle 3000\nshot " + me + "over.bmp\nkey Return\nsettle 3000\nshot " + me +
                  "card" + h + ".bmp\nuntil " + other + "card" + h + "seen 60000\n";
        if (i == 1) script += "settle 3000\nclick " + std::string(kCardQuit) + "\nsettle 3000\nshot joinerquit.bmp\nclick " + kYes + "\n";
      } else {
        // Next on both: taken only where it is enabled (the machine that controls the card).
        script += "settle 3000\nshot " + me + "card" + h + ".bmp\nuntil " + other + "card" + h + "seen 60000\nclick 576 466\n";
      }
    }
  }
  for (size_t i : {0u, 1u}) run.AddCue({false, i, "play: round over ", 1, run.ProgramFile(i, who[i] + std::string("over"))});
  // Back in the lobbies: the host makes a new game and the joiner joins it.
  const netpair::AfterTheRound after = netpair::ANewGameAfterTheRound(run);
  host += after.host;
  joiner += after.joiner;
  run.program(0).script = host;
  run.program(1).script = joiner;
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(120));
  run.Run(std::chrono::seconds(560));
  const DumpOnFailure dump{run};
  EXPECT_EQ(run.cutShort(), "");
  KeepShots(run);
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;

  // The holes chosen on the host are the ones both machines play, in course order, each once,
  // with one wind for the game (both start each hole's wind from the same seed).
  const std::vector<std::string> hostWinds = Lines(ho, "play: wind hole "), joinerWinds = Lines(jo, "play: wind hole ");
  ASSERT_EQ(hostWinds.size(), holes.size());
  EXPECT_EQ(hostWinds, joinerWinds);
  for (size_t k = 0; k < holes.size(); ++k) {
    EXPECT_EQ(hostWinds[k].rfind("play: wind hole " + std::to_string(holes[k]) + " ", 0), 0u) << hostWinds[k];
  }
  // Every address names the same player on both and is played on one of them.
  const std::vector<std::string> hostTurns = Lines(ho, "play: turn "), joinerTurns = Lines(jo, "play: turn ");
  ASSERT_EQ(hostTurns.size(), joinerTurns.size());
  for (size_t i = 0; i < hostTurns.size(); ++i) {
    const bool hostHere = hostTurns[i].rfind("play: turn here ", 0) == 0;
    const bool joinerHere = joinerTurns[i].rfind("play: turn here ", 0) == 0;
    EXPECT_NE(hostHere, joinerHere) << hostTurns[i] << " / " << joinerTurns[i];
    EXPECT_EQ(hostTurns[i].substr(hostTurns[i].find(" hole ")), joinerTurns[i].substr(joinerTurns[i].find(" hole "))) << i;
  }
  // Every shot's result alike on both, one for each address.
  const std::vector<std::string> hostResults = Lines(ho, "play: result "), joinerResults = Lines(jo, "play: result ");
  ASSERT_EQ(hostResults.size(), joinerResults.size());
  EXPECT_EQ(hostResults.size(), hostTurns.size());
  for (size_t i = 0; i < hostResults.size() && i < joinerResults.size(); ++i) {
    EXPECT_EQ(WithoutOffer(hostResults[i]), WithoutOffer(joinerResults[i])) << i;
  }
  // One card a hole on each machine, the same on both: after the kth hole every player of the
  // game (two slots) has a score on exactly the k holes played, and on no other.
  const std::vector<std::string> hostCards = Lines(ho, "play: card scores "), joinerCards = Lines(jo, "play: card scores ");
  ASSERT_EQ(hostCards.size(), holes.size());
  EXPECT_EQ(hostCards, joinerCards);
  for (size_t k = 0; k < hostCards.size(); ++k) {
    SCOPED_TRACE(hostCards[k]);
    EXPECT_EQ(hostCards[k].rfind("play: card scores hole " + std::to_string(holes[k]) + " ", 0), 0u);
    std::istringstream slots(hostCards[k].substr(hostCards[k].find('|')));
    std::string part;
    size_t players = 0;
    while (std::getline(slots, part, '|')) {
      if (part.find("slot") == std::string::npos) continue;
      ++players;
      std::string played;
      for (size_t j = 0; j <= k; ++j) played += " " + std::to_string(holes[j]) + ":";
      std::istringstream cells(part);
      std::string word, seen;
      while (cells >> word) {
        if (word.find(':') != std::string::npos) {
          seen += " " + word.substr(0, word.find(':') + 1);
          EXPECT_GT(std::stoi(word.substr(word.find(':') + 1)), 0) << word;
        }
      }
      EXPECT_EQ(seen, played) << part;
    }
    EXPECT_EQ(players, 2u);
  }
  // The cards are of the three holes and no other.
  EXPECT_EQ(Lines(ho, "play: card hole ").size(), holes.size());
  EXPECT_EQ(Lines(jo, "play: card hole ").size(), holes.size());
  // The round's end on both, once, with the same result.
  const std::vector<std::string> hostOver = Lines(ho, "play: round over "), joinerOver = Lines(jo, "play: round over ");
  ASSERT_EQ(hostOver.size(), 1u);
  EXPECT_EQ(hostOver, joinerOver);
  // Next of every card but the last on the machine that controls it, and there alone.
  const std::vector<std::string> hostNext = Lines(ho, "play: card next "), joinerNext = Lines(jo, "play: card next ");
  ASSERT_EQ(hostNext.size(), holes.size());
  ASSERT_EQ(joinerNext.size(), holes.size());
  for (size_t k = 0; k < holes.size(); ++k) EXPECT_NE(hostNext[k], joinerNext[k]) << k;
  // The line typed on the second hole's tee reached the joiner whole; it showed in the entry at
  // the panel's place on the play screen (270, 50; the entry at + 30, 99, 200 x 18) as it was
  // typed.
  const std::vector<std::string> heard = Lines(jo, "NETCHAT ");
  ASSERT_EQ(heard.size(), 2u) << jo;
  EXPECT_EQ(WithoutClock(heard[1]), "75 Hoster: " + kLine);
  const shots::Screenshot open = run.program(0).run->Shot("chatopen.bmp");
  const shots::Screenshot typed = run.program(0).run->Shot("chattyped.bmp");
  ASSERT_TRUE(open.Valid() && typed.Valid());
  EXPECT_GT(shots::Differ(open, typed, 300, 149, 500, 167), 150);
  for (size_t i : {0u, 1u}) {
    EXPECT_TRUE(run.program(i).run->Shot(std::string(who[i]) + "card11.bmp").Valid()) << i;
    EXPECT_TRUE(run.program(i).run->Shot(std::string(who[i]) + "over.bmp").Valid()) << i;
  }
  // The in-game menu at the first hole's third address, once on each machine. Its rows by bit
  // (the options button's menu): quit 2, options 8, plan view 16, photograph look 32, play again
  // 64, drop 128, preview 256, concede 512, chat 1024. The owner, who has played a stroke there,
  // is offered play again and drop; the watching machine its own things alone: quit, options,
  // the two views and the chat (2 + 8 + 16 + 32 + 1024), never a row that acts on the turn.
  const std::vector<std::string> hostMenus = Lines(ho, "play: menu rows "), joinerMenus = Lines(jo, "play: menu rows ");
  ASSERT_EQ(hostMenus.size(), 1u);
  ASSERT_EQ(joinerMenus.size(), 1u);
  const bool hostOwns = hostTurns.size() >= 3 && hostTurns[2].rfind("play: turn here ", 0) == 0;
  const unsigned owner = std::stoul((hostOwns ? hostMenus : joinerMenus)[0].substr(16));
  const unsigned watcher = std::stoul((hostOwns ? joinerMenus : hostMenus)[0].substr(16));
  EXPECT_EQ(owner & (64u | 128u), 64u | 128u) << owner;
  EXPECT_EQ(watcher, 2u + 8u + 16u + 32u + 1024u);
  // The joiner's Quit on the last card ended the game on both: each back in its lobby, where
  // no game is listed that cannot be started, and the next game is made and joined.
  ExpectBackInTheirLobbies(run);
  netpair::ExpectOnlyTheNewGameListed(run);
}

// The middle of the pond of the demo course's hole 3, as "X Z" of the hole's world for "plan"
// (the course's own model, which the hole files are made from): a shot planned to come to rest
// there ends in the water.
std::string PondMiddle() {
  const MkHoleModel::WaterBody& pond = MkGetDemoCourse().holes[2].water.at(0);
  return std::to_string(pond.centre.x) + " " + std::to_string(pond.centre.z);
}

// The chat while playing, on a round of hole 3 alone (a par three with a pond before its green).
// The host, at its first address, presses C and types at once a line full of c's; the joiner
// hears it whole. The host's tee shot is then planned into the pond before the green; with the
// chat panel open beside the result, the after-shot panel's drop opens the drop panel, a second
// line is typed into the chat's entry (a click on it, at the panel's place after a swing: 0,348,
// the entry at + 30, 99) and sent, and the drop goes a yard back with the drop panel's arrow
// (281, 415) and is confirmed with its OK (372, 389). Expected: each line reaches the joiner
// whole, in the name colour of another machine (75), and the host's own copy in its own (25);
// the drop is confirmed on both machines, the shot and its penalty counted (three strokes after
// the first); the drop panel is the same with the chat open over the
// screen as before, and the line typed shows in the entry.
TEST(NetRound, TwoProgramsChatWhilePlayingAndOverTheDropPanel) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = LobbyToTee(run, run.program(0).address(), ChooseHoles({1, 2, 4, 5, 6, 7, 8, 9}, {}));
  const std::string first = "Chip close, chaps: catch";
  const std::string second = "Dropping back, once more";
  run.AddCue({false, 0, "play: turn here hole 3 ", 1, run.ProgramFile(0, "hostturn")});
  run.AddCue({false, 1, "play: turn there hole 3 ", 1, run.ProgramFile(0, "hostturnseen")});
  run.AddCue({false, 0, "play: result ", 1, run.ProgramFile(0, "hostresult")});
  run.AddCue({false, 1, "NETCHAT ", 2, run.ProgramFile(0, "heard1")});  // the room's hello, then the first
  run.AddCue({false, 1, "NETCHAT ", 3, run.ProgramFile(0, "heard2")});
  run.AddCue({false, 0, "NETCHAT ", 3, run.ProgramFile(0, "own2")});  // the joiner's hello, the host's two
  run.AddCue({false, 0, "drop: confirmed", 1, run.ProgramFile(0, "dropped")});
  run.AddCue({false, 1, "drop: confirmed", 1, run.ProgramFile(0, "dropseen")});
  run.AddCue({false, 1, "drop: confirmed", 1, run.ProgramFile(1, "dropseen")});
  run.AddCue({false, 1, "SHOT joinerend.bmp", 1, run.ProgramFile(0, "joinerdone")});
  std::string host = tee.host;
  // The first address: C, the line typed straight after it, Return; the entry shot before and
  // after the typing. Then the putt into the pond.
  host += "until hostturn 180000\nuntil hostturnseen 180000\nsettle 3000\nmoveto 600 250\nkey c\nsettle 3000\n"
          "shot chatopen.bmp\ntext " + first + "\nsettle 3000\nshot chattyped.bmp\nkey Return\nuntil heard1 60000\n"
          "settle 3000\nplan " + PondMiddle() + "\nuntil hostresult 120000\nsettle 3000\n";
  // The drop from the result's panel, with the chat open beside it; a line into the chat; the
  // drop panel's arrow and OK.
  host += "click 280 191\nsettle 3000\nmoveto 600 250\nsettle 3000\nshot droponly.bmp\n"
          "click 130 455\nsettle 3000\ntext " + second + "\nsettle 3000\nshot droptyped.bmp\nkey Return\n"
          "until heard2 60000\nuntil own2 60000\nsettle 3000\nmoveto 600 250\nsettle 3000\nshot dropchat.bmp\n"
          "click 281 415\nsettle 3000\nshot dropmoved.bmp\nclick 372 389\nuntil dropped 60000\nuntil dropseen 60000\n"
          "settle 3000\nshot afterdrop.bmp\nuntil joinerdone 60000\nquit\n";
  const std::string joiner = tee.joiner + "until dropseen 300000\nsettle 3000\nshot joinerend.bmp\nquit\n";
  run.program(0).script = host;
  run.program(1).script = joiner;
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(120));
  run.Run(std::chrono::seconds(420));
  const DumpOnFailure dump{run};
  EXPECT_EQ(run.cutShort(), "");
  KeepShots(run);
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;
  // Both lines whole on both machines, in the order typed, after the room's hello.
  const std::vector<std::string> heard = Lines(jo, "NETCHAT "), own = Lines(ho, "NETCHAT ");
  ASSERT_EQ(heard.size(), 3u) << jo;
  EXPECT_EQ(WithoutClock(heard[1]), "75 Hoster: " + first);
  EXPECT_EQ(WithoutClock(heard[2]), "75 Hoster: " + second);
  ASSERT_EQ(own.size(), 3u) << ho;
  EXPECT_EQ(WithoutClock(own[1]), "25 Hoster: " + first);
  EXPECT_EQ(WithoutClock(own[2]), "25 Hoster: " + second);
  // The ball in the water and the drop on both machines.
  const std::vector<std::string> results = Lines(ho, "play: result ");
  ASSERT_EQ(results.size(), 1u) << ho;
  EXPECT_NE(results[0].find(" 296"), std::string::npos) << results[0];  // the drop offered
  const std::vector<std::string> hostDrops = Lines(ho, "drop: confirmed"), joinerDrops = Lines(jo, "drop: confirmed");
  ASSERT_EQ(hostDrops.size(), 1u);
  ASSERT_EQ(joinerDrops.size(), 1u);
  // The drop from the result's panel (kind 2): one stroke before it, three after it.
  for (const std::string& drop : {hostDrops[0], joinerDrops[0]}) {
    EXPECT_EQ(drop.rfind("drop: confirmed kind 2 ", 0), 0u) << drop;
    EXPECT_EQ(drop.substr(drop.find(" strokes ")), " strokes 1 3") << drop;
  }
  // The first line shows in the entry as it is typed, at the panel's place at an address (270,
  // 50: the entry at 300..500 x 149..167): the empty and the typed line differ by the text's
  // pixels, many more than the caret's.
  const shots::Screenshot open = run.program(0).run->Shot("chatopen.bmp");
  const shots::Screenshot typed = run.program(0).run->Shot("chattyped.bmp");
  ASSERT_TRUE(open.Valid() && typed.Valid());
  EXPECT_GT(shots::Differ(open, typed, 300, 149, 500, 167), 150);
  // The drop panel, its arrows and texts (262..432 x 372..430), are the same before and after
  // a line was typed in the chat beside it: nothing of the chat covers them; the second line
  // shows in the entry at the panel's place after a swing (30..230 x 447..465).
  const shots::Screenshot dropOnly = run.program(0).run->Shot("droponly.bmp");
  const shots::Screenshot dropTyped = run.program(0).run->Shot("droptyped.bmp");
  const shots::Screenshot dropChat = run.program(0).run->Shot("dropchat.bmp");
  ASSERT_TRUE(dropOnly.Valid() && dropTyped.Valid() && dropChat.Valid());
  EXPECT_EQ(shots::Differ(dropOnly, dropTyped, 262, 372, 432, 430), 0);
  EXPECT_EQ(shots::Differ(dropOnly, dropChat, 262, 372, 432, 430), 0);
  EXPECT_GT(shots::Differ(dropOnly, dropTyped, 30, 447, 230, 465), 150);
}

}  // namespace
