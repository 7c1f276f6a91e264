// A developer test screen of the golfer animation (test build only).
//
// The back-tee photograph of hole 1 of the demo course in a stand-in play window 200, a new
// player on the tee with the driver, his swing loaded, scaled and placed at the ball, and its
// shadow in window 152. The golfer stands at address. Keys: "s" plays the swing through in real
// time and holds its finish; "a", "t" and "f" show the frames of address, the top of the back
// swing and the finish (the swing table's positions), so that a script can shoot each exactly.
// The screen's own window (9302) covers the screen and takes the keys.
#pragma once

#include "core/types.h"

inline constexpr WindowID kGolferScreenId = 9302;

ErrorCode TstOpenGolferScreen();
