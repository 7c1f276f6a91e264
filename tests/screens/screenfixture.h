// The front-end screen tests' fixture: a running window system drawing into memory with the demo
// data's fonts, language text, button and gadget pictures and screen backgrounds, the game's
// window classes registered, and the dialogue frames in the test's folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/automsg.h"
#include "core/gamecfg.h"
#include "course/course.h"
#include "display/font.h"
#include "netscreens/netgametable.h"
#include "screens/gameinit.h"
#include "screens/screentable.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/looksfixture.h"
#include "window/wingeom.h"
#include "play/courseplay.h"

namespace screentest {

class ScreenTest : public wintest::DemoLooksTest {
 protected:
  void SetUp() override {
    DemoLooksTest::SetUp();
    ASSERT_EQ(WinLoadPushButtonPictures(), 0);
    ASSERT_EQ(WinLoadButtonPictureSets(), 0);
    ASSERT_EQ(WinLoadLabelledControlPictures(), 0);
    ASSERT_EQ(GadInitialise(), 0);
    ASSERT_TRUE(wintest::UseDialogueFrames());
    // The network screens' classes come through their table, installed as the program does.
    NetInstallGameTable();
    GscInstallGameTable();
    GamRegisterClasses();
    ScrSetFont(0);
    // The demo course: its cards where the course list looks, its pictures in the start
    // folder (the test's own folder).
    UseCourseFolder(std::string(TEEMARK_DATA_DIR) + "/coursexx/");
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES",
                                              "COURSES");
  }
  static void UseCourseFolder(const std::string& folder) {
    GcfSetDataPath(2, folder.c_str());
    ASSERT_EQ(CrsBuildCourseList(), 0);
  }
  void TearDown() override {
    ScreenSetCurrentID(0);
    CrsShutdown();
    GcfSetDataPath(2, "");
    GadShutdown();
    WinFreeButtonPictures();
    DemoLooksTest::TearDown();
  }

  static WinHandle Handle(WindowID wid) {
    EXPECT_TRUE(WinWindowIDExists(wid)) << wid;
    return WinWindowIDExists(wid) ? WinGetWinHandleFromWindowID(wid) : 0;
  }
  static std::string TextOfWindow(WindowID wid) {
    const WinHandle hwnd = Handle(wid);
    u32 length = 0;
    if (hwnd == 0 || WinGetWindowTextLength(hwnd, &length) != 0 || length == 0) return "";
    std::string text(length, '\0');
    WinGetWindowText(hwnd, text.data());
    text.pop_back();
    return text;
  }
  static std::string PictureOf(WindowID wid) {
    BitmapInfo info;
    if (WinGetWindowImage(Handle(wid), &info) != 0) return "";
    return info.fileName.data();
  }
};

}  // namespace screentest
