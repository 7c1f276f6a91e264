// A developer test screen of what is drawn into the photograph (test build only).
//
// The first tee photograph of the demo course in a stand-in play window 200 (a picture window
// that the photo cache lends its photograph), with the flag's windows 340 to 345, the shadow
// window 152, and the stand-in golfer beside the ball, painted as a flat figure so that the
// cut-outs show. It runs frame by frame: the cloth waves with the wind, the shadow steps through
// its frames. Keys: "d" takes a divot with a full pitching wedge and runs the effects for 3 s,
// "w" plays a splash at a water point (or 25 m ahead when the view shows no water), "l" turns
// the view 45 degrees to the right so that the pin lies off to the left. The figure's window
// covers the screen, so that it is the window under the pointer and takes the keys.
#pragma once

#include "core/types.h"

inline constexpr WindowID kSceneFigureId = 9301;

ErrorCode TstOpenSceneScreen();
