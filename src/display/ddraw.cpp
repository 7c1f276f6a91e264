#include "display/ddraw.h"

#include "platform/display.h"

namespace {

u32 g_directDrawUp = 0;
u8* g_currentPixels = nullptr;
u32 g_pitch = 0;

u32 g_colourBitCount = 16;
u32 g_formatBits = 16;
u16 g_keyColour = 0xF81F;
u16 g_greenBlueMask = 0x07FF;

void SetPixelFormat(const disp::PixelFormat& format) {
  g_colourBitCount = format.rgbBitCount;
  const bool fiveSixFive =
      format.redMask == 0xF800 && format.greenMask == 0x07E0 && format.blueMask == 0x001F;
  // Anything but 5-6-5 is taken as 5-5-5.
  g_formatBits = fiveSixFive ? 16 : 15;
  g_keyColour = fiveSixFive ? 0xF81F : 0x7C1F;
  g_greenBlueMask = fiveSixFive ? 0x07FF : 0x03FF;
}

u32 Lock(disp::Surface surface) {
  u16* pixels = nullptr;
  int pitch = 0;
  bool ok = disp::LockSurface(surface, &pixels, &pitch);
  if (!ok) {
    SysRestoreSurfaces();
    ok = disp::LockSurface(surface, &pixels, &pitch);
  }
  if (!ok) return 0;
  if (g_directDrawUp && pixels) {
    g_currentPixels = reinterpret_cast<u8*>(pixels);
    g_pitch = static_cast<u32>(pitch);
  }
  return 1;
}

void Unlock(disp::Surface surface) {
  if (!disp::UnlockSurface(surface)) {
    SysRestoreSurfaces();
    disp::UnlockSurface(surface);
  }
}

}  // namespace

u32 SysInitDirectDraw(u32 /*fullScreen*/, u32 /*unused*/) {
  if (g_directDrawUp) return 1;
  if (!disp::CreateSurfaces()) return 0;
  disp::PixelFormat format;
  if (!disp::GetPixelFormat(&format)) {
    disp::ReleaseSurfaces();
    return 0;
  }
  SetPixelFormat(format);
  g_directDrawUp = 1;
  return 1;
}

void SysReleaseDirectDraw() {
  if (!g_directDrawUp) return;
  g_directDrawUp = 0;
  disp::ReleaseSurfaces();
  // Nothing may draw through a pointer into a freed surface.
  g_currentPixels = nullptr;
  g_pitch = 0;
}

u32 SysIsDirectDrawUp() { return g_directDrawUp; }

u32 SysRestoreSurfaces() {
  if (!g_directDrawUp) return 0;
  if (!disp::RestoreSurface(disp::Surface::kFront)) return 0;
  return disp::RestoreSurface(disp::Surface::kBack) ? 1 : 0;
}

// The original skipped these four while the application was switched away and let the drawing
// routines write through whatever the last lock left; our surfaces are never lost, so they
// always lock.
u32 SysLockBackBuffer() { return Lock(disp::Surface::kBack); }
void SysUnlockBackBuffer() { Unlock(disp::Surface::kBack); }
u32 SysLockFrontBuffer() { return Lock(disp::Surface::kFront); }
void SysUnlockFrontBuffer() { Unlock(disp::Surface::kFront); }

u32 SysCanLockFrontBuffer() { return g_directDrawUp; }

u8* SysGetCurrentPixels() { return g_currentPixels; }
u32 SysGetSurfacePitch() { return g_pitch; }

u32 SysBlitBackToFront(i16 left, i16 top, i16 right, i16 bottom) {
  if (!g_directDrawUp) return 0;
  const disp::Rect rect{left, top, right, bottom};
  if (disp::Blt(disp::Surface::kFront, rect, disp::Surface::kBack, rect)) return 1;
  SysRestoreSurfaces();
  return disp::Blt(disp::Surface::kFront, rect, disp::Surface::kBack, rect) ? 1 : 0;
}

void SysPresentFrontBuffer() { disp::PresentFront(); }

u32 SysWaitVerticalBlank() { return disp::WaitForVerticalBlank() ? 1 : 0; }

u32 SysGetColourBitCount() { return g_colourBitCount; }
u32 SysGetFormatBits() { return g_formatBits; }
u16 SysGetKeyColour() { return g_keyColour; }
u16 SysGetGreenBlueMask() { return g_greenBlueMask; }
