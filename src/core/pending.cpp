#include "core/pending.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/errors.h"
#include "core/entry.h"
#include "core/errors.h"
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

void CrsMediaInit() {}
void CrsMediaExit() {}
void CrsInit() {}
void CrsShutdown() {}
u32 CrsAskForCourseDisc() { return 0; }

void PrefInit() {}
void PrefFree() {}
void SysWriteBuildReport(char* buffer) { buffer[0] = '\0'; }

// Until the window system exists there are no windows to feed: the loop only keeps the window
// answering and ends when the player closes it.
i16 WinMainLoop() {
  while (!disp::QuitRequested() && !in::ScriptWantsQuit()) {
    SysPumpMessages();
    os::Sleep(10);
  }
  return 0;
}
void WinRepaintAll() {}
void WinRemoveDelayedMessages(u16, u16) {}
