// Flow control; see flowcon.h.
#include "net/flowcon.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "net/router.h"
#include "net/zamp.h"
#include "platform/system.h"

namespace {

// Blocks allocated here carry one of two owner ids: this one for stored copies, replies and timed
// resends, the next for copies sent because the other machine asked again.
constexpr MemoryId kCopyId = MID_FLOWCON;
constexpr MemoryId kNakCopyId = MID_INTERNAL;

// One packet sent with a sequence number and not yet acknowledged. NETRequestAck reserves the slot
// without a copy, XSaveCopyPacket adds the copy, NETCheckResends and NAKReply send duplicates of
// it, and NETAckReceived frees it. The slot owns its copy until then.
struct AckSlot {
  u32 sequence = 0;  // 0: free
  // Tick count from which the timed check may send the copy again. A resend on request moves it
  // forward too.
  u32 resendDue = 0;
  NetAddress destination{};
  u8 routeClass = 0;
  MemHandle copy = 0;  // 0: no copy yet
  u32 copyLength = 0;
};

// Numbering of one outgoing stream. Each pair of destination and route class counts on its own, so
// a receiver can tell a gap in one stream from traffic in another. Numbers start at 1 because 0
// marks a free row in the other tables.
struct SenderSlot {
  NetAddress destination{};
  u8 routeClass = 0;
  u32 next = 1;
};

struct ReceiverSlot {
  // The next number to deliver. Anything below it counts as a duplicate, anything above it waits
  // in gHeld.
  u32 expected = 1;
  NetAddress source{};
  u8 routeClass = 0;
};

// A packet that arrived ahead of its turn. The entry owns the block from NETReceiveInOrder until
// ReleaseOOSPacket hands it to its caller or FreeAllHeld frees it.
struct HeldPacket {
  u32 sequence = 0;  // 0: free
  NetAddress source{};
  u8 routeClass = 0;
  MemHandle packet = 0;
  u32 length = 0;
};

// A missing number that has been asked for. It has no timer of its own: a repeat goes out only
// when another early packet of the same stream arrives and notBefore has passed.
struct PendingNak {
  u32 sequence = 0;  // 0: free
  u32 notBefore = 0;
  NetAddress source{};
  u8 routeClass = 0;
};

struct HistoryEntry {
  u32 time = 0;
  u32 sequence = 0;
  NetAddress address{};
};

std::array<AckSlot, kFlowAckSlots> gAck;
// Bounds the scans of gAck. Rows below it may still be free, so every scan also has to test the
// sequence for 0.
u32 gAckUsed = 0;  // one past the highest slot in use
std::array<SenderSlot, kFlowSenderSlots> gSenders;
u32 gSenderCount = 0;
std::array<ReceiverSlot, kFlowReceiverSlots> gReceivers;
u32 gReceiverCount = 0;
std::array<HeldPacket, kFlowOutOfSequenceSlots> gHeld;
u32 gHeldCount = 0;  // one past the highest entry in use
std::array<PendingNak, kFlowPendingNakSlots> gNaks;
u32 gNakCount = 0;
std::array<HistoryEntry, 10> gHistory;
u32 gHistoryCount = 0;
// While false, NETRequestAck adds no number and NETReceive and NETCheckResends return at once.
// NETReceiveInOrder and ReleaseOOSPacket do not look at it.
bool gOn = false;
u32 gNextCheck = 0;

// The one lock for all the tables above. It is opened on first use and kept in a static for the
// rest of the run.
os::Mutex* CheckLock() {
  static os::Mutex* lock = os::OpenMutex("CheckLock");
  return lock;
}

// Holds the lock to the end of the enclosing block. Functions that also send put it in an inner
// block, so that the lock is released before SendAll runs.
struct HeldCheck : os::MutexLock {
  HeldCheck() : MutexLock(CheckLock()) {}
};

// Times compare by unsigned difference, so that the 32-bit millisecond count may wrap.
bool Reached(u32 now, u32 when) { return static_cast<i32>(now - when) >= 0; }

// Route classes that land in the same receive queue are one stream for release.
u8 QueueClass(u8 routeClass) {
  // Used for picking a held packet only. Sequence numbers still run per original class, so two
  // classes that share a queue keep separate counts.
  if (routeClass == kClassToGameClient) return kClassGameClient;
  if (routeClass == kClassToLobbyClient) return kClassLobbyClient;
  return routeClass;
}

// The acknowledgement's class goes the other way: 1 and 2, 5 and 6 swap; 7 and 8 stay.
u8 ReplyClass(u8 routeClass) {
  switch (routeClass) {
    case kClassGameClient: return kClassGameServer;
    case kClassGameServer: return kClassGameClient;
    case kClassLobbyClient: return kClassLobbyServer;
    case kClassLobbyServer: return kClassLobbyClient;
    default: return routeClass;
  }
}

// Writes the 5-byte record that ReadAck reads back: four bytes of sequence number, then the class
// at index 4. `out` must have room for all five.
void PutAck(u8* out, const AckRecord& ack) {
  u32 n = 0;
  ZampPutU32(out, &n, ack.sequence);
  out[4] = ack.routeClass;
}

// The 5-byte record of element `id`; false when absent or of another length.
bool ReadAck(const ZampParsedPacket* record, u8 id, AckRecord* ack, bool* present) {
  // The two results differ on purpose: an element of the wrong length sets `present` but returns
  // false, so callers can still recognise the packet's kind while ignoring its contents.
  u8* data = nullptr;
  u32 length = 0;
  *present = GetElement(record, id, &data, &length) == kZampOk;
  const bool ok = *present && length == 5;
  if (ok) *ack = {ZampGetU32(data), data[4]};
  FreeElement(&data);
  return ok;
}

// Parses a packet held in a managed block; null when it cannot be read.
ZampParsedPacket* ParseBlock(MemHandle packet, u32 length) {
  u8* bytes = nullptr;
  // The stated length is checked against the block's real size before parsing, so the parser is
  // not told to read past its end. The block stays with the caller, who must free a non-null
  // record with FreeParsedPacket.
  if (packet == 0 || MemGetPointerFromID(packet, &bytes) != 0 ||
      length > MemGetSizeofMemoryBlock(packet)) {
    return nullptr;
  }
  ZampParsedPacket* record = nullptr;
  if (ParsePacket(&record, bytes, length) != kZampOk) return nullptr;
  return record;
}

// A managed copy of a stored packet, or 0.
MemHandle CopyBlock(MemHandle source, u32 length, MemoryId owner) {
  // Resends go out as duplicates because the stored block has to remain in its slot for a further
  // resend until the acknowledgement arrives.
  u8* from = nullptr;
  if (source == 0 || MemGetPointerFromID(source, &from) != 0) return 0;
  MemHandle copy = 0;
  u8* to = nullptr;
  if (MemAllocateMemory(length, &copy, &to, owner, 0) != 0) {
    NETDebugPrint("Malloc failed %d\n", static_cast<int>(length));
    return 0;
  }
  std::memcpy(to, from, length);
  return copy;
}

struct Outgoing {
  MemHandle packet;
  u32 length;
};

// Sends what was collected under "CheckLock", after it was released.
void SendAll(std::vector<Outgoing>& out, const char* failure) {
  for (Outgoing& o : out) {
    // A failed send is logged and the remaining entries are still sent. Nothing is queued again
    // here; a later resend pass or a repeated request covers it.
    if (NETRouteSend(&o.packet, o.length) != 0) NETDebugPrint("%s\n", failure);
  }
  out.clear();
}

// An acknowledgement (200) or negative acknowledgement (201) to `to`, from `from`.
bool BuildReply(u8 id, const AckRecord& ack, const NetAddress& to, const NetAddress& from,
                u8 routeClass, Outgoing* out) {
  u8* packet = nullptr;
  u32 length = 0;
  u8 record[5];
  PutAck(record, ack);
  // Only the routing element gets the swapped class. The record keeps the class the packet was
  // sent with, because the sender finds its slot by that class.
  const u8 replyClass = ReplyClass(routeClass);
  // The chain stops at the first failing step, and the partly built packet is then freed.
  if (StartPacket(&packet, &length) != kZampOk ||
      AddElement(&packet, &length, id, record, 5) != kZampOk ||
      AddElement(&packet, &length, ZAMP_ID_DESTINATION, to.data(), 10) != kZampOk ||
      AddElement(&packet, &length, ZAMP_ID_SOURCE, from.data(), 10) != kZampOk ||
      AddElement(&packet, &length, ZAMP_ID_ROUTE_CLASS, &replyClass, 1) != kZampOk ||
      FinishPacket(&packet, &length) != kZampOk) {
    FreePacket(&packet, &length);
    return false;
  }
  MemHandle block = 0;
  u8* bytes = nullptr;
  // The packet is built in a buffer of the ZAMP functions, while NETRouteSend takes a managed
  // block, so the bytes are copied over and the buffer is freed whether or not the allocation
  // worked.
  const bool ok = MemAllocateMemory(length, &block, &bytes, kCopyId, 0) == 0;
  if (ok) {
    std::memcpy(bytes, packet, length);
    *out = {block, length};
  }
  FreePacket(&packet, &length);
  return ok;
}

// Under "CheckLock": the next sequence number towards (destination, class), or 0xFFFFFFFF when
// the sender table is full.
u32 NextSequence(const NetAddress& destination, u8 routeClass) {
  for (u32 i = 0; i < gSenderCount; ++i) {
    SenderSlot& s = gSenders[i];
    if (s.routeClass == routeClass && s.destination == destination) return s.next++;
  }
  if (gSenderCount >= kFlowSenderSlots) {
    NETDebugPrint("flowcon : sender table full\n");
    return 0xFFFFFFFFu;
  }
  // The new row stores 2 because 1 is handed out right here; the second packet of this stream then
  // gets 2 from the loop above and leaves 3.
  gSenders[gSenderCount++] = {destination, routeClass, 2};
  return 1;
}

// Lowers the count past free slots at the end only. With slots 0 to 2 in use, freeing slot 1
// leaves the count at 3; freeing slot 2 after that drops it to 1.
void ShrinkAckCount() {
  while (gAckUsed > 0 && gAck[gAckUsed - 1].sequence == 0) --gAckUsed;
}

void ShrinkHeldCount() {
  while (gHeldCount > 0 && gHeld[gHeldCount - 1].sequence == 0) --gHeldCount;
}

// Called when a number is delivered, in order or from the store, so that its row becomes free for
// another missing number. The caller holds "CheckLock".
void ClearNaks(u32 sequence, const NetAddress& source, u8 routeClass) {
  for (u32 i = 0; i < gNakCount; ++i) {
    PendingNak& p = gNaks[i];
    if (p.sequence == sequence && p.routeClass == routeClass && p.source == source) p = {};
  }
  while (gNakCount > 0 && gNaks[gNakCount - 1].sequence == 0) --gNakCount;
}

// Under "CheckLock": the slot a resend or acknowledgement is about.
template <typename Visit>
bool ForMatchingSlots(u32 sequence, const NetAddress& destination, u8 routeClass, Visit visit) {
  // `destination` is where the packet was sent, so callers pass the source address of the reply.
  // The visitor may clear the slot, as the loop bound stays unchanged during the walk; a caller
  // that clears slots must call ShrinkAckCount afterwards.
  bool any = false;
  for (u32 i = 0; i < gAckUsed; ++i) {
    AckSlot& s = gAck[i];
    if (s.sequence == 0 || s.sequence != sequence || s.routeClass != routeClass ||
        s.destination != destination) {
      continue;
    }
    any = true;
    visit(s);
  }
  return any;
}

// Needs "CheckLock" held. It walks the whole arrays rather than the used counts, and frees each
// block before resetting its row, since the reset would lose the handle.
void FreeAllHeld() {
  for (AckSlot& s : gAck) {
    MemFreeMemory(&s.copy);
    s = {};
  }
  gAckUsed = 0;
  for (HeldPacket& h : gHeld) {
    MemFreeMemory(&h.packet);
    h = {};
  }
  gHeldCount = 0;
  gNaks = {};
  gNakCount = 0;
}

// The resend of a copy the other machine asks for again.
void NAKReply(const AckRecord& nak, const NetAddress& source) {
  std::vector<Outgoing> out;
  {
    HeldCheck held;
    const u32 now = os::GetTickCount();
    const bool any = ForMatchingSlots(nak.sequence, source, nak.routeClass, [&](AckSlot& s) {
      // Restarts the wait, so that the timed check does not send the same packet again right after
      // this resend.
      s.resendDue = now + kFlowResendMs;
      // A slot has no copy between NETRequestAck and XSaveCopyPacket.
      if (s.copy == 0) {
        NETDebugPrint("NAK Needs to resend but no copy\n");
        return;
      }
      if (MemHandle copy = CopyBlock(s.copy, s.copyLength, kNakCopyId)) {
        out.push_back({copy, s.copyLength});
      }
    });
    if (!any) {
      NETDebugPrint("NAK packet not found %ld %d %08x\n", static_cast<long>(nak.sequence),
                    nak.routeClass, static_cast<unsigned>(NetAddrH(source)));
      NETDebugPrint("AckSlotsUsed %ld\n", static_cast<long>(gAckUsed));
    }
  }
  SendAll(out, "NAKReply NETSend failure!");
}

void NETAckReceived(const AckRecord& ack, const NetAddress& source) {
  HeldCheck held;
  const u32 now = os::GetTickCount();
  ForMatchingSlots(ack.sequence, source, ack.routeClass, [&](AckSlot& s) {
    if (s.copy == 0) {
      NETDebugPrint("Attempt to Free non existant Old Message\n");
      return;
    }
    // A ring of the last ten acknowledgements: the count keeps growing and the remainder picks the
    // row, so the eleventh entry (count 10) overwrites row 0. It must be filled before the slot is
    // reset below.
    gHistory[gHistoryCount++ % gHistory.size()] = {now, s.sequence, s.destination};
    MemFreeMemory(&s.copy);
    s = {};
  });
  // Only now may the count shrink, after the walk over the slots has ended.
  ShrinkAckCount();
}

// Empties every table; the held packets go back to the memory manager.
void ClearTables() {
  HeldCheck held;
  FreeAllHeld();
  gSenders = {};
  gSenderCount = 0;
  gReceivers = {};
  gReceiverCount = 0;
  gHistoryCount = 0;
}

}  // namespace

// Flow control is switched on last, once the tables are empty and numbering starts again at 1. The
// check time is set to now, so the first resend pass is not held back.
void NETFlowInit() {
  ClearTables();
  gNextCheck = os::GetTickCount();
  gOn = true;
}

// Switches off and empties the tables under one hold of the lock, so no new slot can be reserved
// in between. Zeroing the sender and receiver counts is enough, because lookups stop at the count.
void NETFlowReset() {
  HeldCheck held;
  gOn = false;
  gSenderCount = 0;
  gReceiverCount = 0;
  FreeAllHeld();
}

void NETFlowClose() {}

// The answer may be outdated once the lock is released, which is why NETRequestAck tests gOn
// itself under its own lock.
u16 NETIsFlowControlOn() {
  HeldCheck held;
  return gOn ? 1 : 0;
}

// Returns 0 on every path, so the caller cannot tell from the result whether a number was added.
// The packet must then go to XSaveCopyPacket in finished form, or there is nothing to resend.
u16 NETRequestAck(const NetAddress& destination, u8 routeClass, u8** packet, u32* length) {
  HeldCheck held;
  if (!gOn) return 0;
  u32 slot = 0;
  while (slot < kFlowAckSlots && gAck[slot].sequence != 0) ++slot;
  // The slot is looked for before a number is taken. A number used up without a packet would leave
  // the receiver waiting for it.
  if (slot == kFlowAckSlots) {
    NETDebugPrint("loaddrv : NETRequestAck : all acknowledgement slots in use\n");
    return 0;
  }
  const u32 sequence = NextSequence(destination, routeClass);
  if (sequence == 0xFFFFFFFFu) return 0;  // sent without element 199
  u8 record[5];
  PutAck(record, {sequence, routeClass});
  const i16 error = AddElement(packet, length, ZAMP_ID_ACK_WANTED, record, 5);
  if (error != kZampOk) {
    NETDebugPrint("loaddrv : NETRequestAck : Add_element failed %d\n", error);
    return 0;
  }
  // The wait for the acknowledgement starts here, not when the copy is stored.
  gAck[slot] = {sequence, os::GetTickCount() + kFlowResendMs, destination, routeClass, 0, 0};
  if (slot + 1 > gAckUsed) gAckUsed = slot + 1;
  return 0;
}

u16 XSaveCopyPacket(const u8* ackData, u32 ackLength, const NetAddress& destination,
                    u8 routeClass, const u8* bytes, u32 length) {
  // `routeClass` is not used: the slot is found by the class inside the acknowledgement record.
  // Returns 0 when the copy was stored and 1 otherwise.
  if (ackLength != 5 || length == 0) return 1;
  const AckRecord ack{ZampGetU32(ackData), ackData[4]};
  (void)routeClass;
  HeldCheck held;
  for (u32 i = 0; i < gAckUsed; ++i) {
    AckSlot& s = gAck[i];
    if (s.sequence == 0 || s.sequence != ack.sequence || s.routeClass != ack.routeClass ||
        s.destination != destination) {
      continue;
    }
    // The first copy stays; replacing the handle would lose the block it refers to.
    if (s.copy != 0) {
      NETDebugPrint("Already Stored ACK %d %08x\n", static_cast<int>(ack.sequence),
                    static_cast<unsigned>(NetAddrH(destination)));
      return 1;
    }
    u8* to = nullptr;
    if (MemAllocateMemory(length, &s.copy, &to, kCopyId, 0) != 0) {
      NETDebugPrint("Malloc failed 1\n");
      return 1;
    }
    std::memcpy(to, bytes, length);
    // The length is kept beside the handle because every resend copies and sends exactly this many
    // bytes.
    s.copyLength = length;
    return 0;
  }
  NETDebugPrint("XSaveCopyPacket %d\n", static_cast<int>(ack.sequence));
  return 1;
}

// Returns 0 when the packet may go on to the receive queue and nonzero when it must not. The block
// is not freed here in either case, so it stays with the caller.
u16 NETReceive(MemHandle packet, u32 length) {
  if (NETIsFlowControlOn() == 0) return 0;
  ZampParsedPacket* record = ParseBlock(packet, length);
  if (record == nullptr) return 0;  // the queue refuses it
  NetAddress source{}, destination{};
  const bool hasSource = ZampGetAddress(record, ZAMP_ID_SOURCE, &source);
  ZampGetAddress(record, ZAMP_ID_DESTINATION, &destination);
  u8 routeClass = 0;
  {
    u8* data = nullptr;
    u32 n = 0;
    if (GetElement(record, ZAMP_ID_ROUTE_CLASS, &data, &n) == kZampOk && n >= 1) routeClass = data[0];
    FreeElement(&data);
  }
  AckRecord nak, wanted, acked;
  bool hasNak = false, hasWanted = false, hasAck = false;
  const bool nakOk = ReadAck(record, ZAMP_ID_NAK, &nak, &hasNak);
  const bool wantedOk = ReadAck(record, ZAMP_ID_ACK_WANTED, &wanted, &hasWanted);
  const bool ackOk = ReadAck(record, ZAMP_ID_ACK, &acked, &hasAck);
  u16 result = 0;
  // A packet is treated as one kind only, tested in this order: request to resend, numbered
  // packet, acknowledgement. The first and last are used up here and never queued.
  if (hasNak) {
    if (nakOk && hasSource) NAKReply(nak, source);
    result = 1;
  } else if (hasWanted) {
    // Queued only when the acknowledgement went out; otherwise the sender resends it.
    Outgoing reply{};
    result = 1;
    // The number is not compared with the expected one, so a duplicate is acknowledged again. This
    // matters when the first acknowledgement was lost: without a second one the sender would keep
    // resending. NETReceiveInOrder drops the duplicate itself.
    if (wantedOk && wanted.sequence != 0 && hasSource &&
        BuildReply(ZAMP_ID_ACK, wanted, source, destination, routeClass, &reply)) {
      result = NETRouteSend(&reply.packet, reply.length);
      if (result != 0) NETDebugPrint("flowcon : NETSendACK : Send Failed \n");
    }
  } else if (hasAck) {
    if (ackOk && hasSource) NETAckReceived(acked, source);
    result = 1;
  }
  FreeParsedPacket(&record);
  return result;
}

// A result of 0 means the packet is next in order, carries no number or cannot be parsed, and the
// caller still owns it. kNetNothing means the block was taken, either held or freed, so the caller
// must not use its handle again.
u16 NETReceiveInOrder(MemHandle packet, u32 length) {
  ZampParsedPacket* record = ParseBlock(packet, length);
  if (record == nullptr) return 0;
  AckRecord ack;
  bool present = false;
  bool consumed = false;
  bool kept = false;
  std::vector<Outgoing> naks;
  ReadAck(record, ZAMP_ID_NAK, &ack, &present);
  bool acked = false;
  ReadAck(record, ZAMP_ID_ACK, &ack, &acked);
  NetAddress source{}, own{};
  if (present || acked) {
    consumed = true;
  } else if (const bool ok = ReadAck(record, ZAMP_ID_ACK_WANTED, &ack, &present); present) {
    const bool hasSource = ZampGetAddress(record, ZAMP_ID_SOURCE, &source);
    ZampGetAddress(record, ZAMP_ID_DESTINATION, &own);
    HeldCheck held;
    ReceiverSlot* slot = nullptr;
    for (u32 i = 0; ok && hasSource && i < gReceiverCount; ++i) {
      if (gReceivers[i].routeClass == ack.routeClass && gReceivers[i].source == source) {
        slot = &gReceivers[i];
      }
    }
    if (slot == nullptr && ok && hasSource && gReceiverCount < kFlowReceiverSlots) {
      // A new stream is expected to start at 1. If its first packet to arrive is number 3 and that
      // lies within the window, it is held and 1 and 2 are asked for.
      slot = &gReceivers[gReceiverCount++];
      *slot = {1, source, ack.routeClass};
    }
    if (slot == nullptr) {
      NETDebugPrint("flowcon : packet without a receiver slot dropped\n");
      consumed = true;
    } else if (ack.sequence == slot->expected) {
      ClearNaks(ack.sequence, source, ack.routeClass);
      // Packets held behind this one are not delivered here. The raised number is what lets
      // ReleaseOOSPacket find the next of them.
      ++slot->expected;
    } else if (ack.sequence - slot->expected >= 0x80000000u) {
      // The unsigned difference also works across the wrap: with 5 expected, number 3 gives
      // 0xFFFFFFFE, which lies in the upper half and so counts as behind.
      consumed = true;  // below the expected number: a duplicate
    } else if (ack.sequence - slot->expected > kFlowWindow) {
      // The window also limits the loop below, which visits every number between the expected one
      // and this one.
      NETDebugPrint("flowcon : sequence %ld too far ahead of %ld, dropped\n",
                    static_cast<long>(ack.sequence), static_cast<long>(slot->expected));
      consumed = true;
    } else {
      consumed = true;
      // Keep it unless it is held already or the store is full.
      bool stored = false;
      // The table size stands for "no free entry". The scan goes on after finding a free one,
      // because the same packet may be held further along.
      u32 freeEntry = kFlowOutOfSequenceSlots;
      for (u32 i = 0; i < kFlowOutOfSequenceSlots; ++i) {
        const HeldPacket& h = gHeld[i];
        if (h.sequence == 0) {
          if (freeEntry == kFlowOutOfSequenceSlots) freeEntry = i;
        } else if (h.sequence == ack.sequence && h.routeClass == ack.routeClass &&
                   h.source == source) {
          stored = true;
        }
      }
      if (stored) {
        NETDebugPrint("OSS Already Stored %ld\n", static_cast<long>(ack.sequence));
      } else if (freeEntry == kFlowOutOfSequenceSlots) {
        NETDebugPrint("flowcon : out-of-sequence store full, %ld dropped\n",
                      static_cast<long>(ack.sequence));
      } else {
        // From here the table owns the block; `kept` stops the free at the end of the function.
        gHeld[freeEntry] = {ack.sequence, source, ack.routeClass, packet, length};
        if (freeEntry + 1 > gHeldCount) gHeldCount = freeEntry + 1;
        kept = true;
        NETDebugPrint("Store OOS %d %08x\n", static_cast<int>(ack.sequence),
                      static_cast<unsigned>(NetAddrH(source)));
      }
      // Ask once per 5000 ms for every number still missing below it.
      const u32 now = os::GetTickCount();
      // With 4 expected, 5 already held and 7 just arrived, this asks for 4 and 6.
      for (u32 m = slot->expected; m != ack.sequence; ++m) {
        bool held = false;
        for (u32 i = 0; i < gHeldCount && !held; ++i) {
          held = gHeld[i].sequence == m && gHeld[i].routeClass == ack.routeClass &&
                 gHeld[i].source == source;
        }
        if (held) continue;
        PendingNak* pending = nullptr;
        PendingNak* freeNak = nullptr;
        for (u32 i = 0; i < kFlowPendingNakSlots && pending == nullptr; ++i) {
          PendingNak& p = gNaks[i];
          if (p.sequence == 0) {
            if (freeNak == nullptr) freeNak = &p;
          } else if (p.sequence == m && p.routeClass == ack.routeClass && p.source == source) {
            pending = &p;
          }
        }
        if (pending == nullptr) {
          // With no row left to record a request, the remaining numbers are left for the next
          // early packet of this stream.
          if (freeNak == nullptr) break;
          *freeNak = {m, now, source, ack.routeClass};
          pending = freeNak;
          const u32 index = static_cast<u32>(freeNak - gNaks.data());
          if (index + 1 > gNakCount) gNakCount = index + 1;
        }
        // A row just created has notBefore equal to now, so its first request goes out at once; an
        // older row has to wait out its interval.
        if (!Reached(now, pending->notBefore)) continue;
        Outgoing out{};
        // The addresses are turned round: the request goes to the packet's source and names this
        // machine's address, taken from the packet's destination, as the sender.
        if (BuildReply(ZAMP_ID_NAK, {m, ack.routeClass}, source, own, ack.routeClass, &out)) {
          naks.push_back(out);
        }
        pending->notBefore = now + kFlowNakMs;
      }
    }
  }
  FreeParsedPacket(&record);
  // The lock was released with the block above, so the requests are sent without it.
  SendAll(naks, "flowcon : NAK Send Failed");
  if (!consumed) return 0;
  if (!kept) MemFreeMemory(&packet);
  return kNetNothing;
}

// Hands out at most one packet per call, and its block then belongs to the caller. If 4 was just
// delivered and 5 and 6 are held, the first call returns 5, the second 6 and the third
// kNetNothing.
u16 ReleaseOOSPacket(u8 routeClass, MemHandle* packet, u32* length) {
  HeldCheck held;
  if (gHeldCount == 0) return kNetNothing;
  for (u32 r = 0; r < gReceiverCount; ++r) {
    ReceiverSlot& slot = gReceivers[r];
    // Queues are compared by merged class, but the held packet below must match the stream's own
    // class, since its number has meaning only there.
    if (QueueClass(slot.routeClass) != QueueClass(routeClass)) continue;
    for (u32 i = 0; i < gHeldCount; ++i) {
      HeldPacket& h = gHeld[i];
      if (h.sequence == 0 || h.sequence != slot.expected || h.routeClass != slot.routeClass ||
          h.source != slot.source) {
        continue;
      }
      *packet = h.packet;
      *length = h.length;
      // Has to come before the entry is reset, because it reads the number, source and class from
      // it.
      ClearNaks(h.sequence, h.source, h.routeClass);
      ++slot.expected;
      NETDebugPrint("OSS rel Packet %ld class %d from %08x\n", static_cast<long>(h.sequence),
                    h.routeClass, static_cast<unsigned>(NetAddrH(h.source)));
      h = {};
      ShrinkHeldCount();
      return 0;
    }
  }
  return kNetNothing;
}

u16 NETCheckResends() {
  std::vector<Outgoing> out;
  {
    if (NETIsFlowControlOn() == 0) return 0;
    const u32 start = os::GetTickCount();
    // A failed try must not unlock, so no guard object is used here. Any new exit between this
    // line and the unlock below has to release the lock itself.
    if (!os::TryLockMutex(CheckLock())) return kNetIdle;  // busy: the next pass checks
    if (gAckUsed > 0 && Reached(start, gNextCheck)) {
      // Passes are at least 1000 ms apart, however often this is called, so a packet may go out
      // somewhat later than its due time.
      gNextCheck = start + 1000;
      for (u32 i = 0; i < gAckUsed; ++i) {
        AckSlot& s = gAck[i];
        if (s.sequence == 0 || !Reached(start, s.resendDue)) continue;
        NETDebugPrint("No Ack received resend %ld Class %d from host %08x \n",
                      static_cast<long>(s.sequence), s.routeClass,
                      static_cast<unsigned>(NetAddrH(s.destination)));
        // Set before the copy is attempted, so a slot without a copy or memory also waits a full
        // interval. There is no limit on attempts: the slot stays until it is acknowledged or the
        // tables are emptied.
        s.resendDue = start + kFlowResendMs;
        if (s.copy == 0) {
          NETDebugPrint("Need to resend but no copy\n");
          continue;
        }
        if (MemHandle copy = CopyBlock(s.copy, s.copyLength, kCopyId)) {
          out.push_back({copy, s.copyLength});
        }
      }
    }
    os::UnlockMutex(CheckLock());
    // Measures the wait for the tables and the copying; the sends come afterwards and are not
    // included.
    const u32 took = os::GetTickCount() - start;
    if (took > 0) {
      NETDebugPrint("Net Check Acks time %ld slots %d\n", static_cast<long>(took),
                    static_cast<int>(gAckUsed));
    }
  }
  SendAll(out, "flowcon : resend failed");
  return kNetIdle;
}

namespace {
// The entries of a table's first `used` rows that hold a sequence number (0 marks a free row).
template <typename Table>
u32 CountInUse(const Table& table, u32 used) {
  HeldCheck held;
  u32 n = 0;
  // Free rows can lie between used ones: sequences 7, 0 and 9 count as 2.
  for (u32 i = 0; i < used; ++i) n += table[i].sequence != 0 ? 1 : 0;
  return n;
}
}  // namespace

u32 NETFlowAckSlotsInUse() { return CountInUse(gAck, gAckUsed); }
u32 NETFlowHeldPackets() { return CountInUse(gHeld, gHeldCount); }
u32 NETFlowPendingNaks() { return CountInUse(gNaks, gNakCount); }

// Unlike NETFlowReset, this also blanks the sender and receiver rows and restarts the
// acknowledgement history.
void FlowReset() {
  ClearTables();
  gOn = false;
}
