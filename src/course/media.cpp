#include "course/media.h"

#include <cstdio>
#include <string>

#include "core/clock.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/pending.h"
#include "core/services.h"
#include "core/setup.h"
#include "core/textids.h"
#include "core/utility.h"
#include "course/course.h"
#include "net/netcore.h"
#include "net/router.h"
#include "window/dialogue.h"
#include "window/window.h"

namespace {

// Shown in the disc prompt when no course is current: the course every fallback uses.
constexpr const char* kDefaultCourseName = "Demo Links";
constexpr i32 kKeepAwakeWrap = 0x1000000;  // the reads wander over the first 16 MB
constexpr u32 kKeepAwakeReadSize = 1000;

u16 gNeededDisc = 0;
u32 gCourseSource = 0;
CrsDiscQuestion gDiscQuestion = nullptr;

FilStream* gKeepAwake = nullptr;
std::string gKeepAwakeName;
u32 gKeepAwakeLast = 0;  // low word of the program clock at the last read
i32 gKeepAwakeOffset = 0;
u32 gSpinTime = 1000;    // milliseconds

// The prompt over the caller's window, its buttons of the given class (0: the dialogue's own).
u16 ShowDialog(WinHandle window, u16 mode, const char* text, u16 buttons) {
  return WinCreateMessageDialog(window, mode, text, buttons, buttons);
}

// Mode 6 (OK to look again, Cancel) over the current screen, waited for.
u32 WaitForAnswer(const char* text) { return WinAskQuestion(6, text); }

void ReadAt(i32 offset) {
  static char scratch[kKeepAwakeReadSize];
  if (FilStreamSeek(gKeepAwake, offset, SEEK_SET) != 0) return;
  FilStreamRead(scratch, 1, sizeof scratch, gKeepAwake);  // only the drive's spinning matters
}

}  // namespace

void CrsMediaInit() {}
void CrsMediaExit() {}

u16 CrsOpenCourse(u32 course, u16 hole) {
  char folder[64];
  if (hole != 0) {
    std::snprintf(folder, sizeof folder, "course%02u\\HOLE%02u", static_cast<unsigned>(course % 100),
                  static_cast<unsigned>(hole));
  } else {
    std::snprintf(folder, sizeof folder, "course%02u", static_cast<unsigned>(course % 100));
  }
  const std::string path = std::string(GcfGetDataPath(7)) + folder;
  if (FilStatAnyCDROM(path.c_str()) != 0) {
    CrsClearMediaNotice();
    return 0;
  }
  const bool wasCurrent = CrsGetCurrentCourse() == course;
  if (!wasCurrent) {
    if (CrsLoadCourseFile(course) != 0) return 0;
    CrsSetCurrentCourse(course);
  }
  if (hole != 0) CrsSetNeededDisc(static_cast<u16>(CrsGetCourseInfo(4, hole, 0)));
  CrsSetCourseSource(course);
  if (!wasCurrent) CrsLoadCourseData(course);
  return 1;
}

u16 CrsIsCourseDiscNeeded(u16 hole) {
  return CrsGetCourseInfo(4, hole, 0) == static_cast<i32>(gNeededDisc) ? 1 : 0;
}

void CrsGetDiscInfo(u16* disc, u32* source) {
  *disc = gNeededDisc;
  *source = gCourseSource;
}

void CrsSetNeededDisc(u16 disc) { gNeededDisc = disc; }
void CrsSetCourseSource(u32 course) { gCourseSource = course; }

void CrsFormatDiscMessage(char* out, size_t size) {
  const char* name = CrsGetCourseName(0);
  if (name == nullptr || name[0] == '\0') name = kDefaultCourseName;
  std::snprintf(out, size, "%s\n  %s %s %1u", WinGetTextFromID(kTxtInsertCourseDisc), name,
                WinGetTextFromID(kTxtDiscWord), static_cast<unsigned>(gNeededDisc));
}

u16 CrsShowDiscMessage(u16 boxStyle, WinHandle window, u16 buttons) {
  CrsClearMediaNotice();
  char text[256];
  CrsFormatDiscMessage(text, sizeof text);
  if (NETIsStarted()) NETNotifyMediaMessage();
  static_cast<void>(boxStyle);
  return ShowDialog(window, 4, text, buttons);
}

u32 CrsAskForCourseDisc() {
  char text[256];
  CrsFormatDiscMessage(text, sizeof text);
  const u32 answer = gDiscQuestion != nullptr ? gDiscQuestion(text) : WaitForAnswer(text);
  return answer == 1 ? 1 : 0;
}

void CrsSetDiscQuestion(CrsDiscQuestion question) { gDiscQuestion = question; }

u16 CrsGetMediaNotice(u32* a, u32* b) {
  *a = 0;
  *b = 0;
  return 0;
}

void CrsClearMediaNotice() {}

// ---- keeping the disc drive awake --------------------------------------------------------------

void CrsSetSpinTime(u32 milliseconds) { gSpinTime = milliseconds; }

void CrsOpenKeepAwakeFile(const char* name) {
  CrsCloseKeepAwakeFile();
  gKeepAwakeName = name;
  if (FilOpenStream(&gKeepAwake, gKeepAwakeName.c_str(), 145) != 0) gKeepAwake = nullptr;
  CrsKeepDriveAwake(1);
}

void CrsCloseKeepAwakeFile() {
  if (gKeepAwake != nullptr) FilCloseStream(gKeepAwake);
  gKeepAwake = nullptr;
}

void CrsKeepDriveAwake(u32 first) {
  if (gKeepAwake == nullptr) return;
  const u32 now = SysGetTicks32();
  if (first != 1) {
    const f64 wait = gSpinTime * 1193.0465;
    if (SysTicksSince32(now, gKeepAwakeLast) < wait) return;
  } else {
    FilAccess(gKeepAwakeName.c_str(), 0);
    CoreServiceSound();
    FilStatAnyCDROM(gKeepAwakeName.c_str());
    ReadAt(0x200000);
    ReadAt(0x400000);
  }
  const i32 reads = SetupGetCDROMPoll();
  for (i32 i = 0; i < reads; ++i) {
    const i32 offset = gKeepAwakeOffset;
    gKeepAwakeOffset += static_cast<i32>(UtlRandom() & 0x3FFF) + 16384;
    if (gKeepAwakeOffset > kKeepAwakeWrap) gKeepAwakeOffset = 0;
    ReadAt(offset);
  }
  gKeepAwakeLast = now;
}

i32 CrsGetKeepAwakeOffset() { return gKeepAwakeOffset; }

// Core reaches this module through its table of services (core/services.h).
const CoreServicesFiller kFillCoreServices([](CoreServices& s) {
  s.askForCourseDisc = CrsAskForCourseDisc;
});
