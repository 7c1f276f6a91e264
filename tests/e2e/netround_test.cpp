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

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/textids.h"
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

using shots::DumpOnFailure;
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
  // Between a click and the next one that needs what it opened, the script waits until the
  // program has carried that out and drawn it ("settle"), not for a time: a fixed wait can run
  // out on a loaded machine, and the next click or the typing fall on a screen not yet there.
  const std::string settle = shots::kSettle;
  t.host = "click 140 262\nuntil shown 30000\nclick 265 408\nuntil hostlobby 30000\nuntil hostonline 30000\n" + settle +
           "click 518 155\n" +
           settle + "click 380 180\ntext Morning round\nkey Return\n" + settle + "click 300 232\nuntil hostroom 30000\n" +
           settle + "until validated 60000\n" + settle + "until chatline 30000\n" + settle +
           "moveto 321 180\nwait 100\ndown right\nwait 100\nup right\n" + settle + "click 444 462\n"
           "until hoststart 30000\nuntil hostcourse 60000\nuntil joinercourse 60000\n" + settle + "click 552 403\n"
           "until hostmatch 30000\nuntil joinermatch 30000\n" + settle + "click 552 362\n"
           "until hostselect 30000\nuntil joinerselect 30000\n" + settle + "click 200 92\n" + settle + "click 532 422\n"
           "until hostoptions 30000\nuntil joineroptions 30000\n" + settle + holes + "shot hostholes.bmp\nclick 563 418\n";
  t.joiner = "click 140 262\nuntil shown 30000\nuntil hostroom 60000\nclick 265 408\nuntil prompt 30000\n" + settle +
             "click 388 172\nkey End\n";
  for (int i = 0; i < 20; ++i) t.joiner += "key BackSpace\n";
  t.joiner += "text " + hostAddress + "\nkey Return\nclick 294 231\nuntil listed 30000\nuntil gamelisted 30000\n" + settle +
              "click 323 195\nuntil joinerroom 30000\n" + settle + "click 300 395\ntext Hello host\n"
              "key Return\nuntil ownline 30000\n" + settle +
              "until joinerstart 30000\nuntil joinercourse 60000\nuntil joinerselect 60000\n" + settle +
              "click 200 92\n" + settle + "until hostoptions 60000\n"
              "click 532 422\nuntil joineroptions 30000\nuntil hostoptions 30000\nuntil holeschosen 120000\nsettle 3000\n"
              "click 563 418\n";
  shots::AddMeetingCues(run);
  // What the lobbies show once their server has answered: the host among the players online
  // (its lobby ready to make a game), and the host's game in the joiner's list of games (its box
  // there to be clicked; the list comes a moment after the lobby's first event).
  run.AddCue({false, 0, "LOBBYLIST 0 count=1 ", 1, run.ProgramFile(0, "hostonline")});
  run.AddCue({false, 1, "shown=Morning round\n", 1, run.ProgramFile(1, "gamelisted")});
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
          "click 130 410\nsettle 3000\ntext " + second + "\nsettle 3000\nshot droptyped.bmp\nkey Return\n"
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
  // shows in the entry at the panel's place after a swing (30..230 x 401..419).
  const shots::Screenshot dropOnly = run.program(0).run->Shot("droponly.bmp");
  const shots::Screenshot dropTyped = run.program(0).run->Shot("droptyped.bmp");
  const shots::Screenshot dropChat = run.program(0).run->Shot("dropchat.bmp");
  ASSERT_TRUE(dropOnly.Valid() && dropTyped.Valid() && dropChat.Valid());
  EXPECT_EQ(shots::Differ(dropOnly, dropTyped, 262, 372, 432, 430), 0);
  EXPECT_EQ(shots::Differ(dropOnly, dropChat, 262, 372, 432, 430), 0);
  EXPECT_GT(shots::Differ(dropOnly, dropTyped, 30, 401, 230, 419), 150);
}

}  // namespace

namespace {

// The lines of `output` holding `text` that stand before the first line holding `mark` (all of
// them when no line holds it).
std::vector<std::string> LinesBefore(const std::string& output, const std::string& text, const std::string& mark) {
  const size_t end = output.find(mark);
  return Lines(end == std::string::npos ? output : output.substr(0, end), text);
}

// The handicap kind of a start folder's saved player 1 (the profile's flags, byte 40: its bits 4-5).
void SetPlayerLevel(const shots::GameRun& run, unsigned level) {
  const std::filesystem::path file = run.start / std::filesystem::path("SAVED/PLAYERS/00000001.PLR");
  std::string bytes = testsupport::ReadFile(file);
  ASSERT_GT(bytes.size(), 40u);
  bytes[40] = static_cast<char>((static_cast<u8>(bytes[40]) & ~0x30u) | (level << 4));
  testsupport::WriteFile(file, bytes);
}

// The time from one cue's file to another's, in ms (a failure when either was never made).
long long CueGapMs(const NetRun& run, const std::string& from, const std::string& to) {
  const auto a = run.MadeAt(from), b = run.MadeAt(to);
  EXPECT_TRUE(a.has_value()) << from;
  EXPECT_TRUE(b.has_value()) << to;
  if (!a || !b) return -1;
  return std::chrono::duration_cast<std::chrono::milliseconds>(*b - *a).count();
}

}  // namespace

// The play options of a network game are one set, the host's. The host's player is of handicap
// kind 2, the joiner's of kind 1: both screens open with the preset of the lowest kind in the
// whole table, kind 1 (the match settings' preset of level 1: tee 2, 9 Mulligans, gimmes of 46
// cm, wind and gusts 16, the ground 66, no handicap strokes, no strict rules), not each machine
// with its own player's (the options' lines name the players seated and the lowest kind). The
// host then changes the tee (to the fourth line, tee 3), the wind by dragging its slider's thumb
// past the track's right end (100: the thumb stops there) and by its left arrow (98), the
// Mulligans by the spinner's upper arrow (9 to the next choice, 18), and the holes (the front
// nine, then chosen ones down to hole 3 alone, as ChooseHoles does); after each change the
// joiner's options read as the host's, within a second of the host's action. The joiner's own clicks on its options (a tee, the wind's left
// arrow, the spinner's lower arrow, the holes' first line) change nothing. Both start with the
// same options; at the first address both read the same tee, yards to the pin and wind, and the
// hole is played to the same card on both.
TEST(NetRound, TwoProgramsOfDifferentLevelsPlayTheHostsPlayOptions) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  // The wind slider (381..522 x 93..110, its arrows at its ends; its thumb's middle at about
  // x 400 + 1.1 x the wind, 417 for 16), the Mulligans' spinner (its arrows one above the other
  // at 592, 302).
  const std::string hostOptions =
      "until hostsettled 120000\nuntil joinersettled 120000\nsettle 3000\nshot hostopen.bmp\n"
      "click 236 142\nshot hostact1.bmp\nuntil joinerseen1 30000\nsettle 3000\n"
      "moveto 417 101\nsettle 3000\ndown left\nwait 100\nmove 150 0\nwait 100\nmove 150 0\nwait 600\nup left\n"
      "shot hostact2.bmp\nuntil joinerseen2 30000\nsettle 3000\n"
      "click 388 101\nshot hostact3.bmp\nuntil joinerseen3 30000\nsettle 3000\n"
      "click 600 310\nshot hostact4.bmp\nuntil joinerseen4 30000\nsettle 3000\n" +
      ChooseHoles({1, 2, 4, 5, 6, 7, 8, 9}, {}) + "shot hostact5.bmp\nuntil joinerseen5 30000\nsettle 3000\n"
      "shot hostchosen.bmp\nuntil joinerdone 120000\n";
  ToTheTee tee = LobbyToTee(run, run.program(0).address(), hostOptions);
  const std::string joinerOptions =
      "until joinersettled 120000\nsettle 3000\nshot joineropen.bmp\nuntil joinerseen5 180000\nsettle 3000\n"
      "shot joinerchosen.bmp\nclick 236 79\nsettle 3000\nclick 386 101\nsettle 3000\nclick 600 330\nsettle 3000\n"
      "click 236 200\nsettle 3000\nshot joinerclicked.bmp\n";
  const std::string holesChosen = "until holeschosen 120000\n";
  ASSERT_NE(tee.joiner.find(holesChosen), std::string::npos);
  tee.joiner.replace(tee.joiner.find(holesChosen), 0, joinerOptions);
  for (size_t to : {0u, 1u}) {
    run.AddCue({false, 0, "options: shown ", 2, run.ProgramFile(to, "hostsettled")});
    run.AddCue({false, 1, "options: shown ", 2, run.ProgramFile(to, "joinersettled")});
    // What the joiner's options read once it has followed each action: the tee, the wind at
    // the slider's right end (100) and one step back from it by the left arrow (98), the next
    // Mulligans choice after 9 (18).
    const char* seen[] = {"options: changed players 2 kind 1 tee 3 wind 16 ", " tee 3 wind 100 gusts ", " tee 3 wind 98 gusts ",
                          " tee 3 wind 98 gusts 16 ground 66 mulligans 18 "};
    for (int k = 1; k <= 4; ++k) {
      run.AddCue({false, 1, seen[k - 1], 1, run.ProgramFile(to, "joinerseen" + std::to_string(k))});
    }
    run.AddCue({false, 1, " row 3 holes 3\n", 1, run.ProgramFile(to, "joinerseen5")});
    run.AddCue({false, 1, "SHOT joinerclicked.bmp", 1, run.ProgramFile(to, "joinerdone")});
  }
  for (int k = 1; k <= 5; ++k) {
    run.AddCue({false, 0, "SHOT hostact" + std::to_string(k) + ".bmp", 1, run.ProgramFile(0, "hostact" + std::to_string(k))});
  }
  const char* who[] = {"host", "joiner"};
  std::string host = tee.host + OwnTurns(run, 0, 3, kMostTurns);
  std::string joiner = tee.joiner + OwnTurns(run, 1, 3, kMostTurns);
  for (size_t i : {0u, 1u}) {
    std::string& script = i == 0 ? host : joiner;
    const std::string me = who[i], other = who[1 - i];
    for (size_t to : {0u, 1u}) run.AddCue({false, i, "play: card hole 3\n", 1, run.ProgramFile(to, me + "card3")});
    run.AddCue({false, i, "SHOT " + me + "card3.bmp", 1, run.ProgramFile(1 - i, me + "card3seen")});
    run.AddCue({false, i, "play: round over ", 1, run.ProgramFile(i, me + "over")});
    script += "until hostcard3 180000\nuntil joinercard3 180000\nuntil " + me + "over 60000\nsettle 3000\nkey Return\n"
              "settle 3000\nshot " + me + "card3.bmp\nuntil " + other + "card3seen 60000\nquit\n";
  }
  run.program(0).script = host;
  run.program(1).script = joiner;
  PrepareHostAndJoiner(run);
  SetPlayerLevel(*run.program(0).run, 2);
  SetPlayerLevel(*run.program(1).run, 1);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(120));
  run.Run(std::chrono::seconds(560));
  const DumpOnFailure dump{run};
  EXPECT_EQ(run.cutShort(), "");
  KeepShots(run);
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;

  // Both open with the preset of kind 1, from the whole table, once every machine's players are
  // seated (the second showing: the first is made before the others' players have come).
  const std::string preset = "players 2 kind 1 tee 2 wind 16 gusts 16 ground 66 mulligans 9 gimme 46 strict 0 strokes 0 row 0 holes "
                             "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18";
  const std::vector<std::string> hostShown = Lines(ho, "options: shown "), joinerShown = Lines(jo, "options: shown ");
  ASSERT_EQ(hostShown.size(), 2u) << ho;
  ASSERT_EQ(joinerShown.size(), 2u) << jo;
  EXPECT_EQ(hostShown[1], "options: shown " + preset);
  EXPECT_EQ(joinerShown[1], "options: shown " + preset);

  // After each of the host's actions the joiner's options read as the host's did, within a
  // second of the action.
  const std::vector<std::string> joinerChanged = Lines(jo, "options: changed ");
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const std::vector<std::string> hostSoFar = LinesBefore(ho, "options: changed ", "SHOT hostact" + std::to_string(k) + ".bmp");
    ASSERT_FALSE(hostSoFar.empty());
    EXPECT_NE(std::find(joinerChanged.begin(), joinerChanged.end(), hostSoFar.back()), joinerChanged.end()) << hostSoFar.back();
    EXPECT_LT(CueGapMs(run, run.ProgramFile(0, "hostact" + std::to_string(k)), run.ProgramFile(0, "joinerseen" + std::to_string(k))), 1000);
  }
  // The joiner's own clicks changed nothing: no change of its options from its first click on.
  EXPECT_TRUE(Lines(jo.substr(jo.find("SHOT joinerchosen.bmp")), "options: changed ").empty()) << jo;
  // One set of options at Start, on both: the host's.
  const std::vector<std::string> hostStart = Lines(ho, "options: start "), joinerStart = Lines(jo, "options: start ");
  ASSERT_EQ(hostStart.size(), 1u);
  EXPECT_EQ(hostStart, joinerStart);
  EXPECT_NE(hostStart[0].find(" tee 3 wind 98 gusts 16 ground 66 mulligans 18 gimme 46 "), std::string::npos) << hostStart[0];
  EXPECT_NE(hostStart[0].find(" holes 3"), std::string::npos) << hostStart[0];
  // At the first address both read the same tee, yards and wind: the host's.
  const std::vector<std::string> hostAddress = Lines(ho, "play: address hole 3 "), joinerAddress = Lines(jo, "play: address hole 3 ");
  ASSERT_FALSE(hostAddress.empty());
  ASSERT_FALSE(joinerAddress.empty());
  EXPECT_EQ(hostAddress[0], joinerAddress[0]);
  EXPECT_EQ(hostAddress[0].rfind("play: address hole 3 tee 3 ", 0), 0u) << hostAddress[0];
  // The hole, played to the same card on both.
  const std::vector<std::string> hostResults = Lines(ho, "play: result "), joinerResults = Lines(jo, "play: result ");
  ASSERT_EQ(hostResults.size(), joinerResults.size());
  for (size_t i = 0; i < hostResults.size(); ++i) EXPECT_EQ(WithoutOffer(hostResults[i]), WithoutOffer(joinerResults[i])) << i;
  const std::vector<std::string> hostCards = Lines(ho, "play: card scores "), joinerCards = Lines(jo, "play: card scores ");
  ASSERT_EQ(hostCards.size(), 1u);
  EXPECT_EQ(hostCards, joinerCards);
}

// A partner's shot that does not fit this machine's hole: the host's machine sends every shot
// with its start moved 500 m east (the test build's TEEMARK_SHOT_START_SHIFT), where the
// joiner's photograph of the tee cannot show a golfer. The host tees off on hole 3. Expected:
// the joiner refuses the shot and says so in its trace, and does not end: both machines are told
// that the game cannot go on (the game over, as when a player leaves: the network event 33 on
// both) and are back in their lobbies, where each program goes on and quits from its script
// without a fault.
TEST(NetRound, TwoProgramsAPartnersShotThatDoesNotFitIsRefusedAndEndsNoProgram) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = LobbyToTee(run, run.program(0).address(), ChooseHoles({1, 2, 4, 5, 6, 7, 8, 9}, {}));
  run.AddCue({false, 0, "play: turn here hole 3 ", 1, run.ProgramFile(0, "hostturn")});
  run.AddCue({false, 1, "play: turn there hole 3 ", 1, run.ProgramFile(0, "hostturnseen")});
  // Each told in its lobby that the game cannot go on.
  for (size_t i : {0u, 1u}) {
    for (size_t to : {0u, 1u}) run.AddCue({false, i, "NETMESSAGE ", 1, run.ProgramFile(to, std::string(i == 0 ? "host" : "joiner") + "over")});
  }
  run.AddCue({false, 1, "SHOT joinerlobby.bmp", 1, run.ProgramFile(0, "joinerdone")});
  run.program(0).script = tee.host + "until hostturn 180000\nuntil hostturnseen 180000\nsettle 3000\nplan\n"
                          "until joinerover 120000\nuntil hostover 120000\nsettle 3000\nshot hostlobby.bmp\nuntil joinerdone 60000\nquit\n";
  run.program(1).script = tee.joiner + "until joinerover 300000\nuntil hostover 120000\nsettle 3000\nshot joinerlobby.bmp\nquit\n";
  run.program(0).env["TEEMARK_SHOT_START_SHIFT"] = "500";
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(120));
  run.Run(std::chrono::seconds(420));
  const DumpOnFailure dump{run};
  EXPECT_EQ(run.cutShort(), "");
  KeepShots(run);
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;
  EXPECT_EQ(jo.find("doesn't fit this photo"), std::string::npos) << jo;
  const std::string trace = testsupport::ReadFile(run.program(1).run->start / "trace.txt");
  EXPECT_NE(trace.find("does not fit this machine's hole"), std::string::npos);
  // No result of the shot on the joiner: it was never played there.
  EXPECT_EQ(Lines(ho, "play: result ").size(), 1u) << ho;
  EXPECT_TRUE(Lines(jo, "play: result ").empty()) << jo;
  // Both back in their lobbies (1107, after the play screen 200), and told there why.
  for (const std::string* output : {&ho, &jo}) {
    const size_t play = output->find(" 200\n");
    ASSERT_NE(play, std::string::npos) << *output;
    EXPECT_NE(output->find(" 1107\n", play), std::string::npos) << *output;
    const std::vector<std::string> told = Lines(*output, "NETMESSAGE ");
    ASSERT_EQ(told.size(), 1u) << *output;
    EXPECT_EQ(told[0].substr(told[0].rfind(' ') + 1), std::to_string(kTxtPlayerLeft));
  }
}
