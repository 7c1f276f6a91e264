#include "platform/display.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/system.h"

namespace disp {

namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
WindowProc g_proc = nullptr;
bool g_quitRequested = false;
bool g_focused = true;

// ---- surfaces -------------------------------------------------------------------------------

constexpr int kPixelCount = kScreenWidth * kScreenHeight;

struct SurfaceData {
  std::unique_ptr<uint16_t[]> pixels;
  int locks = 0;
};

std::array<SurfaceData, 2> g_surfaces;
PixelFormat g_format;
// The texture shown in the window, in the surfaces' format, and the part of the front surface
// changed since it was last uploaded (empty when right <= left).
SDL_Texture* g_texture = nullptr;
Rect g_changed;
// Whole window to be drawn again even if the front surface did not change (exposed, resized).
bool g_repaintWindow = false;

SurfaceData& Of(Surface surface) { return g_surfaces[surface == Surface::kFront ? 0 : 1]; }

void NoteFrontChanged(const Rect& rect) {
  if (g_changed.right <= g_changed.left || g_changed.bottom <= g_changed.top) {
    g_changed = rect;
    return;
  }
  g_changed.left = std::min(g_changed.left, rect.left);
  g_changed.top = std::min(g_changed.top, rect.top);
  g_changed.right = std::max(g_changed.right, rect.right);
  g_changed.bottom = std::max(g_changed.bottom, rect.bottom);
}

bool InsideSurface(const Rect& r) {
  return r.left >= 0 && r.top >= 0 && r.right <= kScreenWidth && r.bottom <= kScreenHeight &&
         r.left < r.right && r.top < r.bottom;
}

bool WantFiveFiveFive() {
  const char* format = std::getenv("TEEMARK_PIXEL_FORMAT");
  return format && std::strcmp(format, "555") == 0;
}

void DestroyTexture() {
  if (g_texture) SDL_DestroyTexture(g_texture);
  g_texture = nullptr;
}

// The texture is made on first use, once both the renderer and the surfaces exist.
bool EnsureTexture() {
  if (g_texture) return true;
  if (!g_renderer || !SurfacesExist()) return false;
  const Uint32 format =
      g_format.greenMask == 0x07E0 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
  g_texture = SDL_CreateTexture(g_renderer, format, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                kScreenHeight);
  if (!g_texture) return false;
  g_changed = {0, 0, kScreenWidth, kScreenHeight};
  return true;
}

void ScreenshotHook(const char* file) {
  if (!WriteFrontBmp(file)) std::fprintf(stderr, "Could not write the screenshot %s\n", file);
}

void PutU16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void PutU32(uint8_t* at, uint32_t value) {
  PutU16(at, value & 0xFFFF);
  PutU16(at + 2, value >> 16);
}

// A field of `bits` bits widened to 8 with its top bits repeated below it.
uint8_t Widen(uint32_t field, int bits) {
  const uint32_t v = field << (8 - bits);
  return static_cast<uint8_t>(v | (v >> bits));
}

bool Headless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The system pointer to a place of the game's 640 x 480 screen, through the renderer's scaling.
void WarpPointerTo(int x, int y) {
  if (!g_window) return;
  int wx = x, wy = y;
  if (g_renderer) {
    SDL_RenderLogicalToWindow(g_renderer, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, &wx, &wy);
  }
  SDL_WarpMouseInWindow(g_window, wx, wy);
}

void ClearToBlack() {
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderPresent(g_renderer);
}

// A headless driver that the environment named (the tests' SDL_VIDEODRIVER=offscreen).
bool HeadlessAskedFor() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  const char* driver = SDL_GetCurrentVideoDriver();
  return asked && driver && std::strcmp(asked, driver) == 0;
}

// SDL falls back to its offscreen driver when no display answers: the game then ran unseen,
// holding its lock, while the player waited for a window that never came (seen with an X server
// so busy that it refused a connection now and then). A headless run is one asked for by name;
// otherwise a display that does not answer is asked again a few times, and then the window has
// failed.
constexpr int kDisplayAttempts = 5;
constexpr Uint32 kDisplayRetryMs = 200;

bool StartVideo() {
  for (int attempt = 0; attempt < kDisplayAttempts; ++attempt) {
    if (attempt > 0) SDL_Delay(kDisplayRetryMs);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
    if (!Headless() || HeadlessAskedFor()) return true;
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "No display answered (DISPLAY=%s)%s\n", display ? display : "",
                 attempt + 1 < kDisplayAttempts ? "; asking again." : ".");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return false;
}

}  // namespace

bool CreateMainWindow(const char* title, WindowProc proc) {
  if (!StartVideo()) return false;
  if (Headless()) {
    // Nothing to accelerate headless: keep SDL from loading the GL drivers behind our backs.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  const char* windowed = std::getenv("TEEMARK_WINDOWED");
  const bool fullScreen = !(windowed && *windowed && *windowed != '0');
  Uint32 flags = 0;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = kScreenWidth, h = kScreenHeight;
  SDL_Rect desktop{};
  if (fullScreen && SDL_GetDisplayBounds(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
    // Full screen is a request to the window manager; under a plain X server nobody grants it,
    // and the 640x480 window stayed at the centre while the renderer drew for the whole screen
    // (its lower left part shown, the menu out of reach). A borderless window as large as the
    // desktop, at its corner, fills the screen with or without a window manager.
    flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    x = desktop.x;
    y = desktop.y;
    w = desktop.w;
    h = desktop.h;
  } else if (fullScreen) {
    flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  g_window = SDL_CreateWindow(title, x, y, w, h, flags);
  if (!g_window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  // The swing and the calibration read the mouse's own counts: the renderer would otherwise
  // rescale relative motion to the 640 x 480 picture, and full screen a mouse's report of 1
  // became 0.6 or 0.4 of a count, so the same hand measured and swung weaker than in a window.
  SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_SCALING, "0");
  // Headless there is nothing to accelerate, and the GL drivers would only be loaded for nothing.
  if (!Headless()) g_renderer = SDL_CreateRenderer(g_window, -1, 0);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
  if (g_renderer) {
    SDL_RenderSetLogicalSize(g_renderer, kScreenWidth, kScreenHeight);
    ClearToBlack();
  }
  // The game draws its own pointer.
  SDL_ShowCursor(SDL_DISABLE);
  // A test script's hand reports as this window's mouse, so the renderer treats it as a real one.
  in::SetHandWindow(SDL_GetWindowID(g_window));
  g_proc = proc;
  g_focused = true;
  // The game's pointer follows the system's: a tablet or a remote desktop moves it too.
  if (!Headless()) {
    in::SetPointerWarpHook(&WarpPointerTo);
    in::SetPointerFollowsSystem(true);
  }
  return true;
}

void DestroyMainWindow() {
  in::SetHandWindow(0);
  in::SetPointerFollowsSystem(false);
  in::SetPointerWarpHook(nullptr);
  DestroyTexture();
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  if (g_window) SDL_DestroyWindow(g_window);
  g_renderer = nullptr;
  g_window = nullptr;
  g_proc = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void PumpEvents() {
  // A test script's hand reaches SDL here, as a real mouse's reports do when the queue is pumped.
  in::FeedHand();
  SDL_Event event;
  while (g_window && SDL_PollEvent(&event)) {
    in::HandleEvent(event);
    switch (event.type) {
      case SDL_QUIT:
        g_quitRequested = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
            event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          const bool gained = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
          // Headless there is no focus to lose: the offscreen driver still sends the events.
          g_focused = gained || Headless();
          if (g_proc) g_proc(kMsgActivate, gained ? 1 : 0, 0);
        } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          g_repaintWindow = true;
        }
        break;
      default:
        break;
    }
  }
  // The input script feeds its events at the pump, as the devices would.
  in::PumpScript();
  // Drawing straight into the front surface (no Blt) shows up here at the latest.
  PresentFront();
}

bool QuitRequested() { return g_quitRequested || os::StopSignal() != 0; }

bool HasFocus() { return g_focused || Headless(); }

// ---- surfaces -------------------------------------------------------------------------------

bool CreateSurfaces() {
  if (SurfacesExist()) return true;
  if (WantFiveFiveFive()) {
    g_format = {16, 0x7C00, 0x03E0, 0x001F};
  } else {
    g_format = {16, 0xF800, 0x07E0, 0x001F};
  }
  for (SurfaceData& surface : g_surfaces) {
    surface.pixels = std::make_unique<uint16_t[]>(kPixelCount);  // zeroed: black
    surface.locks = 0;
  }
  g_changed = {0, 0, kScreenWidth, kScreenHeight};
  in::SetScreenshotHook(ScreenshotHook);
  return true;
}

void ReleaseSurfaces() {
  if (!SurfacesExist()) return;
  const char* shot = std::getenv("TEEMARK_SCREENSHOT");
  if (shot && *shot) ScreenshotHook(shot);
  in::SetScreenshotHook(nullptr);
  DestroyTexture();
  for (SurfaceData& surface : g_surfaces) {
    surface.pixels.reset();
    surface.locks = 0;
  }
  g_format = {};
  g_changed = {};
}

bool SurfacesExist() { return g_surfaces[0].pixels != nullptr; }

bool GetPixelFormat(PixelFormat* format) {
  if (!SurfacesExist()) return false;
  *format = g_format;
  return true;
}

bool LockSurface(Surface surface, uint16_t** pixels, int* pitchBytes) {
  SurfaceData& data = Of(surface);
  if (!data.pixels) return false;
  ++data.locks;
  *pixels = data.pixels.get();
  *pitchBytes = kSurfacePitchBytes;
  return true;
}

bool UnlockSurface(Surface surface) {
  SurfaceData& data = Of(surface);
  if (!data.pixels || data.locks == 0) return false;
  // Whatever was drawn into the front surface while it was locked must reach the window.
  if (--data.locks == 0 && surface == Surface::kFront) {
    NoteFrontChanged({0, 0, kScreenWidth, kScreenHeight});
  }
  return true;
}

bool IsSurfaceLocked(Surface surface) { return Of(surface).locks > 0; }

bool RestoreSurface(Surface surface) { return Of(surface).pixels != nullptr; }

bool Blt(Surface target, const Rect& targetRect, Surface source, const Rect& sourceRect) {
  if (!SurfacesExist() || !InsideSurface(targetRect) || !InsideSurface(sourceRect)) return false;
  const int width = targetRect.right - targetRect.left;
  const int height = targetRect.bottom - targetRect.top;
  if (width != sourceRect.right - sourceRect.left || height != sourceRect.bottom - sourceRect.top) {
    return false;
  }
  uint16_t* to = Of(target).pixels.get() + targetRect.top * kScreenWidth + targetRect.left;
  const uint16_t* from = Of(source).pixels.get() + sourceRect.top * kScreenWidth + sourceRect.left;
  if (target == Surface::kFront && target != source) {
    // The cursor's save and restore copy the same pixels back on every input pass: only a real
    // change may cost an upload and a present of the window.
    bool same = true;
    for (int row = 0; row < height && same; ++row) {
      same = std::memcmp(to + row * kScreenWidth, from + row * kScreenWidth,
                         width * sizeof(uint16_t)) == 0;
    }
    if (same) return true;
  }
  if (width == kScreenWidth) {
    // Whole rows lie back to back: one copy.
    std::memmove(to, from, static_cast<size_t>(width) * height * sizeof(uint16_t));
  } else {
    const bool upwards = to > from;  // overlapping rows of one surface copy from the far end
    for (int row = 0; row < height; ++row) {
      const int r = upwards ? height - 1 - row : row;
      std::memmove(to + r * kScreenWidth, from + r * kScreenWidth, width * sizeof(uint16_t));
    }
  }
  if (target == Surface::kFront) NoteFrontChanged(targetRect);
  return true;
}

bool WaitForVerticalBlank() {
  if (!g_window || Headless()) return false;
  // A 60 Hz display: sleep to the next 1/60 s boundary of the monotonic clock.
  constexpr uint64_t kPeriodNanos = 1000000000ull / 60;
  const uint64_t now = os::HighResolutionNanos();
  const uint64_t next = (now / kPeriodNanos + 1) * kPeriodNanos;
  uint64_t left = next - now;
  // Sleep whole milliseconds, then spin the rest so the edge is sharp.
  if (left > 1000000) os::Sleep(static_cast<uint32_t>(left / 1000000));
  while (os::HighResolutionNanos() < next) {
  }
  return true;
}

void PresentFront() {
  if (!g_renderer || !SurfacesExist()) return;
  const bool changed = g_changed.right > g_changed.left && g_changed.bottom > g_changed.top;
  if (!changed && !g_repaintWindow) return;
  if (!EnsureTexture()) return;
  if (g_changed.right > g_changed.left && g_changed.bottom > g_changed.top) {
    const SDL_Rect area{g_changed.left, g_changed.top, g_changed.right - g_changed.left,
                        g_changed.bottom - g_changed.top};
    const uint16_t* from =
        g_surfaces[0].pixels.get() + g_changed.top * kScreenWidth + g_changed.left;
    SDL_UpdateTexture(g_texture, &area, from, kSurfacePitchBytes);
  }
  g_changed = {};
  g_repaintWindow = false;
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
  SDL_RenderPresent(g_renderer);
}

bool WriteFrontBmp(const char* file) {
  if (!SurfacesExist() || !file) return false;
  constexpr uint32_t kHeaderBytes = 14 + 40;
  constexpr uint32_t kRowBytes = kScreenWidth * 3;  // already a multiple of 4
  constexpr uint32_t kImageBytes = kRowBytes * kScreenHeight;
  std::array<uint8_t, kHeaderBytes> header{};
  header[0] = 'B';
  header[1] = 'M';
  PutU32(&header[2], kHeaderBytes + kImageBytes);
  PutU32(&header[10], kHeaderBytes);
  PutU32(&header[14], 40);
  PutU32(&header[18], kScreenWidth);
  PutU32(&header[22], kScreenHeight);  // positive: bottom row first
  PutU16(&header[26], 1);
  PutU16(&header[28], 24);
  PutU32(&header[34], kImageBytes);
  PutU32(&header[38], 2835);  // 72 dpi
  PutU32(&header[42], 2835);

  const bool sixBitGreen = g_format.greenMask == 0x07E0;
  const int redShift = sixBitGreen ? 11 : 10;
  const int greenBits = sixBitGreen ? 6 : 5;
  std::string image(kImageBytes, '\0');
  const uint16_t* front = g_surfaces[0].pixels.get();
  for (int y = 0; y < kScreenHeight; ++y) {
    uint8_t* out = reinterpret_cast<uint8_t*>(image.data()) + (kScreenHeight - 1 - y) * kRowBytes;
    const uint16_t* in = front + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint32_t p = in[x];
      *out++ = Widen(p & 0x1F, 5);
      *out++ = Widen((p >> 5) & ((1u << greenBits) - 1), greenBits);
      *out++ = Widen((p >> redShift) & 0x1F, 5);
    }
  }
  std::FILE* out = std::fopen(file, "wb");
  if (!out) return false;
  bool ok = std::fwrite(header.data(), 1, header.size(), out) == header.size();
  ok = ok && std::fwrite(image.data(), 1, image.size(), out) == image.size();
  ok = (std::fclose(out) == 0) && ok;
  return ok;
}

}  // namespace disp
