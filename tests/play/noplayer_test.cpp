// What the players module answers before any player has been selected: the fatal-error report
// gets its default ball, and the guarded ball is fatal.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "play/player.h"

namespace {

TEST(NoCurrentPlayer, BallPositionDefaultsToFifteenMetresEachWay) {
  i32 out[3] = {-1, 0x7FFFFFFF, 12345};
  const i32* answer = PlrGetBallPositionOrDefault(out);
  EXPECT_EQ(answer, out);
  for (const i32 coordinate : out) EXPECT_EQ(coordinate, 15 * kFixedOne);
}

TEST(NoCurrentPlayer, AskingForTheBallWithNoCurrentPlayerIsFatal) {
  const std::filesystem::path previous = std::filesystem::current_path();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("teemark_pending_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);

  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        WorldPos position;
        PlrGetBallPosition(&position);
      },
      ::testing::ExitedWithCode(91), "");
  std::ifstream report("error.txt");
  std::stringstream text;
  text << report.rdbuf();
  EXPECT_EQ(text.str(), "Requesting info from invalid current player!");

  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}

TEST(NoCurrentPlayer, DuringShutdownTheFatalReturnsAndTheCallerGetsTheDefault) {
  // A stage of the staged shutdown may still ask for the ball; the fatal error then returns,
  // and the caller must not read whatever its buffer held before.
  ErrSetClosingDown();
  WorldPos position{-7, -7, -7};
  PlrGetBallPosition(&position);
  EXPECT_EQ(position.x, kPlrDefaultBallCoordinate);
  EXPECT_EQ(position.y, kPlrDefaultBallCoordinate);
  EXPECT_EQ(position.z, kPlrDefaultBallCoordinate);
}

}  // namespace
