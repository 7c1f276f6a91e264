// The crash report: the frame around the main routine, the final shutdown that writes
// error.txt after a fatal error, and the start of the report program.
//
// error.txt lies in the current folder and holds the fatal error's text exactly as kept (at
// most 399 characters); it is written before the report program ("error.exe", our
// teemark-errorreport) is started, and the game does not wait for that program.
#pragma once

#include "core/types.h"

// Runs RunMainRoutine and returns its result.
u16 SysRunGuarded();
// The last step before the process ends: releases display and input, and writes error.txt and
// starts the report program when a fatal error was recorded.
void SysShutdown();
// Nonzero when the program was started (or one started earlier is still running).
u32 SysStartErrorReporter(const char* program);
