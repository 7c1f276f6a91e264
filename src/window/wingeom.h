// Window geometry, state and repaint: where windows are, which one is under a point, and the
// repaint entry points that send paint (15) down the tree and then update the screen.
//
// Positions and sizes are screen pixels of the 640x480 screen. As a rectangle a window runs from
// x to x + w (right edge exclusive); the hit test takes x .. x + w - 1 inclusive. The hit test
// walks a window's children in list order, lower layers first (the layer is the style word's top
// two bits, 0 after creation), and takes the first enabled child that holds the point, then
// looks inside it: the deepest such window wins. The hidden bit plays no part; disabled windows
// never catch the pointer.
#pragma once

#include "core/types.h"

// left, top, right, bottom; right and bottom are exclusive where a window's bounds fill it.
struct WinRect {
  i16 left = 0;
  i16 top = 0;
  i16 right = 0;
  i16 bottom = 0;
};

// ---- position and size ----------------------------------------------------------------------------

void WinGetWindowRect(WinHandle hwnd, u16* x, u16* y, u16* w, u16* h);
// 56 for an id that no window has, else 0.
ErrorCode WinGetWindowRectFromWindowID(WindowID wid, u16* x, u16* y, u16* w, u16* h);
void WinGetWindowBounds(WinHandle hwnd, WinRect* rect);
ErrorCode WinGetWindowBoundsFromWindowID(WindowID wid, WinRect* rect);
void WinGetWindowSize(WinHandle hwnd, u16* w, u16* h);
// No repaint; message 5 calls it.
void WinSetWindowSize(WinHandle hwnd, u16 w, u16 h);
u16 WinHasSize(WinHandle hwnd);

// ---- state -------------------------------------------------------------------------------------------

// 1 when any bit of mask is set in the low 30 style bits; an invalid window gives 0.
u16 WinTestWindowStyle(WinHandle hwnd, u32 mask);
u16 WinTestWindowStyleFromWindowID(WindowID wid, u32 mask);
// which 1: show when hidden, else hide; which 2: disable when enabled, else enable (wParam 0).
i16 WinToggleWindowStyle(WindowID wid, u16 which);
// Layer 0..3, the only change of the style word's top bits.
void WinSetWindowLayer(WinHandle hwnd, u16 layer);
u16 WinGetWindowLayer(WinHandle hwnd);

// ---- hit tests -------------------------------------------------------------------------------------

// 1 and the deepest window under the point below `start`; 0 and `start` when no child holds it.
u16 WinFindWindowAtPoint(WinHandle start, WinHandle* found, u32 point);
// Inclusive on all four edges.
u16 WinPointInRect(u32 point, const WinRect* rect);
// Touching rectangles do not overlap; with visibleOnly, a hidden window on either side gives 0.
u16 WinWindowsOverlap(WinHandle a, WinHandle b, u16 visibleOnly);
// 1 when the point is in the rectangle and the window's picture is not transparent there.
u16 WinIsPointOnBitmap(WinHandle hwnd, u32 point, const WinRect* rect);
u16 WinHasBitmapInfo(WinHandle hwnd);

// ---- children ----------------------------------------------------------------------------------------

// By table slot index: the number of child slots and the first slot (0 and null without data).
void WinGetChildList(u16 index, u16* count, u16** first);
// The child in slot `index`; an index beyond the list or an empty slot gives 56.
WinHandle WinGetChildWindow(WinHandle hwnd, u16 index);

// ---- repaint ------------------------------------------------------------------------------------------

void WinPaintWindowNow(WinHandle hwnd);
// 1 when the window and every window it stands in are shown: what a paint of it alone would put
// on the screen is then part of the picture.
u16 WinIsWindowShownOnScreen(WinHandle hwnd);
// Sets to 255 the bytes of `mask` (w x h, one a pixel of the screen rectangle at x, y) that a
// shown window painted after `hwnd` in the tree covers: the later siblings of the window and of
// each window it stands in, with their shown children, as a paint of the whole tree lays them
// over it; a window with neither a picture nor a text (a container, an input catcher) paints
// nothing of its own and covers nothing. The windows listed in `passOver` (with their children) are left out. A sprite that
// paints itself alone between two paints of the tree leaves these pixels, so that the panels,
// buttons and questions standing over it stay whole.
void WinMaskWindowsInFront(WinHandle hwnd, i32 x, i32 y, i32 w, i32 h, u8* mask, const WindowID* passOver,
                           u16 passCount);
// Paints the whole tree and updates the screen (painting twice when the screen layer asks);
// nothing while the repaint lock is set.
void WinRepaintAll();
// Paints the window and its children, when it is shown on the screen (WinIsWindowShownOnScreen):
// a window of a hidden panel paints nothing. The shown windows a paint of the whole tree lays
// over it (those WinMaskWindowsInFront names, but for the play view's sprites) are painted again
// over its rectangle, and only there: a question stays whole over a video that shows its next
// frame beneath it.
void WinRepaintWindow(WinHandle hwnd);
void WinLockRepaint();
void WinUnlockRepaint();
u16 WinIsRepaintLocked();

// ---- the pointer -------------------------------------------------------------------------------------

// Puts the screen cursor and the pointer on the window (a dialogue's default button, the card's
// Next), at its middle height and right of its caption, so that the drawn pointer leaves the
// caption readable; a window with no caption takes it at its centre. Fatal for an unknown id.
void WinCentrePointerOnWindow(WindowID wid);
// Where WinCentrePointerOnWindow puts the pointer's hot spot on a window of that box whose
// caption is `captionWidth` pixels wide (0 none) with the text flags `flags`; the pointer's
// picture reaches `pictureLeft` pixels left of its hot spot.
void WinPointerRestOnWindow(i16 x, i16 y, u16 w, u16 h, u16 captionWidth, u16 flags, i16* restX, i16* restY,
                            u16 pictureLeft = 0);
// A note in a text window 10 pixels inside `hwnd`, with the pointer held inside the window until
// WinEndPointerNote.
ErrorCode WinShowPointerNote(WinHandle hwnd, TextID text);
void WinEndPointerNote();

// ---- masks -------------------------------------------------------------------------------------------

// One mask byte per pixel, written from the last to the first: 255 where the pixel differs from
// the key colour 0xF81F (flag 1: where it equals it), else 0. Flag 2 reads the source from its
// first pixel up, which mirrors the mask.
void WinBuildMaskFromPixels(u8* dest, const u16* source, u32 count, u16 flags);
void WinCopyMasked(u8* dest, const u8* source, const u8* mask, u32 count);
void WinInvertMask(u8* mask, u32 count);
