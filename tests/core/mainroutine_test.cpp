/*
 * Checks the shutdown sequence through a stage hook that logs each stage number, then the
 * sound-thread query and the trace file. The shutdown tests share g_stages, so each clears it
 * before installing its hook and removes the hook at the end. Each full run expects to start at
 * stage 0, so progress left by an earlier run would break it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/mainroutine.h"
#include "core/trace.h"
#include "core/services.h"
#include "support/process.h"

namespace {

std::vector<int> g_stages;

TEST(Shutdown, RunsEveryStageOnceInOrder) {
  g_stages.clear();
  SetShutdownStageHook([](int stage) { g_stages.push_back(stage); });
  RestoreMachineState();
  const std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(g_stages, expected);
  // One past the last stage, 14, which is why a further call finds nothing to run.
  EXPECT_EQ(GetShutdownStage(), 15);
  EXPECT_TRUE(ErrIsClosingDown());

  // A second call after the last stage does nothing.
  RestoreMachineState();
  EXPECT_EQ(g_stages, expected);
  SetShutdownStageHook(nullptr);
}

TEST(Shutdown, FatalErrorInsideAStageReturnsAndTheRestStillRun) {
  g_stages.clear();
  SetShutdownStageHook([](int stage) {
    g_stages.push_back(stage);
    if (stage == 5) {
      ErrFatalMessage("Failure inside stage %d", stage);
      g_stages.push_back(-5);  // reached only because the fatal error returned
    }
  });
  RestoreMachineState();
  const std::vector<int> expected{0, 1, 2, 3, 4, 5, -5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(g_stages, expected);
  SetShutdownStageHook(nullptr);
}

TEST(Shutdown, ReentryFromInsideAStageResumesWithTheNext) {
  g_stages.clear();
  SetShutdownStageHook([](int stage) {
    g_stages.push_back(stage);
    // The stage count must already be past 3 here, or the nested call would enter stage 3 again
    // and recurse without end.
    if (stage == 3) RestoreMachineState();
  });
  RestoreMachineState();
  const std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  EXPECT_EQ(g_stages, expected);
  SetShutdownStageHook(nullptr);
}

TEST(Shutdown, OuterFatalErrorKeepsItsOwnTextAndCode) {
  testsupport::TempFolder folder;
  const auto previous = std::filesystem::current_path();
  // The child process inherits this folder, so its out.txt and error.txt land here and the parent
  // can read the report afterwards.
  std::filesystem::current_path(folder.path());
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        SetShutdownStageHook([](int stage) {
          if (stage == 7) ErrFatalMessage("inner failure");
        });
        ErrFatalError(kErrBadHoleFile);
      },
      ::testing::ExitedWithCode(kErrBadHoleFile), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"), "Error bad_hole_file");
  std::filesystem::current_path(previous);
}

TEST(SoundService, OnlyTheMainRoutineThreadMayServiceSound) {
  // Starts at 1 so that the 0 expected below can only come from the thread's call.
  u16 other = 1;
  std::thread([&] { other = IsSoundServiceThread(); }).join();
  EXPECT_EQ(other, 0);
}

TEST(TraceFile, FirstLineReplacesTheFileLaterLinesAppend) {
  testsupport::TempFolder folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  testsupport::WriteFile("TRACE_DB", "old content\n");
  WriteTraceDb("first");
  WriteTraceDb("second");
  EXPECT_EQ(testsupport::ReadFile("TRACE_DB"), "first\nsecond\n");
  std::filesystem::current_path(previous);
}

}  // namespace
