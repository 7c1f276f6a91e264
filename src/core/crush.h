// Concatenated data files: thousands of small course files kept as one data file and its index.
//
// The index file (.IND) is read whole into two blocks of the memory manager, the type table
// and the offset table; the data file (.CMP) holds the members one after another, and a
// member's bytes run from the end of the member before it (0 for the first) to its own end
// position. The caller keeps the 12-byte header and the two handles and asks for a member's
// start and size by its file name, then reads those bytes from the data file itself.
//
// Index file, little-endian:
//   0   u16 0x0100
//   2   u32 member count M (entries of the offset table)
//   6   u16 layout: 0xFF00 (one type entry per member, found by name) or 0x00FF (by type)
//   8   u16 type count T (layout 0x00FF)
//   10  u16 numbering (layout 0x00FF): 0x00FF members grouped by type, 0x0FF0 by number
//   12  E type entries of 266 bytes (E = M for 0xFF00, T for 0x00FF):
//         0 name (255 bytes, zero-terminated), 255 extension with its dot (5 bytes),
//         260 u16 d (the member number is the last d + 1 characters of the base name),
//         262 u32 K (members of the type)
//   12 + 266E  M u32 end positions
//
// With layout 0x00FF a name such as "010007.JPG" is found from its extension (the type) and
// the number its base name ends with, counted from the number of the type's first member.
#pragma once

#include <array>

#include "core/types.h"

inline constexpr u16 kCrushMagic = 0x0100;
inline constexpr u16 kCrushLayoutByName = 0xFF00;
inline constexpr u16 kCrushLayoutByType = 0x00FF;
inline constexpr u16 kCrushNumberingByType = 0x00FF;
inline constexpr u16 kCrushNumberingByNumber = 0x0FF0;
inline constexpr u32 kCrushHeaderSize = 12;
inline constexpr u32 kCrushTypeEntrySize = 266;

// The index file's first 12 bytes, as read.
using CrushHeader = std::array<u8, kCrushHeaderSize>;

// Reads the index file (a missing file is fatal, naming it) into a type-table block and an
// offset-table block (owner MID_CRUSHER) and fills the header. 82 when the first word or the
// layout is wrong, or when the file is shorter than its header says or names no member; the
// out handles are then left as they were. A failed allocation is fatal.
ErrorCode CrushOpenIndex(const char* indexFileName, CrushHeader* header, MemHandle* typeTable,
                         MemHandle* offsetTable);

// The member's number in the offset table, or -1 when the name is not a member (a number out
// of the type's range, a name too short to hold its number, an unknown layout or numbering, or
// tables too small for what the header claims). The caller's name is not changed; names are
// compared without regard to case.
i32 CrushGetMemberIndex(const char* memberName, const CrushHeader& header, MemHandle typeTable,
                        MemHandle offsetTable);
// The member's start position in the data file, or -1 as above (and for offsets that run
// backwards or beyond 2 GB).
i32 CrushGetMemberOffset(const char* memberName, const CrushHeader& header, MemHandle typeTable,
                         MemHandle offsetTable);
// The member's size in bytes, or -1 as above.
i32 CrushGetMemberSize(const char* memberName, const CrushHeader& header, MemHandle typeTable,
                       MemHandle offsetTable);
