#include "scene/greengrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "course/borders.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/options.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/depthmask.h"
#include "course/landscape.h"
#include "scene/photocache.h"
#include "scene/viewsolids.h"
#include "display/draw.h"
#include "window/wingeom.h"
#include "platform/statereset.h"
#include "scene/camerascene.h"
#include "scene/sceneservices.h"

namespace {

constexpr SystemOption kOptGreenGrid = 2;
constexpr i32 kMetre = 0x10000;

struct Rgb {
  f64 red, green, blue;
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct GreenGridState {
  i32 fadeStart = -(30 * kMetre);
  i32 fadeEnd = 0;
  Rgb near{255, 255, 255};
  Rgb far{110, 140, 110};
  // The visibility mask over the green's screen box, while the grid is drawn.
  std::vector<u8> mask;
  GgrBox box{0, 0, -1, -1};
  bool hasMask = false;
  MemHandle pointMask = 0;  // the per-point test's one-byte mask
};
GreenGridState gGreenGrid;

u16 RedBlueMask() { return ScrGetPixelFormat() == ScrPixelFormat::k555 ? 0x7C1F : 0xF81F; }

u16 Blend(u16 old, u16 colour) {
  const u32 m = RedBlueMask();
  const u32 g = ~m & 0xFFFF;
  const u32 rb = ((old & m) * 5 + (colour & m) * 3) & (m << 3);
  const u32 gr = ((old & g) * 5 + (colour & g) * 3) & (g << 3);
  return static_cast<u16>((rb + gr) >> 3);
}

// Blends one segment into the picture, one pixel a step along the longer axis.
void BlendLine(u16* pixels, i16 x0, i16 y0, i16 x1, i16 y1, u16 colour) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i <= steps; ++i) {
    const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
    const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
    if (x < 0 || x > 639 || y < 0 || y > 479) continue;
    if (!GgrIsVisible(static_cast<i16>(x), static_cast<i16>(y))) continue;
    u16& p = pixels[y * 640 + x];
    p = Blend(p, colour);
  }
}

// A point of the camera-aligned frame (a across, b along; 16.16) back in the world.
struct Frame {
  i32 originX, originZ;
  f64 sine, cosine;  // of the camera's heading
  void ToFrame(i32 x, i32 z, i32* a, i32* b) const {
    const f64 dx = static_cast<f64>(x) - originX;
    const f64 dz = static_cast<f64>(z) - originZ;
    *a = static_cast<i32>(dx * cosine + dz * sine);
    *b = static_cast<i32>(-dx * sine + dz * cosine);
  }
  WorldPos ToWorld(f64 a, f64 b) const {
    WorldPos w;
    w.x = static_cast<i32>(originX + a * cosine - b * sine);
    w.z = static_cast<i32>(originZ + a * sine + b * cosine);
    w.y = SplGetGroundHeight(&w);
    return w;
  }
};

// Walks one grid line from `from` to `to` (16.16 along it) at `fixed` across, joining the
// projected points; a point off the view breaks the line.
void DrawGridLine(u16* pixels, const Frame& frame, bool alongA, i32 fixed, i32 from, i32 to,
                  u16 slot) {
  constexpr f64 kStep = kMetre / 4.0;
  bool havePrevious = false;
  CamScreenPoint previous;
  for (f64 t = from; t <= to + 1; t += kStep) {
    const f64 u = std::min<f64>(t, to);
    const WorldPos world = alongA ? frame.ToWorld(u, fixed) : frame.ToWorld(fixed, u);
    CamScreenPoint screen;
    const ClipCode clip = CamProjectPoint(&world, &screen, static_cast<i16>(slot));
    if (clip < 0) {
      havePrevious = false;
      continue;
    }
    const i32 depth = CamGetLastDepth();
    // A point behind a solid of the view (or other scenery nearer than it) breaks the line.
    if (GgrIsPointHidden(screen.x, screen.y, depth, slot)) {
      havePrevious = false;
      if (u >= to) break;
      continue;
    }
    const u16 colour = GgrColourAtDepth(depth);
    if (havePrevious) BlendLine(pixels, previous.x, previous.y, screen.x, screen.y, colour);
    previous = screen;
    havePrevious = true;
    if (u >= to) break;
  }
}

void DrawLines(u16* pixels, const Frame& frame, const GgrCrossings& lines, bool alongA,
               i32 lower, u16 slot) {
  for (int k = 1; k < kGgrLines; ++k) {
    const int n = std::min<int>(lines.count[static_cast<size_t>(k)], kGgrMaxCrossings);
    if (n < 2) continue;
    std::array<i32, kGgrMaxCrossings> at = lines.at[static_cast<size_t>(k)];
    // n is at most kGgrMaxCrossings (above); GCC 12 at -O3 still follows std::sort's heap path
    // for a range it cannot bound and reports an index past the array, which cannot happen.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    std::sort(at.begin(), at.begin() + n);
#pragma GCC diagnostic pop
    const i32 fixed = lower + k * kMetre;
    for (int i = 0; i + 1 < n; i += 2) DrawGridLine(pixels, frame, alongA, fixed, at[i], at[i + 1], slot);
  }
}

}  // namespace

void GgrSetFadeRange(i32 start, i32 end) {
  gGreenGrid.fadeStart = start;
  gGreenGrid.fadeEnd = end;
}

u16 GgrColourAtDepth(i32 depth) {
  const f64 span = static_cast<f64>(gGreenGrid.fadeEnd) - gGreenGrid.fadeStart;
  f64 t = span != 0 ? (static_cast<f64>(depth) - gGreenGrid.fadeStart) / span : 0;
  t = std::clamp(t, 0.0, 1.0);
  const f64 f = 1 - t;
  auto channel = [&](f64 a, f64 b, f64 scale) {
    return static_cast<u32>(std::trunc((a + (b - a) * f) * scale));
  };
  const u32 red = channel(gGreenGrid.near.red, gGreenGrid.far.red, 0.125);
  const u32 blue = channel(gGreenGrid.near.blue, gGreenGrid.far.blue, 0.125);
  if (ScrGetPixelFormat() == ScrPixelFormat::k555) {
    return static_cast<u16>(red << 10 | channel(gGreenGrid.near.green, gGreenGrid.far.green, 0.125) << 5 | blue);
  }
  return static_cast<u16>(red << 11 | channel(gGreenGrid.near.green, gGreenGrid.far.green, 0.25) << 5 | blue);
}

bool GgrIsPointHidden(i16 x, i16 y, i32 depth, u16 slot) {
  if (x < 0 || y < 0 || x > 639 || y > 479) return false;
  // The point lies on the ground: the photograph's own ground at it is no nearer than this.
  const f64 tested = std::min<f64>(-kMetre / 4.0, static_cast<f64>(depth) + kGgrPointClearance);
  // One byte, kept while a grid is drawn (the walk tests thousands of points).
  u8* byte = nullptr;
  if (gGreenGrid.pointMask == 0 && MemAllocateMemory(1, &gGreenGrid.pointMask, &byte, MID_MMEM, 0) != kErrNone) return false;
  if (MemGetPointerFromID(gGreenGrid.pointMask, &byte) != kErrNone || byte == nullptr) return false;
  *byte = 255;
  i16 rectangle[4] = {x, y, x, y};
  ColBuildDepthMask(gGreenGrid.pointMask, rectangle, tested, slot, 2);
  MemGetPointerFromID(gGreenGrid.pointMask, &byte);
  return *byte == 0;
}

bool GgrIsVisible(i16 x, i16 y) {
  if (!gGreenGrid.hasMask) return true;
  if (x < gGreenGrid.box.left || x > gGreenGrid.box.right || y < gGreenGrid.box.top || y > gGreenGrid.box.bottom) return true;
  const size_t width = static_cast<size_t>(gGreenGrid.box.right - gGreenGrid.box.left + 1);
  return gGreenGrid.mask[static_cast<size_t>(y - gGreenGrid.box.top) * width + static_cast<size_t>(x - gGreenGrid.box.left)] != 0;
}

void GgrToggle() {
  SceneGetServices().markShadowRedraw();
  OptToggleOption(kOptGreenGrid);
  OptSaveOptions();
  PhoReloadCurrent();
  SceneGetServices().resetPlayButtons();
  WinRepaintAll();
}

void GgrWidenBox(GgrBox* box) {
  if (box->left < kGgrEdgeReach) box->left = 0;
  if (box->top < kGgrEdgeReach) box->top = 0;
  if (box->right > 639 - kGgrEdgeReach) box->right = 639;
  if (box->bottom > 479 - kGgrEdgeReach) box->bottom = 479;
}

void GgrScanPolygon(const i32* points, u16 count, i32 lowerA, GgrCrossings* lines) {
  *lines = GgrCrossings{};
  for (u16 i = 0; i < count; ++i) {
    const i32 a0 = points[2 * i], b0 = points[2 * i + 1];
    const u16 j = static_cast<u16>((i + 1) % count);
    const i32 a1 = points[2 * j], b1 = points[2 * j + 1];
    if (a0 == a1) continue;
    // Whole metres k with line a = lowerA + k met by the edge, the lower end counted, the
    // upper not.
    const f64 lo = std::min(a0, a1), hi = std::max(a0, a1);
    const i64 first = static_cast<i64>(std::ceil((lo - lowerA) / kMetre));
    const i64 last = static_cast<i64>(std::ceil((hi - lowerA) / kMetre)) - 1;
    for (i64 k = std::max<i64>(first, 1); k <= std::min<i64>(last, kGgrLines - 1); ++k) {
      const f64 a = static_cast<f64>(lowerA) + static_cast<f64>(k) * kMetre;
      const f64 b = b0 + (b1 - b0) * (a - a0) / (static_cast<f64>(a1) - a0);
      u16& n = lines->count[static_cast<size_t>(k)];
      if (n < kGgrMaxCrossings) lines->at[static_cast<size_t>(k)][n++] = static_cast<i32>(b);
    }
  }
}

ErrorCode GgrDrawGrid(MemHandle picture, u16 slot) {
  const u32 course = CrsGetCurrentCourse();
  if (course == 2) {
    gGreenGrid.near = {220, 224, 220};
    gGreenGrid.far = {90, 127, 90};
  } else {
    gGreenGrid.near = {255, 255, 255};
    gGreenGrid.far = {110, 140, 110};
  }
  const MemHandle border = BorderGetGreenBorderHandle();
  const u16 count = BorderGetGreenBorderCount();
  if (border == 0 || count < 3) {
    ErrFatalMessage("Green border not found");
    return kErrNone;
  }
  const u8* block = nullptr;
  MemGetPointerFromID(border, &block);
  const u32 offset = ReadLeU32(block + 28);
  if (MemGetSizeofMemoryBlock(border) < offset + 8u * count) {
    ErrFatalMessage("Green border not found");
    return kErrNone;
  }
  u16* pixels = nullptr;
  MemGetPointerFromID(picture, &pixels);

  const CameraSlot* camera = CamGetSlot(static_cast<i16>(slot));
  WorldPos eye;
  CamGetEye(&eye, static_cast<i16>(slot));
  const f64 maskDepth = -(BorderGetDistanceToEdge(&eye) - 3.0) * kMetre;
  Frame frame{eye.x, eye.z, camera->yawSin / 16384.0, camera->yawCos / 16384.0};

  // The border projected (the screen box) and in the camera-aligned frame.
  GgrBox box{1024, 1024, -1024, -1024};
  std::vector<i32> along(2u * count), across(2u * count);
  i32 minA = INT32_MAX, maxA = INT32_MIN, minB = INT32_MAX, maxB = INT32_MIN;
  for (u16 i = 0; i < count; ++i) {
    WorldPos p{ReadLeI32(block + offset + 8u * i), 0, ReadLeI32(block + offset + 8u * i + 4)};
    p.y = SplGetGroundHeight(&p);
    CamScreenPoint s;
    if (CamProjectPoint(&p, &s, static_cast<i16>(slot)) >= 0) {
      box.left = std::min(box.left, s.x);
      box.top = std::min(box.top, s.y);
      box.right = std::max(box.right, s.x);
      box.bottom = std::max(box.bottom, s.y);
    }
    i32 a = 0, b = 0;
    frame.ToFrame(p.x, p.z, &a, &b);
    along[2u * i] = a;
    along[2u * i + 1] = b;
    across[2u * i] = b;
    across[2u * i + 1] = a;
    minA = std::min(minA, a);
    maxA = std::max(maxA, a);
    minB = std::min(minB, b);
    maxB = std::max(maxB, b);
  }
  // The fade: over 30 m from the nearest part of the green (at least 5 m in front).
  const i32 nearest = std::max(5 * kMetre, -maxB);
  GgrSetFadeRange(-(nearest + 30 * kMetre), -nearest);

  // Lines of constant a (across the view) carry crossings in b, and the other way round.
  const i32 lowerA = static_cast<i32>(std::floor(static_cast<f64>(minA) / kMetre)) * kMetre;
  const i32 lowerB = static_cast<i32>(std::floor(static_cast<f64>(minB) / kMetre)) * kMetre;
  GgrCrossings constantA, constantB;
  GgrScanPolygon(along.data(), count, lowerA, &constantA);
  GgrScanPolygon(across.data(), count, lowerB, &constantB);

  gGreenGrid.hasMask = false;
  // The view's solids, for the box's mask and the test of each grid point.
  ColBuildViewSolids(static_cast<i16>(slot));
  if (box.left <= box.right && box.top <= box.bottom) {
    box.left = std::max<i16>(box.left, 0);
    box.top = std::max<i16>(box.top, 0);
    box.right = std::min<i16>(box.right, 639);
    box.bottom = std::min<i16>(box.bottom, 479);
    GgrWidenBox(&box);
    const u32 width = static_cast<u32>(box.right - box.left + 1);
    const u32 height = static_cast<u32>(box.bottom - box.top + 1);
    MemHandle mask = 0;
    u8* bytes = nullptr;
    if (box.right >= box.left && box.bottom >= box.top &&
        MemAllocateMemory(width * height, &mask, &bytes, MID_MMEM, 0) == kErrNone) {
      std::fill(bytes, bytes + width * height, u8{1});
      if (maskDepth < 0) {
        i16 rectangle[4] = {box.left, box.top, box.right, box.bottom};
        CamGetDepthMask(mask, rectangle, static_cast<i32>(maskDepth), slot, 3);
      }
      gGreenGrid.mask.assign(bytes, bytes + width * height);
      gGreenGrid.box = box;
      gGreenGrid.hasMask = true;
      MemFreeMemory(&mask);
    } else {
      // A mask that cannot be had leaves the grid undrawn.
      return kErrNone;
    }
  }
  DrawLines(pixels, frame, constantA, false, lowerA, slot);
  DrawLines(pixels, frame, constantB, true, lowerB, slot);
  gGreenGrid.hasMask = false;
  gGreenGrid.mask.clear();
  MemFreeMemory(&gGreenGrid.pointMask);
  return kErrNone;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kGreenGridReset(kStateLayerScene, [] { gGreenGrid = GreenGridState{}; });
