// The sixteen ADF bitmap fonts of the demo data set.
//
// Each font is rendered at build time from DejaVu (fonts-dejavu-core) through FreeType, with a
// glyph for every printable character of Windows-1252, the game's code page: 32 to 126 and
// 0xA0 to 0xFF, and the letters and signs that code page puts in 0x80 to 0x9F. Obliques,
// condensed and extra-bold faces are made from the plain and bold faces by shearing, narrowing
// and thickening the outlines, since the core package carries neither.
//
// The ADF layout (little-endian): bytes 0-5 "ADF", 0x1A and the pixel size (u16), 6 the glyph
// count (u16), 8 the glyph table's offset (u32), 12 the line height (u16); the glyph bitmaps
// from byte 14; then 9-byte entries in code order: bitmap offset (u32, within the bitmaps),
// space before, first row below the line's top, width, height, code. A bitmap is height rows
// of width shade bytes, 0 (no ink) to 15. The game reads only the count, the offset, the
// bitmaps and the table. A glyph carries its whole advance: space before + width, the width
// padded with empty columns on the right up to the next glyph's start.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

struct MkAdfGlyph {
  u8 code = 0;
  u8 before = 0;
  u8 top = 0;
  u8 width = 0;
  u8 height = 0;
  std::vector<u8> shades;  // width x height, rows top first
};

// The bytes of an ADF file holding the glyphs in the order given.
std::string MkEncodeAdf(const std::vector<MkAdfGlyph>& glyphs, u16 pixelSize, u16 lineHeight);

// The Unicode character of a Windows-1252 byte; 0 for the control codes and the five bytes the
// code page leaves undefined. Byte 236 is the game's infinity sign (U+221E), which the play
// options show for unlimited Mulligans; no text of the game uses the code page's letter there.
inline constexpr u8 kMkInfinityCode = 236;
u32 MkCp1252ToUnicode(u8 code);

// Renders font 0 to 15 (the game's font ids) into ADF bytes; false when the DejaVu face cannot
// be read or a character of the code page has no glyph.
bool MkRenderFont(u16 fontId, std::string* adf);

// Writes SMALLFNT.ADF ... FUT05.ADF into `dataFolder` (data path 0 of the demo tree, which must
// exist). False, with the reason on stderr, when a font cannot be rendered or written.
bool MkWriteFonts(const std::string& dataFolder);
