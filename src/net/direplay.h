// The DirectPlay link driver: ZAMP packets between machines over the session service of
// platform/dplay.
//
// At network start DIREPSetup fills one link record per service provider the service lists
// (driver id 3, instance the provider's kind: 0 IPX, 1 TCP/IP, 2 modem, 3 serial, -1 another),
// each enabled by its own GOLFLNK.INI section (written ENABLED=NO when missing) and never
// offered to the player (available 0). The first role opened binds the driver to that record's
// provider for the rest of the run and starts its two threads:
//
//   - the receive thread: every round (at most 1000 ms of the process clock, sooner when the
//     service signals "DPlayRead") it enumerates the sessions, records each new one (its host's
//     NetAddress travels in the session's three user words) as a lobby server the client can
//     pick and as a peer of the address lookup (key 3), then takes every message waiting: a
//     packet from this machine itself is dropped, a sender not yet known becomes a joined peer,
//     and the packet goes through flow control to the receive queues;
//   - the send worker: takes the packets DIREPQueueSend queued ("DPQueueLock", woken by
//     "DPQueueEvent") and sends each to the peers of its destination; the first send to a
//     discovered session joins it and addresses the host's server player (id 1).
//
// A machine that opens the lobby-server role hosts the session (and its server player). A
// packet for the empty address goes to every peer the lookup holds for this link, joining a
// discovered session as a directed send would; only one session is joined at a time (the first
// that a send reaches), other sessions are skipped.
//
// The lobby client's server list belongs to the main thread: a session found on the receive
// thread waits in the driver until the lobby client's next receive on the main thread lists it.
// The threads run until NETShutdown (DIREPSetup with null records), which stops and joins them.
#pragma once

#include "core/types.h"
#include "net/router.h"

inline constexpr u32 kDriverDirectPlay = 3;
inline constexpr u32 kDirectPlayRoundMs = 1000;   // the receive thread's longest wait
inline constexpr u32 kDirectPlayFirstBlock = 512; // the receive block, grown for longer messages

// Fills one record per provider from `records` on (at most `room`): how many, or -1 for none.
// Null records: the driver's shutdown.
i32 DIREPSetup(LinkRecord* records, u32 room);

// The link operations (see LinkRecord).
u16 DIREPConfigure(LinkRecord* link, u32 panel);
// 0 opened, 1 the service could not start, 2 already open, 3 role 4, 4 another role,
// 6 the other game role is open (on a machine that does not host the session: the host runs
// its game's server and client together).
u16 DIREPOpen(LinkRecord* link, u16 role, u16 index);
// Queues a copy for the send worker: 0, or 1 when the driver runs no worker or no copy was made.
u16 DIREPQueueSend(LinkRecord* link, MemHandle packet, u32 length);
u16 DIREPReceive(LinkRecord* link, u8 routeClass, MemHandle* packet, u32* length);
// 0 closed, 5 not open, 3 role 4, 4 another role.
u16 DIREPClose(LinkRecord* link, u16 role, u16 index);

// ---- for tests -------------------------------------------------------------------------------------
// Threads of the driver running (0, or 2 once a role was opened), sessions recorded, and whether
// this machine is in a session (hosting or joined), with its player id.
u32 DIREPRunningThreads();
u32 DIREPSessionCount();
u32 DIREPPlayerId();
