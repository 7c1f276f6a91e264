/*
 * Checks PhoEncodeLengthPrefix and PhoDecodeLengthPrefix against fixed byte patterns and against
 * each other. The top two bits of the first byte give the total length, one to four bytes; the
 * value sits in the low six bits of the one-byte form, or low byte first in the bytes that follow.
 * Both calls return 0 on success and kErrDecrusher when the buffer is too short.
 */
#include "course/lencodec.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/errors.h"

namespace {

TEST(LengthPrefix, WritesTheShortestForm) {
  struct Case {
    u32 value;
    std::vector<u8> bytes;
  };
  const Case cases[] = {
      {0, {0x00}},
      {63, {0x3F}},
      {64, {0x40, 0x40}},
      {255, {0x40, 0xFF}},
      {256, {0x80, 0x00, 0x01}},
      {65535, {0x80, 0xFF, 0xFF}},
      {65536, {0xC0, 0x00, 0x00, 0x01}},
      {16777215, {0xC0, 0xFF, 0xFF, 0xFF}},
      // Only the low 24 bits survive the longest form.
      {16777216, {0xC0, 0x00, 0x00, 0x00}},
      {0x12345678, {0xC0, 0x78, 0x56, 0x34}},
  };
  for (const Case& c : cases) {
    std::array<u8, 4> out{};
    u16 length = 0;
    ASSERT_EQ(PhoEncodeLengthPrefix(out, c.value, &length), 0) << c.value;
    EXPECT_EQ(std::vector<u8>(out.begin(), out.begin() + length), c.bytes) << c.value;
    // Starts at 1 so that the first case, whose value is 0, passes only if the decoder really
    // writes its result.
    u32 value = 1;
    u16 read = 0;
    ASSERT_EQ(PhoDecodeLengthPrefix(c.bytes, &value, &read), 0) << c.value;
    EXPECT_EQ(value, c.value & 0xFFFFFF) << c.value;
    EXPECT_EQ(read, length) << c.value;
  }
}

TEST(LengthPrefix, EveryValueUpTo24BitsComesBack) {
  // Single steps up to 70000 cross each change of length (63/64, 255/256, 65535/65536); after
  // that, steps of 4099 sample the four-byte form.
  for (u32 value = 0; value < (1u << 24); value += value < 70000 ? 1 : 4099) {
    std::array<u8, 4> out{};
    u16 length = 0;
    u32 back = 0;
    u16 read = 0;
    ASSERT_EQ(PhoEncodeLengthPrefix(out, value, &length), 0);
    ASSERT_EQ(PhoDecodeLengthPrefix(std::span<const u8>(out.data(), length), &back, &read), 0);
    ASSERT_EQ(back, value);
    ASSERT_EQ(read, length);
  }
}

TEST(LengthPrefix, DecodingReadsTheTopBitsForTheLength) {
  // 0x7F says two bytes: the value is the byte after it, not the 0x3F in its low bits.
  const std::vector<u8> bytes = {0x7F, 0x21, 0xEE};
  u32 value = 0;
  u16 length = 0;
  ASSERT_EQ(PhoDecodeLengthPrefix(bytes, &value, &length), 0);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(value, 0x21u);
  // The low six bits of a longer form are not read.
  const std::vector<u8> three = {0xBF, 0x34, 0x12};
  ASSERT_EQ(PhoDecodeLengthPrefix(three, &value, &length), 0);
  EXPECT_EQ(value, 0x1234u);
}

TEST(LengthPrefix, ShortBuffersAreRefused) {
  // Starting from 9 makes the zeros below show that a refused decode clears both outputs.
  u32 value = 9;
  u16 length = 9;
  struct Case {
    std::vector<u8> bytes;
  };
  const Case cases[] = {{{}}, {{0x40}}, {{0x80, 0x01}}, {{0xC0, 0x01, 0x02}}};
  for (const Case& c : cases) {
    EXPECT_EQ(PhoDecodeLengthPrefix(c.bytes, &value, &length), kErrDecrusher);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(length, 0);
  }
  // 65536 needs four bytes, so it is refused before the first byte is touched; 255 fits the two
  // bytes exactly.
  std::array<u8, 2> small{0xAA, 0xAA};
  EXPECT_EQ(PhoEncodeLengthPrefix(small, 65536, &length), kErrDecrusher);
  EXPECT_EQ(small[0], 0xAA);
  EXPECT_EQ(PhoEncodeLengthPrefix(small, 255, &length), 0);
  EXPECT_EQ(length, 2);
}

}  // namespace
