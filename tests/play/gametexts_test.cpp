// The play screen's texts: distances in both unit systems, the lie indicator's glyphs and
// frames, and where the plan picture lies.
#include <gtest/gtest.h>

#include <string>

#include "play/gametexts.h"

namespace {

// 16.16 metres from a count of metres, truncated as the game stores them.
i32 Metres(double m) { return static_cast<i32>(m * 65536.0); }

std::string Format(i32 distance, u16 kind, bool imperial) {
  char text[40];
  GamFormatDistanceIn(text, sizeof text, distance, kind, imperial, "yds");
  return text;
}

// Expected values worked by hand: yards = metres x 1.0936133, feet = 3 x yards,
// inches = 36 x yards, each truncated.
TEST(DistanceText, ImperialLayoutsByKind) {
  struct Case {
    double metres;
    u16 kind;
    const char* text;
  };
  const Case cases[] = {
      {150, 1, "164 yds"},           // 164.04 yards
      {150, 1 | 16, "164"},          // no unit word
      {150, 0, "164 yds"},           // 492 feet: above 6
      {1.5, 0, "  4'"},              // 1.64 yards = 4.92 feet
      {0.3, 0, "11\""},              // 0.33 yards = 11.8 inches, 0.98 feet
      {10, 2, " 10 yds  2'"},        // 10.94 yards = 32.8 feet: 32 mod 3 = 2
      {10, 2 | 16, " 10  2'"},
      {3, 2, " 9' 10\""},            // 9.84 feet = 118.1 inches: 118 mod 12 = 10
      {3, 4, "9'"},                  // 9.84 feet
      {0.5, 4, "19\""},              // 1.64 feet = 19.7 inches
      {50, 8, " 54 yds"},            // 54.68 yards
      {0.5, 8, " 1'"},               // 0.55 yards: none whole; 1.64 feet
      {-150, 1, "164 yds"},          // the absolute value
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(Metres(c.metres), c.kind, true), c.text) << c.metres << " m kind " << c.kind;
  }
  for (u16 kind : {3, 5, 6, 7, 9, 12, 15}) EXPECT_EQ(Format(Metres(150), kind, true), "") << kind;
}

TEST(DistanceText, MetricWithHundredthsBelowTwentyMetres) {
  // 12.345 m = 809041 raw; the fraction 22609 x 100 / 65536 = 34.
  EXPECT_EQ(Format(809041, 0, false), "12.34 m");
  EXPECT_EQ(Format(-809041, 0, false), "12.34 m");
  EXPECT_EQ(Format(809041, 16, false), "12.34");
  EXPECT_EQ(Format(809041, 4 | 16, false), "12.34");  // the height above the pin
  // Bits 1 and 3 of the layout drop the hundredths; 20 m and more never have them.
  EXPECT_EQ(Format(809041, 2, false), "12 m");
  EXPECT_EQ(Format(809041, 8, false), "12 m");
  EXPECT_EQ(Format(Metres(150.75), 0, false), "150 m");
  EXPECT_EQ(Format(Metres(0.05) + 1, 1, false), "0.05 m");
}

TEST(DistanceText, ANarrowBufferIsCutNotOverrun) {
  char text[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  GamFormatDistanceIn(text, 4, Metres(150), 1, true, "a very long unit word");
  EXPECT_EQ(std::string(text), "164");
  EXPECT_EQ(text[4], 'x');
  GamFormatDistanceIn(text, 4, 809041, 0, false, "");
  EXPECT_EQ(std::string(text), "12.");
  EXPECT_EQ(text[4], 'x');
}

TEST(LieIndicator, GlyphsAndFramesByClassAndKind) {
  struct Case {
    u16 lie;
    char glyph;
    u16 frame;
  };
  const Case cases[] = {
      {0x0001, '1', 7},  {0x0002, '2', 10}, {0x0003, '3', 9},  {0x0004, '4', 0},
      {0x0005, '5', 4},  {0x0006, '6', 5},  {0x0007, '7', 6},  {0x0608, '8', 3},
      {0x0708, '8', 1},  {0x0008, '8', 8},  {0x0508, '8', 8},  {0x0009, '9', 2},
      {0x000A, ':', 2},  {0x000B, ';', 13}, {0x000C, '<', 12}, {0x000D, ')', 0},
      {0x0000, ')', 0},  {0x0C01, '.', 14}, {0x0D01, '0', 14}, {0x0E00, '*', 14},
      {0x0F00, '+', 14}, {0x1000, ',', 14}, {0x1100, '-', 14}, {0x1200, '/', 14},
      {0x1300, '.', 14},
      // Bit 7 of the high byte is not part of the class.
      {0x8D01, '0', 14}, {0x8001, '1', 7},
  };
  for (const Case& c : cases) {
    const GamLieGlyph shown = GamGetLieGlyph(c.lie);
    EXPECT_EQ(shown.glyph, c.glyph) << std::hex << c.lie;
    EXPECT_EQ(shown.frame, c.frame) << std::hex << c.lie;
  }
}

TEST(PlanPicture, InstalledFromTheCourseFolderElseFromTheDisc) {
  const GamPlanPicturePath installed = GamGetPlanPicturePath(true, 3, 5);
  EXPECT_EQ(installed.dataFolder, 2);
  EXPECT_EQ(std::string(installed.name), "GENERAL\\PLAN05.P24");
  const GamPlanPicturePath disc = GamGetPlanPicturePath(false, 3, 18);
  EXPECT_EQ(disc.dataFolder, 7);
  EXPECT_EQ(std::string(disc.name), "course03\\GENERAL\\PLAN18.P24");
}

// The lie window shows a name, one per glyph of the table, in the order of the ids from 710:
// the classes 13 to 18 and the other high classes, then the surfaces 1 to 12, then the rest.
TEST(LieIndicator, EachGlyphHasItsName) {
  struct Case {
    char glyph;
    TextID id;
  };
  const Case cases[] = {
      {'0', 710}, {'*', 711}, {'+', 712}, {',', 713}, {'-', 714}, {'/', 715}, {'.', 716},
      {'1', 717}, {'2', 718}, {'3', 719}, {'4', 720}, {'5', 721}, {'6', 722}, {'7', 723},
      {'8', 724}, {'9', 725}, {':', 726}, {';', 727}, {'<', 728}, {')', 729},
      // A glyph outside the table is an unknown lie.
      {'x', 729}, {'\0', 729},
  };
  for (const Case& c : cases) EXPECT_EQ(GamGetLieNameId(c.glyph), c.id) << c.glyph;
  // The tee (surface 3) and the hole (class 13) through the glyphs of their lie words.
  EXPECT_EQ(GamGetLieNameId(GamGetLieGlyph(0x8003).glyph), 719);
  EXPECT_EQ(GamGetLieNameId(GamGetLieGlyph(0x8D01).glyph), 710);
}

}  // namespace

namespace {

// What the lie indicator names, by lie word (worked from the glyph table: classes 13 to 18 have
// glyphs of their own, every other class of 12 and up shares "."; below 12 the surface decides):
// a ball at rest where no photograph shows it (class 22) is still in play and is not named as a
// lost or unplayable ball; no room to swing (17) has its own glyph; a tree in the golfer's way
// (19) and water (21) are named for what they are.
TEST(LieIndicator, TheNameFollowsTheClass) {
  const struct {
    LieWord lie;
    char glyph;
    u16 frame;
    TextID name;
  } cases[] = {
      {0x9601, '.', 14, 716},  // no photograph, on the green
      {0x9604, '.', 14, 716},  // no photograph, on the fairway
      {0x9104, '-', 14, 714},  // no room to swing
      {0x9304, '.', 14, 727},  // a tree in the golfer's way
      {0x1501, '.', 14, 715},  // water, ball lost
      {0x1201, '/', 14, 715},  // water
      {0x8D01, '0', 14, 710},  // in the hole
      {0x0E00, '*', 14, 711},  // off the landscape
      {0x8304, '4', 0, 720},   // fairway
      {0x8003, '3', 9, 719},   // tee
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.lie);
    const GamLieGlyph shown = GamGetLieGlyph(c.lie);
    EXPECT_EQ(shown.glyph, c.glyph);
    EXPECT_EQ(shown.frame, c.frame);
    EXPECT_EQ(GamGetLieName(c.lie), c.name);
  }
}

}  // namespace
