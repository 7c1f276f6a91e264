// The lobby and logon records; see logonrecord.h.
#include "net/logonrecord.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "platform/statereset.h"

namespace {

struct State {
  LobbyRecord lobby;
  LobbyLogon logon;
  u16 extDiffers = 0;
};
State g;
std::atomic<u16> gExtMatches{1};

void CopyName(char (&to)[kLobbyNameSize], const char* name) {
  std::memset(to, 0, sizeof to);
  if (name) std::snprintf(to, sizeof to, "%s", name);
}

void Reset() {
  g = State{};
  gExtMatches = 1;
}
const StateReset kStateReset(kStateLayerNet, Reset);

}  // namespace

void NETSetLobbyName(const char* name) { CopyName(g.lobby.name, name); }
void NETSetLobbyAddress(const NetAddress& address) { g.lobby.address = address; }
LobbyRecord* NETGetLobbyRecord() { return &g.lobby; }

u16 NETGetLobbyAddress(NetAddress* out) {
  *out = g.lobby.address;
  return g.lobby.address == NetAddress{} ? kNetNotLoggedOn : 0;
}

void NETSetLobbyServerAddr(const NetAddress& address) { g.logon.serverAddr = address; }
const NetAddress* NETGetLobbyServerAddr() { return &g.logon.serverAddr; }
void NETSetLobbyPktAddress(const NetAddress& address) { g.logon.pktAddress = address; }

u16 NETGetLobbyPktAddress(NetAddress* out) {
  if (!g.logon.loggedOn) return kNetNotLoggedOn;
  *out = g.logon.pktAddress;
  return 0;
}

u16 NETIsPktAddressLZero() { return NetAddrL(g.logon.pktAddress) == 0 ? 1 : 0; }

void NETSetLobbyCounts(u16 users, u16 lobbies, u16 games) {
  g.logon.users = users;
  g.logon.lobbies = lobbies;
  g.logon.games = games;
}

u16 NETGetLobbyCounts(u16* users, u16* lobbies, u16* games) {
  if (!g.logon.loggedOn) return kNetNotLoggedOn;
  *users = g.logon.users;
  *lobbies = g.logon.lobbies;
  *games = g.logon.games;
  return 0;
}

void NETAddLobbyCounts(i16 users, i16 lobbies, i16 games) {
  g.logon.users = static_cast<u16>(g.logon.users + users);
  g.logon.lobbies = static_cast<u16>(g.logon.lobbies + lobbies);
  g.logon.games = static_cast<u16>(g.logon.games + games);
}

LobbyLogon* NETGetLogonRecord() { return &g.logon; }
void NETSetLogonLobbyName(const char* name) { CopyName(g.logon.lobbyName, name); }

void NETSetLogonData(MemHandle data, u16 size) {
  if (g.logon.data != 0 && g.logon.data != data) MemFreeMemory(&g.logon.data);
  g.logon.data = data;
  g.logon.dataSize = size;
}

void NETGetLogonData(MemHandle* data, u16* size) {
  *data = g.logon.data;
  *size = g.logon.dataSize;
}

void NETFreeLogonData() {
  if (g.logon.data != 0) MemFreeMemory(&g.logon.data);
  g.logon.dataSize = 0;
}

void NETSetLogonExtAddress(const NetAddress& address) {
  g.logon.extAddress = NetAddrMake(NetAddrD(address), NetAddrH(address), 0, 0);
}

u16 NETGetLogonExtAddress(NetAddress* out) {
  if (!g.logon.loggedOn) return kNetNotLoggedOn;
  *out = g.logon.extAddress;
  return 0;
}

u16 NETIsLogonExtAddress(const NetAddress& address) {
  return g.logon.loggedOn && NetAddrSameMachine(address, g.logon.extAddress) ? 1 : 0;
}

void NETSetExtAddrDiffers(u16 on) { g.extDiffers = on ? 1 : 0; }
u16 NETExtAddrDiffers() { return g.extDiffers; }
void NETSetExtAddrMatches(u16 on) { gExtMatches = on ? 1 : 0; }
u16 NETExtAddrMatches() { return gExtMatches.load(); }
void NETSetLoggedOn(u16 on) { g.logon.loggedOn = on ? 1 : 0; }
u16 NETIsLoggedOn() { return g.logon.loggedOn; }
