#include "display/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "display/draw.h"
#include "fonts.h"
#include "langtext.h"
#include "support/process.h"

namespace {

using testsupport::TempFolder;
using testsupport::WriteFile;

constexpr int kW = 640;
constexpr int kH = 480;
constexpr u16 kBackground = 0x1234;

struct MemoryScreen {
  std::vector<u16> back = std::vector<u16>(kW * kH, kBackground);
  std::vector<ScrXYWH> dirty;
};
MemoryScreen* gScreen = nullptr;

bool Lock(ScrSurface* surface) {
  surface->pixels = reinterpret_cast<u8*>(gScreen->back.data());
  surface->pitch = kW * 2;
  surface->front = false;
  return true;
}
void Unlock(const ScrSurface&) {}
void AddDirty(i16 x, i16 y, i16 w, i16 h) { gScreen->dirty.push_back({x, y, w, h}); }
constexpr ScrDrawTarget kTarget{Lock, Lock, Unlock, AddDirty};

MkAdfGlyph Glyph(u8 code, u8 before, u8 top, u8 width, u8 height, u8 shade = 15) {
  MkAdfGlyph g{code, before, top, width, height, std::vector<u8>(width * height, shade)};
  return g;
}

// A small font without a blank: A is 1 + 5 wide and reaches row 10, B 6 and 10, C 4 and 12;
// two codes above 127 (e acute and the code page's oe ligature).
std::vector<MkAdfGlyph> FixtureGlyphs() {
  MkAdfGlyph a = Glyph('A', 1, 2, 5, 8);
  for (int row = 0; row < 8; ++row) a.shades[row * 5] = 7;  // a softer left edge
  return {a, Glyph('B', 0, 0, 6, 10), Glyph('C', 0, 0, 4, 12), Glyph(0xE9, 2, 0, 7, 9),
          Glyph(0x9C, 0, 1, 3, 3)};
}

void SetEntry(u8 index, u8 blue, u8 green, u8 red) {
  auto table = ScrGetPaletteTable(0);
  table[index * 3] = blue;
  table[index * 3 + 1] = green;
  table[index * 3 + 2] = red;
}

class Fonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    gScreen = &screen_;
    ScrSetDrawTarget(&kTarget);
    ScrSelectDrawSet(ScrPixelFormat::k565);
    ScrSelectPalette(0);
    for (int i = 0; i < 256; ++i) SetEntry(static_cast<u8>(i), 0, static_cast<u8>(i), 0);
    SetEntry(9, 255, 255, 255);
    SetEntry(20, 0, 0, 255);  // red text
    SetEntry(21, 255, 0, 0);  // on blue
    SetEntry(22, 0, 255, 0);
    fixture_ = MkEncodeAdf(FixtureGlyphs(), 10, 12);
    WriteFile(folder_ / "FIX.ADF", fixture_);
    ASSERT_EQ(ScrLoadFont(3, (folder_ / "FIX.ADF").c_str()), 0);
    ScrSetFont(3);
  }
  void TearDown() override {
    ScrFreeFonts();
    ScrSetUpperCase(0);
    ScrSetDrawTarget(nullptr);
    gScreen = nullptr;
  }

  u16 Back(int x, int y) const { return screen_.back[y * kW + x]; }
  int CountNot(u16 value) const {
    int n = 0;
    for (u16 p : screen_.back) n += p != value;
    return n;
  }
  ErrorCode LoadBytes(u16 id, const std::string& bytes) {
    WriteFile(folder_ / "BAD.ADF", bytes);
    return ScrLoadFont(id, (folder_ / "BAD.ADF").c_str());
  }

  TempFolder folder_;
  MemoryScreen screen_;
  std::string fixture_;
};

struct Measured {
  ErrorCode result;
  u16 width;
  u16 height;
};
Measured MeasureText(const std::string& text) {
  Measured m{};
  m.result = ScrGetTextExtent(text.c_str(), &m.width, &m.height);
  return m;
}

TEST_F(Fonts, MeasuringFollowsTheRules) {
  struct Case {
    const char* name;
    std::string text;
    u16 width, height;
  };
  const Case cases[] = {
      {"A, a blank without a glyph, B", "A B", 6 + 8 + 6, 10},
      {"empty", "", 0, 8},
      {"position 120 then A", "\x03" "120A", 126, 10},
      {"two lines of 10 and 12", "A\nC", 6, 10 + 2 + 12},
      {"a colour change takes no room", "B\x02\x05\x06" "B", 12, 10},
      {"other control codes are ignored", "\x01\x04" "A\x1F", 6, 10},
      {"e acute", "\xE9", 9, 9},
      {"the oe ligature", "\x9C", 3, 4},
      {"characters the font lacks add nothing", "xyz", 0, 0},
      {"moving the pen back keeps the width reached", "BBBB\x03" "2A", 24, 10},
      {"a blank alone", " ", 8, 8},
  };
  for (const Case& c : cases) {
    const Measured m = MeasureText(c.text);
    EXPECT_EQ(m.result, 0) << c.name;
    EXPECT_EQ(m.width, c.width) << c.name;
    EXPECT_EQ(m.height, c.height) << c.name;
  }
  EXPECT_EQ(ScrGetLastFittingCharacter(), 1u);  // all of " " fitted: its length
}

TEST_F(Fonts, ALineWiderThanTheScreenStopsMeasuring) {
  EXPECT_EQ(MeasureText(std::string(106, 'B')).result, 0);  // 636 pixels
  EXPECT_EQ(MeasureText(std::string(107, 'B')).result, kErrTextTooWide);
  EXPECT_EQ(ScrGetLastFittingCharacter(), 105u);
  EXPECT_EQ(MeasureText("\x03" "700").result, kErrTextTooWide);
  // Lines are judged one by one.
  EXPECT_EQ(MeasureText(std::string(100, 'B') + "\n" + std::string(100, 'B')).result, 0);
}

TEST_F(Fonts, CapitalsApplyToOneMeasurement) {
  EXPECT_EQ(MeasureText("ab").width, 0);
  ScrSetUpperCase(1);
  EXPECT_EQ(ScrGetUpperCase(), 1);
  EXPECT_EQ(MeasureText("ab").width, 12);
  EXPECT_EQ(ScrGetUpperCase(), 0);
  EXPECT_EQ(MeasureText("ab").width, 0);
  // Accented capitals of the code page: e acute's capital is not in the font.
  ScrSetUpperCase(1);
  EXPECT_EQ(MeasureText("\xE9").width, 0);
}

TEST_F(Fonts, ALineIsDrawnMaskedAsOneRectangleThroughTheShadeRamp) {
  ScrSetTextColour(20);
  ScrSetTextSecondColour(21);
  u16 height = 0;
  ASSERT_EQ(ScrDrawTextLine("A", 100, 50, &height), 0);
  EXPECT_EQ(height, 10);
  ASSERT_EQ(screen_.dirty.size(), 1u);
  EXPECT_EQ(screen_.dirty[0].x, 100);
  EXPECT_EQ(screen_.dirty[0].y, 50);
  EXPECT_EQ(screen_.dirty[0].width, 6);
  EXPECT_EQ(screen_.dirty[0].height, 10);
  // The space before and the rows above the glyph stay as they were.
  EXPECT_EQ(Back(100, 52), kBackground);
  EXPECT_EQ(Back(101, 51), kBackground);
  // Full ink is the text colour; shade 7 lies 7/15 of the way from the second colour.
  EXPECT_EQ(Back(102, 52), ScrPack565(0, 0, 255));
  EXPECT_EQ(Back(101, 52), ScrPack565((255 * 8 + 7) / 15, 0, (255 * 7 + 7) / 15));
  EXPECT_EQ(Back(101, 52), ScrGetTextShadePixel(7));
  EXPECT_EQ(CountNot(kBackground), 5 * 8);
  EXPECT_EQ(ScrGetTextShadePixel(0), 0xF81F);
}

// The ramp starts at the second colour when that is at most half as light as the text (a
// light text's edges melting into its dark panel), and when a dark text (at most a quarter of
// white's lightness) has a second colour lighter by more than twice the text and a quarter of
// white (dark letters on a pale field of that colour: from black their faint edges would be
// black, a smear); otherwise a second colour nearly as light as the text, or lighter, would give
// the letters a light fringe that runs them together, so the ramp then starts at black: shade k
// is the text colour scaled by k / 15. Lightness by the eye's weights (blue 0.0722, green
// 0.7152, red 0.2126): white 255, green 182, red 54, blue 18. Expected pixels worked by hand
// from the entries: shade 7 from a start s to the text t is (s x 8 + t x 7 + 7) / 15.
TEST_F(Fonts, ALightSecondColourGivesWayToBlackButNotUnderDarkLetters) {
  struct Case {
    u8 text, second;
    int blue, green, red;  // shade 7
  } const kCases[] = {
      {21, 9, 255, (255 * 8 + 7) / 15, (255 * 8 + 7) / 15},  // dark blue on white: from white
      {9, 21, 255, (255 * 7 + 7) / 15, (255 * 7 + 7) / 15},  // white with blue (18 of 255): from blue
      {9, 22, (255 * 7 + 7) / 15, (255 * 7 + 7) / 15, (255 * 7 + 7) / 15},  // white with green (182): black
      {22, 9, 0, (255 * 7 + 7) / 15, 0},                     // green with white: from black
      {22, 22, 0, (255 * 7 + 7) / 15, 0},                    // a pair of one colour: from black
  };
  for (const Case& c : kCases) {
    ScrSetTextColour(c.text);
    ScrSetTextSecondColour(c.second);
    // ScrPack565 takes blue, green, red, as the palette holds them.
    EXPECT_EQ(ScrGetTextShadePixel(7), ScrPack565(static_cast<u8>(c.blue), static_cast<u8>(c.green),
                                                  static_cast<u8>(c.red)))
        << int(c.text) << " with " << int(c.second);
    EXPECT_EQ(ScrGetTextShadePixel(15), c.text == 21 ? ScrPack565(255, 0, 0)
                                       : c.text == 9 ? ScrPack565(255, 255, 255)
                                                     : ScrPack565(0, 255, 0));
  }
}

TEST_F(Fonts, TheFiveFiveFiveFormatDrawsItsOwnPixels) {
  ScrSelectDrawSet(ScrPixelFormat::k555);
  ScrSetTextColour(20);
  ScrDrawTextLine("B", 0, 0, nullptr);
  EXPECT_EQ(Back(0, 0), ScrPack555(0, 0, 255));
  EXPECT_EQ(ScrGetTextShadePixel(0), 0x7C1F);
  ScrSelectDrawSet(ScrPixelFormat::k565);
}

TEST_F(Fonts, ControlCodesMoveThePenAndSwitchColours) {
  ScrSetTextColour(20);
  ScrDrawTextLine("\x03" "120A", 0, 0, nullptr);
  EXPECT_EQ(Back(120, 2), kBackground);
  EXPECT_NE(Back(121, 2), kBackground);  // 120 plus A's space before

  screen_ = MemoryScreen{};
  ScrDrawTextLine("B\x02\x16\x15" "B", 0, 0, nullptr);
  EXPECT_EQ(Back(0, 0), ScrPack565(0, 0, 255));
  EXPECT_EQ(Back(6, 0), ScrPack565(0, 255, 0));
  // The switch held for that text only.
  screen_ = MemoryScreen{};
  ScrDrawTextLine("B", 0, 0, nullptr);
  EXPECT_EQ(Back(0, 0), ScrPack565(0, 0, 255));
}

TEST_F(Fonts, CodesAbove127AreDrawn) {
  ScrSetTextColour(20);
  ScrDrawTextLine("\xE9\x9C", 10, 10, nullptr);
  EXPECT_EQ(Back(11, 10), kBackground);
  EXPECT_NE(Back(12, 10), kBackground);   // e acute after 2 pixels of space
  EXPECT_NE(Back(19, 11), kBackground);   // the ligature right after it, one row down
  EXPECT_EQ(CountNot(kBackground), 7 * 9 + 3 * 3);
}

TEST_F(Fonts, LinesAreDrawnBelowEachOtherAndTooWideALineDrawsNothing) {
  ScrSetTextColour(20);
  EXPECT_EQ(ScrDrawTextLines("A\nB", 0, 0), 0);
  EXPECT_NE(Back(0, 12), kBackground);  // B starts at A's height + 2
  EXPECT_EQ(Back(0, 11), kBackground);
  EXPECT_EQ(Back(0, 10), kBackground);

  screen_ = MemoryScreen{};
  EXPECT_EQ(ScrDrawTextLine(std::string(107, 'B').c_str(), 0, 0, nullptr), kErrTextTooWide);
  EXPECT_EQ(CountNot(kBackground), 0);
  EXPECT_TRUE(screen_.dirty.empty());
}

TEST_F(Fonts, ColourSlotsAreSharedByColourAndTheLeastRecentlyUsedIsRebuilt) {
  std::vector<u16> slots;
  for (u8 colour : {30, 31, 32, 33}) {
    ScrSetTextColour(colour);
    slots.push_back(ScrGetTextColourSlot());
  }
  std::vector<u16> sorted = slots;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<u16>{0, 1, 2, 3}));
  ScrSetTextColour(30);
  EXPECT_EQ(ScrGetTextColourSlot(), slots[0]);  // reused
  ScrSetTextColour(34);
  EXPECT_EQ(ScrGetTextColourSlot(), slots[1]);  // 31 was used longest ago
  EXPECT_EQ(ScrGetTextShadePixel(15), ScrPack565(0, 34, 0));
  ScrSetTextColour(33);
  EXPECT_EQ(ScrGetTextColourSlot(), slots[3]);

  // Index 0 stands for 9; a changed palette entry makes a fresh ramp.
  ScrSetTextColour(0);
  EXPECT_EQ(ScrGetTextShadePixel(15), ScrPack565(255, 255, 255));
  SetEntry(9, 0, 0, 8);
  ScrSetTextColour(9);
  EXPECT_EQ(ScrGetTextShadePixel(15), ScrPack565(0, 0, 8));
  // A text colour that is the key colour must not vanish.
  SetEntry(40, 255, 0, 255);
  ScrSetTextColour(40);
  EXPECT_NE(ScrGetTextShadePixel(15), 0xF81F);
}

TEST_F(Fonts, ShadesAboveFifteenAndOddGlyphsAreTamed) {
  std::vector<MkAdfGlyph> glyphs = {Glyph('A', 0, 0, 2, 1), Glyph('A', 0, 0, 9, 1),
                                    Glyph(5, 0, 0, 3, 1)};
  std::string bytes = MkEncodeAdf(glyphs, 10, 1);
  bytes[14] = static_cast<char>(200);  // the first A's first shade
  bytes[16] = static_cast<char>(200);  // the second A's
  ASSERT_EQ(LoadBytes(4, bytes), 0);
  ScrSetFont(4);
  EXPECT_EQ(MeasureText("A").width, 9);  // the later glyph of a code wins
  ScrSetTextColour(20);
  ScrDrawTextLine("A\x05", 0, 0, nullptr);
  EXPECT_EQ(Back(0, 0), ScrPack565(0, 0, 255));
  EXPECT_EQ(CountNot(kBackground), 9);
}

TEST_F(Fonts, BadFontFilesAreRefusedAndTheSlotKeepsItsFont) {
  const u32 tableOffset = static_cast<u32>(fixture_[8] & 0xFF) | ((fixture_[9] & 0xFF) << 8);
  auto patched = [&](size_t at, std::initializer_list<u8> values) {
    std::string bytes = fixture_;
    for (u8 v : values) bytes[at++] = static_cast<char>(v);
    return bytes;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"header cut", fixture_.substr(0, 13)},
      {"header only", fixture_.substr(0, 14)},
      {"bitmaps cut", fixture_.substr(0, tableOffset - 1)},
      {"table missing", fixture_.substr(0, tableOffset)},
      {"table cut", fixture_.substr(0, fixture_.size() - 1)},
      {"no glyphs", patched(6, {0, 0})},
      {"too many glyphs", patched(6, {0xFF, 0xFF})},
      {"table inside the header", patched(8, {5, 0, 0, 0})},
      {"table beyond the file", patched(8, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"glyph beyond the bitmaps", patched(tableOffset, {0xF0, 0xFF, 0xFF, 0x7F})},
      {"glyph larger than the bitmaps", patched(tableOffset + 6, {255, 255})},
  };
  const Measured before = MeasureText("ABC");
  for (const Case& c : cases) {
    EXPECT_EQ(LoadBytes(3, c.bytes), kErrFontFile) << c.name;
    const Measured after = MeasureText("ABC");
    EXPECT_EQ(after.width, before.width) << c.name;
  }
  EXPECT_EQ(ScrLoadFont(3, (folder_ / "NONE.ADF").c_str()), kErrFontFile);
  EXPECT_EQ(ScrLoadFont(16, (folder_ / "FIX.ADF").c_str()), kErrFontFile);
}

TEST_F(Fonts, GarbledFontFilesNeverBreakLoadingMeasuringOrDrawing) {
  std::mt19937 random(1234);
  ScrSetTextColour(20);
  for (int round = 0; round < 300; ++round) {
    std::string bytes = fixture_;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      // Most changes hit the header and the table, where the sizes and offsets are.
      const size_t at = random() % 2 ? random() % 14 : random() % bytes.size();
      bytes[at] = static_cast<char>(random());
    }
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    const ErrorCode result = LoadBytes(5, bytes);
    ASSERT_TRUE(result == 0 || result == kErrFontFile) << result;
    if (result != 0) continue;
    ScrSetFont(5);
    u16 width = 0, height = 0;
    ScrGetTextExtent("ABC \xE9\x9C", &width, &height);
    ScrDrawTextLines("ABC\n\xE9\x9C", 600, 470);
  }
}

TEST_F(Fonts, WrappingBreaksAtBlanks) {
  struct Case {
    const char* text;
    u16 columns;
    const char* wrapped;
  };
  const Case cases[] = {
      {"the quick brown fox", 10, "the quick\nbrown fox"},
      {"short", 10, "short"},
      {"abcdefghijkl mno", 5, "abcdefghijkl\nmno"},  // no blank within: the first after
      {"abcdefghijklmno", 5, "abcdefghijklmno"},      // no blank at all
      {" abcdefgh ij", 5, " abcdefgh\nij"},           // not at the line's first character
      {"one\ntwo three four", 9, "one\ntwo\nthree\nfour"},  // a blank at the limit is past it
      {"one\ntwo three four", 10, "one\ntwo three\nfour"},
      // A newline further on than the limit does not excuse the long line before it.
      {"aaaa bbbb cccc\nd", 9, "aaaa\nbbbb cccc\nd"},
      {"aaaa bbbb", 4, "aaaa\nbbbb"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    ScrWrapText(text.data(), c.columns);
    EXPECT_EQ(text, c.wrapped) << c.text;
  }
}

// ---- the demo data's fonts -----------------------------------------------------------------

class DemoFonts : public Fonts {
 protected:
  void SetUp() override {
    Fonts::SetUp();
    std::filesystem::create_directories(folder_ / "DATA");
    ASSERT_TRUE(MkWriteFonts(folder_ / "DATA"));
  }
};

TEST_F(DemoFonts, EachLoadsAndMeasuresSensibly) {
  for (u16 id = 0; id < kScrFontCount; ++id) {
    SCOPED_TRACE(ScrGetFontFileName(id));
    ASSERT_EQ(ScrLoadFont(id, (folder_ / "DATA/" + ScrGetFontFileName(id)).c_str()), 0);
    ScrSetFont(id);
    ASSERT_EQ(ScrGetFont(), id);
    const Measured w = MeasureText("W"), i = MeasureText("i"), line = MeasureText("Ag\xC9");
    EXPECT_GT(i.width, 0);
    // Every face is proportional but LUCIDA14's, which is monospaced.
    if (id == 4) {
      EXPECT_EQ(w.width, i.width);
      EXPECT_EQ(MeasureText("iiii").width, MeasureText("WWWW").width);
    } else {
      EXPECT_GT(w.width, i.width);
    }
    EXPECT_GE(line.height, 8);
    EXPECT_LE(line.height, 30);
    // Every character of every language line has a glyph.
    for (const std::string& text : MkGetLanguageLines("ENG")) {
      for (char c : text) {
        if (c == '\n') continue;
        const std::string one(1, c);
        ASSERT_GT(MeasureText(one).width, 0) << "code " << (static_cast<int>(c) & 0xFF);
      }
    }
    // And so has every printable character of the code page, drawn with ink where it is one.
    ScrSetTextColour(20);
    for (int code = 33; code < 256; ++code) {
      if (MkCp1252ToUnicode(static_cast<u8>(code)) == 0 || code == 0xA0 || code == 0xAD) continue;
      screen_.dirty.clear();
      const char text[2] = {static_cast<char>(code), 0};
      ASSERT_EQ(ScrDrawTextLine(text, 300, 200, nullptr), 0);
      ASSERT_EQ(screen_.dirty.size(), 1u) << "code " << code;
      int ink = 0;
      for (int y = 200; y < 200 + screen_.dirty[0].height; ++y) {
        for (int x = 300; x < 300 + screen_.dirty[0].width; ++x) {
          ink += Back(x, y) != kBackground;
          screen_.back[y * kW + x] = kBackground;
        }
      }
      ASSERT_GT(ink, 0) << "code " << code;
    }
  }
}

TEST_F(DemoFonts, StartUpLoadsAllSixteenFromTheMainDataFolder) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  const ErrorCode result = ScrLoadFonts();
  std::filesystem::current_path(previous);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(ScrGetFont(), 0);
  ScrSetFont(10);
  EXPECT_EQ(ScrGetFont(), 10);
  ScrFreeFont(10);
  ScrSetFont(2);
  ScrSetFont(10);  // an empty slot cannot be made current
  EXPECT_EQ(ScrGetFont(), 2);
}

TEST_F(DemoFonts, AMissingFontStopsStartUpWithTheFontError) {
  std::filesystem::remove(folder_ / "DATA/FUTL10.ADF");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  const ErrorCode result = ScrLoadFonts();
  std::filesystem::current_path(previous);
  EXPECT_EQ(result, kErrFontFile);
}

}  // namespace
