// Placeholders for services of subsystems 1 to 3 that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include "core/drives.h"  // DrvScanDrives, which the main routine reaches through here
#include "core/files.h"
#include "core/types.h"

// Placeholder: screen surfaces and screen start-up.
u32 SysInitDirectDraw(u32 fullScreen, u32 unused);
void SysReleaseDirectDraw();
ErrorCode ScrInitScreen();
void ScrCloseScreen();
void ScrAddDirtyRect(i16 x0, i16 y0, i16 x1, i16 y1);

// Placeholder: course records, course media and landscape.
void CrsMediaInit();
void CrsMediaExit();
void CrsInit();
void CrsShutdown();
// Asks the player for the course disc: 1 to look again. This placeholder cancels (0).
u32 CrsAskForCourseDisc();
void SplBuildCurveTable();

// Placeholder: prefetch list and build report.
void PrefInit();
void PrefFree();
void SysWriteBuildReport(char* buffer);

// Placeholder: window system main loop.
i16 WinMainLoop();
void WinRepaintAll();
void WinRemoveDelayedMessages(u16 hwnd, u16 msg);
