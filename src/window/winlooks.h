// Window looks: the picture, text, colours and font that screens set on their windows.
//
// A window's look lives in look records whose handles stand in the class's extra bytes: a
// BitmapInfo (a picture: data folder and file name, format byte, size, pixel block, paint
// rectangle or animation frame, and for blended faces a face copy with a weight mask or a
// constant level) and a TextInfo (flags, three palette colours, font, text id or raw string,
// pressed byte). A picture window and the dialogue frame keep their BitmapInfo in data word 0,
// a text label its TextInfo; a button keeps its TextInfo in word 0 and its face's BitmapInfo in
// word 1. The records are memory blocks laid out field by field (window.h fixes the offsets);
// BitmapInfo and TextInfo below are their decoded forms.
//
// Setters allocate the record on first use. A picture name of 32 characters or more, a picture
// that cannot be read, a text of the wrong form (id against raw) and a record that cannot be
// read are fatal (91) with a text naming the operation; allocation failures are returned.
#pragma once

#include <array>
#include <string>

#include "core/types.h"

// Format byte of a BitmapInfo.
enum : u8 {
  kBmiCodeMask = 0x07,     // pixel size code: 1-4 and 0 one byte, 5-6 two, 7 three (blue first)
  kBmiFormatLent = 0x08,   // the pixel block is lent by another module: never freed here
  kBmiFormatLevel = 0x20,  // the face is blended with the constant level in the mask field
  kBmiFormatWeights = 0x40,  // the face is blended through the weight mask in the mask field
  kBmiFormatKeyed = 0x80,  // drawn masked: key-colour pixels are skipped
};

// TextInfo flags.
enum : u16 {
  kTxfKindMask = 0x0007,   // background: 1 solid, 2 checkerboard, else none
  kTxfTypeShift = 3,       // button type from bit 3, counted from 1
  kTxfLeft = 0x0100,
  kTxfCentre = 0x0200,
  kTxfRight = 0x0400,
  kTxfTight = 0x0800,
  kTxfTextId = 0x1000,
  kTxfCapitals = 0x2000,
};

struct BitmapInfo {
  u16 pathIndex = 0;
  std::array<char, 32> fileName{};
  u8 format = 0;
  u16 width = 0;
  u16 height = 0;   // an animation strip: all frames together
  MemHandle pixels = 0;
  u16 paintX = 0;   // screen coordinates; w or h 0 = the whole picture
  u16 paintY = 0;   // an animation strip: the current frame's row offset
  u16 paintW = 0;   // an animation strip: the frame width
  u16 paintH = 0;   // an animation strip: the frame height
  MemHandle face = 0;
  u16 mask = 0;     // the weight mask's handle (kBmiFormatWeights) or the level (kBmiFormatLevel)
};

struct TextInfo {
  u16 reserved = 0;
  u16 flags = 0;
  u8 colour1 = 0;   // the text
  u8 colour2 = 0;   // background and second text colour
  u8 colour3 = 0;
  u16 font = 0;
  u16 text = 0;     // a TextID with kTxfTextId, else the MemHandle of a raw string (0 none)
  u8 pressed = 0;
};

// ---- records and data words ------------------------------------------------------------------------

// Decode and encode a record block; false (record untouched) when the block is too small.
bool WinReadBitmapInfo(MemHandle block, BitmapInfo* info);
void WinWriteBitmapInfo(MemHandle block, const BitmapInfo& info);
bool WinReadTextInfo(MemHandle block, TextInfo* info);
void WinWriteTextInfo(MemHandle block, const TextInfo& info);
// Word `index` of the class extra bytes; 0 when the window has no such word.
MemHandle WinGetDataWord(WinHandle hwnd, u16 index);
void WinSetDataWord(WinHandle hwnd, u16 index, MemHandle value);
// The BitmapInfo (TextInfo) block in data word `index`, 0 when the word holds none.
MemHandle WinGetBitmapInfoHandle(WinHandle hwnd, u16 index);
MemHandle WinGetTextInfoHandle(WinHandle hwnd, u16 index);
// Bytes a pixel of a format byte's code: 2 for 5 and 6, 3 for 7, else 1.
u16 WinFormatBytes(u8 format);
// The format code of the screen's pixel size: 1, 6 or 7.
u8 WinScreenFormatCode();

// A picture reader's failure: a file that cannot be opened or read ends the program naming it
// ("Unable to open file (%s)", "Error reading file (%s)"); other codes are fatal as they are.
ErrorCode WinFailPictureLoad(ErrorCode code, const std::string& path);

// ---- pictures --------------------------------------------------------------------------------------

ErrorCode WinSetWindowBitmap(WinHandle hwnd, u16 pathIndex, const char* fileName, u16 masked);
ErrorCode WinSetWindowAnimBitmap(WinHandle hwnd, u16 pathIndex, const char* fileName, u16 masked);
// A frame at or beyond the count selects frame 0. 56 without a BitmapInfo.
ErrorCode WinSetWindowAnimFrame(WinHandle hwnd, u16 frame);
ErrorCode WinSetWindowAnimFrameFromWindowID(WindowID wid, u16 frame);
// which non-zero: the number of frames; 0: the current frame.
ErrorCode WinGetWindowAnimFrame(WinHandle hwnd, u16* out, u16 which);
ErrorCode WinGetWindowAnimFrameFromWindowID(WindowID wid, u16* out, u16 which);
// 87 when the window has no picture (no record, no pixels, format 0).
ErrorCode WinGetWindowImage(WinHandle hwnd, BitmapInfo* info);
u16 WinWindowIDHasImage(WindowID wid);
// Copies the record and sizes the window to it.
ErrorCode WinSetWindowImage(WinHandle hwnd, const BitmapInfo* info);
// Shows a block that another module owns (the photo cache's photograph): the window never
// frees it, and a later picture of its own does not write into it.
ErrorCode WinSetWindowImageHandle(WinHandle hwnd, MemHandle pixels);
// 81 and 0 without a BitmapInfo.
ErrorCode WinGetWindowImageHandle(WinHandle hwnd, MemHandle* pixels);
// Copies the part x, y, w, h (screen coordinates) of the window's picture into `destination`
// (w x h pixels of the picture's size, rows of w). Whatever lies outside the picture, or the
// whole part for a window without picture, is zero bytes.
ErrorCode WinGetWindowBitmapRect(WinHandle hwnd, i16 x, i16 y, i16 w, i16 h, void* destination);

// ---- texts -----------------------------------------------------------------------------------------

// Sets a text id (flags with kTxfTextId) or a raw string's MID_WIN block; the window grows to
// the text plus its margins, never shrinks. An existing record keeps its flags and colours.
ErrorCode WinSetWindowText(WinHandle hwnd, u16 text, u16 flags);
// For the text setters: checks that the text has the record's form (id or raw; the wrong one is
// fatal), stores it and measures it in the current font (in capitals with flag 0x2000).
ErrorCode WinStoreText(MemHandle block, TextInfo* info, u16 text, u16 flags, u16* width,
                       u16* height);
// Copies the string into a new block and sets it as a raw text.
ErrorCode WinSetWindowString(WinHandle hwnd, const char* string, u16 flags);
// A new raw text for a label that has one, measured with the label's own flags: the margins
// stay those it was made with (flags 0 would grow a tight value box by 20 pixels each way).
ErrorCode WinReplaceWindowString(WinHandle hwnd, const char* string);
// The text of a labelled control's label (child 1); 56 with fewer than two children.
ErrorCode WinSetLabelledControlText(WinHandle hwnd, u16 text, u16 flags);
// The buffer must hold WinGetWindowTextLength bytes.
ErrorCode WinGetWindowText(WinHandle hwnd, char* buffer);
ErrorCode WinGetWindowTextLength(WinHandle hwnd, u32* length);
ErrorCode WinGetWindowTextSize(WinHandle hwnd, i16* width, i16* height);
// Draws the window (table slot `slot`)'s text and background to the current drawing target.
void WinDrawWindowText(u16 slot, MemHandle textInfo);
// The same in the given text and second colours (a button's highlighted state); with `middle`
// the text stands in the middle of the window's height (buttons and labelled controls, whose
// pictures frame their text) instead of its fixed row.
void WinDrawWindowTextColoured(u16 slot, MemHandle textInfo, u8 colour1, u8 colour2, bool middle);
// The raw string or language line of a record ("" without text).
const char* WinTextOfRecord(const TextInfo& info);

// ---- colours and fonts -------------------------------------------------------------------------------

void WinSetTextColour(WinHandle hwnd, u8 colour);
void WinSetTextBackColour(WinHandle hwnd, u8 colour);
void WinSetTextThirdColour(WinHandle hwnd, u8 colour);
void WinSetTextColours(WinHandle hwnd, u8 colour1, u8 colour2);
u8 WinGetTextColour(WinHandle hwnd);
u8 WinGetTextThirdColour(WinHandle hwnd);
// Background kind 2 (checkerboard) when the flag is set, else 1 (solid).
void WinSetTextKind(WinHandle hwnd, u16 flag);
void WinSetWindowFont(WinHandle hwnd, u16 font);
u16 WinGetWindowFont(WinHandle hwnd);
// flags & 0x18: the push-button type bits, not shifted.
u16 WinGetButtonType(WinHandle hwnd);

// ---- other -----------------------------------------------------------------------------------------

// 1 when `ancestor` is above hwnd in the tree; a window is not its own descendant.
u16 WinIsDescendant(WinHandle hwnd, WinHandle ancestor);
// Rectangles of four i16 left, top, right, bottom, edges inclusive. Writes a byte mask over the
// area (rows of right - left + 1): 0 with flag 2, else 255; with flag 1 inside the marked part,
// without it outside.
ErrorCode WinMaskRect(const i16* area, const i16* marked, MemHandle mask, u16 flags);
