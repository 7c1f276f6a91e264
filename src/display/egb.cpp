/*
 * Turns raw-pixel pictures held in a file into memory blocks in the pixel size wanted, either a
 * whole run of frames or one picture with its record. Both loaders read the complete file first,
 * check the header's sizes and offsets against the file's length, and only then size the
 * destination block and fill it. Pixels pass through ScrConvertPixels with the screen's green bit
 * count, except that frames already in the wanted size are copied. The sound service runs between
 * pieces or rows, so a large picture does not hold it up until the end.
 */
#include "display/egb.h"

#include <cstring>
#include <string>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "display/picture.h"
#include "display/screen.h"

namespace {

constexpr u32 kFramePrefixSize = 4;
constexpr u32 kPieceBytes = 10000;
constexpr u32 kPiecePixels = 10000;

// Returns a std::string so that a name built in the local buffer outlives the call.
std::string NameFor(const char* name, const PictureRecord& record) {
  if (name != nullptr) return name;
  char built[1024];
  ScrBuildPictureName(record, built, sizeof built);
  return built;
}

}  // namespace

ErrorCode EgbLoadPicture(const char* name, MemHandle* pixels, u8* header) {
  // Must be read first: the file's header later overwrites this byte with the stored size.
  const u16 wanted = header[3];
  ScrPictureFile file;
  ErrorCode error = ScrReadPictureFile(name, &file);
  if (error != kErrNone) return error;
  if (file.size < kEgbHeaderSize) return kErrBadPicture;
  const u8* head = file.data;
  if ((ReadLeU16(head + 6) & kEgbFlagsAnimatedTransparent) != 0) {
    ErrFatalMessage("Transparent animated EGB files aren't handled yet");
    return kErrBadPicture;
  }
  const u16 stored = head[3];
  const u16 width = ReadLeU16(head + 8);
  const u16 height = ReadLeU16(head + 10);
  const u16 frames = ReadLeU16(head + 12);
  const u64 gap = ReadLeU32(head + 16);
  // 64-bit because 65535 x 65535 pixels at 3 bytes each no longer fits in 32 bits.
  const u64 framePixels = static_cast<u64>(width) * height;
  if ((stored != 2 && stored != 3) || (wanted != 2 && wanted != 3)) return kErrBadPicture;
  if (framePixels == 0 || frames == 0) return kErrBadPicture;
  const u64 frameBytes = kFramePrefixSize + framePixels * stored;
  // For example, three 10 x 10 frames at 2 bytes with no gap need 24 + 3 x 204 = 636 bytes.
  if (kEgbHeaderSize + gap + frameBytes * frames > file.size) return kErrBadPicture;
  std::memcpy(header, head, kEgbHeaderSize);

  const u64 outFrameBytes = framePixels * wanted;
  error = ScrEnsurePictureBlock(pixels, outFrameBytes * frames, MID_IMGRD);
  if (error != kErrNone) return error;
  u8* out = nullptr;
  MemGetPointerFromID(*pixels, &out);
  const u32 greenBits = ScrGetGreenBits();
  const u8* frame = file.data + kEgbHeaderSize + gap;
  for (u32 f = 0; f < frames; ++f, frame += frameBytes) {
    const u8* from = frame + kFramePrefixSize;
    // Prefixes are dropped, so output frames lie back to back: for 10 x 10 frames going from 2 to
    // 3 bytes, frame 2 is read at 408 + 4 and written at 600.
    u8* to = out + f * outFrameBytes;
    if (stored == wanted) {
      for (u64 done = 0; done < outFrameBytes; done += kPieceBytes) {
        ScrServiceSound();
        const u64 piece = outFrameBytes - done < kPieceBytes ? outFrameBytes - done : kPieceBytes;
        std::memcpy(to + done, from + done, piece);
      }
    } else {
      // Counts pixels, not bytes, so a piece never splits a pixel; 25000 pixels go as 10000, 10000
      // and 5000.
      for (u64 done = 0; done < framePixels; done += kPiecePixels) {
        ScrServiceSound();
        const u64 piece = framePixels - done < kPiecePixels ? framePixels - done : kPiecePixels;
        ScrConvertPixels(from + done * stored, stored, to + done * wanted, wanted,
                         static_cast<u32>(piece), greenBits, nullptr);
      }
    }
  }
  return kErrNone;
}

ErrorCode EgbLoadPictureRecord(const char* name, PictureRecord* record) {
  const std::string path = NameFor(name, *record);
  u16 wanted = PicGetFormatBytes(record->format);
  // A record without a pixel size takes the screen's; anything but 2 or 3 is refused below.
  if (wanted == 0) wanted = ScrGetBytesPerPixel();
  ScrPictureFile file;
  ErrorCode error = ScrReadPictureFile(path.c_str(), &file);
  if (error != kErrNone) return error;
  if (file.size < kEgbHeaderSize) return kErrBadPicture;
  const u8* head = file.data;
  const u16 stored = head[3];
  const u16 flags = ReadLeU16(head + 6);
  const u16 width = ReadLeU16(head + 8);
  const u16 height = ReadLeU16(head + 10);
  const u64 start = ReadLeU32(head + 16);
  const u64 end = ReadLeU32(head + 20);
  const u64 count = static_cast<u64>(width) * height;
  const bool hasMask = (flags & kEgbFlagMask) != 0;
  if ((stored < 2 || stored > 4) || (wanted != 2 && wanted != 3) || count == 0) {
    return kErrBadPicture;
  }
  // The data runs from start to end after the header: a prefix and the rows must fit in it,
  // and the mask, when there is one, follows it inside the file.
  if (end < start || end - start < kFramePrefixSize + count * stored ||
      kEgbHeaderSize + end + (hasMask ? count : 0) > file.size) {
    return kErrBadPicture;
  }

  // Runs while record->extra still holds its previous value, which is cleared just after. The
  // header checks have all passed by now, so a refused file leaves the record's fields unchanged.
  ScrPrepareMaskField(record, hasMask);
  record->width = width;
  record->height = height;
  record->extra = 0;
  record->format = PicSetFormatBytes(record->format, static_cast<u8>(stored));
  // Replaces only the low three bits, with the code for the size the pixels will have after
  // conversion.
  record->format = static_cast<u8>((record->format & ~7) |
                                   (wanted == 2 ? kPicCodeTwoBytes : kPicCodeThreeBytes));
  if (hasMask) {
    record->extra = kPicExtraMask;
    error = ScrEnsurePictureBlock(&record->mask, count, MID_IMGRD);
    if (error != kErrNone) return error;
  }
  error = ScrEnsurePictureBlock(&record->pixels, count * wanted, MID_IMGRD);
  if (error != kErrNone) return error;

  const u8* data = file.data + kEgbHeaderSize + start;
  // A key colour would take the mask's place in the record: with a mask present it is dropped.
  if ((flags & kEgbFlagKey) != 0 && !hasMask) {
    // The field holds a colour value here, not a handle; extra tells the two apart.
    record->mask = data[0];
    record->extra = kPicExtraKey;
  }
  if (hasMask) {
    u8* mask = nullptr;
    MemGetPointerFromID(record->mask, &mask);
    // Located by the header's end offset, so spare bytes between the last row and the mask do no
    // harm.
    std::memcpy(mask, file.data + kEgbHeaderSize + end, count);
  }
  u8* out = nullptr;
  MemGetPointerFromID(record->pixels, &out);
  const u8* rows = data + kFramePrefixSize;
  const u32 greenBits = ScrGetGreenBits();
  for (u32 row = 0; row < height; ++row) {
    ScrServiceSound();
    ScrConvertPixels(rows + static_cast<u64>(row) * width * stored, stored,
                     out + static_cast<u64>(row) * width * wanted, wanted, width, greenBits,
                     nullptr);
  }
  return kErrNone;
}
