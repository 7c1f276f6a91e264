// The course disc: which disc the current part of the course needs, where the course was
// opened from, and how long the disc drive may rest between two keep-awake reads.
//
// Plain state that the card of a course (course/course.h) and the ground effects' reader set,
// kept apart from the disc prompt and the keep-awake reads (play/media.h) so that the course's
// data links without the window system and the network.
#pragma once

#include "core/types.h"

// 1 when the hole's disc (field 4 of the card) is the one the course needs now.
u16 CrsIsCourseDiscNeeded(u16 hole);
void CrsGetDiscInfo(u16* disc, u32* source);
void CrsSetNeededDisc(u16 disc);
void CrsSetCourseSource(u32 course);

// CDSpinTime of GROUNDFX.TXT, milliseconds (default 1000); its reader hands it over.
void CrsSetSpinTime(u32 milliseconds);
u32 CrsGetSpinTime();
