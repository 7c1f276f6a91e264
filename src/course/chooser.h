// The colour chooser: a small panel of 24 coloured boxes that a colour swatch of a set-up
// screen (window 695) opens under its own parent. A click on a box sends the box's colour back
// to the swatch (command 273, code 23, the colour as lParam) and closes the panel.
//
// The panel is window 704 of the radio-group class; the boxes are filled and framed rectangles
// of class 73, two rows of 12 boxes 10 pixels square and 11 apart from (161, 339). They paint
// with the screen's second palette table, so box i shows index i of that table; the box of the
// current colour is framed in 255, the others in 252. Only one panel exists at a time.
#pragma once

#include "core/types.h"
#include "window/winclassids.h"

inline constexpr WindowID kCchPanelId = 704;
inline constexpr WindowID kCchSwatchId = 695;
inline constexpr u16 kCchBoxClass = kWcChooserBox;
inline constexpr u16 kCchBoxCount = 24;
inline constexpr u16 kCchColourChosen = 23;  // the command code sent to the swatch

// Creates the panel and its boxes under `parent`; 0, or the first error of a window's creation
// (the windows made before it stay, and the caller treats the error as fatal).
ErrorCode CchOpenChooser(WinHandle parent, u8 currentColour);
i16 CchBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Where box i stands.
inline constexpr u16 CchBoxX(u16 i) { return static_cast<u16>((i % 12) * 11 + 161); }
inline constexpr u16 CchBoxY(u16 i) { return static_cast<u16>((2 * i / 24) * 11 + 339); }
