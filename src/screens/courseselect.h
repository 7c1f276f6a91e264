// The course select screen (1000): the installed courses in a list, the chosen course's
// picture, logo, ratings from tee index 3 and description, and the back and next buttons.
//
// It is built each time a road enters it (single round, tournament, a network game's start);
// the game layer enters it and its list lines and buttons act (they are the game layer's
// classes 68 and 69). The course list shows at most the lines that fit above the buttons.
#pragma once

#include "core/types.h"

inline constexpr WindowID kGscCourseSelect = 1000;
inline constexpr WindowID kGscCourseList = 1059;
inline constexpr WindowID kGscFirstCourseLine = 1060;
// Lines 20 pixels apart from y 126 down to the data-management button at y 310.
inline constexpr u16 kGscMaxCourseLines = 9;

// Builds the screen, hidden. 0, or the first failing window-system code; a course list that
// cannot be built is fatal.
ErrorCode GscCreateCourseSelectScreen();
// Shows the course's picture and logo, its tee-3 ratings and its description in the screen's
// windows. The first failing code.
ErrorCode GscLoadCoursePictures(u32 course);
