#include "testscreens/planscreen.h"

#include <cstdio>

#include "course/borders.h"
#include "core/errors.h"
#include "core/setup.h"
#include "course/camera.h"
#include "course/course.h"
#include "play/planview.h"
#include "sim/clubdist.h"
#include "play/player.h"
#include "platform/system.h"
#include "testscreens/photoscreen.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kPlayClass = kWcTest511;
constexpr WindowID kPlayWindow = 200;
constexpr WindowID kBackFromTarget = 266;

void Log(WindowID wid, WindowMessage msg, u32 wParam, u32 lParam) {
  std::printf("WINLOG %ld %u %u %u %u\n", os::ClockMs(), static_cast<unsigned>(wid),
              static_cast<unsigned>(msg), static_cast<unsigned>(wParam),
              static_cast<unsigned>(lParam));
  std::fflush(stdout);
}

u32 Packed(const WorldPos& world) {
  CamScreenPoint screen;
  CamProjectPoint(&world, &screen, kPlanSlot);
  return static_cast<u16>(screen.x) | static_cast<u32>(static_cast<u16>(screen.y)) << 16;
}

i16 PlayProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  // What the view of a target asks of the play screen and its way back.
  if (msg == kWmHide || msg == kWmShow || msg == kWmDisable || msg == kWmEnable || msg == kWmCommand) {
    Log(WinGetWindowIDFromWinHandle(hwnd), msg, wParam, lParam);
  }
  if (msg == kWmPaint && WinGetWindowIDFromWinHandle(hwnd) == kPlayWindow) {
    WinPaintTeePhotograph();
    WorldPos target;
    const u16 set = PlanGetTarget(&target);
    Log(kPlayWindow, kWmPaint, set, set ? BorderGetSurfaceType(&target) : 0);
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

WinHandle Create(WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h,
                 WinHandle parent, u16 children) {
  WinHandle hwnd = 0;
  if (const ErrorCode error = WinCreateWindow(&hwnd, wid, classId, style, x, y, w, h, parent, children);
      error != kErrNone) {
    ErrFatalError(error);
  }
  return hwnd;
}

}  // namespace

ErrorCode WinOpenPlanScreen() {
  WinLoadTeePhotograph();
  if (BorderLoadHoleData() == 0) ErrFatalMessage("The borders of hole %u did not load", kPhotoScreenHole);
  // The player the hole loader put on the back tee stays there: the plan view shows his ball.
  // The aim line's length is the club's longest carry, from the course's distances file.
  MouLoadClubDistances();

  WinRegisterClass(kPlayClass, 0, &PlayProc);
  const WinHandle play = Create(kPlayWindow, kPlayClass, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 4);
  const WinHandle plan = Create(kPlanWindowId, kPlanClass, kWsEnabled | kWsHidden, 10, 100, 0, 0, play, 0);
  // A stand-in for the play screen's way back from the target view (window 266).
  Create(kBackFromTarget, kPlayClass, kWsHidden, 600, 440, 30, 30, play, 0);
  // As the game loads the plan picture: the installed course under data folder 2, else the
  // disc's course folder under data folder 7.
  char name[64];
  const u32 course = CrsGetCurrentCourse();
  if (SetupIsCourseInstalled(course)) {
    std::snprintf(name, sizeof name, "GENERAL\\PLAN%02u.P24", static_cast<unsigned>(CrsGetCurrentHole()));
  } else {
    std::snprintf(name, sizeof name, "course%02u\\GENERAL\\PLAN%02u.P24",
                  static_cast<unsigned>(course % 100), static_cast<unsigned>(CrsGetCurrentHole()));
  }
  if (const ErrorCode error = WinSetWindowBitmap(plan, SetupIsCourseInstalled(course) ? 2 : 7, name, 0);
      error != kErrNone) {
    ErrFatalError(error);
  }
  // The plan picture sets the window's size.
  if (!WinHasSize(plan)) WinSetWindowSize(plan, 112, 200);
  if (const ErrorCode error = PlanLoadCamera(); error != kErrNone) ErrFatalError(error);
  PlanSetAimMode(1);
  WorldPos pin, ball;
  CrsGetPinPos(&pin);
  PlrGetBallPosition(&ball);
  Log(kPlanWindowId, 1, Packed(pin), Packed(ball));
  WinSendMessage(plan, kWmShow, 0, 0);
  WinRepaintAll();
  return kErrNone;
}
