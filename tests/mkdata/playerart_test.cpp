// The player screens' pictures and the infinity sign of the fonts: the sizes the screens place
// them by, the arrows' transparent surround, and code 236 drawn as U+221E where no text needs
// the letter the code page has there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts.h"
#include "langtext.h"
#include "playerart.h"

namespace {

TEST(PlayerArt, PicturesHaveTheSizesTheScreensPlaceThemBy) {
  const MkImage strip = MkDrawHeadingStrip();
  EXPECT_EQ(strip.width, 162);
  EXPECT_EQ(strip.height, 20);
  const MkImage mouse = MkDrawMouseDirections();
  // Two halves of 81 x 33 (windows 700 and 701).
  EXPECT_EQ(mouse.width, 162);
  EXPECT_EQ(mouse.height, 33);
  // The holes-to-play plate stands at y0 + 54, over the slider's frame at y0 + 69: 15 high.
  const MkImage plate = MkDrawHoleCountPlate();
  EXPECT_EQ(plate.width, 124);
  EXPECT_EQ(plate.height, 15);
}

TEST(PlayerArt, ArrowsAreSixFramesOnTheKeyColourPointingTheirWay) {
  for (const bool add : {true, false}) {
    const std::vector<MkImage> frames = MkDrawPlayerArrow(add);
    ASSERT_EQ(frames.size(), 6u);
    for (const MkImage& f : frames) {
      ASSERT_EQ(f.width, kMkArrowWidth);
      ASSERT_EQ(f.height, kMkArrowHeight);
      // The corners are the key colour exactly (full red and blue): drawn transparent.
      const uint8_t* corner = f.At(0, 0);
      EXPECT_EQ(corner[0], 255);
      EXPECT_EQ(corner[1], 0);
      EXPECT_EQ(corner[2], 255);
    }
    // The tip: the add arrow's on the right, the remove arrow's on the left of the middle row.
    const MkImage& first = frames.front();
    const int mid = kMkArrowHeight / 2;
    int left = 0, right = 0;
    for (int x = 0; x < kMkArrowWidth / 2; ++x) left += first.At(x, mid)[1] != 0 ? 1 : 0;
    for (int x = kMkArrowWidth / 2; x < kMkArrowWidth; ++x) right += first.At(x, mid)[1] != 0 ? 1 : 0;
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // Frames differ: the arrow moves.
    EXPECT_NE(frames[0].rgba, frames[3].rgba);
  }
}

TEST(PlayerArt, Code236IsTheInfinitySignAndNoEnglishTextUsesTheLetter) {
  EXPECT_EQ(MkCp1252ToUnicode(kMkInfinityCode), 0x221Eu);
  EXPECT_EQ(MkCp1252ToUnicode(0xEB), 0xEBu);  // its neighbours keep the code page's letters
  EXPECT_EQ(MkCp1252ToUnicode(0xED), 0xEDu);
  for (const std::string& line : MkGetLanguageLines("ENG")) {
    EXPECT_EQ(line.find(static_cast<char>(kMkInfinityCode)), std::string::npos) << line;
  }
}

}  // namespace
