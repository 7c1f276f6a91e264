// The lobby client: core, receive handlers and senders; see lobbyclient.h.
#include "net/lobbyclient.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/memoryids.h"
#include "core/settings.h"
#include "net/flowcon.h"
#include "net/logonrecord.h"
#include "net/membertree.h"
#include "net/netcore.h"
#include "net/netname.h"
#include "net/nettrace.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/router.h"
#include "net/tcpdriver.h"
#include "net/zamp.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "window/window.h"
#include "window/winloop.h"

namespace {

const NetAddress kAutomaticLobby = NetAddrMake(0, 0, 1, 0);

// Owners of the blocks the lobby client makes.
constexpr MemoryId kSendId = MID_LCLIENT_SEND;
constexpr MemoryId kCreatedLobbyId = MID_LCLIENT_READ2;
constexpr MemoryId kCreatedUserId = MID_LCLIENT_READ3;
constexpr MemoryId kCreatedGameId = MID_LCLIENT_READ4;
constexpr MemoryId kRemovedId = MID_LCLIENT_READ5;
constexpr MemoryId kLogonDataId = MID_LCLIENT_READ6;
constexpr MemoryId kTextId = MID_LCLIENT_READ7;
constexpr MemoryId kListedLobbyId = MID_LCLIENT_READ8;
constexpr MemoryId kListedUserId = MID_LCLIENT_READ9;
constexpr MemoryId kListedGameId = MID_LCLIENT_READ10;
constexpr MemoryId kValidateId = MID_LCLIENT_READ11;

struct LobbyClientState {
  NetAddress record{};
  u32 clientState = 0;
  std::vector<LobbyServerNode> servers;
  u32 hailDue = 0;
  u16 hailRestart = 1;
  u16 noticePosted = 0;
  u16 firstCreated = 1;
  u16 startRequested = 0;
  long clock = 0;
  // The addresses of the users, lobbies and games heard of since the logon (see Heard).
  std::array<std::vector<NetAddress>, 3> heard;
};
LobbyClientState gLobbyClient;
// The users heard of are read by the link driver's accept thread too (LobbyClientKnowsUser):
// their list changes under this lock.
std::mutex gHeardLock;

void ResetLobbyClient() {
  std::lock_guard<std::mutex> guard(gHeardLock);
  gLobbyClient = LobbyClientState{};
}
const StateReset kLobbyClientReset(kStateLayerNet, ResetLobbyClient);

u32 Now() { return static_cast<u32>(os::ClockMs()); }

// A round of the host's reachability test: its test connections go again after this long.
constexpr u32 kReachCycleMs = 1000;

// ---- element reading -------------------------------------------------------------------------------

bool Get(const ZampParsedPacket* packet, u8 id, std::vector<u8>* out) { return ZampGetBytes(packet, id, out); }

bool GetAddress(const ZampParsedPacket* packet, u8 id, NetAddress* out) { return ZampGetAddress(packet, id, out); }

bool GetU16(const ZampParsedPacket* packet, u8 id, u16* out) {
  std::vector<u8> data;
  if (!Get(packet, id, &data) || data.size() < 2) return false;
  *out = ZampGetU16(data.data());
  return true;
}

// Row `i` of a list of 32-byte names, bounded and terminated; empty past the data.
void NameAt(const std::vector<u8>& names, u32 i, char (&out)[32]) {
  std::memset(out, 0, sizeof out);
  if ((i + 1) * 32u > names.size()) return;
  std::memcpy(out, names.data() + i * 32u, 31);
}

// A zero-terminated text of at most `size` - 1 characters from an element's bytes.
void TextOf(const std::vector<u8>& data, char* out, u32 size) {
  std::memset(out, 0, size);
  const u32 n = static_cast<u32>(std::min<size_t>(data.size(), size - 1));
  std::memcpy(out, data.data(), n);
}

// ---- the lobby's counts --------------------------------------------------------------------------

// The lobby's counts of users, lobbies and games (the lobby screen's "no games" notice reads
// them) follow the entries heard of by address since the logon, never the messages: the lobby
// server tells a hailing machine of its game at every hail, and withdraws a record the machine may
// never have heard of (the game just played, after the joiner's logon in the automatic lobby).
// Counted per message, the hails drove the count up and a withdrawal heard before the new game's
// record wrapped it from 0 to 65535, so that the new game then made it 0 again beside that game's
// box. A count is never below the entries heard of; above them it holds those the logon reply
// counted that are not listed yet.
enum : u32 { kHeardUsers = 0, kHeardLobbies = 1, kHeardGames = 2 };
// More entries than this are counted but not remembered (a removal of one then counts down only
// while the count is above the entries remembered).
constexpr size_t kHeardMax = 1024;

u16& CountOf(u32 list) {
  LobbyLogon* logon = NETGetLogonRecord();
  return list == kHeardUsers ? logon->users : list == kHeardLobbies ? logon->lobbies : logon->games;
}

// An entry listed or created at `address`. A created entry not heard of before is one more; a
// listed one is among those the logon counted, unless more are heard of than were counted.
void Heard(u32 list, const NetAddress& address, bool created) {
  std::lock_guard<std::mutex> guard(gHeardLock);
  std::vector<NetAddress>& heard = gLobbyClient.heard[list];
  if (std::find(heard.begin(), heard.end(), address) != heard.end()) return;
  if (heard.size() < kHeardMax) heard.push_back(address);
  u16& count = CountOf(list);
  if ((created || count < heard.size()) && count < 0xFFFF) ++count;
}

// An entry removed at `address`: one fewer when it was heard of, or when the count holds entries
// not heard of yet; a removal of something never counted leaves the count alone.
void Gone(u32 list, const NetAddress& address) {
  std::lock_guard<std::mutex> guard(gHeardLock);
  std::vector<NetAddress>& heard = gLobbyClient.heard[list];
  u16& count = CountOf(list);
  const auto at = std::find(heard.begin(), heard.end(), address);
  if (at != heard.end()) {
    heard.erase(at);
    if (count > 0) --count;
  } else if (count > heard.size()) {
    --count;
  }
}

// A logon starts the counts afresh from its reply.
void ForgetHeard() {
  std::lock_guard<std::mutex> guard(gHeardLock);
  for (std::vector<NetAddress>& heard : gLobbyClient.heard) heard.clear();
}

// ---- the game's start ---------------------------------------------------------------------------

// GOLFLNK.INI [GLOBAL] ConnectTimeOut in seconds; 60 when missing or not a number.
u32 ConnectTimeOutMs() {
  char value[kIniValueSize] = {};
  if (IniGetString("GOLFLNK.INI", "GLOBAL", "ConnectTimeOut", value) != 1) return 60000;
  char* end = nullptr;
  const long seconds = std::strtol(value, &end, 10);
  if (end == value || seconds <= 0 || seconds > 3600) return 60000;
  return static_cast<u32>(seconds) * 1000u;
}

// The host's test that every other machine of the game answers: a test connection to each one
// not yet reached about once a second, the window loop and the network running between, until
// all have answered (their answers reach the game server). A machine still silent after
// ConnectTimeOut is reported broken through the game server, which tells every machine to go
// back: false.
bool ReachEveryMachine(const std::vector<NetAddress>& peers) {
  const u32 start = os::GetTickCount();
  const u32 limit = ConnectTimeOutMs();
  const auto unreached = [&] {
    std::vector<NetAddress> out;
    for (const NetAddress& peer : peers) {
      if (GameServerPeerReached(peer) == 0) out.push_back(peer);
    }
    return out;
  };
  for (std::vector<NetAddress> left = unreached(); !left.empty(); left = unreached()) {
    if (os::GetTickCount() - start >= limit || WinGetQuitFlag() != 0) {
      for (const NetAddress& peer : left) {
        NETDebugPrint("lobbyclt : NETReceiveGameStart : %08x not reached\n", static_cast<unsigned>(NetAddrH(peer)));
        NETSendConnectionBroken(peer.data());
      }
      return false;
    }
    for (const NetAddress& peer : left) NETTestConnection(NetAddrMake(NetAddrD(peer), NetAddrH(peer), 0, 0));
    const u32 cycle = os::GetTickCount();
    while (os::GetTickCount() - cycle < kReachCycleMs && !unreached().empty() && WinGetQuitFlag() == 0) {
      if (WinProcessInput(0) == 1) NETWaitClientEvent();
    }
  }
  return true;
}

// A joiner's sync, sent about once a second until the game server relays it back: the first
// may reach the host before its game server runs. False after ConnectTimeOut without it.
bool SyncWithGameServer(const NetAddress& server) {
  const u32 start = os::GetTickCount();
  const u32 limit = ConnectTimeOutMs();
  GclArmSyncWait();
  for (;;) {
    // The cycle counts from the send: the answer, and the time it took, may come before the wait.
    const u32 sent = os::GetTickCount();
    NETSendSync(server);
    if (GclWaitForSyncFor(kReachCycleMs, sent) != 0) return true;
    if (os::GetTickCount() - start >= limit || WinGetQuitFlag() != 0 || NETIsRoleRunning(kRoleGameClient) == 0) {
      NETDebugPrint("lobbyclt : NETReceiveGameStart : no sync from %08x\n", static_cast<unsigned>(NetAddrH(server)));
      return false;
    }
  }
}

// ---- messages to the windows -----------------------------------------------------------------------

void Post(WindowID wid, u16 code, u32 lParam, u32 delayMs = 0) {
  if (WinWindowIDExists(wid) == 0) {
    if (wid == kNetEventWindow && lParam != 0 && code != kNetEventKeepAlive) {
      MemHandle block = static_cast<MemHandle>(lParam);
      MemFreeMemory(&block);
    }
    return;
  }
  WinPostDelayedMessage(delayMs, WinGetWinHandleFromWindowID(wid), kWmNetEvent, code, lParam);
}

// A 60-byte list entry, posted with `code`: false when no block could be had.
bool PostEntry(u16 code, MemoryId owner, const NetAddress& address, u32 kind, const char* name) {
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(kLobbyEntrySize, &block, &bytes, owner, 0) != 0) return false;
  std::memset(bytes, 0, kLobbyEntrySize);
  std::memcpy(bytes + kEntryAddressAt, address.data(), 10);
  std::memcpy(bytes + kEntryKindAt, &kind, 4);
  if (name) std::memcpy(bytes + kEntryNameAt, name, 32);
  const u16 present = 1;
  std::memcpy(bytes + kEntryPresentAt, &present, 2);
  Post(kNetEventWindow, code, block);
  return true;
}

// ---- building packets ------------------------------------------------------------------------------

class Packet {
 public:
  explicit Packet(u8 command) {
    error_ = StartPacket(&bytes_, &length_);
    Add(ZAMP_G_ID_COMMAND, &command, 1);
  }
  ~Packet() { FreePacket(&bytes_, &length_); }
  Packet& Add(u8 id, const void* data, u32 length) {
    if (error_ == kZampOk) error_ = AddElement(&bytes_, &length_, id, data, length);
    return *this;
  }
  Packet& Address(u8 id, const NetAddress& a) { return Add(id, a.data(), 10); }
  Packet& U8(u8 id, u8 v) { return Add(id, &v, 1); }
  Packet& U16(u8 id, u16 v) {
    u8 b[2];
    u32 n = 0;
    ZampPutU16(b, &n, v);
    return Add(id, b, 2);
  }
  Packet& U32(u8 id, u32 v) {
    u8 b[4];
    u32 n = 0;
    ZampPutU32(b, &n, v);
    return Add(id, b, 4);
  }
  Packet& Name(u8 id, const char* name) {
    char field[32] = {};
    if (name) std::snprintf(field, sizeof field, "%s", name);
    return Add(id, field, 32);
  }
  Packet& Ack(const NetAddress& to, u8 routeClass) {
    if (error_ == kZampOk) NETRequestAck(to, routeClass, &bytes_, &length_);
    return *this;
  }
  // Finishes, copies into a block and routes it: 0 sent, 1 refused, 8 not built.
  i32 Send(MemoryId owner, const char* what) {
    if (error_ == kZampOk) error_ = FinishPacket(&bytes_, &length_);
    if (error_ != kZampOk) {
      NETDebugPrint("lobbyclt : %s : error in FinishPkt (%d)\n", what, error_);
      return kLcNoMemory;
    }
    MemHandle block = 0;
    u8* to = nullptr;
    if (MemAllocateMemory(length_, &block, &to, owner, 0) != 0) return kLcNoMemory;
    std::memcpy(to, bytes_, length_);
    return NETRouteSend(&block, length_) == 0 ? kLcOk : kLcRefused;
  }

 private:
  u8* bytes_ = nullptr;
  u32 length_ = 0;
  i16 error_ = kZampOk;
};

NetAddress Own() {
  NetAddress own{};
  NETGetOwnAddress(&own);
  return own;
}

// The upgrade text to this machine (the peer is newer) or to the peer (it is older).
void SendUpgradeText(const char* text, u16 version, const NetAddress& sender) {
  u8 block[kLobbyMessageSize] = {};
  std::snprintf(reinterpret_cast<char*>(block), kLobbyTextSize, "%s", text);
  const NetAddress own = Own();
  std::memcpy(block + kMessageSenderAt, own.data(), 10);
  std::snprintf(reinterpret_cast<char*>(block + kMessageNameAt), 32, "%s", CnxGetConnectedID());
  sendmessagetoaddress(version > kLobbyProtocol ? own : sender, block);
}

// Element 4 is 513; otherwise the upgrade text goes out and false.
bool VersionOk(const ZampParsedPacket* packet, const char* text, const NetAddress& sender) {
  u16 version = 0;
  if (GetU16(packet, kLobbyElVersion, &version) && version == kLobbyProtocol) return true;
  SendUpgradeText(text, version, sender);
  return false;
}

// The names of a list from 154, 155 or 156 by the ids of 151.
void ReadNames(const ZampParsedPacket* packet, const std::vector<u8>& ids, std::vector<u8>* lobbies,
               std::vector<u8>* users, std::vector<u8>* games) {
  for (u8 id : ids) {
    switch (id) {
      case kLobbyElLobbyNames: Get(packet, kLobbyElLobbyNames, lobbies); break;
      case kLobbyElUserNames: Get(packet, kLobbyElUserNames, users); break;
      case kLobbyElGameNames: Get(packet, kLobbyElGameNames, games); break;
      case kLobbyElAccessList: NETDebugPrint("Unhandled Additional - Lobby Access list %x \n", id); break;
      default: NETDebugPrint("Unhandled Additional %x \n", id); break;
    }
  }
}

// Addresses of a list element: 10 bytes a row from 138, or D and H from 149 (5 bytes a row).
bool Rows(const std::vector<u8>& data, u32 row, std::vector<NetAddress>* out) {
  if (data.empty() || data.size() % row != 0) return false;
  for (size_t at = 0; at < data.size(); at += row) {
    NetAddress a{};
    std::memcpy(a.data(), data.data() + at, row);
    out->push_back(a);
  }
  return true;
}

// Posts the entries of a created or listed list: 0, or 8 when a block could not be had.
i32 PostList(u8 kind, const std::vector<NetAddress>& addresses, const std::vector<u8>& lobbies,
             const std::vector<u8>& users, const std::vector<u8>& games, bool created) {
  for (u32 i = 0; i < addresses.size(); ++i) {
    char name[32];
    bool ok = true;
    switch (kind) {
      case 1:
        NameAt(users, i, name);
        ok = PostEntry(kNetEventUserListed, created ? kCreatedUserId : kListedUserId, addresses[i],
                       kEntryUser, name);
        if (ok) Heard(kHeardUsers, addresses[i], created);
        break;
      case 2:
        NameAt(lobbies, i, name);
        ok = PostEntry(kNetEventLobbyListed, created ? kCreatedLobbyId : kListedLobbyId, addresses[i],
                       kEntryLobby, name);
        if (ok) Heard(kHeardLobbies, addresses[i], created);
        break;
      case 3:
        NameAt(games, i, name);
        ok = PostEntry(kNetEventGameListed, created ? kCreatedGameId : kListedGameId, addresses[i],
                       kEntryGame, name);
        if (ok) Heard(kHeardGames, addresses[i], created);
        break;
      default:
        NETDebugPrint("%s : %d : UnHandled ListType %d\n", "Lobcread", 299, kind);
        return kLcOk;
    }
    if (!ok) {
      NETDebugPrint("Lobby list malloc failure.\n");
      return kLcNoMemory;
    }
  }
  return kLcOk;
}

}  // namespace

// ---- the core ------------------------------------------------------------------------------------------

void LobbyClientStart() {
  NETCreateClientEvent();
  gLobbyClient.record = kAutomaticLobby;
  NETSetLoggedOn(0);
  gLobbyClient.firstCreated = 1;
}

void LobbyClientReset() {
  if (NETIsLoggedOn()) SendRemoveSelfFromAutoLobby();
  FreeServerList();
}

const NetAddress* NETGetLobbyClientRecord() { return &gLobbyClient.record; }

u16 LobbyClientKnowsUser(const NetAddress& machine) {
  if (NETIsLoggedOn() == 0 || NetAddrIsEveryMachine(machine)) return 0;
  std::lock_guard<std::mutex> guard(gHeardLock);
  for (const NetAddress& user : gLobbyClient.heard[kHeardUsers]) {
    if (NetAddrSameMachine(user, machine)) return 1;
  }
  return 0;
}

void LobbyClientSetState(u32 state) {
  if (state <= 3) gLobbyClient.clientState = state;
}

u32 LobbyClientGetState() { return gLobbyClient.clientState; }

u16 Addserver(const NetAddress& address, const char* name) {
  char field[32] = {};
  if (name) std::snprintf(field, sizeof field, "%s", name);
  for (const LobbyServerNode& node : gLobbyClient.servers) {
    if (std::memcmp(node.name, field, 32) == 0) return kNoServer;
  }
  LobbyServerNode node;
  node.index = static_cast<u16>(gLobbyClient.servers.empty() ? 0 : gLobbyClient.servers.back().index + 1);
  node.address = address;
  std::memcpy(node.name, field, 32);
  gLobbyClient.servers.push_back(node);
  return node.index;
}

void FreeServerList() { gLobbyClient.servers.clear(); }

const LobbyServerNode* GetServerNode(u16 index) {
  if (gLobbyClient.servers.empty()) NETDebugPrint("No\n");
  return index < gLobbyClient.servers.size() ? &gLobbyClient.servers[index] : nullptr;
}

u16 LobbyClientHailTick() {
  const u32 now = Now();
  const auto due = [&] { return static_cast<i32>(now - gLobbyClient.hailDue) >= 0; };
  if (NETExtAddrMatches()) {
    if (gLobbyClient.hailRestart) {
      gLobbyClient.hailDue = now;
      gLobbyClient.hailRestart = 0;
    }
    if (due()) {
      sendhail();
      gLobbyClient.hailDue = now + kLobbyHailMs;
    }
  } else if (due()) {
    if (NETExtAddrDiffers() && !gLobbyClient.noticePosted) {
      Post(kNetRequestWindow, kNetEventKeepAlive, 0);
      gLobbyClient.noticePosted = 1;
    }
    gLobbyClient.hailDue = now + 1000;
  }
  return 0;
}

void LobbyClientTick() { LobbyClientHailTick(); }

namespace {

// This machine's lobby server: the machine whose logon reply it took (or, in the automatic
// lobby, the machine it connected to), while logged on and outside a game.
bool FromOwnLobbyServer(const NetAddress& from) {
  return NETIsLoggedOn() != 0 && NETIsGameActive() == 0 && !NetAddrIsEveryMachine(from) && NETIsVitalPeer(from) != 0;
}

// The dispatcher hands the screens one message per packet and the window loop delivers one a
// pass: past this many waiting messages it leaves the packets queued (the queue is bounded and
// its sender is slowed), so a flood of packets cannot become a flood of window messages.
constexpr u16 kMaxWaitingMessages = 128;

}  // namespace

u16 LobbyClientDispatch() {
  i32 status = kNetIdle;
  while (status == 0 || status == kNetIdle) {
    if (WinCountDelayedMessages() >= kMaxWaitingMessages) break;
    MemHandle handle = 0;
    u32 length = 0;
    if (NETRouteReceive(kClassLobbyClient, &handle, &length) != 0) break;
    u8* bytes = nullptr;
    ZampParsedPacket* packet = nullptr;
    std::vector<u8> command;
    if (MemGetPointerFromID(handle, &bytes) != 0) {
      status = kLcRefused;
    } else if (const i16 error = ParsePacket(&packet, bytes, length); error != kZampOk) {
      NETDebugPrint("error in ParsePkt (%d)\n", error);
      status = kLcRefused;
    } else if (!Get(packet, ZAMP_G_ID_COMMAND, &command) || command.size() != 1) {
      NETDebugPrint("%s : %d : error in ListElements %d\n", "Lobbyc", 480, kZampNoElement);
      status = kLcRefused;
    } else {
      if (status == kNetIdle) status = 0;
      NetAddress from{};
      GetAddress(packet, ZAMP_ID_SOURCE, &from);
      NETDebugPrint("lobbyclt : message %d from %08lx C %d\n", command[0], static_cast<unsigned long>(NetAddrH(from)),
                    NetAddrC(from));
      // A game start, a lost connection or a broken member turns this machine's screens over:
      // taken only from its own lobby server, never from a machine that merely sent a packet.
      const u8 what = command[0];
      if ((what == kLobbyGameStart || what == kLobbyLost || what == kLobbyBroken || what == kLobbyKeepAliveAnswer) &&
          !FromOwnLobbyServer(from)) {
        NETDebugPrint("lobbyclt : message %d from %08lx, not this machine's lobby server: ignored\n", what,
                      static_cast<unsigned long>(NetAddrH(from)));
        command[0] = kLobbyIgnored;
      }
      switch (command[0]) {
        case kLobbyCreated: status = NETReceiveCreated(packet); break;
        case kLobbyRemoved: status = NETReceiveRemoved(packet); break;
        case kLobbyLogonReply: status = LogonReplyReceived(packet); break;
        case kLobbyText: status = LobbyReceiveMessage(packet); break;
        case kLobbyError: status = LobbyReceiveError(packet); break;
        case kLobbyListing: status = NETReceiveListing(packet); break;
        case kLobbyGameStart: status = NETReceiveGameStart(packet); break;
        case kLobbySyncReply: status = NETReceiveSyncReply(packet); break;
        case kLobbyClock: status = LobbyReceiveClock(packet); break;
        case kLobbyJoinFailed: status = LobbyReceiveJoinFailed(packet); break;
        case kLobbyValidate: status = ValidateAddress(packet); break;
        case kLobbyPeerHail: status = PeerHailReceive(packet); break;
        case kLobbyServerAnnounce1:
        case kLobbyServerAnnounce2:
        case kLobbyServerAnnounce3: status = LobbyReceiveServer(packet); break;
        case kLobbyBroken: LobbyReceiveBroken(packet); break;
        case kLobbyLost: LobbyReceiveLost(packet); break;
        case kLobbyKeepAliveAnswer:
          Post(kNetEventWindow, kNetEventKeepAlive, 60000);
          // The request window's 60-s watchdog: each answer starts it again, one waits at a
          // time (one each would pile up for a minute under a stream of answers).
          if (WinWindowIDExists(kNetRequestWindow) != 0) {
            WinRemoveDelayedMessagesParam(WinGetWinHandleFromWindowID(kNetRequestWindow), kWmNetEvent,
                                          kNetEventKeepAlive);
          }
          Post(kNetRequestWindow, kNetEventKeepAlive, 0, 60000);
          break;
        case kLobbyStartFailed:
        case kLobbyStartFailed2: NETDebugPrint("lobbyclt : start failed\n"); break;
        case kLobbySyncRequest:
        case kLobbyIgnored: break;
        default: NETDebugPrint("lobbyclt : Lobby Client : unhandled message type (%d)\n", command[0]); break;
      }
    }
    FreeParsedPacket(&packet);
    MemFreeMemory(&handle);
  }
  return static_cast<u16>(status);
}

// ---- the receive handlers ---------------------------------------------------------------------------

i32 NETReceiveCreated(const ZampParsedPacket* packet) {
  if (gLobbyClient.firstCreated && !NETIsLoggedOn()) {
    // The first created message logs this machine on: on the direct link nothing else does.
    gLobbyClient.firstCreated = 0;
    NETSetLoggedOn(1);
    NETSetLobbyServerAddr(gLobbyClient.record);
    NETSetLobbyPktAddress(NetAddress{});
    NETSetLobbyCounts(0, 0, 0);
    NETSetLogonExtAddress(gLobbyClient.record);
    Post(kNetEventWindow, kNetEventReturnToLobby, 0);
  }
  NetAddress sender{};
  if (!GetAddress(packet, ZAMP_ID_SOURCE, &sender)) return kLcMissing;
  if (!VersionOk(packet, "You have an old version upgrade - NETReceiveCreated", sender)) return kLcOk;
  const bool machine = NetAddrC(sender) == 0 && NetAddrL(sender) == 0;
  if (!(sender == *NETGetLobbyServerAddr()) && !machine) return kLcRefused;
  std::vector<u8> kind, ids, list;
  if (!Get(packet, kLobbyElListKind, &kind) || kind.size() != 1) {
    NETDebugPrint("lobbyclt : NETReceiveCreated 3: Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  if (!Get(packet, kLobbyElNameIds, &ids)) {
    NETDebugPrint("lobbyclt : NETReceiveCreated 5b: Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  std::vector<NetAddress> addresses;
  if (!Get(packet, kLobbyElAddresses, &list) || !Rows(list, 10, &addresses)) {
    NETDebugPrint("lobbyclt : NETReceiveListing 5: Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  std::vector<u8> lobbies, users, games;
  ReadNames(packet, ids, &lobbies, &users, &games);
  if (kind[0] == 2 && machine) {
    // A machine (not a lobby server) names its lobby: join it at once.
    NETSetLobbyAddress(addresses[0]);
    NETSetExtAddrDiffers(1);
    sendjoinlobby(addresses[0]);
    return kLcOk;
  }
  return PostList(kind[0], addresses, lobbies, users, games, true);
}

i32 NETReceiveRemoved(const ZampParsedPacket* packet) {
  NetAddress sender{};
  if (!GetAddress(packet, ZAMP_ID_SOURCE, &sender)) {
    NETDebugPrint("lobbyclt : NETReceiveRemoved 1: Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  std::vector<u8> list;
  std::vector<NetAddress> addresses;
  if (!Get(packet, kLobbyElAddresses, &list) || !Rows(list, 10, &addresses)) {
    NETDebugPrint("%s : NETReceiveRemoved 2: Get Element error %d\n", "lobbyclt", kZampNoElement);
    return kLcMissing;
  }
  if (!(sender == *NETGetLobbyServerAddr())) return kLcOk;
  for (const NetAddress& a : addresses) {
    u16 code = 0;
    switch (NetAddrC(a)) {
      case 1: code = kNetEventLobbyRemoved; Gone(kHeardLobbies, a); NETDebugPrint("Remove Lobby\n"); break;
      case 3: code = kNetEventUserRemoved; Gone(kHeardUsers, a); NETDebugPrint("Remove User\n"); break;
      case 4: code = kNetEventGameRemoved; Gone(kHeardGames, a); NETDebugPrint("Remove GameLobby\n"); break;
      default:
        NETDebugPrint("%s : NETReceiveRemoved : Invalid Packet Class %d\n", "lobbyclt", NetAddrC(a));
        continue;
    }
    if (!PostEntry(code, kRemovedId, a, 0, nullptr)) return kLcNoMemory;
  }
  return kLcOk;
}

i32 LogonReplyReceived(const ZampParsedPacket* packet) {
  NetAddress server{}, pkt{};
  std::vector<u8> name;
  u16 users = 0, lobbies = 0, games = 0;
  if (!GetAddress(packet, ZAMP_ID_SOURCE, &server)) {
    NETDebugPrint("lobbyclt : LogonReplyReceived : PPktAddr : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  if (!Get(packet, kLobbyElLobbyName, &name)) {
    NETDebugPrint("lobbyclt : LogonReplyReceived : LobbyName : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  if (!GetU16(packet, kLobbyElUserCount, &users)) {
    NETDebugPrint("lobbyclt : LogonReplyReceived : USER_COUNT : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  if (!GetU16(packet, kLobbyElLobbyCount, &lobbies)) {
    NETDebugPrint("lobbyclt : LogonReplyReceived : LOBBY_COUNT : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  if (!GetU16(packet, kLobbyElGameCount, &games)) {
    NETDebugPrint("lobbyclt : LogonReplyReceived : GAME_COUNT : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  if (!GetAddress(packet, kLobbyElPacketAddress, &pkt)) {
    NETDebugPrint("lobbyclt : LogonReplyReceived : PPKTADDRESS : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  char lobbyName[32];
  TextOf(name, lobbyName, sizeof lobbyName);
  NETSetLogonLobbyName(lobbyName);
  const NetAddress previous = NETGetLogonRecord()->extAddress;
  NETSetLobbyServerAddr(server);
  NETSetLobbyPktAddress(pkt);
  // A count the reply does not give (65535) is none so far: the created and removed messages
  // count from there. Kept as 65535, the first game created would wrap it to 0 and the lobby
  // would say there are no games beside that game's box.
  const auto given = [](u16 count) { return count == kLobbyCountNotGiven ? u16{0} : count; };
  NETSetLobbyCounts(given(users), given(lobbies), given(games));
  ForgetHeard();
  std::vector<u8> ext;
  if (Get(packet, kLobbyElExtAddress, &ext) && ext.size() >= 5) {
    NetAddress seen{};
    std::memcpy(seen.data(), ext.data(), 5);
    // The external address differs from this machine's own when the lobby lives on another
    // machine (a joiner) and matches on the machine that runs it (the host). Compared with the
    // lobby client record, the automatic lobby with D and H zero, every address would differ and
    // a host would stop answering the machines that connect to it. The automatic lobby's own
    // logon (a joiner sent back there from a game or its room) names no machine: like the record
    // it matches, so this machine hails there as every machine there does, and is told who is
    // online and which games it can join.
    const NetAddress own = Own();
    if (!NetAddrIsEveryMachine(seen) && !NetAddrSameMachine(seen, own)) {
      NETSetExtAddrDiffers(1);
      NETSetExtAddrMatches(0);
      SendRemoveSelfFromAutoLobby();
    } else if (NetAddrSameMachine(previous, own) && NETExtAddrMatches() != 0) {
      NETDebugPrint("C %s\n", "EXT_ADDR unchanged");
    } else {
      NETSetExtAddrDiffers(0);
      NETSetExtAddrMatches(1);
    }
    NETSetLogonExtAddress(seen);
    AddTcpipEntry(packet);
    std::vector<u8> data;
    if (Get(packet, kLobbyElLobbyData, &data) && !data.empty() && data.size() <= 0xFFFF) {
      MemHandle block = 0;
      u8* bytes = nullptr;
      if (MemAllocateMemory(static_cast<u32>(data.size()), &block, &bytes, kLogonDataId, 0) == 0) {
        std::memcpy(bytes, data.data(), data.size());
        NETSetLogonData(block, static_cast<u16>(data.size()));
      }
    }
  } else {
    NETDebugPrint("No EXT_ADDR %s\n", "");
  }
  if (users != kLobbyCountNotGiven) SendListRequest(1);
  if (lobbies != kLobbyCountNotGiven) SendListRequest(2);
  if (games != kLobbyCountNotGiven) SendListRequest(3);
  NETSetLoggedOn(1);
  Post(kNetEventWindow, kNetEventReturnToLobby, 0);
  return kLcOk;
}

i32 LobbyReceiveMessage(const ZampParsedPacket* packet) {
  std::vector<u8> text, name;
  NetAddress sender{};
  if (!Get(packet, kLobbyElText, &text) || !GetAddress(packet, ZAMP_ID_SOURCE, &sender)) {
    NETDebugPrint("lobbyclt : LogonReplyReceived : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(kLobbyMessageSize, &block, &bytes, kTextId, 0) != 0) return kLcNoMemory;
  std::memset(bytes, 0, kLobbyMessageSize);
  TextOf(text, reinterpret_cast<char*>(bytes), kLobbyTextSize);
  // A line relayed by the lobby names the machine that wrote it: that is the sender shown.
  std::vector<u8> writer;
  if (Get(packet, kTextSenderElement, &writer) && writer.size() == 10) std::memcpy(sender.data(), writer.data(), 10);
  std::memcpy(bytes + kMessageSenderAt, sender.data(), 10);
  if (Get(packet, kLobbyElSenderName, &name)) TextOf(name, reinterpret_cast<char*>(bytes + kMessageNameAt), 32);
  Post(kNetEventWindow, kNetEventText, block);
  return kLcOk;
}

i32 LobbyReceiveError(const ZampParsedPacket* packet) {
  std::vector<u8> text;
  u16 severity = 0, number = 0;
  if (!GetU16(packet, kLobbyElSeverity, &severity) || !GetU16(packet, kLobbyElErrorNumber, &number) || !Get(packet, kLobbyElText, &text)) {
    NETDebugPrint("lobbyclt : LogonReplyReceived : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  char line[kLobbyTextSize];
  TextOf(text, line, sizeof line);
  NETDebugPrint("Received Error message : %s\n", line);
  NETDebugPrint("Received Error message : ErrNum %d , Severity %d\n", number, severity);
  return kLcOk;
}

i32 NETReceiveListing(const ZampParsedPacket* packet) {
  NetAddress sender{};
  std::vector<u8> kind, ids, filler, list;
  if (!GetAddress(packet, ZAMP_ID_SOURCE, &sender)) {
    NETDebugPrint("lobbyclt : NETReceiveListing 1: Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  if (!Get(packet, kLobbyElListKind, &kind) || kind.size() != 1) {
    NETDebugPrint("lobbyclt : NETReceiveListing 2: Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  if (!Get(packet, kLobbyElNameIds, &ids)) {
    NETDebugPrint("lobbyclt : NETReceiveListing 3: Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  if (!Get(packet, kLobbyElListTag, &filler)) {
    NETDebugPrint("lobbyclt : NETReceiveListing 4: Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  std::vector<NetAddress> addresses;
  if (kind[0] == 1) {
    if (!Get(packet, kLobbyElMachines, &list) || !Rows(list, 5, &addresses)) {
      NETDebugPrint("lobbyclt : NETReceiveListing 5a: Get Element error %d\n", kZampNoElement);
      return kLcMissing;
    }
  } else if (!Get(packet, kLobbyElAddresses, &list) || !Rows(list, 10, &addresses)) {
    NETDebugPrint("lobbyclt : NETReceiveListing 5b: Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  std::vector<u8> lobbies, users, games;
  ReadNames(packet, ids, &lobbies, &users, &games);
  if (kind[0] == 2 && NetAddrC(sender) == 1 && NetAddrL(sender) == 0) {
    NETSetLobbyAddress(addresses[0]);
    NETSetExtAddrDiffers(1);
    sendjoinlobby(addresses[0]);
    return kLcOk;
  }
  if (kind[0] < 1 || kind[0] > 3) {
    NETDebugPrint("%s : %d : UnHandled ListType %d\n", "Lobcread", 890, kind[0]);
    return kLcOk;
  }
  return PostList(kind[0], addresses, lobbies, users, games, false);
}

i32 NETReceiveGameStart(const ZampParsedPacket* packet) {
  std::vector<u8> list;
  std::vector<NetAddress> machines;
  if (!Get(packet, kLobbyElMachines, &list) || !Rows(list, 5, &machines)) {
    NETDebugPrint("lobbyclt : NETReceiveGameStart : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  // The first machine of the list runs the game server.
  const NetAddress server = NetAddrMake(NetAddrD(machines[0]), NetAddrH(machines[0]), 2, 1);
  const LinkRecord* link = NETGetLinkRecord(NETGetCurrentLink());
  NETFlowInit();
  NETOpenRole(link, kRoleGameClient);
  GclStart(server);
  NETCloseRole(kRoleLobbyClient);
  NETSetSendWinMsgs(1);
  NETSetGameActive(1);
  WinRemoveDelayedMessages(32767, kWmNetEvent);
  WinSendMessageToWindowID(kNetEventWindow, kWmNetEvent, kNetEventGameStart, 0);
  NETSetHost(server);
  if (NETIsHost() != 0) {
    // This machine runs the game server: a player's resignation ends the game from here.
    NETSetGameServer(1);
    GameServerInit();
    // This machine is a member of its own game too: the releases and relays reach it as they
    // reach the others, and its own requests count at the semaphores.
    for (const NetAddress& machine : machines) GameServerAddMember(machine);
    NETOpenRole(link, kRoleGameServer);
    if (NETIsRoleRunning(kRoleLobbyServer)) NETCloseRole(kRoleLobbyServer);
    std::vector<NetAddress> peers(machines.begin() + 1, machines.end());
    if (!ReachEveryMachine(peers)) {
      gLobbyClient.startRequested = 0;
      return kLcOk;
    }
  } else if (!SyncWithGameServer(server)) {
    // The game server never answered: reported broken here, which sends this machine back.
    NETSendConnectionBroken(server.data());
    gLobbyClient.startRequested = 0;
    return kLcOk;
  }
  gLobbyClient.startRequested = 0;
  SendGameJoin();
  if (const auto start = GclGameServices().startCourseSelect) start();
  return kLcOk;
}

i32 NETReceiveSyncReply(const ZampParsedPacket* packet) {
  std::vector<u8> info, ext;
  NetAddress server{};
  if (!Get(packet, kLobbyElSyncInfo, &info) || !Get(packet, kLobbyElExtAddress, &ext) || !GetAddress(packet, ZAMP_ID_SOURCE, &server)) {
    NETDebugPrint("lobbyclt : NETReceiveSyncReply : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  Addserver(server, "Vostra");
  if (ext.size() >= 5 && ext[0] != 0) {
    NetAddress seen{};
    std::memcpy(seen.data(), ext.data(), 5);
    const NetAddress own = NetAddrMake(NetAddrD(seen), NetAddrH(seen), 3, 0);
    NETSetOwnAddress(own);
    char text[64];
    std::snprintf(text, sizeof text, "%d %ld %d %ld", NetAddrD(own), static_cast<long>(NetAddrH(own)), NetAddrC(own),
                  static_cast<long>(NetAddrL(own)));
    IniWriteString("GOLFLNK.INI", "GLOBAL", "ADDRESS", text);
  }
  SendListRequest(0);
  return kLcOk;
}

i32 LobbyReceiveClock(const ZampParsedPacket* /*packet*/) {
  gLobbyClient.clock = os::ClockMs();
  NETDebugPrint("Clock %ld\n", gLobbyClient.clock);
  return kLcOk;
}

i32 LobbyReceiveJoinFailed(const ZampParsedPacket* packet) {
  NETDebugPrint("Join Failed\n");
  std::vector<u8> text;
  u16 reason = 0;
  if (!GetU16(packet, kLobbyElJoinReason, &reason) || !Get(packet, kLobbyElText, &text)) {
    NETDebugPrint("lobbyclt : LogonReplyReceived : Get Element error %d\n", kZampNoElement);
    return kLcMissing;
  }
  char line[kLobbyTextSize];
  TextOf(text, line, sizeof line);
  NETDebugPrint("Received Error message : %s\n", line);
  NETDebugPrint("Received Error message : Reason %d \n", reason);
  return kLcOk;
}

i32 ValidateAddress(const ZampParsedPacket* packet) {
  NetAddress address{};
  if (!GetAddress(packet, ZAMP_ID_SOURCE, &address)) return kLcMissing;
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(kLobbyMessageSize, &block, &bytes, kValidateId, 0) != 0) {
    NETDebugPrint("ValidateAddress : memory allocation failure!\n");
    return kLcNoMemory;
  }
  std::memset(bytes, 0, kLobbyMessageSize);
  std::memcpy(bytes + kMessageSenderAt, address.data(), 10);
  Post(kNetEventWindow, kNetEventValidateAddress, block);
  return kLcOk;
}

i32 PeerHailReceive(const ZampParsedPacket* packet) {
  if (NETExtAddrMatches()) return kLcRefused;
  NetAddress sender{};
  if (!GetAddress(packet, ZAMP_ID_SOURCE, &sender)) return kLcMissing;
  if (!VersionOk(packet, "You have an old version upgrade - From PeerHailReceive", sender)) return kLcOk;
  const u8 ids[1] = {kLobbyElUserNames};
  return Packet(kLobbyCreated)
      .Address(ZAMP_ID_DESTINATION, sender)
      .Address(ZAMP_ID_SOURCE, *NETGetLobbyServerAddr())
      .U8(ZAMP_ID_ROUTE_CLASS, kClassToLobbyClient)
      .Address(kLobbyElAddresses, Own())
      .Add(kLobbyElNameIds, ids, 1)
      .U8(kLobbyElListKind, 1)
      .Name(kLobbyElUserNames, CnxGetConnectedID())
      .U16(kLobbyElVersion, kLobbyProtocol)
      .Send(kSendId, "sendhail");
}

i32 LobbyReceiveServer(const ZampParsedPacket* packet) {
  NetAddress server{};
  std::vector<u8> name;
  if (!GetAddress(packet, ZAMP_ID_SOURCE, &server) || !Get(packet, kLobbyElServerName, &name)) return kLcMissing;
  char text[32];
  TextOf(name, text, sizeof text);
  Addserver(server, text);
  return kLcOk;
}

i32 LobbyReceiveBroken(const ZampParsedPacket* packet) {
  NetAddress member{};
  GetAddress(packet, ZAMP_ID_SUBJECT, &member);
  NETDebugPrint("Connection with %08lx broke return to GameRoom\n", static_cast<unsigned long>(NetAddrH(member)));
  Post(kNetEventWindow, kNetEventGameOver, 0);
  return kLcOk;
}

i32 LobbyReceiveLost(const ZampParsedPacket* /*packet*/) {
  Post(kNetEventWindow, kNetEventGameOver, 0);
  return kLcOk;
}

// ---- the senders ---------------------------------------------------------------------------------------

i32 sendhail() {
  const NetAddress own = Own();
  const char* name = CnxGetConnectedID();
  const i32 first = Packet(kLobbyHail)
                        .Address(ZAMP_ID_DESTINATION, NetAddress{})
                        .U8(ZAMP_ID_ROUTE_CLASS, kClassLobbyServer)
                        .Address(ZAMP_ID_SOURCE, own)
                        .Name(kLobbyElPlayerName, name)
                        .U16(kLobbyElVersion, kLobbyProtocol)
                        .Send(kSendId, "sendhail");
  if (first == kLcNoMemory) return first;
  return Packet(kLobbyPeerHail)
      .Address(ZAMP_ID_DESTINATION, NetAddress{})
      .U8(ZAMP_ID_ROUTE_CLASS, kClassToLobbyClient)
      .Address(ZAMP_ID_SOURCE, own)
      .Name(kLobbyElPlayerName, name)
      .U16(kLobbyElVersion, kLobbyProtocol)
      .Send(kSendId, "sendhail");
}

i32 sendcreatelobby(const u8* request) {
  if (!NETExtAddrDiffers() && !NETIsRoleRunning(kRoleLobbyServer)) {
    NETOpenRole(NETGetLinkRecord(NETGetCurrentLink()), kRoleLobbyServer);
  }
  const NetAddress to = NETExtAddrDiffers() ? NETGetLobbyRecord()->address : Own();
  char name[32] = {};
  std::memcpy(name, request, 31);
  return Packet(kLobbyCreate)
      .Address(ZAMP_ID_DESTINATION, to)
      .U8(ZAMP_ID_ROUTE_CLASS, kClassLobbyServer)
      .Address(ZAMP_ID_SOURCE, Own())
      .U8(158, 4)
      .Add(kLobbyElLobbyName, name, 32)
      .U16(kLobbyElUserCount, 4)
      .U32(159, 0)
      .U8(160, 1)
      .Add(kLobbyElLobbyData, request + 32, 5)
      .Send(kSendId, "sendcreatelobby");
}

i32 sendjoinlobby(const NetAddress& lobby) {
  const NetAddress to = NETExtAddrDiffers() ? NETGetLogonRecord()->extAddress : lobby;
  return Packet(kLobbyJoin)
      .Address(ZAMP_ID_DESTINATION, to)
      .U8(ZAMP_ID_ROUTE_CLASS, kClassLobbyServer)
      .Address(ZAMP_ID_SOURCE, Own())
      .Address(ZAMP_ID_SUBJECT, lobby)
      .Send(kSendId, "sendjoinlobby");
}

i32 sendmessagetoaddress(const NetAddress& to, const u8* block) {
  const bool empty = to == NetAddress{};
  u8 routeClass = 0;
  if (NETIsGameActive()) {
    routeClass = !empty && NetAddrC(to) == 4 ? kClassGameServer : kClassToGameClient;
  } else {
    routeClass = !empty && (NetAddrC(to) == 1 || NetAddrC(to) == 4) ? kClassLobbyServer : kClassToLobbyClient;
  }
  NETDebugPrint("%s D:%03x H:%08lx C:%03x L:%08lx\n", "Client: Send Message to", NetAddrD(to),
                static_cast<unsigned long>(NetAddrH(to)), NetAddrC(to), static_cast<unsigned long>(NetAddrL(to)));
  char text[kLobbyTextSize];
  char name[32];
  std::memcpy(text, block, kLobbyTextSize - 1);
  text[kLobbyTextSize - 1] = '\0';
  std::memcpy(name, block + kMessageNameAt, 31);
  name[31] = '\0';
  const i32 result = Packet(kLobbyText)
                         .Address(ZAMP_ID_DESTINATION, to)
                         .U8(ZAMP_ID_ROUTE_CLASS, routeClass)
                         .Address(ZAMP_ID_SOURCE, Own())
                         .U8(152, 1)
                         .U8(21, 1)
                         .Add(kLobbyElText, text, static_cast<u32>(std::strlen(text) + 1))
                         .Add(kLobbyElSenderName, name, static_cast<u32>(std::strlen(name) + 1))
                         .Send(kSendId, "sendmessagetoaddress");
  if (result == kLcRefused) NETDebugPrint("Error\n");
  return result;
}

i32 SendGameStartRequest(MemHandle block) {
  u8* request = nullptr;
  if (block == 0 || MemGetPointerFromID(block, &request) != 0 || MemGetSizeofMemoryBlock(block) < 4) {
    NETDebugPrint("%s : %d : Problem\n", "Lobcsend", __LINE__);
    return kLcRefused;
  }
  MemHandle list = 0;
  std::memcpy(&list, request, 2);
  u8* peers = nullptr;
  if (list == 0 || MemGetPointerFromID(list, &peers) != 0) {
    NETDebugPrint("%s : %d : Problem\n", "Lobcsend", __LINE__);
    return kLcRefused;
  }
  gLobbyClient.startRequested = 1;
  const i32 result = Packet(kLobbyStartRequest)
                         .Address(ZAMP_ID_DESTINATION, *NETGetLobbyServerAddr())
                         .U8(ZAMP_ID_ROUTE_CLASS, kClassLobbyServer)
                         .Address(ZAMP_ID_SOURCE, Own())
                         .Add(kLobbyElMachines, peers, MemGetSizeofMemoryBlock(list))
                         .U16(33, request[2])
                         .U16(16, request[3])
                         .Send(kSendId, "SendGameStartRequest");
  MemFreeMemory(&list);
  MemFreeMemory(&block);
  return result;
}

i32 SendListRequest(u16 kind) {
  NetAddress to = *NETGetLobbyServerAddr();
  u8 listKind = static_cast<u8>(kind);
  u8 id = 0;
  switch (kind) {
    case 0: {
      const LobbyServerNode* first = GetServerNode(0);
      if (first == nullptr) return kLcNoMemory;  // no server known: nothing to ask
      to = first->address;
      listKind = 2;
      id = kLobbyElLobbyNames;
      break;
    }
    case 1: id = kLobbyElUserNames; break;
    case 2: id = kLobbyElLobbyNames; break;
    case 3: id = kLobbyElGameNames; break;
    default: NETDebugPrint("%s : %d : Unkown List Type\n", "Lobcsend", 607); break;
  }
  Packet packet(kLobbyListRequest);
  packet.Address(ZAMP_ID_DESTINATION, to).U8(ZAMP_ID_ROUTE_CLASS, kClassLobbyServer).Address(ZAMP_ID_SOURCE, Own());
  if (id != 0) {
    packet.U8(kLobbyElListKind, listKind);
    if (kind == 0) packet.Name(kLobbyElLobbyNames, "DEFAULT");
    packet.Add(kLobbyElNameIds, &id, 1);
  }
  packet.U8(147, 1);
  return packet.Send(kSendId, "SendListRequest");
}

i32 SendSyncRequest(const NetAddress& to) {
  const NetAddress own = Own();
  u8 ext[5] = {};
  if (NetAddrD(own) != 0) std::memcpy(ext, own.data(), 5);
  return Packet(kLobbySyncRequest)
      .Address(ZAMP_ID_DESTINATION, to)
      .U8(ZAMP_ID_ROUTE_CLASS, kClassToLobbyClient)
      .Address(ZAMP_ID_SOURCE, own)
      .Add(kLobbyElExtAddress, ext, 5)
      .Send(kSendId, "SendSyncRequest");
}

i32 SendMessageToList(u8* block) {
  MemHandle list = 0;
  std::memcpy(&list, block + kMessageListAt, 2);
  u8* rows = nullptr;
  if (list == 0 || MemGetPointerFromID(list, &rows) != 0) return kLcRefused;
  const u32 count = MemGetSizeofMemoryBlock(list) / 10;
  for (u32 i = 0; i < count; ++i) {
    NetAddress to{};
    std::memcpy(to.data(), rows + i * 10, 10);
    sendmessagetoaddress(to, block);
  }
  MemFreeMemory(&list);
  const u16 none = 0;
  std::memcpy(block + kMessageListAt, &none, 2);
  return kLcOk;
}

i32 SendGameJoin() {
  u8 join[42] = {};
  std::snprintf(reinterpret_cast<char*>(join), 32, "%s", CnxGetConnectedID());
  const NetAddress own = Own();
  std::memcpy(join + 32, own.data(), 10);
  return Packet(kLobbyGameJoin)
      .Address(ZAMP_ID_DESTINATION, *NETGetGameServerAddress())
      .U8(ZAMP_ID_ROUTE_CLASS, kClassGameServer)
      .Address(ZAMP_ID_SOURCE, own)
      .Add(kLobbyElPlayerName, join, 42)
      .Send(kSendId, "SendGameJoin");
}

i32 SendKeepAlive() {
  const bool game = NETIsGameActive() != 0;
  if (game) NETDebugPrint("bong\n");
  return Packet(kLobbyKeepAlive)
      .Address(ZAMP_ID_DESTINATION, game ? *NETGetGameServerAddress() : *NETGetLobbyServerAddr())
      .U8(ZAMP_ID_ROUTE_CLASS, game ? kClassGameServer : kClassLobbyServer)
      .Address(ZAMP_ID_SOURCE, Own())
      .U8(35, 1)
      .U32(5, 0)
      .Send(kSendId, "SendKeepAlive");
}

i32 SendRemoveSelfFromAutoLobby() {
  return Packet(kLobbyRemoved)
      .Address(ZAMP_ID_DESTINATION, NetAddress{})
      .Address(ZAMP_ID_SOURCE, NetAddress{})
      .U8(ZAMP_ID_ROUTE_CLASS, kClassToLobbyClient)
      .Address(kLobbyElAddresses, Own())
      .Send(kSendId, "SendRemoveSelfFromAutoLobby");
}

i32 SendLobbyNotice(const NetAddress& lobby) {
  return Packet(kLobbyNotice)
      .Address(ZAMP_ID_DESTINATION, NETGetLogonRecord()->extAddress)
      .U8(ZAMP_ID_ROUTE_CLASS, kClassLobbyServer)
      .Address(ZAMP_ID_SOURCE, Own())
      .Address(ZAMP_ID_SUBJECT, lobby)
      .Send(kSendId, "SendLobbyNotice");
}

i32 SendLogonRequest() {
  return Packet(kLobbyLogon)
      .Address(ZAMP_ID_DESTINATION, NetAddress{})
      .Address(ZAMP_ID_SOURCE, Own())
      .U8(ZAMP_ID_ROUTE_CLASS, kClassLobbyServer)
      .Send(kSendId, "SendLogonRequest");
}

u16 LobbyStartRequested() { return gLobbyClient.startRequested; }
