// The game being made on this machine: its name and number of players, kept for the rest of the
// system, and the local server record both servers put at the root of their member trees.
//
// The network game creation panel (a network screen) sets the name and the count; the game
// server and the lobby server build the record. The record is 70 bytes (memory id 96):
//   0 NetAddress: own D and H, C = the kind given, L = 1    10 u32 4    14 the game name (32)
//   46 u16 1    48 u32 1    52 u16 the number of players    54 u16 0
//   56 u16 handle of an attached block (0 at first)    60 u16 x 4 and 68 u16: 0
// The tree uses offsets 54 (count of children), 56 (data), 60 (mark), 64 (children), 66
// (sub-lobbies) and 68 (next) of the same block (net/membertree.h).
#pragma once

#include "core/types.h"

inline constexpr u32 kLocalServerRecordSize = 70;
inline constexpr u32 kGameNameSize = 32;

// The game name (32 bytes, zero-terminated; empty at start).
const char* NscGetGameName();
void NscSetGameName(const char* name);
// 2 at start; the creation panel keeps it between 2 and 4.
u16 NscGetPlayerCount();
void NscSetPlayerCount(u16 count);
// Builds the record into *handle: 0, or the memory manager's error.
ErrorCode NscAddLocalServer(MemHandle* handle, u8 kind);
// Frees the attached block when there is one, then the record; *handle := 0.
void NscFreeLocalServer(MemHandle* handle);
