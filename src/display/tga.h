// TGA pictures and the picture record that every still-picture reader fills.
//
// A PictureRecord names a picture (data folder and file name) and, once read, holds its size,
// its pixel block and, for pictures with transparency, either a mask block of one weight byte a
// pixel (extra 64) or a key colour (extra 32). The caller zeroes the record, sets the folder
// and name, puts the wanted bytes a pixel in format bits 3-5 (ScrLoadPicture does this) and
// hands it to a reader; the readers reuse and grow blocks the record already holds.
//
// TgaLoadPicture reads uncompressed and run-length true-colour TGA files of 24 or 32 bits, top
// row first or bottom row first, converting to the wanted pixel size (3 bytes blue, green, red;
// or 2 bytes in the screen's 5-6-5 or 5-5-5 packing); a 32-bit file's alpha goes to the mask.
// Every size and packet is checked against the file: a file that does not hold what its header
// announces is refused with kErrBadPicture. TgaSavePicture writes a record back as a TGA.
#pragma once

#include <array>

#include "core/errors.h"
#include "core/types.h"

// The picture readers' answer to a file that does not hold what its header announces (sizes,
// offsets, run-length packets or rows that run past the data or the picture). It is the code
// of the PCX reader's row error, and its message names no file, so callers may pass it on.
inline constexpr ErrorCode kErrBadPicture = kErrScreenWidth;

struct PictureRecord {
  u16 dataFolder = 0;
  std::array<char, 32> fileName{};  // zero-terminated
  // Bits 3-5: bytes a pixel (wanted before a read; the file's after it). Bits 0-2: the block's
  // pixel code after a read (6 two bytes, 7 three bytes), as the scaler and compositor read it.
  // Bit 7: the block is already in file order (blue first) for the writer.
  u8 format = 0;
  u16 extra = 0;  // kPicExtraMask, kPicExtraKey or 0
  u16 width = 0;
  u16 height = 0;
  MemHandle pixels = 0;
  MemHandle mask = 0;  // the mask block with kPicExtraMask; the key colour with kPicExtraKey
};

inline constexpr u16 kPicExtraMask = 64;
inline constexpr u16 kPicExtraKey = 32;
inline constexpr u8 kPicFormatFileOrder = 0x80;
inline constexpr u8 kPicCodeOneByte = 1;
inline constexpr u8 kPicCodeTwoBytes = 6;
inline constexpr u8 kPicCodeThreeBytes = 7;

// Format bits 3-5.
inline u8 PicGetFormatBytes(u8 format) { return (format >> 3) & 7; }
inline u8 PicSetFormatBytes(u8 format, u8 bytes) {
  return static_cast<u8>((format & ~0x38) | ((bytes & 7) << 3));
}
// Bytes a pixel of a record's block by its pixel code: 2 for 6, 3 for 7, else 1.
inline u16 PicBytesOfCode(u8 format) {
  const u8 code = format & 7;
  return code == kPicCodeTwoBytes ? 2 : code == kPicCodeThreeBytes ? 3 : 1;
}

// Reads a TGA picture. With a null name the file is the record's data folder path followed by
// its file name. Wanted bytes a pixel 0 means the screen's. Returns 0; 60 when the file cannot
// be opened; the memory manager's code when a block cannot be had (blocks already made stay
// with the record); kErrBadPicture for a file that does not hold what its header says, a pixel
// depth other than 24 or 32 bits, or a wanted size other than 2 or 3. An image type other than
// 2 or 10 ends the program: "Unknown TGA image type: %s".
ErrorCode TgaLoadPicture(const char* name, PictureRecord* record);

// Reads one run-length packet byte: *count := (byte & 127) + 1; returns byte & 128 (non-zero
// for a run packet) and advances the pointer by one.
i16 TgaReadPacketHeader(const u8** source, u16* count);

// Writes the record as an uncompressed TGA, top row first: a block of 3-byte pixels as 24
// bits (blue first; exchanged on the way out unless format bit 7 says the block is in file
// order already), with a mask as 32 bits carrying the mask as alpha; a block of 2-byte screen
// pixels is widened to 24 bits. The record's block is never changed. The block's pixel size is
// its pixel code (bits 0-2) when that is 6 or 7, else format bits 3-5. Returns 0, or
// kErrBadPicture when the block is smaller than the picture. A file that cannot be created ends
// the program: "Failed to open %s\n" (the record's pixel block is freed first).
ErrorCode TgaSavePicture(const char* name, PictureRecord* record);
