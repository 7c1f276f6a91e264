// A scratch start folder whose lesson folder is CD\LESSONS\ (installed or not, the lessons read
// from there): for tests of the lesson files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "screens/lesson.h"
#include "support/reset.h"

namespace testsupport {

class LessonFolderTest : public ::testing::Test {
 protected:
  // `tag` names the scratch folder, so that test binaries running side by side keep apart.
  explicit LessonFolderTest(const char* tag) : tag_(tag) {}
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / (tag_ + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "CD" / "LESSONS");
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    StartModules();
  }
  // A test's next case from fresh modules (the one reset), in the same scratch folder.
  void Restart() {
    testsupport::ResetAll();
    StartModules();
  }
  void StartModules() {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    GcfSetDataPath(7, "CD\\");
    GcfSetDataPath(5, "CD\\LESSONS\\");
  }
  void TearDown() override {
    GcfSetDataPath(7, "");
    GcfSetDataPath(5, "");
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  std::string tag_;
  std::filesystem::path folder_, previous_;
};

}  // namespace testsupport
