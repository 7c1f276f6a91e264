#include "core/pending.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/memory.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/system.h"

u16 SetupReadIniFile() { return 0; }

namespace {
char g_cdPath[16] = "";
}
const char* SetupGetCdPath() { return g_cdPath; }
u16 SetupSetCdDriveLetter(char letter) {
  std::snprintf(g_cdPath, sizeof g_cdPath, "%c:\\TEEMARK\\", letter);
  return 0;
}
ErrorCode OptLoadOptions() { return 0; }
u16 OptGetOption(u16) { return 0; }
void OptSetOption(u16, u16) {}

u32 SysInitDirectDraw(u32, u32) { return 1; }
void SysReleaseDirectDraw() { disp::DestroyMainWindow(); }
ErrorCode ScrInitScreen() { return 0; }
void ScrCloseScreen() {}
void ScrAddDirtyRect(i16, i16, i16, i16) {}
u32 ScrUpdateScreen() { return SysGetTicks32(); }
void ScrShowCursor() {}
void ScrHideCursor() {}
void ScrSetCursorPosition(i16, i16) {}
void ScrMoveCursorHotSpot(i16, i16) {}
u16 ScrGetRepaintAgain() { return 0; }

ErrorCode GcfLoadDialogueText(MemHandle* textBlock, MemHandle* indexBlock, u16* lineCount) {
  *textBlock = 0;
  *indexBlock = 0;
  *lineCount = 0;
  if (const ErrorCode error = MemAllocateMemory(1, textBlock, static_cast<void**>(nullptr),
                                                MID_GCONF, 0);
      error != kErrNone) {
    ErrFatalError(error);
  }
  if (const ErrorCode error = MemAllocateMemory(4, indexBlock, static_cast<void**>(nullptr),
                                                MID_GCONF, 0);
      error != kErrNone) {
    ErrFatalError(error);
  }
  *lineCount = 1;
  return kErrNone;
}

u16 ScreenGetCurrentID() { return 0; }

void CrsMediaInit() {}
void CrsMediaExit() {}
void CrsInit() {}
void CrsShutdown() {}
u32 CrsAskForCourseDisc() { return 0; }
void SplBuildCurveTable() {}

void PrefInit() {}
void PrefFree() {}
void SysWriteBuildReport(char* buffer) { buffer[0] = '\0'; }
