// A developer test screen for the whole-program tests of the window system.
//
// It opens a full-screen window (id 9000) with two pads side by side, A (id 9001, at 100,100,
// 200x100) and B (id 9002, at 400,100, 200x100), and prints every message the three receive to
// standard output, one line each: "WINLOG <ms> <wid> <msg> <wParam> <lParam>", the time being the
// process clock. The character "d" makes the screen post two delayed messages to itself, 1000
// with a delay of 100 ms and then 1001 with 50 ms, and stay busy for 150 ms, so that both are due
// at the next pass.
#pragma once

#include "core/types.h"

inline constexpr WindowID kTestScreenId = 9000;
inline constexpr WindowID kTestPadAId = 9001;
inline constexpr WindowID kTestPadBId = 9002;
inline constexpr WindowMessage kTestLateMessage = 1000;   // posted first, 100 ms
inline constexpr WindowMessage kTestEarlyMessage = 1001;  // posted second, 50 ms

// Registers the test classes and opens the screen under the root; 0 or the creation's error.
ErrorCode WinOpenTestScreen();

