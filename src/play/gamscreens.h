// The screens as the game sees them: one table of functions that the screens install at start-up
// (screens/screentable.cpp, called by main), as the network screens install theirs (gamnet.h).
// The game stands a floor below the screens (docs/design.md, "Floors"): the flow between the
// screens, the play of a hole, the swing and the player table decide what happens, and the
// screens show it. So the game never includes a screen's header; where it opens a screen, fills a
// panel, asks the feedback bar, hands a shot to the lessons or reads the quick-start data, it
// calls through this table alone.
//
// Every entry has an answer before anything is installed (unit tests of the game, a tool): the
// answer of a program without screens. Nothing is made or shown (no error), every question is
// answered 0 (no bar shown, no quick-start players, no lesson took the shot), and nothing is told.
// The tests' one reset puts those answers back; a test that needs the screens installs them.
#pragma once

#include <string_view>

#include "core/errors.h"
#include "core/types.h"
#include "window/window.h"

// The window of the feedback bar along the bottom of the play screen (screens/fbbar.h).
inline constexpr WindowID kGamFbBarWindow = 359;

struct GamScreenTable {
  // ---- the front end's screens: each built and shown, the first error ------------------------
  ErrorCode (*createMainMenu)() = [] { return ErrorCode{kErrNone}; };
  ErrorCode (*createCourseSelectScreen)() = [] { return ErrorCode{kErrNone}; };
  ErrorCode (*createMatchScreen)() = [] { return ErrorCode{kErrNone}; };
  ErrorCode (*createAIStatsScreen)() = [] { return ErrorCode{kErrNone}; };
  ErrorCode (*createShotViewerScreen)() = [] { return ErrorCode{kErrNone}; };
  ErrorCode (*createPlayOptionsScreen)() = [] { return ErrorCode{kErrNone}; };
  ErrorCode (*createSystemOptionsScreen)() = [] { return ErrorCode{kErrNone}; };
  ErrorCode (*createHallOfFameScreen)() = [] { return ErrorCode{kErrNone}; };
  ErrorCode (*createPracticeScreen)() = [] { return ErrorCode{kErrNone}; };
  ErrorCode (*createPlayScreen)() = [] { return ErrorCode{kErrNone}; };
  // The save screen in `mode` (saving a game, a round or a shot).
  ErrorCode (*openSaveScreen)(u16 mode) = [](u16) { return ErrorCode{kErrNone}; };
  // The in-game options box under `parent`.
  ErrorCode (*createOptionsScreen)(WinHandle parent, u16 expected, u32 mask) =
      [](WinHandle, u16, u32) { return ErrorCode{kErrNone}; };
  // A front-end text line lit or dimmed as the pointer enters and leaves it; true when the
  // message was one of those.
  bool (*lightTextLine)(WinHandle hwnd, WindowMessage msg, u8 lit, u8 rest) =
      [](WinHandle, WindowMessage, u8, u8) { return false; };

  // ---- the player screens ----------------------------------------------------------------------
  void (*refillPlayerLists)() = [] {};
  void (*fillPlayerCreateScreen)(u16 kind) = [](u16) {};
  void (*setPlayerSetupEditFlag)(u16 flag) = [](u16) {};
  void (*setPlayerSetupTitles)(TextID title, TextID subtitle) = [](TextID, TextID) {};
  // A message to a window of the player set-up screen, when it is up.
  void (*sendToPlayerSetup)(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam) =
      [](WindowID, WindowMessage, u16, u32) {};
  // The details of saved game `slot` in the save screen's list.
  ErrorCode (*showSavedGameDetails)(WinHandle list, u16 slot) = [](WinHandle, u16) {
    return ErrorCode{kErrNone};
  };

  // ---- the quick start's stored settings (screens/quickstart.h) -------------------------------
  u16 (*quickStartSettingsExist)() = [] { return u16{0}; };
  u16 (*quickStartLoad)() = [] { return u16{0}; };
  void (*quickStartReset)() = [] {};
  // The reset asked of the player: 1 when he confirmed it.
  u16 (*quickStartConfirmReset)() = [] { return u16{0}; };
  u16 (*quickStartPlayerCount)() = [] { return u16{0}; };
  u16 (*quickStartPlayerFileNumber)(u16 index) = [](u16) { return u16{0}; };
  u8 (*quickStartPlayerType)(u16 index) = [](u16) { return u8{0}; };

  // ---- the play screen's panels ---------------------------------------------------------------
  ErrorCode (*createClubDistancePanel)(WinHandle parent) = [](WinHandle) { return ErrorCode{kErrNone}; };
  ErrorCode (*createAfterShotPanel)(WindowID screen, u32 flags) = [](WindowID, u32) {
    return ErrorCode{kErrNone};
  };
  void (*updateStancePanel)() = [] {};
  // The score card in `mode`; its page turned to the current hole; the match's strokes shown
  // (1 when shown); the results of a match and of a round; the offer to save the round (1 when
  // it was made).
  ErrorCode (*createScoreCard)(u32 mode) = [](u32) { return ErrorCode{kErrNone}; };
  void (*scrollScoreCardToCurrentHole)() = [] {};
  u16 (*showMatchStrokes)() = [] { return u16{0}; };
  void (*showMatchResult)() = [] {};
  void (*showRoundResult)() = [] {};
  u16 (*offerSaveRound)() = [] { return u16{0}; };
  // The hall of fame's shot: back to its screen, and a saved shot's end.
  void (*leaveHallOfFameShot)() = [] {};
  ErrorCode (*endHallOfFameShot)(const WorldPos* start, LieWord lie) = [](const WorldPos*, LieWord) {
    return ErrorCode{kErrNone};
  };
  // The tee a saved shot plays back from (screens/halloffame.h), and a lesson's tee
  // (screens/lesson.h), which take the hole's tee's place (CrsGetTeePos). Without the screens:
  // the origin.
  WorldPos* (*savedShotTee)(WorldPos* out) = [](WorldPos* out) {
    *out = WorldPos{};
    return out;
  };
  WorldPos* (*lessonTee)(WorldPos* out) = [](WorldPos* out) {
    *out = WorldPos{};
    return out;
  };

  // ---- the feedback bar (screens/fbbar.h) ------------------------------------------------------
  u16 (*fbBarMode)() = [] { return u16{0}; };
  void (*resetFbBarMarks)() = [] {};
  void (*updateFbBar)(u16 row, u16 downSwing, f64 a, f64 b) = [](u16, u16, f64, f64) {};
  // Whether the bar shows, and its opaque pixels cleared from an 8-bit mask block covering the
  // rectangle (right and bottom exclusive): what a layer of the scene may not cover.
  u16 (*fbBarVisible)() = [] { return u16{0}; };
  void (*maskFbBarArea)(MemHandle mask, const i16 rect[4]) = [](MemHandle, const i16*) {};

  // ---- the lessons (screens/lesson.h, lessonfeedback.h, lessonfiles.h) -----------------------
  void (*endLesson)() = [] {};
  u16 (*practiceBack)() = [] { return u16{0}; };
  void (*restoreLessonSystemOptions)() = [] {};
  void (*lessonButtonCommand)(WindowID wid) = [](WindowID) {};
  void (*chooseLessonClub)() = [] {};
  void (*returnToPlayScreen)() = [] {};
  // A shot at rest handed to a lesson: 1 when the lesson took it.
  u16 (*handOverShot)(u16 result) = [](u16) { return u16{0}; };
  void (*showTurnPanels)() = [] {};
  // The lesson's panel over the play view: 1 with its rectangle while it shows.
  u16 (*lessonPanelRect)(u16 rect[4]) = [](u16*) { return u16{0}; };
  void (*forgetGuestPlayer)(u16 fileNumber) = [](u16) {};
  i16 (*stepLessonText)() = [] { return i16{0}; };
  // The swing captured for a lesson's feedback.
  void (*resetSwingCapture)() = [] {};
  i16 (*captureSample)(i16 sample) = [](i16) { return i16{0}; };
  void (*setSwingSide)(u16 flag, i16 dx, i16 dy) = [](u16, i16, i16) {};
  void (*trackBackSwing)(u16 hand, f32 speed) = [](u16, f32) {};
  void (*trackDownSwing)(u16 hand, f32 speed) = [](u16, f32) {};
  void (*swingProblem)(u16 code) = [](u16) {};
  void (*afterSwingFeedback)() = [] {};
  // The same comment given while a swing goes on: its words type on as the swing's passes step them.
  void (*giveSwingFeedback)() = [] {};
  u16 (*finishPendingText)() = [] { return u16{0}; };
  // A lesson swing swept through the ball without the button: no shot, and the player is told.
  void (*sweptWithoutButton)() = [] {};

  // ---- the test build's developer screens ------------------------------------------------------
  // Opens the test screen `name`: 1 when one was opened.
  u16 (*openTestScreen)(std::string_view name) = [](std::string_view) { return u16{0}; };
};

// Installs the screens' table (copied); null puts back the answers of a program without screens.
void GamInstallScreenTable(const GamScreenTable* table);
// The table in force.
const GamScreenTable& GamScreens();
