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


u16 DivLoadCourse() { return 1; }
void DivClear() {}
void FlgReloadPictures() {}
namespace {
u16 gFlagShown = 1;
}  // namespace
u16 FlgIsShown() { return gFlagShown; }
void FlgPlaceholderSetShown(u16 shown) { gFlagShown = shown; }

void ScrPlotPixel(i16, i16, u8) {}

void SysWriteBuildReport(char* buffer) { buffer[0] = '\0'; }
