// The front end's common ground: how a set-up screen is built, the two layout operations most
// screens use (the heading and a labelled on/off line), and the screen procedures of every
// front-end screen with their Esc, chat key and network guards.
//
// A screen is a 640 x 480 window under the root with a background picture from the main data
// folder and child windows made from a table of controls (wid, class, place, size, style, child
// slots, text and colours). A creator builds it in a fixed order and returns the first failing
// window-system code; the game layer hands a non-zero code to the fatal error and hands over
// from one screen to the next. Every creator leaves font 0 current.
#pragma once

#include <string>

#include "core/types.h"

// ---- building ------------------------------------------------------------------------------------

// One window of a screen's table. A width and height of 0 let the window take the size of its
// picture or text. Text 0xFFFF sets no text.
struct GscControl {
  WindowID wid = 0;  // 0: a unique id
  u16 classId = 0;
  u16 x = 0, y = 0, w = 0, h = 0;
  u32 style = 0;
  u16 childSlots = 0;
  TextID text = 0xFFFF;
  u16 textFlags = 0;
  u8 colour1 = 0, colour2 = 0;
};
inline constexpr TextID kGscNoText = 0xFFFF;

// Text flags the front end passes.
inline constexpr u16 kGscMenuEntryFlags = 0x1900;
inline constexpr u16 kGscHeadingFlags = 0x3800;
inline constexpr u16 kGscNavButtonFlags = 0x1A18;

// The screen's top window: a screen of the same id still standing is taken down first, then the
// window is made (0, 0, 640 x 480 under the root) and given its background picture from the
// main data folder.
ErrorCode GscCreateScreenWindow(WindowID wid, u16 classId, u32 style, u16 childSlots,
                                const char* picture, WinHandle* screen);
// A text window of the table under `parent`, its text and colours set; *made gets its handle.
ErrorCode GscCreateTextControl(WinHandle parent, const GscControl& control,
                               WinHandle* made = nullptr);
// A button (push, navigation or three-state, by the setter), its text set, then told to compose
// its face over the screen's background (command 6, value 1).
enum class GscButtonKind : u8 { kPush, kNav, kThreeState };
ErrorCode GscCreateButton(WinHandle parent, const GscControl& control, GscButtonKind kind,
                          WinHandle* made = nullptr);
// In a network game the machine that follows another's choices is given no buttons on the
// screens that machine chooses on; where they would stand it says whose choice it waits for, in
// the network notice's words ("Waiting for the host..."), centred in a line of width `w`.
ErrorCode GscCreateFollowerNote(WinHandle parent, u16 x, u16 y, u16 w);
// Up to `maxBytes` of a text file ("" when it cannot be read).
std::string GscReadTextFile(const std::string& path, u32 maxBytes);
// What a text box of `width` pixels and `maxLines` lines shows of a text in the current font:
// paragraphs wrapped at `columns`, lines beyond the count dropped, each line shortened until it
// fits the width. Carriage returns go; tabs and NULs become blanks.
std::string GscFitTextToBox(std::string text, u16 width, u16 maxLines, u16 columns);
// Lets the streamed sound go on between groups of windows of a long build.
void GscFeedSound();
// A text line that lights up under the pointer: pointer enter gives its text colour `lit`,
// pointer leave `rest`, and the line is repainted. True when `msg` was one of the two.
bool GscLightTextLine(WinHandle hwnd, WindowMessage msg, u8 lit, u8 rest);

// The heading of a screen: the title in FUTXB14I (class 34, flags 0x3800, colours 20 and 89) at
// x, y, and the subtitle in FUTBCN14 8 pixels right of it; a wid of 0 takes a unique id. The
// second argument is not read. Font 0 is current afterwards.
ErrorCode GscCreateScreenTitle(WinHandle parent, u16 unused, WindowID titleWid,
                               WindowID subtitleWid, TextID title, TextID subtitle, u16 x, u16 y);
// One on/off line: the label (class 34, w x h at x, y; its text is the caller's), a framed
// rectangle 22 x h right of it, and the toggle button of `buttonClass` at (x + w + 5, y + 3),
// off. A frame wid of 0 takes a unique id.
ErrorCode GscCreateLabelledToggle(WinHandle parent, u16 buttonClass, WindowID labelWid,
                                  WindowID frameWid, WindowID buttonWid, u16 x, u16 y, u16 w,
                                  u16 h);

// ---- screen procedures ----------------------------------------------------------------------------
// Esc closes the chat, else an open message dialogue, else clicks the screen's back button
// (within the screen's network guard); C and c toggle the chat in a network game on the screens
// that have one; the rest goes to the picture window's procedure.

i16 GwpMainMenuProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);        // 207
i16 GwpCourseSelectProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 206
i16 GwpPlayerSelectProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 208
i16 GwpPlayerCreateProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 209
i16 GwpTournamentProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 170
i16 GwpMatchProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);           // 210
i16 GwpPlayOptionsProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 211
i16 GwpSystemOptionsProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);   // 215
i16 GwpSaveScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);      // 218
i16 GwpAIStatsProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);         // 330

// ---- tests ----------------------------------------------------------------------------------------

// Stands in for the chat and network answers the screen procedures ask; null members (or a
// null table) give the real ones.
struct GscNetHooksForTests {
  u16 (*isChatVisible)() = nullptr;
  void (*closeChat)() = nullptr;
  i32 (*controlState)() = nullptr;
  u16 (*isNetStarted)() = nullptr;
  u16 (*isNetGameActive)() = nullptr;
  i32 (*toggleChat)(WinHandle screen) = nullptr;
};
void GscSetNetHooksForTests(const GscNetHooksForTests* hooks);
