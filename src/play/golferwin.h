// The golfer window's paint (window 242 of the play and swing-trial screens): the swing's
// animation frame drawn into the scene behind whatever stands nearer. The window's procedure
// (class 31) sends its paint message here with the frame to show in wParam (the swing sends
// F >> 5, a frame in 1/75 s of the animation's time).
#pragma once

#include "core/types.h"

// Draws the loaded swing animation at `frame` (its time in 1/75 s); nothing when no swing
// animation is loaded. 0, or the animation's error for a damaged frame.
ErrorCode GamPaintGolferWindow(WinHandle hwnd, u16 frame);
