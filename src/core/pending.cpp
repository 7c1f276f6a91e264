// Placeholders of subsystems 1 to 3; see pending.h for what each one answers.
#include "core/pending.h"

u16 ScreenGetCurrentID() { return 0; }


void ColFreeViewLists() {}

void ScrPlotPixel(i16, i16, u8) {}
ErrorCode ColBuildDepthMask(MemHandle, i16*, f64, u16, i32) { return 0; }

void SysWriteBuildReport(char* buffer) { buffer[0] = '\0'; }
