// The game server; see gameserver.h.
#include "net/gameserver.h"

#include <array>
#include <atomic>
#include <memory>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "net/gameclient.h"
#include "net/localserver.h"
#include "net/membertree.h"
#include "net/netcore.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "net/router.h"
#include "net/tcpdriver.h"
#include "net/zamp.h"
#include "platform/system.h"

namespace {

// A member machine, and the link its packets come over: this machine's own through the
// in-process link; another's from the peer its own connection with this machine has (known when
// it joins, else taken from its first packet here). A packet that claims a member's source but
// comes from elsewhere is a stranger's.
struct Peer {
  NetAddress address;
  std::atomic<u16> reached{0};
  u8 linkKind = kArrivalUnknown;
  u32 linkPeer = 0;
};

struct NetGameServerState {
  u16 counter = 0;
  std::vector<std::unique_ptr<Peer>> peers;
  // The machine that controls the screens: the game server's own from the start, then the one
  // each release names (all zero: nobody).
  NetAddress controller{};
  u32 refused = 0;
};
NetGameServerState gNetGameServer;

MemHandle& Root() { return *MemberTreeRoot(kTreeGame); }

// Run once by the network's reset, in its order (net/netreset.h).
void ResetNetGameServer() {
  if (Root() != 0 && MemIsInitialised()) FreeMemberTree(&Root());
  Root() = 0;
  gNetGameServer = NetGameServerState{};
}

// One packet being handled: the parse and the two addresses every request carries.
struct Request {
  const ZampParsedPacket* parsed;
  u8 command;
  NetAddress game;  // the root's address: the relays' source
  NetAddress from{};
  bool hasFrom = false;
};

template <size_t N>
bool Element(const Request& r, u8 id, std::array<u8, N>* out) {
  return ZampGetExact(r.parsed, id, out->data(), N);
}

u16 Relay(const Request& r, bool ack, bool exceptSender, u8 element, const void* data, u32 length) {
  if (exceptSender && !r.hasFrom) return kNetNoMemory;
  return SendToMembers(Root(), ack ? 1 : 0, &r.game, exceptSender ? &r.from : nullptr, r.command,
                       element, kClassGameClient, data, length);
}

// The machine that controls the screens once everybody reached the semaphore.
bool ReleaseAddress(u32 semaphore, NetAddress* out, const char* what) {
  switch (semaphore) {
    case kSemaphoreGameStart: case kSemaphoreHost2: case kSemaphorePlayersSeated: case kSemaphorePlayOptions:
    case kSemaphoreScoreCard: case kSemaphoreHost12: case kSemaphoreShuffle: case kSemaphoreCourseList:
    case kSemaphoreCoursesAgreed:
      NETGetOwnAddress(out);
      return true;
    case kSemaphoreMatchSetup:
      out->fill(0);
      return true;
    case kSemaphoreAddress: case kSemaphoreSwing: case kSemaphorePlayer8: case kSemaphorePlayer10:
    case kSemaphoreReplay: case kSemaphoreDrop: case kSemaphoreEndHole:
      *out = NETGetCurrentPlayerAddress();
      return true;
    default:
      NETDebugPrint("%s\n", what);
      return false;
  }
}

void ReleaseWhenAllMarked(const Request& r, std::array<u8, kSemaphoreElementSize> element,
                          const char* what) {
  u32 mark = 0;
  if (LobbyTreeMarksEqual(Root(), &r.game, &mark) == 0) return;
  // An override may complete a semaphore its request never named: the members' common mark is
  // the one released.
  if (r.command == kGameSemaphoreOverride) {
    if (mark == 0) return;  // nobody waits
    u32 n = 0;
    ZampPutU32(element.data(), &n, mark);
  }
  NetAddress next{};
  if (ReleaseAddress(ZampGetU32(element.data()), &next, what)) {
    std::memcpy(element.data() + 4, next.data(), 10);
    gNetGameServer.controller = next;
  }
  LobbyTreeClearMarks(Root(), &r.game);
  SendToMembers(Root(), 1, &r.game, nullptr, kGameSemaphore, ZAMP_ID_SEMAPHORE, kClassGameClient,
                element.data(), kSemaphoreElementSize);
}

void SemaphoreWait(const Request& r) {
  std::array<u8, kSemaphoreElementSize> element{};
  if (!r.hasFrom || !Element(r, ZAMP_ID_SEMAPHORE, &element)) return;
  const MemHandle member = LobbyTreeFindChild(Root(), &r.game, &r.from);
  if (member == 0) return;
  const u32 semaphore = ZampGetU32(element.data());
  if (MemberMark(member) != 0) {
    NETDebugPrint("Error semaphore already set %d for %lx\n", static_cast<int>(semaphore),
                  static_cast<unsigned long>(NetAddrH(r.from)));
    if (MemberMark(member) == semaphore) return;  // a repeated request changes nothing
  }
  MemberSetMark(member, semaphore);
  ReleaseWhenAllMarked(r, element, "GameSvr : NETReceiveSemaphoreWait : What Semaphore");
}

void SemaphoreOverride(const Request& r) {
  LobbyTreeDropUnmarked(Root(), &r.game);
  ReleaseWhenAllMarked(r, {}, "GameSvr : NETReceiveSemaphoreWait : What Semaphore Override");
}

void ClockReply(const Request& r) {
  std::array<u8, 4> clock{};
  if (!r.hasFrom || !Element(r, ZAMP_ID_CLOCK, &clock)) return;
  NetAddress own{};
  NETGetOwnAddress(&own);
  std::array<u8, 4> now{};
  u32 n = 0;
  ZampPutU32(now.data(), &n, NETGetClock());
  if (NETSendElements(kGameClockReply, r.from, own, kClassGameClient,
                      {{ZAMP_ID_CLOCK, clock.data(), 4}, {ZAMP_ID_CLOCK_REPLY, now.data(), 4}},
                      false, 101, nullptr) != kNetOk) {
    NETDebugPrint("GameSvr : clock reply : Send Failed\n");
  }
}

void Broken(const Request& r) {
  std::array<u8, 10> subject{};
  if (!Element(r, ZAMP_ID_SUBJECT, &subject)) return;
  NetAddress machine{};
  std::memcpy(machine.data(), subject.data(), 10);
  // The member of that machine, whatever kind of its address the reporter knew. A machine that
  // is no member of this game (one lost from an earlier game, whose last report comes late)
  // ends nothing: the game's own machines play on.
  const MemHandle member = LobbyTreeFindChild(Root(), &r.game, &machine);
  if (member == 0) {
    NETDebugPrint("Gamesvr : %08lx broke, but plays no part in this game\n", static_cast<unsigned long>(NetAddrH(machine)));
    return;
  }
  const NetAddress exact = MemberAddress(member);
  DeleteMember(&Root(), &r.game, &exact);
  SendToMembers(Root(), 1, &r.game, &machine, kGameBroken, ZAMP_ID_SUBJECT, kClassGameClient,
                subject.data(), 10);
}

void Refuse(u8 command, const NetAddress& from, const char* why) {
  ++gNetGameServer.refused;
  NETDebugPrint("Gamesvr : refused command %d from %08lx: %s\n", command, static_cast<unsigned long>(NetAddrH(from)),
                why);
}

// What moves the play on every machine (a window message, a shot) comes only from the machine
// that controls the screens or from the one whose turn it is.
bool MayPlay(const Request& r) {
  if (NetAddrSameMachine(r.from, gNetGameServer.controller) ||
      NetAddrSameMachine(r.from, NETGetCurrentPlayerAddress())) {
    return true;
  }
  Refuse(r.command, r.from, "neither the turn nor the screens are its");
  return false;
}

Peer* FindPeer(const NetAddress& machine) {
  for (auto& peer : gNetGameServer.peers) {
    if (NetAddrSameMachine(peer->address, machine)) return peer.get();
  }
  return nullptr;
}

// The gate of the game server's packets, before flow control: a member's, over that member's
// own link. Anything else is a stranger's (a machine in no game, or one that claims a member's
// source over a connection of its own), refused and traced.
bool AdmitFromMember(const u8* bytes, u32 length, const NetArrival& arrival) {
  os::MutexLock hold(MemberTreeLock());
  ZampParsedPacket* parsed = nullptr;
  if (ParsePacket(&parsed, bytes, length) != kZampOk) {
    FreeParsedPacket(&parsed);
    return true;  // the dispatcher traces it and takes nothing from it
  }
  NetAddress from{};
  u8 command = 0;
  const bool hasFrom = ZampGetExact(parsed, ZAMP_ID_SOURCE, from.data(), 10);
  ZampGetExact(parsed, ZAMP_G_ID_COMMAND, &command, 1);
  FreeParsedPacket(&parsed);
  if (Root() == 0) return false;
  const NetAddress game = MemberAddress(Root());
  Peer* peer = hasFrom ? FindPeer(from) : nullptr;
  if (peer == nullptr || LobbyTreeFindChild(Root(), &game, &from) == 0) {
    Refuse(command, from, "no member of this game");
    return false;
  }
  if (arrival.kind == kArrivalUnknown && peer->linkKind != kArrivalHere) return true;  // a link that does not tell
  if (peer->linkKind == kArrivalHere || arrival.kind == kArrivalHere) {
    if (peer->linkKind == arrival.kind) return true;
    Refuse(command, from, arrival.kind == kArrivalHere ? "another machine's member sent from here" : "this machine's member from outside");
    return false;
  }
  if (peer->linkKind == kArrivalUnknown) {
    peer->linkKind = arrival.kind;
    peer->linkPeer = arrival.peer;
    NETDebugPrint("Gamesvr : member %08lx speaks from %08lx\n", static_cast<unsigned long>(NetAddrH(from)),
                  static_cast<unsigned long>(arrival.peer));
    return true;
  }
  if (arrival.peer == peer->linkPeer) return true;
  NETDebugPrint("Gamesvr : %08lx came from %08lx over connection %u, its member's link is %08lx\n",
                static_cast<unsigned long>(NetAddrH(from)), static_cast<unsigned long>(arrival.peer),
                arrival.connection, static_cast<unsigned long>(peer->linkPeer));
  Refuse(command, from, "not over its member's own link");
  return false;
}

void Dispatch(Request& r) {
  r.hasFrom = ZampGetExact(r.parsed, ZAMP_ID_SOURCE, r.from.data(), 10);
  if ((r.command == kGameWinMsg || r.command == kGameShot) && !MayPlay(r)) return;
  switch (r.command) {
    case kGameKeepAlive:
      ServerKeepAliveReply(r.parsed);
      ServerStampMember(r.parsed);
      break;
    case kGameText:
      ServerSendMessageTo(Root(), r.parsed, &r.game);
      break;
    case kGameJoin: {
      std::array<u8, 42> user{};
      if (Element(r, ZAMP_ID_SERVER_REPLY, &user)) Relay(r, true, false, ZAMP_ID_SERVER_REPLY, user.data(), 42);
      break;
    }
    case kGameWinMsg: {
      std::array<u8, 10> message{};
      if (!Element(r, ZAMP_ID_WINDOW_MESSAGE, &message)) break;
      u8* ack = nullptr;
      u32 ackLength = 0;
      const bool acked = GetElement(r.parsed, ZAMP_ID_ACK_WANTED, &ack, &ackLength) == kZampOk;
      FreeElement(&ack);
      Relay(r, acked, true, ZAMP_ID_WINDOW_MESSAGE, message.data(), 10);
      break;
    }
    case kGameSemaphore:
      SemaphoreWait(r);
      break;
    case kGameSemaphoreOverride:
      SemaphoreOverride(r);
      break;
    case kGamePlayerRecord: {
      std::array<u8, kPlayerRecordWireSize> record{};
      if (!Element(r, ZAMP_ID_PLAYER_RECORD, &record)) break;
      std::array<u8, kPlayerRecordWireSize + 2> slotted{};
      u32 n = 0;
      ZampPutU16(slotted.data(), &n, gNetGameServer.counter);
      std::memcpy(slotted.data() + 2, record.data(), record.size());
      Relay(r, true, false, ZAMP_ID_PLAYER_RECORD, slotted.data(), slotted.size());
      ++gNetGameServer.counter;
      break;
    }
    case kGameShot: {
      u8* piece = nullptr;
      u32 length = 0;
      if (GetElement(r.parsed, ZAMP_ID_SHOT, &piece, &length) != kZampOk) break;
      Relay(r, false, true, ZAMP_ID_SHOT, piece, length);
      FreeElement(&piece);
      break;
    }
    case kGameEnd:
      Relay(r, true, false, 0, nullptr, 0);
      // The tree and the role go on the main thread, after this pass.
      NETDeferCloseRole(kRoleGameServer);
      break;
    case kGameShuffle: {
      std::array<u8, kShuffleSize> order{};
      if (Element(r, ZAMP_ID_SHUFFLE, &order)) Relay(r, false, false, ZAMP_ID_SHUFFLE, order.data(), order.size());
      break;
    }
    case kGameCourses: {
      u8* list = nullptr;
      u32 length = 0;
      if (GetElement(r.parsed, ZAMP_ID_COURSE_LIST, &list, &length) != kZampOk) break;
      if (length % 2 == 0) Relay(r, true, false, ZAMP_ID_COURSE_LIST, list, length);
      FreeElement(&list);
      break;
    }
    case kGameTestConnection:
      if (r.hasFrom) {
        for (auto& peer : gNetGameServer.peers) {
          if (NetAddrH(peer->address) == NetAddrH(r.from)) peer->reached = 1;
          os::Sleep(0);
        }
      }
      break;
    case kGameSync:
      Relay(r, false, false, 0, nullptr, 0);
      break;
    case kGameNextHole: {
      std::array<u8, 2> hole{};
      if (Element(r, ZAMP_ID_HOLE, &hole)) Relay(r, false, false, ZAMP_ID_HOLE, hole.data(), 2);
      break;
    }
    case kGameResign:
      if (r.hasFrom) Relay(r, false, false, ZAMP_ID_SERVER_REPLY2, r.from.data(), 10);
      break;
    case kGameConcede:
    case kGameConcedeCode32:
      Relay(r, false, false, 0, nullptr, 0);
      break;
    case kGameClockRequest:
      ClockReply(r);
      break;
    case kGameBroken:
      Broken(r);
      break;
    default:
      NETDebugPrint("Gamesvr : GameClient : Unkown TAG %d\n", r.command);
      break;
  }
}

}  // namespace

ErrorCode GameServerInit() {
  NETSetReceiveGate(kClassGameServer, &AdmitFromMember);
  os::MutexLock hold(MemberTreeLock());
  if (Root() != 0) FreeMemberTree(&Root());
  gNetGameServer = NetGameServerState{};
  // The game starts on the screens of the game server's machine.
  NETGetOwnAddress(&gNetGameServer.controller);
  return NscAddLocalServer(&Root(), 2);
}

NetAddress GameServerAddress() {
  NetAddress own{};
  NETGetOwnAddress(&own);
  return NetAddrMake(NetAddrD(own), NetAddrH(own), 2, 1);
}

u16 GameServerAddMember(const NetAddress& machine) {
  os::MutexLock hold(MemberTreeLock());
  const NetAddress member = NetAddrMake(NetAddrD(machine), NetAddrH(machine), 2, 1);
  char name[kMemberNameSize];
  std::snprintf(name, sizeof name, "%02x:%08x", NetAddrD(machine),
                static_cast<unsigned>(NetAddrH(machine)));
  const NetAddress game = MemberAddress(Root());
  const u16 result = LobbyTreeAddMember(&Root(), &game, &member, name);
  if (result == kNetOk) {
    auto peer = std::make_unique<Peer>();
    peer->address = member;
    if (NETIsOwnAddress(machine) != 0) {
      peer->linkKind = kArrivalHere;
    } else if (TcpMachinePeer(machine, &peer->linkPeer)) {
      peer->linkKind = kArrivalConnection;
    }
    gNetGameServer.peers.push_back(std::move(peer));
  }
  return result;
}

u16 GameServerPeerReached(const NetAddress& machine) {
  for (auto& peer : gNetGameServer.peers) {
    if (NetAddrSameMachine(peer->address, machine)) return peer->reached.load();
  }
  return 0;
}

u16 GameServerHasPlayer(const NetAddress& machine) {
  if (NetAddrIsEveryMachine(machine)) return 0;
  os::MutexLock hold(MemberTreeLock());
  if (Root() == 0) return 0;
  const NetAddress game = MemberAddress(Root());
  return LobbyTreeFindChild(Root(), &game, &machine) != 0 ? 1 : 0;
}

u16 GameServerRecordCounter() { return gNetGameServer.counter; }

u32 GameServerRefusedCount() {
  os::MutexLock hold(MemberTreeLock());
  return gNetGameServer.refused;
}

u16 GameServer() {
  os::MutexLock hold(MemberTreeLock());
  for (;;) {
    MemHandle block = 0;
    u32 length = 0;
    if (NETRouteReceive(kClassGameServer, &block, &length) != kNetOk) break;
    u8* bytes = nullptr;
    MemGetPointerFromID(block, &bytes);
    ZampParsedPacket* parsed = nullptr;
    const i16 e = ParsePacket(&parsed, bytes, length);
    if (e != kZampOk) {
      NETDebugPrint("GameSvr : GameServer : error in ParsePkt (%d)\n", e);
    } else {
      u8 command = 0;
      if (!ZampGetExact(parsed, ZAMP_G_ID_COMMAND, &command, 1)) {
        NETDebugPrint("%s : %d : error in GetElement %d\n", "Gamesvr", __LINE__, kZampNoElement);
      } else if (Root() != 0) {
        Request r{parsed, command, MemberAddress(Root())};
        Dispatch(r);
      }
    }
    FreeParsedPacket(&parsed);
    MemFreeMemory(&block);
  }
  ServerCheckStamps();
  return 0;
}

void GameServerClose() {
  {
    os::MutexLock hold(MemberTreeLock());
    // The members go with the record (the record alone would leave them behind).
    if (Root() != 0) FreeMemberTree(&Root());
    gNetGameServer.peers.clear();
  }
  if (NETIsRoleRunning(kRoleGameServer)) NETCloseRole(kRoleGameServer);
  NETSetGameServer(0);
}

u16 NETTestConnection(const NetAddress& address) {
  NetAddress own{};
  NETGetOwnAddress(&own);
  std::array<u8, 4> clock{};
  u32 n = 0;
  ZampPutU32(clock.data(), &n, os::GetTickCount());
  return NETSendElements(kGameTestConnection, address, own, kClassGameClient,
                         {{ZAMP_ID_CLOCK, clock.data(), 4}}, false, 100,
                         "Gameclt : NETTestConnection : Send Failed ");
}

void GameServerReset() { ResetNetGameServer(); }
