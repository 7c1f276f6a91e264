#include "play/player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/errors.h"
#include "course/camera.h"
#include "play/pending.h"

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
  if (difference < -std::numbers::pi) difference += 2.0 * std::numbers::pi;
  const f64 degrees = std::trunc(difference * 180.0 / std::numbers::pi);
  return static_cast<i16>(std::clamp(degrees, -180.0, 180.0));
}

u16 PlrGetGolferScreenBox(i16* left, i16* right, i16* height, i32 depth) {
  WorldPos ball;
  PlrGetBallPosition(&ball);
  CamScreenPoint at;
  if (CamProjectPoint(&ball, &at, 0) == kClipBehind) return kErrPositionNotInPhoto;
  // The depth scale is a u16 to the sprite scale: a nearer point than 0.0175 m would wrap, and
  // counts as the nearest there is (far outside 200 anyway).
  const i32 v = std::clamp<i32>(CamDepthScale(depth), 0, 65535);
  const i32 s = CamSpriteScale(static_cast<u16>(v));
  if (s < 10 || s > 200) return kErrPositionNotInPhoto;
  const i32 back = s * 180 / 100;  // the back swing reaches behind him
  const i32 front = s * 20 / 100;
  if (PlrIsRightHanded() != 0) {
    *left = static_cast<i16>(at.x - back);
    *right = static_cast<i16>(at.x + front);
  } else {
    *left = static_cast<i16>(at.x - front);
    *right = static_cast<i16>(at.x + back);
  }
  *height = static_cast<i16>(s);
  return kErrNone;
}
