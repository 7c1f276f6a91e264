// Three small services: the scripted clicking, the screen ids and the build report.
//
// The scripted clicking ("-automsg" ending the command line) drives the network set-up windows
// by itself, so that a machine can join a network game with nobody at it; the message dialogue
// also closes its notices by itself in this mode. Each step waits up to 10 s for its window,
// sends it one message and lets the input pass run until the step's pause is over; a window
// that never comes ends the script (nothing more is sent). Times are the runtime's clock():
// wall-clock milliseconds since the program started (os::ClockMs).
//
// The screen ids remember which top-level screen is current and which one to return to.
// The build report names the running executable and its file date.
#pragma once

#include <cstddef>

#include "core/types.h"

u16 AutoMsgIsEnabled();
void AutoMsgSetEnabled(u16 enabled);
// Runs the script unless `skip` is non-zero; 0.
u32 AutoMsgRunScript(u32 skip);
// 1 when a step's window did not come in time during the last run.
u16 AutoMsgScriptFailed();

WindowID ScreenGetCurrentID();
void ScreenSetCurrentID(WindowID wid);
WindowID ScreenGetPreviousID();
void ScreenSetPreviousID(WindowID wid);

// "<executable> compiled on <its modification time in ctime form>" (the time ends in a
// newline), or "Creation date for <executable> not found"; cut to the buffer's size.
void SysWriteBuildReport(char* buffer, size_t size);
// The make definitions of the named file, on standard output; nothing in the game calls it.
void SysPrintBuildInfo(const char* name);

// Called after each input pass of the script (tests move their clock through it).
void AutoMsgSetPassHookForTests(void (*hook)());
