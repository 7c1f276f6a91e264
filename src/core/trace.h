// The developer traces: TRACE_DB, the file the window loop writes its timer table to, and the
// checkpoints the start-up and shutdown pass (they record nothing in this build). They stand
// apart from the main routine so that a floor that traces does not bring the main routine, and
// with it the whole game, into its program.
#pragma once

// Appends the text and a newline to TRACE_DB in the current folder; the first call of a run
// starts the file afresh.
void WriteTraceDb(const char* text);
// A developer trace point; this build records nothing.
void SysTraceCheckpoint(const char* text);
