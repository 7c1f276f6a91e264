// Group archives (.grp): a set of small files loaded whole into one block and used in place.
//
// The archive is read into a block of the memory manager with GrpLoadFile; GrpFindMember then
// gives the address and size of a member inside that block, found by its 8.3 file name. The
// block belongs to the caller, who frees it with MemFreeMemory; member addresses are good until
// then.
//
// Archive layout, little-endian:
//   0   8 bytes not read (the writer puts its own mark there)
//   8   u32 entry count N
//   12  8 bytes not read
//   20  N + 1 directory entries of 16 bytes: the name in 8.3 form (11 bytes: base blank-padded
//       to 8, extension blank-padded to 3, no dot, upper case), one byte not read, and the u32
//       offset of the member from the start of the archive. Entry N gives the end of the last
//       member.
// An archive whose directory or offsets reach beyond its own bytes is refused.
#pragma once

#include "core/types.h"

inline constexpr u32 kGrpDirectoryStart = 20;
inline constexpr u32 kGrpEntrySize = 16;
inline constexpr u32 kGrpNameSize = 11;

// Loads data path `path` + `fileName` whole. The archive's block, or 0 when the file cannot
// be loaded or its directory does not fit in it (nothing is then left allocated).
MemHandle GrpLoadFile(DataPathIndex path, const char* fileName);

// The address of the member's bytes inside the archive's block, with its size in `*size`; null
// (and a size of 0) when the archive has no such member or its entry is damaged. The name is
// compared in upper case; the caller's text is not changed.
u8* GrpFindMember(MemHandle archive, const char* memberName, u32* size);

// The 11-character 8.3 form of a file name, upper case (no terminator is written). Names that
// have no 8.3 form end the program: longer than 12 characters, nothing before the dot, a base
// of more than 8 characters or an extension of more than 3.
void GrpMakeName(const char* fileName, char (&name)[kGrpNameSize]);
