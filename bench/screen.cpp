// The screen update: a whole 640x480 screen copied from the back to the front surface with the
// mouse cursor drawn over it and taken away again, then presented in the window as the player
// sees it (the texture upload and the present of a real renderer, SDL's offscreen one when
// headless; ScrUpdateScreen presents at its end). It runs in a 640x480 window, as the game does
// when TEEMARK_WINDOWED is set, so no scaling onto a desktop is measured. Together they must cost
// under 1 ms on one core. Two ratios are printed: "vs_sdl", the whole update over SDL's own
// update and present of a 640x480 5-6-5 streaming texture in a window of its own (the same
// renderer, what any SDL program pays to show a frame), and "vs_1ms", the whole update over the
// 1 ms budget. All in CPU time.
#include "display/screen.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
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

// Seconds (CPU) SDL itself takes to show one whole 5-6-5 frame: the texture updated, the
// renderer cleared, the texture copied and presented, in a 640x480 window made as the game
// makes its own (headless: the software renderer), the best of a few rounds. Negative when no
// window can be opened.
double SdlPresentSeconds() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return -1;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (headless) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  SDL_Window* window = SDL_CreateWindow("SDL anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
  SDL_Renderer* renderer = window == nullptr ? nullptr
                           : headless        ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)
                                             : SDL_CreateRenderer(window, -1, 0);
  SDL_Texture* texture = renderer == nullptr ? nullptr
                                             : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                                                 SDL_TEXTUREACCESS_STREAMING, 640, 480);
  double best = -1;
  if (texture != nullptr) {
    SDL_RenderSetLogicalSize(renderer, 640, 480);
    std::vector<u16> pixels(640 * 480);
    best = 1e9;
    for (int round = 0; round < 10; ++round) {
      constexpr int kFrames = 20;
      const auto start = benchsupport::CpuClock::now();
      for (int i = 0; i < kFrames; ++i) {
        pixels[static_cast<size_t>(round * kFrames + i)] ^= 0xFFFF;  // a frame that changed
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 2);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
      }
      const std::chrono::duration<double> spent = benchsupport::CpuClock::now() - start;
      best = std::min(best, spent.count() / kFrames);
    }
  }
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (window != nullptr) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return best;
}

intptr_t IgnoreEvents(unsigned, uintptr_t, intptr_t) { return 0; }

struct Screen {
  Screen() {
    setenv("TEEMARK_MEMORY_MB", "64", 1);
    // Headless unless a display is asked for: SDL's offscreen driver still renders for real.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // In a window of the screen's own size, as the game runs when asked to.
    setenv("TEEMARK_WINDOWED", "1", 0);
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
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const double sdlSeconds = SdlPresentSeconds();
  Screen screen;
  if (!screen.windowed || sdlSeconds <= 0) {
    state.SkipWithError("no window could be opened to present in");
    return;
  }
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
  state.counters["vs_sdl"] = perUpdate / sdlSeconds;
  state.counters["vs_1ms"] = perUpdate / 1e-3;
  state.counters["sdl_us"] = sdlSeconds * 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenBytes);
}
BENCHMARK(BM_FullScreenUpdateWithCursor)->Unit(benchmark::kMicrosecond);

}  // namespace
