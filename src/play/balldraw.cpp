#include "play/balldraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/golfer.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/services.h"
#include "course/ballsprite.h"
#include "course/camera.h"
#include "course/course.h"
#include "play/divot.h"
#include "scene/flag.h"
#include "course/landscape.h"
#include "display/draw.h"
#include "play/overlay.h"
#include "display/picture.h"
#include "display/screen.h"
#include "anim/video.h"
#include "course/depth.h"
#include "sim/ballflight.h"
#include "play/holestart.h"
#include "play/player.h"
#include "window/screenids.h"
#include "window/window.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "platform/statereset.h"
#include "anim/animservices.h"
#include "scene/camerascene.h"
#include "scene/sceneservices.h"

namespace {

// The ball window's command (message 273): paint the balls at the next pass.
constexpr u16 kBallCmdPaint = 42;

constexpr WindowID kGolferWindow = 242;
constexpr WindowID kVideoWindow = 244;
constexpr u16 kBallSlot = 1;   // the camera at twice the screen's resolution
constexpr u16 kSceneSlot = 0;
constexpr i16 kVideoSlot = 2;
constexpr f64 kTwoCentimetres = 1310.72;  // 0.02 m in 16.16
constexpr std::array<u16, 5> kSizeTable = {60, 30, 15, 7, 0};
constexpr std::array<WindowID, 7> kPlayPanels = {218, 212, 350, 214, 277, 204, 206};

BallDrawBlocks gBlocks;
u16 gRepaintAgain = 0;
// The pair the next drawing saves its backgrounds in.
MemHandle gSpareBackground = 0;
MemHandle gSpareShadow = 0;
// With the repaint-again value: the record drawn last, with the pair it was drawn with.
BallMarkerRecord gModuleRecord{};
std::array<i16, 4> gVideoRect{};
u16 gVideoFollow = 0;
u32 gRedrawDeadline = 0;
u16 gBallWindowPaint = 0;
// Whether the ball window's picture is the current ball's, drawn at its place.
bool gBallWindowHolds = false;
// Of the last ball drawn: its pixels, and how many of them the golfer, the flag and the scene
// left showing (the test build reports them for the ball window).
u16 gLastBallPixels = 0;
u16 gLastBallShown = 0;
bool gLastBallDrawn = false;
u16 gLastFlagCut = 0;        // of its pixels, those the flag took
bool gLastNearerThanFlag = false;

void PollSound() {
  CoreServiceSound();
}

bool GolferShown() { return WinWindowIDExists(kGolferWindow) != 0 && WinIsWindowIDVisible(kGolferWindow) != 0; }

// Inside the video rectangle (of a w x h rectangle at x, y) while the video follows the flight.
bool InsideVideo(i32 x, i32 y, i32 w, i32 h) {
  if (gVideoFollow == 0) return false;
  const i32 vx = gVideoRect[0], vy = gVideoRect[1], vw = gVideoRect[2], vh = gVideoRect[3];
  return x >= vx && x + w < vx + vw + (w == 1 ? 1 : 0) && y >= vy && y + h < vy + vh + (h == 1 ? 1 : 0);
}

// The golfer's coverage applied to the n x n sprite in the 6-wide coverage mask, through the
// packed mask; an error is fatal.
void ApplyGolfer(u8* coverage, i16 x, i16 y, u16 n) {
  // A golfer window with no golfer loaded yet covers nothing.
  if (AnimGetFrameTotal() == 0) return;
  u8* packed = MemPointer<u8>(gBlocks.packed);
  for (u16 r = 0; r < n; ++r) std::memcpy(packed + r * n, coverage + r * kBallRectWidth, n);
  ErrorCode error = AnimBlitGolferFrame(gBlocks.packed, x, y, static_cast<i16>(n), static_cast<i16>(n), 1);
  if (error == kErrBadSpriteFrame) {
    // A golfer loaded afresh (a club taken from the bag) has drawn no frame yet: he stands at
    // his first, so that frame covers the other players' balls.
    error = AnimMatteFromFirstFrame();
    if (error == kErrNone) error = AnimBlitGolferFrame(gBlocks.packed, x, y, static_cast<i16>(n), static_cast<i16>(n), 1);
  }
  if (error != kErrNone) {
    ErrFatalError(error);
    return;
  }
  for (u16 r = 0; r < n; ++r) std::memcpy(coverage + r * kBallRectWidth, packed + r * n, n);
}

// The scene's depth image against the 6 x 6 rectangle. Near the right or bottom edge the
// rectangle is clipped to the screen (through the packed mask), so that no pixel outside it is
// asked for; the rows beyond the sprite's own are never drawn anyway.
void ApplyDepth(u8* coverage, i16 x, i16 y, i32 depth) {
  const i16 w = static_cast<i16>(std::min<i32>(kBallRectWidth, kScrWidth - x));
  const i16 h = static_cast<i16>(std::min<i32>(kBallRectWidth, kScrHeight - y));
  if (w == kBallRectWidth && h == kBallRectWidth) {
    i16 rect[4] = {x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5)};
    CamGetDepthMask(gBlocks.coverage, rect, depth, kSceneSlot, 1);
    return;
  }
  u8* packed = MemPointer<u8>(gBlocks.packed);
  for (i16 r = 0; r < h; ++r) std::memcpy(packed + r * w, coverage + r * kBallRectWidth, static_cast<size_t>(w));
  i16 rect[4] = {x, y, static_cast<i16>(x + w - 1), static_cast<i16>(y + h - 1)};
  CamGetDepthMask(gBlocks.packed, rect, depth, kSceneSlot, 1);
  coverage = MemPointer<u8>(gBlocks.coverage);
  for (i16 r = 0; r < h; ++r) std::memcpy(coverage + r * kBallRectWidth, packed + r * w, static_cast<size_t>(w));
}

// The panels, buttons and questions that stand over the view keep the balls and their shadows off
// them, as they keep the golfer's frames: the balls are drawn at each frame of a flight straight
// into the screen, over a question asked meanwhile too.
void ApplyWindowsInFront(u8* coverage, i16 x, i16 y, u16 w, u16 h) {
  if (WinWindowIDExists(kGolferWindow) == 0) return;
  std::array<u8, kBallRectWidth * kBallRectWidth> front{};
  WinMaskWindowsInFront(WinGetWinHandleFromWindowID(kGolferWindow), x, y, w, h, front.data(), kPsSceneWindows,
                        kPsSceneWindowCount);
  for (u16 r = 0; r < h; ++r) {
    for (u16 c = 0; c < w; ++c) {
      if (front[r * w + c] != 0) coverage[r * kBallRectWidth + c] = 0;
    }
  }
}

// The ball into a window's picture: 6 x n pixels, the window sized and moved to the ball.
void BallIntoWindow(WinHandle target, const u16* pixels, i16 x, i16 y, u16 n) {
  BitmapInfo info;
  if (WinGetWindowImage(target, &info) != kErrNone) return;
  const u16 bytes = ScrGetBytesPerPixel();
  const u32 size = static_cast<u32>(n) * kBallRectWidth * bytes;
  if (info.pixels == 0 || MemGetSizeofMemoryBlock(info.pixels) < size) return;
  info.width = kBallRectWidth;
  info.height = n;
  // Where the scene, the golfer or the flag hide the ball the dissolve left the key colour: the
  // window paints the ball's own pixels only.
  info.format = static_cast<u8>(info.format | kBmiFormatKeyed);
  std::memcpy(MemPointer<u8>(info.pixels), pixels, size);
  const MemHandle block = WinGetBitmapInfoHandle(target, 0);
  if (block != 0) WinWriteBitmapInfo(block, info);
  WinSetWindowSize(target, kBallRectWidth, n);
  WinSendMessage(target, kWmMove, 0, static_cast<u32>(static_cast<u16>(x)) | (static_cast<u32>(static_cast<u16>(y)) << 16));
}

}  // namespace

void GamSetBallDrawBlocks(const BallDrawBlocks& blocks, u16 repaintAgain) {
  gBlocks = blocks;
  gRepaintAgain = repaintAgain;
  gSpareBackground = blocks.background;
  gSpareShadow = blocks.shadow;
  gModuleRecord = {};
  gModuleRecord[kBallBackground] = blocks.secondBackground;
  gModuleRecord[kShadowBackground] = blocks.secondShadow;
}

u16 GamBallSizeForDistance(u16 metres) {
  u16 i = 0;
  while (i + 1u < kSizeTable.size() && kSizeTable[i] > metres) ++i;
  return static_cast<u16>(2 + i);
}

void GamDrawPlayerBall(const WorldPos* ball, const WorldPos* shadow, u16 pass, BallMarkerRecord* record,
                       u16 target) {
  BallMarkerRecord& rec = *record;
  if (gBlocks.coverage == 0) return;  // before GamInit there is nothing to draw with
  rec[kBallBackground] = gSpareBackground;
  rec[kShadowBackground] = gSpareShadow;
  ScrClearWriteToDisplay(0);
  PollSound();

  std::array<u16, 36> pixels{};
  u8* coverage = MemPointer<u8>(gBlocks.coverage);
  bool ballDrawn = false;
  u16 n = 2;
  u16 distance = 0;
  i32 ballDepth = 0;
  i16 x = 0;
  i16 y = 0;
  if (rec[kBallWanted] != 0) {
    CamScreenPoint at;
    const ClipCode clip = CamProjectPoint(ball, &at, kBallSlot);
    ballDepth = CamGetLastDepth();
    distance = static_cast<u16>((-ballDepth) >> 16);
    const i16 phase = static_cast<i16>((at.x & 1) + 2 * (at.y & 1));
    n = GamBallSizeForDistance(distance);
    x = static_cast<i16>((at.x >> 1) - n / 2 + 1);
    y = static_cast<i16>((at.y >> 1) - n + 1);
    rec[kBallX] = static_cast<u16>(x);
    rec[kBallY] = static_cast<u16>(y);
    ballDrawn = clip == 0 && x >= 0 && y >= 0 && x + n < kScrWidth && y + n < kScrHeight &&
                !InsideVideo(x, y, n, n);
    PollSound();
    if (ballDrawn) {
      if (const ErrorCode error = BallMakeSpriteFrame(pixels.data(), coverage, n, phase); error != kErrNone) {
        ErrFatalError(error);
        return;
      }
      gLastBallPixels = static_cast<u16>(std::count_if(coverage, coverage + n * kBallRectWidth, [](u8 c) { return c != 0; }));
      // The golfer always hides the ball, whatever its distance.
      if (GolferShown()) ApplyGolfer(coverage, x, y, n);
      const i16 flagRect[4] = {x, y, kBallRectWidth, kBallRectWidth};
      const auto covered = [&] {
        return static_cast<u16>(std::count_if(coverage, coverage + n * kBallRectWidth, [](u8 c) { return c != 0; }));
      };
      const u16 beforeFlag = covered();
      FlgMaskSpriteBehindFlag(coverage, ballDepth, flagRect);
      gLastFlagCut = static_cast<u16>(beforeFlag - covered());
      gLastNearerThanFlag = FlgIsShown() != 0 && ballDepth > FlgGetDepth();
      PollSound();
      // Tested 2 cm farther from the camera than it is.
      ApplyDepth(coverage, x, y, static_cast<i32>(ballDepth - kTwoCentimetres));
      coverage = MemPointer<u8>(gBlocks.coverage);
      // The ball's own window is a window among the others: their paint lays them over it.
      if (target == kBallToBackBuffer) ApplyWindowsInFront(coverage, x, y, kBallRectWidth, n);
      gLastBallShown = static_cast<u16>(std::count_if(coverage, coverage + n * kBallRectWidth, [](u8 c) { return c != 0; }));
      PollSound();
      u16* background = MemPointer<u16>(rec[kBallBackground]);
      ScrSaveRect(background, x, y, kBallRectWidth, static_cast<i16>(n));
      const u32 count = static_cast<u32>(n) * kBallRectWidth;
      if (y < 240) ScrDissolveAlphaDimmed(pixels.data(), pixels.data(), background, coverage, count);
      else ScrDissolveAlpha(pixels.data(), pixels.data(), background, coverage, count);
    }
  }

  gLastBallDrawn = ballDrawn;
  bool shadowDrawn = false;
  if (rec[kShadowWanted] != 0) {
    CamScreenPoint at;
    const ClipCode clip = CamProjectPoint(shadow, &at, kSceneSlot);
    const i32 shadowDepth = CamGetLastDepth();
    const i16 sx = at.x;
    const i16 sy = at.y;
    rec[kShadowX] = static_cast<u16>(sx);
    rec[kShadowY] = static_cast<u16>(sy);
    shadowDrawn = clip == 0 && sx >= 0 && sx < kScrWidth && sy >= 0 && sy < kScrHeight && !InsideVideo(sx, sy, 1, 1) &&
                  !(static_cast<f64>(ball->y) < static_cast<f64>(shadow->y) + kTwoCentimetres);
    if (shadowDrawn) {
      coverage[0] = 255;
      if (GolferShown() && AnimGetFrameTotal() != 0) {
        if (const ErrorCode error = AnimBlitGolferFrame(gBlocks.coverage, sx, sy, 1, 1, 1); error != kErrNone) {
          ErrFatalError(error);
          return;
        }
      }
      coverage = MemPointer<u8>(gBlocks.coverage);
      const i16 flagRect[4] = {sx, sy, 1, 1};
      FlgMaskSpriteBehindFlag(coverage, ballDepth, flagRect);
      i16 rect[4] = {sx, sy, sx, sy};
      CamGetDepthMask(gBlocks.coverage, rect, static_cast<i32>(shadowDepth - kTwoCentimetres), kSceneSlot, 2);
      coverage = MemPointer<u8>(gBlocks.coverage);
      ApplyWindowsInFront(coverage, sx, sy, 1, 1);
      shadowDrawn = coverage[0] != 0;
    }
    if (shadowDrawn) {
      u16* saved = MemPointer<u16>(rec[kShadowBackground]);
      ScrSaveRect(saved, sx, sy, 1, 1);
      const u8 level = static_cast<u8>(coverage[0] * 0.6);
      const u16 black = 0;
      u16 pixel = 0;
      ScrDissolveLevel(&pixel, &black, saved, level, 1);
      // A level of 0 gives the key colour, which the masked blit leaves alone.
      ScrBlitMasked(&pixel, sx, sy, 1, 1);
    }
    PollSound();
  }

  if (ballDrawn) {
    if (target == kBallToBackBuffer) {
      // Only the ball's covered pixels change: the dissolve left the key colour elsewhere.
      ScrBlitMasked(pixels.data(), x, y, kBallRectWidth, static_cast<i16>(n));
    } else {
      BallIntoWindow(target, pixels.data(), x, y, n);
    }
  }

  rec[kShadowWanted] = shadowDrawn ? 1 : 0;
  rec[kBallWanted] = ballDrawn ? 1 : 0;
  rec[kBallWidth] = kBallRectWidth;
  rec[kBallHeight] = n;

  if (gRepaintAgain != 0) {
    if (pass == 1) {
      gModuleRecord[kBallWanted] = 0;
      gModuleRecord[kShadowWanted] = 0;
    }
    gSpareBackground = gModuleRecord[kBallBackground];
    gSpareShadow = gModuleRecord[kShadowBackground];
    std::swap(gModuleRecord, rec);
  }
}

void GamDrawMarkerPair(BallMarkerRecord* record) {
  const BallMarkerRecord& rec = *record;
  ScrClearWriteToDisplay(0);
  if (rec[kBallWanted] != 0) {
    ScrDrawBitmap(rec[kBallBackground], static_cast<i16>(rec[kBallX]), static_cast<i16>(rec[kBallY]),
                  static_cast<i16>(rec[kBallWidth]), static_cast<i16>(rec[kBallHeight]));
  }
  if (rec[kShadowWanted] != 0) {
    ScrDrawBitmap(rec[kShadowBackground], static_cast<i16>(rec[kShadowX]), static_cast<i16>(rec[kShadowY]), 1, 1);
  }
}

void GamDrawAllBalls() {
  WorldPos ball;
  u16 from = 0;
  for (;;) {
    const u16 slot = PlrGetNextBallInPlay(&ball, from);
    if (slot >= kPlrNoSlot) break;
    from = static_cast<u16>(slot + 1);
    WorldPos ground = ball;
    ground.y = SplGetGroundHeight(&ball);
    BallMarkerRecord rec{};
    rec[kBallWanted] = 1;
    rec[kShadowWanted] = 1;
    GamDrawPlayerBall(&ball, &ground, 1, &rec, kBallToBackBuffer);
    if (gRepaintAgain != 0) GamDrawPlayerBall(&ball, &ground, 0, &rec, kBallToBackBuffer);
  }
}

void GamRedrawScene(u16 first) {
  PollSound();
  const u32 deadline = GamGetFrameDeadline();
  if (first == 1) gRedrawDeadline = deadline;
  // Of a stall between two redraws only 8 frame periods count toward the shown flight time.
  const i32 gap = static_cast<i32>(deadline - gRedrawDeadline - 8u * GamGetFramePeriod());
  if (gap > 0) GamSetShotStartFrame(GamGetShotStartFrame() + static_cast<u32>(gap));
  gRedrawDeadline = deadline;
  const u32 shown = deadline - GamGetShotStartFrame();
  DivUpdateEffects(shown);
  OvlDrawFrame(first, static_cast<i32>(shown));
  GamDrawAllBalls();
}

u32 GamRedrawBallsAndPresent() {
  GamDrawAllBalls();
  return GamPaceFrame(1);
}

void GamSetVideoRect(const i16 rect[4]) { std::copy_n(rect, 4, gVideoRect.begin()); }
void GamGetVideoRect(i16 rect[4]) { std::copy_n(gVideoRect.begin(), 4, rect); }
void GamSetVideoFollow(u16 follow) { gVideoFollow = follow; }
u16 GamGetVideoFollow() { return gVideoFollow; }

namespace {

constexpr u8 kVideoDotColour = 83;

// The ball's dot in the fly-over: where it was drawn last, and the video's pixel it covered.
struct VideoDot {
  i16 x = -1000;
  i16 y = -1000;
  u16 saved = 0;
  u16 valid = 0;
};
VideoDot gVideoDot;

// The video's inside, the dot's room: vx + 4 .. vx + vw - 8 across and vy + 4 .. vy + vh - 8
// down, both ends in.
bool InVideoInside(i32 x, i32 y) {
  const i32 vx = gVideoRect[0], vy = gVideoRect[1], vw = gVideoRect[2], vh = gVideoRect[3];
  return x >= vx + 4 && x <= vx + vw - 8 && y >= vy + 4 && y <= vy + vh - 8;
}

}  // namespace

void GamDrawVideoBallDotAt(const WorldPos* ball, u16 first) {
  // The last dot goes first: the video's own pixel comes back under it.
  if (first == 0 && gVideoDot.valid != 0 && InVideoInside(gVideoDot.x, gVideoDot.y)) {
    ScrBlitBitmap(&gVideoDot.saved, gVideoDot.x, gVideoDot.y, 1, 1);
    gVideoDot.valid = 0;
  }
  CamScreenPoint at;
  const ClipCode clip = CamProjectPoint(ball, &at, kVideoSlot);
  if (clip == 0) {
    // The dot stands a pixel up and left of the ball's point.
    at.x = static_cast<i16>(at.x - 1);
    at.y = static_cast<i16>(at.y - 1);
    const bool hidden = VidIsDepthLoaded() != 0 && SplIsPointVisible(ball, kVideoSlot) == 0;
    if (InVideoInside(at.x, at.y) && !hidden && WinWindowIDExists(kVideoWindow) != 0) {
      gVideoDot.saved = 0;
      WinGetWindowBitmapRect(WinGetWinHandleFromWindowID(kVideoWindow), at.x, at.y, 1, 1, &gVideoDot.saved);
      ScrSetPixel(at.x, at.y, kVideoDotColour);
      gVideoDot.valid = 1;
    }
  }
  gVideoDot.x = at.x;
  gVideoDot.y = at.y;
}

void GamDrawVideoBallDot(u16 first) {
  WorldPos ball{};
  WorldPos shadow{};
  BflAdvanceToTime(static_cast<i32>(GamGetFrameDeadline() - GamGetShotStartFrame()), &ball, &shadow);
  GamDrawVideoBallDotAt(&ball, first);
}

u16 GamPlaceVideoWindow() {
  if (WinWindowIDExists(kVideoWindow) == 0) return 1;
  const WinHandle video = WinGetWinHandleFromWindowID(kVideoWindow);
  u16 wx = 0;
  u16 wy = 0;
  WinGetWindowPos(video, &wx, &wy);
  i16 gx = 0;
  u16 gy = 0;
  AnimGetGolferPos(&gx, &gy);
  const i16 vw = gVideoRect[2];
  const i16 vh = gVideoRect[3];
  i32 vx = 0;
  if (gx < 320 && wx < 320) vx = 360;
  else if (gx >= 320 && wx >= 320) vx = 280 - vw;
  else return 1;
  gVideoRect[0] = static_cast<i16>(vx);
  CamSetViewport(static_cast<i16>(vw - 8), static_cast<i16>(vh - 8), static_cast<i16>(vx + 4),
                 static_cast<i16>(gVideoRect[1] + 4), kVideoSlot);
  WinSetWindowPos(video, static_cast<u16>(vx), wy);
  return 1;
}

u32 GamPanelCover(i16 left, i16 top, i16 right, i16 bottom) {
  // The panels as an address shows them, wherever they stand at the moment of asking (a choice
  // made at the end of a flight sees some of them hidden): the plan view while the option shows
  // it, the club, the lie, Swing and Options always; the chip bar and the club bag only while
  // they are open.
  const auto standing = [](WindowID panel) {
    if (WinWindowIDExists(panel) == 0) return false;
    if (panel == kPsPlanView) return OptGetOption(3) == 1;
    if (panel == kPsChipBar || panel == kPsClubBag) return WinIsWindowIDVisible(panel) != 0;
    return true;
  };
  // Without the window system (the tools, the scene's own tests) no panel stands anywhere.
  if (WinIsInitialised() == 0 || right < left || bottom < top) return 0;
  const u32 area = static_cast<u32>(right - left + 1) * static_cast<u32>(bottom - top + 1);
  u32 covered = 0;
  for (const WindowID panel : kPlayPanels) {
    u16 x = 0, y = 0, w = 0, h = 0;
    if (!standing(panel) || WinGetWindowRectFromWindowID(panel, &x, &y, &w, &h) != kErrNone) continue;
    const i32 x0 = std::max<i32>(left, x), x1 = std::min<i32>(right, x + w - 1);
    const i32 y0 = std::max<i32>(top, y), y1 = std::min<i32>(bottom, y + h - 1);
    if (x1 >= x0 && y1 >= y0) covered += static_cast<u32>(x1 - x0 + 1) * static_cast<u32>(y1 - y0 + 1);
  }
  return std::min(covered, area);
}

u16 GamOverlapsPlayPanels(WinHandle hwnd) {
  for (const WindowID panel : kPlayPanels) {
    if (WinWindowIDExists(panel) == 0) continue;
    if (WinWindowsOverlap(hwnd, WinGetWinHandleFromWindowID(panel), 1) != 0) return 1;
  }
  return 0;
}

#ifdef TEEMARK_TEST_BUILD
// What a player sees of his ball at the address, for the roads: whether it is drawn and how
// many of its pixels show, whether the flag is shown and the golfer drawn, and how far the
// camera looks off the line from the ball to the pin (0: straight along it, from behind the
// golfer; 180: from beyond the pin).
namespace {
void ReportBallWindow(const WorldPos& ball, bool drawn) {
  WorldPos eye, pin;
  CamGetEye(&eye, kSceneSlot);
  CrsGetPinPos(&pin);
  const f64 lookX = static_cast<f64>(ball.x) - eye.x, lookZ = static_cast<f64>(ball.z) - eye.z;
  const f64 lineX = static_cast<f64>(pin.x) - ball.x, lineZ = static_cast<f64>(pin.z) - ball.z;
  const f64 norms = std::hypot(lookX, lookZ) * std::hypot(lineX, lineZ);
  const f64 off = norms > 0 ? std::acos(std::clamp((lookX * lineX + lookZ * lineZ) / norms, -1.0, 1.0)) * 180 / 3.14159265358979
                            : 0.0;
  std::printf("play: ball window drawn %d shown %u of %u flag %u golfer %d off %.0f nearer %d flagcut %u\n",
              drawn ? 1 : 0, static_cast<unsigned>(drawn ? gLastBallShown : 0), static_cast<unsigned>(gLastBallPixels),
              static_cast<unsigned>(FlgIsShown()), GolferShown() && AnimGetFrameTotal() != 0 ? 1 : 0, off,
              gLastNearerThanFlag ? 1 : 0, static_cast<unsigned>(gLastFlagCut));
  // Where the golfer drawn with the ball stands: the ball he was placed at, and his frames' box
  // on the screen with how many of its pixels the panels cover.
  if (WorldPos placed{}; GolferShown() && AnimGetPlacedBall(&placed)) {
    std::printf("play: golfer placed at %.2f %.2f ball at %.2f %.2f\n", placed.x / 65536.0, placed.z / 65536.0,
                ball.x / 65536.0, ball.z / 65536.0);
    i16 x = 0;
    u16 y = 0, w = 0, h = 0;
    AnimGetGolferPos(&x, &y);
    AnimGetFrameSize(&w, &h);
    if (w > 0 && h > 0) {
      const i32 right = x + w - 1, bottom = y + h - 1;
      std::printf("play: golfer box %d %d %d %d under panels %u\n", x, y, right, bottom,
                  static_cast<unsigned>(GamPanelCover(x, static_cast<i16>(y), static_cast<i16>(right), static_cast<i16>(bottom))));
    }
  }
  std::fflush(stdout);
}
}  // namespace
#endif

i16 GamBallWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmCommand:
      if (wParam == kBallCmdPaint) gBallWindowPaint = 1;
      return 0;
    case kWmShow:
      GamBallWindowProc(hwnd, 273, 42, 0);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmPaint: {
      // The ball is placed before the window is tested against the panels: until then the
      // window stands where the last ball stood, and a ball drawn once under a panel (the plan
      // view, Options) kept every later ball from being drawn, wherever it lay.
      if (gBallWindowPaint != 0) {
        // Before his first frame is drawn the golfer's coverage is that of his first frame.
        if (AnimGetFrameTotal() != 0) {
          if (const ErrorCode error = AnimMatteFromFirstFrame(); error != kErrNone) ErrFatalError(error);
        }
        WorldPos ball;
        PlrGetBallPosition(&ball);
        BallMarkerRecord rec{};
        rec[kBallWanted] = 1;
        gLastBallShown = 0;
        gLastFlagCut = 0;
        gLastNearerThanFlag = false;
        gLastBallDrawn = false;
        GamDrawPlayerBall(&ball, &ball, 1, &rec, hwnd);
        gBallWindowPaint = 0;
        // A ball that could not be drawn (off the picture) leaves the window's picture the last
        // ball's, at the last ball's place: it is not shown.
        gBallWindowHolds = gLastBallDrawn;
#ifdef TEEMARK_TEST_BUILD
        // (With the repaint-again value the record returned is the call before's.)
        ReportBallWindow(ball, gLastBallDrawn && GamOverlapsPlayPanels(hwnd) == 0);
#endif
      }
      if (!gBallWindowHolds || GamOverlapsPlayPanels(hwnd) != 0) return 0;
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    }
    default: return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

BallMarkerRecord GamGetBallModuleRecordForTests() { return gModuleRecord; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kBallDrawReset(kStateLayerPlay, [] {
  gBlocks = {};
  gRepaintAgain = 0;
  gSpareBackground = gSpareShadow = 0;
  gModuleRecord = {};
  gVideoRect = {};
  gVideoFollow = 0;
  gRedrawDeadline = 0;
  gBallWindowPaint = 0;
  gBallWindowHolds = false;
  gVideoDot = {};
});

// The choice of photograph keeps the golfer out from under the panels (scene/sceneservices.h).
const SceneServicesFiller kBalldrawFillsSceneServices([](SceneServices& s) { s.panelCover = GamPanelCover; });

// The video window draws the ball's dot over its frames (anim/animservices.h).
const AnimServicesFiller kBalldrawFillsAnimServices([](AnimServices& s) { s.drawVideoBallDot = GamDrawVideoBallDot; });
