// The network name book and the screen queues; see netnames.h.
#include "netscreens/netnames.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "core/textids.h"
#include "platform/statereset.h"
#include "window/window.h"

namespace {

constexpr u32 kRecordSize = 10 + kNetNameSize;
constexpr u32 kEntrySize = 4 + kNetQRecordSize;

struct Queue {
  u16 count = 0;
  MemHandle block = 0;
};

// Each block is sized exactly for its count: nameCount records of 42 bytes, or count entries of 64
// bytes. Block and count must therefore change together. Pointers from Bytes hold only until the
// next reallocation, so the code fetches them anew after it.
struct NetNamesState {
  MemHandle names = 0;
  u32 nameCount = 0;
  std::array<Queue, kNetQueues> queues{};
};
NetNamesState gNetNames;

// Handle 0, which stands for an empty book or queue, gives a null pointer.
u8* Bytes(MemHandle block) {
  u8* bytes = nullptr;
  if (block == 0 || MemGetPointerFromID(block, &bytes) != 0) return nullptr;
  return bytes;
}

u16 Push(u16 q, const u8* entry) {
  if (q >= kNetQueues) return 1;
  Queue& queue = gNetNames.queues[q];
  MemHandle block = queue.block;
  // The reallocation works on a copy of the handle, so a failure leaves the queue's own block and
  // count as they were. With two entries the block grows to 192 bytes and the new entry goes to
  // byte 128.
  if (MemReAllocateMemory(&block, (queue.count + 1u) * kEntrySize) != 0) return 2;
  MemSetMemoryID(block, MID_NETQUEUES);
  queue.block = block;
  std::memcpy(Bytes(block) + queue.count * kEntrySize, entry, kEntrySize);
  ++queue.count;
  return 0;
}

void ResetNetNames() { gNetNames = NetNamesState{}; }
const StateReset kNetNamesReset(kStateLayerScreens, ResetNetNames);

}  // namespace

// Unlike a full queue, a book that cannot grow is fatal. With two names stored, the third record
// starts at byte 84 and its name at byte 94.
u16 NetNameAdd(NetAddress address, const char* name) {
  u32 index = 0;
  if (NetNameFind(address, &index)) return 1;
  MemHandle block = gNetNames.names;
  const ErrorCode error = MemReAllocateMemory(&block, (gNetNames.nameCount + 1) * kRecordSize);
  if (error != 0) ErrFatalError(error);
  MemSetMemoryID(block, MID_NETNAMES);
  gNetNames.names = block;
  u8* record = Bytes(block) + gNetNames.nameCount * kRecordSize;
  std::memcpy(record, address.data(), 10);
  char* stored = reinterpret_cast<char*>(record + 10);
  // NetQGetName copies all 32 bytes, so the unused tail is cleared first. A null name is stored as
  // an empty string.
  std::memset(stored, 0, kNetNameSize);
  if (name) std::snprintf(stored, kNetNameSize, "%s", name);
  ++gNetNames.nameCount;
  return 0;
}

u16 NetQGetName(NetAddress address, char* out) {
  u32 index = 0;
  if (NetNameFind(address, &index)) {
    std::memcpy(out, Bytes(gNetNames.names) + index * kRecordSize + 10, kNetNameSize);
    out[kNetNameSize - 1] = '\0';
    return 1;
  }
  std::snprintf(out, kNetNameSize, "%s", WinGetTextFromID(kTxtUnknownName));
  return 0;
}

u16 NetNameFind(const NetAddress& address, u32* index) {
  const u8* records = Bytes(gNetNames.names);
  // A linear search. An empty book yields null records and skips the loop; `index` is written only
  // on a match.
  for (u32 i = 0; records && i < gNetNames.nameCount; ++i) {
    if (std::memcmp(records + i * kRecordSize, address.data(), 10) == 0) {
      *index = i;
      return 1;
    }
  }
  return 0;
}

void NetNameClear() {
  MemFreeMemory(&gNetNames.names);
  gNetNames.nameCount = 0;
}

u32 NetNameCount() { return gNetNames.nameCount; }

u16 NetQPushRecord(u16 q, const u8* record60) {
  u8 entry[kEntrySize] = {};
  const u32 kind = kNetQRecord;
  std::memcpy(entry, &kind, 4);
  std::memcpy(entry + 4, record60, kNetQRecordSize);
  return Push(q, entry);
}

u16 NetQPushValues(u16 q, u32 first, u32 second, u16 third) {
  // The three values take payload bytes 0, 4 and 8, where NetQPeekFirst hands them back in
  // `out60`; the other 50 bytes stay zero.
  u8 entry[kEntrySize] = {};
  const u32 kind = kNetQValues;
  std::memcpy(entry, &kind, 4);
  std::memcpy(entry + 4, &first, 4);
  std::memcpy(entry + 8, &second, 4);
  std::memcpy(entry + 12, &third, 2);
  return Push(q, entry);
}

u16 NetQDropFirst(u16 q) {
  if (q >= kNetQueues || gNetNames.queues[q].count == 0) return 0;
  Queue& queue = gNetNames.queues[q];
  // The last entry frees the block instead of shrinking it to zero bytes.
  if (queue.count == 1) {
    MemFreeMemory(&queue.block);
    queue.count = 0;
    return 0;
  }
  u8* entries = Bytes(queue.block);
  // The entries move down before the block shrinks, otherwise the newest would be cut off. From
  // three entries, 128 bytes move to the front and the block becomes 128 bytes.
  std::memmove(entries, entries + kEntrySize, (queue.count - 1u) * kEntrySize);
  MemHandle block = queue.block;
  if (MemReAllocateMemory(&block, (queue.count - 1u) * kEntrySize) != 0) {
    // The first entry is gone already; the block only stays larger than it needs.
    --queue.count;
    return 2;
  }
  MemSetMemoryID(block, MID_NETQUEUES);
  queue.block = block;
  --queue.count;
  return 0;
}

u16 NetQGetCount(u16 q) { return q < kNetQueues ? gNetNames.queues[q].count : 0; }

// The entry stays in the queue until NetQDropFirst removes it. On 1 neither output is written.
u16 NetQPeekFirst(u16 q, u32* kind, u8* out60) {
  if (q >= kNetQueues || gNetNames.queues[q].count == 0) return 1;
  const u8* entry = Bytes(gNetNames.queues[q].block);
  if (entry == nullptr) return 1;
  std::memcpy(kind, entry, 4);
  std::memcpy(out60, entry + 4, kNetQRecordSize);
  return 0;
}

void NetQClear(u16 q) {
  if (q >= kNetQueues) return;
  MemFreeMemory(&gNetNames.queues[q].block);
  gNetNames.queues[q].count = 0;
}
