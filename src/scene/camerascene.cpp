/*
 * Fits the golfer to the ground by rebuilding stance points in space and comparing them with the
 * landscape height. CamChooseSwingForLie scores the 10-byte entries of the swing list in the world
 * round the ball, while CamPlaceAnimFrame takes one such entry and measures its slope on the
 * screen. Both decode through ReadEntry and rotate with sines scaled by 16384; the tilt factors in
 * the module's state affect the first alone. The plots and the depth mask call are thin layers
 * over the projection and the mask builder, and the static objects at the end register the state
 * reset and the display's callbacks.
 */
#include "scene/camerascene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "core/commentaryfacts.h"
#include "core/errors.h"
#include "core/maths.h"
#include "core/memory.h"
#include "core/services.h"
#include "course/camera.h"
#include "scene/depthmask.h"
#include "course/landscape.h"
#include "display/draw.h"
#include "display/screen.h"
#include "platform/statereset.h"
#include "scene/sceneservices.h"
#include "sim/playertable.h"
#include "sim/simservices.h"

namespace {

constexpr f64 kPiAsStored = 3.1415927;  // the program's own pi, as the camera's

// The module's state: one struct, which the tests' one reset makes fresh.
struct CameraSceneState {
  // Percentage applied, doubled, to tiltAcross when a swing is chosen: 10 degrees becomes 10 x 2 x
  // 72 / 100 = 14.4. hillThreshold does the same for tiltAlong, giving 13.
  i32 swapThreshold = 72;
  i32 hillThreshold = 65;
};
CameraSceneState gCameraScene;

i16 Round14(f64 value) {
  // value x 16384 + 0.5 truncated toward zero, as the camera set-up stores its sines.
  const f64 scaled = value * 16384.0 + 0.5;
  // Adding 0.5 before truncating is not symmetric: 1.0 gives 16384 but -1.0 gives -16383. The
  // clamp keeps the cast within i16.
  return static_cast<i16>(std::clamp(std::trunc(scaled), -32768.0, 32767.0));
}

// Sums are made in 64 bits and cut to the low 32, so a coordinate past the i32 range wraps instead
// of overflowing a signed add.
i32 Low32(i64 value) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(value))); }

i16 ToAngle14Sin(f64 radians) { return Round14(std::sin(radians)); }
i16 ToAngle14Cos(f64 radians) { return Round14(std::cos(radians)); }

// Angles are in whole degrees; halfWidth, offset and depth are sprite measures that callers
// multiply by the scale at the golfer's position.
struct SwingEntry {
  i16 heading;
  i8 tiltAcross;
  i8 tiltAlong;
  u8 halfWidth;
  i8 offset;
  u8 depth;
  u8 result;
};

// Assembled byte by byte, low byte first, so the entry needs no alignment: F6 FF reads as heading
// -10. Bytes 0 and 1 are not used.
SwingEntry ReadEntry(const u8* e) {
  return {static_cast<i16>(e[2] | (e[3] << 8)), static_cast<i8>(e[4]), static_cast<i8>(e[5]),
          e[6], static_cast<i8>(e[7]), e[8], e[9]};
}

f64 DegreesToRadians(f64 degrees) { return degrees * kPiAsStored / 180.0; }

}  // namespace

// ---- golfer stance ----------------------------------------------------------------------------

u8 CamChooseSwingForLie(const WorldPos* ball, u8 club, i16 preferredHeading) {
  const bool rightHanded = PlrIsRightHanded() != 0;
  const f64 f = CamSpriteScaleAt(ball) * 655.36;
  MemHandle list = 0;
  const u16 count = SceneGetServices().validSwings(&list, club);
  if (count == 0 || list == 0) {
    MemFreeMemory(&list);
    return 0;
  }
  void* data = nullptr;
  const ErrorCode code = MemGetPointerFromID(list, &data);
  if (code != 0) ErrFatalError(code);
  // The loop below trusts count, so the block must hold ten bytes for each entry: 3 swings need
  // 30.
  if (MemGetSizeofMemoryBlock(list) < static_cast<u32>(count) * 10u) {
    ErrFatalMessage("CamChooseSwingForLie Error: swing list shorter than %u entries", count);
  }
  const u8* entries = static_cast<const u8*>(data);

  preferredHeading = std::clamp<i16>(preferredHeading, -20, 20);
  const WorldPos eye = CamGetSlot(0)->eye;
  const f64 toCamera =
      std::atan2(static_cast<f64>(eye.x) - ball->x, static_cast<f64>(ball->z) - eye.z);
  const i16 bSin = ToAngle14Sin(toCamera);
  const i16 bCos = ToAngle14Cos(toCamera);

  i32 best = 32767;
  size_t winner = 0;
  for (size_t i = 0; i < count; ++i) {
    const SwingEntry e = ReadEntry(entries + i * 10);
    f64 heading = DegreesToRadians(e.heading);
    f64 tilt1 = DegreesToRadians(e.tiltAcross) * 2 * gCameraScene.swapThreshold / 100.0;
    const f64 tilt2 = DegreesToRadians(e.tiltAlong) * 2 * gCameraScene.hillThreshold / 100.0;
    f64 side = e.halfWidth * f;
    // A left-hander's stance is the mirror image: heading, sideways tilt and side change sign,
    // while the tilt along the view stays.
    if (!rightHanded) {
      heading = -heading;
      tilt1 = -tilt1;
      side = -side;
    }
    const i32 forward = static_cast<i32>((e.depth - e.offset) * f);
    std::array<i32, 2> above{};
    for (int k = 0; k < 2; ++k) {
      i32 x = static_cast<i32>(k == 0 ? side : -side);
      i32 y = 0;
      i32 z = forward;
      // The order matters: turn within the stance, tilt across, tilt along, and only then turn
      // from the camera's line into world axes. Swapping steps moves the tested point.
      SysRotate2D14(ToAngle14Sin(heading), ToAngle14Cos(heading), &x, &z);
      SysRotate2D14(ToAngle14Sin(tilt1), ToAngle14Cos(tilt1), &x, &y);
      SysRotate2D14(ToAngle14Sin(tilt2), ToAngle14Cos(tilt2), &z, &y);
      SysRotate2D14(bSin, bCos, &x, &z);
      const WorldPos p{Low32(static_cast<i64>(ball->x) + x), Low32(static_cast<i64>(ball->y) + y),
                       Low32(static_cast<i64>(ball->z) + z)};
      // Height of the stance point over the ground in steps of 128 units, negative when the point
      // is below it.
      above[static_cast<size_t>(k)] = Low32(static_cast<i64>(p.y) - SplGetGroundHeight(&p)) >> 7;
    }
    const i32 a = std::abs(above[0]);
    const i32 b = std::abs(above[1]);
    const bool sameSide = (above[0] >= 0) == (above[1] >= 0);
    // Both points off the ground the same way cost less than a stance that cuts through it: 100
    // and 60 give 100 - 30 = 70, but 50 and -40 give 90.
    const i32 term = sameSide ? std::max(a, b) - std::min(a, b) / 2 : a + b;
    const i32 turn = e.heading - preferredHeading;
    // Turning away from the preferred heading costs its square over 9, so 30 degrees adds 100. On
    // a tie the earlier entry stays.
    const i32 mismatch = turn * turn / 9 + term;
    if (mismatch < best) {
      best = mismatch;
      winner = i;
    }
  }

  const SwingEntry w = ReadEntry(entries + winner * 10);
  i32 fact = 0;
  // Tilt along is tested first, so an entry steep both ways is reported by that one; tilts within
  // 10 degrees either way report 0.
  if (w.tiltAlong < -10) {
    fact = 1;
  } else if (w.tiltAlong > 10) {
    fact = 2;
  } else if (w.tiltAcross < -10) {
    fact = 4;
  } else if (w.tiltAcross > 10) {
    fact = 3;
  }
  SimCommentaryFact(kFactStanceTilt, fact);
  MemFreeMemory(&list);
  return w.result;
}

f64 CamPlaceAnimFrame(const WorldPos* golfer, i32* depth, const u8* entry, u16 flag) {
  const SwingEntry e = ReadEntry(entry);
  const f64 f = CamSpriteScaleAt(golfer) * 655.36;
  const f64 h = e.halfWidth * f;
  const f64 o = e.offset * f;
  const f64 d = e.depth * f;
  f64 tilt1 = DegreesToRadians(e.tiltAcross);
  const f64 tilt2 = DegreesToRadians(e.tiltAlong);
  f64 heading = DegreesToRadians(e.heading);

  // In this function the name means the golfer's position in camera space and hides the module's
  // state, so the tilts here are used unscaled.
  WorldPos gCameraScene;
  CamWorldToCamera(&gCameraScene, golfer, 0);
  CamScreenPoint gs;
  CamProjectPoint(golfer, &gs, 0);
  f32 yaw = 0;
  f32 elevation = 0;
  CamRayAnglesLocal(&yaw, &elevation, static_cast<i16>(gs.x - 320), static_cast<i16>(gs.y - 240),
                    CamGetSlot(0));

  f64 s = h;
  if (flag != 0) {
    s = -h;
  } else {
    tilt1 = -tilt1;
    heading = -heading;
  }
  const f64 shearYaw = flag != 0 ? yaw - 0.08 : yaw + 0.08;
  std::array<CamScreenPoint, 2> raised{};
  std::array<CamScreenPoint, 2> grounded{};
  for (int k = 0; k < 2; ++k) {
    i32 x = static_cast<i32>(s);
    i32 y = 0;
    i32 z = static_cast<i32>(k == 0 ? -o : d - o);
    SysRotate2D14(ToAngle14Sin(heading), ToAngle14Cos(heading), &x, &z);
    SysRotate2D14(ToAngle14Sin(tilt1), ToAngle14Cos(tilt1), &x, &y);
    SysRotate2D14(ToAngle14Sin(tilt2), ToAngle14Cos(tilt2), &z, &y);
    // Slides the point sideways and vertically in proportion to its depth, by the golfer's ray
    // angles plus small fixed offsets, before it returns to world space.
    x = Low32(static_cast<i64>(x - z * std::tan(shearYaw)));
    y = Low32(static_cast<i64>(y - z * std::tan(elevation + 0.2)));
    const WorldPos c{Low32(static_cast<i64>(x) + gCameraScene.x), Low32(static_cast<i64>(y) + gCameraScene.y),
                     Low32(static_cast<i64>(z) + gCameraScene.z)};
    WorldPos world;
    CamCameraToWorld(&world, &c, 0);
    CamProjectPoint(&world, &raised[static_cast<size_t>(k)], 0);
    // Same x and z, but dropped onto the ground: the gap between the two projections is what slope
    // measures.
    world.y = SplGetGroundHeight(&world);
    CamProjectPoint(&world, &grounded[static_cast<size_t>(k)], 0);
  }
  *depth = CamGetLastDepth();

  // A stance point straight above or below the golfer's own column has no slope: count it
  // flat rather than divide by zero.
  auto slope = [&](int k) {
    const i32 across = raised[static_cast<size_t>(k)].x - gs.x;
    if (across == 0) return 0.0;
    return static_cast<f64>(raised[static_cast<size_t>(k)].y - grounded[static_cast<size_t>(k)].y) /
           across;
  };
  const f64 sA = slope(0);
  const f64 sB = slope(1);
  // The smaller slope wins for a set flag, the larger for its mirror image. A 10-pixel gap at 20
  // pixels across is 0.5.
  if (flag != 0) return sA < sB ? sA : sB;
  return sA > sB ? sA : sB;
}

// ---- developer aids ---------------------------------------------------------------------------

void CamPlotWorldPoint(const WorldPos* world, u8 colour) {
  CamScreenPoint s;
  CamProjectPoint(world, &s, 0);
  if (s.x < 0 || s.x >= 640 || s.y < 0 || s.y >= 480) return;
  ScrSetPixel(s.x, static_cast<i16>(s.y - 1), colour);
  ScrSetPixel(static_cast<i16>(s.x - 1), s.y, colour);
  ScrSetPixel(s.x, s.y, colour);
  ScrSetPixel(static_cast<i16>(s.x + 1), s.y, colour);
  ScrSetPixel(s.x, static_cast<i16>(s.y + 1), colour);
}

void CamPlotWorldLine(const WorldPos* a, const WorldPos* b) {
  // Steps run from 0 to 0.95 of the way, so b itself is not plotted.
  for (int step = 0; step < 20; ++step) {
    const f64 t = step * 0.05;
    const WorldPos p{static_cast<i32>(a->x + t * (static_cast<f64>(b->x) - a->x)),
                     static_cast<i32>(a->y + t * (static_cast<f64>(b->y) - a->y)),
                     static_cast<i32>(a->z + t * (static_cast<f64>(b->z) - a->z))};
    CamPlotWorldPoint(&p, 15);
  }
}

// Passes back the builder's row bits, 0 when nothing was hidden or no mask could be worked out.
ErrorCode CamGetDepthMask(MemHandle mask, i16* rectangle, i32 depth, u16 slot, i32 mode) {
  CoreServiceSound();
  return ColBuildDepthMask(mask, rectangle, static_cast<f64>(depth), slot, mode);
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kCameraSceneReset(kStateLayerScene, [] { gCameraScene = CameraSceneState{}; });

// The camera's viewports are set once the screen is open, and the crosshair cursor sits on the
// pin's row (display/screen.h). It is filled here, beside the scene, so that the course's data
// links without the display.
const ScrServicesFiller kCamerasceneFillsScrServices([](ScrServices& s) {
  // CamPlaceAnimFrame's centre of 320, 240 and CamPlotWorldPoint's bounds rely on viewport 0 being
  // 640 x 480; change them together.
  s.screenOpened = [] {
    CamSetViewport(640, 480, 0, 0, 6);
    CamSetViewport(640, 480, 0, 0, 4);
    CamSetViewport(640, 480, 0, 0, 0);
    CamSetViewport(1280, 960, 0, 0, 1);
  };
  s.pinScreenRow = [] { return CamGetPinScreenY(0); };
});
