// NetAddress: the 10 packed bytes that name a machine (and a role on it) in network play.
//
// {u8 D, u32 H, u8 C, u32 L}, H and L little-endian as everything inside an element. D and H
// name the machine: the router and the address lookup compare only those two, so an address
// that differs in C or L (the lobby and game-server kinds) reaches the same machine. All zero is
// the empty address; as a destination it means every machine.
#pragma once

#include <array>

#include "core/types.h"

using NetAddress = std::array<u8, 10>;

inline u8 NetAddrD(const NetAddress& a) { return a[0]; }
inline u32 NetAddrH(const NetAddress& a) {
  return static_cast<u32>(a[1]) | (static_cast<u32>(a[2]) << 8) | (static_cast<u32>(a[3]) << 16) |
         (static_cast<u32>(a[4]) << 24);
}
inline u8 NetAddrC(const NetAddress& a) { return a[5]; }
inline u32 NetAddrL(const NetAddress& a) {
  return static_cast<u32>(a[6]) | (static_cast<u32>(a[7]) << 8) | (static_cast<u32>(a[8]) << 16) |
         (static_cast<u32>(a[9]) << 24);
}

inline NetAddress NetAddrMake(u8 d, u32 h, u8 c, u32 l) {
  return {d,
          static_cast<u8>(h),
          static_cast<u8>(h >> 8),
          static_cast<u8>(h >> 16),
          static_cast<u8>(h >> 24),
          c,
          static_cast<u8>(l),
          static_cast<u8>(l >> 8),
          static_cast<u8>(l >> 16),
          static_cast<u8>(l >> 24)};
}

// The same machine: D and H equal.
inline bool NetAddrSameMachine(const NetAddress& a, const NetAddress& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3] && a[4] == b[4];
}

// D and H both 0: no machine in particular (as a destination, every machine).
inline bool NetAddrIsEveryMachine(const NetAddress& a) {
  return a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0 && a[4] == 0;
}

inline NetAddress* NetAddrClear(NetAddress* a) {
  a->fill(0);
  return a;
}
