// The alternative-view golfer stills; see altview.h.
#include "anim/altview.h"

#include <cmath>

#include "anim/swingtable.h"
#include "course/camera.h"
#include "play/player.h"

namespace {

struct AltView {
  u16 mode = 0;
};
AltView v;

}  // namespace

u16 AnimGetAltViewMode() { return v.mode; }

u16 AnimAltViewAngleFrom(i32 aimDegrees, f64 eyeBearingDegrees, bool rightHanded, u8 set) {
  i32 a = static_cast<i32>(aimDegrees - eyeBearingDegrees);
  if (!rightHanded) a = -a;
  // The stills of these two sets were taken with the golfer turned a little.
  if (set == 2) a -= 15;
  if (set == 129) a -= 5;
  a = ((a % 360) + 360) % 360;
  return static_cast<u16>(((a + 15) / 30 * 30) % 360);
}

u16 AnimAltViewAngle(u16 cameraSlot) {
  // Before any player has been chosen (the start, tools) no golfer stands anywhere: face him
  // straight at the camera rather than stop the program.
  if (PlrGetCurrentPlayer() == 0xFFFF) return 0;
  WorldPos ball;
  WorldPos eye;
  PlrGetBallPosition(&ball);
  CamGetEye(&eye, static_cast<i16>(cameraSlot));
  const f64 bearing = std::atan2(static_cast<f64>(ball.x) - eye.x, static_cast<f64>(eye.z) - ball.z) * 180.0 / 3.1415927;
  return AnimAltViewAngleFrom(static_cast<i16>(PlrGetDetail(33, 0)), bearing, PlrIsRightHanded() != 0,
                              AnimGetLoadedSwingSet());
}
