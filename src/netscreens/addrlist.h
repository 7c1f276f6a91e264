// Address lists: three sorted sets of network addresses the network screens keep.
//
// List 0 holds the players picked in the game room and the chat panel (the addressees of a
// message or an invitation); lists 1 and 2 are cleared with it when network play ends. Each list
// is one memory block of 10-byte NetAddress records kept in order of H (unsigned, ascending);
// records of equal H stay in the order they were inserted. Main thread only.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"

inline constexpr u16 kAddrLists = 3;

// Results.
enum : u16 {
  kAddrListOk = 0,
  kAddrListBadList = 1,
  kAddrListNoMemory = 2,
  kAddrListPresent = 3,  // also: AddrListGetEntry copied the record
  kAddrListAbsent = 4,   // also: AddrListGetEntry's index past the end
};

u16 AddrListInsert(u16 list, const NetAddress& address);
u16 AddrListDelete(u16 list, const NetAddress& address);
// 1 when the address was inserted, 0 when it was removed (or either failed).
u16 AddrListToggle(u16 list, const NetAddress& address);
u16 AddrListCount(u16 list);
u16 AddrListContains(u16 list, const NetAddress& address);
void AddrListClear(u16 list);
// 3 with the record at `index` in *out; 4 when index >= count (or the list does not exist).
u16 AddrListGetEntry(u16 list, u16 index, NetAddress* out);
