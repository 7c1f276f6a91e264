// The program's entry: command line, single instance, start-up warnings, the registry copy,
// the platform probe and the one main window, before the main routine takes over.
//
// Every refusal here is a start-up warning: a line of WARNINGS.TXT shown through the fatal-error
// report, which writes error.txt, starts the report program and ends the process with code 91.
// A second instance is the exception: it ends at once with code 0 and shows nothing.
#pragma once

#include <cstdint>

#include "core/types.h"

// The product's registry key, and the older key whose values are copied when only it exists.
inline constexpr const char* kProductKey = "SOFTWARE\\Vostra Interactive\\The Teemark";
inline constexpr const char* kProductKey2 = "SOFTWARE\\Vostra Interactive\\The Teemark 2";
inline constexpr const char* kProductTitle = "The Teemark";

// The process entry after main(): argv has been recorded with os::SetCommandLine. The main
// routine is handed in by main(), which stands above every floor (core/mainroutine.h's).
int WinMain(u16 (*mainRoutine)());

// Sets the no-intro, scripted-clicking and no-sound flags from the command line. An option is a
// blank, a dash and a word ending at a blank or at the end of the line, whatever its case; every
// option on the line counts.
void ParseCommandLine();
u16 GetWireplayFlag();
void SetWireplayFlag(u16 value);
u16 GetNoSoundFlag();
// Stores the value only when the condition is 0.
void SetNoSoundFlag(u32 condition, u16 value);
// Clears the three flags, as at start (for parsing a second line).
void ClearCommandLineFlags();

// Copies "Path" and "Version" from the older key when only it exists.
void UpdateRegistryKey();

void GcfProbeDirectX(u32* version, u32* platform);

u32 CreateMainWindow();
intptr_t MainWindowProc(unsigned message, uintptr_t wParam, intptr_t lParam);
// 1 while the game's window is the active one; the surface locks read it.
u32 IsApplicationActive();

// Answers every pending window event. The input pass and every long loop call it.
void SysPumpMessages();
