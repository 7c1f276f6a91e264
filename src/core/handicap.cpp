#include "core/handicap.h"

#include <algorithm>

namespace {

u32 Lcg(u32 x) { return x * 1664525u + 1013904223u; }

// Five base-34 digits of `value`, least significant first; the fifth is what is left after
// four divisions, so it can pass 33 (its characters then run on past 'Z').
void WriteDigits(char* out, u64 value) {
  for (int i = 0; i < 5; ++i) {
    const u64 digit = i < 4 ? value % 34 : value;
    value /= 34;
    out[i] = static_cast<char>(50 + digit <= 57 ? 50 + digit : 57 + digit);
  }
}

}  // namespace

void UtlMakeHandicapCode(char* text, i16 handicap, u16 countA, u16 countB, u32 timeStamp) {
  const u32 w = static_cast<u16>(handicap + 384);
  const u32 a = std::min<u32>(countA, 4095);
  const u32 b = std::min<u32>(countB, 4095);
  const u32 packed = a | b << 12 | (w & 0xFF) << 24;
  const u32 high = (w >> 8) & 3;
  const u32 random = timeStamp & 0xFF;
  const u32 check = Lcg(Lcg(packed) ^ random) & 0x1FF;

  const u8 bytes[6] = {static_cast<u8>(packed), static_cast<u8>(packed >> 8),
                       static_cast<u8>(packed >> 16), static_cast<u8>(packed >> 24),
                       static_cast<u8>(random), static_cast<u8>(check)};
  // Bit k of each byte in turn, k from `from` to `from + 3`: the first bit taken ends on top.
  auto interleave = [&](int from) {
    u32 value = 0;
    for (int k = from; k < from + 4; ++k) {
      for (u8 byte : bytes) value = (value << 1) | ((byte >> k) & 1);
    }
    return value;
  };
  const u64 m = static_cast<u64>(high) << 49 | static_cast<u64>(interleave(0)) << 25 |
                static_cast<u64>((check >> 8) & 1) << 24 | interleave(4);
  constexpr u64 kGroup = 34ull * 34 * 34 * 34 * 34;  // 45,435,424
  WriteDigits(text, m / kGroup);
  WriteDigits(text + 5, m % kGroup);
  text[10] = '\0';
}
