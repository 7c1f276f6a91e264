// Placeholders for services of subsystems 1 to 3 that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include <array>

#include "core/drives.h"  // DrvScanDrives, which the main routine reaches through here
#include "core/files.h"
#include "core/types.h"
#include "course/course.h"  // CrsInit and CrsShutdown, which the main routine reaches through here
#include "course/media.h"   // CrsMediaInit, CrsMediaExit and the file layer's CrsAskForCourseDisc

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

// Placeholder: the picture readers (the picture-reader modules replace these). The logo reads
// as an empty picture, a palette as 768 zero bytes and a cursor as one transparent pixel.
struct PictureRecord {
  u16 dataFolder = 0;
  std::array<char, 32> fileName{};  // zero-terminated
  u8 format = 0;
  u16 extra = 0;
  u16 width = 0;
  u16 height = 0;
  MemHandle pixels = 0;
  MemHandle mask = 0;
};
struct PcxHeader {
  u8 manufacturer = 0;
  u8 version = 0;
  u8 encoding = 0;
  u8 bitsPerPixel = 0;
  u16 xmin = 0;
  u16 ymin = 0;
  u16 xmax = 0;  // the width, once read
  u16 ymax = 0;  // the height, once read
  u16 horizontalResolution = 0;
  u16 verticalResolution = 0;
};
ErrorCode ScrLoadPicture(const char* name, PictureRecord* record);
void ScrFreePicture(PictureRecord* record);
ErrorCode ScrLoadPcx(const char* name, MemHandle* pixels, PcxHeader* header);
ErrorCode ScrLoadPcxPalette(const char* name, MemHandle* palette);

// Placeholder: data path table (the data path module replaces these). Ten folders, each a
// prefix ending in a backslash; this table starts empty and tests fill it.
const char* GcfGetDataPath(DataPathIndex index);
void GcfSetDataPath(DataPathIndex index, const char* path);

// Placeholder: set-up record (the set-up file reader replaces these). Course 3 counts as
// installed until told otherwise; the text extension is "ENG"; the keep-awake read count 2.
u16 SetupIsCourseInstalled(u32 course);
void SetupSetCourseInstalled(u32 course, u16 installed);
const char* SetupGetTextLangExt();
i32 SetupGetCDROMPoll();

// Placeholder: landscape (the landscape module replaces these). No landscape: the ground is
// flat at height 0 everywhere and loading always succeeds.
struct HoleRecord;
void SplBuildCurveTable();
u16 SplLoadHoleLandscape(u8 hole, HoleRecord* record);
i32 SplGetGroundHeight(const WorldPos* point);
u16 SplFindGroundAlongRay(i16 slot, WorldPos* farPoint, i16* screenRow);

// Placeholder: per-course loads of materials, divots and flag pictures, and the per-hole data
// the hole loader frees (their modules replace these; each does nothing).
void ColLoadMaterials();
u16 DivLoadCourse();
void DivClear();
void FlgReloadPictures();
void ColFreeHoleSolids();
void BorderFreeHoleData();

// Placeholder: the screen's current pixel routine and the depth masks.
void ScrPlotPixel(i16 x, i16 y, u8 colour);
ErrorCode ColBuildDepthMask(MemHandle mask, i16* rectangle, f64 depth, u16 slot, i32 mode);

// Placeholder: prefetch list and build report.
void PrefInit();
void PrefFree();
void SysWriteBuildReport(char* buffer);

// Placeholder: window system main loop.
i16 WinMainLoop();
void WinRepaintAll();
void WinRemoveDelayedMessages(u16 hwnd, u16 msg);
