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

namespace {
std::array<std::array<char, 260>, 10> g_dataPaths{};
std::array<u8, 256> g_installedCourses = [] {
  std::array<u8, 256> table{};
  table[3] = 1;
  return table;
}();
}  // namespace
const char* GcfGetDataPath(DataPathIndex index) {
  if (index >= g_dataPaths.size()) return "";
  return g_dataPaths[index].data();
}
void GcfSetDataPath(DataPathIndex index, const char* path) {
  if (index >= g_dataPaths.size() || path == nullptr) return;
  std::snprintf(g_dataPaths[index].data(), g_dataPaths[index].size(), "%s", path);
}
u16 SetupIsCourseInstalled(u32 course) {
  return course < g_installedCourses.size() && g_installedCourses[course] != 0;
}
void SetupSetCourseInstalled(u32 course, u16 installed) {
  if (course < g_installedCourses.size()) g_installedCourses[course] = installed != 0;
}
const char* SetupGetTextLangExt() { return "ENG"; }
i32 SetupGetCDROMPoll() { return 2; }

u16 SplFindGroundAlongRay(i16, WorldPos*, i16*) { return 0; }

void ColLoadMaterials() {}
u16 DivLoadCourse() { return 1; }
void DivClear() {}
void FlgReloadPictures() {}
void ColFreeHoleSolids() {}

void ScrPlotPixel(i16, i16, u8) {}
ErrorCode ColBuildDepthMask(MemHandle, i16*, f64, u16, i32) { return 0; }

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

