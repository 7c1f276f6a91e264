// The network as the window system sees it: one table of functions that the network installs at
// start-up, as an engine talks to the module loaded above it. The window system sits floors
// below the network (docs/design.md, "Floors"), so it never includes the network's headers: it
// forwards messages, maps the shared window ids, applies the forwarding switch, polls, suspends
// polling around a modal dialogue, hands over the network's events (message 576) and passes the
// root window's chat key and the network screens' control state through this table alone.
//
// Until a table is installed (unit tests of the lower floors, a program started without the
// network) every entry answers as a program with no network: nothing started, no session, no
// game, nothing forwarded or mapped, an event's block freed unread.
#pragma once

#include "core/types.h"
#include "window/window.h"

struct WinNetworkTable {
  u16 (*isStarted)() = nullptr;
  u16 (*isSessionActive)() = nullptr;
  u16 (*isGameActive)() = nullptr;
  // Sending: is forwarding on, the network's key for a shared window id, and the forward itself.
  u16 (*isForwarding)() = nullptr;
  u16 (*mapWindowId)(WindowID wid) = nullptr;
  i16 (*sendWinSendMsg)(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) = nullptr;
  void (*addWindowIdMapping)(u16 key, WinHandle hwnd) = nullptr;
  void (*removeWindowIdMapping)(WinHandle hwnd) = nullptr;
  // The main loop's share: apply the requested forwarding state, poll; a dialogue suspends.
  i16 (*applySendWinMsgs)() = nullptr;
  u16 (*poll)() = nullptr;
  u16 (*suspendPolling)(u16 flag) = nullptr;
  // Message 576 on the root window: the event's code and the block (low 16 bits of lParam) that
  // the handler owns and frees.
  void (*handleEvent)(WinHandle root, u16 code, u32 lParam) = nullptr;
  // The chat key on the root window in a network game, with the current screen's window.
  void (*toggleChat)(WinHandle screen) = nullptr;
  // The network screens' control state, read as a modal dialogue starts its wait.
  i32 (*controlState)() = nullptr;
};

// Installs the network's table (copied); null puts back the answers of a program with no network.
void WinInstallNetworkTable(const WinNetworkTable* table);
// The table in force: every entry is set (the installed one's, or the neutral answer).
const WinNetworkTable& WinNetwork();
