// The system options screen (window 730): the player's machine-wide preferences on two pages, a
// game page (display and control switches, units, mouse hand, the mouse calibration) and a sound
// page (five sound switches with their volumes and test buttons, the commentary level and the
// music quality).
//
// It is built afresh each time it opens, from the main menu or from the in-game menu, which
// remember the screen to return to. Each control writes its option as soon as it is used; the
// back button writes SYSOPTS.CFG and goes back. Switching sound or commentary on when the
// machine cannot play it asks first, and a yes saves the options and ends the program in order
// (code 0), since sound is set up only at start.
#pragma once

#include "core/types.h"

// Window ids of the screen.
enum : WindowID {
  kSysOptScreen = 730,
  kSysOptGameTab = 734,
  kSysOptGamePage = 735,
  kSysOptSoundTab = 736,
  kSysOptSoundPage = 737,
  kSysOptBack = 738,
  kSysOptTabEnd = 740,
  kSysOptTabMarker = 741,
  kSysOptCalibrate = 766,
};

// Builds the screen hidden, with the game page shown; the window system's code of the first
// failure, else 0. Font 0 is current afterwards.
ErrorCode GscCreateSystemOptionsScreen();

// Shows the chosen tab's page and hides the other's. The hand-over to a screen shows all its
// children; the screen's procedure then calls this so that only one page stands.
void SysOptShowChosenPage();

// The step values of the sliders: 33 volume steps (4 x i, the last 127), 21 commentary-level
// steps (5 x i), 6 music-quality steps (20 x i); and the step a stored option starts on.
u32 GscVolumeStepValue(u16 step);
u16 GscVolumeStartStep(u16 volume);

// Window procedures (classes 233 to 238).
i16 GwpSysOptLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);        // 233
i16 GwpSysOptSwitchProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 234
i16 GwpSysOptBackProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);        // 235
i16 GwpCalibrateLinkProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 236
i16 GwpSoundTestButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 237
i16 GwpVolumeSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 238

// ---- tests ----------------------------------------------------------------------------------

// Stands in for the machine's answers the switches ask (sound card, commentary), the question's
// answer and the end of the program; null members give the real ones.
struct SysOptHooksForTests {
  u16 (*soundAvailable)() = nullptr;
  u16 (*commentaryEnabled)() = nullptr;
  u16 (*askQuestion)(const char* text) = nullptr;  // 1 for yes
  void (*endProgram)() = nullptr;
};
void SysOptSetHooksForTests(const SysOptHooksForTests* hooks);
