#include "scene/flag.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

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
struct State {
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
};
State g;

void ServiceSound() {
  CoreServiceSound();
}

WinHandle WindowOf(WindowID wid) { return WinWindowIDExists(wid) ? WinGetWinHandleFromWindowID(wid) : 0; }

u8 FormatFor(u16 bytes) { return PicSetFormatBytes(0, static_cast<u8>(bytes)); }

void FreePictures() {
  ScrFreePicture(&g.cloth);
  ScrFreePicture(&g.pole);
  g.frameCount = 0;
  g.frameIndex = 0;
}

ErrorCode LoadPictures() {
  if (g.bytesPerPixel == 0) g.bytesPerPixel = ScrGetBytesPerPixel();
  const u16 bytes = g.bytesPerPixel == 3 ? 3 : 2;
  char folder[512];
  CrsBuildDataPath(-1, folder, sizeof folder);
  char name[600];
  std::snprintf(name, sizeof name, "%sFLAGTOP.EGB", folder);
  if (FilStatAnyCDROM(name) != 0) std::snprintf(name, sizeof name, "%sFLAGTOP.EGB", GcfGetDataPath(0));
  g.cloth = PictureRecord{};
  std::array<u8, 24> header{};
  header[3] = static_cast<u8>(bytes);
  if (const ErrorCode error = EgbLoadPicture(name, &g.cloth.pixels, header.data()); error != kErrNone) {
    MemFreeMemory(&g.cloth.pixels);
    return error;
  }
  g.cloth.width = static_cast<u16>(header[8] | header[9] << 8);
  g.cloth.height = static_cast<u16>(header[10] | header[11] << 8);
  g.frameCount = static_cast<u16>(header[12] | header[13] << 8);
  g.cloth.format = static_cast<u8>(FormatFor(bytes) | (bytes == 3 ? kPicCodeThreeBytes : kPicCodeTwoBytes));
  // A strip without frames has no frame to show and nothing to advance through.
  if (g.frameCount == 0 || g.cloth.width == 0 || g.cloth.height == 0) {
    FreePictures();
    return kErrBadPicture;
  }
  g.frameIndex = 0;
  g.pole = PictureRecord{};
  g.pole.dataFolder = 0;
  std::snprintf(g.pole.fileName.data(), g.pole.fileName.size(), "FLAGPOLE.TGA");
  g.pole.format = FormatFor(bytes);
  std::snprintf(name, sizeof name, "%sFLAGPOLE.TGA", GcfGetDataPath(0));
  if (const ErrorCode error = TgaLoadPicture(name, &g.pole); error != kErrNone) {
    FreePictures();
    return error;
  }
  return kErrNone;
}

void SendMove(WinHandle hwnd, i16 x, i16 y) {
  WinSendMessage(hwnd, kWmMove, 0, WinMakePoint(static_cast<u16>(x), static_cast<u16>(y)));
}

// The pixel size of the flag's buffers (the screen's, 2 or 3).
u16 Bytes() { return g.bytesPerPixel == 3 ? 3 : 2; }

void Composite() {
  if (g.composite == 0 || g.areaW <= 0 || g.areaH <= 0) return;
  const u16 bpp = Bytes();
  const u32 count = static_cast<u32>(g.areaW) * static_cast<u32>(g.areaH);
  PictureRecord buffer;
  buffer.width = static_cast<u16>(g.areaW);
  buffer.height = static_cast<u16>(g.areaH);
  buffer.pixels = g.composite;
  buffer.format = static_cast<u8>(FormatFor(bpp) | (bpp == 3 ? kPicCodeThreeBytes : kPicCodeTwoBytes));
  u8* pixels = MemPointer<u8>(g.composite);
  if (bpp == 2) {
    std::fill(reinterpret_cast<u16*>(pixels), reinterpret_cast<u16*>(pixels) + count, ScrGetKeyColour());
    FlgGetPhotographRect(g.areaX, g.areaY, g.areaW, g.areaH, reinterpret_cast<u16*>(pixels));
  } else {
    for (u32 i = 0; i < count; ++i) {
      pixels[i * 3] = 255;
      pixels[i * 3 + 1] = 0;
      pixels[i * 3 + 2] = 255;
    }
  }
  if (g.poleImage.pixels != 0) {
    if (const ErrorCode error = ScrCompositeImages(&buffer, &g.poleImage, static_cast<i16>(g.sideOffset), 0);
        error != kErrNone) {
      ErrFatalError(error);
    }
  }
  if (g.clothImage.pixels != 0) {
    const u32 rowPixels = g.clothImage.width;
    u8* cloth = MemPointer<u8>(g.clothImage.pixels);
    const auto mirror = [&] {
      for (u32 y = 0; y < g.clothImage.height; ++y) {
        u8* row = cloth + y * rowPixels * bpp;
        ScrReversePixels(row, row, rowPixels);
      }
    };
    if (g.side != 0 && bpp == 2) mirror();
    const ErrorCode error = ScrCompositeImages(&buffer, &g.clothImage, 0, 0);
    if (g.side != 0 && bpp == 2) mirror();
    if (error != kErrNone) ErrFatalError(error);
  }
  if (g.mode == 0 && g.golferMask != 0) {
    std::memset(MemPointer<u8>(g.golferMask), 0, count);
    SceneGetServices().blitGolferFrame(g.golferMask, g.areaX, g.areaY, g.areaW, g.areaH, 0);
  }
  const u8* golfer = g.golferMask != 0 ? MemPointer<u8>(g.golferMask) : nullptr;
  const u8* depth = g.depthMask != 0 ? MemPointer<u8>(g.depthMask) : nullptr;
  const bool depthCut = g.disabled == 0;
  pixels = MemPointer<u8>(g.composite);
  const u16 key = ScrGetKeyColour();
  for (u32 i = 0; i < count; ++i) {
    const bool cut = (g.mode == 0 && golfer != nullptr && golfer[i] != 0) || (depthCut && depth != nullptr && depth[i] == 0);
    if (!cut) continue;
    if (bpp == 2) {
      reinterpret_cast<u16*>(pixels)[i] = key;
    } else {
      pixels[i * 3] = 255;
      pixels[i * 3 + 1] = 0;
      pixels[i * 3 + 2] = 255;
    }
  }
  if (bpp == 2) ScrBlitMasked(pixels, g.areaX, g.areaY, g.areaW, g.areaH);
}

void ReallocateBuffers() {
  MemFreeMemory(&g.composite);
  MemFreeMemory(&g.golferMask);
  MemFreeMemory(&g.depthMask);
  const u32 count = static_cast<u32>(std::max<i16>(g.areaW, 1)) * static_cast<u32>(std::max<i16>(g.areaH, 1));
  u8* depth = nullptr;
  ErrorCode error = MemAllocateMemory(count * Bytes(), &g.composite, static_cast<void**>(nullptr), MID_VBE, 0);
  if (error == kErrNone) error = MemAllocateMemory(count, &g.golferMask, static_cast<void**>(nullptr), MID_VBE, 0);
  if (error == kErrNone) error = MemAllocateMemory(count, &g.depthMask, &depth, MID_VBE, 0);
  if (error != kErrNone) ErrFatalError(error);
  std::memset(depth, 255, count);
}

}  // namespace

// ---- start-up and pictures ---------------------------------------------------------------------

ErrorCode FlgInit() {
  if (g.bytesPerPixel == 0) g.bytesPerPixel = ScrGetBytesPerPixel();
  WinRegisterClass(kFlgWindowClass, 4, &FlgWindowProc);
  const ErrorCode error = LoadPictures();
  if (error == kErrNone) g.side = WndGetFlagWave();
  g.started = 1;
  return error;
}

void FlgExit() {
  g.started = 0;
  FreePictures();
  ScrFreePicture(&g.poleImage);
  ScrFreePicture(&g.clothImage);
  MemFreeMemory(&g.composite);
  MemFreeMemory(&g.golferMask);
  MemFreeMemory(&g.depthMask);
}

void FlgReloadPictures() {
  // A course loaded before the game's start-up (a tool, a test) has no flag to reload.
  if (g.started == 0) return;
  FreePictures();
  if (const ErrorCode error = LoadPictures(); error != kErrNone) ErrFatalError(error);
}

// ---- state words --------------------------------------------------------------------------------

void FlgSetMode(u16 mode) { g.mode = mode; }
u16 FlgGetMode() { return g.mode; }
void FlgSetDisabled(u16 disabled) { g.disabled = disabled; }
u16 FlgIsDisabled() { return g.disabled; }
u16 FlgIsInView() { return g.inView; }
u16 FlgShouldAnimate() { return (g.disabled != 0 || g.shown == 0 || g.inView == 0) ? 0 : g.animate; }
void FlgSetAnimate(u16 animate) { g.animate = animate; }
MemHandle FlgGetDepthMaskHandle() { return g.depthMask; }
void FlgGetArea(i16 area[4]) {
  area[0] = g.areaX;
  area[1] = g.areaY;
  area[2] = g.areaW;
  area[3] = g.areaH;
}
i32 FlgGetDepth() { return g.depth; }
u16 FlgIsShown() { return g.shown; }
void FlgSetShownForTests(u16 shown) { g.shown = shown; }

u16 FlgIsWindowVisible() {
  const WinHandle hwnd = WindowOf(kFlgAreaWindow);
  return hwnd != 0 && WinTestWindowStyle(hwnd, kWsHidden) == 0 ? 1 : 0;
}

void FlgSetLastFrameTime(u32 ticks) { g.lastFrameTime = ticks; }

void FlgClearBuffer() {
  if (g.golferMask != 0) std::memset(MemPointer<u8>(g.golferMask), 0, MemGetSizeofMemoryBlock(g.golferMask));
}

// ---- placement and drawing -----------------------------------------------------------------------

void FlgScaleToView() {
  ServiceSound();
  g.side = WndGetFlagWave();
  WorldPos pin;
  CrsGetPinPos(&pin);
  const WinHandle area = WindowOf(kFlgAreaWindow);
  if (area == 0) {
    g.shown = 0;
    g.inView = 0;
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
    g.inView = 0;
    SimCommentaryFact(kFlgCommentaryFact, 0);
    if (clip != kClipBehind && g.mode == 0) {
      if ((clip & kClipLeft) != 0 && WinWindowIDExists(kFlgLeftIndicator)) {
        WinSendMessageToWindowID(kFlgLeftIndicator, kWmShow, 0, 0);
      }
      if ((clip & kClipRight) != 0 && WinWindowIDExists(kFlgRightIndicator)) {
        WinSendMessageToWindowID(kFlgRightIndicator, kWmShow, 0, 0);
      }
    }
    return;
  }
  g.inView = 1;
  i32 fact = SplIsPointVisible(&pin, 0) != 0 ? 1 : 0;
  foot.x = static_cast<i16>(foot.x >> 1);
  foot.y = static_cast<i16>(foot.y >> 1);
  g.depth = CamGetLastDepth();
  WorldPos top = pin;
  top.y += kPoleHeight;
  CamScreenPoint topPoint;
  CamProjectPoint(&top, &topPoint, 1);
  topPoint.y = static_cast<i16>(topPoint.y >> 1);
  const u16 poleSourceH = std::max<u16>(g.pole.height, 1);
  g.scale = static_cast<f32>(foot.y - topPoint.y) / poleSourceH;
  if (!(g.scale > 0.0f)) g.scale = 0.0f;

  const i16 poleW = static_cast<i16>(std::max(1, static_cast<i32>(g.pole.width * g.scale + 1.15)));
  const i16 poleH = static_cast<i16>(std::max(16, static_cast<i32>(g.pole.height * g.scale)));
  const WinHandle poleWindow = WindowOf(kFlgPoleWindow);
  const WinHandle clothWindow = WindowOf(kFlgClothWindow);
  if (poleWindow != 0) WinSetWindowSize(poleWindow, static_cast<u16>(poleW), static_cast<u16>(poleH));
  g.areaW = poleW;
  g.areaH = poleH;
  const i16 clothW = static_cast<i16>(std::max(6, static_cast<i32>(g.cloth.width * g.scale * 2.0f)));
  i16 x = 0;
  if (g.side == 0) {
    g.sideOffset = 0;
    x = static_cast<i16>(foot.x - poleW / 2);
  } else {
    g.sideOffset = static_cast<u16>(std::max(0, clothW - poleW));
    x = static_cast<i16>(foot.x - clothW + poleW / 2);
  }
  g.poleImage.width = static_cast<u16>(poleW);
  g.poleImage.height = static_cast<u16>(poleH);
  g.poleImage.format = g.pole.format;
  if (ScrScaleImage(&g.pole, &g.poleImage) != kErrNone) ErrFatalMessage("Problem scaling flag pole\n");
  const i16 y = static_cast<i16>(foot.y - poleH);
  if (poleWindow != 0) SendMove(poleWindow, x, y);

  const i16 clothH = static_cast<i16>(std::max(6, static_cast<i32>(g.cloth.height * g.scale * 2.0f)));
  if (clothWindow != 0) WinSetWindowSize(clothWindow, static_cast<u16>(clothW), static_cast<u16>(clothH));
  // The area holds the pole and the cloth, whichever is wider or taller.
  g.areaW = std::max(g.areaW, clothW);
  g.areaH = std::max(g.areaH, clothH);
  if (clothWindow != 0) SendMove(clothWindow, x, y);
  g.areaX = x;
  g.areaY = y;
  g.animate = FlgOverlapsPanel() == 1 ? 0 : 1;

  ServiceSound();
  ReallocateBuffers();
  SendMove(area, x, y);
  WinSetWindowSize(area, static_cast<u16>(g.areaW), static_cast<u16>(g.areaH));
  std::array<i16, 4> rect = {x, y, static_cast<i16>(x + g.areaW - 1), static_cast<i16>(y + g.areaH - 1)};
  if (CamGetDepthMask(g.depthMask, rect.data(), g.depth, 0, 3) == 0) fact = 2;
  SimCommentaryFact(kFlgCommentaryFact, fact);
  ServiceSound();
  FlgScaleFrame();
}

u16 FlgShowWindow() {
  const WinHandle area = WindowOf(kFlgAreaWindow);
  // The flag stays in on the green too (a lie of surface type 1): the photographs show no hole
  // of their own, and without the flag a putt would have nothing to aim at.
  if (g.inView == 0) {
    if (area != 0) WinSendMessage(area, kWmHide, 0, 0);
    g.shown = 0;
  } else {
    if (area != 0) WinSendMessage(area, kWmShow, 0, 0);
    g.shown = area != 0 ? 1 : 0;
  }
  return g.shown;
}

void FlgScaleFrame() {
  if (g.frameCount == 0 || g.cloth.pixels == 0) return;
  g.clothImage.width = static_cast<u16>(std::max(6, static_cast<i32>(g.cloth.width * g.scale * 2.0f)));
  g.clothImage.height = static_cast<u16>(std::max(6, static_cast<i32>(g.cloth.height * g.scale * 2.0f)));
  g.clothImage.format = g.cloth.format;
  const u32 frameBytes = static_cast<u32>(g.cloth.width) * g.cloth.height * ((g.cloth.format & 7) == 7 ? 3 : 2);
  const u32 offset = frameBytes * g.frameIndex;
  if (offset + frameBytes > MemGetSizeofMemoryBlock(g.cloth.pixels)) ErrFatalMessage("Problem scaling flag \n");
  PictureRecord frame = g.cloth;
  frame.pixels = 0;
  u8* copy = nullptr;
  if (const ErrorCode error = MemAllocateMemory(frameBytes, &frame.pixels, &copy, MID_VBE, 0); error != kErrNone) {
    ErrFatalError(error);
  }
  std::memcpy(copy, MemPointer<u8>(g.cloth.pixels) + offset, frameBytes);
  const ErrorCode error = ScrScaleImage(&frame, &g.clothImage);
  MemFreeMemory(&frame.pixels);
  if (error != kErrNone) ErrFatalMessage("Problem scaling flag \n");
  g.frameIndex = static_cast<u16>((g.frameIndex + 1) % g.frameCount);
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
  if (WinIsWindowIDVisible(244) != 0 && overlaps(244)) return 1;
  if (SceneGetServices().altViewMode() == 1 && overlaps(232)) return 1;
  if (SimNetworkStarted() != 0 && WinIsWindowIDVisible(4001) != 0 && overlaps(4000)) return 1;
  return 0;
}

void FlgAnimate(u32 now) {
  const WinHandle area = WindowOf(kFlgAreaWindow);
  if (area == 0 || FlgShouldAnimate() == 0) return;
  const f64 wait = FlgGetWaveDelay() * 25 * kTicksPerMs;
  if (static_cast<f64>(now - g.lastFrameTime) <= wait) return;
  FlgScaleFrame();
  WinSendMessage(area, kWmPaint, 0, 0);
  g.lastFrameTime = now;
}

i16 FlgMaskSpriteBehindFlag(u8* mask, u16 distance, const i16 rect[4]) {
  if (FlgIsWindowVisible() == 0) return 0;
  if ((-g.depth) >> 16 > static_cast<i32>(distance)) return 0;
  const i32 rx = rect[0], ry = rect[1], rw = rect[2], rh = rect[3];
  WinRect cloth;
  if (g.clothImage.pixels != 0 && WinGetWindowBoundsFromWindowID(kFlgClothWindow, &cloth) == kErrNone &&
      Bytes() == 2) {
    const i32 x0 = std::max<i32>(cloth.left, rx), y0 = std::max<i32>(cloth.top, ry);
    const i32 x1 = std::min<i32>({cloth.right, rx + rw, cloth.left + g.clothImage.width});
    const i32 y1 = std::min<i32>({cloth.bottom, ry + rh, cloth.top + g.clothImage.height});
    const u16* pixels = MemPointer<u16>(g.clothImage.pixels);
    const u16 key = ScrGetKeyColour();
    for (i32 y = y0; y < y1; ++y) {
      for (i32 x = x0; x < x1; ++x) {
        // The cloth flies to the left mirrored, as it is drawn.
        const i32 cx = g.side != 0 ? g.clothImage.width - 1 - (x - cloth.left) : x - cloth.left;
        if (pixels[(y - cloth.top) * g.clothImage.width + cx] != key) mask[(y - ry) * rw + (x - rx)] = 0;
      }
    }
  }
  WinRect pole;
  if (WinGetWindowBoundsFromWindowID(kFlgPoleWindow, &pole) == kErrNone) {
    const i32 shift = g.sideOffset;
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
    case 68:
    case 72:
    case kWmRightUp:
    case kWmChar:
      return 0;
    case kWmPaint:
      if (WinTestWindowStyle(hwnd, kWsHidden) != 0) return 0;
      if (SceneGetServices().altViewMode() == 1 && WinWindowIDExists(232)) WinSendMessageToWindowID(232, kWmCommand, 42, 0);
      ScrClearWriteToDisplay(0);
      if (g.inView != 0) Composite();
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
  if (g.photoSource != nullptr) return g.photoSource(x, y, w, h, out);
  if (WinWindowIDExists(kPlayWindow) == 0) return 0;
  const WinHandle play = WinGetWinHandleFromWindowID(kPlayWindow);
  MemHandle picture = 0;
  if (WinGetWindowImageHandle(play, &picture) != kErrNone || picture == 0) return 0;
  return WinGetWindowBitmapRect(play, x, y, w, h, out) == kErrNone ? 1 : 0;
}

void FlgSetPhotographSourceForTests(FlgPhotoSource source) { g.photoSource = source; }

u16 FlgGetFrameCount() { return g.frameCount; }
u16 FlgGetFrameIndex() { return g.frameIndex; }
const PictureRecord* FlgGetPoleImage() { return &g.poleImage; }
const PictureRecord* FlgGetClothImage() { return &g.clothImage; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kStateReset(kStateLayerCourse, [] { g = State{}; });
