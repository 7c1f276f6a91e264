// A developer test screen of the sixteen bitmap fonts.
//
// A full-screen window (id 9100) painted in palette colour 1 shows, top down, one line in each
// font: line n is WinGetFontScreenLine(n) in font n, text colour 32 shading into colour 1, drawn
// with its top-left corner at (kFontScreenLeft, kFontScreenTop + n * kFontScreenStep). The
// whole-program tests measure the same texts in the same fonts and look for their ink in a
// screenshot, so the layout is declared here for both sides.
#pragma once

#include <string>

#include "core/types.h"

inline constexpr WindowID kFontScreenId = 9100;
inline constexpr i16 kFontScreenLeft = 12;
inline constexpr i16 kFontScreenTop = 6;
// Every demo font's line fits in this many rows less one, so the lines never touch.
inline constexpr i16 kFontScreenStep = 29;
inline constexpr u8 kFontScreenBackground = 1;
inline constexpr u8 kFontScreenInk = 32;

// The text of line n: which font it is and a sample.
std::string WinGetFontScreenLine(u16 fontId);

// Registers the screen's class and opens it under the root, painted; 0 or the creation's error.
ErrorCode WinOpenFontScreen();

