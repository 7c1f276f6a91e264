// A developer test screen of the dialog gadgets and a timed text channel (test build only).
//
// Screen 9300 holds: a stepped slider with the values 10, 20 and 30 (9301), a continuous slider
// from 10 to 20 (9302) and a vertical one at position 0 (9303), each with its value beside it;
// an edit box (9304); a list of 3 rows in 5 row windows (9305) and a list of 12 rows that
// scrolls (9306); a radio group of three (9307) inside a framed rectangle (9308); and channel 0
// typing the section "Gadgets" of TTYTEST.TXT in the start folder (a file the test writes; none
// leaves the channel idle), in window 1227 over a stand-in panel picture (window 1237).
//
// It prints to standard output, one line each:
// - "WINLOG <ms> <wid> <msg> <wParam> <lParam>" for the messages of the screen, the sliders and
//   the edit box, and for each slider command 15 to 19 a line after it was handled with the
//   slider's value as lParam: "WINLOG <ms> <wid> 273 <code> <GadGetSliderValue>";
// - "GADTEXT <wid> <text>" when editing ends (Enter or Escape), with the box's text;
// - "TTYLOG <ms> <report>" when the channel's update first reports the text's end (1 or 3).
#pragma once

#include "core/types.h"

inline constexpr WindowID kGadgetScreenId = 9300;
inline constexpr WindowID kGadgetSteppedId = 9301;
inline constexpr WindowID kGadgetContinuousId = 9302;
inline constexpr WindowID kGadgetVerticalId = 9303;
inline constexpr WindowID kGadgetEditId = 9304;
inline constexpr WindowID kGadgetShortListId = 9305;
inline constexpr WindowID kGadgetLongListId = 9306;
inline constexpr WindowID kGadgetRadioGroupId = 9307;
inline constexpr WindowID kGadgetFrameId = 9308;

// Registers the screen's classes and opens it under the root; 0 or the creation's error.
ErrorCode WinOpenGadgetScreen();
