// The program clock against the platform's test clock.
//
// Expected tick counts are worked out by hand from the clock's definition, ticks = elapsed
// milliseconds x 1193.046 (1,193,046 a second), truncated; for times between whole
// milliseconds, elapsed nanoseconds x 1193046 / 10^9, truncated. Each vector says how.

#include <gtest/gtest.h>

#include "core/clock.h"
#include "platform/system.h"

namespace {

constexpr u64 kMs = 1000000;        // nanoseconds
constexpr u64 kSecond = 1000000000;  // nanoseconds

// Drives the platform clock by hand; the start of the program clock is set at 7 s on it so
// that the subtraction of the start is seen in every vector.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    now_ = 7 * kSecond;
    os::SetTestClock(&now_);
    SysResetClock();
  }
  void TearDown() override { os::SetTestClock(nullptr); }
  void At(u64 nanosAfterStart) { now_ = 7 * kSecond + nanosAfterStart; }

  u64 now_ = 0;
};

TEST_F(ClockTest, CountsTicksSinceTheStart) {
  struct Case {
    u64 elapsed;
    ProgramTicks ticks;
  };
  const Case cases[] = {
      {0, 0},                  // the start itself
      {838, 0},                // 838 x 1193046 / 10^9 = 0.9998: one tick is 838.2 ns
      {839, 1},                // 1.0009
      {1 * kMs, 1193},         // 1193.046 truncated
      {999999, 1193},          // 1193.0448, still short of 1194
      {1500000, 1789},         // 1.5 ms: 1789.569 truncated
      {7 * kMs, 8351},         // 8351.322
      {123 * kMs, 146744},     // 146744.658
      {999 * kMs, 1191852},    // 1191852.954
      {1 * kSecond, 1193046},  // one second after the start
      {10 * kSecond, 11930460},
      // Just under an hour stays under 2^32 = 4,294,967,296: 3600 x 1193046 = 4,294,965,600.
      {3600 * kSecond, 4294965600},
      // 3600.002 s: 4,294,965,600 + 2 x 1193.046 (2386.092) = 4,294,967,986, past 2^32.
      {3600002 * kMs, 4294967986},
      // Five hours: 18000 x 1193046. Elapsed nanoseconds x 1193046 alone would pass 2^64
      // after 4.3 hours.
      {18000 * kSecond, 21474828000},
      // Fifty days: 4,320,000 x 1193046. A 32-bit millisecond difference would have wrapped
      // after 49.7 days.
      {4320000 * kSecond, 5153958720000},
  };
  for (const Case& c : cases) {
    At(c.elapsed);
    EXPECT_EQ(SysGetTicks(), c.ticks) << "elapsed " << c.elapsed << " ns";
  }
}

TEST_F(ClockTest, ResetMovesTheStartToNow) {
  At(5 * kSecond);
  EXPECT_EQ(SysGetTicks(), 5 * 1193046u);
  SysResetClock();
  EXPECT_EQ(SysGetTicks(), 0u);
  now_ += 1 * kSecond;
  EXPECT_EQ(SysGetTicks(), 1193046u);
}

TEST_F(ClockTest, ClockSetBackBeforeTheStartReadsZero) {
  now_ = 6 * kSecond;  // one second before the start
  EXPECT_EQ(SysGetTicks(), 0u);
}

TEST_F(ClockTest, LowWordWrapsAfterAnHour) {
  // 3600.002 s is 4,294,967,986 ticks (above); less 2^32 leaves 690.
  At(3600002 * kMs);
  EXPECT_EQ(SysGetTicks32(), 690u);
}

TEST_F(ClockTest, SampleIntervalAcrossTheWrapIsRight) {
  // A mouse sample kept as a 32-bit time just before the wrap and one 20 ms later, just after:
  // 3,599,990 ms x 1193.046 = 4,294,953,669.54 -> 4,294,953,669 and
  // 3,600,010 ms x 1193.046 = 4,294,977,530.46 -> 4,294,977,530 (low word 10,234).
  // The interval is 4,294,977,530 - 4,294,953,669 = 23,861 ticks.
  At(3599990 * kMs);
  const u32 before = SysGetTicks32();
  At(3600010 * kMs);
  const u32 after = SysGetTicks32();
  EXPECT_EQ(before, 4294953669u);
  EXPECT_EQ(after, 10234u);
  EXPECT_EQ(SysTicksSince32(after, before), 23861u);
  EXPECT_TRUE(SysTicksReached32(after, before));
  EXPECT_FALSE(SysTicksReached32(before, after));
}

TEST(ClockHelpers, MillisecondsToTicksTruncate) {
  struct Case {
    u64 ms;
    ProgramTicks ticks;
  };
  const Case cases[] = {
      {0, 0},
      {1, 1193},        // 1193.046
      {25, 29826},      // 29826.15: the mouse sample period of 25 ms
      {1000, 1193046},  // one second
      {1500, 1789569},  // 1789569 exactly
      {4294967301, 5124093558588},  // 2^32 + 5 ms: 5,124,093,558,588.246, no 32-bit wrap
  };
  for (const Case& c : cases) EXPECT_EQ(SysTicksFromMilliseconds(c.ms), c.ticks) << c.ms;
}

TEST(ClockHelpers, ThirtyTwoBitComparisonsSurviveTheWrap) {
  struct Case {
    u32 now;
    u32 then;
    u32 since;
    bool reached;
  };
  const Case cases[] = {
      {100, 40, 60, true},
      {40, 40, 0, true},              // a deadline equal to now has been reached
      {40, 41, 0xFFFFFFFF, false},    // one tick early
      {5, 0xFFFFFFF0, 21, true},      // 0xFFFFFFF0 + 21 wraps to 5
      {0xFFFFFFF0, 5, 0xFFFFFFEB, false},  // the deadline lies 21 ticks ahead, past the wrap
      {0x80000000, 1, 0x7FFFFFFF, true},   // the furthest a deadline can lie behind
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SysTicksSince32(c.now, c.then), c.since) << c.now << " " << c.then;
    EXPECT_EQ(SysTicksReached32(c.now, c.then), c.reached) << c.now << " " << c.then;
  }
}

}  // namespace
