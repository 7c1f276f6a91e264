/*
 * Converts shot records between structs and their byte layouts, and edits a player's temporary
 * shot file in place. Appending, removing and reading follow one path: open the file, decode its
 * header, check the one hole's index through ReadIndex, act, and close. Nothing is kept in memory
 * between calls, so the file is the state they share and its header is read afresh for each entry.
 * Both editing paths work at the file's tail: they need the hole's block to end exactly at the
 * file's end, put the index behind the kept data, and store the header after that.
 */
#include "play/shotfiles.h"

#include <algorithm>
#include <cstring>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "play/savefolders.h"

// ---- layouts ------------------------------------------------------------------------------

void EncodeShotTempHeader(const ShotTempHeader& header, std::span<u8, kShotTempHeaderSize> out) {
  // The fields take 2 + 18 * 8 + 18 * 2 = 182 bytes, so this fill is what gives the remaining 42
  // of the 224 a defined value.
  std::fill(out.begin(), out.end(), u8{0});
  ByteWriter w(out);
  w.U16(header.magic);
  for (u16 h = 0; h < kShotTempHoles; ++h) {
    w.U32(header.blockSize[h]);
    w.U32(header.blockOffset[h]);
  }
  for (u16 h = 0; h < kShotTempHoles; ++h) w.U16(header.shots[h]);
}

// Decodes into a local copy, so on failure the caller's header keeps what it held.
// SavRemoveLastShot relies on this: after a failed read it still sums the default shot counts,
// which are zero.
ErrorCode DecodeShotTempHeader(std::span<const u8> bytes, ShotTempHeader* header) {
  if (bytes.size() < kShotTempHeaderSize) return kErrIncompatibleFile;
  ByteReader r(bytes.first(kShotTempHeaderSize));
  ShotTempHeader h;
  h.magic = r.U16();
  if (h.magic != kShotTempMagic) return kErrIncompatibleFile;
  for (u16 i = 0; i < kShotTempHoles; ++i) {
    h.blockSize[i] = r.U32();
    h.blockOffset[i] = r.U32();
  }
  for (u16 i = 0; i < kShotTempHoles; ++i) h.shots[i] = r.U16();
  if (!r.Ok()) return kErrIncompatibleFile;
  *header = h;
  return kErrNone;
}

void EncodeShotIndexEntry(const ShotIndexEntry& entry, std::span<u8, kShotIndexEntrySize> out) {
  WriteLeU32(out.data(), entry.size);
  WriteLeU32(out.data() + 4, entry.offset);
  WriteLeU32(out.data() + 8, entry.kind);
}

// The braces fill ShotIndexEntry in its declared order (size, offset, kind), so reordering that
// struct's members would silently swap the values.
ShotIndexEntry DecodeShotIndexEntry(std::span<const u8, kShotIndexEntrySize> bytes) {
  return {ReadLeU32(bytes.data()), ReadLeU32(bytes.data() + 4), ReadLeU32(bytes.data() + 8)};
}

// Both the writer (AppendOne) and the checker (ReadIndex) compare against this size. A kind not
// listed here falls to -1 and is accepted with data of any size, so a new fixed-size kind needs
// its own case.
i32 ShotKindFixedSize(u32 kind) {
  switch (kind) {
    case kShotKindNoData:
    case kShotKindMarker:
    case kShotKindPenaltyEnd:
      return 0;
    case kShotKindDropback:
      return 2;
    default:
      return -1;
  }
}

void EncodeShotHeader(const ShotHeader& header, std::span<u8, kShotHeaderSize> out) {
  // The fields and the skipped bytes reach offset 106; the fill zeroes the skipped ones and the 27
  // bytes from there to 133.
  std::fill(out.begin(), out.end(), u8{0});
  ByteWriter w(out);
  w.U16(kShotHeaderMagic);
  // Names are zero-padded to their fields; a name that fills its field has no ending zero.
  w.Bytes(std::span<const u8>(reinterpret_cast<const u8*>(header.playerName.data()), 32));
  w.Bytes(std::span<const u8>(reinterpret_cast<const u8*>(header.courseName.data()), 20));
  w.U16(header.courseNumber);
  w.U8(header.handicapKind);
  w.U16(header.windSlider);
  w.U16(header.gustSlider);
  w.U16(header.swingSlider);
  w.I32(header.startToPin);
  w.I32(header.restToPin);
  w.I32(header.shotLength);
  w.U8(header.hole);
  w.U8(header.club);
  for (i32 v : header.start) w.I32(v);
  w.U16(header.aimScreenX);
  w.U16(header.lie);
  w.Skip(2);
  w.U16(header.shotSetting);
  w.Skip(1);
  w.U32(header.savedAt);
  w.U8(header.handFlags);
  w.U8(header.golfer);
  w.U8(header.detail12);
  w.U8(header.strokesBefore);
}

// Must mirror EncodeShotHeader field for field, the two skips included, since a width changed on
// one side shifts everything after it. Longer input is accepted and the bytes past the header are
// ignored, which lets SplitStoredShot pass a whole stored shot.
ErrorCode DecodeShotHeader(std::span<const u8> bytes, ShotHeader* header) {
  if (bytes.size() < kShotHeaderSize) return kErrIncompatibleFile;
  ByteReader r(bytes.first(kShotHeaderSize));
  if (r.U16() != kShotHeaderMagic) return kErrIncompatibleFile;
  ShotHeader h;
  // The arrays are one longer than the fields, so a full field still ends.
  r.Bytes(std::span<u8>(reinterpret_cast<u8*>(h.playerName.data()), 32));
  r.Bytes(std::span<u8>(reinterpret_cast<u8*>(h.courseName.data()), 20));
  h.courseNumber = r.U16();
  h.handicapKind = r.U8();
  h.windSlider = r.U16();
  h.gustSlider = r.U16();
  h.swingSlider = r.U16();
  h.startToPin = r.I32();
  h.restToPin = r.I32();
  h.shotLength = r.I32();
  h.hole = r.U8();
  h.club = r.U8();
  for (i32& v : h.start) v = r.I32();
  h.aimScreenX = r.U16();
  h.lie = r.U16();
  r.Skip(2);
  h.shotSetting = r.U16();
  r.Skip(1);
  h.savedAt = r.U32();
  h.handFlags = r.U8();
  h.golfer = r.U8();
  h.detail12 = r.U8();
  h.strokesBefore = r.U8();
  if (!r.Ok()) return kErrIncompatibleFile;
  *header = h;
  return kErrNone;
}

ErrorCode SplitStoredShot(std::span<const u8> bytes, ShotHeader* header,
                          std::span<const u8>* block) {
  // The decoder has refused anything shorter than the header, so the subspan below stays in range;
  // exactly 133 bytes give an empty block. The block is a view into the caller's bytes, not a
  // copy, and lasts only as long as they do.
  if (ErrorCode e = DecodeShotHeader(bytes, header); e != kErrNone) return e;
  *block = bytes.subspan(kShotHeaderSize);
  return kErrNone;
}

// ---- the files ----------------------------------------------------------------------------

namespace {

// A short read counts as failure. Zero length succeeds after the seek alone, which entries without
// data need, as their empty vector may have a null data pointer.
bool ReadExact(int handle, u32 at, void* buffer, u32 length) {
  if (FilSeek(handle, static_cast<i32>(at), SEEK_SET) != static_cast<i32>(at)) return false;
  return length == 0 || FilRead(handle, buffer, length) == static_cast<i32>(length);
}

bool WriteExact(int handle, u32 at, const void* buffer, u32 length) {
  if (FilSeek(handle, static_cast<i32>(at), SEEK_SET) != static_cast<i32>(at)) return false;
  return length == 0 || FilWrite(handle, buffer, length) == static_cast<i32>(length);
}

ErrorCode ReadHeader(int handle, ShotTempHeader* header) {
  std::array<u8, kShotTempHeaderSize> bytes{};
  if (!ReadExact(handle, 0, bytes.data(), kShotTempHeaderSize)) return kErrIncompatibleFile;
  return DecodeShotTempHeader(bytes, header);
}

bool WriteHeader(int handle, const ShotTempHeader& header) {
  std::array<u8, kShotTempHeaderSize> bytes{};
  EncodeShotTempHeader(header, bytes);
  return WriteExact(handle, 0, bytes.data(), kShotTempHeaderSize);
}

// The hole's index, after checking that its block lies inside the file, behind the header,
// has room for its index, and that every entry's data lies inside the block before the index.
ErrorCode ReadIndex(int handle, const ShotTempHeader& header, u16 h, u32 fileLength,
                    std::vector<ShotIndexEntry>* index) {
  // The header's 32-bit values are widened first so that the sums below cannot wrap: an offset of
  // 0xFFFFFFF0 with size 0x20 would otherwise come out as 0x10 and pass the length check.
  const u64 n = header.shots[h];
  const u64 offset = header.blockOffset[h];
  const u64 size = header.blockSize[h];
  if (offset < kShotTempHeaderSize || offset + size > fileLength || size < n * kShotIndexEntrySize) {
    return kErrIncompatibleFile;
  }
  // The index fills the end of the block, so what precedes it is data. A 174-byte block with two
  // entries has 174 - 24 = 150 data bytes: an entry at offset 100 may hold 50 bytes, but 51 is
  // refused.
  const u64 dataSize = size - n * kShotIndexEntrySize;
  std::vector<u8> bytes(n * kShotIndexEntrySize);
  if (!ReadExact(handle, static_cast<u32>(offset + dataSize), bytes.data(),
                 static_cast<u32>(bytes.size()))) {
    return kErrIncompatibleFile;
  }
  index->clear();
  for (u64 i = 0; i < n; ++i) {
    const ShotIndexEntry e = DecodeShotIndexEntry(
        std::span<const u8, kShotIndexEntrySize>(bytes.data() + i * kShotIndexEntrySize,
                                                 kShotIndexEntrySize));
    const i32 fixed = ShotKindFixedSize(e.kind);
    if (static_cast<u64>(e.offset) + e.size > dataSize) return kErrIncompatibleFile;
    if (fixed >= 0 && e.size != static_cast<u32>(fixed)) return kErrIncompatibleFile;
    index->push_back(e);
  }
  return kErrNone;
}

bool WriteIndex(int handle, u32 at, const std::vector<ShotIndexEntry>& index) {
  std::vector<u8> bytes(index.size() * kShotIndexEntrySize);
  for (std::size_t i = 0; i < index.size(); ++i) {
    EncodeShotIndexEntry(index[i], std::span<u8, kShotIndexEntrySize>(
                                       bytes.data() + i * kShotIndexEntrySize, kShotIndexEntrySize));
  }
  return WriteExact(handle, at, bytes.data(), static_cast<u32>(bytes.size()));
}

// Callers subtract 1 from the hole and index the header's arrays with it, so hole 0 must be turned
// away here before it wraps.
bool ValidHoleAndPlayer(u16 player, u16 hole) {
  return player < kSavTempShotFileCount && hole >= 1 && hole <= kShotTempHoles;
}

// Takes the hole's index from 0, unlike the public functions. For example, 100 bytes appended to a
// fresh 224-byte file go to 224 with their index at 324, giving a 112-byte block. A further 50
// bytes for that hole go to 324, over the old index, and the two-entry index follows at 374; the
// block is then 174 bytes and the file 398.
ErrorCode AppendOne(int handle, u16 h, u32 kind, std::span<const u8> data) {
  const i32 fixed = ShotKindFixedSize(kind);
  if (fixed >= 0 && data.size() != static_cast<std::size_t>(fixed)) return kErrIncompatibleFile;
  ShotTempHeader header;
  if (ErrorCode e = ReadHeader(handle, &header); e != kErrNone) return e;
  const i32 length = FilLength(handle);
  if (length < static_cast<i32>(kShotTempHeaderSize)) return kErrIncompatibleFile;
  const u32 fileLength = static_cast<u32>(length);
  // The count is 16 bits wide; one more shot would wrap it to 0 and make the hole look empty.
  if (header.shots[h] == 0xFFFF) return kErrIncompatibleFile;
  std::vector<ShotIndexEntry> index;
  u32 dataEnd;  // where the new data goes, from the block start
  if (header.shots[h] > 0) {
    if (ErrorCode e = ReadIndex(handle, header, h, fileLength, &index); e != kErrNone) return e;
    // The new data overwrites the index, which only works when the block is the file's last.
    if (static_cast<u64>(header.blockOffset[h]) + header.blockSize[h] != fileLength) {
      return kErrIncompatibleFile;
    }
    dataEnd = header.blockSize[h] - static_cast<u32>(index.size()) * kShotIndexEntrySize;
  } else {
    // A hole without shots starts its block at the current end of the file, whatever offset the
    // header held for it.
    header.blockOffset[h] = fileLength;
    header.blockSize[h] = 0;
    dataEnd = 0;
  }
  // The old index is overwritten and written again one entry longer, so the file grows by the data
  // and a single entry. The limit keeps positions within the signed 32-bit range that FilSeek
  // takes, and it is tested before anything is written.
  const u64 grown = static_cast<u64>(fileLength) + data.size() + kShotIndexEntrySize;
  if (grown > 0x7FFFFFFF) return kErrWriteFileNamed;
  const u32 blockStart = header.blockOffset[h];
  if (!WriteExact(handle, blockStart + dataEnd, data.data(), static_cast<u32>(data.size()))) {
    return kErrWriteFileNamed;
  }
  // The entry's offset counts from the block start, not the file start, and must equal the place
  // the data was just written to.
  index.push_back({static_cast<u32>(data.size()), dataEnd, kind});
  if (!WriteIndex(handle, blockStart + dataEnd + static_cast<u32>(data.size()), index)) {
    return kErrWriteFileNamed;
  }
  header.blockSize[h] += static_cast<u32>(data.size()) + kShotIndexEntrySize;
  header.shots[h] += 1;
  return WriteHeader(handle, header) ? kErrNone : kErrWriteFileNamed;
}

}  // namespace

ErrorCode SavAppendShotEntry(u16 player, u16 hole, u32 kind, std::span<const u8> data) {
  if (!ValidHoleAndPlayer(player, hole)) return kErrIncompatibleFile;
  char name[64];
  SavTempShotFileName(name, sizeof name, player);
  int handle = -1;
  if (FilAccess(name, 0) != 0) {
    // A fresh file: the header alone, with the magic and every hole empty. The folders are
    // made at start; one removed since is made again rather than end the round.
    SavCreateFolders();
    FilOpen(&handle, name, kFilFatal);
    const bool written = WriteHeader(handle, ShotTempHeader{});
    FilClose(handle);
    if (!written) return kErrWriteFileNamed;
  }
  // The result is not tested because kFilFatal ends the program when the open fails.
  FilOpen(&handle, name, kFilReadWrite | kFilFatal);
  const u16 h = static_cast<u16>(hole - 1);
  ErrorCode result = AppendOne(handle, h, kind, data);
  // The second AppendOne reads back the header and index that the first has just stored, so the
  // closing entry lands directly behind the penalty in the same block.
  if (result == kErrNone && kind == kShotKindPenalty) {
    result = AppendOne(handle, h, kShotKindPenaltyEnd, {});
  }
  FilClose(handle);
  return result;
}

ErrorCode SavWriteDropbackValue(u16 player, u16 hole, u16 value) {
  std::array<u8, 2> bytes{};
  WriteLeU16(bytes.data(), value);
  return SavAppendShotEntry(player, hole, kShotKindDropback, bytes);
}

ErrorCode SavRemoveLastShot(u16 player, u16 hole) {
  if (!ValidHoleAndPlayer(player, hole)) return kErrIncompatibleFile;
  char name[64];
  SavTempShotFileName(name, sizeof name, player);
  if (FilAccess(name, 0) != 0) return kErrNone;
  int handle = -1;
  if (FilOpen(&handle, name, kFilReadWrite) != kErrNone) return kErrIncompatibleFile;
  const u16 h = static_cast<u16>(hole - 1);
  ShotTempHeader header;
  ErrorCode result = ReadHeader(handle, &header);
  const i32 length = FilLength(handle);
  if (result == kErrNone && length < static_cast<i32>(kShotTempHeaderSize)) {
    result = kErrIncompatibleFile;
  }
  // Counts the shots of all 18 holes, to tell below whether the file would be left with none.
  u32 total = 0;
  for (u16 n : header.shots) total += n;
  std::vector<ShotIndexEntry> index;
  if (result == kErrNone && header.shots[h] > 0) {
    result = ReadIndex(handle, header, h, static_cast<u32>(length), &index);
    // Cutting only works on the file's last block.
    if (result == kErrNone &&
        static_cast<u64>(header.blockOffset[h]) + header.blockSize[h] != static_cast<u32>(length)) {
      result = kErrIncompatibleFile;
    }
  }
  // The file has not been changed up to here, so a bad file and a hole with nothing to remove both
  // leave it as it was.
  if (result != kErrNone || header.shots[h] == 0) {
    FilClose(handle);
    return result;
  }
  // The hole is known to have a shot, so a total of 1 means that shot is the whole content. The
  // handle is closed before the file is deleted.
  if (total == 1) {
    FilClose(handle);
    FilRemove(name);
    return kErrNone;
  }
  const u32 blockStart = header.blockOffset[h];
  if (index.size() > 1) {
    const ShotIndexEntry last = index.back();
    index.pop_back();
    const u32 cut = last.size + kShotIndexEntrySize;
    // The index has already lost its last entry, hence the + 1 to count the old one. With entries
    // of 100 and 50 bytes in a 174-byte block, 174 - 24 - 50 = 100 bytes are kept; the one-entry
    // index goes there, and cutting 50 + 12 = 62 bytes leaves a block of 112.
    const u32 keptData = header.blockSize[h] - static_cast<u32>(index.size() + 1) * kShotIndexEntrySize -
                         last.size;
    if (!WriteIndex(handle, blockStart + keptData, index) ||
        FilTruncate(handle, length - static_cast<i32>(cut)) != kErrNone) {
      result = kErrWriteFileNamed;
    }
    header.blockSize[h] -= cut;
    header.shots[h] -= 1;
  } else {
    // This was the hole's only entry, so its whole block goes, index included. The zeroed fields
    // make the next append start a new block at the file's end.
    if (FilTruncate(handle, length - static_cast<i32>(header.blockSize[h])) != kErrNone) {
      result = kErrWriteFileNamed;
    }
    header.blockSize[h] = 0;
    header.blockOffset[h] = 0;
    header.shots[h] = 0;
  }
  if (result == kErrNone && !WriteHeader(handle, header)) result = kErrWriteFileNamed;
  FilClose(handle);
  return result;
}

ErrorCode SavReadShotEntry(u16 player, u16 hole, u16 shot, u32* kind, std::vector<u8>* data) {
  if (!ValidHoleAndPlayer(player, hole)) return kErrIncompatibleFile;
  char name[64];
  SavTempShotFileName(name, sizeof name, player);
  int handle = -1;
  if (FilOpen(&handle, name, kFilRead) != kErrNone) return kErrSavedShotReload;
  const u16 h = static_cast<u16>(hole - 1);
  ShotTempHeader header;
  ErrorCode result = ReadHeader(handle, &header);
  const i32 length = FilLength(handle);
  std::vector<ShotIndexEntry> index;
  // Tested before the shot number, so an empty hole gives the reload error for any number, 0
  // included. A file that cannot be opened gives the same error.
  if (result == kErrNone && header.shots[h] == 0) result = kErrSavedShotReload;
  if (result == kErrNone && (shot == 0 || shot > header.shots[h])) result = kErrIncompatibleFile;
  if (result == kErrNone) result = ReadIndex(handle, header, h, static_cast<u32>(length), &index);
  if (result == kErrNone) {
    const ShotIndexEntry& e = index[shot - 1];
    // Read into a local buffer and handed over only when complete, so a failed read leaves the
    // caller's kind and data alone. Unlike the editing functions, this works for a block anywhere
    // in the file.
    std::vector<u8> bytes(e.size);
    if (ReadExact(handle, header.blockOffset[h] + e.offset, bytes.data(), e.size)) {
      *kind = e.kind;
      *data = std::move(bytes);
    } else {
      result = kErrIncompatibleFile;
    }
  }
  FilClose(handle);
  return result;
}
