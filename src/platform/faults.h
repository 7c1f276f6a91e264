// Faults of the running program, in place of Win32's structured exceptions and Toolhelp.
//
// InstallFaultFilter catches SIGSEGV, SIGBUS, SIGFPE and SIGILL on an alternate stack and hands
// the game's filter an exception record as Windows would have given it: the code (C0000005
// access violation with its two parameters, C0000094 integer division by zero, C000001D illegal
// instruction, ...), the faulting instruction's address and the registers the call-stack walk
// needs. When the filter returns, the default action is restored and the signal raised again,
// so the process still ends by that signal.
//
// The filter runs inside a signal handler: it may only use the async-signal-safe calls below
// (a probe of readable memory, the range of the executable's own code, raw file output and
// the start of the report program prepared beforehand), never malloc or stdio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

inline constexpr uint32_t kFaultAccessViolation = 0xC0000005;
inline constexpr uint32_t kFaultIntegerDivide = 0xC0000094;
inline constexpr uint32_t kFaultIntegerOverflow = 0xC0000095;
inline constexpr uint32_t kFaultIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kFaultFloat = 0xC0000090;

struct FaultRecord {
  uint32_t code = 0;
  uintptr_t address = 0;  // the instruction that faulted
  uint32_t parameterCount = 0;
  // An access violation: 0 read, 1 write; then the address that could not be reached.
  uintptr_t parameters[2] = {};
  const FaultRecord* nested = nullptr;
};

struct FaultContext {
  uintptr_t framePointer = 0;
  uintptr_t instructionPointer = 0;
  uintptr_t stackPointer = 0;
};

struct FaultPointers {
  const FaultRecord* record = nullptr;
  const FaultContext* context = nullptr;
};

using FaultFilter = int (*)(const FaultPointers* pointers);

// Prepares what the filter may need (the executable's code range, the probe, the path of the
// report program) and installs the handlers. A second install replaces the filter.
void InstallFaultFilter(FaultFilter filter);
// Puts the handlers that were there before back.
void RemoveFaultFilter();
// The preparation alone (tests of the filter call it without installing handlers).
void PrepareFaultReport();

// ---- safe inside the filter --------------------------------------------------------------------

// True when `bytes` bytes at `address` can be read (tried by writing them to a pipe).
bool CanReadMemory(const void* address, size_t bytes);
// True when the address lies in the executable's own code.
bool IsOwnCode(uintptr_t address);
// Creates or truncates a file for writing; -1 on failure. A relative name lies in the report
// folder (SetReportFolder).
int SafeCreateFile(const char* name);
void SafeWrite(int file, const char* bytes, size_t count);
void SafeClose(int file);
// Starts the report program ("error.exe", our teemark-errorreport) in the report folder by fork
// and execve of the path found when the report was prepared. A process id, or 0.
int StartPreparedReporter();

// The folder the crash report (error.txt) is written in and its viewer started in: the player's
// settings folder once the game has set up his folders, since the data folder it runs in may be
// read-only; the current folder before that and in the tools and unit tests (an empty name).
// Opened here, not in the handler, so that the handler only names it.
void SetReportFolder(const std::string& folder);
// The report folder's path ("." for the current folder).
std::string ReportFolder();

// TEEMARK_TEST_CRASH in the test build (empty otherwise): "segv" or "divide".
const char* TestCrashName();

// ---- process and module lists (from /proc) ------------------------------------------------------

// True when the process and module lists can be read here.
bool ProcessListAvailable();
// Calls `visit` with each process's executable name and id; false when /proc cannot be read.
bool ListProcesses(void (*visit)(const char* name, int pid, void* context), void* context);

// A module entry: a file mapped into a process, numbered from 1 in the order of the process's
// map. The record is 548 bytes, little-endian: 0 its size (548), 4 module id, 8 process id,
// 12 base address (u64), 20 mapped length (u64), 28 name (256 bytes), 284 path (264 bytes).
inline constexpr size_t kModuleEntrySize = 548;
// Copies the first `length` bytes (at most 548) of module `moduleId` of process `pid`; false
// when there is no such module.
bool FindModule(int pid, uint32_t moduleId, void* destination, size_t length);

}  // namespace os
