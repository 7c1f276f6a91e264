// The network message windows: every event code of window 3990 and every request code of window
// 3992 against the calls it makes (the calls into screens and a lobby not built yet are read
// from their placeholders' notes, the network's own calls from the packets they send), and the
// shared words' start values.
#include "netscreens/netmsgwin.h"

#include <gtest/gtest.h>

#include "window/looksfixture.h"
#include "window/dialogue.h"

#include "core/automsg.h"
#include "core/memory.h"
#include "core/settings.h"
#include "net/netstage.h"
#include "net/support/gamefixture.h"
#include "netscreens/netwindow.h"
#include "netscreens/liveicon.h"
#include "net/logonrecord.h"
#include <cstring>
#include "window/winloop.h"

namespace {

using nettest::Decoded;
using Calls = std::vector<std::string>;

constexpr WindowID kScreen = 700;

class NetMsgWindows : public nettest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    HostGame({peer_});
    NETSetCurrentLink(testlink::ThePeer().index);
    NetInstallWindowTable();
    ASSERT_EQ(NscCreateNetMsgWindows(), 0);
    Create(kScreen);
    Create(1165);
    ScreenSetCurrentID(kScreen);
    wintest::g_received.clear();
  }
  MemHandle Block() {
    MemHandle block = 0;
    u8* p = nullptr;
    EXPECT_EQ(MemAllocateMemory(60, &block, &p, static_cast<MemoryId>(100), 0), 0);
    std::memset(p, 0, 60);
    return block;
  }
  static i16 Event(u16 code, u32 lParam = 0) {
    return WinSendMessageToWindowID(kNetMsgWindow, kWmNetEvent, code, lParam);
  }
  static i16 Ask(u16 code, u32 lParam = 0) {
    return WinSendMessageToWindowID(kNetRequestWindow, kWmNetEvent, code, lParam);
  }
  std::vector<u8> Commands() {
    std::vector<u8> out;
    for (const Decoded& d : ToServer()) out.push_back(d.Command());
    return out;
  }
  u32 ScreenHeard(u16 code) {
    u32 n = 0;
    for (const auto& r : wintest::g_received) {
      n += r.hwnd == WinGetWinHandleFromWindowID(kScreen) && r.msg == kWmNetEvent && r.wParam == code;
    }
    return n;
  }
};

// The waiting notice stands over the screen of its time; a network event may replace that
// screen before the notice is closed. Closing it then restores nothing (the screen took its
// table with it) and is no fatal error; the next dialogue over the new screen opens.
TEST_F(NetMsgWindows, ANoticeWhoseScreenWasReplacedClosesWithoutAFatalRestore) {
  ASSERT_TRUE(wintest::UseDialogueFrames());
  NmwShowNetworkNotice(1);
  ASSERT_EQ(WinIsMessageDialogOpen(), 1);
  Create(701);
  ScreenSetCurrentID(701);
  WinHandle old = WinGetWinHandleFromWindowID(kScreen);
  WinDestroyWindow(&old);
  NmwCloseNetworkNotice();
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
  EXPECT_EQ(WinGetSavedScreen(), 0);
  ASSERT_EQ(WinCreateMessageDialog(WinGetWinHandleFromWindowID(701), 5, "Back"), 0);
  EXPECT_EQ(WinIsMessageDialogOpen(), 1);
  WinCloseMessageDialog();
  EXPECT_EQ(WinIsMessageDialogOpen(), 0);
}

TEST_F(NetMsgWindows, TheWindowsAreMadeOnceHiddenAndTiny) {
  ASSERT_EQ(NscCreateNetMsgWindows(), 0);
  for (WindowID wid : {kNetMsgWindow, kNetRequestWindow}) {
    const WindowRecord& r = WinGetRecord(WinGetWinHandleFromWindowID(wid));
    EXPECT_EQ(r.w, 1);
    EXPECT_EQ(r.h, 1);
    EXPECT_EQ(WinIsWindowIDVisible(wid), 0);
  }
}

TEST_F(NetMsgWindows, EventsOfWindow3990) {
  const u32 memory = MemGetUsage(nullptr);
  Event(8, Block());  // a chat line for the chat (tests/netscreens/chat_test.cpp); freed here
  Event(13);
  Event(22, 15000);
  EXPECT_EQ(NscLiveDeadlinePassed(), 0);
  ASSERT_FALSE(wintest::g_received.empty());
  EXPECT_EQ(wintest::g_received.back().msg, kWmCommand);
  EXPECT_EQ(wintest::g_received.back().wParam, 3);
  Event(kNetEventTurnElsewhere);
  EXPECT_EQ(NscGetControlState(), 1);
  Event(kNetEventTurnHere);
  EXPECT_EQ(NscGetControlState(), 2);
  // This machine runs the game server: a resignation ends the game for everyone.
  NETSetGameServer(1);
  Event(kNetEventResigned, Block());
  EXPECT_EQ(Commands(), std::vector<u8>{kGameEnd});
  EXPECT_EQ(NETGetSuspensionDepth(), 0u);
  EXPECT_EQ(MemGetUsage(nullptr), memory);  // the blocks were freed
  wintest::g_received.clear();
  Event(kNetEventConceded);
  EXPECT_EQ(ScreenHeard(kNetEventConceded), 1u);
  EXPECT_EQ(NETGetSuspensionDepth(), 0u);
  Event(kNetEventConnectionBroken, 0);
  Event(kNetEventUserListed, 0);
  EXPECT_EQ(ScreenHeard(kNetEventConnectionBroken), 1u);
  EXPECT_EQ(ScreenHeard(kNetEventUserListed), 1u);
  // The game is over: back to the lobby.
  NETSetSendWinMsgs(1);
  NETApplySendWinMsgs();
  const u32 pending = WinCountDelayedMessages();
  Event(kNetEventGameOver);
  // Request 14 (join the lobby again), and the game screens' own way back should no answer come.
  EXPECT_EQ(WinCountDelayedMessages(), pending + 2);
  // Cleared, then set again by the router as the lobby client's role opens anew.
  EXPECT_EQ(NETExtAddrMatches(), 1);
  EXPECT_EQ(NETGetCurrentSendWinMsgs(), 0);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 1);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameClient), 0);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameServer), 0);
}

// The lobby never answered the rejoin after a game that is over: a game screen still current
// (play 200, card 400, the set-up screens) is sent back to the lobby (event 6) as the answer
// would have; any other screen (here 700, as the lobby's) hears nothing.
TEST_F(NetMsgWindows, AGameScreenLeftBehindGoesBackToTheLobby) {
  // The game screens stand in as windows that only note what they hear (the lobby screen their
  // own procedures would build is not made here).
  constexpr u16 kHearingClass = 302;
  WinRegisterClass(kHearingClass, 0, [](WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) -> i16 {
    if (msg != kWmPaint) wintest::g_received.push_back({hwnd, msg, wParam, lParam});
    return msg == kWmNetEvent ? 0 : WinDefWindowProc(hwnd, msg, wParam, lParam);
  });
  Event(kNetEventGameOver);
  ASSERT_EQ(NETIsGameActive(), 0);
  wintest::g_received.clear();
  Event(kNetEventLeftBehind);
  EXPECT_EQ(ScreenHeard(kNetEventReturnToLobby), 0u);
  for (const WindowID game : {WindowID{200}, WindowID{400}}) {
    Create(game, kWinRootHandle, 0, 0, 10, 10, 0, kHearingClass);
    ScreenSetCurrentID(game);
    wintest::g_received.clear();
    Event(kNetEventLeftBehind);
    u32 heard = 0;
    for (const auto& r : wintest::g_received) {
      heard += r.hwnd == WinGetWinHandleFromWindowID(game) && r.msg == kWmNetEvent && r.wParam == kNetEventReturnToLobby;
    }
    EXPECT_EQ(heard, 1u) << game;
  }
}

TEST_F(NetMsgWindows, RequestsOfWindow3992) {
  const u32 memory = MemGetUsage(nullptr);
  struct Case {
    u16 code;
    bool block;
    std::vector<u8> commands;
  };
  const Case cases[] = {
      {8, false, {}},
      {10, false, {}},
      {11, false, {}},
      {12, false, {}},
      {13, false, {kGameSemaphoreOverride}},
      {14, true, {}},
      {15, true, {}},
      {17, false, {}},
      {20, true, {}},
      {21, true, {}},
      {22, false, {kGameKeepAlive}},
      {30, true, {}},
      {32, false, {kGameConcedeCode32}},
      {99, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Ask(c.code, c.block ? Block() : 0);
    EXPECT_EQ(Commands(), c.commands);
    if (c.code == 15) {
      // Creating a lobby opens this machine's lobby server first; its thread would take the
      // game server's packets the rest of the table reads, so it goes again.
      EXPECT_EQ(NETIsRoleRunning(kRoleLobbyServer), 1);
      NETCloseRole(kRoleLobbyServer);
      NETStopServerThread();
    }
  }
  // The lobby's packets (the join, the create, the notice) went to the lobby queues.
  for (u8 routeClass : {kClassLobbyServer, kClassToLobbyClient}) nettest::Drain(routeClass);
  EXPECT_EQ(MemGetUsage(nullptr), memory);
  // The play screen posts its resignation and concession.
  for (u16 code : {26, 31}) {
    WinPostDelayedMessage(0, WinGetWinHandleFromWindowID(kNetRequestWindow), kWmNetEvent, code, 0);
  }
  for (int i = 0; i < 4; ++i) WinDeliverDelayedMessages(0);
  EXPECT_EQ(Commands(), (std::vector<u8>{kGameResign, kGameConcede}));
  // Outside a game the keep-alive is the lobby's.
  NETSetGameActive(0);
  Ask(22);
  // The lobby opened on the current link; a machine that does not host runs no lobby server.
  Ask(9);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 1);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyServer), 0);
  // A host's lobby server opens right after its lobby client.
  NETCloseRole(kRoleLobbyClient);
  IniWriteString("GOLFLNK.INI", "GLOBAL", "HostingGame", "YES");
  Ask(9);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 1);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyServer), 1);
  NETCloseRole(kRoleLobbyServer);
  // A lobby created: the lobby client opens a lobby server of its own first.
  Ask(15, Block());
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyServer), 1);
}

TEST(NetScreenWords, StartValues) {
  EXPECT_EQ(NscGetTcpLinkKind(), 2u);
  EXPECT_EQ(NscGetNetStage(), 0u);
  EXPECT_EQ(NscGetControlState(), 3);
}

}  // namespace
