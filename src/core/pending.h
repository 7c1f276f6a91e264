// Placeholders for services of subsystems 1 to 3 that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include "core/drives.h"  // DrvScanDrives, which the main routine reaches through here
#include "core/files.h"
#include "core/types.h"
#include "course/landscape.h"  // SplBuildCurveTable, which the main routine reaches through here

// Placeholder: set-up file and system options.
u16 SetupReadIniFile();
// The set-up record's CD path, "%c:\TEEMARK\" of the CD-ROM drive that holds the data. Setting
// the drive letter writes the set-up file anew (this placeholder keeps the path in memory).
const char* SetupGetCdPath();
u16 SetupSetCdDriveLetter(char letter);
ErrorCode OptLoadOptions();
u16 OptGetOption(u16 option);
void OptSetOption(u16 option, u16 value);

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

// Placeholder: prefetch list and build report.
void PrefInit();
void PrefFree();
void SysWriteBuildReport(char* buffer);

// Placeholder: window system main loop.
i16 WinMainLoop();
void WinRepaintAll();
void WinRemoveDelayedMessages(u16 hwnd, u16 msg);
