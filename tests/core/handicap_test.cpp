// The handicap code: the examples worked through the packing, interleaving and base-34 steps.
#include "core/handicap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Code(i16 handicap, u16 a, u16 b, u32 stamp) {
  char text[16];
  std::fill(std::begin(text), std::end(text), '#');
  UtlMakeHandicapCode(text, handicap, a, b, stamp);
  EXPECT_EQ(text[10], '\0');
  return text;
}

TEST(HandicapCode, KnownCodes) {
  struct Case {
    i16 handicap;
    u16 a, b;
    u32 stamp;
    const char* code;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "2QCBBAWCFH"},
      {123, 45, 6, 120, "3YWNG3MZPE"},
      {123, 45, 6, 376, "3YWNG3MZPE"},  // only the stamp's low byte counts
      {123, 45, 6, 0, "ZXWNGXVBZ6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Code(c.handicap, c.a, c.b, c.stamp), c.code) << c.handicap;
}

TEST(HandicapCode, CountsAbove4095AreWrittenAs4095) {
  EXPECT_EQ(Code(-25, 4096, 65535, 77), Code(-25, 4095, 4095, 77));
  EXPECT_NE(Code(-25, 4094, 4095, 77), Code(-25, 4095, 4095, 77));
}

TEST(HandicapCode, EveryCharacterComesFromTheAlphabetOrItsOverflow) {
  // R's digits are always below 34; Q's fifth digit reaches 34 to 37 only when the handicap's
  // ten low bits of w are 768 or more (handicap 384 to 639): '[' to '^'.
  for (int h = -384; h < 700; h += 7) {
    const std::string code = Code(static_cast<i16>(h), static_cast<u16>(h * 3), 17, h);
    for (int i = 0; i < 10; ++i) {
      const char c = code[i];
      const bool alphabet = (c >= '2' && c <= '9') || (c >= 'A' && c <= 'Z');
      if (i == 4 && h >= 384) {
        EXPECT_TRUE(alphabet || (c >= '[' && c <= '^')) << h;
      } else {
        EXPECT_TRUE(alphabet) << h << " " << code;
      }
    }
  }
}

}  // namespace
