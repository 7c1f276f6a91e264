// The little-endian reader and writer: byte order, and what a read or write past the end does.
#include "core/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Expected values by hand: low byte first; 1.0f is 0x3F800000 and -2.0 is 0xC000000000000000
// in IEEE 754.
TEST(Bytes, NumbersAreReadAndWrittenLowByteFirst) {
  const std::array<u8, 8> word = {0x34, 0x12, 0xFE, 0xFF, 0x00, 0x00, 0x80, 0x3F};
  EXPECT_EQ(ReadLeU16(word.data()), 0x1234);
  EXPECT_EQ(ReadLeI16(word.data() + 2), -2);
  EXPECT_EQ(ReadLeU32(word.data()), 0xFFFE1234u);
  EXPECT_EQ(ReadLeI32(word.data()), -0x1EDCC);
  EXPECT_EQ(ReadLeF32(word.data() + 4), 1.0f);
  const std::array<u8, 8> minusTwo = {0, 0, 0, 0, 0, 0, 0x00, 0xC0};
  EXPECT_EQ(ReadLeF64(minusTwo.data()), -2.0);

  std::array<u8, 8> out{};
  WriteLeU32(out.data(), 0xA1B2C3D4u);
  EXPECT_EQ(out, (std::array<u8, 8>{0xD4, 0xC3, 0xB2, 0xA1, 0, 0, 0, 0}));
  WriteLeF64(out.data(), -2.0);
  EXPECT_EQ(out, minusTwo);
  WriteLeI16(out.data(), -2);
  EXPECT_EQ(out[0], 0xFE);
  EXPECT_EQ(out[1], 0xFF);
}

TEST(Bytes, TheReaderWalksTheSpanAndStopsAtItsEnd) {
  const std::vector<u8> bytes = {1, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 9};
  ByteReader reader(bytes);
  EXPECT_EQ(reader.U8(), 1);
  EXPECT_EQ(reader.U16(), 0x1234);
  EXPECT_EQ(reader.U32(), 0x12345678u);
  EXPECT_TRUE(reader.Ok());
  EXPECT_EQ(reader.Remaining(), 1u);
  // Two bytes asked, one left: nothing is read, the answer is 0 and the reader stays failed,
  // even for a read that would have fitted before.
  EXPECT_EQ(reader.U16(), 0);
  EXPECT_FALSE(reader.Ok());
  EXPECT_EQ(reader.U8(), 0);
  EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(Bytes, EveryReadPastTheEndOfAShortSpanGivesZero) {
  struct Case {
    size_t length;
    int read;  // 0 U16, 1 U32, 2 U64, 3 F64, 4 Bytes(4), 5 Skip(5), 6 Seek(9)
  };
  const std::vector<u8> full(8, 0xAB);
  for (const Case c : {Case{1, 0}, Case{3, 1}, Case{7, 2}, Case{7, 3}, Case{3, 4}, Case{4, 5},
                       Case{8, 6}, Case{0, 0}}) {
    ByteReader reader(std::span<const u8>(full.data(), c.length));
    std::array<u8, 4> copy = {1, 2, 3, 4};
    switch (c.read) {
      case 0: EXPECT_EQ(reader.U16(), 0); break;
      case 1: EXPECT_EQ(reader.U32(), 0u); break;
      case 2: EXPECT_EQ(reader.U64(), 0u); break;
      case 3: EXPECT_EQ(reader.F64(), 0.0); break;
      case 4:
        reader.Bytes(copy);
        EXPECT_EQ(copy, (std::array<u8, 4>{0, 0, 0, 0}));
        break;
      case 5: reader.Skip(5); break;
      case 6: reader.Seek(9); break;
    }
    EXPECT_FALSE(reader.Ok()) << "length " << c.length << ", read " << c.read;
  }
  // A start beyond the span fails at once.
  EXPECT_FALSE(ByteReader(full, 9).Ok());
  EXPECT_TRUE(ByteReader(full, 8).Ok());
}

TEST(Bytes, TheWriterDropsWhatDoesNotFitWhole) {
  std::array<u8, 7> buffer{};
  buffer.fill(0xEE);
  ByteWriter writer(buffer);
  writer.U16(0x0201);
  writer.I32(-1);
  EXPECT_TRUE(writer.Ok());
  writer.U16(0x0403);  // one byte left: nothing of it is written
  EXPECT_FALSE(writer.Ok());
  writer.U8(7);
  EXPECT_EQ(buffer, (std::array<u8, 7>{0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xEE}));

  std::array<u8, 4> small{};
  ByteWriter seeker(small);
  seeker.Seek(2);
  seeker.U16(0xBEEF);
  EXPECT_TRUE(seeker.Ok());
  EXPECT_EQ(small, (std::array<u8, 4>{0, 0, 0xEF, 0xBE}));
  seeker.Seek(5);
  EXPECT_FALSE(seeker.Ok());
}

}  // namespace
