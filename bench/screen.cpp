// The screen update: a whole 640x480 screen copied from the back to the front surface with the
// mouse cursor drawn over it and taken away again, then presented in the window as the player
// sees it (the texture upload, the scaling to the window and the present of a real renderer,
// SDL's offscreen one when headless; ScrUpdateScreen presents at its end). Together they must
// cost under 1 ms on one core. Two ratios are printed: "vs_memcpy", the whole update over a
// plain memcpy of the same 614,400 bytes, and "vs_1ms", the whole update over the 1 ms budget.
#include "display/screen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "display/ddraw.h"
#include "platform/display.h"
#include "support/cpuclock.h"

namespace {

constexpr size_t kScreenBytes = 640 * 480 * 2;

// Seconds a plain memcpy of one screen takes, the best of a few rounds.
double MemcpySeconds() {
  std::vector<unsigned char> from(kScreenBytes, 0x5A);
  std::vector<unsigned char> to(kScreenBytes);
  double best = 1e9;
  for (int round = 0; round < 20; ++round) {
    constexpr int kCopies = 50;
    const auto start = benchsupport::CpuClock::now();
    for (int i = 0; i < kCopies; ++i) {
      std::memcpy(to.data(), from.data(), kScreenBytes);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> spent = benchsupport::CpuClock::now() - start;
    best = std::min(best, spent.count() / kCopies);
  }
  return best;
}

intptr_t IgnoreEvents(unsigned, uintptr_t, intptr_t) { return 0; }

struct Screen {
  Screen() {
    setenv("TEEMARK_MEMORY_MB", "64", 1);
    // Headless unless a display is asked for: SDL's offscreen driver still renders for real.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    windowed = disp::CreateMainWindow("The Teemark bench", &IgnoreEvents);
    MemInit(0x880000, 17301504);
    SysInitDirectDraw(1, 0);
    const unsigned char record[10] = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0};
    ScrSetDisplayMode(record, 0);
    // A 32x32 arrow-sized cursor with a transparent half.
    MemHandle picture = 0;
    u16* pixels = nullptr;
    MemAllocateMemory(32 * 32 * 2, &picture, &pixels, MID_SCREEN, 0);
    for (int i = 0; i < 32 * 32; ++i) pixels[i] = (i % 32) < (i / 32) ? 0xFFFF : SysGetKeyColour();
    ScrInstallCursor(0, picture, 32, 32, 5, 1);
    ScrShowCursor();
    ScrSetCursorPosition(320, 240);
  }
  ~Screen() {
    ScrResetForTests();
    SysReleaseDirectDraw();
    if (windowed) disp::DestroyMainWindow();
    MemRestoreMemory();
  }
  bool windowed = false;
};

void BM_FullScreenUpdateWithCursor(benchmark::State& state) {
  Screen screen;
  if (!screen.windowed) {
    state.SkipWithError("no window could be opened to present in");
    return;
  }
  const double memcpySeconds = MemcpySeconds();
  i16 x = 0;
  const auto start = benchsupport::CpuClock::now();
  for (auto _ : state) {
    ScrAddDirtyRect(0, 0, 640, 480);
    ScrSetCursorPosition(x, 240);
    x = static_cast<i16>((x + 7) % 640);
    benchmark::DoNotOptimize(ScrUpdateScreen());
  }
  const std::chrono::duration<double> spent = benchsupport::CpuClock::now() - start;
  const double perUpdate = spent.count() / static_cast<double>(state.iterations());
  state.counters["vs_memcpy"] = perUpdate / memcpySeconds;
  state.counters["vs_1ms"] = perUpdate / 1e-3;
  state.counters["memcpy_us"] = memcpySeconds * 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_FullScreenUpdateWithCursor)->Unit(benchmark::kMicrosecond);

}  // namespace
