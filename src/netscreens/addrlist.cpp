// Address lists; see addrlist.h.
#include "netscreens/addrlist.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/memoryids.h"
#include "platform/statereset.h"

namespace {

// One sorted set: `count` records of 10 bytes each, back to back in `block`. Handle 0 means no
// block, and Records then gives null.
struct List {
  u16 count = 0;
  MemHandle block = 0;
};

struct AddrListState {
  std::array<List, kAddrLists> lists{};
};
AddrListState gAddrList;

u8* Records(const List& list) {
  u8* bytes = nullptr;
  if (list.block == 0 || MemGetPointerFromID(list.block, &bytes) != 0) return nullptr;
  return bytes;
}

// Where the address is (3, found) or would go (4): after every record of equal H.
u16 Search(const List& list, const NetAddress& key, u16* position) {
  *position = 0;
  const u8* records = Records(list);
  if (list.count == 0 || records == nullptr) return kAddrListAbsent;
  const u32 h = NetAddrH(key);
  u16 i = 0;
  for (; i < list.count; ++i) {
    NetAddress record;
    std::memcpy(record.data(), records + i * 10u, 10);
    // The order by H allows an early stop: an equal address has an equal H, so it cannot lie
    // beyond a greater one. With H values 5, 7, 7, 9 and a new address of H 7, the scan passes
    // both 7s and stops at position 3.
    if (NetAddrH(record) > h) break;
    // Different addresses can share an H, so only the full comparison counts as found.
    if (record == key) {
      *position = i;
      return kAddrListPresent;
    }
  }
  *position = i;
  return kAddrListAbsent;
}

void ResetAddrList() { gAddrList = AddrListState{}; }
const StateReset kAddrListReset(kStateLayerScreens, ResetAddrList);

}  // namespace

u16 AddrListInsert(u16 n, const NetAddress& address) {
  if (n >= kAddrLists) return kAddrListBadList;
  List& list = gAddrList.lists[n];
  u16 at = 0;
  if (Search(list, address, &at) == kAddrListPresent) return kAddrListPresent;
  // Works on a copy of the handle, so that a refused growth leaves the list's own handle and count
  // untouched.
  MemHandle block = list.block;
  if (MemReAllocateMemory(&block, (list.count + 1u) * 10u) != 0) return kAddrListNoMemory;
  MemSetMemoryID(block, MID_CHATLIST);
  list.block = block;
  u8* records = Records(list);
  // Opens a gap of one record at `at`. With 3 records and `at` 1, the 20 bytes from offset 10 move
  // to offset 20; the ranges overlap, hence memmove.
  std::memmove(records + (at + 1u) * 10u, records + at * 10u, (list.count - at) * 10u);
  std::memcpy(records + at * 10u, address.data(), 10);
  ++list.count;
  return kAddrListOk;
}

u16 AddrListDelete(u16 n, const NetAddress& address) {
  if (n >= kAddrLists) return kAddrListBadList;
  List& list = gAddrList.lists[n];
  u16 at = 0;
  if (Search(list, address, &at) != kAddrListPresent) return kAddrListAbsent;
  // The last record takes its block with it, so no reallocation to 0 bytes is asked for.
  if (list.count == 1) {
    MemFreeMemory(&list.block);
    list.count = 0;
    return kAddrListOk;
  }
  // Shrink after moving down, so that a refused shrink leaves the list as it was.
  std::vector<u8> kept(Records(list), Records(list) + list.count * 10u);
  kept.erase(kept.begin() + at * 10, kept.begin() + (at + 1) * 10);
  MemHandle block = list.block;
  if (MemReAllocateMemory(&block, (list.count - 1u) * 10u) != 0) return kAddrListNoMemory;
  list.block = block;
  // The pointer is fetched again after the reallocation, and the block gets the remaining records
  // from the copy.
  std::memcpy(Records(list), kept.data(), kept.size());
  --list.count;
  return kAddrListOk;
}

u16 AddrListToggle(u16 n, const NetAddress& address) {
  if (AddrListContains(n, address)) {
    AddrListDelete(n, address);
    return 0;
  }
  return AddrListInsert(n, address) == kAddrListOk ? 1 : 0;
}

// A list number out of range counts as empty.
u16 AddrListCount(u16 n) { return n < kAddrLists ? gAddrList.lists[n].count : 0; }

u16 AddrListContains(u16 n, const NetAddress& address) {
  if (n >= kAddrLists) return 0;
  u16 at = 0;
  return Search(gAddrList.lists[n], address, &at) == kAddrListPresent ? 1 : 0;
}

void AddrListClear(u16 n) {
  if (n >= kAddrLists) return;
  MemFreeMemory(&gAddrList.lists[n].block);
  gAddrList.lists[n].count = 0;
}

u16 AddrListGetEntry(u16 n, u16 index, NetAddress* out) {
  // Positions follow H, so an insert or delete can shift the index of other entries.
  if (n >= kAddrLists || index >= gAddrList.lists[n].count) return kAddrListAbsent;
  const u8* records = Records(gAddrList.lists[n]);
  if (records == nullptr) return kAddrListAbsent;
  std::memcpy(out->data(), records + index * 10u, 10);
  return kAddrListPresent;
}
