#include "scene/flag.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/services.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/depth.h"
#include "display/draw.h"
#include "display/egb.h"
#include "display/picture.h"
#include "display/screen.h"
#include "sim/wind.h"
#include "window/dialogue.h"
#include "window/screenids.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "platform/statereset.h"
#include "scene/camerascene.h"
#include "scene/sceneservices.h"
#include "sim/simservices.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr Fixed kPoleHeight = 0x24CCC;  // 2.3 m
constexpr f64 kTicksPerMs = 1193.0465;

// The module's state: one struct, which the tests' one reset makes fresh.
struct FlagState {
  PictureRecord cloth;        // the cloth strip: frames one after another
  PictureRecord pole;         // FLAGPOLE.TGA
  PictureRecord poleImage;    // the pole scaled to the view (window 341's picture)
  PictureRecord clothImage;   // the current frame scaled to the view (window 342's picture)
  u16 frameCount = 0;
  u16 frameIndex = 0;
  u16 bytesPerPixel = 0;
  f32 scale = 1.0f;
  i32 depth = 0;
  i16 areaX = 0;
  i16 areaY = 0;
  i16 areaW = 0;
  i16 areaH = 0;
  u16 side = 0;
  u16 sideOffset = 0;
  MemHandle composite = 0;
  MemHandle golferMask = 0;
  MemHandle depthMask = 0;
  u16 inView = 0;
  u16 shown = 0;
  u16 mode = 0;
  u16 disabled = 0;
  u16 animate = 0;
  u32 lastFrameTime = 0;
  FlgPhotoSource photoSource = nullptr;
  u16 started = 0;  // FlgInit has run and FlgExit has not
  u32 lastFlagOverBall = 0;  // the test build's last count of the ball's pixels painted over
};
FlagState gFlag;

void ServiceSound() {
  CoreServiceSound();
}

WinHandle WindowOf(WindowID wid) { return WinWindowIDExists(wid) ? WinGetWinHandleFromWindowID(wid) : 0; }

u8 FormatFor(u16 bytes) { return PicSetFormatBytes(0, static_cast<u8>(bytes)); }

void FreePictures() {
  ScrFreePicture(&gFlag.cloth);
  ScrFreePicture(&gFlag.pole);
  gFlag.frameCount = 0;
  gFlag.frameIndex = 0;
}

ErrorCode LoadPictures() {
  if (gFlag.bytesPerPixel == 0) gFlag.bytesPerPixel = ScrGetBytesPerPixel();
  const u16 bytes = gFlag.bytesPerPixel == 3 ? 3 : 2;
  char folder[512];
  CrsBuildDataPath(-1, folder, sizeof folder);
  char name[600];
  std::snprintf(name, sizeof name, "%sFLAGTOP.EGB", folder);
  if (FilStatAnyCDROM(name) != 0) std::snprintf(name, sizeof name, "%sFLAGTOP.EGB", GcfGetDataPath(0));
  gFlag.cloth = PictureRecord{};
  std::array<u8, 24> header{};
  header[3] = static_cast<u8>(bytes);
  if (const ErrorCode error = EgbLoadPicture(name, &gFlag.cloth.pixels, header.data()); error != kErrNone) {
    MemFreeMemory(&gFlag.cloth.pixels);
    return error;
  }
  gFlag.cloth.width = static_cast<u16>(header[8] | header[9] << 8);
  gFlag.cloth.height = static_cast<u16>(header[10] | header[11] << 8);
  gFlag.frameCount = static_cast<u16>(header[12] | header[13] << 8);
  gFlag.cloth.format = static_cast<u8>(FormatFor(bytes) | (bytes == 3 ? kPicCodeThreeBytes : kPicCodeTwoBytes));
  // A strip without frames has no frame to show and nothing to advance through.
  if (gFlag.frameCount == 0 || gFlag.cloth.width == 0 || gFlag.cloth.height == 0) {
    FreePictures();
    return kErrBadPicture;
  }
  gFlag.frameIndex = 0;
  gFlag.pole = PictureRecord{};
  gFlag.pole.dataFolder = 0;
  std::snprintf(gFlag.pole.fileName.data(), gFlag.pole.fileName.size(), "FLAGPOLE.TGA");
  gFlag.pole.format = FormatFor(bytes);
  std::snprintf(name, sizeof name, "%sFLAGPOLE.TGA", GcfGetDataPath(0));
  if (const ErrorCode error = TgaLoadPicture(name, &gFlag.pole); error != kErrNone) {
    FreePictures();
    return error;
  }
  return kErrNone;
}

void SendMove(WinHandle hwnd, i16 x, i16 y) {
  WinSendMessage(hwnd, kWmMove, 0, WinMakePoint(static_cast<u16>(x), static_cast<u16>(y)));
}

// The pixel size of the flag's buffers (the screen's, 2 or 3).
u16 Bytes() { return gFlag.bytesPerPixel == 3 ? 3 : 2; }

// The current player's ball window of the play screen, when it is shown: its picture is the
// ball with what stands in front of it (the golfer, the flag when nearer, the scene) already
// keyed out. Calls `at` (x, y in the flag's area) for each of its own pixels inside the area and
// returns how many there are.
template <typename At>
u32 ForEachBallPixel(At at) {
  const WinHandle ball = WindowOf(kPsBallWindow);
  BitmapInfo info;
  WinRect place;
  // The paint blits only 16-bit pixels, the ball window's are the screen's.
  if (Bytes() != 2 || ball == 0 || WinIsWindowIDVisible(kPsBallWindow) == 0 || WinGetWindowImage(ball, &info) != kErrNone ||
      info.pixels == 0 || WinGetWindowBoundsFromWindowID(kPsBallWindow, &place) != kErrNone ||
      MemGetSizeofMemoryBlock(info.pixels) < static_cast<u32>(info.width) * info.height * 2u) {
    return 0;
  }
  const u16* own = MemPointer<u16>(info.pixels);
  const u16 key = ScrGetKeyColour();
  u32 count = 0;
  for (i32 y = 0; y < info.height; ++y) {
    for (i32 x = 0; x < info.width; ++x) {
      const i32 ax = place.left + x - gFlag.areaX, ay = place.top + y - gFlag.areaY;
      if (own[y * info.width + x] == key || ax < 0 || ay < 0 || ax >= gFlag.areaW || ay >= gFlag.areaH) continue;
      ++count;
      at(ax, ay);
    }
  }
  return count;
}

#ifdef TEEMARK_TEST_BUILD
// For the roads: how many of the ball's own pixels the flag's paint has just drawn over,
// printed when it is not 0 and differs from the last count printed ("play: flag over ball N of
// M": N of the ball's M pixels in the flag's area).
void ReportFlagOverBall(const u16* composite) {
  const u16 key = ScrGetKeyColour();
  u32 over = 0;
  const u32 inArea = ForEachBallPixel([&](i32 x, i32 y) { over += composite[y * gFlag.areaW + x] != key ? 1 : 0; });
  if (over != gFlag.lastFlagOverBall) {
    if (over != 0) {
      std::printf("play: flag over ball %u of %u\n", static_cast<unsigned>(over), static_cast<unsigned>(inArea));
      std::fflush(stdout);
    }
    gFlag.lastFlagOverBall = over;
  }
}
#endif

void Composite() {
  if (gFlag.composite == 0 || gFlag.areaW <= 0 || gFlag.areaH <= 0) return;
  const u16 bpp = Bytes();
  const u32 count = static_cast<u32>(gFlag.areaW) * static_cast<u32>(gFlag.areaH);
  PictureRecord buffer;
  buffer.width = static_cast<u16>(gFlag.areaW);
  buffer.height = static_cast<u16>(gFlag.areaH);
  buffer.pixels = gFlag.composite;
  buffer.format = static_cast<u8>(FormatFor(bpp) | (bpp == 3 ? kPicCodeThreeBytes : kPicCodeTwoBytes));
  u8* pixels = MemPointer<u8>(gFlag.composite);
  if (bpp == 2) {
    std::fill(reinterpret_cast<u16*>(pixels), reinterpret_cast<u16*>(pixels) + count, ScrGetKeyColour());
    FlgGetPhotographRect(gFlag.areaX, gFlag.areaY, gFlag.areaW, gFlag.areaH, reinterpret_cast<u16*>(pixels));
  } else {
    for (u32 i = 0; i < count; ++i) {
      pixels[i * 3] = 255;
      pixels[i * 3 + 1] = 0;
      pixels[i * 3 + 2] = 255;
    }
  }
  if (gFlag.poleImage.pixels != 0) {
    if (const ErrorCode error = ScrCompositeImages(&buffer, &gFlag.poleImage, static_cast<i16>(gFlag.sideOffset), 0);
        error != kErrNone) {
      ErrFatalError(error);
    }
  }
  if (gFlag.clothImage.pixels != 0) {
    const u32 rowPixels = gFlag.clothImage.width;
    u8* cloth = MemPointer<u8>(gFlag.clothImage.pixels);
    const auto mirror = [&] {
      for (u32 y = 0; y < gFlag.clothImage.height; ++y) {
        u8* row = cloth + y * rowPixels * bpp;
        ScrReversePixels(row, row, rowPixels);
      }
    };
    if (gFlag.side != 0 && bpp == 2) mirror();
    const ErrorCode error = ScrCompositeImages(&buffer, &gFlag.clothImage, 0, 0);
    if (gFlag.side != 0 && bpp == 2) mirror();
    if (error != kErrNone) ErrFatalError(error);
  }
  // What the paint leaves alone: the golfer (outside a swing) and the current player's ball,
  // whose window shows it with the flag already keyed out where the flag stands nearer. The
  // ball's window is painted after the flag's when the whole screen is, but each frame of the
  // waving cloth paints the flag's area alone, photograph and all, over the ball: a ball putted
  // to 2 ft of the pin, 0.6 m in front of the pole, showed the pole across it.
  if (gFlag.golferMask != 0) {
    u8* front = MemPointer<u8>(gFlag.golferMask);
    std::memset(front, 0, count);
    if (gFlag.mode == 0) {
      const SceneServices& scene = SceneGetServices();
      // A golfer loaded afresh for the view has drawn no frame yet when the flag is first
      // painted: he stands at his first, so that frame's coverage keeps the pole off him.
      if (scene.blitGolferFrame(gFlag.golferMask, gFlag.areaX, gFlag.areaY, gFlag.areaW, gFlag.areaH, 0) ==
              kErrBadSpriteFrame &&
          scene.matteFromFirstFrame() == kErrNone) {
        scene.blitGolferFrame(gFlag.golferMask, gFlag.areaX, gFlag.areaY, gFlag.areaW, gFlag.areaH, 0);
      }
      front = MemPointer<u8>(gFlag.golferMask);
    }
    ForEachBallPixel([&](i32 x, i32 y) { front[y * gFlag.areaW + x] = 255; });
  }
  // Nor does it reach the panels, buttons and questions that stand in front of the view.
  std::vector<u8> panels(count, 0);
  if (const WinHandle area = WindowOf(kFlgAreaWindow); area != 0) {
    WinMaskWindowsInFront(area, gFlag.areaX, gFlag.areaY, gFlag.areaW, gFlag.areaH, panels.data(), kPsSceneWindows,
                          kPsSceneWindowCount);
  }
  const u8* front = gFlag.golferMask != 0 ? MemPointer<u8>(gFlag.golferMask) : nullptr;
  const u8* depth = gFlag.depthMask != 0 ? MemPointer<u8>(gFlag.depthMask) : nullptr;
  const bool depthCut = gFlag.disabled == 0;
  pixels = MemPointer<u8>(gFlag.composite);
  const u16 key = ScrGetKeyColour();
  for (u32 i = 0; i < count; ++i) {
    const bool cut = panels[i] != 0 || (front != nullptr && front[i] != 0) ||
                     (depthCut && depth != nullptr && depth[i] == 0);
    if (!cut) continue;
    if (bpp == 2) {
      reinterpret_cast<u16*>(pixels)[i] = key;
    } else {
      pixels[i * 3] = 255;
      pixels[i * 3 + 1] = 0;
      pixels[i * 3 + 2] = 255;
    }
  }
  if (bpp == 2) ScrBlitMasked(pixels, gFlag.areaX, gFlag.areaY, gFlag.areaW, gFlag.areaH);
#ifdef TEEMARK_TEST_BUILD
  if (bpp == 2) ReportFlagOverBall(reinterpret_cast<const u16*>(pixels));
#endif
}

void ReallocateBuffers() {
  MemFreeMemory(&gFlag.composite);
  MemFreeMemory(&gFlag.golferMask);
  MemFreeMemory(&gFlag.depthMask);
  const u32 count = static_cast<u32>(std::max<i16>(gFlag.areaW, 1)) * static_cast<u32>(std::max<i16>(gFlag.areaH, 1));
  u8* depth = nullptr;
  ErrorCode error = MemAllocateMemory(count * Bytes(), &gFlag.composite, static_cast<void**>(nullptr), MID_VBE, 0);
  if (error == kErrNone) error = MemAllocateMemory(count, &gFlag.golferMask, static_cast<void**>(nullptr), MID_VBE, 0);
  if (error == kErrNone) error = MemAllocateMemory(count, &gFlag.depthMask, &depth, MID_VBE, 0);
  if (error != kErrNone) ErrFatalError(error);
  std::memset(depth, 255, count);
}

}  // namespace

// ---- start-up and pictures ---------------------------------------------------------------------

ErrorCode FlgInit() {
  if (gFlag.bytesPerPixel == 0) gFlag.bytesPerPixel = ScrGetBytesPerPixel();
  WinRegisterClass(kFlgWindowClass, 4, &FlgWindowProc);
  const ErrorCode error = LoadPictures();
  if (error == kErrNone) gFlag.side = WndGetFlagWave();
  gFlag.started = 1;
  return error;
}

void FlgExit() {
  gFlag.started = 0;
  FreePictures();
  ScrFreePicture(&gFlag.poleImage);
  ScrFreePicture(&gFlag.clothImage);
  MemFreeMemory(&gFlag.composite);
  MemFreeMemory(&gFlag.golferMask);
  MemFreeMemory(&gFlag.depthMask);
}

void FlgReloadPictures() {
  // A course loaded before the game's start-up (a tool, a test) has no flag to reload.
  if (gFlag.started == 0) return;
  FreePictures();
  if (const ErrorCode error = LoadPictures(); error != kErrNone) ErrFatalError(error);
}

// ---- state words --------------------------------------------------------------------------------

void FlgSetMode(u16 mode) { gFlag.mode = mode; }
void FlgSetDisabled(u16 disabled) { gFlag.disabled = disabled; }
u16 FlgIsDisabled() { return gFlag.disabled; }
u16 FlgIsInView() { return gFlag.inView; }
u16 FlgShouldAnimate() { return (gFlag.disabled != 0 || gFlag.shown == 0 || gFlag.inView == 0) ? 0 : gFlag.animate; }
void FlgSetAnimate(u16 animate) { gFlag.animate = animate; }
MemHandle FlgGetDepthMaskHandle() { return gFlag.depthMask; }
void FlgGetArea(i16 area[4]) {
  area[0] = gFlag.areaX;
  area[1] = gFlag.areaY;
  area[2] = gFlag.areaW;
  area[3] = gFlag.areaH;
}
i32 FlgGetDepth() { return gFlag.depth; }
u16 FlgIsShown() { return gFlag.shown; }
void FlgSetShownForTests(u16 shown) { gFlag.shown = shown; }

u16 FlgIsWindowVisible() {
  const WinHandle hwnd = WindowOf(kFlgAreaWindow);
  return hwnd != 0 && WinTestWindowStyle(hwnd, kWsHidden) == 0 ? 1 : 0;
}

void FlgSetLastFrameTime(u32 ticks) { gFlag.lastFrameTime = ticks; }

void FlgClearBuffer() {
  if (gFlag.golferMask != 0) std::memset(MemPointer<u8>(gFlag.golferMask), 0, MemGetSizeofMemoryBlock(gFlag.golferMask));
}

// ---- placement and drawing -----------------------------------------------------------------------

void FlgScaleToView() {
  ServiceSound();
  gFlag.side = WndGetFlagWave();
  WorldPos pin;
  CrsGetPinPos(&pin);
  const WinHandle area = WindowOf(kFlgAreaWindow);
  if (area == 0) {
    gFlag.shown = 0;
    gFlag.inView = 0;
    return;
  }
  // Each view shows an indicator afresh: one shown for the view before would otherwise stay
  // on the screen beside a flag now in view, or point to the wrong side.
  for (const WindowID indicator : {kFlgLeftIndicator, kFlgRightIndicator}) {
    if (WinWindowIDExists(indicator)) WinSendMessageToWindowID(indicator, kWmHide, 0, 0);
  }
  CamScreenPoint foot;
  const ClipCode clip = CamProjectPoint(&pin, &foot, 1);
  if (clip != 0) {
    WinSendMessage(area, kWmHide, 0, 0);
    gFlag.inView = 0;
    SimCommentaryFact(kFlgCommentaryFact, 0);
    if (clip != kClipBehind && gFlag.mode == 0) {
      if ((clip & kClipLeft) != 0 && WinWindowIDExists(kFlgLeftIndicator)) {
        WinSendMessageToWindowID(kFlgLeftIndicator, kWmShow, 0, 0);
      }
      if ((clip & kClipRight) != 0 && WinWindowIDExists(kFlgRightIndicator)) {
        WinSendMessageToWindowID(kFlgRightIndicator, kWmShow, 0, 0);
      }
    }
    return;
  }
  gFlag.inView = 1;
  i32 fact = SplIsPointVisible(&pin, 0) != 0 ? 1 : 0;
  foot.x = static_cast<i16>(foot.x >> 1);
  foot.y = static_cast<i16>(foot.y >> 1);
  gFlag.depth = CamGetLastDepth();
  WorldPos top = pin;
  top.y += kPoleHeight;
  CamScreenPoint topPoint;
  CamProjectPoint(&top, &topPoint, 1);
  topPoint.y = static_cast<i16>(topPoint.y >> 1);
  const u16 poleSourceH = std::max<u16>(gFlag.pole.height, 1);
  gFlag.scale = static_cast<f32>(foot.y - topPoint.y) / poleSourceH;
  if (!(gFlag.scale > 0.0f)) gFlag.scale = 0.0f;

  const i16 poleW = static_cast<i16>(std::max(1, static_cast<i32>(gFlag.pole.width * gFlag.scale + 1.15)));
  const i16 poleH = static_cast<i16>(std::max(16, static_cast<i32>(gFlag.pole.height * gFlag.scale)));
  const WinHandle poleWindow = WindowOf(kFlgPoleWindow);
  const WinHandle clothWindow = WindowOf(kFlgClothWindow);
  if (poleWindow != 0) WinSetWindowSize(poleWindow, static_cast<u16>(poleW), static_cast<u16>(poleH));
  gFlag.areaW = poleW;
  gFlag.areaH = poleH;
  const i16 clothW = static_cast<i16>(std::max(6, static_cast<i32>(gFlag.cloth.width * gFlag.scale * 2.0f)));
  i16 x = 0;
  if (gFlag.side == 0) {
    gFlag.sideOffset = 0;
    x = static_cast<i16>(foot.x - poleW / 2);
  } else {
    gFlag.sideOffset = static_cast<u16>(std::max(0, clothW - poleW));
    x = static_cast<i16>(foot.x - clothW + poleW / 2);
  }
  gFlag.poleImage.width = static_cast<u16>(poleW);
  gFlag.poleImage.height = static_cast<u16>(poleH);
  gFlag.poleImage.format = gFlag.pole.format;
  if (ScrScaleImage(&gFlag.pole, &gFlag.poleImage) != kErrNone) ErrFatalMessage("Problem scaling flag pole\n");
  const i16 y = static_cast<i16>(foot.y - poleH);
  if (poleWindow != 0) SendMove(poleWindow, x, y);

  const i16 clothH = static_cast<i16>(std::max(6, static_cast<i32>(gFlag.cloth.height * gFlag.scale * 2.0f)));
  if (clothWindow != 0) WinSetWindowSize(clothWindow, static_cast<u16>(clothW), static_cast<u16>(clothH));
  // The area holds the pole and the cloth, whichever is wider or taller.
  gFlag.areaW = std::max(gFlag.areaW, clothW);
  gFlag.areaH = std::max(gFlag.areaH, clothH);
  if (clothWindow != 0) SendMove(clothWindow, x, y);
  gFlag.areaX = x;
  gFlag.areaY = y;
  gFlag.animate = FlgOverlapsPanel() == 1 ? 0 : 1;

  ServiceSound();
  ReallocateBuffers();
  SendMove(area, x, y);
  WinSetWindowSize(area, static_cast<u16>(gFlag.areaW), static_cast<u16>(gFlag.areaH));
  std::array<i16, 4> rect = {x, y, static_cast<i16>(x + gFlag.areaW - 1), static_cast<i16>(y + gFlag.areaH - 1)};
  if (CamGetDepthMask(gFlag.depthMask, rect.data(), gFlag.depth, 0, 3) == 0) fact = 2;
  SimCommentaryFact(kFlgCommentaryFact, fact);
  ServiceSound();
  FlgScaleFrame();
}

u16 FlgShowWindow() {
  const WinHandle area = WindowOf(kFlgAreaWindow);
  // The flag stays in on the green too (a lie of surface type 1): the photographs show no hole
  // of their own, and without the flag a putt would have nothing to aim at.
  if (gFlag.inView == 0) {
    if (area != 0) WinSendMessage(area, kWmHide, 0, 0);
    gFlag.shown = 0;
  } else {
    if (area != 0) WinSendMessage(area, kWmShow, 0, 0);
    gFlag.shown = area != 0 ? 1 : 0;
  }
  return gFlag.shown;
}

void FlgScaleFrame() {
  if (gFlag.frameCount == 0 || gFlag.cloth.pixels == 0) return;
  gFlag.clothImage.width = static_cast<u16>(std::max(6, static_cast<i32>(gFlag.cloth.width * gFlag.scale * 2.0f)));
  gFlag.clothImage.height = static_cast<u16>(std::max(6, static_cast<i32>(gFlag.cloth.height * gFlag.scale * 2.0f)));
  gFlag.clothImage.format = gFlag.cloth.format;
  const u32 frameBytes = static_cast<u32>(gFlag.cloth.width) * gFlag.cloth.height * ((gFlag.cloth.format & 7) == 7 ? 3 : 2);
  const u32 offset = frameBytes * gFlag.frameIndex;
  if (offset + frameBytes > MemGetSizeofMemoryBlock(gFlag.cloth.pixels)) ErrFatalMessage("Problem scaling flag \n");
  PictureRecord frame = gFlag.cloth;
  frame.pixels = 0;
  u8* copy = nullptr;
  if (const ErrorCode error = MemAllocateMemory(frameBytes, &frame.pixels, &copy, MID_VBE, 0); error != kErrNone) {
    ErrFatalError(error);
  }
  std::memcpy(copy, MemPointer<u8>(gFlag.cloth.pixels) + offset, frameBytes);
  const ErrorCode error = ScrScaleImage(&frame, &gFlag.clothImage);
  MemFreeMemory(&frame.pixels);
  if (error != kErrNone) ErrFatalMessage("Problem scaling flag \n");
  gFlag.frameIndex = static_cast<u16>((gFlag.frameIndex + 1) % gFlag.frameCount);
}

u16 FlgGetWaveDelay() {
  i32 s = static_cast<i32>(WndGetSpeedMph());
  s = std::clamp(s, 0, 24);
  return static_cast<u16>(((24 - s) >> 3) + 2);
}

u16 FlgOverlapsPanel() {
  const WinHandle area = WindowOf(kFlgAreaWindow);
  if (area == 0 || WinTestWindowStyle(area, kWsHidden) != 0) return 0;
  const WinHandle cloth = WindowOf(kFlgClothWindow);
  if (cloth == 0) return 0;
  const auto overlaps = [cloth](WindowID wid) {
    const WinHandle other = WindowOf(wid);
    return other != 0 && WinWindowsOverlap(cloth, other, 0) != 0;
  };
  for (const WindowID wid : {218, 201, 269, 207}) {
    if (overlaps(static_cast<WindowID>(wid))) return 1;
  }
  if (WinIsWindowIDVisible(kPsVideoFrame) != 0 && overlaps(kPsVideoFrame)) return 1;
  if (SceneGetServices().altViewMode() == 1 && overlaps(kPsAltView)) return 1;
  if (SimNetworkStarted() != 0 && WinIsWindowIDVisible(kChtWindow) != 0 && overlaps(kChtPanel)) return 1;
  return 0;
}

void FlgAnimate(u32 now) {
  const WinHandle area = WindowOf(kFlgAreaWindow);
  // The area paints straight onto the screen, over a question standing in front of the view.
  if (area == 0 || FlgShouldAnimate() == 0 || WinIsMessageDialogOpen() != 0) return;
  const f64 wait = FlgGetWaveDelay() * 25 * kTicksPerMs;
  if (static_cast<f64>(now - gFlag.lastFrameTime) <= wait) return;
  FlgScaleFrame();
  WinSendMessage(area, kWmPaint, 0, 0);
  gFlag.lastFrameTime = now;
}

i16 FlgMaskSpriteBehindFlag(u8* mask, i32 depth, const i16 rect[4]) {
  if (FlgIsWindowVisible() == 0) return 0;
  // Compared to the 1/65536 m: in whole metres a ball putted to 2 ft of the pin, 0.6 m in front
  // of the pole, fell into the pole's metre and was drawn behind it.
  if (gFlag.depth < depth) return 0;
  const i32 rx = rect[0], ry = rect[1], rw = rect[2], rh = rect[3];
  WinRect cloth;
  if (gFlag.clothImage.pixels != 0 && WinGetWindowBoundsFromWindowID(kFlgClothWindow, &cloth) == kErrNone &&
      Bytes() == 2) {
    const i32 x0 = std::max<i32>(cloth.left, rx), y0 = std::max<i32>(cloth.top, ry);
    const i32 x1 = std::min<i32>({cloth.right, rx + rw, cloth.left + gFlag.clothImage.width});
    const i32 y1 = std::min<i32>({cloth.bottom, ry + rh, cloth.top + gFlag.clothImage.height});
    const u16* pixels = MemPointer<u16>(gFlag.clothImage.pixels);
    const u16 key = ScrGetKeyColour();
    for (i32 y = y0; y < y1; ++y) {
      for (i32 x = x0; x < x1; ++x) {
        // The cloth flies to the left mirrored, as it is drawn.
        const i32 cx = gFlag.side != 0 ? gFlag.clothImage.width - 1 - (x - cloth.left) : x - cloth.left;
        if (pixels[(y - cloth.top) * gFlag.clothImage.width + cx] != key) mask[(y - ry) * rw + (x - rx)] = 0;
      }
    }
  }
  WinRect pole;
  if (WinGetWindowBoundsFromWindowID(kFlgPoleWindow, &pole) == kErrNone) {
    const i32 shift = gFlag.sideOffset;
    const i32 x0 = std::max<i32>(pole.left + shift, rx), y0 = std::max<i32>(pole.top, ry);
    const i32 x1 = std::min<i32>(pole.right + shift, rx + rw), y1 = std::min<i32>(pole.bottom, ry + rh);
    for (i32 y = y0; y < y1; ++y) {
      for (i32 x = x0; x < x1; ++x) mask[(y - ry) * rw + (x - rx)] = 0;
    }
  }
  return 0;
}

i16 FlgWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPointerEnter:
    case kWmCreate:
    case kWmLeftDown:
    case kWmLeftHeld:
    case kWmLeftUp:
    case kWmPointerLeave:
    case kWmRightDown:
    case kWmRightHeld:
    case kWmRightUp:
    case kWmChar:
      return 0;
    case kWmPaint:
      if (WinTestWindowStyle(hwnd, kWsHidden) != 0) return 0;
      if (SceneGetServices().altViewMode() == 1 && WinWindowIDExists(kPsAltView)) WinSendMessageToWindowID(kPsAltView, kWmCommand, 42, 0);
      ScrClearWriteToDisplay(0);
      if (gFlag.inView != 0) Composite();
      return 0;
    case kWmDestroy:
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// ---- the photograph ------------------------------------------------------------------------------

u16 FlgGetPhotographRect(i16 x, i16 y, i16 w, i16 h, u16* out) {
  if (gFlag.photoSource != nullptr) return gFlag.photoSource(x, y, w, h, out);
  if (WinWindowIDExists(kPlayWindow) == 0) return 0;
  const WinHandle play = WinGetWinHandleFromWindowID(kPlayWindow);
  MemHandle picture = 0;
  if (WinGetWindowImageHandle(play, &picture) != kErrNone || picture == 0) return 0;
  return WinGetWindowBitmapRect(play, x, y, w, h, out) == kErrNone ? 1 : 0;
}

void FlgSetPhotographSourceForTests(FlgPhotoSource source) { gFlag.photoSource = source; }

u16 FlgGetFrameCount() { return gFlag.frameCount; }
u16 FlgGetFrameIndex() { return gFlag.frameIndex; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kFlagReset(kStateLayerScene, [] { gFlag = FlagState{}; });
