// The one-line edit box (class 24): where the player types names and other short texts.
//
// The box's text is its window's raw text; the box keeps no record of its own. A click on a box
// that is not selected begins editing it: the pointer is held inside the box, the box is
// selected and its text takes its look's third colour, and the keys edit the text at a caret
// until Enter keeps it or Escape puts back the text the box held when editing began. One box at
// a time is edited; the editing state is module-wide. No message tells the screen that editing
// ended: screens that extend the box look at character 13 themselves and ask GadGetEditState.
#pragma once

#include "core/types.h"
#include "window/window.h"

// A text of this many characters takes no more.
inline constexpr u16 kGadEditMaxLength = 78;
// The editing window when none is edited.
inline constexpr WinHandle kGadNoEditWindow = 32767;

i16 GadEditBoxProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// 1 for the editing keys: 8 backspace, 199 home, 203 left, 205 right, 207 end, 210 insert,
// 211 delete.
u16 GadIsEditKey(u16 key);
// The editing flag; *window gets the edited box (32767 when none).
u16 GadGetEditState(u16* window);
// The caret's character index (-1: the end of the text), for tests.
i16 GadGetEditCaret();
