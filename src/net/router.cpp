// The router and the link table; see router.h.
#include "net/router.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/settings.h"
#include "net/direplay.h"
#include "net/flowcon.h"
#include "net/logonrecord.h"
#include "net/lookup.h"
#include "net/forward.h"
#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/membertree.h"
#include "net/netcore.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "net/queues.h"
#include "net/tcpdriver.h"
#include "net/zamp.h"
#include "platform/system.h"
#include "window/window.h"
#include "window/winloop.h"
#include "platform/statereset.h"

namespace {

std::array<LinkRecord, kLinkTableSize> gLinks;
u32 gLinkCount = 0;
std::atomic<u32> gStarted{0};
u16 gCurrentLink = kNoLink;

NetAddress gOwnAddress{};
bool gOwnAddressMade = false;

std::array<std::atomic<u16>, 4> gRoleRunning{};
// The route classes' gates (NETSetReceiveGate), under "SRLock".
std::array<NetReceiveGate, 256> gGates{};

// "SRLock" is made at the first use and kept for the process's life: the server thread and the
// drivers' threads may route at any moment, so the router never runs without it.
os::Mutex* SRLock() {
  static os::Mutex* lock = os::OpenMutex("SRLock");
  return lock;
}

struct HeldSR : os::MutexLock {
  HeldSR() : MutexLock(SRLock()) {}
};

// The drivers the start-up asks, in this order.
constexpr LinkSetupProc kSetups[] = {&TCPIPSetup, &DIREPSetup, &INTERNALSetup};

// GOLFLNK.INI [GLOBAL] ADDRESS "%d %ld %d %ld" when it names a machine; else 32 random bits for
// H (two machines started at the same moment must not draw the same address).
void MakeOwnAddress() {
  if (gOwnAddressMade) return;
  gOwnAddressMade = true;
  gOwnAddress.fill(0);
  char value[kIniValueSize] = {};
  if (IniGetString("GOLFLNK.INI", "GLOBAL", "ADDRESS", value) == 1 && value[0] != '\0') {
    int d = 0, c = 0;
    long h = 0, l = 0;
    if (std::sscanf(value, "%d %ld %d %ld", &d, &h, &c, &l) >= 2 && (d != 0 || h != 0)) {
      gOwnAddress = NetAddrMake(static_cast<u8>(d), static_cast<u32>(h), 0, 0);
      return;
    }
  }
  u32 h = 0;
  while (h == 0) {
    if (!os::RandomBytes(&h, sizeof(h))) h = static_cast<u32>(os::HighResolutionNanos());
  }
  gOwnAddress = NetAddrMake(0, h, 0, 0);
}

void SelectCurrentLink() {
  for (u32 i = 0; i < gLinkCount; ++i) {
    if (gLinks[i].enabled && gLinks[i].available) {
      gCurrentLink = static_cast<u16>(i);
      return;
    }
  }
}

bool SameLink(const LinkRecord& a, const LinkRecord& b) {
  return a.driverId == b.driverId && a.instance == b.instance &&
         std::strncmp(a.name, b.name, kLinkNameSize) == 0;
}

// A destination without a route: reported as a lost machine (the main thread decides whether
// the screens hear of it, NETPostPeerLost).
void ReportRouteFailed(const NetAddress& destination) {
  NETDebugPrint("%s D:%03x H:%08lx C:%03x L:%08lx\n", "Route Look Up Failed", NetAddrD(destination),
                static_cast<unsigned long>(NetAddrH(destination)), NetAddrC(destination),
                static_cast<unsigned long>(NetAddrL(destination)));
  NETPostPeerLost(destination);
}

u16 SendOn(LinkRecord& link, MemHandle packet, u32 length) {
  if (link.send == nullptr) return kNetFailed;
  return link.send(&link, packet, length);
}

}  // namespace

// ---- start-up and the table --------------------------------------------------------------------

u16 NETStartup() {
  if (gStarted.load() == 0) {
    gLinkCount = 0;
    gCurrentLink = kNoLink;
    gStarted = 1;
    MakeOwnAddress();
    for (LinkSetupProc setup : kSetups) {
      if (gLinkCount >= kLinkTableSize) break;
      const i32 filled = setup(&gLinks[gLinkCount], kLinkTableSize - gLinkCount);
      if (filled > 0) gLinkCount += static_cast<u32>(filled);
    }
  }
  if (gLinkCount < 1) return kNetFailed;
  SelectCurrentLink();
  return kNetOk;
}

u16 NETShutdown() {
  if (gStarted.load() == 0) return kNetFailed;
  // No thread of the network outlives it.
  GclStopClockSync();
  NETStopServerThread();
  for (LinkSetupProc setup : kSetups) setup(nullptr, 0);
  gStarted = 0;
  return kNetOk;
}

u16 NETIsStarted() { return gStarted.load() != 0 ? 1 : 0; }

u16 NETCountActiveLinks() {
  u16 n = 0;
  for (u32 i = 0; i < gLinkCount; ++i) n += gLinks[i].available ? 1 : 0;
  return n;
}

LinkRecord* NETGetActiveLink(u32 n) {
  for (u32 i = 0; i < gLinkCount; ++i) {
    if (!gLinks[i].available) continue;
    if (n == 0) return &gLinks[i];
    --n;
  }
  return nullptr;
}

LinkRecord* NETGetLinkRecord(u32 n) { return n < gLinkCount ? &gLinks[n] : nullptr; }
const char* NETGetLinkName(u32 n) { return n < gLinkCount ? gLinks[n].name : nullptr; }
u16 NETGetCurrentLink() { return gCurrentLink; }

void NETSetCurrentLink(u32 n) {
  if (n < gLinkCount) gCurrentLink = static_cast<u16>(n);
}

void NETEnableLink(u32 n) {
  if (n < gLinkCount) gLinks[n].enabled = 1;
}

void NETDisableLink(u32 n) {
  if (n < gLinkCount) gLinks[n].enabled = 0;
}

const char* NETFindLinkName(u32 driverId, u32 instance) {
  for (u32 i = 0; i < gLinkCount; ++i) {
    if (gLinks[i].driverId == driverId && (instance == 0xFFFFFFFFu || gLinks[i].instance == instance)) {
      return gLinks[i].name;
    }
  }
  return nullptr;
}

u16 NETConfigureActiveLink(u32 panel, u32 n) {
  LinkRecord* link = NETGetActiveLink(n);
  if (link == nullptr || link->configure == nullptr) return 0;
  return link->configure(link, panel);
}

u16 NETIsTcpipSetupLink(const u32 pair[2]) {
  for (u32 i = 0; i < gLinkCount; ++i) {
    if (gLinks[i].driverId == pair[0] && gLinks[i].instance == pair[1]) {
      return pair[0] == kDriverTcpip && pair[1] == 4 ? 1 : 0;
    }
  }
  return 0;
}

u16 NETConfigureAllLinks(u32 argument) {
  if (gLinkCount < 2) return 0;
  for (u32 i = 0; i < gLinkCount; ++i) {
    if (gLinks[i].configure == nullptr) continue;
    const u16 result = gLinks[i].configure(&gLinks[i], argument);
    if (result != 0) return result;
  }
  return 0;
}

u16 NETAddLink(const LinkRecord& record) {
  if (gStarted.load() == 0 || gLinkCount >= kLinkTableSize) return kNoLink;
  gLinks[gLinkCount] = record;
  return static_cast<u16>(gLinkCount++);
}

// ---- the own address ---------------------------------------------------------------------------

void NETGetOwnAddress(NetAddress* out) { *out = gOwnAddress; }

void NETSetOwnAddress(const NetAddress& address) {
  gOwnAddress = address;
  gOwnAddressMade = true;
}

// ---- roles -------------------------------------------------------------------------------------

u16 NETOpenRole(const LinkRecord* link, u16 role) {
  if (role > kRoleLobbyClient) return kNetFailed;
  InitQueue(role);
  // A lobby client starts out taking this machine for its own lobby's (its hail runs, peers'
  // hails are left to the lobby server); a link that logs on to a lobby elsewhere clears it as
  // it opens.
  if (role == kRoleLobbyClient && gRoleRunning[role] == 0) NETSetExtAddrMatches(1);
  SRLock();
  // On from the first role; again after the last game role closed and switched it off.
  if (NETIsFlowControlOn() == 0) NETFlowInit();
  for (u32 i = 0; i < gLinkCount; ++i) {
    LinkRecord& record = gLinks[i];
    if (!record.usable || record.open == nullptr) continue;
    const bool chosen = link != nullptr && SameLink(record, *link);
    if (!chosen && record.driverId != kDriverInternal) continue;
    u16 result = 0;
    if (record.driverId == kDriverInternal) {
      // The loopback's open switches its record on, which the server thread's routing reads.
      HeldSR held;
      result = record.open(&record, role, static_cast<u16>(i));
    } else {
      result = record.open(&record, role, static_cast<u16>(i));
    }
    if (result == 2) result = 0;
    if (result != 0) return result;
  }
  // A server role runs before the core starts the server thread, which ends when none runs.
  if (role == kRoleGameServer || role == kRoleLobbyServer) gRoleRunning[role] = 1;
  const u16 result = NETRoleOpened(role);
  gRoleRunning[role] = 1;
  return result;
}

u16 NETCloseRole(u16 role) {
  if (role > kRoleLobbyClient) return kNetFailed;
  UnInitQueue(role);
  gRoleRunning[role] = 0;
  const bool gameRole = role == kRoleGameServer || role == kRoleGameClient;
  const bool gameLeft = gRoleRunning[kRoleGameServer] || gRoleRunning[kRoleGameClient];
  const bool lobbyLeft = gRoleRunning[kRoleLobbyServer] || gRoleRunning[kRoleLobbyClient];
  NETRoleClosed(role, lobbyLeft ? 1 : 0);
  if (gameRole && !gameLeft) NETFlowReset();
  for (u32 i = 0; i < gLinkCount; ++i) {
    LinkRecord& record = gLinks[i];
    if (!record.enabled || record.close == nullptr) continue;
    u16 result = record.close(&record, role, static_cast<u16>(i));
    if (result == 5) result = 0;
    if (result != 0) return result;
  }
  return kNetOk;
}

u16 NETIsRoleRunning(u16 role) { return role <= kRoleLobbyClient ? gRoleRunning[role].load() : 0; }

// ---- routing -----------------------------------------------------------------------------------

u16 NETIsVitalPeer(const NetAddress& address) {
  if (NETIsGameActive() != 0 || NETIsLoggedOn() == 0) return 1;
  if (NetAddrIsEveryMachine(address)) return 0;
  const NetAddress server = *NETGetLobbyServerAddr();
  if (!NetAddrIsEveryMachine(server)) return NetAddrSameMachine(server, address) ? 1 : 0;
  return TcpIsOutgoingPeer(address);
}

u16 NETRouteSend(MemHandle* packet, u32 length) {
  HeldSR held;
  u16 result = kNetFailed;
  u8* bytes = nullptr;
  ZampParsedPacket* record = nullptr;
  NetAddress destination{};
  if (*packet == 0 || MemGetPointerFromID(*packet, &bytes) != 0 ||
      length > MemGetSizeofMemoryBlock(*packet) || ParsePacket(&record, bytes, length) != kZampOk) {
    NETDebugPrint("Router : NETRouteSend : packet cannot be read\n");
  } else if (!ZampGetAddress(record, ZAMP_ID_DESTINATION, &destination)) {
    NETDebugPrint("Router : NETRouteSend : no destination\n");
  } else {
    u8* data = nullptr;
    u32 dataLength = 0;
    u8 routeClass = 0;
    if (GetElement(record, ZAMP_ID_ROUTE_CLASS, &data, &dataLength) == kZampOk) {
      if (dataLength >= 1) routeClass = data[0];
      FreeElement(&data);
    }
    if (GetElement(record, ZAMP_ID_ACK_WANTED, &data, &dataLength) == kZampOk) {
      XSaveCopyPacket(data, dataLength, destination, routeClass, bytes, length);
      FreeElement(&data);
    }
    if (NetAddrIsEveryMachine(destination)) {
      for (u32 i = 0; i < gLinkCount; ++i) {
        if (gLinks[i].enabled && SendOn(gLinks[i], *packet, length) == 0) result = kNetOk;
      }
    } else {
      u16 index = 0;
      if (LookupFindInterface(destination, &index) == kLookupOk && index < gLinkCount) {
        result = SendOn(gLinks[index], *packet, length);
      } else {
        ReportRouteFailed(destination);
      }
    }
  }
  FreeParsedPacket(&record);
  MemFreeMemory(packet);
  return result;
}

void NETSetReceiveGate(u8 routeClass, NetReceiveGate gate) {
  HeldSR held;
  gGates[routeClass] = gate;
}

u16 NETRouteReceive(u8 routeClass, MemHandle* packet, u32* length) {
  HeldSR held;
  *packet = 0;
  *length = 0;
  if (ReleaseOOSPacket(routeClass, packet, length) == 0) return kNetOk;
  const NetReceiveGate gate = gGates[routeClass];
  for (u32 i = 0; i < gLinkCount; ++i) {
    LinkRecord& link = gLinks[i];
    if (!link.enabled || link.receive == nullptr) continue;
    // A packet flow control keeps or drops does not end the link's turn: the next one may be
    // deliverable.
    for (u32 tries = 0; tries <= kQueueMaxPackets; ++tries) {
      MemHandle got = 0;
      u32 gotLength = 0;
      if (link.receive(&link, routeClass, &got, &gotLength) != 0) break;
      if (gate != nullptr) {
        u8* bytes = nullptr;
        if (MemGetPointerFromID(got, &bytes) != 0 || !gate(bytes, gotLength, QueueTakenArrival())) {
          MemFreeMemory(&got);
          continue;
        }
      }
      if (NETReceiveInOrder(got, gotLength) == 0) {
        *packet = got;
        *length = gotLength;
        return kNetOk;
      }
      if (ReleaseOOSPacket(routeClass, packet, length) == 0) return kNetOk;
    }
  }
  return kNetNothing;
}

void RouterReset() {
  HeldSR held;
  gGates = {};
  gLinks = {};
  gLinkCount = 0;
  gStarted = 0;
  gCurrentLink = kNoLink;
  gOwnAddress.fill(0);
  gOwnAddressMade = false;
  for (auto& running : gRoleRunning) running = 0;
}

namespace {

// Every thread of the network stops while the state it reads is still whole, and before any of
// that state is reset: the server thread dispatches the lobby and game servers, the clock sync
// sends through the router, the drivers' threads fill the queues and the address lookup. The TCP
// driver's and the peer link's resets stop their threads before they clear their own state.
void StopNetworkThreads() {
  NETStopServerThread();
  GclStopClockSync();
  TcpDriverReset();
  DirectPlayReset();
}

// Every network module back to its start, in the order they hold each other's packets: the
// packets are freed, so it runs while the memory manager still does (its own reset lies on a
// lower floor).
void ResetNetwork() {
  StopNetworkThreads();
  NetCoreReset();
  GameClientReset();
  GameServerReset();
  ForwardReset();
  MemberTreeReset();
  FlowReset();
  QueuesReset();
  LookupReset();
  RouterReset();
}

}  // namespace

// Joins the tests' one reset of every module (platform/statereset.h); the threads stop before
// any module's state is reset, the other network modules' and the screens' above included.
const StateResetThreads kRouterThreads(StopNetworkThreads);
const StateReset kRouterReset(kStateLayerNet, ResetNetwork);
