// The screen layer: what the player sees, and the one way drawing becomes visible.
//
// Everything is drawn into the 640x480 back buffer; each draw adds its rectangle to the dirty
// list (at most 500 between two updates, a 501st is fatal; a rectangle inside one already
// listed costs nothing, and the whole screen replaces the list). ScrUpdateScreen copies the
// listed rectangles to the front surface with the mouse cursor drawn on top: the cursor goes
// into the back buffer over a saved copy of what lies under it, the rectangles are copied, and
// the saved copy goes back, so that the back buffer always holds the scene without the cursor.
// With the write-to-display switch on, drawing goes straight to the front surface instead.
//
// Start-up (ScrInitScreen, after the surfaces are set up) chooses the colour mode and the
// drawing set, loads the fonts, the two palettes (TEEMARK.PCX, SHIRT.PCX), shows the logo
// (VOSTRA.TGA) and loads the six cursors; ScrCloseScreen frees what it took. Every failure
// during start-up ends the program. Main thread only.
#pragma once

#include "core/types.h"

inline constexpr u16 kScrMaxDirtyRects = 500;
inline constexpr u16 kScrCursorSlots = 9;
// The crosshair follows the pin's row instead of the pointer's.
inline constexpr u16 kScrCursorCrosshair = 4;

// ---- what the screen asks of the floors above it ------------------------------------------------

// The screen's start-up tells the opening when the logo went up (it times itself from there)
// and the course's camera that the screen is open (it sets its viewports on it); the crosshair
// cursor sits on the pin's row, which the camera knows. Each higher module fills its entries
// with a static ScrServicesFiller beside its code (anim/intro.cpp, course/camera.cpp), never by
// an include from below; an entry not filled answers as a program without that module: nobody
// told, the pin on row 0.
struct ScrServices {
  void (*logoShown)() = [] {};                       // IntroMarkTime
  void (*screenOpened)() = [] {};                    // the camera's viewports
  i16 (*pinScreenRow)() = [] { return i16{0}; };     // CamGetPinScreenY(0)
};
ScrServices& ScrGetServices();
struct ScrServicesFiller {
  explicit ScrServicesFiller(void (*fill)(ScrServices& services)) { fill(ScrGetServices()); }
};

// ---- start-up and shutdown ------------------------------------------------------------------

ErrorCode ScrInitScreen();
void ScrCloseScreen();
u16 ScrIsScreenStarted();

// Chooses the drawing set and the mode words from the display record's flags (bits 0-2 colour
// mode, bit 3 swaps the RGB order, bit 4 keeps an off-screen copy of the screen). The surfaces
// always hold 16-bit pixels, so every colour mode draws with the 16-bit set of their format.
// With keepBuffers 0 it also decides the off-screen copy and the repaint-again flag.
void ScrSetDisplayMode(const void* displayRecord, u16 keepBuffers);

// The mode words the readers and drawing routines convert to.
u16 ScrGetBytesPerPixel();
// 16 for 5-6-5, 15 for 5-5-5: the front surface's format.
u32 ScrGetGreenBits();
// 4: 16-bit pixels (1 and 6 are 8-bit indices and 24-bit pixels, which no mode uses here).
u16 ScrGetPixelKind();
// 1: pictures keep their bytes in the order blue, green, red.
u16 ScrGetRgbOrder();
// 1 when there is no off-screen copy and the window system must paint twice.
u16 ScrGetRepaintAgain();
// The off-screen copy of the screen (0 unless the display flags keep one).
MemHandle ScrGetOffscreenCopy();

// ---- the update -----------------------------------------------------------------------------

// Adds a rectangle (x, y, width, height; clipped only when copied) for the next update;
// answers 0.
u16 ScrAddDirtyRect(i16 x, i16 y, i16 width, i16 height);
// Draws the cursor, copies the dirty rectangles to the front surface, shows it, and answers
// the program clock's low 32 bits at the update.
u32 ScrUpdateScreen();
u32 ScrGetLastUpdateTime();

// The rectangles waiting for the next update, for tests.
struct ScrDirtyRect {
  i16 x = 0;
  i16 y = 0;
  i16 width = 0;
  i16 height = 0;
};
u16 ScrGetDirtyRectCount();
ScrDirtyRect ScrGetDirtyRect(u16 index);

// The write-to-display switch: while on, drawing goes to the front surface and adds no dirty
// rectangle. Only the status text turns it on; clearing ignores its argument.
u16 ScrGetWriteToDisplay();
void ScrClearWriteToDisplay(u16 ignored);
// Never used: ends the program.
void ScrToggleWriteToDisplay();

// A one-off status text in font 0, colour 18 on colour 1, straight onto the front surface (and
// into the back buffer too when the window system repaints twice).
void ScrShowStatusText(const char* text, u16 x, u16 y);

// ---- cursors --------------------------------------------------------------------------------

void ScrShowCursor();
void ScrHideCursor();
u16 ScrIsCursorShown();
// Selects the shape, keeping the hot spot where it was; the hot spot may go to the screen's
// last row and column, the picture cut at the edge. Ids beyond the table are ignored.
void ScrSetCursor(u16 id);
u16 ScrGetCursor();
// Puts the current cursor's hot spot at (x, y); the crosshair's row follows the pin.
void ScrSetCursorPosition(i16 x, i16 y);
void ScrGetCursorHotSpot(i16* x, i16* y);
// Sets the current cursor's top-left corner to (x - hotX, y - hotY).
void ScrMoveCursorHotSpot(i16 x, i16 y);
// Draws the crosshair's picture where it was last placed.
void ScrDrawCrosshair();
// Shows the current cursor once at (x, y) through an update, then leaves the back buffer clean.
u16 ScrDrawCursorOnce(i16 x, i16 y);

// Reads a cursor picture (".P24" in place of ".PCX" in the 16-bit modes) from the data path and
// installs it in slot `id`; every failure is fatal.
void ScrLoadCursor(u16 pathIndex, const char* name, u16 id, i16 hotX, i16 hotY);
void ScrLoadCursors();
// Installs a picture already read (width x height pixels in the screen's format, its block now
// owned by the slot) with its hot spot; replaces what the slot held. The loader uses it.
void ScrInstallCursor(u16 id, MemHandle picture, u16 width, u16 height, i16 hotX, i16 hotY);

// One slot of the cursor table, for tests.
struct ScrCursorInfo {
  u8 loaded = 0;
  u16 width = 0;
  u16 height = 0;
  i16 hotX = 0;
  i16 hotY = 0;
  i16 x = 0;
  i16 y = 0;
};
ScrCursorInfo ScrGetCursorInfo(u16 id);

// ---- tests ----------------------------------------------------------------------------------

// Sets the mode words that the picture readers convert to, without surfaces.
void ScrSetModeWordsForTests(u16 bytesPerPixel, u32 greenBits, u16 pixelKind, u16 rgbOrder);
