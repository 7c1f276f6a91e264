// The sixteen fonts on the real screen: the test build's font screen, shot headless, against
// the same texts measured with the game's font code in the test process, and against where the
// demo fonts' glyphs hold ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "display/font.h"
#include "display/picture.h"
#include "screenshot.h"
#include "testscreens/fontscreen.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using shots::Bgr;
using shots::FromColour;

// The pointer is parked in the bottom-right corner, where its picture covers nothing of the
// lines; it is left out of the look for ink.
constexpr int kPointerX = 635;
constexpr int kPointerY = 475;
constexpr int kPointerBoxLeft = 620;
constexpr int kPointerBoxTop = 470;

struct Box {
  int left = 640;
  int top = 480;
  int right = -1;  // inclusive
  int bottom = -1;
  bool Empty() const { return right < left; }
  void Add(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "[" << b.left << ".." << b.right << " x " << b.top << ".." << b.bottom << "]";
}

bool operator==(const Box& a, const Box& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Where a line of plain characters (no control codes) puts ink, worked out from the ADF file
// alone: glyphs side by side, each its space before plus its width, a blank without a glyph 8
// pixels; a glyph inks the cells of its bitmap that are not 0.
Box InkOfLine(const std::string& adf, const std::string& text, int x, int y) {
  const auto byteAt = [&](size_t at) { return static_cast<size_t>(static_cast<u8>(adf[at])); };
  const auto u16At = [&](size_t at) { return byteAt(at) | byteAt(at + 1) << 8; };
  const auto u32At = [&](size_t at) { return u16At(at) | u16At(at + 2) << 16; };
  const size_t count = u16At(6);
  const size_t table = u32At(8);
  Box ink;
  int pen = 0;
  for (const char ch : text) {
    size_t entry = 0;
    for (size_t i = 0; i < count; ++i) {
      // A later glyph of the same code wins, as in the game's character map.
      if (byteAt(table + i * 9 + 8) == static_cast<u8>(ch)) entry = table + i * 9;
    }
    if (entry == 0) {
      if (ch == ' ') pen += 8;
      continue;
    }
    const size_t bitmap = 14 + u32At(entry);
    const int before = static_cast<int>(byteAt(entry + 4));
    const int first = static_cast<int>(byteAt(entry + 5));
    const int width = static_cast<int>(byteAt(entry + 6));
    const int height = static_cast<int>(byteAt(entry + 7));
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        if (byteAt(bitmap + row * width + column) != 0) {
          ink.Add(x + pen + before + column, y + first + row);
        }
      }
    }
    pen += before + width;
  }
  return ink;
}

class FontScreen : public shots::ReaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FontScreen, EachLineIsInkedAsWideAsItMeasuresAtItsRow) {
  const bool fiveSixFive = std::string(GetParam()) == "565";
  UseFormat(fiveSixFive);
  for (u16 font = 0; font < kScrFontCount; ++font) {
    ASSERT_EQ(ScrLoadFont(font, shots::DemoData(ScrGetFontFileName(font)).c_str()), 0) << font;
  }
  MemHandle paletteBlock = 0;
  ASSERT_EQ(ScrLoadPcxPalette(shots::DemoData("TEEMARK.PCX").c_str(), &paletteBlock), 0);
  const u8* palette = nullptr;
  ASSERT_EQ(MemGetPointerFromID(paletteBlock, &palette), 0);
  // Palette entries are kept blue, green, red.
  const auto colour = [&](u8 index) {
    return FromColour(palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2],
                      fiveSixFive);
  };
  const Bgr background = colour(kFontScreenBackground);
  const Bgr ink = colour(kFontScreenInk);
  MemFreeMemory(&paletteBlock);
  ASSERT_NE(background, ink);

  shots::GameRun run;
  run.Run("moveto " + std::to_string(kPointerX) + " " + std::to_string(kPointerY) +
              "\nwait 300\nshot fonts.bmp\nquit\n",
          {{"TEEMARK_TEST_SCREEN", "fonts"}, {"TEEMARK_PIXEL_FORMAT", GetParam()}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot shot = run.Shot("fonts.bmp");
  ASSERT_TRUE(shot.Valid()) << run.output;

  std::array<Box, kScrFontCount> lineBoxes{};
  for (u16 font = 0; font < kScrFontCount; ++font) {
    SCOPED_TRACE("font " + std::to_string(font));
    ScrSetFont(font);
    const std::string text = WinGetFontScreenLine(font);
    u16 width = 0;
    u16 height = 0;
    ASSERT_EQ(ScrGetTextExtent(text.c_str(), &width, &height), 0);
    const int top = kFontScreenTop + font * kFontScreenStep;
    // The layout's promise: lines apart and clear of the parked pointer.
    ASSERT_LT(height, kFontScreenStep);
    ASSERT_LT(kFontScreenLeft + width, kPointerBoxLeft);
    const Box measured{kFontScreenLeft, top, kFontScreenLeft + width - 1, top + height - 1};
    lineBoxes[font] = measured;

    Box inked;
    bool fullInk = false;
    for (int y = top; y < top + kFontScreenStep && y < kPointerBoxTop; ++y) {
      for (int x = 0; x < kPointerBoxLeft; ++x) {
        const Bgr p = shot.At(x, y);
        if (p == background) continue;
        inked.Add(x, y);
        fullInk = fullInk || p == ink;
      }
    }
    ASSERT_FALSE(inked.Empty()) << "nothing drawn for \"" << text << "\"";
    EXPECT_TRUE(fullInk) << "no pixel in the text colour";
    // The ink spans the measured width but for the blank columns the first and last glyphs
    // carry beside their strokes (1 to 3 pixels in the demo fonts), at the line's row.
    EXPECT_EQ(inked, InkOfLine(testsupport::ReadFile(shots::DemoData(ScrGetFontFileName(font))),
                               text, kFontScreenLeft, top));
    EXPECT_GE(inked.left, measured.left);
    EXPECT_LE(inked.right, measured.right);
    EXPECT_GE(inked.right - inked.left + 1, width - 3) << "measured " << width;
    EXPECT_GE(inked.top, measured.top);
    EXPECT_LE(inked.bottom, measured.bottom);
  }

  // Nothing but the lines and the pointer leaves the background.
  int stray = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x >= kPointerBoxLeft && y >= kPointerBoxTop) continue;
      const bool inLine = std::any_of(lineBoxes.begin(), lineBoxes.end(),
                                      [&](const Box& b) { return b.Holds(x, y); });
      if (!inLine && !(shot.At(x, y) == background) && ++stray <= 5) {
        ADD_FAILURE() << "stray pixel at " << x << "," << y << ": " << shot.At(x, y);
      }
    }
  }
  EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, FontScreen, ::testing::Values("565", "555"),
                         [](const auto& info) { return std::string("Format") + info.param; });

}  // namespace

#endif
