// The views of a flight through the whole program, chosen by the system options in the start
// folder's SYSOPTS.CFG: the tee shot of the demo course's hole 3 (a par 3, a flight of more
// than 2 s) played from the quick start as the computer golfers' planner chooses it.
// Where the ball rests is set by the rule the cut follows, not by where a planned shot happens
// to end: the landing photograph is another photograph than the one on show that holds the
// rest a few metres to some 35 m in front of its camera and looks on along the shot's heading,
// and of the course's ordinary photographs only those within 60 m of the pin count. On this
// hole the pond lies short of the green and the green's photographs look on along the line from
// the tee: a ball short of the green or at the pin's side may be held by no photograph but the
// tee's (the planner's shot at the pin itself stops within a few metres of it), so the shot is
// planned to rest 10 m past the pin on that line ("plan pin 10 180"), where a green
// photograph looks on at it whether it stops a few metres shorter or longer.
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

// Quick start, the tee; the planner's tee shot past the pin; a screenshot at address (once the
// view is ready for a swing), then one in the flight's first frame and one in its last (the
// program's own cues "flight" and "rest": taken in those frames whatever the machine's load
// and the pace the flight is shown at) and the panel once it has opened.
constexpr int kBurst = 2;
std::string TeeShotScript() {
  return "wait 300\nclick 176 164\n" + std::string(shots::kPreviewSkipped) +
         "until ready 90000\nwait 1000\nmoveto 630 5\nwait 500\n"
         "shot tee.bmp\n"
         "plan pin 10 180\ncue flight 90000\nshot f0.bmp\ncue rest 90000\nshot f1.bmp\n"
         "until rested 90000\nwait 500\nmoveto 630 5\nwait 500\nshot panel.bmp\nquit\n";
}
const std::vector<shots::GameRun::Cue> kCues = {{"play: ready ", 1, "ready"}, {"play: result ", 1, "rested"}};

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
  roads::Keep(run, cut ? "cut-" : "nocut-", {"tee.bmp", "f0.bmp", "f1.bmp", "panel.bmp"});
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
  // With it, late in the flight (its last frame) the view is another photograph altogether.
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
