#include "core/utility.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "platform/statereset.h"

namespace {

u32 g_randomState = 0;
// The generator starts from its first seed again, so that a test's draws do not depend on the
// tests before it.
const StateReset kUtilityReset(kStateLayerCore, [] { g_randomState = 0; });

u32 ReadWord(const u8* bytes) {
  return static_cast<u32>(bytes[0]) | static_cast<u32>(bytes[1]) << 8 |
         static_cast<u32>(bytes[2]) << 16 | static_cast<u32>(bytes[3]) << 24;
}

void WriteWord(u8* bytes, u32 value) {
  bytes[0] = static_cast<u8>(value);
  bytes[1] = static_cast<u8>(value >> 8);
  bytes[2] = static_cast<u8>(value >> 16);
  bytes[3] = static_cast<u8>(value >> 24);
}

void SkipRandom(u32 count) {
  for (u32 i = 0; i < count; ++i) UtlRandom();
}

// A new block for the replacement of `handle`, with the same owner. Allocation failures are
// fatal; should the fatal path return (during shutdown), the caller gets null and gives up.
u8* AllocateLike(MemHandle handle, u32 size, MemHandle* replacement) {
  u8 owner = 0;
  MemGetMemoryID(handle, &owner);
  void* pointer = nullptr;
  *replacement = 0;
  const ErrorCode error = MemAllocateMemory(size, replacement, &pointer, static_cast<MemoryId>(owner), 0);
  if (error != kErrNone) {
    ErrFatalError(error);
    return nullptr;
  }
  return static_cast<u8*>(pointer);
}

}  // namespace

void UtlSeedRandom(u32 seed) { g_randomState = seed; }

u32 UtlRandom() {
  g_randomState = g_randomState * 1664525u + 1013904223u;
  return g_randomState;
}

i32 UtlRandomRange(i16 n) {
  const u32 state = UtlRandom();
  // n x state / 2^32 is exact in a double (|n| < 2^15, state < 2^32), so the truncation is
  // the only rounding.
  return static_cast<i32>(static_cast<f64>(n) * static_cast<f64>(state) / 4294967296.0);
}

i32 UtlFixedMul(i32 a, i32 b) {
  return static_cast<i32>((static_cast<i64>(a) * static_cast<i64>(b)) >> 16);
}

i32 UtlApproxLength(i32 a, i32 b) {
  // In unsigned arithmetic: |INT32_MIN| has no i32, and the sum may wrap as the i32 sum did.
  const u32 x = a < 0 ? 0u - static_cast<u32>(a) : static_cast<u32>(a);
  const u32 y = b < 0 ? 0u - static_cast<u32>(b) : static_cast<u32>(b);
  return static_cast<i32>(x > y ? x + (y >> 1) : y + (x >> 1));
}

void UtlFixedMatrixMul(i32 result[4][4], const i32 a[4][4], const i32 b[4][4]) {
  i32 product[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      u32 sum = 0;  // wraps at 32 bits, as the i32 sum of the shifted products does
      for (int k = 0; k < 4; ++k) sum += static_cast<u32>(UtlFixedMul(a[i][k], b[k][j]));
      product[i][j] = static_cast<i32>(sum);
    }
  }
  std::memcpy(result, product, sizeof product);
}

i32 UtlFloatToFixed(const f32* value) {
  const f64 v = static_cast<f64>(*value);
  if (std::isnan(v)) return 0;
  const f64 scaled = v * 65536.0 + (v > 0.0 ? 0.5 : -0.5);
  if (scaled >= 2147483647.0) return INT32_MAX;
  if (scaled <= -2147483648.0) return INT32_MIN;
  return static_cast<i32>(scaled);
}

u32 UtlSwapBytes32(const u32* value) {
  const u32 v = *value;
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

f32 UtlReadSwappedFloat(const u8* bytes) {
  const u32 bits = static_cast<u32>(bytes[0]) << 24 | static_cast<u32>(bytes[1]) << 16 |
                   static_cast<u32>(bytes[2]) << 8 | static_cast<u32>(bytes[3]);
  return std::bit_cast<f32>(bits);
}

f32 UtlSwapToFloat(const u32* value) { return std::bit_cast<f32>(UtlSwapBytes32(value)); }

i32 UtlSwappedFloatToFixed(const u8* bytes) {
  const f32 value = UtlReadSwappedFloat(bytes);
  return UtlFloatToFixed(&value);
}

u32 UtlFloatToSwappedFixed(const f32* value) {
  const u32 fixed = static_cast<u32>(UtlFloatToFixed(value));
  return UtlSwapBytes32(&fixed);
}

f64 UtlDistance3D(const i32 a[3], const i32 b[3]) {
  f64 sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    const f64 d = static_cast<f64>(a[i]) - static_cast<f64>(b[i]);
    sum += d * d;
  }
  return std::sqrt(sum);
}

u16 UtlSetUnitScale(f64* scale) {
  *scale = 1.0;
  return 1;
}

void UtlEncipherFile(MemHandle* handle, u32* length) {
  const u32 plainLength = *length;
  // A length past the block would read beyond it (and near 4 GB wrap the new size).
  if (plainLength > MemGetSizeofMemoryBlock(*handle) ||
      plainLength > 0xFFFFFFFFu - kUtlCipherOverhead) {
    ErrFatalMessage("UtlEncipherFile: length %u is past the end of block %u", plainLength,
                    static_cast<unsigned>(*handle));
    return;
  }
  UtlRandom();  // the first value is never used
  MemHandle replacement = 0;
  u8* cipher = AllocateLike(*handle, plainLength + kUtlCipherOverhead, &replacement);
  if (cipher == nullptr) return;
  void* source = nullptr;
  MemGetPointerFromID(*handle, &source);
  const u8* plain = static_cast<const u8*>(source);

  const u32 seed = UtlRandom();
  WriteWord(cipher, kUtlCipherMagic);
  WriteWord(cipher + 4, seed);
  const u32 words = plainLength / 4;
  u32 last = seed;
  for (u32 i = 0; i < words; ++i) {
    const u32 w = UtlRandom() ^ ReadWord(plain + 4 * i);
    WriteWord(cipher + 8 + 4 * i, w);
    UtlSeedRandom(w);
    last = w;
  }
  SkipRandom(last & 7);
  WriteWord(cipher + 8 + 4 * words, UtlRandom());
  std::memcpy(cipher + 12 + 4 * words, plain + 4 * words, plainLength % 4);

  MemFreeMemory(handle);
  *handle = replacement;
  *length = plainLength + kUtlCipherOverhead;
}

ErrorCode UtlDecipherFile(MemHandle* handle, u32* length) {
  const u32 cipherLength = *length;
  // The length comes from the caller, the block from the memory manager: a length the block
  // does not hold would read past its end.
  if (*handle == 0 || cipherLength < kUtlCipherOverhead + 1 ||
      cipherLength > MemGetSizeofMemoryBlock(*handle)) {
    return kErrNotEnciphered;
  }
  void* source = nullptr;
  MemGetPointerFromID(*handle, &source);
  if (ReadWord(static_cast<const u8*>(source)) != kUtlCipherMagic) return kErrNotEnciphered;

  const u32 plainLength = cipherLength - kUtlCipherOverhead;
  MemHandle replacement = 0;
  u8* plain = AllocateLike(*handle, plainLength, &replacement);
  if (plain == nullptr) return kErrHeapBlockFailed;
  MemGetPointerFromID(*handle, &source);
  const u8* cipher = static_cast<const u8*>(source);

  const u32 seed = ReadWord(cipher + 4);
  UtlSeedRandom(seed);
  const u32 words = plainLength / 4;
  u32 last = seed;
  for (u32 i = 0; i < words; ++i) {
    const u32 w = ReadWord(cipher + 8 + 4 * i);
    WriteWord(plain + 4 * i, UtlRandom() ^ w);
    UtlSeedRandom(w);
    last = w;
  }
  SkipRandom(last & 7);
  if (UtlRandom() != ReadWord(cipher + 8 + 4 * words)) {
    MemFreeMemory(&replacement);
    return kErrChecksum;
  }
  std::memcpy(plain + 4 * words, cipher + 12 + 4 * words, plainLength % 4);

  MemFreeMemory(handle);
  *handle = replacement;
  *length = plainLength;
  return kErrNone;
}

void UtlLoadDecipheredText(const char* name, bool mustCipher, std::string* text) {
  text->clear();
  MemHandle handle = 0;
  if (FilLoadFile(name, &handle, kFilFatal) == 0) return;
  u32 length = FilGetLastLoadSize();
  const ErrorCode code = UtlDecipherFile(&handle, &length);
  if (code == kErrNotEnciphered && mustCipher) {
    MemFreeMemory(&handle);
    ErrFatalMessage("File (%s) isn't encrypted!\n", name);
    return;
  }
  if (code != 0 && code != kErrNotEnciphered) {
    MemFreeMemory(&handle);
    ErrFatalError(code);
    return;
  }
  void* data = nullptr;
  const ErrorCode pointer = MemGetPointerFromID(handle, &data);
  if (pointer != 0) {
    MemFreeMemory(&handle);
    ErrFatalError(pointer);
    return;
  }
  // The whole text: the last byte is not given up for a terminator.
  length = std::min(length, MemGetSizeofMemoryBlock(handle));
  text->assign(static_cast<const char*>(data), length);
  MemFreeMemory(&handle);
}
