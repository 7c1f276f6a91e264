// The address lookup: the router's map from a machine's NetAddress to the link that reaches it.
//
// Link drivers add an entry when they learn of a machine (a connection accepted or made, the
// loopback's own and empty addresses), attach their own per-connection data block to it (a
// managed memory block the entry then owns), and remove the entries when a connection or a
// link closes. Entries keep the order they were added in, and every search takes the first
// match, so the first link to learn of a machine keeps reaching it. Addresses match on D and H.
//
// Every operation holds "LookupLock" for its whole run. On the router's path the lock is taken
// inside "SRLock"; release callbacks run with it held and must not call back in.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"

// Results.
enum : u16 {
  kLookupOk = 0,
  kLookupFailed = 1,
  kLookupNotFound = 7,
  kLookupNoMemory = 8,
  kLookupEmpty = 9,
  kLookupNullIterator = 11,
};

// At most this many entries at once; further additions fail with 8.
inline constexpr u32 kLookupMaxEntries = 1024;

// Called with the data block of each entry removed, instead of freeing it.
using LookupReleaseProc = void (*)(MemHandle data);

// An iterator names the entry a search stopped at by its ID; 0 starts from the first entry.
using LookupIterator = u16;

// Appends an entry (address null: D and H zero) with the next ID in *id.
u16 LookupAddEntry(const NetAddress* address, u32 key, MemHandle data, u16 second, u16 interface,
                   u16* id);
// Searches after *iterator for an entry with that address and key.
u16 LookupFindEntry(LookupIterator* iterator, const NetAddress& address, u32 key, MemHandle* data,
                    u16* second);
// The link index of the first entry for that machine: 0 found, 7 not found, 1 empty list.
u16 LookupFindInterface(const NetAddress& address, u16* interface);
// Sets the address of the entry with that ID: 0 done, 1 not found.
u16 LookupSetAddress(u16 id, const NetAddress& address);
// Remove every entry with that ID, or of that link, freeing their data blocks (or handing them
// to `release`). They answer the number of entries removed.
u16 LookupRemoveId(u16 id, LookupReleaseProc release);
u16 LookupRemoveInterface(u16 interface, LookupReleaseProc release);
// Traces the list; calls `callback` with the data of each entry of `interface`. 0 when the list
// holds entries, 1 when empty.
u16 Printlookup(LookupReleaseProc callback, u16 interface);
// Take and release "LookupLock" around work of the caller's own.
void LookupWait();
void LookupRelease();
// The number of entries (for tests and traces).
u32 LookupCountEntries();
