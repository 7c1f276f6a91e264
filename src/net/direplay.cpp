// The DirectPlay link driver; see direplay.h.
//
// Locks: "DPQueueLock" guards only the send queue. The driver's own peer lock guards the
// session table, the peers' lookup blocks (read and written by both threads and the main
// thread) and the removal of the link's lookup entries; it is taken before the address
// lookup's lock (inside the lookup's calls) and never inside another network lock. The
// service object has its own locks.
#include "net/direplay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/settings.h"
#include "net/flowcon.h"
#include "net/linkpanels.h"
#include "net/localserver.h"
#include "net/lobbyclient.h"
#include "net/lookup.h"
#include "net/netcore.h"
#include "net/netname.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "net/queues.h"
#include "net/zamp.h"
#include "platform/dplay.h"
#include "platform/system.h"

namespace {

constexpr u32 kLookupKey = 3;
constexpr u16 kPeerBlockSize = 11;
constexpr MemoryId kDirectPlayBlockId = MID_DIRE;
constexpr u32 kSliceMs = 100;
constexpr const char* kLinkFile = "GOLFLNK.INI";
constexpr const char* kSource = "Direplay";

// Peer block (11 bytes, one per lookup entry): u16 link index, u32 player id to send to, i16
// session index (-1: a peer heard, not a session found), u8 joined, u16 the lookup entry's id.
struct PeerBlock {
  u16 linkIndex = 0;
  u32 playerId = 0;
  i16 session = -1;
  u8 joined = 0;
  u16 entryId = 0;
};

void WriteBlock(u8* to, const PeerBlock& p) {
  std::memcpy(to, &p.linkIndex, 2);
  std::memcpy(to + 2, &p.playerId, 4);
  std::memcpy(to + 6, &p.session, 2);
  to[8] = p.joined;
  std::memcpy(to + 9, &p.entryId, 2);
}

PeerBlock ReadBlock(const u8* from) {
  PeerBlock p;
  std::memcpy(&p.linkIndex, from, 2);
  std::memcpy(&p.playerId, from + 2, 4);
  std::memcpy(&p.session, from + 6, 2);
  p.joined = from[8];
  std::memcpy(&p.entryId, from + 9, 2);
  return p;
}

struct Provider {
  std::string name;
  std::vector<u8> connection;
  i32 kind = -1;
};

struct Session {
  dp::SessionDesc desc;
  NetAddress host{};
};

// A session found on the receive thread, waiting for the main thread to list it.
struct FoundServer {
  NetAddress address{};
  char name[dp::kNameSize] = {};
};

struct DireplayState {
  std::unique_ptr<dp::DirectPlay> play;
  std::vector<Provider> providers;
  bool initialised = false;
  u16 linkIndex = 0;
  std::array<std::atomic<u32>, 4> roleOpen{};
  bool hosting = false;  // this machine hosts the session (main thread)
  std::atomic<u32> ownPlayer{0};
  // Under the peer lock.
  std::vector<Session> sessions;
  std::vector<NetAddress> peers;  // each address the link's lookup entries name, once
  i32 joinedSession = -1;
  std::vector<FoundServer> found;
  // The threads.
  os::Thread* reader = nullptr;
  os::Thread* worker = nullptr;
  std::atomic<bool> running{false};  // the worker takes packets
  std::atomic<bool> stop{false};
  PacketQueue sendQueue;  // under "DPQueueLock"
};
DireplayState gDireplay;

std::mutex& PeerLock() {
  static std::mutex lock;
  return lock;
}

// The driver's events and the queue's lock are made once and kept for the process's life: the
// service keeps the read event as the player's, and a sender may queue while the driver stops.
os::Event* ReadEvent() {
  static os::Event* event = os::OpenEvent("DPlayRead", false);
  return event;
}
os::Event* QueueEvent() {
  static os::Event* event = os::OpenEvent("DPQueueEvent", false);
  return event;
}
os::Mutex* QueueLock() {
  static os::Mutex* lock = os::OpenMutex("DPQueueLock");
  return lock;
}

i32 KindOf(const dp::Guid& provider) {
  if (provider == dp::kGuidProviderIpx) return 0;
  if (provider == dp::kGuidProviderTcpip) return 1;
  if (provider == dp::kGuidProviderModem) return 2;
  if (provider == dp::kGuidProviderSerial) return 3;
  return -1;
}

dp::SessionDesc AskDesc() {
  dp::SessionDesc desc;
  desc.application = dp::kGuidTeemark;
  return desc;
}

// ---- the service's wrappers --------------------------------------------------------------------------

dp::HRESULT DPlayReceive(dp::DPID* from, dp::DPID* to, u32 flags, void* buffer, u32* size) {
  if (!gDireplay.play) return dp::DPERR_GENERIC;
  const dp::HRESULT result = gDireplay.play->Receive(from, to, flags, buffer, size);
  if (result != dp::DP_OK && result != dp::DPERR_NOMESSAGES && result != dp::DPERR_BUFFERTOOSMALL) {
    NETDebugPrint("DPlayReceive Error %lu\n", static_cast<unsigned long>(result));
  }
  return result;
}

dp::HRESULT DPlaySend(dp::DPID from, dp::DPID to, u32 flags, const void* data, u32 size) {
  if (!gDireplay.play) return dp::DPERR_GENERIC;
  const dp::HRESULT result = gDireplay.play->Send(from, to, flags, data, size);
  if (result != dp::DP_OK) NETDebugPrint("DPlaySend Error %lu\n", static_cast<unsigned long>(result));
  return result;
}

dp::HRESULT DIREPCreatePlayer(u32 flags) {
  dp::DPID id = 0;
  const dp::HRESULT result = gDireplay.play->CreatePlayer(&id, CnxGetConnectedID(), ReadEvent(), flags);
  if (result == dp::DP_OK) gDireplay.ownPlayer = id;
  return result;
}

// Records a session found (on the receive thread); under the peer lock.
bool DIREPEnumSession(const dp::SessionDesc* desc, u32* /*timeout*/, u32 flags, void* /*context*/) {
  if ((flags & dp::DPESC_TIMEDOUT) != 0 || desc == nullptr) return false;
  for (const Session& s : gDireplay.sessions) {
    if (std::strncmp(s.desc.name, desc->name, dp::kNameSize) == 0) return true;
  }
  if (gDireplay.sessions.size() >= dp::kMaxSessions) return true;
  Session session;
  session.desc = *desc;
  session.desc.name[dp::kNameSize - 1] = '\0';
  std::memcpy(session.host.data(), &desc->user1, 4);
  std::memcpy(session.host.data() + 4, &desc->user2, 4);
  const u16 low = static_cast<u16>(desc->user3);
  std::memcpy(session.host.data() + 8, &low, 2);
  if (NETIsOwnAddress(session.host)) return true;
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(kPeerBlockSize, &block, &bytes, kDirectPlayBlockId, 0) != 0) return true;
  PeerBlock peer;
  peer.linkIndex = gDireplay.linkIndex;
  peer.session = static_cast<i16>(gDireplay.sessions.size());
  WriteBlock(bytes, peer);
  u16 id = 0;
  if (LookupAddEntry(&session.host, kLookupKey, block, kPeerBlockSize, gDireplay.linkIndex, &id) != kLookupOk) {
    MemFreeMemory(&block);
    return true;
  }
  peer.entryId = id;
  WriteBlock(bytes, peer);
  gDireplay.sessions.push_back(session);
  if (std::find(gDireplay.peers.begin(), gDireplay.peers.end(), session.host) == gDireplay.peers.end()) gDireplay.peers.push_back(session.host);
  FoundServer server;
  server.address = session.host;
  std::memcpy(server.name, session.desc.name, dp::kNameSize);
  gDireplay.found.push_back(server);
  NETSignalClient();  // the lobby client lists it at its next receive
  return true;
}

void EnumerateSessions() {
  std::lock_guard<std::mutex> guard(PeerLock());
  if (gDireplay.play) gDireplay.play->EnumSessions(AskDesc(), 0, &DIREPEnumSession, nullptr, dp::DPENUMSESSIONS_ASYNC);
}

dp::HRESULT DIREPInitConnection(const Provider& provider) {
  if (!gDireplay.play) return dp::DPERR_GENERIC;
  dp::HRESULT result = gDireplay.play->InitializeConnection(provider.connection.data(), static_cast<u32>(provider.connection.size()), 0);
  if (result == dp::DP_OK) EnumerateSessions();
  return result;
}

void DIREPHostSession() {
  dp::SessionDesc desc;
  desc.flags = dp::DPSESSION_KEEPALIVE;
  desc.application = dp::kGuidTeemark;
  desc.maxPlayers = 4;
  std::snprintf(desc.name, sizeof desc.name, "%s", NscGetGameName());
  NetAddress own{};
  NETGetOwnAddress(&own);
  std::memcpy(&desc.user1, own.data(), 4);
  std::memcpy(&desc.user2, own.data() + 4, 4);
  u16 low = 0;
  std::memcpy(&low, own.data() + 8, 2);
  desc.user3 = low;
  if (gDireplay.play->Open(desc, dp::DPOPEN_CREATE) != dp::DP_OK) {
    NETDebugPrint("%s : the session could not be hosted\n", kSource);
    gDireplay.play->Close();
    return;
  }
  gDireplay.hosting = true;
  if (DIREPCreatePlayer(dp::DPPLAYER_SERVERPLAYER) != dp::DP_OK) {
    NETDebugPrint("%s : the server player could not be made\n", kSource);
  }
}

// ---- sending -----------------------------------------------------------------------------------------

// Sends to the peers of one address; under the peer lock. True when one send went.
bool SendToPeers(const NetAddress& address, const u8* packet, u32 length, bool* anyPeer) {
  bool sent = false;
  LookupIterator iterator = 0;
  MemHandle data = 0;
  while (LookupFindEntry(&iterator, address, kLookupKey, &data, nullptr) == kLookupOk) {
    u8* bytes = nullptr;
    if (data == 0 || MemGetPointerFromID(data, &bytes) != 0 || MemGetSizeofMemoryBlock(data) < kPeerBlockSize) continue;
    *anyPeer = true;
    PeerBlock peer = ReadBlock(bytes);
    if (!peer.joined) {
      // Only one session at a time: a second one found is skipped.
      if (gDireplay.joinedSession >= 0 || peer.session < 0 || static_cast<u32>(peer.session) >= gDireplay.sessions.size()) continue;
      dp::SessionDesc join = AskDesc();
      join.instance = gDireplay.sessions[static_cast<u32>(peer.session)].desc.instance;
      if (gDireplay.play->Open(join, dp::DPOPEN_JOIN) != dp::DP_OK) {
        NETDebugPrint("%s : the session could not be joined\n", kSource);
        continue;
      }
      if (DIREPCreatePlayer(0) != dp::DP_OK) NETDebugPrint("%s : no player in the session\n", kSource);
      gDireplay.joinedSession = peer.session;
      peer.joined = 1;
      peer.playerId = dp::DPID_SERVERPLAYER;
      WriteBlock(bytes, peer);
    }
    if (DPlaySend(gDireplay.ownPlayer, peer.playerId, 0, packet, length) != dp::DP_OK) {
      NETDebugPrint("DIREP : DIREPSend : 1 : Write Fail Last error %d\n", 0);
    } else {
      sent = true;
    }
  }
  return sent;
}

// 0 sent, 1 failed, 7 no DirectPlay peer.
u16 DIREPSend(MemHandle packet, u32 length) {
  u8* bytes = nullptr;
  if (MemGetPointerFromID(packet, &bytes) != 0) return kNetFailed;
  ZampParsedPacket* record = nullptr;
  const i16 error = ParsePacket(&record, bytes, length);
  if (error != kZampOk) {
    NETDebugPrint("%s at %d error in ParsePacket (%d)\n", kSource, __LINE__, error);
    return kNetFailed;
  }
  NetAddress destination{};
  const bool hasDestination = ZampGetAddress(record, ZAMP_ID_DESTINATION, &destination);
  FreeParsedPacket(&record);
  if (!hasDestination) {
    NETDebugPrint("%s at %d error in GetElement (%d)\n", kSource, __LINE__, kZampNoElement);
    return kNetFailed;
  }
  std::lock_guard<std::mutex> guard(PeerLock());
  if (!gDireplay.play) return kNetFailed;
  bool anyPeer = false;
  bool sent = false;
  if (NetAddrIsEveryMachine(destination)) {
    const std::vector<NetAddress> peers = gDireplay.peers;
    for (const NetAddress& address : peers) sent = SendToPeers(address, bytes, length, &anyPeer) || sent;
  } else {
    sent = SendToPeers(destination, bytes, length, &anyPeer);
  }
  if (!anyPeer) return kNetNotFound;
  return sent ? kNetOk : kNetFailed;
}

void SendWorker(void*) {
  while (!gDireplay.stop.load()) {
    os::WaitEvent(QueueEvent(), kSliceMs);
    for (;;) {
      MemHandle packet = 0;
      u32 length = 0;
      {
        os::MutexLock held(QueueLock());
        if (gDireplay.stop.load() || PopQueueNode(&gDireplay.sendQueue, &packet, &length) != 0) break;
      }
      DIREPSend(packet, length);
      MemFreeMemory(&packet);
    }
  }
}

// ---- receiving ---------------------------------------------------------------------------------------

// One packet taken from the service: its sender recorded, then flow control and the queues.
void Deliver(dp::DPID from, const u8* bytes, u32 length) {
  if (length == 0) return;
  ZampParsedPacket* record = nullptr;
  const i16 error = ParsePacket(&record, bytes, length);
  if (error != kZampOk) {
    NETDebugPrint("%s at %d error in ParsePacket (%d)\n", kSource, __LINE__, error);
    return;
  }
  NetAddress source{};
  const bool hasSource = ZampGetAddress(record, ZAMP_ID_SOURCE, &source);
  FreeParsedPacket(&record);
  if (hasSource && NETIsOwnAddress(source)) return;  // this machine's own, come back
  if (hasSource && !NetAddrIsEveryMachine(source)) {
    std::lock_guard<std::mutex> guard(PeerLock());
    bool known = false;
    LookupIterator iterator = 0;
    MemHandle data = 0;
    while (!known && LookupFindEntry(&iterator, source, kLookupKey, &data, nullptr) == kLookupOk) {
      u8* b = nullptr;
      if (data != 0 && MemGetPointerFromID(data, &b) == 0 && MemGetSizeofMemoryBlock(data) >= kPeerBlockSize) {
        known = ReadBlock(b).joined != 0;
      }
    }
    MemHandle block = 0;
    u8* b = nullptr;
    if (!known && MemAllocateMemory(kPeerBlockSize, &block, &b, kDirectPlayBlockId, 0) == 0) {
      PeerBlock peer;
      peer.linkIndex = gDireplay.linkIndex;
      peer.playerId = from;
      peer.joined = 1;
      u16 id = 0;
      if (LookupAddEntry(&source, kLookupKey, block, kPeerBlockSize, gDireplay.linkIndex, &id) == kLookupOk) {
        peer.entryId = id;
        WriteBlock(b, peer);
        if (std::find(gDireplay.peers.begin(), gDireplay.peers.end(), source) == gDireplay.peers.end()) gDireplay.peers.push_back(source);
      } else {
        MemFreeMemory(&block);
      }
    }
  }
  if (!PassReceivedPacket(bytes, length)) NETDebugPrint("%s : no memory for a received packet\n", kSource);
}

void ReceiveThread(void*) {
  // The receive block grows to the size the service says a waiting message needs (at most one
  // message's 64 KB), so that a long message is read instead of stalling the receive for good.
  std::vector<u8> block(kDirectPlayFirstBlock);
  // The open that started the thread has just looked for sessions: each round waits first.
  while (!gDireplay.stop.load()) {
    const u32 start = os::GetTickCount();
    while (!gDireplay.stop.load() && os::GetTickCount() - start < kDirectPlayRoundMs) {
      if (os::WaitEvent(ReadEvent(), kSliceMs)) break;
    }
    if (gDireplay.stop.load()) break;
    EnumerateSessions();
    while (!gDireplay.stop.load()) {
      dp::DPID from = 0, to = 0;
      u32 size = static_cast<u32>(block.size());
      const dp::HRESULT result = DPlayReceive(&from, &to, dp::DPRECEIVE_ALL, block.data(), &size);
      if (result == dp::DPERR_BUFFERTOOSMALL && size > block.size() && size <= dp::kMaxMessage) {
        block.resize(size);
        continue;
      }
      if (result != dp::DP_OK) break;
      Deliver(from, block.data(), size);
    }
  }
}

void StopThreads() {
  gDireplay.running = false;
  gDireplay.stop = true;
  os::SetEvent(ReadEvent());
  os::SetEvent(QueueEvent());
  os::JoinThread(gDireplay.reader);
  os::JoinThread(gDireplay.worker);
  gDireplay.reader = gDireplay.worker = nullptr;
  gDireplay.stop = false;
  os::MutexLock held(QueueLock());
  ClearQueueNodes(&gDireplay.sendQueue);
}

// Leaves the session and forgets what was found: the link's lookup entries go too.
void ForgetSessions() {
  std::lock_guard<std::mutex> guard(PeerLock());
  if (gDireplay.play) gDireplay.play->Close();
  gDireplay.hosting = false;
  gDireplay.ownPlayer = 0;
  LookupRemoveInterface(gDireplay.linkIndex, nullptr);
  gDireplay.sessions.clear();
  gDireplay.peers.clear();
  gDireplay.found.clear();
  gDireplay.joinedSession = -1;
}

void Shutdown() {
  StopThreads();
  if (gDireplay.initialised) ForgetSessions();
  gDireplay.play.reset();
  gDireplay.providers.clear();
  gDireplay.initialised = false;
  for (auto& role : gDireplay.roleOpen) role = 0;
}

bool CollectProvider(const dp::Guid& guid, const void* connection, u32 size, const char* name, u32 /*flags*/,
                     void* /*context*/) {
  if (gDireplay.providers.size() >= dp::kMaxProviders) return false;
  Provider p;
  char bounded[dp::kNameSize] = {};
  std::snprintf(bounded, sizeof bounded, "%s", name != nullptr ? name : "");
  p.name = bounded;
  const auto* bytes = static_cast<const u8*>(connection);
  p.connection.assign(bytes, bytes + size);
  p.kind = KindOf(guid);
  gDireplay.providers.push_back(p);
  return true;
}

}  // namespace

// ---- the link operations ---------------------------------------------------------------------------

i32 DIREPSetup(LinkRecord* records, u32 room) {
  if (records == nullptr) {
    Shutdown();
    return -1;
  }
  if (!gDireplay.play && dp::DirectPlay::Create(&gDireplay.play) != dp::DP_OK) return -1;
  gDireplay.providers.clear();
  gDireplay.play->EnumConnections(&dp::kGuidTeemark, &CollectProvider, nullptr, 0);
  i32 filled = 0;
  for (size_t i = 0; i < gDireplay.providers.size() && static_cast<u32>(filled) < room; ++i) {
    const Provider& p = gDireplay.providers[i];
    LinkRecord& r = records[filled];
    r = LinkRecord{};
    r.driverId = kDriverDirectPlay;
    r.instance = static_cast<u32>(p.kind);
    r.driverWord = static_cast<u16>(i);
    std::snprintf(r.name, sizeof r.name, "%s", p.name.c_str());
    r.usable = 1;
    if (!IniSectionExists(kLinkFile, r.name) || !IniKeyExists(kLinkFile, r.name, "ENABLED")) {
      IniWriteString(kLinkFile, r.name, "ENABLED", "NO");
    } else {
      char value[kIniValueSize] = {};
      IniGetString(kLinkFile, r.name, "ENABLED", value);
      r.enabled = std::strcmp(value, "YES") == 0 ? 1 : 0;
    }
    r.available = 0;  // the set-up screen never offers these links
    r.configure = &DIREPConfigure;
    r.open = &DIREPOpen;
    r.send = &DIREPQueueSend;
    r.receive = &DIREPReceive;
    r.close = &DIREPClose;
    ++filled;
  }
  return filled > 0 ? filled : -1;
}

u16 DIREPConfigure(LinkRecord* link, u32 panel) {
  // Chosen by the provider's kind: the link-name panel, the session book or a note (the screens').
  return link != nullptr ? NETShowDirectPlayPanel(link->instance, panel) : 0;
}

u16 DIREPOpen(LinkRecord* link, u16 role, u16 index) {
  if (!gDireplay.initialised && link != nullptr && gDireplay.play && link->driverWord < gDireplay.providers.size()) {
    gDireplay.linkIndex = index;
    gDireplay.initialised = DIREPInitConnection(gDireplay.providers[link->driverWord]) == dp::DP_OK;
    ReadEvent();
    QueueEvent();
    QueueLock();
    if (gDireplay.initialised) {
      // A wake-up left from a stop before belongs to no round of these threads.
      os::ResetEvent(ReadEvent());
      os::ResetEvent(QueueEvent());
      gDireplay.reader = os::StartJoinableThread(&ReceiveThread, nullptr);
      gDireplay.worker = os::StartJoinableThread(&SendWorker, nullptr);
      gDireplay.running = gDireplay.worker != nullptr;
    }
  }
  if (!gDireplay.initialised) return 1;
  switch (role) {
    case kRoleGameServer:
    case kRoleGameClient: {
      const u16 other = role == kRoleGameServer ? kRoleGameClient : kRoleGameServer;
      if (gDireplay.roleOpen[role] != 0) return 2;
      // The game roles exclude each other, but for the session's host: the game's start opens
      // its game server and its own game client side by side, and on this link every machine
      // reaches the game server through the session's host.
      if (gDireplay.roleOpen[other] != 0 && !gDireplay.hosting) return 6;
      gDireplay.roleOpen[role] = 1;
      break;
    }
    case kRoleLobbyServer: {
      if (gDireplay.roleOpen[role] != 0) return 2;
      gDireplay.roleOpen[role] = 1;
      std::lock_guard<std::mutex> guard(PeerLock());
      DIREPHostSession();
      break;
    }
    case kRoleLobbyClient:
      if (gDireplay.roleOpen[role] != 0) return 2;
      gDireplay.roleOpen[role] = 1;
      break;
    case 4:
      return 3;
    default:
      return 4;
  }
  if (link != nullptr) link->spare = 1;
  return 0;
}

u16 DIREPQueueSend(LinkRecord* /*link*/, MemHandle packet, u32 length) {
  if (!gDireplay.running.load()) return kNetFailed;
  return QueueCopyForSending(&gDireplay.sendQueue, QueueLock(), QueueEvent(), packet, length);
}

u16 DIREPReceive(LinkRecord* /*link*/, u8 routeClass, MemHandle* packet, u32* length) {
  if (routeClass == kClassLobbyClient || routeClass == kClassToLobbyClient) {
    // The main thread: the sessions found since are listed as lobby servers.
    std::vector<FoundServer> found;
    {
      std::lock_guard<std::mutex> guard(PeerLock());
      found.swap(gDireplay.found);
    }
    for (const FoundServer& server : found) Addserver(server.address, server.name);
  }
  return GetFromQueue(routeClass, packet, length, 1);
}

u16 DIREPClose(LinkRecord* /*link*/, u16 role, u16 /*index*/) {
  if (role == 4) return 3;
  if (role > 4) return 4;
  if (gDireplay.roleOpen[role].exchange(0) == 0) return 5;
  bool anyOpen = false;
  for (const auto& open : gDireplay.roleOpen) anyOpen = anyOpen || open.load() != 0;
  // The session is left when the last role closes: a game's end must not cut the lobby.
  if (!anyOpen) ForgetSessions();
  return 0;
}

// ---- for tests -------------------------------------------------------------------------------------

u32 DIREPRunningThreads() { return (gDireplay.reader != nullptr ? 1u : 0u) + (gDireplay.worker != nullptr ? 1u : 0u); }

u32 DIREPSessionCount() {
  std::lock_guard<std::mutex> guard(PeerLock());
  return static_cast<u32>(gDireplay.sessions.size());
}

u32 DIREPPlayerId() { return gDireplay.ownPlayer.load(); }

void DirectPlayReset() {
  Shutdown();
  gDireplay.linkIndex = 0;
}
