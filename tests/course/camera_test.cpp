// Cameras and projection: the integer projection against a double-precision camera, the
// refusal of points too near, clip codes of far-off points, and bearings from screen columns.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/memory.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/camerascene.h"

namespace {

constexpr double kMetre = 65536.0;

WorldPos Metres(double x, double y, double z) {
  return {static_cast<Fixed>(x * kMetre), static_cast<Fixed>(y * kMetre),
          static_cast<Fixed>(z * kMetre)};
}

// The same camera in doubles, from the exact angles: from the eye towards the target, pitch
// then project.
struct ReferenceCamera {
  double ex, ey, ez, yaw, pitch, scale;
  bool Project(double x, double y, double z, double* sx, double* sy) const {
    double dx = x - ex, dy = y - ey, dz = z - ez;
    // World to camera: turn (dz, dx) by the yaw, then (dz, dy) by the pitch.
    const double cz = std::cos(yaw) * dz - std::sin(yaw) * dx;
    const double cx = std::sin(yaw) * dz + std::cos(yaw) * dx;
    const double pz = std::cos(pitch) * cz - std::sin(pitch) * dy;
    const double py = std::sin(pitch) * cz + std::cos(pitch) * dy;
    if (pz >= -1.0) return false;
    // The screen offsets are truncated toward zero, as the game's integer divide does.
    *sx = 320 - std::trunc(cx * scale / pz);
    *sy = 240 + std::trunc(py * scale / pz);
    return true;
  }
};

class Camera : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    CamInit();
    CrsInit();
    eye_ = Metres(3, 1.6, 10);
    target_ = Metres(-20, 0, -150);
    CamSetFromEyeTarget(&eye_, &target_, 0.8f, 0);
    const double dx = (target_.x - eye_.x) / kMetre;
    const double dy = (target_.y - eye_.y) / kMetre;
    const double dz = (eye_.z - target_.z) / kMetre;
    reference_ = {eye_.x / kMetre, eye_.y / kMetre, eye_.z / kMetre, std::atan2(dx, dz),
                  std::atan2(dy, std::hypot(dx, dz)), static_cast<double>(CamGetSlot(0)->scaleX)};
  }
  WorldPos eye_, target_;
  ReferenceCamera reference_{};
};

TEST_F(Camera, SetFromEyeTargetGivesTheScaleOfTheViewportHeight) {
  // 479 x 33100 / tan(0.4) / 65536, truncated.
  const double expected = 479.0 * 33100.0 / std::tan(0.4f) / 65536.0;
  EXPECT_EQ(CamGetSlot(0)->scaleX, static_cast<i32>(expected));
  EXPECT_EQ(CamGetSlot(0)->scaleY, CamGetSlot(0)->scaleX);
  WorldPos eye;
  CamGetEye(&eye, 0);
  EXPECT_EQ(eye.z, eye_.z);
}

TEST_F(Camera, KnownPointsProjectWithinOnePixelOfTheReference) {
  int compared = 0;
  for (double z = -400; z <= 5; z += 15) {
    for (double x = -60; x <= 60; x += 12) {
      for (double y : {-3.0, 0.0, 2.5, 12.0}) {
        double rx = 0, ry = 0;
        if (!reference_.Project(x, y, z, &rx, &ry)) continue;
        if (std::fabs(rx) > 3000 || std::fabs(ry) > 3000) continue;
        const WorldPos p = Metres(x, y, z);
        CamScreenPoint s;
        const ClipCode code = CamProjectPoint(&p, &s, 0);
        ASSERT_NE(code, kClipBehind) << x << " " << y << " " << z;
        EXPECT_NEAR(s.x, rx, 1.0) << x << " " << y << " " << z;
        EXPECT_NEAR(s.y, ry, 1.0) << x << " " << y << " " << z;
        const bool onScreen = s.x >= 0 && s.x <= 639 && s.y >= 0 && s.y <= 479;
        EXPECT_EQ(code == 0, onScreen);
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 500);
}

TEST_F(Camera, PointExactlyOneMetreInFrontIsTreatedAsBehind) {
  // A straight camera at the origin: camera z is the world z.
  const WorldPos origin{};
  const WorldPos ahead = Metres(0, 0, -100);
  CamSetViewport(640, 480, 0, 0, 3);
  CamSetFromEyeTarget(&origin, &ahead, 0.8f, 3);
  CamScreenPoint s;
  const WorldPos oneMetre{0, 0, -65536};
  EXPECT_EQ(CamProjectPoint(&oneMetre, &s, 3), kClipBehind);
  EXPECT_EQ(s.x, 320);
  EXPECT_EQ(s.y, 479);
  EXPECT_EQ(CamGetLastDepth(), -250);

  const WorldPos justBeyond{0, 0, -65537};
  EXPECT_EQ(CamProjectPoint(&justBeyond, &s, 3), 0);
  EXPECT_EQ(CamGetLastDepth(), -65537);
  const WorldPos behind = Metres(0, 0, 5);
  EXPECT_EQ(CamProjectPoint(&behind, &s, 3), kClipBehind);
}

TEST_F(Camera, FarOffPointsKeepTheirClipCodeAndSaturate) {
  const WorldPos origin{};
  const WorldPos ahead = Metres(0, 0, -100);
  CamSetViewport(640, 480, 0, 0, 3);
  CamSetFromEyeTarget(&origin, &ahead, 0.8f, 3);
  CamScreenPoint s;
  // 1.01 m in front and 300 m to the right: about 170,000 pixels right, which 16 bits would
  // wrap back onto the screen.
  const WorldPos right{static_cast<Fixed>(300 * kMetre), 0, -66191};
  EXPECT_EQ(CamProjectPoint(&right, &s, 3), kClipRight);
  EXPECT_EQ(s.x, 32767);
  const WorldPos left{static_cast<Fixed>(-300 * kMetre), 0, -66191};
  EXPECT_EQ(CamProjectPoint(&left, &s, 3), kClipLeft);
  EXPECT_EQ(s.x, -32768);
  const WorldPos leftBelow = Metres(-50, -30, -20);
  EXPECT_EQ(CamProjectPoint(&leftBelow, &s, 3), kClipLeft | kClipBelow);
  const WorldPos rightAbove = Metres(50, 30, -20);
  EXPECT_EQ(CamProjectPoint(&rightAbove, &s, 3), kClipRight | kClipAbove);
}

TEST_F(Camera, SlotOneDoublesTheView) {
  CamSetSlot(CamGetSlot(0), 1);
  EXPECT_EQ(CamGetSlot(1)->scaleX, CamGetSlot(0)->scaleX * 2);
  const WorldPos p = Metres(-10, 2, -60);
  CamScreenPoint a, b;
  ASSERT_EQ(CamProjectPoint(&p, &a, 0), 0);
  CamProjectPoint(&p, &b, 1);
  EXPECT_NEAR(b.x - 640, 2 * (a.x - 320), 1);
  EXPECT_NEAR(b.y - 480, 2 * (a.y - 240), 1);
}

TEST_F(Camera, ViewportEdgesAndIgnoredSlots) {
  CamSetViewport(640, 480, 0, 0, 5);
  const ViewportSlot* v = CamGetViewport(5);
  EXPECT_EQ(v->originX, 320);
  EXPECT_EQ(v->originY, 240);
  EXPECT_EQ(v->clipLeft, 0);
  EXPECT_EQ(v->clipRight, 639);
  EXPECT_EQ(v->clipTop, 0);
  EXPECT_EQ(v->clipBottom, 479);
  CamSetViewport(100, 100, 5, 5, 7);  // no such viewport: nothing changes
  EXPECT_EQ(CamGetViewport(1)->clipRight, 1279);
}

TEST_F(Camera, CameraSpaceRoundTrip) {
  for (const WorldPos& p : {Metres(1, 2, 3), Metres(-120, 8, -300), Metres(40, -2, 25)}) {
    WorldPos c, back;
    CamWorldToCamera(&c, &p, 0);
    CamCameraToWorld(&back, &c, 0);
    // The 2.14 sines and cosines are not exactly a rotation: the error grows with the distance
    // from the eye, a few parts in 10,000.
    WorldPos d{p.x - eye_.x, p.y - eye_.y, p.z - eye_.z};
    const double tolerance = 3e-4 * std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z) + 64;
    EXPECT_NEAR(back.x, p.x, tolerance);
    EXPECT_NEAR(back.y, p.y, tolerance);
    EXPECT_NEAR(back.z, p.z, tolerance);
  }
  // The target lies on the optical axis, in front.
  WorldPos c;
  CamWorldToCamera(&c, &target_, 0);
  EXPECT_LT(c.z, 0);
  EXPECT_NEAR(c.x, 0, 2048);
  EXPECT_NEAR(c.y, 0, 2048);
}

TEST_F(Camera, ScreenXToBearingRoundTrips) {
  CrsGetHoleRecord()->pin = Metres(-15, 0, -140);
  const WorldPos ball = Metres(2, 0, -5);
  const i16 pinY = CamGetPinScreenY(0);
  for (i16 x : {i16(20), i16(150), i16(300), i16(319), i16(480), i16(630)}) {
    const double bearing = CamScreenXToBearing(&ball, x, 0);
    // A point along that bearing from the ball, at the pin's depth, projects back to x.
    WorldPos pin;
    CrsGetPinPos(&pin);
    CamScreenPoint pinScreen;
    CamProjectPoint(&pin, &pinScreen, 0);
    WorldPos under{0, 0, CamGetLastDepth()};
    CamScreenToWorld({x, pinY}, &under, 0);
    const double distance = std::hypot(under.x - ball.x, under.z - ball.z);
    const WorldPos along{static_cast<Fixed>(ball.x + distance * std::sin(bearing)), under.y,
                         static_cast<Fixed>(ball.z - distance * std::cos(bearing))};
    CamScreenPoint s;
    CamProjectPoint(&along, &s, 0);
    EXPECT_NEAR(s.x, x, 1) << x;
  }
  // The pin's own column gives the bearing of the pin itself.
  const double toPin = CamScreenXToBearing(&ball, CamGetPinScreenX(0), 0);
  EXPECT_NEAR(toPin, std::atan2(-17.0, 135.0), 1e-6);
}

TEST_F(Camera, ScreenXToBearingWithThePinOffScreen) {
  CrsGetHoleRecord()->pin = Metres(0, 0, 200);  // behind the camera
  const WorldPos ball = Metres(3, 0, 0);
  const double bearing = CamScreenXToBearing(&ball, 100, 0);
  EXPECT_TRUE(std::isfinite(bearing));
  // Through the point 200 m in front: the bearing points roughly the way the camera looks.
  EXPECT_LT(std::fabs(bearing - reference_.yaw), 0.6);
}

TEST_F(Camera, ScreenPointBearingAddsTheCameraHeading) {
  f32 bearing = 0;
  CamScreenPointBearing(&bearing, 0, 0, CamGetSlot(0));
  EXPECT_NEAR(bearing, reference_.yaw, 1e-3);
  f32 yaw = 0, elevation = 0;
  CamRayAngles(&yaw, &elevation, 0, 0, CamGetSlot(0));
  EXPECT_NEAR(elevation, reference_.pitch, 1e-3);
  f32 between = 0;
  CamBearingBetween(&between, &target_, &eye_);
  EXPECT_NEAR(between, reference_.yaw, 1e-6);
}

TEST_F(Camera, ZoomAndScaleGuards) {
  const WorldPos p = Metres(-10, 0, -60);
  EXPECT_EQ(CamProjectPointZoomed(&p, 0, 0), 0);  // no zoom of 0 per cent
  EXPECT_EQ(CamProjectPointZoomed(&p, 0, 100), 1);
  EXPECT_EQ(CamGetSlot(0)->scaleX, CamGetSlot(0)->scaleY);
  EXPECT_EQ(CamDepthScale(-65536 * 10), 114);
  EXPECT_GT(CamDepthScale(0), 0);
  const WorldPos far = Metres(0, 0, -5000);
  EXPECT_TRUE(std::isfinite(CamSpriteScaleAt(&far)));
}

TEST_F(Camera, AnimFrameOnTheGolfersOwnColumnDoesNotDivideByZero) {
  // A stance with no width, offset or depth puts both stance points on the golfer's column.
  const std::array<u8, 10> entry{};
  const WorldPos golfer = Metres(-5, 0, -40);
  i32 depth = 0;
  const double slope = CamPlaceAnimFrame(&golfer, &depth, entry.data(), 0);
  EXPECT_TRUE(std::isfinite(slope));
  EXPECT_EQ(slope, 0.0);
  EXPECT_LT(depth, 0);
}

TEST_F(Camera, RecordsRoundTripThroughTheirBytes) {
  std::array<u8, kCameraSlotBytes> bytes{};
  CamEncodeSlot(*CamGetSlot(0), bytes);
  const CameraSlot back = CamDecodeSlot(bytes);
  EXPECT_EQ(back.eye.x, eye_.x);
  EXPECT_EQ(back.yawSin, CamGetSlot(0)->yawSin);
  EXPECT_EQ(back.pitchCos, CamGetSlot(0)->pitchCos);
  EXPECT_EQ(back.scaleY, CamGetSlot(0)->scaleY);
  EXPECT_EQ(bytes[0], static_cast<u8>(eye_.x));
}

}  // namespace
