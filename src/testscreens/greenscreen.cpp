/*
 * Compares one green photograph with and without its grid. Opening places the ball near the pin,
 * finds the photograph for that spot, loads both variants into the photo cache and prints the
 * projected border. Painting only looks up the key that gShown selects, and a single delayed
 * message moves gShown from the grid variant to the plain one.
 */
#include "testscreens/greenscreen.h"

#include <cmath>
#include <cstdio>

#include "course/borders.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/options.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/landscape.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "display/draw.h"
#include "play/player.h"
#include "testscreens/photoscreen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winclassids.h"
#include "platform/statereset.h"

namespace {

constexpr u16 kGreenScreenClass = kWcTest512;
constexpr WindowID kGreenScreenId = 9104;
constexpr WindowMessage kShowPlain = 1100;
constexpr u32 kShowPlainMs = 3000;

PhotoKey gKeys[2] = {0, 0};  // the variant with the grid, then the plain one
// Index into gKeys: 0 until kShowPlain arrives, then 1.
u16 gShown = 0;
const StateReset kGreenScreenReset(kStateLayerTestScreens, [] {
  gKeys[0] = gKeys[1] = 0;
  gShown = 0;
});

// Looks the picture up anew at each paint instead of keeping a handle; a picture missing from the
// cache is fatal, as nothing here loads it again.
void PaintShown() {
  u16 slot = 0;
  const MemHandle picture = PhoLookupCache(&gKeys[gShown], &slot);
  const u16* pixels = nullptr;
  if (picture == 0 || MemGetPointerFromID(picture, &pixels) != kErrNone) {
    ErrFatalMessage("The green photograph is no longer cached");
  }
  ScrBlitBitmap(pixels, 0, 0, kPhoPhotoWidth, kPhoPhotoHeight);
}

i16 GreenScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) PaintShown();
  if (msg == kShowPlain) {
    gShown = 1;
    WinRepaintAll();
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

void PrintBorder() {
  const MemHandle border = BorderGetGreenBorderHandle();
  const u8* block = nullptr;
  MemGetPointerFromID(border, &block);
  const u32 offset = ReadLeU32(block + 28);
  for (u16 i = 0; i < BorderGetGreenBorderCount(); ++i) {
    // The word at byte 28 gives the offset of the points, each 8 bytes: x, then z. Point 2 has its
    // x at offset + 16 and its z at offset + 20. Height is not stored, so it comes from the
    // ground.
    WorldPos p{ReadLeI32(block + offset + 8u * i), 0, ReadLeI32(block + offset + 8u * i + 4)};
    p.y = SplGetGroundHeight(&p);
    CamScreenPoint s;
    // Points whose projection gives a negative result are left out, so fewer lines than border
    // points may appear.
    if (CamProjectPoint(&p, &s, 0) >= 0) std::printf("GREENBORDER %d %d\n", s.x, s.y);
  }
  std::fflush(stdout);
}

}  // namespace

ErrorCode WinOpenGreenScreen() {
  WinLoadTeePhotograph();
  // The player walks up to 8 m short of the pin, on the line from the tee.
  WorldPos pin, tee;
  CrsGetPinPos(&pin);
  PlrGetBallPosition(&tee);
  const f64 dx = static_cast<f64>(pin.x) - tee.x, dz = static_cast<f64>(pin.z) - tee.z;
  const f64 length = std::hypot(dx, dz);
  // Steps back from the pin along the unit vector from tee to pin, in 16.16 metres. If the pin
  // lies straight along x from the tee, x drops by 8 * 65536 = 524288 and z stays.
  WorldPos ball{static_cast<i32>(pin.x - dx / length * 8 * 65536), 0,
                static_cast<i32>(pin.z - dz / length * 8 * 65536)};
  // The height is looked up from x and z, so those must be set first.
  ball.y = SplGetGroundHeight(&ball);
  PlrSetBallPosition(&ball);
  u16 photo = 0;
  if (const ErrorCode error = PhoFindForPosition(&ball, &photo, kPhoKindBall, 0); error != kErrNone) {
    ErrFatalMessage("No photograph shows the green of hole %u", kPhotoScreenHole);
  }
  // Must be on before the loads below, because the grid is drawn into the variant by the photo
  // cache.
  OptSetOption(2, 1);
  gKeys[1] = PhoMakeKey(photo, kPhotoScreenHole, kPhotoScreenCourse);
  gKeys[0] = gKeys[1] | kPhoKeyViewFlag;
  MemHandle picture = 0;
  // Both variants are loaded now, so the later switch needs only a repaint.
  for (const PhotoKey key : {gKeys[1], gKeys[0]}) {
    if (const ErrorCode error = PhoLoadPhoto(&key, &picture, 1); error != kErrNone) ErrFatalError(error);
  }
  PhoSetCurrentKey(gKeys[0]);
  PrintBorder();
  WinRegisterClass(kGreenScreenClass, 0, &GreenScreenProc);
  WinHandle screen = 0;
  if (const ErrorCode error = WinCreateWindow(&screen, kGreenScreenId, kGreenScreenClass, kWsEnabled,
                                              0, 0, 640, 480, kWinRootHandle, 0);
      error != kErrNone) {
    return error;
  }
  gShown = 0;
  WinPostDelayedMessage(kShowPlainMs, screen, kShowPlain, 0, 0);
  WinRepaintAll();
  return kErrNone;
}
