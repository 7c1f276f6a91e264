// The refresh measurement over a scripted vertical blank, and the frame-time smoothing.

#include "display/timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/clock.h"
#include "platform/system.h"

namespace {

uint64_t g_nanos = 0;
// The gaps between blanks, in microseconds; the last one repeats.
std::vector<uint64_t> g_gaps;
size_t g_next = 0;
int g_waits = 0;
int g_failAfter = -1;  // fail this wait (counted from 0); -1 never

u32 ScriptedBlank() {
  if (g_failAfter >= 0 && g_waits >= g_failAfter) return 0;
  ++g_waits;
  const uint64_t gap = g_gaps[std::min(g_next, g_gaps.size() - 1)];
  ++g_next;
  g_nanos += gap * 1000;
  return 1;
}

class Timing : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nanos = 1000000000;
    g_next = 0;
    g_waits = 0;
    g_failAfter = -1;
    os::SetTestClock(&g_nanos);
    SysResetClock();
    TimSetBlankWaitForTests(ScriptedBlank);
  }
  void TearDown() override {
    TimSetBlankWaitForTests(nullptr);
    os::SetTestClock(nullptr);
  }
  static void AdvanceTicks(u32 ticks) {
    g_nanos += static_cast<uint64_t>(ticks) * 1000000000 / 1193046 + 1;
  }
};

// ---- refresh --------------------------------------------------------------------------------

TEST_F(Timing, SteadySixtyHertzWithOneMissedBlank) {
  g_gaps = {16700, 16700, 16700, 16700, 16700, 33400};
  for (int i = 0; i < 40; ++i) g_gaps.push_back(16700);
  EXPECT_EQ(TimMeasureRefresh(), 60u);
  // 16.7 ms is 19924 ticks; the missed blank is not in the average.
  EXPECT_NEAR(TimGetFramePeriod(), 19924u, 1);
  EXPECT_EQ(TimGetFramePeriodMs(), 16u);
}

TEST_F(Timing, LongFirstIntervalGivesWayToTheShorterPeriod) {
  g_gaps = {16700, 33000};
  for (int i = 0; i < 40; ++i) g_gaps.push_back(16700);
  EXPECT_EQ(TimMeasureRefresh(), 60u);
  EXPECT_NEAR(TimGetFramePeriod(), 19924u, 1);
  // The first blank; the long interval, which sets the reference; the first short one, which
  // replaces it and starts the count again; and 32 good ones after it.
  EXPECT_EQ(g_waits, 1 + 1 + 1 + 32);
}

TEST_F(Timing, SeventyFiveHertzIsMeasured) {
  g_gaps = {13333};
  EXPECT_EQ(TimMeasureRefresh(), 75u);
  EXPECT_NEAR(TimGetFramePeriod(), 15907u, 1);
  EXPECT_EQ(TimGetFramePeriodMs(), 13u);
}

TEST_F(Timing, BlanksReportedTwiceAreIgnored) {
  // An echo right after each real blank (under 3.4 ms) is not an interval of its own.
  g_gaps = {16700};
  for (int i = 0; i < 40; ++i) {
    g_gaps.push_back(16690);
    g_gaps.push_back(10);
  }
  EXPECT_EQ(TimMeasureRefresh(), 60u);
}

struct FallbackCase {
  const char* name;
  std::vector<uint64_t> gaps;
  int failAfter;
};

class TimingFallback : public Timing, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(TimingFallback, DefaultsAndSixtyHertz) {
  // A measured period first, so that the defaults must be put back.
  g_gaps = {13333};
  ASSERT_EQ(TimMeasureRefresh(), 75u);
  g_gaps = GetParam().gaps;
  g_next = 0;
  g_waits = 0;
  g_failAfter = GetParam().failAfter;
  EXPECT_EQ(TimMeasureRefresh(), 60u);
  EXPECT_EQ(TimGetFramePeriod(), kDefaultFramePeriodTicks);
  EXPECT_EQ(TimGetFramePeriodMs(), kDefaultFramePeriodMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimingFallback,
    ::testing::Values(
        // No vertical blank at all (headless), or it stops answering part way.
        FallbackCase{"NoBlank", {16700}, 0}, FallbackCase{"FailsLater", {16700}, 10},
        // A short first interval, then only misses: more than 140 of them.
        FallbackCase{"TooManyMisses", {16700, 5000, 16700}, -1},
        // A wait that returns at once: only ignored intervals, until 8 s have passed.
        FallbackCase{"NeverWaits", {10}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimingDisplay, HeadlessDisplayGivesTheDefaultsAtOnce) {
  EXPECT_EQ(TimMeasureRefresh(), 60u);
  EXPECT_EQ(TimGetFramePeriod(), 19884u);
}

// ---- smoothing ------------------------------------------------------------------------------

TEST_F(Timing, SmoothingAnswersAtLeastTheSecondLargestRecentFrame) {
  FrameTimeHistory history;
  const i32 p = static_cast<i32>(TimGetFramePeriod());
  struct Step {
    i32 frame;
    i32 expected;
  };
  // Index 0 first, then 3, 2, 1, 0 ...
  const Step steps[] = {
      {p, 0},      // samples p,0,0,0: second largest 0
      {p, p},      // p,0,0,p: second largest p
      {3 * p, p},  // one slow frame does not lift the answer past the second largest
      {p, p},     {p, p}, {2 * p, 2 * p},  // now two slow frames are among the last five
  };
  for (const Step& s : steps) {
    AdvanceTicks(static_cast<u32>(p));
    EXPECT_EQ(TimSmoothFrameTime(s.frame, &history), s.expected) << s.frame;
  }
  EXPECT_EQ(history.next, 2);
}

TEST_F(Timing, AfterALongPauseTheHistoryIsClearedAndTheFrameClamped) {
  FrameTimeHistory history;
  const i32 p = static_cast<i32>(TimGetFramePeriod());
  for (int i = 0; i < 4; ++i) {
    AdvanceTicks(static_cast<u32>(p));
    TimSmoothFrameTime(p, &history);
  }
  ASSERT_EQ(history.smoothed, p);
  AdvanceTicks(static_cast<u32>(11 * p));
  // The replaced sample is 0 after the clear: smoothed (p + 0) / 2, raised to the second largest,
  // which is 0.
  EXPECT_EQ(TimSmoothFrameTime(10 * p, &history), p / 2);
  EXPECT_EQ(history.samples[0], 4 * p);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(history.samples[i], 0) << i;
}

}  // namespace
