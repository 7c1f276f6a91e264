// The opening at start-up: a blank screen, the sound sting with the "presents" picture, the
// title background with the title dissolving in, the video sting in a window over the title,
// and a dissolve into the background of the screen that comes next (the mouse calibration, a
// lesson or the main menu). Every wait and every batch of a dissolve can be cut short by a
// mouse button or Esc, which skips the rest.
//
// Windows: 1903 (class 63, the whole screen, the picture the opening is shown on), its children
// 1904 (class 32, the finished title, later the next background) and 1905 (class 35, the video
// window at 205, 0). The waits count from a reference time in ticks of the program clock
// (1193 a millisecond), compared by unsigned difference of the low 32 bits.
//
// The main routine enables the opening (not with "-wireplay"), runs it once the first screen is
// open, and destroys its windows afterwards, giving the first screen back.
#pragma once

#include "core/types.h"
#include "window/window.h"

inline constexpr WindowID kIntroWindow = 1903;
inline constexpr WindowID kIntroTitleWindow = 1904;
inline constexpr WindowID kIntroVideoWindow = 1905;
inline constexpr i16 kIntroVideoX = 205;

void IntroEnable();
// Creates the three windows, hidden, when the opening is enabled (at game initialisation).
void IntroCreateWindows();
void IntroDisable();
// Creates the windows and plays the opening when enabled; a skip is no error. Any other
// failure (a picture that cannot be loaded) ends the program.
ErrorCode IntroRun();
// When enabled: destroys window 1903 and its children and shows the screen that was current
// when the opening began.
void IntroDestroy();
void IntroMarkTime();
// Waits until the reference time + ms (at the quick pace a tenth of the gap since the last wait's
// ms, from now), pumping the input (twice at least; the step's cue raised after the first) and
// feeding the sound stream. 0, or 86 when a skip was asked for.
ErrorCode IntroWaitUntil(u32 ms);
// 86 when a mouse button is down or was pressed since the last look, or Esc was typed, else 0.
ErrorCode IntroSkipRequested();
WinHandle IntroGetWindow();
u16 IntroIsVideoPlaying();
i16 IntroWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// The dissolves' shift registers, for tests: the next value after s.
inline u32 IntroTitleStep(u32 s) { return (s >> 1) ^ ((s & 1) != 0 ? 0x20400u : 0u); }
inline u32 IntroScreenStep(u32 s) { return (s >> 1) ^ ((s & 1) != 0 ? 0x72000u : 0u); }

// ---- for tests ---------------------------------------------------------------------------------

// The steps of the last run: the number of the step the sequence ended in and its result.
struct IntroRunView {
  u16 lastStep = 0;
  ErrorCode result = 0;
  u32 stingSamples = 0;
};
