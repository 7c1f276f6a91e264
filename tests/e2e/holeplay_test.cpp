// The play of a hole through the whole program: the main menu's quick start on a set-up of one
// human player on one short hole of the demo course without wind. The shots are the test
// build's script verbs: the tee shot and the pitch are the computer golfers' planner's towards a
// point short of the pin, the putt is the planner's at the hole; the pitch is played from a ball
// placed 50 m from the pin. Each shot flies (the golfer in his follow-through, the ball's trace
// over the photograph), comes to rest and opens the after-shot panel; continue goes on from
// where the ball lies, until the ball is in the hole and the hole ends on the score card. Each
// rest is checked against where it was aimed, with room for a change of the physics: the
// planner flies the game's own flight. Two runs give the same strokes, lies and plans.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screenshot.h"
#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

// The after-shot panel's place on the screen (its top strip from y 84).
constexpr int kPanelX0 = 205, kPanelY0 = 84, kPanelX1 = 435, kPanelY1 = 365;

class HolePlayRun : public shots::ReaderTest {};

void PrepareHole(shots::GameRun& run) {
  roads::Prepare(run, roads::SetUp{});
  // The flight stays over the photograph it was struck from.
  roads::WriteFlightViewOptions(run, 0);
}

// With `pictures` the tee, the first two shots in flight, each panel and the card are kept; the
// other run only reads the results.
roads::Script HoleScript(bool pictures) {
  roads::Script s;
  const auto name = [pictures](const std::string& n) { return pictures ? n : std::string(); };
  s.Until("play: ready ", 1);
  if (pictures) s.Shot("tee.bmp");
  // The tee shot towards a point 4 m short of the pin: it rests on the green, not in the hole.
  if (pictures) {
    s.PlanInFlight("pin 4", "flight0.bmp", "panel0.bmp");
  } else {
    s.Plan("pin 4");
  }
  s.Continue();
  // A ball 50 m short of the pin, before the pond, pitched over it to 3 m short of the pin.
  s.Place("pin 50");
  if (pictures) {
    s.PlanInFlight("pin 3", "flight1.bmp", "panel1.bmp");
  } else {
    s.Plan("pin 3");
  }
  s.Continue();
  // The planner's putt at the hole drops.
  s.Plan("", name("panel2.bmp"));
  s.Continue();
  if (pictures) s.Until("play: card hole ", 1).Shot("card.bmp");
  return s;
}

// The two runs are independent programs in folders of their own: they play at the same time.
TEST_F(HolePlayRun, AHolePlaysFromTheFirstTeeShotByShotToTheScoreCardAndRepeats) {
  shots::GameRun runs[2];
  const roads::Script scripts[2] = {HoleScript(true), HoleScript(false)};
  std::thread other([&runs, &scripts] {
    PrepareHole(runs[1]);
    runs[1].Run(scripts[1].Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(200), scripts[1].Cues());
  });
  PrepareHole(runs[0]);
  runs[0].Run(scripts[0].Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(200), scripts[0].Cues());
  other.join();
  for (const shots::GameRun& run : runs) ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::GameRun& run = runs[0];
  roads::Keep(run, "hole-", {"tee.bmp", "flight0.bmp", "panel0.bmp", "flight1.bmp", "panel2.bmp", "card.bmp"});
  const shots::Screenshot tee = run.Shot("tee.bmp");
  const shots::Screenshot flight = run.Shot("flight0.bmp");
  ASSERT_TRUE(tee.Valid() && flight.Valid());
  // The tee shot in flight: the golfer has swung through and the ball's trace crosses the
  // sky; the panel is not open yet: none of its box fill (the interface palette's entry 1,
  // {14, 18, 24}) in its place, of which the open panel shows thousands of pixels.
  EXPECT_GT(shots::Differ(tee, flight, 0, 60, 640, 420), 500);
  const shots::Bgr boxFill = shots::FromColour(24, 18, 14, true);
  EXPECT_LT(roads::Count(flight, boxFill, kPanelX0, kPanelY0, kPanelX1, kPanelY1), 200);
  EXPECT_GT(roads::Count(run.Shot("panel0.bmp"), boxFill, kPanelX0, kPanelY0, kPanelX1, kPanelY1), 2000);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const shots::Screenshot panel = run.Shot("panel" + std::to_string(i) + ".bmp");
    ASSERT_TRUE(panel.Valid());
    // At rest the panel stands over the view.
    EXPECT_GT(shots::Differ(tee, panel, kPanelX0, kPanelY0, kPanelX1, kPanelY1), 30000);
  }
  // The pitch starts from where the ball was placed: its flight begins in another view.
  const shots::Screenshot second = run.Shot("flight1.bmp");
  ASSERT_TRUE(second.Valid());
  EXPECT_GT(shots::Differ(tee, second, 0, 60, 640, 420), 50000);
  // The card stands over the play screen once the ball is in.
  const shots::Screenshot card = run.Shot("card.bmp");
  ASSERT_TRUE(card.Valid());
  EXPECT_GT(shots::Differ(run.Shot("panel2.bmp"), card, 0, 0, 640, 480), 150000);

  const std::vector<roads::Result> results[2] = {roads::Results(runs[0].output), roads::Results(runs[1].output)};
  const std::vector<roads::Placed> placed[2] = {roads::Placements(runs[0].output), roads::Placements(runs[1].output)};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(results[k].size(), 3u) << runs[k].output;
    ASSERT_EQ(placed[k].size(), 1u) << runs[k].output;
    const std::vector<roads::Result>& r = results[k];
    // The stroke counter counts on from 1; placing the ball is no stroke.
    for (unsigned i = 0; i < 3; ++i) {
      EXPECT_EQ(r[i].strokes, i + 1) << r[i];
      EXPECT_TRUE(r[i].InPlay()) << r[i];
      EXPECT_EQ(r[i].hole, 3u) << r[i];
    }
    // The tee shot aimed 4 m short of the pin, 145 m from the tee, rests near the green (on
    // fairways a tenth faster or slower it may stop on the apron: 25 m is the rule's room), not
    // in the hole; its panel offers retake (256), save shot (254) and continue (262), and no
    // pick up (no gimme), no mulligan, no drop or replay (the ball is in play).
    EXPECT_LT(r[0].toPin, 25.0) << r[0];
    EXPECT_NE(r[0].LieClass(), 13u) << r[0];
    EXPECT_EQ(r[0].offered, "256 254 262") << r[0];
    // The ball placed 50 m from the pin (along the ground; the distance to the pin is measured
    // through the air, a little more on a slope) rests in play where it was put.
    EXPECT_NEAR(placed[k][0].toPin, 50.0, 1.0);
    EXPECT_NE(placed[k][0].lie & 0x8000u, 0u);
    // The pitch aimed 3 m short: on the green, nearer than the 50 m it was played from.
    EXPECT_EQ(roads::Surface(r[1].lie), 1u) << r[1];
    EXPECT_LT(r[1].toPin, 10.0) << r[1];
    EXPECT_EQ(r[1].offered, "256 254 262") << r[1];
    // The putt is holed (lie class 13).
    EXPECT_EQ(r[2].LieClass(), 13u) << r[2];
  }
  // Both runs play alike: the same strokes and lies, the ball placed at the same spot, and the
  // tee shot and the pitch planned the same from the same places (the planner draws from the
  // seed of the ball's place before anything else runs). Where a bounce leaves the ball is not
  // compared: the flight's scatter of the ground's slope draws from the random numbers the
  // commentary draws from as it speaks, so it follows how the frames fell.
  for (size_t i = 0; i < results[0].size() && i < results[1].size(); ++i) {
    EXPECT_EQ(results[0][i].strokes, results[1][i].strokes) << results[0][i] << "\n" << results[1][i];
    EXPECT_EQ(results[0][i].LieClass(), results[1][i].LieClass()) << results[0][i] << "\n" << results[1][i];
  }
  EXPECT_DOUBLE_EQ(placed[0][0].toPin, placed[1][0].toPin);
  const auto plans = [](const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("play: plan ", 0) == 0) lines.push_back(line);
    }
    return lines;
  };
  const std::vector<std::string> planned[2] = {plans(runs[0].output), plans(runs[1].output)};
  ASSERT_EQ(planned[0].size(), 3u);
  ASSERT_EQ(planned[1].size(), 3u);
  EXPECT_EQ(planned[0][0], planned[1][0]);
  EXPECT_EQ(planned[0][1], planned[1][1]);
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
