/*
 * Turns world points into screen pixels, and screen pixels back into world points, rays and
 * bearings. A slot number picks both a camera (eye, angles as sines and cosines, scale) and a
 * viewport (clip edges and centre). In camera space the view runs along negative z, with y up.
 * CamProjectPoint leaves its camera-space point in shared state, which the depth getters read, so
 * such a read has to come before the next projection. A viewport has to be set before
 * CamSetFromEyeTarget, because the scale is taken from its height.
 */
#include "course/camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "core/maths.h"
#include "core/memory.h"
#include "course/course.h"
#include "course/landscape.h"
#include "platform/statereset.h"

namespace {

constexpr f64 kPiAsStored = 3.1415927;  // the program's own pi for Angle16 conversions
constexpr i32 kOneMetre = 0x10000;
// Projected points lie at -65537 or farther, so this value cannot be mistaken for a real depth.
constexpr i32 kRefusedDepth = -250;      // recorded for a point that is not in front

// The module's state: one struct, which the tests' one reset makes fresh.
struct CameraState {
  std::array<CameraSlot, kCamSlotCount> cameras{};
  std::array<ViewportSlot, kCamViewportCount> viewports{};
  WorldPos last;  // camera-space point of the last projection
  u32 camScale = 33100;
};
CameraState gCamera;

// Slot numbers are trusted by the callers' contract; a wild one is folded into range rather
// than read past the tables.
CameraSlot& Camera(i16 slot) {
  return gCamera.cameras[static_cast<size_t>(slot) % gCamera.cameras.size()];
}
ViewportSlot& Viewport(i16 slot) {
  return gCamera.viewports[static_cast<size_t>(static_cast<u16>(slot)) % gCamera.viewports.size()];
}

i16 Round14(f64 value) {
  // value x 16384 + 0.5 truncated toward zero, as the camera set-up stores its sines.
  const f64 scaled = value * 16384.0 + 0.5;
  return static_cast<i16>(std::clamp(std::trunc(scaled), -32768.0, 32767.0));
}

i16 Saturate16(i64 value) {
  return static_cast<i16>(std::clamp<i64>(value, std::numeric_limits<i16>::min(),
                                          std::numeric_limits<i16>::max()));
}

// Keeps the low 32 bits, so a sum or product that is too large wraps instead of overflowing a
// signed type.
i32 Low32(i64 value) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(value))); }

i16 ToAngle14Sin(f64 radians) { return Round14(std::sin(radians)); }
i16 ToAngle14Cos(f64 radians) { return Round14(std::cos(radians)); }

// Camera-space point to screen in full precision; the caller has kept z below -1 m.
void ProjectWide(const WorldPos& p, const CameraSlot& cam, const ViewportSlot& view, i64* x,
                 i64* y) {
  *x = view.originX - static_cast<i64>(p.x) * cam.scaleX / p.z;
  *y = view.originY + static_cast<i64>(p.y) * cam.scaleY / p.z;
}

// The clip edges themselves count as on screen, and 0 means inside. It takes the wide coordinates,
// because saturated ones could hide how far out a point is.
ClipCode ClipOf(i64 x, i64 y, const ViewportSlot& view) {
  ClipCode code = 0;
  if (x < view.clipLeft) {
    code |= kClipLeft;
  } else if (x > view.clipRight) {
    code |= kClipRight;
  }
  if (y < view.clipTop) {
    code |= kClipAbove;
  } else if (y > view.clipBottom) {
    code |= kClipBelow;
  }
  return code;
}

// The screen ray through (dx, dy) in camera space, optionally turned by the camera's pitch.
void ScreenRay(i16 dx, i16 dy, const CameraSlot* cam, bool withPitch, f64* x, f64* y, f64* z) {
  // Both axes are divided by scaleX, and a scale of 0 counts as 1 to keep the division defined. dy
  // changes sign because screen rows run downwards while camera y points up.
  const f64 s = cam->scaleX != 0 ? static_cast<f64>(cam->scaleX) : 1.0;
  *x = dx / s;
  *y = -dy / s;
  *z = -1.0;
  if (withPitch) SysRotateDoubles(cam->pitchSin / 16384.0, cam->pitchCos / 16384.0, y, z);
}

f64 YawRadians(const CameraSlot* cam) {
  // The cast to a signed 16-bit value brings angles past half a turn out as negative: 0xC000
  // becomes -16384, about -pi / 2.
  return static_cast<i16>(CamGetRecordYaw(cam)) * kPiAsStored / 32768.0;
}


}  // namespace

// ---- records ----------------------------------------------------------------------------------

void CamEncodeSlot(const CameraSlot& c, std::span<u8, kCameraSlotBytes> out) {
  // Writes 28 bytes, low byte first: three words, four half words, two words. CamDecodeSlot reads
  // the fields in the same order, so a change here has to be made there as well.
  size_t at = 0;
  auto put32 = [&](i32 v) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<u8>(static_cast<u32>(v) >> (8 * i));
  };
  auto put16 = [&](i16 v) {
    out[at++] = static_cast<u8>(static_cast<u16>(v));
    out[at++] = static_cast<u8>(static_cast<u16>(v) >> 8);
  };
  put32(c.eye.x);
  put32(c.eye.y);
  put32(c.eye.z);
  put16(c.yawSin);
  put16(c.yawCos);
  put16(c.pitchSin);
  put16(c.pitchCos);
  put32(c.scaleX);
  put32(c.scaleY);
}

CameraSlot CamDecodeSlot(std::span<const u8, kCameraSlotBytes> b) {
  size_t at = 0;
  auto get32 = [&]() {
    u32 v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<u32>(b[at++]) << (8 * i);
    return static_cast<i32>(v);
  };
  auto get16 = [&]() {
    const u16 v = static_cast<u16>(b[at] | (b[at + 1] << 8));
    at += 2;
    return static_cast<i16>(v);
  };
  CameraSlot c;
  c.eye.x = get32();
  c.eye.y = get32();
  c.eye.z = get32();
  c.yawSin = get16();
  c.yawCos = get16();
  c.pitchSin = get16();
  c.pitchCos = get16();
  c.scaleX = get32();
  c.scaleY = get32();
  return c;
}

// ---- set-up -----------------------------------------------------------------------------------

void CamInit() {
  gCamera.cameras.fill(CameraSlot{});
  gCamera.viewports.fill(ViewportSlot{});
  gCamera.last = WorldPos{};
  // Viewport 1 is twice the size of viewport 0, which matches the doubled scale that CamSetSlot
  // gives camera 1. The scale factor is not reset here and keeps the value last set.
  CamSetViewport(640, 480, 0, 0, 0);
  CamSetViewport(1280, 960, 0, 0, 1);
  CamSetViewport(640, 480, 0, 0, 4);
  CamSetViewport(640, 480, 0, 0, 6);
}

void CamSetScaleFactor(u32 camScale) { gCamera.camScale = camScale; }


void CamSetFromEyeTarget(const WorldPos* eye, const WorldPos* target, f32 fov, i16 slot) {
  const f64 dx = static_cast<f64>(target->x) - eye->x;
  const f64 dy = static_cast<f64>(target->y) - eye->y;
  // Taken as eye minus target, the reverse of dx, because forward is negative z: a target straight
  // down -z has yaw 0, and one towards +x has a quarter turn. If eye and target coincide, both
  // angles come out as 0.
  const f64 dz = static_cast<f64>(eye->z) - target->z;
  const f64 h = std::sqrt(dx * dx + dz * dz);
  const f64 yaw = std::atan2(dx, dz);
  const f64 pitch = std::atan2(dy, h);
  CameraSlot& cam = Camera(slot);
  cam.eye = *eye;
  cam.yawSin = ToAngle14Sin(yaw);
  cam.yawCos = ToAngle14Cos(yaw);
  cam.pitchSin = ToAngle14Sin(pitch);
  cam.pitchCos = ToAngle14Cos(pitch);
  const ViewportSlot& view = Viewport(slot);
  // The clip edges are inclusive, so a 480-line viewport counts 479 here. With the default factor
  // 33100, k is 15854900, and a field of view of 90 degrees (tangent 1) gives a scale of 15854900
  // / 65536, cut to 241.
  const i32 k = Low32(static_cast<i64>(view.clipBottom - view.clipTop) * gCamera.camScale);
  const f64 t = std::tan(fov / 2.0);
  // A zero or wild field of view would give an infinite scale: keep the largest there is.
  const f64 scale = t != 0 ? k / t / 65536.0 : 0.0;
  // Clamped before the cast, because converting an f64 outside the i32 range is undefined.
  const i32 s = static_cast<i32>(std::clamp(std::trunc(scale), -2147483648.0, 2147483647.0));
  cam.scaleX = s;
  cam.scaleY = s;
}

void CamSetSlot(const CameraSlot* source, i16 slot) {
  CameraSlot& cam = Camera(slot);
  cam = *source;
  // Slot 1 gets twice the scale, with the vertical one copied from the doubled horizontal one, so
  // the source's scaleY does not count there.
  if (slot == 1) {
    cam.scaleX = Low32(static_cast<i64>(source->scaleX) * 2);
    cam.scaleY = cam.scaleX;
  }
}

void CamSetEye(const WorldPos* eye, i16 slot) { Camera(slot).eye = *eye; }
void CamGetEye(WorldPos* out, i16 slot) { *out = Camera(slot).eye; }

void CamSetViewport(i16 width, i16 height, i16 left, i16 top, i16 slot) {
  // A slot outside the table is ignored here and not folded into range as Viewport() does, so it
  // cannot overwrite another slot's viewport.
  if (slot < 0 || slot >= kCamViewportCount) return;
  ViewportSlot& v = gCamera.viewports[static_cast<size_t>(slot)];
  v.clipLeft = left;
  // The right and bottom edges are the last visible pixels: 640 x 480 at (0, 0) clips to 0..639
  // and 0..479, with the centre at (320, 240).
  v.clipRight = static_cast<i16>(left + width - 1);
  v.clipTop = top;
  v.clipBottom = static_cast<i16>(top + height - 1);
  v.originX = static_cast<i16>(width / 2 + left);
  v.originY = static_cast<i16>(height / 2 + top);
}

const CameraSlot* CamGetSlot(i16 slot) { return &Camera(slot); }
const ViewportSlot* CamGetViewport(i16 slot) { return &Viewport(slot); }

Angle16 CamGetYaw(i16 slot) { return CamGetRecordYaw(&Camera(slot)); }

Angle16 CamGetRecordYaw(const CameraSlot* camera) {
  const f64 a = std::atan2(static_cast<f64>(camera->yawSin), static_cast<f64>(camera->yawCos));
  // The factor is 32768 / kPiAsStored, so YawRadians undoes it apart from the truncation. A
  // quarter turn comes to just under 16384 and is cut to 16383.
  return static_cast<Angle16>(static_cast<i32>(a * 10430.378196384274));
}

f64 CamGetRecordPitch(const CameraSlot* camera) {
  // The factor is 1 / 16384, so a stored 8192 is a sine of 0.5, or 30 degrees. The clamp keeps
  // asin defined for a record whose sine is larger than 16384.
  return std::asin(std::clamp(camera->pitchSin * 6.103515625e-05, -1.0, 1.0));
}

// ---- projection -------------------------------------------------------------------------------

void CamWorldToCamera(WorldPos* out, const WorldPos* world, i16 slot) {
  const CameraSlot& cam = Camera(slot);
  i32 x = Low32(static_cast<i64>(world->x) - cam.eye.x);
  i32 y = Low32(static_cast<i64>(world->y) - cam.eye.y);
  i32 z = Low32(static_cast<i64>(world->z) - cam.eye.z);
  // Yaw is undone first and pitch second, because the pitch is stored relative to the direction
  // the camera already faces.
  SysRotate2D14(cam.yawSin, cam.yawCos, &z, &x);
  SysRotate2D14(cam.pitchSin, cam.pitchCos, &z, &y);
  *out = {x, y, z};
}

void CamCameraToWorld(WorldPos* out, const WorldPos* camera, i16 slot) {
  const CameraSlot& cam = Camera(slot);
  i32 x = camera->x;
  i32 y = camera->y;
  i32 z = camera->z;
  // The inverse of CamWorldToCamera: the turns run in the opposite order with each pair of
  // coordinates swapped, and the eye is added last.
  SysRotate2D14(cam.pitchSin, cam.pitchCos, &y, &z);
  SysRotate2D14(cam.yawSin, cam.yawCos, &x, &z);
  *out = {Low32(static_cast<i64>(x) + cam.eye.x), Low32(static_cast<i64>(y) + cam.eye.y),
          Low32(static_cast<i64>(z) + cam.eye.z)};
}

ClipCode CamProjectPoint(const WorldPos* world, CamScreenPoint* screen, i16 slot) {
  CamWorldToCamera(&gCamera.last, world, slot);
  const ViewportSlot& view = Viewport(slot);
  // A point exactly 1 m in front is refused too, which keeps the division in ProjectWide away from
  // zero. The screen point still gets a defined place, at the centre column of the bottom line,
  // and the recorded x keeps its camera-space value.
  if (gCamera.last.z >= -kOneMetre) {
    gCamera.last.z = kRefusedDepth;
    screen->x = view.originX;
    screen->y = view.clipBottom;
    return kClipBehind;
  }
  // The clip test sees the true position; only then is it narrowed to 16 bits, saturating,
  // so that a point far off to one side stays off that side of the screen.
  i64 x = 0;
  i64 y = 0;
  // A point 1 m right, 1 m up and 10 m ahead, with a scale of 500 and the centre at (320, 240),
  // lands at (370, 190): z is negative, hence the opposite signs of the two formulas.
  ProjectWide(gCamera.last, Camera(slot), view, &x, &y);
  screen->x = Saturate16(x);
  screen->y = Saturate16(y);
  return ClipOf(x, y, view);
}

void CamScreenToWorld(CamScreenPoint screen, WorldPos* point, i16 slot) {
  const CameraSlot& cam = Camera(slot);
  const ViewportSlot& view = Viewport(slot);
  if (cam.scaleX == 0 || cam.scaleY == 0) {
    ErrFatalMessage("CamScreenToWorld Error: camera %d has no projection scale", slot);
  }
  // On entry point->z has to hold the camera-space depth, a negative number, since a pixel alone
  // fixes only a ray. On return the same variable holds the world position.
  WorldPos c = *point;
  SysUnprojectPoint({screen.x, screen.y}, &c, cam.scaleX, cam.scaleY,
                    {view.originX, view.originY});
  CamCameraToWorld(point, &c, slot);
}

u16 CamIsPointOnScreen(const WorldPos* world, i16 slot) {
  CamScreenPoint s;
  return CamProjectPoint(world, &s, slot) == 0 ? 1 : 0;
}

u16 CamProjectPointZoomed(const WorldPos* world, i16 slot, u16 percent) {
  if (percent == 0) return 0;  // no zoom of 0 per cent: nothing can be shown
  CameraSlot& cam = Camera(slot);
  const i32 savedX = cam.scaleX;
  const i32 savedY = cam.scaleY;
  // The scale is divided by the percentage, so 200 halves it and shows a wider view: 241 becomes
  // 120. The camera slot itself is changed for the one projection, and it has to be put back
  // before returning.
  cam.scaleX = Low32(static_cast<i64>(savedX) * 100 / percent);
  cam.scaleY = cam.scaleX;
  CamScreenPoint s;
  const ClipCode code = CamProjectPoint(world, &s, slot);
  cam.scaleX = savedX;
  cam.scaleY = savedY;
  return code == 0 ? 1 : 0;
}

i16 CamGetScreenX(i16 slot, const WorldPos* world) {
  CamScreenPoint s;
  CamProjectPoint(world, &s, slot);
  return s.x;
}

i16 CamGetPinScreenX(i16 slot) {
  WorldPos pin;
  CrsGetPinPos(&pin);
  return CamGetScreenX(slot, &pin);
}

i16 CamGetPinScreenY(i16 slot) {
  WorldPos pin;
  CrsGetPinPos(&pin);
  CamScreenPoint s;
  CamProjectPoint(&pin, &s, slot);
  return s.y;
}

i32 CamGetLastDepth() { return gCamera.last.z; }
i32 CamGetLastX() { return gCamera.last.x; }

i32 CamDepthScale(i32 depth) {
  // Depths come from projections (at most -65537, or -250 for a refused point); a depth of 0
  // would divide by zero, so it counts as the nearest there is.
  if (depth == 0) return std::numeric_limits<i32>::max();
  // 10 m ahead is -655360 and gives 114; the refused depth of -250 gives 300000, which callers
  // have to clamp before narrowing it to 16 bits.
  return -75000000 / depth;
}

u16 CamSpriteScale(u16 v) {
  const i16 t = static_cast<i16>(static_cast<i32>(v * 0.7));
  // A straight line through (50, 70) and (150, 150), which comes to 0.8 * t + 30. For v = 114, t
  // is 79 and the result is 93.
  const f64 r = ((t - 50) * 300 + (150 - t) * 140) / 200.0;
  return static_cast<u16>(static_cast<i32>(r));
}

u16 CamGolferPercent(i32 depth) {
  // The depth scale is a u16 to the sprite scale: a point nearer than 0.0175 m would wrap, and
  // counts as the nearest there is (far outside 200 anyway).
  const u16 s = CamSpriteScale(static_cast<u16>(std::clamp<i32>(CamDepthScale(depth), 0, 65535)));
  // 0 means that no golfer size applies. The upper limit is passed at a depth scale of 306, which
  // gives 201, so points nearer than about 3.7 m yield 0, and so do refused ones.
  return s < 10 || s > 200 ? 0 : s;
}

f64 CamSpriteScaleAt(const WorldPos* world) {
  CamScreenPoint s;
  CamProjectPoint(world, &s, 0);
  // Beyond about 1100 m the depth scale is 0: count it as 1 rather than divide by zero.
  const i32 v = std::clamp<i32>(CamDepthScale(CamGetLastDepth()), 1, 65535);
  return CamSpriteScale(static_cast<u16>(v)) / static_cast<f64>(v);
}

ErrorCode CamGetScreenHeight(const WorldPos* world, CamScreenPoint* screen, i16* height) {
  WorldPos top = *world;
  // 0x1C000 is 1.75 m, so the height is that of an upright 1.75 m object standing at the point.
  top.y = Low32(static_cast<i64>(top.y) + 0x1C000);
  CamScreenPoint upper;
  const ClipCode a = CamProjectPoint(&top, &upper, 2);
  const ClipCode b = CamProjectPoint(world, screen, 2);
  // Both ends have to be fully on screen. On failure *height is not written, although *screen
  // already holds the projected foot.
  if (a != 0 || b != 0) return kErrPositionNotInPhoto;
  *height = static_cast<i16>(screen->y - upper.y);
  return 0;
}

f64 CamScreenXToBearing(const WorldPos* ball, i16 screenX, i16 slot) {
  WorldPos pin;
  CrsGetPinPos(&pin);
  CamScreenPoint pinScreen;
  const ClipCode code = CamProjectPoint(&pin, &pinScreen, slot);
  // In the pin's own column the bearing comes straight from the world positions, which avoids the
  // rounding of a trip through screen coordinates.
  if (screenX == pinScreen.x) {
    return std::atan2(static_cast<f64>(pin.x) - ball->x, static_cast<f64>(ball->z) - pin.z);
  }
  WorldPos c;
  // Other columns are placed at the pin's depth, as the projection just above recorded it. If the
  // pin is off screen or behind, 200 m is used instead.
  c.z = code != 0 ? -200 * kOneMetre : gCamera.last.z;
  CamScreenToWorld({screenX, pinScreen.y}, &c, slot);
  return std::atan2(static_cast<f64>(c.x) - ball->x, static_cast<f64>(ball->z) - c.z);
}

ClipCode CamProjectDirection(f32 yaw, f32 pitch, i16* x, i16* y, i16 slot) {
  // (0, 0, -5 m) raised by the pitch, then turned to the bearing, from the eye.
  const f64 along = 5.0 * std::cos(pitch);
  const f64 dx = along * std::sin(yaw);
  const f64 dy = 5.0 * std::sin(pitch);
  const f64 dz = -along * std::cos(yaw);
  const CameraSlot& cam = Camera(slot);
  const WorldPos p{Low32(cam.eye.x + static_cast<i64>(dx * 65536.0)),
                   Low32(cam.eye.y + static_cast<i64>(dy * 65536.0)),
                   Low32(cam.eye.z + static_cast<i64>(dz * 65536.0))};
  CamScreenPoint s;
  const ClipCode code = CamProjectPoint(&p, &s, slot);
  *x = s.x;
  *y = s.y;
  return code;
}

void CamScreenToGround(CamScreenPoint screen, WorldPos* out, i16 slot) {
  WorldPos far;
  // Only the depth is set, as CamScreenToWorld works out the rest. The far end, 800 m ahead, goes
  // in through `out`, and the ground search works on that same variable.
  far.z = -800 * kOneMetre;
  CamScreenToWorld(screen, &far, slot);
  *out = far;
  SplFindGroundAlongRay(slot, out, nullptr);
}

void CamScreenToGroundRay(CamScreenPoint screen, WorldPos* out, i16 slot) {
  const WorldPos eye = Camera(slot).eye;
  WorldPos far;
  // The depth grows with the eye's height above the ground: an eye 10 m up gives -10 - 100 = -110
  // m.
  far.z = Low32(static_cast<i64>(SplGetGroundHeight(&eye)) - eye.y - 100 * kOneMetre);
  // A depth at or behind the eye has no ray in front: look 1 m ahead at least.
  if (far.z > -kOneMetre) far.z = -kOneMetre;
  CamScreenToWorld(screen, &far, slot);
  SplIntersectGround(&eye, out, &far);
}

// ---- angles of screen rays --------------------------------------------------------------------

void CamRayBearing(f32* out, i16 dx, i16 dy, const CameraSlot* cam) {
  f64 x, y, z;
  // The pitch is part of the ray but the yaw is not, so the bearing is relative to the camera: 0
  // straight ahead and positive to the right.
  ScreenRay(dx, dy, cam, true, &x, &y, &z);
  *out = static_cast<f32>(std::atan2(x, -z));
}

void CamScreenPointBearing(f32* out, i16 dx, i16 dy, const CameraSlot* cam) {
  f32 relative = 0;
  // The yaw is added without wrapping, so the sum can pass pi: a yaw of 3.0 and a ray 0.3 to the
  // right give 3.3.
  CamRayBearing(&relative, dx, dy, cam);
  *out = static_cast<f32>(relative + YawRadians(cam));
}

void CamRayElevation(f32* out, i16 dx, i16 dy, const CameraSlot* cam) {
  f64 x, y, z;
  ScreenRay(dx, dy, cam, true, &x, &y, &z);
  *out = static_cast<f32>(std::atan2(y, std::sqrt(x * x + z * z)));
}

void CamRayAngles(f32* yaw, f32* elevation, i16 dx, i16 dy, const CameraSlot* cam) {
  f64 x, y, z;
  ScreenRay(dx, dy, cam, true, &x, &y, &z);
  *yaw = static_cast<f32>(std::atan2(x, -z) + YawRadians(cam));
  *elevation = static_cast<f32>(std::atan2(y, std::sqrt(x * x + z * z)));
}

void CamRayAnglesLocal(f32* yaw, f32* elevation, i16 dx, i16 dy, const CameraSlot* cam) {
  f64 x, y, z;
  // Leaves out both pitch and yaw, so the angles are measured from the view axis. z stays at -1,
  // which is why a plain atan(x) will do and why 1 stands for z squared in the elevation.
  ScreenRay(dx, dy, cam, false, &x, &y, &z);
  *yaw = static_cast<f32>(std::atan(x));
  *elevation = static_cast<f32>(std::atan2(y, std::sqrt(x * x + 1)));
}

f64 CamRaySlope(i16 dx, i16 dy, const CameraSlot* cam) {
  f64 x, y, z;
  ScreenRay(dx, dy, cam, true, &x, &y, &z);
  // Rise over ground distance, the tangent of what CamRayElevation returns: a ray 45 degrees up
  // gives 1.
  return y / std::sqrt(x * x + z * z);
}

f64 CamRayBearingAndSlope(f32* yaw, i16 dx, i16 dy, const CameraSlot* cam) {
  f64 x, y, z;
  ScreenRay(dx, dy, cam, true, &x, &y, &z);
  *yaw = static_cast<f32>(std::atan2(x, -z) + YawRadians(cam));
  return y / std::sqrt(x * x + z * z);
}

// The bearing runs from b to a, with 0 along negative z and a positive angle towards +x, the same
// sense as a camera's yaw.
void CamBearingBetween(f32* out, const WorldPos* a, const WorldPos* b) {
  *out = static_cast<f32>(
      std::atan2(static_cast<f64>(a->x) - b->x, static_cast<f64>(b->z) - a->z));
}

void CamElevationBetween(f32* out, const WorldPos* a, const WorldPos* b) {
  // The angle is also seen from b, and is positive when a is higher. Going through f64 first keeps
  // the differences of distant coordinates from overflowing.
  const f64 dx = static_cast<f64>(a->x) - b->x;
  const f64 dz = static_cast<f64>(a->z) - b->z;
  *out = static_cast<f32>(std::atan2(static_cast<f64>(a->y) - b->y, std::sqrt(dx * dx + dz * dz)));
}

void CamBearingAndElevation(f32* bearing, f32* elevation, const WorldPos* a, const WorldPos* b) {
  CamBearingBetween(bearing, a, b);
  CamElevationBetween(elevation, a, b);
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kCameraReset(kStateLayerCourse, [] { gCamera = CameraState{}; });
