// The platform's calendar and the test-build hooks read from the environment.
#include "platform/system.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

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

// ---- locks, events, random bytes and the shared test clock ---------------------------------------


namespace {

TEST(Locks, TwoUnnamedMutexesAreTwoLocks) {
  os::Mutex* first = os::OpenMutex(nullptr);
  os::Mutex* second = os::OpenMutex(nullptr);
  ASSERT_NE(first, second);
  std::atomic<int> stage{0};
  std::thread holder([&] {
    os::LockMutex(first);
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    os::UnlockMutex(first);
  });
  while (stage.load() != 1) std::this_thread::yield();
  // Another thread holds the first: it is busy, and the second is free all the same.
  EXPECT_FALSE(os::TryLockMutex(first));
  EXPECT_TRUE(os::TryLockMutex(second));
  os::UnlockMutex(second);
  stage = 2;
  holder.join();
  os::CloseMutex(first);
  os::CloseMutex(second);
}

TEST(Locks, NamedMutexesAreSharedUntilTheLastCloses) {
  os::Mutex* a = os::OpenMutex("SystemTestLock");
  os::Mutex* b = os::OpenMutex("SystemTestLock");
  EXPECT_EQ(a, b);
  os::CloseMutex(a);
  os::Mutex* c = os::OpenMutex("SystemTestLock");
  EXPECT_EQ(c, b);  // one opener was left
  os::CloseMutex(b);
  os::CloseMutex(c);
}

TEST(Locks, TwoUnnamedEventsAreTwoEvents) {
  os::Event* first = os::OpenEvent(nullptr, true);
  os::Event* second = os::OpenEvent(nullptr, false);
  ASSERT_NE(first, second);
  os::SetEvent(first);
  EXPECT_FALSE(os::WaitEvent(second, 0));
  EXPECT_TRUE(os::WaitEvent(first, 0));
  EXPECT_TRUE(os::WaitEvent(first, 0));  // manual reset: stays set
  os::SetEvent(second);
  EXPECT_TRUE(os::WaitEvent(second, 0));
  EXPECT_FALSE(os::WaitEvent(second, 0));  // auto reset
  os::CloseEvent(first);
  os::CloseEvent(second);
  os::Event* named = os::OpenEvent("SystemTestEvent", false);
  EXPECT_EQ(os::OpenEvent("SystemTestEvent", false), named);
  os::CloseEvent(named);
  os::CloseEvent(named);
}

TEST(RandomBytes, FillTheBufferWithFreshValues) {
  uint8_t a[32] = {}, b[32] = {};
  ASSERT_TRUE(os::RandomBytes(a, sizeof(a)));
  ASSERT_TRUE(os::RandomBytes(b, sizeof(b)));
  EXPECT_NE(std::memcmp(a, b, sizeof(a)), 0);  // 2^-256 to fail by chance
}

TEST(TestClock, OtherThreadsReadTheSharedClock) {
  std::atomic<uint64_t> clock{5'000'000'000ull};
  os::SetTestClock(&clock);
  uint32_t seen = 0;
  std::thread reader([&] { seen = os::GetTickCount(); });
  reader.join();
  EXPECT_EQ(seen, 5000u);
  clock += 250'000'000ull;
  std::thread again([&] { seen = os::GetTickCount(); });
  again.join();
  EXPECT_EQ(seen, 5250u);
  uint64_t plain = 7'000'000ull;
  os::SetTestClock(&plain);
  EXPECT_EQ(os::GetTickCount(), 7u);
  os::SetTestClock(nullptr);
}

// SIGTERM and SIGINT: a process that looks at StopSignal() ends by itself; one stuck in a wait
// that never looks is ended the grace after the signal (1.5 s; 6 s in the sanitizers' builds)
// with 128 + the signal, so that no state of the game can keep it alive. Each runs in a child
// of its own (the handlers are the process's).
TEST(StopSignals, AWatchingProcessEndsCleanlyAndAStuckOneIsEndedAfterTheGrace) {
  struct Case {
    int signal;
    bool watches;
    int code;  // the exit status expected
  };
  for (const Case c : {Case{SIGTERM, true, 0}, Case{SIGINT, true, 0}, Case{SIGTERM, false, 128 + SIGTERM},
                       Case{SIGINT, false, 128 + SIGINT}}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      os::InstallStopSignals();
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(99);
      for (;;) {
        if (c.watches && os::StopSignal() == c.signal) _exit(0);
        usleep(10000);
      }
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    const auto signalled = std::chrono::steady_clock::now();
    kill(child, c.signal);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - signalled < std::chrono::seconds(20)) {
      usleep(10000);
    }
    const auto took = std::chrono::steady_clock::now() - signalled;
    if (done == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
    }
    ASSERT_EQ(done, child) << c.signal << " " << c.watches;
    ASSERT_TRUE(WIFEXITED(status)) << c.signal << " " << c.watches;
    EXPECT_EQ(WEXITSTATUS(status), c.code) << c.signal << " " << c.watches;
    EXPECT_LT(took, std::chrono::milliseconds(os::StopGraceMs() + 500)) << c.signal << " " << c.watches;
    if (!c.watches) {
      EXPECT_GE(took, std::chrono::milliseconds(os::StopGraceMs())) << c.signal;
    }
  }
}

}  // namespace

// A thread that ends its own work (a tear-down begun inside it) may be handed to JoinThread from
// itself: it is not waited for (a thread cannot wait for itself; the runtime would end the
// program), and it still ends by itself. Another thread's join still waits for it.
std::atomic<os::Thread*> g_self{nullptr};
std::atomic<bool> g_selfJoined{false};
void JoinsItself(void*) {
  while (g_self.load() == nullptr) std::this_thread::yield();
  os::JoinThread(g_self.load());
  g_selfJoined = true;
}
std::atomic<bool> g_slowDone{false};
void Slow(void*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  g_slowDone = true;
}

TEST(Threads, AThreadJoiningItselfIsLetGoAndAnotherIsWaitedFor) {
  g_selfJoined = false;
  g_self = nullptr;
  os::Thread* t = os::StartJoinableThread(&JoinsItself, nullptr);
  ASSERT_NE(t, nullptr);
  g_self = t;
  for (int i = 0; i < 2000 && !g_selfJoined.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(g_selfJoined.load());
  g_slowDone = false;
  os::JoinThread(os::StartJoinableThread(&Slow, nullptr));
  EXPECT_TRUE(g_slowDone.load());
}
