// The lesson mode state; see lessonstate.h.
#include "screens/lessonstate.h"

#include "sim/simservices.h"

namespace {

// The mode state kept for the whole program. Starting values mean no lesson, no step, and going on
// not yet allowed.
struct LessonState {
  u16 lesson = 0;
  u16 practice = 0;
  u16 courseLesson = 0;
  // Borrowed pointer to a packed step; the setter copies nothing, so the record must stay alive
  // while it is set here.
  const u8* step = nullptr;
  u8 level = 0;
  u16 nextAllowed = 0;
};
LessonState g;

}  // namespace

u16 LesIsLessonActive() { return g.lesson != 0 || g.practice != 0 ? 1 : 0; }
u16 LesIsCourseLesson() { return g.courseLesson; }
// Byte 4 of the packed step is its kind. Without a step the result is 0, which is also a
// demonstration's kind.
u8 LesGetLessonKind() { return g.step != nullptr ? g.step[4] : 0; }

void LesSetLessonFlags(u16 lesson, u16 practice, u16 courseLesson) {
  g.lesson = lesson;
  g.practice = practice;
  g.courseLesson = courseLesson;
}

void LesSetCurrentStep(const u8* record) { g.step = record; }
void LesClearLessonState() { g = LessonState{}; }

u8 LesGetLevel() { return g.level; }
void LesSetLevel(u8 level) { g.level = level; }
u16 LesIsNextAllowed() { return g.nextAllowed; }
void LesSetNextAllowed(u16 allowed) { g.nextAllowed = allowed != 0 ? 1 : 0; }

// The wind's clouds ask through the simulation's table (sim/simservices.h).
const SimServicesFiller kFillSimServices([](SimServices& s) { s.lessonActive = LesIsLessonActive; });
