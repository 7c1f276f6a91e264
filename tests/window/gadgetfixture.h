// The gadget tests' ground: a window system with its root, the demo gadget pictures in a data
// folder of the test's own, the gadget pictures read, a 640 x 480 memory screen to draw into, and
// a fixed-width font whose every character is `kGlyphWidth` pixels wide.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/input.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/screen.h"
#include "fonts.h"
#include "gadgetart.h"
#include "window/editbox.h"
#include "window/fixture.h"
#include "window/gadget.h"
#include "window/slider.h"

namespace gadgettest {

constexpr u16 kBackground = 0x1234;

struct MemoryScreen {
  std::vector<u16> back = std::vector<u16>(640 * 480, kBackground);
};
inline MemoryScreen* g_screen = nullptr;

inline bool Lock(ScrSurface* surface) {
  surface->front = false;
  surface->pixels = reinterpret_cast<u8*>(g_screen->back.data());
  surface->pitch = 640 * 2;
  return true;
}
inline void Unlock(const ScrSurface&) {}
inline void Dirty(i16, i16, i16, i16) {}
inline constexpr ScrDrawTarget kTarget{Lock, Lock, Unlock, Dirty};

// An ADF font of every printable character, each `width` pixels wide and 10 high.
inline std::string FixedFont(u8 width) {
  std::vector<MkAdfGlyph> glyphs;
  for (int code = 32; code < 256; ++code) {
    MkAdfGlyph glyph;
    glyph.code = static_cast<u8>(code);
    glyph.width = width;
    glyph.height = 10;
    glyph.shades.assign(static_cast<size_t>(width) * 10, code == 32 ? 0 : 15);
    glyphs.push_back(glyph);
  }
  return MkEncodeAdf(glyphs, 10, 10);
}

inline constexpr u8 kGlyphWidth = 10;

class GadgetTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    wintest::WindowTest::SetUp();
    data_ = std::filesystem::current_path() / "DATA";
    std::filesystem::create_directories(data_);
    GcfSetDataPath(0, (data_.string() + "/").c_str());
    ASSERT_TRUE(MkWriteGadgetPictures(data_.string()));
    ScrSetModeWordsForTests(2, 16, 4, 1);
    ScrSelectDrawSet(ScrPixelFormat::k565);
    g_screen = &screen_;
    ScrSetDrawTarget(&kTarget);
    // Palette entry i is grey level i, so a colour index reads back from its pixel.
    for (int i = 0; i < 256; ++i) {
      auto table = ScrGetPaletteTable(0);
      table[i * 3] = table[i * 3 + 1] = table[i * 3 + 2] = static_cast<u8>(i);
    }
    ScrSelectPalette(0);
    LoadFont(0, kGlyphWidth);
    ScrSetFont(0);
    ASSERT_EQ(GadInitialise(), 0);
  }
  void TearDown() override {
    wintest::WindowTest::TearDown();
    GadShutdown();
    ScrFreeFonts();
    ScrSetDrawTarget(nullptr);
    g_screen = nullptr;
  }

  void LoadFont(u16 id, u8 width) {
    const std::string path = (data_ / ("FIX" + std::to_string(id) + ".ADF")).string();
    const std::string adf = FixedFont(width);
    ASSERT_TRUE(MkWriteBytes(path, std::vector<uint8_t>(adf.begin(), adf.end())));
    ASSERT_EQ(ScrLoadFont(id, path.c_str()), 0);
  }

  static WinHandle Make(u16 classId, u16 x, u16 y, u16 w, u16 h, WinHandle parent = kWinRootHandle,
                        u16 maxChildren = 0, u32 style = kWsEnabled) {
    WinHandle hwnd = 0;
    EXPECT_EQ(WinCreateWindow(&hwnd, WinGetUniqueWindowID(), classId, style, x, y, w, h, parent,
                              maxChildren),
              0);
    return hwnd;
  }

  u16 Pixel(int x, int y) const { return screen_.back[static_cast<size_t>(y) * 640 + x]; }
  static u16 Colour(u8 index) { return ScrColourToPixel(index); }

  std::filesystem::path data_;
  MemoryScreen screen_;
};

}  // namespace gadgettest
