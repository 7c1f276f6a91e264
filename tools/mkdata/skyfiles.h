// Writers of a photograph's sky mask (.SKY) and depth image (.ZB), from the layouts alone.
//
// .SKY: 16 header bytes (u16 at 2 = the last row that holds sky, the rest zero), then one code
// byte per run, row 0 first: 0x40 + n or 0x60 + n, m (n x 256 + m) sky pixels, 0xA0 + n or
// 0xC0 + n, m pixels without sky; every row ends with 0x20 (sky to the end) or 0x80 (no sky to
// the end); a zero byte ends the mask after the last sky row.
//
// .ZB: an occlusion map of N columns of equal bearing width w round the camera's heading;
// per column (squared distance in 16.16 units squared, elevation in radians) entries by
// increasing distance. Compressed form: u32 magic, u32 expanded size, 28-byte camera, 12-byte
// viewport, f32 w, u16 N, then per column: 2 (empty) or 5 n (a new count) or nothing (same
// count), then per entry either a one-byte delta from the previous column's entry (bit 7, bits
// 0-3 the distance step in 1/16 m, bits 4-6 the elevation step in w, both two's complement) or
// 0 and the two f32 values; 3 drops the previous column's entry at that place, 4 and two f32
// values inserts one there. The writer follows the reader's arithmetic exactly, so the entries
// the game decodes are the entries `decoded` reports.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int kMkSkyWidth = 640;
inline constexpr int kMkSkyHeight = 480;

// `sky` holds 640 x 480 bytes, non-zero for a sky pixel, top row first.
std::vector<uint8_t> MkEncodeSkyMask(const std::vector<uint8_t>& sky);

struct MkDepthEntry {
  float d2 = 0;  // squared distance, (65536 x metres)^2
  float e = 0;   // elevation, radians
};

struct MkDepthImage {
  std::array<uint8_t, 28> camera{};       // the camera record as the photo database holds it
  std::array<int16_t, 6> viewport{};      // origin x, y, clip left, right, top, bottom
  float columnWidth = 0;                  // w, radians
  std::vector<std::vector<MkDepthEntry>> columns;  // at most 255 entries a column
};

inline constexpr uint32_t kMkDepthMagic = 0xDEC0DE02u;
inline constexpr uint32_t kMkDepthMagicOld = 0xDEC0DE01u;

// The compressed file. Every entry comes out within 1/32 m of its distance and at most a third
// of a column width (a pixel of the photographs) below its elevation, never above. Entries
// whose change from an entry of the previous column fits a delta are written as deltas; where
// entries come or go between two columns, the others keep theirs through drops and insertions.
// `decoded`, when not null, gets the columns as the reader will expand them. Empty for an image
// the format cannot hold (more than 255 entries in a column, 65535 in all, or 65535 columns).
std::vector<uint8_t> MkEncodeDepthImage(const MkDepthImage& image, MkDepthImage* decoded = nullptr,
                                        uint32_t magic = kMkDepthMagic);
// The expanded form, as the game holds it in memory (the reader also takes it as a file).
std::vector<uint8_t> MkEncodeDepthImageExpanded(const MkDepthImage& image);
