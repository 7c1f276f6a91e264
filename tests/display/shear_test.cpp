// Shear tables: columns stretched in place, worked by hand from the table-building rule for a
// small picture (so that every pixel's source is known), and tables for other sizes refused.
#include "display/shear.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "platform/system.h"

namespace {

constexpr u16 kBelow = 0xEEEE;  // the rows under the picture, before the stretch

class ShearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    os::MarkMainThread();
    if (!MemIsInitialised()) {
      ASSERT_EQ(MemInit(0x880000, 17301504), kErrNone);
    }
  }
  void TearDown() override { ShearFreeTables(); }
};

// Pixel (x, y) of the picture is 16 y + x; the rows below it hold kBelow.
std::vector<u16> Picture(int width, int height, int extra) {
  std::vector<u16> pixels(width * (height + extra), kBelow);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[y * width + x] = static_cast<u16>(16 * y + x);
  return pixels;
}

TEST_F(ShearTest, ExtraZeroChangesNothing) {
  for (i16 direction : {0, 1}) {
    ASSERT_EQ(ShearBuildTables(5, 4, 0), kErrNone);
    std::vector<u16> pixels = Picture(5, 4, 0);
    ASSERT_EQ(ShearApplyTables(pixels.data(), 5, 4, 0, direction), kErrNone);
    EXPECT_EQ(pixels, Picture(5, 4, 0));
  }
}

TEST_F(ShearTest, ColumnsGrowFromTheLeftAndDirectionZeroMirrors) {
  // Width 2, height 2, extra 2: column 0 gains 0 x 2 / 2 = 0 rows, column 1 gains 1. Column 1
  // (h = 3), from the bottom: y 2: s = 1 x 2 / 3 = 0, not the previous 1: step; y 1: s = 0,
  // repeat; y 0: s = -2 / 3 = 0, repeat. So it reads rows 1, 0, 0 into rows 2, 1, 0.
  ASSERT_EQ(ShearBuildTables(2, 2, 2), kErrNone);
  std::vector<u16> pixels = Picture(2, 2, 2);
  ASSERT_EQ(ShearApplyTables(pixels.data(), 2, 2, 2, 1), kErrNone);
  const std::vector<u16> grown = {0, 1, 16, 1, kBelow, 17, kBelow, kBelow};
  EXPECT_EQ(pixels, grown);
  // Mirrored: column 0 takes column 1's table (3 rows), the rightmost keeps the picture's height.
  pixels = Picture(2, 2, 2);
  ASSERT_EQ(ShearApplyTables(pixels.data(), 2, 2, 2, 0), kErrNone);
  const std::vector<u16> mirrored = {0, 1, 0, 17, 16, kBelow, kBelow, kBelow};
  EXPECT_EQ(pixels, mirrored);
}

TEST_F(ShearTest, TheLastColumnGrowsByItsShareAndColumnZeroNever) {
  // Width 8, height 10, extra 20: the last column grows by 7 x 20 / 8 = 17 rows; the stretched
  // column still starts with the top row and ends with the bottom row, in order.
  constexpr int kW = 8, kH = 10, kExtra = 20;
  ASSERT_EQ(ShearBuildTables(kW, kH, kExtra), kErrNone);
  for (i16 direction : {0, 1}) {
    std::vector<u16> pixels = Picture(kW, kH, kExtra);
    ASSERT_EQ(ShearApplyTables(pixels.data(), kW, kH, kExtra, direction), kErrNone);
    const int grower = direction ? kW - 1 : 0;
    const int keeper = direction ? 0 : kW - 1;
    for (int y = 0; y < kH; ++y) EXPECT_EQ(pixels[y * kW + keeper], 16 * y + keeper);
    EXPECT_EQ(pixels[kH * kW + keeper], kBelow);
    const int h = kH + 17;
    EXPECT_EQ(pixels[grower], grower);
    EXPECT_EQ(pixels[(h - 1) * kW + grower], 16 * (kH - 1) + grower);
    EXPECT_EQ(pixels[h * kW + grower], kBelow);
    for (int y = 1; y < h; ++y) {
      const int above = pixels[(y - 1) * kW + grower] / 16;
      const int here = pixels[y * kW + grower] / 16;
      EXPECT_TRUE(here == above || here == above + 1) << y;
    }
  }
}

TEST_F(ShearTest, TablesForOtherSizesAreRefused) {
  EXPECT_EQ(ShearBuildTables(4, 4, -1), kErrBadSpriteFrame);
  EXPECT_EQ(ShearBuildTables(0, 4, 1), kErrBadSpriteFrame);
  ASSERT_EQ(ShearBuildTables(4, 4, 4), kErrNone);
  std::vector<u16> pixels = Picture(8, 8, 8);
  const std::vector<u16> before = pixels;
  EXPECT_EQ(ShearApplyTables(pixels.data(), 8, 4, 4, 1), kErrBadSpriteFrame);
  EXPECT_EQ(ShearApplyTables(pixels.data(), 4, 8, 4, 1), kErrBadSpriteFrame);
  EXPECT_EQ(ShearApplyTables(pixels.data(), 4, 4, 8, 1), kErrBadSpriteFrame);
  EXPECT_EQ(ShearApplyTables(pixels.data(), 4, 4, -4, 1), kErrBadSpriteFrame);
  EXPECT_EQ(pixels, before);
  ShearFreeTables();
  EXPECT_EXIT(ShearApplyTables(pixels.data(), 4, 4, 4, 1),
              ::testing::ExitedWithCode(kErrInvalidMemoryHandle), "");
}

}  // namespace
