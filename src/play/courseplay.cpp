/*
 * Brings a course and then a hole into memory, and takes them out again, by calling the modules
 * that own each part in a fixed order. CrsLoadCourseData must run before CrsLoadHole, which works
 * on the current course and hole. The hole's data hangs on the one hole record from
 * CrsGetHoleRecord, so a new hole replaces the old one in place. Nearly every load fault goes to
 * the fatal error calls; only a window that refuses its text is reported back to the caller.
 */
#include "play/courseplay.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "anim/video.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/setup.h"
#include "course/borders.h"
#include "course/course.h"
#include "course/depth.h"
#include "play/divot.h"
#include "scene/flag.h"
#include "course/landscape.h"
#include "course/materials.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "course/solids.h"
#include "net/gameclient.h"
#include "sim/groundfx.h"
#include "sim/matchsettings.h"
#include "play/gamscreens.h"
#include "play/holestart.h"
#include "play/player.h"
#include "sim/standings.h"
#include "core/lessonstate.h"
#include "window/screenids.h"
#include "window/window.h"
#include "window/winlooks.h"

namespace {

// The description becomes the window's text; id 0 names no window (a caller that only wants the
// text in its block).
ErrorCode SetWindowText(WindowID window, const char* text, u16 flags) {
  if (window == 0) return 0;
  return WinSetWindowString(WinGetWinHandleFromWindowID(window), text, flags);
}

}  // namespace

void CrsShutdown() {
  CrsUnloadCourse();
  CrsFreeCourseList();
}

void CrsSetConditionsAdjust() {
  u32 adjust = 0;
  // At 50 or less the adjustment stays 0, whatever the second setting holds. Above that it is 100,
  // and a second setting of 34 to 66 makes it 200, 67 or more 300.
  if (MatchGetOption(kMoGusts) > 50) {
    adjust += 100;
    const u32 firmness = MatchGetOption(kMoWindSpeed);
    if (firmness >= 67) {
      adjust += 200;
    } else if (firmness > 33) {
      adjust += 100;
    }
  }
  CrsSetRatingAdjust(static_cast<u16>(adjust));
}

void CrsGetTeePos(WorldPos* out, u16 tee) {
  // A lesson outranks saved-shot playback, and both ignore the tee number. Otherwise a number past
  // the last tee gives the last tee.
  if (LesIsLessonActive() || LesIsCourseLesson()) {
    GamScreens().lessonTee(out);
    return;
  }
  // During saved-shot playback the saved shot's own tee replaces the hole's.
  if (GamIsSavedShotPlayback()) {
    GamScreens().savedShotTee(out);
    return;
  }
  *out = CrsGetHoleRecord()->tees[std::min<size_t>(tee, kCrsTeeCount - 1)];
}

// ---- installed courses ------------------------------------------------------------------------

void CrsAgreeCourseList() {
  CrsBuildCourseList();
  NETWaitSemaphore(kSemaphoreCourseList, kGrmScreen);
  NETCoordinateValidCourses(CrsGetCourseListHandle(), static_cast<u16>(CrsGetCourseCount()));
  // Every machine has cut its list to the courses all can play before anyone goes on.
  NETWaitSemaphore(kSemaphoreCoursesAgreed, kGrmScreen);
}

ErrorCode CrsLoadCourseDescription(u32 course, MemHandle* text, u16 which, WindowID window) {
  char tail[64];
  std::snprintf(tail, sizeof tail, "COURSES\\%s%02u.%s", which == 0 ? "CRSLDR" : "CRSDSC",
                static_cast<unsigned>(course % 100), SetupGetTextLangExt());
  const std::string name = CrsCoursesRoot() + tail;
  u32 size = 0;
  if (FilStatAnyCDROM(name.c_str()) != 0 || FilGetFileSize(name.c_str(), &size) != 0) {
    ErrFatalMessage("Problems using Course description file\n");
  }
  // The caller's earlier block goes first, so one handle can serve course after course without
  // leaking.
  MemFreeMemory(text);
  void* data = nullptr;
  // The extra byte holds the terminator, since the file is plain text without one.
  if (MemAllocateMemory(size + 1, text, &data, MID_COURSE, 0) != 0) {
    ErrFatalMessage("Problems using Course description file\n");
  }
  int handle = -1;
  char path[1024];
  std::snprintf(path, sizeof path, "%s", name.c_str());
  if (FilOpen(&handle, path, kFilRead) != 0) {
    MemFreeMemory(text);
    ErrFatalMessage("Problems using Course description file\n");
  }
  const i32 got = FilRead(handle, data, size);
  FilClose(handle);
  // The text ends where the read ended; a failed read leaves an empty string.
  static_cast<char*>(data)[got > 0 ? std::min<u32>(static_cast<u32>(got), size) : 0] = '\0';
  const ErrorCode code = SetWindowText(window, static_cast<const char*>(data), 0x800);
  // On a refusal the block is freed here. On success it stays with the caller, who has to free it.
  if (code != 0) {
    MemFreeMemory(text);
    return code;
  }
  return 0;
}

// ---- loading ----------------------------------------------------------------------------------

void CrsLoadCourseData(u32 course) {
  const ErrorCode code = CrsLoadCourseFile(course);
  if (code != 0) ErrFatalError(code);
  if (SetupIsCourseInstalled(course)) GcfSetDataPath(2, CrsInstalledFolder(course).c_str());
  // This must come before DivLoadCourse, which names its archive after the current course.
  // DivLoadCourse also returns at once while pictures are loaded, so a second course needs
  // CrsUnloadCourse first.
  CrsSetCurrentCourse(course);
  ColLoadMaterials();
  DivLoadCourse();
  FlgReloadPictures();
  GndLoadGroundEffects();
}

void CrsLoadHole00() {
  HoleRecord* hole = CrsGetHoleRecord();
  if (SplLoadHoleLandscape(0, hole) == 0) {
    ErrFatalMessage("Problem loading Dorn's HOLE00 data");
  }
  // Positions are 16.16 fixed-point metres, so the pin lies 1000 m off along negative z, which is
  // bearing 0.
  hole->pin = {0, 0, -1000 * 0x10000};
}

ErrorCode CrsLoadHole() {
  HoleRecord* hole = CrsGetHoleRecord();
  CrsFreeHoleBlocks();
  BorderFreeHoleData();
  // Here 0 means failure, the reverse of the error codes checked below.
  if (SplLoadHoleLandscape(CrsGetCurrentHole(), hole) == 0) {
    ErrFatalMessage("Problem loading ground data");
  }
  ErrorCode code = CrsLoadHoleFile();
  if (code != 0) ErrFatalError(code);
  code = PhoLoadDatabase(CrsGetCurrentHole(), &hole->blocks[kCrsHoleBlockPhotoDatabase], &hole->photoCount);
  if (code != 0) ErrFatalError(code);
  if (MatchGetExtOption(kMoTournament) != 0) PlrAdvanceSimulatedGroups();
  code = PlrStartHole();
  if (code != 0) ErrFatalError(code);
  u16 photo = 0;
  code = PlrGetPhoto(&photo);
  if (code != 0) ErrFatalError(code);
  // Photograph 0 is no photograph: with nobody on the tee there is nothing to show yet.
  if (photo != 0) {
    PhotoRequest request;
    code = PhoFillRequest(CrsGetCurrentHole(), photo, &request);
    if (code != 0) ErrFatalError(code);
    PhoFinishPendingLoad();
    PhotoKey key = PhoMakeKey(photo, CrsGetCurrentHole(), CrsGetCurrentCourse());
    PhoUpdateKeyFlag(&key);
    code = PhoSetCurrentKey(key);
    if (code != 0) ErrFatalError(code);
  }
  return 0;
}

void CrsFreeHole() {
  CrsFreeHoleBlocks();
  BorderFreeHoleData();
  ColFreeHoleSolids();
  SplFreeDepthSlots();
  VidFreeBuffers();
}

void CrsUnloadCourse() {
  CrsFreeHole();
  DivClear();
  CrsClearRecords();
}
