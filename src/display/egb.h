// EGB pictures: buttons, icons, gadget strips and panels as raw 16-bit or 24-bit pixels.
//
// An EGB file is a 24-byte header (little-endian: stored bytes a pixel at 3, flags at 6, width
// at 8, height at 10, frame count at 12, the start of the data at 16 and its end at 20, both
// counted from the end of the header), then the data. A frame set holds its frames one after
// another from the start, each a 4-byte prefix and width x height pixels; a single picture
// holds a 4-byte prefix and its rows, and a mask of one byte a pixel may follow its end.
// 16-bit pixels are in the screen's packing; 24-bit ones are blue, green, red.
//
// EgbLoadPicture reads a whole frame set into one block in the pixel size the caller asks for
// (the ANM reader of picture.h uses it for ".EGB" strips); EgbLoadPictureRecord reads a single
// picture into a PictureRecord for the dispatch by extension. Both check every offset and size
// against the file and refuse a short or garbled file with kErrBadPicture.
#pragma once

#include "core/types.h"
#include "display/tga.h"

inline constexpr u32 kEgbHeaderSize = 24;
// Flags at byte 6: bits 2, 3 and 4 together mark a transparent animated frame set; a single
// picture reads bit 2 as "a mask follows" and bit 4 as "the prefix's low byte is a key colour".
inline constexpr u16 kEgbFlagsAnimatedTransparent = 28;
inline constexpr u16 kEgbFlagMask = 4;
inline constexpr u16 kEgbFlagKey = 16;

// Reads every frame into *pixels (width x height x wanted bytes x frames; grown when too small,
// allocated when 0; owner MID_IMGRD). The caller puts the wanted bytes a pixel (2 or 3) into
// header[3]; the reader overwrites the 24 bytes with the file's header. Returns 0, 60 when the
// file cannot be opened, the memory manager's code (the block is then as it was), or
// kErrBadPicture. A transparent animated file ends the program: "Transparent animated EGB
// files aren't handled yet".
ErrorCode EgbLoadPicture(const char* name, MemHandle* pixels, u8* header);

// Reads a single EGB picture into the record (see TgaLoadPicture for the name, the wanted size
// and the results). Flag bit 2 gives a mask block (extra 64); flag bit 4 without a mask gives
// the key colour of the prefix's low byte (extra 32).
ErrorCode EgbLoadPictureRecord(const char* name, PictureRecord* record);
