#include "screens/courseselect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/setup.h"
#include "core/memory.h"
#include "core/textids.h"
#include "course/course.h"
#include "play/media.h"
#include "display/font.h"
#include "display/screen.h"
#include "net/netcore.h"
#include "net/router.h"
#include "play/game.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/gametexts.h"
#include "screens/frontend.h"
#include "screens/datamgmt.h"
#include "screens/matchsetup.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/window.h"
#include "window/winlooks.h"
#include "window/winclassids.h"
#include "play/courseplay.h"

namespace {

constexpr u16 kScreenClass = kWcCourseSelect;
constexpr u16 kFontScreen = kFontFutBcn10;
constexpr u16 kFontHeading = kFontFutBcn12;
constexpr u16 kFontDescription = kFontFutL10;
constexpr u16 kProgramFolder = 11;    // names relative to the start folder
constexpr u16 kBusyCursor = 8;
constexpr u16 kTeeIndex = 3;
constexpr u16 kDescriptionColumns = 46;  // what FUTL10 sets across the box's 288 pixels
constexpr u16 kDescriptionWidth = 288;
constexpr u16 kDescriptionLines = 6;

constexpr WindowID kPicture = 1030;
constexpr WindowID kLogo = 1032;
constexpr WindowID kValueFirst = 1037;
constexpr WindowID kValueRating = 1039;
constexpr WindowID kValueSecond = 1040;
constexpr WindowID kValueLength = 1041;
constexpr WindowID kDescription = 1034;
constexpr WindowID kBackButton = 1010;
constexpr WindowID kNextButton = 1012;
// The course lines' text colours: normal, under the pointer, chosen.
constexpr u8 kLineNormal = 48;
constexpr u8 kLineLit = 20;
constexpr u8 kLineChosen = 22;

// The value windows are drawn without the solid fill their flags once asked for: under text 32
// a fill of colour 53 (the headings' colour) could not be read.
constexpr u16 kValueFlags = 0x800;
constexpr u16 kLabelFlags = 0x1801;

bool Hidden() { return NETIsStarted() != 0 && NETIsHost() == 0; }

ErrorCode SetRaw(WindowID wid, const char* text, u16 flags) {
  return WinSetWindowString(WinGetWinHandleFromWindowID(wid), text, flags);
}

// The course on the disc in the drive is offered for installing when it is not listed.
void OfferDiscCourse() {
  u16 disc = 0;
  u32 course = 0;
  CrsGetDiscInfo(&disc, &course);
  if (const ErrorCode error = CrsBuildCourseList(); error != kErrNone) ErrFatalError(error);
  // No disc course known (our layout installs the demo course): nothing to offer.
  if (course < 1 || course > 99) return;
  for (i16 i = 0; i < CrsGetCourseCount(); ++i) {
    if (CrsGetListedCourse(static_cast<u16>(i)) == course) return;
  }
  CrsSetCurrentCourse(course);
  CrsLoadCourseFile(0xFFFFFFFEu);
  const char* name = CrsGetCourseName(1);
  char text[512];
  std::snprintf(text, sizeof text, WinGetTextFromID(kTxtInstallCourseQuestion),
                name != nullptr ? name : "");
  ScrWrapText(text, 64);
  WinCreateMessageDialog(WinGetCurrentScreenWindow(), 2, text);
  if (WinWaitForDialogResult() == 1) {
    ScrSetCursor(kBusyCursor);
    if (DmCopyCourseFiles(course) != kErrNone) {
      WinMessageBox(WinGetTextFromID(kTxtInstallCourseFailed));
    } else {
      GamRequestCourseCheck();
    }
    ScrSetCursor(0);
  }
  if (const ErrorCode error = CrsBuildCourseList(); error != kErrNone) ErrFatalError(error);
}

ErrorCode CreateFixedWindows(WinHandle screen) {
  if (const ErrorCode error = GscCreateScreenTitle(screen, 1014, 1016, 1017, kTxtCourseSelectTitle,
                                                   kTxtCourseSelectSubtitle, 73, 58);
      error != kErrNone) {
    return error;
  }
  ScrSetFont(kFontHeading);
  ErrorCode error = GscCreateTextControl(
      screen, {1024, 4, 73, 100, 0, 0, 0, 0, kTxtCourseListHeading, 0x1800, 53, 89});
  ScrSetFont(kFontScreen);
  if (error != kErrNone) return error;
  WinHandle picture = 0;
  if (error = WinCreateWindow(&picture, kPicture, kWcGamePanel, 0, 265, 106, 0, 0, screen, 0);
      error != kErrNone) {
    return error;
  }
  if (error = WinSetWindowBitmap(picture, kProgramFolder, "COURSES\\COURSE03.TGA", 0);
      error != kErrNone) {
    return error;
  }
  WinHandle logo = 0;
  if (error = WinCreateWindow(&logo, kLogo, kWcGamePanel, 0, 460, 105, 0, 0, screen, 0); error != kErrNone) {
    return error;
  }
  if (error = WinSetWindowBitmap(logo, kProgramFolder, "COURSES\\CSLOGO03.TGA", 0);
      error != kErrNone) {
    return error;
  }
  GscFeedSound();
  struct Rating {
    u16 y;
    TextID label;
    WindowID value;
    const char* first;
  };
  const Rating ratings[] = {{182, kTxtParLabel, kValueFirst, "72"},
                            {200, kTxtCourseRatingLabel, kValueRating, "72.0"},
                            {218, kTxtSlopeLabel, kValueSecond, "113"},
                            {236, kTxtCourseLengthLabel, kValueLength, "6000"}};
  for (const Rating& r : ratings) {
    if (error = GscCreateTextControl(screen, {0, 4, 467, r.y, 73, 17, 0, 0, r.label, kLabelFlags,
                                              32, 52});
        error != kErrNone) {
      return error;
    }
    WinHandle value = 0;
    if (error = WinCreateWindow(&value, r.value, kWcText, 0, 540, r.y, 80, 17, screen, 0);
        error != kErrNone) {
      return error;
    }
    if (error = WinSetWindowString(value, r.first, kValueFlags); error != kErrNone) return error;
    WinSetTextColours(value, 32, 53);
  }
  ScrSetFont(kFontDescription);
  WinHandle description = 0;
  error = WinCreateWindow(&description, kDescription, kWcText, 0, 270, 264, 288, 90, screen, 0);
  if (error == kErrNone) {
    char waiting[256];
    std::snprintf(waiting, sizeof waiting, "%s", WinGetTextFromID(kTxtCourseDescriptionWaiting));
    ScrWrapText(waiting, kDescriptionColumns);
    error = WinSetWindowString(description, waiting, 0x800);
    WinSetTextColours(description, 20, 6);
  }
  ScrSetFont(kFontScreen);
  GscFeedSound();
  return error;
}

// The list and its lines; *chosen becomes the course shown.
ErrorCode CreateCourseList(WinHandle screen, u32* chosen) {
  const u16 count = static_cast<u16>(std::clamp<i16>(CrsGetCourseCount(), 0, kGscMaxCourseLines));
  if (count == 0) return kErrNone;
  // The disc's course outside a network game; course 3 in one, and when no disc course is
  // known (the disc of our layout holds the demo course, course 3).
  u32 first = 3;
  if (NETIsStarted() == 0) {
    u16 disc = 0;
    u32 course = 0;
    CrsGetDiscInfo(&disc, &course);
    if (course >= 1 && course <= 99) first = course;
  }
  WinHandle list = 0;
  if (const ErrorCode error = WinCreateWindow(&list, kGscCourseList, kWcRadioGroup, kWsEnabled, 73, 126, 150,
                                              static_cast<u16>(20 * count), screen, count);
      error != kErrNone) {
    return error;
  }
  bool selected = false;
  ScrSetFont(kFontHeading);
  for (u16 i = 0; i < count; ++i) {
    const u32 course = CrsGetListedCourse(i);
    CrsLoadCourseFile(course);
    CrsSetCurrentCourse(course);
    const char* name = CrsGetCourseName(0);
    char shortName[21];
    std::snprintf(shortName, sizeof shortName, "%s", name != nullptr ? name : "");
    WinHandle line = 0;
    ErrorCode error = WinCreateWindow(&line, static_cast<WindowID>(kGscFirstCourseLine + i), kWcCourseListLine,
                                      kWsEnabled, 73, static_cast<u16>(126 + 20 * i), 150, 18,
                                      list, 0);
    if (error == kErrNone) error = WinSetWindowString(line, shortName, 0x801);
    if (error != kErrNone) {
      ScrSetFont(kFontScreen);
      return error;
    }
    WinSetTextColours(line, 48, 6);
    if (course == first) {
      WinSendMessage(line, kWmSelect, 0, 0);
      *chosen = course;
      selected = true;
    }
  }
  ScrSetFont(kFontScreen);
  if (!selected) {
    *chosen = CrsGetListedCourse(0);
    WinSendMessageToWindowID(kGscFirstCourseLine, kWmSelect, 0, 0);
  }
  return kErrNone;
}

ErrorCode Build() {
  WinHandle screen = 0;
  if (const ErrorCode error =
          GscCreateScreenWindow(kGscCourseSelect, kScreenClass, kWsHidden, 4, "CRSSEL.TGA", &screen);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = CreateFixedWindows(screen); error != kErrNone) return error;
  if (NETIsStarted() == 0) {
    OfferDiscCourse();
  } else if (const ErrorCode error = CrsBuildCourseList(); error != kErrNone) {
    ErrFatalError(error);
  }
  u32 chosen = 0;
  if (const ErrorCode error = CreateCourseList(screen, &chosen); error != kErrNone) return error;
  if (chosen != 0) {
    CrsSetCurrentCourse(chosen);
    CrsLoadCourseFile(chosen);
    if (const ErrorCode error = GscLoadCoursePictures(chosen); error != kErrNone) return error;
    // The course's Install or Remove goes with Back and Next: a machine that follows the
    // host's choice in a network game is shown neither (it could not use it).
    if (!Hidden()) {
      if (const ErrorCode error = DmCreateCourseButton(screen, chosen); error != kErrNone) return error;
    }
  }
  GscFeedSound();
  // Back and Next stand on a plate of their own picture; a follower in a network game, shown
  // neither, reads on it whose choice it waits for. The plate is a picture on the second hit
  // layer, so that it never takes a click from the buttons on it.
  WinHandle plate = 0;
  if (const ErrorCode error =
          WinCreateWindow(&plate, WinGetUniqueWindowID(), kWcGamePanel, 0, 368, 379, 0, 0, screen, 0);
      error != kErrNone) {
    return error;
  }
  WinSetWindowLayer(plate, 1);
  if (const ErrorCode error = WinSetWindowBitmap(plate, 0, "CRSPLATE.TGA", 0); error != kErrNone) return error;
  if (Hidden()) {
    if (const ErrorCode error = GscCreateFollowerNote(screen, 372, 399, 258); error != kErrNone) return error;
  }
  const u32 style = Hidden() ? kWsHidden : kWsEnabled;
  if (const ErrorCode error = GscCreateButton(
          screen, {1010, 69, 382, 389, 0, 0, style, 0, kTxtBack, 0x1208, 32, 47},
          GscButtonKind::kThreeState);
      error != kErrNone) {
    return error;
  }
  return GscCreateButton(screen, {1012, 69, 492, 389, 0, 0, style, 0, kTxtNext, 0x1210, 32, 47},
                         GscButtonKind::kThreeState);
}

}  // namespace

ErrorCode GscCreateCourseSelectScreen() {
  ScrSetFont(kFontScreen);
  const ErrorCode error = Build();
  ScrSetFont(kFontSmall);
  return error;
}

ErrorCode GscLoadCoursePictures(u32 course) {
  char name[32];
  std::snprintf(name, sizeof name, "COURSES\\COURSE%02u.TGA", static_cast<unsigned>(course % 100));
  if (const ErrorCode error =
          WinSetWindowBitmap(WinGetWinHandleFromWindowID(kPicture), kProgramFolder, name, 0);
      error != kErrNone) {
    return error;
  }
  std::snprintf(name, sizeof name, "COURSES\\CSLOGO%02u.TGA", static_cast<unsigned>(course % 100));
  if (const ErrorCode error =
          WinSetWindowBitmap(WinGetWinHandleFromWindowID(kLogo), kProgramFolder, name, 0);
      error != kErrNone) {
    return error;
  }
  char text[32];
  const u32 first = static_cast<u32>(CrsGetCourseInfo(1, 0, kTeeIndex));
  std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(first));
  if (const ErrorCode error = SetRaw(kValueFirst, text, kValueFlags); error != kErrNone) return error;
  const u32 rating = static_cast<u32>(CrsGetCourseInfo(2, 0, kTeeIndex)) & 0xFFFF;
  std::snprintf(text, sizeof text, "%-u.%02u", static_cast<unsigned>(rating / 100),
                static_cast<unsigned>(rating % 100));
  if (const ErrorCode error = SetRaw(kValueRating, text, kValueFlags); error != kErrNone) return error;
  const u32 second = static_cast<u32>(CrsGetCourseInfo(3, 0, kTeeIndex));
  std::snprintf(text, sizeof text, "%3u", static_cast<unsigned>(second));
  if (const ErrorCode error = SetRaw(kValueSecond, text, kValueFlags); error != kErrNone) return error;
  // With its unit: the description beside it names none.
  GamFormatCourseLength(text, sizeof text, 0, kTeeIndex, 8);
  if (const ErrorCode error = SetRaw(kValueLength, text, kValueFlags); error != kErrNone) return error;
  // The description is read as it is: a missing or empty file leaves the box empty, a long one
  // is cut to the box. It lies under the courses' common folder: the course data path names a
  // course's own folder once that course has been loaded, where the box found nothing on the
  // next visit.
  char file[64];
  std::snprintf(file, sizeof file, "COURSES\\CRSDSC%02u.%s", static_cast<unsigned>(course % 100),
                SetupGetTextLangExt());
  ScrSetFont(kFontDescription);
  const std::string description =
      GscFitTextToBox(GscReadTextFile(CrsCoursesRoot() + file, 2048),
                      kDescriptionWidth, kDescriptionLines, kDescriptionColumns);
  const ErrorCode error = SetRaw(kDescription, description.c_str(), 0x800);
  ScrSetFont(kFontScreen);
  return error;
}

// ---- the list lines and the two buttons ------------------------------------------------------------

i16 GamCourseListLineProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const auto chosen = [hwnd] { return (WinGetWindowStyle(hwnd) & kWsSelected) != 0; };
  if (GscLightTextLine(hwnd, msg, kLineLit, chosen() ? kLineChosen : kLineNormal)) return 0;
  switch (msg) {
    case kWmLeftUp: {
      if (chosen()) return 0;
      // One line is chosen at a time.
      const WinHandle list = WinGetParent(hwnd);
      u16 count = 0;
      const u16* slots = WinGetChildSlots(list, &count);
      for (u16 i = 0; slots != nullptr && i < count; ++i) {
        if (slots[i] != 0 && slots[i] != hwnd && (WinGetWindowStyle(slots[i]) & kWsSelected) != 0) {
          WinSendMessage(slots[i], kWmDeselect, 0, 0);
        }
      }
      WinSendMessage(hwnd, kWmSelect, 0, 0);
      WinRepaintAll();
      return 0;
    }
    case kWmSelect: {
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinSetTextColour(hwnd, kLineChosen);
      const u32 course = CrsGetListedCourse(
          static_cast<u16>(WinGetWindowIDFromWinHandle(hwnd) - kGscFirstCourseLine));
      if (course == 0 || WinWindowIDExists(kPicture) == 0) return 0;
      CrsSetCurrentCourse(course);
      CrsLoadCourseFile(course);
      if (const ErrorCode error = GscLoadCoursePictures(course); error != kErrNone) {
        ErrFatalError(error);
      }
      return 0;
    }
    case kWmDeselect:
      WinDefWindowProc(hwnd, msg, wParam, lParam);
      WinSetTextColour(hwnd, kLineNormal);
      return 0;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 GamCourseSelectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const i16 result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return result;
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  if (wid != kBackButton && wid != kNextButton) return result;
  WinSendMessage(hwnd, kWmDisable, 0, 0);
  ScrSetCursor(kBusyCursor);
  if (wid == kBackButton) {
    // Home: the players chosen so far go.
    PlrResetAll();
    GamClearPlayerSlotTable();
    GamEnterMainMenu();
  } else {
    const u32 course = CrsGetCurrentCourse() != 0 ? CrsGetCurrentCourse() : 3;
    CrsLoadCourseData(course);
    if (MatchGetExtOption(kMoTournament) != 0) {
      if (const ErrorCode error = GscCreateTournamentScreen(); error != kErrNone) {
        ErrFatalError(error);
      }
      GamEnterTournamentScreen();
    } else {
      GamCourseSelectToMatch();
    }
  }
  WinHandle screen = WinWindowIDExists(kGscCourseSelect) != 0
                         ? WinGetWinHandleFromWindowID(kGscCourseSelect)
                         : 0;
  if (screen != 0) WinDestroyWindow(&screen);
  WinSetFocusWindow(0);
  WinResetPointerWindow();
  ScrSetCursor(0);
  return 0;
}
