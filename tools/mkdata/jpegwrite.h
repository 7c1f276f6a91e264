// JPEG writer for the demo data and for tests: baseline JFIF through libjpeg's compressor.
//
// Photographs, test pictures and fixtures all pass through this one function, so that what the
// game decodes was always made the same way: baseline (SOF0), three components, 4:2:0
// sampling, standard Huffman tables, no restart markers.
#pragma once

#include <cstdint>
#include <vector>

// Compresses `w` x `h` pixels of `rgb` (red, green, blue; rows top first, no padding) at
// `quality` (1 to 100) into `out`, which is replaced. False for an empty picture, a quality
// out of range or a failure inside the compressor (then `out` is left empty).
bool MkEncodeJpeg(const uint8_t* rgb, int w, int h, int quality, std::vector<uint8_t>* out);
