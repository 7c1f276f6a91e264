// The drawing routines: every pixel that reaches the screen is written here.
//
// Seven routines (pixel, opaque blit, part blit, masked blit, fill, checker fill, save) make the
// draw table; the screen layer picks one of three sets when it chooses the colour mode: 5-6-5 or
// 5-5-5 (two bytes a pixel, the working modes) or a linear 8-bit set of palette indices. Callers
// never know the pixel format: colours are palette indices, and pixel blocks come already in
// the screen's format from the picture readers (rows of width pixels, top row first, no
// padding).
//
// The routines know nothing of the display itself. The screen layer installs a draw target: a
// lock that hands out the surface to write (pointer + row step in bytes; the front surface when
// its write-to-display switch is on, else the back buffer), the matching unlock, and its
// dirty-rectangle list, to which every draw into the back buffer adds the clipped rectangle.
// Tests install plain memory blocks the same way. Without a target nothing is drawn.
//
// Every routine clips to the 640 x 480 screen on all four edges; drawing wholly off screen or
// with an empty size draws nothing and returns 0. The key colour (full red plus full blue:
// 0xF81F in 5-6-5, 0x7C1F in 5-5-5, index 0 in the 8-bit set) is what masked drawing skips.
//
// Two palettes of 256 entries (3 bytes each: blue, green, red) live here, the default one and
// the shirt one; the screen layer fills them at start-up and ScrSelectPalette picks the current.
#pragma once

#include <span>

#include "core/types.h"

inline constexpr i16 kScrWidth = 640;
inline constexpr i16 kScrHeight = 480;

// ---- the draw target -------------------------------------------------------------------------

enum class ScrPixelFormat : u8 { kIndexed8, k565, k555 };

// A locked surface: row 0's first pixel and the distance between rows in bytes.
struct ScrSurface {
  u8* pixels = nullptr;
  i32 pitch = 0;
  bool front = false;  // drawn straight to the display: no dirty rectangle
};

struct ScrDrawTarget {
  // The surface a drawing routine writes: the front surface when the screen layer's
  // write-to-display switch is on and the front can be locked (surface->front true), else the
  // back buffer. False when nothing can be locked; the routine then draws nothing.
  bool (*lockForDrawing)(ScrSurface* surface);
  // The back buffer, which ScrSaveRect reads whatever the switch says.
  bool (*lockBackBuffer)(ScrSurface* surface);
  void (*unlock)(const ScrSurface& surface);
  // The screen update's dirty-rectangle list; may be null.
  void (*addDirtyRect)(i16 x, i16 y, i16 width, i16 height);
};

// The target stays installed until replaced; null removes it. The record is copied.
void ScrSetDrawTarget(const ScrDrawTarget* target);
// For sprites that read and write the back buffer themselves (the golfer): locks the drawing
// surface of the target; false (nothing to unlock) when there is no target or the lock fails.
// The unlock adds the rectangle to the dirty list unless the surface was the front.
bool ScrLockDrawTarget(ScrSurface* surface);
void ScrUnlockDrawTarget(const ScrSurface& surface, i16 x, i16 y, i16 width, i16 height);

// ---- the draw table --------------------------------------------------------------------------

// A part of a larger pixel block: it starts at (x, y) and the block's rows are rowWidth pixels.
struct ScrSourcePart {
  i16 x = 0;
  i16 y = 0;
  i16 rowWidth = 0;
};
struct ScrXYWH {
  i16 x = 0;
  i16 y = 0;
  i16 width = 0;
  i16 height = 0;
};
struct ScrRect {
  i16 left = 0;
  i16 top = 0;
  i16 right = 0;
  i16 bottom = 0;
};

struct ScrDrawTable {
  void (*setPixel)(i16 x, i16 y, u8 colour);
  ErrorCode (*blitBitmap)(const void* pixels, i16 x, i16 y, i16 width, i16 height);
  ErrorCode (*blitBitmapPart)(const void* pixels, const ScrSourcePart& source,
                              const ScrXYWH& destination);
  ErrorCode (*blitMasked)(const void* pixels, i16 x, i16 y, i16 width, i16 height);
  ErrorCode (*fillRect)(u32 unused, u8 colour, i16 x, i16 y, i16 width, i16 height);
  ErrorCode (*fillRectChecker)(u32 unused, u8 colour, i16 x, i16 y, i16 width, i16 height);
  ErrorCode (*saveRect)(void* pixels, i16 x, i16 y, i16 width, i16 height);
};

// One of the three sets, as the screen layer's colour-mode choice puts it in the table.
const ScrDrawTable& ScrGetDrawSet(ScrPixelFormat format);
// Fills the draw table with the format's set and sets the key colour; 5-6-5 at start.
void ScrSelectDrawSet(ScrPixelFormat format);
ScrPixelFormat ScrGetPixelFormat();
// The masked routines skip this source pixel.
u16 ScrGetKeyColour();
// 1 in the 8-bit set, else 2.
u16 ScrGetDrawBytesPerPixel();

// The slots of the current table. Colours are palette indices.
// Writes one pixel; nothing happens off screen.
void ScrSetPixel(i16 x, i16 y, u8 colour);
ErrorCode ScrBlitBitmap(const void* pixels, i16 x, i16 y, i16 width, i16 height);
// Copies part of a larger block; the destination is clipped on all four edges.
ErrorCode ScrBlitBitmapPart(const void* pixels, const ScrSourcePart& source,
                            const ScrXYWH& destination);
ErrorCode ScrBlitMasked(const void* pixels, i16 x, i16 y, i16 width, i16 height);
// The colour comes from the current palette.
ErrorCode ScrFillRect(u32 unused, u8 colour, i16 x, i16 y, i16 width, i16 height);
// Every second pixel: row i of the clipped area starts at its column i mod 2. The colour comes
// from the default palette whichever is current.
ErrorCode ScrFillRectChecker(u32 unused, u8 colour, i16 x, i16 y, i16 width, i16 height);
// Copies the back buffer's area into the block (width x height pixels); the parts of the block
// that fall off screen are left as they were.
ErrorCode ScrSaveRect(void* pixels, i16 x, i16 y, i16 width, i16 height);

// ---- entry points that take a memory block -----------------------------------------------------

// The handle's block must hold width x height pixels: a smaller one draws nothing and returns
// 13 (invalid memory handle) rather than read past its end.
ErrorCode ScrDrawBitmap(MemHandle handle, i16 x, i16 y, i16 width, i16 height);
ErrorCode ScrDrawMaskedBitmap(MemHandle handle, i16 x, i16 y, i16 width, i16 height);
ErrorCode ScrSaveScreenArea(MemHandle handle, i16 x, i16 y, i16 width, i16 height);
// Never supported: ends the program.
void ScrDisplayMirrorBitmap(MemHandle handle, i16 x, i16 y, i16 width, i16 height);

// ---- palettes and colours ----------------------------------------------------------------------

inline constexpr int kScrPaletteBytes = 768;
// The palette table to fill: 1 the shirt palette, any other value the default palette.
std::span<u8, kScrPaletteBytes> ScrGetPaletteTable(u16 which);
// 1 selects the shirt palette, any other value the default palette.
void ScrSelectPalette(u16 which);
// The current palette's entry: blue, green, red.
void ScrGetPaletteEntry(u8 index, u8* entry);
void ScrColourToPixel565(u8 index, u16* pixel);
void ScrColourToPixel555(u8 index, u16* pixel);
// Packs 8-bit blue, green and red into the formats (the 5-5-5 one leaves bit 15 clear).
u16 ScrPack565(u8 blue, u8 green, u8 red);
u16 ScrPack555(u8 blue, u8 green, u8 red);
// The current palette's colour in the current format.
u16 ScrColourToPixel(u8 index);

// ---- rectangles --------------------------------------------------------------------------------

// 1 with the intersection when both rectangles are non-empty and overlap, else 0.
u16 ScrIntersectRect(ScrRect* out, const ScrRect& a, const ScrRect& b);
// Left and top below 1 become 0, right beyond 640 becomes 640, bottom beyond 480 becomes 480.
void ScrClipRectToScreen(ScrRect* rect);
void ScrRectFromXYWH(ScrRect* out, const ScrXYWH& in);
void ScrRectToXYWH(ScrXYWH* out, const ScrRect& in);

// ---- other drawing -----------------------------------------------------------------------------

// Steps one pixel at a time along the longer axis; the points are clipped to the screen and the
// whole line adds one dirty rectangle (its clipped bounds), not one per pixel.
void ScrDrawLine(i16 x0, i16 y0, i16 x1, i16 y1, u8 colour);
// destination[i] = source[count - 1 - i], pixels of the current format's size; the two may be
// the same block or overlap. Runs the sound service every 10000 pixels.
void ScrReversePixels(const void* source, void* destination, u32 count);
