// Utilities shared by many modules: 16.16 arithmetic, byte order, distances, the program's
// one random generator and the data-file cipher.
//
// The generator is a single 32-bit state for the whole program (state x 1664525 + 1013904223).
// The cipher's key stream is that same generator, re-seeded from the cipher text as it goes,
// so enciphering or deciphering a file leaves the generator in a state that depends on the
// file: code that needs a reproducible sequence seeds it after loading enciphered files.
//
// An enciphered file, all words u32 little-endian:
//   0       "EnCr" (0x72436E45)
//   4       seed
//   8       W cipher words, W = plain length / 4
//   8 + 4W  check word
//   12 + 4W the last plain length % 4 bytes, stored as they are
// so it is always 12 bytes longer than the plain data. The check word depends only on the
// last cipher word (the seed when there is none); the other words and the tail bytes are not
// covered by it.
#pragma once

#include <string>

#include "core/types.h"

inline constexpr u32 kUtlCipherMagic = 0x72436E45;  // "EnCr" read as a little-endian u32
inline constexpr u32 kUtlCipherOverhead = 12;

// ---- random numbers ---------------------------------------------------------------------

void UtlSeedRandom(u32 seed);
// Advances the state and returns the new state.
u32 UtlRandom();
// Advances the state and returns n x state / 2^32 truncated: 0 to n - 1 for a positive n.
i32 UtlRandomRange(i16 n);

// ---- 16.16 fixed point ------------------------------------------------------------------

// The 64-bit product shifted right by 16.
i32 UtlFixedMul(i32 a, i32 b);
// The larger of |a| and |b| plus half the smaller.
i32 UtlApproxLength(i32 a, i32 b);
// result = a x b for 4 x 4 row-major 16.16 matrices; each product is shifted before the sum.
// `result` may be `a` or `b`.
void UtlFixedMatrixMul(i32 result[4][4], const i32 a[4][4], const i32 b[4][4]);
// value x 65536, half away from zero (0.5 added, or taken away for values <= 0, then
// truncated). Values beyond the 16.16 range give the nearest end of it; NaN gives 0.
i32 UtlFloatToFixed(const f32* value);

// ---- byte order (values stored big-endian in data files) --------------------------------

u32 UtlSwapBytes32(const u32* value);
// The f32 whose bytes are stored most significant first at `bytes`.
f32 UtlReadSwappedFloat(const u8* bytes);
f32 UtlSwapToFloat(const u32* value);
i32 UtlSwappedFloatToFixed(const u8* bytes);
u32 UtlFloatToSwappedFixed(const f32* value);

// ---- geometry ---------------------------------------------------------------------------

// Euclidean distance between two points, in the points' own units.
f64 UtlDistance3D(const i32 a[3], const i32 b[3]);
// Sets the scale field a caller hands over to 1.0; answers 1.
u16 UtlSetUnitScale(f64* scale);

// ---- data-file cipher -------------------------------------------------------------------
// Both take the handle and length of a block of the memory manager (a file loaded whole) and
// replace the block by a new one of the same MemoryId; the handle and length are updated.

// Allocation failures, and a length past the end of the block, are fatal.
void UtlEncipherFile(MemHandle* handle, u32* length);
// 0, or 28 when the length is below 13, larger than the block or the magic is missing, 29 when
// the check word does not match. On failure the block stays as it was (the generator has
// moved on all the same). Callers that accept plain files read 28 as "plain".
ErrorCode UtlDecipherFile(MemHandle* handle, u32* length);
// Loads a whole file (the CD-ROM search of the file layer included) and deciphers it into
// `text`; a plain file is taken as it stands unless `mustCipher`, when it is fatal ("File (%s)
// isn't encrypted!"). A file that cannot be loaded, and a cipher fault, are fatal.
void UtlLoadDecipheredText(const char* name, bool mustCipher, std::string* text);
