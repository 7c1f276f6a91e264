// Course media: opening a course from wherever its data lies, the needed disc, the disc prompt
// and the keep-awake reads.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "core/textids.h"
#include "coursetree.h"
#include "langtext.h"
#include "window/window.h"

namespace {

TEST_F(CourseTree, OpenCourseFailsWithoutItsFolderAndChangesNothing) {
  EXPECT_EQ(CrsOpenCourse(5, 0), 0);  // no course05 on the disc
  EXPECT_EQ(CrsGetCurrentCourse(), 0u);
  EXPECT_EQ(CrsOpenCourse(3, 19), 0);  // no HOLE19 folder
  EXPECT_EQ(CrsGetCurrentCourse(), 0u);
}

TEST_F(CourseTree, OpenCourseOfTheCurrentCourseOnlySetsDiscAndSource) {
  ASSERT_EQ(CrsOpenCourse(3, 0), 1);
  // With its files gone, a second open can only succeed by reloading nothing.
  std::filesystem::remove(Path("coursexx/COURSES/COURSE03.INF"));
  std::filesystem::remove(Path("cd/TEEMARK/COURSES/COURSE03.INF"));
  CrsSetCourseSource(0);
  ASSERT_EQ(CrsOpenCourse(3, 12), 1);
  u16 disc = 0;
  u32 source = 0;
  CrsGetDiscInfo(&disc, &source);
  EXPECT_EQ(disc, 2);
  EXPECT_EQ(source, 3u);
  EXPECT_EQ(CrsIsCourseDiscNeeded(12), 1);
  EXPECT_EQ(CrsIsCourseDiscNeeded(3), 0);
  EXPECT_STREQ(CrsGetCourseName(1), "Demo Links");
}

TEST_F(CourseTree, TheMediaSourceFindsTheCardOnTheDisc) {
  CrsSetCourseSource(3);
  std::filesystem::remove(Path("coursexx/COURSES/COURSE03.INF"));
  ASSERT_EQ(CrsLoadCourseFile(0xFFFFFFFEu), 0);
  EXPECT_STREQ(CrsGetCourseName(1), nullptr);  // read, but no course is current yet
  CrsSetCurrentCourse(3);
  EXPECT_STREQ(CrsGetCourseName(0), "Demo Links");
}

// The prompt's words come from the language file (lines 348 and 349), here a translated one.
class DiscPrompt : public CourseTree {
 protected:
  void SetUp() override {
    CourseTree::SetUp();
    const std::string data = Path("DATA");
    std::filesystem::create_directories(data);
    ASSERT_EQ(MkWriteLanguageFiles(data), 0);
    // Line 348 and 349 of the English file reworded, every other line kept in its place.
    std::ifstream in(data + "/GOLFTXT.ENG", std::ios::binary);
    std::string line;
    std::string text;
    for (int n = 0; std::getline(in, line); ++n) {
      if (n == kTxtInsertCourseDisc) line = "Bitte legen Sie die Platzdisk ein";
      if (n == kTxtDiscWord) line = "Disk";
      text += line + "\n";
    }
    in.close();
    std::ofstream(data + "/GOLFTXT.ENG", std::ios::binary) << text;
    wasInstalled_ = SetupIsDataInstalled();
    SetupSetDataInstalled(1);
    GcfSetDataPath(0, "C:\\DATA\\");
    WinInitialiseWithoutData();
    ASSERT_EQ(WinLoadTextForTests(), 0);
  }
  void TearDown() override {
    WinInitialiseWithoutData();
    GcfSetDataPath(0, "");
    SetupSetDataInstalled(wasInstalled_);
    CourseTree::TearDown();
  }
  u16 wasInstalled_ = 0;
};

TEST_F(DiscPrompt, DiscPromptNamesTheCourseAndTheDiscInTheLanguageOfTheText) {
  char text[256];
  CrsSetNeededDisc(2);
  CrsFormatDiscMessage(text, sizeof text);
  EXPECT_STREQ(text, "Bitte legen Sie die Platzdisk ein\n  Demo Links Disk 2");
  ASSERT_EQ(CrsOpenCourse(3, 4), 1);
  CrsFormatDiscMessage(text, sizeof text);
  EXPECT_STREQ(text, "Bitte legen Sie die Platzdisk ein\n  Demo Links Disk 1");

  static std::string asked;
  CrsSetDiscQuestion([](const char* question) -> u32 {
    asked = question;
    return 1;
  });
  EXPECT_EQ(CrsAskForCourseDisc(), 1u);
  EXPECT_NE(asked.find("Demo Links"), std::string::npos);
  CrsSetDiscQuestion([](const char*) -> u32 { return 2; });  // any answer but OK
  EXPECT_EQ(CrsAskForCourseDisc(), 0u);
  u32 a = 9, b = 9;
  EXPECT_EQ(CrsGetMediaNotice(&a, &b), 0);
}

class KeepAwake : public CourseTree {
 protected:
  void SetUp() override {
    CourseTree::SetUp();
    // A sparse file longer than the 16 MB the reads wander over.
    std::ofstream big(Path("cd/TEEMARK/BIG.CMP"), std::ios::binary);
    big.seekp(0x1100000);
    big.put('x');
  }
  void TearDown() override {
    CrsCloseKeepAwakeFile();
    CourseTree::TearDown();
  }
};

TEST_F(KeepAwake, ASecondCallWithinTheSpinTimeReadsNothing) {
  CrsSetSpinTime(100000);  // 100 s: nothing is due again during the test
  CrsOpenKeepAwakeFile("D:\\TEEMARK\\BIG.CMP");
  const i32 afterFirst = CrsGetKeepAwakeOffset();
  EXPECT_GT(afterFirst, 0);
  CrsKeepDriveAwake(0);
  EXPECT_EQ(CrsGetKeepAwakeOffset(), afterFirst);
  CrsSetSpinTime(0);  // due at once
  CrsKeepDriveAwake(0);
  EXPECT_GT(CrsGetKeepAwakeOffset(), afterFirst);
  CrsSetSpinTime(1000);
}

TEST_F(KeepAwake, TheOffsetWrapsAfterSixteenMegabytes) {
  CrsOpenKeepAwakeFile("D:\\TEEMARK\\BIG.CMP");
  bool wrapped = false;
  i32 previous = CrsGetKeepAwakeOffset();
  for (int i = 0; i < 2000 && !wrapped; ++i) {
    CrsKeepDriveAwake(1);
    const i32 offset = CrsGetKeepAwakeOffset();
    EXPECT_LE(offset, 0x1000000 + 0x3FFF + 16384);
    if (offset < previous) wrapped = true;
    previous = offset;
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(KeepAwake, NoFileNoReads) {
  CrsOpenKeepAwakeFile("D:\\TEEMARK\\NOSUCH.CMP");
  const i32 before = CrsGetKeepAwakeOffset();
  CrsKeepDriveAwake(1);
  EXPECT_EQ(CrsGetKeepAwakeOffset(), before);
}

}  // namespace
