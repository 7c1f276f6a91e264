// Placeholders of the game-screen services; see pending.h for what a neutral answer means here.
#include "screens/pending.h"

// Placeholder: lessons; none runs.
u16 LesLessonFileExists() { return 0; }
u16 LesStartLessonMode() { return 0; }
void LesEnableLessonText() {}  // no lesson text to allow yet
u16 LesIsLessonActive() { return 0; }
u16 LesIsCourseLesson() { return 0; }
u16 LesGetPanelRect(u16 /*rect*/[4]) { return 0; }
u16 LesStepLessonText() { return 3; }

WorldPos* LesGetLessonTee(WorldPos* out) {
  *out = WorldPos{};
  return out;
}

// Placeholder: the FB bar; never shown, so it masks nothing.
u16 FbbIsBarVisible() { return 0; }
void FbbMaskBarArea(MemHandle /*mask*/, const i16 /*rect*/[4]) {}

// Placeholder: the play screen.
WorldPos* GamGetSavedShotTee(WorldPos* out) {
  *out = WorldPos{};
  return out;
}

u16 GscGetLowerPanelRect(i16 /*rect*/[4]) { return 0; }
void LesForgetGuestPlayer(u16 /*fileNumber*/) {}
