// The network core: polling and the client event, the suspension stack, the turn owner, the
// network clock, the window-id table and the server thread's life with the server roles.
#include "net/netcore.h"

#include <gtest/gtest.h>

#include "net/flowcon.h"
#include "net/router.h"
#include "net/support/netfixture.h"
#include "platform/statereset.h"
#include "support/reset.h"

namespace {

// What the first module reset of the tests' one reset saw of the server thread: joined above
// every floor, this line's reset runs before any module's own, so a thread still running here
// would run under the resets of the lobby server and the game server it dispatches.
int g_serverThreadAtFirstReset = -1;
const StateReset kServerThreadWatch(kStateLayerTestScreens,
                                    [] { g_serverThreadAtFirstReset = NETIsServerThreadRunning(); });

class NetCore : public nettest::NetTest {
 protected:
  // Message 576 codes that reached the network message window.
  std::vector<u16> EventCodes() {
    std::vector<u16> codes;
    for (const auto& r : wintest::g_received) {
      if (r.msg == kWmNetEvent) codes.push_back(r.wParam);
    }
    wintest::g_received.clear();
    return codes;
  }
};

// Outside a session, and with flow control off (after a game's roles closed), a pass with
// nothing to do is idle, so the window loop waits instead of spinning on a whole core.
TEST_F(NetCore, PollingOutsideASessionOrWithFlowControlOffIsIdle) {
  EXPECT_EQ(NETIsSessionActive(), 0);
  EXPECT_EQ(NETIsFlowControlOn(), 0);
  EXPECT_EQ(NETPoll(), 1);
  EXPECT_EQ(NETPoll(), 1);
  StartWithTestLink({kRoleGameClient});
  NETPoll();
  EXPECT_EQ(NETPoll(), 1);
  NETCloseRole(kRoleGameClient);  // the last game role: flow control goes off
  EXPECT_EQ(NETIsFlowControlOn(), 0);
  NETPoll();
  EXPECT_EQ(NETPoll(), 1);
  EXPECT_EQ(NETPoll(), 1);
}

TEST_F(NetCore, AnIdleSessionPollsIdleAndASignalIsTakenOnce) {
  StartWithTestLink({kRoleGameClient});
  EXPECT_EQ(NETIsSessionActive(), 1);
  NETPoll();                 // the first pass after work looks once more
  EXPECT_EQ(NETPoll(), 1);   // then idle
  NETSignalClient();
  NETSignalClient();
  EXPECT_EQ(NETTakeClientSignal(), 1);
  EXPECT_EQ(NETTakeClientSignal(), 1);
  EXPECT_EQ(NETTakeClientSignal(), 0);
  // A packet queued for the game client signals it.
  nettest::Send(testlink::Packet(own_, own_, 8, 0));
  EXPECT_EQ(NETTakeClientSignal(), 1);
  EXPECT_EQ(NETTakeClientSignal(), 0);
  nettest::Drain(1);
}

TEST_F(NetCore, SuspensionsNestToTenAndRestoreTheSession) {
  EXPECT_EQ(NETSuspendPolling(1), 1);  // no game client: nothing happens
  EXPECT_EQ(NETGetSuspensionDepth(), 0u);
  StartWithTestLink({kRoleGameClient});
  for (u32 i = 0; i < kSuspensionDepth; ++i) EXPECT_EQ(NETSuspendPolling(1), 1);
  EXPECT_EQ(NETIsSessionActive(), 0);
  EXPECT_EQ(NETSuspendPolling(1), 0);  // the eleventh is refused
  EXPECT_EQ(NETGetSuspensionDepth(), kSuspensionDepth);
  for (u32 i = 1; i < kSuspensionDepth; ++i) NETSuspendPolling(0);
  EXPECT_EQ(NETIsSessionActive(), 0);  // pushed while inactive: stays inactive
  NETSuspendPolling(0);
  EXPECT_EQ(NETIsSessionActive(), 1);  // the first push saw it active
  EXPECT_EQ(NETSuspendPolling(0), 0);  // a pop without a push
}

TEST_F(NetCore, TheTurnOwnerIsTheMachineOfTheAddress) {
  StartWithTestLink({kRoleGameClient});
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1);
  wintest::g_received.clear();
  NETSetHost(NetAddrMake(9, 0x1234, 0, 0));
  EXPECT_EQ(NETIsHost(), 0);
  NETSetHost(NetAddress{});
  EXPECT_EQ(NETIsHost(), 1);
  NETSetHost(NetAddrMake(NetAddrD(own_), NetAddrH(own_), 3, 1));
  EXPECT_EQ(NETIsHost(), 1);
  EXPECT_EQ(EventCodes(), (std::vector<u16>{kNetEventTurnElsewhere, kNetEventTurnHere,
                                            kNetEventTurnHere}));
  EXPECT_EQ(NETIsOwnAddress(NetAddrMake(NetAddrD(own_), NetAddrH(own_), 7, 7)), 1);
  EXPECT_EQ(NETIsOwnAddress(NetAddress{}), 0);
}

TEST_F(NetCore, TheNetworkClockKeepsItsOffset) {
  Advance(12000);
  EXPECT_EQ(NETSetClock(5000), -7000);  // offset 0 before, 7000 now
  EXPECT_EQ(NETGetClock(), 5000u);
  Advance(300);
  EXPECT_EQ(NETGetClock(), 5300u);
  EXPECT_EQ(NETSetClock(5300), 0);
}

TEST_F(NetCore, WindowIdsMapToNetworkIdsAndAWindowsEntriesCanBeReused) {
  const WinHandle a = Create(40000);
  const WinHandle b = Create(40001);
  NETAddWindowIdMapping(40000, a);
  NETAddWindowIdMapping(40000, a);  // once only
  NETAddWindowIdMapping(40002, b);
  EXPECT_EQ(NETMapWindowId(40000), static_cast<u16>(40000 + kNetworkIdBase));
  EXPECT_EQ(NETUnmapWindowId(static_cast<u16>(40002 + kNetworkIdBase)), 40002);  // a u16 sum
  EXPECT_EQ(NETMapWindowId(40001), 0);
  NETRemoveWindowIdMapping(a);
  EXPECT_EQ(NETMapWindowId(40000), 0);
  EXPECT_EQ(NETMapWindowId(40002), static_cast<u16>(40002 + kNetworkIdBase));
  // 99 more fill the table (the freed entry is used again); the next is fatal.
  for (u16 k = 0; k < 99; ++k) NETAddWindowIdMapping(static_cast<u16>(41000 + k), b);
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        NETAddWindowIdMapping(42000, b);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_NE(testsupport::ReadFile("error.txt").find("Net : Overrun the indirection table"),
            std::string::npos);
}

TEST_F(NetCore, TheServerThreadLivesWhileAServerRoleRuns) {
  StartWithTestLink({kRoleGameServer}, true);
  EXPECT_EQ(NETIsServerThreadRunning(), 1);
  NETSignalServer();
  ASSERT_EQ(NETOpenRole(nullptr, kRoleLobbyServer), 0);
  ASSERT_EQ(NETCloseRole(kRoleGameServer), 0);
  EXPECT_EQ(NETIsServerThreadRunning(), 1);  // the lobby server still runs
  ASSERT_EQ(NETCloseRole(kRoleLobbyServer), 0);
  EXPECT_EQ(NETIsServerThreadRunning(), 0);
  ASSERT_EQ(NETOpenRole(nullptr, kRoleGameServer), 0);  // and it starts again
  EXPECT_EQ(NETIsServerThreadRunning(), 1);
}

// The one reset stops the network's threads before it resets any module's state, then leaves
// nothing of the session: no role, no thread.
TEST_F(NetCore, TheOneResetStopsTheServerThreadBeforeAnyState) {
  StartWithTestLink({kRoleLobbyServer, kRoleGameServer}, true);
  ASSERT_EQ(NETIsServerThreadRunning(), 1);
  g_serverThreadAtFirstReset = -1;
  testsupport::ResetAll();
  EXPECT_EQ(g_serverThreadAtFirstReset, 0);
  EXPECT_EQ(NETIsServerThreadRunning(), 0);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyServer), 0);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameServer), 0);
  EXPECT_EQ(NETIsSessionActive(), 0);
}

TEST_F(NetCore, ClosingTheSessionClosesTheLobbyRolesAndTellsTheScreens) {
  StartWithTestLink({kRoleLobbyServer, kRoleLobbyClient});
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1);
  wintest::g_received.clear();
  NETSetGameActive(1);
  NETCloseSession();
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyServer), 0);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 0);
  EXPECT_EQ(NETIsSessionActive(), 0);
  EXPECT_EQ(NETIsGameActive(), 0);
  EXPECT_EQ(NETIsServerThreadRunning(), 0);
  EXPECT_EQ(EventCodes(), std::vector<u16>{kNetEventSessionClosed});
}

}  // namespace
