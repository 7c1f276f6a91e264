// Two programs in a network game, on the play screen, where a player asks to leave or presses what
// is not his to press:
// - Options, Quit and the question "Do you really want to quit?", on a player's own turn and on
//   the other's, answered No (play goes on, the next shots are played) and Yes (the round ends on
//   both machines: each is back in its lobby and its player quits from there; nobody waits). A
//   question still open when the other player's shot arrives stays until it is answered.
// - The Swing button pressed on the machine that only watches the turn: it takes no click, and
//   the turn's own player plays on, then the watching player takes his turn.
// - A ball driven into the water and dropped: both machines put the dropped ball on the same
//   spot and count the same strokes, and the next shot is played from there on both.
// - A drop through the in-game menu's row: made on both machines alike, and play goes on.
// - A machine slow to reveal its address: the shot of a machine ahead waits until it is shown.
// Each program is driven by its input script from the main menu's Network entry through the
// lobby, the room and the game's screens to hole 1's tee (the head of the whole-hole road in
// netroad_test.cpp); every step waits on a cue made from the programs' lines, never on the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "coursemodel.h"
#include "netpair.h"
#include "netrun.h"
#include "screenshot.h"
#include "shotroads.h"
#include "support/process.h"

namespace {

using netpair::AfterTheRound;
using netpair::ANewGameAfterTheRound;
using netpair::ExpectOnlyTheNewGameListed;
using netpair::Lines;
using netpair::PrepareHostAndJoiner;
using netpair::SetGlobal;
using netpair::WithoutOffer;

using shots::DumpOnFailure;
using shots::NetRun;

// The play screen's places: the Swing button (204, at 248, 440), the Options button (206) and,
// in a network game's in-game menu, its bottom row Quit (the rows are built from the bottom at
// y 420 upward, quit the first); the question's Yes and No (the dialogue's two buttons at x 233
// and 339, y 225); the after-shot panel's OK (272, 332); on the card, the save question's No
// and the card's Next.
constexpr const char* kSwing = "312 457";
constexpr const char* kOptions = "40 462";
constexpr const char* kQuitRow = "79 432";
constexpr const char* kYes = "266 237";
constexpr const char* kNo = "372 237";
constexpr const char* kResultOk = "272 332";
constexpr const char* kCardNo = "372 237";
constexpr const char* kCardNext = "576 466";
// The lost-ball panel's drop (248, 181) and the drop panel's OK (300, 380).
constexpr const char* kLostBallDrop = "280 191";
constexpr const char* kDropOk = "345 389";

using ToTheTee = shots::TeeScripts;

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

// The menu's Quit and the question over the play screen: screenshots NAME-before.bmp of the
// play screen, then NAME.bmp of the question (the pointer on No, where the question puts it).
std::string AskToQuit(const std::string& name) {
  return std::string("settle 5000\nmoveto ") + kNo + "\nsettle 5000\nshot " + name + "-before.bmp\nclick " + kOptions +
         "\nsettle 5000\nclick " + kQuitRow + "\nsettle 5000\nmoveto " + kNo + "\nsettle 5000\nshot " + name + ".bmp\n";
}

// The question's frame (180, 150; 280 by 110 with its buttons): it shows in `asked` over the
// play screen of `before`, and still in `still`, unchanged.
void ExpectQuestionStill(const NetRun& run, size_t who, const std::string& before, const std::string& asked,
                         const std::string& still) {
  const shots::Screenshot b = const_cast<NetRun&>(run).program(who).run->Shot(before);
  const shots::Screenshot a = const_cast<NetRun&>(run).program(who).run->Shot(asked);
  const shots::Screenshot s = const_cast<NetRun&>(run).program(who).run->Shot(still);
  ASSERT_TRUE(b.Valid() && a.Valid() && s.Valid()) << who;
  constexpr int kX0 = 180, kY0 = 150, kX1 = 460, kY1 = 260, kArea = (kX1 - kX0) * (kY1 - kY0);
  EXPECT_GT(shots::Differ(b, a, kX0, kY0, kX1, kY1), kArea / 4) << who << ": no question in " << asked;
  EXPECT_LT(shots::Differ(a, s, kX0, kY0, kX1, kY1), kArea / 100) << who << ": the question went before " << still;
}

// Both programs back in their lobbies after the play screen (1107 after 200), and their clean
// end.
void ExpectBothBackInTheirLobbies(NetRun& run) {
  for (size_t i : {0u, 1u}) {
    const std::string& out = run.program(i).output;
    const size_t play = out.find(" 200\n");
    ASSERT_NE(play, std::string::npos) << i;
    EXPECT_NE(out.find(" 1107\n", play), std::string::npos) << i << ": not back in the lobby";
    EXPECT_EQ(run.program(i).exitCode, 0) << i;
  }
}

// The first results (the shots both machines have played through) alike on both machines: `at
// least` of them, and no more than `most`.
void ExpectResultsAlike(NetRun& run, size_t least, size_t most) {
  const std::vector<std::string> host = Lines(run.program(0).output, "play: result ");
  const std::vector<std::string> joiner = Lines(run.program(1).output, "play: result ");
  EXPECT_GE(std::min(host.size(), joiner.size()), least);
  EXPECT_LE(std::max(host.size(), joiner.size()), most);
  for (size_t i = 0; i < std::min(host.size(), joiner.size()); ++i) {
    EXPECT_EQ(WithoutOffer(host[i]), WithoutOffer(joiner[i])) << i;
  }
}

// The host asks to quit on his own turn at the tee and answers No: he plays his shot and OK.
// At the joiner's turn he asks again; the joiner presses Swing meanwhile (his planned shot),
// and the host's question is still there to be answered Yes: the round ends on both machines.
// Back in their lobbies neither lists the game just played; the host makes a new one, which the
// joiner's lobby lists and the joiner joins.
TEST(NetQuit, TwoProgramsTheHostSaysNoOnHisTurnThenYesOnTheOthers) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = shots::SavedPlayersToTee(run);
  DumpOnFailure dump{run};
  CueBoth(run, 0, "play: turn here hole 1 ", 1, "hostturn");
  CueBoth(run, 0, "play: result ", 1, "hostresult");
  CueBoth(run, 1, "play: result ", 1, "joinersawit");
  CueBoth(run, 0, "play: turn there hole 1 ", 1, "hostwatches");
  CueBoth(run, 1, "play: turn here hole 1 ", 1, "joinerturn");
  CueBoth(run, 0, "SHOT hostasked2.bmp", 1, "hostasked2");
  CueBoth(run, 1, "play: plan ", 1, "joinerswung");
  // The round over: each program's lobby again, after its play screen.
  CueBoth(run, 0, " 1107\n", 1, "hostlobbyagain", " 200\n");
  CueBoth(run, 1, " 1107\n", 1, "joinerlobbyagain", " 200\n");
  const AfterTheRound after = ANewGameAfterTheRound(run);
  run.program(0).script = tee.host + "until hostturn 180000\n" + AskToQuit("hostasked1") + "click " + kNo +
                          "\nsettle 5000\nplan\nuntil hostresult 120000\nuntil joinersawit 120000\nsettle 3000\nclick " +
                          kResultOk + "\nuntil hostwatches 120000\n" + AskToQuit("hostasked2") +
                          "until joinerswung 120000\nsettle 5000\nshot hoststill.bmp\nclick " + kYes +
                          "\nuntil hostlobbyagain 120000\nuntil joinerlobbyagain 120000\n" + after.host;
  run.program(1).script = tee.joiner + "until joinerturn 180000\nuntil hostasked2 120000\nplan\n"
                          "until joinerlobbyagain 120000\nuntil hostlobbyagain 120000\n" + after.joiner;
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(420));
  EXPECT_EQ(run.cutShort(), "");
  // After No the host's shot went to the joiner; the joiner's, pressed while the host's question
  // stood, is played or not as the end of the round finds it.
  ExpectResultsAlike(run, 1, 2);
  ExpectQuestionStill(run, 0, "hostasked2-before.bmp", "hostasked2.bmp", "hoststill.bmp");
  ExpectBothBackInTheirLobbies(run);
  ExpectOnlyTheNewGameListed(run);
}

// The joiner asks to quit while the host is at his tee shot; the host presses Swing meanwhile
// (his planned shot), the joiner's question is still there, and Esc answers it No: the host's
// shot then shows on the joiner alike. On his own turn the joiner asks again and answers Yes by
// the keyboard (Return on Yes): the round ends on both machines.
TEST(NetQuit, TwoProgramsTheJoinerSaysNoOnTheOthersTurnThenYesOnHis) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = shots::SavedPlayersToTee(run);
  DumpOnFailure dump{run};
  CueBoth(run, 1, "play: turn there hole 1 ", 1, "joinerwatches");
  CueBoth(run, 0, "play: turn here hole 1 ", 1, "hostturn");
  CueBoth(run, 1, "SHOT joinerasked1.bmp", 1, "joinerasked1");
  CueBoth(run, 0, "play: plan ", 1, "hostswung");
  CueBoth(run, 0, "play: result ", 1, "hostresult");
  CueBoth(run, 1, "play: result ", 1, "joinersawit");
  CueBoth(run, 1, "play: turn here hole 1 ", 1, "joinerturn");
  CueBoth(run, 0, " 1107\n", 1, "hostlobbyagain", " 200\n");
  CueBoth(run, 1, " 1107\n", 1, "joinerlobbyagain", " 200\n");
  run.program(0).script = tee.host + "until hostturn 180000\nuntil joinerasked1 120000\nplan\nuntil hostresult 120000\n"
                          "until joinersawit 120000\nsettle 3000\nclick " + kResultOk +
                          "\nuntil hostlobbyagain 120000\nuntil joinerlobbyagain 120000\nsettle 3000\nquit\n";
  run.program(1).script = tee.joiner + "until joinerwatches 180000\n" + AskToQuit("joinerasked1") +
                          "until hostswung 120000\nsettle 5000\nshot joinerstill.bmp\nkey Escape\n"
                          "until joinerturn 120000\n" + AskToQuit("joinerasked2") + "moveto " + kYes +
                          "\nsettle 5000\nkey Return\nuntil joinerlobbyagain 120000\nuntil hostlobbyagain 120000\nsettle 3000\nquit\n";
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(360));
  EXPECT_EQ(run.cutShort(), "");
  // The host's shot, alike on both; the joiner left on his turn without a shot.
  ExpectResultsAlike(run, 1, 1);
  ExpectQuestionStill(run, 1, "joinerasked1-before.bmp", "joinerasked1.bmp", "joinerstill.bmp");
  ExpectBothBackInTheirLobbies(run);
}

// The joiner watches the host's turn at the tee and presses where the Swing button stands, by
// the mouse and by Return: his program waits for nothing. The host plays his tee shot and OK;
// the joiner then plays his own, both results alike on both machines; then both quit.
TEST(NetQuit, TwoProgramsTheWatchersSwingButtonTakesNoClick) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = shots::SavedPlayersToTee(run);
  DumpOnFailure dump{run};
  CueBoth(run, 1, "play: turn there hole 1 ", 1, "joinerwatches");
  CueBoth(run, 0, "play: turn here hole 1 ", 1, "hostturn");
  CueBoth(run, 1, "SHOT joinerpressed.bmp", 1, "joinerpressed");
  CueBoth(run, 0, "play: result ", 1, "hostresult");
  CueBoth(run, 1, "play: result ", 1, "joinersawit");
  CueBoth(run, 1, "play: turn here hole 1 ", 1, "joinerturn");
  CueBoth(run, 1, "play: result ", 2, "joinerresult");
  CueBoth(run, 0, "play: result ", 2, "hostsawit");
  CueBoth(run, 1, "SHOT joinerdone.bmp", 1, "joinerdone");
  run.program(0).script = tee.host + "until hostturn 180000\nuntil joinerpressed 180000\nplan\nuntil hostresult 120000\n"
                          "until joinersawit 120000\nsettle 3000\nclick " + kResultOk +
                          "\nuntil hostsawit 120000\nuntil joinerdone 60000\nsettle 3000\nquit\n";
  run.program(1).script = tee.joiner + "until joinerwatches 180000\nsettle 5000\nclick " + kSwing +
                          "\nsettle 5000\nkey Return\nsettle 5000\nshot joinerpressed.bmp\nuntil joinerturn 120000\nplan\n"
                          "until joinerresult 120000\nuntil hostsawit 60000\nsettle 3000\nshot joinerdone.bmp\nquit\n";
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(300));
  EXPECT_EQ(run.cutShort(), "");
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;
  ExpectResultsAlike(run, 2, 2);
  // Each shot was played by its own player: the first at the host, the second at the joiner.
  const std::vector<std::string> hostTurns = Lines(run.program(0).output, "play: turn ");
  ASSERT_GE(hostTurns.size(), 2u);
  EXPECT_EQ(hostTurns[0].rfind("play: turn here ", 0), 0u) << hostTurns[0];
  EXPECT_EQ(hostTurns[1].rfind("play: turn there ", 0), 0u) << hostTurns[1];
  // Each machine waited at the swing's semaphore once a shot, twice in all: the watcher's press
  // added no wait of its own (it used to wait there for a swing nobody had started).
  for (size_t i : {0u, 1u}) {
    const std::vector<std::string> waits =
        Lines(testsupport::ReadFile(run.program(i).run->start / "trace.txt"), "Gameclt : NETWaitSemaphore : ");
    EXPECT_EQ(std::count(waits.begin(), waits.end(), "Gameclt : NETWaitSemaphore : 7"), 2) << i;
  }
}

// A machine's own turns on hole 1, each a planned shot and its after-shot panel's OK, as many
// as the hole takes: the nth turn is cued by the nth "here" address, its result by the first
// result after it. Once the hole's card shows, the turns not taken pass at once (their cues are
// made by the card, and a verb is refused once the hole is over).
std::string OwnTurnsOnHoleOne(NetRun& run, size_t machine, size_t most) {
  std::string script;
  for (size_t n = 1; n <= most; ++n) {
    const std::string turn = "turn" + std::to_string(n), result = "result" + std::to_string(n);
    run.AddCue({false, machine, "play: turn here hole 1 ", n, run.ProgramFile(machine, turn)});
    run.AddCueAfter("play: turn here hole 1 ", {false, machine, "play: result ", 1, run.ProgramFile(machine, result)}, n);
    for (const std::string& file : {turn, result}) run.AddCue({false, machine, "play: card hole 1", 1, run.ProgramFile(machine, file)});
    script += "until " + turn + " 180000\nplan\nuntil " + result + " 120000\nsettle 3000\nclick " + kResultOk + "\n";
  }
  return script;
}

// A machine's two turns on hole 2, its player `player` (the host's 0, the joiner's 1): the tee
// shot planned into the lake, the lost ball's drop and the drop panel's OK at the first legal
// point; then, at his address three strokes in (the tee shot and its penalty counted), a
// planned shot and OK. Each address is cued by its own lines, whatever the other player does
// between them; a screenshot of each address as its own machine shows it (the plate's stroke
// and distance).
std::string TurnsIntoTheLake(NetRun& run, size_t machine, int player, const std::string& lake) {
  const std::string who = machine == 0 ? "host" : "joiner";
  const std::string ready = "play: ready hole 2 player " + std::to_string(player) + " strokes ";
  run.AddCue({false, machine, ready + "1", 1, run.ProgramFile(machine, "tee2")});
  run.AddCue({false, machine, "play: result hole 2 player " + std::to_string(player) + " strokes 1 ", 1,
              run.ProgramFile(machine, "inthelake")});
  run.AddCue({false, machine, ready + "3", 1, run.ProgramFile(machine, "dropped")});
  run.AddCue({false, machine, "play: result hole 2 player " + std::to_string(player) + " strokes 3 ", 1,
              run.ProgramFile(machine, "fromthedrop")});
  return "until tee2 180000\nsettle 3000\nshot " + who + "-tee2.bmp\nplan " + lake + "\nuntil inthelake 120000\nsettle 3000\n"
         "shot " + who + "-inthelake.bmp\nclick " + kLostBallDrop + "\nsettle 5000\nshot " + who + "-droppanel.bmp\nclick " +
         kDropOk + "\nuntil dropped 180000\nsettle 3000\nshot " + who + "-dropped.bmp\nplan\nuntil fromthedrop 120000\n"
         "settle 3000\nclick " + kResultOk + "\n";
}

// The centre of hole 2's lake (the demo course's model, which the hole's files are made from),
// as "X Z" for "plan": the shortest club whose flight reaches it puts the ball in the water.
std::string LakeOfHoleTwo() {
  const MkHoleModel::WaterBody& lake = MkGetDemoCourse().holes[1].water.at(0);
  std::ostringstream text;
  text << lake.centre.x << " " << lake.centre.z;
  return text.str();
}

constexpr size_t kMostTurns = 8;

// Hole 1 played out turn by turn, its card on both, No to saving and Next; on hole 2 each
// player's tee shot goes into the lake and he drops: both machines put every dropped ball on the
// same spot with the same strokes, and the shots played from the drops rest alike on both.
TEST(NetQuit, TwoProgramsDropFromTheWaterOnTheSameSpot) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = shots::SavedPlayersToTee(run);
  DumpOnFailure dump{run};
  std::string host = tee.host + OwnTurnsOnHoleOne(run, 0, kMostTurns);
  std::string joiner = tee.joiner + OwnTurnsOnHoleOne(run, 1, kMostTurns);
  CueBoth(run, 0, "play: card hole 1", 1, "hostcard");
  CueBoth(run, 1, "play: card hole 1", 1, "joinercard");
  CueBoth(run, 0, "SHOT hostcard.bmp", 1, "hostcardseen");
  CueBoth(run, 1, "SHOT joinercard.bmp", 1, "joinercardseen");
  const auto onTheCard = [](const std::string& who, const std::string& other) {
    return "until " + who + "card 180000\nuntil " + other + "card 120000\nsettle 3000\nshot " + who + "card.bmp\nuntil " +
           other + "cardseen 60000\nclick " + kCardNo + "\nsettle 2000\nclick " + kCardNext + "\n";
  };
  host += onTheCard("host", "joiner") + TurnsIntoTheLake(run, 0, 0, LakeOfHoleTwo());
  joiner += onTheCard("joiner", "host") + TurnsIntoTheLake(run, 1, 1, LakeOfHoleTwo());
  // Both players' shots from their drops on both machines: both quit.
  for (size_t i : {0u, 1u}) {
    for (int player : {0, 1}) {
      run.AddCue({false, i, "play: result hole 2 player " + std::to_string(player) + " strokes 3 ", 1,
                  run.ProgramFile(i, "fromdrop" + std::to_string(player))});
    }
  }
  host += "until fromdrop0 180000\nuntil fromdrop1 180000\nsettle 3000\nquit\n";
  joiner += "until fromdrop0 180000\nuntil fromdrop1 180000\nsettle 3000\nquit\n";
  run.program(0).script = host;
  run.program(1).script = joiner;
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(480));
  EXPECT_EQ(run.cutShort(), "");
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;
  // Two drops, one a player, each at the same spot with the same strokes on both machines.
  const std::vector<std::string> hostDrops = Lines(ho, "drop: confirmed "), joinerDrops = Lines(jo, "drop: confirmed ");
  ASSERT_EQ(hostDrops.size(), 2u);
  EXPECT_EQ(hostDrops, joinerDrops);
  // Every result alike: the lost balls' and those played from the drops.
  const std::vector<std::string> hostResults = Lines(ho, "play: result hole 2 "), joinerResults = Lines(jo, "play: result hole 2 ");
  ASSERT_EQ(hostResults.size(), 4u);
  ASSERT_EQ(joinerResults.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(WithoutOffer(hostResults[i]), WithoutOffer(joinerResults[i])) << i;
  // The first two lost in the water, each offering the drop (296) where it was played.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NE((hostResults[i] + joinerResults[i]).find(" 296"), std::string::npos) << hostResults[i];
  }
  // Every address of hole 2 names the same player with the same strokes on both machines (a
  // view revealed twice at one address says so twice: counted once).
  const auto addresses = [](const std::string& output) {
    std::vector<std::string> lines = Lines(output, "play: ready hole 2 ");
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
  };
  // The road ends once both have shown the four results: one machine may already be at the
  // next address the other has not reached. And a machine still on the card when the other
  // player has teed off goes straight to his swing, without revealing that address. So what one
  // machine shows before the first address the other shows too, and after the last, is left
  // out; the addresses between are the same on both, in the same order.
  std::vector<std::string> hostAddresses = addresses(ho), joinerAddresses = addresses(jo);
  const auto shownBy = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  const auto trim = [&](std::vector<std::string>& lines, const std::vector<std::string>& other) {
    while (!lines.empty() && !shownBy(other, lines.front())) lines.erase(lines.begin());
    while (!lines.empty() && !shownBy(other, lines.back())) lines.pop_back();
  };
  trim(hostAddresses, joinerAddresses);
  trim(joinerAddresses, hostAddresses);
  EXPECT_GE(hostAddresses.size(), 3u);
  EXPECT_EQ(hostAddresses, joinerAddresses);
}

// The joiner's machine takes 3 s over revealing each address (TEEMARK_REVEAL_WAIT_MS), so the
// host's tee shot, planned the moment his own address is shown, reaches it while it still
// reveals. The shot waits for the reveal: on each machine every shot's result follows the
// address of its own player and strokes, both play their first shots alike, and both come to
// the third address alike (where a ball left on its old spot by a reveal run over the shot
// ended the program: the swing's place did not fit the photograph).
TEST(NetQuit, TwoProgramsAShotFromAMachineAheadWaitsUntilTheAddressIsShown) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  run.program(1).env["TEEMARK_REVEAL_WAIT_MS"] = "3000";
  const ToTheTee tee = shots::SavedPlayersToTee(run);
  DumpOnFailure dump{run};
  CueBoth(run, 0, "play: turn ", 3, "hostthird");
  CueBoth(run, 1, "play: turn ", 3, "joinerthird");
  run.program(0).script = tee.host + OwnTurnsOnHoleOne(run, 0, 1) + "until hostthird 180000\nuntil joinerthird 120000\nsettle 3000\nquit\n";
  run.program(1).script = tee.joiner + OwnTurnsOnHoleOne(run, 1, 1) + "until joinerthird 180000\nuntil hostthird 120000\nsettle 3000\nquit\n";
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(360));
  EXPECT_EQ(run.cutShort(), "");
  for (size_t i : {0u, 1u}) {
    EXPECT_EQ(run.program(i).exitCode, 0) << i;
    // Each result, "play: result hole 1 player P strokes S ...", comes after "play: ready hole 1
    // player P strokes S" and before any other address.
    std::istringstream in(run.program(i).output);
    std::string line, address;
    size_t results = 0;
    while (std::getline(in, line)) {
      if (line.rfind("play: ready hole 1 ", 0) == 0) address = line.substr(std::strlen("play: ready hole 1 "));
      if (line.rfind("play: result hole 1 ", 0) != 0) continue;
      const std::string shot = line.substr(std::strlen("play: result hole 1 "));
      EXPECT_EQ(shot.rfind(address + " ", 0), 0u) << i << ": " << line << " after the address " << address;
      address.clear();
      ++results;
    }
    EXPECT_EQ(results, 2u) << i;
  }
  ExpectResultsAlike(run, 2, 2);
  const std::vector<std::string> hostAddresses = Lines(run.program(0).output, "play: turn "),
                                 joinerAddresses = Lines(run.program(1).output, "play: turn ");
  ASSERT_GE(hostAddresses.size(), 3u);
  ASSERT_GE(joinerAddresses.size(), 3u);
  for (size_t n = 0; n < 3; ++n) {
    // "play: turn here|there hole H player P NAME": the same player at the same hole on both.
    const auto player = [](const std::string& turn) { return turn.substr(turn.find(" hole ")); };
    EXPECT_EQ(player(hostAddresses[n]), player(joinerAddresses[n])) << n;
  }
}

// The in-game menu's drop row in a network game: each player, at his second address on hole 1,
// opens the menu and takes its row "drop on the line from the hole" (the sixth row from the
// bottom: quit, options, plan view, photograph, play again, drop; the rows 23 pixels apart, the
// option box's 25 less its 2-pixel overlap), drops at the drop panel's first legal point and
// plays on. Expected: the menu's drop goes to both machines as a drop from the water does, so
// neither waits for ever; each drop lands on the same spot with the same strokes on both, and
// the shots played from them rest alike on both.
TEST(NetQuit, TwoProgramsDropThroughTheInGameMenu) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  constexpr const char* kDropRow = "79 317";
  NetRun run;
  run.AddProgram(1, "");
  run.AddProgram(2, "");
  const ToTheTee tee = shots::SavedPlayersToTee(run);
  DumpOnFailure dump{run};
  std::string scripts[2] = {tee.host, tee.joiner};
  for (size_t machine : {0u, 1u}) {
    const std::string who = machine == 0 ? "host" : "joiner";
    for (const char* turn : {"turn1", "turn2"}) {
      const size_t n = turn[4] - '0';
      run.AddCue({false, machine, "play: turn here hole 1 ", n, run.ProgramFile(machine, turn)});
    }
    run.AddCueAfter("play: turn here hole 1 ", {false, machine, "play: result ", 1, run.ProgramFile(machine, "result1")}, 1);
    run.AddCue({false, machine, "drop: confirmed ", 1, run.ProgramFile(machine, "dropped")});
    run.AddCueAfter("drop: confirmed ", {false, machine, "play: result ", 1, run.ProgramFile(machine, "fromthedrop")});
    // Both drops made and both shots from them shown, on this machine.
    run.AddCue({false, machine, "play: result hole 1 ", 4, run.ProgramFile(machine, "allfour")});
    scripts[machine] += "until turn1 180000\nplan\nuntil result1 120000\nsettle 3000\nclick " + std::string(kResultOk) +
                        "\nuntil turn2 180000\nsettle 3000\nclick " + kOptions + "\nsettle 3000\nshot " + who +
                        "-menu.bmp\nclick " + kDropRow + "\nsettle 5000\nshot " + who + "-droppanel.bmp\nclick " + kDropOk +
                        "\nuntil dropped 120000\nsettle 3000\nshot " + who + "-dropped.bmp\nplan\nuntil fromthedrop 120000\n"
                        "settle 3000\nclick " + kResultOk + "\nuntil allfour 180000\n";
  }
  CueBoth(run, 0, "play: result hole 1 ", 4, "hostallfour");
  CueBoth(run, 1, "play: result hole 1 ", 4, "joinerallfour");
  run.program(0).script = scripts[0] + "until joinerallfour 180000\nsettle 3000\nquit\n";
  run.program(1).script = scripts[1] + "until hostallfour 180000\nsettle 3000\nquit\n";
  PrepareHostAndJoiner(run);
  run.FailFast(std::chrono::seconds(10), std::chrono::seconds(90));
  run.Run(std::chrono::seconds(480));
  EXPECT_EQ(run.cutShort(), "");
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  for (size_t i : {0u, 1u}) EXPECT_EQ(run.program(i).exitCode, 0) << i;
  const std::vector<std::string> hostDrops = Lines(ho, "drop: confirmed "), joinerDrops = Lines(jo, "drop: confirmed ");
  ASSERT_EQ(hostDrops.size(), 2u);
  EXPECT_EQ(hostDrops, joinerDrops);
  const std::vector<std::string> hostResults = Lines(ho, "play: result hole 1 "), joinerResults = Lines(jo, "play: result hole 1 ");
  ASSERT_GE(hostResults.size(), 4u);
  ASSERT_GE(joinerResults.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(WithoutOffer(hostResults[i]), WithoutOffer(joinerResults[i])) << i;
}

}  // namespace
