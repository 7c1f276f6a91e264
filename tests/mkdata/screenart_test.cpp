// The front-end screens' look as mkdata makes it: every button text fits its standard picture
// (and one a pixel too wide is refused by name), every text colour reads on what lies under it,
// the backgrounds carry their panels where the layout says, and every text the screens set has
// its English line.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/textids.h"
#include "fonts.h"
#include "langtext.h"
#include "screenart.h"
#include "uiart.h"

namespace {

using Rgb3 = std::array<uint8_t, 3>;

Rgb3 PaletteEntry(int index) {
  const auto palette = MkUiPalette();
  return {palette[index * 3], palette[index * 3 + 1], palette[index * 3 + 2]};
}

TEST(ScreenArt, ContrastRatioMatchesTheKnownPairs) {
  // White on black is 21:1 and a colour on itself 1:1, by the definition's own numbers; mid
  // grey 119 on white is the classic 4.48.
  EXPECT_NEAR(MkContrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9);
  EXPECT_NEAR(MkContrastRatio({40, 90, 140}, {40, 90, 140}), 1.0, 1e-9);
  EXPECT_NEAR(MkContrastRatio({119, 119, 119}, {255, 255, 255}), 4.48, 0.01);
}

TEST(ScreenArt, EveryTextColourReadsOnWhatLiesUnderIt) {
  for (const MkContrastPair& pair : MkTextContrastPairs()) {
    const Rgb3 text = PaletteEntry(pair.text);
    const Rgb3 under = pair.background == kMkOnPanel    ? kMkPanelColour
                       : pair.background == kMkOnBand   ? kMkBandColour
                       : pair.background == kMkOnButton ? kMkButtonFaceColour
                                                        : PaletteEntry(pair.background);
    EXPECT_GE(MkContrastRatio(text, under), 4.5)
        << pair.where << ": colour " << pair.text << " on " << pair.background;
  }
}

TEST(ScreenArt, RoleColoursAreThePalettesEntries) {
  for (const MkRoleColour& role : MkInterfaceRoleColours()) {
    EXPECT_EQ(PaletteEntry(role.index), role.rgb) << role.index;
  }
}

TEST(ScreenArt, EveryButtonTextFitsItsPicture) {
  const std::vector<std::string> lines = MkGetLanguageLines("ENG");
  const std::vector<std::string> misfits = MkCheckButtonFit(MkButtonFitRows(), lines);
  for (const std::string& misfit : misfits) ADD_FAILURE() << misfit;
}

TEST(ScreenArt, AButtonTextOnePixelTooWideIsRefusedByName) {
  // Build a caption exactly as wide as the back button's picture (NAV1A, 96 pixels), then one
  // pixel wider, from the font's own advances.
  std::string adf;
  ASSERT_TRUE(MkRenderFont(6, &adf));
  int pw = 0, ph = 0;
  ASSERT_TRUE(MkButtonPictureSize(MkButtonSet::kThreeState, 1, &pw, &ph));
  ASSERT_EQ(pw, 96);
  auto width = [&](const std::string& text) {
    int w = 0, h = 0;
    EXPECT_TRUE(MkMeasureAdfText(adf, text, false, &w, &h));
    return w;
  };
  std::string base;
  while (width(base + "m") <= pw - 12) base += "m";
  std::string exact, over;
  for (int a = 33; a < 127 && (exact.empty() || over.empty()); ++a) {
    for (int b = 33; b < 127; ++b) {
      const std::string text = base + static_cast<char>(a) + static_cast<char>(b);
      if (width(text) == pw && exact.empty()) exact = text;
      if (width(text) == pw + 1 && over.empty()) over = text;
    }
  }
  ASSERT_FALSE(exact.empty());
  ASSERT_FALSE(over.empty());
  std::vector<std::string> lines(kTxtLineCount);
  const MkButtonFitRow row{kTxtBack, MkButtonSet::kThreeState, 1, 6, false, "test back"};
  lines[kTxtBack] = exact;
  EXPECT_TRUE(MkCheckButtonFit({&row, 1}, lines).empty());
  lines[kTxtBack] = over;
  const std::vector<std::string> misfits = MkCheckButtonFit({&row, 1}, lines);
  ASSERT_EQ(misfits.size(), 1u);
  EXPECT_NE(misfits[0].find("id 187 (test back)"), std::string::npos) << misfits[0];
  EXPECT_NE(misfits[0].find(over), std::string::npos);
}

TEST(ScreenArt, CapitalisedTextsStayUnderOneHundredAndTwentyCharacters) {
  std::vector<std::string> lines(kTxtLineCount);
  const MkButtonFitRow row{kTxtBack, MkButtonSet::kPush, 1, 6, true, "capitals"};
  lines[kTxtBack] = std::string(120, 'i');
  EXPECT_EQ(MkCheckButtonFit({&row, 1}, lines).size(), 1u);
}

TEST(ScreenArt, TextsAreMeasuredAsTheGameMeasuresThem) {
  // A hand-made font: 'A' advances 2 + 5 and reaches row 1 + 9; no blank glyph (8 x 8 then).
  std::string adf = "ADF\x1A";
  adf += std::string(2, '\0');
  adf += std::string("\x01\x00", 2);            // one glyph
  const uint32_t bitmaps = 5 * 9;
  const uint32_t table = 14 + bitmaps;
  for (int i = 0; i < 4; ++i) adf += static_cast<char>((table >> (8 * i)) & 0xFF);
  adf += std::string(2, '\0');
  adf += std::string(bitmaps, '\x0F');
  adf += std::string("\x00\x00\x00\x00\x02\x01\x05\x09" "A", 9);
  int w = 0, h = 0;
  ASSERT_TRUE(MkMeasureAdfText(adf, "AA A", false, &w, &h));
  EXPECT_EQ(w, 7 + 7 + 8 + 7);
  EXPECT_EQ(h, 10);
  ASSERT_TRUE(MkMeasureAdfText(adf, "A\nA", false, &w, &h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 10 + 2 + 10);
  ASSERT_TRUE(MkMeasureAdfText(adf, "a", true, &w, &h));
  EXPECT_EQ(w, 7);
  // A truncated font is refused, not read past its end.
  EXPECT_FALSE(MkMeasureAdfText(adf.substr(0, table + 4), "A", false, &w, &h));
  EXPECT_FALSE(MkMeasureAdfText("ADF", "A", false, &w, &h));
}

TEST(ScreenArt, EveryTextTheScreensSetHasItsLine) {
  // The text ids of the main menu, course select, match and tournament set-up tables.
  const TextID ids[] = {612, 114, 115, 116, 117, 118, 119, 120, 188, 190, 434, 194, 168, 192,
                        384, 193, 394, 187, 186, 199, 439, 579, 585, 158, 100, 101, 102, 595,
                        596, 597, 598, 600, 603, 601, 34,  35,  36,  611, 606, 40,  350, 392,
                        688, 689, 700};
  for (const TextID id : ids) EXPECT_FALSE(MkGetEnglishText(id).empty()) << id;
}

TEST(ScreenArt, BackgroundsCarryPanelsWhereTheLayoutSays) {
  // A flat mid-green photograph: inside a panel the slate fill dominates; between panels the
  // darkened photograph shows.
  MkImage photo(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) photo.Set(x, y, 90, 150, 80);
  for (const MkScreenLayout& layout : MkScreenLayouts()) {
    SCOPED_TRACE(layout.file);
    const MkImage image = MkDrawScreenBackground(photo, layout);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 480);
    for (const MkPanelRect& p : layout.panels) {
      const uint8_t* centre = image.At(p.x + p.w / 2, p.y + p.h / 2);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], kMkPanelColour[k], 14) << k;
      // The bevel: lighter at the top edge than at the bottom edge.
      const uint8_t* top = image.At(p.x + p.w / 2, p.y);
      const uint8_t* bottom = image.At(p.x + p.w / 2, p.y + p.h - 1);
      EXPECT_GT(top[1], bottom[1] + 40);
    }
  }
}

TEST(ScreenArt, TheMainMenusEntriesStandOnItsBentPanels) {
  // The entries' places from the main menu's table (x, y of each 105 x 16 text window, text at
  // its left end): each lies on a bent panel, a few pixels inside its gold arc, and the arc
  // follows the entries (the same distance from the edge to within a few pixels).
  const int entries[][2] = {{124, 156}, {112, 176}, {103, 196}, {98, 216}, {91, 254}, {93, 289}, {100, 325}, {111, 345}};
  const MkScreenLayout* menu = nullptr;
  for (const MkScreenLayout& layout : MkScreenLayouts()) {
    if (std::string(layout.file) == "MENUBACK.TGA") menu = &layout;
  }
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->arcs.size(), 2u);
  MkImage photo(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) photo.Set(x, y, 90, 150, 80);
  const MkImage image = MkDrawScreenBackground(photo, *menu);
  for (const auto& e : entries) {
    SCOPED_TRACE(std::to_string(e[0]) + "," + std::to_string(e[1]));
    const double cy = e[1] + 8;
    int found = 0;
    for (const MkArcPanel& a : menu->arcs) {
      if (cy <= a.top || cy >= a.bottom) continue;
      ++found;
      const double edge = a.cx - std::sqrt(a.outer * a.outer - (cy - a.cy) * (cy - a.cy));
      EXPECT_GE(e[0] - edge, 6.0);
      EXPECT_LE(e[0] - edge, 18.0);
      EXPECT_LE(e[0] + 85, a.right);  // the longest entry's text fits
      // Panel colour under the text, the photograph (darkened, not slate) left of the arc.
      const uint8_t* under = image.At(e[0] + 20, static_cast<int>(cy));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(under[k], kMkPanelColour[k], 14) << k;
      const uint8_t* outside = image.At(static_cast<int>(edge) - 14, static_cast<int>(cy));
      EXPECT_GT(outside[1], outside[2] + 10);  // green of the photograph, not the bluish slate
    }
    EXPECT_EQ(found, 1);
  }
}

TEST(ScreenArt, CoursePictureAndLogoHaveTheirSizes) {
  MkImage photo(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) photo.Set(x, y, static_cast<uint8_t>(x / 3), 120, 60);
  const MkImage picture = MkDrawCoursePicture(photo);
  EXPECT_EQ(picture.width, kMkCoursePictureWidth);
  EXPECT_EQ(picture.height, kMkCoursePictureHeight);
  // An area average: the middle column holds the photograph's middle.
  EXPECT_NEAR(picture.At(92, 60)[0], 320 / 3, 2);
  const MkImage logo = MkDrawCourseLogo("Demo Links");
  EXPECT_EQ(logo.width, 124);
  EXPECT_EQ(logo.height, 72);
}

}  // namespace

TEST(ScreenArt, APlateStandsOnTheScreenAndClearOfTheOthers) {
  // Two plates of one screen that overlap show as one plate's rim cut by the other (the play
  // options' tees under the conditions, the save screen's slots under its buttons); a plate
  // past the screen's edge loses its rim there. Joined on purpose: the options' tabs run into
  // their page, so that the chosen tab and its page read as one; the game room's lists, option
  // column and chat share their edge rows (its screen is laid out with the room's own work).
  const std::set<std::string> kJoined = {"SYSBACK.TGA", "GAMEROOM.TGA"};
  for (const MkScreenLayout& layout : MkScreenLayouts()) {
    SCOPED_TRACE(layout.file);
    // A plate with a picture of its own stands with the others, and its picture (the shadow
    // round it) on the screen.
    std::vector<MkPanelRect> plates = layout.panels;
    if (layout.plateFile != nullptr) {
      plates.push_back(layout.plate);
      const MkPanelRect cut = MkPlatePictureRect(layout.plate);
      EXPECT_TRUE(cut.x >= 0 && cut.y >= 0 && cut.x + cut.w <= 640 && cut.y + cut.h <= 480) << layout.plateFile;
    }
    for (size_t i = 0; i < plates.size(); ++i) {
      const MkPanelRect& a = plates[i];
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= 640 && a.y + a.h <= 480) << "plate " << i;
      for (size_t j = i + 1; j < plates.size() && kJoined.count(layout.file) == 0; ++j) {
        const MkPanelRect& b = plates[j];
        const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
        EXPECT_TRUE(apart) << "plates " << i << " and " << j;
      }
    }
  }
}
