// The lesson mode state; see lessonstate.h.
#include "core/lessonstate.h"

#include "platform/statereset.h"

namespace {

struct LessonState {
  u16 lesson = 0;
  u16 practice = 0;
  u16 courseLesson = 0;
  const u8* step = nullptr;
  u8 level = 0;
  u16 nextAllowed = 0;
};
LessonState gLessonState;

}  // namespace

u16 LesIsLessonActive() { return gLessonState.lesson != 0 || gLessonState.practice != 0 ? 1 : 0; }
u16 LesIsCourseLesson() { return gLessonState.courseLesson; }
u8 LesGetLessonKind() { return gLessonState.step != nullptr ? gLessonState.step[4] : 0; }

void LesSetLessonFlags(u16 lesson, u16 practice, u16 courseLesson) {
  gLessonState.lesson = lesson;
  gLessonState.practice = practice;
  gLessonState.courseLesson = courseLesson;
}

void LesSetCurrentStep(const u8* record) { gLessonState.step = record; }
void LesClearLessonState() { gLessonState = LessonState{}; }

u8 LesGetLevel() { return gLessonState.level; }
void LesSetLevel(u8 level) { gLessonState.level = level; }
u16 LesIsNextAllowed() { return gLessonState.nextAllowed; }
void LesSetNextAllowed(u16 allowed) { gLessonState.nextAllowed = allowed != 0 ? 1 : 0; }

// Joins the tests' one reset of every module (platform/statereset.h): the lesson mode is core's,
// so a test of any floor starts outside a lesson.
const StateReset kLessonStateReset(kStateLayerCore, LesClearLessonState);
