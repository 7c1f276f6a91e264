// The display surfaces: set-up, pixel format, locks and release.
//
// Everything the player sees is drawn into a 640x480 back surface and copied to the front
// (primary) surface by the screen update; both hold 16-bit pixels, rows 1280 bytes apart. The
// set-up reads the front surface's pixel format once: 5-6-5 when its masks are 0xF800, 0x07E0
// and 0x001F, else 5-5-5; the transparent key colour and the green-and-blue mask follow from it.
//
// Drawing routines bracket every write with a lock and an unlock of the surface they draw into;
// between the two, SysGetCurrentPixels and SysGetSurfacePitch describe the locked surface. A
// lock that fails restores both surfaces and tries once more; a second failure leaves the
// current pixels pointer as it was. Locks work whether or not the game's window is active.
//
// Start-up: SysInitDirectDraw from the main routine; release: SysReleaseDirectDraw from the
// final shutdown. Main thread only.
#pragma once

#include "core/types.h"

// Makes the surfaces and reads the pixel format: 1 on success, 0 on failure. `fullScreen` is
// always 1 in this program and the second argument is ignored.
u32 SysInitDirectDraw(u32 fullScreen, u32 unused);
// Releases the surfaces (writing the screenshot the environment asks for); harmless when
// nothing is held, so calling it twice does nothing the second time.
void SysReleaseDirectDraw();
// 1 between a successful set-up and the release.
u32 SysIsDirectDrawUp();
// 1 when both surfaces were restored.
u32 SysRestoreSurfaces();

// The locks answer 1 when the surface was locked (the current pixels pointer then points into
// it); a failed lock leaves the pointer as it was and wants no unlock.
u32 SysLockBackBuffer();
void SysUnlockBackBuffer();
u32 SysLockFrontBuffer();
void SysUnlockFrontBuffer();
// 1 when the front surface can be drawn into directly (the write-to-display switch uses it).
u32 SysCanLockFrontBuffer();

// The first pixel of the surface of the last successful lock (null before any), and that
// surface's row step in bytes.
u8* SysGetCurrentPixels();
u32 SysGetSurfacePitch();

// Copies the rectangle left..right, top..bottom (right and bottom exclusive, already on the
// screen) from the back surface to the front surface. A failed copy restores both surfaces and
// is tried once more. 1 when a copy succeeded.
u32 SysBlitBackToFront(i16 left, i16 top, i16 right, i16 bottom);
// Shows the front surface in the game's window, when it changed.
void SysPresentFrontBuffer();

// 1 when the wait for the display's vertical blank succeeded, else 0 (always 0 when headless).
u32 SysWaitVerticalBlank();

// The pixel format of the front surface, as read by the set-up (5-6-5 values before it).
u32 SysGetColourBitCount();
// 16 for 5-6-5, 15 for 5-5-5.
u32 SysGetFormatBits();
// Full red and full blue, no green: 0xF81F in 5-6-5, 0x7C1F in 5-5-5. Masked drawing skips it.
u16 SysGetKeyColour();
// The pixel with the red field cleared: 0x07FF in 5-6-5, 0x03FF in 5-5-5.
u16 SysGetGreenBlueMask();
