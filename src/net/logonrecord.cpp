// The lobby and logon records; see logonrecord.h.
#include "net/logonrecord.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "platform/statereset.h"

namespace {

// Holds the current lobby and the results of the logon as one shared state, which the setters fill
// and the getters read back. The getters for the packet address, the counts and the external
// address answer only while the logged-on flag is set; the setters do not check it. The logon
// record owns its data block and frees it when a different one replaces it.
struct LogonRecordState {
  LobbyRecord lobby;
  LobbyLogon logon;
  u16 extDiffers = 0;
};
LogonRecordState gLogonRecord;
// Kept outside the state struct because an atomic cannot be copy-assigned, which is how the reset
// restores the whole struct; the reset sets this one separately.
std::atomic<u16> gExtMatches{1};

void CopyName(char (&to)[kLobbyNameSize], const char* name) {
  std::memset(to, 0, sizeof to);
  if (name) std::snprintf(to, sizeof to, "%s", name);
}

void ResetLogonRecord() {
  gLogonRecord = LogonRecordState{};
  gExtMatches = 1;
}
const StateReset kLogonRecordReset(kStateLayerNet, ResetLogonRecord);

}  // namespace

void NETSetLobbyName(const char* name) { CopyName(gLogonRecord.lobby.name, name); }
void NETSetLobbyAddress(const NetAddress& address) { gLogonRecord.lobby.address = address; }
LobbyRecord* NETGetLobbyRecord() { return &gLogonRecord.lobby; }

// The address is written out even when the answer is 14, whereas NETGetLobbyPktAddress leaves its
// output untouched in that case.
u16 NETGetLobbyAddress(NetAddress* out) {
  *out = gLogonRecord.lobby.address;
  return gLogonRecord.lobby.address == NetAddress{} ? kNetNotLoggedOn : 0;
}

void NETSetLobbyServerAddr(const NetAddress& address) { gLogonRecord.logon.serverAddr = address; }
const NetAddress* NETGetLobbyServerAddr() { return &gLogonRecord.logon.serverAddr; }
void NETSetLobbyPktAddress(const NetAddress& address) { gLogonRecord.logon.pktAddress = address; }

u16 NETGetLobbyPktAddress(NetAddress* out) {
  if (!gLogonRecord.logon.loggedOn) return kNetNotLoggedOn;
  *out = gLogonRecord.logon.pktAddress;
  return 0;
}

// Does not look at the logged-on flag, so a fresh all-zero record answers 1.
u16 NETIsPktAddressLZero() { return NetAddrL(gLogonRecord.logon.pktAddress) == 0 ? 1 : 0; }

void NETSetLobbyCounts(u16 users, u16 lobbies, u16 games) {
  gLogonRecord.logon.users = users;
  gLogonRecord.logon.lobbies = lobbies;
  gLogonRecord.logon.games = games;
}

u16 NETGetLobbyCounts(u16* users, u16* lobbies, u16* games) {
  if (!gLogonRecord.logon.loggedOn) return kNetNotLoggedOn;
  *users = gLogonRecord.logon.users;
  *lobbies = gLogonRecord.logon.lobbies;
  *games = gLogonRecord.logon.games;
  return 0;
}

void NETAddLobbyCounts(i16 users, i16 lobbies, i16 games) {
  // A negative change lowers the count: 5 and -2 give 3. It must not exceed the count, since the
  // cast wraps and 0 and -1 give 65535.
  gLogonRecord.logon.users = static_cast<u16>(gLogonRecord.logon.users + users);
  gLogonRecord.logon.lobbies = static_cast<u16>(gLogonRecord.logon.lobbies + lobbies);
  gLogonRecord.logon.games = static_cast<u16>(gLogonRecord.logon.games + games);
}

LobbyLogon* NETGetLogonRecord() { return &gLogonRecord.logon; }
void NETSetLogonLobbyName(const char* name) { CopyName(gLogonRecord.logon.lobbyName, name); }

void NETSetLogonData(MemHandle data, u16 size) {
  // Passing the handle already held must not free it, so such a call only updates the size.
  if (gLogonRecord.logon.data != 0 && gLogonRecord.logon.data != data) MemFreeMemory(&gLogonRecord.logon.data);
  gLogonRecord.logon.data = data;
  gLogonRecord.logon.dataSize = size;
}

void NETGetLogonData(MemHandle* data, u16* size) {
  *data = gLogonRecord.logon.data;
  *size = gLogonRecord.logon.dataSize;
}

void NETSetLogonExtAddress(const NetAddress& address) {
  gLogonRecord.logon.extAddress = NetAddrMake(NetAddrD(address), NetAddrH(address), 0, 0);
}

u16 NETGetLogonExtAddress(NetAddress* out) {
  if (!gLogonRecord.logon.loggedOn) return kNetNotLoggedOn;
  *out = gLogonRecord.logon.extAddress;
  return 0;
}

u16 NETIsLogonExtAddress(const NetAddress& address) {
  return gLogonRecord.logon.loggedOn && NetAddrSameMachine(address, gLogonRecord.logon.extAddress) ? 1 : 0;
}

void NETSetExtAddrDiffers(u16 on) { gLogonRecord.extDiffers = on ? 1 : 0; }
u16 NETExtAddrDiffers() { return gLogonRecord.extDiffers; }
void NETSetExtAddrMatches(u16 on) { gExtMatches = on ? 1 : 0; }
u16 NETExtAddrMatches() { return gExtMatches.load(); }
// Clearing the flag leaves the addresses, counts and data block stored; setting it again makes the
// old values readable unless they were replaced.
void NETSetLoggedOn(u16 on) { gLogonRecord.logon.loggedOn = on ? 1 : 0; }
u16 NETIsLoggedOn() { return gLogonRecord.logon.loggedOn; }
