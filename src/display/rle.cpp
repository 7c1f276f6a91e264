#include "display/rle.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/services.h"
#include "display/draw.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct RleState {
  std::array<u16, 256> colourTable{};
  u16 colourDivisor = 255;
  std::array<u8, 3> baseColour{};  // blue, green, red
};
RleState gRle;

void ServiceSound() {
  CoreServiceSound();
}

// The count of a run code and how many bytes the code itself takes (1, or 2 with the
// extension byte of 252, 253 and 254).
struct RunCode {
  u32 count;
  u32 size;
};

// Only 252, 253 and 254 carry an extension byte. 255 is an odd code like the other skips: 63
// pixels and nothing after it (the encoder never writes it, but a picture made elsewhere may,
// and reading a byte after it would take the next code's byte as a count).
inline bool Extended(u8 k) { return (k >> 2) == 63 && k != 255; }

inline RunCode ReadRun(const u8* code) {
  const u32 count = code[0] >> 2;
  if (Extended(code[0])) return {63u + code[1], 2};
  return {count, 1};
}

void BuildColourTable() {
  // A divisor of 0 would divide by zero: read it as 1 (every shade past 0 is then the colour).
  const i32 divisor = gRle.colourDivisor == 0 ? 1 : gRle.colourDivisor;
  for (i32 i = 0; i < 256; ++i) {
    auto channel = [&](u8 value) {
      const i32 c = i * value / divisor;
      return static_cast<u32>(std::clamp(c, 0, 255));
    };
    const u32 red = channel(gRle.baseColour[2]);
    const u32 green = channel(gRle.baseColour[1]);
    const u32 blue = channel(gRle.baseColour[0]);
    gRle.colourTable[i] = static_cast<u16>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
  }
}

// Decodes the codes of one row from `code`, stopping on 3 or 7 without consuming it.
const u8* DecodeRow(u16* position, const u8* code) {
  for (;;) {
    const u8 k = *code;
    if (k == kRleEndOfImage || k == kRleEndOfLine) return code;
    const RunCode run = ReadRun(code);
    code += run.size;
    if (k & 1) {
      position += run.count;
    } else if (k & 2) {
      std::memcpy(position, code, run.count * 2u);
      position += run.count;
      code += run.count * 2u;
    } else {
      for (u32 i = 0; i < run.count; ++i) position[i] = gRle.colourTable[code[i]];
      position += run.count;
      code += run.count;
    }
  }
}

// Walks the codes of one row inside [code, end) without drawing; false on a code that reads
// past the end or a row wider than `width`. On success *at is the row's closing code (3 or 7).
bool CheckRow(const u8* code, const u8* end, u32 width, const u8** at) {
  u32 x = 0;
  for (;;) {
    if (code >= end) return false;
    const u8 k = *code;
    if (k == kRleEndOfImage || k == kRleEndOfLine) {
      *at = code;
      return true;
    }
    if (Extended(k) && end - code < 2) return false;
    const RunCode run = ReadRun(code);
    code += run.size;
    if (!(k & 1)) {
      const u32 bytes = (k & 2) ? run.count * 2u : run.count;
      if (static_cast<size_t>(end - code) < bytes) return false;
      code += bytes;
    }
    x += run.count;
    if (x > width) return false;
  }
}

}  // namespace

// ---- decoding ------------------------------------------------------------------------------------

i32 RleDecodeToSurface(u16* destination, const u8* coded, i16 pitch) {
  ServiceSound();
  u16* row = destination;
  const u8* code = coded;
  for (;;) {
    code = DecodeRow(row, code);
    if (*code == kRleEndOfImage) break;
    ServiceSound();
    row += pitch;
    ++code;
  }
  return static_cast<i32>(code - coded);
}

void RleDecodeLine(u16* destination, const u8** source) {
  const u8* code = DecodeRow(destination, *source);
  // A row knows no end of image; the trusting form steps past whatever closed it.
  *source = code + 1;
}

void RleSkipLine(const u8** source) {
  const u8* code = *source;
  for (;;) {
    const u8 k = *code;
    if (k == kRleEndOfLine || k == kRleEndOfImage) break;
    const RunCode run = ReadRun(code);
    code += run.size;
    if (!(k & 1)) code += (k & 2) ? run.count * 2u : run.count;
  }
  *source = code + 1;
}

ErrorCode RleCheckPicture(std::span<const u8> coded, u32 width, u32 height, u32* consumed) {
  const u8* code = coded.data();
  const u8* end = code + coded.size();
  for (u32 rows = 0;; ++rows) {
    const u8* at = nullptr;
    if (!CheckRow(code, end, width, &at)) return kErrBadSpriteFrame;
    // Only the empty row that holds the end-of-image code may lie below the last row.
    if (rows > height || (rows == height && at != code)) return kErrBadSpriteFrame;
    if (*at == kRleEndOfImage) {
      if (consumed) *consumed = static_cast<u32>(at - coded.data());
      return kErrNone;
    }
    code = at + 1;
  }
}

ErrorCode RleCheckLine(std::span<const u8> coded, u32 width, u32* consumed) {
  const u8* at = nullptr;
  if (!CheckRow(coded.data(), coded.data() + coded.size(), width, &at) || *at != kRleEndOfLine) {
    return kErrBadSpriteFrame;
  }
  if (consumed) *consumed = static_cast<u32>(at + 1 - coded.data());
  return kErrNone;
}

ErrorCode RleDecodeToSurfaceChecked(u16* destination, u32 width, u32 height, i16 pitch,
                                    std::span<const u8> coded, u32* consumed) {
  if (pitch < 0 || width > static_cast<u32>(pitch)) return kErrBadSpriteFrame;
  const ErrorCode error = RleCheckPicture(coded, width, height, consumed);
  if (error != kErrNone) return error;
  RleDecodeToSurface(destination, coded.data(), pitch);
  return kErrNone;
}

// ---- encoding ------------------------------------------------------------------------------------

u16 RleEncodeLine(u8* destination, const u16* source, u16 count) {
  const u16 key = ScrGetKeyColour();
  u8* out = destination;
  auto runCode = [&](u32 n, u8 kind) {
    if (n < 63) {
      *out++ = static_cast<u8>(n * 4 + kind);
    } else {
      *out++ = static_cast<u8>(63 * 4 + kind);
      *out++ = static_cast<u8>(n - 63);
    }
  };
  u32 x = 0;
  while (x < count) {
    u32 run = 0;
    const bool transparent = source[x] == key;
    while (x + run < count && (source[x + run] == key) == transparent) ++run;
    if (transparent && x + run == count) break;  // the end of line says the rest
    for (u32 done = 0; done < run;) {
      const u32 n = std::min(run - done, kRleLongestRun);
      if (transparent) {
        runCode(n, 1);
      } else {
        runCode(n, 2);
        for (u32 i = 0; i < n; ++i) {
          const u16 pixel = source[x + done + i];
          WriteLeU16(out, pixel);
          out += 2;
        }
      }
      done += n;
    }
    x += run;
  }
  *out++ = kRleEndOfLine;
  return static_cast<u16>(out - destination);
}

u16 RleWriteEndOfImage(u8* destination) {
  *destination = kRleEndOfImage;
  return 1;
}

u16 RleWriteEndOfLine(u8* destination) {
  *destination = kRleEndOfLine;
  return 1;
}

// ---- the colour table ------------------------------------------------------------------------------

void RleSetColourDivisor(u16 divisor) { gRle.colourDivisor = divisor; }

void RleSetColourTable(const u8* colour) {
  std::copy(colour, colour + 3, gRle.baseColour.begin());
  BuildColourTable();
}

u16 RleGetColourEntry(u8 index) { return gRle.colourTable[index]; }

// ---- the file header ----------------------------------------------------------------------------

ErrorCode RleReadFileHeader(int file, u8* header) {
  FilSeek(file, 0, 0);
  if (FilRead(file, header, kRleHeaderSize) != static_cast<i32>(kRleHeaderSize)) {
    return kErrReadFileNamed;
  }
  return kErrNone;
}

ErrorCode RleWriteFileHeader(int file, u8* header) {
  WriteLeU16(header + 2, kRleHeaderMark);
  FilSeek(file, 0, 0);
  if (FilWrite(file, header, kRleHeaderSize) != static_cast<i32>(kRleHeaderSize)) {
    return kErrWriteFileNamed;
  }
  return kErrNone;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kRleReset(kStateLayerDisplay, [] { gRle = RleState{}; });
