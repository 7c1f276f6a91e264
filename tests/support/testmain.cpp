// The unit tests' main: one process runs many tests, yet every test starts from the state a
// fresh process has.
//
// Most tests run in this one process, each after the one reset of every module's state
// (platform/statereset.h, which modules join with one line). The suites listed in
// support/isolated.h still use modules that have not joined that reset: each of their tests
// runs in a child forked from this process before any test ran, and ends as a process does
// (static destructors, the leak check). The selection follows GoogleTest's own (--gtest_filter,
// GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX, --gtest_shuffle with --gtest_random_seed).
//
// A lone selected test (ctest's run of one whole-program road) runs in this process itself.
// TEEMARK_TESTS_SHARED=1 runs every selected test in the one process (to see which suites may
// leave the list); TEEMARK_TESTS_SHARED=0 runs every test in a child of its own.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/isolated.h"
#include "support/loopback.h"
#include "support/reset.h"

namespace {

// A death test's child that ends through a fatal error (exit with a code other than 0) ends
// there once the program's own static destructors have run: the sanitizers' leak check and
// their unregistering of every global of the binary are skipped, which were most of a death
// test's cost. A program ending on a fatal error leaves its memory to the system, so a leak
// found there is no fault of the program; a child that ends with 0 (a garbled file that
// loaded) still gets the full check, as do the children of the isolated suites. The handler
// is registered before any static object's destructor (constructor priority 101), so it runs
// after them, and before the leak check, which the sanitizer's start registered earlier still.
bool g_deathTestChild = false;

void EndFatalChildQuickly(int status, void*) {
  if (!g_deathTestChild || status == 0) return;
  std::fflush(nullptr);
  _exit(status);
}

__attribute__((constructor(101))) void InstallQuickFatalEnd() {
  on_exit(EndFatalChildQuickly, nullptr);
  // GoogleTest's "fast" death tests fork; the "threadsafe" ones start the binary again with
  // --gtest_internal_run_death_test (main below).
  pthread_atfork(nullptr, nullptr, [] { g_deathTestChild = true; });
}

class FreshModules : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    testsupport::ResetAll();
    testsupport::KeepNetworkOnLoopback();
  }
};

// TEEMARK_TEST_CPU=1: each test's CPU time (the process's and its waited-for children's, user
// and system) printed after it, for finding where the suite's time goes on a loaded machine,
// where the wall times GoogleTest prints say little.
class CpuTimes : public testing::EmptyTestEventListener {
  static double Now() {
    double seconds = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
      rusage usage{};
      getrusage(who, &usage);
      seconds += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return seconds;
  }
  void OnTestStart(const testing::TestInfo&) override { start_ = Now(); }
  void OnTestEnd(const testing::TestInfo& info) override {
    std::printf("[ CPU ms ] %.0f %s.%s\n", (Now() - start_) * 1000, info.test_suite_name(), info.name());
  }
  double start_ = 0;
};

// GoogleTest's filter syntax: positive patterns, then '-' and negative ones, ':'-separated,
// with '*' and '?'.
bool Glob(const char* pattern, const char* end, const char* text) {
  if (pattern == end) return *text == '\0';
  if (*pattern == '*') return Glob(pattern + 1, end, text) || (*text != '\0' && Glob(pattern, end, text + 1));
  if (*text == '\0') return false;
  return (*pattern == '?' || *pattern == *text) && Glob(pattern + 1, end, text + 1);
}

bool MatchesAny(const std::string& patterns, const std::string& name) {
  size_t at = 0;
  while (at <= patterns.size()) {
    size_t colon = patterns.find(':', at);
    if (colon == std::string::npos) colon = patterns.size();
    if (Glob(patterns.data() + at, patterns.data() + colon, name.c_str())) return true;
    at = colon + 1;
  }
  return false;
}

bool Selected(const std::string& filter, const std::string& name) {
  const size_t dash = filter.find('-');
  std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
  const std::string negative = dash == std::string::npos ? "" : filter.substr(dash + 1);
  if (positive.empty()) positive = "*";
  return MatchesAny(positive, name) && !(negative.size() > 0 && MatchesAny(negative, name));
}

#ifdef TEEMARK_WHOLE_PROGRAM_ENV
// The whole-program roads' environment (CMakeLists.txt, TEEMARK_TEST_ENV: headless, a 640x480
// window, the quick pace, the leak checker's suppressions), set here at the binary's start so
// that every road and every program it starts has the whole of it, under ctest and in a plain
// run alike (ctest's ENVIRONMENT, handed through gtest_discover_tests, reached a road with its
// first entry alone). A variable the caller has set keeps its value: SDL_VIDEODRIVER=x11 shows
// a road on the screen. `say` prints what the roads run with, once, ahead of their output.
void SetWholeProgramEnvironment(bool say) {
  const std::string line = TEEMARK_WHOLE_PROGRAM_ENV;
  std::string said;
  for (size_t at = 0; at < line.size();) {
    size_t bar = line.find('|', at);
    if (bar == std::string::npos) bar = line.size();
    const std::string entry = line.substr(at, bar - at);
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) {
      const std::string name = entry.substr(0, equals);
      setenv(name.c_str(), entry.c_str() + equals + 1, 0);
      said += " " + name + "=" + std::getenv(name.c_str());
    }
    at = bar + 1;
  }
  if (say) std::printf("Whole-program environment:%s\n", said.c_str());
}
#endif

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

bool Flag(int argc, char** argv, const char* prefix) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

int RunSelected(bool forkAll) {
  const std::string filter = GTEST_FLAG_GET(filter);
  const int shards = std::max(1, EnvInt("GTEST_TOTAL_SHARDS", 1));
  const int shard = EnvInt("GTEST_SHARD_INDEX", 0);
  testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  std::vector<std::string> shared, isolated;
  int index = 0;
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    bool alone = forkAll;
    for (const char* name : testsupport::kIsolatedSuites) alone = alone || Glob(name, name + std::strlen(name), suite.name());
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      const std::string name = std::string(info.test_suite_name()) + "." + info.name();
      if (!Selected(filter, name)) continue;
      // Disabled tests are left out, as GoogleTest leaves them.
      if (name.find("DISABLED_") != std::string::npos && !GTEST_FLAG_GET(also_run_disabled_tests)) continue;
      if (index++ % shards == shard) (alone ? isolated : shared).push_back(name);
    }
  }
  int seed = GTEST_FLAG_GET(random_seed);
  if (seed == 0) seed = static_cast<int>(getpid() % 99999) + 1;
  if (GTEST_FLAG_GET(shuffle)) {
    std::printf("Running the tests in random order (seed %d)\n", seed);
    std::shuffle(isolated.begin(), isolated.end(), std::mt19937(static_cast<unsigned>(seed)));
    GTEST_FLAG_SET(random_seed, seed);
  }
  // What runs from here on selects by its own filter alone.
  unsetenv("GTEST_TOTAL_SHARDS");
  unsetenv("GTEST_SHARD_INDEX");
  // One test alone (ctest runs each whole-program road so) runs in this process, which no test
  // has used yet: it starts from the state a child would and ends as the child would (static
  // destructors, the leak check). A child of its own would add a fork of the sanitised process
  // and a second leak check, about a second of a road's time.
  if (!forkAll && isolated.size() == 1 && shared.empty()) {
    GTEST_FLAG_SET(filter, isolated.front());
    GTEST_FLAG_SET(shuffle, false);
    return RUN_ALL_TESTS();
  }
  std::vector<std::string> failed;
  for (const std::string& name : isolated) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      return 1;
    }
    if (child == 0) {
      // Ends as a process does, whatever its code.
      g_deathTestChild = false;
      GTEST_FLAG_SET(filter, name);
      GTEST_FLAG_SET(shuffle, false);
      // Through exit, as a process ends: static destructors and the sanitizers' leak check.
      std::exit(RUN_ALL_TESTS());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (WIFSIGNALED(status)) std::printf("%s: ended by signal %d\n", name.c_str(), WTERMSIG(status));
      failed.push_back(name);
    }
  }
  if (!isolated.empty()) {
    std::printf("%zu tests, each in a child of its own: %zu passed, %zu failed\n", isolated.size(),
                isolated.size() - failed.size(), failed.size());
    for (const std::string& name : failed) std::printf("FAILED: %s\n", name.c_str());
  }
  int result = failed.empty() ? 0 : 1;
  if (!shared.empty()) {
    std::string names;
    for (const std::string& name : shared) names += (names.empty() ? "" : ":") + name;
    GTEST_FLAG_SET(filter, names);
    if (RUN_ALL_TESTS() != 0) result = 1;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // GoogleTest's own runs: the child of a death test, the list of tests (ctest's discovery).
  const bool deathChild = Flag(argc, argv, "--gtest_internal_run_death_test");
  if (deathChild) g_deathTestChild = true;
  const bool internal = deathChild || Flag(argc, argv, "--gtest_list_tests");
#ifdef TEEMARK_WHOLE_PROGRAM_ENV
  // Before any test or child program starts; the list of tests ctest reads stays as it is.
  SetWholeProgramEnvironment(!internal);
#endif
  testing::InitGoogleTest(&argc, argv);
#ifndef TEEMARK_ISOLATE_EVERY_SUITE
  // A fatal error in a unit test (a death test's child) writes its report and ends without
  // starting the report's viewer (platform/system.h): the tests read error.txt, and a viewer
  // started for each would cost as much as the test. The whole-program tests watch the viewer.
  setenv("TEEMARK_NO_REPORT_VIEWER", "1", 1);
#endif
  testing::UnitTest::GetInstance()->listeners().Append(new FreshModules);
  const char* cpu = std::getenv("TEEMARK_TEST_CPU");
  if (cpu != nullptr && *cpu == '1') testing::UnitTest::GetInstance()->listeners().Append(new CpuTimes);
  const char* mode = std::getenv("TEEMARK_TESTS_SHARED");
  if (internal || (mode != nullptr && *mode != '\0' && *mode != '0')) return RUN_ALL_TESTS();
  return RunSelected(mode != nullptr && *mode == '0');
}
