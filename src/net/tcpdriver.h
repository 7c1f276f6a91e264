// The TCP/IP link driver: ZAMP packets between machines over sockets.
//
// At network start TCPIPSetup fills two link records (the direct link, instance 4, and the
// lobby-server link, instance 5) with the driver's five operations; from then on the router
// calls those and never touches a socket. The driver owns every socket of the game:
//
//   - two listeners (an ephemeral port and the listen port, 2914 by default), each with an
//     accept thread, made when the lobby-client role first opens; a host that cannot listen on
//     the listen port (another program holds it) fails that open at once, since nobody could
//     join it, while a joiner goes on without it;
//   - one outgoing connection per driver start (the active thread): on the direct link a TCP
//     connection to the chosen partner, or, for a host or a broadcast, the UDP socket bound to
//     the listen port; on the lobby-server link the socket the remote logon hands over;
//   - one reader thread per connection and per UDP socket, which frames the TCP byte stream by
//     the packet's length prefix, gives each packet to flow control and the receive queues, and
//     names a connection by the source address of the first packet its peer sends;
//   - a send queue served by a thread of its own, so that no caller waits for a socket.
//
// A connection is a record shared by the threads and the address lookup through atomic
// references; the lookup's entries (key 1) tell the router which connection reaches a machine:
// each connection has one entry that takes its peer's address and one that stays empty, so that
// broadcasts reach every peer (once: a broadcast goes once over each connection).
//
// An accepted connection that has completed no packet within kTcpSilentCloseMs of being made,
// or that stops half-way through a packet for as long, is closed; when all kTcpMaxConnections
// places are taken, a new connection takes the place of one whose peer is no machine this one
// knows: one that has not named itself by a whole packet, or a machine that is neither a user of
// its lobby server (hailed lately, or a member of its lobby), a member of the room this machine
// is in, a player of the game it serves, nor the machine its own lobby, game or link is with.
// The place is taken from the peer address that holds the most connections, its oldest such
// connection: a flood from one address gives up its own places, never a newcomer's from another
// address. A known machine's connection keeps its place, but one peer address keeps
// at most kTcpKeptPerPeer so: the names a packet claims are the sender's to choose, the address
// a connection comes from is not. For the same reason one peer address speaks for at most
// kTcpMachinesPerPeer machines at once over its accepted connections (and as many over
// datagrams): a packet from one more is dropped before anything reads it, so that a stranger
// cannot take the lobby's name places, or be known, under names he makes up. What a peer has
// sent never keeps its place, since a stranger can send anything. A failed accept (a connection gone before
// it was taken, no descriptor free for a moment) is reported once (code 18) and the listener goes
// on, so that a newcomer after a flood is still taken. A receive thread waits while the receive queue its packet
// belongs to is full, so a peer that floods is slowed by its own connection; a peer that does
// not read what is sent to it is closed after kTcpSendWaitMs, and the send queue is bounded, one
// machine's packets to half of it.
//
// A connection whose peer closes is dropped (an accepted one) or falls back to "known peer, not
// connected" (the outgoing one), and the next send to it reconnects, at most once a second.
// Three failures in a row report the peer lost (message 576 code 16 to the network message
// window, with its address) and drop its entries; the first two report code 18. A success
// clears the count. The window also hears code 17 when the outgoing connection could not be
// made within 60 s (tried once a second; the tries end when the driver stops), or at once when
// the connection reached this machine's own listener (no host answers there but itself), and
// code 19 for a peer the lobby server named once it is connected.
//
// Every period is measured with os::GetTickCount and waited in slices of at most 100 ms, so
// tests run them on the test clock. The driver stops (threads joined, sockets closed) when its
// last role closes.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"
#include "net/router.h"
#include "platform/sockets.h"
#include "window/netevents.h"

struct ZampParsedPacket;

// Connection states.
enum : u32 {
  kTcpStateUdp = 0,        // the UDP broadcast socket, or a peer heard on it
  kTcpStateKnown = 1,      // a known peer, not connected: the next send connects
  kTcpStateOutgoing = 2,   // an outgoing TCP connection, connected
  kTcpStateConnecting = 3, // an outgoing TCP connection being made
  kTcpStateAccepted = 5,   // an accepted TCP connection
};

inline constexpr u32 kTcpMaxConnections = 32;
// The machines one peer address may speak for at once (its live accepted connections' sources),
// and the connections of one peer address that a full table keeps for the machines it knows.
inline constexpr u32 kTcpMachinesPerPeer = 4;
inline constexpr u32 kTcpKeptPerPeer = 8;
inline constexpr u32 kTcpMaxDatagram = 8192;
inline constexpr u32 kTcpConnectPeriodMs = 60000;
inline constexpr u32 kTcpRetryMs = 1000;
inline constexpr u32 kTcpValidateDelayMs = 4000;
// An accepted connection that has not completed a packet this long after it was made, or whose
// peer has stopped this long half-way through a packet, is closed: a stranger cannot hold one
// of the kTcpMaxConnections places by saying nothing.
inline constexpr u32 kTcpSilentCloseMs = 6000;
// How long a send waits for room on a connection whose peer does not read; then the connection
// is closed (the peer outran its reads).
inline constexpr u32 kTcpSendWaitMs = 3000;
// How long a receive thread waits for room in a full receive queue before it drops the packet.
inline constexpr u32 kTcpRoomWaitMs = 2000;

// The set-up the router calls at network start: fills the two records from `records` on (at most
// `room`) and answers how many; -1 when sockets cannot start. Null records: the shutdown.
i32 TCPIPSetup(LinkRecord* records, u32 room);

// The link operations (see LinkRecord).
u16 TCPIPConfigure(LinkRecord* link, u32 panel);
// 0 opened, 2 already open, 3 role 4, 4 another role or the outgoing connection not prepared
// (the player cancelled the address prompt).
u16 TCPIPInitialise(LinkRecord* link, u16 role, u16 index);
// Queues a copy of the packet: 0, or 1 when no copy could be made or the driver is stopped.
u16 TCPIPSend(LinkRecord* link, MemHandle packet, u32 length);
u16 TCPIPReceive(LinkRecord* link, u8 routeClass, MemHandle* packet, u32* length);
// 0 closed, 5 not open, 3 role 4, 4 out of range.
u16 TCPIPClose(LinkRecord* link, u16 role, u16 index);

// A peer the lobby server reported (elements 133 its NetAddress, 7 its IPv4 address, 8 its
// port): a connection is made and validated on a thread of its own. 0 when the entry is made.
u16 AddTcpipEntry(const ZampParsedPacket* packet);
// While building a packet for `address`: this machine's NetAddress (133, first 5 bytes), IPv4
// address (7) and ephemeral listener port (8), when the peer cannot reach it yet and the local
// address is known. 0 when the elements were added, 1 otherwise.
u16 TcpAddOwnAddress(const NetAddress& address, u8** packet, u32* length);
// The IPv4 address (host order) of the peer of the oldest live TCP connection named by that
// machine: where the machine's own packets arrive from (the packets' own NetArrival). False
// when no connection is named by it.
bool TcpMachinePeer(const NetAddress& address, u32* peer);
// The machine whose first packet last named a connection (empty before any).
NetAddress TcpLastPeerAddress();
// 1 when that machine is the one at the other end of this machine's own outgoing connection (the
// link it made to reach its lobby); 0 for the empty address.
u16 TcpIsOutgoingPeer(const NetAddress& address);
// The listen port that the last open of the lobby-client role by a host could not listen on
// (another program holds it; the open then failed), 0 when it listened.
u16 TcpListenFailedPort();
// Removes the entries of that machine whose connection is a UDP one.
void TcpDropUdpEntries(const NetAddress& address);
// Removes the entries of that machine whose connection has that peer port (network order).
void TcpDropEntriesByPort(const NetAddress& address, u16 port);
// The lookup's release callback for the driver's entries.
void TcpReleaseRecord(MemHandle data);

// ---- for tests -------------------------------------------------------------------------------------
u16 TcpDriverStarted();
// TCP connections with lookup entries (not the listeners, the UDP socket nor its peers).
u32 TcpConnectionCount();
// The outgoing connection's state (0xFFFFFFFF when there is none) and attempts to make it.
u32 TcpOutgoingState();
u32 TcpOutgoingAttempts();
// The listeners' ports (host order; 0 when not listening).
u16 TcpEphemeralPort();
u16 TcpPortListenerPort();
// Threads of the driver still running.
u32 TcpRunningThreads();
// Accepted connections closed because they stayed silent or stopped half-way through a packet,
// and those closed to make room for a new one, since the driver started.
u32 TcpSilentClosed();
u32 TcpEvicted();
// Packets dropped because their peer address already spoke for kTcpMachinesPerPeer other machines.
u32 TcpRefusedMachines();
// Packets refused because their destination machine already had its share of the send queue.
u32 TcpShareRefusals();
