#include "play/media.h"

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
#include "course/disc.h"
#include "net/netcore.h"
#include "net/router.h"
#include "window/dialogue.h"
#include "window/window.h"
#include "platform/statereset.h"
#include "play/courseplay.h"

namespace {

// Shown in the disc prompt when no course is current: the course every fallback uses.
constexpr const char* kDefaultCourseName = "Demo Links";
constexpr i32 kKeepAwakeWrap = 0x1000000;  // the reads wander over the first 16 MB
constexpr u32 kKeepAwakeReadSize = 1000;

// The module's state: one struct, which the tests' one reset makes fresh.
struct MediaState {
  CrsDiscQuestion discQuestion = nullptr;
  FilStream* keepAwake = nullptr;
  std::string keepAwakeName;
  u32 keepAwakeLast = 0;  // low word of the program clock at the last read
  i32 keepAwakeOffset = 0;
};
MediaState gMedia;

// The prompt over the caller's window, its buttons of the given class (0: the dialogue's own).
u16 ShowDialog(WinHandle window, u16 mode, const char* text, u16 buttons) {
  return WinCreateMessageDialog(window, mode, text, buttons, buttons);
}

// Mode 6 (OK to look again, Cancel) over the current screen, waited for.
u32 WaitForAnswer(const char* text) { return WinAskQuestion(6, text); }

u16 NeededDisc() {
  u16 disc = 0;
  u32 source = 0;
  CrsGetDiscInfo(&disc, &source);
  return disc;
}

void ReadAt(i32 offset) {
  static char scratch[kKeepAwakeReadSize];
  if (FilStreamSeek(gMedia.keepAwake, offset, SEEK_SET) != 0) return;
  FilStreamRead(scratch, 1, sizeof scratch, gMedia.keepAwake);  // only the drive's spinning matters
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

void CrsFormatDiscMessage(char* out, size_t size) {
  const char* name = CrsGetCourseName(0);
  if (name == nullptr || name[0] == '\0') name = kDefaultCourseName;
  std::snprintf(out, size, "%s\n  %s %s %1u", WinGetTextFromID(kTxtInsertCourseDisc), name,
                WinGetTextFromID(kTxtDiscWord), static_cast<unsigned>(NeededDisc()));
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
  const u32 answer = gMedia.discQuestion != nullptr ? gMedia.discQuestion(text) : WaitForAnswer(text);
  return answer == 1 ? 1 : 0;
}

void CrsSetDiscQuestion(CrsDiscQuestion question) { gMedia.discQuestion = question; }

u16 CrsGetMediaNotice(u32* a, u32* b) {
  *a = 0;
  *b = 0;
  return 0;
}

void CrsClearMediaNotice() {}

// ---- keeping the disc drive awake --------------------------------------------------------------

void CrsOpenKeepAwakeFile(const char* name) {
  CrsCloseKeepAwakeFile();
  gMedia.keepAwakeName = name;
  if (FilOpenStream(&gMedia.keepAwake, gMedia.keepAwakeName.c_str(), 145) != 0) gMedia.keepAwake = nullptr;
  CrsKeepDriveAwake(1);
}

void CrsCloseKeepAwakeFile() {
  if (gMedia.keepAwake != nullptr) FilCloseStream(gMedia.keepAwake);
  gMedia.keepAwake = nullptr;
}

void CrsKeepDriveAwake(u32 first) {
  if (gMedia.keepAwake == nullptr) return;
  const u32 now = SysGetTicks32();
  if (first != 1) {
    const f64 wait = CrsGetSpinTime() * 1193.0465;
    if (SysTicksSince32(now, gMedia.keepAwakeLast) < wait) return;
  } else {
    FilAccess(gMedia.keepAwakeName.c_str(), 0);
    CoreServiceSound();
    FilStatAnyCDROM(gMedia.keepAwakeName.c_str());
    ReadAt(0x200000);
    ReadAt(0x400000);
  }
  const i32 reads = SetupGetCDROMPoll();
  for (i32 i = 0; i < reads; ++i) {
    const i32 offset = gMedia.keepAwakeOffset;
    gMedia.keepAwakeOffset += static_cast<i32>(UtlRandom() & 0x3FFF) + 16384;
    if (gMedia.keepAwakeOffset > kKeepAwakeWrap) gMedia.keepAwakeOffset = 0;
    ReadAt(offset);
  }
  gMedia.keepAwakeLast = now;
}

i32 CrsGetKeepAwakeOffset() { return gMedia.keepAwakeOffset; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kMediaReset(kStateLayerPlay, [] { gMedia = MediaState{}; });

// Core reaches this module through its table of services (core/services.h).
const CoreServicesFiller kMediaFillsCoreServices([](CoreServices& s) {
  s.askForCourseDisc = CrsAskForCourseDisc;
});
