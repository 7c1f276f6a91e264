// The connection screen (window 1100): the first screen of network play.
//
// It shows the current link, the name under which the others will know the player (ConnectedID),
// the choice between hosting a game and joining one (with the web announcement of a hosted
// game), and the Connect button. Connect asks the network message window 3992 to open the lobby
// client on the current link (request 9) and starts a time-out (event 23 to this screen after
// ConnectTimeOut seconds); the driver may ask for the host's address first (the prompt of
// netscreens/tcpipprompt.h) and then shows the connect message. The answer comes back as
// event 6 (logged on: over to the lobby screen), 17 (the connection was not made, with a block
// {u32 kind, u32 code}) or 23 (time-out). Which panels it shows is GOLFLNK.INI [GLOBAL]
// ConnectWindows (bits: 1 link line, 2 network name, 4 hosting, 8 web announcement, 16 or 32
// link name; 3 when missing).
//
// The network stage word (net/netstage.h) follows an attempt: 0 idle, 1 the connect message is
// shown, 2 an attempt without a message (a host waits for others), 3 given up (time-out or
// cancel). Results that arrive outside stages 1 and 2 are ignored but for freeing their blocks.
// An abandoned attempt (time-out, cancel) posts request 10, which closes the session, so that a
// second Connect starts afresh.
#pragma once

#include "core/types.h"
#include "window/window.h"

inline constexpr WindowID kConnectionScreenId = 1100;
inline constexpr WindowID kCnxConnectButton = 1132;
inline constexpr WindowID kCnxSetupButton = 1131;
inline constexpr WindowID kCnxBackButton = 1129;
inline constexpr WindowID kCnxNameField = 1123;
inline constexpr WindowID kCnxHostRadio = 1154;
inline constexpr WindowID kCnxJoinRadio = 1156;
inline constexpr WindowID kCnxAnnounceBox = 1159;

// The stages of an attempt.
enum : u32 { kCnxIdle = 0, kCnxMessageShown = 1, kCnxSilent = 2, kCnxAbandoned = 3 };

// Registers the screen's classes, then the network message windows' dialogue buttons.
void CnxRegisterClasses();
// Starts the network, reads the settings and builds the screen (hidden): the first failing
// window call's code.
ErrorCode CnxCreateConnectionScreen();
// Hands over to the screen (made first with CnxCreateConnectionScreen) and makes the network
// message windows: 0 or their creation error.
ErrorCode CnxShowConnectionScreen();
void CnxActivateConnectionScreen();
void CnxStartConnect();
// The TCP/IP driver starts connecting: the connect message (text 484, a Cancel button) over the
// screen; stage 1.
void CnxShowConnectMessage();
// Ends network play on the screens' side: the session, the lobby tables, address lists 1 and 0,
// the name book; control state 2, stage 0.
void CnxCloseNetworkSession();
// 1 when the player pressed Connect while HostingGame was exactly "YES".
u16 CnxIsHosting();
// Shows or hides what only a host needs (the announce box) against the link-name panel.
void CnxShowHostingDependents(u16 hosting);

i16 CnxConnectionScreenProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
