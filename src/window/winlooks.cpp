/*
 * Keeps the look of windows in tagged memory blocks, a picture record or a text record, whose
 * handle sits in a window's data word 0. A call typically finds the block through that word,
 * checks its owner id and size, unpacks the little-endian bytes into a BitmapInfo or TextInfo,
 * changes this copy and writes it back; a change that is not written back is lost. The picture
 * loaders take the old pixels out of the stored record before they load and put the new ones in
 * afterwards. Storing a text measures it in the display's current font, so the record's font has
 * to be set first, and the window then grows to fit. Drawing works from the same text record and
 * uses offsets that the growth margins allow for.
 */
#include "window/winlooks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/picture.h"
#include "display/screen.h"
#include "window/window.h"
#include "window/wingeom.h"

// The lent bit goes by two names, and the code below tests, clears and sets it under the first
// alone, so the build must stop if the two ever differ.
static_assert(kBmiFormatLent == kBmiFormatLentPixels);

namespace {

constexpr u32 kNameLimit = 32;      // names of this many characters or more are refused
constexpr u32 kCapitalsLimit = 120; // capitals are drawn from a copy this size

// The pointer starts as null, so a lookup that leaves it alone gives null. RawString tests for
// that; the record readers rely on their own check of handle and size instead.
u8* BlockData(MemHandle block) {
  u8* data = nullptr;
  MemGetPointerFromID(block, &data);
  return data;
}

// Data word 0 may hold a picture record or a text record, and the owner id is what tells them
// apart. The size is checked as well, so that a caller can read every field without leaving the
// block.
bool IsRecord(MemHandle block, MemoryId owner, u32 size) {
  if (block == 0 || MemGetSizeofMemoryBlock(block) < size) return false;
  u8 id = 0;
  MemGetMemoryID(block, &id);
  return id == owner;
}

// The TextInfo of data word 0 for the colour and font operations: 0 when the word is empty;
// anything else that is not a text record is fatal with the operation's text.
MemHandle TextRecordOrFatal(WinHandle hwnd, const char* message) {
  const MemHandle block = WinGetDataWord(hwnd, 0);
  if (block == 0) return 0;
  // A picture window fails here too, because its block carries MID_BITMAP.
  if (!IsRecord(block, MID_TEXTINFO, kTxiSize)) {
    // The message goes in as an argument, so a percent sign in it is not taken for a format.
    ErrFatalMessage("%s", message);
    return 0;
  }
  return block;
}

constexpr const char* kColourError = "Invalid window for colour setting!";
constexpr const char* kFontError = "Invalid window for font setting!";

// Reads the record, lets the caller change the copy and writes it back whole. The getters further
// down use it as well, with a change that merely copies a field out, so they share the setters'
// fatal check and write the record back unaltered. For an empty data word the change is not called
// at all, which leaves a getter's result at its starting 0.
template <typename Change>
void ChangeTextRecord(WinHandle hwnd, const char* message, Change change) {
  const MemHandle block = TextRecordOrFatal(hwnd, message);
  if (block == 0) return;
  TextInfo info;
  WinReadTextInfo(block, &info);
  change(info);
  WinWriteTextInfo(block, info);
}

// The window's BitmapInfo in word 0, allocated when the word holds none. Pixels that were lent
// to the window are forgotten rather than reused by a reader.
ErrorCode EnsureBitmapInfo(WinHandle hwnd, MemHandle* block, BitmapInfo* info) {
  *block = WinGetBitmapInfoHandle(hwnd, 0);
  if (*block == 0) {
    const ErrorCode error =
        MemAllocateMemory(kBmiSize, block, static_cast<void**>(nullptr), MID_BITMAP, 0);
    if (error != kErrNone) return error;
    WinSetDataWord(hwnd, 0, *block);
    *info = BitmapInfo{};
    // Writing the defaults at once makes the block agree with the caller's copy from the start.
    WinWriteBitmapInfo(*block, *info);
    return kErrNone;
  }
  WinReadBitmapInfo(*block, info);
  // Lent pixels are not the window's own. With the handle gone from the copy, a loader cannot read
  // a new picture into that block and WinSetWindowImageHandle cannot free it. The stored record
  // still names the block until the caller writes the copy back.
  if ((info->format & kBmiFormatLent) != 0) {
    info->pixels = 0;
    info->format = static_cast<u8>(info->format & ~kBmiFormatLent);
  }
  return kErrNone;
}

// The checks and the record before a picture is read into it.
ErrorCode PrepareForPicture(WinHandle hwnd, const char* fileName, const char* tooLong,
                            MemHandle* block, BitmapInfo* info) {
  // The test comes before the window's record is touched, so a refused name changes nothing. The
  // longest name accepted has 31 characters.
  if (std::strlen(fileName) >= kNameLimit) {
    // Here the message is itself the format, so it has to contain exactly one %s for the name.
    ErrFatalMessage(tooLong, fileName);
    return kErrFreeText;
  }
  return EnsureBitmapInfo(hwnd, block, info);
}

// Path and name are joined with nothing between them, so a separator has to be part of the path
// text.
std::string PicturePath(u16 pathIndex, const char* name) {
  return std::string(GcfGetDataPath(static_cast<DataPathIndex>(pathIndex))) + name;
}

// The array is cleared first and its last byte is never copied to, so the name stays zero-ended
// and nothing of a longer earlier name is left in the record.
void StoreName(BitmapInfo* info, u16 pathIndex, const char* name) {
  info->pathIndex = pathIndex;
  info->fileName.fill('\0');
  std::strncpy(info->fileName.data(), name, info->fileName.size() - 1);
}

// Only enlarges, each side by itself: a 100x20 window asked for 80x30 becomes 100x30. The record
// holds 16-bit sizes, and without the cap a width of 65540 would wrap round to 4.
void GrowWindow(WinHandle hwnd, u32 width, u32 height) {
  WindowRecord& record = WinGetRecord(hwnd);
  if (record.w < width) record.w = static_cast<u16>(std::min<u32>(width, 0xFFFF));
  if (record.h < height) record.h = static_cast<u16>(std::min<u32>(height, 0xFFFF));
}

// A zero-ended string inside the block, or "" when the block holds no terminator.
const char* RawString(MemHandle block) {
  if (block == 0) return "";
  const u32 size = MemGetSizeofMemoryBlock(block);
  const char* text = reinterpret_cast<const char*>(BlockData(block));
  // The search for the terminator stops at the end of the block, so callers can run strlen over
  // the result. The pointer leads into the block itself and is good only as long as the block is.
  if (text == nullptr || std::memchr(text, 0, size) == nullptr) return "";
  return text;
}

// Works on unsigned bytes, so callers must cast from char first, or accented letters could arrive
// as negative numbers. 0x61 becomes 0x41 and 0xE9 becomes 0xC9. 0xFF is left alone because 32
// below it lies 0xDF, the sharp s, which is not its capital.
u8 UpperCase(u8 c) {
  if (c >= 'a' && c <= 'z') return static_cast<u8>(c - 32);
  // Windows-1252 letters with accents: a capital lies 32 below, but not for the division sign.
  if (c >= 0xE0 && c != 0xF7 && c != 0xFF) return static_cast<u8>(c - 32);
  return c;
}

}  // namespace

// Names the file in the message when it could not be opened or read as a picture; other codes are
// reported on their own. The code is handed back so that a loader can report and return in one
// statement.
ErrorCode WinFailPictureLoad(ErrorCode code, const std::string& path) {
  if (code == kErrOpenFile) ErrFatalError(kErrOpenFileNamed, path.c_str());
  if (code == kErrBadPicture) ErrFatalError(kErrReadFileNamed, path.c_str());
  ErrFatalError(code);
  return code;
}

// ---- records and data words ------------------------------------------------------------------------

bool WinReadBitmapInfo(MemHandle block, BitmapInfo* info) {
  // On false the caller's info is untouched. Callers that ignore the result depend on having got
  // the handle from WinGetBitmapInfoHandle or EnsureBitmapInfo.
  if (block == 0 || MemGetSizeofMemoryBlock(block) < kBmiSize) return false;
  const u8* p = BlockData(block);
  info->pathIndex = ReadLeU16(p + kBmiPathIndex);
  std::memcpy(info->fileName.data(), p + kBmiFileName, info->fileName.size());
  // A name field filled to its last byte would otherwise have no terminator.
  info->fileName.back() = '\0';
  info->format = p[kBmiFormat];
  info->width = ReadLeU16(p + kBmiWidth);
  info->height = ReadLeU16(p + kBmiHeight);
  info->pixels = ReadLeU16(p + kBmiPixels);
  info->paintX = ReadLeU16(p + kBmiPaintX);
  info->paintY = ReadLeU16(p + kBmiPaintY);
  info->paintW = ReadLeU16(p + kBmiPaintW);
  info->paintH = ReadLeU16(p + kBmiPaintH);
  info->face = ReadLeU16(p + kBmiFace);
  info->mask = ReadLeU16(p + kBmiMask);
  return true;
}

// Mirrors WinReadBitmapInfo field by field. A field added to one must be added to the other, or
// each read, change and write back would lose it. A null or short block is passed over without a
// report.
void WinWriteBitmapInfo(MemHandle block, const BitmapInfo& info) {
  if (block == 0 || MemGetSizeofMemoryBlock(block) < kBmiSize) return;
  u8* p = BlockData(block);
  WriteLeU16(p + kBmiPathIndex, info.pathIndex);
  std::memcpy(p + kBmiFileName, info.fileName.data(), info.fileName.size());
  p[kBmiFormat] = info.format;
  WriteLeU16(p + kBmiWidth, info.width);
  WriteLeU16(p + kBmiHeight, info.height);
  WriteLeU16(p + kBmiPixels, info.pixels);
  WriteLeU16(p + kBmiPaintX, info.paintX);
  WriteLeU16(p + kBmiPaintY, info.paintY);
  WriteLeU16(p + kBmiPaintW, info.paintW);
  WriteLeU16(p + kBmiPaintH, info.paintH);
  WriteLeU16(p + kBmiFace, info.face);
  WriteLeU16(p + kBmiMask, info.mask);
}

// The font takes bytes 7 and 8, an odd position, so the fields are put together from bytes instead
// of laying a struct over the block. False leaves info untouched.
bool WinReadTextInfo(MemHandle block, TextInfo* info) {
  if (block == 0 || MemGetSizeofMemoryBlock(block) < kTxiSize) return false;
  const u8* p = BlockData(block);
  info->reserved = ReadLeU16(p);
  info->flags = ReadLeU16(p + kTxiFlags);
  info->colour1 = p[4];
  info->colour2 = p[5];
  info->colour3 = p[6];
  info->font = ReadLeU16(p + 7);
  info->text = ReadLeU16(p + kTxiText);
  info->pressed = p[11];
  return true;
}

// Uses the same offsets as WinReadTextInfo and writes every field, so the caller has to start from
// a record it has read or filled completely; otherwise fields it did not mean to change are
// overwritten.
void WinWriteTextInfo(MemHandle block, const TextInfo& info) {
  if (block == 0 || MemGetSizeofMemoryBlock(block) < kTxiSize) return;
  u8* p = BlockData(block);
  WriteLeU16(p, info.reserved);
  WriteLeU16(p + kTxiFlags, info.flags);
  p[4] = info.colour1;
  p[5] = info.colour2;
  p[6] = info.colour3;
  WriteLeU16(p + 7, info.font);
  WriteLeU16(p + kTxiText, info.text);
  p[11] = info.pressed;
}

// Word n lies in bytes 2n and 2n+1, so word 1 needs 4 extra bytes. Both the class's declared size
// and the real block must cover it. The result 0 stands for an empty word and for a missing one
// alike.
MemHandle WinGetDataWord(WinHandle hwnd, u16 index) {
  if (!WinIsValidHandle(hwnd)) return 0;
  const WindowRecord& record = WinGetRecord(hwnd);
  const u32 offset = 2u * index;
  if (record.data == 0 || WinGetClassExtraBytes(record.classId) < offset + 2 ||
      MemGetSizeofMemoryBlock(record.data) < offset + 2) {
    return 0;
  }
  return ReadLeU16(BlockData(record.data) + offset);
}

// Has the same conditions as WinGetDataWord; where that would find no such word, nothing is stored
// and nothing is reported.
void WinSetDataWord(WinHandle hwnd, u16 index, MemHandle value) {
  if (!WinIsValidHandle(hwnd)) return;
  const WindowRecord& record = WinGetRecord(hwnd);
  const u32 offset = 2u * index;
  if (record.data == 0 || WinGetClassExtraBytes(record.classId) < offset + 2 ||
      MemGetSizeofMemoryBlock(record.data) < offset + 2) {
    return;
  }
  WriteLeU16(BlockData(record.data) + offset, value);
}

// A block with another owner id counts as none, so the picture calls treat a text window like a
// window without a picture.
MemHandle WinGetBitmapInfoHandle(WinHandle hwnd, u16 index) {
  const MemHandle block = WinGetDataWord(hwnd, index);
  return IsRecord(block, MID_BITMAP, kBmiSize) ? block : 0;
}

MemHandle WinGetTextInfoHandle(WinHandle hwnd, u16 index) {
  const MemHandle block = WinGetDataWord(hwnd, index);
  return IsRecord(block, MID_TEXTINFO, kTxiSize) ? block : 0;
}

// The flag bits are masked off first, so a keyed picture of code 6 still gives 2. Unlisted codes,
// 0 among them, give 1, so the result can be used as a divisor.
u16 WinFormatBytes(u8 format) {
  const u8 code = format & kBmiCodeMask;
  if (code == 5 || code == 6) return 2;
  if (code == 7) return 3;
  return 1;
}

// Agrees with WinFormatBytes: 1 byte gives code 1, 3 bytes give code 7, and each other depth gives
// code 6, which counts as 2 bytes.
u8 WinScreenFormatCode() {
  switch (ScrGetBytesPerPixel()) {
    case 1: return 1;
    case 3: return 7;
    default: return 6;
  }
}

// ---- pictures --------------------------------------------------------------------------------------

ErrorCode WinSetWindowBitmap(WinHandle hwnd, u16 pathIndex, const char* fileName, u16 masked) {
  MemHandle block = 0;
  BitmapInfo info;
  if (const ErrorCode error = PrepareForPicture(hwnd, fileName, "Setting window bitmap with too long a filename %s", &block, &info);
      error != kErrNone) {
    return error;
  }
  // Has to be read before the format is cleared on the next line.
  const bool hadWeights = (info.format & kBmiFormatWeights) != 0;
  info.format = 0;
  const std::string path = PicturePath(pathIndex, fileName);

  PictureRecord picture{};
  picture.pixels = info.pixels;
  // The mask field names a block only while the old picture had a weight mask.
  picture.mask = hadWeights ? info.mask : 0;
  picture.extra = picture.mask != 0 ? kPicExtraMask : 0;
  // The stored record gives up its pixels and mask before the load. If the load fails, the blocks
  // in the picture record are freed, and a handle still stored in the window would name a freed
  // block.
  info.pixels = 0;
  info.mask = 0;
  WinWriteBitmapInfo(block, info);
  const ErrorCode loaded = ScrLoadPicture(path.c_str(), &picture);
  if (loaded != kErrNone) {
    ScrFreePicture(&picture);
    return WinFailPictureLoad(loaded, path);
  }
  // A picture with a weight mask or a key gets a second block, the face, holding a byte-for-byte
  // copy of the pixels as loaded. The face handle of an earlier picture is passed in by address,
  // so it may be used again or replaced.
  if (picture.extra == kPicExtraMask || picture.extra == kPicExtraKey) {
    const u32 size = MemGetSizeofMemoryBlock(picture.pixels);
    if (const ErrorCode error = MemEnsureMemorySize(&info.face, size); error != kErrNone) {
      // The pixels and mask are already loaded, so they are stored in the record before the error
      // return; otherwise no handle to them would remain.
      info.pixels = picture.pixels;
      info.mask = picture.mask;
      info.format = picture.extra == kPicExtraMask ? kBmiFormatWeights : 0;
      WinWriteBitmapInfo(block, info);
      return error;
    }
    // The copy takes over the owner id of the pixels it mirrors.
    u8 owner = 0;
    MemGetMemoryID(picture.pixels, &owner);
    MemSetMemoryID(info.face, static_cast<MemoryId>(owner));
    std::memcpy(BlockData(info.face), BlockData(picture.pixels), size);
    // The weights bit is what the next load looks at to learn whether the mask field names a
    // block, so bit and field must be set together.
    info.format |= picture.extra == kPicExtraMask ? kBmiFormatWeights : kBmiFormatLevel;
    info.mask = picture.mask;
  }
  WindowRecord& record = WinGetRecord(hwnd);
  // Only a window with neither width nor height takes the picture's size; one of 100x0 stays as it
  // is.
  if (record.w == 0 && record.h == 0) {
    record.w = picture.width;
    record.h = picture.height;
  }
  StoreName(&info, pathIndex, fileName);
  // Replaces the code bits alone, so a weights or level flag set above survives.
  info.format = static_cast<u8>((info.format & ~kBmiCodeMask) | WinScreenFormatCode());
  if (masked != 0) info.format |= kBmiFormatKeyed;
  info.width = picture.width;
  info.height = picture.height;
  info.pixels = picture.pixels;
  // A paint height of 0 marks a still picture: the frame calls test for it before they divide.
  info.paintX = info.paintY = info.paintW = info.paintH = 0;
  WinWriteBitmapInfo(block, info);
  WinSetDataWord(hwnd, 1, 0);
  return kErrNone;
}

// Loads an animation as one tall picture with its frames stacked downwards. The paint rectangle
// covers a single frame, and WinSetWindowAnimFrame moves it by changing paintY alone. Eight frames
// of 40x30 give a height of 240 and a paint height of 30.
ErrorCode WinSetWindowAnimBitmap(WinHandle hwnd, u16 pathIndex, const char* fileName, u16 masked) {
  MemHandle block = 0;
  BitmapInfo info;
  if (const ErrorCode error = PrepareForPicture(hwnd, fileName, "Setting anim window bitmap with too long a filename %s", &block, &info);
      error != kErrNone) {
    return error;
  }
  const std::string path = PicturePath(pathIndex, fileName);
  AnmHeader header{};
  // The handle moves to a local and the stored record is written without it, because a failed load
  // frees the block.
  MemHandle pixels = info.pixels;
  info.pixels = 0;
  WinWriteBitmapInfo(block, info);
  const ErrorCode loaded = ScrLoadAnm(path.c_str(), &pixels, &header);
  if (loaded != kErrNone) {
    MemFreeMemory(&pixels);
    return WinFailPictureLoad(loaded, path);
  }
  WindowRecord& record = WinGetRecord(hwnd);
  if (record.w == 0 && record.h == 0) {
    record.w = header.width;
    record.h = header.height;
  }
  StoreName(&info, pathIndex, fileName);
  // A weight mask of an earlier picture stays with the record (and is freed with it).
  info.format = static_cast<u8>((header.format & kBmiCodeMask) | (info.format & kBmiFormatWeights) |
                                (masked != 0 ? kBmiFormatKeyed : 0));
  info.width = header.width;
  // Multiplied in 32 bits and capped to fit the field: 300 frames of 300 rows make 90000, stored
  // as 65535, of which the frame calls then count 218 whole frames.
  info.height = static_cast<u16>(std::min<u32>(u32{header.height} * header.frames, 0xFFFF));
  info.pixels = pixels;
  info.paintX = 0;
  info.paintY = 0;
  info.paintW = header.width;
  info.paintH = header.height;
  WinWriteBitmapInfo(block, info);
  WinSetDataWord(hwnd, 1, 0);
  return kErrNone;
}

ErrorCode WinSetWindowAnimFrame(WinHandle hwnd, u16 frame) {
  const MemHandle block = WinGetBitmapInfoHandle(hwnd, 0);
  if (block == 0) return kErrBadWindowHandle;
  BitmapInfo info;
  WinReadBitmapInfo(block, &info);
  // The number of frames is not stored but worked out from the two heights; a still picture has
  // none.
  const u32 count = info.paintH == 0 ? 0 : info.height / info.paintH;
  // With 8 frames of 30 rows, frame 3 starts at row 90. Frame 8 is past the end and falls back to
  // the first, which keeps the paint rectangle inside the picture.
  info.paintY = frame < count ? static_cast<u16>(u32{frame} * info.paintH) : 0;
  WinWriteBitmapInfo(block, info);
  return kErrNone;
}

ErrorCode WinSetWindowAnimFrameFromWindowID(WindowID wid, u16 frame) {
  return WinSetWindowAnimFrame(WinGetWinHandleFromWindowID(wid), frame);
}

ErrorCode WinGetWindowAnimFrame(WinHandle hwnd, u16* out, u16 which) {
  const MemHandle block = WinGetBitmapInfoHandle(hwnd, 0);
  if (block == 0) return kErrBadWindowHandle;
  BitmapInfo info;
  WinReadBitmapInfo(block, &info);
  // A nonzero which asks for the number of frames, 0 for the current frame: with paintY 90 and a
  // paint height of 30 that is 3. A still picture answers 0 to both.
  if (info.paintH == 0) {
    *out = 0;
  } else {
    *out = static_cast<u16>(which != 0 ? info.height / info.paintH : info.paintY / info.paintH);
  }
  return kErrNone;
}

ErrorCode WinGetWindowAnimFrameFromWindowID(WindowID wid, u16* out, u16 which) {
  return WinGetWindowAnimFrame(WinGetWinHandleFromWindowID(wid), out, which);
}

ErrorCode WinGetWindowImage(WinHandle hwnd, BitmapInfo* info) {
  const MemHandle block = WinGetBitmapInfoHandle(hwnd, 0);
  // Reading into a local leaves the caller's info alone when there is no image. What is handed out
  // are the window's own handles, not copies of the pixels.
  BitmapInfo read;
  if (block == 0 || !WinReadBitmapInfo(block, &read) || read.pixels == 0 ||
      (read.format & kBmiCodeMask) == 0) {
    return kErrNoBitmapInWindow;
  }
  *info = read;
  return kErrNone;
}

u16 WinWindowIDHasImage(WindowID wid) {
  BitmapInfo info;
  return WinGetWindowImage(WinGetWinHandleFromWindowID(wid), &info) == kErrNone ? 1 : 0;
}

// Takes over the source record as it stands, handles included, so both then name the same blocks.
// The old record need not be read, since every field is replaced. Unlike the loaders, this sets
// the window to the picture's size even if that makes it smaller.
ErrorCode WinSetWindowImage(WinHandle hwnd, const BitmapInfo* source) {
  MemHandle block = WinGetBitmapInfoHandle(hwnd, 0);
  if (block == 0) {
    const ErrorCode error =
        MemAllocateMemory(kBmiSize, &block, static_cast<void**>(nullptr), MID_BITMAP, 0);
    if (error != kErrNone) return error;
    WinSetDataWord(hwnd, 0, block);
  }
  WinWriteBitmapInfo(block, *source);
  WindowRecord& record = WinGetRecord(hwnd);
  record.w = source->width;
  record.h = source->height;
  WinSetDataWord(hwnd, 1, 0);
  return kErrNone;
}

// Swaps the pixel handle and marks it lent, while width, height and format code stay as the record
// has them; the new block is therefore read by the old measures. EnsureBitmapInfo has already
// dropped an earlier lent handle, so whatever is freed here was not lent. Passing the window's
// present handle again frees nothing.
ErrorCode WinSetWindowImageHandle(WinHandle hwnd, MemHandle pixels) {
  MemHandle block = 0;
  BitmapInfo info;
  if (const ErrorCode error = EnsureBitmapInfo(hwnd, &block, &info); error != kErrNone) {
    return error;
  }
  // A block of the window's own that the new one replaces goes back.
  if (info.pixels != 0 && info.pixels != pixels) MemFreeMemory(&info.pixels);
  info.pixels = pixels;
  info.format |= kBmiFormatLent;
  WinWriteBitmapInfo(block, info);
  WinSetDataWord(hwnd, 1, 0);
  return kErrNone;
}

ErrorCode WinGetWindowImageHandle(WinHandle hwnd, MemHandle* pixels) {
  const MemHandle block = WinGetBitmapInfoHandle(hwnd, 0);
  *pixels = 0;
  // The error means that there is no picture record. A record without pixels succeeds with a
  // handle of 0.
  if (block == 0) return kErrNoWindowBitmap;
  BitmapInfo info;
  WinReadBitmapInfo(block, &info);
  *pixels = info.pixels;
  return kErrNone;
}

// Copies a part of the window's picture into a tightly packed buffer of w times h pixels. x and y
// count in the same coordinates as the window record's position. An empty request succeeds without
// touching the buffer.
ErrorCode WinGetWindowBitmapRect(WinHandle hwnd, i16 x, i16 y, i16 w, i16 h, void* destination) {
  if (w <= 0 || h <= 0) return kErrNone;
  BitmapInfo info;
  const MemHandle block = WinGetBitmapInfoHandle(hwnd, 0);
  const bool hasPicture = block != 0 && WinReadBitmapInfo(block, &info) && info.pixels != 0;
  // Decides how large the caller's buffer has to be: the picture's pixel size if there is one,
  // else the screen's.
  const u32 bytes = hasPicture ? WinFormatBytes(info.format) : ScrGetBytesPerPixel();
  u8* out = static_cast<u8*>(destination);
  // Cleared first, so whatever part of the request lies outside the picture reads as 0.
  std::memset(out, 0, static_cast<size_t>(w) * h * bytes);
  if (!hasPicture) return kErrNone;
  const WindowRecord& record = WinGetRecord(hwnd);
  // The part in picture coordinates, clipped on every side to what the block holds.
  const i32 left = x - static_cast<i32>(record.x);
  const i32 top = y - static_cast<i32>(record.y);
  const u64 blockSize = MemGetSizeofMemoryBlock(info.pixels);
  // Must come before the division by the width on the next line.
  if (info.width == 0) return kErrNone;
  // Trusts the block over the recorded height: at 64 pixels of 2 bytes a row takes 128 bytes, so a
  // block of 1000 bytes yields 7 rows.
  const i32 rows = static_cast<i32>(std::min<u64>(info.height, blockSize / (u64{info.width} * bytes)));
  // For a window at x 100 with a picture 50 wide, a request for x 90 and width 30 has left at -10.
  // Columns 0 to 19 of the picture are copied and land in columns 10 to 29 of the buffer.
  const i32 fromX = std::max(0, left);
  const i32 toX = std::min<i32>(info.width, left + w);
  const i32 fromY = std::max(0, top);
  const i32 toY = std::min<i32>(rows, top + h);
  if (fromX >= toX || fromY >= toY) return kErrNone;
  const u8* pixels = BlockData(info.pixels);
  for (i32 row = fromY; row < toY; ++row) {
    std::memcpy(out + (static_cast<size_t>(row - top) * w + (fromX - left)) * bytes,
                pixels + (static_cast<size_t>(row) * info.width + fromX) * bytes,
                static_cast<size_t>(toX - fromX) * bytes);
  }
  return kErrNone;
}

// ---- texts -----------------------------------------------------------------------------------------

const char* WinTextOfRecord(const TextInfo& info) {
  // The text field holds either a text ID or a memory handle, and this flag alone says which. A
  // raw text comes back as a pointer into its block, so it must not be used after that block is
  // freed.
  if ((info.flags & kTxfTextId) != 0) return WinGetTextFromID(info.text);
  return RawString(info.text);
}

// Stores the text and measures it in whatever font is current, so the caller sets the font
// beforehand. Mixing the two sorts of text is fatal, because an ID taken for a memory handle, or
// the reverse, would lead to the wrong data.
ErrorCode WinStoreText(MemHandle block, TextInfo* info, u16 text, u16 flags, u16* width,
                       u16* height) {
  if ((flags & kTxfTextId) != 0 && (info->flags & kTxfTextId) == 0) {
    ErrFatalMessage("Text box should be ID based, not raw text");
  }
  if ((flags & kTxfTextId) == 0 && (info->flags & kTxfTextId) != 0) {
    ErrFatalMessage("Text box should be raw text, not ID");
  }
  // The record's own flags stay as they are; those passed in serve only for the check above.
  info->text = text;
  WinWriteTextInfo(block, *info);
  // Asked for ahead of the measurement, as in the drawing below, because the text will be drawn in
  // capitals.
  if ((info->flags & kTxfCapitals) != 0) ScrSetUpperCase(1);
  return ScrGetTextExtent(WinTextOfRecord(*info), width, height);
}

// The first text creates the record and settles its flags, font and colours. Later texts change
// the text alone. A raw text passed in belongs to the window from then on and is freed when
// another replaces it.
ErrorCode WinSetWindowText(WinHandle hwnd, u16 text, u16 flags) {
  MemHandle block = WinGetTextInfoHandle(hwnd, 0);
  TextInfo info;
  if (block != 0) {
    WinReadTextInfo(block, &info);
    // A text ID has no block to free. The same handle given again must be kept, or the record
    // would go on naming a freed block.
    if ((info.flags & kTxfTextId) == 0 && info.text != text) MemFreeMemory(&info.text);
    // WinStoreText measures in the current font. The branch for a new record needs no such call,
    // since it adopts the current font.
    ScrSetFont(info.font);
  } else {
    const ErrorCode error =
        MemAllocateMemory(kTxiSize, &block, static_cast<void**>(nullptr), MID_TEXTINFO, 0);
    if (error != kErrNone) return error;
    WinSetDataWord(hwnd, 0, block);
    info = TextInfo{};
    info.flags = flags;
    info.font = ScrGetFont();
    switch (flags & kTxfKindMask) {
      case 1: info.colour1 = 7, info.colour2 = 4, info.colour3 = 50; break;
      case 2: info.colour1 = 7, info.colour2 = 4, info.colour3 = 5; break;
      default: info.colour1 = 18, info.colour2 = 6, info.colour3 = 20; break;
    }
  }
  u16 width = 0;
  u16 height = 0;
  if (const ErrorCode error = WinStoreText(block, &info, text, flags, &width, &height);
      error != kErrNone) {
    return error;
  }
  // The margins follow the window's own flags, which a later text leaves as they are: an edit
  // box (its text set with flag 2 at each key) keeps the tight margins it was made with, and
  // does not grow 20 rows taller at the first character, its caret running out of its frame.
  u32 marginW = 20;
  u32 marginH = 20;
  // The margins are twice the offset at which the text is drawn: 10 for loose text, 6 for tight
  // text without a placement, 1 for tight text with one. A loose text of 60x14 therefore needs a
  // window of at least 80x34.
  if ((info.flags & kTxfTight) != 0) {
    const bool placed = (info.flags & (kTxfLeft | kTxfCentre | kTxfRight)) != 0;
    marginW = placed ? 2 : 12;
    marginH = 2;
  }
  GrowWindow(hwnd, width + marginW, height + marginH);
  return kErrNone;
}

// Makes a copy with its terminator, so the caller keeps its own string. The flags should not
// include the text ID bit, because what is passed on is a memory handle.
ErrorCode WinSetWindowString(WinHandle hwnd, const char* string, u16 flags) {
  const u32 size = static_cast<u32>(std::strlen(string)) + 1;
  MemHandle block = 0;
  char* data = nullptr;
  if (const ErrorCode error = MemAllocateMemory(size, &block, &data, MID_WIN, 0);
      error != kErrNone) {
    return error;
  }
  std::memcpy(data, string, size);
  return WinSetWindowText(hwnd, block, flags);
}

ErrorCode WinReplaceWindowString(WinHandle hwnd, const char* string) {
  TextInfo info;
  // The flags already in force are reused, or 0 for a window without a text. Clearing the ID bit
  // does not convert a window based on text IDs: its record keeps the bit, and WinStoreText
  // reports the mismatch as fatal.
  const u16 flags = WinReadTextInfo(WinGetTextInfoHandle(hwnd, 0), &info) ? info.flags : 0;
  return WinSetWindowString(hwnd, string, static_cast<u16>(flags & ~kTxfTextId));
}

ErrorCode WinSetLabelledControlText(WinHandle hwnd, u16 text, u16 flags) {
  u16 count = 0;
  const u16* slots = WinGetChildSlots(hwnd, &count);
  // The text goes to the child in the second slot, not to the control itself, so there must be two
  // slots and the second must hold a live window.
  if (slots == nullptr || count < 2 || !WinIsValidHandle(slots[1])) return kErrBadWindowHandle;
  return WinSetWindowText(slots[1], text, flags);
}

// Counts the terminator, so it is the buffer size that WinGetWindowText needs: "Yes" gives 4 and
// an empty raw string gives 1. Only a window with no text at all gives 0.
ErrorCode WinGetWindowTextLength(WinHandle hwnd, u32* length) {
  *length = 0;
  const MemHandle block = WinGetTextInfoHandle(hwnd, 0);
  if (block == 0) return kErrNone;
  TextInfo info;
  WinReadTextInfo(block, &info);
  // Text 0 is a proper text when it is an ID; as a memory handle it means none.
  if (info.text == 0 && (info.flags & kTxfTextId) == 0) return kErrNone;
  *length = static_cast<u32>(std::strlen(WinTextOfRecord(info))) + 1;
  return kErrNone;
}

// Takes no buffer size, so the caller must provide at least the bytes told by
// WinGetWindowTextLength, and one byte even where that is 0.
ErrorCode WinGetWindowText(WinHandle hwnd, char* buffer) {
  buffer[0] = '\0';
  const MemHandle block = WinGetTextInfoHandle(hwnd, 0);
  if (block == 0) return kErrNone;
  TextInfo info;
  WinReadTextInfo(block, &info);
  if (info.text == 0 && (info.flags & kTxfTextId) == 0) return kErrNone;
  const char* text = WinTextOfRecord(info);
  std::memcpy(buffer, text, std::strlen(text) + 1);
  return kErrNone;
}

ErrorCode WinGetWindowTextSize(WinHandle hwnd, i16* width, i16* height) {
  *width = 0;
  *height = 0;
  // Reads the bare data word, because WinGetTextInfoHandle would give 0 both for an empty word and
  // for a block that is no text record, and the two are treated differently here.
  const MemHandle block = WinGetDataWord(hwnd, 0);
  if (block == 0) return kErrNone;
  if (!IsRecord(block, MID_TEXTINFO, kTxiSize)) {
    u8 owner = 0;
    MemGetMemoryID(block, &owner);
    if (owner != MID_TEXTINFO) return kErrNone;  // a picture window has no text to measure
    ErrFatalMessage("Invalid window for text size request.");
    return kErrFreeText;
  }
  TextInfo info;
  WinReadTextInfo(block, &info);
  // Measuring needs the record's font. The previous one is put back before the error is looked at,
  // so a failed measurement does not leave the font changed.
  const u16 previous = ScrGetFont();
  ScrSetFont(info.font);
  const std::string text = WinTextOfRecord(info);
  u16 w = 0;
  u16 h = 0;
  const ErrorCode error = ScrGetTextExtent(text.c_str(), &w, &h);
  ScrSetFont(previous);
  if (error != kErrNone) return error;
  *width = static_cast<i16>(w);
  *height = static_cast<i16>(h);
  return kErrNone;
}

void WinDrawWindowText(u16 slot, MemHandle textInfo) {
  TextInfo info;
  if (!WinReadTextInfo(textInfo, &info)) return;
  WinDrawWindowTextColoured(slot, textInfo, info.colour1, info.colour2, false);
}

// The text in the given colours; the buttons draw their highlighted state through it.
void WinDrawWindowTextColoured(u16 slot, MemHandle textInfo, u8 colour1, u8 colour2,
                                bool middle) {
  TextInfo info;
  if (!WinReadTextInfo(textInfo, &info)) return;
  // Slots count from 0 and handles from 1, so slot 4 is handle 5.
  const WindowRecord& record = WinGetRecord(static_cast<WinHandle>(slot + 1));
  const i32 x = record.x;
  const i32 y = record.y;
  const i32 w = record.w;
  const i32 h = record.h;
  // Kind 1 lays a solid ground in the second colour and kind 2 a checkered one; for other kinds
  // whatever is already on the screen shows between the letters.
  switch (info.flags & kTxfKindMask) {
    case 1:
      ScrFillRect(0, info.colour2, static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(w),
                  static_cast<i16>(h));
      break;
    case 2:
      ScrFillRectChecker(0, info.colour2, static_cast<i16>(x), static_cast<i16>(y),
                         static_cast<i16>(w), static_cast<i16>(h));
      break;
    default:
      break;
  }
  ScrSetFont(info.font);
  const char* text = WinTextOfRecord(info);
  i32 tx = x + 10;
  i32 ty = y + 10;
  // Centre and right are tested first since they need the text's width; they win over the left and
  // tight flags, and centre wins over right.
  if ((info.flags & (kTxfCentre | kTxfRight)) != 0) {
    if ((info.flags & kTxfCapitals) != 0) ScrSetUpperCase(1);
    u16 tw = 0;
    u16 th = 0;
    if (const ErrorCode error = ScrGetTextExtent(text, &tw, &th); error != kErrNone) {
      ErrFatalError(error);
      return;
    }
    // In a window 100 wide, a text of 40 starts 29 pixels in when centred and 58 when set to the
    // right.
    tx = (info.flags & kTxfCentre) != 0 ? x + (w - tw) / 2 - 1 : x + w - tw - 2;
    ty = y + 1;
  } else if ((info.flags & kTxfLeft) != 0) {
    tx = x + 1;
    ty = (info.flags & kTxfTight) != 0 ? y + 1 : y + 10;
  } else if ((info.flags & kTxfTight) != 0) {
    tx = x + 6;
    ty = y + 1;
  }
  // Overrides the vertical place alone: a text 14 high in a window 30 high starts 8 rows down. If
  // measuring fails, the row chosen above stands.
  if (middle) {
    if ((info.flags & kTxfCapitals) != 0) ScrSetUpperCase(1);
    u16 tw = 0;
    u16 th = 0;
    if (ScrGetTextExtent(text, &tw, &th) == kErrNone) ty = y + (h - th) / 2;
  }
  ScrSetTextColour(colour1);
  ScrSetTextSecondColour(colour2);
  if ((info.flags & kTxfCapitals) != 0) {
    const size_t length = std::strlen(text);
    // The copy also has to hold the terminator, so 119 characters is the most that fits.
    if (length >= kCapitalsLimit) {
      ErrFatalMessage("Capitalisation of longer text not handled yet!");
      return;
    }
    char upper[kCapitalsLimit];
    // Runs up to and including the terminator, which UpperCase leaves as 0. The text in the record
    // stays in its own case.
    for (size_t i = 0; i <= length; ++i) upper[i] = static_cast<char>(UpperCase(static_cast<u8>(text[i])));
    ScrDrawTextLines(upper, static_cast<i16>(tx), static_cast<i16>(ty));
    return;
  }
  ScrDrawTextLines(text, static_cast<i16>(tx), static_cast<i16>(ty));
}

// ---- colours and fonts -------------------------------------------------------------------------------

void WinSetTextColour(WinHandle hwnd, u8 colour) {
  ChangeTextRecord(hwnd, kColourError, [&](TextInfo& info) { info.colour1 = colour; });
}
void WinSetTextBackColour(WinHandle hwnd, u8 colour) {
  ChangeTextRecord(hwnd, kColourError, [&](TextInfo& info) { info.colour2 = colour; });
}
void WinSetTextThirdColour(WinHandle hwnd, u8 colour) {
  ChangeTextRecord(hwnd, kColourError, [&](TextInfo& info) { info.colour3 = colour; });
}
void WinSetTextColours(WinHandle hwnd, u8 colour1, u8 colour2) {
  ChangeTextRecord(hwnd, kColourError, [&](TextInfo& info) {
    info.colour1 = colour1;
    info.colour2 = colour2;
  });
}

u8 WinGetTextColour(WinHandle hwnd) {
  u8 colour = 0;
  ChangeTextRecord(hwnd, kColourError, [&](TextInfo& info) { colour = info.colour1; });
  return colour;
}

u8 WinGetTextThirdColour(WinHandle hwnd) {
  u8 colour = 0;
  ChangeTextRecord(hwnd, kColourError, [&](TextInfo& info) { colour = info.colour3; });
  return colour;
}

// Switches between the two grounds: 0 gives the solid one, any other value the checkered one. The
// remaining flags, such as the placement, are kept.
void WinSetTextKind(WinHandle hwnd, u16 flag) {
  ChangeTextRecord(hwnd, kColourError, [&](TextInfo& info) {
    info.flags = static_cast<u16>((info.flags & ~kTxfKindMask) | (flag != 0 ? 2 : 1));
  });
}

void WinSetWindowFont(WinHandle hwnd, u16 font) {
  const MemHandle block = TextRecordOrFatal(hwnd, kFontError);
  if (block == 0) return;
  TextInfo info;
  WinReadTextInfo(block, &info);
  // An unchanged font ends the call here, so the window is not measured or grown again.
  if (info.font == font) return;
  info.font = font;
  // Must be written before the measurement, because WinGetWindowTextSize reads the record from its
  // block afresh.
  WinWriteTextInfo(block, info);
  i16 width = 0;
  i16 height = 0;
  if (const ErrorCode error = WinGetWindowTextSize(hwnd, &width, &height); error != kErrNone) {
    ErrFatalError(error);
    return;
  }
  // A smaller font leaves the window at its present size, since GrowWindow does not shrink.
  GrowWindow(hwnd, static_cast<u16>(width), static_cast<u16>(height));
}

u16 WinGetWindowFont(WinHandle hwnd) {
  u16 font = 0;
  ChangeTextRecord(hwnd, kFontError, [&](TextInfo& info) { font = info.font; });
  return font;
}

// The two bits are returned where they stand in the flags, not shifted down, so the answer is 0,
// 8, 16 or 24.
u16 WinGetButtonType(WinHandle hwnd) {
  u16 type = 0;
  ChangeTextRecord(hwnd, "Invalid window for button type request!",
                   [&](TextInfo& info) { type = info.flags & 0x18; });
  return type;
}

// ---- other -----------------------------------------------------------------------------------------

u16 WinIsDescendant(WinHandle hwnd, WinHandle ancestor) {
  if (hwnd == 0 || !WinIsValidHandle(hwnd)) return 0;
  // The walk begins at the parent, so a window does not count as its own descendant unless the
  // tree is cyclic.
  WinHandle at = WinGetParent(hwnd);
  // A cyclic tree must not hang the walk: no chain is longer than the table.
  for (u16 steps = 0; at != 0 && steps < kWinTableSize; ++steps) {
    if (at == ancestor) return 1;
    if (!WinIsValidHandle(at)) return 0;
    at = WinGetParent(at);
  }
  return 0;
}

// Writes one value into the part of a mask that lies inside or outside a marked rectangle. The
// mask holds one byte per pixel of the area, row after row, and the area's right and bottom edges
// belong to it: 10,10 to 19,19 needs 100 bytes. Flag 1 picks the inside instead of the outside,
// flag 2 writes 0 instead of 255. Bytes in the part not picked keep their value, so several calls
// can build up one mask.
ErrorCode WinMaskRect(const i16* area, const i16* marked, MemHandle mask, u16 flags) {
  const i32 left = area[0], top = area[1], right = area[2], bottom = area[3];
  if (right < left || bottom < top) return kErrNone;
  const i32 width = right - left + 1;
  const i32 height = bottom - top + 1;
  if (mask == 0 || MemGetSizeofMemoryBlock(mask) < static_cast<u32>(width) * height) {
    return kErrInvalidMemoryHandle;
  }
  u8* bytes = BlockData(mask);
  const u8 value = (flags & 2) != 0 ? 0 : 255;
  const bool inside = (flags & 1) != 0;
  const bool overlap = top < marked[3] && left < marked[2] && right >= marked[0] &&
                       bottom >= marked[1];
  // Without an overlap the whole area is outside, so it is filled completely or, when the inside
  // was asked for, left alone.
  if (!overlap) {
    if (!inside) std::memset(bytes, value, static_cast<size_t>(width) * height);
    return kErrNone;
  }
  const i32 inLeft = std::max<i32>(left, marked[0]);
  const i32 inRight = std::min<i32>(right, marked[2]);
  const i32 inTop = std::max<i32>(top, marked[1]);
  const i32 inBottom = std::min<i32>(bottom, marked[3]);
  for (i32 y = top; y <= bottom; ++y) {
    u8* row = bytes + static_cast<size_t>(y - top) * width;
    for (i32 x = left; x <= right; ++x) {
      const bool in = x >= inLeft && x <= inRight && y >= inTop && y <= inBottom;
      // For an area of 10,10 to 19,19 and a marked rectangle of 12,12 to 15,15, the inside is 16
      // bytes and the outside the other 84.
      if (in == inside) row[x - left] = value;
    }
  }
  return kErrNone;
}
