// The working folder of a network test: the network's files (GOLFLNK.INI, TKLINKS.LBK) are read
// from the current folder, so each test works in a temporary folder of its own, with the memory
// manager running and the language text loaded (the links' section names are texts).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "platform/system.h"
#include "support/process.h"
#include "window/window.h"

namespace nettest {

class WorkFolder {
 public:
  // Call from SetUp (it asserts).
  void Enter() {
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    WinInitialiseWithoutData();
    GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
    ASSERT_EQ(WinLoadTextForTests(), 0);
  }
  void Leave() {
    GcfSetDataPath(0, "");
    if (!previous_.empty()) std::filesystem::current_path(previous_);
  }
  const testsupport::TempFolder& folder() const { return folder_; }

 private:
  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

}  // namespace nettest
