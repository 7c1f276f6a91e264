// Window-message forwarding through the window system's network table: a message the turn owner
// causes is sent as command 203 (element 193: u16 window, u16 message, u16 wParam, u32 lParam)
// and executed here once; a received one is executed once and not sent again; what a procedure
// sends while a message is executed stays local; 48, 72 and (filter mode 1) 7 within 250 ms of
// a forwarded one stay local; 16 and 18 never run from the network.
#include "net/forward.h"

#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/memoryids.h"
#include "net/netcore.h"
#include "net/support/gamefixture.h"
#include "netscreens/netwindow.h"

namespace {

using nettest::Bytes;
using nettest::Decoded;

constexpr WindowID kButton = 500;
constexpr WindowID kOther = 501;
constexpr u16 kChainingClass = 302;

// A procedure that, on a click, sends a command to another window (as a button tells its
// screen).
i16 ChainingProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmLeftUp) WinSendMessageToWindowID(kOther, kWmCommand, 1, 0);
  return wintest::RecordingProc(hwnd, msg, wParam, lParam);
}

Bytes WinMsg(u16 wid, u16 msg, u16 wParam = 0, u32 lParam = 0) {
  Bytes b = nettest::U16(wid);
  for (u8 x : nettest::U16(msg)) b.push_back(x);
  for (u8 x : nettest::U16(wParam)) b.push_back(x);
  for (u8 x : testlink::U32(lParam)) b.push_back(x);
  return b;
}

class Forward : public nettest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    HostGame({peer_});
    NetInstallWindowTable();
    WinRegisterClass(kChainingClass, 0, &ChainingProc);
    Create(kButton, kWinRootHandle, 0, 0, 10, 10, 0, kChainingClass);
    Create(kOther);
    NETSetHost(own_);
    NETSetSendWinMsgs(1);
    NETApplySendWinMsgs();
    wintest::g_received.clear();
  }
  u32 Received(WindowID wid, WindowMessage msg) {
    u32 n = 0;
    for (const auto& r : wintest::g_received) {
      n += WinGetWindowIDFromWinHandle(r.hwnd) == wid && r.msg == msg ? 1 : 0;
    }
    return n;
  }
  std::vector<Bytes> Forwarded() {
    std::vector<Bytes> out;
    for (const Decoded& d : ToServer()) {
      if (d.Command() == kGameWinMsg) out.push_back(d.Find(ZAMP_ID_WINDOW_MESSAGE)->data);
    }
    return out;
  }
};

TEST_F(Forward, AForwardedClickRunsOnceHereAndOnceAtThePeer) {
  EXPECT_EQ(NETShouldForward(), 1);
  WinSendMessageToWindowID(kButton, kWmLeftUp, 0, 7);
  const auto sent = Forwarded();
  ASSERT_EQ(sent.size(), 1u);  // the nested command to 501 stayed local
  EXPECT_EQ(sent[0], WinMsg(kButton, kWmLeftUp, 0, 7));
  EXPECT_EQ(Received(kButton, kWmLeftUp), 1u);
  EXPECT_EQ(Received(kOther, kWmCommand), 1u);
  EXPECT_EQ(NETGetCurrentSendWinMsgs(), 1);  // back on once the message ran
  // The game server relays it to the peer only.
  Request(own_, kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, sent[0]}});
  GameServer();
  EXPECT_EQ(Outside().size(), 1u);
  EXPECT_TRUE(OwnClient().empty());
}

TEST_F(Forward, AReceivedMessageRunsOnceAndIsNotSentAgain) {
  Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(kButton, kWmLeftUp)}});
  while (GameClient() != kNetIdle) {
  }
  EXPECT_EQ(Received(kButton, kWmLeftUp), 1u);
  EXPECT_EQ(Received(kOther, kWmCommand), 1u);
  EXPECT_TRUE(Forwarded().empty());
  EXPECT_EQ(NETGetCurrentSendWinMsgs(), 1);
  EXPECT_EQ(NETIsReplaying(), 0);
}

TEST_F(Forward, QuitAndDestroyNeverRunFromTheNetwork) {
  for (u16 msg : {kWmQuit, kWmDestroy}) {
    Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(kButton, msg)}});
  }
  Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(3990, kWmLeftUp)}});  // a local window
  while (GameClient() != kNetIdle) {
  }
  EXPECT_TRUE(wintest::g_received.empty());
  EXPECT_EQ(WinWindowIDExists(kButton), 1);
  EXPECT_EQ(WinGetQuitFlag(), 0);
}

// A network event's lParam is a memory handle of the machine that heard it: the turn owner's
// screen takes it here alone, and one arriving from afar (an older peer's, a forged one) is never
// run, or this machine would free whatever block of its own the number names.
TEST_F(Forward, TheNetworksEventsStayOnTheMachineThatHeardThem) {
  // The window's default answer to an event frees its block, as the network's handler does.
  MemHandle block = 0;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(60, &block, &bytes, MID_NETCOMM, 0), 0);
  EXPECT_EQ(NETShouldForward(), 1);
  WinSendMessageToWindowID(kButton, kWmNetEvent, 1, block);
  EXPECT_TRUE(Forwarded().empty());
  EXPECT_EQ(Received(kButton, kWmNetEvent), 1u);
  wintest::g_received.clear();
  // Another machine's event naming a handle that is in use here.
  MemHandle mine = 0;
  ASSERT_EQ(MemAllocateMemory(60, &mine, &bytes, MID_NETCOMM, 0), 0);
  const u32 inUse = MemGetUsage(nullptr);
  Relay(kGameWinMsg, {{ZAMP_ID_WINDOW_MESSAGE, WinMsg(kButton, kWmNetEvent, 1, mine)}});
  while (GameClient() != kNetIdle) {
  }
  EXPECT_EQ(Received(kButton, kWmNetEvent), 0u);
  EXPECT_EQ(MemGetUsage(nullptr), inUse);  // the block is still held
  MemFreeMemory(&mine);
}

TEST_F(Forward, RepeatsWithin250MsStayLocal) {
  GclSetMsgFilterMode(1);
  struct Case {
    WindowMessage msg;
  };
  for (WindowMessage msg : {WindowMessage(kWmLeftHeld), WindowMessage(72), WindowMessage(kWmPointerEnter)}) {
    SCOPED_TRACE(msg);
    WinSendMessageToWindowID(kButton, msg, 0, 0);
    WinSendMessageToWindowID(kButton, msg, 0, 0);
    Advance(kWinMsgLocalMs - 1);
    WinSendMessageToWindowID(kButton, msg, 0, 0);
    EXPECT_EQ(Forwarded().size(), 1u);
    Advance(1);
    WinSendMessageToWindowID(kButton, msg, 0, 0);
    EXPECT_EQ(Forwarded().size(), 1u);
    EXPECT_EQ(Received(kButton, msg), 4u);  // every one ran here
    wintest::g_received.clear();
    Advance(kWinMsgLocalMs);
  }
}

TEST_F(Forward, TheFilterKeepsLocalMessagesLocal) {
  struct Case {
    WindowID wid;
    WindowMessage msg;
    u16 wParam;
    u16 forward;
  };
  const Case cases[] = {
      {kButton, kWmLeftUp, 0, 1},   {kButton, kWmCommand, 2, 1}, {kButton, kWmCommand, 3, 0},
      {kButton, kWmCommand, 28, 0}, {kButton, kWmChar, 'a', 0},  {kButton, kWmHover, 0, 0},
      {kButton, kWmPaint, 0, 0},    {209, kWmLeftUp, 0, 0},      {206, kWmLeftUp, 0, 0},
      {206, kWmCommand, 1, 1},      {4001, kWmLeftUp, 0, 0},     {4320, kWmPointerLeave, 0, 0},
      {kButton, kWmPointerLeave, 0, 1},   {kButton, kWmNetEvent, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GclFilterWinMsg(c.wid, c.msg, c.wParam), c.forward) << c.wid << " " << c.msg;
  }
  GclSetMsgFilterMode(0);
  EXPECT_EQ(GclFilterWinMsg(kButton, kWmPointerLeave, 0), 0);
  // Inside the chat panel.
  Create(4000);
  Create(4100, WinGetWinHandleFromWindowID(4000));
  EXPECT_EQ(GclFilterWinMsg(4100, kWmLeftUp, 0), 0);
}

TEST_F(Forward, NothingIsForwardedWhileTheTurnIsElsewhere) {
  NETSetHost(peer_);
  wintest::g_received.clear();
  WinSendMessageToWindowID(kButton, kWmLeftUp, 0, 0);
  EXPECT_TRUE(Forwarded().empty());
  EXPECT_EQ(Received(kButton, kWmLeftUp), 1u);
}

// The in-game menu's button (206) at the turn owner opens the menu on this machine alone and
// holds the network while it is open (polling suspended, so the menu's rows stay local): once
// however often it is pressed, and the menu's close gives the hold back once. Before, nothing
// gave it back and the machine heard nothing of the game again.
TEST_F(Forward, TheMenuButtonHoldsTheNetworkOnceUntilTheMenuGivesItBack) {
  constexpr WindowID kMenuButton = 206;
  Create(kMenuButton);
  Forwarded();  // its making went out as any window's does
  ASSERT_EQ(NETIsSessionActive(), 1);
  const u32 depth = NETGetSuspensionDepth();
  WinSendMessageToWindowID(kMenuButton, kWmLeftUp, 0, 0);
  EXPECT_EQ(Received(kMenuButton, kWmLeftUp), 1u);
  EXPECT_EQ(GclIsMenuHeld(), 1);
  EXPECT_EQ(NETGetSuspensionDepth(), depth + 1);
  EXPECT_EQ(NETIsSessionActive(), 0);
  // While held, a row's click stays here and the button's next press holds nothing more.
  WinSendMessageToWindowID(kButton, kWmLeftUp, 0, 0);
  WinSendMessageToWindowID(kMenuButton, kWmLeftUp, 0, 0);
  EXPECT_TRUE(Forwarded().empty());
  EXPECT_EQ(NETGetSuspensionDepth(), depth + 1);
  // The menu closes: the network goes on, and forwarding with it.
  GclReleaseMenuHold();
  EXPECT_EQ(GclIsMenuHeld(), 0);
  EXPECT_EQ(NETGetSuspensionDepth(), depth);
  EXPECT_EQ(NETIsSessionActive(), 1);
  GclReleaseMenuHold();
  EXPECT_EQ(NETGetSuspensionDepth(), depth);
  WinSendMessageToWindowID(kButton, kWmLeftUp, 0, 0);
  EXPECT_EQ(Forwarded().size(), 1u);
  // At the watcher (the turn elsewhere) the button holds nothing: nothing of his is forwarded.
  NETSetHost(peer_);
  WinSendMessageToWindowID(kMenuButton, kWmLeftUp, 0, 0);
  EXPECT_EQ(GclIsMenuHeld(), 0);
  EXPECT_EQ(NETGetSuspensionDepth(), depth);
}

}  // namespace
