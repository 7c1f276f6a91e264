// The platform's calendar and the test-build hooks read from the environment.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class Calendar : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("TEEMARK_FIXED_TIME"); }
};

// Broken down by hand from the seconds: 1970-01-01 was a Thursday; 2000-01-01 is 10957 days
// on (946684800 s), and 59 days more is 29 February, a Tuesday, the year's 60th day.
TEST_F(Calendar, AFixedTimeIsReportedAndBrokenDownInUtc) {
  struct Case {
    const char* env;
    int64_t seconds;
    os::CalendarTime expected;
  };
  const Case cases[] = {
      {"0", 0, {0, 0, 0, 1, 1, 1970, 4, 0}},
      {"951830055", 951830055, {15, 14, 13, 29, 2, 2000, 2, 59}},
      {"978307199", 978307199, {59, 59, 23, 31, 12, 2000, 0, 365}},  // leap year's last second
  };
  for (const Case& c : cases) {
    setenv("TEEMARK_FIXED_TIME", c.env, 1);
    EXPECT_EQ(os::CalendarSeconds(), c.seconds) << c.env;
    const os::CalendarTime t = os::GetCalendarTime();
    EXPECT_EQ(t.second, c.expected.second) << c.env;
    EXPECT_EQ(t.minute, c.expected.minute) << c.env;
    EXPECT_EQ(t.hour, c.expected.hour) << c.env;
    EXPECT_EQ(t.day, c.expected.day) << c.env;
    EXPECT_EQ(t.month, c.expected.month) << c.env;
    EXPECT_EQ(t.year, c.expected.year) << c.env;
    EXPECT_EQ(t.weekday, c.expected.weekday) << c.env;
    EXPECT_EQ(t.yearDay, c.expected.yearDay) << c.env;
  }
}

TEST_F(Calendar, WithoutAUsableFixedTimeTheRealClockAnswers) {
  for (const char* env : {"", "12x", "soon"}) {
    setenv("TEEMARK_FIXED_TIME", env, 1);
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = os::CalendarSeconds();
    EXPECT_GE(now, before) << env;
    EXPECT_LE(now, before + 5) << env;
  }
}

TEST(TestScreenHook, TheNameComesFromTheEnvironmentInTheTestBuildOnly) {
  setenv("TEEMARK_TEST_SCREEN", "fonts", 1);
#ifdef TEEMARK_TEST_BUILD
  EXPECT_EQ(os::TestScreenName(), "fonts");
#else
  EXPECT_EQ(os::TestScreenName(), "");
#endif
  unsetenv("TEEMARK_TEST_SCREEN");
  EXPECT_EQ(os::TestScreenName(), "");
}

}  // namespace
