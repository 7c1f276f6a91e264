#include "core/lessonstate.h"

#include <gtest/gtest.h>

namespace {

TEST(LessonState, EveryQueryAnswersZeroBeforeAnyLesson) {
  EXPECT_EQ(LesIsLessonActive(), 0);
  EXPECT_EQ(LesIsCourseLesson(), 0);
  EXPECT_EQ(LesGetLessonKind(), 0);
}

// Lesson or practice makes a lesson active; a lesson hole between practice parts is a course
// lesson that is not active; the step kind is byte 4 of the current record.
TEST(LessonState, FlagsAndStepKind) {
  struct Case {
    u16 lesson, practice, course, active;
  } cases[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    LesSetLessonFlags(c.lesson, c.practice, c.course);
    EXPECT_EQ(LesIsLessonActive(), c.active);
    EXPECT_EQ(LesIsCourseLesson(), c.course);
  }
  const u8 record[8] = {0, 0, 0, 0, 17, 0, 0, 0};
  LesSetCurrentStep(record);
  EXPECT_EQ(LesGetLessonKind(), 17);
  LesClearLessonState();
  EXPECT_EQ(LesIsLessonActive(), 0);
  EXPECT_EQ(LesIsCourseLesson(), 0);
  EXPECT_EQ(LesGetLessonKind(), 0);
}

}  // namespace
