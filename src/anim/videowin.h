// The video window (class 35): windows 244 (the hole's fly-over on the play screen), 1235 (the
// lessons' videos) and 1905 (the intro's sting). The window's picture is the frame the player
// draws into; the caller's loop sends it commands (message 273, the command in wParam) and the
// window works out from the clock which frame is due.
//
// Commands: 39 (frame count in the high word of lParam) prepares a video: the stop flag is
// cleared, frame 0 drawn into the picture (keyed or plain as the player's keyed-draw flag
// says) and the clock started; 41 restarts the clock (a lesson starts it with the speech); 40
// draws the frame due from the elapsed time and the frame period, decoding forward, and sets
// the stop flag once the last frame has had its time. For the fly-over: 29 (a fly-over was
// loaded) clears the inside of window 244 within its frame; 30 (start frame in the low word,
// the frame that sees the ball in the high word) seeks to the start, enlarged into the frame,
// with camera slot 2 set for it and the ball's dot drawn as the first; 28 shows the frame due
// at 12 frames a second from that start, with camera slot 2 and the dot; 31 stops. Each
// repaints the window; every other message goes to the picture window procedure.
//
// Ticks of the program clock (1193046 a second), compared by unsigned difference.
#pragma once

#include "core/types.h"
#include "window/window.h"

inline constexpr WindowID kVidFlybyWindow = 244;

i16 GamVideoWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// The frame the window showed last (for tests).
u16 VidWindowLastFrameForTests();
