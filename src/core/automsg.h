// Three small services: the scripted clicking's flag, the screen ids and the build report.
//
// The scripted clicking ("-automsg" ending the command line) drives the network set-up windows
// by itself; the script, a run of window messages, lies on the window floor (window/autoscript.h).
//
// The screen ids remember which top-level screen is current and which one to return to.
// The build report names the running executable and its file date.
#pragma once

#include <cstddef>

#include "core/types.h"

u16 AutoMsgIsEnabled();
void AutoMsgSetEnabled(u16 enabled);
WindowID ScreenGetCurrentID();
void ScreenSetCurrentID(WindowID wid);
WindowID ScreenGetPreviousID();
void ScreenSetPreviousID(WindowID wid);

// "<executable> compiled on <its modification time in ctime form>" (the time ends in a
// newline), or "Creation date for <executable> not found"; cut to the buffer's size.
void SysWriteBuildReport(char* buffer, size_t size);
// The make definitions of the named file, on standard output; nothing in the game calls it.
void SysPrintBuildInfo(const char* name);
