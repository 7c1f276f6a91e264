#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <type_traits>

#include "core/errors.h"
#include "core/mainroutine.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

std::string Guarded(const char* format, std::string_view allowed, ...) {
  char out[kErrCrashTextSize];
  va_list args;
  va_start(args, allowed);
  ErrFormatGuarded(out, sizeof(out), format, allowed, args);
  va_end(args);
  return out;
}

// va_start is defined only when the parameter before `...` keeps its type under the default
// argument promotions (a u16 becomes an int): the error entry points take a type that does.
template <typename R, typename First>
constexpr bool KeepsItsTypePromoted(R (*)(First, ...)) {
  return std::is_same_v<First, decltype(+First{})>;
}
static_assert(KeepsItsTypePromoted(&ErrFatalError), "ErrFatalError's code widens under promotion");
static_assert(KeepsItsTypePromoted(&ErrPrintError), "ErrPrintError's code widens under promotion");

TEST(ErrorTable, HoldsNinetyTwoMessagesWithTheirFormats) {
  EXPECT_STREQ(ErrGetMessageFormat(0), "<no error>");
  EXPECT_STREQ(ErrGetMessageFormat(43), "Unable to create any more windows");
  EXPECT_STREQ(ErrGetMessageFormat(51), "Error bad_course_file");
  EXPECT_STREQ(ErrGetMessageFormat(61), "Prefetch list is full.");
  EXPECT_STREQ(ErrGetMessageFormat(85), "");
  EXPECT_STREQ(ErrGetMessageFormat(91), "%s");
  EXPECT_STREQ(ErrGetMessageFormat(92), "");
  EXPECT_STREQ(ErrGetMessageFormat(0xFFFF), "");
}

TEST(GuardedFormat, OnlyTheExpectedConversionIsFilled) {
  EXPECT_EQ(Guarded("There is no %s file available", "s", "WARNINGS.TXT"),
            "There is no WARNINGS.TXT file available");
  EXPECT_EQ(Guarded("Needs %d MB", "d", 8), "Needs 8 MB");
  EXPECT_EQ(Guarded("Needs %4d MB", "d", 8), "Needs    8 MB");
  // A line that should carry nothing shows its conversions as written, and never reads an
  // argument that was not passed.
  EXPECT_EQ(Guarded("Bad %s %n %p %*d", ""), "Bad %s %n %p %*d");
  EXPECT_EQ(Guarded("Two %s %s", "s", "one"), "Two one %s");
  EXPECT_EQ(Guarded("Wrong kind %s", "d", 5), "Wrong kind %s");
  EXPECT_EQ(Guarded("Long %ld", "d", 5), "Long %ld");
  EXPECT_EQ(Guarded("100%% sure", ""), "100% sure");
  EXPECT_EQ(Guarded("Trailing %", ""), "Trailing %");
}

TEST(GuardedFormat, CutsToTheBuffer) {
  char out[8];
  va_list none{};
  (void)none;
  auto format = [&](const char* f, ...) {
    va_list args;
    va_start(args, f);
    ErrFormatGuarded(out, sizeof(out), f, "s", args);
    va_end(args);
  };
  format("abc %s", "defghijk");
  EXPECT_STREQ(out, "abc def");
}

class FatalErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(FatalErrorTest, FreeTextEndsWithCode91AndIsTheCrashText) {
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        ErrFatalMessage("Bad value %d in %s", 42, "HOLE01.INF");
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), "Bad value 42 in HOLE01.INF");
  // The message and then the ball's position (15 m each way with no current player).
  // The report program, found beside this test, may add its own lines after these.
  EXPECT_EQ(ReadFile("out.txt").rfind("Bad value 42 in HOLE01.INF\n X: 15.0, Y: 15.0, Z: 15.0\n", 0), 0u);
}

// Leaves a file behind when the process's static objects are being destroyed.
struct StaticsWitness {
  ~StaticsWitness() { testsupport::WriteFile("statics-destroyed.txt", "yes"); }
};

// A network thread's fatal error while the main thread goes on: the report is written and the
// process ends with the error's code, but the static objects the main thread is using are never
// destroyed under it (they were, and the main thread then read freed memory).
TEST_F(FatalErrorTest, AnotherThreadsErrorWritesItsReportAndLeavesTheStaticsStanding) {
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        static StaticsWitness witness;
        std::thread([] { ErrFatalMessage("Receive block %d gone", 225); }).join();
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_FALSE(std::filesystem::exists("statics-destroyed.txt"));
  EXPECT_EQ(ReadFile("error.txt"), "Receive block 225 gone");
  EXPECT_EQ(ReadFile("out.txt").rfind("Receive block 225 gone\n", 0), 0u);
}

TEST_F(FatalErrorTest, TableCodeFormatsItsArguments) {
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        ErrFatalError(kErrOpenFileNamed, "COURSE03.INF");
      },
      ::testing::ExitedWithCode(57), "");
  EXPECT_EQ(ReadFile("error.txt"), "Unable to open file (COURSE03.INF)");
}

TEST_F(FatalErrorTest, CrashTextKeepsPercentSignsAndIsCutAt399) {
  const std::string longText = "100% " + std::string(600, 'x');
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        ErrFatalMessage("%s", longText.c_str());
      },
      ::testing::ExitedWithCode(91), "");
  const std::string report = ReadFile("error.txt");
  EXPECT_EQ(report.size(), 399u);
  EXPECT_EQ(report.substr(0, 5), "100% ");
}

TEST_F(FatalErrorTest, CodeZeroEndsCleanlyWithoutAReport) {
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        ErrFatalError(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_FALSE(std::filesystem::exists("error.txt"));
}

TEST_F(FatalErrorTest, WarningPastTheTableShowsLineSeven) {
  testsupport::WriteFile("WARNINGS.TXT", "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix %d\r\nseven\r\n");
  ASSERT_EQ(ErrLoadWarnings(), 0);
  EXPECT_STREQ(ErrGetWarningLine(0), "There is no WARNINGS.TXT file available");
  EXPECT_STREQ(ErrGetWarningLine(3), "three\n");
  EXPECT_STREQ(ErrGetWarningLine(8), "");
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        ErrShowWarning(20);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), "seven\n");
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        ErrShowWarning(6, 8);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), "six 8\n");
}

TEST_F(FatalErrorTest, MissingWarningsFileIsReported) { EXPECT_EQ(ErrLoadWarnings(), 2); }

TEST_F(FatalErrorTest, LongWarningLinesAreCutToTheirSlots) {
  testsupport::WriteFile("WARNINGS.TXT", std::string(300, 'w') + "\r\nnext\r\n");
  ASSERT_EQ(ErrLoadWarnings(), 0);
  EXPECT_EQ(std::string(ErrGetWarningLine(1)).size(), static_cast<size_t>(kWarningLineSize - 1));
}

}  // namespace
