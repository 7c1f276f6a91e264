// The sound file loader: the sample banks, found by their number in the bank file table and
// kept whole in a cache of 1024 entries, so that a second request for a bank costs nothing.
//
// It reads "SFX/" + the bank's name under the start folder through the platform's file layer
// (buffered streams, not the counted file layer or the managed memory) and holds each file in
// a plain heap block. Every failure ends the program with a message naming the file: "Unable
// to find file %s", "Error reading from file %s", "Unable to read file %s" (also for a "CMP1"
// packed file, since no packing method exists to unpack it) and "Out of memory: unable to
// allocate %d bytes".
#pragma once

#include <string>

#include "core/types.h"

namespace fs {
struct Stream;
}

inline constexpr u32 kSndFileEntryCount = 1024;

struct SndFileEntry {
  u8* data = nullptr;
  u32 size = 0;
  i32 key = 0;   // the bank file number with the two name characters; -1 while being filled
  u32 flags = 0;  // bit 0 in use, bit 1 locked, bit 2 purgeable
};

// Clears the cache (SndInit calls it first).
void SndLoaderStart();
// The open bank file; does not return when it cannot be found.
fs::Stream* SndFindFile(u32 fileNumber, const char* mode);
// The cache entry holding the whole file, loaded now or found in the cache.
SndFileEntry* SndLoadFile(u32 fileNumber);
// Frees the entry's data; the entry becomes free.
void SndFreeFileEntry(SndFileEntry* entry);
// Frees every entry in use.
void SndLoaderFreeAll();
// The path the loader opens for a bank file ("SFX/PHYSICAL.22C" under the start folder).
std::string SndLoaderPath(u32 fileNumber);
// Files read from disk since the loader started (tests).
u32 SndLoaderReadCount();
