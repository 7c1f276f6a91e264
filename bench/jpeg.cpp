// One 640 x 480 photograph decoded by the JPEG front end (query, library, brightness table and
// packing to 5-6-5), and the same bytes through plain libjpeg-turbo to BGR rows. The counter
// vs_libjpeg is the front end's time over libjpeg's: what the front end adds on top.
#include <benchmark/benchmark.h>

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
#include "display/jpeg.h"
#include "jpegwrite.h"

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

void PlainDecode(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>* rows) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rows->data() + static_cast<size_t>(info.output_scanline) * kWidth * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void FrontEndPhotograph(benchmark::State& state) {
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  const std::vector<uint8_t>& jpeg = Photograph();
  MemHandle source = 0;
  uint8_t* data = nullptr;
  MemAllocateMemory(static_cast<u32>(jpeg.size()), &source, &data, MID_PHOTO, 0);
  std::memcpy(data, jpeg.data(), jpeg.size());

  std::vector<uint8_t> rows(static_cast<size_t>(kWidth) * kHeight * 3);
  constexpr int kPlainRuns = 50;
  const auto plainStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kPlainRuns; ++i) PlainDecode(jpeg, &rows);
  const double plain = Seconds(std::chrono::steady_clock::now() - plainStart) / kPlainRuns;

  PictureRecord record;
  record.format = PicSetFormatBytes(0, 2);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(JpgLoadFromMemory(source, &record));
  }
  const double ours =
      Seconds(std::chrono::steady_clock::now() - start) / static_cast<double>(state.iterations());
  state.counters["vs_libjpeg"] = ours / plain;
  MemFreeMemory(&record.pixels);
  MemFreeMemory(&source);
}
BENCHMARK(FrontEndPhotograph)->Unit(benchmark::kMillisecond);

}  // namespace
