/*
 * Turns picture files into pixel blocks and resamples, composites and dissolves such pixels. The
 * readers for PCX, 24-bit and ANM data pull the whole file into a temporary ScrPictureFile, check
 * its size against the header, have ScrEnsurePictureBlock provide the output block and then decode
 * or convert into it; ScrLoadPicture only picks a reader by the name's extension. PCX pixels stay
 * one palette byte each, while the other formats are brought to the screen's pixel size. The key
 * colour ties the last group together: the dissolves write it where a sprite has no weight, and
 * ScrCompositeImages skips it. Nothing is kept between calls, but the screen's pixel settings are
 * read on each use and must already be right.
 */
#include "display/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/services.h"
#include "display/egb.h"
#include "display/jpeg.h"
#include "display/screen.h"

namespace {

constexpr u32 kPcxHeaderSize = 128;
// 256 colours of three bytes each, stored as the last bytes of the file.
constexpr u32 kPcxPaletteSize = 768;
constexpr u32 kP24HeaderSize = 18;
constexpr u32 kAnmHeaderSize = 8;
// The batch sizes from here on are pixel counts between two calls of the sound service, so that
// long loops do not starve it.
constexpr u32 kAnmBatch = 10000;
constexpr u32 kDissolveBatch = 8000;
constexpr u32 kDissolveBatchBytes = 10000;
constexpr u32 kLevelBatch = 2000;

// Red and blue full, green zero: 31 << 10 | 31 is 0x7C1F in 5-5-5, and 31 << 11 | 31 is 0xF81F in
// 5-6-5. A pixel must equal the key of the current packing exactly, so the key is worked out from
// the green bits on each use.
u16 KeyColour(u32 greenBits) { return greenBits == 15 ? 0x7C1F : 0xF81F; }

// The 24-bit key: full red and blue, no green, with a little slack for lossy sources.
bool IsKey24(const u8* bgr) { return bgr[2] >= 252 && bgr[1] < 4 && bgr[0] >= 252; }

void FailUnrecognisedDissolve() { ErrFatalMessage("Attempting to dissolve unrecognised data!"); }

// ---- PCX ---------------------------------------------------------------------------------------

void FillPcxHeader(const u8* bytes, PcxHeader* header) {
  // Reads the first 16 bytes, so callers check the file size first. The 24-bit reader uses it too,
  // on its 18-byte header, and then overwrites xmax and ymax with the real size.
  header->manufacturer = bytes[0];
  header->version = bytes[1];
  header->encoding = bytes[2];
  header->bitsPerPixel = bytes[3];
  header->xmin = ReadLeU16(bytes + 4);
  header->ymin = ReadLeU16(bytes + 6);
  header->xmax = ReadLeU16(bytes + 8);
  header->ymax = ReadLeU16(bytes + 10);
  header->horizontalResolution = ReadLeU16(bytes + 12);
  header->verticalResolution = ReadLeU16(bytes + 14);
}

// Rows of exactly `width` pixels: a byte above 192 is a run of (byte & 63) copies of the next
// byte, anything else one pixel. A run that crosses a row's end, or a body that ends before the
// last row, is the row error. With `remap`, runs of colour 196 are written as 55.
ErrorCode DecodePcxRows(const u8* data, const u8* end, u8* out, u32 width, u32 height, bool remap) {
  for (u32 row = 0; row < height; ++row) {
    ScrServiceSound();
    // Columns restart at zero on each row because a run may not carry over into the next one.
    u32 column = 0;
    while (column < width) {
      if (data >= end) return kErrBadPicture;
      u8 value = *data++;
      u32 count = 1;
      // 192 itself is a plain pixel, so a run's count is 1 to 63 and never 0; each pass therefore
      // moves the column on and the loop ends. For example 0xC5 0x07 gives five pixels of colour
      // 7.
      if (value > 192) {
        count = value & 63;
        if (data >= end) return kErrBadPicture;
        value = *data++;
        if (remap && value == 196) value = 55;
      }
      // Checked before the write, which keeps the memset inside the row. With width 10 and column
      // 8, a run of 3 is refused.
      if (count > width - column) return kErrBadPicture;
      std::memset(out + column, value, count);
      column += count;
    }
    out += width;
  }
  return kErrNone;
}

// The common PCX read. `palette` (may be null) gets the 6-bit palette.
ErrorCode LoadPcx(const char* name, MemHandle* pixels, PcxHeader* header, u8* palette, bool remap) {
  ScrPictureFile file;
  ErrorCode error = ScrReadPictureFile(name, &file);
  if (error != kErrNone) return error;
  // The palette and the one byte in front of it must not be decoded as pixels. The remapped read
  // expects no palette, so there the body runs to the end of the file.
  const u32 tail = remap ? 0 : kPcxPaletteSize + 1;
  if (file.size < kPcxHeaderSize + tail) return kErrBadPicture;
  PcxHeader read;
  FillPcxHeader(file.data, &read);
  // xmax is the last column, so the width is xmax + 1 rounded up to an even number: 639 gives 640,
  // and 638 gives 640 as well. The sum is done in 32 bits, so an xmax of 65535 gives 65536 and is
  // refused below instead of wrapping to 0.
  const u32 width = (static_cast<u32>(read.xmax) + 2) & ~1u;
  const u32 height = static_cast<u32>(read.ymax) + 1;
  if (width > 0xFFFF || height > 0xFFFF) return kErrBadPicture;
  // From here on the header's xmax and ymax hold the width and height, not the last column and
  // row. The caller's header is filled before the decode, so it may have changed even when an
  // error comes back.
  read.xmax = static_cast<u16>(width);
  read.ymax = static_cast<u16>(height);
  *header = read;

  error = ScrEnsurePictureBlock(pixels, static_cast<u64>(width) * height, MID_SCREEN);
  if (error != kErrNone) return error;
  u8* out = nullptr;
  MemGetPointerFromID(*pixels, &out);
  const u8* bodyEnd = file.data + file.size - tail;
  error = DecodePcxRows(file.data + kPcxHeaderSize, bodyEnd, out, width, height, remap);
  if (error != kErrNone) return error;
  if (palette != nullptr) {
    const u8* stored = file.data + file.size - kPcxPaletteSize;
    // Drops each component from 8 bits to 6: 255 becomes 63.
    for (u32 i = 0; i < kPcxPaletteSize; ++i) palette[i] = stored[i] >> 2;
  }
  return kErrNone;
}

// A case-sensitive search that matches anywhere in the name, not only at its end.
bool Contains(const char* name, const char* text) { return std::strstr(name, text) != nullptr; }

// ---- ANM ---------------------------------------------------------------------------------------

void ConvertAnm16To24(const u8* from, u8* to, u64 count, u32 greenBits) {
  // Works through the pixels in pieces with a sound call before each: 25000 pixels go as 10000,
  // 10000 and 5000. Indexes are 64-bit because width x height x frames can exceed 32 bits.
  for (u64 done = 0; done < count;) {
    ScrServiceSound();
    const u64 piece = count - done < kAnmBatch ? count - done : kAnmBatch;
    for (u64 i = 0; i < piece; ++i) ScrUnpackPixel(ReadLeU16(from + (done + i) * 2), greenBits, to + (done + i) * 3);
    done += piece;
  }
}

void ConvertAnm24To16(const u8* from, u8* to, u64 count, u32 greenBits) {
  for (u64 done = 0; done < count;) {
    ScrServiceSound();
    // The cap on the piece also makes the cast of the count to 32 bits below lossless.
    const u64 piece = count - done < kAnmBatch ? count - done : kAnmBatch;
    ScrConvertPixels(from + done * 3, 3, to + done * 2, 2, static_cast<u32>(piece), greenBits,
                     nullptr);
    done += piece;
  }
}

ErrorCode LoadEgbStrip(const char* name, MemHandle* pixels, AnmHeader* header) {
  const u16 screenBytes = ScrGetBytesPerPixel();
  u8 egb[kEgbHeaderSize] = {};
  // The header block works in both directions: byte 3 tells the EGB reader the wanted pixel size,
  // and after the load the width, height and frame count are taken from bytes 8, 10 and 12.
  egb[3] = screenBytes == 2 ? 2 : 3;
  const ErrorCode error = EgbLoadPicture(name, pixels, egb);
  if (error != kErrNone) return error;
  header->width = ReadLeU16(egb + 8);
  header->height = ReadLeU16(egb + 10);
  header->frames = ReadLeU16(egb + 12);
  // The same format codes as ScrLoadAnm gives its converted strips: 6 for 2-byte pixels, 7 for
  // 3-byte ones.
  header->format = screenBytes == 2 ? 6 : 7;
  header->unused = 0;
  return kErrNone;
}

// ---- dissolve arithmetic -----------------------------------------------------------------------

struct Channels {
  // Values of 0 to 255 held in 32 bits, so that the products of the blends (at most 255 x 255 =
  // 65025) fit before the division.
  u32 blue;
  u32 green;
  u32 red;
};

// Fields widened by repeating their top bits, so that full white is 255 and a blend at weight
// 128 of white over black gives 128 in each channel (0x8410 in 5-6-5).
Channels ExpandFull(u16 pixel, u32 greenBits) {
  Channels c;
  const u32 blue = pixel & 31;
  c.blue = (blue << 3) | (blue >> 2);
  if (greenBits == 15) {
    // The top bits fill the low ones: 31 gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. A 6-bit
    // green needs only two bits filled, hence the different shifts below.
    const u32 green = (pixel >> 5) & 31;
    const u32 red = (pixel >> 10) & 31;
    c.green = (green << 3) | (green >> 2);
    c.red = (red << 3) | (red >> 2);
  } else {
    const u32 green = (pixel >> 5) & 63;
    const u32 red = pixel >> 11;
    c.green = (green << 2) | (green >> 4);
    c.red = (red << 3) | (red >> 2);
  }
  return c;
}

// Fields times 8 (a 6-bit green times 4): full white is 248, 252, 248.
Channels ExpandShift(u16 pixel, u32 greenBits) {
  u8 bgr[3];
  ScrUnpackPixel(pixel, greenBits, bgr);
  return {bgr[0], bgr[1], bgr[2]};
}

u16 Blend16(const Channels& a, const Channels& b, u32 w, u32 greenBits) {
  // w is A's share out of 255 and B gets the rest. The result is a weighted mean, so it never
  // exceeds the larger input and the casts to 8 bits lose nothing. The division truncates: 248
  // over 0 at weight 100 gives 97.
  const u32 blue = (a.blue * w + b.blue * (255 - w)) / 255;
  const u32 green = (a.green * w + b.green * (255 - w)) / 255;
  const u32 red = (a.red * w + b.red * (255 - w)) / 255;
  return ScrPackPixel(static_cast<u8>(blue), static_cast<u8>(green), static_cast<u8>(red),
                      greenBits);
}

void Blend24(u8* to, const u8* a, const u8* b, u32 w) {
  // Each byte is read before it is written, so the destination may be the same pixel as either
  // source.
  for (int i = 0; i < 3; ++i) to[i] = static_cast<u8>((a[i] * w + b[i] * (255 - w)) / 255);
}

// Scales each channel to 200/255, about 78 percent: 248 becomes 194.
Channels Dim(Channels c) { return {c.blue * 200 / 255, c.green * 200 / 255, c.red * 200 / 255}; }

// Whether B's first pixel is bright enough that the sprite over it is dimmed.
bool BackgroundIsBright(u16 pixel, u32 greenBits) {
  const Channels wide = ExpandShift(pixel, greenBits);
  // The channels are compared on a common scale of 0 to 31, so a 6-bit green is halved first.
  const float r = static_cast<float>(greenBits == 15 ? (pixel >> 10) & 31 : pixel >> 11);
  const float g = static_cast<float>(greenBits == 15 ? (pixel >> 5) & 31 : ((pixel >> 5) & 63) >> 1);
  const float b = static_cast<float>(pixel & 31);
  const float capped = std::min(static_cast<float>(wide.blue) * 1.2f, 255.0f);
  float value;
  // Picks the strongest channel after weighting green by 0.8 and blue by 1.2, then tests that
  // channel's widened value against 150. In 5-6-5, pure green 0x07E0 gives 252 x 0.8 = 201 and is
  // bright; a grey with all fields at 15 goes by blue, 120 x 1.2 = 144, and is not.
  if (g * 0.8f >= r) {
    value = b * 1.2f < g * 0.8f ? static_cast<float>(wide.green) * 0.8f : capped;
  } else {
    value = b * 1.2f < r ? static_cast<float>(wide.red) : capped;
  }
  return static_cast<int>(value) > 150;
}

// Rows of `bytes`-sized pixels: the map from destination to source columns and rows.
u32 MapIndex(u32 index, u32 sourceSize, u32 destinationSize) {
  // Nearest lower source index, multiplied in 64 bits so that it cannot overflow. Going from 4 to
  // 6 pixels the indexes are 0, 0, 1, 2, 2, 3; any index below the destination size stays below
  // the source size.
  return static_cast<u32>(static_cast<u64>(index) * sourceSize / destinationSize);
}

// Guards the pixel loops, which trust the record's width and height: a handle of 0 is ruled out
// before the size is asked for.
bool BlockHolds(MemHandle handle, u64 size) {
  return handle != 0 && MemGetSizeofMemoryBlock(handle) >= size;
}

}  // namespace

// ---- shared reader helpers ---------------------------------------------------------------------

ScrPictureFile::~ScrPictureFile() { MemFreeMemory(&block); }

// Reads the whole file into a block owned by `file`, whose destructor frees it, so callers can
// return early at any point. The data pointer dies with that object. `data` and `size` are set
// only after a complete read; an empty file or a short read is a bad picture.
ErrorCode ScrReadPictureFile(const char* name, ScrPictureFile* file) {
  std::string path = name;  // the file layer may change the drive letter
  int handle = -1;
  const ErrorCode error = FilOpen(&handle, path.data(), kFilRead);
  if (error != kErrNone) return error;
  const i32 length = FilLength(handle);
  if (length <= 0) {
    FilClose(handle);
    return kErrBadPicture;
  }
  u8* data = nullptr;
  const ErrorCode allocated =
      MemAllocateMemory(static_cast<u32>(length), &file->block, &data, MID_IMGRD, 0);
  if (allocated != kErrNone) {
    // The file handle has no owner object, so each way out after the open has to close it.
    FilClose(handle);
    return allocated;
  }
  const i32 read = FilRead(handle, data, static_cast<u32>(length));
  FilClose(handle);
  if (read != length) return kErrBadPicture;
  file->data = data;
  file->size = static_cast<u32>(length);
  return kErrNone;
}

void ScrBuildPictureName(const PictureRecord& record, char* out, u32 size) {
  // The name field may be filled to its last byte without a terminator, so its length is bounded
  // and passed as the precision. A path too long for `out` is cut to fit and still terminated.
  const size_t nameLength = strnlen(record.fileName.data(), record.fileName.size());
  std::snprintf(out, size, "%s%.*s", GcfGetDataPath(record.dataFolder),
                static_cast<int>(nameLength), record.fileName.data());
}

ErrorCode ScrEnsurePictureBlock(MemHandle* block, u64 size, MemoryId owner) {
  if (size == 0) return kErrZeroByteBlock;
  // Anything past the cap is refused by the manager; do not let a 64-bit size wrap into a
  // small one on the way there.
  const u32 asked = size > std::numeric_limits<u32>::max() ? std::numeric_limits<u32>::max()
                                                           : static_cast<u32>(size);
  const ErrorCode error = MemEnsureMemorySize(block, asked);
  if (error != kErrNone) return error;
  // Tags the block after the size call, since that call may have had to make it and takes no
  // owner.
  MemTagMemory(*block, owner);
  return kErrNone;
}

void ScrUnpackPixel(u16 pixel, u32 greenBits, u8* bgr) {
  // The low bits are left at zero, so full white comes out as 248, 252, 248 in 5-6-5. ExpandFull
  // is the version that reaches 255.
  bgr[0] = static_cast<u8>((pixel & 31) * 8);
  if (greenBits == 15) {
    bgr[1] = static_cast<u8>(((pixel >> 5) & 31) * 8);
    bgr[2] = static_cast<u8>(((pixel >> 10) & 31) * 8);
  } else {
    bgr[1] = static_cast<u8>(((pixel >> 5) & 63) * 4);
    bgr[2] = static_cast<u8>((pixel >> 11) * 8);
  }
}

void ScrConvertPixels(const u8* source, u16 sourceBytes, u8* destination, u16 wantedBytes,
                      u32 count, u32 greenBits, u8* mask) {
  if (sourceBytes == 2) {
    // Equal sizes are copied as they are: both sides are taken to use the screen's packing. A
    // 2-byte source has no alpha, so the mask is not written in this branch.
    if (wantedBytes == 2) {
      std::memcpy(destination, source, static_cast<size_t>(count) * 2);
    } else {
      for (u32 i = 0; i < count; ++i) ScrUnpackPixel(ReadLeU16(source + i * 2), greenBits, destination + i * 3);
    }
    return;
  }
  for (u32 i = 0; i < count; ++i) {
    const u8* from = source + static_cast<size_t>(i) * sourceBytes;
    if (wantedBytes == 3) {
      destination[i * 3] = from[0];
      destination[i * 3 + 1] = from[1];
      destination[i * 3 + 2] = from[2];
    } else {
      WriteLeU16(destination + i * 2, ScrPackPixel(from[0], from[1], from[2], greenBits));
    }
    // Only a 4-byte source carries a mask value, in its fourth byte; for 3-byte pixels the mask
    // buffer is left untouched.
    if (mask != nullptr && sourceBytes == 4) mask[i] = from[3];
  }
}

void ScrPrepareMaskField(PictureRecord* record, bool wantMask) {
  // Without the mask marker in `extra` the field is not treated as an owned block, so it is
  // cleared and not freed. With the marker, a wanted mask is left in place for the reader to
  // reuse.
  if (record->extra != kPicExtraMask) {
    record->mask = 0;
  } else if (!wantMask) {
    MemFreeMemory(&record->mask);
  }
}

void ScrServiceSound() {
  CoreServiceSound();
}

// ---- readers ---------------------------------------------------------------------------------

ErrorCode ScrLoadPcx(const char* name, MemHandle* pixels, PcxHeader* header) {
  // These two extensions hold 24-bit rows, not palette runs, so the caller gets pixels of the
  // screen's size here and one byte a pixel otherwise.
  if (Contains(name, ".P24") || Contains(name, ".TGA")) return ScrLoadP24(name, pixels, header);
  return LoadPcx(name, pixels, header, nullptr, false);
}

ErrorCode ScrLoadPcxWithPalette(const char* name, MemHandle* pixels, PcxHeader* header,
                                u8* palette) {
  // A 24-bit picture has no palette, and `palette` is then left as it was.
  if (Contains(name, ".P24") || Contains(name, ".TGA")) return ScrLoadP24(name, pixels, header);
  return LoadPcx(name, pixels, header, palette, false);
}

ErrorCode ScrLoadPcxRemapped(const char* name, MemHandle* pixels, PcxHeader* header) {
  return LoadPcx(name, pixels, header, nullptr, true);
}

ErrorCode ScrLoadPcxPalette(const char* name, MemHandle* palette) {
  ScrPictureFile file;
  ErrorCode error = ScrReadPictureFile(name, &file);
  if (error != kErrNone) return error;
  if (file.size < kPcxPaletteSize) return kErrBadPicture;
  error = ScrEnsurePictureBlock(palette, kPcxPaletteSize, MID_SCREEN);
  if (error != kErrNone) return error;
  u8* out = nullptr;
  MemGetPointerFromID(*palette, &out);
  // Takes the file's last 768 bytes without looking at the header. Unlike the palette LoadPcx
  // returns, the components keep their full 8 bits and are stored blue first.
  const u8* stored = file.data + file.size - kPcxPaletteSize;
  for (u32 i = 0; i < kPcxPaletteSize; i += 3) {
    out[i] = stored[i + 2];
    out[i + 1] = stored[i + 1];
    out[i + 2] = stored[i];
  }
  return kErrNone;
}

ErrorCode ScrLoadP24(const char* name, MemHandle* pixels, PcxHeader* header) {
  ScrPictureFile file;
  ErrorCode error = ScrReadPictureFile(name, &file);
  if (error != kErrNone) return error;
  if (file.size < kP24HeaderSize) return kErrBadPicture;
  const u16 width = ReadLeU16(file.data + 12);
  const u16 height = ReadLeU16(file.data + 14);
  const u16 wanted = ScrGetBytesPerPixel();
  const u64 count = static_cast<u64>(width) * height;
  // The count is 64-bit, since 65535 x 65535 x 3 does not fit in 32 bits. The header size was
  // checked above, so the subtraction cannot go below zero. Bytes after the pixels are ignored.
  if (count == 0 || file.size - kP24HeaderSize < count * 3) return kErrBadPicture;
  if (wanted != 2 && wanted != 3) return kErrScreenMode;
  PcxHeader read;
  FillPcxHeader(file.data, &read);
  read.xmax = width;
  read.ymax = height;
  *header = read;

  error = ScrEnsurePictureBlock(pixels, count * wanted, MID_SCREEN);
  if (error != kErrNone) return error;
  u8* out = nullptr;
  MemGetPointerFromID(*pixels, &out);
  const u32 greenBits = ScrGetGreenBits();
  const bool reversed = ScrGetRgbOrder() != 1;
  const u64 rowBytes = static_cast<u64>(width) * wanted;
  for (u32 row = 0; row < height; ++row) {
    ScrServiceSound();
    const u8* from = file.data + kP24HeaderSize + static_cast<u64>(row) * width * 3;
    // The first row in the file goes to the last row of the block: with height 100, row 0 lands on
    // row 99 and row 99 on row 0.
    u8* to = out + (height - 1u - row) * rowBytes;  // bottom row first in the file
    ScrConvertPixels(from, 3, to, wanted, width, greenBits, nullptr);
    // Only 3-byte output is swapped here.
    if (wanted == 3 && reversed) {
      for (u32 x = 0; x < width; ++x) std::swap(to[x * 3], to[x * 3 + 2]);
    }
  }
  return kErrNone;
}

ErrorCode ScrLoadAnm(const char* name, MemHandle* pixels, AnmHeader* header) {
  if (Contains(name, ".EGB")) return LoadEgbStrip(name, pixels, header);
  ScrPictureFile file;
  ErrorCode error = ScrReadPictureFile(name, &file);
  if (error != kErrNone) return error;
  if (file.size < kAnmHeaderSize) return kErrBadPicture;
  AnmHeader read;
  read.width = ReadLeU16(file.data);
  read.height = ReadLeU16(file.data + 2);
  read.frames = ReadLeU16(file.data + 4);
  read.format = file.data[6];
  read.unused = file.data[7];
  u16 storedBytes = 0;
  if (read.format == 5 || read.format == 6) storedBytes = 2;
  if (read.format == 7) storedBytes = 3;
  // Three 16-bit factors times 3 bytes still fit in 64 bits. The comparison with the file size
  // then limits the count to what is really present, before anything is allocated or copied.
  const u64 count = static_cast<u64>(read.width) * read.height * read.frames;
  if (storedBytes == 0 || count == 0 || file.size - kAnmHeaderSize < count * storedBytes) {
    return kErrBadPicture;
  }
  const u16 screenBytes = ScrGetBytesPerPixel();
  // Conversion is needed only when the stored and screen pixel sizes differ; otherwise the body is
  // copied unchanged and keeps its format code.
  const bool convert = (storedBytes == 2 && screenBytes != 2) || (storedBytes == 3 && screenBytes != 3);
  u16 outBytes = storedBytes;
  if (convert) {
    if (screenBytes != 2 && screenBytes != 3) {
      ErrFatalMessage("Unsupported ANM RGB format conversion as yet!");
      return kErrBadPicture;
    }
    outBytes = screenBytes;
  }
  error = ScrEnsurePictureBlock(pixels, count * outBytes, MID_SCREEN);
  if (error != kErrNone) return error;
  u8* out = nullptr;
  MemGetPointerFromID(*pixels, &out);
  const u8* body = file.data + kAnmHeaderSize;
  const u32 greenBits = ScrGetGreenBits();
  if (!convert) {
    std::memcpy(out, body, count * storedBytes);
  } else if (outBytes == 3) {
    ConvertAnm16To24(body, out, count, greenBits);
    // The code has to follow the conversion, because the caller learns the pixel size from the
    // header.
    read.format = 7;
  } else {
    ConvertAnm24To16(body, out, count, greenBits);
    read.format = 6;
  }
  *header = read;
  return kErrNone;
}

ErrorCode ScrLoadPicture(const char* name, PictureRecord* record) {
  // Stores the wanted pixel size in the record before the choice, since the chosen reader takes it
  // from there.
  record->format = PicSetFormatBytes(record->format, static_cast<u8>(ScrGetBytesPerPixel()));
  // One byte longer than the field and zeroed, so a name that fills the field completely is still
  // terminated for the searches below.
  char own[sizeof record->fileName + 1] = {};
  std::memcpy(own, record->fileName.data(), record->fileName.size());
  const char* tested = name != nullptr ? name : own;
  if (Contains(tested, ".P24") || Contains(tested, ".TGA")) return TgaLoadPicture(name, record);
  if (Contains(tested, ".EGB")) return EgbLoadPictureRecord(name, record);
  if (name != nullptr && Contains(name, ".JPG")) return JpgLoadPictureFile(name, record);
  ErrFatalMessage("Unsupported Image format - see RMQ");
  return kErrBadPicture;
}

void ScrFreePicture(PictureRecord* record) {
  if (record->pixels != 0) MemFreeMemory(&record->pixels);
  if (record->mask != 0 && (record->extra & kPicExtraMask) != 0) MemFreeMemory(&record->mask);
}

// ---- resampling and compositing --------------------------------------------------------------

ErrorCode ScrScaleImage(const PictureRecord* source, PictureRecord* destination) {
  // The source's pixel size is used for both pictures. The caller sets the destination's width and
  // height beforehand; its format field is not changed here.
  const u32 bytes = PicBytesOfCode(source->format);
  const u32 sw = source->width;
  const u32 sh = source->height;
  const u32 dw = destination->width;
  const u32 dh = destination->height;
  // Checked before the destination's old pixels are freed, so a bad source leaves the destination
  // as it was.
  if (sw == 0 || sh == 0 || !BlockHolds(source->pixels, static_cast<u64>(sw) * sh * bytes)) {
    return kErrBadPicture;
  }
  if (destination->pixels != 0) MemFreeMemory(&destination->pixels);
  const ErrorCode error =
      ScrEnsurePictureBlock(&destination->pixels, static_cast<u64>(dw) * dh * bytes, MID_SCREEN);
  if (error != kErrNone) return error;
  u8* out = nullptr;
  MemGetPointerFromID(destination->pixels, &out);
  const u8* in = nullptr;
  MemGetPointerFromID(source->pixels, &in);
  for (u32 y = 0; y < dh; ++y) {
    ScrServiceSound();
    // Rows are picked by the same mapping as columns, so enlarging repeats source rows and
    // shrinking skips some; no colours are mixed.
    const u8* row = in + static_cast<u64>(MapIndex(y, sh, dh)) * sw * bytes;
    u8* to = out + static_cast<u64>(y) * dw * bytes;
    for (u32 x = 0; x < dw; ++x) std::memcpy(to + x * bytes, row + MapIndex(x, sw, dw) * bytes, bytes);
  }
  return kErrNone;
}

ErrorCode ScrCompositeImages(PictureRecord* destination, const PictureRecord* source, i16 x,
                             i16 y) {
  const u32 bytes = PicBytesOfCode(source->format);
  if (bytes == 1) {
    ErrFatalMessage("ScrCompositeImages doesn't handle 8 bit images");
    return kErrBadPicture;
  }
  const i32 sw = source->width;
  const i32 sh = source->height;
  const i32 dw = destination->width;
  const i32 dh = destination->height;
  // The pixel size comes from the source alone, so the destination must hold pixels of the same
  // size.
  if (!BlockHolds(source->pixels, static_cast<u64>(sw) * sh * bytes) ||
      !BlockHolds(destination->pixels, static_cast<u64>(dw) * dh * bytes)) {
    return kErrBadPicture;
  }
  // Only the part of the source that lies on the destination is laid.
  const i32 left = std::max<i32>(x, 0);
  // Clips the source rectangle to the destination. With x = -3 and a source 10 wide, left is 0 and
  // right is 7, and the copy starts at source column 3. A source wholly outside leaves nothing to
  // lay, which is no error.
  const i32 top = std::max<i32>(y, 0);
  const i32 right = std::min<i32>(x + sw, dw);
  const i32 bottom = std::min<i32>(y + sh, dh);
  if (left >= right || top >= bottom) return kErrNone;
  const u8* in = nullptr;
  u8* out = nullptr;
  MemGetPointerFromID(source->pixels, &in);
  MemGetPointerFromID(destination->pixels, &out);
  const u16 key = KeyColour(ScrGetGreenBits());
  for (i32 row = top; row < bottom; ++row) {
    ScrServiceSound();
    const u8* from = in + (static_cast<u64>(row - y) * sw + (left - x)) * bytes;
    u8* to = out + (static_cast<u64>(row) * dw + left) * bytes;
    for (i32 column = left; column < right; ++column, from += bytes, to += bytes) {
      if (bytes == 2) {
        // Key pixels are skipped so that the destination shows through them.
        if (ReadLeU16(from) != key) std::memcpy(to, from, 2);
      } else if (!IsKey24(from)) {
        std::memcpy(to, from, 3);
      }
    }
  }
  return kErrNone;
}

// ---- dissolves -------------------------------------------------------------------------------

ErrorCode ScrDissolveAlpha(void* destination, const void* sourceA, const void* sourceB,
                           const u8* weights, u32 count) {
  u8* to = static_cast<u8*>(destination);
  const u8* a = static_cast<const u8*>(sourceA);
  const u8* b = static_cast<const u8*>(sourceB);
  // The screen's pixel kind applies to both sources and the destination alike; it is not checked
  // against the buffers. For kinds 4 and 6 each pixel of A and B is read before the same pixel is
  // written, so the destination may be one of the sources.
  const u16 kind = ScrGetPixelKind();
  const u32 greenBits = ScrGetGreenBits();
  const u16 key = KeyColour(greenBits);
  switch (kind) {
    case 1:
      // Palette bytes cannot be blended: each pixel is A or B, and each source moves on only
      // when it is used.
      for (u32 i = 0; i < count; ++i) {
        if (i % kDissolveBatchBytes == 0) ScrServiceSound();
        to[i] = weights[i] == 255 ? *a++ : *b++;
      }
      return kErrNone;
    case 4:
      for (u32 i = 0; i < count; ++i) {
        if (i % kDissolveBatch == 0) ScrServiceSound();
        const u32 w = weights[i];
        const u16 pa = ReadLeU16(a + i * 2);
        u16 result;
        if (w == 0) {
          // No weight means no sprite, and the key keeps the spot transparent for a later
          // composite.
          result = key;
        } else if (w == 255 || pa == key) {
          // A key pixel in A is passed on unblended, because mixing it with B would give a tinted
          // colour that no longer counts as transparent.
          result = pa;
        } else {
          result = Blend16(ExpandFull(pa, greenBits), ExpandFull(ReadLeU16(b + i * 2), greenBits), w, greenBits);
        }
        WriteLeU16(to + i * 2, result);
      }
      return kErrNone;
    case 6:
      for (u32 i = 0; i < count; ++i) {
        if (i % kDissolveBatch == 0) ScrServiceSound();
        const u32 w = weights[i];
        const u8* pa = a + i * 3;
        u8* t = to + i * 3;
        if (w == 0) {
          t[0] = 255;
          t[1] = 0;
          t[2] = 255;
        } else if (w == 255 || IsKey24(pa)) {
          // memmove, because the destination may be A itself.
          std::memmove(t, pa, 3);
        } else {
          Blend24(t, pa, b + i * 3, w);
        }
      }
      return kErrNone;
    default:
      FailUnrecognisedDissolve();
      return kErrNone;
  }
}

ErrorCode ScrDissolveAlphaDimmed(void* destination, const void* sourceA, const void* sourceB,
                                 const u8* weights, u32 count) {
  if (ScrGetPixelKind() != 4) return ScrDissolveAlpha(destination, sourceA, sourceB, weights, count);
  // Has to come before the brightness test, which reads B's first pixel.
  if (count == 0) return kErrNone;
  u8* to = static_cast<u8*>(destination);
  const u8* a = static_cast<const u8*>(sourceA);
  const u8* b = static_cast<const u8*>(sourceB);
  const u32 greenBits = ScrGetGreenBits();
  const u16 key = KeyColour(greenBits);
  // Decided once from B's first pixel and kept for the whole run, so the dimming cannot change
  // between pixels. Reading it before the loop also matters when the destination is B, whose first
  // pixel is then overwritten.
  const bool dim = BackgroundIsBright(ReadLeU16(b), greenBits);
  for (u32 i = 0; i < count; ++i) {
    if (i % kDissolveBatch == 0) ScrServiceSound();
    const u32 w = weights[i];
    const u16 pa = ReadLeU16(a + i * 2);
    u16 result;
    if (w == 0) {
      result = key;
    } else {
      Channels ca = ExpandShift(pa, greenBits);
      if (dim) ca = Dim(ca);
      if (w == 255 || pa == key) {
        result = dim ? ScrPackPixel(static_cast<u8>(ca.blue), static_cast<u8>(ca.green),
                                    static_cast<u8>(ca.red), greenBits)
                     : pa;
      } else {
        result = Blend16(ca, ExpandShift(ReadLeU16(b + i * 2), greenBits), w, greenBits);
      }
    }
    WriteLeU16(to + i * 2, result);
  }
  ScrServiceSound();
  return kErrNone;
}

ErrorCode ScrDissolveLevel(void* destination, const void* sourceA, const void* sourceB, u8 level,
                           u32 count) {
  u8* to = static_cast<u8*>(destination);
  const u8* a = static_cast<const u8*>(sourceA);
  const u8* b = static_cast<const u8*>(sourceB);
  const u32 greenBits = ScrGetGreenBits();
  const u16 key = KeyColour(greenBits);
  // One weight for all pixels, with the same rules at its ends as ScrDissolveAlpha: 0 gives the
  // key colour, 255 gives A unchanged.
  const u32 w = level;
  switch (ScrGetPixelKind()) {
    case 1:
      for (u32 i = 0; i < count; ++i) {
        if (i % kDissolveBatchBytes == 0) ScrServiceSound();
        // Palette pixels cannot be mixed, so any level below 255 shows B. Both sources advance
        // together here, unlike in ScrDissolveAlpha.
        to[i] = w == 255 ? a[i] : b[i];
      }
      break;
    case 4:
      for (u32 i = 0; i < count; ++i) {
        if (i % kLevelBatch == 0) ScrServiceSound();
        const u16 pa = ReadLeU16(a + i * 2);
        // A's pixel is the default, which covers level 255 and key pixels; only the other cases
        // replace it.
        u16 result = pa;
        if (w == 0) {
          result = key;
        } else if (w < 255 && pa != key) {
          result = Blend16(ExpandFull(pa, greenBits), ExpandFull(ReadLeU16(b + i * 2), greenBits), w, greenBits);
        }
        WriteLeU16(to + i * 2, result);
      }
      break;
    case 6:
      for (u32 i = 0; i < count; ++i) {
        if (i % kLevelBatch == 0) ScrServiceSound();
        const u8* pa = a + i * 3;
        u8* t = to + i * 3;
        if (w == 0) {
          t[0] = 255;
          t[1] = 0;
          // Blue, green, red of 255, 0, 255 falls within the slack of IsKey24, so a later
          // composite skips it.
          t[2] = 255;
        } else if (w < 255 && !IsKey24(pa)) {
          Blend24(t, pa, b + i * 3, w);
        } else {
          std::memmove(t, pa, 3);
        }
      }
      break;
    default:
      FailUnrecognisedDissolve();
      return kErrNone;
  }
  ScrServiceSound();
  return kErrNone;
}
