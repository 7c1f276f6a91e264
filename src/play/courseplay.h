// The course in play: loading the scene of a course (its card, then its materials, divots, flag
// pictures and ground effects) and of a hole (landscape, hole file, photo database, the players
// on the tee and the first photograph), freeing them, the tee as the game sees it (a lesson's
// or a saved shot's own), the course list agreed with the other machines, the course
// description in a window, and the rating's adjustment for the conditions.
//
// The records these fill are course/course.h's, which link with the course's data below the
// simulation; this module reaches the photographs, the golfer's video, the players, the
// lessons, the network and the window system, so it links with the scene above it.
#pragma once

#include "core/types.h"

// CrsUnloadCourse and frees the installed-course list.
void CrsShutdown();

// The rating's adjustment for gusts and a firm course, from the match settings.
void CrsSetConditionsAdjust();

// The tee from the hole record, or the lesson's or the saved shot's while those run.
void CrsGetTeePos(WorldPos* out, u16 tee);

// Builds the list and agrees it with the other machines of a network game.
void CrsAgreeCourseList();
ErrorCode CrsLoadCourseDescription(u32 course, MemHandle* text, u16 which, WindowID window);

// The course file, the installed folder, then the course's materials, divots, flag pictures
// and ground effects.
void CrsLoadCourseData(u32 course);

void CrsLoadHole00();
// The landscape, the hole file and the players on the tee.
ErrorCode CrsLoadHole();
void CrsFreeHole();
void CrsUnloadCourse();
