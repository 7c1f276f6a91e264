/*
 * Draws the flag at the pin: a pole and a waving cloth are scaled to the view, laid over the
 * photograph and cut where the golfer or the scene stands in front. FlgScaleToView places the flag
 * for a view and sets the scale, area and buffers that painting, animation and sprite masking
 * read, so it has to run before them. FlgShowWindow then shows or hides the area window.
 * FlgAnimate scales the next cloth frame and sends a paint message, which FlgWindowProc answers
 * through Composite. The source pictures outlast a view, while the area's buffers are made anew
 * whenever the flag is placed.
 */
#include "course/flag.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/golfer.h"
#include "anim/altview.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/mainroutine.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/depth.h"
#include "display/draw.h"
#include "display/egb.h"
#include "display/picture.h"
#include "display/screen.h"
#include "net/router.h"
#include "play/player.h"
#include "sim/wind.h"
#include "sound/manager.h"
#include "sound/commentary.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"

namespace {

constexpr WindowID kPlayWindow = 200;
constexpr Fixed kPoleHeight = 0x24CCC;  // 2.3 m
constexpr f64 kTicksPerMs = 1193.0465;

PictureRecord gCloth;        // the cloth strip: frames one after another
PictureRecord gPole;         // FLAGPOLE.TGA
PictureRecord gPoleImage;    // the pole scaled to the view (window 341's picture)
PictureRecord gClothImage;   // the current frame scaled to the view (window 342's picture)
u16 gFrameCount = 0;
// The frame FlgScaleFrame takes next, not the one now scaled, because that function advances the
// index as its last step.
u16 gFrameIndex = 0;
u16 gBytesPerPixel = 0;
// Screen pixels per source pixel of the pole; the cloth is drawn at twice this scale.
f32 gScale = 1.0f;
i32 gDepth = 0;
// Position and size in screen pixels, shared by the area window, the composite and both masks; the
// buffers must be reallocated whenever the size changes.
i16 gAreaX = 0, gAreaY = 0, gAreaW = 0, gAreaH = 0;
// With 0 the cloth flies to the right of the pole. Otherwise it is mirrored and flies to the left,
// and gSideOffset is the column of the area where the pole starts.
u16 gSide = 0;
u16 gSideOffset = 0;
MemHandle gComposite = 0;
// One byte per area pixel, where nonzero hides the flag. The depth mask below has the opposite
// sense: there 0 hides it.
MemHandle gGolferMask = 0;
MemHandle gDepthMask = 0;
u16 gInView = 0;
u16 gShown = 0;
// Only in mode 0 does the golfer cut into the flag, and only then is an indicator shown for a pin
// outside the view.
u16 gMode = 0;
// Nonzero stops the animation and the cut by the depth mask, but the flag is still drawn.
u16 gDisabled = 0;
u16 gAnimate = 0;
u32 gLastFrameTime = 0;
FlgPhotoSource gPhotoSource = nullptr;
u16 gStarted = 0;  // FlgInit has run and FlgExit has not

void ServiceSound() {
  if (IsSoundServiceThread()) SndService();
}

WinHandle WindowOf(WindowID wid) { return WinWindowIDExists(wid) ? WinGetWinHandleFromWindowID(wid) : 0; }

u8 FormatFor(u16 bytes) { return PicSetFormatBytes(0, static_cast<u8>(bytes)); }

// Frees the source pictures only; the scaled images stay until FlgExit. The zeroed frame count
// makes FlgScaleFrame return early while no strip is loaded.
void FreePictures() {
  ScrFreePicture(&gCloth);
  ScrFreePicture(&gPole);
  gFrameCount = 0;
  gFrameIndex = 0;
}

ErrorCode LoadPictures() {
  if (gBytesPerPixel == 0) gBytesPerPixel = ScrGetBytesPerPixel();
  const u16 bytes = gBytesPerPixel == 3 ? 3 : 2;
  char folder[512];
  CrsBuildDataPath(-1, folder, sizeof folder);
  char name[600];
  std::snprintf(name, sizeof name, "%sFLAGTOP.EGB", folder);
  // The course's own cloth comes first, and the general data folder serves when the course folder
  // has none. The pole is read from the general folder alone.
  if (FilStatAnyCDROM(name) != 0) std::snprintf(name, sizeof name, "%sFLAGTOP.EGB", GcfGetDataPath(0));
  gCloth = PictureRecord{};
  std::array<u8, 24> header{};
  // The header works both ways: byte 3 hands the wanted pixel size to the loader, and after the
  // call bytes 8 to 13 hold the width and height of one frame and the number of frames, low byte
  // first.
  header[3] = static_cast<u8>(bytes);
  if (const ErrorCode error = EgbLoadPicture(name, &gCloth.pixels, header.data()); error != kErrNone) {
    MemFreeMemory(&gCloth.pixels);
    return error;
  }
  gCloth.width = static_cast<u16>(header[8] | header[9] << 8);
  gCloth.height = static_cast<u16>(header[10] | header[11] << 8);
  gFrameCount = static_cast<u16>(header[12] | header[13] << 8);
  gCloth.format = static_cast<u8>(FormatFor(bytes) | (bytes == 3 ? kPicCodeThreeBytes : kPicCodeTwoBytes));
  // A strip without frames has no frame to show and nothing to advance through.
  if (gFrameCount == 0 || gCloth.width == 0 || gCloth.height == 0) {
    FreePictures();
    return kErrBadPicture;
  }
  gFrameIndex = 0;
  gPole = PictureRecord{};
  gPole.dataFolder = 0;
  std::snprintf(gPole.fileName.data(), gPole.fileName.size(), "FLAGPOLE.TGA");
  gPole.format = FormatFor(bytes);
  std::snprintf(name, sizeof name, "%sFLAGPOLE.TGA", GcfGetDataPath(0));
  if (const ErrorCode error = TgaLoadPicture(name, &gPole); error != kErrNone) {
    FreePictures();
    return error;
  }
  return kErrNone;
}

void SendMove(WinHandle hwnd, i16 x, i16 y) {
  WinSendMessage(hwnd, kWmMove, 0, WinMakePoint(static_cast<u16>(x), static_cast<u16>(y)));
}

// The pixel size of the flag's buffers (the screen's, 2 or 3).
u16 Bytes() { return gBytesPerPixel == 3 ? 3 : 2; }

// Builds the flag's rectangle in layers: photograph, pole, cloth, then the cuts. Pixels left in
// the key colour are the ones the masked blit at the end leaves out.
void Composite() {
  if (gComposite == 0 || gAreaW <= 0 || gAreaH <= 0) return;
  const u16 bpp = Bytes();
  const u32 count = static_cast<u32>(gAreaW) * static_cast<u32>(gAreaH);
  PictureRecord buffer;
  buffer.width = static_cast<u16>(gAreaW);
  buffer.height = static_cast<u16>(gAreaH);
  buffer.pixels = gComposite;
  buffer.format = static_cast<u8>(FormatFor(bpp) | (bpp == 3 ? kPicCodeThreeBytes : kPicCodeTwoBytes));
  u8* pixels = MemPointer<u8>(gComposite);
  if (bpp == 2) {
    // The key colour goes in first, so the buffer has defined contents even when no photograph can
    // be read; the result of that call is not tested.
    std::fill(reinterpret_cast<u16*>(pixels), reinterpret_cast<u16*>(pixels) + count, ScrGetKeyColour());
    FlgGetPhotographRect(gAreaX, gAreaY, gAreaW, gAreaH, reinterpret_cast<u16*>(pixels));
  } else {
    for (u32 i = 0; i < count; ++i) {
      pixels[i * 3] = 255;
      pixels[i * 3 + 1] = 0;
      pixels[i * 3 + 2] = 255;
    }
  }
  if (gPoleImage.pixels != 0) {
    if (const ErrorCode error = ScrCompositeImages(&buffer, &gPoleImage, static_cast<i16>(gSideOffset), 0);
        error != kErrNone) {
      ErrFatalError(error);
    }
  }
  if (gClothImage.pixels != 0) {
    const u32 rowPixels = gClothImage.width;
    u8* cloth = MemPointer<u8>(gClothImage.pixels);
    // The cloth is mirrored in place for the drawing and mirrored back straight after, before the
    // error is looked at. FlgMaskSpriteBehindFlag relies on the stored image being unmirrored.
    const auto mirror = [&] {
      for (u32 y = 0; y < gClothImage.height; ++y) {
        u8* row = cloth + y * rowPixels * bpp;
        ScrReversePixels(row, row, rowPixels);
      }
    };
    if (gSide != 0 && bpp == 2) mirror();
    const ErrorCode error = ScrCompositeImages(&buffer, &gClothImage, 0, 0);
    if (gSide != 0 && bpp == 2) mirror();
    if (error != kErrNone) ErrFatalError(error);
  }
  if (gMode == 0 && gGolferMask != 0) {
    // The mask is cleared for every paint, or the golfer's previous pose would go on cutting holes
    // in the flag.
    std::memset(MemPointer<u8>(gGolferMask), 0, count);
    AnimBlitGolferFrame(gGolferMask, gAreaX, gAreaY, gAreaW, gAreaH, 0);
  }
  const u8* golfer = gGolferMask != 0 ? MemPointer<u8>(gGolferMask) : nullptr;
  const u8* depth = gDepthMask != 0 ? MemPointer<u8>(gDepthMask) : nullptr;
  const bool depthCut = gDisabled == 0;
  pixels = MemPointer<u8>(gComposite);
  const u16 key = ScrGetKeyColour();
  for (u32 i = 0; i < count; ++i) {
    // Either reason is enough to cut a pixel: the golfer covers it, or the depth mask holds 0
    // because the scene does.
    const bool cut = (gMode == 0 && golfer != nullptr && golfer[i] != 0) || (depthCut && depth != nullptr && depth[i] == 0);
    if (!cut) continue;
    if (bpp == 2) {
      reinterpret_cast<u16*>(pixels)[i] = key;
    } else {
      pixels[i * 3] = 255;
      pixels[i * 3 + 1] = 0;
      pixels[i * 3 + 2] = 255;
    }
  }
  if (bpp == 2) ScrBlitMasked(pixels, gAreaX, gAreaY, gAreaW, gAreaH);
}

// Makes the three buffers for the current area, at least one pixel in size. It must run after the
// area's size is final and before CamGetDepthMask writes to the depth mask. The other two buffers
// are left unfilled, since Composite fills each before reading it.
void ReallocateBuffers() {
  MemFreeMemory(&gComposite);
  MemFreeMemory(&gGolferMask);
  MemFreeMemory(&gDepthMask);
  const u32 count = static_cast<u32>(std::max<i16>(gAreaW, 1)) * static_cast<u32>(std::max<i16>(gAreaH, 1));
  u8* depth = nullptr;
  ErrorCode error = MemAllocateMemory(count * Bytes(), &gComposite, static_cast<void**>(nullptr), MID_VBE, 0);
  if (error == kErrNone) error = MemAllocateMemory(count, &gGolferMask, static_cast<void**>(nullptr), MID_VBE, 0);
  if (error == kErrNone) error = MemAllocateMemory(count, &gDepthMask, &depth, MID_VBE, 0);
  if (error != kErrNone) ErrFatalError(error);
  // 255 means that nothing hides the flag, so the mask cuts nothing until the camera code has
  // written to it.
  std::memset(depth, 255, count);
}

}  // namespace

// ---- start-up and pictures ---------------------------------------------------------------------

ErrorCode FlgInit() {
  if (gBytesPerPixel == 0) gBytesPerPixel = ScrGetBytesPerPixel();
  WinRegisterClass(kFlgWindowClass, 4, &FlgWindowProc);
  const ErrorCode error = LoadPictures();
  if (error == kErrNone) gSide = WndGetFlagWave();
  // Set even when the pictures failed to load, so that a later FlgReloadPictures tries again
  // instead of returning at once.
  gStarted = 1;
  return error;
}

void FlgExit() {
  gStarted = 0;
  FreePictures();
  ScrFreePicture(&gPoleImage);
  ScrFreePicture(&gClothImage);
  MemFreeMemory(&gComposite);
  MemFreeMemory(&gGolferMask);
  MemFreeMemory(&gDepthMask);
}

void FlgReloadPictures() {
  // A course loaded before the game's start-up (a tool, a test) has no flag to reload.
  if (gStarted == 0) return;
  FreePictures();
  if (const ErrorCode error = LoadPictures(); error != kErrNone) ErrFatalError(error);
}

// ---- state words --------------------------------------------------------------------------------

void FlgSetMode(u16 mode) { gMode = mode; }
u16 FlgGetMode() { return gMode; }
void FlgSetDisabled(u16 disabled) { gDisabled = disabled; }
u16 FlgIsDisabled() { return gDisabled; }
u16 FlgIsInView() { return gInView; }
// The placement's wish in gAnimate counts only while the flag is enabled, shown and in view.
u16 FlgShouldAnimate() { return (gDisabled != 0 || gShown == 0 || gInView == 0) ? 0 : gAnimate; }
void FlgSetAnimate(u16 animate) { gAnimate = animate; }
MemHandle FlgGetDepthMaskHandle() { return gDepthMask; }
void FlgGetArea(i16 area[4]) {
  area[0] = gAreaX;
  area[1] = gAreaY;
  area[2] = gAreaW;
  area[3] = gAreaH;
}
i32 FlgGetDepth() { return gDepth; }
u16 FlgIsShown() { return gShown; }
void FlgSetShownForTests(u16 shown) { gShown = shown; }

u16 FlgIsWindowVisible() {
  const WinHandle hwnd = WindowOf(kFlgAreaWindow);
  return hwnd != 0 && WinTestWindowStyle(hwnd, kWsHidden) == 0 ? 1 : 0;
}

void FlgSetLastFrameTime(u32 ticks) { gLastFrameTime = ticks; }

void FlgClearBuffer() {
  // Clears by the block's own size rather than the area's, so the clearing always matches what was
  // allocated.
  if (gGolferMask != 0) std::memset(MemPointer<u8>(gGolferMask), 0, MemGetSizeofMemoryBlock(gGolferMask));
}

// ---- placement and drawing -----------------------------------------------------------------------

void FlgScaleToView() {
  ServiceSound();
  gSide = WndGetFlagWave();
  WorldPos pin;
  CrsGetPinPos(&pin);
  const WinHandle area = WindowOf(kFlgAreaWindow);
  if (area == 0) {
    gShown = 0;
    gInView = 0;
    return;
  }
  // Each view shows an indicator afresh: one shown for the view before would otherwise stay
  // on the screen beside a flag now in view, or point to the wrong side.
  for (const WindowID indicator : {kFlgLeftIndicator, kFlgRightIndicator}) {
    if (WinWindowIDExists(indicator)) WinSendMessageToWindowID(indicator, kWmHide, 0, 0);
  }
  CamScreenPoint foot;
  // The foot of the pole decides alone: when the pin's ground point is clipped, the whole flag is
  // hidden, even if its top would still be in the picture.
  const ClipCode clip = CamProjectPoint(&pin, &foot, 1);
  if (clip != 0) {
    WinSendMessage(area, kWmHide, 0, 0);
    gInView = 0;
    CmntSetFact(kFlgCommentaryFact, 0);
    // A pin behind the camera gets no indicator, as its projection tells nothing reliable about
    // left or right.
    if (clip != kClipBehind && gMode == 0) {
      if ((clip & kClipLeft) != 0 && WinWindowIDExists(kFlgLeftIndicator)) {
        WinSendMessageToWindowID(kFlgLeftIndicator, kWmShow, 0, 0);
      }
      if ((clip & kClipRight) != 0 && WinWindowIDExists(kFlgRightIndicator)) {
        WinSendMessageToWindowID(kFlgRightIndicator, kWmShow, 0, 0);
      }
    }
    return;
  }
  gInView = 1;
  // The commentary fact is 0 for a pin out of view or hidden, and 1 for a visible one. A 0 from
  // CamGetDepthMask further down replaces either with 2.
  i32 fact = SplIsPointVisible(&pin, 0) != 0 ? 1 : 0;
  // The projected coordinates are twice the screen pixels used for windows and buffers, hence the
  // halving here and for the top.
  foot.x = static_cast<i16>(foot.x >> 1);
  foot.y = static_cast<i16>(foot.y >> 1);
  // Read before the top of the pole is projected, so that it belongs to the foot.
  gDepth = CamGetLastDepth();
  WorldPos top = pin;
  top.y += kPoleHeight;
  CamScreenPoint topPoint;
  CamProjectPoint(&top, &topPoint, 1);
  topPoint.y = static_cast<i16>(topPoint.y >> 1);
  const u16 poleSourceH = std::max<u16>(gPole.height, 1);
  // The scale follows from the pole's height on the screen. With the foot at row 300, the top at
  // row 250 and a source 100 pixels high it is 50 / 100 = 0.5. A zero or negative height gives
  // scale 0, and the minimum sizes below then apply.
  gScale = static_cast<f32>(foot.y - topPoint.y) / poleSourceH;
  if (!(gScale > 0.0f)) gScale = 0.0f;

  // The added 1.15 keeps a distant pole from thinning away: 6 source pixels at scale 0.5 give 3 +
  // 1.15, cut to 4. The height never falls below 16, and as the foot stays fixed, a longer pole
  // grows upwards.
  const i16 poleW = static_cast<i16>(std::max(1, static_cast<i32>(gPole.width * gScale + 1.15)));
  const i16 poleH = static_cast<i16>(std::max(16, static_cast<i32>(gPole.height * gScale)));
  const WinHandle poleWindow = WindowOf(kFlgPoleWindow);
  const WinHandle clothWindow = WindowOf(kFlgClothWindow);
  if (poleWindow != 0) WinSetWindowSize(poleWindow, static_cast<u16>(poleW), static_cast<u16>(poleH));
  gAreaW = poleW;
  gAreaH = poleH;
  const i16 clothW = static_cast<i16>(std::max(6, static_cast<i32>(gCloth.width * gScale * 2.0f)));
  i16 x = 0;
  if (gSide == 0) {
    gSideOffset = 0;
    x = static_cast<i16>(foot.x - poleW / 2);
  } else {
    // Both cases centre the pole on the foot. With the foot at column 200, a pole 4 wide and a
    // cloth 40 wide, the area starts at 200 - 40 + 2 = 162 and the pole at 162 + 36 = 198, two
    // pixels left of the foot.
    gSideOffset = static_cast<u16>(std::max(0, clothW - poleW));
    x = static_cast<i16>(foot.x - clothW + poleW / 2);
  }
  gPoleImage.width = static_cast<u16>(poleW);
  gPoleImage.height = static_cast<u16>(poleH);
  gPoleImage.format = gPole.format;
  if (ScrScaleImage(&gPole, &gPoleImage) != kErrNone) ErrFatalMessage("Problem scaling flag pole\n");
  const i16 y = static_cast<i16>(foot.y - poleH);
  // The pole window goes to the area's left edge without gSideOffset; code that needs the drawn
  // pole's column has to add the offset.
  if (poleWindow != 0) SendMove(poleWindow, x, y);

  const i16 clothH = static_cast<i16>(std::max(6, static_cast<i32>(gCloth.height * gScale * 2.0f)));
  if (clothWindow != 0) WinSetWindowSize(clothWindow, static_cast<u16>(clothW), static_cast<u16>(clothH));
  // The area holds the pole and the cloth, whichever is wider or taller.
  gAreaW = std::max(gAreaW, clothW);
  gAreaH = std::max(gAreaH, clothH);
  if (clothWindow != 0) SendMove(clothWindow, x, y);
  gAreaX = x;
  gAreaY = y;
  // Asked only after the cloth window has its new size and place, because the test compares window
  // bounds.
  gAnimate = FlgOverlapsPanel() == 1 ? 0 : 1;

  ServiceSound();
  ReallocateBuffers();
  SendMove(area, x, y);
  WinSetWindowSize(area, static_cast<u16>(gAreaW), static_cast<u16>(gAreaH));
  // The corners are inclusive: an area 40 wide at column 162 ends at 201.
  std::array<i16, 4> rect = {x, y, static_cast<i16>(x + gAreaW - 1), static_cast<i16>(y + gAreaH - 1)};
  if (CamGetDepthMask(gDepthMask, rect.data(), gDepth, 0, 3) == 0) fact = 2;
  CmntSetFact(kFlgCommentaryFact, fact);
  ServiceSound();
  FlgScaleFrame();
}

// Follows the gInView that FlgScaleToView has just set, so it belongs after that call. Its result
// is kept in gShown, without which FlgShouldAnimate answers 0.
u16 FlgShowWindow() {
  const WinHandle area = WindowOf(kFlgAreaWindow);
  // The flag stays in on the green too (a lie of surface type 1): the photographs show no hole
  // of their own, and without the flag a putt would have nothing to aim at.
  if (gInView == 0) {
    if (area != 0) WinSendMessage(area, kWmHide, 0, 0);
    gShown = 0;
  } else {
    if (area != 0) WinSendMessage(area, kWmShow, 0, 0);
    gShown = area != 0 ? 1 : 0;
  }
  return gShown;
}

// Scales one frame of the strip into gClothImage and moves on to the next. FlgScaleToView calls it
// too, so each placement of the flag also advances the wave by one frame.
void FlgScaleFrame() {
  if (gFrameCount == 0 || gCloth.pixels == 0) return;
  gClothImage.width = static_cast<u16>(std::max(6, static_cast<i32>(gCloth.width * gScale * 2.0f)));
  gClothImage.height = static_cast<u16>(std::max(6, static_cast<i32>(gCloth.height * gScale * 2.0f)));
  gClothImage.format = gCloth.format;
  const u32 frameBytes = static_cast<u32>(gCloth.width) * gCloth.height * ((gCloth.format & 7) == 7 ? 3 : 2);
  const u32 offset = frameBytes * gFrameIndex;
  // The frame count comes from the file's header, so the frame is checked against the loaded block
  // before it is copied.
  if (offset + frameBytes > MemGetSizeofMemoryBlock(gCloth.pixels)) ErrFatalMessage("Problem scaling flag \n");
  PictureRecord frame = gCloth;
  // The copied record still holds the strip's handle. It is cleared so that the allocation and the
  // free below concern only this one frame's block.
  frame.pixels = 0;
  u8* copy = nullptr;
  if (const ErrorCode error = MemAllocateMemory(frameBytes, &frame.pixels, &copy, MID_VBE, 0); error != kErrNone) {
    ErrFatalError(error);
  }
  std::memcpy(copy, MemPointer<u8>(gCloth.pixels) + offset, frameBytes);
  const ErrorCode error = ScrScaleImage(&frame, &gClothImage);
  MemFreeMemory(&frame.pixels);
  if (error != kErrNone) ErrFatalMessage("Problem scaling flag \n");
  gFrameIndex = static_cast<u16>((gFrameIndex + 1) % gFrameCount);
}

// Stronger wind gives a shorter delay, in steps of 25 ms. Calm gives 3 + 2 = 5 steps, 10 mph gives
// (14 >> 3) + 2 = 3, and 24 mph or more gives 2.
u16 FlgGetWaveDelay() {
  i32 s = static_cast<i32>(WndGetSpeedMph());
  s = std::clamp(s, 0, 24);
  return static_cast<u16>(((24 - s) >> 3) + 2);
}

// Tells whether the cloth window overlaps a panel, in which case FlgScaleToView leaves the cloth
// still. The pole is not tested, and a hidden area window counts as no overlap.
u16 FlgOverlapsPanel() {
  const WinHandle area = WindowOf(kFlgAreaWindow);
  if (area == 0 || WinTestWindowStyle(area, kWsHidden) != 0) return 0;
  const WinHandle cloth = WindowOf(kFlgClothWindow);
  if (cloth == 0) return 0;
  const auto overlaps = [cloth](WindowID wid) {
    const WinHandle other = WindowOf(wid);
    return other != 0 && WinWindowsOverlap(cloth, other, 0) != 0;
  };
  // These four count as soon as they exist; the windows after them count only under their own
  // conditions.
  for (const WindowID wid : {218, 201, 269, 207}) {
    if (overlaps(static_cast<WindowID>(wid))) return 1;
  }
  if (WinIsWindowIDVisible(244) != 0 && overlaps(244)) return 1;
  if (AnimGetAltViewMode() == 1 && overlaps(232)) return 1;
  if (NETIsStarted() != 0 && WinIsWindowIDVisible(4001) != 0 && overlaps(4000)) return 1;
  return 0;
}

void FlgAnimate(u32 now) {
  const WinHandle area = WindowOf(kFlgAreaWindow);
  if (area == 0 || FlgShouldAnimate() == 0) return;
  const f64 wait = FlgGetWaveDelay() * 25 * kTicksPerMs;
  // The unsigned difference stays right when the tick counter wraps past zero. In calm air the
  // wait is 5 * 25 = 125 ms, about 149131 ticks.
  if (static_cast<f64>(now - gLastFrameTime) <= wait) return;
  FlgScaleFrame();
  WinSendMessage(area, kWmPaint, 0, 0);
  gLastFrameTime = now;
}

// Zeroes the bytes of a sprite's mask that the flag covers, so the sprite appears to stand behind
// it. The rectangle is x, y, width and height on the screen, and the mask has one byte per pixel
// in rows of that width. The result is 0 in every case; the answer lies in the mask.
i16 FlgMaskSpriteBehindFlag(u8* mask, u16 distance, const i16 rect[4]) {
  if (FlgIsWindowVisible() == 0) return 0;
  // Depth is negative in front of the camera, so its negated whole part is the flag's distance. A
  // flag at 30 does not cover a sprite at 20, and the mask stays as it is.
  if ((-gDepth) >> 16 > static_cast<i32>(distance)) return 0;
  const i32 rx = rect[0], ry = rect[1], rw = rect[2], rh = rect[3];
  WinRect cloth;
  if (gClothImage.pixels != 0 && WinGetWindowBoundsFromWindowID(kFlgClothWindow, &cloth) == kErrNone &&
      Bytes() == 2) {
    const i32 x0 = std::max<i32>(cloth.left, rx), y0 = std::max<i32>(cloth.top, ry);
    // Clipped to the sprite, the window and the scaled image alike, since a window larger than the
    // image would lead to reads past its pixels.
    const i32 x1 = std::min<i32>({cloth.right, rx + rw, cloth.left + gClothImage.width});
    const i32 y1 = std::min<i32>({cloth.bottom, ry + rh, cloth.top + gClothImage.height});
    const u16* pixels = MemPointer<u16>(gClothImage.pixels);
    const u16 key = ScrGetKeyColour();
    for (i32 y = y0; y < y1; ++y) {
      for (i32 x = x0; x < x1; ++x) {
        // The cloth flies to the left mirrored, as it is drawn.
        const i32 cx = gSide != 0 ? gClothImage.width - 1 - (x - cloth.left) : x - cloth.left;
        // Pixels in the key colour are the cloth's transparent parts, through which the sprite
        // stays visible.
        if (pixels[(y - cloth.top) * gClothImage.width + cx] != key) mask[(y - ry) * rw + (x - rx)] = 0;
      }
    }
  }
  WinRect pole;
  if (WinGetWindowBoundsFromWindowID(kFlgPoleWindow, &pole) == kErrNone) {
    // The window lies at the area's left edge, so the offset moves the rectangle to where the pole
    // is drawn. The pole is masked as a full rectangle, without a test for transparent pixels.
    const i32 shift = gSideOffset;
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
    // These messages end here and never reach the default procedure, so the flag does not react to
    // the pointer or the keyboard.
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
      if (AnimGetAltViewMode() == 1 && WinWindowIDExists(232)) WinSendMessageToWindowID(232, kWmCommand, 42, 0);
      ScrClearWriteToDisplay(0);
      if (gInView != 0) Composite();
      return 0;
    case kWmDestroy:
      // Commands still waiting for this window are dropped before it goes, or they would arrive
      // for a window that no longer exists.
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinDefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// ---- the photograph ------------------------------------------------------------------------------

u16 FlgGetPhotographRect(i16 x, i16 y, i16 w, i16 h, u16* out) {
  // A source set by a test replaces the window altogether. Otherwise the result is 1 only when the
  // play window exists, has a picture and its pixels could be copied.
  if (gPhotoSource != nullptr) return gPhotoSource(x, y, w, h, out);
  if (WinWindowIDExists(kPlayWindow) == 0) return 0;
  const WinHandle play = WinGetWinHandleFromWindowID(kPlayWindow);
  MemHandle picture = 0;
  if (WinGetWindowImageHandle(play, &picture) != kErrNone || picture == 0) return 0;
  return WinGetWindowBitmapRect(play, x, y, w, h, out) == kErrNone ? 1 : 0;
}

void FlgSetPhotographSourceForTests(FlgPhotoSource source) { gPhotoSource = source; }

u16 FlgGetFrameCount() { return gFrameCount; }
u16 FlgGetFrameIndex() { return gFrameIndex; }
const PictureRecord* FlgGetPoleImage() { return &gPoleImage; }
const PictureRecord* FlgGetClothImage() { return &gClothImage; }
