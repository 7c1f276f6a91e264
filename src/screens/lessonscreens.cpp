// The lessons' windows: the practice screen, the intro screen with its script panel, the lesson
// panels and header over the play screen, and the rules that show them for each step.
#include <algorithm>
#include <cstdio>
#include <string>

#include "anim/golfer.h"
#include "anim/video.h"
#include "core/automsg.h"
#include "core/errors.h"
#include "core/clock.h"
#include "core/gamecfg.h"
#include "core/files.h"
#include "core/options.h"
#include "core/setup.h"
#include "core/textids.h"
#include "scene/flag.h"
#include "display/font.h"
#include "display/screen.h"
#include "anim/teletype.h"
#include "play/game.h"
#include "play/gametexts.h"
#include "play/player.h"
#include "play/windwindow.h"
#include "screens/datamgmt.h"
#include "screens/fbbar.h"
#include "screens/lesson.h"
#include "screens/lessonfeedback.h"
#include "screens/lessonfiles.h"
#include "core/lessonstate.h"
#include "screens/playscreen.h"
#include "sound/manager.h"
#include "core/bytes.h"
#include "platform/statereset.h"
#include "core/memory.h"
#include "window/buttons.h"
#include "window/slider.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "window/wingeom.h"
#include "window/winclassids.h"
#include "anim/animservices.h"

// The play screen's window of the ball at the address.
constexpr WindowID kLesBallWindow = 246;
// The header's windows, and the practice hole's line on how a swing starts that stands with them.
constexpr WindowID kLesHeaderWindows[] = {kLesHeaderHoleNumber, kLesHeaderName,     kLesHeaderKind,
                                          kLesHeaderLevel,      kLesHeaderPanel,    kLesHeaderValue,
                                          kLesHeaderDistance,   kLesHeaderPlayer,   kLesFirstLevelButton,
                                          kLesFirstLevelButton + 1, kLesFirstLevelButton + 2, kLesSwingHint};

namespace {

constexpr u16 kMainData = 0;

// The video backdrop from the lesson folder, as a data path index and a name within it.
void BackdropPath(u16* index, std::string* name) {
  if (SetupAreLessonsInstalled() != 0) {
    *index = 5;
    *name = "VIDBACK.P24";
  } else {
    *index = 7;
    *name = "LESSONS\\VIDBACK.P24";
  }
}

// A picture that may be missing: a missing picture is fatal to the window system.
ErrorCode OptionalPicture(WinHandle hwnd, u16 index, const std::string& name, u16 masked) {
  const std::string path = std::string(GcfGetDataPath(static_cast<DataPathIndex>(index))) + name;
  if (FilStatAnyCDROM(path.c_str()) != 0) return kErrNone;
  return WinSetWindowBitmap(hwnd, index, name.c_str(), masked);
}
constexpr u16 kButtonFont = kFontFutBcn10;
constexpr u8 kButtonColour1 = 32;
constexpr u8 kButtonColour2 = 33;

bool Exists(WindowID wid) { return WinIsInitialised() != 0 && WinWindowIDExists(wid) != 0; }
WinHandle Handle(WindowID wid) { return Exists(wid) ? WinGetWinHandleFromWindowID(wid) : 0; }

void Send(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0) {
  if (const WinHandle h = Handle(wid); h != 0) WinSendMessage(h, msg, wParam, lParam);
}
void Show(WindowID wid) { Send(wid, kWmShow, 1); }
void Hide(WindowID wid) { Send(wid, kWmHide, 1); }
void Enable(WindowID wid) { Send(wid, kWmEnable, 1); }
void Disable(WindowID wid) { Send(wid, kWmDisable, 1); }
void Compose(WindowID wid) { Send(wid, kWmCommand, kCmdComposeFace, 1); }
void Destroy(WindowID wid) {
  if (WinHandle h = Handle(wid); h != 0) WinDestroyWindow(&h);
}
void MoveTo(WindowID wid, u16 x, u16 y) {
  if (const WinHandle h = Handle(wid); h != 0) WinSetWindowPos(h, x, y);
}

#define LES_TRY(expr)                                  \
  do {                                                 \
    if (const ErrorCode e_ = (expr); e_ != kErrNone) { \
      return e_;                                       \
    }                                                  \
  } while (0)

ErrorCode Make(WinHandle* out, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h,
               WinHandle parent, u16 slots) {
  *out = 0;
  return WinCreateWindow(out, wid, classId, style, x, y, w, h, parent, slots);
}

ErrorCode PictureWindow(WindowID wid, u16 classId, u32 style, u16 x, u16 y, WinHandle parent,
                        const char* picture, u16 slots = 0) {
  WinHandle hwnd = 0;
  LES_TRY(Make(&hwnd, wid, classId, style, x, y, 0, 0, parent, slots));
  return WinSetWindowBitmap(hwnd, kMainData, picture, 1);
}

ErrorCode BackdropWindow(WindowID wid, u16 classId, u32 style, u16 x, u16 y, WinHandle parent) {
  WinHandle hwnd = 0;
  LES_TRY(Make(&hwnd, wid, classId, style, x, y, 0, 0, parent, 0));
  u16 index = 0;
  std::string name;
  BackdropPath(&index, &name);
  return OptionalPicture(hwnd, index, name, 0);
}

// A push button of the lessons: font 6, the given picture type, colours 32 and 33.
ErrorCode PushButton(WindowID wid, u16 classId, u32 style, u16 x, u16 y, WinHandle parent, TextID text,
                     u16 type) {
  WinHandle hwnd = 0;
  LES_TRY(Make(&hwnd, wid, classId, style, x, y, 0, 0, parent, 0));
  ScrSetFont(kButtonFont);
  const ErrorCode error =
      WinSetPushButtonText(hwnd, text, static_cast<u16>(kTxfTextId | kTxfCentre | (type << kTxfTypeShift)));
  ScrSetFont(kFontSmall);
  LES_TRY(error);
  WinSetTextColours(hwnd, kButtonColour1, kButtonColour2);
  WinSendMessage(hwnd, kWmCommand, kCmdComposeFace, 1);
  return kErrNone;
}

ErrorCode TitleText(WindowID wid, u16 x, u16 y, u16 w, WinHandle parent, TextID text, u16 font, u8 c1, u8 c2,
                    u16 flags = 0) {
  WinHandle hwnd = 0;
  LES_TRY(Make(&hwnd, wid, 34, kWsEnabled, x, y, w, 0, parent, 0));
  ScrSetFont(font);
  const ErrorCode error = WinSetWindowText(hwnd, text, static_cast<u16>(kTxfTextId | flags));
  ScrSetFont(kFontSmall);
  LES_TRY(error);
  WinSetTextColours(hwnd, c1, c2);
  return kErrNone;
}

ErrorCode StringText(WindowID wid, u16 x, u16 y, u16 w, WinHandle parent, const char* text, u16 font, u8 c1,
                     u8 c2, u16 flags = 0) {
  WinHandle hwnd = 0;
  LES_TRY(Make(&hwnd, wid, 34, kWsEnabled, x, y, w, 0, parent, 0));
  ScrSetFont(font);
  const ErrorCode error = WinSetWindowString(hwnd, text, flags);
  ScrSetFont(kFontSmall);
  LES_TRY(error);
  WinSetTextColours(hwnd, c1, c2);
  return kErrNone;
}

// ---- button classes -----------------------------------------------------------------------------------

// A lesson button draws itself pressed, then its click goes to the lesson module.
i16 LessonPushProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmLeftUp) return WinPushButtonProc(hwnd, msg, wParam, lParam);
  WinPushButtonProc(hwnd, msg, wParam, lParam);
  LesButtonCommand(WinGetWindowIDFromWinHandle(hwnd));
  return 0;
}

// The hot spots of the lesson plan and the text entries light up under the pointer.
constexpr u8 kEntryPlain = 32;
constexpr u8 kEntryLit = 20;
constexpr u8 kEntryGrey = 52;
// The name of the lesson spot pointed at stands just above its ring, its middle over the ring's;
// it goes when the pointer leaves. A spot was a gold ring alone, and a new player could not
// tell the drive's from the bunker's before he had walked to it.
void ShowSpotName(WindowID spot, bool shown) {
  const WinHandle name = Handle(kLesSpotName);
  const WinHandle ring = Handle(spot);
  if (name == 0 || ring == 0) return;
  if (!shown) {
    WinSendMessage(name, kWmHide, 0, 0);
    WinRepaintAll();
    return;
  }
  // The box hugs its text: sized afresh for each name.
  WinSetWindowSize(name, 0, 0);
  ScrSetFont(kFontFutBcn14);
  const ErrorCode error = WinSetWindowText(name, static_cast<TextID>(kTxtLessonSpotFirst + (spot - kLesFirstCourseLesson)),
                                           kTxfTextId | kTxfTight);
  ScrSetFont(kFontSmall);
  if (error != kErrNone) return;
  const WindowRecord& at = WinGetRecord(ring);
  const WindowRecord& box = WinGetRecord(name);
  const i32 x = std::clamp<i32>(at.x + at.w / 2 - box.w / 2, 4, 636 - box.w);
  WinSetWindowPos(name, static_cast<u16>(x), static_cast<u16>(std::max<i32>(at.y - box.h - 1, 48)));
  WinSendMessage(name, kWmShow, 0, 0);
  WinRepaintAll();
}

i16 LessonEntryProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  switch (msg) {
    case kWmPointerEnter:
    case kWmPointerLeave:
      if (const WindowID wid = WinGetWindowIDFromWinHandle(hwnd); wid >= kLesFirstCourseLesson && wid < kLesFirstCourseLesson + 8) {
        ShowSpotName(wid, msg == kWmPointerEnter);
      }
      if (WinGetTextInfoHandle(hwnd, 0) != 0) {
        WinSetTextColour(hwnd, msg == kWmPointerEnter ? kEntryLit : kEntryPlain);
        WinRepaintWindow(hwnd);
      }
      return 0;
    case kWmLeftUp:
      LesButtonCommand(WinGetWindowIDFromWinHandle(hwnd));
      return 0;
    default:
      return WinTextWindowProc(hwnd, msg, wParam, lParam);
  }
}

u16 g_chooserOpen = 0;

void Check(ErrorCode error) {
  if (error != kErrNone) ErrFatalError(error);
}

}  // namespace

// ---- classes ------------------------------------------------------------------------------------------

void LesRegisterClasses() {
  for (u16 cls : {kWcLessonSwingButton, kWcLessonButton, kWcLessonStepButton, kWcLessonEndButton}) {
    WinRegisterClass(cls, 4, &LessonPushProc);
  }
  WinRegisterClass(kWcLessonMenuEntry, 4, &LessonEntryProc);
  WinRegisterClass(kWcLessonSpot, 2, &LessonEntryProc);
  WinRegisterClass(kWcLessonChooserLine, 2, &LessonEntryProc);
  WinRegisterClass(kWcLessonChooserSlider, 2, &LesChooserSliderProc);
  WinRegisterClass(kWcLessonHistogram, 4, &LesHistogramProc);
  WinRegisterClass(kWcLessonPanel, 4, &LesLessonPanelProc);
  WinRegisterClass(kWcLessonIntroScreen, 4, &LesIntroScreenProc);
  WinRegisterClass(kWcPlayPreviewText, 2, &TtyWindowProc);
}

// ---- the practice screen -----------------------------------------------------------------------------

ErrorCode LesCreatePracticeScreen() {
  WinHandle screen = 0;
  Destroy(kLesPracticeScreen);
  LES_TRY(Make(&screen, kLesPracticeScreen, 217, kWsHidden, 0, 0, 640, 480, kWinRootHandle, 24));
  LES_TRY(WinSetWindowBitmap(screen, kMainData, "PRACBACK.TGA", 0));
  LES_TRY(TitleText(kLesPracticeTitle, 67, 10, 0, screen, kTxtMainPractice, 11, 20, 89));
  WinHandle hwnd = 0;
  for (const auto& [wid, y, text] : {std::tuple<WindowID, u16, TextID>{kLesIntroLine, 63, kTxtIntroLesson},
                                     std::tuple<WindowID, u16, TextID>{kLesGuestLine, 83, kTxtLessonChoosePlayer}}) {
    LES_TRY(Make(&hwnd, wid, 136, kWsEnabled, 95, y, 120, 17, screen, 0));
    ScrSetFont(kFontFutBcn14);
    // The chooser's entry names the chosen player later: its text is kept as a string. Each text
    // stands tight in its 17-pixel window, where the pointer finds it (a text from the left
    // without it would stand ten pixels lower, half over the entry below and off the plate).
    const ErrorCode error = wid == kLesGuestLine ? WinSetWindowString(hwnd, WinGetTextFromID(text), kTxfLeft | kTxfTight)
                                        : WinSetWindowText(hwnd, text, kTxfTextId | kTxfLeft | kTxfTight);
    ScrSetFont(kFontSmall);
    LES_TRY(error);
    WinSetTextColours(hwnd, kEntryPlain, kEntryPlain);
  }
  LES_TRY(PushButton(kLesPracticeBack, 142, kWsEnabled, 502, 436, screen, kTxtBack, 3));
  LES_TRY(DmCreateLessonsButton(screen));
  static constexpr u16 kSpots[8][2] = {{162, 333}, {393, 144}, {528, 269}, {464, 277},
                                       {532, 299}, {410, 317}, {447, 128}, {475, 82}};
  for (u16 i = 0; i < 8; ++i) {
    LES_TRY(Make(&hwnd, static_cast<WindowID>(kLesFirstCourseLesson + i), 138, kWsEnabled, kSpots[i][0], kSpots[i][1], 41, 21,
                 screen, 0));
  }
  // Drawn only: disabled, so that it never takes the pointer from a spot it stands over.
  LES_TRY(TitleText(kLesSpotName, 0, 0, 0, screen, kTxtSpotDrive, kFontFutBcn14, 20, 89, kTxfTight));
  Disable(kLesSpotName);
  Hide(kLesSpotName);
  LesShowPracticeScreen();
  return kErrNone;
}

void LesShowPracticeScreen() {
  const WindowID current = ScreenGetCurrentID();
  if (current != 0 && current != kLesPracticeScreen) {
    Disable(current);
    Hide(current);
  }
  Enable(kLesPracticeScreen);
  Show(kLesPracticeScreen);
  // Shown with its children, the screen showed and enabled the spot's name too.
  Disable(kLesSpotName);
  Hide(kLesSpotName);
  Compose(kLesPracticeBack);
  if (PlrGetNumSavedPlayers(kPlrTypeHuman) == 0) {
    Disable(kLesGuestLine);
    if (const WinHandle h = Handle(kLesGuestLine); h != 0) WinSetTextColours(h, kEntryGrey, kEntryGrey);
  } else if (const u16 guest = LesGetChosenGuest(); guest != 0) {
    LesShowChosenGuest(guest);
  }
  WinSetFocusWindow(Handle(kLesPracticeScreen));
  ScreenSetCurrentID(kLesPracticeScreen);
  WinRepaintAll();
}

i16 GwpPracticeProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmChar && wParam == 27) {
    if (WinIsMessageDialogOpen() != 0) {
      WinCloseMessageDialog();
    } else {
      Send(kLesPracticeBack, kWmLeftUp);
    }
    return 1;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// ---- the player chooser ---------------------------------------------------------------------------

namespace {

constexpr WindowID kChooserLine = kLesFirstChooserLine;
constexpr u16 kChooserLines = 6;
constexpr WindowID kChooserSlider = kLesChooserSlider;
constexpr u16 kChooserSliderClass = kWcLessonChooserSlider;
constexpr u16 kChooserX = 105, kChooserY = 103, kChooserLineHeight = 17;

// The saved players of list 2 the chooser offers, by list position.
std::vector<u16> g_guests;

u16 FirstShown() {
  return Exists(kChooserSlider) ? static_cast<u16>(GadGetSliderValue(Handle(kChooserSlider))) : 0;
}

void FillChooser() {
  const u16 first = FirstShown();
  for (u16 i = 0; i < kChooserLines; ++i) {
    const WinHandle line = Handle(static_cast<WindowID>(kChooserLine + i));
    if (line == 0) continue;
    const size_t at = static_cast<size_t>(first) + i;
    char name[kPlrNameSize] = {};
    if (at < g_guests.size()) PlrReadSavedPlayerName(g_guests[at], name, kPlrTypeHuman);
    ScrSetFont(kFontFutBcn14);
    WinSetWindowString(line, name, kTxfLeft);
    ScrSetFont(kFontSmall);
  }
}

ErrorCode OpenChooser() {
  const WinHandle screen = Handle(kLesPracticeScreen);
  if (screen == 0) return kErrNone;
  PlrBuildSavedPlayerList(kPlrTypeHuman);
  g_guests.clear();
  for (u16 i = 0; i < PlrGetNumSavedPlayers(kPlrTypeHuman); ++i) {
    if (const u16 number = PlrGetSavedPlayerNumber(i, kPlrTypeHuman); number != 0) g_guests.push_back(number);
  }
  const u16 lines = static_cast<u16>(std::min<size_t>(g_guests.size(), kChooserLines));
  WinHandle hwnd = 0;
  for (u16 i = 0; i < lines; ++i) {
    LES_TRY(Make(&hwnd, static_cast<WindowID>(kChooserLine + i), 139, kWsEnabled, kChooserX,
                 static_cast<u16>(kChooserY + i * kChooserLineHeight), 120, kChooserLineHeight, screen, 0));
    ScrSetFont(kFontFutBcn14);
    const ErrorCode error = WinSetWindowString(hwnd, "", kTxfLeft);
    ScrSetFont(kFontSmall);
    LES_TRY(error);
    WinSetTextColours(hwnd, kEntryPlain, kEntryPlain);
  }
  if (g_guests.size() > kChooserLines) {
    // A vertical slider counts upward: its top step shows the first player.
    LES_TRY(Make(&hwnd, kChooserSlider, kChooserSliderClass, kWsEnabled, kChooserX + 124, kChooserY, 17,
                 kChooserLines * kChooserLineHeight, screen, 4));
    const u16 steps = static_cast<u16>(g_guests.size() - kChooserLines + 1);
    LES_TRY(GadDefineSliderBar(hwnd, kGadSliderVertical, steps, static_cast<u16>(steps - 1)));
    u16 count = 0;
    MemHandle table = 0;
    LES_TRY(GadGetSliderSteps(hwnd, &count, &table));
    u8* data = nullptr;
    MemGetPointerFromID(table, &data);
    for (u16 i = 0; data != nullptr && i < count; ++i) WriteLeU32(data + 4 * i, static_cast<u32>(count - 1 - i));
    GadUpdateSliderThumb(hwnd);
  }
  FillChooser();
  return kErrNone;
}

void DestroyChooser() {
  for (u16 i = 0; i < kChooserLines; ++i) Destroy(static_cast<WindowID>(kChooserLine + i));
  Destroy(kChooserSlider);
}

}  // namespace

void LesToggleChooser() {
  if (g_chooserOpen != 0) {
    LesCloseChooser();
    WinRepaintAll();
    return;
  }
  g_chooserOpen = 1;
  Check(OpenChooser());
  WinRepaintAll();
}

void LesCloseChooser() {
  if (g_chooserOpen != 0) DestroyChooser();
  g_chooserOpen = 0;
}

u16 LesIsChooserOpen() { return g_chooserOpen; }

u16 LesChooserEntry(u16 line) {
  const size_t at = static_cast<size_t>(FirstShown()) + line;
  return at < g_guests.size() ? static_cast<u16>(at) : kLesNoGuest;
}

void LesShowChosenGuest(u16 fileNumber) {
  const WinHandle entry = Handle(kLesGuestLine);
  if (entry == 0) return;
  char name[kPlrNameSize] = {};
  if (fileNumber != 0) PlrReadSavedPlayerName(fileNumber, name, kPlrTypeHuman);
  ScrSetFont(kFontFutBcn14);
  WinSetWindowString(entry, name[0] != '\0' ? name : WinGetTextFromID(kTxtLessonChoosePlayer), kTxfLeft | kTxfTight);
  ScrSetFont(kFontSmall);
  WinRepaintWindow(entry);
}

i16 LesChooserSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmCommand) return GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (wParam < kGadSliderStepDown || wParam > kGadSliderDragEnd) return 0;
  const i16 moved = GadSliderBarProc(hwnd, msg, wParam, lParam);
  if (wParam >= kGadSliderPageDown || moved != 0) {
    FillChooser();
    WinRepaintAll();
  }
  return 0;
}

// ---- the intro screen ------------------------------------------------------------------------------------

// The hand: choice 0 (1222) stores player detail 2 = 0, the left hand, and choice 1 (1223)
// detail 2 = 1, the right, the meaning player creation gives it; each button shows its hand.
LesHandButton LesGetHandButton(u16 choice) {
  return choice == 0 ? LesHandButton{kLesLeftHandButton, kTxtPlaysLeftHanded}
                     : LesHandButton{kLesRightHandButton, kTxtPlaysRightHanded};
}

ErrorCode LesCreateIntroScreen() {
  WinHandle screen = 0;
  Destroy(kLesIntroScreen);
  LES_TRY(Make(&screen, kLesIntroScreen, 62, kWsHidden, 0, 0, 640, 480, kWinRootHandle, 16));
  LES_TRY(WinSetWindowBitmap(screen, kMainData, "INTROBG.TGA", 0));
  WinHandle hwnd = 0;
  LES_TRY(Make(&hwnd, kLesIntroText, 143, kWsEnabled, 221, 414, 196, 56, screen, 0));
  // Gold over the evening sky, as the screens' headings (slate letters vanished into it).
  LES_TRY(TitleText(kLesIntroTitle, 50, 111, 540, screen, kTxtLessonIntroTitle, 11, 91, 92));
  LES_TRY(PushButton(kLesLeaveIntro, 140, kWsEnabled, 285, 360, screen, kTxtLessonLeaveIntro, 1));
  LES_TRY(PictureWindow(kLesSmallPanel, 32, kWsHidden, 212, 368, screen, "SMALLPAN.TGA"));
  LES_TRY(PushButton(LesGetHandButton(0).wid, 140, kWsHidden, 230, 454, screen, LesGetHandButton(0).text, 1));
  LES_TRY(PushButton(LesGetHandButton(1).wid, 140, kWsHidden, 341, 454, screen, LesGetHandButton(1).text, 1));
  LES_TRY(Make(&hwnd, kLesStepText, 143, kWsHidden, 221, 384, 196, 56, screen, 0));
  LES_TRY(BackdropWindow(kLesVideo, 35, kWsHidden, 253, 170, screen));
  LES_TRY(BackdropWindow(kLesScriptPanel, 57, kWsEnabled, 253, 170, screen));
  return kErrNone;
}

void LesShowIntroScreen() {
  const WindowID current = ScreenGetCurrentID();
  if (current != 0 && current != kLesIntroScreen) {
    Disable(current);
    Hide(current);
  }
  Enable(kLesIntroScreen);
  Show(kLesIntroScreen);
  WinSetFocusWindow(Handle(kLesIntroScreen));
  ScreenSetCurrentID(kLesIntroScreen);
  Show(kLesIntroText);
  for (WindowID wid : {kLesVideo, kLesLeftHandButton, kLesRightHandButton}) {
    Hide(wid);
    Disable(wid);
  }
  Hide(kLesSmallPanel);
  Hide(kLesStepText);
  Compose(kLesLeaveIntro);
  LesSetPanelState(0);
  ScrShowCursor();
  LesSetCurrentStepRecord(LesGetNamedStep("NEWINTRO"));
  Send(kLesScriptPanel, kWmCommand, 39);
}

void LesShowHandChoice() {
  if (const WinHandle screen = Handle(kLesIntroScreen); screen != 0) {
    // Without the tee's photograph the intro's own picture stays.
    char name[40];
    std::snprintf(name, sizeof name, "course%02u\\HOLE%02u\\TEEPOS.JPG", 0u, 1u);
    OptionalPicture(screen, 7, name, 0);
  }
  for (WindowID wid : {kLesLeftHandButton, kLesRightHandButton, kLesSmallPanel}) {
    Show(wid);
    Enable(wid);
  }
  Show(kLesStepText);
  // A hidden window that stays enabled still takes the pointer: the intro's text window covers
  // the hand buttons, so what is hidden here is disabled too.
  for (WindowID wid : {kLesIntroTitle, kLesLeaveIntro, kLesScriptPanel, kLesIntroText}) {
    Hide(wid);
    Disable(wid);
  }
  for (WindowID wid : {kLesSmallPanel, kLesLeftHandButton, kLesRightHandButton}) Compose(wid);
  if (const WinHandle screen = Handle(kLesIntroScreen); screen != 0) WinRemoveDelayedMessages(screen, kWmCommand);
}

namespace {

u32 g_introStart = 0;
u16 g_introFrame = 0;
MemHandle g_introSpeech = 0;

// The chooser closed, no guests listed, no intro running; the speech's handle is forgotten, not
// freed (the memory manager below may start afresh).
const StateReset kLessonScreensReset(kStateLayerScreens, [] {
  g_chooserOpen = 0;
  g_guests.clear();
  g_introStart = 0;
  g_introFrame = 0;
  g_introSpeech = 0;
});

// The intro is over: the hand choice, with the video that explains it.
void ShowHandChoiceStep() {
  LesSetIntroSeen(1);
  LesShowHandChoice();
  LesSetCurrentStepRecord(LesGetNamedStep("NEWHANDED"));
  ScrHideCursor();
  LesPlayVideoStep("handed.evf", 0);
  LesSetPanelState(1);
  if (Exists(kLesSmallPanel)) WinCentrePointerOnWindow(kLesSmallPanel);
  ScrShowCursor();
  WinRepaintAll();
#ifdef TEEMARK_TEST_BUILD
  std::printf("lesson: hand choice\n");
  std::fflush(stdout);
#endif
}

void SkipIntro(WinHandle panel) {
  SndStopAllEffects();
  if (panel != 0) WinRemoveDelayedMessages(panel, kWmCommand);
  if (LesIsIntroSeen() == 0) {
    Send(kLesScriptPanel, kWmCommand, 44);
    Send(kLesScriptPanel, kWmCommand, 45);
  }
}

}  // namespace

i16 LesLessonPanelProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmChar) {
    SkipIntro(hwnd);
    return 1;
  }
  if (msg != kWmCommand) return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  switch (wParam) {
    case 39: {
      AnimFreeGolferAnims();
      for (u8 c = 0; c <= 4; ++c) TtyClearChannel(c);
      VidSetFrameRate(12.5f);
      VidSetStopFlag(0);
      const bool loaded = VidLoad((LesLessonFolder() + "intro.evf").c_str()) == kErrNone;
      LesLoadText(kLesIntroChannel, "NEWINTRO");
      const u32 length = LesLoadSpeech(TtyGetTextBuffer(), &g_introSpeech);
      g_introFrame = 0;
      if (loaded) {
        VidLockBuffer();
        MemHandle picture = 0;
        if (WinGetWindowImageHandle(hwnd, &picture) != kErrNone || picture == 0) {
          ErrFatalError(87);
          return 0;
        }
        VidSeekFrame(picture, 0, WinGetWindowIDFromWinHandle(hwnd));
      } else {
        // A missing intro video counts as played to its end.
        VidSetStopFlag(1);
      }
      WinSendMessage(hwnd, kWmShow, 1, 0);
      WinRepaintAll();
      WinPostDelayedMessage(0, hwnd, kWmCommand, 40, 0);
      LesStartSpeech(length, &g_introSpeech);
      g_introStart = SysGetTicks32();
      return 0;
    }
    case 40: {
      WinPostDelayedMessage(0, hwnd, kWmCommand, 40, 0);
      const i16 text = TtyUpdateChannel(kLesIntroChannel, &g_introSpeech);
      if (VidIsOpen() != 0) {
        const u32 period = std::max<u32>(VidGetFramePeriod(), 1);
        const u32 due = SysTicksSince32(SysGetTicks32(), g_introStart) / period;
        if (due > g_introFrame) {
          const u16 count = VidGetFrameCount();
          g_introFrame = static_cast<u16>(std::min<u32>(due, count > 0 ? count - 1u : 0));
          MemHandle picture = 0;
          if (WinGetWindowImageHandle(hwnd, &picture) == kErrNone && picture != 0) {
            VidDrawFrame(picture, g_introFrame, WinGetWindowIDFromWinHandle(hwnd));
          }
          if (count == 0 || due >= count) VidSetStopFlag(1);
          WinRepaintWindow(hwnd);
        }
      }
      if (VidIsNotStopped() == 0 && text == kTtyAllDone) {
        WinRemoveDelayedMessages(hwnd, kWmCommand);
        WinSendMessage(hwnd, kWmCommand, 44, 0);
        WinSendMessage(hwnd, kWmCommand, 45, 0);
      }
      return 0;
    }
    case 44:
      if (VidIsOpen() != 0) VidClose();
      return 0;
    case 45:
      ShowHandChoiceStep();
      return 0;
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

i16 LesIntroScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmChar) {
    SkipIntro(Handle(kLesScriptPanel));
    return 1;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// ---- lesson panels -----------------------------------------------------------------------------------

ErrorCode LesCreateLessonPanels() {
  const WinHandle play = Handle(kPsScreen);
  if (play == 0) return kErrNone;
  LesDestroyLessonPanels();
  WinHandle panel = 0;
  LES_TRY(Make(&panel, kLesPanel, 32, kWsHidden, 10, 368, 0, 0, play, 48));
  LES_TRY(WinSetWindowBitmap(panel, kMainData, "PANEL.TGA", 1));
  LES_TRY(PictureWindow(kLesSmallPanel, 32, kWsHidden, 212, 368, play, "SMALLPAN.TGA"));
  WinHandle hwnd = 0;
  LES_TRY(Make(&hwnd, kLesStepText, 143, kWsHidden, 221, 384, 196, 56, play, 0));
  // The talk's four lines in the panel's upper box, the feedback's two in the lower one: the
  // two text windows meet at the boxes' divider and do not overlap (the teletype writes their
  // lines from the window's top).
  LES_TRY(Make(&hwnd, kLesTalkText, 143, kWsHidden, 24, 376, 143, 56, panel, 0));
  LES_TRY(Make(&hwnd, kLesFeedbackText, 143, kWsHidden, 24, 440, 143, 28, panel, 0));
  LES_TRY(PictureWindow(kLesTopicPicture, 32, kWsHidden, 468, 376, panel, "TKM_LOGO.TGA"));
  // The two gauges stand high in the panel, so that the step buttons' row below them covers
  // neither (the back swing's strip from 383, the down swing's from 417, to 449).
  LES_TRY(PictureWindow(kLesBackSwingPanel, 32, kWsHidden, 176, 383, panel, "PLAYPAN.TGA"));
  const u16 x = LesGetCaptureOrigin();
  LES_TRY(PictureWindow(kLesBackSwingBall, 32, kWsHidden, x, 385, panel, "BALL1.TGA"));
  // The mouse pictures show the slide the swing reads: to the right for the back swing with the
  // new player's mouse direction, mirrored (names ending in M) with the other, as the panel is.
  const bool mirrored = LesPanelMirrored();
  auto mouse = [mirrored](const char* stem) { return std::string(stem) + (mirrored ? "M.TGA" : ".TGA"); };
  static constexpr const char* kBack[6] = {"MOUSE1", "MOUSE1B", "MOUSE1D", "MOUSE2", "MOUSE3B", "MOUSE3D"};
  for (u16 i = 0; i < 6; ++i) {
    LES_TRY(PictureWindow(kLesBackMouse[i], 32, kWsHidden, x, 383, panel, mouse(kBack[i]).c_str()));
  }
  LES_TRY(PictureWindow(kLesBackSwingMarker, 32, kWsHidden, x, 369, panel, "ARROW.TGA"));
  LES_TRY(PictureWindow(kLesFeedbackPanel, 32, kWsHidden, 178, 417, panel, "FEEDPAN.TGA"));
  LES_TRY(PictureWindow(kLesHistogram, 122, kWsHidden, 188, 425, panel, "HISTOGRM.TGA"));
  LES_TRY(PictureWindow(kLesDownSwingBall, 32, kWsHidden, x, 419, panel, "BALL2.TGA"));
  static constexpr const char* kDown[6] = {"MOUSE1", "MOUSE2B", "MOUSE2D", "MOUSE2", "MOUSE4B", "MOUSE4D"};
  for (u16 i = 0; i < 6; ++i) {
    LES_TRY(PictureWindow(kLesDownMouse[i], 32, kWsHidden, x, 417, panel, mouse(kDown[i]).c_str()));
  }
  LES_TRY(PictureWindow(kLesDownSwingMarker, 32, kWsHidden, x, 402, panel, "ARROW.TGA"));
  // The step buttons keep the order of the lesson's controls along the panel's foot, spaced so
  // that their pictures do not cover one another. The pointer keeps the whole arrow (24 rows)
  // on the screen, so its point never goes below row 456: the row starts above it, under the
  // gauges, so that a pointer pushed down to the screen's foot rests on the buttons.
  constexpr u16 kRow = 450;
  LES_TRY(PushButton(kLesTwoChaptersBack, 142, kWsHidden, 170, kRow + 3, panel, kTxtLessonPreviousChapter, 1));
  LES_TRY(PushButton(kLesIntroTwoChaptersBack, 142, kWsHidden, 170, kRow + 3, panel, kTxtLessonPreviousChapter, 1));
  LES_TRY(PushButton(kLesChapterBack, 142, kWsHidden, 230, kRow + 3, panel, kTxtLessonRepeatChapter, 1));
  LES_TRY(PushButton(kLesSwingNow, 141, kWsHidden, 290, kRow, panel, kTxtSwing, 2));
  LES_TRY(PushButton(kLesSkipChapter, 142, kWsHidden, 374, kRow + 3, panel, kTxtLessonSkip, 1));
  LES_TRY(PushButton(kLesNextStep, 142, kWsHidden, 434, kRow + 3, panel, kTxtNext, 1));
  LES_TRY(PushButton(kLesEndButton, 137, kWsHidden, 521, kRow + 2, panel, kTxtLessonEnd, 1));
  u16 px = 253, py = 170;
  LesGetLessonTable(LesGetLessonNumber(), nullptr, &px, &py);
  return BackdropWindow(kLesVideo, 35, kWsHidden, px, py, play);
}

void LesDestroyLessonPanels() {
  for (WindowID wid : {kLesPanel, kLesSmallPanel, kLesStepText, kLesVideo}) Destroy(wid);
}

void LesPlaceScriptPanel(u16 x, u16 y) { MoveTo(kLesVideo, x, y); }

void LesSetTopicPicture(u32 index) {
  static constexpr const char* kTopics[4] = {"TKM_LOGO.TGA", "POWER.TGA", "CURVE.TGA", "LOFT.TGA"};
  if (const WinHandle h = Handle(kLesTopicPicture); h != 0) {
    WinSetWindowBitmap(h, kMainData, kTopics[std::min<u32>(index, 3)], 1);
    WinRepaintWindow(h);
  }
}

ErrorCode LesCreateLessonHeader() {
  const WinHandle play = Handle(kPsScreen);
  if (play == 0) return kErrNone;
  LesDestroyLessonHeader();
  LES_TRY(PictureWindow(kLesHeaderHoleNumber, 2, kWsEnabled, 11, 8, play, "HOLENR.TGA"));
  LES_TRY(PictureWindow(kLesHeaderName, 2, kWsEnabled, 40, 7, play, "NAME_SM.TGA"));
  const TextID kind = LesIsCourseLesson() != 0 ? kTxtMainPractice
                      : LesIsLessonActive() != 0 && LesGetLessonNumber() >= 5 ? kTxtPracticeHeader
                                                                              : kTxtLessonHeader;
  // The plate reads as the play screen's does: what is played and its level on the first line
  // (where the play screen has the name and the score), the pupil's skill under it (where the par
  // stands) and the distance on the blue strip, each box hugging its text (the tight flag, as
  // the play screen's plate has them), so that none runs into another or off the plate.
  LES_TRY(TitleText(kLesHeaderKind, 48, 9, 0, play, kind, 8, 20, 89, kTxfTight));
  LES_TRY(TitleText(kLesHeaderLevel, 150, 9, 0, play, LesLevelTitle(LesGetLevel()), 8, 20, 89, kTxfTight));
  LES_TRY(PictureWindow(kLesHeaderPanel, 2, kWsEnabled, 213, 27, play, "BLUEPAN.TGA"));
  LES_TRY(StringText(kLesHeaderValue, 222, 28, 0, play, " ", 6, 20, 89, kTxfTight));
  char distance[32];
  if (OptGetOption(11) == 1) {
    std::snprintf(distance, sizeof distance, "0 %s", WinGetTextFromID(kTxtYards));
  } else {
    std::snprintf(distance, sizeof distance, "0 m");
  }
  LES_TRY(StringText(kLesHeaderDistance, 290, 28, 0, play, distance, 6, 20, 89, kTxfTight));
  const u16 level = PlrGetCurrentPlayer() < 64 ? std::min<u16>(PlrGetDetail(kPlrDetailSkillLevel, 0), 2) : 0;
  LES_TRY(TitleText(kLesHeaderPlayer, 48, 24, 0, play, static_cast<TextID>(kTxtSkillLevelFirst + level), 6, 20, 89, kTxfTight));
  return kErrNone;
}

void LesDestroyLessonHeader() {
  for (WindowID wid : kLesHeaderWindows) Destroy(wid);
}

ErrorCode LesCreateLevelButtons() {
  const WinHandle play = Handle(kPsScreen);
  if (play == 0) return kErrNone;
  static constexpr TextID kTexts[3] = {kTxtPracticeLevel1, kTxtPracticeLevel2, kTxtPracticeLevel3};
  // A column over the Options button, clear of the lie box and the swing bar beside it.
  for (u16 i = 0; i < 3; ++i) {
    LES_TRY(PushButton(static_cast<WindowID>(kLesFirstLevelButton + i), 140, kWsEnabled, 14, static_cast<u16>(392 + 19 * i), play,
                       kTexts[i], 1));
  }
  // A sweep of the mouse before the Swing button swings nothing on the lesson hole, as on any
  // tee: the line over the button says so.
  return TitleText(kLesSwingHint, 150, 406, 340, play, kTxtSwingFirstHint, kFontFutBcn10, 32, 35,
                   kTxfCentre | kTxfTight);
}

namespace {

// The strip under the label and the figure, then both: a text that got shorter leaves nothing
// of its longer self on the strip.
void RepaintHeaderStrip() {
  for (WindowID wid : {kLesHeaderPanel, kLesHeaderValue, kLesHeaderDistance}) {
    if (const WinHandle h = Handle(wid); h != 0) WinPaintWindowNow(h);
  }
}

}  // namespace

void LesShowDistance(i32 distance) {
  const WinHandle h = Handle(kLesHeaderDistance);
  if (h == 0) return;
  char text[48];
  const u16 kind = PlrGetCurrentPlayer() < 64 && (PlrGetLie() & 0xFF) == 1 ? 4 : 8;
  GamFormatDistance(text, sizeof text, distance, kind);
#ifdef TEEMARK_TEST_BUILD
  // The whole-program tests read the length the header shows.
  std::printf("lesson: distance %s\n", text);
  std::fflush(stdout);
#endif
  // In the strip's font, its box hugging the text as the play screen's distance does (a box of
  // the font's full height hangs below the strip).
  ScrSetFont(kFontFutBcn10);
  WinSetWindowSize(h, 0, 0);
  WinSetWindowString(h, text, kTxfTight);
  ScrSetFont(kFontSmall);
  RepaintHeaderStrip();
}

void LesShowDistanceLabel(TextID label) {
  const WinHandle h = Handle(kLesHeaderValue);
  if (h == 0) return;
#ifdef TEEMARK_TEST_BUILD
  std::printf("lesson: label %s\n", WinGetTextFromID(label));
  std::fflush(stdout);
#endif
  // In the strip's font, hugging its text as the figure beside it does.
  ScrSetFont(kFontFutBcn10);
  WinSetWindowSize(h, 0, 0);
  WinSetWindowString(h, WinGetTextFromID(label), kTxfTight);
  ScrSetFont(kFontSmall);
  RepaintHeaderStrip();
}

void LesArrangeLessonPanels() {
  if (!Exists(kPsScreen)) return;
  // The play screen alone, not its children: each keeps the visibility its road gave it.
  Send(kPsScreen, kWmDisable, 0);
  Send(kPsScreen, kWmHide, 0);
  Send(kPsScreen, kWmEnable, 0);
  Send(kPsScreen, kWmShow, 0);
  if (LesIsCourseLesson() == 0) {
    // The lesson's own buttons stand where the play screen's swing, menu and view buttons are:
    // those are hidden and disabled (a hidden window that is enabled still takes the pointer).
    for (WindowID wid : {WindowID{kPsSwingButton}, WindowID{kPsOptionsButton}, WindowID{kPsViewToggle}}) {
      Hide(wid);
      Disable(wid);
    }
  }
  const u8 state = LesGetPanelState();
  const LessonRecord* step = LesGetCurrentStep();
  const u8 kind = step != nullptr ? LesRecordKind(step) : static_cast<u8>(kLesKindIdle);
  if (state == 0) {
    Show(kLesSmallPanel);
    Enable(kLesSmallPanel);
    Compose(kLesSmallPanel);
    Show(kLesStepText);
    for (WindowID wid : {kLesHeaderHoleNumber, kLesHeaderName, kLesHeaderPanel}) Hide(wid);
  } else if (state == 1) {
    for (WindowID wid : {kLesHeaderHoleNumber, kLesHeaderName, kLesHeaderPanel}) Show(wid);
    // The small panel's text box goes with it: left shown, a black box over the meters.
    Hide(kLesSmallPanel);
    Hide(kLesStepText);
    Enable(kLesPanel);
    // Enabling the panel enables its children; the pictures only show, and the step buttons'
    // row reaches into the gauges' frames, where an enabled picture would take their clicks.
    for (WindowID wid : {kLesTopicPicture, kLesBackSwingPanel, kLesBackSwingBall, kLesBackSwingMarker, kLesFeedbackPanel,
                         kLesHistogram, kLesDownSwingBall, kLesDownSwingMarker}) {
      Disable(wid);
    }
    for (WindowID wid : kLesBackMouse) Disable(wid);
    for (WindowID wid : kLesDownMouse) Disable(wid);
    Show(kLesPanel);
    Show(kLesTopicPicture);
    if (LesIsIntroScript() != 0 && kind != kLesKindCapture && kind != kLesKindSwing) {
      for (WindowID wid : {kLesSkipChapter, kLesIntroTwoChaptersBack, kLesEndButton}) {
        Show(wid);
        Enable(wid);
        Compose(wid);
      }
    }
    const u16 gauges = step != nullptr ? LesRecordGauges(step) : 0;
    const u16 mouse = step != nullptr ? LesRecordMousePictures(step) : 0;
    if (gauges != 0) {
      Show(kLesFeedbackPanel);
      Show(kLesHistogram);
    }
    if (mouse != 0) Show(kLesBackSwingPanel);
    LesSetPictureState(gauges, mouse, 0);
    Show(242);
    Show(kLesTalkText);
    Show(kLesFeedbackText);
    Compose(kLesPanel);
  }
}

void LesShowStepButtons() {
  if (LesIsIntroScript() != 0) {
    Hide(kLesSkipChapter);
    Disable(kLesSkipChapter);
    Hide(kLesIntroTwoChaptersBack);
    Disable(kLesIntroTwoChaptersBack);
  }
  Show(kLesSwingNow);
  Enable(kLesSwingNow);
  if (LesIsNextAllowed() != 0) {
    Show(kLesNextStep);
    Enable(kLesNextStep);
  } else {
    Hide(kLesNextStep);
  }
  for (WindowID wid : {kLesChapterBack, kLesTwoChaptersBack, kLesEndButton}) {
    Show(wid);
    Enable(wid);
  }
  for (WindowID wid : {kLesNextStep, kLesChapterBack, kLesTwoChaptersBack, kLesEndButton}) Compose(wid);
  ScrShowCursor();
}

void LesShowPlayScreen() {
  if (ScreenGetCurrentID() == kLesPracticeScreen) {
    Disable(kLesPracticeScreen);
    Hide(kLesPracticeScreen);
  }
  LesArrangeLessonPanels();
  const LessonRecord* step = LesGetCurrentStep();
  if (step != nullptr && LesRecordPanelButtons(step) != 0) {
    LesShowStepButtons();
    Enable(kPsView);
  } else {
    Disable(kPsView);
  }
  Show(340);
  for (WindowID wid : {kLesSwingNow, kLesHeaderHoleNumber, kLesHeaderName, kLesHeaderPanel}) Compose(wid);
  if (LesIsIntroScript() == 0 && Exists(kLesSwingNow) && WinIsWindowIDVisible(kLesSwingNow) != 0) {
    WinCentrePointerOnWindow(kLesSwingNow);
  }
  if (Exists(340)) {
    FlgSetDisabled(0);
    FlgShowWindow();
  }
  WinSetFocusWindow(Handle(kPsScreen));
  ScreenSetCurrentID(kPsScreen);
  WinRepaintAll();
}

void LesShowCourseLessonScreen() {
  if (ScreenGetCurrentID() == kLesPracticeScreen) {
    Disable(kLesPracticeScreen);
    Hide(kLesPracticeScreen);
  }
  Send(kPsScreen, kWmEnable, 0);
  Send(kPsScreen, kWmShow, 0);
  for (WindowID wid : kLesHeaderWindows) Show(wid);
  for (u16 i = 0; i < 3; ++i) {
    const auto wid = static_cast<WindowID>(kLesFirstLevelButton + i);
    Enable(wid);
    Compose(wid);
  }
  Show(kPsSwingButton);
  Enable(kPsSwingButton);
  // The ball at the address is drawn in its own window, as the play screen shows it: the swing
  // hid it, and without it the green's view showed the golfer putting at nothing.
  Show(kLesBallWindow);
  // The practice keeps the play screen's in-game menu, also after a lesson, which hid it. The
  // button alone is enabled, as the play screen enables it: its two texts enabled too would take
  // the click on them, and the menu never opened.
  Show(kPsOptionsButton);
  Send(kPsOptionsButton, kWmEnable, 0);
  // The wind is still in practice: its box says so rather than standing empty.
  WndShowWindText();
  Show(242);
  if (Exists(359)) {
    if ((FbbGetBarMode() & 2) != 0) {
      Show(359);
    } else {
      Hide(359);
    }
  }
  // The swing bar runs along the foot of the screen from x 138: the Swing button stands on it
  // when the bar shows, not under it, and its face is drawn for the state it is now in (a face
  // composed while it was hidden is a black box).
  const bool barShown = Exists(kFbbBarWindow) && WinIsWindowIDVisible(kFbbBarWindow) != 0;
  MoveTo(kPsSwingButton, 248, barShown ? 425 : 440);
  Compose(kPsSwingButton);
  // A press under way keeps the window it was made on: its release, which may come only now
  // (Swing clicked as the ball went back), goes there and clicks it.
  const u16 buttons = WinGetButtonState();
  if (buttons != kBtnLeftPressed && buttons != kBtnLeftHeld) WinSetFocusWindow(Handle(kPsScreen));
  ScreenSetCurrentID(kPsScreen);
  WinRepaintAll();
}

u16 GscGetLowerPanelRect(i16 rect[4]) {
  if (!((Exists(kLesPanel) && WinIsWindowIDVisible(kLesPanel) != 0) ||
        (Exists(kLesSmallPanel) && WinIsWindowIDVisible(kLesSmallPanel) != 0))) {
    return 0;
  }
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = 640;
  rect[3] = 368;
  return 1;
}

i16 LesHistogramProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint && LesGetLessonKind() == kLesKindSwing) {
    // The span from the picture's left edge (panel x 188) to the down swing's reach, as high as
    // the down-swing mouse picture: the window is cut to it before the picture is drawn.
    BitmapInfo info;
    if (WinGetWindowImage(hwnd, &info) == kErrNone) {
      const i16 reach = std::max<i16>(240, LesGetCaptureView().downPosition);
      u16 mw = 0, mh = info.height;
      if (const WinHandle mouse = Handle(kLesDownMouse[0]); mouse != 0) WinGetWindowSize(mouse, &mw, &mh);
      const u16 width = static_cast<u16>(std::clamp<i32>(reach - 188, 0, info.width));
      WinSetWindowSize(hwnd, width, std::min<u16>(mh, info.height));
    }
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// The golfer's shadow keeps above the lesson's lower panel (anim/animservices.h).
const AnimServicesFiller kLessonscreensFillsAnimServices([](AnimServices& s) { s.lowerPanelRect = GscGetLowerPanelRect; });
