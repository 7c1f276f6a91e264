// The real program, headless, driven by an input script over the window system's test screen:
// what the windows receive, in which order and when, and the end through message 18.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "langtext.h"
#include "startfolder.h"
#include "support/process.h"
#include "winlog.h"

namespace {

using testsupport::Child;
using testsupport::TempFolder;

// The test screen's ids (src/testscreens/windowscreen.h) and the handles they get: the root is 1,
// the chat panel that the game makes at start 2, then the screen, pad A and pad B in creation order.
constexpr unsigned kScreen = 9000;
constexpr unsigned kPadA = 9001;
constexpr unsigned kPadB = 9002;
constexpr unsigned kPadAHandle = 4;

using winlog::LogLine;
using winlog::ParseLog;

// The index of the first line at or after `from` that matches, or -1.
int Find(const std::vector<LogLine>& log, size_t from, unsigned wid, unsigned msg) {
  for (size_t i = from; i < log.size(); ++i) {
    if (log[i].wid == wid && log[i].msg == msg) return static_cast<int>(i);
  }
  return -1;
}

// The screen start-up's fonts, palettes, logo and cursors come from the demo data; the start
// folder's own files (the language files written here) stay as they are.
void LinkDemoData(const TempFolder& start) {
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TEEMARK_DATA_DIR) + "/DATA")) {
    const std::string to = start / ("DATA/" + entry.path().filename().string());
    if (!std::filesystem::exists(to)) std::filesystem::create_symlink(entry.path(), to);
  }
  // The sound start-up loads its banks from SFX.
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/SFX", start / "SFX");
}

struct GameRun {
  TempFolder start;
  TempFolder home;
  int exitCode = -1;
  std::string output;

  void Run(const std::string& script) {
    ASSERT_TRUE(MkWriteStartFolder(start.path()));
    std::filesystem::create_directories(start / "DATA");
    ASSERT_EQ(MkWriteLanguageFiles(start / "DATA"), 0);
    LinkDemoData(start);
    testsupport::WriteFile(start / "input.txt", script);
    Child game(TEEMARK_BINARY, {"-wireplay"}, start.path(),
               {{"TEEMARK_HOME", home.path()},
                {"TEEMARK_INPUT", start / "input.txt"},
                {"TEEMARK_TEST_SCREEN", "windows"},
                {"SDL_VIDEODRIVER", "offscreen"},
                {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(game.started());
    exitCode = game.Wait(std::chrono::seconds(60));
    output = game.Output();
  }
};

TEST(WindowSystem, ScriptedPointerButtonsKeysAndDelayedMessagesReachTheTestScreen) {
  SKIP_UNLESS_TEST_BUILD();
  GameRun run;
  run.Run(
      "ready\n"            // start-up is over: the game reads the pointer
      "wait 200\n"
      "moveto 200 150\n"   // into pad A
      "wait 900\n"         // hover falls due at A
      "down left\n"
      "wait 200\n"
      "up left\n"          // press and release over A: a click
      "wait 300\n"
      "down left\n"
      "moveto 500 150\n"   // dragged over to pad B
      "up left\n"          // released over B: no click
      "wait 300\n"
      "text A\n"           // shift + a
      "wait 200\n"
      "key d\n"            // the screen posts 1000 (100 ms) and 1001 (50 ms)
      "wait 700\n"
      "quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<LogLine> log = ParseLog(run.output);
  ASSERT_FALSE(log.empty()) << run.output;

  // The first pass enters the window under the pointer without any motion.
  const int firstEnter = Find(log, 0, kScreen, 7);
  ASSERT_GE(firstEnter, 0) << run.output;

  // Into pad A: the screen is left, A entered.
  const int enterA = Find(log, 0, kPadA, 7);
  ASSERT_GT(enterA, firstEnter) << run.output;
  const int leaveScreen = Find(log, static_cast<size_t>(firstEnter), kScreen, 56);
  ASSERT_GE(leaveScreen, 0);
  EXPECT_LT(leaveScreen, enterA);

  // Hover arrives at A 500 ms after the pointer came to rest there, and nothing before it.
  const int hoverA = Find(log, static_cast<size_t>(enterA), kPadA, 32);
  ASSERT_EQ(hoverA, enterA + 1) << run.output;
  const long hoverDelay = log[hoverA].ms - log[enterA].ms;
  EXPECT_GE(hoverDelay, 495);
  EXPECT_LT(hoverDelay, 1500);

  // Press and release over A: 44, then 48 on each held pass naming A, then 52 naming A.
  const int downA = Find(log, static_cast<size_t>(hoverA), kPadA, 44);
  ASSERT_EQ(downA, hoverA + 1) << run.output;
  const int upA = Find(log, static_cast<size_t>(downA), kPadA, 52);
  ASSERT_GT(upA, downA + 1) << run.output;
  for (int i = downA + 1; i < upA; ++i) {
    EXPECT_EQ(log[i].wid, kPadA);
    EXPECT_EQ(log[i].msg, 48u);
    EXPECT_EQ(log[i].wParam, kPadAHandle);
  }
  EXPECT_EQ(log[upA].wParam, kPadAHandle);

  // The second press is dragged to B: A is left, B entered, the held messages go to B naming A
  // as the capture window, and the release over B clicks nothing.
  const int downAgain = Find(log, static_cast<size_t>(upA), kPadA, 44);
  ASSERT_GT(downAgain, upA) << run.output;
  const int leaveA = Find(log, static_cast<size_t>(downAgain), kPadA, 56);
  const int enterB = Find(log, static_cast<size_t>(downAgain), kPadB, 7);
  ASSERT_GT(leaveA, downAgain);
  ASSERT_EQ(enterB, leaveA + 1);
  const int heldB = Find(log, static_cast<size_t>(enterB), kPadB, 48);
  ASSERT_GT(heldB, enterB) << run.output;
  EXPECT_EQ(log[heldB].wParam, kPadAHandle);
  for (size_t i = static_cast<size_t>(downAgain); i < log.size(); ++i) {
    EXPECT_NE(log[i].msg, 52u) << "a release over another window clicked " << log[i].wid;
  }

  // Shift + a reaches the window under the pointer as character 65, and its parent after it.
  const int charB = Find(log, static_cast<size_t>(enterB), kPadB, 258);
  ASSERT_GE(charB, 0) << run.output;
  EXPECT_EQ(log[charB].wParam, 65u);
  ASSERT_LT(static_cast<size_t>(charB + 1), log.size());
  EXPECT_EQ(log[charB + 1].wid, kScreen);
  EXPECT_EQ(log[charB + 1].wParam, 65u);

  // Posted 100 ms then 50 ms and both due at once: delivered in posting order.
  const int late = Find(log, 0, kScreen, 1000);
  const int early = Find(log, 0, kScreen, 1001);
  ASSERT_GE(late, 0) << run.output;
  ASSERT_GE(early, 0) << run.output;
  EXPECT_LT(late, early);
  EXPECT_EQ(log[late].wParam, 100u);
  EXPECT_EQ(log[early].wParam, 50u);
}

TEST(WindowSystem, AskedToEndTheProgramLeavesThroughTheQuitMessage) {
  // SIGTERM is asked for like the script's quit: message 18 to the root ends the loop, exit 0.
  SKIP_UNLESS_TEST_BUILD();
  TempFolder start;
  TempFolder home;
  ASSERT_TRUE(MkWriteStartFolder(start.path()));
  std::filesystem::create_directories(start / "DATA");
  ASSERT_EQ(MkWriteLanguageFiles(start / "DATA"), 0);
  LinkDemoData(start);
  Child game(TEEMARK_BINARY, {"-wireplay"}, start.path(),
             {{"TEEMARK_HOME", home.path()},
              {"TEEMARK_TEST_SCREEN", "windows"},
              {"SDL_VIDEODRIVER", "offscreen"},
              {"SDL_AUDIODRIVER", "dummy"}});
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return game.Output().find("WINLOG") != std::string::npos || !game.Running(); }));
  ASSERT_TRUE(game.Running()) << game.Output();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(), 0) << game.Output();
}

}  // namespace
