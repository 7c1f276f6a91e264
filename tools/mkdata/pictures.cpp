/*
 * Turns MkImage pixels, or palette indices for PCX, into whole files held in memory; writing them
 * to disk is left to the callers. Each encoder lays down a fixed header and then appends pixels in
 * the order its format wants. P24 is TGA with fixed options, while EGB and ANM share the 16-bit
 * pixel packing. Nothing is kept between calls and no sizes are checked, so dimensions, frame
 * counts and input lengths must be right beforehand.
 */
#include "pictures.h"

#include <cstdio>

#include "lebytes.h"

namespace {

// Bytes not set here stay zero, and the pixels follow directly after the 18 bytes. Both sides are
// 16-bit fields, so neither may exceed 65535.
std::vector<uint8_t> TgaHeader(int width, int height, int type, int bits, bool topRowFirst) {
  std::vector<uint8_t> header(18, 0);
  header[2] = static_cast<uint8_t>(type);
  MkPutU16(header, 12, static_cast<uint32_t>(width));
  MkPutU16(header, 14, static_cast<uint32_t>(height));
  header[16] = static_cast<uint8_t>(bits);
  // Bit 5 says that the first stored row is the top one; it must agree with the row order in
  // MkEncodeTga or the picture shows upside down. The low four bits give the number of alpha bits,
  // so a 32-bit picture stored top row first gets 0x28.
  header[17] = static_cast<uint8_t>((topRowFirst ? 0x20 : 0) | (bits == 32 ? 8 : 0));
  return header;
}

// One pixel in TGA order: blue, green, red (and alpha).
void AppendTgaPixel(std::vector<uint8_t>& out, const uint8_t* rgba, int bytes) {
  out.push_back(rgba[2]);
  out.push_back(rgba[1]);
  out.push_back(rgba[0]);
  if (bytes == 4) out.push_back(rgba[3]);
}

// Alpha counts only when it will be written: in a 24-bit file, pixels differing in alpha alone can
// share a run.
bool SamePixel(const uint8_t* a, const uint8_t* b, int bytes) {
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return false;
  }
  return bytes == 3 || a[3] == b[3];
}

// Packets of at most 128 pixels: runs of two or more equal pixels, raw stretches otherwise.
void AppendRunLengthRow(std::vector<uint8_t>& out, const MkImage& image, int y, int bytes) {
  int x = 0;
  while (x < image.width) {
    int run = 1;
    while (x + run < image.width && run < 128 &&
           SamePixel(image.At(x, y), image.At(x + run, y), bytes)) {
      ++run;
    }
    if (run >= 2) {
      // The high bit marks a run and the low seven bits hold its length less one, so the longest
      // run, 128, gives 0xFF.
      out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      AppendTgaPixel(out, image.At(x, y), bytes);
      x += run;
      continue;
    }
    int raw = 1;
    // A raw stretch stops before a pixel that equals its right neighbour, leaving that pair to a
    // run packet. The row A A B C C becomes 0x81 A, 0x00 B, 0x81 C.
    while (x + raw < image.width && raw < 128 &&
           !(x + raw + 1 < image.width &&
             SamePixel(image.At(x + raw, y), image.At(x + raw + 1, y), bytes))) {
      ++raw;
    }
    out.push_back(static_cast<uint8_t>(raw - 1));
    for (int i = 0; i < raw; ++i) AppendTgaPixel(out, image.At(x + i, y), bytes);
    x += raw;
  }
}

void AppendPixel16(std::vector<uint8_t>& out, const uint8_t* rgba, bool pack555) {
  const uint16_t value = pack555 ? MkPack555(rgba[0], rgba[1], rgba[2])
                                 : MkPack565(rgba[0], rgba[1], rgba[2]);
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

// Low bits are dropped without rounding. The key colour (255, 0, 255) becomes 0xF81F.
uint16_t MkPack565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// Green loses a bit against 5-6-5 and bit 15 stays clear, so the key colour becomes 0x7C1F.
uint16_t MkPack555(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
}

std::vector<uint8_t> MkEncodeTga(const MkImage& image, const MkTgaOptions& options) {
  const int bytes = options.bits / 8;
  std::vector<uint8_t> out = TgaHeader(image.width, image.height, options.runLength ? 10 : 2,
                                       options.bits, options.topRowFirst);
  for (int i = 0; i < image.height; ++i) {
    const int y = options.topRowFirst ? i : image.height - 1 - i;
    if (options.runLength) {
      AppendRunLengthRow(out, image, y, bytes);
    } else {
      for (int x = 0; x < image.width; ++x) AppendTgaPixel(out, image.At(x, y), bytes);
    }
  }
  return out;
}

std::vector<uint8_t> MkEncodeP24(const MkImage& image) {
  return MkEncodeTga(image, MkTgaOptions{24, false, false});
}

std::vector<uint8_t> MkEncodePcx(int width, int height, std::span<const uint8_t> indices,
                                 std::span<const uint8_t> paletteRgb) {
  // Rounds an odd width up: 5 gives 6, and 6 stays 6. The pad byte is index 0 and is coded with
  // its row.
  const int lineBytes = (width + 1) & ~1;
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;  // manufacturer
  out[1] = 5;   // version 3.0 with a 256-colour palette
  out[2] = 1;   // run-length coded
  out[3] = 8;   // bits a pixel in the one plane
  // PCX stores the last column and row, not the size: a width of 640 is written as 639.
  MkPutU16(out, 8, static_cast<uint32_t>(width - 1));
  MkPutU16(out, 10, static_cast<uint32_t>(height - 1));
  MkPutU16(out, 12, 72);
  MkPutU16(out, 14, 72);
  out[65] = 1;  // planes
  MkPutU16(out, 66, static_cast<uint32_t>(lineBytes));
  MkPutU16(out, 68, 1);  // colour palette
  std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < lineBytes; ++x) {
      line[x] = x < width ? indices[static_cast<size_t>(y) * width + x] : 0;
    }
    int x = 0;
    // A count byte has six bits for the length, hence the limit of 63. A lone 200 would read as a
    // count, so it goes out as 0xC1, 200. Each row is coded by itself, so no run crosses into the
    // next.
    while (x < lineBytes) {
      int run = 1;
      while (x + run < lineBytes && run < 63 && line[x + run] == line[x]) ++run;
      // A single byte below 192 stands for itself; anything else needs a run byte.
      if (run > 1 || line[x] >= 192) out.push_back(static_cast<uint8_t>(0xC0 | run));
      out.push_back(line[x]);
      x += run;
    }
  }
  out.push_back(12);
  // The palette block has a fixed length; a short palette is filled up with black.
  for (int i = 0; i < 768; ++i) out.push_back(i < static_cast<int>(paletteRgb.size()) ? paletteRgb[i] : 0);
  return out;
}

// Needs at least one frame, as front() of an empty span is undefined. The header takes its size
// from the first frame, but each frame is written at its own, so all must match.
std::vector<uint8_t> MkEncodeEgb(std::span<const MkImage> frames, const MkEgbOptions& options) {
  const MkImage& first = frames.front();
  std::vector<uint8_t> out(24 + options.gap, 0);
  out[3] = static_cast<uint8_t>(options.bytesPerPixel);
  MkPutU16(out, 6, options.flags);
  MkPutU16(out, 8, static_cast<uint32_t>(first.width));
  MkPutU16(out, 10, static_cast<uint32_t>(first.height));
  MkPutU16(out, 12, static_cast<uint32_t>(frames.size()));
  MkPutU32(out, 16, options.gap);
  for (const MkImage& frame : frames) {
    out.push_back(options.keyColour);
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const uint8_t* p = frame.At(x, y);
        if (options.bytesPerPixel == 2) {
          AppendPixel16(out, p, options.pack555);
        } else {
          out.push_back(p[2]);
          out.push_back(p[1]);
          out.push_back(p[0]);
        }
      }
    }
  }
  // Taken before the mask is appended, so it covers the gap, prefixes and pixels but not the mask.
  // One 2 x 2 frame of 3-byte pixels without a gap gives 4 + 12 = 16.
  MkPutU32(out, 20, static_cast<uint32_t>(out.size() - 24));
  if (options.flags & 4) {
    for (int y = 0; y < first.height; ++y) {
      for (int x = 0; x < first.width; ++x) out.push_back(first.At(x, y)[3]);
    }
  }
  return out;
}

std::vector<uint8_t> MkEncodeAnm(std::span<const MkImage> frames, int format) {
  const MkImage& first = frames.front();
  std::vector<uint8_t> out(8, 0);
  MkPutU16(out, 0, static_cast<uint32_t>(first.width));
  MkPutU16(out, 2, static_cast<uint32_t>(first.height));
  MkPutU16(out, 4, static_cast<uint32_t>(frames.size()));
  out[6] = static_cast<uint8_t>(format);
  for (const MkImage& frame : frames) {
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const uint8_t* p = frame.At(x, y);
        if (format == 7) {
          out.push_back(p[2]);
          out.push_back(p[1]);
          out.push_back(p[0]);
        } else {
          // Any format other than 7 takes two bytes a pixel, and any other than 5 of those is
          // packed 5-6-5.
          AppendPixel16(out, p, format == 5);
        }
      }
    }
  }
  return out;
}
