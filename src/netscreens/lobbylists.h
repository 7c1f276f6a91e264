// The lobby list tables: the five sorted lists the lobby screen, the game room and the chat panel
// draw their lines from.
//
// Table 0 holds the users of the current lobby, 1 the members of the game room's game, 2 the
// lobbies, 3 the games; 4 is cleared with the others and filled by nobody. Each table is one
// memory block (owner MID_NETLIST) of 60-byte entries as the lobby client hands them over
// (net/lobbyclient.h: the 10-byte NetAddress at 0, the name in the 32 bytes from 14), kept in
// ascending byte order of the names; two entries of one name are never admitted, so the name is
// the key on insertion and the address the key on removal. A name that arrives without its
// terminator is compared over its 32 bytes only. Every entry added names its address in the
// name book (netscreens/netnames.h), so chat lines can say who spoke. Main thread only.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"

inline constexpr u16 kLobbyTables = 5;
inline constexpr u32 kLobbyEntryBytes = 60;
inline constexpr u32 kLobbyEntryNameAt = 14;
inline constexpr u32 kLobbyEntryNameBytes = 32;

// Results.
enum : u32 {
  kLobbyListOk = 0,
  kLobbyListBadTable = 1,
  kLobbyListNoMemory = 2,
  kLobbyListRemoved = 3,  // LobbyListDelete; LobbyListInsert: that name is there already
  kLobbyListAdded = 4,    // LobbyListInsert; LobbyListDelete, Get, Set: not there
};
inline constexpr u32 kLobbyListPresent = kLobbyListRemoved;
inline constexpr u32 kLobbyListAbsent = kLobbyListAdded;

// 4 with the new entry's position; 3 when an entry of that name exists (nothing changes).
u32 LobbyListInsert(u16 table, const u8* entry60, u16* position);
// 3 with the removed entry's old position (the first whose 10 address bytes match); 4 when none
// matches. A failed shrink returns 2 and leaves the table as it was.
u32 LobbyListDelete(u16 table, const NetAddress& address, u16* position);
u16 LobbyListCount(u16 table);
// 0 with entry `index` copied to `out60`; 4 past the end; 1 for a bad table.
u32 LobbyListGet(u16 table, u8* out60, u16 index);
// 0 with entry `index` replaced (the order is the caller's business); 4 past the end.
u32 LobbyListSet(u16 table, const u8* in60, u16 index);
// Frees the table's block.
void LobbyListClear(u16 table);
