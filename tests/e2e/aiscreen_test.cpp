// A computer golfer on the real screen: the test build's ai screen starts a round of one new
// default computer golfer on hole 1 of the demo course; at his address he decides, his aim walk
// moves the play view's aim marker, and the planned shot flies to rest. Two runs from the same
// seed decide and land alike: the screen's round is windless, since the wind's gusts step with
// real time and a loaded run met another gust.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

struct AILine {
  unsigned club = 99;
  double power = 0, bearing = 0, restX = 0, restZ = 0;
  int marker = -1, aim = -1;
  unsigned lie = 0;
  bool found = false;
};

AILine Parse(const std::string& output) {
  AILine a;
  const size_t at = output.find("ai screen: club ");
  if (at == std::string::npos) return a;
  a.found = std::sscanf(output.c_str() + at, "ai screen: club %u power %lf bearing %lf marker %d aim %d rest %lf %lf lie %x",
                        &a.club, &a.power, &a.bearing, &a.marker, &a.aim, &a.restX, &a.restZ, &a.lie) == 8;
  return a;
}

class AIScreen : public shots::ReaderTest {};

TEST_F(AIScreen, AComputerGolferDecidesAimsAndPlaysFromTheFirstTee) {
  UseFormat(true);
  const shots::Screenshot bare = shots::BareTeePhotograph();
  ASSERT_TRUE(bare.Valid());
  AILine lines[2];
  for (AILine& line : lines) {
    shots::GameRun run;
    shots::LinkCourseData(run);
    // The shot waits for the screen's last line, not for a time: the script runs from the
    // view's first reveal, before the golfer decides, and under load his decision and aim walk
    // outlast any fixed wait, so that a timed shot caught the marker part way along the walk.
    run.Run("moveto 630 5\nuntil ai.done 60000\nshot a.bmp\nquit\n", shots::TestScreenEnv("ai"), {"-wireplay"},
            std::chrono::seconds(90), {{"ai screen: shown", 1, "ai.done"}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    line = Parse(run.output);
    // The decision's own line comes first, with the same club and marker.
    EXPECT_NE(run.output.find("ai: club " + std::to_string(line.club) + " "), std::string::npos) << run.output;
    ASSERT_TRUE(line.found) << run.output;
    const shots::Screenshot a = run.Shot("a.bmp");
    ASSERT_TRUE(a.Valid());
    // The marker stands where the aim walk's messages put it: the view takes the walk as a drag
    // from the first message's x to the last's (the printed marker x), so the aim moves from
    // the pin's column by their difference; the marker is 24 pixels wide from 12 left of it.
    EXPECT_EQ(MarkerColumns(a, bare), std::make_pair(line.aim - 12, line.aim + 11)) << run.output;
    if (const char* keep = std::getenv("TEEMARK_KEEP_SHOTS")) {
      std::filesystem::copy_file(run.start / "a.bmp", std::string(keep) + "/ai.bmp",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  const AILine& a = lines[0];
  // A tee shot with a wood or long iron (the bag of a new golfer), inside the screen's margins.
  EXPECT_LE(a.club, 6u);
  EXPECT_GE(a.marker, 5);
  EXPECT_LE(a.marker, 635);
  // The rest bit: the ball lies in play.
  EXPECT_NE(a.lie & 0x8000, 0u);
  // The same seed, the same decision, the same resting place.
  EXPECT_EQ(lines[1].club, a.club);
  EXPECT_EQ(lines[1].marker, a.marker);
  EXPECT_EQ(lines[1].aim, a.aim);
  EXPECT_DOUBLE_EQ(lines[1].restX, a.restX);
  EXPECT_DOUBLE_EQ(lines[1].restZ, a.restZ);
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
