/*
 * Turns a screen column into an aim angle relative to the line from the eye to a position, and
 * sizes the screen box of a swing around the ball.
 */
#include "scene/golferview.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/errors.h"
#include "course/camera.h"
#include "sim/playertable.h"

i16 PlrGetAimAngleFromView(const WorldPos* position, i16 screenX) {
  const f64 aim = CamScreenXToBearing(position, screenX, 0);
  WorldPos eye;
  CamGetEye(&eye, 0);
  // Bearings are atan2(dx, -dz): from the eye to the position.
  const f64 view = std::atan2(static_cast<f64>(position->x) - eye.x,
                              static_cast<f64>(eye.z) - position->z);
  f64 difference = aim - view;
  // The two bearings each lie in -pi..pi; their difference is taken the short way round.
  if (difference > std::numbers::pi) difference -= 2.0 * std::numbers::pi;
  // An aim of -3.0 against a view of 3.0 differs by -6.0, which becomes about 0.28.
  if (difference < -std::numbers::pi) difference += 2.0 * std::numbers::pi;
  const f64 degrees = std::trunc(difference * 180.0 / std::numbers::pi);
  return static_cast<i16>(std::clamp(degrees, -180.0, 180.0));
}

void PlrGetSwingExtent(i16 x, i32 s, i32 back, i32 front, i16* left, i16* right) {
  // With s = 50, a back of 180 and a front of 20 reach 90 and 10 pixels from x.
  const i32 b = s * back / 100;
  const i32 f = s * front / 100;
  if (PlrIsRightHanded() != 0) {
    *left = static_cast<i16>(x - b);
    *right = static_cast<i16>(x + f);
  } else {
    *left = static_cast<i16>(x - f);
    *right = static_cast<i16>(x + b);
  }
}

u16 PlrGetGolferScreenBox(i16* left, i16* right, i16* height, i32 depth) {
  WorldPos ball;
  PlrGetBallPosition(&ball);
  CamScreenPoint at;
  // Other clip codes pass, so the box may lie off the screen; both early returns leave the outputs
  // unwritten.
  if (CamProjectPoint(&ball, &at, 0) == kClipBehind) return kErrPositionNotInPhoto;
  const i32 s = CamGolferPercent(depth);
  if (s == 0) return kErrPositionNotInPhoto;
  PlrGetSwingExtent(at.x, s, 180, 20, left, right);
  *height = static_cast<i16>(s);
  return kErrNone;
}
