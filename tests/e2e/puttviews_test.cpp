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
  // Quick start; a click ends the preview; the address, and each place's fresh address, on the
  // program's cues and its settling, once the aim marker has hidden itself (600 ms after the
  // view's reveal, which the address's cue follows).
  std::string script =
      "settle 30000\nclick 176 164\ncue preview-frame 60000\nclick 100 400\ncue preview-stopped 60000\n"
      "cue address 60000\nwait 600\nmoveto 630 470\nsettle 30000\nshot tee.bmp\n";
  // 2, 10 and 30 feet in metres (0.3048 m a foot).
  for (const char* metres : {"0.61", "3.05", "9.14"}) {
    script += std::string("place pin ") + metres + "\ncue address 60000\nwait 600\nsettle 30000\nshot putt" + metres +
              ".bmp\n";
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
