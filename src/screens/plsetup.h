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

void PlsSetEditFlag(u16 flag);
u16 PlsGetEditFlag();
// The texts of title windows 652 and 654, the second 20 pixels after the first one's width.
void PlsSetTitles(TextID title, TextID subtitle);
// The selected club lines of the bag.
u16 PlsCountBagLines();
// Closes the swing trial's window 704 when it exists and deselects window 695.
void PlsCloseSwingTrial();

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

// Registers the window classes of player select, player creation, the computer golfer
// attributes and the play options with their procedures (after the game's own table, whose
// stand-ins for these classes they replace).
void PlsRegisterPlayerScreenClasses();

// Window procedures.
i16 PlsNewPlayerButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 155
i16 PlsModeButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);          // 156, 157
i16 PlsDoneButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);          // 158
i16 PlsShotViewerButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);    // 159
i16 PlsBagClubProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);             // 160
i16 PlsShortGameSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);     // 199
