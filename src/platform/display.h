// The game's one window and its event pump.
//
// The window is titled "The Teemark" and shows a 640x480 picture scaled to the screen with the
// aspect kept (full-screen on the desktop; TEEMARK_WINDOWED=1 gives a 640x480 window for
// development). Headless runs use SDL's offscreen driver and behave the same. Window events
// reach the game's window procedure as the Win32 messages it was written for: focus changes as
// 6 (activate) with wParam 1 or 0.
#pragma once

#include <cstdint>

namespace disp {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// The Win32 messages the pump passes on.
inline constexpr unsigned kMsgActivate = 6;

using WindowProc = intptr_t (*)(unsigned message, uintptr_t wParam, intptr_t lParam);

// Opens the window; false when the video system or the window cannot be had.
bool CreateMainWindow(const char* title, WindowProc proc);
void DestroyMainWindow();
bool HasMainWindow();

// Reads every pending system event: window events go to the window procedure, input events to
// the input devices. Called from the input pass and from every long loop.
void PumpEvents();

// The user closed the window or the process was asked to end (SIGTERM, SIGINT).
bool QuitRequested();
// The game's window has the keyboard focus (always, when headless).
bool HasFocus();

}  // namespace disp
