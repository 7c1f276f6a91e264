// Developer test screens of the live swing (test build only).
//
// "swing": a new human player on the back tee of the demo course's hole 1, with the driver and
// no wind, plays one live swing from the mouse (in tests, the input script) and its flight to
// rest. The golfer is drawn into the tee photograph frame by frame. When the ball rests the
// screen prints "name: value" lines on standard output (samples, the path indexes and
// amplitudes, V, slice, fade, direction, timing, rest position and lie, and the result code)
// and writes the recorded shot block to SWING.REC in the current folder.
// "swingreplay": the same tee; SWING.REC is loaded (MouReplaySwing) and replayed in swing mode
// 0, and the same lines are printed (a bad file prints "replay_error: 90").
#pragma once

#include "core/types.h"

inline constexpr WindowID kSwingScreenId = 9401;

ErrorCode TstOpenSwingScreen();
ErrorCode TstOpenSwingReplayScreen();
