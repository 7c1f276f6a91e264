// The player set-up controls of player select (500) and player creation (600): the buttons that
// start a new person or computer golfer, the edit and delete mode buttons, the bag's club lines
// with their fourteen-club limit, the short-game slider, the swing-trial button and the accept
// and back buttons that end a creation. They work on the details buffer (play/player.h) and hand
// over through the game layer's screen flow.
//
// The edit flag says what a click on a stored player's line does: 0 adds him to the game (and,
// on player creation, means a new player is being made), 1 opens him for editing, 2 marks him
// for deletion.
#pragma once

#include "core/types.h"
#include "window/window.h"

void PlsSetEditFlag(u16 flag);
u16 PlsGetEditFlag();
// The texts of title windows 652 and 654, the second 20 pixels after the first one's width.
void PlsSetTitles(TextID title, TextID subtitle);
// The selected club lines of the bag.
u16 PlsCountBagLines();
// Closes the swing trial's window 704 when it exists and deselects window 695.
void PlsCloseSwingTrial();

// ---- building the player screens and the play options -----------------------------------------
// The windows these screens make: a wid of 0 takes a unique id.

// The window of an id, 0 when there is none.
WinHandle PlsHandle(WindowID wid);
// The message to the window of an id, when it exists.
void PlsSendTo(WindowID wid, WindowMessage msg, u16 wParam = 0, u32 lParam = 0);
// A window-system failure while a control works is fatal.
void PlsFatal(ErrorCode error);
ErrorCode PlsMake(WinHandle parent, WindowID wid, u16 classId, u32 style, u16 x, u16 y, u16 w,
                  u16 h, u16 slots, WinHandle* out);
// A text window (class 4) with the program's own string: never a TextID, since a window keeps
// the kind of text it was made with.
ErrorCode PlsString(WinHandle parent, WindowID wid, u16 x, u16 y, u16 w, u16 h, const char* text,
                    u16 flags, u8 c1, u8 c2, u32 style = kWsEnabled);
// A rectangle that only draws: disabled, the pointer passes through it to what lies over it.
ErrorCode PlsFrame(WinHandle parent, u16 x, u16 y, u16 w, u16 h, u16 flags, u8 colour, i16 second,
                   WindowID wid = 0);
// A slider of `count` steps carrying `values`, at step `position`.
ErrorCode PlsSteppedSlider(WinHandle parent, WindowID wid, u16 classId, u16 x, u16 y, u16 w, u16 h,
                           u16 flags, const u32* values, u16 count, u16 position);

// A stepped slider's value table, written and read entry by entry (the table is a memory block
// whose data need not be aligned for 32-bit words).
void PlsSetSliderStepValue(WinHandle slider, u16 step, u32 value);
u32 PlsGetSliderStepValue(WinHandle slider, u16 step);

// The procedure of a control with decorations of its own (a label, a mark) as its children:
// `look` draws the control, then the children are painted over it; enabling or disabling it,
// with its children or not, touches the control alone, so that the decorations stay disabled
// and the pointer always reaches the control.
i16 PlsDecoratedControl(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam,
                        i16 (*look)(WinHandle, WindowMessage, u16, u32));

// Window procedures (the game's class table binds them).
i16 PlsNewPlayerButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 155
i16 PlsModeButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);          // 156, 157
i16 PlsDoneButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);          // 158
i16 PlsShotViewerButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 159
i16 PlsBagClubProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);             // 160
i16 PlsShortGameSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 199
