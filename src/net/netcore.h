// The network core: the state the network and the game share, the two wake-up events, the
// server thread, NETPoll, the suspension of polling around modal dialogs and the table that maps
// dialog window ids to network ids.
//
// The main thread runs NETPoll on every pass of the main loop and of every wait; it runs the
// client dispatchers only when the client event holds a signal or the previous pass found work,
// so an idle network costs one event test. The server thread runs the lobby-server and
// game-server dispatchers while either role runs, woken by "ServerTimer" when a packet for a
// server queue arrives, or every 100 ms. Network events reach the screens as message 576 to the
// network message window 3990.
//
// The flags are written by the main thread and read by the server thread, so they are atomic;
// the client event's count of pending signals too (the drivers' threads add to it).
#pragma once

#include "core/types.h"
#include "net/netaddress.h"
#include "window/netevents.h"

inline constexpr u32 kServerWaitMs = 100;
inline constexpr u32 kClientWaitMs = 100;
inline constexpr u32 kSuspensionDepth = 10;
inline constexpr u32 kWindowIdEntries = 100;
inline constexpr u16 kNetworkIdBase = 49152;

// ---- polling and events --------------------------------------------------------------------------
// One network pass of the main thread: 1 when nothing was handled.
u16 NETPoll();
void NETSignalServer();
void NETSignalClient();
// Waits for the client event at most kClientWaitMs.
void NETWaitClientEvent();
// Takes one pending client signal without waiting: 1 when one was taken.
u16 NETTakeClientSignal();
void NETCreateClientEvent();
void NETStartServerThread();
// Clears the run flag and waits for the thread to end.
void NETStopServerThread();
u16 NETIsServerThreadRunning();

// ---- state ---------------------------------------------------------------------------------------
u16 NETIsSessionActive();
u16 NETIsGameActive();
void NETSetGameActive(u16 on);
// 1 when the player whose turn it is plays at this machine.
u16 NETIsHost();
// The turn goes to the machine at `address` (here when its D and H are ours or both 0); window
// 3990 hears code 25 (here) or 24 (elsewhere).
void NETSetHost(const NetAddress& address);
u16 NETIsGameServer();
void NETSetGameServer(u16 on);
u16 NETIsApplyingRemoteShot();
void NETSetApplyingRemoteShot(u16 on);
u16 NETIsReplaying();
void NETSetReplaying(u16 on);
void NETSetHoldPending(u16 on);
u16 NETIsHoldPending();
// 1 when D and H are this machine's.
u16 NETIsOwnAddress(const NetAddress& address);
// Network time: the process clock less an offset. Setting it answers old offset - new offset.
u32 NETGetClock();
i32 NETSetClock(u32 time);
// Closes what the session holds: the lobby roles, the server thread, the game; code 29 to 3990.
void NETCloseSession();
// Nonzero pushes the session-active and hold-pending flags and stops polling; zero pops them.
// Only while the game client runs (else 1 at once). A push past 10 is refused (0).
u16 NETSuspendPolling(u16 push);
u32 NETGetSuspensionDepth();
// Nothing ever fills the spare handle slot; kept for the staged shutdown.
void NETCloseSpareHandle();

// The address of the player whose turn it is (the game tells it with every change of the current
// player); the game server names it in the releases of the turn's semaphores. Any thread.
void NETNoteCurrentPlayer(const NetAddress& address);
NetAddress NETGetCurrentPlayerAddress();

// ---- work for the main thread ----------------------------------------------------------------------
// The server thread never touches a window, closes a role or frees a tree: it hands such work to
// the main thread, which does it in the next NETPoll, in the order given. Any thread.
// Message 576 with `code` and a new block of `size` bytes copied from `data` (memory id `owner`)
// is posted to the network message window; no memory is fatal.
void NETPostEventBlock(u16 code, const void* data, u32 size, u8 owner);
// Message 576 with `code` and `lParam`.
void NETPostEvent(u16 code, u32 lParam);
// The role is closed (for the game server: its tree freed first).
void NETDeferCloseRole(u16 role);
// A machine can no longer be reached (no route, or its connection failed for good): message
// 576 code 16 with a 10-byte block of its address goes to the network message window only when
// losing that machine ends this machine's session or game (NETIsVitalPeer, decided on the main
// thread); any other machine is only dropped, so that a stranger who leaves at once cannot end
// the lobby or the room. Any thread.
void NETPostPeerLost(const NetAddress& address);
// Runs what was handed over (NETPoll does it; tests may call it).
u16 NETRunDeferred();

// ---- the window-id indirection table ---------------------------------------------------------------
u16 NETMapWindowId(WindowID wid);
WindowID NETUnmapWindowId(u16 networkId);
// Adds {key, the window's id, key + 49152}; the 101st entry is fatal.
void NETAddWindowIdMapping(u16 key, WinHandle hwnd);
void NETRemoveWindowIdMapping(WinHandle hwnd);

// The router tells the network core of each role it opened (the result is the open's) and
// closed (whether a lobby role still runs).
u16 NETRoleOpened(u16 role);
void NETRoleClosed(u16 role, u16 lobbyRolesLeft);
// Told before a disc message is shown, only while the network is started; nothing to do.
void NETNotifyMediaMessage();
