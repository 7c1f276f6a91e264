// The network screens' builders; see netcontrols.h.
#include "netscreens/netcontrols.h"

#include <cstdio>

#include "core/automsg.h"
#include "core/errors.h"
#include "display/font.h"
#include "platform/system.h"
#include "window/buttons.h"
#include "window/dialogue.h"
#include "window/gadget.h"
#include "window/winclasses.h"
#include "window/wingeom.h"
#include "window/winloop.h"
#include "window/winlooks.h"
#include "window/winclassids.h"

namespace {

constexpr u16 kTextClass = kWcText;
constexpr u16 kRectClass = kWcRect;
constexpr u16 kPicturesFolder = 0;

}  // namespace

// Creates the window, gives it its text through the setter of its kind, then colours it and, for
// buttons, composes the face. The first failing call ends the work, and `made` is written only
// when every step succeeded, so a caller must not read it after an error.
ErrorCode NscMakeControl(WinHandle parent, const NscControl& c, WinHandle* made) {
  // The font is shared state and is not put back afterwards. A control with kNscKeepFont therefore
  // takes whatever font the control before it left, so reordering a table can change how its lines
  // look.
  if (c.font != kNscKeepFont) ScrSetFont(c.font);
  WinHandle hwnd = 0;
  const WindowID wid = c.wid != 0 ? c.wid : WinGetUniqueWindowID();
  if (const ErrorCode error = WinCreateWindow(&hwnd, wid, c.classId, c.style, c.x, c.y, c.w, c.h, parent, c.slots);
      error != kErrNone) {
    return error;
  }
  ErrorCode error = kErrNone;
  switch (c.kind) {
    case NscKind::kText: error = WinSetWindowText(hwnd, c.text, c.flags); break;
    case NscKind::kPush: error = WinSetPushButtonText(hwnd, c.text, c.flags); break;
    case NscKind::kNav: error = WinSetNavButtonText(hwnd, c.text, c.flags); break;
    case NscKind::kThreeState: error = WinSetThreeStateButtonText(hwnd, c.text, c.flags); break;
    case NscKind::kPanel: break;
  }
  if (error != kErrNone) return error;
  // A panel has no text, so its ink and paper entries are ignored.
  if (c.kind != NscKind::kPanel) WinSetTextColours(hwnd, c.ink, c.paper);
  // This has to come after the text and the colours, since the face is composed from what the
  // button holds at that moment.
  if (c.kind == NscKind::kPush || c.kind == NscKind::kNav || c.kind == NscKind::kThreeState) {
    WinSendMessage(hwnd, kWmCommand, kCmdComposeFace, 1);
  }
  if (made != nullptr) *made = hwnd;
  return kErrNone;
}

// Controls made before a failure are left in place, and the error goes back to the caller. An
// empty table succeeds.
ErrorCode NscMakeControls(WinHandle parent, std::span<const NscControl> controls) {
  for (const NscControl& c : controls) {
    if (const ErrorCode error = NscMakeControl(parent, c); error != kErrNone) return error;
  }
  return kErrNone;
}

// Unlike NscMakeControl this takes no font: the string uses the one last set, so a caller who
// cares sets it first.
ErrorCode NscMakeString(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h,
                        const char* text, u16 flags, u8 ink, u8 paper, WinHandle* made) {
  WinHandle hwnd = 0;
  if (const ErrorCode error =
          WinCreateWindow(&hwnd, wid != 0 ? wid : WinGetUniqueWindowID(), classId, style, x, y, w, h, parent, 0);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinSetWindowString(hwnd, text, flags); error != kErrNone) return error;
  WinSetTextColours(hwnd, ink, paper);
  if (made != nullptr) *made = hwnd;
  return kErrNone;
}

// The same pattern as NscMakeString, with the look set in place of a text; `made` may be null.
ErrorCode NscMakeRect(WinHandle parent, WindowID wid, u32 style, u16 x, u16 y, u16 w, u16 h, u16 slots, u16 flags,
                      u8 colour, i16 second, WinHandle* made) {
  WinHandle hwnd = 0;
  if (const ErrorCode error = WinCreateWindow(&hwnd, wid != 0 ? wid : WinGetUniqueWindowID(), kRectClass, style, x, y,
                                              w, h, parent, slots);
      error != kErrNone) {
    return error;
  }
  GadSetRectInfo(hwnd, flags, colour, second);
  if (made != nullptr) *made = hwnd;
  return kErrNone;
}

// `made` must not be null here, unlike in the other builders, and it is written only once the
// picture is loaded too.
ErrorCode NscMakeScreen(WindowID wid, u16 classId, const char* picture, u16 slots, WinHandle* made) {
  // The old window goes before the new one is created, so that the id never stands for two windows
  // and later lookups by id find the new screen.
  if (WinWindowIDExists(wid) != 0) {
    WinHandle old = WinGetWinHandleFromWindowID(wid);
    WinDestroyWindow(&old);
  }
  WinHandle hwnd = 0;
  if (const ErrorCode error = WinCreateWindow(&hwnd, wid, classId, kWsHidden, 0, 0, 640, 480, kWinRootHandle, slots);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = WinSetWindowBitmap(hwnd, kPicturesFolder, picture, 0); error != kErrNone) return error;
  *made = hwnd;
  return kErrNone;
}

ErrorCode NscMakeTitle(WinHandle screen, TextID title, TextID subtitle) {
  constexpr u16 kHeadingFlags = 0x1800;
  WinHandle first = 0;
  if (const ErrorCode error =
          NscMakeControl(screen, {0, kTextClass, NscKind::kText, 0, 67, 10, 0, 0, 0, kFontFutXb14Italic, title, kHeadingFlags, 20, 89},
                         &first);
      error != kErrNone) {
    return error;
  }
  // The title is created 0 x 0, so its real width is known only by reading the rectangle back once
  // its text is set. If that gives x 67 and w 200, the subtitle starts at 67 + 200 + 8 = 275, on
  // the same y.
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(first, &x, &y, &w, &h);
  return NscMakeControl(screen, {0, kTextClass, NscKind::kText, 0, static_cast<u16>(x + w + 8), y, 0, 0, 0, kFontFutBcn14,
                                 subtitle, kHeadingFlags, 20, 89});
}

// With x 100, y 50 and w 80, the frame starts at 180,50 and the button at 185,53. The label gets
// no text here: the caller sets it through the `label` id, so passing 0 leaves no known id to
// reach it by.
ErrorCode NscMakeLabelledRadio(WinHandle parent, u16 classId, WindowID label, WindowID frame, WindowID button,
                               u16 x, u16 y, u16 w, u16 h) {
  WinHandle hwnd = 0;
  if (const ErrorCode error =
          WinCreateWindow(&hwnd, label != 0 ? label : WinGetUniqueWindowID(), kTextClass, 0, x, y, w, h, parent, 0);
      error != kErrNone) {
    return error;
  }
  if (const ErrorCode error = NscMakeRect(parent, frame, 0, static_cast<u16>(x + w), y, 22, h, 0, 1, 12, 0);
      error != kErrNone) {
    return error;
  }
  hwnd = 0;
  // Only the button is created enabled; the label and the frame get style 0.
  if (const ErrorCode error = WinCreateWindow(&hwnd, button != 0 ? button : WinGetUniqueWindowID(), classId,
                                              kWsEnabled, static_cast<u16>(x + w + 5), static_cast<u16>(y + 3), 0, 0,
                                              parent, 0);
      error != kErrNone) {
    return error;
  }
  GadSetRadioState(hwnd, 0);
  return kErrNone;
}

// `screen` must already exist, as its messages are sent unchecked. The current screen may be gone
// already or be `screen` itself; in both cases the disable and hide are skipped and only the
// enable and show are sent.
void NscHandOverTo(WindowID screen) {
  const WindowID current = ScreenGetCurrentID();
  if (current != 0 && current != screen && WinWindowIDExists(current) != 0) {
    WinSendMessageToWindowID(current, kWmDisable, 0, 0);
    WinSendMessageToWindowID(current, kWmHide, 0, 0);
  }
  WinSendMessageToWindowID(screen, kWmEnable, 1, 0);
  WinSendMessageToWindowID(screen, kWmShow, 1, 0);
}

WinHandle NscWindow(WindowID wid) { return NscExists(wid) ? WinGetWinHandleFromWindowID(wid) : 0; }
bool NscExists(WindowID wid) { return WinWindowIDExists(wid) != 0; }
// A missing window is no error: the message is dropped and the caller is not told.
void NscSend(WindowID wid, WindowMessage msg, u16 wParam, u32 lParam) {
  if (NscExists(wid)) WinSendMessageToWindowID(wid, msg, wParam, lParam);
}

// `*result` is written for every message, the click included, so `result` must not be null. Hover
// messages change the colour and repaint first, then still reach the button's own procedure.
bool NscWayOutClicked(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, i16* result) {
  if (msg == kWmPointerEnter || msg == kWmPointerLeave) {
    WinSetTextColour(hwnd, msg == kWmPointerEnter ? 20 : 32);
    WinRepaintWindow(hwnd);
  }
  *result = WinThreeStateButtonProc(hwnd, msg, wParam, lParam);
  if (msg != kWmLeftUp) return false;
  // Done after the button has handled the release and before the caller leaves, since leaving may
  // take this button's window away.
  WinResetPointerWindow();
  WinSetFocusWindow(0);
  return true;
}

// One press does one thing: with a message open, the screen under it stays, and a second Esc is
// needed to leave.
void NscEscape(WindowID leaveButton) {
  if (WinIsMessageDialogOpen() != 0) {
    WinCloseMessageDialog();
  } else {
    // The release alone is enough, because NscWayOutClicked reports the click on kWmLeftUp. If the
    // button does not exist, nothing happens.
    NscSend(leaveButton, kWmLeftUp);
  }
}

#ifdef TEEMARK_TEST_BUILD
// Each cue is flushed at once, because standard output going to a pipe or file is usually buffered
// and a waiting test would see the line late.
void NscLogEvent(WindowID wid, u16 code, u32 lParam) {
  std::printf("NETLOG %ld %u %u %u\n", os::ClockMs(), static_cast<unsigned>(wid), static_cast<unsigned>(code),
              static_cast<unsigned>(lParam));
  std::fflush(stdout);
}
void NscLogScreen(WindowID wid) {
  std::printf("NETSCREEN %ld %u\n", os::ClockMs(), static_cast<unsigned>(wid));
  std::fflush(stdout);
}
void NscLogRequest(u16 code) {
  std::printf("NETREQ %ld %u\n", os::ClockMs(), static_cast<unsigned>(code));
  std::fflush(stdout);
}
void NscLogChatLine(u8 colour, const char* name, const char* text) {
  std::printf("NETCHAT %ld %u %s: %s\n", os::ClockMs(), static_cast<unsigned>(colour), name, text);
  std::fflush(stdout);
}
void NscLogMessage(u16 text) {
  std::printf("NETMESSAGE %ld %u\n", os::ClockMs(), static_cast<unsigned>(text));
  std::fflush(stdout);
}
#else
// Empty bodies with the same signatures let callers log without a build check of their own.
void NscLogEvent(WindowID, u16, u32) {}
void NscLogScreen(WindowID) {}
void NscLogRequest(u16) {}
void NscLogChatLine(u8, const char*, const char*) {}
void NscLogMessage(u16) {}
#endif
