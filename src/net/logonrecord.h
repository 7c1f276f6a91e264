// The lobby and logon records of the network core: the lobby this machine is in, and what the
// lobby server said at logon (its address, the packet address, this machine's address as the
// server sees it, the numbers of users, lobbies and games, the lobby's data block), with the
// flags that say whether that external address differs from or matches this machine's own.
//
// The lobby client fills them from the logon reply and the first created message; the senders,
// the TCP/IP driver (the probe answer) and the screens read them. Main thread, but for the
// "matches" flag, which the driver's accept thread reads. The readers of logon data answer 14
// while this machine is not logged on.
#pragma once

#include "core/types.h"
#include "net/netaddress.h"

inline constexpr u32 kLobbyNameSize = 32;
inline constexpr u16 kNetNotLoggedOn = 14;

struct LobbyRecord {
  char name[kLobbyNameSize] = {};
  NetAddress address{};
};

struct LobbyLogon {
  char lobbyName[kLobbyNameSize] = {};
  NetAddress serverAddr{};   // "PPktAddr", element 135 of the logon reply
  NetAddress pktAddress{};   // "PPKTADDRESS", element 145
  NetAddress extAddress{};   // "EXT_ADDR", element 133: D and H only
  u16 users = 0, lobbies = 0, games = 0;
  MemHandle data = 0;        // element 162
  u16 dataSize = 0;
  u16 loggedOn = 0;
};

void NETSetLobbyName(const char* name);
void NETSetLobbyAddress(const NetAddress& address);
LobbyRecord* NETGetLobbyRecord();
// 14 when the lobby address is all zero.
u16 NETGetLobbyAddress(NetAddress* out);

void NETSetLobbyServerAddr(const NetAddress& address);
const NetAddress* NETGetLobbyServerAddr();
void NETSetLobbyPktAddress(const NetAddress& address);
u16 NETGetLobbyPktAddress(NetAddress* out);
u16 NETIsPktAddressLZero();
void NETSetLobbyCounts(u16 users, u16 lobbies, u16 games);
u16 NETGetLobbyCounts(u16* users, u16* lobbies, u16* games);
void NETAddLobbyCounts(i16 users, i16 lobbies, i16 games);

LobbyLogon* NETGetLogonRecord();
void NETSetLogonLobbyName(const char* name);
// The logon record takes the block (freeing one it held).
void NETSetLogonData(MemHandle data, u16 size);
void NETGetLogonData(MemHandle* data, u16* size);
// Keeps D and H, C and L zero.
void NETSetLogonExtAddress(const NetAddress& address);
u16 NETGetLogonExtAddress(NetAddress* out);
// 1 when D and H are the stored external address's (0 when not logged on).
u16 NETIsLogonExtAddress(const NetAddress& address);

void NETSetExtAddrDiffers(u16 on);
u16 NETExtAddrDiffers();
// 1 at start; cleared by the lobby-server link.
void NETSetExtAddrMatches(u16 on);
u16 NETExtAddrMatches();
void NETSetLoggedOn(u16 on);
u16 NETIsLoggedOn();
