// Stand-ins for functions of modules that are not built yet.
//
// Each declaration below belongs to another module; the module that builds the real function
// removes it from here (and its definition from pending.cpp). Until then the stand-ins do the
// least that lets their callers link and run.
#pragma once

#include "core/types.h"

// Placeholder: the memory manager (core/memory.h) replaces these with the real block table.
using MemoryId = u8;
inline constexpr MemoryId MID_FILELOAD = 73;
ErrorCode MemInit(u32 minimum, u32 maximum);
u16 MemIsInitialised();
ErrorCode MemAllocateMemory(u32 size, MemHandle* handle, void** pointer, MemoryId owner, u8 flags);
void MemFreeMemory(MemHandle* handle);
ErrorCode MemGetPointerFromID(MemHandle handle, void** pointer);
u32 MemGetUsage(u32* peak);

// Placeholder: the main routine (core/mainroutine) replaces this; nonzero on the main thread.
u16 IsSoundServiceThread();

// Placeholder: the sound manager replaces this; it keeps streamed sound playing.
void SndService();

// Placeholder: the course media module replaces this; the real one asks the player for the
// course disc and answers 1 to look again. This one answers 0, cancel.
u32 CrsAskForCourseDisc();

// Placeholder: the set-up file module (core/setup) replaces these with its CD path accessors.
// The CD path is "%c:\TEEMARK\" of the CD-ROM drive that holds the data; setting the drive
// letter writes the set-up file anew and answers the write's result.
const char* SetupGetCdPath();
u16 SetupSetCdDriveLetter(char letter);
