// The main routine: every service brought up in a fixed order, the main loop, and the staged
// shutdown that takes the machine down again.
//
// RestoreMachineState runs numbered stages 0 to 14. The stage counter advances before each
// stage's work, so a call made while a stage runs (a fatal error inside shutdown) resumes with
// the next stage, and a call after the last stage does nothing. The fatal-error report calls it
// too (through core's table, core/services.h), which is why it must be safe to enter twice.
//
// Core stands below everything the main routine starts: the screen, the sound, the course, the
// game and its screens, the network. So it runs its own steps (memory, the options, the drives,
// the input devices, the prefetch, the stage counter) itself and reaches every other step
// through one table, `MainRoutineSteps`, that main installs before it hands over (src/main.cpp),
// as an engine calls the module loaded above it. The table names the steps in the routine's
// order; until one is installed (unit tests of core) every step does nothing, the screen and
// the sound answer that they could not start, and nothing is left to shut down.
#pragma once

#include "core/types.h"

struct MainRoutineSteps {
  // ---- start -----------------------------------------------------------------------------------
  // Before anything: the player table cleared, the opening enabled.
  void (*clearGame)() = [] {};
  // The course's media (before memory: it only notes the drives' state).
  void (*openMedia)() = [] {};
  // The display: 1 when it started.
  u16 (*openDisplay)() = [] { return u16{0}; };
  // The sound card at `rate`: 1 when it is available.
  u16 (*startSound)(u32 rate) = [](u32) { return u16{0}; };
  void (*setStreamFormat)(u32 rate, u16 buffers) = [](u32, u16) {};
  // The commentary in `language` from the data folder: 0 when it cannot run.
  u16 (*startCommentary)(const char* dataPath, const char* language) = [](const char*, const char*) {
    return u16{0};
  };
  void (*enableLessonSpeech)() = [] {};
  // The landscape's curve table, built once before the screen opens.
  void (*buildCurveTable)() = [] {};
  // The screen proper (its buffers and palette): the first error.
  ErrorCode (*openScreen)() = [] { return ErrorCode{0}; };
  // The start-up music (its own stream format), when the options ask for it.
  void (*playStartMusic)() = [] {};
  // The game: the course, the game layer and its screens, the players, the prefetch (core's,
  // called back), the first screen or the lesson, the opening; then the main loop until quit.
  void (*runGame)() = [] {};

  // ---- the staged shutdown (RestoreMachineState), each in its stage ---------------------------
  void (*closeNetwork)() = [] {};        // 1: the session and the network, when started
  void (*stopCommentary)() = [] {};      // 2
  void (*fadeOutMusic)() = [] {};        // 3
  void (*stopSound)() = [] {};           // 4
  void (*stopGame)() = [] {};            // 5: what the game layer took
  void (*closeCourse)() = [] {};         // 6
  void (*closeScreen)() = [] {};         // 8
  void (*closeMedia)() = [] {};          // 14, first
  void (*closeSpareHandle)() = [] {};    // 14, last
};

// Installs the steps (copied); null puts back the steps of a program with nothing above core.
void InstallMainRoutineSteps(const MainRoutineSteps* steps);

// 0 after a normal end, 1 when the screen or the input devices could not be started.
u16 RunMainRoutine();
u16 RestoreMachineState();

// The next shutdown stage, 0 to 15.
i16 GetShutdownStage();

// Test hook: called with each stage number as the stage begins its work.
using ShutdownStageHook = void (*)(int stage);
void SetShutdownStageHook(ShutdownStageHook hook);
