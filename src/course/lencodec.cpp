/*
 * Packs a number into one to four bytes and back; the first byte's top two bits count the bytes
 * that follow.
 */
#include "course/lencodec.h"

#include "core/errors.h"

ErrorCode PhoEncodeLengthPrefix(std::span<u8> out, u32 value, u16* length) {
  const u16 size = value < 64 ? 1 : value < 256 ? 2 : value < 65536 ? 3 : 4;
  if (out.size() < size) return kErrDecrusher;
  if (size == 1) {
    out[0] = static_cast<u8>(value);
  } else {
    // 300 becomes 0x80, then 0x2C and 0x01, low byte first.
    out[0] = static_cast<u8>((size - 1) << 6);
    for (u16 i = 1; i < size; ++i) out[i] = static_cast<u8>(value >> (8 * (i - 1)));
  }
  *length = size;
  return 0;
}

ErrorCode PhoDecodeLengthPrefix(std::span<const u8> bytes, u32* value, u16* length) {
  *value = 0;
  *length = 0;
  if (bytes.empty()) return kErrDecrusher;
  const u16 size = static_cast<u16>((bytes[0] >> 6) + 1);
  if (bytes.size() < size) return kErrDecrusher;
  // A lone byte is below 64, so it is the value; otherwise its low six bits are ignored.
  u32 result = size == 1 ? bytes[0] : 0;
  for (u16 i = 1; i < size; ++i) result |= static_cast<u32>(bytes[i]) << (8 * (i - 1));
  *value = result;
  *length = size;
  return 0;
}
