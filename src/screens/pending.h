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
// Placeholder: these screens are not built yet. Each screen procedure hands every message to the
// window system's default; each creator makes only the screen's top window (its id and class,
// the whole screen, hidden and empty) under the root, so that the game layer's hand-overs run.
// The front end's screen procedures are screens/frontend.h's.

i16 GwpScoreCardProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 GwpScoreCardPageProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// Screen creators: 0, or the window system's error.
ErrorCode GscCreateMtvlScreen();                // the swing trial on screen 200, class 214

// Placeholder: the score card (screen 400) is not built; the end of a hole makes its top window
// (class 212, hidden, built once and kept) and hands over to it. Nothing else is shown: no
// page for `mode` (0 group page, 1 standings, 2 the remembered page), no scrolling to the hole,
// no round result, no offer to save the round (0).
ErrorCode ScdCreateScoreCard(u32 mode);
void ScdScrollToCurrentHole();
void ScdShowRoundResult();
u16 ScdOfferSaveRound();

// Placeholder: the registrar of the score card's classes registers nothing until that screen
// exists.
void GscRegisterScoreCardClasses();

// Placeholder: the round's result screen belongs to the score card's screens, not built yet:
// no result screen opens.
// Placeholder: the match-strokes message belongs to the score card's issue; until it lands no
// message is shown (0) and the play view opens at once.
u16 GwpShowMatchStrokes();
void GscOpenRoundResultScreen();

// ---- What the game layer's roads ask of screens not built yet -------------------------------------


// Placeholder: the swing trial (the shot viewer on screen 200) is built with the options
// screens; until then player creation makes its trial button disabled (0 here).
u16 GscIsSwingTrialBuilt();
// Placeholder: data management's swing-set button (709) follows the golfer chosen on player
// creation; it is not built yet, so there is nothing to refresh.
void DmCreateSwingButton();
