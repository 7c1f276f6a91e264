// A quit asked from outside (the input script's quit, SIGTERM, a closed window) ends the program
// from inside the game's modal waits as it does from the main loop: the swing waiting for the
// player's mouse, the opening's pictures and videos. Each run is given far more to wait for than
// the test allows, so only a wait that leaves on the quit passes.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "screenshot.h"
#include "shotroads.h"

namespace {

// Quick start, the hole's preview closed, the swing button pressed at the address: the swing
// waits for a mouse that never moves (the program's cue "swing").
const std::string kToTheSwing = "settle 30000\nclick 176 164\n" + std::string(shots::kPreviewSkipped) +
                                "cue address 60000\nclick 290 455\ncue swing 60000\n";

class QuitWaits : public shots::ReaderTest {};

TEST_F(QuitWaits, TheScriptsQuitEndsTheSwingsWait) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();  // the "address" cue is the test build's
  shots::GameRun run;
  roads::Prepare(run, roads::SetUp{});
  run.Run(kToTheSwing + "shot swing.bmp\nquit\n", roads::kEnv);
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(QuitWaits, SigtermEndsTheSwingsWait) {
  // The test build alone prints the cues ("CUE swing" as the swing begins to wait for the
  // mouse): elsewhere the test would wait for a line that never comes.
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  roads::Prepare(run, roads::SetUp{});
  testsupport::WriteFile(run.start / "input.txt", "ready\n" + kToTheSwing + "wait 120000\n");
  std::map<std::string, std::string> env = roads::kEnv;
  env["TEEMARK_HOME"] = run.home.path();
  env["TEEMARK_INPUT"] = run.start / "input.txt";
  env["SDL_VIDEODRIVER"] = "offscreen";
  env["SDL_AUDIODRIVER"] = "dummy";
  testsupport::Child game(TEEMARK_BINARY, {"-wireplay"}, run.start.path(), env);
  ASSERT_TRUE(game.started());
  // The signal goes only once the program has printed that the swing waits: the swing's loop is
  // the next thing it runs, and the stop the signal asks for stays asked, so however slow the
  // machine the quit is met inside the wait (a wait that ignored it would hold the program until
  // the stop's own 1.5 s watch ended it with 143).
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return game.Output().find("CUE swing\n") != std::string::npos || !game.Running(); },
      std::chrono::seconds(120)))
      << game.Output();
  ASSERT_TRUE(game.Running()) << game.Output();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(std::chrono::seconds(20)), 0) << game.Output();
  EXPECT_EQ(game.TermSignal(), 0);
}

// The opening runs for many seconds of pictures, music and the sting video, to its step 15 (the
// dissolve to the menu); a quit as its step 3 shows (its cue "intro3") ends it there and the
// program with it. The test build says where the opening ended: a wait that ignored the quit
// would go on through the sting (step 10) to the end, however fast or slow the machine.
TEST_F(QuitWaits, TheScriptsQuitEndsTheOpening) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();  // the opening's cues and its last line are the test build's
  shots::GameRun run;
  run.Run("cue intro3 30000\nquit\n", roads::kEnv, {});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const size_t at = run.output.find("Intro ended at step ");
  ASSERT_NE(at, std::string::npos) << run.output;
  const int step = std::atoi(run.output.c_str() + at + std::strlen("Intro ended at step "));
  EXPECT_GE(step, 3) << run.output;
  EXPECT_LT(step, 10) << run.output;
}

}  // namespace
