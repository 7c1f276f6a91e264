// The scripted clicking on the test clock, the screen ids and the build report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "window/autoscript.h"
#include "platform/system.h"
#include "window/fixture.h"

namespace {

using wintest::g_received;
using wintest::WindowTest;

constexpr uint64_t kMs = 1000000;
uint64_t g_nanos = 0;
// Each pass of the script moves the test clock 50 ms on.
void Tick() { g_nanos += 50 * kMs; }

class AutoMsg : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_nanos = 1000 * kMs;
    os::SetTestClock(&g_nanos);
    AutoMsgSetPassHookForTests(&Tick);
  }
  void TearDown() override {
    AutoMsgSetPassHookForTests(nullptr);
    WindowTest::TearDown();
  }
};

TEST_F(AutoMsg, WithoutTheFirstWindowNothingIsSentAndTheScriptEndsAfterTenSeconds) {
  // Every window of the script but the first.
  const WinHandle second = Create(1133);
  const WinHandle name = Create(1116);
  const WinHandle ready = Create(4305);
  const WinHandle last = Create(1134);
  g_received.clear();
  const long start = os::ClockMs();
  EXPECT_EQ(AutoMsgRunScript(0), 0u);
  const long took = os::ClockMs() - start;
  EXPECT_GE(took, 10000);
  EXPECT_LT(took, 10000 + 100);  // the later steps wait for nothing
  EXPECT_EQ(AutoMsgScriptFailed(), 1);
  // The input pass may tell the windows where the pointer is; the script itself sent nothing.
  for (const auto& r : g_received) {
    EXPECT_TRUE(r.msg != kWmLeftUp && r.msg != kWmChar) << r.hwnd << " " << r.msg;
  }
  (void)second, (void)name, (void)ready, (void)last;
}

TEST_F(AutoMsg, EachStepSendsItsMessageAndWaitsOutItsPause) {
  const WinHandle first = Create(1132);
  const WinHandle second = Create(1133);
  const WinHandle name = Create(1116);
  const WinHandle ready = Create(4305);
  const WinHandle last = Create(1134);
  g_received.clear();
  const long start = os::ClockMs();
  EXPECT_EQ(AutoMsgRunScript(0), 0u);
  // 4000 + 500 + 500 + 200 + 200 + 15000 + 1000 ms of pauses.
  EXPECT_GE(os::ClockMs() - start, 21400);
  EXPECT_LT(os::ClockMs() - start, 21400 + 7 * 50 + 1);
  EXPECT_EQ(AutoMsgScriptFailed(), 0);
  using R = wintest::Received;
  std::vector<R> sent;
  for (const R& r : g_received) {
    if (r.msg == kWmLeftUp || r.msg == kWmChar) sent.push_back(r);
  }
  EXPECT_EQ(sent, (std::vector<R>{{first, kWmLeftUp, 0, 0},
                                  {second, kWmLeftUp, 0, 0},
                                  {name, kWmLeftUp, 0, 0},
                                  {name, kWmChar, 'A', 0},
                                  {name, kWmChar, 13, 0},
                                  {ready, kWmLeftUp, 0, 0},
                                  {last, kWmLeftUp, 0, 0}}));
}

TEST_F(AutoMsg, AStepWhoseWindowNeverComesEndsTheRest) {
  const WinHandle first = Create(1132);
  const WinHandle name = Create(1116);  // 1133 is missing
  g_received.clear();
  AutoMsgRunScript(0);
  EXPECT_EQ(AutoMsgScriptFailed(), 1);
  int clicks = 0;
  for (const auto& r : g_received) {
    EXPECT_FALSE(r.hwnd == name && (r.msg == kWmLeftUp || r.msg == kWmChar));
    clicks += r.hwnd == first && r.msg == kWmLeftUp;
  }
  EXPECT_EQ(clicks, 1);
  // Skipped: nothing at all.
  g_received.clear();
  const long start = os::ClockMs();
  EXPECT_EQ(AutoMsgRunScript(1), 0u);
  EXPECT_EQ(os::ClockMs(), start);
  EXPECT_TRUE(g_received.empty());
}

TEST(ScreenIds, SettingTheCurrentScreenLeavesThePreviousOne) {
  ScreenSetPreviousID(7);
  ScreenSetCurrentID(3000);
  EXPECT_EQ(ScreenGetCurrentID(), 3000);
  EXPECT_EQ(ScreenGetPreviousID(), 7);
  ScreenSetPreviousID(ScreenGetCurrentID());
  ScreenSetCurrentID(3100);
  EXPECT_EQ(ScreenGetPreviousID(), 3000);
  ScreenSetCurrentID(0);
  ScreenSetPreviousID(0);
}

TEST(BuildReport, NamesTheExecutableAndItsFileTime) {
  // The test program is the running executable; its time in the C runtime's ctime form.
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  ASSERT_GT(n, 0);
  path[n] = '\0';
  struct stat status {};
  ASSERT_EQ(stat(path, &status), 0);
  const time_t when = status.st_mtime;
  const std::string expected = std::string(path) + " compiled on " + std::ctime(&when);
  char buffer[8192];
  SysWriteBuildReport(buffer, sizeof buffer);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(expected.back(), '\n');
  // A small buffer gets the beginning, ended, and nothing past its size.
  char small[12];
  std::memset(small, 'x', sizeof small);
  SysWriteBuildReport(small, 10);
  EXPECT_EQ(std::string(small), expected.substr(0, 9));
  EXPECT_EQ(small[10], 'x');
}

}  // namespace
