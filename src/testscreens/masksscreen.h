// A developer test screen of the depth masks: two flat squares drawn into the tee photograph of
// the demo course's first hole through their masks.
//
// It loads the photograph as the photo screen does, marks the photograph's solids and builds
// the view list, and picks the nearest tree of the view whose middle is well on screen. A red
// square one tree-width across is drawn 10 m behind the tree over its left edge (the tree and
// whatever else stands nearer keep the photograph's pixels), and another 15 m from the camera
// below it (whole). The screen (id 9400) prints one line per square:
// "MASKS <behind|front> <left> <top> <size> <hidden pixels>".
#pragma once

#include "core/types.h"

inline constexpr WindowID kMasksScreenId = 9400;

// Loads, builds and draws as above; 0 or the window creation's error. No tree in view is fatal.
ErrorCode WinOpenMasksScreen();
