// The window tests' fixture with a screen to draw on: a running window system (fixture.h), two
// 640 x 480 memory surfaces as the drawing target, the demo data's sixteen fonts, and pictures
// written into the test's own folder (data path 11 names the current folder).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "buttonart.h"
#include "display/draw.h"
#include "display/font.h"
#include "core/gamecfg.h"
#include "display/screen.h"
#include "pictures.h"
#include "window/fixture.h"
#include "window/winlooks.h"

namespace wintest {

inline constexpr u16 kHerePath = 11;  // GcfGetDataPath(11) is "": the current folder
inline constexpr u16 kScreenFill = 0x1234;

struct MemorySurfaces {
  std::vector<u16> back = std::vector<u16>(640 * 480, kScreenFill);
  std::vector<u16> front = std::vector<u16>(640 * 480, kScreenFill);
  int dirty = 0;
};
inline MemorySurfaces* g_surfaces = nullptr;

inline bool LockForDrawing(ScrSurface* surface) {
  surface->front = false;
  surface->pixels = reinterpret_cast<u8*>(g_surfaces->back.data());
  surface->pitch = 1280;
  return true;
}
inline void UnlockSurface(const ScrSurface&) {}
inline void AddDirty(i16, i16, i16, i16) { ++g_surfaces->dirty; }
inline constexpr ScrDrawTarget kMemoryTarget{LockForDrawing, LockForDrawing, UnlockSurface,
                                             AddDirty};

// An image of one colour (red, green, blue, alpha).
// The message dialogue's frames in the current folder, where the program's start folder has them:
// copied from the demo data, where mkdata's same writer put them, their names asked of that
// writer once in a process. (Drawing and coding them afresh for every test was a sixth of the
// screen tests' time.)
inline bool UseDialogueFrames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> made;
    for (const MkButtonPicture& picture : MkDrawDialogueFrames()) made.push_back(picture.name);
    return made;
  }();
  for (const std::string& name : names) {
    std::error_code error;
    std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/" + name, name,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
      ADD_FAILURE() << name << ": " << error.message();
      return false;
    }
  }
  return true;
}

inline MkImage Plain(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  MkImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Set(x, y, r, g, b, a);
  return image;
}

inline void WriteTga(const std::string& name, const MkImage& image, int bits = 24) {
  MkTgaOptions options;
  options.bits = bits;
  ASSERT_TRUE(MkWriteBytes(name, MkEncodeTga(image, options)));
}

class LooksTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    g_surfaces = &surfaces_;
    ScrSetDrawTarget(&kMemoryTarget);
    ScrSelectDrawSet(ScrPixelFormat::k565);
    for (u16 id = 0; id < kScrFontCount; ++id) {
      const std::string name =
          std::string(TEEMARK_DATA_DIR) + "/DATA/" + ScrGetFontFileName(id);
      ASSERT_EQ(ScrLoadFont(id, name.c_str()), 0) << name;
    }
    ScrSetFont(6);
  }
  void TearDown() override {
    WindowTest::TearDown();
    ScrFreeFonts();
    ScrSetDrawTarget(nullptr);
    g_surfaces = nullptr;
  }

  u16 Back(int x, int y) const { return surfaces_.back[y * 640 + x]; }

  // A window of class `classId` under the root.
  static WinHandle CreateOf(u16 classId, WindowID wid, u16 x = 0, u16 y = 0, u16 w = 0, u16 h = 0,
                            WinHandle parent = kWinRootHandle, u16 maxChildren = 2) {
    WinHandle hwnd = 0;
    EXPECT_EQ(WinCreateWindow(&hwnd, wid, classId, kWsEnabled, x, y, w, h, parent, maxChildren),
              0);
    return hwnd;
  }

  // The text's extent in a font, as the font module measures it.
  static std::pair<u16, u16> Extent(const char* text, u16 font, bool capitals = false) {
    const u16 previous = ScrGetFont();
    ScrSetFont(font);
    if (capitals) ScrSetUpperCase(1);
    u16 w = 0, h = 0;
    EXPECT_EQ(ScrGetTextExtent(text, &w, &h), 0);
    ScrSetFont(previous);
    return {w, h};
  }

  MemorySurfaces surfaces_;
};

// The same with the demo data as data path 0 and its language text loaded; the look records of
// a window, decoded.
class DemoLooksTest : public LooksTest {
 protected:
  void SetUp() override {
    LooksTest::SetUp();
    GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
    ASSERT_EQ(WinLoadTextForTests(), 0);
  }
  void TearDown() override {
    LooksTest::TearDown();
    GcfSetDataPath(0, "");
  }

  static TextInfo Text(WinHandle hwnd) {
    TextInfo info;
    EXPECT_TRUE(WinReadTextInfo(WinGetTextInfoHandle(hwnd, 0), &info));
    return info;
  }
  // The picture record of data word 0, or of word 1 (a button's face).
  static BitmapInfo Picture(WinHandle hwnd, u16 word = 0) {
    BitmapInfo info;
    EXPECT_TRUE(WinReadBitmapInfo(WinGetBitmapInfoHandle(hwnd, word), &info));
    return info;
  }
};

}  // namespace wintest
