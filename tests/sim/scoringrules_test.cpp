// The rules of the score that need no players' files: what a finished shot's lie leads to, and
// the guard of the accessors that need a current player. The table itself lies with the
// simulation (sim/playertable.h), so these link with the simulation alone, as the score of whole
// rounds, the handicaps and the standings do (scoring_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/playertable.h"
#include "sim/scoring.h"
#include "support/fatal.h"
#include "support/process.h"

namespace {

using testsupport::TempFolder;

// What a finished shot's lie leads to (the lie word: bit 15 the rest bit, bits 8-14 the class,
// 13 in the hole, the low byte the surface): the rest bit decides first, stroke and distance
// costing the stroke and a penalty stroke; then the hole; anything else plays on for one stroke.
TEST(ShotResultRule, TheRestBitThenTheHoleDecide) {
  const struct {
    LieWord lie;
    PlrShotOutcome outcome;
    u16 strokes;
  } cases[] = {
      {0x8104, PlrShotOutcome::kPlayOn, 1},               // at rest on the fairway
      {0x8101, PlrShotOutcome::kPlayOn, 1},               // on the green
      {0x9604, PlrShotOutcome::kPlayOn, 1},               // no photograph for the place (22): still in play
      {0x8D01, PlrShotOutcome::kHoled, 1},                // in the hole
      {0x0E00, PlrShotOutcome::kReplayUnderPenalty, 2},   // off the landscape
      {0x1200, PlrShotOutcome::kReplayUnderPenalty, 2},   // in the water, rest bit clear
      {0x0D01, PlrShotOutcome::kReplayUnderPenalty, 2},   // the rest bit clear outweighs the class
  };
  for (const auto& c : cases) {
    u16 strokes = 0;
    EXPECT_EQ(PlrJudgeShotResult(c.lie, &strokes), c.outcome) << std::hex << c.lie;
    EXPECT_EQ(strokes, c.strokes) << std::hex << c.lie;
  }
  EXPECT_EQ(PlrJudgeShotResult(0x8104), PlrShotOutcome::kPlayOn);  // strokes may be left out
}

}  // namespace

// Before any table reset no player is current (ctest runs every test in a process of its own).
TEST(ScoringGuard, SettingAHoleScoreWithoutAPlayerIsFatal) {
  ::testing::FLAGS_gtest_death_test_style = "fast";
  TempFolder folder;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  if (PlrGetCurrentPlayer() == kPlrNoCurrent) {
    testsupport::ExpectFatal([] { PlrSetHoleScore(3); }, "Requesting info from invalid current player!");
  }
  std::filesystem::current_path(previous);
}

