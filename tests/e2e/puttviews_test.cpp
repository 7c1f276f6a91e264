// The views a player putts from: on six holes of the demo course the ball is put 2, 10 and 30
// feet from the pin on the line back to the tee and turned 120 and 240 degrees about the pin,
// and in each of the nine views at the address the ball shows (drawn, most of its pixels left
// by the golfer, the flag and the scene: a ball 0.6 m in front of the pole stays in front of
// it, and no later paint of the waving flag draws over it), the golfer stands in the picture,
// the flag is shown, and the camera looks at the ball from behind the golfer (within 60
// degrees of the line from the ball to the pin). The test build reports each address's ball
// window ("play: ball window ..."). With TEEMARK_KEEP_SHOTS naming a folder each view is also
// shot and kept there, for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

struct BallWindow {
  int drawn = 0;
  unsigned shown = 0, pixels = 0, flag = 0;
  int golfer = 0;
  double off = 0;
  int nearer = 0;
  unsigned flagCut = 0;
};

// For each placement, the last ball window the address reported after it.
std::vector<BallWindow> ViewsOfPlacements(const std::string& output) {
  std::vector<BallWindow> views;
  std::istringstream in(output);
  bool placed = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("play: placed ", 0) == 0) {
      views.emplace_back();
      views.back().drawn = -1;  // none reported yet
      placed = true;
      continue;
    }
    BallWindow w;
    if (placed && std::sscanf(line.c_str(),
                              "play: ball window drawn %d shown %u of %u flag %u golfer %d off %lf nearer %d flagcut %u",
                              &w.drawn, &w.shown, &w.pixels, &w.flag, &w.golfer, &w.off, &w.nearer, &w.flagCut) == 8) {
      views.back() = w;
    }
  }
  return views;
}

// Quick start; a click ends the preview; the player's first address, settled.
constexpr const char* kToTheFirstAddress =
    "settle 30000\nclick 176 164\ncue preview-frame 60000\nclick 100 400\ncue preview-stopped 60000\n"
    "cue address 60000\nsettle 30000\n";

class PuttViews : public ::testing::TestWithParam<int> {};

TEST_P(PuttViews, TheBallTheGolferFromBehindAndTheFlagAreInEveryPuttView) {
  const int hole = GetParam();
  const bool keep = std::getenv("TEEMARK_KEEP_SHOTS") != nullptr;
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.holes = std::to_string(hole);
  roads::Prepare(run, setUp);
  // Each place's fresh address on the program's cue and
  // its settling (for a screenshot, once the aim marker has hidden itself: 600 ms after the
  // view's reveal, which the address's cue follows).
  std::string script = kToTheFirstAddress;
  std::vector<std::string> names;
  std::vector<shots::GameRun::Cue> cues;
  // 2, 10 and 30 feet in metres (0.3048 m a foot). A place verb is taken only at the player's
  // address, so each place's line tells that the address before it is over; a last place
  // closes the ninth's. A screenshot is taken once the place has settled and the aim marker
  // hidden itself (600 ms after the view's reveal).
  size_t places = 0;
  const auto place = [&](const std::string& where) {
    const std::string cue = "placed" + std::to_string(++places);
    cues.push_back({"play: placed ", places, cue});
    script += "place pin " + where + "\nuntil " + cue + " 60000\n";
  };
  for (const char* degrees : {"0", "120", "240"}) {
    for (const char* metres : {"0.61", "3.05", "9.14"}) {
      place(std::string(metres) + " " + degrees);
      if (keep) {
        names.push_back(std::string("putt") + metres + "-" + degrees + ".bmp");
        script += "wait 600\nsettle 30000\nshot " + names.back() + "\n";
      }
    }
  }
  place("9.14 0");
  run.Run(script + "quit\n", roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), cues);
  roads::Keep(run, "hole" + std::to_string(hole) + "-", names);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<roads::Placed> placed = roads::Placements(run.output);
  const std::vector<BallWindow> views = ViewsOfPlacements(run.output);
  ASSERT_EQ(placed.size(), 10u) << run.output;
  ASSERT_EQ(views.size(), 10u);
  // The waving cloth repaints the flag's area on its own, photograph and all, long after the
  // ball was drawn over it: no such paint may draw over the ball's own pixels (those its window
  // shows, with the flag already keyed out where the flag stands nearer). The test build prints
  // each paint that did ("play: flag over ball N of M"), named here with the place it followed.
  {
    std::istringstream in(run.output);
    std::string last = "the first address";
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("play: placed ", 0) == 0) last = line;
      if (line.rfind("play: flag over ball ", 0) == 0) ADD_FAILURE() << line << ", after " << last;
    }
  }
  for (size_t i = 0; i < 9; ++i) {
    const BallWindow& v = views[i];
    SCOPED_TRACE(testing::Message() << "hole " << hole << " at " << placed[i].toPin << " m from the pin, turned "
                                    << (i / 3) * 120 << " degrees");
    EXPECT_EQ(placed[i].LieClass(), 1u);
    ASSERT_EQ(v.drawn, 1) << "the ball is drawn";
    EXPECT_GT(v.shown, 0u) << "the ball shows";
    if (v.nearer != 0) {
      EXPECT_EQ(v.flagCut, 0u) << "a ball nearer than the flag is drawn in front of it";
    }
    EXPECT_EQ(v.flag, 1u) << "the flag is shown";
    EXPECT_EQ(v.golfer, 1) << "the golfer is drawn";
    EXPECT_LT(v.off, 60.0) << "the camera looks along the line to the pin from behind the golfer";
  }
}

// Holes 1, 3, 7 and 16 are where a ball 2 ft from the pin stood in front of the pole at one of
// the turns; 5 and 12 add a par 5 and a par 3.
INSTANTIATE_TEST_SUITE_P(Holes, PuttViews, ::testing::Values(1, 3, 5, 7, 12, 16));

// Places on the fairways where the view once hid what the player needs: hole 2, 44 m from the
// pin at (34, -340), where a view 40 degrees off put the ball at the picture's right edge; hole
// 5, 148 m out at (32, -178) beside the lake, where a view across the lake's near bank hid the
// ball and stood the golfer on the water; hole 2, 22 m (24 yds) from the pin at (58.88, -370.53)
// and (50.23, -363.13), where the view stood the golfer and his ball at the picture's left edge
// under the plan view, so that the player saw neither (a view that shows them costs less, the
// plan view being where the play screen always shows it). At each the ball shows, the golfer is
// drawn, and the camera looks within 25 degrees of the line from the ball to the pin; the
// golfer's frames' box lies no more than a quarter under the panels ("play: golfer box L T R B
// under panels N", N of its pixels).
struct FairwayPlace {
  int hole;
  const char* where;
  const char* name;
};

class FairwayViews : public ::testing::TestWithParam<FairwayPlace> {};

TEST_P(FairwayViews, TheBallShowsAndTheViewLooksAlongTheLineOfPlay) {
  const FairwayPlace& place = GetParam();
  const bool keep = std::getenv("TEEMARK_KEEP_SHOTS") != nullptr;
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.holes = std::to_string(place.hole);
  roads::Prepare(run, setUp);
  std::string script = kToTheFirstAddress;
  std::vector<shots::GameRun::Cue> cues = {{"play: placed ", 1, "placed1"}, {"play: placed ", 2, "placed2"}};
  script += std::string("place ") + place.where + "\nuntil placed1 60000\n";
  std::vector<std::string> names;
  if (keep) {
    names.push_back(std::string(place.name) + ".bmp");
    script += "wait 600\nsettle 30000\nshot " + names.back() + "\n";
  }
  // A second place closes the first's address, so that its ball window has been reported.
  script += std::string("place ") + place.where + "\nuntil placed2 60000\n";
  run.Run(script + "quit\n", roads::kEnv, {"-wireplay"}, std::chrono::seconds(120), cues);
  roads::Keep(run, "hole" + std::to_string(place.hole) + "-", names);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<BallWindow> views = ViewsOfPlacements(run.output);
  ASSERT_EQ(views.size(), 2u) << run.output;
  const BallWindow& v = views[0];
  ASSERT_EQ(v.drawn, 1) << "the ball is drawn" << run.output;
  EXPECT_GT(v.shown, 0u) << "the ball shows";
  EXPECT_EQ(v.golfer, 1) << "the golfer is drawn";
  EXPECT_LT(v.off, 25.0) << "the camera looks along the line to the pin";
  // The golfer's box at the first place's address (the line after its placement).
  const size_t placed = run.output.find("play: placed ");
  ASSERT_NE(placed, std::string::npos);
  const size_t box = run.output.find("play: golfer box ", placed);
  ASSERT_NE(box, std::string::npos) << run.output;
  int left = 0, top = 0, right = 0, bottom = 0;
  unsigned under = 0;
  ASSERT_EQ(std::sscanf(run.output.c_str() + box, "play: golfer box %d %d %d %d under panels %u", &left, &top, &right,
                        &bottom, &under),
            5);
  const unsigned area = static_cast<unsigned>((right - left + 1) * (bottom - top + 1));
  EXPECT_LE(under * 4, area) << "the golfer stands under the panels: " << run.output.substr(box, 80);
}

INSTANTIATE_TEST_SUITE_P(Places, FairwayViews,
                         ::testing::Values(FairwayPlace{2, "34 -340", "fairway"}, FairwayPlace{5, "32 -178", "fairway"},
                                           FairwayPlace{2, "58.88 -370.53", "leftedge"},
                                           FairwayPlace{2, "50.23 -363.13", "leftedge2"}));

}  // namespace

#endif
