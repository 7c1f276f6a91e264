// The wind: a seed's gusts, the sliders, the pull back toward the hole's direction.
#include "sim/wind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "course/borders.h"
#include "course/course.h"
#include "sim/matchsettings.h"

namespace {

class Wind : public ::testing::Test {
 protected:
  void SetUp() override {
    MatchResetSettings();
    CrsGetHoleRecord()->wind = 0.0f;  // the hole's wind blows toward bearing 0 (-z)
    WndSetActive(1);
  }
  void TearDown() override { WndSetActive(0); }
  static std::vector<i32> Gusts(u32 seed, int updates) {
    WndInitForHole(seed, 0);
    std::vector<i32> out;
    for (int i = 0; i < updates; ++i) {
      i32 w[3];
      WndUpdateGusts(w, 0);
      out.push_back(w[0]);
      out.push_back(w[2]);
    }
    return out;
  }
};

// By hand, seed 1, slider 50 (15 mph), gusts 40 % (6 mph), hole direction 0: minimum 12 mph
// and maximum 18 mph, as 16.16 m/s trunc(786432 x 0.44704) = 351566 and 527349; the first
// update draws 1015568748 (r8 60): goal = 351566 + (175783 x 60 >> 8) = 392765; then
// 1586005467 (r8 94): step = (43945 x 94 >> 8) / 5 = 3227, so the speed rises to 354793;
// s = 354793 >> 8 = 1385, wind x = 0, z = -(65536 x 1385 >> 8) = -354560.
TEST_F(Wind, FirstGustOfASeedIsWorkedOut) {
  MatchSetOption(8, 50);
  MatchSetOption(9, 40);
  WndInitForHole(1, 0);
  EXPECT_EQ(WndGetStrength().minimumSpeed, 351566);
  EXPECT_EQ(WndGetStrength().maximumSpeed, 527349);
  i32 w[3] = {9, 9, 9};
  EXPECT_EQ(WndUpdateGusts(w, 0), 1586005467u);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[1], 0);
  EXPECT_EQ(w[2], -354560);
  WndState state;
  WndGetState(&state);
  EXPECT_EQ(state.goalSpeed, 392765);
  EXPECT_EQ(state.speedStep, 3227);
  EXPECT_EQ(state.currentSpeed, 354793);
  EXPECT_EQ(state.countdown, 19);
}

// The hole's seed packs the calendar: ((((((sec x 32 + min) x 32 + hour) x 16 + day) x 16 +
// month) x 8 + weekday) x 256 + year day from 1, in 32 bits. 2000-02-29 13:14:15 UTC (a
// Tuesday, day 60): 15, 494, 15821, 253165, 4050642, 32405138, then x 256 + 60 wraps to
// 4000748092.
TEST_F(Wind, TheHolesSeedComesFromTheCallersCalendar) {
  os::CalendarTime local;
  local.second = 15;
  local.minute = 14;
  local.hour = 13;
  local.day = 29;
  local.month = 2;
  local.year = 2000;
  local.weekday = 2;
  local.yearDay = 59;
  WndStartHole(local, 0);
  EXPECT_EQ(WndGetSeed(), 4000748092u);
}

// A network game's hole seed leaves the clock out: one game server, course and hole give every
// machine one seed, whenever each starts the hole; the 18 holes of a round and two game servers
// (their H words) each get a seed of their own. Worked by hand for H 0x12345678, course 1, hole
// 1, no rounds left: 0x12345678 ^ 0x10000 ^ 0x100 = 0x12355778 = 305485688, then three steps of
// x 1664525 + 1013904223 mod 2^32.
TEST_F(Wind, ANetworkGamesHoleSeedIsSharedByItsMachines) {
  u32 expected = 305485688u;
  for (int i = 0; i < 3; ++i) expected = expected * 1664525u + 1013904223u;
  EXPECT_EQ(WndSharedHoleSeed(0x12345678u, 1, 1, 0), expected);
  std::vector<u32> seeds;
  for (u16 hole = 1; hole <= 18; ++hole) {
    for (u32 server : {0x12345678u, 0x9abcdef0u}) {
      const u32 seed = WndSharedHoleSeed(server, 1, hole, 0);
      EXPECT_EQ(std::count(seeds.begin(), seeds.end(), seed), 0) << hole;
      seeds.push_back(seed);
    }
  }
}

// Mode 1 counts the whole seconds from the last advance to the time its caller hands it, and
// starts counting again there (a part of a second is dropped): 2.5 s is two updates, the next
// 0.6 s none, the next 1.0 s one. The same seed's mode-0 updates, one at a time, tell where each
// count must leave the wind. One second is 1193046 ticks (the program clock's rate).
TEST_F(Wind, ModeOneAdvancesByTheWholeSecondsItsCallerTells) {
  MatchSetOption(8, 60);
  MatchSetOption(9, 80);
  const std::vector<i32> steps = Gusts(4242, 3);
  constexpr u32 kSecond = 1193046;
  const u32 start = 0xFFFFF000u;  // near the wrap of the 32-bit copy, which must do no harm
  WndInitForHole(4242, start);
  i32 w[3];
  WndUpdateGusts(w, 1, start + kSecond * 5 / 2);
  EXPECT_EQ(w[0], steps[2]);
  EXPECT_EQ(w[2], steps[3]);
  WndUpdateGusts(w, 1, start + kSecond * 5 / 2 + kSecond * 6 / 10);
  EXPECT_EQ(w[0], steps[2]);
  EXPECT_EQ(w[2], steps[3]);
  WndUpdateGusts(w, 1, start + kSecond * 5 / 2 + kSecond * 6 / 10 + kSecond);
  EXPECT_EQ(w[0], steps[4]);
  EXPECT_EQ(w[2], steps[5]);
}

TEST_F(Wind, ASeedGivesAFixedGustSequence) {
  MatchSetOption(8, 60);
  MatchSetOption(9, 80);
  const std::vector<i32> a = Gusts(12345, 400);
  EXPECT_EQ(Gusts(12345, 400), a);
  EXPECT_NE(Gusts(54321, 400), a);
  // A state taken mid-way and put back replays the rest.
  WndInitForHole(777, 0);
  i32 w[3];
  for (int i = 0; i < 50; ++i) WndUpdateGusts(w, 0);
  WndState saved;
  WndGetState(&saved);
  std::vector<i32> first, again;
  for (int i = 0; i < 100; ++i) {
    WndUpdateGusts(w, 0);
    first.push_back(w[0]);
  }
  WndSetState(saved);
  for (int i = 0; i < 100; ++i) {
    WndUpdateGusts(w, 0);
    again.push_back(w[0]);
  }
  EXPECT_EQ(first, again);
}

TEST_F(Wind, SliderAtZeroGivesNoWindWhateverTheGusts) {
  MatchSetOption(8, 0);
  MatchSetOption(9, 100);
  WndInitForHole(99, 0);
  for (int i = 0; i < 100; ++i) {
    i32 w[3] = {1, 1, 1};
    WndUpdateGusts(w, static_cast<i16>(i % 3));
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[2], 0);
  }
  EXPECT_EQ(WndGetSpeedMph(), 0.0);
}

TEST_F(Wind, InactiveWindIsStill) {
  MatchSetOption(8, 80);
  WndInitForHole(5, 0);
  WndSetActive(0);
  i32 w[3] = {1, 1, 1};
  WndUpdateGusts(w, 0);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[2], 0);
}

TEST_F(Wind, NoGustsGiveASteadySpeed) {
  MatchSetOption(8, 40);  // 12 mph
  MatchSetOption(9, 0);
  WndInitForHole(3, 0);
  const i32 expected = static_cast<i32>(WndSliderToSpeed(40) * 0.44704);
  for (int i = 0; i < 300; ++i) {
    i32 w[3];
    WndUpdateGusts(w, 0);
    WndState s;
    WndGetState(&s);
    ASSERT_EQ(s.currentSpeed, expected);
  }
  EXPECT_NEAR(WndGetSpeedMph(), 12.0, 0.001);
}

TEST_F(Wind, DirectionNeverRunsAwayFromTheHole) {
  MatchSetOption(8, 50);
  CrsGetHoleRecord()->wind = 1.0f;
  WndInitForHole(2024, 0);
  const i32 hole = WndGetHoleDirection();
  EXPECT_EQ(hole, static_cast<i32>(1.0f * 32768 / 6.2831855));
  i32 largest = 0;
  bool moved = false;
  for (int i = 0; i < 20000; ++i) {
    i32 w[3];
    WndUpdateGusts(w, 0);
    WndState s;
    WndGetState(&s);
    largest = std::max(largest, std::abs(s.direction - hole));
    moved = moved || s.direction != hole;
  }
  EXPECT_TRUE(moved);
  // Steps are at most 1024 units (11 degrees) and turn back when more than twice the way home:
  // the offset stays within a few steps.
  EXPECT_LT(largest, 4 * 1024);
}

TEST_F(Wind, SimulatedBallSeesTheHoleDirectionAtTheSliderSpeed) {
  MatchSetOption(8, 50);
  MatchSetOption(9, 100);
  WndInitForHole(11, 0);
  BorderSetSimulationOverride(1);
  i32 w[3];
  for (int i = 0; i < 200; ++i) WndUpdateGusts(w, 0);
  BorderSetSimulationOverride(0);
  WndState s;
  WndGetState(&s);
  EXPECT_EQ(s.direction, WndGetHoleDirection());
  EXPECT_EQ(s.currentSpeed, static_cast<i32>(WndSliderToSpeed(50) * 0.44704));
}

TEST_F(Wind, ModesCountTheirUpdates) {
  MatchSetOption(8, 50);
  MatchSetOption(9, 50);
  WndInitForHole(8, 0);
  i32 w[3];
  WndUpdateGusts(w, 2);  // 40 updates
  const u32 afterForty = WndGetSeed();
  WndInitForHole(8, 0);
  for (int i = 0; i < 40; ++i) WndUpdateGusts(w, 0);
  EXPECT_EQ(WndGetSeed(), afterForty);
}

TEST_F(Wind, CloudScaleFollowsTheGround) {
  MatchSetOption(10, 66);
  EXPECT_EQ(WndGetCloudScale(), 66 * 256 / 100);
  EXPECT_EQ(WndGetFlagWave(), 0);
  WndSetSeed(0);
  WndInitForHole(42, 0);
  WndSetSeed(0);  // ignored
  EXPECT_EQ(WndGetSeed(), 42u);
}

}  // namespace
