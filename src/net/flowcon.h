// Flow control: reliable, ordered delivery of chosen packets over links that lose or reorder.
//
// A sender asks for an acknowledgement by adding element 199 {u32 sequence number, u8 route
// class} (NETRequestAck) before finishing the packet; the router keeps a copy of it
// (XSaveCopyPacket). The receiving machine's link side answers with element 200 and queues the
// packet; its router side delivers the packets of one source and class in sequence order, keeps
// early ones (at most 64 ahead) and asks for a missing one with element 201 at most once per
// 5000 ms. The sender resends any copy not acknowledged within 10000 ms, and at once on a 201.
// Sequence numbers count from 1 per (destination, class) at the sender and per (source, class)
// at the receiver.
//
// Times are os::GetTickCount milliseconds compared by unsigned difference. "CheckLock" guards
// every table; it is taken inside "SRLock" and never held while sending: copies to send are
// collected under it and sent after it is released.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"

inline constexpr u32 kFlowAckSlots = 1000;
inline constexpr u32 kFlowSenderSlots = 100;
inline constexpr u32 kFlowReceiverSlots = 100;
inline constexpr u32 kFlowOutOfSequenceSlots = 256;
inline constexpr u32 kFlowPendingNakSlots = 256;
inline constexpr u32 kFlowWindow = 64;          // how far ahead of the expected number is kept
inline constexpr u32 kFlowResendMs = 10000;
inline constexpr u32 kFlowNakMs = 5000;

// The 5 bytes of elements 199, 200 and 201.
struct AckRecord {
  u32 sequence = 0;
  u8 routeClass = 0;
};

// Clears every table and switches flow control on.
void NETFlowInit();
// Switches flow control off, forgets the senders and receivers, frees every copy and held packet.
void NETFlowReset();
// Kept for the callers: "CheckLock" lives for the process's life once made.
void NETFlowClose();
u16 NETIsFlowControlOn();

// Adds element 199 for the next sequence number of (destination, class) to the packet under
// construction. Without a free slot (1000 in use, or 100 destinations known) the packet goes
// without it. 0.
u16 NETRequestAck(const NetAddress& destination, u8 routeClass, u8** packet, u32* length);
// Keeps a copy of a finished packet that carries element 199: 0 stored, 1 otherwise.
u16 XSaveCopyPacket(const u8* ackData, u32 ackLength, const NetAddress& destination,
                    u8 routeClass, const u8* bytes, u32 length);

// The link side, run by a driver on each packet it receives before queueing it: 0 to queue it,
// nonzero when flow control consumed it (the caller then frees it).
u16 NETReceive(MemHandle packet, u32 length);
// The router side, on each packet a link hands out: 0 deliver, 12 consumed (freed here).
u16 NETReceiveInOrder(MemHandle packet, u32 length);
// A held packet of the class that is now in sequence: 0 with it (the caller owns it), 12 none.
u16 ReleaseOOSPacket(u8 routeClass, MemHandle* packet, u32* length);
// Resends what waited too long for its acknowledgement: 18 while on, 0 when off.
u16 NETCheckResends();

// For tests and the memory report: slots and held packets in use.
u32 NETFlowAckSlotsInUse();
u32 NETFlowHeldPackets();
u32 NETFlowPendingNaks();
