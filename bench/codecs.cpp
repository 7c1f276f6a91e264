// The codecs of the golfer frames and the videos, against their speed targets and against what
// a library does with the same work:
// - a 200x300 run-length sprite frame decodes in under 0.1 ms; "vs_sdl_rle" is its time over
//   SDL's own colour-keyed RLE blit of the same frame (SDL_RLEACCEL, 5-6-5 to 5-6-5), which
//   skips the same transparent runs and copies the same opaque ones;
// - a 320x240 block of 16-bit symbols decodes with its Huffman tree in under 3 ms; "vs_zlib" is
//   its time over zlib's inflate of the same 153,600 bytes deflated (at zlib's default level);
// - a 200x300 frame is sheared in place in under 0.2 ms; "vs_memcpy" is its time over a plain
//   memcpy of the frame's 120,000 bytes of pixels (no library shears).
// Each runs in turns with its reference (support/paired.h); "of_budget" is its fastest time over
// the target: below 1 meets it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include <SDL.h>
#include <zlib.h>

#include "core/memory.h"
#include "display/draw.h"
#include "display/huffman.h"
#include "display/rle.h"
#include "display/shear.h"
#include "platform/system.h"
#include "support/paired.h"

namespace {

void StartMemory() {
  os::MarkMainThread();
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
}

// A golfer-like frame: a transparent surround and an opaque figure in the middle columns.
std::vector<u16> Frame(int width, int height) {
  std::mt19937 random(3);
  std::vector<u16> pixels(width * height);
  for (int y = 0; y < height; ++y) {
    const int left = width / 4 + static_cast<int>(random() % 20);
    const int right = 3 * width / 4 - static_cast<int>(random() % 20);
    for (int x = 0; x < width; ++x) {
      pixels[y * width + x] = (x < left || x > right) ? ScrGetKeyColour() : static_cast<u16>(random());
    }
  }
  return pixels;
}

void BM_RleDecodeFrame(benchmark::State& state) {
  constexpr int kW = 200, kH = 300;
  ScrSelectDrawSet(ScrPixelFormat::k565);
  const std::vector<u16> frame = Frame(kW, kH);
  std::vector<u8> coded;
  std::vector<u8> line(RleLineBound(kW));
  for (int y = 0; y < kH; ++y) {
    const u16 n = RleEncodeLine(line.data(), frame.data() + y * kW, kW);
    coded.insert(coded.end(), line.begin(), line.begin() + n);
  }
  coded.push_back(kRleEndOfImage);
  std::vector<u16> surface(kW * kH);

  // SDL's blit of the same frame with its key colour, run-length coded by SDL (on the first
  // blit), onto a surface of the same size and format.
  std::vector<u16> source = frame;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(source.data(), kW, kH, 16, kW * 2, SDL_PIXELFORMAT_RGB565);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
  if (from == nullptr || to == nullptr || SDL_SetColorKey(from, SDL_TRUE, ScrGetKeyColour()) != 0 ||
      SDL_SetSurfaceRLE(from, 1) != 0 || SDL_BlitSurface(from, nullptr, to, nullptr) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  // The two must draw the same picture, or the comparison means nothing.
  RleDecodeToSurface(surface.data(), coded.data(), kW);
  const bool same = std::memcmp(surface.data(), to->pixels, surface.size() * 2) == 0 && to->pitch == kW * 2;
  if (!same) {
    state.SkipWithError("the decoded frame differs from SDL's blit");
  } else {
    benchsupport::Paired(
        state, "vs_sdl_rle", [&] { benchmark::DoNotOptimize(RleDecodeToSurface(surface.data(), coded.data(), kW)); },
        [&] {
          SDL_BlitSurface(from, nullptr, to, nullptr);
          benchmark::DoNotOptimize(to->pixels);
        },
        {.budgetSeconds = 0.1e-3});
  }
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
}
BENCHMARK(BM_RleDecodeFrame)->Unit(benchmark::kMicrosecond);

void BM_HuffmanDecode16BitBlock(benchmark::State& state) {
  StartMemory();
  constexpr u32 kSymbols = 320 * 240;
  // Frame differences: mostly small values, as a video's are.
  std::mt19937 random(11);
  std::geometric_distribution<int> skew(0.02);
  MemHandle source = 0;
  u8* bytes = nullptr;
  MemAllocateMemory(kSymbols * 2, &source, &bytes, MID_MMEM, 0);
  for (u32 i = 0; i < kSymbols; ++i) {
    const int v = std::min(skew(random), 1999);
    bytes[2 * i] = static_cast<u8>(v);
    bytes[2 * i + 1] = static_cast<u8>(v >> 8);
  }
  HufBlockInfo info;
  info.bits = 16;
  info.symbols = 2000;
  info.length = kSymbols * 2;
  HufBlockInfo treeInfo = info;
  MemHandle tree = 0;
  MemHandle coded = 0;
  HufStoreTree(source, &tree, &treeInfo);
  HufEncodeWithTree(source, &coded, &info);
  HufReadTree(tree, HufBlockInfo{0, 16, 2000, 0});
  MemHandle out = 0;
  MemAllocateMemory(kSymbols * 2 + 2, &out, static_cast<void**>(nullptr), MID_MMEM, 0);
  // zlib's inflate of the same bytes, deflated at its default level. (The memory manager may
  // move a block when others are made: its address is asked for again.)
  const u8* symbols = nullptr;
  MemGetPointerFromID(source, &symbols);
  const std::vector<u8> plain(symbols, symbols + kSymbols * 2);
  std::vector<Bytef> deflated(compressBound(kSymbols * 2));
  uLongf deflatedSize = deflated.size();
  std::vector<Bytef> inflated(kSymbols * 2);
  const bool deflatedWell = compress(deflated.data(), &deflatedSize, plain.data(), plain.size()) == Z_OK;
  benchsupport::Paired(
      state, "vs_zlib", [&] { benchmark::DoNotOptimize(HufDecodeBlock(coded, out, info)); },
      [&] {
        uLongf size = inflated.size();
        benchmark::DoNotOptimize(uncompress(inflated.data(), &size, deflated.data(), deflatedSize));
      },
      {.budgetSeconds = 3e-3});
  // Both must give back the symbols themselves.
  const u8* decoded = nullptr;
  if (!deflatedWell || inflated != plain) {
    state.SkipWithError("zlib did not give the block back");
  } else if (MemGetPointerFromID(out, &decoded) != 0 || decoded == nullptr ||
             std::memcmp(decoded, plain.data(), plain.size()) != 0) {
    state.SkipWithError("the decoded block differs from the symbols");
  }
  HufFreeTree();
  HufFreeCodes();
  MemFreeMemory(&source);
  MemFreeMemory(&tree);
  MemFreeMemory(&coded);
  MemFreeMemory(&out);
}
BENCHMARK(BM_HuffmanDecode16BitBlock)->Unit(benchmark::kMicrosecond);

void BM_ShearFrame(benchmark::State& state) {
  StartMemory();
  constexpr int kW = 200, kH = 300, kExtra = 40;
  ShearBuildTables(kW, kH, kExtra);
  std::vector<u16> pixels = Frame(kW, kH + kExtra);
  // The reference: a plain copy of the frame's 120,000 bytes of pixels.
  std::vector<u16> copy(static_cast<size_t>(kW) * kH);
  benchsupport::Paired(
      state, "vs_memcpy", [&] { ShearApplyTables(pixels.data(), kW, kH, kExtra, 1); },
      [&] {
        std::memcpy(copy.data(), pixels.data(), copy.size() * 2);
        benchmark::DoNotOptimize(copy.data());
      },
      {.budgetSeconds = 0.2e-3});
  ShearFreeTables();
}
BENCHMARK(BM_ShearFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
