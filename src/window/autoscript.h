// The scripted clicking ("-automsg" ending the command line; core/automsg.h keeps the flag)
// drives the network set-up windows by itself, so that a machine can join a network game with
// nobody at it; the message dialogue also closes its notices by itself in this mode. Each step
// waits up to 10 s for its window, sends it one message and lets the input pass run until the
// step's pause is over; a window that never comes ends the script (nothing more is sent). Times
// are the runtime's clock(): wall-clock milliseconds since the program started (os::ClockMs).
// It lies on the window floor because every step is a window message.
#pragma once

#include "core/types.h"

// Runs the script unless `skip` is non-zero; 0.
u32 AutoMsgRunScript(u32 skip);
// 1 when a step's window did not come in time during the last run.
u16 AutoMsgScriptFailed();

// Called after each input pass of the script (tests move their clock through it).
void AutoMsgSetPassHookForTests(void (*hook)());
