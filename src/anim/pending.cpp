// Placeholders of the golfer animation and video services; see pending.h for what a neutral
// answer means here.
#include "anim/pending.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/memory.h"
#include "course/camera.h"
#include "play/player.h"


// Placeholder: the stand-in golfer, answering for the golfer animation while none is loaded.
namespace {

bool gStandIn = false;

// The stand-in's frame on the screen: left, top, width, height and his depth; false when he
// cannot be drawn (no ball in view, or a golfer box the view refuses).
bool StandInFrame(i16* x, i16* y, i16* w, i16* h, i32* depth) {
  if (!gStandIn) return false;
  PlrGolferBox box;
  if (PlrGetGolferScreenBox(&box, 2) != kErrNone || box.scale <= 0) return false;
  *depth = box.depth;
  // A frame at 100 per cent stands 100 pixels tall.
  const i32 height = box.scale;
  *h = static_cast<i16>(height);
  *w = static_cast<i16>(std::max(3, height * 3 / 10));
  // He stands beside the ball, facing it, on the side his back swing goes.
  const i32 feet = PlrIsRightHanded() != 0 ? box.x - height * 35 / 100 : box.x + height * 35 / 100;
  *x = static_cast<i16>(feet - *w / 2);
  *y = static_cast<i16>(box.y - height);
  return true;
}

// The figure's outline in its frame (u, v from 0 to 1): head, body, arms and legs.
bool StandInCovers(f64 u, f64 v) {
  const f64 hu = (u - 0.5) / 0.3, hv = (v - 0.09) / 0.08;
  if (hu * hu + hv * hv <= 1.0) return true;
  if (v >= 0.17 && v < 0.58 && std::fabs(u - 0.5) < 0.32) return true;
  if (v >= 0.2 && v < 0.52 && std::fabs(u - 0.5) < 0.5) return true;
  if (v >= 0.58 && v <= 1.0 && (std::fabs(u - 0.3) < 0.13 || std::fabs(u - 0.7) < 0.13)) return true;
  return false;
}

}  // namespace

void AnimSetPlaceholderGolfer(u16 on) { gStandIn = on != 0; }

ErrorCode AnimStandInBlit(MemHandle dest, i16 x, i16 y, i16 width, i16 height, u16 /*flags*/) {
  i16 fx = 0, fy = 0, fw = 0, fh = 0;
  i32 depth = 0;
  if (!StandInFrame(&fx, &fy, &fw, &fh, &depth)) return kErrBadSpriteFrame;
  if (width <= 0 || height <= 0) return kErrNone;
  u8* mask = nullptr;
  if (MemGetPointerFromID(dest, &mask) != kErrNone || mask == nullptr) return kErrInvalidMemoryHandle;
  const u32 size = MemGetSizeofMemoryBlock(dest);
  const i32 x0 = std::max<i32>(x, fx), x1 = std::min<i32>(x + width, fx + fw);
  const i32 y0 = std::max<i32>(y, fy), y1 = std::min<i32>(y + height, fy + fh);
  for (i32 py = y0; py < y1; ++py) {
    for (i32 px = x0; px < x1; ++px) {
      const u32 at = static_cast<u32>((py - y) * width + (px - x));
      if (at < size && StandInCovers((px - fx + 0.5) / fw, (py - fy + 0.5) / fh)) mask[at] = 255;
    }
  }
  return kErrNone;
}

i32 AnimStandInDepth() {
  i16 x = 0, y = 0, w = 0, h = 0;
  i32 depth = 0;
  return StandInFrame(&x, &y, &w, &h, &depth) ? depth : std::numeric_limits<i32>::min();
}

void AnimStandInSize(u16* width, u16* height) {
  i16 x = 0, y = 0, w = 0, h = 0;
  i32 depth = 0;
  const bool on = StandInFrame(&x, &y, &w, &h, &depth);
  *width = on ? static_cast<u16>(w) : 0;
  *height = on ? static_cast<u16>(h) : 0;
}

void AnimStandInPos(i16* x, u16* y) {
  i16 fx = 0, fy = 0, w = 0, h = 0;
  i32 depth = 0;
  const bool on = StandInFrame(&fx, &fy, &w, &h, &depth);
  *x = on ? fx : 0;
  *y = on ? static_cast<u16>(std::max<i16>(fy, 0)) : 0;
}

// Placeholder: the alternative-view sprites.
u16 AnimGetAltViewMode() { return 0; }
u16 AnimAltViewAngle(u16 /*cameraSlot*/) { return 0; }

// Placeholder: video and the fly-by.
