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
// ZampMemoryUsage, the network core (net/netcore.h) the session, the turn owner, NETPoll, the
// suspension of polling and the window-id table. Nothing in the game calls NETStartup yet, so
// the network stays unstarted.

// Placeholder: the DirectPlay link driver is not built yet; its set-up, which the router's
// start-up calls before the INTERNAL link's, fills no record (-1) and has nothing to shut down.
// (The TCP/IP driver's is net/tcpdriver.h.)
struct LinkRecord;
i32 DIREPSetup(LinkRecord* records, u32 room);

// Placeholder: the game server's address belongs to the game client; until it is built it is
// the empty address.
const NetAddress* NETGetGameServerAddress();

// Placeholder: the lobby server and client and the game server and client are not built yet.
// The network core's server thread and NETPoll call their dispatchers, which find nothing to do
// (18), their ticks, which do nothing, and their start-ups and shutdowns, which have nothing to
// set up (0). The replay of a held window message has none to replay.
u16 LobbyServerDispatch();
u16 GameServer();
// (The lobby client's dispatcher, tick, start and reset are net/lobbyclient.h's.)
u16 LobbyClientDispatch();
u16 GameClient();
void LobbyClientTick();
void GclCheckConnection(u16 idle);
void GclReplayWinMsg();
u16 LobbyServerInit();
void LobbyServerDeInit();
void LobbyClientStart();
void LobbyClientReset();
// Placeholder: the lobby server's and client's member trees, freed when the session closes.
void NETFreeSessionTrees();
// The router tells the network core of each role it opened (the result is the open's) and
// closed (whether a lobby role still runs).
u16 NETRoleOpened(u16 role);
void NETRoleClosed(u16 role, u16 lobbyRolesLeft);

// ---- Session and polling ---------------------------------------------------------------------------
// Placeholder: nothing is waited for or coordinated without a game client.

// Blocks, pumping messages and the network, until the game server releases `semaphore`.
void NETWaitSemaphore(u16 semaphore, WindowID wid);
// Sends this machine's course numbers so that the players agree on courses all can play.
void NETCoordinateValidCourses(MemHandle list, u16 count);
// Reports a broken connection to the peer whose address `block` holds; the caller frees it.
void NETSendConnectionBroken(const void* block);
// Told before a disc message is shown, only while the network is started.
void NETNotifyMediaMessage();

// ---- Window-message forwarding ------------------------------------------------------------------
// Placeholder: forwarding is never on.

// Makes the requested forwarding state current and returns it.
i16 NETApplySendWinMsgs();
// 1 when window messages are being forwarded through the game server.
u16 NETIsForwardingWinMsgs();
// Forwards a window message to every player, or, when the session is inactive or the message
// stays local, calls the window procedure directly and returns its result. Only ever reached
// while forwarding is on, which it never is here: the placeholder returns 0 without delivering.
i16 NETSendWinSendMsg(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);

// Placeholder: the requested forwarding state (applied by NETApplySendWinMsgs) and its setter;
// forwarding is never requested without a network.
u16 NETGetSendWinMsgs();
void NETSetSendWinMsgs(u16 on);

// ---- The shot between machines --------------------------------------------------------------------
// Placeholder: without a game client no shot arrives from another machine and none is sent.

// Sends the played shot's result, resting place and lie to the other machines.
void NETSendSwing(u16 result, const WorldPos* position, LieWord lie);
// Tells the other machines that no shot follows (the swing was cancelled).
void NETSendSwingAbort(u16 result);
// Waits for the shot of the player whose machine swings; its result, and its resting place in
// *position. Only reached in a network session; without one, 3 (no shot).
i16 GclWaitForRemoteSwing(WorldPos* position);
// Calls of the four shot placeholders above that send, wait or switch forwarding.
u32 NETGetShotCallsForTests();

// The own address (NETGetOwnAddress) is the router's: net/router.h; the turn owner
// (NETSetHost, NETIsApplyingRemoteShot) the network core's: net/netcore.h.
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
