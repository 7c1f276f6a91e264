// The FB bar (window 359): the strip along the bottom of the play screen that shows the swing
// while it is made, and with the putter a distance scale of up to 19 numbered notches.
//
// The swing analysis feeds the meter at every sample (MouUpdateFbBar): two rows along the bar,
// row 0 at y 460 and row 1 at y 443, each with a current mark and a peak that the swing resets
// at address (MouResetFbBarMarks). Meter positions count pixels from the bar's left edge (x =
// position + 138): 101 is the value 0, 301 a full swing, beyond it the overswing zone. Positions
// are clamped to the bar, so an overswing never draws past its end. The meter is drawn straight
// into the back buffer with the display's rectangle fill, in palette colours 21-23 (the swing),
// 24-26 (overswing and the marker) and 1 (cleared).
//
// Other drawing into the scene (shadows, golfer, overlay layers) masks out the bar's opaque
// pixels through FbbMaskBarArea, so that nothing covers it.
#pragma once

#include "core/types.h"
#include "window/winclassids.h"

inline constexpr WindowID kFbbBarWindow = 359;
inline constexpr WindowID kFbbFirstNotch = 361;
inline constexpr WindowID kFbbFirstLabel = 381;
inline constexpr u16 kFbbNotchCount = 19;
inline constexpr u16 kFbbBarClass = kWcFbBar;
inline constexpr i16 kFbbBarX = 138;
inline constexpr i16 kFbbBarY = 460;
// The picture's width: the meter's positions run 0 .. kFbbBarWidth - 1.
inline constexpr i16 kFbbBarWidth = 480;
inline constexpr i16 kFbbZeroPosition = 101;
inline constexpr i16 kFbbFullPosition = 301;
// The mark and the peak of a row at address.
inline constexpr i32 kFbbMarkAtAddress = 101;
inline constexpr i32 kFbbPeakAtAddress = static_cast<i16>(0x8001);

// FbbGetBarMode bits.
enum : u16 {
  kFbbModeShown = 2,
  kFbbModeLabelled = 8,
};

// Creates the bar under the screen `parent`, its 19 notches and 19 labels; the first error.
ErrorCode FbbCreateBar(WindowID parent);
i16 FbbBarProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// 5, 6 or 10: shown when system option 4 is on, except for a level-2 player without detail 10;
// labelled below level 2.
u16 FbbGetBarMode();
// The mode from its inputs (system option 4, the player's level, detail 10 unset).
u16 FbbBarModeFor(u16 option4, u16 level, u16 detail10Unset);
u16 FbbIsBarEnabled();
u16 FbbIsBarVisible();
// Clears the bytes of the 8-bit mask block where the bar's picture is opaque. The block covers
// the rectangle x0, y0 to x1, y1 (right and bottom exclusive), x1 - x0 bytes a row.
void FbbMaskBarArea(MemHandle mask, const i16 rect[4]);

// ---- the swing meter ------------------------------------------------------------------------------

// Both rows' marks to 101 and peaks to 0x8001, and window 359 repainted when it exists.
void MouResetFbBarMarks();
// One sample: the back-swing length `a` (downSwing 0) or the down swing's value, and the second
// value `b` shown as a one-pixel marker (none at position 101). The current club decides the
// putter's curve.
void MouUpdateFbBar(u16 row, u16 downSwing, f64 a, f64 b);
// The same with the club given.
void MouUpdateFbBarForClub(u16 row, u16 downSwing, f64 a, f64 b, u8 club);
// The meter position of a value (clamped to the bar).
i16 MouFbBarPosition(f64 v, bool putter);
// Draws positions from..to of the row at y with colour set `set` (the zero point's
// neighbourhood 98..104 left alone; at and past 301 in the overswing colours).
void MouDrawFbBarRange(i16 y, i16 from, i16 to, u16 set);
// Three one-pixel rows y, y + 1, y + 2 from screen x0 to x1 inclusive in the set's colours.
void MouDrawFbBarSegment(i16 y, i16 x0, i16 x1, u16 set);
// A row's mark and peak, for tests.
void MouGetFbBarRow(u16 row, i32* mark, i32* peak);
