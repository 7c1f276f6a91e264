#include "core/pending.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/entry.h"
#include "core/errors.h"
#include "core/memory.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/system.h"

u16 ScreenGetCurrentID() { return 0; }


void ColFreeViewLists() {}

void ScrPlotPixel(i16, i16, u8) {}
ErrorCode ColBuildDepthMask(MemHandle, i16*, f64, u16, i32) { return 0; }

void SysWriteBuildReport(char* buffer) { buffer[0] = '\0'; }
