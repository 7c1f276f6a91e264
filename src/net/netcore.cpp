// The network core; see netcore.h.
#include "core/services.h"
#include "net/netcore.h"

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "net/flowcon.h"
#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/forward.h"
#include "net/lobbyclient.h"
#include "net/localserver.h"
#include "net/logonrecord.h"
#include "net/membertree.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "net/lobbyserver.h"
#include "net/router.h"
#include "platform/system.h"
#include "window/window.h"
#include "window/winloop.h"

namespace {

// Keeps the state that the main thread, the server thread and the link drivers share, and moves
// work between them. A signal wakes whichever side has packets: the server thread loops over its
// dispatchers, while the main thread takes client signals one at a time in NETPoll. Work that must
// not run on the server thread goes into a locked list, which NETPoll empties before it dispatches
// anything. NETRoleOpened and NETRoleClosed start and stop the server thread as roles come and go.
// NETStopServerThread joins that thread, so it must be called from another one.
std::atomic<u16> gSessionActive{0};
std::atomic<u16> gGameActive{0};
std::atomic<u16> gHost{1};  // a machine on its own plays every turn
std::atomic<u16> gGameServer{0};
std::atomic<u16> gApplyingRemoteShot{0};
std::atomic<u16> gReplaying{0};
std::atomic<u16> gHoldPending{0};
std::atomic<u16> gResumePending{0};
// Starts at 0, so the first pass counts as following a busy one and runs the client dispatchers
// without waiting for a signal.
u16 gLastPollIdle = 0;
// Subtracted from the tick count to give network time; 0 makes network time equal to the process
// clock.
std::atomic<u32> gClockOffset{0};

// The events, made once and kept for the process's life.
// Atomic: the drivers' threads make them on their first signal.
std::atomic<os::Event*> gServerTimer{nullptr};
std::atomic<os::Event*> gClientEvent{nullptr};
// Signals counted but not yet taken. The event alone could only say that there is at least one;
// the count lets each signal buy one dispatch pass.
std::atomic<u32> gClientSignals{0};

std::atomic<bool> gServerRun{false};
os::Thread* gServerThread = nullptr;

// What a push saves and the matching pop puts back, so nested dialogs each restore the state they
// found.
struct Suspension {
  u16 sessionActive;
  u16 holdPending;
};
std::array<Suspension, kSuspensionDepth> gSuspensions;
u32 gDepth = 0;

// One mapping. A freed entry has all three fields 0 and stays in the table for reuse, so searches
// must skip entries whose key is 0.
struct WindowIdEntry {
  u16 key;
  WindowID wid;
  u16 networkId;
};
std::array<WindowIdEntry, kWindowIdEntries> gWindowIds;
u32 gWindowIdCount = 0;

// The current player's address, for the server thread.
std::atomic<u64> gCurrentPlayerLow{0};
// The last two bytes of the ten; the first eight are in gCurrentPlayerLow.
std::atomic<u16> gCurrentPlayerHigh{0};

// Work handed to the main thread.
enum : u16 { kDeferPost = 0, kDeferClose = 1, kDeferPeerLost = 2 };
// One piece of handed-over work. For a post or a lost peer, code is the event code; for a close it
// is the role. Only a lost peer fills the address, and only a post uses the value.
struct Deferred {
  u16 kind;
  u16 code;
  u32 value;
  NetAddress address{};
};
// Made on first use, since any thread may be the first to hand over work.
os::Mutex* DeferLock() {
  static os::Mutex* lock = os::OpenMutex("NetDeferLock");
  return lock;
}
std::vector<Deferred> gDeferred;
// Mirrors the size of gDeferred and is written under the lock. NETPoll reads it without the lock,
// so a pass with nothing handed over takes no mutex.
std::atomic<u32> gDeferredCount{0};

void ServerThread(void*) {
  while ((NETIsRoleRunning(kRoleLobbyServer) || NETIsRoleRunning(kRoleGameServer)) &&
         gServerRun.load()) {
    os::WaitEvent(gServerTimer, kServerWaitMs);
    // The wait may have ended because NETStopServerThread set the event. Testing again here keeps
    // a stopping thread from running one more dispatch.
    if (!gServerRun.load()) break;
    if (NETIsRoleRunning(kRoleLobbyServer)) {
      const u16 result = LobbyServerDispatch();
      switch (result) {
        case 0:
        case kNetIdle: break;
        case 1: NETDebugPrint("%s : %d : Not Intialised\n", "netcore", __LINE__); break;
        case 9: NETDebugPrint("%s : %d : Missing Field\n", "netcore", __LINE__); break;
        case 17: NETDebugPrint("%s : %d : Undefined Error\n", "netcore", __LINE__); break;
        default:
          NETDebugPrint("%s : %d : Error Unrecognised %d(NERROR)\n", "netcore", __LINE__, result);
      }
    }
    if (NETIsRoleRunning(kRoleGameServer)) GameServer();
  }
  // The loop also ends by itself when neither server role runs. Clearing the flag then lets a
  // later NETStartServerThread start a new thread instead of taking this one for alive.
  gServerRun = false;
  NETDebugPrint("Server Thread exit\n");
}

// Sends directly, where the deferred events are posted, so it is for the main thread only. Without
// the event window the message is dropped.
void SendToEventWindow(u16 code, u32 lParam) {
  if (WinWindowIDExists(kNetEventWindow) == 0) return;
  WinSendMessage(WinGetWinHandleFromWindowID(kNetEventWindow), kWmNetEvent, code, lParam);
}

}  // namespace

// ---- polling and events --------------------------------------------------------------------------

void NETCreateClientEvent() {
  static os::Event* made = os::OpenEvent(nullptr, true);
  gClientEvent = made;
  if (gClientEvent == nullptr) NETDebugPrint("Client Event create fail 3\n");
}

void NETSignalServer() {
  static os::Event* timer = os::OpenEvent("ServerTimer", false);
  gServerTimer = timer;
  os::SetEvent(timer);
}

void NETSignalClient() {
  NETCreateClientEvent();
  // Counted before the event is set: a thread woken by the event must find the signal it was woken
  // for.
  ++gClientSignals;
  os::SetEvent(gClientEvent);
}

void NETWaitClientEvent() {
  NETCreateClientEvent();
  os::WaitEvent(gClientEvent, kClientWaitMs);
}

u16 NETTakeClientSignal() {
  if (gClientEvent == nullptr) return 0;
  // A failed exchange reloads pending with the current count, so the loop tries again until it
  // takes one signal or sees none left.
  u32 pending = gClientSignals.load();
  while (pending > 0) {
    if (gClientSignals.compare_exchange_weak(pending, pending - 1)) {
      // The last one taken: the event goes quiet until the next signal (which sets it again
      // after counting, so no wake-up is lost between the two).
      if (pending == 1) {
        os::ResetEvent(gClientEvent);
        // A signal may have been counted and its event set just before the reset above wiped it.
        // Looking at the count again restores the event in that case.
        if (gClientSignals.load() > 0) os::SetEvent(gClientEvent);
      }
      return 1;
    }
  }
  return 0;
}

void NETStartServerThread() {
  if (gServerTimer == nullptr) gServerTimer = os::OpenEvent("ServerTimer", false);
  // The exchange both tests and claims the flag, so of two callers only one goes on to start a
  // thread.
  if (gServerRun.exchange(true)) return;  // already running
  os::JoinThread(gServerThread);  // one that ended by itself
  gServerThread = os::StartJoinableThread(&ServerThread, nullptr);
  // Gives the claim back, so that a later call can try again.
  if (gServerThread == nullptr) gServerRun = false;
}

void NETStopServerThread() {
  gServerRun = false;
  // Wakes the thread from its wait, so the join below need not last up to kServerWaitMs.
  if (gServerTimer) os::SetEvent(gServerTimer);
  os::JoinThread(gServerThread);
  gServerThread = nullptr;
}

u16 NETIsServerThreadRunning() { return gServerRun.load() ? 1 : 0; }

u16 NETPoll() {
  u16 handled = 0;
  // Handed-over work runs first, so a role closed here is already gone when the dispatchers below
  // test for it.
  if (gDeferredCount.load(std::memory_order_relaxed) != 0 && NETRunDeferred() != 0) handled = 1;
  // Set by NETSuspendPolling when it pops a held state. The window messages kept back meanwhile
  // are replayed here, in the next pass, and not inside the pop itself.
  if (gResumePending.load()) {
    gResumePending = 0;
    gHoldPending = 0;
    GclReplayWinMsg();
    NETApplySendWinMsgs();
    handled = 1;
  }
  if (gSessionActive.load()) {
    // At most one signal is taken per pass. After a busy pass the dispatchers run even without a
    // signal, so a run of packets is worked off until a pass finds nothing.
    if (NETTakeClientSignal() || !gLastPollIdle) {
      if (NETIsRoleRunning(kRoleLobbyClient) && LobbyClientDispatch() != kNetIdle) handled = 1;
      if (NETIsRoleRunning(kRoleGameClient) && GameClient() != kNetIdle) handled = 1;
    }
  }
  // Neither an inactive session nor flow control switched off is work: counted as such, they
  // kept the window loop from ever waiting (a whole core) once a game's roles had closed.
  if (NETIsRoleRunning(kRoleLobbyClient)) LobbyClientTick();
  // Told 1 when this pass has found nothing so far, 0 when it handled something.
  if (NETIsRoleRunning(kRoleGameClient)) GclCheckConnection(handled ? 0 : 1);
  NETCheckResends();
  gLastPollIdle = handled ? 0 : 1;
  CoreServiceSound();
  return gLastPollIdle;
}

// ---- state ---------------------------------------------------------------------------------------

u16 NETIsSessionActive() { return gSessionActive.load(); }
u16 NETIsGameActive() { return gGameActive.load(); }
void NETSetGameActive(u16 on) { gGameActive = on ? 1 : 0; }
u16 NETIsHost() { return gHost.load(); }
u16 NETIsGameServer() { return gGameServer.load(); }
void NETSetGameServer(u16 on) { gGameServer = on ? 1 : 0; }
u16 NETIsApplyingRemoteShot() { return gApplyingRemoteShot.load(); }
void NETSetApplyingRemoteShot(u16 on) { gApplyingRemoteShot = on ? 1 : 0; }
u16 NETIsReplaying() { return gReplaying.load(); }
void NETSetReplaying(u16 on) { gReplaying = on ? 1 : 0; }
void NETSetHoldPending(u16 on) { gHoldPending = on ? 1 : 0; }
u16 NETIsHoldPending() { return gHoldPending.load(); }

u16 NETIsOwnAddress(const NetAddress& address) {
  NetAddress own{};
  NETGetOwnAddress(&own);
  return NetAddrSameMachine(own, address) ? 1 : 0;
}

void NETSetHost(const NetAddress& address) {
  // An address with D and H both 0 names no machine in particular and counts as here, so the turn
  // stays at this machine.
  const u16 here = NETIsOwnAddress(address) || NetAddrIsEveryMachine(address) ? 1 : 0;
  gHost = here;
  SendToEventWindow(here ? kNetEventTurnHere : kNetEventTurnElsewhere, 0);
}

u32 NETGetClock() { return os::GetTickCount() - gClockOffset.load(); }

i32 NETSetClock(u32 time) {
  const u32 old = gClockOffset.load();
  // Chosen so that NETGetClock answers `time` at this tick. With a tick count of 5000 and an old
  // offset of 1000 the clock reads 4000; setting it to 4200 makes the offset 800.
  const u32 offset = os::GetTickCount() - time;
  gClockOffset = offset;
  // How far the clock jumped, positive when it moved forward: 1000 - 800 = 200 in that example.
  // Unsigned subtraction followed by the cast keeps the sign right when the tick count wraps.
  return static_cast<i32>(old - offset);
}

void NETCloseSession() {
  if (NETIsRoleRunning(kRoleLobbyServer)) NETCloseRole(kRoleLobbyServer);
  if (NETIsRoleRunning(kRoleLobbyClient)) NETCloseRole(kRoleLobbyClient);
  gSessionActive = 0;
  // The thread is joined before the trees are freed below, so no server dispatcher can still be
  // walking them.
  NETStopServerThread();
  {
    os::MutexLock hold(MemberTreeLock());
    FreeMemberTree(MemberTreeRoot(kTreeLobby));
  }
  GameServerClose();
  NETFreeSessionTrees();
  gGameActive = 0;
  SendToEventWindow(kNetEventSessionClosed, 0);
}

u16 NETSuspendPolling(u16 push) {
  // Without a game client nothing is saved, and the pop is skipped by the same test.
  if (!NETIsRoleRunning(kRoleGameClient)) return 1;
  if (push) {
    if (gDepth >= kSuspensionDepth) {
      NETDebugPrint("Suspension stack full\n");
      return 0;
    }
    gSuspensions[gDepth++] = {gSessionActive.load(), gHoldPending.load()};
    gSessionActive = 0;
    // A held state is taken over by the stack entry. Any resume still waiting is cancelled, or
    // NETPoll would replay the messages while the dialog is open.
    if (gHoldPending.exchange(0)) gResumePending = 0;
    return 1;
  }
  if (gDepth == 0) {
    NETDebugPrint("Top stack undeflow?\n");
    return 0;
  }
  const Suspension s = gSuspensions[--gDepth];
  gSessionActive = s.sessionActive;
  // Restoring the hold also asks for a resume: the next NETPoll clears both flags and replays what
  // was held.
  if (s.holdPending) {
    gHoldPending = 1;
    gResumePending = 1;
  }
  return 1;
}

u32 NETGetSuspensionDepth() { return gDepth; }

void NETCloseSpareHandle() {}

void NETNotifyMediaMessage() {}

// Packs the ten address bytes into two atomics, byte 0 lowest: bytes 0 to 7 go into the low word,
// bytes 8 and 9 into the high one. NETGetCurrentPlayerAddress undoes exactly this, so the two must
// change together.
void NETNoteCurrentPlayer(const NetAddress& address) {
  u64 low = 0;
  for (int i = 0; i < 8; ++i) low |= static_cast<u64>(address[i]) << (8 * i);
  gCurrentPlayerLow = low;
  gCurrentPlayerHigh = static_cast<u16>(address[8] | (address[9] << 8));
}

NetAddress NETGetCurrentPlayerAddress() {
  NetAddress a{};
  const u64 low = gCurrentPlayerLow.load();
  const u16 high = gCurrentPlayerHigh.load();
  for (int i = 0; i < 8; ++i) a[i] = static_cast<u8>(low >> (8 * i));
  a[8] = static_cast<u8>(high);
  a[9] = static_cast<u8>(high >> 8);
  return a;
}

// ---- work for the main thread ----------------------------------------------------------------------

void NETPostEventBlock(u16 code, const void* data, u32 size, u8 owner) {
  MemHandle block = 0;
  u8* to = nullptr;
  if (MemAllocateMemory(size, &block, &to, static_cast<MemoryId>(owner), 0) != 0) {
    ErrFatalError(kErrHeapBlockFailed);
    return;
  }
  // Copied on the calling thread, so the caller may reuse `data` as soon as this returns. The
  // block's handle then travels as the event's lParam.
  std::memcpy(to, data, size);
  NETPostEvent(code, block);
}

void NETPostEvent(u16 code, u32 lParam) {
  os::MutexLock hold(DeferLock());
  gDeferred.push_back({kDeferPost, code, lParam});
  gDeferredCount = static_cast<u32>(gDeferred.size());
}

void NETDeferCloseRole(u16 role) {
  os::MutexLock hold(DeferLock());
  gDeferred.push_back({kDeferClose, role, 0});
  gDeferredCount = static_cast<u32>(gDeferred.size());
}

namespace {

// The machine of `address` is this machine's host: it runs the lobby this machine logged on to,
// or the game it plays (never this machine itself).
bool IsHost(const NetAddress& address) {
  if (NetAddrIsEveryMachine(address) || NETIsOwnAddress(address) != 0) return false;
  // The lobby server's address counts only once it is set; while it is empty, only the game
  // server's address is compared.
  const NetAddress lobbyServer = *NETGetLobbyServerAddr();
  if (!NetAddrIsEveryMachine(lobbyServer) && NetAddrSameMachine(lobbyServer, address)) return true;
  return NETIsGameActive() != 0 && NetAddrSameMachine(*NETGetGameServerAddress(), address);
}

}  // namespace

void NETPostPeerLost(const NetAddress& address) {
  os::MutexLock hold(DeferLock());
  // However many failures a flood causes, one report per machine waits at a time.
  for (const Deferred& d : gDeferred) {
    if (d.kind == kDeferPeerLost && NetAddrSameMachine(d.address, address)) return;
  }
  gDeferred.push_back({kDeferPeerLost, kNetEventConnectionBroken, 0, address});
  gDeferredCount = static_cast<u32>(gDeferred.size());
}

u16 NETRunDeferred() {
  // The list is swapped out under the lock and worked through without it. Closing a role may hand
  // over more work, which would otherwise wait on this same lock; it lands in the fresh list and
  // runs in a later pass.
  std::vector<Deferred> work;
  {
    os::MutexLock hold(DeferLock());
    work.swap(gDeferred);
    gDeferredCount = 0;
  }
  for (const Deferred& d : work) {
    if (d.kind == kDeferPost) {
      if (WinWindowIDExists(kNetEventWindow) != 0) {
        WinPostDelayedMessage(0, WinGetWinHandleFromWindowID(kNetEventWindow), kWmNetEvent,
                              d.code, d.value);
      } else if (d.value != 0 && d.value <= 0xFFFF) {
        MemHandle block = static_cast<MemHandle>(d.value);
        MemFreeMemory(&block);
      }
    } else if (d.kind == kDeferPeerLost) {
      // Asked now and not when the loss was reported, because this machine's roles may have
      // changed in between.
      if (NETIsVitalPeer(d.address) == 0) {
        NETDebugPrint("netcore : %08lx unreachable: dropped alone\n", static_cast<unsigned long>(NetAddrH(d.address)));
        // A member of this machine's own lobby: its server drops it and tells the others.
        if (NETIsRoleRunning(kRoleLobbyServer) != 0 && LobbyServerHasMember(d.address) != 0) {
          NETSendConnectionBroken(d.address.data());
        }
      } else if (WinWindowIDExists(kNetEventWindow) != 0 && IsHost(d.address)) {
        NETDebugPrint("netcore : %08lx, the host, is lost\n", static_cast<unsigned long>(NetAddrH(d.address)));
        WinPostDelayedMessage(0, WinGetWinHandleFromWindowID(kNetEventWindow), kWmNetEvent, kNetEventHostLost, 0);
      } else if (WinWindowIDExists(kNetEventWindow) != 0) {
        MemHandle block = 0;
        u8* bytes = nullptr;
        // The block goes to the window with the message. If there is no memory, the report is
        // dropped and not made fatal.
        if (MemAllocateMemory(10, &block, &bytes, MID_TCPIPC, 0) == 0) {
          std::memcpy(bytes, d.address.data(), 10);
          WinPostDelayedMessage(0, WinGetWinHandleFromWindowID(kNetEventWindow), kWmNetEvent, d.code, block);
        }
      }
    } else if (d.code == kRoleGameServer) {
      GameServerClose();
    } else if (NETIsRoleRunning(d.code)) {
      NETCloseRole(d.code);
    }
  }
  return work.empty() ? 0 : 1;
}

// ---- roles (told by the router) ------------------------------------------------------------------

u16 NETRoleOpened(u16 role) {
  gSessionActive = 1;
  u16 result = 0;
  switch (role) {
    case kRoleGameServer:
      NETStartServerThread();
      break;
    case kRoleLobbyServer:
      // Initialised before the thread starts, so that its first dispatch finds the lobby server
      // ready.
      result = LobbyServerInit();
      NETStartServerThread();
      break;
    case kRoleLobbyClient:
      // Started only when the role is not running yet; opening it a second time leaves the running
      // client as it is.
      if (!NETIsRoleRunning(kRoleLobbyClient)) {
        NETCreateClientEvent();
        LobbyClientStart();
      }
      break;
    default:
      break;
  }
  return result;
}

void NETRoleClosed(u16 role, u16 lobbyRolesLeft) {
  switch (role) {
    case kRoleGameServer:
      // Both server roles share one thread, so it stops only when the other one is not running
      // either.
      if (!NETIsRoleRunning(kRoleLobbyServer)) NETStopServerThread();
      break;
    case kRoleGameClient:
      NETSetSendWinMsgs(0);
      gGameActive = 0;
      break;
    case kRoleLobbyServer:
      LobbyServerDeInit();
      if (!NETIsRoleRunning(kRoleGameServer)) NETStopServerThread();
      break;
    default:
      break;
  }
  // The lobby client's state also serves a machine that runs the lobby server, so it is cleared
  // only when the last of the two lobby roles has closed.
  if ((role == kRoleLobbyServer || role == kRoleLobbyClient) && !lobbyRolesLeft) LobbyClientReset();
}

// ---- the window-id indirection table ---------------------------------------------------------------

u16 NETMapWindowId(WindowID wid) {
  for (u32 i = 0; i < gWindowIdCount; ++i) {
    // The key test keeps a freed entry from matching a window id of 0.
    if (gWindowIds[i].key == wid && gWindowIds[i].key != 0) return gWindowIds[i].networkId;
  }
  return 0;
}

WindowID NETUnmapWindowId(u16 networkId) {
  for (u32 i = 0; i < gWindowIdCount; ++i) {
    if (gWindowIds[i].networkId == networkId && gWindowIds[i].key != 0) return gWindowIds[i].key;
  }
  return 0;
}

void NETAddWindowIdMapping(u16 key, WinHandle hwnd) {
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  // The count stands for "no free entry found"; the loop replaces it with the first freed entry it
  // meets.
  u32 freeEntry = gWindowIdCount;
  for (u32 i = 0; i < gWindowIdCount; ++i) {
    const WindowIdEntry& e = gWindowIds[i];
    if (e.key == key && e.wid == wid) return;
    if (e.key == 0 && e.wid == 0 && freeEntry == gWindowIdCount) freeEntry = i;
  }
  if (freeEntry == gWindowIdCount) {
    if (gWindowIdCount >= kWindowIdEntries) {
      ErrFatalMessage("Net : Overrun the indirection table");
      return;
    }
    ++gWindowIdCount;
  }
  // The network id follows from the key: key 100 gives 100 + 49152 = 49252.
  gWindowIds[freeEntry] = {key, wid, static_cast<u16>(key + kNetworkIdBase)};
}

void NETRemoveWindowIdMapping(WinHandle hwnd) {
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  for (u32 i = 0; i < gWindowIdCount; ++i) {
    // Emptied in place, and gWindowIdCount stays as it is: the entries behind it do not move, and
    // NETAddWindowIdMapping fills the gap later.
    if (gWindowIds[i].wid == wid) gWindowIds[i] = {0, 0, 0};
  }
}

void NetCoreReset() {
  // The thread stops first, so nothing reads or changes the state while it is being cleared.
  NETStopServerThread();
  gSessionActive = 0;
  gGameActive = 0;
  gHost = 1;
  gGameServer = 0;
  gApplyingRemoteShot = 0;
  gReplaying = 0;
  gHoldPending = 0;
  gResumePending = 0;
  gLastPollIdle = 0;
  gClockOffset = 0;
  gClientSignals = 0;
  if (gClientEvent) os::ResetEvent(gClientEvent);
  gDepth = 0;
  gWindowIds = {};
  gWindowIdCount = 0;
  gCurrentPlayerLow = 0;
  gCurrentPlayerHigh = 0;
  {
    os::MutexLock hold(DeferLock());
    gDeferred.clear();
    gDeferredCount = 0;
  }
}
