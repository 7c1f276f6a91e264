#include "core/pending.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/memory.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/system.h"

u32 SysInitDirectDraw(u32, u32) { return 1; }
void SysReleaseDirectDraw() { disp::DestroyMainWindow(); }
ErrorCode ScrInitScreen() { return 0; }
void ScrCloseScreen() {}
void ScrAddDirtyRect(i16, i16, i16, i16) {}
u32 ScrUpdateScreen() { return SysGetTicks32(); }
void ScrShowCursor() {}
void ScrHideCursor() {}
void ScrSetCursorPosition(i16, i16) {}
void ScrMoveCursorHotSpot(i16, i16) {}
u16 ScrGetRepaintAgain() { return 0; }

u16 ScreenGetCurrentID() { return 0; }

namespace {
u16 g_bytesPerPixel = 2;
u32 g_greenBits = 16;
u16 g_pixelKind = 4;
u16 g_rgbOrder = 1;
}  // namespace
u16 ScrGetBytesPerPixel() { return g_bytesPerPixel; }
u32 ScrGetGreenBits() { return g_greenBits; }
u16 ScrGetPixelKind() { return g_pixelKind; }
u16 ScrGetRgbOrder() { return g_rgbOrder; }
void ScrSetPendingPixelFormat(u16 bytesPerPixel, u32 greenBits, u16 pixelKind, u16 rgbOrder) {
  g_bytesPerPixel = bytesPerPixel;
  g_greenBits = greenBits;
  g_pixelKind = pixelKind;
  g_rgbOrder = rgbOrder;
}

u16 SplFindGroundAlongRay(i16, WorldPos*, i16*) { return 0; }

u16 DivLoadCourse() { return 1; }
void DivClear() {}
void FlgReloadPictures() {}
void ColFreeHoleSolids() {}

void ScrPlotPixel(i16, i16, u8) {}
ErrorCode ColBuildDepthMask(MemHandle, i16*, f64, u16, i32) { return 0; }

void SysWriteBuildReport(char* buffer) { buffer[0] = '\0'; }
