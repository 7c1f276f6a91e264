// The standard button pictures and the button faces.
//
// Every button of the game is drawn from a few standard pictures read once at start-up from the
// main data folder: push buttons (types 1-3, "BUTTUP?.TGA" and "BUTTDN?.TGA" with L, M, N), the
// two-state buttons (types 1-7, "XBUTTUP?.TGA"/"XBUTTDN?.TGA" with L to R), the three-state
// buttons (types 1-8: normal, pressed and disabled pictures by name), and the labelled control's
// label bar ("STRKBAR1/2.TGA") and box strip ("STRK0011/0021.EGB", frames disabled, normal,
// pressed). Push-button pictures are drawn as they are (a blend level of 255); the others carry
// a weight mask from their alpha and are blended over what lies under the button.
//
// Setting a button's text sizes the button to its standard picture, checks that the text fits
// ("Button text too big for button %s" is fatal), and prepares its face: a BitmapInfo in data
// word 1 whose face source is the standard picture and whose pixels are that picture blended
// over the background (WinComposeButtonFace). A button type outside its table is fatal and
// names the window id.
#pragma once

#include "core/types.h"
#include "display/tga.h"
#include "window/winlooks.h"

// The picture sets, for the class procedures.
enum class WinButtonSet : u8 {
  kPushUp,
  kPushDown,
  kNavUp,
  kNavDown,
  kThreeNormal,
  kThreePressed,
  kThreeDisabled,
  kBar,
};

inline constexpr u16 kWinPushTypes = 3;
inline constexpr u16 kWinNavTypes = 7;
inline constexpr u16 kWinThreeTypes = 8;
inline constexpr u16 kWinLabelledTypes = 2;

// ---- loading (WinInitialise, in this order; WinShutdown frees them) ------------------------------

ErrorCode WinLoadPushButtonPictures();
ErrorCode WinLoadButtonPictureSets();
ErrorCode WinLoadLabelledControlPictures();
void WinFreeButtonPictures();
// Drops the tables without freeing (the memory manager was started afresh under them).
void WinForgetButtonPictures();

// The picture of a set by table index (type - 1); null beyond the table.
const PictureRecord* WinGetButtonPicture(WinButtonSet set, u16 index);
// The labelled control's box strip by index (0 or 1); null beyond the table.
const BitmapInfo* WinGetBoxStrip(u16 index);

// ---- button texts -----------------------------------------------------------------------------

ErrorCode WinSetPushButtonText(WinHandle hwnd, u16 text, u16 flags);
ErrorCode WinSetNavButtonText(WinHandle hwnd, u16 text, u16 flags);
ErrorCode WinSetThreeStateButtonText(WinHandle hwnd, u16 text, u16 flags);
// ((flags & 0x18) >> 3) - 1 of the label's (child 1's) TextInfo; -1 without one.
i16 WinGetLabelledControlType(WinHandle hwnd);

// The table index (type - 1) that a button of the class's set carries in its flags; fatal, with
// the window id, for a type outside the table. Classes 5 and 23 read 2 bits, 6 three, 19 four.
u16 WinGetButtonTypeIndex(WinHandle hwnd, u16 classId);

// ---- faces ------------------------------------------------------------------------------------

// Blends the face source over the pixels (first fetching the nearest ancestor picture under the
// button when `fetch` is set). Never more pixels than the face's blocks hold. 0 at once for a
// window without data or a face of 0.
ErrorCode WinComposeButtonFace(WinHandle hwnd, MemHandle face, u16 fetch);
// Copies a standard picture's pixels into the face source (as much as both hold).
void WinCopyPictureToFace(MemHandle face, const PictureRecord& picture);
