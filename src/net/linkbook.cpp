// The link book: TKLINKS.LBK read with its counts checked, kept sorted, written on every change.
#include "net/linkbook.h"

#include <strings.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/textids.h"
#include "window/window.h"
#include "platform/statereset.h"

namespace {

// Keeps a small sorted address book in memory as one contiguous block of 160-byte records grouped
// by kind, and mirrors it to disk. The counts in `header` are the only index into that block:
// KindStart adds them up to turn a kind and an index into a position, so counts and block must
// change together. LbkLoad fills both through ReadBook or falls back to LbkMakeDefaults. Adding,
// replacing and deleting go through Insert and Remove, which touch memory only, and then LbkSave,
// which does nothing while `loaded` is false.
constexpr const char* kBookFile = "TKLINKS.LBK";
constexpr u8 kMagic[4] = {'k', 'B', 'k', 'L'};
constexpr ErrorCode kErrSave = 60;  // the file layer's "cannot open"

// The decoded file header. Insert and Remove keep `total` equal to the sum of `counts`, which
// ReadBook demands of a file.
struct Header {
  u32 version = 0;
  u32 offset = 0;
  u16 total = 0;
  std::array<u16, kLbkKinds> counts = {};
};

Header header;
// The block of header.total encoded entries; 0 while the book is empty, which Insert takes as the
// sign to allocate rather than resize.
MemHandle entries = 0;
bool loaded = false;
u16 editMode = kLbkModeSelect;

// The five counts end at byte 24 (14 + 2 * 5); the memset leaves the rest of the 64 bytes zero.
void EncodeHeader(u8* out) {
  std::memset(out, 0, kLbkHeaderSize);
  WriteLeU32(out, header.version);
  std::memcpy(out + 4, kMagic, 4);
  WriteLeU32(out + 8, header.offset);
  WriteLeU16(out + 12, header.total);
  for (u16 k = 0; k < kLbkKinds; ++k) WriteLeU16(out + 14 + 2 * k, header.counts[k]);
}

// Null when there is no block. Fetch the pointer again after a resize, since the block may have
// moved.
u8* EntryBytes() {
  u8* p = nullptr;
  if (entries) MemGetPointerFromID(entries, &p);
  return p;
}

// The position in the block of a kind's first entry.
u16 KindStart(u16 kind) {
  // With counts {1, 3, 2, 0, 1}, kind 2 starts at 1 + 3 = 4 and kind 4 at 6.
  u16 start = 0;
  for (u16 k = 0; k < kind && k < kLbkKinds; ++k) start = static_cast<u16>(start + header.counts[k]);
  return start;
}

bool NameBefore(const char* a, const char* b) { return strncasecmp(a, b, 32) < 0; }

// The position within its kind where a new entry goes.
u16 SortedIndex(const LinkBookEntry& entry) {
  // Indexes `counts` unchecked: Insert has already refused kinds of 5 and above.
  const u16 count = header.counts[entry.kind];
  if (entry.kind > 2) return 0;
  const u8* bytes = EntryBytes();
  const u16 start = KindStart(static_cast<u16>(entry.kind));
  u16 index = 0;
  // One byte longer than the stored field, so a name filling all 32 bytes is still terminated.
  char newName[33] = {}, name[33] = {};
  std::memcpy(newName, entry.name, 32);
  // A linear scan: among "Alpha", "bravo" and "Charlie", a new "Bravo" passes the first two and
  // stops at "Charlie", giving index 2.
  while (index < count) {
    std::memcpy(name, bytes + (start + index) * kLbkEntrySize + 8, 32);
    if (NameBefore(newName, name)) break;  // equal names: the new one goes after
    ++index;
  }
  return index;
}

// Inserts without saving; the entry's index within its kind in *index.
ErrorCode Insert(const LinkBookEntry& entry, u16* index) {
  // `total` is 16 bits wide, so one more entry at 65535 would wrap it to 0.
  if (entry.kind >= kLbkKinds || header.total == 0xFFFF) return 1;
  // The block grows before anything else changes; if that fails, the header still describes the
  // old entries.
  const u32 newSize = (header.total + 1u) * kLbkEntrySize;
  if (entries == 0) {
    u8* p = nullptr;
    if (const ErrorCode e = MemAllocateMemory(newSize, &entries, &p, MID_LINKBOOK, 0)) return e;
  } else {
    if (const ErrorCode e = MemReAllocateMemory(&entries, newSize)) return e;
    u8 id = 0;
    MemGetMemoryID(entries, &id);
    if (id == 0 || id >= 157) MemSetMemoryID(entries, MID_LINKBOOK);
  }
  const u16 at = SortedIndex(entry);
  const u32 position = KindStart(static_cast<u16>(entry.kind)) + at;
  u8* bytes = EntryBytes();
  // Opens a gap of one entry, with `total` still the old count: inserting at position 1 of 3
  // entries moves the last two, 320 bytes. The ranges overlap, hence memmove.
  std::memmove(bytes + (position + 1) * kLbkEntrySize, bytes + position * kLbkEntrySize,
               (header.total - position) * kLbkEntrySize);
  LbkEncodeEntry(entry, bytes + position * kLbkEntrySize);
  header.total++;
  header.counts[entry.kind]++;
  if (index) *index = at;
  return 0;
}

// Removes without saving: 0, 1 when there is no such entry, 3 when the block cannot shrink.
ErrorCode Remove(u16 kind, u16 index) {
  if (kind >= kLbkKinds || index >= header.counts[kind] || !entries) return 1;
  const u32 position = KindStart(kind) + index;
  u8* bytes = EntryBytes();
  std::memmove(bytes + position * kLbkEntrySize, bytes + (position + 1) * kLbkEntrySize,
               (header.total - position - 1) * kLbkEntrySize);
  header.total--;
  header.counts[kind]--;
  if (header.total == 0) {
    MemFreeMemory(&entries);
    return 0;
  }
  // By now the entry is gone and the counts are lowered, so a result of 3 still means that the
  // removal took effect in memory.
  return MemReAllocateMemory(&entries, header.total * kLbkEntrySize) == 0 ? 0 : 3;
}

LinkBookEntry DefaultEntry(u16 kind) {
  LinkBookEntry entry;
  entry.kind = kind;
  if (kind == 0) {
    entry.flags = kLbkNoDelete | kLbkNoEdit;
    std::snprintf(entry.name, sizeof entry.name, "%s", "Guest");
    LbkSetEntryUser(&entry, "GUEST");
    LbkSetEntryPassword(&entry, "plovrest");
  } else {
    // 7 includes the bits 2 and 4, so LbkIsUserEntry and LbkIsEditable both answer 0 for this
    // entry.
    entry.flags = 7;
    std::snprintf(entry.name, sizeof entry.name, "%s", WinGetTextFromID(kTxtDefaultDirectPlayEntry));
  }
  return entry;
}

// Adds the default entry of kinds 0 and 2 (in that order) where the kind has none; kind 1 has
// no default. A memory error is returned; a failed save is not, since the book in memory holds
// the defaults all the same and the next change writes them.
ErrorCode AddMissingDefaults() {
  for (u16 kind : {u16{0}, u16{2}, u16{1}}) {
    if (kind == 1 || header.counts[kind] != 0) continue;
    if (const ErrorCode e = Insert(DefaultEntry(kind), nullptr)) return e;
    // Writes only if `loaded` is already set, which both callers do first.
    LbkSave();
  }
  return 0;
}

void ClearHeader() {
  header = Header{};
  header.version = kLbkVersion;
  header.offset = kLbkHeaderSize;
}

// LbkLoad replaces an unsound file with the defaults, but on kNoMemory it leaves the file as it
// is.
enum class ReadResult { kSound, kUnsound, kNoMemory };

// Reads and checks the file: kSound with `header` and `entries` filled from it.
ReadResult ReadBook(int file) {
  u8 raw[kLbkHeaderSize];
  if (FilRead(file, raw, kLbkHeaderSize) != static_cast<i32>(kLbkHeaderSize)) return ReadResult::kUnsound;
  if (std::memcmp(raw + 4, kMagic, 4) != 0) return ReadResult::kUnsound;
  Header read;
  read.version = ReadLeU32(raw);  // not checked
  read.offset = ReadLeU32(raw + 8);
  read.total = ReadLeU16(raw + 12);
  u32 sum = 0;
  for (u16 k = 0; k < kLbkKinds; ++k) {
    read.counts[k] = ReadLeU16(raw + 14 + 2 * k);
    // Summed in 32 bits: counts of 65535 and 1 would wrap to 0 in 16 bits and match a false total
    // of 0.
    sum += read.counts[k];
  }
  const i32 length = FilLength(file);
  if (read.offset < kLbkHeaderSize || sum != read.total || length < 0 ||
      static_cast<u64>(read.offset) + u64{read.total} * kLbkEntrySize > static_cast<u64>(length)) {
    return ReadResult::kUnsound;
  }
  if (read.total == 0) {
    header = read;
    return ReadResult::kSound;
  }
  u8* bytes = nullptr;
  if (MemAllocateMemory(read.total * kLbkEntrySize, &entries, &bytes, MID_LINKBOOK, 0) != 0) {
    return ReadResult::kNoMemory;
  }
  header = read;
  const i32 want = static_cast<i32>(read.total * kLbkEntrySize);
  // The cast is in range: the check above keeps the offset within `length`, itself a non-negative
  // i32.
  bool sound = FilSeek(file, static_cast<i32>(read.offset), SEEK_SET) >= 0 && FilRead(file, bytes, want) == want;
  // Every entry must be of the kind its place says, or addressing by kind would mix them up.
  for (u16 k = 0, position = 0; sound && k < kLbkKinds; ++k) {
    // With counts {1, 0, 2, 0, 0}, position 0 must hold kind 0 and positions 1 and 2 kind 2.
    for (u16 i = 0; i < read.counts[k]; ++i, ++position) sound = sound && ReadLeU32(bytes + position * kLbkEntrySize) == k;
  }
  if (!sound) {
    // The header and block were already in place for the read, so both are undone.
    MemFreeMemory(&entries);
    ClearHeader();
  }
  return sound ? ReadResult::kSound : ReadResult::kUnsound;
}

}  // namespace

void LbkEncodeEntry(const LinkBookEntry& entry, u8* bytes) {
  WriteLeU32(bytes, entry.kind);
  WriteLeU32(bytes + 4, entry.flags);
  std::memcpy(bytes + 8, entry.name, 32);
  std::memcpy(bytes + 40, entry.data, sizeof entry.data);
}

void LbkDecodeEntry(const u8* bytes, LinkBookEntry* entry) {
  entry->kind = ReadLeU32(bytes);
  entry->flags = ReadLeU32(bytes + 4);
  std::memcpy(entry->name, bytes + 8, 32);
  // A name read from a file may fill all 32 bytes; the last one is given up for the terminator.
  entry->name[31] = 0;
  std::memcpy(entry->data, bytes + 40, sizeof entry->data);
}

void LbkEntryUser(const LinkBookEntry& entry, char (&out)[9]) {
  std::memcpy(out, entry.data, 8);  // by length: 8 characters carry no terminator
  out[8] = 0;
}

void LbkEntryPassword(const LinkBookEntry& entry, char (&out)[64]) {
  std::memcpy(out, entry.data + 8, 63);
  out[63] = 0;
}

void LbkSetEntryUser(LinkBookEntry* entry, const char* user) {
  std::memset(entry->data, 0, 8);
  if (user) std::memcpy(entry->data, user, strnlen(user, 8));
}

void LbkSetEntryPassword(LinkBookEntry* entry, const char* password) {
  // Clears all 112 bytes after the user name, so no tail of a longer earlier password reaches the
  // file.
  std::memset(entry->data + 8, 0, sizeof entry->data - 8);
  if (password) std::memcpy(entry->data + 8, password, strnlen(password, 63));
}

void LbkEntryHost(const LinkBookEntry& entry, char (&out)[64]) {
  std::memcpy(out, entry.data, 63);
  out[63] = 0;
}

u32 LbkEntryAddress(const LinkBookEntry& entry) {
  u32 address;
  // Copied without swapping bytes, unlike the port, which is stored little-endian.
  std::memcpy(&address, entry.data + 64, 4);  // network order, as stored
  return address;
}

u16 LbkEntryPort(const LinkBookEntry& entry) { return ReadLeU16(entry.data + 70); }

void LbkSetEntryPartner(LinkBookEntry* entry, const char* host, u32 address, u16 port) {
  std::memset(entry->data, 0, 64);
  if (host) std::memcpy(entry->data, host, strnlen(host, 63));
  std::memcpy(entry->data + 64, &address, 4);
  WriteLeU16(entry->data + 70, port);
}

ErrorCode LbkLoad() {
  if (loaded) return 0;
  ClearHeader();
  char name[16];
  std::snprintf(name, sizeof name, "%s", kBookFile);
  int file = -1;
  ReadResult read = ReadResult::kUnsound;
  if (FilOpen(&file, name, kFilRead) == 0) {
    read = ReadBook(file);
    FilClose(file);
  }
  if (read == ReadResult::kNoMemory) {
    // `loaded` stays false, so the counts read 0 and LbkSave writes nothing over the existing
    // file.
    header = Header{};
    return 0;  // no book
  }
  if (read == ReadResult::kUnsound) {
    LbkMakeDefaults();
    return 0;
  }
  loaded = true;
  return AddMissingDefaults();
}

void LbkMakeDefaults() {
  MemFreeMemory(&entries);
  ClearHeader();
  // Must come before AddMissingDefaults, or its saves would be skipped.
  loaded = true;
  if (const ErrorCode e = AddMissingDefaults()) ErrFatalError(e);
}

void LbkFree() {
  if (!loaded) return;
  MemFreeMemory(&entries);
  header = Header{};
  loaded = false;
}

ErrorCode LbkSave() {
  if (!loaded) return 0;  // no book
  char name[16];
  std::snprintf(name, sizeof name, "%s", kBookFile);
  int file = -1;
  if (FilOpen(&file, name, 0) != 0) return kErrSave;
  u8 raw[kLbkHeaderSize];
  EncodeHeader(raw);
  bool ok = FilWrite(file, raw, kLbkHeaderSize) == static_cast<i32>(kLbkHeaderSize);
  // An empty book has no block to write from, so the file is then the header alone.
  if (ok && header.total > 0) {
    const i32 size = static_cast<i32>(header.total * kLbkEntrySize);
    ok = FilWrite(file, EntryBytes(), static_cast<u32>(size)) == size;
  }
  FilClose(file);
  return ok ? 0 : kErrSave;
}

u16 LbkCount(u16 kind) {
  if (kind == kLbkAllKinds) return header.total;
  return kind < kLbkKinds ? header.counts[kind] : 0;
}

u16 LbkGetEntry(u16 kind, u16 index, LinkBookEntry* out) {
  if (kind >= kLbkKinds || index >= header.counts[kind] || !entries) return 1;
  LbkDecodeEntry(EntryBytes() + (KindStart(kind) + index) * kLbkEntrySize, out);
  return 0;
}

ErrorCode LbkAddEntry(const LinkBookEntry& entry, u16* index) {
  // Without a book, adding starts an empty one, and the default entries are not put in.
  if (!loaded) {
    ClearHeader();
    loaded = true;
  }
  if (const ErrorCode e = Insert(entry, index)) return e;
  return LbkSave();
}

ErrorCode LbkReplaceEntry(u16 index, const LinkBookEntry& entry) {
  if (entry.kind >= kLbkKinds || index >= header.counts[entry.kind]) return 1;
  // Removing and inserting again keeps the order when the name changes, so the entry's index can
  // change: with A, M, Z, replacing index 0 by Q gives M, Q, Z.
  if (const ErrorCode e = Remove(static_cast<u16>(entry.kind), index)) return e;
  if (const ErrorCode e = Insert(entry, nullptr)) return e;
  return LbkSave();
}

ErrorCode LbkDeleteEntry(u16 kind, u16 index) {
  if (const ErrorCode e = Remove(kind, index)) return e;
  // A failed save is reported as 3, like a failed shrink; the entry is gone from memory either
  // way.
  return LbkSave() == 0 ? 0 : 3;
}

u16 LbkIsUserEntry(u16 kind, u16 index) {
  LinkBookEntry entry;
  return LbkGetEntry(kind, index, &entry) == 0 && (entry.flags & kLbkNoDelete) == 0 ? 1 : 0;
}

u16 LbkIsEditable(u16 kind, u16 index) {
  LinkBookEntry entry;
  return LbkGetEntry(kind, index, &entry) == 0 && (entry.flags & kLbkNoEdit) == 0 ? 1 : 0;
}

u16 LbkHasFlag16(u16 kind, u16 index) {
  LinkBookEntry entry;
  return LbkGetEntry(kind, index, &entry) == 0 && (entry.flags & kLbkFlag16) != 0 ? 1 : 0;
}

u16 LbkGetEditMode() { return editMode; }
void LbkSetEditMode(u16 mode) { editMode = mode; }

u16 LbkListSteps(u16 count, u16 visible) {
  // 20 rows with 8 visible give 12. The comparison also keeps the subtraction from wrapping: 5 - 8
  // would become 65533.
  return count > visible ? static_cast<u16>(count - visible) : 1;
}

void LbkFillRowOrder(u16* order, u16 count, bool descending) {
  for (u16 i = 0; i < count; ++i) order[i] = descending ? static_cast<u16>(count - 1 - i) : i;
}

// Joins the tests' one reset of every module (platform/statereset.h): the book forgotten without
// a save, the edit mode back to select.
const StateReset kLinkBookReset(kStateLayerNet, [] {
  // LbkFree would not do here: it returns early when no book is loaded and leaves the edit mode
  // alone.
  MemFreeMemory(&entries);
  header = Header{};
  loaded = false;
  editMode = kLbkModeSelect;
});
