// The views of a flight through the whole program, chosen by the system options in the start
// folder's SYSOPTS.CFG: the tee shot of the demo course's hole 3 (a par 3, a flight of more
// than 2 s) played from the quick start as the computer golfers' planner chooses it ("plan").
// With the landing-photograph option the view cuts, during the flight, from the tee's
// photograph to one that shows where the ball comes down, and the ball flies on in it; with
// the option off the whole flight stays over the tee's photograph. Either way the after-shot
// panel follows.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "shotroads.h"

namespace {

// Quick start, the tee; the planner's tee shot at the pin; screenshots at address, three in
// flight a second apart from the plan's line (the flight starts as the plan is played) and the
// panel once it has opened.
std::string TeeShotScript() {
  return "wait 300\nclick 176 164\nwait 3000\nkey Escape\nwait 1500\nmoveto 630 5\nwait 500\nshot tee.bmp\n"
         "plan\nuntil planned 90000\n"
         "wait 1000\nshot f1.bmp\nwait 1000\nshot f2.bmp\nwait 1000\nshot f3.bmp\nuntil rested 90000\nwait 500\n"
         "moveto 630 5\nwait 500\nshot panel.bmp\nquit\n";
}
const std::vector<shots::GameRun::Cue> kCues = {{"play: plan ", 1, "planned"}, {"play: result ", 1, "rested"}};

struct Flight {
  shots::Screenshot tee{""}, f1{""}, f2{""}, f3{""}, panel{""};
  std::vector<roads::Result> results;
};

void Play(bool cut, Flight* out) {
  shots::GameRun run;
  roads::Prepare(run, roads::SetUp{});
  roads::WriteFlightViewOptions(run, cut ? 1 : 0);
  run.Run(TeeShotScript(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), kCues);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, cut ? "cut-" : "nocut-", {"tee.bmp", "f1.bmp", "f2.bmp", "f3.bmp", "panel.bmp"});
  out->tee = run.Shot("tee.bmp");
  out->f1 = run.Shot("f1.bmp");
  out->f2 = run.Shot("f2.bmp");
  out->f3 = run.Shot("f3.bmp");
  out->panel = run.Shot("panel.bmp");
  out->results = roads::Results(run.output);
  for (const auto* s : {&out->tee, &out->f1, &out->f2, &out->f3, &out->panel}) ASSERT_TRUE(s->Valid()) << run.output;
}

class FlightViewsRun : public shots::ReaderTest {};

TEST_F(FlightViewsRun, TheLandingCutShowsTheBallComingDownInAnotherPhotograph) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  // The two programs run in folders of their own, at the same time.
  Flight with, without;
  std::thread other([&without] { Play(false, &without); });
  Play(true, &with);
  other.join();
  // The view above the panels: the sky, the trees and the fairway of the photograph.
  constexpr int kX0 = 0, kY0 = 60, kX1 = 640, kY1 = 420;
  // Without the cut the flight stays over the tee's photograph: only the golfer, the ball's
  // trace and the flag change.
  EXPECT_LT(roads::Differ(without.tee, without.f3, kX0, kY0, kX1, kY1), 40000);
  // With it, late in the flight the view is another photograph altogether.
  EXPECT_GT(roads::Differ(with.tee, with.f3, kX0, kY0, kX1, kY1), 100000);
  // The same shot either way: the panel opened once, with the same result.
  ASSERT_EQ(with.results.size(), 1u);
  ASSERT_EQ(without.results.size(), 1u);
  EXPECT_EQ(with.results[0].lie, without.results[0].lie);
  EXPECT_NEAR(with.results[0].toPin, without.results[0].toPin, 0.01);
}

}  // namespace
