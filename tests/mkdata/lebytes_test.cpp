// mkdata's byte writers: low byte first, and a patch past the end grows the buffer.
#include "lebytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// By hand: 0x3F800000 is 1.0f; 0x4000000000000000 is 2.0.
TEST(MkBytes, AppendWritesLowByteFirst) {
  std::vector<uint8_t> out;
  MkAppendU16(out, 0x1234);
  MkAppendU32(out, 0xA1B2C3D4u);
  MkAppendI32(out, -2);
  MkAppendF32(out, 1.0f);
  MkAppendF64(out, 2.0);
  EXPECT_EQ(out, (std::vector<uint8_t>{0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFE, 0xFF, 0xFF,
                                       0xFF, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40}));
  std::string text;
  MkAppendU16(text, 0x4241);
  EXPECT_EQ(text, "AB");
}

TEST(MkBytes, PutPatchesInPlaceAndGrowsPastTheEnd) {
  std::vector<uint8_t> out(4, 0xEE);
  MkPutU16(out, 1, 0x0201);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xEE, 0x01, 0x02, 0xEE}));
  MkPutU32(out, 3, 0x0D0C0B0Au);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xEE, 0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D}));
  std::string text = "xy";
  MkPutU16(text, 4, 0x4443);
  EXPECT_EQ(text, std::string("xy\0\0CD", 6));
}

}  // namespace
