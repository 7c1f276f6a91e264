// The main routine: every service brought up in a fixed order, the main loop, and the staged
// shutdown that takes the machine down again.
//
// RestoreMachineState runs numbered stages 0 to 14. The stage counter advances before each
// stage's work, so a call made while a stage runs (a fatal error inside shutdown) resumes with
// the next stage, and a call after the last stage does nothing. The fatal-error report calls it
// too (through core's table, core/services.h), which is why it must be safe to enter twice.
#pragma once

#include "core/types.h"

// 0 after a normal end, 1 when the screen or the input devices could not be started.
u16 RunMainRoutine();
u16 RestoreMachineState();

// The next shutdown stage, 0 to 15.
i16 GetShutdownStage();

// Test hook: called with each stage number as the stage begins its work.
using ShutdownStageHook = void (*)(int stage);
void SetShutdownStageHook(ShutdownStageHook hook);
