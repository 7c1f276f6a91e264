// The temporary shot files of a round and the shot header that heads every stored shot.
//
// Each local player's shots of a round go to SAVED\TEMP\PLRnnnnn.TMP: a 224-byte header with
// the size, offset and shot count of each of the 18 holes, then one block per hole in the order
// the holes were played. A block holds the shots' data one after another, then an index of
// 12-byte entries (data size, data offset within the block, kind). The block being played is
// always last, so a new shot overwrites the old index and writes it again after itself.
//
// A stored shot (in these files and in SAVED\SHOTS\SHOTnnnn.REC) starts with the 133-byte shot
// header below. Every layout is read and written field by field, low byte first, and every
// reader checks sizes and offsets against what it was given: a bad file gives 90, never a read
// outside it.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "core/types.h"

inline constexpr u32 kShotTempHeaderSize = 224;
inline constexpr u32 kShotIndexEntrySize = 12;
inline constexpr u16 kShotTempMagic = 0x0101;
inline constexpr u16 kShotTempHoles = 18;
inline constexpr u32 kShotHeaderSize = 133;
inline constexpr u16 kShotHeaderMagic = 769;

// Kinds of index entries, as the game flow writes them.
enum ShotEntryKind : u32 {
  kShotKindPlayed = 0,
  kShotKindPlayedOther = 1,
  kShotKindPenalty = 2,   // always followed by a kind-10 entry in the same hole
  kShotKindNoData = 3,
  kShotKindDrop = 4,
  kShotKindDropback = 5,  // data: the dropback's u16 value
  kShotKindMarker = 6,
  kShotKindPenaltyEnd = 10,
};

struct ShotTempHeader {
  u16 magic = kShotTempMagic;
  std::array<u32, kShotTempHoles> blockSize{};    // index included
  std::array<u32, kShotTempHoles> blockOffset{};  // 0 until the hole's first shot
  std::array<u16, kShotTempHoles> shots{};
};

struct ShotIndexEntry {
  u32 size = 0;
  u32 offset = 0;  // from the start of the hole's block
  u32 kind = 0;
};

void EncodeShotTempHeader(const ShotTempHeader& header, std::span<u8, kShotTempHeaderSize> out);
// 90 when fewer than 224 bytes are given or the first word is not 0x0101.
ErrorCode DecodeShotTempHeader(std::span<const u8> bytes, ShotTempHeader* header);
void EncodeShotIndexEntry(const ShotIndexEntry& entry, std::span<u8, kShotIndexEntrySize> out);
ShotIndexEntry DecodeShotIndexEntry(std::span<const u8, kShotIndexEntrySize> bytes);

// Size of the entry data a kind carries on its own (kinds 3, 6, 10: none; kind 5: two bytes);
// -1 for the kinds whose data is a recorded shot of any size.
i32 ShotKindFixedSize(u32 kind);

// Appends one entry of `kind` with `data` to hole `hole` (1..18) of player `player`'s file,
// creating the file when missing (a file that cannot be opened is fatal: "Failed to open %s\n").
// A kind-2 entry is followed by a kind-10 entry. 90 when the file is not a shot file, its hole
// lies outside it or is not the last block while another hole's shot comes after it.
ErrorCode SavAppendShotEntry(u16 player, u16 hole, u32 kind, std::span<const u8> data);
// Appends a kind-5 entry holding `value`.
ErrorCode SavWriteDropbackValue(u16 player, u16 hole, u16 value);
// Removes the last entry of the hole: the file is deleted when it held only that one shot, else
// shortened by the entry's data and index. Nothing happens without a file or an entry; a bad
// file is left as it is (90).
ErrorCode SavRemoveLastShot(u16 player, u16 hole);
// Reads entry `shot` (from 1) of the hole: its kind and data. 83 when the hole has no entries;
// 90 for a shot number beyond the hole's count and for entries or blocks outside the file.
ErrorCode SavReadShotEntry(u16 player, u16 hole, u16 shot, u32* kind, std::vector<u8>* data);

// ---- the shot header ----------------------------------------------------------------------

struct ShotHeader {
  std::array<char, 33> playerName{};  // 32 bytes in the file, always ended here
  std::array<char, 21> courseName{};  // 20 bytes in the file
  u16 courseNumber = 0;
  u8 handicapKind = 0;
  u16 windSlider = 0;
  u16 gustSlider = 0;
  u16 swingSlider = 0;
  i32 startToPin = 0;  // 16.16 metres
  i32 restToPin = 0;
  i32 shotLength = 0;
  u8 hole = 0;
  u8 club = 0;
  std::array<i32, 3> start{};  // the ball before the shot
  u16 aimScreenX = 0;
  u16 lie = 0;
  u16 shotSetting = 0;
  u32 savedAt = 0;  // seconds since 1970
  u8 handFlags = 0;  // bit 0 detail 1, bit 1 detail 2 (right-handed)
  u8 golfer = 0;
  u8 detail12 = 0;
  u8 strokesBefore = 0;
};

// Writes the 133 bytes; the bytes without meaning are zero.
void EncodeShotHeader(const ShotHeader& header, std::span<u8, kShotHeaderSize> out);
// 90 when fewer than 133 bytes are given or the magic is not 769. Names end at their field.
ErrorCode DecodeShotHeader(std::span<const u8> bytes, ShotHeader* header);
// Splits a stored shot (header + recorded block) after checking it is long enough.
ErrorCode SplitStoredShot(std::span<const u8> bytes, ShotHeader* header,
                          std::span<const u8>* block);
