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

namespace {
SetupDisplayRecord g_displayRecord = {0, 0, 2, 0, 0, 0};
}  // namespace
SetupDisplayRecord* SetupGetDisplayRecord() { return &g_displayRecord; }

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

namespace {
std::array<std::string, 10> g_dataPaths = {"DATA\\", "DATA\\", "coursexx\\", "SWINGS\\",
                                           "DATA\\PLAYERS\\", "LESSONS\\", "SFX\\",
                                           "TEEMARK\\", "UPGRADE\\DATA", "AIDATA"};
std::array<u8, 256> g_installedCourses = [] {
  std::array<u8, 256> table{};
  table[3] = 1;
  return table;
}();
}  // namespace

const char* GcfGetDataPath(DataPathIndex index) {
  return index < g_dataPaths.size() ? g_dataPaths[index].c_str() : "";
}
void GcfSetDataPath(DataPathIndex index, const char* path) {
  if (index < g_dataPaths.size() && path != nullptr) g_dataPaths[index] = path;
}
u16 SetupIsCourseInstalled(u32 course) {
  return course < g_installedCourses.size() && g_installedCourses[course] != 0;
}
void SetupSetCourseInstalled(u32 course, u16 installed) {
  if (course < g_installedCourses.size()) g_installedCourses[course] = installed != 0;
}
const char* SetupGetTextLangExt() { return "ENG"; }
i32 SetupGetCDROMPoll() { return 2; }

u16 DivLoadCourse() { return 1; }
void DivClear() {}
void FlgReloadPictures() {}
void ColFreeViewLists() {}

void ScrPlotPixel(i16, i16, u8) {}
ErrorCode ColBuildDepthMask(MemHandle, i16*, f64, u16, i32) { return 0; }

void SysWriteBuildReport(char* buffer) { buffer[0] = '\0'; }
