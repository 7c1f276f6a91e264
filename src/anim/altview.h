// The golfer in the play screen's two smaller alternative views: view 1 seen through camera
// slot 4, view 2 through slot 2 (the fly-over's camera, picture window 244). There the golfer
// is one still picture of the loaded swing set, chosen among twelve taken every 30 degrees
// round him by the camera's bearing seen from him (MIS000..MIS330, PTS.. with the putter),
// scaled to his size in that view, shown in window 232 (class 248) and hidden where the
// scenery stands in front.
#pragma once

#include "core/types.h"

inline constexpr WindowID kAnimAltViewWindow = 232;
inline constexpr u16 kAnimAltViewClass = 248;

// The alternative-view sprite mode: 0 none, 1 view 1, 2 view 2.
u16 AnimGetAltViewMode();
// The camera's bearing seen from the golfer in degrees, rounded to a multiple of 30 (0..330):
// the player's aim bearing less the bearing from slot `cameraSlot`'s eye to the ball, mirrored
// for a left-hander, with the corrections of sets 2 and 129. 0 while no player is current.
u16 AnimAltViewAngle(u16 cameraSlot);
// The arithmetic of the facing angle from the aim bearing and the eye's bearing (degrees).
u16 AnimAltViewAngleFrom(i32 aimDegrees, f64 eyeBearingDegrees, bool rightHanded, u8 set);
