// Game-screen services that the core, the display and window system and the course scene call:
// placeholders until the lessons, the saved-shot replay and the play screen's lower panels
// are written.
//
// Each of those modules, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include. Until then every function gives the neutral answer of a program in
// which no lesson runs, no lesson file waits, the FB bar and the lower panels are not shown and
// no saved shot is replayed: flags 0, rectangles left alone, tee positions at the origin.
#pragma once

#include "core/types.h"

// ---- Lessons --------------------------------------------------------------------------------------
// The lessons live in screens/lesson.h (modes, screens, the lesson tee and the panel rectangles),
// screens/lessonfiles.h (LesEnableSpeech, LesStepLessonText) and screens/lessonfeedback.h (the
// swing hooks).

// ---- Play screen --------------------------------------------------------------------------------
// The lessons answer GscGetLowerPanelRect (screens/lesson.h); the saved-shot replay is the hall
// of fame's (screens/halloffame.h).

// ---- Screens of the game --------------------------------------------------------------------------
// The swing trial on screen 200 is screens/mtvl.h's; data management's swing-set button is
// screens/datamgmt.h's.
