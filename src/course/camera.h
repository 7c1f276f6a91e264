// Cameras and projection: world points to screen pixels and back.
//
// Eight camera slots (eye, 2.14 sines and cosines of yaw and pitch, projection scales) and
// seven viewport slots (centre and inclusive clip edges), indexed alike. Slot 0 is the
// current photograph's camera, slot 1 the same view at twice the size, slot 2 the in-game 3-D
// window; the others belong to their users. Everything drawn into a photograph is placed
// through here, and the aiming code turns a screen column into a bearing.
//
// Camera space looks along -z: a point in front has negative z. Projection is integer only:
// 2.14 rotations with 64-bit products, then one 64-by-32 division per axis. A point less than
// 1.0 m in front (camera z >= -65536), or behind, is refused with clip code -1. Screen
// coordinates of far-off points are clipped in full precision first and then saturated to
// 16 bits, so a point far to the side never wraps round onto the screen.
//
// Bearings: atan2(dx, -dz) in radians, 0 looking along -z. Main thread only: the last
// projected point is module state (CamGetLastDepth reads it).
#pragma once

#include <array>
#include <span>

#include "core/types.h"

// One camera; stored per photograph as 28 bytes (CamEncodeSlot / CamDecodeSlot).
struct CameraSlot {
  WorldPos eye;
  i16 yawSin = 0;     // 2.14
  i16 yawCos = 16384;
  i16 pitchSin = 0;
  i16 pitchCos = 16384;
  i32 scaleX = 0;     // pixels per unit of lateral offset / depth
  i32 scaleY = 0;
};
inline constexpr size_t kCameraSlotBytes = 28;

// One screen rectangle: the optical centre and the inclusive clip edges.
struct ViewportSlot {
  i16 originX = 0;
  i16 originY = 0;
  i16 clipLeft = 0;
  i16 clipRight = 0;
  i16 clipTop = 0;
  i16 clipBottom = 0;
};

inline constexpr int kCamSlotCount = 8;
inline constexpr int kCamViewportCount = 7;

// -1: not in front of the camera; else bits 1 left, 2 right, 4 above, 8 below; 0 on screen.
using ClipCode = i16;
inline constexpr ClipCode kClipBehind = -1;
inline constexpr ClipCode kClipLeft = 1;
inline constexpr ClipCode kClipRight = 2;
inline constexpr ClipCode kClipAbove = 4;
inline constexpr ClipCode kClipBelow = 8;

struct CamScreenPoint {
  i16 x = 0;
  i16 y = 0;
};

// The 28-byte little-endian record of a camera (eye x, y, z; yaw sin, cos; pitch sin, cos;
// scale x, y).
void CamEncodeSlot(const CameraSlot& camera, std::span<u8, kCameraSlotBytes> out);
CameraSlot CamDecodeSlot(std::span<const u8, kCameraSlotBytes> bytes);

// ---- set-up -------------------------------------------------------------------------------

// Resets every slot: cameras at the origin looking along -z with scale 0; viewports 0, 4 and 6
// 640 x 480 and viewport 1 1280 x 960, all at (0, 0).
void CamInit();
// The scale factor from GROUNDFX.TXT's CamScale (default 33100).
void CamSetScaleFactor(u32 camScale);

void CamSetFromEyeTarget(const WorldPos* eye, const WorldPos* target, f32 fov, i16 slot);
// Copies the record; into slot 1 both scales become twice the source's scale x.
void CamSetSlot(const CameraSlot* source, i16 slot);
void CamSetEye(const WorldPos* eye, i16 slot);
void CamGetEye(WorldPos* out, i16 slot);
// Ignored for slot >= 7.
void CamSetViewport(i16 width, i16 height, i16 left, i16 top, i16 slot);
const CameraSlot* CamGetSlot(i16 slot);
const ViewportSlot* CamGetViewport(i16 slot);
Angle16 CamGetYaw(i16 slot);
Angle16 CamGetRecordYaw(const CameraSlot* camera);
f64 CamGetRecordPitch(const CameraSlot* camera);

// ---- projection ---------------------------------------------------------------------------

void CamWorldToCamera(WorldPos* out, const WorldPos* world, i16 slot);
void CamCameraToWorld(WorldPos* out, const WorldPos* camera, i16 slot);
ClipCode CamProjectPoint(const WorldPos* world, CamScreenPoint* screen, i16 slot);
// The world point under the screen point at the camera-space depth in point->z.
void CamScreenToWorld(CamScreenPoint screen, WorldPos* point, i16 slot);
u16 CamIsPointOnScreen(const WorldPos* world, i16 slot);
u16 CamProjectPointZoomed(const WorldPos* world, i16 slot, u16 percent);
i16 CamGetScreenX(i16 slot, const WorldPos* world);
i16 CamGetPinScreenX(i16 slot);
i16 CamGetPinScreenY(i16 slot);
i32 CamGetLastDepth();
i32 CamGetLastX();
i32 CamDepthScale(i32 depth);
u16 CamSpriteScale(u16 v);
f64 CamSpriteScaleAt(const WorldPos* world);
// The golfer's size, per cent of his own, at camera depth `depth`; 0 where he would not fit a
// photograph (outside 10..200): the address, the golfer's screen box and a rest out of view ask.
u16 CamGolferPercent(i32 depth);
// 55 when the 1.75 m upright at the point is not wholly on screen in slot 2.
ErrorCode CamGetScreenHeight(const WorldPos* world, CamScreenPoint* screen, i16* height);
f64 CamScreenXToBearing(const WorldPos* ball, i16 screenX, i16 slot);
ClipCode CamProjectDirection(f32 yaw, f32 pitch, i16* x, i16* y, i16 slot);
void CamScreenToGround(CamScreenPoint screen, WorldPos* out, i16 slot);
void CamScreenToGroundRay(CamScreenPoint screen, WorldPos* out, i16 slot);

// ---- angles of screen rays (dx, dy: offsets from the viewport origin) ---------------------

void CamRayBearing(f32* out, i16 dx, i16 dy, const CameraSlot* camera);
void CamScreenPointBearing(f32* out, i16 dx, i16 dy, const CameraSlot* camera);
void CamRayElevation(f32* out, i16 dx, i16 dy, const CameraSlot* camera);
void CamRayAngles(f32* yaw, f32* elevation, i16 dx, i16 dy, const CameraSlot* camera);
void CamRayAnglesLocal(f32* yaw, f32* elevation, i16 dx, i16 dy, const CameraSlot* camera);
f64 CamRaySlope(i16 dx, i16 dy, const CameraSlot* camera);
f64 CamRayBearingAndSlope(f32* yaw, i16 dx, i16 dy, const CameraSlot* camera);
void CamBearingBetween(f32* out, const WorldPos* a, const WorldPos* b);
void CamElevationBetween(f32* out, const WorldPos* a, const WorldPos* b);
void CamBearingAndElevation(f32* bearing, f32* elevation, const WorldPos* a, const WorldPos* b);

// The camera's work in the drawn scene (the golfer's stance against the view, the developer's
// plots, the depth masks) is scene/camerascene.h, on the scene's floor above the simulation,
// which needs only the projection here.
