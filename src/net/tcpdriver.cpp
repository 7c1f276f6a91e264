// The TCP/IP link driver; see tcpdriver.h.
#include "net/tcpdriver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/memory.h"
#include "net/flowcon.h"
#include "net/lobbyclient.h"
#include "net/lobbylogon.h"
#include "net/lobbyserver.h"
#include "net/logonrecord.h"
#include "net/linkpanels.h"
#include "net/lookup.h"
#include "net/netcore.h"
#include "net/netreset.h"
#include "net/netstage.h"
#include "net/nettrace.h"
#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/queues.h"
#include "net/tcpip.h"
#include "net/zamp.h"
#include "platform/system.h"
#include "window/window.h"
#include "window/winloop.h"

namespace {

constexpr u32 kLookupKey = 1;
constexpr MemoryId kEntryBlockId = MID_QUEUE;
constexpr MemoryId kEventBlockId = MID_TCPIPC;
constexpr u32 kSliceMs = 100;
// How long a send waits for room on a connection whose peer does not read, in slices.
constexpr u32 kSendSlices = kTcpSendWaitMs / kSliceMs;
// How often the send-queue thread looks for silent connections.
constexpr u32 kSilentCheckMs = 500;
// The steps in which a receive thread waits for room in a full receive queue.
constexpr u32 kRoomStepMs = 5;

// ---- connection records ----------------------------------------------------------------------------

struct TcpConnection {
  u32 id = 0;
  std::atomic<ws::SOCKET> socket{ws::INVALID_SOCKET};
  bool ownsSocket = true;                  // the UDP socket's peers share it
  os::Mutex* sendLock = nullptr;           // serialises sends and reconnects
  std::mutex fieldLock;                    // the fields below that change after the start
  ws::SockAddrIn peer{};
  ws::SockAddrIn local{};
  NetAddress address{};
  std::vector<u16> entries;                // its lookup entries' IDs
  u16 lookupId = 0;                        // the entry that takes the peer's address
  u16 linkIndex = 0;
  u32 instance = 0;
  std::atomic<u32> state{kTcpStateKnown};
  std::atomic<bool> peerSet{false};
  std::atomic<bool> announced{false};
  std::atomic<bool> localSet{false};
  std::atomic<bool> stop{false};
  std::atomic<u32> failures{0};
  std::atomic<u32> entryCount{0};
  bool listener = false;
  bool portListener = false;
  char target[kTcpTargetSize] = {};
  u32 lastConnectTry = 0;                  // under sendLock
  bool triedConnect = false;
  std::atomic<u32> madeAt{0};              // when an accepted connection was made
  std::atomic<u32> packetBegunAt{0};       // the reader is inside a packet since then; 0 between
  std::atomic<bool> completed{false};      // a whole packet has arrived on it
  std::vector<NetAddress> speaksFor;       // the machines whose packets it carried (accepted; under fieldLock)
  // Set when the peer's first packet has named the connection (held routing on Windows).
  os::Event* announcedEvent = nullptr;

  TcpConnection() {
    sendLock = os::OpenMutex(nullptr);
    announcedEvent = os::OpenEvent(nullptr, true);
  }
  ~TcpConnection() {
    Shut();
    os::CloseMutex(sendLock);
    os::CloseEvent(announcedEvent);
  }
  // Ends the connection: its reader wakes with an interrupted call and ends.
  void Shut() {
    stop = true;
    CloseSocket();
  }
  void CloseSocket() {
    const ws::SOCKET s = socket.exchange(ws::INVALID_SOCKET);
    if (s != ws::INVALID_SOCKET && ownsSocket) ws::closesocket(s);
  }
  NetAddress Address() {
    std::lock_guard<std::mutex> guard(fieldLock);
    return address;
  }
  ws::SockAddrIn Peer() {
    std::lock_guard<std::mutex> guard(fieldLock);
    return peer;
  }
};
using Conn = std::shared_ptr<TcpConnection>;

// ---- driver state ----------------------------------------------------------------------------------

std::atomic<u16> gWinsockStarted{0};
std::atomic<u16> gDriverStarted{0};
std::atomic<u32> gStopAllThreads{0};  // never set; kept for an orderly stop
std::array<std::atomic<u16>, 4> gRoleOpen{};
u16 gListenStarted = 0;
u16 gActiveStarted = 0;
std::atomic<u16> gLinkIndex{0};
std::vector<u16> gLinkIndices;  // every link index a role was opened on (main thread)

std::mutex gStateLock;  // the fields below
ws::SockAddrIn gLocalSockAddr{};
bool gLocalAddrKnown = false;
NetAddress gLastPeerAddress{};
ws::SockAddrIn gOwnUdpTarget{};
bool gOwnEchoRecorded = false;
ws::SockAddrIn gOwnEchoFrom{};
Conn gEphemeralListener;
Conn gPortListener;
Conn gOutgoing;
std::atomic<u32> gOutgoingAttempts{0};
// The listen port a host's last open could not listen on (0: it could).
std::atomic<u16> gListenFailedPort{0};
// MakeSocket's result for a connection that reached this machine's own listener.
constexpr i32 kTcpReachedSelf = -1;
std::atomic<u32> gSilentClosed{0};
std::atomic<u32> gEvicted{0};
std::atomic<u32> gRefusedMachines{0};
// Serialises the admissions of machines per peer address (MaySpeakFor, AddUdpPeer): two
// connections of one address never both take its last place.
std::mutex gSpeakLock;

// Records that have lookup entries, by id.
std::mutex gRegistryLock;
std::unordered_map<u32, Conn> gRegistry;
// Each entry's block -> its record's id. A thread that found an entry has let the lookup's lock
// go before it asks whose it is, and another thread may have removed and freed it by then: the
// answer comes from here, under gRegistryLock, never from the freed block's memory.
std::unordered_map<MemHandle, u32> gEntryOwners;
std::atomic<u32> gNextConnId{1};

// The send queue. Its lock and event are made once and kept for the process's life: a sender on
// another thread may be queueing while the driver stops.
os::Mutex* QueueLock() {
  static os::Mutex* lock = os::OpenMutex("TCPQueueLock");
  return lock;
}
os::Event* QueueEvent() {
  static os::Event* event = os::OpenEvent("TCPQueueEvent", false);
  return event;
}
PacketQueue gSendQueue;
// Packets waiting in the send queue per destination machine (D and H; 0 for a broadcast): one
// machine's answers may fill only a share of the queue, so a peer that makes this machine answer
// faster than the answers go out cannot crowd the others' packets (their acknowledgements first)
// out of it.
constexpr u32 kMaxQueuedPerMachine = kSendQueueMaxPackets / 2;
std::mutex gQueuedLock;
std::unordered_map<u64, u32> gQueuedPerMachine;
std::atomic<u32> gMachineRefusals{0};

// The destination of a finished packet; false, traced, when it cannot be read.
bool PacketDestination(const u8* bytes, u32 length, NetAddress* destination) {
  ZampParsedPacket* record = nullptr;
  const i16 error = ParsePacket(&record, bytes, length);
  if (error != kZampOk) {
    NETDebugPrint("%s at %d error in ParsePacket (%d)\n", "Tcpip", __LINE__, error);
    return false;
  }
  const bool has = ZampGetAddress(record, ZAMP_ID_DESTINATION, destination);
  FreeParsedPacket(&record);
  if (!has) NETDebugPrint("error in GetElement (%d)\n", kZampNoElement);
  return has;
}

// The machine a destination names, as the send queue's shares count it.
u64 MachineKey(const NetAddress& destination) {
  return (static_cast<u64>(NetAddrD(destination)) << 32) | NetAddrH(destination);
}

void ReleaseQueued(u64 key) {
  std::lock_guard<std::mutex> guard(gQueuedLock);
  const auto it = gQueuedPerMachine.find(key);
  if (it == gQueuedPerMachine.end()) return;
  if (--it->second == 0) gQueuedPerMachine.erase(it);
}

// The driver's threads: joined when the driver stops; finished ones are joined as new ones start.
struct DriverThread {
  os::Thread* thread = nullptr;
  std::atomic<bool> done{false};
  void (*body)(const Conn&) = nullptr;
  Conn conn;
};
std::mutex gThreadLock;
std::vector<std::unique_ptr<DriverThread>> gThreads;
// The driver thread running this code (null on the game's own threads): a thread never joins
// or frees itself, whichever thread ends the driver.
thread_local DriverThread* tCurrentThread = nullptr;

void ThreadMain(void* arg) {
  auto* t = static_cast<DriverThread*>(arg);
  tCurrentThread = t;
  t->body(t->conn);
  t->conn.reset();
  t->done = true;
}

void ReapThreads(bool all) {
  std::vector<std::unique_ptr<DriverThread>> ended;
  {
    std::lock_guard<std::mutex> guard(gThreadLock);
    for (auto it = gThreads.begin(); it != gThreads.end();) {
      if (it->get() != tCurrentThread && (all || (*it)->done)) {
        ended.push_back(std::move(*it));
        it = gThreads.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& t : ended) os::JoinThread(t->thread);
}

bool StartDriverThread(void (*body)(const Conn&), const Conn& conn) {
  ReapThreads(false);
  auto t = std::make_unique<DriverThread>();
  t->body = body;
  t->conn = conn;
  DriverThread* raw = t.get();
  std::lock_guard<std::mutex> guard(gThreadLock);
  raw->thread = os::StartJoinableThread(&ThreadMain, raw);
  if (raw->thread == nullptr) return false;
  gThreads.push_back(std::move(t));
  return true;
}

bool Running(const Conn& conn) {
  return gDriverStarted.load() != 0 && gStopAllThreads.load() == 0 && !(conn && conn->stop.load());
}

// Waits until `ms` have passed on the process clock since `from`, in slices, while `conn` runs.
// False when the driver stopped meanwhile.
bool WaitSince(u32 from, u32 ms, const Conn& conn) {
  while (os::GetTickCount() - from < ms) {
    if (!Running(conn)) return false;
    os::Sleep(kSliceMs);
  }
  return Running(conn);
}

// ---- messages to the network message window ------------------------------------------------------------

void Post(u16 code, MemHandle block, u32 delayMs = 0) {
  if (WinWindowIDExists(kNetEventWindow) == 0) {
    if (block != 0) MemFreeMemory(&block);
    return;
  }
  WinPostDelayedMessage(delayMs, WinGetWinHandleFromWindowID(kNetEventWindow), kWmNetEvent, code, block);
}

MemHandle Block(u32 size, const void* data, u32 at = 0, u32 length = 0) {
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(size, &block, &bytes, kEventBlockId, 0) != 0) return 0;
  std::memset(bytes, 0, size);
  if (data) std::memcpy(bytes + at, data, length);
  return block;
}

// The main thread decides whether the screens hear of it (only a machine whose loss ends the
// session or the game counts).
void PostPeerLost(const NetAddress& address) { NETPostPeerLost(address); }

void PostNotConnected(u32 timedOut, u32 result) {
  u8 data[8];
  std::memcpy(data, &timedOut, 4);
  std::memcpy(data + 4, &result, 4);
  Post(kNetEventConnectionResult, Block(18, data, 0, 8));
}

void PostValidate(const NetAddress& address) {
  Post(kNetEventValidateAddress, Block(172, address.data(), 128, 10), kTcpValidateDelayMs);
}

// ---- lookup entries ------------------------------------------------------------------------------------

Conn ConnOfBlock(MemHandle data) {
  std::lock_guard<std::mutex> guard(gRegistryLock);
  const auto owner = gEntryOwners.find(data);
  if (owner == gEntryOwners.end()) return nullptr;
  const auto it = gRegistry.find(owner->second);
  return it == gRegistry.end() ? nullptr : it->second;
}

// One entry of key 1 for the connection; `named` makes it the one that takes the peer's address.
bool AddEntry(const Conn& conn, const NetAddress& address, bool named) {
  MemHandle block = 0;
  u8* bytes = nullptr;
  if (MemAllocateMemory(4, &block, &bytes, kEntryBlockId, 0) != 0) return false;
  std::memcpy(bytes, &conn->id, 4);
  {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    gRegistry[conn->id] = conn;
    gEntryOwners[block] = conn->id;
    ++conn->entryCount;
  }
  u16 id = 0;
  if (LookupAddEntry(&address, kLookupKey, block, 0, conn->linkIndex, &id) != kLookupOk) {
    NETDebugPrint("%s : %d : Error Addentry %d\n", "Tcpip", __LINE__, 0);
    TcpReleaseRecord(block);
    return false;
  }
  std::lock_guard<std::mutex> guard(conn->fieldLock);
  conn->entries.push_back(id);
  if (named) conn->lookupId = id;
  return true;
}

// Every entry of the connection removed; the last one ends it.
void DropConn(const Conn& conn) {
  std::vector<u16> ids;
  {
    std::lock_guard<std::mutex> guard(conn->fieldLock);
    ids.swap(conn->entries);
  }
  for (u16 id : ids) LookupRemoveId(id, &TcpReleaseRecord);
  conn->Shut();
}

// Entries of `address` whose connection `match` picks.
template <typename Match>
void DropEntriesWhere(const NetAddress& address, Match match) {
  std::vector<u16> ids;
  LookupIterator iterator = 0;
  MemHandle data = 0;
  while (LookupFindEntry(&iterator, address, kLookupKey, &data, nullptr) == kLookupOk) {
    const Conn conn = ConnOfBlock(data);
    if (conn && match(conn)) ids.push_back(iterator);
  }
  for (u16 id : ids) LookupRemoveId(id, &TcpReleaseRecord);
}

u32 CountConnections() {
  std::lock_guard<std::mutex> guard(gRegistryLock);
  u32 n = 0;
  for (const auto& [id, conn] : gRegistry) n += conn->state != kTcpStateUdp ? 1 : 0;
  return n;
}

// ---- packets -------------------------------------------------------------------------------------------

// A finished packet of the given elements (command, destination, own source, route class).
bool BuildPacket(u8 command, const NetAddress& destination, u8 routeClass, std::vector<u8>* out) {
  u8* packet = nullptr;
  u32 length = 0;
  NetAddress own{};
  NETGetOwnAddress(&own);
  i16 error = StartPacket(&packet, &length);
  if (error == kZampOk) error = AddElement(&packet, &length, ZAMP_G_ID_COMMAND, &command, 1);
  if (error == kZampOk) error = AddElement(&packet, &length, ZAMP_ID_DESTINATION, destination.data(), 10);
  if (error == kZampOk) error = AddElement(&packet, &length, ZAMP_ID_SOURCE, own.data(), 10);
  if (error == kZampOk) error = AddElement(&packet, &length, ZAMP_ID_ROUTE_CLASS, &routeClass, 1);
  if (error == kZampOk) error = FinishPacket(&packet, &length);
  if (error != kZampOk) {
    NETDebugPrint("lobbyclt : sendhail : error in FinishPkt (%d)\n", error);
    FreePacket(&packet, &length);
    return false;
  }
  out->assign(packet, packet + length);
  FreePacket(&packet, &length);
  return true;
}

// Sends all of `length` bytes on a socket that may be non-blocking, waiting for room in slices.
bool SendWhole(ws::SOCKET s, const u8* data, u32 length) {
  u32 sent = 0;
  u32 slices = 0;
  while (sent < length) {
    const int n = ws::send(s, data + sent, static_cast<int>(length - sent), 0);
    if (n > 0) {
      sent += static_cast<u32>(n);
      continue;
    }
    if (n < 0 && ws::WSAGetLastError() != ws::WSAEWOULDBLOCK) return false;
    if (++slices > kSendSlices) return false;
    ws::FdSet write;
    ws::FdZero(&write);
    ws::FdAdd(s, &write);
    const ws::TimeVal wait{0, static_cast<long>(kSliceMs) * 1000};
    if (ws::select(0, nullptr, &write, nullptr, &wait) < 0) return false;
  }
  return true;
}

void SetOption(ws::SOCKET s, int option) {
  const int on = 1;
  ws::setsockopt(s, ws::kSolSocket, option, &on, sizeof on);
}

// A failure on a connection: the third in a row reports the peer lost and drops its entries.
void CountFailure(const Conn& conn) {
  const u32 failures = ++conn->failures;
  if (failures >= 3) {
    const NetAddress address = conn->Address();
    NETDebugPrint("Tcpip : peer %08lx lost\n", static_cast<unsigned long>(NetAddrH(address)));
    PostPeerLost(address);
    DropConn(conn);
  } else {
    Post(kNetEventLinkError, 0);
  }
}

void ReadThread(const Conn& conn);

// ---- sending -------------------------------------------------------------------------------------------

// A TCP connection to `peer` (SO_REUSEADDR, SO_KEEPALIVE), or INVALID_SOCKET.
ws::SOCKET ConnectTo(const ws::SockAddrIn& peer) {
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  if (s == ws::INVALID_SOCKET) return s;
  SetOption(s, ws::kSoReuseAddr);
  SetOption(s, ws::kSoKeepAlive);
  if (ws::connect(s, &peer) != 0) {
    NETDebugPrint("Accept connect fails Last error %d, TCPIP %d\n", ws::WSAGetLastError(), 0);
    ws::closesocket(s);
    return ws::INVALID_SOCKET;
  }
  return s;
}

// The record takes a socket just made: its local address, and the state it is now in.
void TakeSocket(const Conn& conn, ws::SOCKET s, u32 state) {
  ws::SockAddrIn local{};
  ws::getsockname(s, &local);
  {
    std::lock_guard<std::mutex> guard(conn->fieldLock);
    conn->local = local;
  }
  conn->localSet = true;
  if (state != kTcpStateUdp) {
    // Sends wait for room in slices and give up on a peer that does not read; a blocking send
    // would hold the send-queue thread, and every other machine's packets, for as long.
    u32 on = 1;
    ws::ioctlsocket(s, ws::kFionbio, &on);
  }
  conn->socket = s;
  if (state != kTcpStateUdp) conn->peerSet = true;
  conn->state = state;
}

// The peer of a known connection is connected again; false when it cannot be reached now.
bool Reconnect(const Conn& conn) {
  conn->state = kTcpStateConnecting;
  const ws::SOCKET s = ConnectTo(conn->Peer());
  if (s == ws::INVALID_SOCKET) {
    conn->state = kTcpStateKnown;
    return false;
  }
  TakeSocket(conn, s, kTcpStateOutgoing);
  if (!StartDriverThread(&ReadThread, conn)) {
    conn->CloseSocket();
    conn->state = kTcpStateKnown;
    return false;
  }
  return true;
}

// Sends one packet on one connection: true when it went.
bool SendOn(const Conn& conn, const u8* data, u32 length) {
  os::MutexLock held(conn->sendLock);
  switch (conn->state.load()) {
    case kTcpStateOutgoing:
    case kTcpStateConnecting:
    case kTcpStateAccepted: {
      const ws::SOCKET s = conn->socket.load();
      if (s != ws::INVALID_SOCKET && SendWhole(s, data, length)) {
        conn->failures = 0;
        return true;
      }
      NETDebugPrint("TCPIP : send fails Last error %d\n", ws::WSAGetLastError());
      if (conn->state == kTcpStateAccepted) {
        CountFailure(conn);
        DropConn(conn);
      } else {
        conn->CloseSocket();
        conn->state = kTcpStateKnown;
        CountFailure(conn);
      }
      return false;
    }
    case kTcpStateKnown: {
      if (!conn->peerSet) return false;
      // A peer that went away is tried again at most once a second.
      const u32 now = os::GetTickCount();
      if (conn->triedConnect && now - conn->lastConnectTry < kTcpRetryMs) return false;
      conn->triedConnect = true;
      conn->lastConnectTry = now;
      if (!Reconnect(conn)) {
        CountFailure(conn);
        return false;
      }
      const ws::SOCKET s = conn->socket.load();
      if (SendWhole(s, data, length)) {
        conn->failures = 0;
        return true;
      }
      conn->CloseSocket();
      conn->state = kTcpStateKnown;
      CountFailure(conn);
      return false;
    }
    case kTcpStateUdp: {
      const ws::SOCKET s = conn->socket.load();
      const ws::SockAddrIn to = conn->Peer();
      if (s != ws::INVALID_SOCKET && ws::sendto(s, data, static_cast<int>(length), 0, &to) == static_cast<int>(length)) {
        conn->failures = 0;
        return true;
      }
      CountFailure(conn);
      return false;
    }
    default: {
      const NetAddress address = conn->Address();
      NETDebugPrint("NO Valid Route to %08lx Status %u Class %d \n", static_cast<unsigned long>(NetAddrH(address)),
                    conn->state.load(), 0);
      return false;
    }
  }
}

// Sends a packet to every connection the lookup names for its destination (each once): 0 when
// one send succeeded, 1 otherwise, 7 when none leads there.
u16 TcpSendPacket(const NetAddress& destination, const u8* bytes, u32 length) {
  std::vector<Conn> targets;
  LookupIterator iterator = 0;
  MemHandle data = 0;
  while (LookupFindEntry(&iterator, destination, kLookupKey, &data, nullptr) == kLookupOk) {
    const Conn conn = ConnOfBlock(data);
    if (!conn) continue;
    bool seen = false;
    for (const Conn& t : targets) seen = seen || t == conn;
    if (!seen) targets.push_back(conn);
  }
  if (targets.empty()) return kNetNotFound;
  // One machine may stand behind several connections (its own, and the one this machine opened
  // to validate its address): a packet goes once, on the first that takes it, so that nothing
  // arrives twice.
  for (const Conn& conn : targets) {
    if (SendOn(conn, bytes, length)) return kNetOk;
  }
  return kNetFailed;
}

// Accepted connections whose peer has completed no packet within kTcpSilentCloseMs of
// connecting, or has stopped half-way through one for as long, are closed.
void CloseSilentConnections() {
  const u32 now = os::GetTickCount();
  std::vector<Conn> silent;
  {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    for (const auto& [id, conn] : gRegistry) {
      if (conn->state != kTcpStateAccepted) continue;
      const u32 begun = conn->packetBegunAt.load();
      const bool mute = !conn->completed && now - conn->madeAt.load() >= kTcpSilentCloseMs;
      const bool stalled = begun != 0 && now - begun >= kTcpSilentCloseMs;
      if (mute || stalled) silent.push_back(conn);
    }
  }
  for (const Conn& conn : silent) {
    NETDebugPrint("Tcpip : connection %u silent: closed\n", conn->id);
    ++gSilentClosed;
    DropConn(conn);
  }
}

void QueueThread(const Conn&) {
  u32 lastSilentCheck = os::GetTickCount();
  while (gDriverStarted.load() != 0 && gStopAllThreads.load() == 0) {
    os::WaitEvent(QueueEvent(), kSliceMs);
    if (os::GetTickCount() - lastSilentCheck >= kSilentCheckMs) {
      lastSilentCheck = os::GetTickCount();
      CloseSilentConnections();
    }
    for (;;) {
      MemHandle packet = 0;
      u32 length = 0;
      {
        os::MutexLock held(QueueLock());
        if (PopQueueNode(&gSendQueue, &packet, &length) != 0) break;
      }
      u8* bytes = nullptr;
      NetAddress destination{};
      // The packet was read when it was queued; it is read once more here for where it goes.
      if (MemGetPointerFromID(packet, &bytes) == 0 && PacketDestination(bytes, length, &destination)) {
        ReleaseQueued(MachineKey(destination));
        TcpSendPacket(destination, bytes, length);
      }
      MemFreeMemory(&packet);
      if (gDriverStarted.load() == 0) break;
    }
  }
}

// ---- receiving -----------------------------------------------------------------------------------------

// Whether the accepted connection may carry a packet from `source`. A peer address speaks for at
// most kTcpMachinesPerPeer machines over its live accepted connections: one it already speaks for
// passes, one more only while there is room. A machine's sources are its own to write, so one
// address hailing under made-up names would otherwise hold the lobby's name places and be known
// under all of them.
bool MaySpeakFor(const Conn& conn, const NetAddress& source) {
  std::lock_guard<std::mutex> speak(gSpeakLock);
  const u32 peer = conn->Peer().addr;
  std::vector<NetAddress> machines;
  bool spoken = false;
  {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    for (const auto& [id, other] : gRegistry) {
      if (other->state != kTcpStateAccepted || other->stop) continue;
      std::lock_guard<std::mutex> fields(other->fieldLock);
      if (other->peer.addr != peer) continue;
      for (const NetAddress& machine : other->speaksFor) {
        if (NetAddrSameMachine(machine, source)) {
          if (other == conn) return true;
          spoken = true;
        }
        const auto same = [&](const NetAddress& m) { return NetAddrSameMachine(m, machine); };
        if (std::none_of(machines.begin(), machines.end(), same)) machines.push_back(machine);
      }
    }
  }
  if (!spoken && machines.size() >= kTcpMachinesPerPeer) return false;
  std::lock_guard<std::mutex> fields(conn->fieldLock);
  conn->speaksFor.push_back(source);
  return true;
}

// The first packet of a TCP peer names its connection.
void Announce(const Conn& conn, const NetAddress& source) {
  const NetAddress address = conn->Address();
  const ws::SockAddrIn peer = conn->Peer();
  if (!NetAddrSameMachine(source, address)) {
    std::lock_guard<std::mutex> guard(gStateLock);
    gLastPeerAddress = source;
  }
  // Older connections of the same machine from the same port are gone.
  DropEntriesWhere(source, [&](const Conn& other) { return other != conn && other->Peer().port == peer.port; });
  u16 lookupId = 0;
  {
    std::lock_guard<std::mutex> guard(conn->fieldLock);
    conn->address = source;
    lookupId = conn->lookupId;
  }
  if (LookupSetAddress(lookupId, source) != kLookupOk) TcpDropUdpEntries(source);
  conn->announced = true;
  os::SetEvent(conn->announcedEvent);
}

// A peer heard on the UDP socket gets a record of its own, sharing the socket; one peer address
// has at most kTcpMachinesPerPeer such records. False when `source` is one more machine of an
// address that has them all: its datagram is dropped.
bool AddUdpPeer(const Conn& udp, const NetAddress& source, const ws::SockAddrIn& from) {
  std::lock_guard<std::mutex> speak(gSpeakLock);
  LookupIterator iterator = 0;
  MemHandle data = 0;
  if (LookupFindEntry(&iterator, source, kLookupKey, &data, nullptr) == kLookupOk) return true;
  if (NetAddrH(source) == 0) return true;
  {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    u32 records = 0;
    for (const auto& [id, other] : gRegistry) {
      if (other->state == kTcpStateUdp && other->ownsSocket == false) {
        std::lock_guard<std::mutex> fields(other->fieldLock);
        records += other->peer.addr == from.addr ? 1 : 0;
      }
    }
    if (records >= kTcpMachinesPerPeer) return false;
  }
  auto conn = std::make_shared<TcpConnection>();
  conn->id = gNextConnId++;
  conn->ownsSocket = false;
  conn->socket = udp->socket.load();
  conn->peer = from;
  conn->address = source;
  {
    std::lock_guard<std::mutex> guard(gStateLock);
    conn->local = gLocalSockAddr;
  }
  conn->linkIndex = udp->linkIndex;
  conn->instance = udp->instance;
  conn->state = kTcpStateUdp;
  conn->peerSet = true;
  conn->announced = true;
  if (!AddEntry(conn, source, true)) NETDebugPrint("2 Free %d \n", 0);
  return true;
}

// Hands one whole packet on: registers its peer, then flow control and the receive queues.
void Deliver(const Conn& conn, const u8* bytes, u32 length, const ws::SockAddrIn& from, bool udp) {
  ZampParsedPacket* record = nullptr;
  const i16 error = ParsePacket(&record, bytes, length);
  if (error != kZampOk) {
    NETDebugPrint("%s at %d error in ParsePacket (%d)\n", "Tcpip", __LINE__, error);
    return;
  }
  NetAddress source{};
  const bool hasSource = ZampGetAddress(record, ZAMP_ID_SOURCE, &source);
  u8* command = nullptr;
  u32 commandLength = 0;
  u8 commandValue = 0;
  if (GetElement(record, ZAMP_G_ID_COMMAND, &command, &commandLength) == kZampOk && commandLength == 1) {
    commandValue = command[0];
    if (commandValue == 193) NETDebugPrint("TCPIP CREATED from %08lx\n", static_cast<unsigned long>(NetAddrH(source)));
  }
  FreeElement(&command);
  u8 routeClass = 0;
  u8* classData = nullptr;
  u32 classLength = 0;
  if (GetElement(record, ZAMP_ID_ROUTE_CLASS, &classData, &classLength) == kZampOk && classLength >= 1) {
    routeClass = classData[0];
  }
  FreeElement(&classData);
  FreeParsedPacket(&record);
  if (hasSource && NETIsOwnAddress(source)) {
    // This machine's own broadcast, come back.
    std::lock_guard<std::mutex> guard(gStateLock);
    if (!gOwnEchoRecorded) {
      gOwnEchoRecorded = true;
      gOwnEchoFrom = from;
    }
    return;
  }
  if (hasSource && !NetAddrIsEveryMachine(source)) {
    const bool admitted = udp ? AddUdpPeer(conn, source, from)
                              : conn->state != kTcpStateAccepted || MaySpeakFor(conn, source);
    if (!admitted) {
      if (gRefusedMachines++ % 100 == 0) {
        NETDebugPrint("Tcpip : %08lx: one more machine from one peer address: dropped\n",
                      static_cast<unsigned long>(NetAddrH(source)));
      }
      return;
    }
    if (!udp && !conn->announced) Announce(conn, source);
  }
  conn->failures = 0;
  // A full queue: this thread stops reading until there is room, so the sender is slowed by its
  // own connection and the other machines' packets still find places; past the wait the packet
  // is dropped (the queue's own bound).
  for (u32 waited = 0; !QueueHasRoom(routeClass) && waited < kTcpRoomWaitMs && Running(conn); waited += kRoomStepMs) {
    os::Sleep(kRoomStepMs);
  }
  // Out of blocks: this packet is lost, the connection goes on. The layers above hear which
  // peer it came over, whatever source it claims.
  const NetArrival arrival{udp ? kArrivalDatagram : kArrivalConnection, ws::NetToHost32(from.addr), udp ? 0 : conn->id};
  if (!PassReceivedPacket(bytes, length, arrival)) NETDebugPrint("ReadThread : memory allocation failure!\n");
}

// A TCP connection other than `except` still joins this machine to the machine of `address`.
bool StillConnected(const NetAddress& address, const Conn& except) {
  std::lock_guard<std::mutex> guard(gRegistryLock);
  for (const auto& [id, conn] : gRegistry) {
    if (conn == except || conn->socket.load() == ws::INVALID_SOCKET) continue;
    const u32 state = conn->state.load();
    if (state != kTcpStateOutgoing && state != kTcpStateAccepted && state != kTcpStateConnecting) continue;
    if (NetAddrSameMachine(conn->Address(), address)) return true;
  }
  return false;
}

// The end of a TCP connection: its peer closed it, or a read failed.
void ConnectionEnded(const Conn& conn, bool failed) {
  const NetAddress address = conn->Address();
  if (conn->state == kTcpStateAccepted) {
    if (failed) CountFailure(conn);
    const u16 port = conn->Peer().port;
    if (!NetAddrIsEveryMachine(address)) TcpDropEntriesByPort(address, port);
    DropConn(conn);
  } else {
    os::MutexLock held(conn->sendLock);
    conn->CloseSocket();
    conn->state = kTcpStateKnown;
    if (failed) CountFailure(conn);
  }
  // A machine whose last connection ended (its program ended, or the machine went away) is
  // reported lost at once, so that a game or a lobby that needs it hears of it now rather than
  // when something is next sent there, or when its silence runs out a minute later. The
  // connection is marked ended above before the others are looked at: of two connections of
  // the machine that end at once, the one that ends last always sees the other ended.
  if (conn->announced && !NetAddrIsEveryMachine(address) && !NETIsOwnAddress(address) &&
      !StillConnected(address, conn)) {
    NETDebugPrint("Tcpip : the last connection with %08lx ended\n", static_cast<unsigned long>(NetAddrH(address)));
    PostPeerLost(address);
  }
}

void ReadThread(const Conn& conn) {
  const bool udp = conn->state == kTcpStateUdp;
  std::vector<u8> packet;
  while (Running(conn)) {
    const ws::SOCKET s = conn->socket.load();
    if (s == ws::INVALID_SOCKET) break;
    if (udp) {
      packet.resize(kTcpMaxDatagram);
      ws::SockAddrIn from{};
      const int n = ws::recvfrom(s, packet.data(), static_cast<int>(packet.size()), 0, &from);
      if (n < 0) {
        const int error = ws::WSAGetLastError();
        if (error == ws::WSAEMSGSIZE) {
          NETDebugPrint("Tcpip : datagram over %u bytes dropped\n", kTcpMaxDatagram);
          continue;
        }
        if (error != ws::WSAEINTR) NETDebugPrint("Read : 4  Socket %u fails error %d HeadRet %d\n", s, error, n);
        break;
      }
      if (n > 0) Deliver(conn, packet.data(), static_cast<u32>(n), from, true);
      continue;
    }
    const i32 result = TcpReadStreamPacket(s, &packet, &conn->packetBegunAt);
    if (result == kTcpReadOk) {
      conn->completed = true;
      Deliver(conn, packet.data(), static_cast<u32>(packet.size()), conn->Peer(), false);
      continue;
    }
    if (!Running(conn) || conn->socket.load() != s) break;  // closed here: the driver stops
    if (result == kTcpReadFailed && ws::WSAGetLastError() == ws::WSAEINTR) {
      NETDebugPrint("WSAGetLastError()!=WSAEINTR 1\n");
      break;
    }
    if (result == kTcpReadTooLarge) NETDebugPrint("Tcpip : packet over %u bytes: connection closed\n", kTcpMaxPacket);
    ConnectionEnded(conn, result == kTcpReadFailed);
    break;
  }
}

// ---- accepting -----------------------------------------------------------------------------------------

// While this machine's external address is not confirmed, a connection on the listen port is a
// lobby server probing whether it can be reached: it gets one packet and is closed.
void AnswerProbe(ws::SOCKET s) {
  std::vector<u8> packet;
  if (BuildPacket(211, NetAddress{}, kClassToLobbyClient, &packet)) {
    SendWhole(s, packet.data(), static_cast<u32>(packet.size()));
  }
  ws::closesocket(s);
}

// The machine at `address` is one this machine deals with: itself, a user of its lobby server
// (a machine that hailed it lately, or a member of its lobby), a player of the game it serves,
// the machine its own lobby or game runs on, or the machine its own link reached. What a peer
// is decides whether its connection may be given up, not what its packets said: a stranger can
// send any command, but only the lobby server and the game take a machine in.
bool KnownMachine(const NetAddress& address) {
  if (NetAddrIsEveryMachine(address)) return false;
  if (NETIsOwnAddress(address) != 0) return true;
  if (LobbyServerKnowsMachine(address) != 0 || GameServerHasPlayer(address) != 0) return true;
  if (TcpIsOutgoingPeer(address) != 0) return true;
  // The other members of the room this machine is in connect to it too.
  if (LobbyClientKnowsUser(address) != 0) return true;
  if (NETIsLoggedOn() != 0 && NetAddrSameMachine(*NETGetLobbyServerAddr(), address)) return true;
  return NETIsGameActive() != 0 && NetAddrSameMachine(*NETGetGameServerAddress(), address);
}


// Makes room in a full table. A connection named by a machine this one knows keeps its place,
// but only the oldest kTcpKeptPerPeer of one peer address: the names are the peer's to make up,
// the address is not. Of the rest (unnamed ones, strangers' and the known machines' beyond
// that share), the peer address that holds the most connections gives up its oldest; so a flood
// from one address, a member's own included, loses its own places and never a newcomer's from
// elsewhere, nor the member's connections. False when every place is kept.
bool EvictOldestStranger() {
  struct Place {
    Conn conn;
    u32 peer = 0;
    bool announced = false;
    bool kept = false;
  };
  std::vector<Place> places;
  {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    for (const auto& [id, conn] : gRegistry) {
      if (conn->state == kTcpStateAccepted && !conn->stop) places.push_back(Place{conn, 0, conn->announced.load(), false});
    }
  }
  // Oldest first; the layers above are asked outside the registry's lock (they take their own).
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.conn->id < b.conn->id; });
  std::unordered_map<u32, u32> held, kept;
  for (Place& place : places) {
    place.peer = place.conn->Peer().addr;
    ++held[place.peer];
    if (place.announced && kept[place.peer] < kTcpKeptPerPeer && KnownMachine(place.conn->Address())) {
      place.kept = true;
      ++kept[place.peer];
    }
  }
  const Place* chosen = nullptr;
  for (const Place& place : places) {
    if (place.kept) continue;
    if (chosen == nullptr || held[place.peer] > held[chosen->peer]) chosen = &place;
  }
  if (chosen == nullptr) return false;
  const NetAddress address = chosen->conn->Address();
  NETDebugPrint("Tcpip : connection %u (%08lx, %s, %u from its address) closed for a new one\n", chosen->conn->id,
                static_cast<unsigned long>(NetAddrH(address)), chosen->announced ? "named" : "unnamed",
                held[chosen->peer]);
  ++gEvicted;
  DropConn(chosen->conn);
  return true;
}

void AcceptThread(const Conn& listener) {
  u32 failures = 0;
  while (Running(listener)) {
    ws::SockAddrIn peer{};
    const ws::SOCKET s = ws::accept(listener->socket.load(), &peer);
    if (s == ws::INVALID_SOCKET) {
      const int error = ws::WSAGetLastError();
      if (error == ws::WSAEINTR || error == ws::WSAENOTSOCK || !Running(listener)) break;  // closed: the driver stops
      // A connection that went away before it was taken, or no descriptor or buffer free for a
      // moment (a stranger's flood): the listener itself is whole, and every newcomer after the
      // flood must still be taken, so it goes on after a slice, and the screens hear of the
      // first failure only.
      if (failures++ % 100 == 0) {
        NETDebugPrint("Tcpip : accept fails Last error %d\n", error);
        if (failures == 1) Post(kNetEventLinkError, 0);
      }
      os::Sleep(kSliceMs);  // a pause in real time: the test clock may stand still
      continue;
    }
    if (!Running(listener)) {
      ws::closesocket(s);
      break;
    }
    if (listener->portListener && NETExtAddrMatches() == 0) {
      AnswerProbe(s);
      continue;
    }
    if (CountConnections() >= kTcpMaxConnections && !EvictOldestStranger()) {
      NETDebugPrint("Tcpip : %u connections: one more refused\n", kTcpMaxConnections);
      ws::closesocket(s);
      continue;
    }
    u32 on = 1;
    ws::ioctlsocket(s, ws::kFionbio, &on);
    SetOption(s, ws::kSoKeepAlive);
    ws::SockAddrIn local{};
    if (ws::getsockname(s, &local) != 0) NETDebugPrint("%s : %d : GetSockname error \n", "Tcpip", __LINE__);
    auto conn = std::make_shared<TcpConnection>();
    conn->id = gNextConnId++;
    conn->socket = s;
    conn->peer = peer;
    conn->local = local;
    conn->linkIndex = listener->linkIndex;
    conn->instance = listener->instance;
    conn->state = kTcpStateAccepted;
    conn->peerSet = true;
    conn->localSet = true;
    conn->madeAt = os::GetTickCount();
    {
      std::lock_guard<std::mutex> guard(gStateLock);
      if (!gLocalAddrKnown) {
        gLocalSockAddr = local;
        gLocalAddrKnown = true;
      }
    }
    const NetAddress empty{};
    if (!AddEntry(conn, empty, true) || !AddEntry(conn, empty, false) || !StartDriverThread(&ReadThread, conn)) {
      DropConn(conn);
    }
  }
}

// A listener of its own record, with its accept thread: false when it cannot be made.
bool StartListener(u16 port, bool portListener, u32 instance, Conn* out) {
  auto conn = std::make_shared<TcpConnection>();
  conn->id = gNextConnId++;
  conn->listener = true;
  conn->portListener = portListener;
  conn->instance = instance;
  conn->linkIndex = gLinkIndex;
  ws::SockAddrIn bound{};
  const ws::SOCKET s = TcpMakeListener(port, &bound);
  if (s == ws::INVALID_SOCKET) {
    NETDebugPrint("Make TCP Socket listen fails Last error %d\n", ws::WSAGetLastError());
    return false;
  }
  conn->socket = s;
  conn->local = bound;
  conn->localSet = true;
  *out = conn;
  return StartDriverThread(&AcceptThread, conn);
}

// ---- the outgoing connection ---------------------------------------------------------------------------

// A connection just made to `peer` reached this machine's own port listener: the listener
// takes that port at the peer's address, or on every address while the connection's own end
// lies at the peer's address (a connection from this machine to itself).
bool IsOwnListener(ws::SOCKET s, const ws::SockAddrIn& peer) {
  ws::SockAddrIn listening{};
  {
    std::lock_guard<std::mutex> guard(gStateLock);
    if (!gPortListener) return false;
    listening = gPortListener->local;
  }
  if (listening.port != peer.port) return false;
  if (listening.addr == peer.addr) return true;
  if (listening.addr != ws::kInaddrAny) return false;
  ws::SockAddrIn local{};
  return ws::getsockname(s, &local) == 0 && local.addr == peer.addr;
}

// The socket the outgoing record connects with, or INVALID_SOCKET; *logonResult for instance 5.
ws::SOCKET MakeSocket(const Conn& conn, i32* logonResult) {
  *logonResult = 0;
  if (conn->instance == kTcpLobbyInstance) return TcpMakeLobbySocket(logonResult);
  const ws::SOCKET s = TcpMakeDirectSocket(conn->target, ws::NetToHost16(conn->Peer().port));
  if (s != ws::INVALID_SOCKET && IsOwnListener(s, conn->Peer())) {
    // This machine's own listener answered where the host was looked for (the host could not
    // listen on the port, or the address is this machine's): no host is there.
    NETDebugPrint("Tcpip : the connection reached this machine's own listener\n");
    ws::closesocket(s);
    *logonResult = kTcpReachedSelf;
    return ws::INVALID_SOCKET;
  }
  return s;
}

void ActiveThread(const Conn& conn) {
  const u32 start = os::GetTickCount();
  ws::SOCKET s = ws::INVALID_SOCKET;
  for (;;) {
    const u32 attempt = os::GetTickCount();
    i32 logonResult = 0;
    s = MakeSocket(conn, &logonResult);
    // An attempt is counted once the thread has read the clock for its outcome: a test that
    // moves the test clock on seeing the count then never moves it under the period's check.
    const bool timedOut = s == ws::INVALID_SOCKET && os::GetTickCount() - start >= kTcpConnectPeriodMs;
    ++gOutgoingAttempts;
    if (s != ws::INVALID_SOCKET) break;
    if (!Running(conn)) return;
    if (conn->instance == kTcpLobbyInstance && logonResult != 0) {
      // The lobby server answered and refused: trying again changes nothing.
      NETDebugPrint("Connect fails 2 Last error %d\n", logonResult);
      PostNotConnected(0, static_cast<u32>(logonResult));
      return;
    }
    if (logonResult == kTcpReachedSelf) {
      // Nothing but this machine answers there, now or on the next try.
      PostNotConnected(0, 0);
      return;
    }
    if (timedOut) {
      NETDebugPrint("TCPIPInitialise : LC memory Acctive Sock failes!\n");
      PostNotConnected(1, 0);
      return;
    }
    if (!WaitSince(attempt, kTcpRetryMs, conn)) return;
  }
  if (!Running(conn)) {
    ws::closesocket(s);
    return;
  }
  const bool udp = std::strcmp(conn->target, kTcpBroadcastTarget) == 0 && conn->instance == kTcpDirectInstance;
  TakeSocket(conn, s, udp ? kTcpStateUdp : kTcpStateOutgoing);
  const NetAddress address = conn->Address();
  const NetAddress empty{};
  if (!AddEntry(conn, address, true) || !AddEntry(conn, empty, false) || !StartDriverThread(&ReadThread, conn)) {
    DropConn(conn);
    return;
  }
  if (conn->instance == kTcpLobbyInstance) SendLogonRequest();
}

// ---- start and stop ------------------------------------------------------------------------------------

void StartDriver() {
  gDriverStarted = 1;
  os::ResetEvent(QueueEvent());
  StartDriverThread(&QueueThread, nullptr);
}

void StopDriver() {
  if (gDriverStarted.exchange(0) == 0) return;
  for (u16 index : gLinkIndices) LookupRemoveInterface(index, &TcpReleaseRecord);
  gLinkIndices.clear();
  Conn listeners[3];
  {
    std::lock_guard<std::mutex> guard(gStateLock);
    listeners[0] = std::move(gEphemeralListener);
    listeners[1] = std::move(gPortListener);
    listeners[2] = std::move(gOutgoing);
    gLocalAddrKnown = false;
    gOwnEchoRecorded = false;
  }
  for (const Conn& c : listeners) {
    if (c) c->Shut();
  }
  std::vector<Conn> left;
  {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    for (auto& [id, conn] : gRegistry) left.push_back(conn);
  }
  for (const Conn& c : left) c->Shut();
  Lobby_Finished();
  os::SetEvent(QueueEvent());
  // A thread may start another while it ends (a reconnect's reader): join until none is left
  // but the one running this, when a driver thread stops the driver (it ends by itself).
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(gThreadLock);
      if (gThreads.empty() || (gThreads.size() == 1 && gThreads[0].get() == tCurrentThread)) break;
    }
    ReapThreads(true);
  }
  {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    gRegistry.clear();
    gEntryOwners.clear();
  }
  {
    os::MutexLock held(QueueLock());
    ClearQueueNodes(&gSendQueue);
  }
  {
    std::lock_guard<std::mutex> guard(gQueuedLock);
    gQueuedPerMachine.clear();
  }
  gListenStarted = 0;
  gActiveStarted = 0;
  for (auto& role : gRoleOpen) role = 0;
}

// Prepares the outgoing record of the link and starts its thread: 0, or 4 when the player
// cancelled the address prompt.
u16 StartOutgoing(const LinkRecord& link) {
  auto conn = std::make_shared<TcpConnection>();
  conn->id = gNextConnId++;
  conn->instance = link.instance;
  conn->linkIndex = gLinkIndex;
  ws::SockAddrIn peer;
  peer.port = ws::HostToNet16(TcpGetListenPort());
  if (link.instance == kTcpLobbyInstance) {
    NETSetExtAddrMatches(0);
    NscSetTcpLinkKind(2);
    peer.addr = ws::inet_addr(TcpGetServerAddr());
    std::snprintf(conn->target, sizeof conn->target, "%s", TcpGetServerAddr());
    TcpShowStartMessage();
  } else if (link.instance == kTcpDirectInstance) {
    NscSetTcpLinkKind(3);
    peer.addr = ws::kInaddrNone;
    u16 port = 0;
    if (TcpConnectMode(kTcpDirectInstance, conn->target, &port) != 1) return 4;
    peer.port = ws::HostToNet16(port);
    if (std::strcmp(conn->target, kTcpBroadcastTarget) != 0) {
      const u32 address = ws::inet_addr(conn->target);
      if (address != ws::kInaddrNone) peer.addr = address;
    }
  } else {
    NETDebugPrint("Crash And burn\n");
    return 0;
  }
  conn->peer = peer;
  {
    std::lock_guard<std::mutex> guard(gStateLock);
    gOutgoing = conn;
  }
  gOutgoingAttempts = 0;
  StartDriverThread(&ActiveThread, conn);
  return 0;
}

}  // namespace

// ---- the link operations ---------------------------------------------------------------------------

i32 TCPIPSetup(LinkRecord* records, u32 room) {
  if (records == nullptr) {
    StopDriver();
    if (gWinsockStarted.exchange(0) != 0) ws::WSACleanup();
    return -1;
  }
  if (gWinsockStarted.load() == 0) {
    if (ws::WSAStartup(0x0101) != 0) return -1;
    gWinsockStarted = 1;
  }
  i32 filled = 0;
  for (u16 instance : {kTcpDirectInstance, kTcpLobbyInstance}) {
    if (static_cast<u32>(filled) >= room) break;
    LinkRecord& r = records[filled];
    r = LinkRecord{};
    r.driverId = kDriverTcpip;
    r.instance = instance;
    std::snprintf(r.name, sizeof r.name, "%s", TcpLinkSection(instance));
    r.usable = 1;
    TcpReadLinkSettings(instance, &r.enabled);
    r.available = instance == kTcpDirectInstance ? 1 : 0;
    r.configure = &TCPIPConfigure;
    r.open = &TCPIPInitialise;
    r.send = &TCPIPSend;
    r.receive = &TCPIPReceive;
    r.close = &TCPIPClose;
    ++filled;
  }
  return filled;
}

u16 TCPIPConfigure(LinkRecord* link, u32 panel) {
  // The direct link's partners (instance 4) or the lobby servers (instance 5): the screens'.
  return link != nullptr ? NETShowTcpipPanel(link->instance, panel) : 0;
}

u16 TCPIPInitialise(LinkRecord* link, u16 role, u16 index) {
  if (role == 4) return 3;
  if (role > 4 || link == nullptr) return 4;
  if (gDriverStarted.load() == 0) StartDriver();
  gLinkIndex = index;
  bool known = false;
  for (u16 i : gLinkIndices) known = known || i == index;
  if (!known) gLinkIndices.push_back(index);
  if (gRoleOpen[role] != 0) return 2;
  if (role == kRoleGameClient) {
    TcpDropUdpEntries(*NETGetGameServerAddress());
  } else if (role == kRoleLobbyClient) {
    if (!gListenStarted) {
      Conn ephemeral, port;
      const u16 listenPort = TcpGetListenPort();
      StartListener(0, false, link->instance, &ephemeral);
      const bool listening = StartListener(listenPort, true, link->instance, &port);
      if (!listening && link->instance == kTcpDirectInstance && TcpIsHosting()) {
        // A host is found at its listen port alone: another program holds it, so nobody
        // could join. The open fails at once, and the screens say why.
        NETDebugPrint("Tcpip : port %u is taken: this machine cannot host\n", listenPort);
        gListenFailedPort = listenPort;
        // The host's attempt is under way, without the connect message (as its connect mode
        // would have made it), so that the connection screen takes the result.
        NscSetNetStage(2);
        if (ephemeral) ephemeral->Shut();
        if (port) port->Shut();
        bool anyOpen = false;
        for (const auto& open : gRoleOpen) anyOpen = anyOpen || open.load() != 0;
        if (!anyOpen) StopDriver();
        return 4;
      }
      gListenFailedPort = 0;
      std::lock_guard<std::mutex> guard(gStateLock);
      gEphemeralListener = ephemeral;
      gPortListener = port;
      gListenStarted = 1;
    }
    if (!gActiveStarted) {
      if (StartOutgoing(*link) != 0) return 4;
      gActiveStarted = 1;
    }
  }
  gRoleOpen[role] = 1;
  return 0;
}

u16 TCPIPSend(LinkRecord* /*link*/, MemHandle packet, u32 length) {
  if (gDriverStarted.load() == 0) return kNetFailed;
  u8* bytes = nullptr;
  NetAddress destination{};
  if (packet == 0 || MemGetPointerFromID(packet, &bytes) != 0 || length > MemGetSizeofMemoryBlock(packet) ||
      !PacketDestination(bytes, length, &destination)) {
    return kNetFailed;
  }
  const u64 key = MachineKey(destination);
  {
    std::lock_guard<std::mutex> guard(gQueuedLock);
    u32& queued = gQueuedPerMachine[key];
    if (queued >= kMaxQueuedPerMachine) {
      if (gMachineRefusals++ % 1000 == 0) NETDebugPrint("Tcpip : %08lx has its share of the send queue\n",
                                                         static_cast<unsigned long>(key & 0xFFFFFFFFu));
      return kNetFailed;
    }
    ++queued;
  }
  const u16 result = QueueCopyForSending(&gSendQueue, QueueLock(), QueueEvent(), packet, length);
  if (result != kNetOk) ReleaseQueued(key);
  return result;
}

u16 TCPIPReceive(LinkRecord* /*link*/, u8 routeClass, MemHandle* packet, u32* length) {
  return GetFromQueue(routeClass, packet, length, 1);
}

u16 TCPIPClose(LinkRecord* /*link*/, u16 role, u16 /*index*/) {
  if (role == 4) return 3;
  if (role > 4) return 4;
  if (gRoleOpen[role].exchange(0) == 0) return 5;
  if (role == kRoleLobbyClient) gActiveStarted = 0;
  bool anyOpen = false;
  for (const auto& open : gRoleOpen) anyOpen = anyOpen || open.load() != 0;
  if (!anyOpen) StopDriver();
  return 0;
}

// ---- peers named by the lobby server ---------------------------------------------------------------

namespace {

void ValidateAddressThread(const Conn& conn) {
  const ws::SockAddrIn peer = conn->Peer();
  const NetAddress address = conn->Address();
  const ws::SOCKET s = ConnectTo(peer);
  if (s == ws::INVALID_SOCKET) return;
  std::vector<u8> hail;
  if (BuildPacket(193, address, kClassToLobbyClient, &hail)) {
    const bool sent = SendWhole(s, hail.data(), static_cast<u32>(hail.size()));
    NETDebugPrint("Send val ret %d\n", sent ? 0 : -1);
  }
  conn->announced = true;
  conn->failures = 0;
  TakeSocket(conn, s, kTcpStateOutgoing);
  if (!Running(conn)) return;
  DropEntriesWhere(address, [&](const Conn& other) { return other != conn && other->Peer().port == peer.port; });
  if (!AddEntry(conn, address, true) || !AddEntry(conn, NetAddress{}, false)) {
    DropConn(conn);
    return;
  }
  NETDebugPrint("Validate socket =%u\n", s);
  if (!StartDriverThread(&ReadThread, conn)) {
    DropConn(conn);
    return;
  }
  TcpDropUdpEntries(address);
  PostValidate(address);
}

}  // namespace

u16 AddTcpipEntry(const ZampParsedPacket* packet) {
  u8* data = nullptr;
  u32 length = 0;
  NetAddress address{};
  if (GetElement(packet, 133, &data, &length) != kZampOk) return kNetFailed;
  std::memcpy(address.data(), data, std::min<u32>(length, 10));
  FreeElement(&data);
  u32 ip = 0;
  if (GetElement(packet, 7, &data, &length) != kZampOk) return kNetFailed;
  const bool ipOk = length == 4;
  if (ipOk) std::memcpy(&ip, data, 4);
  FreeElement(&data);
  u16 port = 0;
  if (GetElement(packet, 8, &data, &length) != kZampOk) return kNetFailed;
  const bool portOk = length == 2;
  if (portOk) port = ZampGetU16(data);
  FreeElement(&data);
  if (!ipOk || !portOk || port == 0) return kNetFailed;
  NetAddress own{};
  NETGetOwnAddress(&own);
  NETDebugPrint("Owner %08lx Local %08lx\n", static_cast<unsigned long>(NetAddrH(address)),
                static_cast<unsigned long>(NetAddrH(own)));
  ws::SockAddrIn peer;
  peer.port = ws::HostToNet16(port);
  peer.addr = ip;
  if (NETIsOwnAddress(address)) {
    {
      std::lock_guard<std::mutex> guard(gStateLock);
      gOwnUdpTarget = peer;
    }
    PostValidate(own);
    return kNetOk;
  }
  if (gDriverStarted.load() == 0) return kNetFailed;
  auto conn = std::make_shared<TcpConnection>();
  conn->id = gNextConnId++;
  conn->peer = peer;
  conn->address = NetAddrMake(NetAddrD(address), NetAddrH(address), 0, 0);
  conn->linkIndex = gLinkIndex;
  conn->instance = kTcpLobbyInstance;
  conn->state = kTcpStateKnown;
  return StartDriverThread(&ValidateAddressThread, conn) ? kNetOk : kNetFailed;
}

bool TcpMachinePeer(const NetAddress& address, u32* peer) {
  if (NetAddrIsEveryMachine(address)) return false;
  std::lock_guard<std::mutex> guard(gRegistryLock);
  u32 oldest = 0;
  for (const auto& [id, conn] : gRegistry) {
    const u32 state = conn->state.load();
    if (state != kTcpStateOutgoing && state != kTcpStateAccepted) continue;
    if (!conn->announced || conn->socket.load() == ws::INVALID_SOCKET) continue;
    if (!NetAddrSameMachine(conn->Address(), address) || (oldest != 0 && conn->id > oldest)) continue;
    oldest = conn->id;
    *peer = ws::NetToHost32(conn->Peer().addr);
  }
  return oldest != 0;
}

NetAddress TcpLastPeerAddress() {
  std::lock_guard<std::mutex> guard(gStateLock);
  return gLastPeerAddress;
}

u16 TcpAddOwnAddress(const NetAddress& address, u8** packet, u32* length) {
  ws::SockAddrIn local{};
  bool known = false;
  LookupIterator iterator = 0;
  MemHandle data = 0;
  if (LookupFindEntry(&iterator, address, kLookupKey, &data, nullptr) != kLookupOk) {
    std::lock_guard<std::mutex> guard(gStateLock);
    known = gLocalAddrKnown;
    local = gLocalSockAddr;
  } else if (const Conn conn = ConnOfBlock(data); conn && conn->localSet) {
    std::lock_guard<std::mutex> guard(conn->fieldLock);
    local = conn->local;
    known = true;
  }
  u16 port = 0;
  {
    std::lock_guard<std::mutex> guard(gStateLock);
    if (gEphemeralListener) port = ws::NetToHost16(gEphemeralListener->local.port);
  }
  if (!known || port == 0) return kNetFailed;
  NetAddress own{};
  NETGetOwnAddress(&own);
  u8 ip[4];
  u32 n = 0;
  ZampPutU32(ip, &n, local.addr);
  u8 portBytes[2];
  ZampPutU16(portBytes, &n, port);
  if (AddElement(packet, length, 133, own.data(), 5) != kZampOk) return kNetFailed;
  if (AddElement(packet, length, 7, ip, 4) != kZampOk) return kNetFailed;
  if (AddElement(packet, length, 8, portBytes, 2) != kZampOk) return kNetFailed;
  return kNetOk;
}

void TcpDropUdpEntries(const NetAddress& address) {
  DropEntriesWhere(address, [](const Conn& conn) { return conn->state == kTcpStateUdp; });
}

void TcpDropEntriesByPort(const NetAddress& address, u16 port) {
  DropEntriesWhere(address, [port](const Conn& conn) { return conn->Peer().port == port; });
}

void TcpReleaseRecord(MemHandle data) {
  const Conn conn = ConnOfBlock(data);
  bool last = false;
  {
    // The block goes under the lock, so no thread can find it named here once it is freed.
    std::lock_guard<std::mutex> guard(gRegistryLock);
    gEntryOwners.erase(data);
    MemHandle block = data;
    MemFreeMemory(&block);
    if (conn && conn->entryCount > 0 && --conn->entryCount == 0) {
      gRegistry.erase(conn->id);
      last = true;
    }
  }
  if (last) conn->Shut();
}

// ---- for tests -------------------------------------------------------------------------------------

u16 TcpDriverStarted() { return gDriverStarted.load(); }

u32 TcpConnectionCount() { return CountConnections(); }

u32 TcpOutgoingState() {
  std::lock_guard<std::mutex> guard(gStateLock);
  return gOutgoing ? gOutgoing->state.load() : 0xFFFFFFFFu;
}

u32 TcpOutgoingAttempts() { return gOutgoingAttempts.load(); }
u16 TcpListenFailedPort() { return gListenFailedPort.load(); }

u16 TcpEphemeralPort() {
  std::lock_guard<std::mutex> guard(gStateLock);
  return gEphemeralListener ? ws::NetToHost16(gEphemeralListener->local.port) : 0;
}

u16 TcpPortListenerPort() {
  std::lock_guard<std::mutex> guard(gStateLock);
  return gPortListener ? ws::NetToHost16(gPortListener->local.port) : 0;
}

u32 TcpRunningThreads() {
  std::lock_guard<std::mutex> guard(gThreadLock);
  u32 n = 0;
  for (const auto& t : gThreads) n += t->done ? 0 : 1;
  return n;
}

u32 TcpSilentClosed() { return gSilentClosed.load(); }
u32 TcpShareRefusals() { return gMachineRefusals.load(); }
u32 TcpEvicted() { return gEvicted.load(); }
u32 TcpRefusedMachines() { return gRefusedMachines.load(); }

u16 TcpIsOutgoingPeer(const NetAddress& address) {
  if (NetAddrIsEveryMachine(address)) return 0;
  Conn outgoing;
  {
    std::lock_guard<std::mutex> guard(gStateLock);
    outgoing = gOutgoing;
  }
  return outgoing && NetAddrSameMachine(outgoing->Address(), address) ? 1 : 0;
}

void TcpDriverReset() {
  StopDriver();
  ReapThreads(true);
  for (auto& role : gRoleOpen) role = 0;
  gLinkIndices.clear();
  std::lock_guard<std::mutex> guard(gStateLock);
  gLastPeerAddress = {};
  gOwnUdpTarget = {};
  gOutgoing.reset();
  gOutgoingAttempts = 0;
  gListenFailedPort = 0;
  gSilentClosed = 0;
  gEvicted = 0;
  gRefusedMachines = 0;
  gMachineRefusals = 0;
}
