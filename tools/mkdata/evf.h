// The .EVF video writer: 16-bit frames reduced to one palette for the whole video and coded
// with the game's own Huffman coder (display/huffman.h), one stored tree for all frames.
//
// The palette holds at most 256 colours, found by median cut over every pixel of every frame
// (a video with no more colours than that keeps them all, so it decodes exactly). The colour
// key 0xF81F, when a frame holds it, keeps an entry of its own so that keyed pixels stay keyed.
// Two codings: 0x302 stores each pixel's palette index as the step from the pixel before it
// (modulo E, from 0 at the start of every frame), any other value the index itself.
//
// File layout: see src/anim/video.h. Bytes 0-1 and 14-31 of the header are written as zeros.
#pragma once

#include <cstdint>
#include <vector>

#include "pictures.h"

struct MkVideo {
  int width = 0;
  int height = 0;
  std::vector<std::vector<uint16_t>> frames;  // 5-6-5 pixels, width x height each
};

inline constexpr uint16_t kMkEvfRunningIndex = 0x302;
inline constexpr uint16_t kMkEvfDirectIndex = 0;
inline constexpr uint16_t kMkEvfKeyColour = 0xF81F;

// The palette of a video: at most `maxEntries` 5-6-5 colours (1 to 256).
std::vector<uint16_t> MkVideoPalette(const MkVideo& video, int maxEntries = 256);
// The palette index of every pixel (the nearest entry).
std::vector<std::vector<uint16_t>> MkVideoIndices(const MkVideo& video, const std::vector<uint16_t>& palette);

// Writes the video; `shown` (when not null) gets the frames as the palette shows them, which is
// what the game decodes. False when the coder refuses (no frames, sizes that do not agree).
bool MkEncodeEvf(const MkVideo& video, uint16_t coding, uint16_t keyInterval, std::vector<uint8_t>* out,
                 MkVideo* shown = nullptr);

// The same with a palette given (tests build palettes by hand).
bool MkEncodeEvfWithPalette(const MkVideo& video, const std::vector<uint16_t>& palette, uint16_t coding,
                            uint16_t keyInterval, std::vector<uint8_t>* out, MkVideo* shown = nullptr);

