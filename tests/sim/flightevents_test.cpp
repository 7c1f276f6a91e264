// What the flight tells its listener, and when: facts and surfaces while a step is computed,
// sounds and the commentary's moments while it is shown; the flight itself the same with or
// without a listener; a deadline kept by the caller's clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tools/flightlab/flightworld.h"
#include "core/utility.h"
#include "course/landscape.h"
#include "sim/ballflight.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"

namespace {

// Every call as one line, in the order it came.
std::vector<std::string> gHeard;

void Heard(std::string line) { gHeard.push_back(std::move(line)); }

constexpr BflListener kRecorder{
    [] { Heard("show starts"); },
    [](LieWord lie, u16 phase) { Heard("surface " + std::to_string(lie) + " " + std::to_string(phase)); },
    [](u16 fact, i32 value) { Heard("fact " + std::to_string(fact) + " " + std::to_string(value)); },
    [](u8 code, u8 strength, const WorldPos*) {
      Heard("event " + std::to_string(code) + " " + std::to_string(strength));
    },
    [](i32 moment) { Heard("moment " + std::to_string(moment)); },
    [] { Heard("speak"); },
    [] { Heard("holed"); },
};

size_t IndexOf(const std::string& line) {
  for (size_t i = 0; i < gHeard.size(); ++i) {
    if (gHeard[i] == line) return i;
  }
  return gHeard.size();
}

class FlightEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    FlwStart();
    MatchResetSettings();
    WndSetActive(0);
    SplSetSlopeScatterEnabled(0);
    BflClearNotedFacts();
    kept_ = BflGetListener();
    gHeard.clear();
  }
  void TearDown() override {
    BflSetListener(kept_);
    SplSetSlopeScatterEnabled(1);
    BorderFreeHoleData();
    SplFreeLandscape();
  }
  const BflListener* kept_ = nullptr;
};

// The hard landing in water of the flight tests: one step, a big splash of strength 127. The
// surface, the carry's facts and the end facts are told while the step is computed, with the
// end moment (1) last; the splash only when its step is shown, followed by the first landing's
// moment (2), since the landing was that step.
TEST_F(FlightEvents, ASplashIsHeardWhenItsStepIsShownAndTheFactsWhenItIsComputed) {
  BflSetListener(&kRecorder);
  FlwUseFlat(kMkSurfaceWater);
  BflSetGroundTables();
  WorldPos start = FlwAt(0, 0);
  start.y += static_cast<Fixed>(0.3 * 65536.0);
  BflSetBallStart(&start);
  const f64 v[3] = {0, -20, -5}, s[3] = {0, 0, 0};
  BflStartFlight(v, s);
  ASSERT_EQ(BflStep(0), 1);

  // The step's trial point lies under the water: first the contact with the surface, then the
  // landing where the step meets it, with the carry (0.075 m: 0 yards), the surface type (15)
  // and the commentary's class of lie class 18 (4), and the surface again as the ball lands.
  const std::string water = "surface " + std::to_string(kMkSurfaceWater) + " 2";
  ASSERT_GE(gHeard.size(), 5u);
  const std::vector<std::string> landing = {water, "fact 48 0", "fact 36 15", "fact 37 4", water};
  EXPECT_EQ(std::vector<std::string>(gHeard.begin(), gHeard.begin() + 5), landing);
  EXPECT_EQ(gHeard.back(), "moment 1");
  EXPECT_EQ(IndexOf("holed"), gHeard.size());
  for (const std::string& line : gHeard) EXPECT_NE(line.rfind("event", 0), 0u) << line;

  gHeard.clear();
  WorldPos shown, ground;
  ASSERT_EQ(BflShowStep(1, &shown, &ground, 1), 1);
  const std::vector<std::string> shownCalls = {"event 33 127", "moment 2"};
  EXPECT_EQ(gHeard, shownCalls);

  // Shown again without effects (a replay's rewind): the rewind starts the show, and no sound.
  gHeard.clear();
  BflShowSteps(0);
  EXPECT_EQ(gHeard, std::vector<std::string>{"show starts"});
}

// A launch tells the listener first that the ball is in flight and that the show starts now.
TEST_F(FlightEvents, ALaunchIsInFlightAndStartsTheShow) {
  BflSetListener(&kRecorder);
  FlwUseFlat();
  BflSetGroundTables();
  const WorldPos tee = FlwAt(0, 0);
  BflSetBallStart(&tee);
  BflLaunchBall(5, 1.0, 0, 0, 0, 1);
  const std::vector<std::string> launch = {"surface " + std::to_string(kBflLieInFlight) + " 0",
                                           "show starts"};
  EXPECT_EQ(gHeard, launch);
}

// The flight is a function of its state: a drive on the demo course flies to the same steps
// and events whether anybody listens or not.
TEST_F(FlightEvents, TheFlightIsTheSameWithAndWithoutAListener) {
  SplSetSlopeScatterEnabled(1);
  const MkHoleModel& hole = FlwUseDemoHole(15);
  BflSetGroundTables();
  const WorldPos tee = FlwAt(hole.tees[3].x, hole.tees[3].z);
  const f64 aim = std::atan2(hole.pin.x - tee.x / 65536.0, -(hole.pin.z - tee.z / 65536.0));
  std::vector<BflFlightTrack> tracks;
  for (const BflListener* listener : {&kRecorder, static_cast<const BflListener*>(nullptr)}) {
    BflSetListener(listener);
    UtlSeedRandom(5);  // the same scatter of the slopes
    BflSetBallStart(&tee);
    BflLaunchBall(0, 1.0, 0.02, -0.01, aim, 1);
    for (int i = 0; i < 2000 && BflStep(0) == 0; ++i) {
    }
    ASSERT_TRUE(BflIsAtRest());
    tracks.push_back(BflGetTrack());
  }
  EXPECT_FALSE(gHeard.empty());
  ASSERT_GT(tracks[0].computedSteps, 100);
  ASSERT_EQ(tracks[0].computedSteps, tracks[1].computedSteps);
  ASSERT_EQ(tracks[0].eventCount, tracks[1].eventCount);
  for (u16 i = 0; i < tracks[0].computedSteps; ++i) {
    const BflTrackEntry& a = tracks[0].steps[i];
    const BflTrackEntry& b = tracks[1].steps[i];
    ASSERT_TRUE(a.dx == b.dx && a.dy == b.dy && a.dz == b.dz && a.dGround == b.dGround) << i;
  }
  for (u16 i = 0; i < tracks[0].eventCount; ++i) {
    EXPECT_EQ(tracks[0].events[i].step, tracks[1].events[i].step);
    EXPECT_EQ(tracks[0].events[i].code, tracks[1].events[i].code);
    EXPECT_EQ(tracks[0].events[i].strength, tracks[1].events[i].strength);
  }
  EXPECT_EQ(tracks[0].endLie, tracks[1].endLie);
}

// A clock that moves on one tick each time it is read.
u32 gTicks = 0;
u32 Tick() { return ++gTicks; }

// With a deadline the flight computes until the caller's clock reaches the deadline less the
// margin: read once after each step, the clock says 1, 2, ... so a deadline of 10 with a margin
// of 4 stops after the sixth step. Without a clock a deadline cannot be kept: one step.
TEST_F(FlightEvents, ADeadlineIsKeptByTheCallersClock) {
  BflSetListener(nullptr);
  FlwUseFlat();
  BflSetGroundTables();
  const WorldPos tee = FlwAt(0, 0);
  BflSetBallStart(&tee);
  BflLaunchBall(0, 1.0, 0, 0, 0, 1);
  BflSetFlightActive(1);
  gTicks = 0;
  EXPECT_EQ(BflStep(10, Tick, 4), 0);
  EXPECT_EQ(BflGetComputedSteps(), 6);
  EXPECT_EQ(BflStep(1000, nullptr, 4), 0);
  EXPECT_EQ(BflGetComputedSteps(), 7);
}

}  // namespace
