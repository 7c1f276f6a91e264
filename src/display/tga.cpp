/*
 * Turns TGA files into a picture record's memory blocks and a record back into a TGA file. A load
 * checks the header against the file's size, sets up the record, then runs one of two decoders
 * that push converted pixels through a RowWriter, which alone knows where the next pixel and its
 * mask byte go. Both decoders work in pieces that end with the row, because a bottom-up file steps
 * backwards through the block from row to row. A damaged run-length packet is noticed only during
 * decoding, when the record already has its new size and part of its pixels. A save builds the
 * complete file in memory before it opens anything, so a refused record leaves the disk untouched.
 */
#include "display/tga.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "display/picture.h"
#include "display/screen.h"

namespace {

constexpr u32 kTgaHeaderSize = 18;
constexpr u8 kTgaTopRowFirst = 0x20;
constexpr u8 kTgaUncompressed = 2;
constexpr u8 kTgaRunLength = 10;

// Where the pixels start: after the identification field and any colour map, which the files
// the game writes never carry but other tools do.
u64 PixelDataOffset(const u8* header) {
  const u8 idLength = header[0];
  const u8 mapType = header[1];
  u64 offset = kTgaHeaderSize + idLength;
  if (mapType != 0) {
    const u16 mapLength = ReadLeU16(header + 5);
    const u8 entryBits = header[7];
    // Entry bits round up to whole bytes, so 15 bits take 2. With a 5-byte identification field
    // and 256 entries of 24 bits the result is 18 + 5 + 768 = 791. It may lie beyond the file's
    // end; the caller checks that.
    offset += static_cast<u64>(mapLength) * ((entryBits + 7u) / 8u);
  }
  return offset;
}

// Pixels are counted through the whole picture in file order, so a packet may run on into the
// next row (some writers do that) but never past the last pixel.
class RowWriter {
 public:
  // Width and height must be at least 1, because the first row's addresses are worked out here at
  // once.
  RowWriter(u8* pixels, u8* mask, u16 width, u16 height, u16 wanted, bool topRowFirst)
      : pixels_(pixels), mask_(mask), width_(width), height_(height), wanted_(wanted),
        topRowFirst_(topRowFirst) {
    StartRow();
  }
  // Stays at least 1 until Done, since Advance wraps a full row immediately; the decoders' loops
  // rely on this to make progress.
  u32 RowSpace() const { return width_ - column_; }
  bool Done() const { return row_ >= height_; }
  u8* Pixel() { return rowPixels_ + static_cast<u64>(column_) * wanted_; }
  u8* MaskByte() { return rowMask_ ? rowMask_ + column_ : nullptr; }
  // The count must not exceed RowSpace: the end of a row is found by equality, and a larger step
  // would jump past it.
  void Advance(u32 count) {
    column_ += count;
    if (column_ == width_) {
      ++row_;
      column_ = 0;
      // After the last row there is no target row; for a bottom-up file the subtraction in
      // StartRow would wrap below zero.
      if (!Done()) StartRow();
    }
  }

 private:
  void StartRow() {
    ScrServiceSound();
    // In a bottom-up file of height 200, file row 0 lands in block row 199 and file row 199 in
    // block row 0.
    const u32 target = topRowFirst_ ? row_ : height_ - 1u - row_;
    rowPixels_ = pixels_ + static_cast<u64>(target) * width_ * wanted_;
    rowMask_ = mask_ ? mask_ + static_cast<u64>(target) * width_ : nullptr;
  }

  u8* pixels_;
  u8* mask_;
  u16 width_;
  u16 height_;
  u16 wanted_;
  bool topRowFirst_;
  u32 row_ = 0;
  u32 column_ = 0;
  u8* rowPixels_ = nullptr;
  u8* rowMask_ = nullptr;
};

// Does no bounds check of its own: the caller must have made sure that data holds every pixel of
// the picture.
ErrorCode DecodeUncompressed(const u8* data, RowWriter& out, u16 fileBytes, u16 wanted,
                             u32 greenBits) {
  while (!out.Done()) {
    const u32 count = out.RowSpace();
    ScrConvertPixels(data, fileBytes, out.Pixel(), wanted, count, greenBits, out.MaskByte());
    data += static_cast<u64>(count) * fileBytes;
    out.Advance(count);
  }
  return kErrNone;
}

ErrorCode DecodeRunLength(const u8* data, const u8* end, RowWriter& out, u16 fileBytes,
                          u16 wanted, u32 greenBits) {
  // Stops at the last pixel, so bytes that follow it in the file are ignored.
  while (!out.Done()) {
    if (data >= end) return kErrBadPicture;
    u16 count = 0;
    const bool run = TgaReadPacketHeader(&data, &count) != 0;
    // A run stores one pixel whatever its count: at 4 bytes a pixel, a run of 100 takes 4 bytes
    // and a literal packet of 100 takes 400.
    const u64 bytes = run ? fileBytes : static_cast<u64>(count) * fileBytes;
    if (static_cast<u64>(end - data) < bytes) return kErrBadPicture;
    u32 left = count;
    const u8* value = data;
    while (left > 0) {
      if (out.Done()) return kErrBadPicture;  // the packet runs past the last pixel
      // With a width of 10, a packet of 8 starting at column 7 is split into a piece of 3 and a
      // piece of 5 on the next row.
      const u32 piece = left < out.RowSpace() ? left : out.RowSpace();
      if (run) {
        u8* first = out.Pixel();
        u8* firstMask = out.MaskByte();
        // Converts the run's pixel once per piece and copies the converted result. The value
        // pointer stays put, so a run that continues on the next row starts from the same pixel.
        ScrConvertPixels(value, fileBytes, first, wanted, 1, greenBits, firstMask);
        for (u32 i = 1; i < piece; ++i) {
          std::memcpy(first + i * wanted, first, wanted);
          if (firstMask) firstMask[i] = firstMask[0];
        }
      } else {
        ScrConvertPixels(value, fileBytes, out.Pixel(), wanted, piece, greenBits, out.MaskByte());
        value += static_cast<u64>(piece) * fileBytes;
      }
      out.Advance(piece);
      left -= piece;
    }
    data += bytes;
  }
  return kErrNone;
}

std::string NameFor(const char* name, const PictureRecord& record) {
  if (name != nullptr) return name;
  char built[1024];
  ScrBuildPictureName(record, built, sizeof built);
  return built;
}

}  // namespace

// The byte 0x83 gives a count of 4 and returns 128; 0x7F gives 128 and returns 0. The caller must
// know that at least one byte is left.
i16 TgaReadPacketHeader(const u8** source, u16* count) {
  const u8 byte = **source;
  *count = static_cast<u16>((byte & 127) + 1);
  ++*source;
  return static_cast<i16>(byte & 128);
}

ErrorCode TgaLoadPicture(const char* name, PictureRecord* record) {
  const std::string path = NameFor(name, *record);
  // Read before the format bits are overwritten below with the file's own pixel size.
  u16 wanted = PicGetFormatBytes(record->format);
  if (wanted == 0) wanted = ScrGetBytesPerPixel();

  ScrPictureFile file;
  ErrorCode error = ScrReadPictureFile(path.c_str(), &file);
  if (error != kErrNone) return error;
  if (file.size < kTgaHeaderSize) return kErrBadPicture;
  const u8* header = file.data;
  const u8 type = header[2];
  if (type != kTgaUncompressed && type != kTgaRunLength) {
    ErrFatalMessage("Unknown TGA image type: %s", path.c_str());
    return kErrBadPicture;  // only reached while the machine is already closing down
  }
  const u16 width = ReadLeU16(header + 12);
  const u16 height = ReadLeU16(header + 14);
  const u8 bits = header[16];
  const bool topRowFirst = (header[17] & kTgaTopRowFirst) != 0;
  if ((bits != 24 && bits != 32) || width == 0 || height == 0) return kErrBadPicture;
  if (wanted != 2 && wanted != 3) return kErrBadPicture;
  const u16 fileBytes = bits / 8;
  const bool hasMask = fileBytes == 4;

  const u64 start = PixelDataOffset(header);
  // Widened first because 65535 x 65535 overflows a signed int, and the later products with bytes
  // a pixel can exceed 32 bits.
  const u64 pixelCount = static_cast<u64>(width) * height;
  // Must come before the subtraction, which is unsigned and would wrap to a huge body size.
  if (start > file.size) return kErrBadPicture;
  // An uncompressed body must hold every pixel; a run-length one at least a packet a row.
  const u64 body = file.size - start;
  if (type == kTgaUncompressed && body < pixelCount * fileBytes) return kErrBadPicture;
  if (type == kTgaRunLength && body < height) return kErrBadPicture;

  // Called while extra still has its old value, which tells whether the mask field is a block
  // handle or a key colour.
  ScrPrepareMaskField(record, hasMask);
  record->width = width;
  record->height = height;
  record->extra = hasMask ? kPicExtraMask : 0;
  // A 32-bit file loaded as 2-byte pixels turns format 0x10 into 0x26. Bits 3-5 then say 4, which
  // the check above refuses as a wanted size, so they must be set again before the record is
  // reused for a load.
  record->format = PicSetFormatBytes(record->format, static_cast<u8>(fileBytes));
  record->format = static_cast<u8>((record->format & ~7) |
                                   (wanted == 2 ? kPicCodeTwoBytes : kPicCodeThreeBytes));
  if (hasMask) {
    error = ScrEnsurePictureBlock(&record->mask, pixelCount, MID_IMGRD);
    if (error != kErrNone) return error;
  }
  error = ScrEnsurePictureBlock(&record->pixels, pixelCount * wanted, MID_IMGRD);
  if (error != kErrNone) return error;

  u8* pixels = nullptr;
  u8* mask = nullptr;
  MemGetPointerFromID(record->pixels, &pixels);
  if (hasMask) MemGetPointerFromID(record->mask, &mask);
  RowWriter out(pixels, mask, width, height, wanted, topRowFirst);
  const u8* data = file.data + start;
  const u32 greenBits = ScrGetGreenBits();
  if (type == kTgaUncompressed) return DecodeUncompressed(data, out, fileBytes, wanted, greenBits);
  return DecodeRunLength(data, file.data + file.size, out, fileBytes, wanted, greenBits);
}

ErrorCode TgaSavePicture(const char* name, PictureRecord* record) {
  const std::string path = NameFor(name, *record);
  const u8 code = record->format & 7;
  // The pixel code goes first because after a load bits 3-5 describe the file, not the block.
  u16 blockBytes = code == kPicCodeTwoBytes     ? 2
                   : code == kPicCodeThreeBytes ? 3
                                                : PicGetFormatBytes(record->format);
  const u64 pixelCount = static_cast<u64>(record->width) * record->height;
  if (blockBytes < 2 || blockBytes > 4 || pixelCount == 0) return kErrBadPicture;
  const u8* pixels = nullptr;
  if (record->pixels == 0 || MemGetPointerFromID(record->pixels, &pixels) != kErrNone ||
      MemGetSizeofMemoryBlock(record->pixels) < pixelCount * blockBytes) {
    return kErrBadPicture;
  }
  const u8* mask = nullptr;
  // The extra test keeps a key colour from being used as a block handle. Pixels of 4 bytes bring
  // their own alpha, so a mask is not looked at for them.
  if (blockBytes != 4 && record->extra == kPicExtraMask && record->mask != 0) {
    if (MemGetPointerFromID(record->mask, &mask) != kErrNone ||
        MemGetSizeofMemoryBlock(record->mask) < pixelCount) {
      return kErrBadPicture;
    }
  }
  const u16 fileBytes = (blockBytes == 4 || mask != nullptr) ? 4 : 3;
  const bool exchange = blockBytes != 2 && (record->format & kPicFormatFileOrder) == 0;

  // The vector starts zeroed, which leaves the header fields not set below, such as identification
  // length and map type, at 0.
  std::vector<u8> out(kTgaHeaderSize + pixelCount * fileBytes);
  out[2] = kTgaUncompressed;
  out[12] = static_cast<u8>(record->width);
  out[13] = static_cast<u8>(record->width >> 8);
  out[14] = static_cast<u8>(record->height);
  out[15] = static_cast<u8>(record->height >> 8);
  out[16] = static_cast<u8>(fileBytes * 8);
  out[17] = kTgaTopRowFirst | (fileBytes == 4 ? 8 : 0);  // 8 bits of alpha
  const u32 greenBits = ScrGetGreenBits();
  u8* to = out.data() + kTgaHeaderSize;
  for (u64 i = 0; i < pixelCount; ++i, to += fileBytes) {
    const u8* from = pixels + i * blockBytes;
    if (blockBytes == 2) {
      ScrUnpackPixel(static_cast<u16>(from[0] | (from[1] << 8)), greenBits, to);
    } else {
      to[0] = exchange ? from[2] : from[0];
      to[1] = from[1];
      to[2] = exchange ? from[0] : from[2];
    }
    // Without a mask, 4 file bytes occur only for a 4-byte block, so from[3] exists.
    if (fileBytes == 4) to[3] = mask ? mask[i] : from[3];
  }

  std::string writable = path;
  int handle = -1;
  if (FilOpen(&handle, writable.data(), 0) != kErrNone) {
    MemFreeMemory(&record->pixels);
    ErrFatalMessage("Failed to open %s\n", path.c_str());
    return kErrOpenFile;
  }
  const i32 written = FilWrite(handle, out.data(), static_cast<u32>(out.size()));
  FilClose(handle);
  // A picture cut short on disk would be read back as garbage: as fatal as a failed create.
  if (written != static_cast<i32>(out.size())) ErrFatalMessage("Failed to write %s\n", path.c_str());
  return kErrNone;
}
