// The two hidden network message windows, the bridge between the network and the screens.
//
// Window 3990 (class 320) hears the network's events: message 576 with an event code in wParam
// and a value or a block handle in lParam, posted by the game client, the link drivers and the
// lobby client, sent by the network core (the turn here or elsewhere). It turns each into what
// the screens do: the chat line shown, the live indicator's deadline, the screen-control state,
// the end of a network game, the way back to the lobby; codes it does not know go to the current
// screen. Window 3992 (class 321) hears the screens' requests (message 576 with a request code)
// and makes the network calls: a chat line, the lobby opened, joined or created, the commence
// button's override, a keep-alive, a resignation or a concession. The screens never call the
// lobby client directly.
//
// Both are 1 by 1 pixel at 0,0, style 1 (hidden), children of the root; made once.
//
// Beside the windows, the ways the network's results reach the player: the connection result and
// the network notices as message dialogues, the return to the lobby, the rejoin of the lobby after
// a game and the end of a game; and the two dialogue buttons that act on them (class 322 goes on,
// posting request 11; class 323 gives the connection up and goes back to the connection screen).
#pragma once

#include "core/types.h"
#include "net/router.h"
#include "window/window.h"
#include "window/winclassids.h"

inline constexpr WindowID kNetMsgWindow = kNetEventWindow;
inline constexpr u16 kNetMsgClass = kWcNetMsg;
inline constexpr u16 kNetRequestClass = kWcNetRequest;

// Makes 3990 and then 3992 unless 3990 exists: the first creation error, else 0.
ErrorCode NscCreateNetMsgWindows();
i16 NscNetMsgWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 NscNetRequestWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

inline constexpr u16 kNmwContinueClass = kWcNetMsgContinue;
inline constexpr u16 kNmwReconnectClass = kWcNetMsgReconnect;

// Registers the dialogue buttons 322 and 323 (4 extra bytes each).
void NmwRegisterClasses();
i16 NmwContinueButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
i16 NmwReconnectButtonProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// The text, mode and extra button class of a connection result (kind, code): kind 0 is a refusal
// (216) or another failure of the link; kind kNmwResultPortTaken a host that cannot listen
// (code: the port, which the text names); any other kind a failure of the connection, whose
// code 4 (the server went away) offers the way back to the connection screen.
inline constexpr u32 kNmwResultPortTaken = 2;
struct NmwConnectionResult {
  u16 text;
  u16 mode;
  u16 buttonClass;
};
NmwConnectionResult NmwConnectionResultFor(u32 kind, u32 code);
// Closes an edit box that is being edited (Esc to it, with network polling suspended meanwhile),
// so that a dialogue or a new screen never opens under a caret.
void NmwCloseEditBox();
// Shows the connection result as a message dialogue over the current screen.
void NmwShowConnectionResult(u32 kind, u32 code);
// Creates and shows the lobby screen (a failure is fatal), selects the short dialogues' DIALGW
// frame, starts the menu music, destroys `window` and empties the player table; 0.
i32 NmwReturnToLobby(WinHandle window);
// The notice while a network game waits: text 568 for kind 3, else 567 (mode 5, no button).
void NmwShowNetworkNotice(u32 kind);
void NmwCloseNetworkNotice();
// Asks to join the current lobby again (its address, else this machine's lobby record) after a
// game: request 14 with a 10-byte block.
void NmwRejoinLobby();
// The end of a network game that a message (its block stays the caller's) reports: the host ends
// the game for everyone and disables its screen. Polling is suspended meanwhile.
void NmwEndNetworkGame(u16 reason, MemHandle block);
