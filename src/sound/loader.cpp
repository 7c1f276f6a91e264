/*
 * Reads whole sound files into heap blocks tracked by a fixed table, so that a file already held
 * is found by its key instead of being read again. SndLoadFile searches the table first; on a miss
 * it opens the stream, takes an entry from AllocateEntry, fills it and sets the key last.
 * Allocation and release share nextFree and keep one rule: no free entry lies below it, so the
 * search for a free one can start there.
 */
#include "sound/loader.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/errors.h"
#include "core/setup.h"
#include "platform/files.h"
#include "platform/statereset.h"
#include "sound/driver.h"

namespace {

// The loader's state: one struct, which the tests' one reset makes fresh.
struct SndLoaderState {
  std::array<SndFileEntry, kSndFileEntryCount> entries{};
  u32 nextFree = 0;
  u32 readCount = 0;
};
SndLoaderState gSndLoader;

constexpr u32 kInUse = 1;
constexpr u32 kPurgeable = 4;

// Leaves nextFree alone, so the caller has to lower it; otherwise later allocations would pass
// over the freed entry.
void FreeData(SndFileEntry& entry) {
  std::free(entry.data);
  entry = SndFileEntry{};
}

void AdvanceNextFree() {
  while (gSndLoader.nextFree < kSndFileEntryCount && (gSndLoader.entries[gSndLoader.nextFree].flags & kInUse)) ++gSndLoader.nextFree;
}

void PurgeAll() {
  for (u32 i = 0; i < kSndFileEntryCount; ++i) {
    SndFileEntry& entry = gSndLoader.entries[i];
    // Bit 3 is masked off and the rest must be exactly in use plus purgeable: flags 5 and 13 are
    // purged, while 7, which is also locked, stays.
    if ((entry.flags & ~8u) == (kInUse | kPurgeable)) SndFreeFileEntry(&entry);
  }
}

SndFileEntry* AllocateEntry(u32 size) {
  AdvanceNextFree();
  if (gSndLoader.nextFree >= kSndFileEntryCount) {
    ErrFatalMessage("Out of memory: unable to allocate %d bytes", static_cast<int>(size));
    return nullptr;
  }
  SndFileEntry& entry = gSndLoader.entries[gSndLoader.nextFree];
  // One byte more than asked, so that an empty file still has a block.
  entry.data = static_cast<u8*>(std::malloc(size_t{size} + 1));
  // The new entry is not marked in use yet, so the purge cannot release it. The purge may lower
  // nextFree below this entry, and the AdvanceNextFree further down then stops at that lower free
  // one.
  if (entry.data == nullptr) {
    PurgeAll();
    entry.data = static_cast<u8*>(std::malloc(size_t{size} + 1));
    if (entry.data == nullptr) {
      ErrFatalMessage("Out of memory: unable to allocate %d bytes", static_cast<int>(size));
      return nullptr;
    }
  }
  entry.size = size;
  // No bank file has number -1, so SndLoadFile cannot find an entry that is still being filled.
  entry.key = -1;
  entry.flags = kInUse;
  AdvanceNextFree();
  return &entry;
}

}  // namespace

void SndLoaderStart() {
  for (SndFileEntry& entry : gSndLoader.entries) {
    if (entry.flags & kInUse) FreeData(entry);
    entry = SndFileEntry{};
  }
  gSndLoader.nextFree = 0;
  gSndLoader.readCount = 0;
}

std::string SndLoaderPath(u32 fileNumber) {
  std::string path = SetupGetStartFolder();
  if (!path.empty()) path += "\\";
  return path + "SFX/" + SndDrvBankFileName(fileNumber);
}

fs::Stream* SndFindFile(u32 fileNumber, const char* mode) {
  const std::string path = SndLoaderPath(fileNumber);
  fs::Stream* stream = fs::OpenStream(path.c_str(), mode);
  if (stream == nullptr) stream = fs::OpenStream(path.c_str(), mode);  // the one retry
  if (stream == nullptr) {
    ErrFatalMessage("Unable to find file %s", (std::string("SFX/") + SndDrvBankFileName(fileNumber)).c_str());
    return nullptr;
  }
  ErrDeveloperTrace("Loading file: %s\n", path.c_str());
  return stream;
}

SndFileEntry* SndLoadFile(u32 fileNumber) {
  const i32 key = static_cast<i32>(fileNumber);
  for (SndFileEntry& entry : gSndLoader.entries) {
    // The in-use test matters for file 0, because a free entry also has key 0. A hit loses its
    // purgeable flag, so a later purge leaves the data alone while the caller uses it.
    if ((entry.flags & kInUse) && entry.key == key) {
      entry.flags &= ~kPurgeable;
      return &entry;
    }
  }
  const std::string name = std::string("SFX/") + SndDrvBankFileName(fileNumber);
  fs::Stream* stream = SndFindFile(fileNumber, "rb");
  if (stream == nullptr) return nullptr;
  ++gSndLoader.readCount;
  u8 magic[4] = {};
  const size_t got = fs::StreamRead(magic, 1, 4, stream);
  if (got == 4 && std::memcmp(magic, "CMP1", 4) == 0) {
    // No packing method exists, so the block could never be filled: refuse the file rather
    // than play whatever the heap held.
    fs::CloseStream(stream);
    ErrFatalMessage("Unable to read file %s", name.c_str());
    return nullptr;
  }
  fs::StreamSeek(stream, 0, SEEK_END);
  const long length = fs::StreamTell(stream);
  // The magic check has moved the position, and the block must hold the file from its first byte.
  fs::StreamSeek(stream, 0, SEEK_SET);
  if (length < 0 || length > 0x7FFFFFFFL) {
    fs::CloseStream(stream);
    ErrFatalMessage("Error reading from file %s", name.c_str());
    return nullptr;
  }
  SndFileEntry* entry = AllocateEntry(static_cast<u32>(length));
  if (entry == nullptr) {
    fs::CloseStream(stream);
    return nullptr;
  }
  const size_t read = length == 0 ? 0 : fs::StreamRead(entry->data, 1, static_cast<size_t>(length), stream);
  fs::CloseStream(stream);
  if (read != static_cast<size_t>(length)) {
    SndFreeFileEntry(entry);
    ErrFatalMessage("Unable to read file %s", name.c_str());
    return nullptr;
  }
  entry->key = key;
  return entry;
}

// The entry must belong to the table, because its index is its distance from the table's start.
// Freeing entry 2 while nextFree is 5 moves nextFree back to 2; freeing entry 7 leaves it at 5.
void SndFreeFileEntry(SndFileEntry* entry) {
  if (entry == nullptr) return;
  FreeData(*entry);
  const u32 index = static_cast<u32>(entry - gSndLoader.entries.data());
  if (index < gSndLoader.nextFree) gSndLoader.nextFree = index;
}

void SndLoaderFreeAll() {
  for (SndFileEntry& entry : gSndLoader.entries) {
    if (entry.flags & kInUse) SndFreeFileEntry(&entry);
  }
  gSndLoader.nextFree = 0;
}

u32 SndLoaderReadCount() { return gSndLoader.readCount; }

// Joins the tests' one reset (platform/statereset.h); the files' memory goes with the memory
// manager's own reset (see the manager's).
const StateReset kSndLoaderReset(kStateLayerSound, [] { gSndLoader = SndLoaderState{}; });
