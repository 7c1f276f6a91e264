// The network name book and the screen queues.
//
// The name book remembers the name of every network address seen in a lobby list, so that chat
// lines can show who spoke: one memory block of 42-byte records {NetAddress, 32-byte name},
// without limit but memory. The five queues are first-in, first-out lists of 64-byte entries in
// which the lobby screen and the game room park work for their timer ticks: a kind (0 a 60-byte
// record, 1 three values) and 60 bytes. Main thread only.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"

inline constexpr u32 kNetNameSize = 32;
inline constexpr u16 kNetQueues = 5;
inline constexpr u32 kNetQRecordSize = 60;

enum : u32 { kNetQRecord = 0, kNetQValues = 1 };

// 0 added; 1 already known (the stored name is kept). The name is cut at 31 characters.
u16 NetNameAdd(NetAddress address, const char* name);
// 1 and the stored name; 0 and the language's text for an unknown player. `out` holds 32 bytes.
u16 NetQGetName(NetAddress address, char* out);
// 1 with the record's index when all 10 bytes match; 0 otherwise.
u16 NetNameFind(const NetAddress& address, u32* index);
void NetNameClear();
u32 NetNameCount();

// Queues: 0, 1 for a queue outside 0..4, 2 when the queue cannot grow (nothing changes).
u16 NetQPushRecord(u16 queue, const u8* record60);
u16 NetQPushValues(u16 queue, u32 first, u32 second, u16 third);
// 0 (also on an empty queue); 2 when shrinking failed.
u16 NetQDropFirst(u16 queue);
u16 NetQGetCount(u16 queue);
// 0 with the oldest entry's kind and 60 bytes; 1 for a queue outside 0..4 or an empty one.
u16 NetQPeekFirst(u16 queue, u32* kind, u8* out60);
void NetQClear(u16 queue);
