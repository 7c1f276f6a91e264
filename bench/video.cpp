// The video player's frames. Targets: a fly-over frame (112 x 168) decoded, paletted and
// enlarged into its 232 x 176 window, and a sting frame (230 x 172) decoded and drawn, each
// under 0.5 ms. Each prints "vs_memcpy" (its time over a plain memcpy of the frame's pixels, run
// in turns with it: support/paired.h) and "of_budget" (its fastest time over 0.5 ms, below 1 is
// within it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "anim/video.h"
#include "core/memory.h"
#include "evf.h"
#include "platform/system.h"
#include "window/window.h"
#include "support/paired.h"

namespace {

// Frames that look like a rendered view: sky above, grass below, a textured tree line, a
// slow pan, so that the palette is full and the symbols as varied as a real fly-over's.
MkVideo Scene(int w, int h, int frames) {
  MkVideo v;
  v.width = w;
  v.height = h;
  for (int k = 0; k < frames; ++k) {
    std::vector<uint16_t> f;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double u = x + k * 1.5, n = std::sin(u * 0.37) * std::cos(y * 0.53 + u * 0.11);
        const int horizon = h / 3 + static_cast<int>(6 * std::sin(u * 0.05));
        if (y < horizon) {
          f.push_back(MkPack565(120 + y, 170 + y / 2, 240));
        } else if (y < horizon + 12) {
          f.push_back(MkPack565(30 + static_cast<int>(20 * n), 70 + static_cast<int>(30 * n), 30));
        } else {
          f.push_back(MkPack565(60 + static_cast<int>(25 * n), 130 + y / 4 + static_cast<int>(20 * n), 50));
        }
      }
    }
    v.frames.push_back(f);
  }
  return v;
}

// The reference: a plain copy of the frame's pixels.
struct PlainCopy {
  explicit PlainCopy(size_t bytes) : from(bytes, 1), to(bytes) {}
  void operator()() {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  std::vector<uint8_t> from, to;
};

bool Open(int w, int h, const char* name) {
  os::MarkMainThread();
  if (!MemIsInitialised()) {
    MemInit(0x880000, 17301504);
    WinInitialiseWithoutData();
    WinCreateRootWindow(4);
  }
  std::vector<uint8_t> file;
  if (!MkEncodeEvf(Scene(w, h, 24), kMkEvfRunningIndex, 1, &file)) return false;
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                               static_cast<std::streamsize>(file.size()));
  return VidLoad(name) == 0;
}

void BM_FlybyFrameDecodedAndEnlarged(benchmark::State& state) {
  if (!Open(112, 168, "/tmp/bench_flyby.evf")) {
    state.SkipWithError("cannot make the video");
    return;
  }
  MemHandle window = 0;
  void* p = nullptr;
  MemAllocateMemory(232 * 176 * 2, &window, &p, MID_VID, 0);
  u16 frame = 0;
  benchsupport::Paired(
      state, "vs_memcpy",
      [&] {
        VidDecodeFrame(frame);
        VidEnlarge(window, 7);
        frame = static_cast<u16>((frame + 1) % VidGetFrameCount());
      },
      PlainCopy(112 * 168 * 2), {.budgetSeconds = 0.5e-3});
  MemFreeMemory(&window);
  VidClose();
}
BENCHMARK(BM_FlybyFrameDecodedAndEnlarged);

void BM_StingFrameDrawn(benchmark::State& state) {
  if (!Open(230, 172, "/tmp/bench_sting.evf")) {
    state.SkipWithError("cannot make the video");
    return;
  }
  MemHandle window = 0;
  void* p = nullptr;
  MemAllocateMemory(230 * 172 * 2, &window, &p, MID_VID, 0);
  VidSetKeyedDraw(0);
  u16 frame = 0;
  benchsupport::Paired(
      state, "vs_memcpy",
      [&] {
        VidDrawFrame(window, frame, 0x7FFE);
        frame = static_cast<u16>((frame + 1) % VidGetFrameCount());
      },
      PlainCopy(230 * 172 * 2), {.budgetSeconds = 0.5e-3});
  VidSetKeyedDraw(1);
  MemFreeMemory(&window);
  VidClose();
}
BENCHMARK(BM_StingFrameDrawn);

}  // namespace
