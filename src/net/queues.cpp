// The receive queues and the INTERNAL loopback link; see queues.h.
#include "net/queues.h"

#include <array>
#include <atomic>
#include <cstring>

#include "core/memory.h"
#include "net/flowcon.h"
#include "net/lookup.h"
#include "net/netcore.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "net/zamp.h"
#include "platform/system.h"

namespace {

// Sorts received packets by their route class into four queues, and implements the INTERNAL link,
// which delivers a machine's own packets back to it. A packet from a driver or from INTERNALSend
// is copied into a block, offered to NETReceive, and if not taken there goes to AddToQueue, which
// queues it and wakes the server thread or the main thread. Receivers take it with GetFromQueue
// and then own the block. One lock guards the queues and their enabled flags. The send queues of
// the drivers use the same node helpers but bring their own lock and event.
enum QueueIndex : u32 { kGameClientQueue, kGameServerQueue, kLobbyClientQueue, kLobbyServerQueue };

// Packets wait here in order of arrival. While enabled is false AddToQueue accepts nothing new.
struct ReceiveQueue {
  PacketQueue packets;
  bool enabled = false;
};

std::array<ReceiveQueue, 4> gQueues;
u16 gUsers = 0;
// Running totals. The value before each counted increment also rations the trace to the 1st,
// 1001st, 2001st refusal and so on, so a flood does not fill it.
std::atomic<u32> gSendRefusals{0};
std::atomic<u32> gReceiveDrops{0};

constexpr MemoryId kInternalId = MID_INTERNAL;
constexpr MemoryId kPacketCopyId = MID_GCLIENT;  // the drivers' copies

// Made on first use and kept for the process's life: a driver thread may be queueing while the
// last role closes.
os::Mutex* QueueLock() {
  static os::Mutex* lock = os::OpenMutex("QueueLock");
  return lock;
}

// Where the packet each thread last took came from: the router reads it right after the take.
thread_local NetArrival gTakenArrival;

// Holds the queue lock until the end of the enclosing scope.
struct HeldQueue : os::MutexLock {
  HeldQueue() : MutexLock(QueueLock()) {}
};

// The queue a route class is read from; -1 for a class without one.
int QueueOfClass(u8 routeClass) {
  // The two game-client classes share one queue, and so do the two lobby-client classes.
  switch (routeClass) {
    case kClassGameClient: case kClassToGameClient: return kGameClientQueue;
    case kClassGameServer: return kGameServerQueue;
    case kClassLobbyClient: case kClassToLobbyClient: return kLobbyClientQueue;
    case kClassLobbyServer: return kLobbyServerQueue;
    default: return -1;
  }
}

// The route class of a packet in a managed block: false when the packet cannot be read or has
// no class.
bool ReadRouteClass(MemHandle packet, u32 length, u8* routeClass) {
  u8* bytes = nullptr;
  // The length comes from the caller, so it is checked against the block's real size before the
  // parser reads that many bytes.
  if (packet == 0 || MemGetPointerFromID(packet, &bytes) != 0 ||
      length > MemGetSizeofMemoryBlock(packet)) {
    return false;
  }
  ZampParsedPacket* record = nullptr;
  i16 error = ParsePacket(&record, bytes, length);
  if (error != kZampOk) {
    NETDebugPrint("Queue : AddToQueue : error in ParsePacket (%d)\n", error);
    return false;
  }
  u8* data = nullptr;
  u32 dataLength = 0;
  error = GetElement(record, ZAMP_ID_ROUTE_CLASS, &data, &dataLength);
  const bool ok = error == kZampOk && dataLength >= 1;
  // The byte is copied out before the element and the parsed record are freed below.
  if (ok) *routeClass = data[0];
  if (!ok) NETDebugPrint("Queue : AddToQueue : error in GetElement (%d)\n", error);
  FreeElement(&data);
  FreeParsedPacket(&record);
  return ok;
}

// ---- the INTERNAL link ---------------------------------------------------------------------------

std::array<bool, 4> gInternalRoles{};

// Callback for LookupRemoveInterface: frees the block that AddInternalEntry attached to an entry.
void FreeIndexBlock(MemHandle data) {
  MemHandle h = data;
  MemFreeMemory(&h);
}

// One lookup entry leading to the link, carrying a 4-byte block that holds the link index.
bool AddInternalEntry(const NetAddress* address, u16 index) {
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(4, &block, &bytes, kInternalId, 0) != 0) return false;
  const u32 value = index;
  std::memcpy(bytes, &value, 4);
  u16 id = 0;
  // Once the entry is added, the block belongs to the lookup table. If adding fails it is still
  // ours and must be freed here.
  if (LookupAddEntry(address, 0, block, 0, index, &id) != kLookupOk) {
    MemFreeMemory(&block);
    return false;
  }
  return true;
}

u16 INTERNALConfigure(LinkRecord* /*link*/, u32 /*argument*/) { return 0; }

u16 INTERNALOpen(LinkRecord* link, u16 role, u16 index) {
  NetAddress own{};
  NETGetOwnAddress(&own);
  LookupIterator iterator = 0;
  MemHandle data = 0;
  u16 second = 0;
  // The entries are added once, by the first role to open; later roles find this machine's address
  // already there.
  if (LookupFindEntry(&iterator, own, 0, &data, &second) != kLookupOk) {
    const NetAddress empty{};
    const bool ownAdded = AddInternalEntry(&own, index);
    // The empty address leads here too, so that a packet for every machine also reaches this one.
    // When this machine's own address is still empty, one entry serves for both.
    const bool emptyAdded = ownAdded && !NetAddrIsEveryMachine(own) ? AddInternalEntry(&empty, index)
                                                                    : ownAdded;
    if (ownAdded && emptyAdded) link->enabled = 1;
  } else {
    link->enabled = 1;
  }
  // Answers 0 for a role newly opened, 2 for one already open, 3 for role 4 and 4 for anything
  // else.
  if (role <= kRoleLobbyClient) {
    if (gInternalRoles[role]) return 2;
    gInternalRoles[role] = true;
    return 0;
  }
  return role == 4 ? 3 : 4;
}

u16 INTERNALSend(LinkRecord* /*link*/, MemHandle packet, u32 length) {
  u8* source = nullptr;
  if (packet == 0 || MemGetPointerFromID(packet, &source) != 0 ||
      length > MemGetSizeofMemoryBlock(packet) || length == 0) {
    return kNetFailed;
  }
  // The sender keeps its packet; the copy is what travels on to the receiver.
  MemHandle copy = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(length, &copy, &bytes, kInternalId, 0) != 0) return kNetNoMemory;
  std::memcpy(bytes, source, length);
  // Nonzero means the packet goes no further, so the copy is freed here and the send counts as
  // done. Otherwise AddToQueue takes the copy over, whatever it answers.
  if (NETReceive(copy, length) != 0) {
    MemFreeMemory(&copy);
    return kNetOk;
  }
  return AddToQueue(copy, length, NetArrival{kArrivalHere, 0, 0});
}

// Reads the common receive queues, so it also hands out packets that arrived over other links.
u16 INTERNALReceive(LinkRecord* /*link*/, u8 routeClass, MemHandle* packet, u32* length) {
  return GetFromQueue(routeClass, packet, length, 0);
}

u16 INTERNALClose(LinkRecord* /*link*/, u16 role, u16 index) {
  u16 result = 4;
  if (role <= kRoleLobbyClient) {
    // Answers 0 when the role was open and 5 when it was not; role 4 gives 3 and other roles 4, as
    // INTERNALOpen does.
    result = gInternalRoles[role] ? 0 : 5;
    gInternalRoles[role] = false;
  } else if (role == 4) {
    result = 3;
  }
  bool anyOpen = false;
  for (bool open : gInternalRoles) anyOpen = anyOpen || open;
  // With no role left open, the link's lookup entries go and their index blocks are freed; the
  // next open adds them again.
  if (!anyOpen) LookupRemoveInterface(index, &FreeIndexBlock);
  return result;
}

}  // namespace

// ---- node lists ----------------------------------------------------------------------------------

u16 QueueCopyForSending(PacketQueue* queue, os::Mutex* lock, os::Event* wake, MemHandle packet, u32 length) {
  u8* bytes = nullptr;
  if (packet == 0 || MemGetPointerFromID(packet, &bytes) != 0 || length > MemGetSizeofMemoryBlock(packet)) {
    return kNetFailed;
  }
  {
    // Counted before the copy is made: a full queue must not cost a block either.
    os::MutexLock held(lock);
    if (CountQueueNodes(*queue) >= kSendQueueMaxPackets) {
      if (gSendRefusals++ % 1000 == 0) NETDebugPrint("Queue : send queue full, packet refused\n");
      return kNetFailed;
    }
  }
  MemHandle copy = 0;
  u8* to = nullptr;
  if (MemAllocateMemory(length, &copy, &to, kPacketCopyId, 0) != 0) return kNetFailed;
  std::memcpy(to, bytes, length);
  {
    os::MutexLock held(lock);
    // Counted again because the lock was free during the copy: with one place left, two threads
    // may both pass the first test, and the second to arrive here must be refused.
    if (CountQueueNodes(*queue) >= kSendQueueMaxPackets) {
      ++gSendRefusals;
      MemFreeMemory(&copy);
      return kNetFailed;
    }
    AppendQueueNode(queue, copy, length);
  }
  // Set after the packet is in the list and the lock is free, so the woken thread finds it and
  // need not wait.
  os::SetEvent(wake);
  return kNetOk;
}

// False means only that there was no memory. A packet that AddToQueue refuses still gives true,
// and AddToQueue has then freed the block.
bool PassReceivedPacket(const u8* bytes, u32 length, const NetArrival& arrival) {
  MemHandle block = 0;
  u8* copy = nullptr;
  if (MemAllocateMemory(length, &block, &copy, kPacketCopyId, 0) != 0) return false;
  std::memcpy(copy, bytes, length);
  if (NETReceive(block, length) == 0) {
    AddToQueue(block, length, arrival);
  } else {
    MemFreeMemory(&block);
  }
  return true;
}

void AppendQueueNode(PacketQueue* queue, MemHandle packet, u32 length, const NetArrival& arrival) {
  queue->nodes.push_back({packet, length, arrival});
}

// The caller takes over the packet's block. On an empty queue the answer is 1 and both outputs
// stay untouched.
u16 PopQueueNode(PacketQueue* queue, MemHandle* packet, u32* length) {
  if (queue->nodes.empty()) return 1;
  *packet = queue->nodes.front().packet;
  *length = queue->nodes.front().length;
  queue->nodes.pop_front();
  return 0;
}

u32 CountQueueNodes(const PacketQueue& queue) { return static_cast<u32>(queue.nodes.size()); }

void ClearQueueNodes(PacketQueue* queue) {
  // The nodes hold only handles, so the blocks must be freed before the list is emptied.
  for (PacketQueue::Node& node : queue->nodes) MemFreeMemory(&node.packet);
  queue->nodes.clear();
}

// ---- the receive queues --------------------------------------------------------------------------

u16 InitQueue(u16 role) {
  HeldQueue held;
  switch (role) {
    // A server role opens the matching client queue along with its own.
    case kRoleGameServer:
      gQueues[kGameServerQueue].enabled = true;
      gQueues[kGameClientQueue].enabled = true;
      gUsers += 2;
      return 0;
    case kRoleGameClient:
      gQueues[kGameClientQueue].enabled = true;
      gUsers += 1;
      return 0;
    case kRoleLobbyServer:
      gQueues[kLobbyServerQueue].enabled = true;
      gQueues[kLobbyClientQueue].enabled = true;
      gUsers += 2;
      return 0;
    case kRoleLobbyClient:
      gQueues[kLobbyClientQueue].enabled = true;
      gUsers += 1;
      return 0;
    default:
      return 1;
  }
}

u16 UnInitQueue(u16 role) {
  HeldQueue held;
  if (gUsers == 0) {
    NETDebugPrint("Trying to unint when not inited.\n");
    return 1;
  }
  switch (role) {
    // Closes only the role's own queue; the client queue that a server role opened is closed by
    // the client role. Packets already waiting stay, and GetFromQueue can still take them.
    case kRoleGameServer: gQueues[kGameServerQueue].enabled = false; break;
    case kRoleGameClient: gQueues[kGameClientQueue].enabled = false; break;
    case kRoleLobbyServer: gQueues[kLobbyServerQueue].enabled = false; break;
    case kRoleLobbyClient: gQueues[kLobbyClientQueue].enabled = false; break;
    default: return 1;
  }
  bool any = false;
  for (const ReceiveQueue& q : gQueues) any = any || q.enabled;
  if (!any) --gUsers;
  return 0;
}

// Takes over the packet on every path: it is either queued or freed here, so the caller must not
// touch the handle afterwards, even when the answer is 1.
u16 AddToQueue(MemHandle packet, u32 length, const NetArrival& arrival) {
  u8 routeClass = 0;
  // The packet is read before the lock: parsing needs no shared state.
  if (!ReadRouteClass(packet, length, &routeClass)) {
    MemFreeMemory(&packet);
    return 1;
  }
  const int index = QueueOfClass(routeClass);
  if (index < 0) {
    MemFreeMemory(&packet);
    return 1;
  }
  bool signalServer = false;
  {
    HeldQueue held;
    ReceiveQueue& queue = gQueues[index];
    if (!queue.enabled) {
      if (index == kGameClientQueue) NETDebugPrint("%s : %d : No GC  Here\n", "queues", __LINE__);
      if (index == kGameServerQueue) {
        NETDebugPrint("%s : %d : No Server Here\n", "queues", __LINE__);
      }
      MemFreeMemory(&packet);
      // A lobby-server packet for a machine without one counts as delivered.
      return index == kLobbyServerQueue ? 0 : 1;
    }
    // A limit on what a slow receiver can pile up. The new packet is dropped and those already
    // waiting keep their place.
    if (queue.packets.nodes.size() >= kQueueMaxPackets) {
      if (gReceiveDrops++ % 1000 == 0) {
        NETDebugPrint("Queue : AddToQueue : queue of class %d full, packet dropped\n", routeClass);
      }
      MemFreeMemory(&packet);
      return 1;
    }
    AppendQueueNode(&queue.packets, packet, length, arrival);
    // Only noted under the lock; the signal itself is given after the lock is released, so the
    // woken thread does not run straight into it.
    signalServer = index == kGameServerQueue || index == kLobbyServerQueue;
  }
  if (signalServer) {
    NETSignalServer();
  } else {
    // Each packet queued for a client adds one signal, which NETPoll takes again one per pass.
    NETSignalClient();
  }
  return 0;
}

u16 GetFromQueue(u8 routeClass, MemHandle* packet, u32* length, u32 /*unused*/) {
  // Receivers ask for 1 for the game client and 5 or 7 for the lobby client.
  if (routeClass != kClassGameClient && routeClass != kClassGameServer && routeClass != kClassLobbyClient &&
      routeClass != kClassLobbyServer && routeClass != kClassToLobbyClient) {
    NETDebugPrint("Queue : GetFromQueue : Unsupported class\n");
    return 1;
  }
  HeldQueue held;
  const int index = QueueOfClass(routeClass);
  PacketQueue& queue = gQueues[index].packets;
  // 12 says that nothing is waiting, as distinct from 1 for a class that cannot be asked for.
  if (queue.nodes.empty()) return 12;
  // Saved before the pop, which destroys the node that holds it.
  gTakenArrival = queue.nodes.front().arrival;
  PopQueueNode(&queue, packet, length);
  return 0;
}

// Describes this thread's last successful take; a take that found nothing leaves it as it was.
NetArrival QueueTakenArrival() { return gTakenArrival; }

u32 QueueCount(u8 routeClass) {
  const int index = QueueOfClass(routeClass);
  if (index < 0) return 0;
  HeldQueue held;
  return CountQueueNodes(gQueues[index].packets);
}

bool QueueHasRoom(u8 routeClass) {
  const int index = QueueOfClass(routeClass);
  if (index < 0) return true;
  HeldQueue held;
  // A closed queue, like a class without one, counts as having room: AddToQueue disposes of such a
  // packet at once, so holding it back would gain nothing. The answer can be out of date as soon
  // as the lock is released.
  return !gQueues[index].enabled || CountQueueNodes(gQueues[index].packets) < kQueueMaxPackets;
}

u32 QueueSendRefusals() { return gSendRefusals.load(); }
u32 QueueReceiveDrops() { return gReceiveDrops.load(); }

i32 INTERNALSetup(LinkRecord* records, u32 room) {
  // Answers the number of records filled, here 1, or -1 when there is no place for one.
  if (records == nullptr || room == 0) return -1;
  LinkRecord& r = records[0];
  r = LinkRecord{};
  r.driverId = kDriverInternal;
  r.instance = 0;
  std::strncpy(r.name, "INTERNAL", sizeof(r.name) - 1);
  // The link is usable from the start but enabled only by INTERNALOpen, once its lookup entries
  // exist.
  r.enabled = 0;
  r.usable = 1;
  r.available = 0;
  r.configure = &INTERNALConfigure;
  r.open = &INTERNALOpen;
  r.send = &INTERNALSend;
  r.receive = &INTERNALReceive;
  r.close = &INTERNALClose;
  return 1;
}

void QueuesReset() {
  HeldQueue held;
  // Each thread has its own copy, so this clears only the calling thread's.
  gTakenArrival = {};
  for (ReceiveQueue& q : gQueues) {
    ClearQueueNodes(&q.packets);
    q.enabled = false;
  }
  gUsers = 0;
  gInternalRoles = {};
}
