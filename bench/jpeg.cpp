// One 640 x 480 photograph decoded by the JPEG front end (query, library, brightness table and
// packing to 5-6-5), against libjpeg-turbo's own 5-6-5 output of the same bytes (JCS_RGB565,
// no dithering): the counter "vs_libjpeg_rgb565" is the front end's CPU time over the library's
// decoding straight to the same pixel format, what the front end costs beyond the library's
// best. The front end's picture is checked against libjpeg's BGR rows, so that a decode that
// went wrong (or did nothing) cannot pass for a fast one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

// libjpeg's header needs <cstdio> before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "core/memory.h"
#include "core/options.h"
#include "display/jpeg.h"
#include "display/screen.h"
#include "jpegwrite.h"
#include "support/paired.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

const std::vector<uint8_t>& Photograph() {
  static const std::vector<uint8_t> jpeg = [] {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1664525u + 1013904223u;
        uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
        p[0] = static_cast<uint8_t>(x * 255 / kWidth + (noise >> 29));
        p[1] = static_cast<uint8_t>(120 + y / 8 + (noise >> 28));
        p[2] = static_cast<uint8_t>((x + y) / 5);
      }
    }
    std::vector<uint8_t> out;
    MkEncodeJpeg(rgb.data(), kWidth, kHeight, 85, &out);
    return out;
  }();
  return jpeg;
}

// libjpeg-turbo's own decode into `space`, `bytes` to a pixel: the plain 24-bit rows, or its own
// 5-6-5 packing (its colour conversion packs the pixels itself, undithered).
void LibDecode(const std::vector<uint8_t>& jpeg, J_COLOR_SPACE space, size_t bytes, std::vector<uint8_t>* rows) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = space;
  info.dither_mode = JDITHER_NONE;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rows->data() + static_cast<size_t>(info.output_scanline) * kWidth * bytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

void PlainDecode(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>* rows) { LibDecode(jpeg, JCS_EXT_BGR, 3, rows); }
void Rgb565Decode(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>* rows) { LibDecode(jpeg, JCS_RGB565, 2, rows); }

// The front end's 5-6-5 picture against libjpeg's BGR rows of the same bytes: the size, and
// every pixel within one step of each field (the brightness table is off). Null when right.
const char* CheckAgainstPlain(const PictureRecord& record, const std::vector<uint8_t>& rows) {
  if (record.width != kWidth || record.height != kHeight) return "the decoded size is wrong";
  const u16* pixels = nullptr;
  if (record.pixels == 0 || MemGetPointerFromID(record.pixels, &pixels) != 0 || !pixels) {
    return "the decode gave no pixels";
  }
  auto near = [](int a, int b) { return a - b <= 1 && b - a <= 1; };
  for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) {
    const uint8_t* bgr = rows.data() + i * 3;
    const u16 p = pixels[i];
    if (!near(p & 31, bgr[0] >> 3) || !near((p >> 5) & 63, bgr[1] >> 2) ||
        !near(p >> 11, bgr[2] >> 3)) {
      return "the decoded pixels differ from libjpeg's";
    }
  }
  return nullptr;
}

void FrontEndPhotograph(benchmark::State& state) {
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  ScrSetModeWordsForTests(2, 16, 4, 1);  // 2 bytes a pixel, 5-6-5
  OptSetOption(0, 0);                     // brightness table off: colours as decoded
  const std::vector<uint8_t>& jpeg = Photograph();
  MemHandle source = 0;
  uint8_t* data = nullptr;
  MemAllocateMemory(static_cast<u32>(jpeg.size()), &source, &data, MID_PHOTO, 0);
  std::memcpy(data, jpeg.data(), jpeg.size());

  std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * 3);
  PlainDecode(jpeg, &rows);
  // The anchor, in turns with the front end: libjpeg-turbo's own 5-6-5 decode of the same bytes.
  std::vector<uint8_t> packed(static_cast<size_t>(kWidth) * kHeight * 2);
  PictureRecord record;
  benchsupport::Paired(
      state, "vs_libjpeg_rgb565",
      [&] {
        // A read leaves the file's own pixel size (3 bytes) in the record: ask for 2 every time.
        record.format = PicSetFormatBytes(0, 2);
        benchmark::DoNotOptimize(JpgLoadFromMemory(source, &record));
      },
      [&] { Rgb565Decode(jpeg, &packed); });
  if (const char* wrong = CheckAgainstPlain(record, rows); wrong != nullptr) {
    state.SkipWithError(wrong);
  }
  MemFreeMemory(&record.pixels);
  MemFreeMemory(&source);
}
BENCHMARK(FrontEndPhotograph)->Unit(benchmark::kMillisecond);

}  // namespace
