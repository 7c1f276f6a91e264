// Computer golfers through the game flow, from the main menu's quick start on the demo course
// without wind (each computer golfer's player file written by the game's own player-file code):
// alone on hole 3, a par 3, he decides at each address (the test build prints each decision),
// presses the swing button himself, replays his synthetic swing, and his tee shot comes to rest
// in play, alike in two runs; with a human, his ball put down before the pond and putted into it
// (the script's "computer" lines) is replayed by himself under penalty and the turns follow the
// rules; over two holes to the card, both finish each hole and next on the last card ends the
// round. The scripts wait on what the program prints (the decisions', the addresses' and the
// panels' lines) rather than for fixed times, and no road depends on a swing length.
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
  WinInitialiseWithoutData();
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

// Two runs: his decision is the first thing after the fixed clock, so both decide alike (where
// the ball rests after a bounce is not compared: see the two-hole road below).
TEST_F(AIGameRun, AComputerGolferPlaysHisShotsByHimselfFromTheQuickStart) {
  std::vector<std::string> runs[2];
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    shots::GameRun run;
    PrepareWithComputerGolfer(run, roads::SetUp{});
    // The script waits until the shot has come to rest (cued by the decision's rest line). A
    // round of computer golfers alone opens without the hole's preview.
    run.Run("settle 30000\nclick 176 164\nuntil rested 120000\nshot after.bmp\nquit\n",
            roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), {{"ai: rest ", 1, "rested"}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = AILines(run.output);
    ASSERT_GE(lines.size(), 2u) << run.output;
    EXPECT_EQ(lines[0].rfind("ai: club ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("ai: rest ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("in play"), std::string::npos) << lines[1];
    roads::Keep(run, "aigame" + std::to_string(round) + "-", {"after.bmp"});
    runs[round].assign(lines.begin(), lines.begin() + 1);
  }
  EXPECT_EQ(runs[0], runs[1]);
}

// One "ai: club" line: the decision's club and the ball it was made from (metres).
struct Decision {
  unsigned club = 0;
  double x = 0, z = 0;
};
std::vector<Decision> Decisions(const std::string& output) {
  std::vector<Decision> out;
  for (const std::string& line : AILines(output)) {
    Decision d;
    if (std::sscanf(line.c_str(), "ai: club %u power %*f bearing %*f marker %*u from %lf %lf", &d.club, &d.x, &d.z) == 3) {
      out.push_back(d);
    }
  }
  return out;
}

// A human and a computer golfer on hole 3 (a par 3 with a pond across the line before the
// green). The human tees off first (the tee order): the planner's shot at a point 100 m short
// of the pin, on the fairway before the pond. Before his panel's continue hands over, the
// script keeps two lines for the computer golfer's address: his ball put down 3 m short of the
// pond on the pin's line, and a full putt at the pin, which rolls into the water whatever the
// ground's speed. The rules then: his ball is lost (rest bit clear, in water, the replay offered);
// he replays it by himself under penalty (stroke and distance), from the same place (his own
// decision, made where the ball was put down), as his third stroke, pressing his swing button
// himself, or the round would wait for ever; a replay lost again costs two strokes more. Once
// both balls are in play, the one farther from the pin plays next.
TEST_F(AIGameRun, AComputerGolfersLostBallIsReplayedAndHisTurnsFollowTheRule) {
  roads::SetUp setUp;
  setUp.players = 2;
  const std::string script = "settle 30000\nclick 176 164\n" + std::string(shots::kPreviewSkipped) +
                             "until tee 60000\n"
                             "plan pin 100\nuntil first 90000\nsettle 30000\n"
                             "computer place " + roads::BeforeThePond() + "\ncomputer strike 1 0 0 " +
                             std::to_string(roads::kPutter) + "\nmoveto 630 5\nsettle 30000\nclick 306 344\n"
                             "until inplay 150000\nplan\nuntil second 150000\nsettle 30000\nshot after.bmp\nquit\n";
  const std::vector<shots::GameRun::Cue> cues = {{"play: ready hole 3 player 0 strokes 1", 1, "tee"},
                                                 {"play: result ", 1, "first"},
                                                 {"lie in play", 1, "inplay"},
                                                 {"play: result hole 3 player 0 strokes 2 ", 1, "second"}};
  shots::GameRun run;
  PrepareWithComputerGolfer(run, setUp);
  run.Run(script, roads::kEnv, {"-wireplay"}, std::chrono::seconds(240), cues);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "ailost-", {"after.bmp"});
  const std::vector<roads::Result> results = roads::Results(run.output);
  ASSERT_GE(results.size(), 4u) << run.output;
  // The human's tee shot rests in play.
  EXPECT_EQ(results[0].player, 0u) << results[0];
  EXPECT_EQ(results[0].strokes, 1u) << results[0];
  EXPECT_TRUE(results[0].InPlay()) << results[0];
  // The computer golfer's ball put down before the pond, and his putt.
  const std::vector<roads::Placed> placed = roads::Placements(run.output);
  ASSERT_EQ(placed.size(), 1u) << run.output;
  EXPECT_EQ(placed[0].player, 1u);
  EXPECT_NE(run.output.find("play: strike club 18 "), std::string::npos) << run.output;
  // Lost in the water, the replay offered.
  EXPECT_EQ(results[1].player, 1u) << results[1];
  EXPECT_EQ(results[1].strokes, 1u) << results[1];
  EXPECT_FALSE(results[1].InPlay()) << results[1];
  EXPECT_EQ(results[1].LieClass(), 18u) << results[1];
  EXPECT_NE(results[1].offered.find("295"), std::string::npos) << results[1];
  // His replays: each lost ball of his is followed by his own shot two strokes on, decided
  // from where the ball was put down, until one rests in play.
  const std::vector<Decision> decisions = Decisions(run.output);
  size_t at = 1, replays = 0;
  while (at + 1 < results.size() && results[at].player == 1 && !results[at].InPlay()) {
    SCOPED_TRACE(at);
    EXPECT_EQ(results[at + 1].player, 1u) << results[at + 1];
    EXPECT_EQ(results[at + 1].strokes, results[at].strokes + 2) << results[at + 1];
    ASSERT_LT(replays, decisions.size()) << run.output;
    EXPECT_NEAR(decisions[replays].x, placed[0].x, 0.1);
    EXPECT_NEAR(decisions[replays].z, placed[0].z, 0.1);
    ++replays;
    ++at;
  }
  ASSERT_GE(replays, 1u);
  ASSERT_TRUE(results[at].InPlay()) << results[at];
  EXPECT_EQ(results[at].strokes, 1 + 2 * replays) << results[at];
  // Both in play: the farther from the pin plays next.
  ASSERT_LT(at + 1, results.size()) << run.output;
  const unsigned farther = results[0].toPin > results[at].toPin ? 0u : 1u;
  EXPECT_EQ(results[at + 1].player, farther) << results[0] << " / " << results[at] << " / " << results[at + 1];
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
  // The preview's end (Esc down, once it shows its first frame) reveals the first tee's view;
  // the bare view is taken once the marker has hidden itself, 600 ms after the reveal. The
  // other steps wait on the program: its lines, its cues, its settling after a click.
  std::string script = "settle 30000\nmoveto 630 5\nsettle 30000\nshot menu0.bmp\nclick 176 164\ncue preview-frame 60000\n"
                       "keydown Escape\n" +
                       Burst("human", kBurst, kBurstMs) + "keyup Escape\nwait 800\nshot tee.bmp\n";
  std::vector<shots::GameRun::Cue> cues = {{"ai: club ", 1, "decided"}};
  const auto card = [&](unsigned hole) {
    const std::string name = "over" + std::to_string(hole);
    cues.push_back({"play: card hole " + std::to_string(hole) + "\n", 1, name});
    script += "until " + name + " 150000\nsettle 30000\nmoveto 630 5\nsettle 30000\n";
    // At the round's end the card first says who won: its OK.
    if (hole == kHumanShots[std::size(kHumanShots) - 1].hole) script += "shot won.bmp\nclick 318 237\nsettle 30000\n";
    script += "shot card" + std::to_string(hole) + ".bmp\nclick " + std::to_string(kCardNextX) + " " +
              std::to_string(kCardNextY) + "\n";
    // The next hole opens with its preview, as the first did: Esc ends it.
    if (hole != kHumanShots[std::size(kHumanShots) - 1].hole) script += shots::kPreviewSkipped;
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
    script += "until ready" + name + " 150000\n";
    if (*shot.place != '\0') {
      const std::string placed = "placed" + name;
      cues.push_back({"play: placed ", ++places, placed});
      script += std::string("place ") + shot.place + "\nuntil " + placed + " 60000\n";
    }
    script += std::string(shot.verb) + "\nuntil panel" + name + " 90000\nsettle 30000\n" +
              (shot.choice == Choice::kContinue ? "click 306 344\n" : "click 280 191\n");
    // After the human's tee shot on hole 7 the computer golfer decides and addresses his ball.
    if (shot.hole == 7 && shot.strokes == 1) script += "until decided 150000\n" + Burst("ai", kBurst, kBurstMs);
  }
  card(hole);
  script += "settle 30000\nclick 576 470\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot menu.bmp\nquit\n";

  // One run: its rests are not compared with another's. A flight's bounces draw from the
  // generator the commentary also draws from as it speaks, so where a ball comes to rest after
  // a bounce follows how the frames fell; two runs of the lone golfer's road above compare what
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
    // golfer's walk, pressed at 320 and dragged to the printed x, leaves the cross where the
    // pointer let go, as a player's drag does: its hot spot (12 pixels in from its left edge)
    // on the printed x, its width the human's. The tee's view without the marker (hidden 600 ms
    // after the reveal) is the bare one.
    const shots::Screenshot bare = run.Shot("tee.bmp");
    ASSERT_TRUE(bare.Valid());
    const std::pair<int, int> human = MarkerInBurst(run, "human", bare);
    ASSERT_GE(human.first, 0) << "no screenshot of the human's address shows the marker";
    int marker = -1;
    ASSERT_EQ(std::sscanf(ai[0].c_str(), "ai: club %*u power %*f bearing %*f marker %d", &marker), 1) << ai[0];
    const std::pair<int, int> golfer = MarkerInBurst(run, "ai", bare);
    EXPECT_EQ(golfer, std::make_pair(marker - 12, marker - 12 + (human.second - human.first))) << ai[0];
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
