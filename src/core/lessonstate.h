// The lesson mode state: whether the introductory lesson, a practice part or a lesson hole is
// running, and the script step being run. The swing code, the play of a hole and the ambient
// sound ask it and take another road while a lesson mode runs; only the lesson module sets it.
// All clear at program start, so every query answers 0 until a lesson starts.
#pragma once

#include "core/types.h"

// 1 while the lesson flag or the practice flag is set.
u16 LesIsLessonActive();
// The course-lesson flag: the player is on a lesson hole between practice parts.
u16 LesIsCourseLesson();
// The step kind (byte 4 of the current step's record); 0 while no step is current.
u8 LesGetLessonKind();

// For the lesson module: the three flags, and the current step's record (null for none; the
// record must stay while it is current).
void LesSetLessonFlags(u16 lesson, u16 practice, u16 courseLesson);
void LesSetCurrentStep(const u8* record);
// Clears the flags, the step, the level and the next-allowed flag.
void LesClearLessonState();

// The current lesson level (0 to 20): it chooses the analysis of a swing and the column of the
// feedback table. Set by each chapter start.
u8 LesGetLevel();
void LesSetLevel(u8 level);
// When set, showing the step buttons enables the next-step button: set by stepping on and by a
// swing that succeeded; nothing clears it but the start of a lesson.
u16 LesIsNextAllowed();
void LesSetNextAllowed(u16 allowed);
