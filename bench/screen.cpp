// The screen update: a whole 640x480 screen copied from the back to the front surface with the
// mouse cursor drawn over it and taken away again, then presented in the window as the player
// sees it (the texture upload and the present of a real renderer, SDL's offscreen one when
// headless; ScrUpdateScreen presents at its end). It runs in a 640x480 window, as the game does
// when TEEMARK_WINDOWED is set, so no scaling onto a desktop is measured. Together they must cost
// under 1 ms on one core. Two ratios are printed: "vs_sdl", the whole update over SDL's own
// update and present of a 640x480 5-6-5 streaming texture in a window of its own (the same
// renderer, what any SDL program pays to show a frame), the two run in turns
// (support/paired.h), and "of_budget", the fastest update over the 1 ms budget. All in CPU time
// of the benchmark's thread.
#include "display/screen.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "display/ddraw.h"
#include "platform/display.h"
#include "platform/statereset.h"
#include "support/paired.h"

namespace {

// SDL itself showing one whole 5-6-5 frame: the texture updated, the renderer cleared, the
// texture copied and presented, in a 640x480 window made as the game makes its own (headless:
// the software renderer). `ready` is false when no window can be opened.
struct SdlPresent {
  SdlPresent() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (headless) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    }
    window = SDL_CreateWindow("SDL anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, 0);
    renderer = window == nullptr ? nullptr
               : headless        ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)
                                 : SDL_CreateRenderer(window, -1, 0);
    texture = renderer == nullptr
                  ? nullptr
                  : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 640, 480);
    if (texture != nullptr) SDL_RenderSetLogicalSize(renderer, 640, 480);
  }
  ~SdlPresent() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool ready() const { return texture != nullptr; }
  void operator()() {
    pixels[changed] ^= 0xFFFF;  // a frame that changed
    changed = (changed + 641) % pixels.size();
    SDL_UpdateTexture(texture, nullptr, pixels.data(), 640 * 2);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::vector<u16> pixels = std::vector<u16>(640 * 480);
  size_t changed = 0;
};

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
    // The surfaces go first (the one reset forgets them without letting them go); the one reset
    // then lets go what the screen layer holds and hands the memory manager back, so a second
    // benchmark's screen starts as the first did.
    SysReleaseDirectDraw();
    StateResetAll();
    if (windowed) disp::DestroyMainWindow();
  }
  bool windowed = false;
};

void BM_FullScreenUpdateWithCursor(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlPresent sdl;
  Screen screen;
  if (!screen.windowed || !sdl.ready()) {
    state.SkipWithError("no window could be opened to present in");
    return;
  }
  i16 x = 0;
  benchsupport::Paired(
      state, "vs_sdl",
      [&x] {
        ScrAddDirtyRect(0, 0, 640, 480);
        ScrSetCursorPosition(x, 240);
        x = static_cast<i16>((x + 7) % 640);
        benchmark::DoNotOptimize(ScrUpdateScreen());
      },
      sdl, {.budgetSeconds = 1e-3});
}
BENCHMARK(BM_FullScreenUpdateWithCursor)->Unit(benchmark::kMicrosecond);

}  // namespace
