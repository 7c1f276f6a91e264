// The length prefix of the photo database: an unsigned number in 1 to 4 bytes.
//
// The top two bits of the first byte give the number of bytes less one. Only the 1-byte form
// keeps value bits in the first byte; the others write its low six bits as 0 and never read
// them, and carry the value low byte first:
//   0 to 63            1 byte   the value
//   64 to 255          2 bytes  0x40, the value
//   256 to 65,535      3 bytes  0x80, the value (2 bytes)
//   65,536 and above   4 bytes  0xC0, the value's low 24 bits (3 bytes; higher bits are lost)
// Nothing in the game calls these yet; they complete the photo database's set of routines.
#pragma once

#include <span>

#include "core/types.h"

inline constexpr u16 kPhoLengthPrefixMaxBytes = 4;

// Writes the shortest form of `value` into `out` and its length (1 to 4) into `*length`. 0, or
// 82 (and nothing written) when `out` is too short for that form.
ErrorCode PhoEncodeLengthPrefix(std::span<u8> out, u32 value, u16* length);

// Reads a prefix from the start of `bytes`: the value and the prefix's length. 0, or 82 (with
// value and length 0) when `bytes` is empty or shorter than the length its first byte gives.
ErrorCode PhoDecodeLengthPrefix(std::span<const u8> bytes, u32* value, u16* length);
