// The address lookup; see lookup.h.
#include "net/lookup.h"

#include <vector>

#include "core/memory.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "platform/system.h"

namespace {

// Keeps one vector of entries behind a single named mutex, which each operation holds from entry
// to return. Address searches scan from the front, and an iterator resumes just past the entry
// whose ID it carries, so removals elsewhere in the list don't upset a search in progress. All
// removals, the reset included, go through RemoveWhere, which rebuilds the vector in order and
// disposes of each data block.
struct LookupEntry {
  NetAddress address{};
  u32 key = 0;
  u16 interface = 0;
  MemHandle data = 0;
  u16 second = 0;
  u16 id = 0;
};

// An ordered store: entries stay in the order they were added.
std::vector<LookupEntry> gEntries;
u16 gNextId = 1;
// Compared only for a trace when two additions in a row carry the same block; it never stops an
// addition.
MemHandle gLastData = 0;

os::Mutex* Lock() {
  // Made on first use and kept for the process's life: driver threads may still be looking up
  // when a link closes.
  static os::Mutex* lock = os::OpenMutex("LookupLock");
  return lock;
}

struct Held : os::MutexLock {
  Held() : MutexLock(Lock()) {}
};

u16 NextId() {
  const u16 id = gNextId++;
  // After 65535 the counter wraps to 0 and is moved on to 1, so no entry gets ID 0.
  if (gNextId == 0) gNextId = 1;  // 0 is the iterator's "from the start"
  return id;
}

// Removes the entries `match` picks, keeping the order of the rest.
template <typename Match>
u16 RemoveWhere(Match match, LookupReleaseProc release) {
  u16 removed = 0;
  std::vector<LookupEntry> kept;
  kept.reserve(gEntries.size());
  for (LookupEntry& e : gEntries) {
    if (!match(e)) {
      kept.push_back(e);
      continue;
    }
    // A release procedure replaces the free: the block is then its to dispose of. It also sees
    // handle 0 for entries added without data.
    if (release) {
      release(e.data);
    } else {
      MemFreeMemory(&e.data);
    }
    ++removed;
  }
  // The list is replaced only after the loop, so entries already disposed of stay in gEntries
  // until here.
  gEntries.swap(kept);
  return removed;
}

}  // namespace

void LookupWait() { os::LockMutex(Lock()); }
void LookupRelease() { os::UnlockMutex(Lock()); }

u16 LookupAddEntry(const NetAddress* address, u32 key, MemHandle data, u16 second, u16 interface,
                   u16* id) {
  Held held;
  if (gEntries.size() >= kLookupMaxEntries) return kLookupNoMemory;
  if (data == 0) NETDebugPrint("Lookup : ho hum\n");
  if (data != 0 && data == gLastData) NETDebugPrint("Lookup : Wait\n");
  LookupEntry e;
  if (address) e.address = *address;
  e.key = key;
  e.interface = interface;
  e.data = data;
  e.second = second;
  e.id = NextId();
  gEntries.push_back(e);
  gLastData = data;
  if (id) *id = e.id;
  return kLookupOk;
}

u16 LookupFindEntry(LookupIterator* iterator, const NetAddress& address, u32 key, MemHandle* data,
                    u16* second) {
  Held held;
  // The outputs are cleared before the checks, so every failure leaves them 0.
  if (data) *data = 0;
  if (second) *second = 0;
  if (iterator == nullptr) return kLookupNullIterator;
  // The old position is saved because the iterator is zeroed next; a failed search thus leaves it
  // at the start.
  const LookupIterator from = *iterator;
  *iterator = 0;
  if (gEntries.empty()) return kLookupEmpty;
  size_t start = 0;
  if (from != 0) {
    while (start < gEntries.size() && gEntries[start].id != from) ++start;
    if (start == gEntries.size()) return kLookupNotFound;  // the entry went away meanwhile
    // Resumes after the entry last found: with IDs 4, 5, 9 and iterator 5, the scan begins at
    // index 2.
    ++start;
  }
  for (size_t i = start; i < gEntries.size(); ++i) {
    const LookupEntry& e = gEntries[i];
    if (e.key != key || !NetAddrSameMachine(e.address, address)) continue;
    *iterator = e.id;
    if (data) *data = e.data;
    if (second) *second = e.second;
    return kLookupOk;
  }
  return kLookupNotFound;
}

u16 LookupFindInterface(const NetAddress& address, u16* interface) {
  Held held;
  // An empty list answers 1, not 7, and *interface is left untouched, as it is when nothing
  // matches.
  if (gEntries.empty()) return kLookupFailed;
  for (const LookupEntry& e : gEntries) {
    if (NetAddrSameMachine(e.address, address)) {
      *interface = e.interface;
      return kLookupOk;
    }
  }
  return kLookupNotFound;
}

u16 LookupSetAddress(u16 id, const NetAddress& address) {
  Held held;
  for (LookupEntry& e : gEntries) {
    if (e.id == id) {
      e.address = address;
      return kLookupOk;
    }
  }
  return kLookupFailed;
}

u16 LookupRemoveId(u16 id, LookupReleaseProc release) {
  Held held;
  return RemoveWhere([id](const LookupEntry& e) { return e.id == id; }, release);
}

u16 LookupRemoveInterface(u16 interface, LookupReleaseProc release) {
  Held held;
  return RemoveWhere([interface](const LookupEntry& e) { return e.interface == interface; },
                     release);
}

u16 Printlookup(LookupReleaseProc callback, u16 interface) {
  Held held;
  NETDebugPrint("Start Printlookup\n");
  for (const LookupEntry& e : gEntries) {
    NETDebugPrint("Lookup %08x get MH %d interface %d ID %d\n", e.key, e.data, e.interface, e.id);
    NETDebugPrint("D:%03x H:%08lx C:%03x L:%08lx\n", NetAddrD(e.address),
                  static_cast<unsigned long>(NetAddrH(e.address)), NetAddrC(e.address),
                  static_cast<unsigned long>(NetAddrL(e.address)));
    if (callback && e.interface == interface) callback(e.data);
  }
  NETDebugPrint("End Printlookup\n");
  return gEntries.empty() ? 1 : 0;
}

u32 LookupCountEntries() {
  Held held;
  return static_cast<u32>(gEntries.size());
}

void LookupReset() {
  Held held;
  RemoveWhere([](const LookupEntry&) { return true; }, nullptr);
  gNextId = 1;
  // Cleared with the blocks, so a handle value given out again isn't traced as a repeat.
  gLastData = 0;
}
