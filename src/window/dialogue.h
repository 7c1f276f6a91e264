// The message dialogue (window 100), saved window states and the modal wait.
//
// Screens ask questions and show notices through one modal dialogue: a frame picture (class 25,
// fixed id 100) over the current screen, with a text label and one or two buttons (class 23)
// chosen by a mode. While it is open the screen's children are disabled and their styles kept
// in a table, restored when the dialogue ends. A caller either waits for the answer in a loop
// that runs the input pass (WinWaitForDialogResult, or WinMessageBox for a notice), or lets its
// screen go on and reacts to the buttons later. The answer is 1 for the left (or single)
// button, 2 for the right one; Esc closes the dialogue with 2, and a wait whose dialogue is
// gone without an answer (or whose program is quitting) ends with 2 as well.
//
// Texts over 78 characters take the big frame "BIGDIALG.TGA" at (120, 130) and wrap at 64
// columns; shorter ones "DIALGW.TGA" (or "DIALOGUE.TGA" when the frame style is 0) at
// (180, 150), wrapped at 40. The frames come from the start folder.
#pragma once

#include "core/types.h"
#include "window/winclassids.h"

inline constexpr WindowID kWinDialogueId = 100;
inline constexpr u16 kWinDialogueButtonClass = kWcDialogueButton;
inline constexpr u16 kWinDialogueFrameClass = kWcDialogueFrame;

// ---- saved window states ----------------------------------------------------------------------

// Remembers the window as the saved screen and its children's styles in the global table, and
// clears their enabled bits.
void WinDisableChildWindows(WinHandle hwnd);
// Closes an open dialogue and gives the children their styles back; fatal when hwnd is not the
// saved screen or the table does not match the children.
void WinRestoreChildWindows(WinHandle hwnd);
// The same with a table that the caller holds (for other modal panels).
void WinSaveAndDisableChildWindows(WinHandle hwnd, MemHandle* table);
void WinRestoreSavedChildWindows(WinHandle hwnd, MemHandle* table);
// The screen under the open dialogue, 0 when none.
WinHandle WinGetSavedScreen();
// A screen destroyed under its open dialogue takes the saved table with it (and the network's
// polling, held while the dialogue was open, goes on): a later dialogue must not restore the
// children of a window that is gone.
void WinDialogueScreenDestroyed(WinHandle hwnd);
// Whether Esc to this frame gives the saved screen's children back: it is a message dialogue
// standing on the saved screen.
u16 WinDialogueRestoresScreen(WinHandle frame);

// ---- the dialogue -----------------------------------------------------------------------------

void WinSetDialogResult(u16 result);
u16 WinGetDialogResult();
// Runs input passes until the dialogue is answered; the answer.
u16 WinWaitForDialogResult();
// A notice with an OK button over the current screen (the root window when there is none),
// waited for; in automatic-message mode it closes itself with Esc after 1.5 s.
u16 WinMessageBox(const char* text);
// The same notice on `screen` rather than the current screen (the root's for a notice over
// whatever stands, when the current screen draws nothing yet).
u16 WinMessageBoxOn(WinHandle screen, const char* text);
// The current screen's window (ScreenGetCurrentID), or the root window when no screen is
// current yet (at start-up), so that a question can always be asked.
WinHandle WinGetCurrentScreenWindow();
// A dialogue of the mode over the current screen, waited for: its answer (2 when there is no
// window system yet to ask with).
u16 WinAskQuestion(u16 mode, const char* text);
// Opens the dialogue of the mode (1-8; see the module's source for the buttons) over the screen;
// button classes 0 mean 23. While a dialogue is open it closes that one and shows nothing new.
ErrorCode WinCreateMessageDialog(WinHandle screen, u16 mode, const char* text, u16 firstClass = 0,
                                 u16 secondClass = 0);
ErrorCode WinCreateDialogueFrame(WinHandle parent, WinHandle* frame, const char* text);
void WinSetDialogueFrameStyle(u32 flag);
u32 WinGetDialogueFrameStyle();
u16 WinIsMessageDialogOpen();
// Return on an open message box: its default button is pressed (1), or nothing is (0).
u16 WinPressDialogueDefault();
// Esc to the open dialogue. A bare frame (WinCreateDialogueFrame alone, whose maker keeps the
// children's styles in a table of its own) only goes away; a message dialogue gives its screen's
// children back.
void WinCloseMessageDialog();

// The window-system shutdown forgets the table and the saved screen.
void WinDialogueShutdown();
// The same without freeing (the memory manager was started afresh under it).
void WinDialogueForget();

// Called once a pass of the modal wait (tests act from inside the wait through it).
void WinSetDialogWaitHookForTests(void (*hook)());
