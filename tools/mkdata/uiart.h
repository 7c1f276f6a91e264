// The demo data's screen-layer pictures: the two palettes, the title card and the cursors.
//
// All are drawn here from code: TEEMARK.PCX carries the interface palette (text, highlight,
// frame and panel colours at the indices the screens use), SHIRT.PCX the palette of the shirt
// chooser (its first 24 entries are the colours offered), VOSTRA.TGA the 640 x 480 title card
// shown while the game loads, and the six cursors as 24-bit P24 pictures (read on 16-bit
// screens, transparent where they hold the key colour 255, 0, 255) and as 8-bit PCX pictures
// (read in the palette mode, transparent at index 0).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pictures.h"

// The interface palette and the shirt palette, 256 x (red, green, blue).
std::array<uint8_t, 768> MkUiPalette();
std::array<uint8_t, 768> MkShirtPalette();

// The title card: sky, hills, a fairway and green with the flag, and (unless `withName` is
// false) the game's name.
MkImage MkDrawTitleCard(bool withName = true);

struct MkCursorArt {
  const char* baseName;  // without the extension
  int hotX;
  int hotY;
};
// The cursors in the order of the cursor table: CURSOR1, CURSORL, CURSORR, CUREYE01, CURXHAIR,
// CURHOUR, with their hot spots.
inline constexpr std::array<MkCursorArt, 6> kMkCursors = {{
    {"CURSOR1", 5, 1},
    {"CURSORL", 1, 1},
    {"CURSORR", 30, 1},
    {"CUREYE01", 20, 12},
    {"CURXHAIR", 12, 12},
    {"CURHOUR", 5, 1},
}};
// The cursor picture, transparent pixels with alpha 0.
MkImage MkDrawCursor(const MkCursorArt& cursor);

// Draws `text` centred on `centreX` with its baseline at `baseline` in DejaVu Serif Bold: a soft
// shadow, then the letters shaded from `top` to `bottom` (red, green, blue).
void MkDrawTitleText(MkImage& image, const char* text, int pixelSize, int centreX, int baseline,
                     const std::array<uint8_t, 3>& top, const std::array<uint8_t, 3>& bottom);

// Writes TEEMARK.PCX, SHIRT.PCX, VOSTRA.TGA and the cursors (.P24 and .PCX) into
// <startFolder>/DATA/, the main data folder. False when a file cannot be written.
bool MkWriteUiPictures(const std::string& startFolder);
