// The router and the link table.
//
// Link drivers (TCP/IP, DirectPlay, the in-process INTERNAL loopback) each fill one or more of
// the 10 records of the link table at network start-up; a record carries the driver's five
// operations. A machine opens roles (NetRole) on a link; every packet any part of the network
// sends passes NETRouteSend, which picks the link from the packet's destination element (by
// the address lookup), and every packet a dispatcher takes passes NETRouteReceive, which asks
// flow control for a held packet now in sequence and then the enabled links in table order.
// The router also owns this machine's own NetAddress.
//
// Packets handed to the router are managed memory blocks that the router frees; packets it
// hands out belong to the caller. Sends and receives run on the main thread and the server
// thread under "SRLock"; the lock order is "SRLock", then "CheckLock" (flow control),
// "LookupLock" and "QueueLock". "SRLock" is made by the first role opened and kept for the
// process's life (driver threads may route at any moment). The table itself is written only by
// the main thread (start-up, the set-up screen).
#pragma once

#include "core/types.h"
#include "net/netaddress.h"

// Results shared by the network's operations.
enum : u16 {
  kNetOk = 0,
  kNetFailed = 1,
  kNetNotFound = 7,
  kNetNoMemory = 8,
  kNetNotStarted = 9,
  kNetAlreadyStarted = 10,
  kNetNothing = 12,
  kNetIdle = 18,
};

// The roles a machine plays.
enum NetRole : u16 {
  kRoleGameServer = 0,
  kRoleGameClient = 1,
  kRoleLobbyServer = 2,
  kRoleLobbyClient = 3,
};

// Element 136 of every routed packet: which queue and dispatcher take it at the destination.
enum NetRouteClass : u8 {
  kClassGameClient = 1,    // accepted like 8
  kClassGameServer = 2,    // game-client senders towards the game server
  kClassLobbyClient = 5,   // accepted like 7
  kClassLobbyServer = 6,   // lobby-client senders towards the lobby server
  kClassToLobbyClient = 7, // lobby-server senders, and the own lobby client
  kClassToGameClient = 8,  // game-server senders, and the own game client
};

// Driver ids.
enum : u32 { kDriverInternal = 0, kDriverTcpip = 1 };

inline constexpr u32 kLinkTableSize = 10;
inline constexpr u16 kNoLink = 10;
inline constexpr u32 kLinkNameSize = 64;

struct LinkRecord;
// The five operations a driver gives each of its records. Every one also receives the record,
// so that a driver with several links knows which is meant.
//   configure: shows the link's set-up panel (argument: the set-up screen's panel window).
//   open: opens a role on the link; 0, 2 already open (counts as 0), else an error.
//   send: sends one finished packet; the block stays the caller's. 0 sent, else failed.
//   receive: the next received packet of a route class; 0 with a packet, 12 none.
//   close: closes a role; 0, 5 not open (counts as 0), else an error.
using LinkConfigureProc = u16 (*)(LinkRecord* link, u32 argument);
using LinkOpenProc = u16 (*)(LinkRecord* link, u16 role, u16 index);
using LinkSendProc = u16 (*)(LinkRecord* link, MemHandle packet, u32 length);
using LinkReceiveProc = u16 (*)(LinkRecord* link, u8 routeClass, MemHandle* packet, u32* length);
using LinkCloseProc = u16 (*)(LinkRecord* link, u16 role, u16 index);

struct LinkRecord {
  u32 driverId = 0;
  u32 instance = 0;                 // which link of its driver (TCP/IP: 4, 5, 6)
  u16 driverWord = 0;
  char name[kLinkNameSize] = {};    // also the link's section of GOLFLNK.INI
  u16 enabled = 0;                  // takes part in sending and receiving
  u16 usable = 0;                   // roles can be opened on it
  u16 spare = 0;
  u16 available = 0;                // offered to the player
  LinkConfigureProc configure = nullptr;
  LinkOpenProc open = nullptr;
  LinkSendProc send = nullptr;
  LinkReceiveProc receive = nullptr;
  LinkCloseProc close = nullptr;
  void* driverData = nullptr;       // the driver's own
};

// A driver's set-up: fills records from `records` on (at most `room`) and answers how many, or
// -1 when none. With null records it shuts its driver down (and answers -1).
using LinkSetupProc = i32 (*)(LinkRecord* records, u32 room);

// ---- start-up and the table --------------------------------------------------------------------

// Makes the own address (once per process: GOLFLNK.INI [GLOBAL] ADDRESS, else a random H),
// lets the drivers fill the table and picks the first enabled and available link as current.
// 0 when at least one link exists, 1 otherwise. A second call only reselects the current link.
u16 NETStartup();
// Shuts every driver down and clears the started flag: 0, or 1 when not started.
u16 NETShutdown();
u16 NETIsStarted();
u16 NETCountActiveLinks();
LinkRecord* NETGetActiveLink(u32 n);
LinkRecord* NETGetLinkRecord(u32 n);
const char* NETGetLinkName(u32 n);
u16 NETGetCurrentLink();
void NETSetCurrentLink(u32 n);
void NETEnableLink(u32 n);
void NETDisableLink(u32 n);
// The name of the first record with that driver and instance (0xFFFFFFFF: any), or null.
const char* NETFindLinkName(u32 driverId, u32 instance);
u16 NETConfigureActiveLink(u32 panel, u32 n);
// 1 when a record with that driver id and instance exists and it is TCP/IP instance 4.
u16 NETIsTcpipSetupLink(const u32 pair[2]);
u16 NETConfigureAllLinks(u32 argument);
// A link whose driver is not among the start-up drivers (the tests' own link) joins the table:
// its index, or kNoLink when the table is full or the network is not started.
u16 NETAddLink(const LinkRecord& record);

// ---- the own address ---------------------------------------------------------------------------
void NETGetOwnAddress(NetAddress* out);
void NETSetOwnAddress(const NetAddress& address);

// ---- roles -------------------------------------------------------------------------------------
// Opens `role` on the link matching `link` and on every INTERNAL record: 0 or the first error.
u16 NETOpenRole(const LinkRecord* link, u16 role);
u16 NETCloseRole(u16 role);
// 1 while the role runs.
u16 NETIsRoleRunning(u16 role);

// ---- routing -----------------------------------------------------------------------------------
// Where a received packet came from, as its link tells it: the one thing about a packet that its
// sender cannot write into it (a peer can claim any source address).
enum : u8 {
  kArrivalUnknown = 0,     // a link that does not tell
  kArrivalHere = 1,        // this machine's own, through the in-process link
  kArrivalConnection = 2,  // a TCP connection
  kArrivalDatagram = 3,    // a UDP datagram
};
struct NetArrival {
  u8 kind = kArrivalUnknown;
  u32 peer = 0;        // the peer's IPv4 address (host order) for a connection or a datagram
  u32 connection = 0;  // the driver's number of the connection (0 for a datagram)
};
// A route class's gate: every packet of the class the router takes from a link passes it before
// flow control sees it, so that a packet refused there can neither stand in a sender's sequence
// nor be held for it. False drops the packet. Called on the receiving thread, inside "SRLock".
using NetReceiveGate = bool (*)(const u8* bytes, u32 length, const NetArrival& arrival);
// One gate a class (null: none).
void NETSetReceiveGate(u8 routeClass, NetReceiveGate gate);
// Sends the finished packet in *packet (a managed block, freed here in every case; *packet
// becomes 0): 0 sent, 1 not sent.
u16 NETRouteSend(MemHandle* packet, u32 length);
// The next packet of a route class: 0 with a packet the caller owns, 12 none.
u16 NETRouteReceive(u8 routeClass, MemHandle* packet, u32* length);

// The window that hears of a failed route (message 576, code 16, a 10-byte block of the
// address) and of the network's other events.
inline constexpr WindowID kNetEventWindow = 3990;
// The window that hears the screens' requests of the network (message 576, a request code).
inline constexpr WindowID kNetRequestWindow = 3992;
// The screens' requests: message 576 to the request window, the code in wParam, a block's handle
// (the window frees it) or nothing in lParam.
enum : u16 {
  kNetRequestText = 8,              // a chat line: a 172-byte message block to every address of its list
  kNetRequestOpenLobbyClient = 9,   // the lobby client on the current link
  kNetRequestGiveUp = 10,           // a dialogue button; also gives a connection attempt up
  kNetRequestDialogue = 11,         // a dialogue button
  kNetRequestStartGame = 12,        // the game room's start request (a lobby text message)
  kNetRequestCommence = 13,         // commence the game: the semaphore override
  kNetRequestJoinLobby = 14,        // the lobby at the block's address
  kNetRequestCreateLobby = 15,      // a 32-byte name and 5 bytes of lobby data
  kNetRequestWrongWindow = 17,      // a connection result sent here instead of to 3990
  kNetRequestMemberIn = 20,         // the game room's member requests
  kNetRequestMemberOut = 21,
  kNetRequestKeepAlive = 22,
  kNetRequestResign = 26,
  kNetRequestGameNotice = 30,       // the game address of a right click on a game box
  kNetRequestConcede = 31,
  kNetRequestConcede32 = 32,
};

// 1 when losing the route to that machine ends this machine's session or game, so that the
// screens must hear of it: during a network game any machine (the game's own checks decide);
// before this machine has logged on any machine; after it, only the lobby server's machine (or,
// in the automatic lobby, the machine this one connected to). Any other machine is a stranger
// or a member whose loss the lobby server handles. Main thread.
u16 NETIsVitalPeer(const NetAddress& address);
