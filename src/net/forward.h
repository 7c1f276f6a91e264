// Window-message forwarding: in a network game every machine runs the same screens, and what the
// player does at the machine that owns the turn happens on all of them.
//
// While forwarding is on, a window message the player causes at the turn owner is not executed
// at once: the window system (through its network table) hands it to NETSendWinSendMsg, which
// sends it as a NetWinMsg through the game server to the other machines and then executes it
// here; each other machine executes it when it arrives. A filter keeps purely local messages
// local (pointer motion, hover, paint, keys, the chat panel, the network's own windows); a
// replay guard keeps a message that is being executed from being forwarded again, and every
// message its procedure sends meanwhile stays local; a message that opened a modal box is held
// and executed again once the box has gone (NETPoll).
//
// A received message passes the same filter, and runs only when it is one of the player's actions
// (pointer, buttons, the commands such an action sends on, the in-game menu's actions) on a window
// of the screens every machine of a network game shows together; commands are a closed list (the
// labelled controls' boxes, the sliders' steps and pages, a group's or a list's choice), so that a
// peer can never make a window broadcast a message of its choice to its children. Windows no
// honest sender forwards are refused too: the in-game menu and its rows (each machine's own,
// though the menu stands on the shared play screen) and a bare unique id (a slider's thumb or
// arrow, a list's row: this machine's own numbering; a shared one travels as its network id).
// Anything else a peer sends is refused and traced.
// Main thread only.
#pragma once

#include "core/types.h"

struct ZampParsedPacket;

// NetWinMsg (element 193, 10 bytes): u16 window id, u16 message, u16 wParam, u32 lParam.
struct NetWinMsg {
  u16 wid = 0;
  u16 msg = 0;
  u16 wParam = 0;
  u32 lParam = 0;
};

inline constexpr u32 kWinMsgLocalMs = 250;

// 1 when forwarding is current, this machine owns the turn and no received message is being
// replayed: the window system then forwards.
u16 NETShouldForward();
// The forwarding states: current (in force) and requested (made current by the main loop, at
// the end of a replay and by NETApplySendWinMsgs).
u16 NETGetSendWinMsgs();
void NETSetSendWinMsgs(u16 on);
u16 NETGetCurrentSendWinMsgs();
i16 NETApplySendWinMsgs();

// Forwards the message (or, kept local, delivers it here only) and executes it here: the
// window procedure's answer.
i16 NETSendWinSendMsg(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// 1 forward, 0 keep local (the filter; it also notes the awaited window of mode 1).
u16 GclFilterWinMsg(WindowID wid, WindowMessage msg, u16 wParam);
// 0 (56 and 7 always local), 1 (56 only for the awaited window, 7 local within 250 ms of a
// forwarded one), 2 (no further rule; the start). Other values are ignored.
void GclSetMsgFilterMode(u32 mode);
// Executes a message (sent here or received) with the replay guard: the procedure's answer.
i16 GclApplyWinMsg(const NetWinMsg& message);
// A received 203: checked, filtered and executed.
void GclApplyReceivedWinMsg(const ZampParsedPacket* parsed);
// Received messages whose window this machine has not built yet wait (at most 32, each at most
// 30 s, then it is dropped), and those after them wait behind them; run from the game client's
// tick, each runs once its window exists.
void GclRunWaitingWinMsgs();
u32 GclWaitingWinMsgCount();
// The in-game menu's button (206) at the turn owner holds the network (polling suspended) as it
// opens the menu, so that the menu's rows act on this machine alone; its close gives the hold
// back (nothing when there is none). 1 while held.
void GclReleaseMenuHold();
u16 GclIsMenuHeld();
void GclHoldWinMsg(const NetWinMsg& message);
void GclReplayWinMsg();
// Small stacks (depth 10) of saved flags; overflow and underflow are traced and ignored.
void GclPushWinMsg(u32 stack, u16 value);
u16 GclPopWinMsg(u32 stack);
