// Bitmap fonts and text drawing.
//
// All text on screen comes from anti-aliased bitmap fonts in the game's ADF files: sixteen are
// loaded at start-up from the main data folder, and a current font and text colour are chosen
// before measuring or drawing. A glyph is rows of shade bytes, 0 (no ink) to 15 (full ink);
// drawing turns shades into pixels through one of four colour slots, each holding sixteen
// precomputed pixels that run from the second colour (shade 1 nearly, the background a text is
// drawn on) to the text colour (shade 15). Slots are shared by colour pair, the least recently
// used one being rebuilt for a new pair.
//
// Texts are bytes of the game's code page (Windows-1252), codes 32 to 255; a newline (10) starts
// a new line, control code 2 and the two bytes after it switch the text and second colour, and
// control code 3 and the decimal digits after it move the pen to that many pixels from the
// line's start. A line may not grow wider than the 640-pixel screen (error 38).
//
// An ADF file, little-endian: bytes 0-5 a header nothing reads, 6 the glyph count (u16), 8 the
// offset of the glyph table (u32), 12-13 nothing; the glyph bitmaps from byte 14 up to the
// table; the table of 9-byte entries: bitmap offset within the bitmaps (u32), space before,
// first row below the line's top, width, height, character code (u8 each). A file whose sizes
// or offsets do not hold together is refused with 37, "Unable to load the font file".
#pragma once

#include "core/types.h"

inline constexpr u16 kScrFontCount = 16;

// The sixteen fonts: one list of slot, name and file, expanded below into the ids every module
// uses and in font.cpp into the table of file names. A module names the font it draws in by its
// id here (or by a name of its own for the font's role, defined as one of these), never by its
// number.
#define TEEMARK_FONT_LIST(X)            \
  X(0, kFontSmall, "SMALLFNT.ADF")      \
  X(1, kFontArial14, "ARIAL14.ADF")     \
  X(2, kFontArial16, "ARIAL16.ADF")     \
  X(3, kFontArialItalic, "ARIALITA.ADF") \
  X(4, kFontLucida14, "LUCIDA14.ADF")   \
  X(5, kFontFutBcn, "FUT_BCN.ADF")      \
  X(6, kFontFutBcn10, "FUTBCN10.ADF")   \
  X(7, kFontFutBcn11, "FUTBCN11.ADF")   \
  X(8, kFontFutBcn12, "FUTBCN12.ADF")   \
  X(9, kFontFutBcn14, "FUTBCN14.ADF")   \
  X(10, kFontFutXb14, "FUTXB14.ADF")    \
  X(11, kFontFutXb14Italic, "FUTXB14I.ADF") \
  X(12, kFontFutL10, "FUTL10.ADF")      \
  X(13, kFontFutBc10A, "FUTBC10A.ADF")  \
  X(14, kFontFutBc10, "FUTBC10.ADF")    \
  X(15, kFontFut05, "FUT05.ADF")

enum : u16 {
#define TEEMARK_FONT_ID(slot, name, file) name = slot,
  TEEMARK_FONT_LIST(TEEMARK_FONT_ID)
#undef TEEMARK_FONT_ID
};

// ---- loading ---------------------------------------------------------------------------------

// The file names of fonts 0 to 15, in the main data folder.
const char* ScrGetFontFileName(u16 fontId);
// Loads the sixteen fonts from data path 0 and makes font 0 current; the first error is
// returned at once (start-up treats it as fatal).
ErrorCode ScrLoadFonts();
// Reads one ADF file (a full name) into the slot, replacing what it held. 37 when the file is
// missing or bad, 6/11/16 when memory runs out, 37 for an id beyond 15.
ErrorCode ScrLoadFont(u16 fontId, const char* fileName);
void ScrFreeFont(u16 fontId);
// Frees all sixteen.
void ScrFreeFonts();
// Makes the font current when it is loaded; otherwise nothing changes.
void ScrSetFont(u16 fontId);
u16 ScrGetFont();

// ---- colours and case ------------------------------------------------------------------------

// Palette indices; 0 means 9 for both.
void ScrSetTextColour(u8 colour);
void ScrSetTextSecondColour(u8 colour);
// When set, the next measurement looks glyphs up in capitals; measuring clears it.
void ScrSetUpperCase(u16 on);
u16 ScrGetUpperCase();

// ---- measuring and drawing -------------------------------------------------------------------

// Width of the widest line and height of the lines (each finished line + 2, plus the last).
// An empty text measures 0 x 8. 38 when a line passes 640 pixels; measuring then stops.
ErrorCode ScrGetTextExtent(const char* text, u16* width, u16* height);
// The index of the last character the last measurement took in (the text length when all fit).
u16 ScrGetLastFittingCharacter();
// Draws the text up to its first newline at (x, y), masked, as one rectangle; the line's
// height goes to *height (may be null). 38 for a line wider than the screen, drawing nothing.
ErrorCode ScrDrawTextLine(const char* text, i16 x, i16 y, u16* height);
// Draws each line below the previous one (line height + 2 apart).
ErrorCode ScrDrawTextLines(const char* text, i16 x, i16 y);

// Breaks the text in place into lines of at most `columns` characters where blanks allow: a
// newline within reach ends the line; else the last blank within the limit (not the line's
// first character) becomes a newline; else the first blank beyond it; with no blank left the
// rest stays as it is.
void ScrWrapText(char* text, u16 columns);

// ---- for tests and the developer screens -------------------------------------------------------

// The pixel a shade of the current text colour gives in the current format (shade 0: the key).
u16 ScrGetTextShadePixel(u8 shade);
// The slot (0 to 3) that the current text colour pair holds.
u16 ScrGetTextColourSlot();
