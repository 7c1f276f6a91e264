/*
 * Writes small golfers.ini files into a temporary working folder and checks the counts and names
 * read back, 1 asking for the male section and 0 for the female. The fixture forgets the kept
 * counts around each test, so one test's file cannot answer for another's. Unreadable files end
 * the program, so they are tried in a child process.
 */
#include "anim/golferlist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/memory.h"
#include "golfer.h"
#include "support/process.h"

namespace {

class GolferList : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    AnimForgetGolferCounts();
  }
  void TearDown() override {
    AnimForgetGolferCounts();
    std::filesystem::current_path(previous_);
  }
  static void Ini(const std::string& text) { testsupport::WriteFile("golfers.ini", text); }
  // room may not exceed the 32 bytes of name and includes the ending zero: 4 leaves three letters.
  static std::string Find(u16 sex, u16 number, size_t room = 32) {
    char name[32];
    AnimFindGolfer(std::span(name, room), sex, number);
    return name;
  }
  // The counts in this process stay untouched by the child's exit; error.txt is written to the
  // working folder both share.
  void ExpectUnreadable() {
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          AnimGetGolferCount(1);
        },
        ::testing::ExitedWithCode(91), "");
    EXPECT_EQ(testsupport::ReadFile("error.txt"), "Unable to read GOLFERS.INI correctly.\n");
  }

  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(GolferList, TheDemoFileCountsAndNames) {
  Ini(MkGolfersIni());
  EXPECT_EQ(AnimGetGolferCount(1), 2);
  EXPECT_EQ(AnimGetGolferCount(0), 1);
  EXPECT_EQ(Find(1, 2), "Marcus");
  EXPECT_EQ(Find(0, 1), "Helen");
  EXPECT_EQ(Find(1, 7), "");
  EXPECT_EQ(Find(1, 1, 4), "Dav");  // cut to the caller's room
  // The counts are kept once read.
  Ini("[Male]\n[Female]\n");
  EXPECT_EQ(AnimGetGolferCount(1), 2);
}

// A section ends at the first line that is not a golfer.
TEST_F(GolferList, SectionsEndAtTheFirstLineThatIsNoGolfer) {
  Ini("[Male]\nAl, 3, 9\nBo Smith, 4, 0\n[Female]\nCy, 5, 1\nnot a golfer\nDi, 6, 0\n");
  EXPECT_EQ(AnimGetGolferCount(1), 2);
  EXPECT_EQ(AnimGetGolferCount(0), 1);
  EXPECT_EQ(Find(1, 4), "Bo Smith");
  EXPECT_EQ(Find(0, 6), "");
}

// In the second file "Bad line" ends the male section where [Female] has to follow.
TEST_F(GolferList, FemaleFirstOrNoFemaleSectionIsFatal) {
  Ini("[Female]\nHelen, 1, 0\n[Male]\n");
  ExpectUnreadable();
  Ini("[Male]\nAl, 3, 9\nBad line\n[Female]\n");
  ExpectUnreadable();
  std::filesystem::remove("golfers.ini");
  ExpectUnreadable();
}

}  // namespace
