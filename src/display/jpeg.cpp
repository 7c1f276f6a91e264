/*
 * Recognises picture data by its header and decodes JPEG pictures into picture records, either in
 * one call or in time-limited steps. Both ways fill a parameter block whose get queue already
 * holds the whole input, run PegasusQuery on it, set a 24-bit output request and drive
 * jpg::Pegasus through initialise, execute and continue. The first rows announced during execution
 * cause the put buffer to be made, and ConvertToRecord later copies it into the record with the
 * brightness setting applied. The step-wise way keeps its block, handles and phase in gJpeg
 * between calls, so a start must precede the steps and one such decode runs at a time.
 */
#include "display/jpeg.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/options.h"
#include "display/picture.h"
#include "display/screen.h"
#include "platform/statereset.h"

namespace {

// Both the size a bitmap's info header must state to be accepted and the size PegasusQuery writes
// into every header it fills.
constexpr u32 kHeaderSize = 40;
constexpr u32 kJpegCode = jpg::FourCc('J', 'P', 'E', 'G');
constexpr u32 kProgressiveCode = jpg::FourCc('P', 'J', 'P', 'G');
// A JPEG inside a bitmap file is reported with these two codes, a bare one with the two above, so
// a caller can tell from the compression field how the data was packed.
constexpr u32 kWrappedJpegCode = jpg::FourCc('P', 'I', 'C', 'J');
constexpr u32 kWrappedProgressiveCode = jpg::FourCc('P', 'I', 'C', 'P');
constexpr u32 kGifCode = jpg::FourCc('G', 'I', 'F', 'u');
constexpr u32 kTiffCode = jpg::FourCc('T', 'I', 'F', 'u');
constexpr u64 kNanosPerMs = 1000000;

// High byte first, as JPEG segments and "MM" TIFF files store numbers. The caller must have
// checked that two bytes are there.
u16 Be16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }

// ---- the picture query -------------------------------------------------------------------------

struct QueryData {
  // Borrowed: points into the caller's queue or into PegasusQuery's joined copy, and is valid only
  // as long as that is.
  const u8* bytes;
  u32 size;
};

// What the marker walk found beyond the fields it writes into the block. The palette flag is set
// only when at least one entry was really copied.
struct WalkResult {
  bool frame = false;
  bool progressive = false;
  bool palette = false;
};

// The vendor's own application segment: "PIC" and a zero, kind at 6, orientation at 9, and
// from kind 2 on the colour counts (little-endian u16 at 18 and 20) and a 3-byte palette at 22.
void ReadPicSegment(const u8* segment, u32 length, u8 orientationFlag, jpg::ParameterBlock* block,
                    WalkResult* result) {
  // The segment pointer stands on the length field, so all offsets here count its two bytes. Ten
  // bytes are needed to reach the orientation at 9, and comparing four bytes includes the zero
  // after "PIC".
  if (length < 10 || std::memcmp(segment + 2, "PIC", 4) != 0) return;
  block->picKind = segment[6];
  // The flag flips the lowest bit of the stored orientation. QueryJpeg passes 1, and QueryBitmap
  // passes 1 only for a bitmap with negative height.
  block->picOrientation = static_cast<u8>(segment[9] ^ orientationFlag);
  // Kinds below 2 carry no colour counts, and 22 bytes are needed to reach the end of the second
  // count.
  if (segment[6] < 2 || length < 22) return;
  block->header.coloursUsed = ReadLeU16(segment + 18);
  block->header.coloursImportant = ReadLeU16(segment + 20);
  // The counts above are reported in any case; the palette is copied only when the caller asked
  // for it and gave a table.
  if ((block->queryWants & jpg::kWantPalette) == 0 || block->colourTable == nullptr) return;
  u32 count = block->header.coloursUsed;
  if (count > 256) count = 256;
  // The stored count is not trusted beyond the segment: a length of 40 has room for (40 - 22) / 3
  // = 6 entries, even if the count says 256.
  if (count > (length - 22) / 3) count = (length - 22) / 3;
  std::array<u8, 1024>& table = *block->colourTable;
  for (u32 i = 0; i < count; ++i) {
    // Three stored bytes become a four-byte entry with a zero last byte, so 256 entries exactly
    // fill the 1024-byte table.
    table[i * 4] = segment[22 + i * 3];
    table[i * 4 + 1] = segment[22 + i * 3 + 1];
    table[i * 4 + 2] = segment[22 + i * 3 + 2];
    table[i * 4 + 3] = 0;
  }
  result->palette = count > 0;
}

// Walks the JPEG markers from `start` up to the start of scan. With `takeSizes` a frame header
// gives the picture's width, height (negative: top row first) and bit count.
WalkResult WalkMarkers(const QueryData& data, u32 start, bool takeSizes, u8 orientationFlag,
                       jpg::ParameterBlock* block) {
  WalkResult result;
  const u8* bytes = data.bytes;
  const u32 size = data.size;
  // The start must not lie past the data, because size - at is unsigned and would wrap. The
  // callers pass 0 or an offset they have compared with the size.
  u32 at = start;
  if (size - at >= 2 && bytes[at] == 0xFF && bytes[at + 1] == 0xD8) {
    at += 2;
  } else if (size - at >= 6 && std::memcmp(bytes + at, "KEY", 4) == 0) {
    // Data may open with a "KEY" block in place of the start-of-image marker. Its length is taken
    // from the byte at 5, so a value of 10 there skips 14 bytes.
    const u32 skip = 4 + static_cast<u32>(bytes[at + 5]);
    if (skip > size - at) return result;
    at += skip;
  }
  for (;;) {
    while (at < size && bytes[at] != 0xFF) ++at;
    // A marker needs 0xFF and a code byte; with fewer than two bytes left the walk ends with what
    // it has found so far.
    if (size - at < 2) break;
    ++at;
    u8 code = bytes[at++];
    // Repeated 0xFF bytes before a marker are fill, and the code is the first byte after the run.
    if (code == 0xFF) {
      while (at < size && bytes[at] == 0xFF) ++at;
      if (at >= size) break;
      code = bytes[at++];
    } else if (code == 0xDA) {
      break;
    } else if (code == 0) {
      // 0xFF followed by zero is an escaped data byte, not a marker, so the scan for the next 0xFF
      // goes on.
      continue;
    }
    if (size - at < 2) break;
    // The length counts its own two bytes, which is why adding it to the position of the length
    // field lands just behind the segment.
    const u32 length = Be16(bytes + at);
    // A length below 2 would not move the walk on; one past the data ends it.
    if (length < 2 || length > size - at) break;
    const u8* segment = bytes + at;
    // Baseline, extended and progressive frames. Other frame types are stepped over like any
    // segment, so a picture that has only those is not recognised by QueryJpeg.
    if (code == 0xC0 || code == 0xC1 || code == 0xC2) {
      // Eight bytes reach the component count at 7: length 2, precision 1, height 2, width 2,
      // components 1. A shorter frame header does not count as a frame.
      if (length >= 8) {
        result.frame = true;
        result.progressive = code == 0xC2;
        if (takeSizes) {
          block->header.height = -static_cast<i32>(Be16(segment + 3));
          block->header.width = Be16(segment + 5);
          // Eight bits for each component: 3 components give 24, a grey picture with 1 gives 8.
          block->header.bitCount = static_cast<u16>(8 * segment[7]);
        }
      }
    } else if (code == 0xFE) {
      if (block->comment != nullptr && block->commentSize > 0) {
        u32 count = length - 2;
        // One byte is kept for the terminating zero, so a 10-byte buffer takes 9 characters of a
        // longer comment. A later comment segment replaces an earlier one.
        if (count > block->commentSize - 1) count = block->commentSize - 1;
        std::memcpy(block->comment, segment + 2, count);
        block->comment[count] = '\0';
        block->commentLength = count;
      }
    } else if (code == 0xE1) {
      ReadPicSegment(segment, length, orientationFlag, block, &result);
    }
    at += length;
  }
  return result;
}

// The 26 bytes asked for are the 14-byte file header and the first 12 bytes of the info header,
// which hold its size, width and height. Everything after these may be cut off.
bool QueryBitmap(const QueryData& data, jpg::ParameterBlock* block, WalkResult* walk) {
  if (data.size < 26 || data.bytes[0] != 'B' || data.bytes[1] != 'M') return false;
  if (ReadLeU32(data.bytes + 14) != kHeaderSize) return false;
  jpg::BitmapHeader& header = block->header;
  // Fields the data holds; a short file leaves the rest 0.
  u8 raw[kHeaderSize] = {};
  // A file of 30 bytes, for example, gives 16 header bytes: everything up to the bit count is
  // real, and the compression and later fields read as 0.
  const u32 have = data.size - 14 < kHeaderSize ? data.size - 14 : kHeaderSize;
  std::memcpy(raw, data.bytes + 14, have);
  header.width = static_cast<i32>(ReadLeU32(raw + 4));
  header.height = static_cast<i32>(ReadLeU32(raw + 8));
  header.planes = ReadLeU16(raw + 12);
  header.bitCount = ReadLeU16(raw + 14);
  header.compression = ReadLeU32(raw + 16);
  header.imageSize = ReadLeU32(raw + 20);
  header.xPelsPerMeter = static_cast<i32>(ReadLeU32(raw + 24));
  header.yPelsPerMeter = static_cast<i32>(ReadLeU32(raw + 28));
  header.coloursUsed = ReadLeU32(raw + 32);
  header.coloursImportant = ReadLeU32(raw + 36);
  // Only a bitmap that wraps a JPEG is walked for markers. The walk must not take sizes, because
  // the bitmap header's own width and height, with the row order in the sign, are the ones to
  // report.
  if (header.compression == kJpegCode || header.compression == kProgressiveCode) {
    header.compression =
        header.compression == kJpegCode ? kWrappedJpegCode : kWrappedProgressiveCode;
    const u32 offset = ReadLeU32(data.bytes + 10);
    // An offset outside the data skips the walk, but the bitmap still counts as recognised. The
    // comment, palette and orientation are then simply not found.
    if (offset < data.size) {
      *walk = WalkMarkers(data, offset, false, header.height < 0 ? 1 : 0, block);
    }
  }
  return true;
}

bool QueryJpeg(const QueryData& data, jpg::ParameterBlock* block, WalkResult* walk) {
  const u8* bytes = data.bytes;
  if (data.size < 2) return false;
  const bool soi = bytes[0] == 0xFF && bytes[1] == 0xD8;
  const bool key = data.size >= 4 && std::memcmp(bytes, "KEY", 4) == 0;
  if ((!soi && !key) || data.size < 14) return false;
  *walk = WalkMarkers(data, 0, true, 1, block);
  // Without a usable frame header there are no sizes, so the data is left to the formats tried
  // after this one.
  if (!walk->frame) return false;
  jpg::BitmapHeader& header = block->header;
  header.planes = 1;
  header.compression = walk->progressive ? kProgressiveCode : kJpegCode;
  const u64 height =
      static_cast<u64>(header.height < 0 ? -static_cast<i64>(header.height) : header.height);
  // Rows are rounded up to whole bytes without further padding: 100 pixels of 24 bits make 300
  // bytes, and 50 such rows give an image size of 15000.
  const u64 rowBytes =
      (static_cast<u64>(header.bitCount) * static_cast<u32>(header.width) + 7) >> 3;
  header.imageSize = static_cast<u32>(height * rowBytes);
  return true;
}

// TGA has no signature at its start, so the header fields are checked against each other instead.
// The opening marks "BM", "GIF", "II" and "MM" fail here because their second byte is above 1, and
// so do the PCX headers accepted below.
bool QueryTga(const QueryData& data, jpg::ParameterBlock* block) {
  if (data.size < 18) return false;
  const u8* h = data.bytes;
  const u8 mapType = h[1];
  const u8 type = h[2];
  const u8 depth = h[16];
  const bool typeKnown =
      type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
  const bool depthKnown = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
  const u16 width = ReadLeU16(h + 12);
  const u16 height = ReadLeU16(h + 14);
  if (mapType > 1 || !typeKnown || !depthKnown || width == 0 || height == 0) return false;
  // Types 1 and 9 are the colour-mapped ones: they must have a map, and every other type must have
  // none.
  if ((type == 1 || type == 9) != (mapType == 1)) return false;
  jpg::BitmapHeader& header = block->header;
  header.width = width;
  // Bit 0x20 of the descriptor means the first row is the top one, which this header expresses as
  // a negative height.
  header.height = (h[17] & 0x20) != 0 ? -static_cast<i32>(height) : height;
  header.planes = 1;
  header.bitCount = depth;
  header.imageSize = static_cast<u32>(height) * ((static_cast<u32>(depth) * width + 7) >> 3);
  return true;
}

bool QueryPcx(const QueryData& data, jpg::ParameterBlock* block) {
  if (data.size < 128) return false;
  const u8* h = data.bytes;
  const u8 version = h[1];
  const u8 bits = h[3];
  const u8 planes = h[65];
  // Version 1 is refused along with anything above 5; the byte at 2 must be 1, the run-length
  // encoding.
  if (h[0] != 10 || h[2] != 1 || version > 5 || version == 1) return false;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
  if (planes != 1 && planes != 3 && planes != 4) return false;
  const u16 xmin = ReadLeU16(h + 4);
  const u16 ymin = ReadLeU16(h + 6);
  const u16 xmax = ReadLeU16(h + 8);
  const u16 ymax = ReadLeU16(h + 10);
  if (xmax < xmin || ymax < ymin) return false;
  jpg::BitmapHeader& header = block->header;
  // The corners are inclusive: xmin 0 and xmax 319 make a width of 320. The test above keeps both
  // differences from going negative.
  header.width = xmax - xmin + 1;
  header.height = -(ymax - ymin + 1);
  header.planes = 1;
  // A pixel is spread over the planes, so 8 bits in 3 planes make 24 and 1 bit in 4 planes makes
  // 4.
  header.bitCount = static_cast<u16>(bits * planes);
  header.xPelsPerMeter = ReadLeU16(h + 12);
  header.yPelsPerMeter = ReadLeU16(h + 14);
  return true;
}

bool QueryGif(const QueryData& data, jpg::ParameterBlock* block) {
  // Six bytes of signature and the seven of the screen descriptor, the last part read here.
  if (data.size < 13) return false;
  const u8* h = data.bytes;
  if (std::memcmp(h, "GIF8", 4) != 0 || (h[4] != '7' && h[4] != '9') || h[5] != 'a') return false;
  jpg::BitmapHeader& header = block->header;
  header.width = ReadLeU16(h + 6);
  header.height = -static_cast<i32>(ReadLeU16(h + 8));
  header.planes = 1;
  header.bitCount = 8;
  header.compression = kGifCode;
  // The low three bits hold the table size as a power of two: 7 gives 2 << 7 = 256 colours.
  // Without a global table the count stays 0.
  if ((h[10] & 0x80) != 0) header.coloursUsed = 2u << (h[10] & 7);
  return true;
}

// TIFF fields in the byte order of the file's mark; every offset is checked against the data.
struct TiffReader {
  // A reference, so the reader must not outlive the query data; QueryTiff uses it only as a local.
  const QueryData& data;
  bool bigEndian;
  // Comparing the offset first keeps the subtraction from wrapping, and 64-bit arguments let
  // callers pass sums that would overflow 32 bits.
  bool Has(u64 at, u64 count) const { return at <= data.size && count <= data.size - at; }
  // Neither this nor U32 checks the range; the caller must have passed the bytes through Has
  // first.
  u16 U16(u32 at) const {
    const u8* p = data.bytes + at;
    return bigEndian ? Be16(p) : ReadLeU16(p);
  }
  u32 U32(u32 at) const {
    const u8* p = data.bytes + at;
    return bigEndian ? (static_cast<u32>(Be16(p)) << 16) | Be16(p + 2) : ReadLeU32(p);
  }
  // An entry's first value: a short or long stored in the entry, or the first at its offset.
  u32 Value(u32 entry) const {
    // An entry is 12 bytes: tag at 0, type at 2, count at 4, value or offset at 8. The caller has
    // checked that the entry itself is inside the data.
    const u16 type = U16(entry + 2);
    const u32 count = U32(entry + 4);
    const u32 size = type == 3 ? 2 : 4;
    u32 at = entry + 8;
    // More than four bytes of values do not fit in the entry, which then holds their offset. Three
    // shorts, such as the bits per sample of an RGB picture, take 6 bytes and are found there. An
    // offset outside the data gives 0.
    if (static_cast<u64>(count) * size > 4) {
      at = U32(entry + 8);
      if (!Has(at, size)) return 0;
    }
    return type == 3 ? U16(at) : U32(at);
  }
  // Pixels per metre from a rational resolution; the products are formed in 64 bits.
  i32 Resolution(u32 entry, u32 unit) const {
    // A rational is two 32-bit numbers, too big for the entry, so the entry's last field is an
    // offset in every case.
    const u32 at = U32(entry + 8);
    if (!Has(at, 8)) return 0;
    const u64 numerator = U32(at);
    const u64 denominator = U32(at + 4);
    if (denominator == 0) return 0;
    u64 value = 0;
    // Unit 2 is the inch, with 39.37 of them to the metre: 300/1 gives 300 * 3937 / 100 = 11811.
    // Unit 3 is the centimetre, so 118/1 gives 11800. Other units leave 0.
    if (unit == 2) value = numerator * 3937 / denominator / 100;
    if (unit == 3) value = numerator * 100 / denominator;
    return value > static_cast<u64>(std::numeric_limits<i32>::max())
               ? std::numeric_limits<i32>::max()
               : static_cast<i32>(value);
  }
};

// Once the byte-order mark matches, the data counts as TIFF whatever follows. A directory that is
// missing or cut short leaves the fields it did not supply at their defaults.
bool QueryTiff(const QueryData& data, jpg::ParameterBlock* block) {
  if (data.size < 8) return false;
  const u8* h = data.bytes;
  const bool little = h[0] == 'I' && h[1] == 'I' && h[2] == 0x2A && h[3] == 0;
  const bool big = h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 0x2A;
  if (!little && !big) return false;
  jpg::BitmapHeader& header = block->header;
  header.planes = 1;
  header.compression = kTiffCode;
  const TiffReader tiff{data, big};
  const u32 directory = tiff.U32(4);
  if (!tiff.Has(directory, 2)) return true;
  const u32 count = tiff.U16(directory);
  // One sample of one bit is the value when the file has no such entry, so a bare black-and-white
  // picture reports a bit count of 1.
  u32 bitsPerSample = 1;
  u32 samples = 1;
  u32 unit = 2;  // inch, TIFF's default
  u32 xEntry = 0;
  u32 yEntry = 0;
  for (u32 i = 0; i < count; ++i) {
    // Formed in 64 bits because the directory offset comes from the file and may be close to the
    // 32-bit limit. After the check below it fits in 32 bits again.
    const u64 entry = static_cast<u64>(directory) + 2 + static_cast<u64>(i) * 12;
    if (!tiff.Has(entry, 12)) break;
    const u32 at = static_cast<u32>(entry);
    switch (tiff.U16(at)) {
      case 256:
        // The mask keeps the value within a positive i32, so that the height below can be negated
        // without overflow.
        header.width = static_cast<i32>(tiff.Value(at) & 0x7FFFFFFF);
        break;
      case 257:
        header.height = -static_cast<i32>(tiff.Value(at) & 0x7FFFFFFF);
        break;
      case 258:
        bitsPerSample = tiff.Value(at);
        break;
      case 277:
        samples = tiff.Value(at);
        break;
      case 282:
        // Only the place of the entry is kept, because the unit comes under a higher tag and is
        // usually read later. 0 can mean "none", as an entry starts at offset 2 or beyond.
        xEntry = at;
        break;
      case 283:
        yEntry = at;
        break;
      case 296:
        unit = tiff.Value(at);
        break;
      default:
        break;
    }
  }
  // Only the first sample's depth is read, and it is taken for all of them: 8 bits and 3 samples
  // give 24.
  header.bitCount = static_cast<u16>(bitsPerSample * samples);
  if (unit == 2 || unit == 3) {
    if (xEntry != 0) header.xPelsPerMeter = tiff.Resolution(xEntry, unit);
    if (yEntry != 0) header.yPelsPerMeter = tiff.Resolution(yEntry, unit);
  }
  return true;
}

// ---- shared decoding steps ---------------------------------------------------------------------

enum class StepPhase { kIdle, kReady, kExecuting };

// Everything one step-wise decode needs between calls. The block holds a pointer to the colour
// table beside it, so the two must stay together while a decode runs.
struct Stepwise {
  jpg::ParameterBlock block;
  std::array<u8, 1024> colourTable{};
  StepPhase phase = StepPhase::kIdle;
  // Owned from JpgStartStepwise on and freed by EndStepwise, whether the decode succeeds or not.
  MemHandle source = 0;
  // 0 until the library first announces rows; JpgDecodeStep uses that to tell the first
  // announcement from later ones.
  MemHandle putBuffer = 0;
  // Borrowed: the caller must keep the record alive until the decode has ended.
  PictureRecord* record = nullptr;
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct JpegState {
  // 0 means that pictures keep their own width. It lies outside the step data because it serves
  // whole decodes as well and outlasts each of them.
  u16 targetWidth = 0;
  Stepwise step;
};
JpegState gJpeg;

// Steps 1 and 2: a cleared block whose get queue holds all of `size` bytes at `data`.
void PrepareBlock(jpg::ParameterBlock* block, u8* data, u32 size) {
  *block = jpg::ParameterBlock{};
  block->size = jpg::kBlockSize;
  block->version = jpg::kVersion;
  block->minorVersion = jpg::kMinorVersion;
  // The queue is exactly as large as the data, with the rear at its end, so it never wraps. With a
  // size of 0 front and rear meet, which PegasusQuery reports as empty.
  block->get.start = data;
  block->get.end = data + size;
  block->get.front = data;
  block->get.rear = data + size;
  // Tells the library that no more input will follow, which is why both decoding ways treat a
  // request for more as a failure.
  block->get.flags = jpg::kQueueAllInput;
}

// The progressive codes are not among these, so a picture the query recognises as progressive is
// still turned down by both decoding ways.
bool IsJpegCode(u32 code) { return code == kWrappedJpegCode || code == kJpegCode; }

// Step 5 and 6: the output request. False when the picture is wider than the target width.
bool SetOutputRequest(jpg::ParameterBlock* block, std::array<u8, 1024>* colourTable) {
  // Needs the header filled by PegasusQuery: the width, the height and its sign all come from
  // there.
  block->operation = jpg::kOpJpegToBitmap;
  block->colourTable = colourTable;
  block->bitCount = 24;
  if (gJpeg.targetWidth != 0) {
    // A narrower picture takes on the target width: with a target of 640, a 500-pixel picture gets
    // rows, a put buffer and a record 640 wide.
    if (block->header.width > gJpeg.targetWidth) return false;
    block->header.width = gJpeg.targetWidth;
  }
  block->rowSize = jpg::RowSize(block->header.width, 24);
  // The sign is moved into a flag, so the height is a plain count from here on. A height of 0
  // stays 0 and is caught by AllocatePutBuffer as a size of 0.
  if (block->header.height < 1) {
    block->header.height = -block->header.height;
  } else {
    block->outputFlags |= jpg::kOutBottomRowFirst;
  }
  return true;
}

// The put buffer, row size x height bytes, with the queue at its start, or at its end when rows
// come bottom row first. The size from a garbled header may be absurd: 0 when it is, else the
// memory manager's answer.
ErrorCode AllocatePutBuffer(jpg::ParameterBlock* block, MemHandle* buffer, bool* tooLarge) {
  // Multiplied in 64 bits, so that a huge width and height cannot wrap round to a small size that
  // would pass the limit.
  const u64 size = static_cast<u64>(block->rowSize) * static_cast<u32>(block->header.height);
  *tooLarge = size == 0 || size > kMemMaxBlockSize;
  if (*tooLarge) return kErrHeapBlockFailed;
  u8* data = nullptr;
  const ErrorCode error = MemAllocateMemory(static_cast<u32>(size), buffer, &data, MID_PEGG, 0);
  if (error != kErrNone) return error;
  block->put.start = data;
  block->put.end = data + size;
  // With the bottom row first the rows are filled downwards from the end of the buffer, so front
  // and rear both start there.
  const bool bottomUp = (block->outputFlags & jpg::kOutBottomRowFirst) != 0;
  block->put.front = bottomUp ? block->put.end : block->put.start;
  block->put.rear = block->put.front;
  return kErrNone;
}

// The record's own format decides; when that names no byte size, the screen's pixel size is used.
u16 WantedBytes(const PictureRecord& record) {
  const u16 wanted = PicGetFormatBytes(record.format);
  return wanted != 0 ? wanted : ScrGetBytesPerPixel();
}

// Step 10: the put buffer's rows into the record's pixel block, top row first, through the
// brightness table, as 3 bytes or packed 16-bit pixels.
ErrorCode ConvertToRecord(const jpg::ParameterBlock& block, MemHandle putBuffer,
                          PictureRecord* record) {
  const u32 width = static_cast<u32>(block.header.width);
  const u32 height = static_cast<u32>(block.header.height);
  // Worked out before the format is rewritten below, since WantedBytes reads it. Any answer other
  // than 3 gives 16-bit pixels.
  const u16 outBytes = WantedBytes(*record) == 3 ? 3 : 2;
  ScrPrepareMaskField(record, false);
  // On failure the function leaves before the width, height and format are set, so these keep
  // describing the earlier picture.
  const ErrorCode error = ScrEnsurePictureBlock(
      &record->pixels, static_cast<u64>(width) * height * outBytes, MID_SCREEN);
  if (error != kErrNone) return error;
  record->width = static_cast<u16>(width);
  record->height = static_cast<u16>(height);
  record->extra = 0;
  record->format = PicSetFormatBytes(record->format, 3);
  // The low three bits hold the pixel code; the others are kept as PicSetFormatBytes left them.
  record->format = static_cast<u8>((record->format & ~7) |
                                   (outBytes == 2 ? kPicCodeTwoBytes : kPicCodeThreeBytes));
  // 0 means unchanged brightness, and the loops below then leave out the table lookup altogether.
  const u16 percent = OptGetOption(0);
  std::array<u8, 256> table;
  JpgMakeBrightnessTable(percent, &table);
  const u32 greenBits = ScrGetGreenBits();
  const bool bottomUp = (block.outputFlags & jpg::kOutBottomRowFirst) != 0;
  const u8* rows = nullptr;
  MemGetPointerFromID(putBuffer, &rows);
  u8* out = nullptr;
  MemGetPointerFromID(record->pixels, &out);
  for (u32 y = 0; y < height; ++y) {
    // Source rows are rowSize bytes apart, while the record's rows follow each other without gaps.
    // For 480 rows stored bottom first, y = 0 reads row 479, so the record always ends up top row
    // first.
    const u8* in = rows + static_cast<size_t>(bottomUp ? height - 1 - y : y) * block.rowSize;
    u8* to = out + static_cast<size_t>(y) * width * outBytes;
    if (outBytes == 3) {
      if (percent == 0) {
        std::memcpy(to, in, static_cast<size_t>(width) * 3);
      } else {
        for (u32 i = 0; i < width * 3; ++i) to[i] = table[in[i]];
      }
    } else if (percent == 0) {
      for (u32 x = 0; x < width; ++x) {
        const u16 pixel = ScrPackPixel(in[x * 3], in[x * 3 + 1], in[x * 3 + 2], greenBits);
        // Low byte first, the order in which JpgApplyBrightnessInPlace reads such pixels back.
        to[x * 2] = static_cast<u8>(pixel);
        to[x * 2 + 1] = static_cast<u8>(pixel >> 8);
      }
    } else {
      for (u32 x = 0; x < width; ++x) {
        const u16 pixel =
            ScrPackPixel(table[in[x * 3]], table[in[x * 3 + 1]], table[in[x * 3 + 2]], greenBits);
        to[x * 2] = static_cast<u8>(pixel);
        to[x * 2 + 1] = static_cast<u8>(pixel >> 8);
      }
    }
    // Serves the sound after every 16th row, at y = 15, 31 and so on, so that converting a large
    // picture does not hold it up.
    if ((y & 15) == 15) ScrServiceSound();
  }
  return kErrNone;
}

// ---- whole pictures
// ------------------------------------------------------------------------------

ErrorCode FatalText(const char* text) {
  // The text goes in as an argument, so a percent sign in it is not taken for a format.
  ErrFatalMessage("%s", text);
  return kErrFreeText;  // reached only while the machine is already closing down
}

// The data stays the caller's and must remain in place until this returns. The record is not
// touched before ConvertToRecord, so a decode that fails earlier leaves it as it was. Each failure
// after the library has started terminates it before returning.
ErrorCode DecodeWhole(u8* data, u32 size, const char* name, PictureRecord* record) {
  jpg::ParameterBlock block;
  std::array<u8, 1024> colourTable{};
  PrepareBlock(&block, data, size);
  if (PegasusQuery(&block) == 0) return FatalText("Invalid PegasusQuery");
  if (!IsJpegCode(block.header.compression)) return FatalText("Images must be JPEG compressed");
  if (!SetOutputRequest(&block, &colourTable)) return FatalText("biWidth too small");

  MemHandle putBuffer = 0;
  // Initialise, then execute, each driven by continue until the library says done.
  for (const u32 request : {jpg::kReqInitialise, jpg::kReqExecute}) {
    u32 response = jpg::Pegasus(&block, request);
    while (response != jpg::kRespDone) {
      // Only a negative status is an error; any other status report is answered with continue, as
      // a yield is.
      if (response == jpg::kRespStatus && block.status < 0) {
        jpg::Pegasus(&block, jpg::kReqTerminate);
        MemFreeMemory(&putBuffer);
        ErrFatalMessage("Error %d in Pegasus", block.status);
        return kErrFreeText;
      }
      if (response == jpg::kRespGetMore) {
        // All the input is in the queue: there is nothing to refill it with.
        jpg::Pegasus(&block, jpg::kReqTerminate);
        MemFreeMemory(&putBuffer);
        ErrFatalMessage("Shouldn't get here on %s", name);
        return kErrFreeText;
      }
      // The put buffer is made only when rows are first announced. It holds the full height, so a
      // second announcement would mean output in strips, which this code does not handle. Rows
      // announced during initialisation fall through to the unexpected responses.
      if (response == jpg::kRespPutRows && request == jpg::kReqExecute) {
        if (putBuffer != 0) {
          jpg::Pegasus(&block, jpg::kReqTerminate);
          MemFreeMemory(&putBuffer);
          return FatalText("Shouldn't be pegasus decompressing on a strip basis !");
        }
        bool tooLarge = false;
        if (AllocatePutBuffer(&block, &putBuffer, &tooLarge) != kErrNone) {
          jpg::Pegasus(&block, jpg::kReqTerminate);
          return FatalText(tooLarge ? "Out of space for put buffer"
                                    : "Out of memory for pegasus put buffer");
        }
      } else if (response != jpg::kRespStatus && response != jpg::kRespYield) {
        jpg::Pegasus(&block, jpg::kReqTerminate);
        MemFreeMemory(&putBuffer);
        ErrFatalMessage("Unexpected or unknown response %d ", static_cast<int>(response));
        return kErrFreeText;
      }
      response = jpg::Pegasus(&block, jpg::kReqContinue);
    }
  }
  // The decoder can go before the conversion, because ConvertToRecord needs only the put buffer
  // and the block's sizes and flags.
  jpg::Pegasus(&block, jpg::kReqTerminate);
  block.get.start = nullptr;
  if (putBuffer == 0) return FatalText("Out of space for put buffer");  // done without any rows
  const ErrorCode error = ConvertToRecord(block, putBuffer, record);
  MemFreeMemory(&putBuffer);
  return error;
}

// ---- step-wise ---------------------------------------------------------------------------------

// Ends the decode under way and answers `code`.
ErrorCode EndStepwise(ErrorCode code) {
  // A null decoder means the library has nothing to close, as when the query or the output request
  // has failed.
  if (gJpeg.step.block.decoder != nullptr) jpg::Pegasus(&gJpeg.step.block, jpg::kReqTerminate);
  // The queues point into the two memory blocks freed next, so they are cleared first and no stale
  // pointer stays in the block.
  gJpeg.step.block.get = jpg::Queue{};
  gJpeg.step.block.put = jpg::Queue{};
  MemFreeMemory(&gJpeg.step.putBuffer);
  MemFreeMemory(&gJpeg.step.source);
  gJpeg.step.record = nullptr;
  gJpeg.step.phase = StepPhase::kIdle;
  return code;
}

// The status is looked at before EndStepwise runs, so an unknown marker gets its own error code
// and anything else the one passed in.
ErrorCode StepFailure(ErrorCode usual) {
  return EndStepwise(gJpeg.step.block.status == jpg::kStatusUnknownMarker ? ErrorCode{kErrJpegMarker}
                                                                      : usual);
}

}  // namespace

// ---- the picture query
// ---------------------------------------------------------------------------

u32 PegasusQuery(jpg::ParameterBlock* block) {
  // Answers 1 when the format is known and everything asked for was found. On 0 the status tells
  // why: no queue, empty, or unknown format; a status still at 0 means that the wanted comment or
  // palette is missing.
  const jpg::Queue& queue = block->get;
  if (queue.start == nullptr || queue.end == nullptr || queue.front == nullptr ||
      queue.rear == nullptr) {
    block->status = kJpgStatusNoQueue;
    return 0;
  }
  // The queued bytes in order; when they wrap past the queue's end they are read from a
  // contiguous copy, which leaves the queue as it was.
  std::vector<u8> joined;
  QueryData data{queue.front, 0};
  if (queue.rear >= queue.front) {
    data.size = static_cast<u32>(queue.rear - queue.front);
  } else {
    // In a queue of 100 bytes with the front at 90 and the rear at 20, the copy takes 10 bytes
    // from the end and 20 from the start. It has to live as long as the query data that points
    // into it.
    joined.assign(queue.front, queue.end);
    joined.insert(joined.end(), queue.start, queue.rear);
    data = QueryData{joined.data(), static_cast<u32>(joined.size())};
  }
  if (data.size == 0) {
    block->status = kJpgStatusEmpty;
    return 0;
  }
  block->header = jpg::BitmapHeader{};
  block->header.size = kHeaderSize;
  // Earlier answers are wiped first, so that a picture without a comment or a "PIC" segment does
  // not report those of the one before.
  if (block->comment != nullptr && block->commentSize > 0) block->comment[0] = '\0';
  block->commentLength = 0;
  block->picKind = 0;
  block->picOrientation = 0;
  block->status = 0;

  WalkResult walk;
  const bool known = QueryBitmap(data, block, &walk) || QueryJpeg(data, block, &walk) ||
                     QueryTga(data, block) || QueryPcx(data, block) || QueryGif(data, block) ||
                     QueryTiff(data, block);
  if (!known) {
    // A reader may have filled some fields before it gave up, so the header is emptied again.
    block->header = jpg::BitmapHeader{};
    block->header.size = kHeaderSize;
    block->status = kJpgStatusUnknown;
    return 0;
  }
  // The header stays filled here, since the picture itself was recognised. A comment segment with
  // no text counts as no comment.
  if ((block->queryWants & jpg::kWantComment) != 0 && block->commentLength == 0) return 0;
  if ((block->queryWants & jpg::kWantPalette) != 0 && !walk.palette) return 0;
  return 1;
}

// ---- whole pictures
// ------------------------------------------------------------------------------

ErrorCode JpgLoadPicture(const char* name, PictureRecord* record) {
  std::string path = name;  // the file layer may change the drive letter
  int handle = -1;
  const ErrorCode opened = FilOpen(&handle, path.data(), kFilRead);
  if (opened != kErrNone) return opened;
  const i32 length = FilLength(handle);
  if (length < 0) {
    FilClose(handle);
    return FatalText("Error reading input file");
  }
  // An empty file still gets a block, so that the query can refuse it in its own words.
  const u32 size = static_cast<u32>(length);
  MemHandle getBuffer = 0;
  u8* data = nullptr;
  if (MemAllocateMemory(size + 1, &getBuffer, &data, MID_PEGG, 0) != kErrNone) {
    FilClose(handle);
    return FatalText("Out of memory for pegasus get buffer");
  }
  // The size passed on is the file's, not the block's, so the extra byte allocated above never
  // reaches the decoder.
  const i32 read = size == 0 ? 0 : FilRead(handle, data, size);
  FilClose(handle);
  // A short read is refused here, since the decoder would otherwise work on bytes that were never
  // loaded.
  if (read != length) {
    MemFreeMemory(&getBuffer);
    return FatalText("Error reading input file");
  }
  const ErrorCode error = DecodeWhole(data, size, path.c_str(), record);
  MemFreeMemory(&getBuffer);
  return error;
}

// Without a name, the record itself supplies the one to load.
ErrorCode JpgLoadPictureFile(const char* name, PictureRecord* record) {
  if (name != nullptr) return JpgLoadPicture(name, record);
  char path[1024];
  ScrBuildPictureName(*record, path, sizeof path);
  return JpgLoadPicture(path, record);
}

// The whole block is taken as input, and it stays the caller's. JpgStartStepwise differs here: it
// takes its source over.
ErrorCode JpgLoadFromMemory(MemHandle source, PictureRecord* record) {
  u8* data = nullptr;
  MemGetPointerFromID(source, &data);
  return DecodeWhole(data, MemGetSizeofMemoryBlock(source), "memory block", record);
}

// ---- step-wise
// -----------------------------------------------------------------------------------

ErrorCode JpgStartStepwise(MemHandle source, PictureRecord* record) {
  // Ends a decode still under way and frees its source, so the handle passed in must not be the
  // one that decode is using.
  JpgCancelStepwise();
  // Stored before anything can fail, so that EndStepwise frees the source on every error path. The
  // caller must not free or use it afterwards, even when an error comes back.
  gJpeg.step.source = source;
  gJpeg.step.record = record;
  u8* data = nullptr;
  MemGetPointerFromID(source, &data);
  PrepareBlock(&gJpeg.step.block, data, MemGetSizeofMemoryBlock(source));
  if (PegasusQuery(&gJpeg.step.block) == 0 || !IsJpegCode(gJpeg.step.block.header.compression) ||
      !SetOutputRequest(&gJpeg.step.block, &gJpeg.step.colourTable)) {
    return EndStepwise(kErrJpegImage);
  }
  // Initialisation runs to its end in this call; only the execution is spread over steps. A yield
  // is therefore as unexpected here as a request for more input.
  u32 response = jpg::Pegasus(&gJpeg.step.block, jpg::kReqInitialise);
  while (response != jpg::kRespDone) {
    if (response == jpg::kRespStatus) {
      if (gJpeg.step.block.status < 0) return StepFailure(kErrJpegInit);
    } else if (response == jpg::kRespGetMore || response == jpg::kRespYield) {
      return EndStepwise(kErrJpegInit);
    } else {
      // The decode is taken down first, so nothing is left allocated when the fatal message is
      // raised.
      EndStepwise(kErrJpegInit);
      ErrFatalMessage("Unexpected or unknown response %d ", static_cast<int>(response));
      return kErrFreeText;
    }
    response = jpg::Pegasus(&gJpeg.step.block, jpg::kReqContinue);
  }
  // Makes the first JpgDecodeStep send execute; all later ones send continue.
  gJpeg.step.phase = StepPhase::kReady;
  return kErrNone;
}

// Call again as long as it answers kErrNone with done at 0. Any error has already ended the decode
// and freed its memory, and a further call then gives kErrJpegStrip.
ErrorCode JpgDecodeStep(u32 budgetMs, u8* done) {
  *done = 0;
  if (gJpeg.step.phase == StepPhase::kIdle) return kErrJpegStrip;
  ScrServiceSound();
  // A budget of 5 ms becomes 5000000 nanoseconds; the product is formed in 64 bits, so no u32
  // budget can overflow it.
  gJpeg.step.block.stepNanos = static_cast<u64>(budgetMs) * kNanosPerMs;
  // Kept to see whether the library moved on during this step.
  const u32 rowsBefore = gJpeg.step.block.rowsDone;
  const bool first = gJpeg.step.phase == StepPhase::kReady;
  gJpeg.step.phase = StepPhase::kExecuting;
  const u32 response = jpg::Pegasus(&gJpeg.step.block, first ? jpg::kReqExecute : jpg::kReqContinue);
  switch (response) {
    case jpg::kRespPutRows:
      if (gJpeg.step.putBuffer == 0) {
        bool tooLarge = false;
        const ErrorCode error = AllocatePutBuffer(&gJpeg.step.block, &gJpeg.step.putBuffer, &tooLarge);
        // An impossible size counts as a decoding error, while a failed allocation passes on the
        // memory manager's own code.
        if (error != kErrNone) return EndStepwise(tooLarge ? ErrorCode{kErrJpegStrip} : error);
      } else if (gJpeg.step.block.rowsDone == rowsBefore) {
        return EndStepwise(kErrJpegStrip);  // rows announced, none came: it would never end
      }
      return kErrNone;
    case jpg::kRespYield:
      return kErrNone;
    case jpg::kRespStatus:
      if (gJpeg.step.block.status < 0) return StepFailure(kErrJpegStrip);
      return kErrNone;
    case jpg::kRespGetMore:
      return EndStepwise(kErrJpegStrip);  // all the input was there already
    case jpg::kRespDone:
      break;
    default:
      EndStepwise(kErrJpegStrip);
      ErrFatalMessage("Unexpected or unknown response %d ", static_cast<int>(response));
      return kErrFreeText;
  }
  jpg::Pegasus(&gJpeg.step.block, jpg::kReqTerminate);
  // Done without a single announcement of rows, so there is nothing to convert.
  if (gJpeg.step.putBuffer == 0) return EndStepwise(kErrJpegStrip);
  const ErrorCode error = ConvertToRecord(gJpeg.step.block, gJpeg.step.putBuffer, gJpeg.step.record);
  // Must follow the conversion, because it frees the put buffer and forgets the record.
  EndStepwise(error);
  // Set only once the record holds the finished picture, so done at 1 never comes with an error.
  if (error == kErrNone) *done = 1;
  return error;
}

void JpgCancelStepwise() {
  // The source is tested too, because the phase stays idle while JpgStartStepwise is still
  // initialising. With nothing under way this does nothing.
  if (gJpeg.step.phase != StepPhase::kIdle || gJpeg.step.source != 0) EndStepwise(kErrNone);
}

u16 JpgIsDecoding() { return gJpeg.step.phase != StepPhase::kIdle ? 1 : 0; }

// ---- settings and brightness
// -----------------------------------------------------------------------

void JpgSetTargetWidth(u16 width) { gJpeg.targetWidth = width; }

// A power curve over 0 to 255: a percentage above 100 brightens the middle values, one below
// darkens them, and both ends stay fixed. 0 and 100 both give every value back unchanged.
void JpgMakeBrightnessTable(u16 percent, std::array<u8, 256>* table) {
  for (u32 i = 0; i < 256; ++i) {
    if (percent == 0) {
      (*table)[i] = static_cast<u8>(i);
      continue;
    }
    // At 200 percent the exponent is 0.5, so 64 becomes 128; at 50 percent it is 2, so 128 becomes
    // 64. The factor 255.9 makes up for the cut to a whole number: at 100 percent 128 gives 128.45
    // and stays 128.
    const double level = 255.9 * std::pow(i / 255.0, 100.0 / percent);
    (*table)[i] = static_cast<u8>(level >= 255.0 ? 255 : static_cast<u32>(level));
  }
}

// Changes the bytes from start up to, but not including, end. Nothing marks the pixels as done, so
// a second call on the same range applies the curve again.
void JpgApplyBrightnessInPlace(MemHandle pixels, u32 end, u32 start, u16 kind) {
  const u16 percent = OptGetOption(0);
  if (percent == 0 || (kind != 4 && kind != 6 && kind != 7)) return;
  if (pixels == 0 || start > end || end > MemGetSizeofMemoryBlock(pixels)) return;
  std::array<u8, 256> table;
  JpgMakeBrightnessTable(percent, &table);
  u8* data = nullptr;
  MemGetPointerFromID(pixels, &data);
  // Kinds 6 and 7 are changed byte by byte; kind 4 holds 16-bit pixels that must be taken apart
  // first.
  if (kind != 4) {
    for (u32 i = start; i < end; ++i) data[i] = table[data[i]];
    return;
  }
  // Pixels are counted from start, which must therefore be the first byte of one. An odd byte left
  // at the end is not touched.
  for (u32 i = start; i + 1 < end; i += 2) {
    const u16 pixel = ReadLeU16(data + i);
    u8 bgr[3];
    ScrUnpackPixel(pixel, 16, bgr);
    const u16 packed = ScrPackPixel(table[bgr[0]], table[bgr[1]], table[bgr[2]], 16);
    data[i] = static_cast<u8>(packed);
    data[i + 1] = static_cast<u8>(packed >> 8);
  }
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kJpegReset(kStateLayerDisplay, [] { gJpeg = JpegState{}; });
