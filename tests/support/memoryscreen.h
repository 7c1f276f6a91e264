// A 640 x 480 back buffer in plain memory as the drawing routines' target, for tests of code
// that draws into the photograph (overlay layers, flag, shadows, divots).
#pragma once

#include <vector>

#include "core/types.h"
#include "display/draw.h"
#include "display/screen.h"

namespace testsupport {

struct MemoryBackBuffer {
  std::vector<u16> pixels = std::vector<u16>(640 * 480, 0);
  u16& At(int x, int y) { return pixels[static_cast<size_t>(y) * 640 + x]; }
};

inline MemoryBackBuffer*& CurrentBackBuffer() {
  static MemoryBackBuffer* buffer = nullptr;
  return buffer;
}

inline bool LockMemoryBackBuffer(ScrSurface* surface) {
  surface->front = false;
  surface->pixels = reinterpret_cast<u8*>(CurrentBackBuffer()->pixels.data());
  surface->pitch = 640 * 2;
  return true;
}
inline void UnlockMemoryBackBuffer(const ScrSurface&) {}

// Installs the buffer as the draw target in 5-6-5 (null removes it).
inline void UseMemoryBackBuffer(MemoryBackBuffer* buffer) {
  CurrentBackBuffer() = buffer;
  if (buffer == nullptr) {
    ScrSetDrawTarget(nullptr);
    return;
  }
  static const ScrDrawTarget target{LockMemoryBackBuffer, LockMemoryBackBuffer, UnlockMemoryBackBuffer, nullptr};
  ScrSetDrawTarget(&target);
  ScrSelectDrawSet(ScrPixelFormat::k565);
  ScrSetModeWordsForTests(2, 16, 4, 1);
}

}  // namespace testsupport
