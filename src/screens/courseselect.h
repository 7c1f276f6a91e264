// The course select screen (1000): the installed courses in a list, the chosen course's
// picture, logo, ratings from tee index 3 and description, and the back and next buttons.
//
// It is built each time a road enters it (single round, tournament, a network game's start);
// the game layer enters it. Its list lines and its two buttons act through classes 68 and 69. The course list shows at most the lines that fit above the buttons.
#pragma once

#include "core/types.h"
#include "window/screenids.h"

inline constexpr WindowID kGscCourseList = 1059;
inline constexpr WindowID kGscFirstCourseLine = 1060;
// Lines 20 pixels apart from y 126 down to the data-management button at y 310.
inline constexpr u16 kGscMaxCourseLines = 9;

// Builds the screen, hidden. 0, or the first failing window-system code; a course list that
// cannot be built is fatal.
ErrorCode GscCreateCourseSelectScreen();
// The list lines (class 68): lit under the pointer, one chosen at a time; choosing a line makes
// its course current and shows it.
i16 GamCourseListLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Back (1010) and next (1012) (class 69): back clears the players and goes home to the main
// menu; next opens the chosen course and goes on to the tournament set-up in a tournament, else
// to the match set-up. Both take the course select screen down.
i16 GamCourseSelectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Shows the course's picture and logo, its tee-3 ratings and its description in the screen's
// windows. The first failing code.
ErrorCode GscLoadCoursePictures(u32 course);
