#include "window/winloop.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/bytes.h"
#include "core/clock.h"
#include "core/entry.h"
#include "core/errors.h"
#include "core/input.h"
#include "core/trace.h"
#include "core/memory.h"
#include "core/services.h"
#include "display/screen.h"
#include "window/winnet.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/system.h"
#include "window/window.h"
#include "window/wingeom.h"
#include "platform/statereset.h"

namespace {

// A delayed message is a 20-byte MID_WIN block, fields little-endian in this order: due time
// high word, due time low word (milliseconds), hwnd, msg, wParam, lParam, next node's handle.
constexpr u32 kNodeBytes = 20;
constexpr u32 kNodeDueHigh = 0;
constexpr u32 kNodeDueLow = 4;
constexpr u32 kNodeHwnd = 8;
constexpr u32 kNodeMsg = 10;
constexpr u32 kNodeWParam = 12;
constexpr u32 kNodeLParam = 14;
constexpr u32 kNodeNext = 18;
// The character Esc gives (KeyGetLastChar).
constexpr u8 kEscChar = 27;

struct DelayedNode {
  u64 due = 0;
  WinHandle hwnd = 0;
  WindowMessage msg = 0;
  u16 wParam = 0;
  u32 lParam = 0;
  MemHandle next = 0;
};

// Guarded by "TELock"; the head is also read without it to skip the lock when the list is empty.
// An atomic, so it stands beside the module's state struct and is reset with it.
std::atomic<MemHandle> g_head{0};

// The module's state: one struct, which the tests' one reset makes fresh.
struct WinLoopState {
  u32 clockHigh = 0;
  u32 clockLow = 0;
  os::Mutex* timerLock = nullptr;
  // The pass's own state.
  WinHandle captureWindow = 0;
  u16 lastX = 0;
  u16 lastY = 0;
  u16 buttonState = kBtnIdle;
  bool firstPass = true;
  long nextSoundFeed = 0;
  u16 quitFlag = 0;
  bool quitSent = false;
  u16 updatesHeld = 0;
  bool delivered = false;  // the last WinDeliverDelayedMessages sent a message
  // A key pressed while a button was down, read from the keyboard at once (the keyboard offers
  // a press only in the poll that first sees it) and held here until the buttons are at rest.
  bool keyWaiting = false;
  u8 waitingKey = 0;
};
WinLoopState gWinLoop;

u8* NodeBytes(MemHandle node) {
  u8* bytes = nullptr;
  MemGetPointerFromID(node, &bytes);
  return bytes;
}

DelayedNode ReadNode(MemHandle handle) {
  const u8* p = NodeBytes(handle);
  DelayedNode node;
  node.due = static_cast<u64>(ReadLeU32(p + kNodeDueHigh)) << 32 | ReadLeU32(p + kNodeDueLow);
  node.hwnd = ReadLeU16(p + kNodeHwnd);
  node.msg = ReadLeU16(p + kNodeMsg);
  node.wParam = ReadLeU16(p + kNodeWParam);
  node.lParam = ReadLeU32(p + kNodeLParam);
  node.next = ReadLeU16(p + kNodeNext);
  return node;
}

void WriteNode(MemHandle handle, const DelayedNode& node) {
  u8* p = NodeBytes(handle);
  WriteLeU32(p + kNodeDueHigh, static_cast<u32>(node.due >> 32));
  WriteLeU32(p + kNodeDueLow, static_cast<u32>(node.due));
  WriteLeU16(p + kNodeHwnd, node.hwnd);
  WriteLeU16(p + kNodeMsg, node.msg);
  WriteLeU16(p + kNodeWParam, node.wParam);
  WriteLeU32(p + kNodeLParam, node.lParam);
  WriteLeU16(p + kNodeNext, node.next);
}

void SetNext(MemHandle handle, MemHandle next) { WriteLeU16(NodeBytes(handle) + kNodeNext, next); }

u64 Clock64() { return static_cast<u64>(gWinLoop.clockHigh) << 32 | gWinLoop.clockLow; }

// Unlinks (under the lock) every node that `match` accepts.
template <typename Match>
void RemoveMatching(Match match) {
  if (g_head.load() == 0) return;
  WinLockTimerTable();
  MemHandle previous = 0;
  MemHandle current = g_head.load();
  while (current != 0) {
    const DelayedNode node = ReadNode(current);
    if (match(node)) {
      if (previous == 0) {
        g_head.store(node.next);
      } else {
        SetNext(previous, node.next);
      }
      MemHandle gone = current;
      MemFreeMemory(&gone);
    } else {
      previous = current;
    }
    current = node.next;
  }
  WinUnlockTimerTable();
}

}  // namespace

u16 WinQuitAsked() { return in::ScriptWantsQuit() || disp::QuitRequested() ? 1 : 0; }

void WinWaitMilliseconds(u16 milliseconds) {
  const ProgramTicks end = SysGetTicks() + static_cast<ProgramTicks>(milliseconds) * 1193;
  while (SysGetTicks() < end) {
    SysPumpMessages();
    if (WinQuitAsked() != 0) break;
    if (WinNetwork().isStarted() != 0) WinNetwork().poll();
    CoreServiceSound();
    os::Sleep(1);
  }
}

void WinWaitForButtonsUp() {
  for (;;) {
    u16 buttons = 0;
    InpGetMouseButtons(&buttons);
    if (buttons == 0 || WinGetQuitFlag() != 0 || WinQuitAsked() != 0) break;
    WinWaitMilliseconds(10);
  }
  PtrFlushMouse();
}

namespace {

// The input script's "quit", a closed window or SIGTERM: the program ends the way a screen would
// end it, by message 18 to the root, whose default procedure sets the quit flag.
void SendQuitWhenAsked() {
  if (gWinLoop.quitSent) return;
  if (WinQuitAsked() == 0) return;
  gWinLoop.quitSent = true;
  if (WinIsValidHandle(kWinRootHandle)) {
    WinSendMessage(kWinRootHandle, kWmQuit, 0, 0);
  } else {
    WinDefWindowProc(kWinRootHandle, kWmQuit, 0, 0);
  }
}

// The window under the point, searched from the root.
WinHandle WindowUnderPointer(u16 x, u16 y) {
  WinHandle found = kWinRootHandle;
  if (WinIsValidHandle(kWinRootHandle)) WinFindWindowAtPoint(kWinRootHandle, &found, WinMakePoint(x, y));
  return found;
}

void StepButtonState(u16 buttons) {
  u16& state = gWinLoop.buttonState;
  if (buttons == 1) {
    state = (state == kBtnLeftPressed || state == kBtnLeftHeld) ? kBtnLeftHeld : kBtnLeftPressed;
  } else {
    if (state == kBtnLeftReleased) state = kBtnIdle;
    if (state == kBtnLeftPressed || state == kBtnLeftHeld) state = kBtnLeftReleased;
  }
  if (buttons == 2) {
    state = (state == kBtnRightPressed || state == kBtnRightHeld) ? kBtnRightHeld : kBtnRightPressed;
  } else {
    if (state == kBtnRightReleased) state = kBtnIdle;
    if (state == kBtnRightPressed || state == kBtnRightHeld) state = kBtnRightReleased;
  }
}

}  // namespace

// ---- the loop ------------------------------------------------------------------------------------

i16 WinMainLoop() {
  while (gWinLoop.quitFlag == 0) {
    if (WinNetwork().isStarted() && WinNetwork().isSessionActive()) WinNetwork().applySendWinMsgs();
    if (WinProcessInput(0) == 1) os::Sleep(kWinIdleSleepMs);
  }
  return 0;
}

u16 WinProcessInput(u16 skip) {
  if (gWinLoop.firstPass) {
    PtrReadPointer(&gWinLoop.buttonState, &gWinLoop.lastX, &gWinLoop.lastY);
    ScrShowCursor();
    ScrSetCursorPosition(static_cast<i16>(gWinLoop.lastX), static_cast<i16>(gWinLoop.lastY));
    ScrAddDirtyRect(0, 0, 640, 480);
  }

  u16 netIdle = 1;
  if ((skip & kWinSkipNetwork) == 0 && WinNetwork().isStarted()) netIdle = WinNetwork().poll();
  if ((skip & kWinSkipPump) == 0) SysPumpMessages();
  SendQuitWhenAsked();

  u16 idle = 1;
  u16 key = 0;
  if (!in::HasFocus()) {
    // Without the focus the devices read nothing that belongs to us.
    InpClearMouseDeltas();
  } else {
    if ((skip & kWinSkipPointer) == 0) {
      u16 buttons = 0;
      u16 x = 0;
      u16 y = 0;
      PtrReadPointer(&buttons, &x, &y);
      if (buttons != 0) idle = 0;
      if (x != gWinLoop.lastX || y != gWinLoop.lastY || gWinLoop.firstPass) {
        idle = 0;
        gWinLoop.firstPass = false;
        const WinHandle under = WindowUnderPointer(x, y);
        WinSetInputWindow(under);
        const WinHandle previous = WinGetPointerWindow();
        if (under != previous) {
          WinHoldScreenUpdates();
          // The window the pointer left may be gone; a leave to a freed slot is dropped.
          if (WinIsValidHandle(previous)) {
            WinSendMessage(previous, kWmPointerLeave, 0, WinMakePoint(x, y));
          }
          WinSendMessage(under, kWmPointerEnter, 0, WinMakePoint(x, y));
          WinReleaseScreenUpdates();
          WinSetPointerWindow(under);
        }
        ScrSetCursorPosition(static_cast<i16>(x), static_cast<i16>(y));
        gWinLoop.lastX = x;
        gWinLoop.lastY = y;
      }
      ScrUpdateScreen();
      if (idle == 0) {
        WinRemoveDelayedMessages(kWinAny, kWmHover);
        WinPostDelayedMessage(kWinHoverDelayMs, WinGetInputWindow(), kWmHover, 0, 0);
      }
      StepButtonState(buttons);
    }

    if ((skip & kWinSkipKeyboard) == 0 && !gWinLoop.keyWaiting && KeyIsKeyReady()) {
      // The keyboard offers a press once: taken now, it waits here for the buttons.
      gWinLoop.waitingKey = KeyGetLastChar();
      gWinLoop.keyWaiting = gWinLoop.waitingKey != 0;
      idle = 0;
    }
    if ((skip & kWinSkipKeyboard) == 0 && gWinLoop.keyWaiting) {
      // A waiting key takes the place of this pass's button message, and is handed on only once
      // the buttons are at rest; but Esc under a held left button goes at once, since it lets go
      // of what the press is doing (the aiming cross goes as Esc is pressed, not at the release).
      idle = 0;
      const u16 state = gWinLoop.buttonState;
      const bool pressing = state == kBtnLeftPressed || state == kBtnLeftHeld;
      if (state == kBtnIdle || (pressing && gWinLoop.waitingKey == kEscChar)) {
        key = gWinLoop.waitingKey;
        gWinLoop.keyWaiting = false;
      }
    } else if ((skip & kWinSkipPointer) == 0) {
      const u32 point = WinMakePoint(gWinLoop.lastX, gWinLoop.lastY);
      switch (gWinLoop.buttonState) {
        case kBtnLeftPressed: {
          idle = 0;
          const WinHandle under = WindowUnderPointer(gWinLoop.lastX, gWinLoop.lastY);
          WinSetInputWindow(under);
          gWinLoop.captureWindow = under;
          WinSendMessage(under, kWmLeftDown, 0, point);
          break;
        }
        case kBtnLeftHeld:
          idle = 0;
          WinSendMessage(WinGetInputWindow(), kWmLeftHeld, gWinLoop.captureWindow, point);
          break;
        case kBtnLeftReleased:
          idle = 0;
          if (gWinLoop.captureWindow == WinGetInputWindow()) {
            WinSendMessage(WinGetInputWindow(), kWmLeftUp, gWinLoop.captureWindow, point);
          }
          break;
        case kBtnRightReleased:
          idle = 0;
          WinSendMessage(WinGetInputWindow(), kWmRightUp, 0, point);
          break;
        default:
          break;
      }
    }

    if ((skip & kWinSkipKeyboard) == 0 && key != 0) {
      WinSendMessage(WinGetInputWindow(), kWmChar, key, 0);
    }
  }

  gWinLoop.delivered = false;
  if ((skip & kWinSkipDelayed) == 0) WinDeliverDelayedMessages(idle);

  if ((skip & kWinSkipSound) == 0) {
    const long now = os::ClockMs();
    if (now > gWinLoop.nextSoundFeed) {
      gWinLoop.nextSoundFeed = now + kWinSoundFeedMs;
      CoreFeedStream();
    }
    CoreServiceSound();
  }

  // A whole pass with nothing to do: the input script's "settle" waits for one.
  if (skip == 0 && idle == 1 && netIdle == 1 && !gWinLoop.delivered) in::NoteIdlePass();
  return idle == 1 && netIdle == 1 ? 1 : 0;
}

void WinSetQuitFlag() { gWinLoop.quitFlag = 1; }
u16 WinGetQuitFlag() { return gWinLoop.quitFlag; }

void WinResetPointerWindow() { WinSetPointerWindow(kWinRootHandle); }

void WinSetFocusWindow(WinHandle hwnd) {
  WinSetInputWindow(hwnd == 0 ? kWinRootHandle : hwnd);
}

void WinHoldScreenUpdates() { gWinLoop.updatesHeld = 1; }
void WinReleaseScreenUpdates() { gWinLoop.updatesHeld = 0; }
u16 WinScreenUpdatesHeld() { return gWinLoop.updatesHeld; }
u16 WinGetButtonState() { return gWinLoop.buttonState; }
WinHandle WinGetCaptureWindow() { return gWinLoop.captureWindow; }

void WinLoopForgetWindow(WinHandle hwnd) {
  if (gWinLoop.captureWindow == hwnd) gWinLoop.captureWindow = 0;
}

// ---- delayed messages -------------------------------------------------------------------------------

u16 WinPostDelayedMessage(u32 delayMs, WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  WinLockTimerTable();
  WinAdvanceClock();
  MemHandle handle = 0;
  const ErrorCode error =
      MemAllocateMemory(kNodeBytes, &handle, static_cast<void**>(nullptr), MID_WIN, 0);
  if (error != kErrNone) {
    WinUnlockTimerTable();
    ErrFatalError(error);
    return 0;
  }
  DelayedNode node;
  // The low word wraps into the high one: the due time is one 64-bit count.
  node.due = Clock64() + delayMs;
  node.hwnd = hwnd;
  node.msg = msg;
  node.wParam = wParam;
  node.lParam = lParam;
  node.next = 0;
  WriteNode(handle, node);
  MemHandle tail = g_head.load();
  if (tail == 0) {
    g_head.store(handle);
  } else {
    for (MemHandle next = ReadNode(tail).next; next != 0; next = ReadNode(tail).next) tail = next;
    SetNext(tail, handle);
  }
  WinUnlockTimerTable();
  return 0;
}

void WinRemoveDelayedMessages(WinHandle hwnd, WindowMessage msg) {
  RemoveMatching([&](const DelayedNode& node) {
    return (hwnd == kWinAny || node.hwnd == hwnd) && (msg == kWinAny || node.msg == msg);
  });
}

void WinRemoveDelayedMessagesParam(WinHandle hwnd, WindowMessage msg, u16 wParam) {
  RemoveMatching([&](const DelayedNode& node) {
    return (hwnd == kWinAny || node.hwnd == hwnd) && (msg == kWinAny || node.msg == msg) &&
           (wParam == kWinAny || node.wParam == wParam);
  });
}

void WinDeliverDelayedMessages(u16 /*idle*/) {
  if (g_head.load() == 0) return;
  WinLockTimerTable();
  WinAdvanceClock();
  const u64 now = Clock64();
  bool taken = false;
  DelayedNode due;
  MemHandle previous = 0;
  for (MemHandle current = g_head.load(); current != 0;) {
    const DelayedNode node = ReadNode(current);
    if (node.due <= now) {
      if (previous == 0) {
        g_head.store(node.next);
      } else {
        SetNext(previous, node.next);
      }
      MemFreeMemory(&current);
      due = node;
      taken = true;
      break;
    }
    previous = current;
    current = node.next;
  }
  WinUnlockTimerTable();
  // Outside the lock: the procedure may post or remove delayed messages itself.
  if (taken) {
    WinSendMessage(due.hwnd, due.msg, due.wParam, due.lParam);
    // After the message: a pass of its own inside the procedure clears the mark.
    gWinLoop.delivered = true;
  }
}

u16 WinCountDelayedMessages() {
  u16 count = 0;
  WinLockTimerTable();
  for (MemHandle current = g_head.load(); current != 0; current = ReadNode(current).next) ++count;
  WinUnlockTimerTable();
  return count;
}

void WinDumpDelayedMessages() {
  WinLockTimerTable();
  bool first = true;
  for (MemHandle current = g_head.load(); current != 0;) {
    const DelayedNode node = ReadNode(current);
    if (first) WriteTraceDb("TIMER MESSAGE TABLE:\n");
    first = false;
    const WindowID wid = WinIsValidHandle(node.hwnd) ? WinGetWindowIDFromWinHandle(node.hwnd) : 0;
    char line[96];
    std::snprintf(line, sizeof line, "%10lu Window ID: %u\tMessage: %u\n",
                  static_cast<unsigned long>(node.due & 0xFFFFFFFFu), wid, node.msg);
    WriteTraceDb(line);
    current = node.next;
  }
  WinUnlockTimerTable();
}

void WinFreeDelayedMessages() {
  RemoveMatching([](const DelayedNode&) { return true; });
}

void WinLockTimerTable() {
  if (gWinLoop.timerLock != nullptr) os::LockMutex(gWinLoop.timerLock);
}

void WinUnlockTimerTable() {
  if (gWinLoop.timerLock != nullptr) os::UnlockMutex(gWinLoop.timerLock);
}

void WinAdvanceClock() {
  const u32 now = static_cast<u32>(os::ClockMs());
  if (gWinLoop.clockLow > now) ++gWinLoop.clockHigh;
  gWinLoop.clockLow = now;
}

void WinGetClock(u32* high, u32* low) {
  WinLockTimerTable();
  *high = gWinLoop.clockHigh;
  *low = gWinLoop.clockLow;
  WinUnlockTimerTable();
}

// ---- start-up and shutdown ------------------------------------------------------------------------

void WinLoopInitialise() {
  gWinLoop.timerLock = os::OpenMutex("TELock");
  WinLockTimerTable();
  gWinLoop.clockHigh = 0;
  gWinLoop.clockLow = 0;
  // At start-up the list is empty; after a test has started the memory manager afresh its old
  // handles name nothing, so it is forgotten rather than freed.
  g_head.store(0);
  WinUnlockTimerTable();
  gWinLoop.captureWindow = 0;
  gWinLoop.lastX = 0;
  gWinLoop.lastY = 0;
  gWinLoop.buttonState = kBtnIdle;
  gWinLoop.firstPass = true;
  gWinLoop.nextSoundFeed = 0;
  gWinLoop.quitFlag = 0;
  gWinLoop.quitSent = false;
  gWinLoop.updatesHeld = 0;
  gWinLoop.keyWaiting = false;
  gWinLoop.waitingKey = 0;
}

void WinLoopShutdown() {
  WinFreeDelayedMessages();
  gWinLoop.timerLock = nullptr;
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kWinLoopReset(kStateLayerWindow, [] {
  gWinLoop = WinLoopState{};
  g_head.store(0);
});
