// Picture file writers for the demo data set: PCX, P24, TGA, EGB and ANM.
//
// They are written from the file layouts alone, apart from the game's readers, so that a test
// can pass a picture through a writer here and a reader there and catch a fault in either. The
// drawing code works on MkImage (rows top first, red, green, blue, alpha); each writer turns it
// into the bytes of one file. Transparent pixels of formats without alpha are the key colour,
// full red and full blue (255, 0, 255).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files.h"  // MkWriteBytes, for the writers' callers

struct MkImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4, top row first

  MkImage() = default;
  MkImage(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  uint8_t* At(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  const uint8_t* At(int x, int y) const {
    return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  }
  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = At(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
  }
};

// 16-bit screen pixels as the game's two screen formats pack them.
uint16_t MkPack565(uint8_t r, uint8_t g, uint8_t b);
uint16_t MkPack555(uint8_t r, uint8_t g, uint8_t b);

struct MkTgaOptions {
  int bits = 24;           // 24 or 32 (alpha)
  bool runLength = false;  // image type 10 instead of 2
  bool topRowFirst = true;
};
// A true-colour TGA, with no identification field and no colour map. Run-length packets never
// cross a row.
std::vector<uint8_t> MkEncodeTga(const MkImage& image, const MkTgaOptions& options);

// A P24 picture: the 18-byte TGA header of an uncompressed 24-bit picture, then the rows bottom
// row first, blue, green, red.
std::vector<uint8_t> MkEncodeP24(const MkImage& image);

// An 8-bit PCX picture of palette indices (width x height, top row first), run-length coded,
// with rows padded to an even length, and the 256-colour palette (red, green, blue) after the
// marker byte 12.
std::vector<uint8_t> MkEncodePcx(int width, int height, std::span<const uint8_t> indices,
                                 std::span<const uint8_t> paletteRgb);

struct MkEgbOptions {
  int bytesPerPixel = 3;    // 3: blue, green, red; 2: 16-bit pixels
  bool pack555 = false;     // with 2 bytes: 5-5-5 instead of 5-6-5
  uint32_t gap = 0;         // bytes between the header and the first frame
  uint16_t flags = 0;       // byte 6; bit 2 with `mask` writes the pixels' alpha after the data
  uint8_t keyColour = 0;    // the low byte of the first frame's prefix
};
// An EGB file of one or more equal frames: the 24-byte header (frames at 12, start at 16 = gap,
// end at 20), then per frame a 4-byte prefix and the rows top first; with flag bit 2 the first
// frame's alpha follows the data as the mask.
std::vector<uint8_t> MkEncodeEgb(std::span<const MkImage> frames, const MkEgbOptions& options);

// An ANM frame set: width, height, frame count, the pixel format (6: 5-6-5 pixels, 5: 5-5-5,
// 7: blue, green, red), a zero byte, then the frames.
std::vector<uint8_t> MkEncodeAnm(std::span<const MkImage> frames, int format);

