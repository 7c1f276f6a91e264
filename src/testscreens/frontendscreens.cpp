/*
 * Opens a single front-end screen directly, by running its creator and handing the result and the
 * window id to one shared helper. The helper passes a creation error back untouched; otherwise it
 * enables, shows and repaints the window and makes it current.
 */
#include "testscreens/frontendscreens.h"

#include "core/automsg.h"
#include "core/errors.h"
#include "course/course.h"
#include "screens/courseselect.h"
#include "screens/mainmenu.h"
#include "screens/matchsetup.h"
#include "window/wingeom.h"
#include "window/window.h"

namespace {

ErrorCode Show(ErrorCode built, WindowID screen) {
  if (built != kErrNone) return built;
  WinSendMessageToWindowID(screen, kWmEnable, 0, 0);
  WinSendMessageToWindowID(screen, kWmShow, 0, 0);
  ScreenSetCurrentID(screen);
  WinRepaintAll();
  return kErrNone;
}

}  // namespace

ErrorCode TstOpenMainMenuScreen() { return Show(GscCreateMainMenu(), 2); }

ErrorCode TstOpenCourseSelectScreen() {
  // The list is built before the screen's creator runs, and a failure returns with no window made.
  if (const ErrorCode error = CrsBuildCourseList(); error != kErrNone) return error;
  return Show(GscCreateCourseSelectScreen(), kGscCourseSelect);
}

ErrorCode TstOpenMatchScreen() { return Show(GscCreateMatchScreen(), kGscMatchScreen); }

ErrorCode TstOpenTournamentScreen() {
  return Show(GscCreateTournamentScreen(), kGscTournamentScreen);
}
