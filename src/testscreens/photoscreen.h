// A developer test screen of one course photograph.
//
// Loads hole 1 of the demo course (course 3) as the game does, picks the photograph that best
// shows the back tee, has the photo loader decode it and repaint its sky and clouds, and shows
// it in a full-screen window (id 9101) with nothing drawn over it. The whole-program tests shot
// it headless to see the photo chain end to end on the real screen.
#pragma once

#include "core/types.h"

inline constexpr WindowID kPhotoScreenId = 9101;
inline constexpr u8 kPhotoScreenCourse = 3;
inline constexpr u8 kPhotoScreenHole = 1;

// Loads the course, the hole and its tee photograph (a failure of any of them is fatal, as in
// play), registers the screen's class and opens it under the root, painted; 0 or the window
// creation's error.
ErrorCode WinOpenPhotoScreen();

// The photograph the screen shows (0 before it is opened).
u16 WinGetPhotoScreenPhoto();

// The two halves of the screen, for other test screens over the same photograph: the load of
// the course, the hole and the tee photograph (camera slot 0 and depth slot 0 become the
// photograph's), and the photograph blitted to the whole screen.
void WinLoadTeePhotograph();
void WinPaintTeePhotograph();
// A stand-in play window 200 (a 640 x 480 picture window under the root with `children` child
// slots) lent the cached tee photograph, whose handle goes to *picture; 0 or the creation's
// error. The photograph must be cached (WinLoadTeePhotograph), else the program stops.
ErrorCode WinCreatePhotoPlayWindow(WinHandle* out, u16 children, MemHandle* picture);

