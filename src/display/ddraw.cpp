#include "display/ddraw.h"

#include "core/services.h"
#include "platform/display.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct DdrawState {
  u32 directDrawUp = 0;
  u8* currentPixels = nullptr;
  u32 pitch = 0;
  u32 colourBitCount = 16;
  u32 formatBits = 16;
  u16 keyColour = 0xF81F;
  u16 greenBlueMask = 0x07FF;
};
DdrawState gDdraw;

void SetPixelFormat(const disp::PixelFormat& format) {
  gDdraw.colourBitCount = format.rgbBitCount;
  const bool fiveSixFive =
      format.redMask == 0xF800 && format.greenMask == 0x07E0 && format.blueMask == 0x001F;
  // Anything but 5-6-5 is taken as 5-5-5.
  gDdraw.formatBits = fiveSixFive ? 16 : 15;
  gDdraw.keyColour = fiveSixFive ? 0xF81F : 0x7C1F;
  gDdraw.greenBlueMask = fiveSixFive ? 0x07FF : 0x03FF;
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
  if (gDdraw.directDrawUp && pixels) {
    gDdraw.currentPixels = reinterpret_cast<u8*>(pixels);
    gDdraw.pitch = static_cast<u32>(pitch);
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
  if (gDdraw.directDrawUp) return 1;
  if (!disp::CreateSurfaces()) return 0;
  disp::PixelFormat format;
  if (!disp::GetPixelFormat(&format)) {
    disp::ReleaseSurfaces();
    return 0;
  }
  SetPixelFormat(format);
  gDdraw.directDrawUp = 1;
  return 1;
}

void SysReleaseDirectDraw() {
  if (!gDdraw.directDrawUp) return;
  gDdraw.directDrawUp = 0;
  disp::ReleaseSurfaces();
  // Nothing may draw through a pointer into a freed surface.
  gDdraw.currentPixels = nullptr;
  gDdraw.pitch = 0;
}

u32 SysIsDirectDrawUp() { return gDdraw.directDrawUp; }

u32 SysRestoreSurfaces() {
  if (!gDdraw.directDrawUp) return 0;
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

u32 SysCanLockFrontBuffer() { return gDdraw.directDrawUp; }

u8* SysGetCurrentPixels() { return gDdraw.currentPixels; }
u32 SysGetSurfacePitch() { return gDdraw.pitch; }

u32 SysBlitBackToFront(i16 left, i16 top, i16 right, i16 bottom) {
  if (!gDdraw.directDrawUp) return 0;
  const disp::Rect rect{left, top, right, bottom};
  if (disp::Blt(disp::Surface::kFront, rect, disp::Surface::kBack, rect)) return 1;
  SysRestoreSurfaces();
  return disp::Blt(disp::Surface::kFront, rect, disp::Surface::kBack, rect) ? 1 : 0;
}

void SysPresentFrontBuffer() { disp::PresentFront(); }

u32 SysWaitVerticalBlank() { return disp::WaitForVerticalBlank() ? 1 : 0; }

u32 SysGetColourBitCount() { return gDdraw.colourBitCount; }
u32 SysGetFormatBits() { return gDdraw.formatBits; }
u16 SysGetKeyColour() { return gDdraw.keyColour; }
u16 SysGetGreenBlueMask() { return gDdraw.greenBlueMask; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kDdrawReset(kStateLayerDisplay, [] { gDdraw = DdrawState{}; });

// The fatal error's shutdown lets the surfaces go through core's table (core/services.h).
const CoreServicesFiller kDdrawFillsCoreServices([](CoreServices& s) { s.releaseScreen = SysReleaseDirectDraw; });
