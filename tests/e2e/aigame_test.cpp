// Computer golfers through the game flow, from the main menu's quick start on the demo course
// without wind (each computer golfer's player file written by the game's own player-file code):
// alone on hole 3, a par 3, he decides at each address (the test build prints each decision),
// presses the swing button himself, replays his synthetic swing, and his tee shot comes to rest
// in play; with a human, the two take their turns as the rules give them, and his lost ball is
// replayed by itself. Two runs decide and land alike. The scripts wait on what the program
// prints (the decisions' and the panels' lines) rather than for fixed times.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// A start folder with the demo course, human player file 1 (the main menu's reset box, answered
// by a first run), computer golfer file 1 (a new golfer of skill 0, written by the game's own
// player-file code) and the quick start's set-up of `setUp` in which the last player listed is
// that computer golfer.
void PrepareWithComputerGolfer(shots::GameRun& run, roads::SetUp setUp) {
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
// fixed clock gives) ends in the water, his panel replays it under penalty by itself and he
// tees off again: the swing button presses itself for the replay too, or the round would wait
// for ever. His second drive rests nearer the pin than the human's, so the human, the farther,
// plays next. Two runs play alike.
TEST_F(AIGameRun, AComputerGolfersLostBallIsReplayedAndHisTurnsFollowTheRule) {
  roads::SetUp setUp;
  setUp.players = 2;
  // Found by playing the hole with the driver: the human's drive rests 18.6 m past the pin; his
  // wedge after the computer golfer's replay is the hole road's second shot.
  testsupport::SwingScriptSpec drive, wedge;
  drive.length = 0.72;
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

}  // namespace

#endif  // TEEMARK_TEST_BUILD
