// The lobby server; see lobbyserver.h.
#include "net/lobbyserver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "net/lobbyclient.h"
#include "net/localserver.h"
#include "net/membertree.h"
#include "net/netcore.h"
#include "net/netname.h"
#include "net/nettrace.h"
#include "net/router.h"
#include "net/tcpdriver.h"
#include "net/zamp.h"
#include "platform/statereset.h"
#include "platform/system.h"

namespace {

constexpr u8 kSendId = 101;
constexpr u8 kReplyId = 96;
constexpr MemoryId kLobbyDataId = MID_LCLIENT_READ1;
const NetAddress kAutomaticLobby = NetAddrMake(0, 0, 1, 0);

struct NameRecord {
  char name[32] = {};
  NetAddress address{};
};

// A machine that hails this lobby server while it waits in the automatic lobby. On the direct
// link nobody else tells the machines there who else is online (a peer hail is answered only
// while the external address differs, which it never does there), so this server does: a
// machine heard for the first time, or again after a silence, gets the users of the automatic
// lobby and the others get it; one silent for three hails, or gone into the game lobby, is
// removed from the others' lists.
struct Hailer {
  NetAddress machine{};  // where its hails come from (D and H, C and L zero)
  u32 lastMs = 0;
  bool listed = false;
};

struct LobbyServerState {
  u16 closed = 0;
  // A game is made on this lobby (its creator named it): only then is it offered to the hailers.
  // The lobby is served before that (and again after a game) for its own machine's logon, under
  // the player's network name, and a box of that name in the lists led into a room nobody could
  // start.
  bool gameMade = false;
  NetAddress server{};
  std::array<NameRecord, kLobbyNameTableSize> names{};
  u32 nameCount = 0;
  std::vector<Hailer> hailers;
};
LobbyServerState gLobbyServer;
// Set and cleared by the main thread, read by the server thread's dispatcher outside TreeLock.
std::atomic<u16> gStarted{0};

void ResetLobbyServer() {
  gLobbyServer = LobbyServerState{};
  gStarted = 0;
}
const StateReset kLobbyServerReset(kStateLayerNet, ResetLobbyServer);

MemHandle& Root() { return *MemberTreeRoot(kTreeLobby); }

NetAddress Own() {
  NetAddress own{};
  NETGetOwnAddress(&own);
  return own;
}

// The root's fields: its address at 0, its name at 14, its data block at 56 and 58.
u8* RootBytes() {
  u8* bytes = nullptr;
  if (Root() == 0 || MemGetPointerFromID(Root(), &bytes) != 0) return nullptr;
  return bytes;
}
NetAddress RootAddress() {
  NetAddress a{};
  if (const u8* r = RootBytes()) std::memcpy(a.data(), r, 10);
  return a;
}
void RootName(char (&out)[32]) {
  std::memset(out, 0, sizeof out);
  if (const u8* r = RootBytes()) std::memcpy(out, r + 14, 31);
}

bool Get(const ZampParsedPacket* packet, u8 id, std::vector<u8>* out) { return ZampGetBytes(packet, id, out); }

// ---- the name table --------------------------------------------------------------------------------

const NameRecord* FindName(const NetAddress& address) {
  for (u32 i = 0; i < gLobbyServer.nameCount; ++i) {
    if (NetAddrH(gLobbyServer.names[i].address) == NetAddrH(address)) return &gLobbyServer.names[i];
  }
  return nullptr;
}

bool StillHolds(const NameRecord& record);

// A full table gives up the place of a machine this server no longer deals with (not itself, not
// a member, not a machine that hailed lately), so that names once heard, made up or not, never
// take the places for good.
void AddName(const NetAddress& address, const char* name) {
  if (FindName(address) != nullptr) return;
  NameRecord* r = nullptr;
  if (gLobbyServer.nameCount < kLobbyNameTableSize) {
    r = &gLobbyServer.names[gLobbyServer.nameCount++];
  } else {
    for (u32 i = 0; i < gLobbyServer.nameCount && r == nullptr; ++i) {
      if (!StillHolds(gLobbyServer.names[i])) r = &gLobbyServer.names[i];
    }
    if (r == nullptr) {
      NETDebugPrint("lobbysvr : name table full\n");
      return;
    }
  }
  *r = NameRecord{};
  std::snprintf(r->name, sizeof r->name, "%s", name ? name : "");
  r->address = address;
}

void NameOf(const NetAddress& address, char (&out)[32]) {
  std::memset(out, 0, sizeof out);
  if (const NameRecord* r = FindName(address)) std::memcpy(out, r->name, 31);
}

// ---- messages --------------------------------------------------------------------------------------

// A created message (145) about one user, with its name, to `to`, from `from` (the lobby, or
// this machine for the automatic lobby's users).
void SendCreatedUser(const NetAddress& to, const NetAddress& user, u8 routeClass, const NetAddress& from) {
  char name[32];
  NameOf(user, name);
  const u8 kind = 1, id = 155;
  u8 version[2];
  u32 n = 0;
  ZampPutU16(version, &n, kLobbyProtocol);
  NETSendElements(kLobbyCreated, to, from, routeClass,
                  {{132, &kind, 1}, {151, &id, 1}, {138, user.data(), 10}, {155, name, 32}, {4, version, 2}}, false,
                  kSendId, "lobbysvr : created : Send Failed");
}

// A removed message (146) about `who` to `to`, from `from` (the clients take removals only from
// the lobby they are in).
void SendRemoved(const NetAddress& to, const NetAddress& who, const NetAddress& from = gLobbyServer.server) {
  NETSendElements(kLobbyRemoved, to, from, kClassLobbyClient, {{138, who.data(), 10}}, false, kSendId,
                  "lobbysvr : removed : Send Failed");
}

// Every active member of the lobby.
std::vector<NetAddress> Members() {
  std::vector<NetAddress> out;
  for (MemHandle m = MemberFirstChild(Root()); m != 0; m = MemberNext(m)) {
    if (MemberIsActive(m)) out.push_back(MemberAddress(m));
  }
  return out;
}

// The logon reply (141) to `to`: into this lobby, or (automatic, or no lobby) into the
// automatic one; then the created message about `to` to this server.
void LobbyServerLogon(const NetAddress& to, bool automatic) {
  u8* packet = nullptr;
  u32 length = 0;
  const u8 command = kLobbyLogonReply, routeClass = kClassLobbyClient;
  const u16 none = kLobbyCountNotGiven;
  const NetAddress empty{};
  automatic = automatic || Root() == 0;
  i16 e = StartPacket(&packet, &length);
  const auto add = [&](u8 id, const void* data, u32 n) {
    if (e == kZampOk) e = AddElement(&packet, &length, id, data, n);
  };
  add(ZAMP_G_ID_COMMAND, &command, 1);
  add(ZAMP_ID_DESTINATION, to.data(), 10);
  add(ZAMP_ID_ROUTE_CLASS, &routeClass, 1);
  for (u8 id : {142, 143, 144}) add(id, &none, 2);
  add(145, empty.data(), 10);
  if (automatic) {
    char wildcard[32] = "WildCard";
    const u8 zero[5] = {};
    add(ZAMP_ID_SOURCE, kAutomaticLobby.data(), 10);
    add(141, wildcard, 32);
    add(133, zero, 5);
  } else {
    char name[32];
    RootName(name);
    add(ZAMP_ID_SOURCE, gLobbyServer.server.data(), 10);
    if (const u8* r = RootBytes()) {
      MemHandle data = 0;
      u16 size = 0;
      std::memcpy(&data, r + 56, 2);
      std::memcpy(&size, r + 58, 2);
      u8* bytes = nullptr;
      if (data != 0 && size != 0 && MemGetPointerFromID(data, &bytes) == 0) add(162, bytes, size);
    }
    add(141, name, 32);
    if (e == kZampOk && TcpAddOwnAddress(to, &packet, &length) != 0 && NETIsOwnAddress(to)) {
      // This machine's own client always hears its D and H, so that the creator is known as
      // such whether a joiner came before or after the game was made.
      const NetAddress own = Own();
      add(133, own.data(), 5);
    }
  }
  if (e == kZampOk) e = FinishPacket(&packet, &length);
  if (e != kZampOk) {
    NETDebugPrint("lobbysvr : LobbyServerLogon : error in FinishPkt (%d)\n", e);
    FreePacket(&packet, &length);
    return;
  }
  NETSendBuilt(&packet, &length, kReplyId, "lobbysvr : LobbyServerLogon : Send Failed");
  SendCreatedUser(gLobbyServer.server, to, kClassLobbyClient, gLobbyServer.server);
}

// The listing (144) of the lobby's members (at most 20) to a new member.
void SendListing(const NetAddress& to) {
  std::vector<u8> rows, names;
  for (const NetAddress& m : Members()) {
    if (rows.size() / 5 >= kLobbyListingMembers) break;
    rows.insert(rows.end(), m.begin(), m.begin() + 5);
    char name[32];
    NameOf(m, name);
    names.insert(names.end(), name, name + 32);
  }
  if (rows.empty()) return;
  const u8 id = 155, kind = 1, filler = 2;
  NETSendElements(kLobbyListing, to, gLobbyServer.server, kClassLobbyClient,
                  {{149, rows.data(), static_cast<u32>(rows.size())},
                   {151, &id, 1},
                   {132, &kind, 1},
                   {155, names.data(), static_cast<u32>(names.size())},
                   {25, &filler, 1}},
                  false, kSendId, "lobbysvr : listing : Send Failed");
}

// ---- the automatic lobby's users --------------------------------------------------------------------

// A machine's user address: its D and H, C 3 (a user), L 0.
NetAddress UserOf(const NetAddress& machine) { return NetAddrMake(NetAddrD(machine), NetAddrH(machine), 3, 0); }

// Silent this long (three hails missed), a machine has left the automatic lobby.
constexpr u32 kHailerSilenceMs = 3 * kLobbyHailMs + 1000;
// Heard again after this long, a machine has come back (its lists were cleared meanwhile).
constexpr u32 kHailerReturnMs = 2 * kLobbyHailMs + 500;

bool InGameLobby(const NetAddress& machine) {
  const NetAddress root = RootAddress();
  const NetAddress user = UserOf(machine);
  return Root() != 0 && LobbyTreeFindChild(Root(), &root, &user) != 0;
}

// `gone` leaves the automatic lobby: the machines still listed there hear it removed.
void UnlistHailer(Hailer& gone) {
  gone.listed = false;
  for (const Hailer& h : gLobbyServer.hailers) {
    if (h.listed) SendRemoved(h.machine, UserOf(gone.machine), kAutomaticLobby);
  }
}

void DropSilentHailers(u32 now) {
  for (size_t i = 0; i < gLobbyServer.hailers.size();) {
    if (now - gLobbyServer.hailers[i].lastMs > kHailerSilenceMs) {
      if (gLobbyServer.hailers[i].listed) UnlistHailer(gLobbyServer.hailers[i]);
      gLobbyServer.hailers.erase(gLobbyServer.hailers.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// A hail from `machine` (its name already in the name table).
void HailerHeard(const NetAddress& machine) {
  const u32 now = os::GetTickCount();
  DropSilentHailers(now);
  auto it = std::find_if(gLobbyServer.hailers.begin(), gLobbyServer.hailers.end(),
                         [&](const Hailer& h) { return NetAddrSameMachine(h.machine, machine); });
  if (it == gLobbyServer.hailers.end()) {
    if (gLobbyServer.hailers.size() >= kLobbyNameTableSize) return;
    gLobbyServer.hailers.push_back(Hailer{machine, now, false});
    it = gLobbyServer.hailers.end() - 1;
  }
  const bool returning = now - it->lastMs > kHailerReturnMs;
  it->lastMs = now;
  Hailer& hailer = *it;
  if (InGameLobby(machine)) {
    if (hailer.listed) UnlistHailer(hailer);
    return;
  }
  if (hailer.listed && !returning) return;
  hailer.listed = true;
  const NetAddress own = Own();
  for (const Hailer& h : gLobbyServer.hailers) {
    if (!h.listed) continue;
    SendCreatedUser(machine, UserOf(h.machine), kClassLobbyClient, own);
    if (!NetAddrSameMachine(h.machine, machine)) SendCreatedUser(h.machine, UserOf(machine), kClassLobbyClient, own);
  }
}

// A line to everyone in the automatic lobby, which has no member tree: every machine listed there
// hears it, the sender's own too (which tells its own lines from the others' by element 138).
void RelayToAutomaticLobby(const ZampParsedPacket* packet) {
  std::vector<u8> text, name, sender;
  if (!Get(packet, 11, &text) || text.empty()) return;
  if (!Get(packet, ZAMP_ID_SOURCE, &sender) || sender.size() != 10) return;
  const bool hasName = Get(packet, 15, &name) && !name.empty();
  const NetAddress own = Own();
  const NetElement textElement{11, text.data(), static_cast<u32>(text.size())};
  const NetElement senderElement{kTextSenderElement, sender.data(), 10};
  for (const Hailer& h : gLobbyServer.hailers) {
    if (!h.listed) continue;
    const char* failure = "lobbysvr : RelayToAutomaticLobby : Send Failed";
    if (hasName) {
      NETSendElements(kLobbyText, UserOf(h.machine), own, kClassLobbyClient,
                      {textElement, {15, name.data(), static_cast<u32>(name.size())}, senderElement}, false, kReplyId,
                      failure);
    } else {
      NETSendElements(kLobbyText, UserOf(h.machine), own, kClassLobbyClient, {textElement, senderElement}, false,
                      kReplyId, failure);
    }
  }
}

// ---- the game's record in the automatic lobby --------------------------------------------------------

// The created message (145, a game: kind 3) naming this lobby by the root's name, to `to`.
void SendGameCreated(const NetAddress& to) {
  char game[32];
  RootName(game);
  const u8 id = 156, kind = 3;
  u8 versionBytes[2];
  u32 n = 0;
  ZampPutU16(versionBytes, &n, kLobbyProtocol);
  NETSendElements(kLobbyCreated, to, Own(), kClassLobbyClient,
                  {{138, gLobbyServer.server.data(), 10}, {151, &id, 1}, {132, &kind, 1}, {156, game, 32}, {4, versionBytes, 2}},
                  false, kSendId, "lobbysvr : SendGameCreated : Send Failed");
}

// The game's record leaves the lists of the machines in the automatic lobby (a removal from the
// automatic lobby, the only one their clients take). Their hails keep the record listed while the
// lobby takes joiners; this withdraws it at once when that ends.
void WithdrawGame() {
  for (const Hailer& h : gLobbyServer.hailers) {
    if (h.listed) SendRemoved(h.machine, gLobbyServer.server, kAutomaticLobby);
  }
}

// Whether the machine of a name record is one this server still deals with.
bool StillHolds(const NameRecord& record) {
  if (NETIsOwnAddress(record.address) != 0 || InGameLobby(record.address)) return true;
  const u32 now = os::GetTickCount();
  return std::any_of(gLobbyServer.hailers.begin(), gLobbyServer.hailers.end(), [&](const Hailer& h) {
    return NetAddrSameMachine(h.machine, record.address) && now - h.lastMs <= kHailerSilenceMs;
  });
}

// ---- the handlers -----------------------------------------------------------------------------------

u16 SendHailReply(const ZampParsedPacket* packet) {
  if (gLobbyServer.closed) return 0;
  NetAddress from{};
  if (!ZampGetAddress(packet, ZAMP_ID_SOURCE, &from)) return kNetNoMemory;
  u16 version = 0;
  std::vector<u8> data;
  if (Get(packet, 4, &data) && data.size() == 2) version = ZampGetU16(data.data());
  if (version != kLobbyProtocol) {
    u8 block[kLobbyMessageSize] = {};
    std::snprintf(reinterpret_cast<char*>(block), kLobbyTextSize, "%s",
                  "You have an old version upgrade - SendHailReply");
    sendmessagetoaddress(from, block);
    return 0;
  }
  std::vector<u8> nameBytes;
  if (!Get(packet, 205, &nameBytes)) return kNetNoMemory;
  char name[32] = {};
  std::memcpy(name, nameBytes.data(), std::min<size_t>(nameBytes.size(), 31));
  AddName(from, name);
  HailerHeard(NetAddrMake(NetAddrD(from), NetAddrH(from), 0, 0));
  if (Root() == 0 || !gLobbyServer.gameMade) return 0;
  SendGameCreated(from);
  return 0;
}

u16 SendLogonReply(const ZampParsedPacket* packet) {
  NetAddress from{};
  if (!ZampGetAddress(packet, ZAMP_ID_SOURCE, &from)) return kNetNoMemory;
  char gameName[32] = {};
  std::snprintf(gameName, sizeof gameName, "%s", NscGetGameName());
  char name[32];
  RootName(name);
  const NetAddress root = RootAddress();
  const u16 none = kLobbyCountNotGiven;
  const NetAddress empty{};
  // The counts and the packet address the client requires, as in every other logon reply.
  return NETSendElements(kLobbyLogonReply, from, Own(), kClassLobbyClient,
                         {{139, gameName, static_cast<u32>(std::strlen(gameName) + 1)},
                          {140, root.data(), 10},
                          {141, name, 32},
                          {142, &none, 2},
                          {143, &none, 2},
                          {144, &none, 2},
                          {145, empty.data(), 10}},
                         false, kReplyId, "lobbysvr : SendLogonReply : Send Failed");
}

u16 JoinOrLeave(const ZampParsedPacket* packet) {
  NetAddress from{};
  if (!ZampGetAddress(packet, ZAMP_ID_SOURCE, &from)) return kNetNoMemory;
  from[5] = 3;  // a member
  NetAddress lobby{};
  const bool named = ZampGetAddress(packet, 140, &lobby);
  const NetAddress own = Own();
  const NetAddress root = RootAddress();
  if (!named || NetAddrH(lobby) == NetAddrH(own)) {
    char name[32];
    NameOf(from, name);
    if (LobbyTreeAddMember(&Root(), &root, &from, name) == 0) {
      // Gone into the game lobby: out of the automatic lobby's lists at once, so that its room
      // hears of no newcomer there.
      for (Hailer& h : gLobbyServer.hailers) {
        if (h.listed && NetAddrSameMachine(h.machine, from)) UnlistHailer(h);
      }
      LobbyServerLogon(from, false);
      for (const NetAddress& m : Members()) SendCreatedUser(m, from, kClassLobbyClient, gLobbyServer.server);
      SendListing(from);
    }
    return 0;
  }
  if (!NetAddrSameMachine(from, own)) {
    DeleteMember(&Root(), &root, &from);
    LobbyServerLogon(from, true);
    for (const NetAddress& m : Members()) SendRemoved(m, from);
    return 0;
  }
  // This machine leaves its own lobby: everyone goes back to the automatic lobby.
  for (const NetAddress& m : Members()) LobbyServerLogon(m, true);
  SendRemoved(kAutomaticLobby, gLobbyServer.server);
  NETDeferCloseRole(kRoleLobbyServer);
  return 0;
}

u16 StoreLobbyData(const ZampParsedPacket* packet) {
  std::vector<u8> data;
  u8* root = RootBytes();
  if (root != nullptr && Get(packet, 162, &data) && !data.empty() && data.size() <= 0xFFFF) {
    MemHandle old = 0;
    std::memcpy(&old, root + 56, 2);
    if (old != 0) MemFreeMemory(&old);
    MemHandle block = 0;
    u8* bytes = nullptr;
    u16 size = 0;
    if (MemAllocateMemory(static_cast<u32>(data.size()), &block, &bytes, kLobbyDataId, 0) == 0) {
      std::memcpy(bytes, data.data(), data.size());
      size = static_cast<u16>(data.size());
    }
    root = RootBytes();
    std::memcpy(root + 56, &block, 2);
    std::memcpy(root + 58, &size, 2);
  }
  // The game is listed by the name its creator typed, not by the name the lobby had before: the
  // machines that list the lobby under its old name see it renamed at once (its old record
  // withdrawn, the game's in its place), not a second box beside the first.
  std::vector<u8> name;
  root = RootBytes();
  if (root != nullptr && Get(packet, 141, &name) && !name.empty() && name[0] != 0) {
    char before[32];
    RootName(before);
    std::memset(root + 14, 0, 32);
    std::memcpy(root + 14, name.data(), std::min<size_t>(name.size(), 31));
    char after[32];
    RootName(after);
    const bool offered = gLobbyServer.gameMade;
    gLobbyServer.gameMade = true;
    if (!offered || std::memcmp(before, after, sizeof before) != 0) {
      for (const Hailer& h : gLobbyServer.hailers) {
        if (!h.listed) continue;
        if (offered) SendRemoved(h.machine, gLobbyServer.server, kAutomaticLobby);
        SendGameCreated(h.machine);
      }
    }
  }
  return JoinOrLeave(packet);
}

u16 GameStart(const ZampParsedPacket* packet) {
  NetAddress lobby{};
  std::vector<u8> peers, a, b;
  if (!ZampGetAddress(packet, ZAMP_ID_DESTINATION, &lobby) || !Get(packet, 149, &peers) || !Get(packet, 33, &a) ||
      !Get(packet, 16, &b)) {
    return kNetNoMemory;
  }
  if (peers.empty() || peers.size() % 5 != 0) return kNetNoMemory;
  gLobbyServer.closed = 1;
  SendRemoved(kAutomaticLobby, gLobbyServer.server);
  // Nobody joins a game under way: the machines still in the automatic lobby drop it now.
  WithdrawGame();
  const NetAddress own = Own();
  std::vector<u8> list(own.begin(), own.begin() + 5);
  list.insert(list.end(), peers.begin(), peers.end());
  SendToMembers(Root(), 1, &lobby, nullptr, kLobbyGameStart, 149, kClassLobbyClient, list.data(),
                static_cast<u32>(list.size()));
  return 0;
}

// A game start or a broken member changes every member's screen: only a member of this
// server's lobby (its creator among them) may ask for it, not a machine that never joined.
bool FromMember(const NetAddress& from, const char* what) {
  const NetAddress root = RootAddress();
  if (NETIsOwnAddress(from) != 0 || (Root() != 0 && LobbyTreeFindChild(Root(), &root, &from) != 0)) return true;
  NETDebugPrint("lobbysvr : %s from %08lx, not a member: ignored\n", what, static_cast<unsigned long>(NetAddrH(from)));
  return false;
}

u16 MemberBroke(const ZampParsedPacket* packet) {
  NetAddress lobby{}, member{};
  if (!ZampGetAddress(packet, ZAMP_ID_DESTINATION, &lobby) || !ZampGetAddress(packet, 140, &member)) {
    return kNetNoMemory;
  }
  // The member of that machine, whatever kind of its address the reporter knew (the lobby
  // records its members as users, C 3).
  const MemHandle node = LobbyTreeFindChild(Root(), &lobby, &member);
  if (node == 0) {
    // A machine that is not a member: nobody has lost anyone (the members would all be sent back).
    NETDebugPrint("lobbysvr : %08lx broke but is no member\n", static_cast<unsigned long>(NetAddrH(member)));
    return 0;
  }
  const NetAddress exact = MemberAddress(node);
  DeleteMember(&Root(), &lobby, &exact);
  SendToMembers(Root(), 1, &lobby, nullptr, kLobbyBroken, 140, kClassLobbyClient, member.data(), 10);
  return 0;
}

// Checked and answered with nothing: no detail records are kept.
u16 MemberDetail(const ZampParsedPacket* packet) {
  std::vector<u8> addresses;
  NetAddress from{}, to{};
  if (!Get(packet, 192, &addresses) || addresses.empty() || addresses.size() % 10 != 0) {
    NETDebugPrint("lobbysvr : NETReceiveGetLobbyMemberDetail : Failed to get ADDRESSES\n");
    return kNetNoMemory;
  }
  if (!ZampGetAddress(packet, ZAMP_ID_SOURCE, &from)) {
    NETDebugPrint("lobbysvr : NETReceiveGetLobbyMemberDetail : Failed to get FROMAddress\n");
    return kNetNoMemory;
  }
  if (!ZampGetAddress(packet, ZAMP_ID_DESTINATION, &to)) {
    NETDebugPrint("lobbysvr : NETReceiveGetLobbyMemberDetail : Failed to get TOAddress\n");
    return kNetNoMemory;
  }
  if (FindMemberByAddress(Root(), &to) == 0) {
    NETDebugPrint("lobbysvr : NETReceiveGetLobbyMemberDetail : Failed to find user details\n");
    return kNetNoMemory;
  }
  return 0;
}

}  // namespace

u16 LobbyServerInit() {
  if (gStarted.load() != 0) {
    NETDebugPrint("LobbyServerInit allready done\n");
    return kNetAlreadyStarted;
  }
  os::MutexLock held(MemberTreeLock());
  if (Root() == 0 && NscAddLocalServer(&Root(), 4) != 0) return kNetNoMemory;
  // No game is made on this lobby yet (its creation names it and offers it): the lobby takes the
  // player's network name. A host's lobby served again after a game offers nothing until the next
  // game is made: that game is over, under its old name or any other.
  if (u8* r = RootBytes()) {
    std::memset(r + 14, 0, 32);
    std::snprintf(reinterpret_cast<char*>(r + 14), 32, "%s", CnxGetConnectedID());
  }
  const NetAddress own = Own();
  gLobbyServer.server = NetAddrMake(NetAddrD(own), NetAddrH(own), 4, 1);
  gLobbyServer.closed = 0;
  gLobbyServer.gameMade = false;
  gLobbyServer.hailers.clear();
  AddName(own, CnxGetConnectedID());
  gStarted = 1;
  return kNetOk;
}

u16 LobbyServerDeInit() {
  if (gStarted.load() == 0) {
    NETDebugPrint("LobbyServerDeInit allready done\n");
    return kNetNotStarted;
  }
  gStarted = 0;
  {
    os::MutexLock held(MemberTreeLock());
    FreeMemberTree(&Root());
  }
  SendRemoved(kAutomaticLobby, gLobbyServer.server);
  return 1;
}

u16 LobbyServerDispatch() {
  if (gStarted.load() == 0) return kNetNotStarted;
  u16 status = kNetIdle;
  while (status == 0 || status == kNetIdle) {
    MemHandle handle = 0;
    u32 length = 0;
    if (NETRouteReceive(kClassLobbyServer, &handle, &length) != 0) break;
    status = 0;
    u8* bytes = nullptr;
    ZampParsedPacket* packet = nullptr;
    std::vector<u8> command;
    if (MemGetPointerFromID(handle, &bytes) != 0 || ParsePacket(&packet, bytes, length) != kZampOk) {
      NETDebugPrint("error in ParsePkt (%d)\n", kZampShort);
      status = kNetFailed;
    } else if (!Get(packet, ZAMP_G_ID_COMMAND, &command) || command.size() != 1) {
      NETDebugPrint("%s : %d : error in ListElements %d\n", "Lobbysvr", 1236, kZampNoElement);
      status = kNetFailed;
    } else {
      os::MutexLock held(MemberTreeLock());
      NetAddress from{};
      ZampGetAddress(packet, ZAMP_ID_SOURCE, &from);
      NETDebugPrint("lobbysvr : message %d from %08lx C %d\n", command[0], static_cast<unsigned long>(NetAddrH(from)),
                    NetAddrC(from));
      switch (command[0]) {
        case kLobbyNotice: break;
        case kLobbyKeepAlive: ServerKeepAliveReply(packet); break;
        case kLobbyJoin: status = JoinOrLeave(packet); break;
        case kLobbyListRequest: status = MemberDetail(packet); break;
        case kLobbyText:
          if (ServerSendMessageTo(Root(), packet) != kNetOk) RelayToAutomaticLobby(packet);
          break;
        case kLobbyCreate: status = StoreLobbyData(packet); break;
        case kLobbyStartRequest: status = FromMember(from, "game start") ? GameStart(packet) : 0; break;
        case kLobbyHail: status = SendHailReply(packet); break;
        case kLobbyLogon: status = SendLogonReply(packet) == kNetNoMemory ? kNetNoMemory : 0; break;
        case kLobbyBroken: status = FromMember(from, "member broke") ? MemberBroke(packet) : 0; break;
        default:
          NETDebugPrint("lobbysvr : Lobby Server : unhandled message type %d\n", command[0]);
          status = 16;
          break;
      }
    }
    FreeParsedPacket(&packet);
    MemFreeMemory(&handle);
  }
  return status;
}

NetAddress LobbyServerAddress() { return gLobbyServer.server; }
u16 LobbyServerClosed() { return gLobbyServer.closed; }
u32 LobbyNameCount() { return gLobbyServer.nameCount; }

u16 LobbyServerHasMember(const NetAddress& machine) {
  if (gStarted.load() == 0) return 0;
  os::MutexLock held(MemberTreeLock());
  const NetAddress root = RootAddress();
  return Root() != 0 && LobbyTreeFindChild(Root(), &root, &machine) != 0 ? 1 : 0;
}

u16 LobbyServerKnowsMachine(const NetAddress& machine) {
  if (gStarted.load() == 0 || NetAddrIsEveryMachine(machine)) return 0;
  os::MutexLock held(MemberTreeLock());
  const NetAddress root = RootAddress();
  if (Root() != 0 && LobbyTreeFindChild(Root(), &root, &machine) != 0) return 1;
  const u32 now = os::GetTickCount();
  for (const Hailer& h : gLobbyServer.hailers) {
    if (NetAddrSameMachine(h.machine, machine) && now - h.lastMs <= kHailerSilenceMs) return 1;
  }
  return 0;
}

bool LobbyNameOf(const NetAddress& address, char (&name)[32]) {
  if (FindName(address) == nullptr) return false;
  NameOf(address, name);
  return true;
}

void NETFreeSessionTrees() {
  os::MutexLock held(MemberTreeLock());
  FreeMemberTree(&Root());
}
