/*
 * Exercises the standard buttons, a labelled control and the message dialogue while logging what
 * their windows receive. Each button class wraps a standard window procedure: ClickToScreen logs
 * the message, runs the standard procedure and reports a release to the screen by id. The screen
 * logs that command like any other message, and its own keys open a dialogue and log the answer
 * with the children's styles. Opening registers the classes first, then creates the screen and
 * fills it from a table.
 */
#include "testscreens/looksscreen.h"

#include <cstdio>
#include <cstring>

#include "core/automsg.h"
#include "core/errors.h"
#include "core/memory.h"
#include "display/font.h"
#include "core/textids.h"
#include "platform/system.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/winclasses.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "window/winlooks.h"

namespace {

constexpr u16 kScreenClass = 504;
constexpr u16 kPushClass = 505;
constexpr u16 kNavClass = 506;
constexpr u16 kThreeClass = 507;

// Exactly 79 and 78 characters: the first takes the big frame, the second the small one.
constexpr char kLongNotice[] =
    "This notice is long enough for the big frame: its lines wrap at sixty-four cols";
constexpr char kShortNotice[] =
    "This notice is just short enough for the small frame, wrapped at forty columns";
// sizeof counts the closing zero, hence the - 1. The checks stop an edit of the wording from
// moving a notice across the limit between the two frames.
static_assert(sizeof kLongNotice - 1 == 79);
static_assert(sizeof kShortNotice - 1 == 78);
constexpr char kQuestion[] = "Read the file again?";

void Log(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam) {
  std::printf("WINLOG %ld %u %u %u %u\n", os::ClockMs(), static_cast<unsigned>(wid),
              static_cast<unsigned>(msg), static_cast<unsigned>(wParam),
              static_cast<unsigned>(lParam));
  // Flushed per line, so a script reading the output sees each message at once.
  std::fflush(stdout);
}

void LogMessage(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmPaint) Log(WinGetWindowIDFromWinHandle(hwnd), msg, wParam, lParam);
}

// Logs the answer, then one line per child still alive. Empty slots and handles no longer valid
// are skipped, and only the low 16 bits of a style fit into wParam.
void LogAnswer(WinHandle screen, u16 answer) {
  Log(kLooksScreenId, kLooksAnswer, answer, 0);
  u16 count = 0;
  const u16* slots = WinGetChildSlots(screen, &count);
  for (u16 i = 0; i < count; ++i) {
    if (slots[i] != 0 && WinIsValidHandle(slots[i])) {
      Log(WinGetWindowIDFromWinHandle(slots[i]), kLooksStyle,
          static_cast<u16>(WinGetWindowStyle(slots[i])), 0);
    }
  }
}

i16 ScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  LogMessage(hwnd, msg, wParam, lParam);
  if (msg == kWmChar && (wParam == 'm' || wParam == 's')) {
    // The box runs as the argument, so its answer is known before LogAnswer logs anything.
    LogAnswer(hwnd, WinMessageBox(wParam == 'm' ? kLongNotice : kShortNotice));
    return 0;
  }
  if (msg == kWmChar && wParam == 'q') {
    WinCreateMessageDialog(hwnd, 6, kQuestion);
    // Creating the dialogue does not give the answer; the wait returns it, and the styles are
    // logged after that.
    LogAnswer(hwnd, WinWaitForDialogResult());
    return 0;
  }
  return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
}

// A click (the release over the button that took the press) tells the screen.
i16 ClickToScreen(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam,
                  i16 (*base)(WinHandle, WindowMessage, u16, u32)) {
  LogMessage(hwnd, msg, wParam, lParam);
  // The standard procedure handles the release before the screen hears of it, so in the log the
  // button's own message comes before the screen's command 273.
  const i16 result = base(hwnd, msg, wParam, lParam);
  if (msg == kWmLeftUp) {
    WinSendMessageToWindowID(kLooksScreenId, kWmCommand, WinGetWindowIDFromWinHandle(hwnd), 0);
  }
  return result;
}

i16 PushProc(WinHandle h, WindowMessage m, u16 w, u32 l) {
  return ClickToScreen(h, m, w, l, &WinPushButtonProc);
}
i16 NavProc(WinHandle h, WindowMessage m, u16 w, u32 l) {
  return ClickToScreen(h, m, w, l, &WinNavButtonProc);
}
i16 ThreeProc(WinHandle h, WindowMessage m, u16 w, u32 l) {
  return ClickToScreen(h, m, w, l, &WinThreeStateButtonProc);
}

// Passes a width and height of 0 and no extra argument; used for the screen's children only.
ErrorCode Create(WinHandle* out, WindowID wid, u16 classId, u32 style, u16 x, u16 y,
                 WinHandle parent) {
  return WinCreateWindow(out, wid, classId, style, x, y, 0, 0, parent, 0);
}

}  // namespace

ErrorCode WinOpenLooksScreen() {
  // The classes must be registered before any window names them in its creation.
  WinRegisterClass(kScreenClass, 4, &ScreenProc);
  WinRegisterClass(kPushClass, 4, &PushProc);
  WinRegisterClass(kNavClass, 4, &NavProc);
  WinRegisterClass(kThreeClass, 4, &ThreeProc);
  WinHandle screen = 0;
  if (const ErrorCode e = WinCreateWindow(&screen, kLooksScreenId, kScreenClass, kWsEnabled, 0, 0,
                                          640, 480, kWinRootHandle, 10);
      e != kErrNone) {
    return e;
  }
  if (const ErrorCode e = WinSetWindowBitmap(screen, 0, "VOSTRA.TGA", 0); e != kErrNone) return e;
  ScreenSetCurrentID(kLooksScreenId);

  WinHandle h = 0;
  if (const ErrorCode e = Create(&h, kLooksLabelId, 4, kWsEnabled, 40, 40, screen); e != kErrNone) {
    return e;
  }
  // The font is a shared current setting: the larger one is chosen for the label's text and the
  // smaller one set again before the buttons get theirs.
  ScrSetFont(kFontFutBcn14);
  WinSetWindowString(h, "Window looks and standard buttons", 0x802);
  WinSetTextColours(h, 32, 1);
  ScrSetFont(kFontFutBcn10);

  // One row per button. A textId of 0 or more is used as a text id and raw stays null; with -1 the
  // characters of raw are used.
  struct Button {
    WindowID wid;
    u16 classId;
    u16 x, y;
    u16 type;
    i32 textId;  // -1: the raw text
    const char* raw;
    bool enabled;
  };
  const Button buttons[] = {
      {kLooksPushL, kPushClass, 40, 90, 1, kTxtDlgYes, nullptr, true},
      {kLooksPushM, kPushClass, 110, 90, 2, kTxtDlgCancel, nullptr, true},
      {kLooksPushN, kPushClass, 204, 90, 3, kTxtDlgOk, nullptr, true},
      {kLooksNav, kNavClass, 40, 140, 3, kTxtDlgClose, nullptr, true},
      {kLooksThree, kThreeClass, 40, 190, 1, -1, "Play", true},
      {kLooksThreeOff, kThreeClass, 150, 190, 2, -1, "Options", false},
  };
  for (const Button& b : buttons) {
    const u32 style = b.enabled ? static_cast<u32>(kWsEnabled) : 0u;
    if (const ErrorCode e = Create(&h, b.wid, b.classId, style, b.x, b.y, screen); e != kErrNone) {
      return e;
    }
    // The type sits from bit 3 up, and 0x1000 marks a text id. Type 3 with a text id gives 0x1A18;
    // type 1 with raw text gives 0xA08.
    const u16 flags = static_cast<u16>(0x200 | 0x800 | (b.type << 3) | (b.textId >= 0 ? 0x1000 : 0));
    ErrorCode e = kErrNone;
    if (b.textId >= 0) {
      const u16 text = static_cast<u16>(b.textId);
      if (b.classId == kPushClass) e = WinSetPushButtonText(h, text, flags);
      if (b.classId == kNavClass) e = WinSetNavButtonText(h, text, flags);
    } else {
      MemHandle block = 0;
      char* data = nullptr;
      // The closing zero is copied too, so "Play" needs 5 bytes. The button is given the block's
      // handle, and the block is not freed here.
      const size_t size = std::strlen(b.raw) + 1;
      if (MemAllocateMemory(static_cast<u32>(size), &block, &data, MID_WIN, 0) == kErrNone) {
        std::memcpy(data, b.raw, size);
        e = WinSetThreeStateButtonText(h, block, flags);
      }
    }
    if (e != kErrNone) return e;
    WinSetTextColours(h, 32, 20);
    // Sent last, once the text and colours the face is composed from are set.
    WinSendMessage(h, kWmCommand, kCmdComposeFace, 1);
  }
  if (const ErrorCode e = Create(&h, kLooksLabelled, 11, kWsEnabled, 40, 250, screen); e != kErrNone) {
    return e;
  }
  WinSetLabelledControlText(h, kTxtDlgOk, 0x1000 | 0x800 | 0x100 | (1 << 3));
  // The colour goes to a child of the control, not to the control itself, so this follows the call
  // that sets the control's text.
  WinSetTextColour(WinGetChildWindow(h, 1), 32);
  WinRepaintAll();
  return kErrNone;
}
