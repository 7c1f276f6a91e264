// The lobby list tables; see lobbylists.h.
#include "netscreens/lobbylists.h"

#include <array>
#include <cstring>

#include "core/memory.h"
#include "core/memoryids.h"
#include "netscreens/netnames.h"
#include "platform/statereset.h"

namespace {

// Keeps the lobby list tables, each one memory block of fixed-size entries in byte order of their
// names, without duplicate names. Inserting finds the place by name and deleting finds the entry
// by address; both can report the position, so a caller can follow the shift. A table's count and
// block must change together, and a block's address has to be fetched again after its size
// changes. Each entry added also passes its address and name to the netnames table.
struct Table {
  u16 count = 0;
  MemHandle block = 0;
};

struct LobbyListsState {
  std::array<Table, kLobbyTables> tables{};
};
LobbyListsState gLobbyLists;

// Null for a table without a block or when the handle gives no pointer; callers treat that as
// having no entries.
u8* Entries(const Table& table) {
  u8* bytes = nullptr;
  if (table.block == 0 || MemGetPointerFromID(table.block, &bytes) != 0) return nullptr;
  return bytes;
}

// Byte order of two names of at most 32 bytes, each ending at its first zero.
int CompareNames(const u8* a, const u8* b) {
  // A shorter name sorts before a longer one that it begins: for "AB" and "ABC" the third bytes
  // are 0 and 'C', which gives -1.
  for (u32 i = 0; i < kLobbyEntryNameBytes; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    // Both bytes are equal here, so one test ends both names; whatever follows the zero is
    // ignored.
    if (a[i] == 0) return 0;
  }
  return 0;
}

void ResetLobbyLists() { gLobbyLists = LobbyListsState{}; }
const StateReset kLobbyListsReset(kStateLayerScreens, ResetLobbyLists);

}  // namespace

u32 LobbyListInsert(u16 t, const u8* entry, u16* position) {
  if (t >= kLobbyTables || entry == nullptr) return kLobbyListBadTable;
  Table& table = gLobbyLists.tables[t];
  const u8* name = entry + kLobbyEntryNameAt;
  u16 at = 0;
  if (const u8* entries = Entries(table)) {
    for (; at < table.count; ++at) {
      const int order = CompareNames(name, entries + at * kLobbyEntryBytes + kLobbyEntryNameAt);
      // An equal name refuses the entry even if its address differs, and *position is not written.
      if (order == 0) return kLobbyListPresent;
      // The first greater name marks the place: B goes past A, stops at C and gets index 1.
      // Without a greater name it goes to the end.
      if (order < 0) break;
    }
  }
  MemHandle block = table.block;
  // Works on a copy of the handle, so a refused allocation leaves the table as it was.
  if (MemReAllocateMemory(&block, (table.count + 1u) * kLobbyEntryBytes) != 0) return kLobbyListNoMemory;
  MemSetMemoryID(block, MID_NETLIST);
  table.block = block;
  u8* entries = Entries(table);
  // The count is still the old one: with 3 entries and place 1, two entries move up. The ranges
  // overlap, hence memmove.
  std::memmove(entries + (at + 1u) * kLobbyEntryBytes, entries + at * kLobbyEntryBytes,
               (table.count - at) * size_t{kLobbyEntryBytes});
  std::memcpy(entries + at * kLobbyEntryBytes, entry, kLobbyEntryBytes);
  ++table.count;
  NetAddress address;
  std::memcpy(address.data(), entry, address.size());
  // A name of 32 bytes has no zero of its own; the extra byte supplies it.
  char terminated[kLobbyEntryNameBytes + 1] = {};
  std::memcpy(terminated, name, kLobbyEntryNameBytes);
  NetNameAdd(address, terminated);
  if (position != nullptr) *position = at;
  return kLobbyListAdded;
}

u32 LobbyListDelete(u16 t, const NetAddress& address, u16* position) {
  if (t >= kLobbyTables) return kLobbyListBadTable;
  Table& table = gLobbyLists.tables[t];
  u8* entries = Entries(table);
  if (entries == nullptr) return kLobbyListAbsent;
  u16 at = 0;
  while (at < table.count && std::memcmp(entries + at * kLobbyEntryBytes, address.data(), address.size()) != 0) ++at;
  if (at == table.count) return kLobbyListAbsent;
  // The last entry frees the block instead of shrinking it to nothing.
  if (table.count == 1) {
    MemFreeMemory(&table.block);
    table.count = 0;
  } else {
    // Shrink a copy first: a refused shrink must leave the table whole.
    std::array<u8, kLobbyEntryBytes> removed;
    std::memcpy(removed.data(), entries + at * kLobbyEntryBytes, kLobbyEntryBytes);
    // The gap must be closed before the shrink, which cuts off the block's end. With 4 entries and
    // place 1, entries 2 and 3 move down.
    std::memmove(entries + at * kLobbyEntryBytes, entries + (at + 1u) * kLobbyEntryBytes,
                 (table.count - at - 1u) * size_t{kLobbyEntryBytes});
    MemHandle block = table.block;
    if (MemReAllocateMemory(&block, (table.count - 1u) * kLobbyEntryBytes) != 0) {
      // Undoes the move: the tail goes back up and the saved entry returns to its gap, with the
      // count never changed.
      std::memmove(entries + (at + 1u) * kLobbyEntryBytes, entries + at * kLobbyEntryBytes,
                   (table.count - at - 1u) * size_t{kLobbyEntryBytes});
      std::memcpy(entries + at * kLobbyEntryBytes, removed.data(), kLobbyEntryBytes);
      return kLobbyListNoMemory;
    }
    table.block = block;
    --table.count;
  }
  if (position != nullptr) *position = at;
  return kLobbyListRemoved;
}

u16 LobbyListCount(u16 t) { return t < kLobbyTables ? gLobbyLists.tables[t].count : 0; }

u32 LobbyListGet(u16 t, u8* out, u16 index) {
  if (t >= kLobbyTables || out == nullptr) return kLobbyListBadTable;
  const Table& table = gLobbyLists.tables[t];
  const u8* entries = Entries(table);
  if (index >= table.count || entries == nullptr) return kLobbyListAbsent;
  std::memcpy(out, entries + index * kLobbyEntryBytes, kLobbyEntryBytes);
  return kLobbyListOk;
}

// Overwrites in place without sorting, so the new name must still fit between its neighbours, or
// LobbyListInsert's search would stop at the wrong place.
u32 LobbyListSet(u16 t, const u8* in, u16 index) {
  if (t >= kLobbyTables || in == nullptr) return kLobbyListBadTable;
  Table& table = gLobbyLists.tables[t];
  u8* entries = Entries(table);
  if (index >= table.count || entries == nullptr) return kLobbyListAbsent;
  std::memcpy(entries + index * kLobbyEntryBytes, in, kLobbyEntryBytes);
  return kLobbyListOk;
}

void LobbyListClear(u16 t) {
  if (t >= kLobbyTables) return;
  MemFreeMemory(&gLobbyLists.tables[t].block);
  gLobbyLists.tables[t].count = 0;
}
