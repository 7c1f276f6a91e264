// Computer golfers through the game flow, from the main menu's quick start on the demo course
// without wind (each computer golfer's player file written by the game's own player-file code):
// alone on hole 3, a par 3, he decides at each address (the test build prints each decision),
// presses the swing button himself, replays his synthetic swing, and his tee shot comes to rest
// in play; with a human, the two take their turns as the rules give them, and his lost ball is
// replayed by itself; over two holes to the card, both finish each hole and next on the last
// card ends the round. Two runs of the lost ball decide alike. The scripts wait on what the program
// prints (the decisions', the addresses' and the panels' lines) rather than for fixed times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ai/aiplayers.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "platform/system.h"
#include "play/player.h"
#include "screenshot.h"
#include "shotroads.h"
#include "window/window.h"

#ifdef TEEMARK_TEST_BUILD

namespace {


// The lines the decisions and the shots print, in order.
std::vector<std::string> AILines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ai: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

class AIGameRun : public shots::ReaderTest {};

// A start folder with the demo course, human player file 1, computer golfer file 1 (a new golfer
// of `skill`, as the player creation screen's skill button makes him, written by the game's own
// player-file code) and the quick start's set-up of `setUp` in which the last player listed is
// that computer golfer.
void PrepareWithComputerGolfer(shots::GameRun& run, roads::SetUp setUp, u16 skill = 0) {
  roads::Prepare(run, roads::SetUp{});
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(run.start.path());
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  WinResetForTests();
  GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
  ASSERT_EQ(WinLoadTextForTests(), 0);
  PlrFreeSavedPlayerLists();
  os::Srand(77);
  PlrNewPlayerDetails(kPlrTypeComputer);
  if (skill != 0) {
    AIPlrSetDefaultNewPlr(skill);
    PlrSetBufferDetail(5, skill);
  }
  ASSERT_EQ(PlrGetDetailsBuffer().fileNumber, 1);
  ASSERT_EQ(PlrSavePlayerDetails(1, kPlrTypeComputer), 0);
  PlrFreeSavedPlayerLists();
  GcfSetDataPath(0, "");
  std::filesystem::current_path(previous);
  // The set-up's last player becomes the computer golfer (file 1 of the computer golfers).
  std::string text = roads::QuickStartFile(setUp);
  char human[64];
  std::snprintf(human, sizeof human, "PlayerFileNr=%08d\r\nPlayerType=002\n", setUp.players);
  const size_t at = text.rfind(human);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::strlen(human), "PlayerFileNr=00000001\r\nPlayerType=003\n");
  testsupport::WriteFile(run.start / "QCKSTART.SET", text);
}

// One run: that two runs decide and land alike is shown by the game of a human and a computer
// golfer below, whose road passes through the same decisions.
TEST_F(AIGameRun, AComputerGolferPlaysHisShotsByHimselfFromTheQuickStart) {
  shots::GameRun run;
  PrepareWithComputerGolfer(run, roads::SetUp{});
  // The script waits until the shot has come to rest (cued by the decision's rest line).
  run.Run("wait 300\nclick 176 164\nwait 3000\nkey Escape\nuntil rested 120000\nwait 300\nshot after.bmp\nquit\n",
          roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), {{"ai: rest ", 1, "rested"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<std::string> lines = AILines(run.output);
  ASSERT_GE(lines.size(), 2u) << run.output;
  EXPECT_EQ(lines[0].rfind("ai: club ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("ai: rest ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("in play"), std::string::npos) << lines[1];
  roads::Keep(run, "aigame-", {"after.bmp"});
}

// A human and a computer golfer on hole 3: the human tees off first (the tee order) and his
// panel's continue hands over; the computer golfer's tee shot (decided with the random state the
// fixed clock gives) is lost, his panel replays it under penalty by itself and he
// tees off again: the swing button presses itself for the replay too, or the round would wait
// for ever. His second drive rests nearer the pin than the human's, so the human, the farther,
// plays next. Two runs play alike.
TEST_F(AIGameRun, AComputerGolfersLostBallIsReplayedAndHisTurnsFollowTheRule) {
  roads::SetUp setUp;
  setUp.players = 2;
  // Found by playing the hole with the driver (a search over swing lengths): the human's drive
  // rests in play 18.5 m from the pin, out of view; after it the computer golfer's tee shot
  // drops into the pond (of the drives from 0.70 to 0.82 only this one leaves him that: his
  // shot follows the random draws the human's flight leaves) and his replay rests 17.5 m from
  // the pin. The human's wedge after it is the hole road's second shot.
  testsupport::SwingScriptSpec drive, wedge;
  drive.length = 0.75;
  wedge.length = 0.7;
  // The script waits on the panels as they open (cued by their result lines): the human's, to
  // continue, and the fourth, to end; and on the human's second address.
  const std::string script = "wait 300\nclick 176 164\nwait 3000\nkey Escape\nwait 1500\n" +
                             roads::kDriverFromTheBag + "moveto 630 5\nwait 500\nclick 290 455\nwait 800\n" +
                             testsupport::MakeSwingScript(drive) +
                             "until first 60000\nwait 500\nmoveto 630 5\nwait 300\nclick 306 344\n"
                             "until second 150000\nwait 500\nclick 290 455\nwait 800\n" +
                             testsupport::MakeSwingScript(wedge) + "until fourth 60000\nwait 300\nshot after.bmp\n";
  const std::vector<shots::GameRun::Cue> cues = {{"play: result ", 1, "first"},
                                                 {"play: ready hole 3 player 0 strokes 2", 1, "second"},
                                                 {"play: result ", 4, "fourth"}};
  std::vector<std::string> runs[2];
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    shots::GameRun run;
    PrepareWithComputerGolfer(run, setUp);
    run.Run(script + "quit\n", roads::kEnv, {"-wireplay"}, std::chrono::seconds(240), cues);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    roads::Keep(run, "ailost" + std::to_string(round) + "-", {"after.bmp"});
    // The panels as they open: the human's tee shot (player 0, stroke 1), the computer
    // golfer's lost ball (player 1, rest bit clear, replay offered: 295), his ball after the
    // replay (his third stroke) and the human's second shot.
    const std::vector<roads::Result> results = roads::Results(run.output);
    ASSERT_GE(results.size(), 4u) << run.output;
    EXPECT_EQ(results[0].player, 0u) << results[0];
    EXPECT_EQ(results[0].strokes, 1u) << results[0];
    EXPECT_TRUE(results[0].InPlay()) << results[0];
    EXPECT_EQ(results[1].player, 1u) << results[1];
    EXPECT_FALSE(results[1].InPlay()) << results[1];
    EXPECT_NE(results[1].offered.find("295"), std::string::npos) << results[1];
    EXPECT_EQ(results[2].player, 1u) << results[2];
    EXPECT_EQ(results[2].strokes, 3u) << results[2];  // the lost shot, its penalty, the replay
    EXPECT_TRUE(results[2].InPlay()) << results[2];
    // Nearer the pin than the human's ball: the human plays next.
    EXPECT_LT(results[2].toPin, results[0].toPin);
    EXPECT_EQ(results[3].player, 0u) << results[3];
    EXPECT_EQ(results[3].strokes, 2u) << results[3];
    const std::vector<std::string> lines = AILines(run.output);
    ASSERT_GE(lines.size(), 4u) << run.output;
    EXPECT_NE(lines[1].find("lost"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("ai: club ", 0), 0u) << lines[2];
    EXPECT_NE(lines[3].find("in play"), std::string::npos) << lines[3];
    // His lines up to the human's second panel: what the script waits for, whatever follows it.
    runs[round].assign(lines.begin(), lines.begin() + 4);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

// What the human does at one of his addresses: where his ball is put first ("place", empty
// for where it lies), the shot he plays (a script verb), then his choice on the panel.
enum class Choice { kContinue, kPickUp };
struct HumanShot {
  unsigned hole;
  unsigned strokes;  // the stroke he plays
  const char* place;
  const char* verb;
  Choice choice;
};

// A human and a computer golfer (skill 2) play two par 3s, holes 7 and 16, to the card, each
// with the club the tee gives him. The human's tee shots are the planner's at the pin; then his
// ball is put 1 m from the pin and putted: on hole 7 towards the pin itself ("plan pin 0", a
// putt planned to stop at the hole: it drops, and stays holed), on hole 16 the planner's own
// putt at the hole ("plan"). So he holes out with his second stroke on both. The computer
// golfer plays by himself; only that he finishes each hole is asserted.
const HumanShot kHumanShots[] = {
    {7, 1, "", "plan", Choice::kContinue},
    {7, 2, "pin 1", "plan pin 0", Choice::kContinue},
    {16, 1, "", "plan", Choice::kContinue},
    {16, 2, "pin 1", "plan", Choice::kContinue},
};

// The card at the end of a hole: its next (the tab at the bottom right) goes on; at the end of
// the round it turns to the standings, and again ends the game. The rows of the two players
// (in tee order); after hole 7 the cells of hole 7 and hole 8 (not played), after hole 16
// (holes 8 to 16 shown) those of hole 16 and hole 15 (not played); the total.
constexpr int kCardNextX = 576, kCardNextY = 470;
constexpr int kRowTop[2] = {140, 164};
constexpr int kRowHeight = 18;
constexpr int kHole7X = 235, kHole8X = 268, kHole15X = 460, kHole16X = 492, kTotalX = 524, kCellWidth = 30;

// A burst of screenshots, `count` of them `ms` apart: the view shows the aim marker for 600 ms
// after it is revealed, and the burst catches it whatever the load.
std::string Burst(const std::string& prefix, int count, int ms) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "shot " + prefix + std::to_string(i) + ".bmp\nwait " + std::to_string(ms) + "\n";
  return text;
}
constexpr int kBurst = 14, kBurstMs = 90;

// The marker's columns in the first of a burst's screenshots that shows it whole (24 columns).
std::pair<int, int> MarkerInBurst(const shots::GameRun& run, const std::string& prefix, const shots::Screenshot& bare) {
  for (int i = 0; i < kBurst; ++i) {
    const shots::Screenshot shot = run.Shot(prefix + std::to_string(i) + ".bmp");
    if (!shot.Valid()) continue;
    const std::pair<int, int> columns = shots::MarkerColumns(shot, bare);
    if (columns.first >= 0 && columns.second - columns.first == 23) return columns;
  }
  return {-1, -1};
}

// The script waits for each of the human's addresses and panels (the test build prints a line
// when the view is ready for a swing and when a panel opens), and for the card of each hole
// (its line), however many shots the computer golfer took (the computer golfer's turns come in between by themselves, in the order the
// rules give). On hole 7's tee the view is caught with the marker at the human's address and at
// the computer golfer's. Both runs are made first and played side by side.
TEST_F(AIGameRun, AHumanAndAComputerGolferPlayTwoHolesToTheCardAndContinueEndsTheRound) {
  roads::SetUp setUp;
  setUp.players = 2;
  setUp.holes = "7,16";
  setUp.gimme = 61;
  // The preview's end (Esc down) reveals the first tee's view.
  std::string script = "wait 300\nmoveto 630 5\nwait 200\nshot menu0.bmp\nclick 176 164\nwait 3000\nkeydown Escape\n" +
                       Burst("human", kBurst, kBurstMs) + "keyup Escape\nwait 800\nshot tee.bmp\n";
  std::vector<shots::GameRun::Cue> cues = {{"ai: club ", 1, "decided"}};
  const auto card = [&](unsigned hole) {
    const std::string name = "over" + std::to_string(hole);
    cues.push_back({"play: card hole " + std::to_string(hole) + "\n", 1, name});
    script += "until " + name + " 150000\nwait 4000\nmoveto 630 5\nwait 300\n";
    // At the round's end the card first says who won: its OK.
    if (hole == kHumanShots[std::size(kHumanShots) - 1].hole) script += "shot won.bmp\nclick 318 237\nwait 800\n";
    script += "shot card" + std::to_string(hole) + ".bmp\nclick " + std::to_string(kCardNextX) + " " +
              std::to_string(kCardNextY) + "\n";
    // The next hole opens with its preview, as the first did: Esc ends it.
    if (hole != kHumanShots[std::size(kHumanShots) - 1].hole) script += "wait 3000\nkey Escape\n";
  };
  unsigned hole = kHumanShots[0].hole;
  size_t places = 0;
  for (const HumanShot& shot : kHumanShots) {
    if (shot.hole != hole) {
      card(hole);
      hole = shot.hole;
    }
    const std::string at = "hole " + std::to_string(shot.hole) + " player 0 strokes " + std::to_string(shot.strokes);
    const std::string name = std::to_string(shot.hole) + "-" + std::to_string(shot.strokes);
    cues.push_back({"play: ready " + at + "\n", 1, "ready" + name});
    cues.push_back({"play: result " + at + " ", 1, "panel" + name});
    script += "until ready" + name + " 150000\nwait 300\n";
    if (*shot.place != '\0') {
      const std::string placed = "placed" + name;
      cues.push_back({"play: placed ", ++places, placed});
      script += std::string("place ") + shot.place + "\nuntil " + placed + " 60000\n";
    }
    script += std::string(shot.verb) + "\nuntil panel" + name + " 90000\nwait 500\n" +
              (shot.choice == Choice::kContinue ? "click 306 344\n" : "click 280 191\n");
    // After the human's tee shot on hole 7 the computer golfer decides and addresses his ball.
    if (shot.hole == 7 && shot.strokes == 1) script += "until decided 150000\n" + Burst("ai", kBurst, kBurstMs);
  }
  card(hole);
  script += "wait 1500\nclick 576 470\nwait 4000\nmoveto 630 5\nwait 500\nshot menu.bmp\nquit\n";

  // One run: its rests are not compared with another's. A flight's bounces draw from the
  // generator the commentary also draws from as it speaks, so where a ball comes to rest after
  // a bounce follows how the frames fell; two runs of the lost-ball road above compare what
  // precedes any such bounce.
  shots::GameRun run;
  PrepareWithComputerGolfer(run, setUp, 2);
  run.Run(script, roads::kEnv, {"-wireplay"}, std::chrono::seconds(400), cues);
  {
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> kept = {"tee.bmp", "card7.bmp", "won.bmp", "card16.bmp", "menu.bmp"};
    for (int i = 0; i < kBurst; ++i) {
      kept.push_back("human" + std::to_string(i) + ".bmp");
      kept.push_back("ai" + std::to_string(i) + ".bmp");
    }
    roads::Keep(run, "two-", kept);
    // Each decision prints its club, power, bearing and marker x, then the ball's rest and lie.
    const std::vector<std::string> ai = AILines(run.output);
    ASSERT_GE(ai.size(), 4u) << run.output;
    for (size_t i = 0; i + 1 < ai.size(); i += 2) {
      EXPECT_EQ(ai[i].rfind("ai: club ", 0), 0u) << ai[i];
      EXPECT_EQ(ai[i + 1].rfind("ai: rest ", 0), 0u) << ai[i + 1];
    }
    // His view is ready for his swing once for each decision, after it.
    {
      std::istringstream in(run.output);
      int decided = 0, ready = 0;
      for (std::string line; std::getline(in, line);) {
        if (line.rfind("ai: club ", 0) == 0) ++decided;
        if (line.rfind("play: ready ", 0) == 0 && line.find(" player 1 ") != std::string::npos) {
          ++ready;
          EXPECT_EQ(ready, decided) << line;
        }
      }
      EXPECT_EQ(ready, decided);
    }
    // The marker: at the human's address it stands at the photograph's aim; the computer
    // golfer's walk, from 320 to the printed x, drags it by their difference on the same tee
    // photograph. The tee's view without the marker (hidden 600 ms after the reveal) is the bare one.
    const shots::Screenshot bare = run.Shot("tee.bmp");
    ASSERT_TRUE(bare.Valid());
    const std::pair<int, int> human = MarkerInBurst(run, "human", bare);
    ASSERT_GE(human.first, 0) << "no screenshot of the human's address shows the marker";
    int marker = -1;
    ASSERT_EQ(std::sscanf(ai[0].c_str(), "ai: club %*u power %*f bearing %*f marker %d", &marker), 1) << ai[0];
    const std::pair<int, int> golfer = MarkerInBurst(run, "ai", bare);
    EXPECT_EQ(golfer, std::make_pair(human.first + marker - 320, human.second + marker - 320)) << ai[0];
    // Both finish both holes: each one's last panel of a hole shows his ball holed (lie class
    // 13), or offers the pick up (260) within the gimme. The tee shots rest in play. The
    // human holes out with his second stroke on both holes (the placing counts none); the
    // computer golfer's strokes are his own: only that he finishes is asserted.
    const std::vector<roads::Result> results = roads::Results(run.output);
    const struct {
      unsigned hole, player, strokes;
      bool holed;
    } finishes[] = {{7, 0, 2, true}, {16, 0, 2, true}};
    for (const auto& f : finishes) {
      SCOPED_TRACE(testing::Message() << "hole " << f.hole << " player " << f.player);
      const roads::Result* last = nullptr;
      for (const roads::Result& r : results) {
        if (r.hole == f.hole && r.player == f.player) last = &r;
        if (r.hole == f.hole && r.player == f.player && r.strokes == 1) {
          EXPECT_TRUE(r.InPlay()) << r;
        }
      }
      ASSERT_NE(last, nullptr) << run.output;
      if (f.player == 0) {
        EXPECT_EQ(last->strokes, f.strokes) << *last;
      }
      if (f.holed) {
        EXPECT_EQ(last->LieClass(), 13u) << *last;
      } else {
        EXPECT_LT(last->toPin, 0.61) << *last;
        EXPECT_NE(last->offered.find("260"), std::string::npos) << *last;
      }
    }
    // The computer golfer finishes each hole: his last panel there shows his ball holed, or
    // offers the pick up within the gimme (which he takes).
    for (const unsigned hole : {7u, 16u}) {
      SCOPED_TRACE(hole);
      const roads::Result* last = nullptr;
      for (const roads::Result& r : results) {
        if (r.hole == hole && r.player == 1) last = &r;
      }
      ASSERT_NE(last, nullptr) << run.output;
      if (last->LieClass() != 13u) {
        EXPECT_LT(last->toPin, 0.61) << *last;
        EXPECT_NE(last->offered.find("260"), std::string::npos) << *last;
      }
    }
    // The cards: after hole 7 both rows hold a score in hole 7's cell (its digit makes it
    // differ from hole 8's, not played); after hole 16 in hole 16's cell (against hole 15's)
    // and both totals have grown.
    const shots::Screenshot card7 = run.Shot("card7.bmp"), card16 = run.Shot("card16.bmp");
    const shots::Screenshot menu0 = run.Shot("menu0.bmp"), menu = run.Shot("menu.bmp");
    ASSERT_TRUE(card7.Valid() && card16.Valid() && menu0.Valid() && menu.Valid()) << run.output;
    const auto filled = [](const shots::Screenshot& card, int x, int empty, int top) {
      int differ = 0;
      for (int y = top; y < top + kRowHeight; ++y) {
        for (int dx = 0; dx < kCellWidth; ++dx) differ += card.At(x + dx, y) == card.At(empty + dx, y) ? 0 : 1;
      }
      return differ;
    };
    for (const int top : kRowTop) {
      SCOPED_TRACE(top);
      EXPECT_GT(filled(card7, kHole7X, kHole8X, top), 15);
      EXPECT_GT(filled(card16, kHole16X, kHole15X, top), 15);
      EXPECT_GT(shots::Differ(card7, card16, kTotalX, top, kTotalX + kCellWidth, top + kRowHeight), 15);
    }
    // The round's result over the last card, gone with its OK.
    const shots::Screenshot won = run.Shot("won.bmp");
    ASSERT_TRUE(won.Valid());
    EXPECT_GT(shots::Differ(won, card16, 190, 160, 450, 250), 2000);
    // Next on the last card, next on the standings: the main menu the game began with.
    EXPECT_EQ(shots::Differ(menu0, menu, 100, 20, 540, 110), 0);
  }
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
