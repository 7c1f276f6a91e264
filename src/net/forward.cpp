// Window-message forwarding; see forward.h.
#include "net/forward.h"

#include <array>
#include <cstring>

#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/membertree.h"
#include "net/netcore.h"
#include "net/netreset.h"
#include "net/nettrace.h"
#include "net/router.h"
#include "net/zamp.h"
#include "platform/statereset.h"
#include "platform/system.h"
#include "window/window.h"

namespace {

constexpr u32 kStackDepth = 10;
constexpr WindowID kChatPanel = 4000;

struct Stack {
  std::array<u16, kStackDepth> values{};
  u32 depth = 0;
};

// A received message for a window this machine has not built yet (the other machine is ahead:
// its after-shot panel opened while this one still shows the flight) waits for it, and every
// message after it waits behind it, so that they run in the order they were sent.
constexpr u32 kWaitingMax = 32;
constexpr u32 kWaitForWindowMs = 30000;

struct WaitingWinMsg {
  NetWinMsg message;
  u32 since = 0;
};

struct ForwardState {
  std::array<WaitingWinMsg, kWaitingMax> waiting{};
  u32 waitingCount = 0;
  u16 current = 0;
  u16 requested = 0;
  u32 nesting = 0;
  NetWinMsg held{};
  Stack replaying;
  WindowID lastWid = 0;
  u16 lastMsg = 0;
  u32 lastTime = 0;
  u32 leftHeldUntil = 0;  // 48 and 72 stay local until then
  u32 enterUntil = 0;     // 7 stays local until then
  WindowID awaited = 0;   // the window that last received a forwarded 7
  u32 mode = 2;
};
ForwardState gForward;
const StateReset kForwardReset(kStateLayerNet, [] { gForward = ForwardState{}; });

bool Before(u32 until) { return static_cast<i32>(os::GetTickCount() - until) < 0; }

bool InsideChat(WindowID wid) {
  if (WinWindowIDExists(wid) == 0) return false;
  WinHandle h = WinGetWinHandleFromWindowID(wid);
  for (int guard = 0; guard < 64 && h != 0 && h != kWinRootHandle; ++guard) {
    h = WinGetParent(h);
    if (h != 0 && WinGetWindowIDFromWinHandle(h) == kChatPanel) return true;
  }
  return false;
}

// The rules that hold whatever the time: the network's and the chat's windows, hover, paint,
// keys and the other messages that belong to this machine alone.
bool StaticallyLocal(WindowID wid, WindowMessage msg, u16 wParam) {
  if ((wid >= 207 && wid <= 211) || (wid >= 340 && wid <= 343) || wid == 345 || wid == 3600 ||
      wid == 3990 || wid == 3992 || wid == 4000 || wid == 4001 || wid == 4033 || wid == 408) {
    return true;
  }
  if (wid == 206 && (msg == kWmLeftUp || msg == kWmRightUp)) return true;
  if (msg == kWmHover || msg == 275 || msg == 528 || msg == kWmPaint || msg == kWmChar || msg == kWmMove) {
    return true;
  }
  // Every machine hears the network's events from its own network side, and their lParam is a
  // memory handle of that machine: sent on, another machine would read and free a block of its
  // own that the handle happens to name (window 3990 hands events on to the current screen,
  // which is forwarded while this machine owns the turn).
  if (msg == kWmNetEvent) return true;
  if (msg == kWmCommand && (wParam == 3 || wParam == 6 || wParam >= 28)) return true;
  if ((msg == kWmPointerLeave || msg == kWmPointerEnter) && wid >= 4311 && wid <= 4324) return true;
  return false;
}

void Execute(const NetWinMsg& m, i16* answer) {
  GclPushWinMsg(0, NETIsReplaying());
  NETSetReplaying(1);
  const i16 result = WinSendLocalMessage(m.wid, m.msg, m.wParam, m.lParam);
  if (answer) *answer = result;
  if (NETIsHoldPending() != 0) {
    GclHoldWinMsg(m);
    NETSetHoldPending(0);
  }
  NETSetReplaying(GclPopWinMsg(0));
}

}  // namespace

u16 NETShouldForward() {
  return gForward.current != 0 && NETIsHost() != 0 && NETIsReplaying() == 0 ? 1 : 0;
}
u16 NETGetSendWinMsgs() { return gForward.requested; }
void NETSetSendWinMsgs(u16 on) { gForward.requested = on ? 1 : 0; }
u16 NETGetCurrentSendWinMsgs() { return gForward.current; }
i16 NETApplySendWinMsgs() {
  gForward.current = gForward.requested;
  return static_cast<i16>(gForward.current);
}

void GclSetMsgFilterMode(u32 mode) {
  if (mode <= 2) gForward.mode = mode;
}

u16 GclFilterWinMsg(WindowID wid, WindowMessage msg, u16 wParam) {
  if (StaticallyLocal(wid, msg, wParam)) return 0;
  if ((msg == kWmLeftHeld || msg == 72) && Before(gForward.leftHeldUntil)) return 0;
  if (msg == kWmPointerLeave || msg == kWmPointerEnter) {
    if (gForward.mode == 0) return 0;
    if (gForward.mode == 1) {
      if (msg == kWmPointerLeave) {
        if (wid != gForward.awaited) return 0;
        gForward.awaited = 0;
      } else if (Before(gForward.enterUntil)) {
        return 0;
      }
    }
  }
  if (InsideChat(wid)) return 0;
  return 1;
}

i16 NETSendWinSendMsg(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  NetWinMsg m{wid, msg, wParam, lParam};
  const u32 now = os::GetTickCount();
  if (wid == gForward.lastWid && msg == gForward.lastMsg && now == gForward.lastTime) {
    NETDebugPrint("Gameclt : NETSendWinSendMsg : %u %u twice in one ms\n", wid, msg);
  }
  if (NETIsSessionActive() == 0 || GclFilterWinMsg(wid, msg, wParam) == 0) {
    if (msg == kWmLeftUp && wid == 206) NETSuspendPolling(1);
    return WinSendLocalMessage(wid, msg, wParam, lParam);
  }
  if (msg == kWmLeftHeld || msg == 72) gForward.leftHeldUntil = now + kWinMsgLocalMs;
  if (msg == kWmPointerEnter) {
    gForward.enterUntil = now + kWinMsgLocalMs;
    gForward.awaited = wid;
  }
  gForward.lastWid = wid;
  gForward.lastMsg = msg;
  gForward.lastTime = now;
  NetWinMsg wire = m;
  if (wid >= 32768) wire.wid = NETMapWindowId(wid);
  std::array<u8, 10> element{};
  u32 n = 0;
  ZampPutU16(element.data(), &n, wire.wid);
  ZampPutU16(element.data() + 2, &n, wire.msg);
  ZampPutU16(element.data() + 4, &n, wire.wParam);
  ZampPutU32(element.data() + 6, &n, wire.lParam);
  const bool ack = !(msg == kWmLeftHeld || msg == 72 || msg == kWmPointerLeave ||
                     msg == kWmPointerEnter || (msg == kWmCommand && (wParam == 13 || wParam == 14)));
  NETDebugPrint("Gameclt : NETSendWinSendMsg : %u %u %u %u\n", wid, msg, wParam, lParam);
  NetAddress own{};
  NETGetOwnAddress(&own);
  NETSendElements(kGameWinMsg, *NETGetGameServerAddress(), own, kClassGameServer,
                  {{ZAMP_ID_WINDOW_MESSAGE, element.data(), 10}}, ack, 100,
                  "Gameclt : NETSendWinSendMsg : Send Failed ");
  // The sender acts on its own message at once.
  return GclApplyWinMsg(m);
}

i16 GclApplyWinMsg(const NetWinMsg& message) {
  ++gForward.nesting;
  NetWinMsg m = message;
  if (m.wid >= kNetworkIdBase) {
    const WindowID wid = NETUnmapWindowId(m.wid);
    if (wid == 0) NETDebugPrint("Gameclt : GclApplyWinMsg : unknown network id %u\n", m.wid);
    m.wid = wid;
  }
  if (gForward.current != 0) {
    gForward.current = 0;
    gForward.requested = 1;
  }
  i16 answer = 0;
  if (m.wid != 0) Execute(m, &answer);
  if (gForward.nesting == 1) gForward.current = gForward.requested;
  --gForward.nesting;
  return answer;
}

void GclApplyReceivedWinMsg(const ZampParsedPacket* parsed) {
  std::array<u8, 10> element{};
  if (!ZampGetExact(parsed, ZAMP_ID_WINDOW_MESSAGE, element.data(), 10)) {
    NETDebugPrint("Gameclt : GclApplyWinMsg : not a window message\n");
    return;
  }
  NetWinMsg m{ZampGetU16(element.data()), ZampGetU16(element.data() + 2),
              ZampGetU16(element.data() + 4), ZampGetU32(element.data() + 6)};
  // Nobody ends or takes apart this machine's windows from afar, and what stays local at the
  // sender stays local here.
  if (m.msg == kWmQuit || m.msg == kWmDestroy) {
    NETDebugPrint("Gameclt : GclApplyWinMsg : refused message %u\n", m.msg);
    return;
  }
  const WindowID wid = m.wid >= kNetworkIdBase ? NETUnmapWindowId(m.wid) : m.wid;
  NETDebugPrint("Gameclt : GclApplyWinMsg : %u %u %u %u\n", wid, m.msg, m.wParam, m.lParam);
  if (wid != 0 && (StaticallyLocal(wid, m.msg, m.wParam) || InsideChat(wid))) return;
  if (gForward.waitingCount == 0 && wid != 0 && WinWindowIDExists(wid) != 0) {
    GclApplyWinMsg(m);
    return;
  }
  if (gForward.waitingCount == kWaitingMax) {
    // The oldest gives way: a peer that floods messages for windows that never come cannot
    // grow this machine's memory.
    NETDebugPrint("Gameclt : GclApplyWinMsg : dropped waiting message %u %u\n", gForward.waiting[0].message.wid,
                  gForward.waiting[0].message.msg);
    for (u32 i = 1; i < kWaitingMax; ++i) gForward.waiting[i - 1] = gForward.waiting[i];
    --gForward.waitingCount;
  }
  gForward.waiting[gForward.waitingCount++] = {m, os::GetTickCount()};
  GclRunWaitingWinMsgs();
}

void GclRunWaitingWinMsgs() {
  while (gForward.waitingCount > 0) {
    const WaitingWinMsg first = gForward.waiting[0];
    const NetWinMsg& m = first.message;
    const WindowID wid = m.wid >= kNetworkIdBase ? NETUnmapWindowId(m.wid) : m.wid;
    const bool ready = wid != 0 && WinWindowIDExists(wid) != 0;
    if (!ready && os::GetTickCount() - first.since < kWaitForWindowMs) return;
    for (u32 i = 1; i < gForward.waitingCount; ++i) gForward.waiting[i - 1] = gForward.waiting[i];
    --gForward.waitingCount;
    if (!ready) {
      NETDebugPrint("Gameclt : GclApplyWinMsg : no window %u for message %u\n", m.wid, m.msg);
      continue;
    }
    if (StaticallyLocal(wid, m.msg, m.wParam) || InsideChat(wid)) continue;
    GclApplyWinMsg(m);
  }
}

void GclHoldWinMsg(const NetWinMsg& message) { gForward.held = message; }

void GclReplayWinMsg() {
  if (gForward.held.wid == 0) return;
  const NetWinMsg m = gForward.held;
  gForward.held = {};
  Execute(m, nullptr);
}

void GclPushWinMsg(u32 stack, u16 value) {
  Stack& s = gForward.replaying;
  (void)stack;
  if (s.depth >= kStackDepth) {
    NETDebugPrint("Gameclt : GclPushWinMsg : overflow\n");
    return;
  }
  s.values[s.depth++] = value;
}

u16 GclPopWinMsg(u32 stack) {
  Stack& s = gForward.replaying;
  (void)stack;
  if (s.depth == 0) {
    NETDebugPrint("Gameclt : GclPopWinMsg : underflow\n");
    return 0;
  }
  return s.values[--s.depth];
}

void ForwardReset() { gForward = ForwardState{}; }
