// Placeholders for services of subsystems 1 to 3 that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include <array>

#include "core/drives.h"  // DrvScanDrives, which the main routine reaches through here
#include "core/files.h"
#include "core/gamecfg.h"   // the data paths, which course and picture code reach through here
#include "core/options.h"   // the system options, which display and course code reach through here
#include "core/prefetch.h"  // PrefInit and PrefFree, which the main routine reaches through here
#include "core/setup.h"     // the set-up record, likewise
#include "core/types.h"
#include "ai/borders.h"        // BorderFreeHoleData, which the hole loader calls
#include "course/landscape.h"  // SplBuildCurveTable and the hole loader's landscape calls
#include "course/course.h"  // CrsInit and CrsShutdown, which the main routine reaches through here
#include "course/media.h"   // CrsMediaInit, CrsMediaExit and the file layer's CrsAskForCourseDisc
#include "display/screen.h"  // the screen layer, which the readers and windows reached through here
#include "course/solids.h"  // ColFreeHoleSolids, which the hole loader reaches through here

// Placeholder: the screen ids of the scripted clicking module; no screen is current (0).
u16 ScreenGetCurrentID();

// Placeholder: per-course loads of materials, divots and flag pictures, and the per-hole data
// the hole loader frees (their modules replace these; each does nothing).
u16 DivLoadCourse();
void DivClear();
void FlgReloadPictures();

// Placeholder: whether the flag is shown (1 until the flag module exists, which decides it from
// the lie and the view). The setter stands in for that decision in tests.
u16 FlgIsShown();
void FlgPlaceholderSetShown(u16 shown);

// Placeholder: the screen's current pixel routine.
void ScrPlotPixel(i16 x, i16 y, u8 colour);

// Placeholder: build report.
void SysWriteBuildReport(char* buffer);
