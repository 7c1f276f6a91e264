// A running memory manager and a fresh window system with its root, for the window tests; and a
// recorder of the messages that test windows receive.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/memory.h"
#include "platform/system.h"
#include "support/process.h"
#include "support/reset.h"
#include "window/window.h"
#include "window/winnet.h"
#include "window/winloop.h"

namespace wintest {

struct Received {
  WinHandle hwnd = 0;
  WindowMessage msg = 0;
  u16 wParam = 0;
  u32 lParam = 0;
  bool operator==(const Received&) const = default;
};

inline std::vector<Received> g_received;

// Records every message except paint, then hands it to the default procedure.
inline i16 RecordingProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmPaint) g_received.push_back({hwnd, msg, wParam, lParam});
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

inline constexpr u16 kRecordingClass = 300;
inline constexpr u16 kExtraClass = 301;  // 4 extra bytes, like a drawable window

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    setenv("TEEMARK_MEMORY_MB", "64", 1);
    ASSERT_EQ(MemInit(0x880000, 17301504), 0);
    WinInitialiseWithoutData();
    ASSERT_EQ(WinCreateRootWindow(4), 0);
    WinRegisterClass(kRecordingClass, 0, &RecordingProc);
    WinRegisterClass(kExtraClass, 4, &RecordingProc);
    g_received.clear();
  }
  void TearDown() override {
    WinSetNetworkHooksForTests(nullptr);
    WinInstallNetworkTable(nullptr);
    os::SetTestClock(nullptr);
    if (WinIsValidHandle(kWinRootHandle)) {
      WinHandle root = kWinRootHandle;
      WinDestroyWindow(&root);
    }
    // The one reset hands the memory manager back, after it has stopped every module's threads
    // (the network's use the manager's blocks) and let go what the modules held.
    testsupport::ResetAll();
    unsetenv("TEEMARK_MEMORY_MB");
    std::filesystem::current_path(previous_);
  }

  // A table's next case starts as a test does: the fixture's tear-down (the one reset among it),
  // then its set-up again, in the same folder.
  void Restart() {
    TearDown();
    SetUp();
  }

  static WinHandle Create(WindowID wid, WinHandle parent = kWinRootHandle, u16 x = 0, u16 y = 0,
                          u16 w = 10, u16 h = 10, u16 maxChildren = 0,
                          u16 classId = kRecordingClass) {
    WinHandle hwnd = 0;
    EXPECT_EQ(WinCreateWindow(&hwnd, wid, classId, kWsEnabled, x, y, w, h, parent, maxChildren), 0);
    return hwnd;
  }

  static std::vector<WinHandle> Children(WinHandle hwnd) {
    u16 count = 0;
    const u16* slots = WinGetChildSlots(hwnd, &count);
    return slots ? std::vector<WinHandle>(slots, slots + count) : std::vector<WinHandle>{};
  }

 private:
  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

}  // namespace wintest

// The fatal path ends the process with code 91 and keeps its text in error.txt (the fixture's
// folder); its output goes to a file of its own.
#define EXPECT_FATAL_TEXT(statement, text)                                  \
  do {                                                                      \
    EXPECT_EXIT(                                                            \
        {                                                                   \
          std::freopen("out.txt", "w", stdout);                             \
          statement;                                                        \
        },                                                                  \
        ::testing::ExitedWithCode(91), "");                                 \
    EXPECT_EQ(testsupport::ReadFile("error.txt"), text);                    \
  } while (0)
