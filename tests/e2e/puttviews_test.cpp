// The views a player putts from, for a person to look at: on holes 1 to 3 the tee's address and
// putts of 2, 10 and 30 feet placed short of the pin on the line back to the tee, each shot
// kept in TEEMARK_KEEP_SHOTS. Without that folder the road is skipped: what it is for is
// looking (the ball, the golfer and the hole or flag in the picture), which the placement's own
// test (tests/course/views_test.cpp) and viewlab measure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

class PuttViews : public ::testing::TestWithParam<int> {};

TEST_P(PuttViews, PuttsAndTheTeeAreShotForAPersonToLookAt) {
  if (std::getenv("TEEMARK_KEEP_SHOTS") == nullptr) GTEST_SKIP() << "TEEMARK_KEEP_SHOTS names no folder";
  const int hole = GetParam();
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.holes = std::to_string(hole);
  roads::Prepare(run, setUp);
  std::string script = "wait 300\nclick 176 164\nwait 2500\nclick 100 400\nwait 2500\nmoveto 630 470\nwait 500\nshot tee.bmp\n";
  // 2, 10 and 30 feet in metres (0.3048 m a foot).
  for (const char* metres : {"0.61", "3.05", "9.14"}) {
    script += std::string("place pin ") + metres + "\nwait 2500\nshot putt" + metres + ".bmp\n";
  }
  run.Run(script + "quit\n", roads::kEnv, {"-wireplay"}, std::chrono::seconds(120));
  roads::Keep(run, "hole" + std::to_string(hole) + "-", {"tee.bmp", "putt0.61.bmp", "putt3.05.bmp", "putt9.14.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  size_t placed = 0;
  for (size_t at = 0; (at = run.output.find("play: placed ", at)) != std::string::npos; ++at) ++placed;
  EXPECT_EQ(placed, 3u) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Holes, PuttViews, ::testing::Values(1, 2, 3));

}  // namespace

#endif
