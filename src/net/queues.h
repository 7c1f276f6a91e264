// The receive queues and the INTERNAL loopback link.
//
// Received packets wait in four queues, one per kind of dispatcher (game client, game server,
// lobby client, lobby server), until the router hands them out. Link drivers' receive threads
// and the loopback put packets in with AddToQueue; the drivers' receive operations take them
// out with GetFromQueue. A queue accepts packets while a role that reads it is open; it holds
// at most kQueueMaxPackets, so that a flooding peer cannot use up the memory manager's handles.
//
// The INTERNAL link is the in-process link through which a machine talks to its own game and
// lobby servers and hears its own broadcasts: a send copies the packet, runs it through flow
// control's link-side check and queues it here.
//
// "QueueLock" guards the queues; it is taken inside "SRLock" and takes no other lock but the
// memory manager's.
#pragma once

#include <deque>

#include "core/types.h"
#include "net/router.h"

namespace os {
struct Mutex;
struct Event;
}  // namespace os

inline constexpr u32 kQueueMaxPackets = 256;
// A driver's send queue holds at most this many packets: a peer that does not read cannot make
// the queue grow without end (the packets beyond it are refused, the send fails).
inline constexpr u32 kSendQueueMaxPackets = 256;

// A FIFO of packets (managed blocks it owns until popped). The callers lock it themselves; the
// link drivers use it for their send queues too.
struct PacketQueue {
  struct Node {
    MemHandle packet;
    u32 length;
    NetArrival arrival;
  };
  std::deque<Node> nodes;
};
void AppendQueueNode(PacketQueue* queue, MemHandle packet, u32 length, const NetArrival& arrival = {});
// 0 with the first packet, 1 when empty.
u16 PopQueueNode(PacketQueue* queue, MemHandle* packet, u32* length);
u32 CountQueueNodes(const PacketQueue& queue);
// Frees every packet left in the queue.
void ClearQueueNodes(PacketQueue* queue);

// What the link drivers share around their queues.
// The send operation: a copy of the finished packet (the block stays the caller's) appended to
// the driver's send queue under `lock`, and `wake` set. 0, or 1 when the block is not a packet
// of that length or no copy could be made.
u16 QueueCopyForSending(PacketQueue* queue, os::Mutex* lock, os::Event* wake, MemHandle packet, u32 length);
// A receive thread: a copy of a packet taken from the link goes through flow control's
// link-side check to the receive queues, with where it came from. False when no memory was left
// for the copy.
bool PassReceivedPacket(const u8* bytes, u32 length, const NetArrival& arrival = {});

// Enables the queues a role reads: 0, or 1 for a role above 3.
u16 InitQueue(u16 role);
// Disables the queue of the role: 0 done, 1 when no role was initialised.
u16 UnInitQueue(u16 role);
// Always takes the packet: 0 queued (or silently dropped for a closed lobby-server queue),
// 1 dropped. The packet keeps where it came from until it is taken out.
u16 AddToQueue(MemHandle packet, u32 length, const NetArrival& arrival = {});
// 0 with the first packet of the class's queue, 12 when it is empty, 1 for a class without one.
u16 GetFromQueue(u8 routeClass, MemHandle* packet, u32* length, u32 unused);
// Where the packet this thread last took with GetFromQueue came from (unknown before any).
NetArrival QueueTakenArrival();
// Packets waiting in the queue of a route class (0 for a class without one).
u32 QueueCount(u8 routeClass);
// False while the queue of a route class is full (a class without one always has room): a
// receive thread waits for room rather than reading on, so that a fast sender is slowed by its
// own connection instead of crowding out the others' packets.
bool QueueHasRoom(u8 routeClass);
// Packets refused because a send queue was full, and received packets dropped because their
// receive queue was full, since the start (for tests and the flood's figures).
u32 QueueSendRefusals();
u32 QueueReceiveDrops();

// The INTERNAL link's set-up: fills one record (1); with null records, -1.
i32 INTERNALSetup(LinkRecord* records, u32 room);
