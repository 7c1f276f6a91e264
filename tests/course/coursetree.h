// A demo course installation in a temporary folder, written by mkdata's own writers: drive C
// is the start folder (C:\coursexx\, C:\course03\) and drive D the disc (D:\TEEMARK\).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/setup.h"
#include "course/course.h"
#include "play/media.h"
#include "coursefiles.h"
#include "coursemodel.h"
#include "platform/files.h"
#include "support/process.h"
#include "play/courseplay.h"

class CourseTree : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(root_ / "run");
    std::filesystem::current_path(root_ / "run");  // where a fatal error writes error.txt
    ASSERT_TRUE(MkWriteCourseFiles(root_.path(), MkGetDemoCourse()));
    fs::ClearDrives();
    fs::SetDriveRoot('C', root_.path(), fs::DriveClass::Fixed);
    fs::SetDriveRoot('D', root_ / "cd", fs::DriveClass::CdRom);
    GcfSetDataPath(2, "C:\\coursexx\\");
    GcfSetDataPath(7, "D:\\TEEMARK\\");
    SetupSetCourseInstalled(3, 1);
    CrsInit();
    CrsSetNeededDisc(0);
    CrsSetCourseSource(0);
  }
  void TearDown() override {
    CrsShutdown();
    CrsSetDiscQuestion(nullptr);
    GcfSetDataPath(2, "");
    GcfSetDataPath(7, "");
    SetupSetCourseInstalled(3, 1);
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
    std::filesystem::current_path(previous_);
  }
  std::string Path(const std::string& relative) const { return root_ / relative; }

  // The text a fatal error left in error.txt.
  std::string CrashText() const { return testsupport::ReadFile(root_ / "run/error.txt"); }

  testsupport::TempFolder root_;
  std::filesystem::path previous_;
};

// Runs `statement` in a child that must end with `code`, its report kept out of the test's
// output; the caller then reads CrashText().
#define EXPECT_FATAL(statement, code)                 \
  EXPECT_EXIT(                                         \
      {                                                \
        std::freopen("out.txt", "w", stdout);          \
        statement;                                     \
      },                                               \
      ::testing::ExitedWithCode(code), "")
