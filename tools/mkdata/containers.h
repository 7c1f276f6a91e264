// Containers for the demo data set: concatenated data files (an .IND index with its .CMP data
// file) and .grp group archives, written in the game's formats.
//
// Concatenated data file. The data file is the members one after another; the index, all
// little-endian: u16 0x0100, u32 member count M, u16 layout, u16 type count T, u16 numbering,
// then type entries of 266 bytes (name 255 bytes zero-terminated, extension with its dot 5
// bytes, u16 d, u32 K) and M u32 end positions. Two layouts:
//   - by name (0xFF00): one type entry per member holding the member's own file name; any
//     names will do.
//   - by type (0x00FF): one entry per type (file extension), naming the type's first member;
//     a member's number is the last d + 1 characters of its base name, counted from the first
//     member's number. Every type must hold the same count of members with consecutive
//     numbers. Numbering 0x00FF stores them type after type, 0x0FF0 number after number
//     (member r of type t at T x r + t).
//
// Group archive: bytes 0-7 "TMGRP\0\0\1", u32 entry count N at 8, u32 archive size at 12, 4
// zero bytes, then N + 1 directory entries of 16 bytes from byte 20 (the 8.3 name in 11 bytes,
// upper case, base and extension blank-padded, no dot; a zero byte; the u32 offset of the
// member), the last giving the end of the last member; the members follow the directory.
//
// Builders return false, and write nothing, for input the format cannot hold (names too long,
// types of unequal counts, numbers that overflow their digits, more than 2 GB).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint16_t kMkCrushNumberingByType = 0x00FF;
inline constexpr uint16_t kMkCrushNumberingByNumber = 0x0FF0;

struct MkCrushMember {
  std::string name;  // the file name the game asks for, e.g. "010007.JPG"
  std::vector<uint8_t> bytes;
};

struct MkCrushType {
  std::string firstName;  // the first member's name, e.g. "010001.JPG"; its extension is the type's
  uint16_t digits = 0;    // d: the member number is the last d + 1 characters of the base name
  std::vector<std::vector<uint8_t>> members;  // in number order from firstName's number
};

struct MkCrushFiles {
  std::vector<uint8_t> index;
  std::vector<uint8_t> data;
};

// Layout 0xFF00: members in the order given.
bool MkBuildCrushByName(const std::vector<MkCrushMember>& members, MkCrushFiles* out);
// Layout 0x00FF with numbering kMkCrushNumberingByType or kMkCrushNumberingByNumber.
bool MkBuildCrushByType(const std::vector<MkCrushType>& types, uint16_t numbering,
                        MkCrushFiles* out);
// Writes both files (making their folders). False when either cannot be written.
bool MkWriteCrushFiles(const std::string& indexPath, const std::string& dataPath,
                       const MkCrushFiles& files);

struct MkGroupMember {
  std::string name;  // an 8.3 file name, e.g. "hotsp03.txt"
  std::vector<uint8_t> bytes;
};

// The whole archive. False for a name without an 8.3 form or a duplicate name.
bool MkBuildGroupArchive(const std::vector<MkGroupMember>& members, std::vector<uint8_t>* out);
// Builds the archive and writes it to `path` (making its folder).
bool MkWriteGroupArchive(const std::string& path, const std::vector<MkGroupMember>& members);
