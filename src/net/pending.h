// Network-play services that the core, the display and window system and the course scene call:
// placeholders until the network layer (packet codec, links, session, game client) is written.
//
// Each network module, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include. Until then the program runs as one that was never started for network
// play: the network is not started, no session or game is active, window messages are never
// forwarded and no window id is mapped, a poll finds nothing to do (1, idle), and every request
// to a server returns at once.
#pragma once

#include <array>
#include <span>

#include "core/types.h"
#include "net/netaddress.h"

// ---- Start-up and shutdown -----------------------------------------------------------------------
// The router (net/router.h) owns NETIsStarted and NETShutdown, the codec (net/zamp.h)
// ZampMemoryUsage. Nothing in the game calls NETStartup yet, so the network stays unstarted.

// Placeholder: the network core's session is not built; a machine on its own is its own host.
// 1 on the machine that runs the game (the host); a machine on its own is its own host.
u16 NETIsHost();
// Closes the network session (logon data, lobby server, open roles).
void NETCloseSession();
// Closes the network event handle when one is held; none ever is.
void NETReleaseEventHandle();

// Placeholder: the TCP/IP and DirectPlay link drivers are not built yet; their set-ups, which
// the router's start-up calls before the INTERNAL link's, fill no record (-1) and have nothing
// to shut down.
struct LinkRecord;
i32 TCPIPSetup(LinkRecord* records, u32 room);
i32 DIREPSetup(LinkRecord* records, u32 room);

// Placeholder: the network core's server thread and the lobby roles are not built yet. The
// router tells them of a role it opened (the server thread for roles 0 and 2, the lobby
// server's start for 2, the lobby client's for 3; the result is the open's) and of one it
// closed (with whether a lobby role still runs); here nothing starts and 0 is answered.
u16 NETRoleOpened(u16 role);
void NETRoleClosed(u16 role, u16 lobbyRolesLeft);
// Placeholder: the client and server events of the network core, set when a packet is queued
// for them; nothing waits on them yet.
void NETSignalClient();
void NETSignalServer();

// ---- Session and polling ---------------------------------------------------------------------------
// Placeholder: no session is active, so there is nothing to poll or suspend.

// 1 while the session is active (the network is polled, window messages may be forwarded).
u16 NETIsSessionActive();
// 1 while a network game runs.
u16 NETIsGameActive();
// One pass of the network; 1 when nothing was handled (the input pass reads 1 as idle).
u16 NETPoll();
// Non-zero pushes the session-active and resume-pending flags and stops polling; zero pops them
// (0 when the stack was empty). When the game client is not running nothing happens and the
// result is 1.
u16 NETSuspendPolling(u16 flag);
// Blocks, pumping messages and the network, until the game server releases `semaphore`.
void NETWaitSemaphore(u16 semaphore, WindowID wid);
// Sends this machine's course numbers so that the players agree on courses all can play.
void NETCoordinateValidCourses(MemHandle list, u16 count);
// Reports a broken connection to the peer whose address `block` holds; the caller frees it.
void NETSendConnectionBroken(const void* block);
// Told before a disc message is shown, only while the network is started.
void NETNotifyMediaMessage();

// ---- Window-message forwarding ------------------------------------------------------------------
// Placeholder: forwarding is never on and the indirection table stays empty.

// Makes the requested forwarding state current and returns it.
i16 NETApplySendWinMsgs();
// 1 when window messages are being forwarded through the game server.
u16 NETIsForwardingWinMsgs();
// Forwards a window message to every player, or, when the session is inactive or the message
// stays local, calls the window procedure directly and returns its result. Only ever reached
// while forwarding is on, which it never is here: the placeholder returns 0 without delivering.
i16 NETSendWinSendMsg(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Adds {key, the window's id, key + 49152} to the window-id indirection table.
void NETAddWindowIdMapping(u16 key, WinHandle hwnd);
// The network id of a window id of 32768 and above; 0 when it is not mapped.
u16 NETMapWindowId(WindowID wid);
// Clears the indirection entries of a window.
void NETRemoveWindowIdMapping(WinHandle hwnd);

// Placeholder: the requested forwarding state (applied by NETApplySendWinMsgs) and its setter;
// forwarding is never requested without a network.
u16 NETGetSendWinMsgs();
void NETSetSendWinMsgs(u16 on);

// ---- The shot between machines --------------------------------------------------------------------
// Placeholder: without a game client no shot arrives from another machine and none is sent.

// 1 while this machine applies a shot that another machine played.
u16 NETIsApplyingRemoteShot();
// Sends the played shot's result, resting place and lie to the other machines.
void NETSendSwing(u16 result, const WorldPos* position, LieWord lie);
// Tells the other machines that no shot follows (the swing was cancelled).
void NETSendSwingAbort(u16 result);
// Waits for the shot of the player whose machine swings; its result, and its resting place in
// *position. Only reached in a network session; without one, 3 (no shot).
i16 GclWaitForRemoteSwing(WorldPos* position);
// Calls of the four shot placeholders above that send, wait or switch forwarding.
u32 NETGetShotCallsForTests();

// The own address (NETGetOwnAddress) is the router's: net/router.h.
// Placeholder: makes the machine at `address` the one that swings and sends the shot; without
// a network this machine always is.
void NETSetHost(const NetAddress& address);
// Placeholder: sends a player's 444-byte record to the game server; without a network nothing
// is sent.
void NETPlayerSend(std::span<const u8, 444> record);
// Placeholder: whether match play is open to everyone in a network game (2); without a network
// game it never is (0).
u16 NetMatchPlayQuery();

// Placeholder: there is never a network game to end, so the end of one is sent to nobody. Only
// called in a started network game.
void NETSendEndGame();

// Placeholder: the host's random pick of holes on the play options' hole-count panel goes to the
// other machines, which wait for it and take it instead of their own; there are no other
// machines, so nothing is sent and the own pick is kept. The message filter of the game client
// (mode 2 from the first tee on) has nothing to filter.
void NETSendShuffle(const u8* holes18);
void GclWaitForShuffle(u8* holes18);
void GclSetMsgFilterMode(u16 mode);
