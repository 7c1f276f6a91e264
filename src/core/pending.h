// Placeholders for services of subsystems 1 to 3 that are not built yet.
//
// Each function here has the name and signature of the real one and gives the neutral answer
// that lets start-up and shutdown run; the module that builds it for real removes it from this
// file. Nothing here pretends to do the work: a placeholder that must do nothing says so.
#pragma once

#include "core/types.h"

// Placeholder: the screen ids of the scripted clicking module; no screen is current (0).
u16 ScreenGetCurrentID();

// Placeholder: the view solid lists of the current hole, freed with its solids (the view
// list module replaces this; there are no lists to free until it exists).
void ColFreeViewLists();

// Placeholder: the screen's current pixel routine and the depth masks.
void ScrPlotPixel(i16 x, i16 y, u8 colour);
ErrorCode ColBuildDepthMask(MemHandle mask, i16* rectangle, f64 depth, u16 slot, i32 mode);

// Placeholder: build report.
void SysWriteBuildReport(char* buffer);
