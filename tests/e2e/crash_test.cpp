// The crash report of the real program: a bad write and an integer division by zero twelve
// calls deep (test build), reported in error.txt before the report program starts, and the
// process still ended by its signal. The report lies in the player's home, not in the data
// folder the game runs in, which an installed game cannot write.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/teststart.h"
#include "startfolder.h"
#include "support/process.h"

namespace {

using testsupport::Child;
using testsupport::ReadFile;
using testsupport::TempFolder;

struct CrashRun {
  TempFolder start;
  TempFolder home;
  int exitCode = 0;
  int signal = 0;
  std::string output;

  explicit CrashRun(const char* kind) {
    EXPECT_TRUE(testsupport::WriteTestStartFolder(start.path()));
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/DATA", start / "DATA");
    std::map<std::string, std::string> env = {
        {"TEEMARK_HOME", home.path()},
        {"TEEMARK_TEST_CRASH", kind},
        {"SDL_VIDEODRIVER", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        // The sanitizer build leaves the faults to the game's own handler.
        {"ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=0"},
    };
    Child game(TEEMARK_BINARY, {}, start.path(), env);
    EXPECT_TRUE(game.started());
    exitCode = game.Wait();
    signal = game.TermSignal();
    // The report program prints the report when there is no display.
    EXPECT_TRUE(testsupport::WaitFor(
        [&] { return game.Output().find("The Teemark error report") != std::string::npos; }));
    output = game.Output();
  }
  std::string Report() const {
    EXPECT_FALSE(std::filesystem::exists(start / "error.txt"));
    return ReadFile(home / "error.txt");
  }
};

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(CrashReport, BadWriteIsReportedWithTenFramesOfItsCallStack) {
#ifndef TEEMARK_TEST_BUILD
  GTEST_SKIP() << "the test crashes are in the test build only";
#endif
  CrashRun run("segv");
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_EQ(run.signal, SIGSEGV);
  const std::string report = run.Report();
  const std::string pointer = "[0-9A-F]{" + std::to_string(2 * sizeof(void*)) + "}";
  EXPECT_TRUE(std::regex_search(report, std::regex("^An Exception Occurred : C0000005\n   at Address : " +
                                                   pointer + "\nCall stack dump :\n")))
      << report;
  EXPECT_EQ(Count(report, "  From : "), 10) << report;
  EXPECT_TRUE(std::regex_match(report, std::regex("[^]*(  From : " + pointer + "\n){10}"))) << report;
  EXPECT_NE(run.output.find("Call stack dump :"), std::string::npos);
}

TEST(CrashReport, DivisionByZeroIsReportedWithoutAStackDump) {
#ifndef TEEMARK_TEST_BUILD
  GTEST_SKIP() << "the test crashes are in the test build only";
#endif
  CrashRun run("divide");
  EXPECT_EQ(run.signal, SIGFPE);
  const std::string report = run.Report();
  EXPECT_TRUE(std::regex_match(report, std::regex("An Exception Occurred : C0000094\n   at Address : [0-9A-F]{" +
                                                  std::to_string(2 * sizeof(void*)) + "}\n")))
      << report;
}

}  // namespace
