// The start of a network game from the lobby, in one process: this machine and a second one
// played by the TESTLINK peer (its own encoder and decoder), on the test clock. The host opens its
// game server, tests that every machine answers, joins its own game and hands over to the game;
// a joiner synchronises with the game server first. The timed paths (ConnectTimeOut, 60 s of
// silence on either side) are crossed by moving the clock, never by waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/lobbyclient.h"
#include "net/netcore.h"
#include "net/support/gamefixture.h"
#include "netscreens/netwindow.h"
#include "window/winloop.h"

namespace {

using nettest::Decoded;
using testlink::Bytes;
using testlink::Element;

std::vector<u16> g_codes;   // codes of message 576 heard at window 3990, in order
u32 g_courseSelects = 0;    // the game's first step after the start

i16 EventProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmNetEvent) return WinDefWindowProc(hwnd, msg, wParam, lParam);
  g_codes.push_back(wParam);
  // The screens own the list entries they are handed.
  if (wParam <= 5 && lParam != 0) {
    MemHandle block = static_cast<MemHandle>(lParam);
    MemFreeMemory(&block);
  }
  // A silent machine's report is answered by the window system itself, as in the game.
  if (wParam == kNetEventConnectionBroken) return WinDefWindowProc(hwnd, msg, wParam, lParam);
  return 0;
}
constexpr u16 kEventClass = 312;

i16 CourseSelect() {
  ++g_courseSelects;
  return 1;
}

// Five bytes of a machine's D and H, as the game start lists it.
Bytes Machine(const NetAddress& a) { return Bytes(a.begin(), a.begin() + 5); }

u32 CountOf(const std::vector<u16>& codes, u16 code) {
  u32 n = 0;
  for (u16 c : codes) n += c == code ? 1 : 0;
  return n;
}

class GameStart : public nettest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_codes.clear();
    g_courseSelects = 0;
    WinRegisterClass(kEventClass, 0, &EventProc);
    Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1, 0, kEventClass);
    NetInstallWindowTable();
    NetGameServices services;
    services.startCourseSelect = &CourseSelect;
    GclInstallGameServices(&services);
    Advance(1000);  // a contact at clock 0 would read as none
  }
  void TearDown() override {
    StopPeer();
    WinRemoveDelayedMessages(32767, 32767);
    GameTest::TearDown();
  }

  // The lobby roles of this machine, the peer's machine behind TESTLINK.
  void OpenLobby(std::initializer_list<u16> roles) {
    StartWithTestLink(roles);
    testlink::AddMachine(peer_);
  }

  // The game start (152) from a lobby server to this machine's lobby client, with the machines
  // in its order (the game server's first), handled now.
  // This machine logs on at `lobbyServer` (its logon reply, with no counts to ask lists for): a
  // game start is taken only from the lobby server a machine logged on at.
  void LogOnAt(const NetAddress& lobbyServer) {
    Bytes name(32, 0);
    const Bytes none{0xFF, 0xFF};
    const Bytes packet = testlink::Encode({{1, {kLobbyLogonReply}},
                                           {134, testlink::Addr(own_)},
                                           {135, testlink::Addr(lobbyServer)},
                                           {136, {kClassLobbyClient}},
                                           {141, name},
                                           {142, none},
                                           {143, none},
                                           {144, none},
                                           {145, Bytes(10, 0)}});
    if (NetAddrSameMachine(lobbyServer, own_)) {
      nettest::Send(packet);
    } else {
      testlink::Deliver(packet);
    }
    EXPECT_EQ(LobbyClientDispatch(), 0);
    WinDeliverDelayedMessages(0);
    g_codes.clear();
  }

  void StartGame(const NetAddress& lobbyServer, const std::vector<NetAddress>& machines) {
    LogOnAt(lobbyServer);
    Bytes list;
    for (const NetAddress& m : machines) {
      const Bytes b = Machine(m);
      list.insert(list.end(), b.begin(), b.end());
    }
    const Bytes packet = testlink::Encode({{1, {kLobbyGameStart}},
                                           {134, testlink::Addr(own_)},
                                           {135, testlink::Addr(lobbyServer)},
                                           {136, {kClassLobbyClient}},
                                           {149, list}});
    if (NetAddrSameMachine(lobbyServer, own_)) {
      nettest::Send(packet);
    } else {
      testlink::Deliver(packet);
    }
    EXPECT_EQ(LobbyClientDispatch(), 0);
  }

  // The peer's machine on a thread of its own: it takes what this machine sends it, hands each
  // decoded packet to `answer` (which may deliver packets back) and keeps them for the test.
  void RunPeer(std::function<void(const Decoded&)> answer) {
    stop_ = false;
    peerThread_ = std::thread([this, answer] {
      for (int round = 0; round < 20000 && !stop_.load(); ++round) {
        for (const Decoded& d : nettest::DecodeAll(testlink::TakeInbox())) {
          {
            std::lock_guard<std::mutex> guard(seenLock_);
            seen_.push_back(d);
          }
          answer(d);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  void StopPeer() {
    stop_ = true;
    if (peerThread_.joinable()) peerThread_.join();
  }
  std::vector<u8> SeenCommands() {
    std::lock_guard<std::mutex> guard(seenLock_);
    std::vector<u8> out;
    for (const Decoded& d : seen_) out.push_back(d.Command());
    return out;
  }
  // Main-thread passes until `done` holds (bounded).
  template <class F>
  bool PumpUntil(F done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      NETPoll();
      NETRunDeferred();
      WinDeliverDelayedMessages(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  // The peer's answer to the host's test connection, to the game server.
  void AnswerTest(const Decoded& d) {
    const Element* clock = d.Find(ZAMP_ID_CLOCK);
    testlink::Deliver(testlink::Encode({{1, {kGameTestConnection}},
                                        {134, testlink::Addr(own_)},
                                        {135, testlink::Addr(peer_)},
                                        {136, {kClassGameServer}},
                                        {ZAMP_ID_CLOCK, clock ? clock->data : Bytes(4, 0)}}));
  }

  std::atomic<bool> stop_{false};
  std::thread peerThread_;
  std::mutex seenLock_;
  std::vector<Decoded> seen_;
};

// The host: its game server opens with both machines as members, the peer answers the test
// connection, the host joins its own game (the join relayed to both machines) and the game takes
// over; the lobby roles are closed and the turn is here.
TEST_F(GameStart, TheHostOpensItsGameServerReachesThePeerAndJoins) {
  OpenLobby({kRoleLobbyClient, kRoleLobbyServer});
  RunPeer([this](const Decoded& d) {
    if (d.Command() == kGameTestConnection) AnswerTest(d);
  });
  StartGame(NetAddrMake(NetAddrD(own_), NetAddrH(own_), 4, 1), {own_, peer_});
  EXPECT_EQ(g_courseSelects, 1u);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameServer), 1);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameClient), 1);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 0);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyServer), 0);
  EXPECT_EQ(NETIsGameActive(), 1);
  EXPECT_EQ(NETIsHost(), 1);
  // It runs the game server: a player's resignation ends the game from this machine.
  EXPECT_EQ(NETIsGameServer(), 1);
  EXPECT_EQ(GameServerPeerReached(peer_), 1);
  EXPECT_EQ(NetAddrSameMachine(*NETGetGameServerAddress(), own_), true);
  // The game start first, then the turn here (sent at once, before any post).
  ASSERT_GE(g_codes.size(), 2u);
  EXPECT_EQ(g_codes[0], kNetEventGameStart);
  EXPECT_EQ(g_codes[1], kNetEventTurnHere);
  // The host's join is relayed to every member: the peer hears it, and so does this machine
  // (code 1 about itself).
  EXPECT_TRUE(PumpUntil([&] {
    const auto seen = SeenCommands();
    return std::count(seen.begin(), seen.end(), kGameJoin) == 1 && CountOf(g_codes, kNetEventUserListed) == 1;
  })) << "joins seen by the peer and here";
  const auto seen = SeenCommands();
  EXPECT_GE(std::count(seen.begin(), seen.end(), kGameTestConnection), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kGameSync), 0);  // the host never syncs
}

// An unreached peer: the host tests it about once a second (the peer moves the clock one second
// at each test), and after ConnectTimeOut (60 s when GOLFLNK.INI has none) reports it broken
// through the game server, which sends this machine back (code 33). The game is not joined and
// the game's course select never starts.
TEST_F(GameStart, AnUnreachedPeerAfterConnectTimeOutSendsEveryMachineBack) {
  OpenLobby({kRoleLobbyClient, kRoleLobbyServer});
  RunPeer([this](const Decoded& d) {
    if (d.Command() != kGameTestConnection) return;
    Advance(1000);
    NETSignalClient();
  });
  StartGame(NetAddrMake(NetAddrD(own_), NetAddrH(own_), 4, 1), {own_, peer_});
  EXPECT_EQ(g_courseSelects, 0u);
  EXPECT_TRUE(PumpUntil([&] { return CountOf(g_codes, kNetEventGameOver) == 1; })) << "code 33";
  StopPeer();
  const auto seen = SeenCommands();
  // Tests at 0, 1, ... 59 s: sixty of them; nothing else reached the silent peer (the broken
  // report goes to every machine but the broken one).
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kGameTestConnection), 60);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kGameBroken), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kGameJoin), 0);
}

// The host's game, its peer silent: after 60 s without a keep-alive the game server reports the
// peer once (code 16), the window system's answer reports it broken (221) and the game server
// tells the others (here: code 33), not the lost machine. This machine's own client keeps alive
// every 10 s, so it is never reported.
TEST_F(GameStart, APeerSilentInTheGameIsReportedOnceAndDropped) {
  OpenLobby({kRoleLobbyClient, kRoleLobbyServer});
  RunPeer([this](const Decoded& d) {
    if (d.Command() == kGameTestConnection) AnswerTest(d);
  });
  StartGame(NetAddrMake(NetAddrD(own_), NetAddrH(own_), 4, 1), {own_, peer_});
  ASSERT_EQ(g_courseSelects, 1u);
  PumpUntil([&] { return CountOf(g_codes, kNetEventUserListed) == 1; });
  NETStopServerThread();  // the test runs the game server's ticks from here
  StopPeer();
  testlink::TakeInbox();
  g_codes.clear();
  for (int step = 0; step < 8; ++step) {
    Advance(kKeepAliveMs);
    GclCheckConnection(0);  // this machine's keep-alive
    GameServer();           // stamps it, and checks the stamps
    NETRunDeferred();
    for (int i = 0; i < 5; ++i) {
      WinDeliverDelayedMessages(0);
      GameServer();
      GameClient();
    }
  }
  EXPECT_EQ(CountOf(g_codes, kNetEventConnectionBroken), 1u);
  EXPECT_EQ(CountOf(g_codes, kNetEventGameOver), 1u);
  for (const Decoded& d : nettest::DecodeAll(testlink::TakeInbox())) EXPECT_NE(d.Command(), kGameBroken);
}

// A joiner: the game server is the peer's machine. The joiner opens its game client, sends the
// sync and waits until the game server relays it, then joins; the turn is elsewhere. When the
// game server then falls silent for 60 s the joiner reports it once (code 16) and goes back
// (code 33).
TEST_F(GameStart, AJoinerSyncsJoinsAndGoesBackWhenItsHostVanishes) {
  OpenLobby({kRoleLobbyClient});
  const NetAddress game = NetAddrMake(NetAddrD(peer_), NetAddrH(peer_), 2, 1);
  RunPeer([this, game](const Decoded& d) {
    // The game server's relays of the sync and of the join, to this machine.
    if (d.Command() != kGameSync && d.Command() != kGameJoin) return;
    std::vector<Element> e{{1, {d.Command()}}, {134, testlink::Addr(own_)}, {135, testlink::Addr(game)}};
    if (const Element* user = d.Find(ZAMP_ID_SERVER_REPLY)) e.push_back(*user);
    e.push_back({136, {kClassGameClient}});
    testlink::Deliver(testlink::Encode(e));
  });
  StartGame(NetAddrMake(NetAddrD(peer_), NetAddrH(peer_), 4, 1), {peer_, own_});
  EXPECT_EQ(g_courseSelects, 1u);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameServer), 0);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameClient), 1);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 0);
  EXPECT_EQ(NETIsHost(), 0);
  EXPECT_EQ(NETIsGameServer(), 0);
  EXPECT_TRUE(NetAddrSameMachine(*NETGetGameServerAddress(), peer_));
  ASSERT_GE(g_codes.size(), 2u);
  EXPECT_EQ(g_codes[0], kNetEventGameStart);
  EXPECT_EQ(g_codes[1], kNetEventTurnElsewhere);
  EXPECT_TRUE(PumpUntil([&] { return CountOf(g_codes, kNetEventUserListed) == 1; }));
  StopPeer();
  std::vector<u8> sent = SeenCommands();
  // Beside the clock requests, the logged-on lobby client says it leaves the automatic lobby as
  // it closes (146).
  sent.erase(std::remove_if(sent.begin(), sent.end(),
                            [](u8 c) { return c == kGameClockRequest || c == kLobbyRemoved; }),
             sent.end());
  // The sync before the join; the join carries the 32-byte name and this machine's address.
  EXPECT_EQ(sent, (std::vector<u8>{kGameSync, kGameJoin}));
  {
    std::lock_guard<std::mutex> guard(seenLock_);
    for (const Decoded& d : seen_) {
      if (d.Command() != kGameJoin) continue;
      const Element* user = d.Find(ZAMP_ID_SERVER_REPLY);
      ASSERT_NE(user, nullptr);
      ASSERT_EQ(user->data.size(), 42u);
      EXPECT_EQ(Bytes(user->data.begin() + 32, user->data.end()), testlink::Addr(own_));
      EXPECT_TRUE(NetAddrSameMachine(d.To(), peer_));
    }
  }
  g_codes.clear();
  Advance(kServerSilenceMs + 1);
  for (int i = 0; i < 5; ++i) {
    GclCheckConnection(1);
    NETRunDeferred();
    WinDeliverDelayedMessages(0);
    GameClient();
  }
  EXPECT_EQ(CountOf(g_codes, kNetEventConnectionBroken), 1u);
  EXPECT_EQ(CountOf(g_codes, kNetEventGameOver), 1u);
}

// A joiner whose game server never relays the sync sends it again about once a second (its
// first may reach the host before the game server runs); after ConnectTimeOut (60 s when
// GOLFLNK.INI has none) it reports the game server broken to itself and goes back (code 33),
// without joining.
TEST_F(GameStart, AJoinerWithoutASyncGoesBackAfterConnectTimeOut) {
  OpenLobby({kRoleLobbyClient});
  RunPeer([this](const Decoded& d) {
    if (d.Command() != kGameSync) return;
    Advance(1000);
    NETSignalClient();
  });
  StartGame(NetAddrMake(NetAddrD(peer_), NetAddrH(peer_), 4, 1), {peer_, own_});
  EXPECT_EQ(g_courseSelects, 0u);
  EXPECT_TRUE(PumpUntil([&] { return CountOf(g_codes, kNetEventGameOver) == 1; })) << "code 33";
  StopPeer();
  const auto seen = SeenCommands();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kGameSync), 60);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), kGameJoin), 0);
}

// A game start whose list is not whole rows of five bytes is refused and changes nothing.
TEST_F(GameStart, ABadMachineListIsRefusedAndChangesNothing) {
  OpenLobby({kRoleLobbyClient});
  LogOnAt(NetAddrMake(NetAddrD(peer_), NetAddrH(peer_), 4, 1));
  for (const Bytes& list : {Bytes{1, 2, 3}, Bytes(7, 1), Bytes{}}) {
    testlink::Deliver(testlink::Encode({{1, {kLobbyGameStart}},
                                        {134, testlink::Addr(own_)},
                                        {135, testlink::Addr(NetAddrMake(NetAddrD(peer_), NetAddrH(peer_), 4, 1))},
                                        {136, {kClassLobbyClient}},
                                        {149, list}}));
    EXPECT_EQ(LobbyClientDispatch(), kLcMissing);
  }
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 1);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameClient), 0);
  EXPECT_EQ(NETIsGameActive(), 0);
  EXPECT_TRUE(g_codes.empty());
}

}  // namespace
