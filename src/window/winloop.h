// The input pass, the delayed messages and the main loop of the window system.
//
// WinMainLoop repeats one pass, WinProcessInput, until the quit flag is set (only the default
// window procedure sets it, on message 18). A pass reads the pointer and the keyboard while the
// game's window has the focus and turns them into window messages: pointer enter (7) and leave
// (56), left button down (44), held (48, every pass) and up (52, only over the window that took
// the press), right button up (76), characters (258), and hover (32) 500 ms after the last
// pointer activity. A key pressed while a button is down waits, in place of the button's
// messages, until the buttons are at rest, and then goes to the window under the pointer. It also polls the network, delivers at most one due delayed message, updates
// the screen and feeds the sound. The input script's "quit", a closed window and SIGTERM become
// message 18 as well, so that the program always ends through the same road.
//
// Delayed messages are the window system's only timer: a list in posting order (not sorted by
// due time) on a 64-bit millisecond clock. Any thread may post; "TELock" guards the list and the
// clock, and waiting for it on the main thread keeps the window's events pumped. Messages are
// delivered on the main thread, outside the lock, so a procedure may post or remove freely.
#pragma once

#include "core/types.h"

// Skip bits of WinProcessInput.
enum : u16 {
  kWinSkipPump = 1,
  kWinSkipPointer = 2,
  kWinSkipKeyboard = 4,
  kWinSkipNetwork = 8,
  kWinSkipDelayed = 16,
  kWinSkipSound = 32,
};

// Button states of the pass.
enum : u16 {
  kBtnIdle = 0,
  kBtnLeftPressed = 11,
  kBtnRightPressed = 12,
  kBtnLeftHeld = 13,
  kBtnRightHeld = 14,
  kBtnLeftReleased = 15,
  kBtnRightReleased = 16,
};

// How long the pointer must rest before hover (32) goes to the window under it.
inline constexpr u32 kWinHoverDelayMs = 500;
// An idle pass of the main loop sleeps this long.
inline constexpr u32 kWinIdleSleepMs = 10;
// The music stream is fed at most this often.
inline constexpr u32 kWinSoundFeedMs = 1000;

// ---- the loop ------------------------------------------------------------------------------------

// Runs passes until the quit flag is set; 0.
i16 WinMainLoop();
// One pass; 1 when it found nothing to do. Screens and modal waits pass 0.
u16 WinProcessInput(u16 skip);
// The default procedure sets it on message 18.
void WinSetQuitFlag();
// 1 once the player closed the window (or SIGTERM came) or the input script said quit; loops
// that wait outside the main loop leave as on Esc so that the main loop can end the program.
u16 WinQuitAsked();
u16 WinGetQuitFlag();
// Waits `milliseconds` (x 1193 ticks of the program clock) outside the main loop while answering
// window events, polling the network when it is started and feeding the sound; it leaves early
// once the program is asked to quit (nothing is worth waiting for then).
void WinWaitMilliseconds(u16 milliseconds);
// Waits (as WinWaitMilliseconds) until every mouse button is up, then forgets the buffered
// mouse records: a button held past the moment it ended something (a swing, the opening it
// skipped) would otherwise reach the next screen as a fresh press, and its release as a click on
// whatever lies under the pointer. Leaves at once when the program is asked to quit.
void WinWaitForButtonsUp();

// The next pointer motion sends enter (7) to whatever window is under the pointer.
void WinResetPointerWindow();
// The window that receives characters and buttons; 0 gives the root.
void WinSetFocusWindow(WinHandle hwnd);
// While held, WinRepaintAll paints but does not update the screen.
void WinHoldScreenUpdates();
void WinReleaseScreenUpdates();
u16 WinScreenUpdatesHeld();
// The pass's button state (kBtn...) and the window that took the last left press.
u16 WinGetButtonState();
WinHandle WinGetCaptureWindow();

// ---- delayed messages -------------------------------------------------------------------------------

// Queues the message to be sent with WinSendMessage once `delayMs` have passed. Any thread. 0.
u16 WinPostDelayedMessage(u32 delayMs, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Removes every pending message for hwnd (or any, 32767) with msg (or any, 32767).
void WinRemoveDelayedMessages(WinHandle hwnd, WindowMessage msg);
// The same, also matching wParam (or any, 32767).
void WinRemoveDelayedMessagesParam(WinHandle hwnd, WindowMessage msg, u16 wParam);
// Sends the first due message in posting order, at most one.
void WinDeliverDelayedMessages(u16 idle);
// The number of pending messages (for tests and the trace).
u16 WinCountDelayedMessages();
// Writes the list to the trace file.
void WinDumpDelayedMessages();
// Gives every pending node back (window-system shutdown).
void WinFreeDelayedMessages();

void WinLockTimerTable();
void WinUnlockTimerTable();
// The clock: the process clock in milliseconds, with a high word that counts its wraps.
void WinAdvanceClock();
void WinGetClock(u32* high, u32* low);

// ---- start-up and shutdown (window.cpp calls these) ------------------------------------------------

// Clock to 0, "TELock" opened, the pass's state as at program start.
void WinLoopInitialise();
// A window that is freed stops being the capture window.
void WinLoopForgetWindow(WinHandle hwnd);
// Forgets "TELock": waits for it return at once from now on.
void WinLoopShutdown();
