/*
 * Encodes small RGB buffers with MkEncodeJpeg and checks the result by walking its marker
 * segments, then checks that bad arguments are refused.
 */
#include "jpegwrite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The marker segment with `code`, or -1; the walk stops at the start of scan.
int FindMarker(const std::vector<uint8_t>& jpeg, uint8_t code) {
  // The two-byte start-of-image marker carries no length, so the walk begins after it.
  size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    if (jpeg[at + 1] == code) return static_cast<int>(at);
    if (jpeg[at + 1] == 0xDA) break;
    // The big-endian length counts its own two bytes but not the marker's: a length of 17 moves 19
    // on.
    at += 2 + ((jpeg[at + 2] << 8) | jpeg[at + 3]);
  }
  return -1;
}

TEST(JpegWriter, WritesABaselinePictureOfTheGivenSize) {
  // Neither side is a multiple of 8, so the edge blocks are only partly filled.
  std::vector<uint8_t> rgb(37 * 21 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(MkEncodeJpeg(rgb.data(), 37, 21, 90, &jpeg));
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
  const int frame = FindMarker(jpeg, 0xC0);
  ASSERT_GE(frame, 0) << "baseline frame header";
  EXPECT_EQ(FindMarker(jpeg, 0xC2), -1);
  EXPECT_EQ((jpeg[frame + 5] << 8) | jpeg[frame + 6], 21);  // height
  EXPECT_EQ((jpeg[frame + 7] << 8) | jpeg[frame + 8], 37);  // width
  EXPECT_EQ(jpeg[frame + 9], 3);                            // components
  // Lower quality, fewer bytes.
  std::vector<uint8_t> rough;
  ASSERT_TRUE(MkEncodeJpeg(rgb.data(), 37, 21, 10, &rough));
  EXPECT_LT(rough.size(), jpeg.size());
}

TEST(JpegWriter, RefusesWhatItCannotWrite) {
  const std::vector<uint8_t> rgb(12, 0);
  // Filled beforehand, so the empty check proves that a refusal clears old output.
  std::vector<uint8_t> jpeg = {1, 2, 3};
  EXPECT_FALSE(MkEncodeJpeg(rgb.data(), 0, 2, 90, &jpeg));
  EXPECT_TRUE(jpeg.empty());
  // Twelve bytes are a whole 2 by 2 picture, leaving quality the only bad argument.
  EXPECT_FALSE(MkEncodeJpeg(rgb.data(), 2, 2, 0, &jpeg));
  EXPECT_FALSE(MkEncodeJpeg(rgb.data(), 2, 2, 101, &jpeg));
  EXPECT_FALSE(MkEncodeJpeg(nullptr, 2, 2, 90, &jpeg));
  // 70000 exceeds 65535, the most a 16-bit frame width holds.
  EXPECT_FALSE(MkEncodeJpeg(rgb.data(), 70000, 1, 90, &jpeg));
}

}  // namespace
