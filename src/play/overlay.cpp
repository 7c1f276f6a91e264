/*
 * Composites the queued layers and the ball into the back buffer for one frame, then takes them
 * out again. OvlDrawFrame empties the queue, lets the effects refill it through OvlQueueLayer,
 * saves the screen under each layer, composites, paces the frame and puts the saved screen back.
 * The queue, the ball's positions and its marker are module state shared by those steps, so the
 * steps cannot be reordered or nested. Masks are built per layer from the golfer, the scene, the
 * flag and the panels. Layers take part only while their generation matches the module's, which
 * OvlStopLayers advances.
 */
#include "play/overlay.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "anim/golfer.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "course/camera.h"
#include "play/divot.h"
#include "scene/flag.h"
#include "display/draw.h"
#include "sim/ballflight.h"
#include "play/balldraw.h"
#include "play/gamscreens.h"
#include "play/holestart.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "platform/statereset.h"
#include "scene/camerascene.h"

namespace {

// Windows whose area the golfer or the scene never hides a layer in, or that hide it.
constexpr WindowID kGolferFreeWindow = 244;
constexpr WindowID kPoleWindow = 341;
constexpr WindowID kClothWindow = 342;
// The same window that perform.cpp shows as kWindIndicator before a swing; while visible, its
// whole bounds hide the layers.
constexpr WindowID kCoveringPanel = 207;
constexpr u16 kAllPlayers = 32767;
constexpr u16 kDepthMaskMode = 3;

// Borrowed pointers, of which only the first gQueued count. A queued layer must stay alive until
// OvlDrawFrame has restored the screen under it.
std::array<OverlayLayer*, kOvlMaxQueued> gQueue{};
u16 gQueued = 0;
u32 gGeneration = 0;
u32 gPhase = kOvlPhaseStopped;
u16 gBallDrawn = 0;
WorldPos gBall;
WorldPos gBallSecond;
BallMarkerRecord gMarker{};

OvlFrameHooks gHooks;

u16 AdvanceFlight(i32 elapsed, WorldPos* ball, WorldPos* second) {
  return gHooks.advanceFlight ? gHooks.advanceFlight(elapsed, ball, second)
                              : BflAdvanceToTime(elapsed, ball, second);
}
void DrawBall() {
  if (gHooks.drawBall) {
    gHooks.drawBall(&gBall, &gBallSecond, 0, &gMarker, kAllPlayers);
  } else {
    GamDrawPlayerBall(&gBall, &gBallSecond, 0, &gMarker, kAllPlayers);
  }
}
void PaceFrame(u16 first) {
  if (gHooks.paceFrame) gHooks.paceFrame(first);
  else GamPaceFrame(first);
}
void ClearMarkers() {
  if (gHooks.clearMarkers) gHooks.clearMarkers(&gMarker);
  else GamDrawMarkerPair(&gMarker);
}

i32 Width(const OverlayLayer& l) { return l.x1 - l.x0; }
i32 Height(const OverlayLayer& l) { return l.y1 - l.y0; }

// Size in bytes of the part of the mask that may be touched: 0 for an empty or inverted rectangle,
// otherwise width times height, cut to the block's real size.
u32 MaskBytes(const OvlMaskRect& m) {
  if (m.x1 <= m.x0 || m.y1 <= m.y0) return 0;
  const u32 bytes = static_cast<u32>(m.x1 - m.x0) * static_cast<u32>(m.y1 - m.y0);
  // Never past the block, whatever rectangle a caller pairs it with.
  return std::min(bytes, MemGetSizeofMemoryBlock(m.handle));
}

// Makes a block hold at least the given bytes and never shrinks it. A handle of 0 gets a first
// allocation, which is how a layer set up with no pixels obtains its buffers. A reallocated block
// is given its owner's id again.
ErrorCode Grow(MemHandle* handle, u32 bytes, MemoryId owner) {
  if (*handle == 0) return MemAllocateMemory(bytes, handle, static_cast<void**>(nullptr), owner, 0);
  if (MemGetSizeofMemoryBlock(*handle) >= bytes) return kErrNone;
  const ErrorCode error = MemReAllocateMemory(handle, bytes);
  if (error == kErrNone) MemSetMemoryID(*handle, owner);
  return error;
}

// Adds the scene in front of depth k to a mask held in the inverted sense (0 = hidden).
void AddScene(const OvlMaskRect& m, i32 k) {
  // The depth mask takes the last pixel inside the rectangle, so 1 comes off the exclusive edges:
  // x0 10 and x1 20 become 10 to 19. The FB bar's area below keeps the exclusive edges.
  std::array<i16, 4> rect = {m.x0, m.y0, static_cast<i16>(m.x1 - 1), static_cast<i16>(m.y1 - 1)};
  CamGetDepthMask(m.handle, rect.data(), k, 0, kDepthMaskMode);
  // Larger depth is nearer, so the flag hides the layer only when strictly nearer than k. Both
  // windows are cleared as whole rectangles, and one whose bounds cannot be had is skipped.
  if (FlgIsWindowVisible() != 0 && FlgGetDepth() > k) {
    for (const WindowID wid : {kPoleWindow, kClothWindow}) {
      WinRect r;
      if (WinGetWindowBoundsFromWindowID(wid, &r) == kErrNone) {
        OvlClearMaskRect(m, r.left, r.top, r.right, r.bottom);
      }
    }
  }
  if (GamScreens().fbBarVisible() != 0) {
    const i16 area[4] = {m.x0, m.y0, m.x1, m.y1};
    GamScreens().maskFbBarArea(m.handle, area);
  }
  u16 panel[4] = {0, 0, 0, 0};
  // Only the return value matters here: the area cleared is the fixed strip of rows 368 to 479
  // across the 640 columns.
  if (GamScreens().lessonPanelRect(panel) != 0) OvlClearMaskRect(m, 0, 368, 640, 480);
  if (WinIsWindowIDVisible(kCoveringPanel) != 0) {
    WinRect r;
    WinGetWindowBoundsFromWindowID(kCoveringPanel, &r);
    OvlClearMaskRect(m, r.left, r.top, r.right, r.bottom);
  }
}

// The flight's elapsed time of the frame being drawn.
i32 gElapsed = 0;

// One layer onto the back buffer: the screen under it copied into its pixels, its picture drawn
// there by its owner, the pixels hidden by what stands in front keyed out, the rest put back.
void DrawLayer(OverlayLayer* layer) {
  if (layer->draw == nullptr || layer->pixels == 0) return;
  const i16 w = static_cast<i16>(Width(*layer));
  const i16 h = static_cast<i16>(Height(*layer));
  u16* pixels = MemPointer<u16>(layer->pixels);
  // The screen is copied in before the callback draws, so pixels the callback leaves alone go back
  // unchanged.
  ScrSaveRect(pixels, layer->x0, layer->y0, w, h);
  if (layer->draw(layer) == 0) return;
  OvlBuildLayerMask(layer, layer->depthKey);
  const u8* mask = MemPointer<u8>(layer->mask);
  // The address is fetched again because the owner's callback and the mask building have run since
  // the first fetch.
  pixels = MemPointer<u16>(layer->pixels);
  const u16 key = ScrGetKeyColour();
  const u32 count = static_cast<u32>(w) * static_cast<u32>(h);
  // Hidden pixels become the key colour, which the masked blit leaves out, so whatever stands in
  // front stays on the screen.
  for (u32 p = 0; p < count; ++p) {
    if (mask[p] != 0) pixels[p] = key;
  }
  ScrBlitMasked(pixels, layer->x0, layer->y0, w, h);
}

// Ascending depth keys put the farthest layer first. Layers of equal depth may come out in either
// order.
void SortQueueFarToNear() {
  std::sort(gQueue.begin(), gQueue.begin() + gQueued,
            [](const OverlayLayer* a, const OverlayLayer* b) { return a->depthKey < b->depthKey; });
}

void Composite() {
  gBallDrawn = 0;
  gMarker[0] = AdvanceFlight(gElapsed, &gBall, &gBallSecond);
  bool ballHasDepth = false;
  i32 ballDepth = 0;
  CamScreenPoint at;
  // A point clipped for another reason than lying behind the camera still has a usable depth. It
  // must be read straight after the projection, since it is the depth of the last point projected.
  if (CamProjectPoint(&gBall, &at, 0) != kClipBehind) {
    ballHasDepth = true;
    ballDepth = CamGetLastDepth();
  }
  SortQueueFarToNear();
  for (u16 i = 0; i < gQueued; ++i) {
    OverlayLayer* layer = gQueue[i];
    // The ball goes in just before the first layer nearer than itself. With layers at -300 and
    // -100 and the ball at -200, the order is -300, ball, -100. At equal depth the ball comes
    // after the layer, and so on top.
    if (gBallDrawn == 0 && ballHasDepth && ballDepth < layer->depthKey) {
      gMarker[0] = AdvanceFlight(gElapsed, &gBall, &gBallSecond);
      DrawBall();
      gBallDrawn = 1;
    }
    DrawLayer(layer);
  }
  // Reached when no layer is nearer than the ball, when the queue is empty, or when the ball has
  // no depth.
  if (gBallDrawn == 0) {
    DrawBall();
    gBallDrawn = 1;
  }
}

}  // namespace

void OvlStartLayers() {
  DivAllocLoadSlots();
  gPhase = kOvlPhaseRunning;
}

void OvlStopLayers() {
  DivFreeLoadSlots();
  // Layers carry the generation they were set up in: one stamped 3 is refused once the counter
  // reads 4, even if its owner still holds its buffers.
  ++gGeneration;
  gPhase = kOvlPhaseStopped;
}

i16 OvlInitLayer(OverlayLayer* layer, u32 pixelCount, u16 withCache) {
  if (layer->pixels != 0 || layer->mask != 0 || layer->save != 0) return 0;
  layer->hasCache = 0;
  layer->generation = gGeneration;
  if (pixelCount == 0) {
    layer->capacity = 0;
    return 1;
  }
  // Capacity counts pixels, not bytes. For 100 pixels the blocks take 200, 100 and 200 bytes, and
  // a cache adds 100.
  layer->capacity = pixelCount;
  // Cleared before the allocations because a failure hands all four handles to OvlFreeLayer.
  layer->cache = 0;
  const bool ok =
      MemAllocateMemory(pixelCount * 2, &layer->pixels, static_cast<void**>(nullptr), MID_MAT15, 0) == kErrNone &&
      MemAllocateMemory(pixelCount, &layer->mask, static_cast<void**>(nullptr), MID_MAT16, 0) == kErrNone &&
      MemAllocateMemory(pixelCount * 2, &layer->save, static_cast<void**>(nullptr), MID_MAT17, 0) == kErrNone;
  if (!ok) {
    OvlFreeLayer(layer);
    return 0;
  }
  if (withCache != 0) {
    layer->hasCache = 1;
    layer->cacheValid = 0;
    if (MemAllocateMemory(pixelCount, &layer->cache, static_cast<void**>(nullptr), MID_MAT18, 0) != kErrNone) {
      OvlFreeLayer(layer);
      return 0;
    }
  }
  return 1;
}

void OvlFreeLayer(OverlayLayer* layer) {
  MemFreeMemory(&layer->pixels);
  MemFreeMemory(&layer->mask);
  MemFreeMemory(&layer->cache);
  MemFreeMemory(&layer->save);
  // Unequal to the current generation even when the unsigned subtraction wraps below 0, so
  // OvlQueueLayer refuses the layer.
  layer->generation = gGeneration - 5;
  layer->capacity = 0;
}

i16 OvlAllocMaskCache(OverlayLayer* layer) {
  if (layer->cache != 0) {
    layer->hasCache = 1;
    return 1;
  }
  // At least one byte, so that a layer still without capacity gets a block too; OvlQueueLayer
  // grows it with the others because hasCache is set.
  const u32 bytes = std::max<u32>(layer->capacity, 1);
  if (MemAllocateMemory(bytes, &layer->cache, static_cast<void**>(nullptr), MID_MAT18, 0) != kErrNone) {
    return 0;
  }
  layer->hasCache = 1;
  layer->cacheValid = 0;
  return 1;
}

i16 OvlQueueLayer(OverlayLayer* layer) {
  if (layer->generation != gGeneration) return 0;
  // An empty or inverted rectangle has nothing to show and no buffer size.
  if (layer->x1 <= layer->x0 || layer->y1 <= layer->y0) return 0;
  const u32 area = static_cast<u32>(Width(*layer)) * static_cast<u32>(Height(*layer));
  // A 30 by 20 rectangle on a capacity of 400 needs 600 pixels: 600 bytes for the mask and 1200
  // each for the pixels and the saved screen. Smaller rectangles later reuse the larger blocks.
  if (area > layer->capacity) {
    const bool ok = Grow(&layer->mask, area, MID_MAT16) == kErrNone &&
                    Grow(&layer->pixels, area * 2, MID_MAT15) == kErrNone &&
                    Grow(&layer->save, area * 2, MID_MAT17) == kErrNone &&
                    (layer->hasCache == 0 || Grow(&layer->cache, area, MID_MAT18) == kErrNone);
    if (!ok) {
      MemFreeMemory(&layer->mask);
      MemFreeMemory(&layer->cache);
      MemFreeMemory(&layer->pixels);
      MemFreeMemory(&layer->save);
      return 0;
    }
    layer->capacity = area;
  }
  if (layer->draw == nullptr) return 0;
  if (gQueued >= kOvlMaxQueued) return 0;
  gQueue[gQueued++] = layer;
  return 1;
}

void OvlDrawFrame(u16 first, i32 elapsed) {
  gQueued = 0;
  gPhase = kOvlPhaseLoading;
  // The effects call OvlQueueLayer from in here, so the queue has to be empty beforehand.
  if (gHooks.startLoads) gHooks.startLoads();
  else DivStartLoads();

  gPhase = kOvlPhaseSaving;
  // Every save is taken before anything is drawn. Where layers overlap, each save therefore holds
  // the clean screen and not another layer's picture.
  for (u16 i = 0; i < gQueued; ++i) {
    OverlayLayer* layer = gQueue[i];
    if (layer->save == 0) continue;
    ScrSaveRect(MemPointer<u16>(layer->save), layer->x0, layer->y0, static_cast<i16>(Width(*layer)),
                static_cast<i16>(Height(*layer)));
  }

  gPhase = kOvlPhaseCompositing;
  gElapsed = elapsed;
  Composite();

  PaceFrame(first);

  gPhase = kOvlPhaseRestoring;
  // The ball's marks go first, so that the clean saves have the last word wherever the two
  // overlap.
  if (gBallDrawn != 0) ClearMarkers();
  for (u16 i = 0; i < gQueued; ++i) {
    OverlayLayer* layer = gQueue[i];
    if (layer->save == 0) continue;
    ScrBlitMasked(MemPointer<u16>(layer->save), layer->x0, layer->y0,
                  static_cast<i16>(Width(*layer)), static_cast<i16>(Height(*layer)));
  }
  gPhase = kOvlPhaseRunning;
}

void OvlDrawLayersKept() {
  gQueued = 0;
  if (gHooks.startLoads) gHooks.startLoads();
  else DivStartLoads();
  SortQueueFarToNear();
  for (u16 i = 0; i < gQueued; ++i) DrawLayer(gQueue[i]);
  // Drops the borrowed pointers; after OvlDrawFrame, by contrast, the count of the last frame
  // remains readable.
  gQueued = 0;
}

u32 OvlGetPhase() { return gPhase; }
u32 OvlGetGeneration() { return gGeneration; }
u16 OvlGetQueuedCount() { return gQueued; }
u16 OvlWasBallDrawn() { return gBallDrawn; }

void OvlFillMask(const OvlMaskRect& mask, u8 value) {
  if (mask.handle == 0) return;
  const u32 n = MaskBytes(mask);
  if (n != 0) std::memset(MemPointer<u8>(mask.handle), value, n);
}

void OvlInvertMask(const OvlMaskRect& mask) {
  if (mask.handle == 0) return;
  const u32 n = MaskBytes(mask);
  u8* p = MemPointer<u8>(mask.handle);
  u32 i = 0;
  // Four bytes at a time, copied through a word so that alignment does not matter; the loop after
  // it takes the last 0 to 3 bytes. For 10 bytes that is two words and two single bytes.
  for (; i + 4 <= n; i += 4) {
    u32 word;
    std::memcpy(&word, p + i, 4);
    word = ~word;
    std::memcpy(p + i, &word, 4);
  }
  for (; i < n; ++i) p[i] = static_cast<u8>(~p[i]);
}

void OvlClearMaskRect(const OvlMaskRect& mask, i16 x0, i16 y0, i16 x1, i16 y1) {
  if (mask.handle == 0) return;
  const i32 left = std::max<i32>(mask.x0, x0);
  const i32 right = std::min<i32>(mask.x1, x1);
  const i32 top = std::max<i32>(mask.y0, y0);
  const i32 bottom = std::min<i32>(mask.y1, y1);
  if (left >= right || top >= bottom) return;
  const i32 w = mask.x1 - mask.x0;
  const u32 size = MemGetSizeofMemoryBlock(mask.handle);
  u8* p = MemPointer<u8>(mask.handle);
  for (i32 y = top; y < bottom; ++y) {
    // For a mask over x 100 to 140 and y 50 to 60, clearing x 130 to 200 from y 55 starts at 5 *
    // 40 + 30 = 230 and ends before 240.
    const u32 start = static_cast<u32>((y - mask.y0) * w + (left - mask.x0));
    const u32 end = start + static_cast<u32>(right - left);
    // Later rows lie further on in the block, so the first one that would pass its end finishes
    // the job.
    if (end > size) break;
    std::memset(p + start, 0, end - start);
  }
}

// Only adds hidden pixels and never uncovers one. Bytes are paired by index, so both rectangles
// need the same width and origin for the pixels to match.
void OvlMergeMaskCache(const OvlMaskRect& mask, const OvlMaskRect& cache) {
  if (mask.handle == 0 || cache.handle == 0) return;
  const u32 n = std::min(MaskBytes(mask), MaskBytes(cache));
  u8* m = MemPointer<u8>(mask.handle);
  const u8* c = MemPointer<u8>(cache.handle);
  for (u32 i = 0; i < n; ++i) {
    if (c[i] != 0) m[i] = 255;
  }
}

void OvlCopyMask(const OvlMaskRect& destination, const OvlMaskRect& source) {
  if (destination.handle == 0 || source.handle == 0) return;
  const u32 n = std::min(MaskBytes(destination), MaskBytes(source));
  if (n != 0) std::memcpy(MemPointer<u8>(destination.handle), MemPointer<u8>(source.handle), n);
}

void OvlBuildLayerMask(OverlayLayer* layer, i32 k) {
  const OvlMaskRect mask{layer->mask, layer->x0, layer->y0, layer->x1, layer->y1};
  OvlFillMask(mask, 0);
  // At equal depth the golfer counts as in front of the layer.
  if (AnimGetGolferDepth() >= k) {
    AnimBlitGolferFrame(layer->mask, layer->x0, layer->y0, static_cast<i16>(Width(*layer)),
                        static_cast<i16>(Height(*layer)), 0);
  }
  if (WinIsWindowIDVisible(kGolferFreeWindow) != 0) {
    WinRect r;
    WinGetWindowBoundsFromWindowID(kGolferFreeWindow, &r);
    OvlClearMaskRect(mask, r.left, r.top, r.right, r.bottom);
  }
  if (layer->hasCache == 0 || layer->cache == 0) {
    // AddScene marks hidden pixels with 0, so the golfer's mask is inverted to suit it and
    // inverted back afterwards. A golfer byte of 255 becomes 0, stays 0, and ends as 255 again.
    OvlInvertMask(mask);
    AddScene(mask, k);
    OvlInvertMask(mask);
    return;
  }
  const OvlMaskRect cache{layer->cache, layer->x0, layer->y0, layer->x1, layer->y1};
  // The cache is built once from the scene, flag and panels as they stand, for this rectangle and
  // k, and reused until cacheValid is 0. An owner that moves the layer or changes its depth must
  // clear the flag; the golfer is masked afresh each time.
  if (layer->cacheValid == 0) {
    OvlFillMask(cache, 255);
    AddScene(cache, k);
    OvlInvertMask(cache);
    layer->cacheValid = 1;
  }
  OvlMergeMaskCache(mask, cache);
}

void OvlSetFrameHooksForTests(const OvlFrameHooks* hooks) { gHooks = hooks ? *hooks : OvlFrameHooks{}; }

// Joins the tests' one reset of every module (platform/statereset.h): the queue empty, phase 0,
// a fresh generation counter.
const StateReset kOverlayReset(kStateLayerPlay, [] {
  gQueue.fill(nullptr);
  gQueued = 0;
  gGeneration = 0;
  gPhase = kOvlPhaseStopped;
  gBallDrawn = 0;
});
