// Placeholders for services of subsystems 1 to 3 that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include "core/files.h"
#include "core/types.h"

// Placeholder: memory manager.
ErrorCode MemInit(u32 minimum, u32 maximum);
u16 MemIsInitialised();
void MemRestoreMemory();
u16 MemGetMemoryClass();
u32 MemGetAvailableMemory();
// Placeholder: memory manager blocks, as the cipher uses them (each block its own zero-filled
// allocation, handles from 21; no guard bytes, no mutex, no budget; bad handles are fatal).
ErrorCode MemAllocateMemory(u32 size, MemHandle* handle, void** pointer, u8 owner, u8 flags);
void MemFreeMemory(MemHandle* handle);
ErrorCode MemGetPointerFromID(MemHandle handle, void** pointer);
u32 MemGetSizeofMemoryBlock(MemHandle handle);
ErrorCode MemGetMemoryID(MemHandle handle, u8* owner);

// Placeholder: set-up file, drive letters and system options.
u16 SetupReadIniFile();
u16 DrvScanDrives();
ErrorCode OptLoadOptions();
u16 OptGetOption(u16 option);
void OptSetOption(u16 option, u16 value);

// Placeholder: screen surfaces and screen start-up.
u32 SysInitDirectDraw(u32 fullScreen, u32 unused);
void SysReleaseDirectDraw();
ErrorCode ScrInitScreen();
void ScrCloseScreen();
void ScrAddDirtyRect(i16 x0, i16 y0, i16 x1, i16 y1);

// Placeholder: input devices.
u16 PtrResetStatus();
u32 InpInitDirectInput();
void InpReleaseDirectInput();
void KeySetAcquired();
void KeyClearAcquired();
u16 KeyIsAcquired();

// Placeholder: course records, course media and landscape.
void CrsMediaInit();
void CrsMediaExit();
void CrsInit();
void CrsShutdown();
void SplBuildCurveTable();

// Placeholder: prefetch list and build report.
void PrefInit();
void PrefFree();
void SysWriteBuildReport(char* buffer);

// Placeholder: window system main loop.
i16 WinMainLoop();
void WinRepaintAll();
void WinRemoveDelayedMessages(u16 hwnd, u16 msg);
