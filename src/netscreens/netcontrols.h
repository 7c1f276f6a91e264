// The network screens' builders: each screen is a table of its controls (window id, class, kind,
// place, style, font, text, colours), built in table order by one routine, as the front end's
// screens are. Kept on this floor because the front end's own builders sit beside the screens
// that open the network screens.
#pragma once

#include <span>

#include "core/types.h"
#include "window/window.h"

enum class NscKind : u8 {
  kText,        // a text window with a language line
  kPush,        // buttons: the text is set through the kind's setter, then the face is composed
  kNav,
  kThreeState,
  kPanel,       // a plain container
};

inline constexpr u16 kNscKeepFont = 0xFFFF;

struct NscControl {
  WindowID wid;  // 0: a unique id
  u16 classId;
  NscKind kind;
  u32 style;
  u16 x, y, w, h;
  u16 slots;
  u16 font;      // set before the control is made; kNscKeepFont leaves the current one
  TextID text;
  u16 flags;
  u8 ink, paper;
};

// Makes one control under `parent`; the first failing window call's code.
ErrorCode NscMakeControl(WinHandle parent, const NscControl& c, WinHandle* made = nullptr);
// Makes the controls in order and stops at the first failure.
ErrorCode NscMakeControls(WinHandle parent, std::span<const NscControl> controls);
// A text window showing a string of the program's own (a name, an address).
ErrorCode NscMakeString(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w, u16 h,
                        const char* text, u16 flags, u8 ink, u8 paper, WinHandle* made = nullptr);
// A rectangle (class 20) with its look.
ErrorCode NscMakeRect(WinHandle parent, WindowID wid, u32 style, u16 x, u16 y, u16 w, u16 h, u16 slots, u16 flags,
                      u8 colour, i16 second, WinHandle* made = nullptr);
// The screen's top window: an older one of the same id goes first; 640 x 480 under the root
// with its picture from data folder 0, hidden until the hand-over shows it.
ErrorCode NscMakeScreen(WindowID wid, u16 classId, const char* picture, u16 slots, WinHandle* made);
// The screen's title (font 11) and subtitle (font 9, 8 pixels right of it) at 67,10.
ErrorCode NscMakeTitle(WinHandle screen, TextID title, TextID subtitle);
// A labelled choice: its label (class 4 at x,y, w x h, no input), a frame (x + w, y, 22 x h) and
// the button of `classId` (x + w + 5, y + 3), not set. A wid of 0 is a unique id.
ErrorCode NscMakeLabelledRadio(WinHandle parent, u16 classId, WindowID label, WindowID frame, WindowID button,
                               u16 x, u16 y, u16 w, u16 h);
// Hands a screen over: disables and hides the current one, enables and shows `screen`.
void NscHandOverTo(WindowID screen);
// The test build's cues for the whole-program tests, one line each on standard output:
// "NETLOG <ms> <wid> <code> <lParam>" for a network event a network screen hears, "NETSCREEN
// <ms> <wid>" when a network screen or the address prompt comes up, "NETREQ <ms> <code>" for a
// request window 3992 takes, "NETCHAT <ms> <name colour> <name>: <text>" for a chat line shown,
// "NETMESSAGE <ms> <text id>" when a network result or notice is put in front of the player.
// Other builds print nothing.
void NscLogEvent(WindowID wid, u16 code, u32 lParam);
void NscLogChatLine(u8 colour, const char* name, const char* text);
void NscLogScreen(WindowID wid);
void NscLogRequest(u16 code);
void NscLogMessage(u16 text);
// A window of the id, or 0 when there is none.
WinHandle NscWindow(WindowID wid);
// Whether a window of the id exists.
bool NscExists(WindowID wid);
// Sends the message to the window of the id when there is one (a screen's controls come and go
// with the panels over it).
void NscSend(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0);
// Esc on a network screen: closes the message standing over it, or else presses the screen's
// way out (its Back or Leave button), as a click would.
void NscEscape(WindowID leaveButton);
// The network screens' way-out buttons (Back, Leave): their text lights under the pointer (colour
// 20, else 32) and the three-state button takes the message. True on the click, once the pointer
// and the focus are let go: the caller then leaves; otherwise *result is the button's answer.
bool NscWayOutClicked(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam, i16* result);
