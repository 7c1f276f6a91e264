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
#include "platform/system.h"
#include "scene/flag.h"
#include "window/gadget.h"
#include "window/listview.h"
#include "window/screenids.h"
#include "window/slider.h"
#include "window/winclasses.h"
#include "window/window.h"

namespace {

constexpr u32 kStackDepth = 10;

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
  // The in-game menu's button held the network while its menu is open (GclReleaseMenuHold).
  bool menuHold = false;
};
ForwardState gForward;

bool Before(u32 until) { return static_cast<i32>(os::GetTickCount() - until) < 0; }

bool InsideChat(WindowID wid) {
  if (WinWindowIDExists(wid) == 0) return false;
  WinHandle h = WinGetWinHandleFromWindowID(wid);
  for (int guard = 0; guard < 64 && h != 0 && h != kWinRootHandle; ++guard) {
    h = WinGetParent(h);
    if (h != 0 && WinGetWindowIDFromWinHandle(h) == kChtPanel) return true;
  }
  return false;
}

// The commands a player's own action on the shared screens sends on, where the action itself
// stayed local (a button held within 250 ms of a forwarded one, the pointer's enter and leave
// under the filter modes, a key, an entry of the in-game menu while the network is held): the
// labelled control's box telling its control, the slider's arrows and bar stepping, paging and
// ending a drag, a list's row chosen by key, a group's button chosen (the club panel's lines).
// Every other command stays here and is refused from a peer: the window system's broadcast (a
// message of the sender's choice to every child, destroy and quit among them), a picture's frame
// and a face's composing (each machine's own timers and paints), and the screens' own commands
// (28 and above: timers, animations, refreshes).
constexpr std::array<u16, 12> kForwardedCommands = {
    kCmdBoxPressed,     kCmdBoxClicked,     kCmdBoxRightClick, kCmdBoxRightUp,
    kCmdBoxEntered,     kCmdBoxLeft,        kGadSliderStepDown, kGadSliderStepUp,
    kGadSliderPageDown, kGadSliderPageUp,   kGadSliderDragEnd, kGadRadioSelect,
};
static_assert(u16{kGadSliderArrowDown} == u16{kCmdBoxPressed} &&
                  u16{kGadListRefreshFrom} == u16{kGadSliderDragEnd} &&
                  u16{kGadListSelectKey} == u16{kGadRadioSelect},
              "the arrow's press, the list's refresh and its choice by key share these codes");

bool ForwardedCommand(u16 code) {
  for (u16 allowed : kForwardedCommands) {
    if (code == allowed) return true;
  }
  return false;
}

// The rules that hold whatever the time: the network's and the chat's windows, hover, paint,
// keys and the other messages that belong to this machine alone.
bool StaticallyLocal(WindowID wid, WindowMessage msg, u16 wParam) {
  if ((wid >= kPsWindPanel && wid <= kPsWindSpeed) || (wid >= kFlgAreaWindow && wid <= kFlgLeftIndicator) ||
      wid == kFlgRightIndicator || wid == kGrmScreen || wid == kNetEventWindow || wid == kNetRequestWindow ||
      wid == kChtPanel || wid == kChtWindow || wid == kChtIcon || wid == kScdSaveRoundButton) {
    return true;
  }
  if (wid == kPsOptionsButton && (msg == kWmLeftUp || msg == kWmRightUp)) return true;
  if (msg == kWmHover || msg == kWmTimer || msg == kWmAfterShot || msg == kWmPaint || msg == kWmChar ||
      msg == kWmMove) {
    return true;
  }
  // Every machine hears the network's events from its own network side, and their lParam is a
  // memory handle of that machine: sent on, another machine would read and free a block of its
  // own that the handle happens to name (window 3990 hands events on to the current screen,
  // which is forwarded while this machine owns the turn).
  if (msg == kWmNetEvent) return true;
  if (msg == kWmCommand && !ForwardedCommand(wParam)) return true;
  if ((msg == kWmPointerLeave || msg == kWmPointerEnter) && wid >= kCdpFirstLine &&
      wid < kCdpFirstLine + kCdpBagLines) {
    return true;
  }
  return false;
}

// What a peer may make this machine do: the player's own actions on the screens that every
// machine of a network game shows together, and on the windows inside them. Anything else from
// a peer (a window of this machine's own, the root, the network's windows, a message that
// destroys, quits, or makes a window send itself whatever the peer names) is refused and traced.
constexpr std::array<WindowID, 6> kSharedScreens = {kPsScreen,       kScdScreen, kSelScreen,
                                                   kGscMatchScreen, kPoScreen,  kGscCourseSelect};
constexpr std::array<WindowMessage, 10> kSharedMessages = {
    kWmPointerEnter, kWmLeftDown,  kWmLeftHeld, kWmLeftUp, kWmPointerLeave,
    kWmRightDown,    kWmRightHeld, kWmRightUp,  kWmCommand, kWmInGameAction,
};

bool SharedMessage(WindowMessage msg) {
  for (WindowMessage allowed : kSharedMessages) {
    if (msg == allowed) return true;
  }
  return false;
}

// The window is one of the shared screens or lies inside one (it must exist).
bool InsideSharedScreen(WindowID wid) {
  WinHandle h = WinGetWinHandleFromWindowID(wid);
  for (int guard = 0; guard < 64 && h != 0; ++guard) {
    const WindowID id = WinGetWindowIDFromWinHandle(h);
    for (WindowID screen : kSharedScreens) {
      if (id == screen) return true;
    }
    if (h == kWinRootHandle) return false;
    h = WinGetParent(h);
  }
  return false;
}

// The in-game menu opens on this machine alone, and its rows act here alone (the network is held
// while it stands at the turn owner; a watcher's never forwards): no honest sender forwards a
// message to it or to anything inside it, though it stands on the shared play screen.
bool InsideOwnMenu(WindowID wid) {
  WinHandle h = WinGetWinHandleFromWindowID(wid);
  for (int guard = 0; guard < 64 && h != 0 && h != kWinRootHandle; ++guard) {
    if (WinGetWindowIDFromWinHandle(h) == kPsMenu) return true;
    h = WinGetParent(h);
  }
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
  if ((msg == kWmLeftHeld || msg == kWmRightHeld) && Before(gForward.leftHeldUntil)) return 0;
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
    // The in-game menu opens on this machine alone, and its rows act here alone (the quit
    // question among them): the network is held until the menu closes. Once only: a hold that
    // nothing gave back left this machine deaf to the game for good.
    if (msg == kWmLeftUp && wid == kPsOptionsButton && !gForward.menuHold && NETIsSessionActive() != 0) {
      const u32 depth = NETGetSuspensionDepth();
      NETSuspendPolling(1);
      gForward.menuHold = NETGetSuspensionDepth() > depth;
    }
    return WinSendLocalMessage(wid, msg, wParam, lParam);
  }
  if (msg == kWmLeftHeld || msg == kWmRightHeld) gForward.leftHeldUntil = now + kWinMsgLocalMs;
  if (msg == kWmPointerEnter) {
    gForward.enterUntil = now + kWinMsgLocalMs;
    gForward.awaited = wid;
  }
  gForward.lastWid = wid;
  gForward.lastMsg = msg;
  gForward.lastTime = now;
  NetWinMsg wire = m;
  if (wid >= kWinFirstSharedId) wire.wid = NETMapWindowId(wid);
  std::array<u8, 10> element{};
  u32 n = 0;
  ZampPutU16(element.data(), &n, wire.wid);
  ZampPutU16(element.data() + 2, &n, wire.msg);
  ZampPutU16(element.data() + 4, &n, wire.wParam);
  ZampPutU32(element.data() + 6, &n, wire.lParam);
  const bool ack = !(msg == kWmLeftHeld || msg == kWmRightHeld || msg == kWmPointerLeave || msg == kWmPointerEnter ||
                     (msg == kWmCommand && (wParam == kCmdBoxEntered || wParam == kCmdBoxLeft)));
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

namespace {

// The window a received message names here: a network id turned back into this machine's own
// id (0 while this machine has no window under that network id yet).
WindowID LocalWid(const NetWinMsg& m) { return m.wid >= kNetworkIdBase ? NETUnmapWindowId(m.wid) : m.wid; }

// What is plain from the message alone: a message that can never run here is refused at once,
// so that it never waits and never holds up the messages behind it: one that is not among the
// player's actions a peer may cause here, window id 0 (no window), and what stays local at the
// sender.
bool RefusedOnArrival(const NetWinMsg& m) {
  if (!SharedMessage(m.msg)) return true;
  if (m.wid == 0) return true;
  // A unique id (a slider's thumb and arrows, a list's rows) is this machine's own: a sender
  // forwards such a window only under the network id both machines gave it.
  if (m.wid >= kWinFirstSharedId && m.wid < kNetworkIdBase) return true;
  const WindowID wid = LocalWid(m);
  return StaticallyLocal(wid != 0 ? wid : m.wid, m.msg, m.wParam);
}

// Runs the message when its window exists (1), or tells that it must wait for it (0). A message
// whose window has come but that may not run in it (one outside the shared screens, the chat
// panel's, the in-game menu's) is dropped: it counts as run, so that nothing waits behind it.
bool RunIfReady(const NetWinMsg& m) {
  const WindowID wid = LocalWid(m);
  if (wid == 0 || WinWindowIDExists(wid) == 0) return false;
  if (!InsideSharedScreen(wid) || InsideChat(wid) || InsideOwnMenu(wid)) {
    NETDebugPrint("Gameclt : GclApplyWinMsg : refused message %u to %u\n", m.msg, wid);
    return true;
  }
  NetWinMsg local = m;
  local.wid = wid;
  GclApplyWinMsg(local);
  return true;
}

void DropFirstWaiting() {
  for (u32 i = 1; i < gForward.waitingCount; ++i) gForward.waiting[i - 1] = gForward.waiting[i];
  --gForward.waitingCount;
}

}  // namespace

void GclApplyReceivedWinMsg(const ZampParsedPacket* parsed) {
  std::array<u8, 10> element{};
  if (!ZampGetExact(parsed, ZAMP_ID_WINDOW_MESSAGE, element.data(), 10)) {
    NETDebugPrint("Gameclt : GclApplyWinMsg : not a window message\n");
    return;
  }
  NetWinMsg m{ZampGetU16(element.data()), ZampGetU16(element.data() + 2),
              ZampGetU16(element.data() + 4), ZampGetU32(element.data() + 6)};
  NETDebugPrint("Gameclt : GclApplyWinMsg : %u %u %u %u\n", m.wid, m.msg, m.wParam, m.lParam);
  if (RefusedOnArrival(m)) {
    NETDebugPrint("Gameclt : GclApplyWinMsg : refused message %u (%u) to %u\n", m.msg, m.wParam, m.wid);
    return;
  }
  if (gForward.waitingCount == 0 && RunIfReady(m)) return;
  if (gForward.waitingCount == kWaitingMax) {
    // The oldest gives way: a peer that floods messages for windows that never come cannot
    // grow this machine's memory.
    NETDebugPrint("Gameclt : GclApplyWinMsg : dropped waiting message %u %u\n", gForward.waiting[0].message.wid,
                  gForward.waiting[0].message.msg);
    DropFirstWaiting();
  }
  gForward.waiting[gForward.waitingCount++] = {m, os::GetTickCount()};
  GclRunWaitingWinMsgs();
}

void GclRunWaitingWinMsgs() {
  while (gForward.waitingCount > 0) {
    const WaitingWinMsg first = gForward.waiting[0];
    // Taken off the list before it runs: its procedure may pump the network, which comes back
    // here.
    DropFirstWaiting();
    if (RunIfReady(first.message)) continue;
    if (os::GetTickCount() - first.since < kWaitForWindowMs) {
      // Still waiting: back to the front.
      for (u32 i = gForward.waitingCount; i > 0; --i) gForward.waiting[i] = gForward.waiting[i - 1];
      gForward.waiting[0] = first;
      ++gForward.waitingCount;
      return;
    }
    NETDebugPrint("Gameclt : GclApplyWinMsg : no window %u for message %u\n", first.message.wid,
                  first.message.msg);
  }
}

u32 GclWaitingWinMsgCount() { return gForward.waitingCount; }

void GclReleaseMenuHold() {
  if (!gForward.menuHold) return;
  gForward.menuHold = false;
  NETSuspendPolling(0);
}

u16 GclIsMenuHeld() { return gForward.menuHold ? 1 : 0; }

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

// Run once by the network's reset, in its order (net/netreset.h).
void ForwardReset() { gForward = ForwardState{}; }
