// Placeholders for services of subsystems 1 to 3 that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include <array>

#include "core/drives.h"  // DrvScanDrives, which the main routine reaches through here
#include "core/files.h"
#include "core/prefetch.h"  // PrefInit and PrefFree, which the main routine reaches through here
#include "core/types.h"
#include "ai/borders.h"        // BorderFreeHoleData, which the hole loader calls
#include "course/landscape.h"  // SplBuildCurveTable and the hole loader's landscape calls
#include "course/course.h"  // CrsInit and CrsShutdown, which the main routine reaches through here
#include "course/media.h"   // CrsMediaInit, CrsMediaExit and the file layer's CrsAskForCourseDisc
#include "display/screen.h"  // the screen layer, which the readers and windows reached through here
#include "course/solids.h"  // ColFreeHoleSolids, which the hole loader reaches through here

// Placeholder: set-up file and system options.
u16 SetupReadIniFile();
// The set-up record's CD path, "%c:\TEEMARK\" of the CD-ROM drive that holds the data. Setting
// the drive letter writes the set-up file anew (this placeholder keeps the path in memory).
const char* SetupGetCdPath();
u16 SetupSetCdDriveLetter(char letter);
ErrorCode OptLoadOptions();
u16 OptGetOption(u16 option);
void OptSetOption(u16 option, u16 value);

// Placeholder: the display part of the set-up record (the set-up file module replaces it). The
// record answers a 16-bit colour mode.
struct SetupDisplayRecord {
  u16 unused;     // not set by the set-up file
  u16 vesaMode;
  u16 flags;      // bits 0-2 colour mode, bit 3 order not "RGB", bit 4 ScreenFlip, bit 5 UniVBE
  u16 vsyncPort;
  u8 vsyncMask;
  u8 vsyncValue;
};
SetupDisplayRecord* SetupGetDisplayRecord();

// Placeholder: data path table (the data path module replaces these). Each index answers its
// built-in folder or what was set with GcfSetDataPath; index 10 and more the empty string.
const char* GcfGetDataPath(DataPathIndex index);
void GcfSetDataPath(DataPathIndex index, const char* path);

// Placeholder: set-up record (the set-up file reader replaces these). Course 3 counts as
// installed until told otherwise; the text extension is "ENG"; the keep-awake read count 2.
u16 SetupIsCourseInstalled(u32 course);
void SetupSetCourseInstalled(u32 course, u16 installed);
const char* SetupGetTextLangExt();
i32 SetupGetCDROMPoll();

// Placeholder: the language text loader. Until it exists the table holds one empty line, so that
// the window system starts and every text id reads "".
ErrorCode GcfLoadDialogueText(MemHandle* textBlock, MemHandle* indexBlock, u16* lineCount);

// Placeholder: the screen ids of the scripted clicking module; no screen is current (0).
u16 ScreenGetCurrentID();

// Placeholder: per-course loads of materials, divots and flag pictures, and the per-hole data
// the hole loader frees (their modules replace these; each does nothing).
u16 DivLoadCourse();
void DivClear();
void FlgReloadPictures();

// Placeholder: the view solid lists of the current hole, freed with its solids (the view
// list module replaces this; there are no lists to free until it exists).
void ColFreeViewLists();

// Placeholder: the screen's current pixel routine and the depth masks.
void ScrPlotPixel(i16 x, i16 y, u8 colour);
ErrorCode ColBuildDepthMask(MemHandle mask, i16* rectangle, f64 depth, u16 slot, i32 mode);

// Placeholder: build report.
void SysWriteBuildReport(char* buffer);
