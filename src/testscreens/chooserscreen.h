// The colour chooser's test screen (test build only, TEEMARK_TEST_SCREEN=chooser).
//
// A stand-in colour swatch (window 695, a filled and framed rectangle of colour 7 at (100, 300),
// 40 x 20) opens the chooser under the screen when clicked, and closes it on a second click.
// The swatch logs every command it receives as "WINLOG <ms> 695 273 <code> <colour>" and takes
// the chosen colour; each paint of the screen logs "WINLOG <ms> <screen id> 15 <panel> 0", the
// panel word 1 while window 704 exists.
#pragma once

#include "core/types.h"

inline constexpr WindowID kChooserScreenId = 9103;
inline constexpr u8 kChooserStartColour = 7;

ErrorCode WinOpenChooserScreen();
