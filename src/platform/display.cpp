#include "platform/display.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace disp {

namespace {

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
WindowProc g_proc = nullptr;
bool g_quitRequested = false;
bool g_focused = true;

bool Headless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

void ClearToBlack() {
  SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_renderer);
  SDL_RenderPresent(g_renderer);
}

}  // namespace

bool CreateMainWindow(const char* title, WindowProc proc) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* windowed = std::getenv("TEEMARK_WINDOWED");
  const bool fullScreen = !(windowed && *windowed && *windowed != '0');
  const Uint32 flags = fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  g_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                              kScreenHeight, flags);
  if (!g_window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  g_renderer = SDL_CreateRenderer(g_window, -1, 0);
  if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
  if (g_renderer) {
    SDL_RenderSetLogicalSize(g_renderer, kScreenWidth, kScreenHeight);
    ClearToBlack();
  }
  // The game draws its own pointer.
  SDL_ShowCursor(SDL_DISABLE);
  g_proc = proc;
  g_focused = true;
  return true;
}

void DestroyMainWindow() {
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  if (g_window) SDL_DestroyWindow(g_window);
  g_renderer = nullptr;
  g_window = nullptr;
  g_proc = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool HasMainWindow() { return g_window != nullptr; }

void PumpEvents() {
  if (!g_window) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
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
        }
        break;
      default:
        break;
    }
  }
}

bool QuitRequested() { return g_quitRequested; }

bool HasFocus() { return g_focused || Headless(); }

}  // namespace disp
