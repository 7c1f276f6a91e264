// The crash report: the frame around the main routine, the exception filter with its call-stack
// dump, the final shutdown that writes error.txt after a fatal error, and the start of the
// report program.
//
// error.txt lies in the report folder (os::ReportFolder: the player's settings folder once his
// folders are set up, since the data folder the game runs in may be read-only; the current
// folder before that), where the report program is started too. After a fatal error it holds the fatal error's text
// exactly as kept (at most 399 characters). After a fault (an access violation, a division by
// zero, an illegal instruction) it holds, per exception record:
//   "An Exception Occurred : C0000005"       the code in upper-case hexadecimal
//   "   at Address : 000055D0C1A2B3C4"       the faulting instruction, the pointer's full width
// and for an access violation either "Exception has insufficient parameters" (fewer than two)
// or "Call stack dump :" and at most ten "  From : " lines, the return addresses of the
// frame-pointer chain while they lie in the program's own code. The report is written before
// the report program ("error.exe", our teemark-errorreport) is started; the game does not wait
// for it. A fault then ends the process by its signal, without the staged shutdown.
#pragma once

#include "core/types.h"
#include "platform/faults.h"

inline constexpr u32 kSysReportSize = 1024;
inline constexpr int kSysCallStackLines = 10;

// Runs the main routine (RunMainRoutine, handed down from main()) with SysExceptionFilter
// watching for faults and returns its result.
u16 SysRunGuarded(u16 (*mainRoutine)());
// Writes the report of the fault to error.txt and starts the report program; answers 0 (go on
// searching), so the fault goes on to the system's handling. Runs inside a signal handler: it
// only formats by hand into a fixed buffer and uses the platform's signal-safe calls.
i32 SysExceptionFilter(const os::FaultPointers* pointers);
// Appends the call-stack dump of the context to the report buffer.
void SysDumpCallStack(const os::FaultContext* context);
// The report buffer as the filter last left it.
const char* SysGetExceptionReport();
// The last step before the process ends: releases display and input, and writes error.txt and
// starts the report program when a fatal error was recorded.
void SysShutdown();
// Only the report part of SysShutdown: error.txt and the report program, when a fatal error was
// recorded.
void SysWriteCrashReport();
// Nonzero when the program was started (or one started earlier is still running).
u32 SysStartErrorReporter(const char* program);

// The process and module lists (read from /proc; nothing in the game calls them). 1 when the
// list could be read / when the lists are there / when the module was found and copied.
u16 SysToolhelpListProcesses();
u16 SysToolhelpLoad();
u16 SysToolhelpFindModule(u32 processId, u32 moduleId, void* destination, u32 length);
