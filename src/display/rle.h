// The run-length sprite codec: the golfer's animation frames (.S16 files).
//
// A coded picture is a run of rows, each a run of codes closed by the end-of-line code 3; the
// picture ends with 7. Every code starts with a control byte k whose count is k >> 2 (63 in
// 252, 253 and 254 means one more byte follows and is added, so the longest run is 318):
//   odd k           a skip of transparent pixels (253: 63 + the next byte; 255 a plain skip of
//                   63 with no byte after it); the destination keeps what it holds there
//   even k, bit 1   a literal of 16-bit pixels, 2 bytes each, little-endian, screen packing
//   even k, no bit 1 a literal of 8-bit shades, each looked up in the colour table
// 3 and 7 are tested before the bit meanings.
//
// The colour table turns a shade index i into 5-6-5: i x channel / D per channel, clamped to
// 0..255, so that the 8-bit runs are shades of one base colour and index D is the colour itself.
//
// The plain decoders trust their input and write straight into a locked surface, one block copy
// per 16-bit run: they are for pictures already checked. Data read from a file goes through
// RleCheckPicture (or RleCheckLine) first, or through RleDecodeToSurfaceChecked, which refuse
// a code that reads past the data or draws outside the destination.
#pragma once

#include <span>

#include "core/types.h"

inline constexpr u8 kRleEndOfImage = 7;
inline constexpr u8 kRleEndOfLine = 3;
inline constexpr u8 kRleSkipExtended = 253;
inline constexpr u8 kRleLiteral16Extended = 254;
inline constexpr u8 kRleLiteral8Extended = 252;
inline constexpr u32 kRleLongestRun = 318;  // 63 + 255
inline constexpr u32 kRleHeaderSize = 48;
inline constexpr u16 kRleHeaderMark = 513;  // written at offset 2 of every header

// ---- decoding ------------------------------------------------------------------------------------

// Decodes a whole picture row after row (each row starts one pitch, in pixels, below the last)
// until the end-of-image code; returns the bytes consumed before that code.
i32 RleDecodeToSurface(u16* destination, const u8* coded, i16 pitch);
// Decodes one row up to and including its end-of-line code; *source moves past it.
void RleDecodeLine(u16* destination, const u8** source);
// Moves *source past one row without drawing.
void RleSkipLine(const u8** source);

// Walks a coded picture without drawing: 0 when every code lies inside `coded`, no row draws
// past `width` pixels and no more than `height` rows come before the end-of-image code, with
// *consumed (when not null) the bytes before that code; else kErrBadSpriteFrame.
ErrorCode RleCheckPicture(std::span<const u8> coded, u32 width, u32 height, u32* consumed);
// The same for one row (up to and including its end-of-line code); *consumed counts that code.
ErrorCode RleCheckLine(std::span<const u8> coded, u32 width, u32* consumed);
// Checks the picture against a destination of width x height pixels with the given pitch, then
// decodes it. Nothing is drawn when the check fails.
ErrorCode RleDecodeToSurfaceChecked(u16* destination, u32 width, u32 height, i16 pitch,
                                    std::span<const u8> coded, u32* consumed);

// ---- encoding ------------------------------------------------------------------------------------

// Codes one row of 16-bit pixels and its end-of-line code; the screen's key colour marks the
// transparent pixels, and a transparent stretch that reaches the end of the row is not written.
// Runs longer than 318 pixels are split into several runs of the same kind. Returns the bytes
// written: at most RleLineBound(count).
u16 RleEncodeLine(u8* destination, const u16* source, u16 count);
// The most bytes RleEncodeLine can write for a row of `count` pixels.
inline constexpr u32 RleLineBound(u32 count) { return 2 * count + 2 * (count / 63 + 1) + 1; }
// Each writes its code and returns 1.
u16 RleWriteEndOfImage(u8* destination);
u16 RleWriteEndOfLine(u8* destination);

// ---- the colour table ------------------------------------------------------------------------------

// Sets the divisor D (255 at start). The animation loader calls this, then RleSetColourTable.
void RleSetColourDivisor(u16 divisor);
// Keeps the base colour (blue, green, red) and rebuilds all 256 entries.
void RleSetColourTable(const u8* baseColour);
u16 RleGetColourEntry(u8 index);

// ---- the file header ----------------------------------------------------------------------------

// Reads the first 48 bytes of an open file; 0, or kErrReadFileNamed when the file is shorter.
ErrorCode RleReadFileHeader(int file, u8* header);
// Sets the u16 at offset 2 to 513 and writes the 48 bytes at the start of an open file; 0, or
// kErrWriteFileNamed when the write falls short.
ErrorCode RleWriteFileHeader(int file, u8* header);
