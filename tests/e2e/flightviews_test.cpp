// The views of a flight through the whole program, chosen by the system options in the start
// folder's SYSOPTS.CFG: the tee shot of the demo course's hole 3 (a par 3, a flight of more
// than 2 s) played from the quick start as the computer golfers' planner chooses it ("plan").
// With the landing-photograph option the view cuts, during the flight, from the tee's
// photograph to one that shows where the ball comes down, and the ball flies on in it; with
// the option off the whole flight stays over the tee's photograph. Either way the after-shot
// panel follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "shotroads.h"

namespace {

// Quick start, the tee; the planner's tee shot at the pin; a screenshot at address (once the
// view is ready for a swing), then a
// burst while the golfer swings and the ball flies (how long the swing's replay takes depends on
// the machine's load: the burst runs on until well after the panel) and the panel once it has
// opened.
constexpr int kBurst = 24, kBurstMs = 400;
std::string TeeShotScript() {
  std::string script =
      "wait 300\nclick 176 164\nwait 3000\nkey Escape\nuntil ready 90000\nwait 1000\nmoveto 630 5\nwait 500\n"
      "shot tee.bmp\n"
      "plan\nuntil planned 90000\n";
  for (int i = 0; i < kBurst; ++i) script += "shot f" + std::to_string(i) + ".bmp\nwait " + std::to_string(kBurstMs) + "\n";
  return script + "until rested 90000\nwait 500\nmoveto 630 5\nwait 500\nshot panel.bmp\nquit\n";
}
const std::vector<shots::GameRun::Cue> kCues = {
    {"play: ready ", 1, "ready"}, {"play: plan ", 1, "planned"}, {"play: result ", 1, "rested"}};

// The view above the panels: the sky, the trees and the fairway of the photograph.
constexpr int kX0 = 0, kY0 = 60, kX1 = 640, kY1 = 420;
// The after-shot panel's place and its box fill (the interface palette's entry 1, {14, 18,
// 24}), of which the open panel shows thousands of pixels.
constexpr int kPanelX0 = 205, kPanelY0 = 84, kPanelX1 = 435, kPanelY1 = 365;

struct Flight {
  shots::Screenshot tee{""}, panel{""};
  int mostChanged = 0;  // the most pixels a screenshot of the flight differs from the tee's in
  int inFlight = 0;     // the burst's screenshots taken before the panel opened
  std::vector<roads::Result> results;
};

void Play(bool cut, Flight* out) {
  shots::GameRun run;
  roads::Prepare(run, roads::SetUp{});
  roads::WriteFlightViewOptions(run, cut ? 1 : 0);
  run.Run(TeeShotScript(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(200), kCues);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  out->tee = run.Shot("tee.bmp");
  out->panel = run.Shot("panel.bmp");
  ASSERT_TRUE(out->tee.Valid() && out->panel.Valid()) << run.output;
  const shots::Bgr boxFill = shots::FromColour(24, 18, 14, true);
  for (int i = 0; i < kBurst; ++i) {
    const shots::Screenshot shot = run.Shot("f" + std::to_string(i) + ".bmp");
    ASSERT_TRUE(shot.Valid()) << i;
    if (roads::Count(shot, boxFill, kPanelX0, kPanelY0, kPanelX1, kPanelY1) > 200) break;
    ++out->inFlight;
    out->mostChanged = std::max(out->mostChanged, roads::Differ(out->tee, shot, kX0, kY0, kX1, kY1));
  }
  roads::Keep(run, cut ? "cut-" : "nocut-", {"tee.bmp", "f4.bmp", "f8.bmp", "f12.bmp", "panel.bmp"});
  out->results = roads::Results(run.output);
}

class FlightViewsRun : public shots::ReaderTest {};

TEST_F(FlightViewsRun, TheLandingCutShowsTheBallComingDownInAnotherPhotograph) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  // The two programs run in folders of their own, at the same time.
  Flight with, without;
  std::thread other([&without] { Play(false, &without); });
  Play(true, &with);
  other.join();
  ASSERT_GT(with.inFlight, 0);
  ASSERT_GT(without.inFlight, 0);
  // Without the cut the flight stays over the tee's photograph: only the golfer, the ball's
  // trace and the flag change.
  EXPECT_LT(without.mostChanged, 40000);
  // With it, late in the flight the view is another photograph altogether.
  EXPECT_GT(with.mostChanged, 100000);
  // The same shot either way: the panel opened once, the ball in play. (Where its bounces leave
  // it is not compared: the flight's scatter of the ground's slope draws from the random numbers
  // the commentary draws from as it speaks.)
  ASSERT_EQ(with.results.size(), 1u);
  ASSERT_EQ(without.results.size(), 1u);
  EXPECT_TRUE(with.results[0].InPlay()) << with.results[0];
  EXPECT_TRUE(without.results[0].InPlay()) << without.results[0];
  EXPECT_EQ(with.results[0].strokes, 1u);
  EXPECT_EQ(without.results[0].strokes, 1u);
}

}  // namespace
