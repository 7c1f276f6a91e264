// The green grid's test screen (test build only, TEEMARK_TEST_SCREEN=green).
//
// The first hole of the demo course is loaded and its player put 8 m short of the pin; with
// option 2 (the green grid) on, the photograph chosen for him is loaded as its view variant,
// which the photo cache draws the grid into, and the plain variant beside it. The screen shows
// the variant with the grid, and the plain one from 3 s after it opens. On opening it prints the green's
// border as the camera projects it, one "GREENBORDER <x> <y>" line a point.
#pragma once

#include "core/types.h"

ErrorCode WinOpenGreenScreen();
