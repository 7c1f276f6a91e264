// The router, the link table and the receive queues over the INTERNAL loopback link, with
// TESTLINK as a second link where a test needs one. Expected results come from the routing
// rules: a route class picks a queue (1 and 8 the game client, 2 the game server, 5 and 7 the
// lobby client, 6 the lobby server), an empty destination goes out on every enabled link, and an
// address reaches the link of the first lookup entry with its D and H.
#include "net/router.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <string>

#include "net/logonrecord.h"
#include "net/lookup.h"
#include "net/netcore.h"
#include "net/queues.h"
#include "net/support/fuzzstrings.h"
#include "net/support/netfixture.h"
#include "net/support/testlink.h"

namespace {

using nettest::Drain;
using nettest::Payload;
using nettest::Send;
using testlink::Bytes;

class Router : public nettest::NetTest {};

TEST_F(Router, TheGameRunsAsANetworkNeverStarted) {
  EXPECT_EQ(NETIsStarted(), 0);
  EXPECT_EQ(NETShutdown(), 1);
  NetAddress own = NetAddrMake(1, 2, 3, 4);
  NETGetOwnAddress(&own);
  EXPECT_EQ(own, NetAddress{});
}

TEST_F(Router, StartUpFillsTheLinksAndMakesAnAddress) {
  ASSERT_EQ(NETStartup(), 0);
  EXPECT_EQ(NETIsStarted(), 1);
  // The TCP/IP driver's direct and lobby-server links, the DirectPlay driver's link of the
  // session service's one provider on a machine, then the INTERNAL link.
  ASSERT_NE(NETGetLinkRecord(3), nullptr);
  EXPECT_EQ(NETGetLinkRecord(0)->instance, 4u);
  EXPECT_EQ(NETGetLinkRecord(1)->instance, 5u);
  EXPECT_EQ(NETGetLinkRecord(2)->driverId, 3u);
  EXPECT_STREQ(NETGetLinkName(2), "TCP/IP");
  EXPECT_STREQ(NETGetLinkName(3), "INTERNAL");
  EXPECT_EQ(NETGetLinkRecord(4), nullptr);
  // Only the direct link is offered to the player: not the lobby-server link, never INTERNAL.
  EXPECT_EQ(NETCountActiveLinks(), 1);
  ASSERT_NE(NETGetActiveLink(0), nullptr);
  EXPECT_EQ(NETGetActiveLink(0)->instance, 4u);
  EXPECT_EQ(NETGetActiveLink(1), nullptr);
  EXPECT_STREQ(NETFindLinkName(kDriverInternal, 0xFFFFFFFF), "INTERNAL");
  EXPECT_NE(NETFindLinkName(kDriverTcpip, 4), nullptr);
  // Without GOLFLNK.INI no link is enabled, so none is current; 10 (or more) is ignored.
  EXPECT_EQ(NETGetCurrentLink(), kNoLink);
  NETSetCurrentLink(10);
  EXPECT_EQ(NETGetCurrentLink(), kNoLink);
  NETSetCurrentLink(0);
  EXPECT_EQ(NETGetCurrentLink(), 0);
  NETSetCurrentLink(10);
  EXPECT_EQ(NETGetCurrentLink(), 0);
  NetAddress own{};
  NETGetOwnAddress(&own);
  EXPECT_EQ(NetAddrD(own), 0);
  EXPECT_NE(NetAddrH(own), 0u);
  EXPECT_EQ(NetAddrC(own), 0);
  EXPECT_EQ(NetAddrL(own), 0u);
  // The address is made once: a shutdown and a new start keep it.
  EXPECT_EQ(NETShutdown(), 0);
  EXPECT_EQ(NETIsStarted(), 0);
  ASSERT_EQ(NETStartup(), 0);
  NetAddress again{};
  NETGetOwnAddress(&again);
  EXPECT_EQ(again, own);
}

TEST_F(Router, TheAddressKeyOfTheLinkSettingsIsReadWhenItNamesAMachine) {
  struct Case {
    const char* line;      // the GLOBAL section's ADDRESS line, or none
    bool fromFile;
    NetAddress expected;   // C and L always come out 0
  };
  const Case cases[] = {
      {"ADDRESS=3 305419896 7 9", true, NetAddrMake(3, 0x12345678, 0, 0)},
      {"ADDRESS=0 4294967295 0 0", true, NetAddrMake(0, 0xFFFFFFFF, 0, 0)},
      {"ADDRESS=0 0 0 0", false, {}},  // D and H zero name no machine: a fresh address
      {nullptr, false, {}},
  };
  for (const Case& c : cases) {
    Restart();
    {
      std::ofstream ini("GOLFLNK.INI", std::ios::trunc);
      ini << "[GLOBAL]\n";
      if (c.line) ini << c.line << "\n";
    }
    ASSERT_EQ(NETStartup(), 0);
    NetAddress own{};
    NETGetOwnAddress(&own);
    if (c.fromFile) {
      EXPECT_EQ(own, c.expected) << c.line;
    } else {
      EXPECT_NE(NetAddrH(own), 0u);
      EXPECT_EQ(NetAddrD(own), 0);
    }
  }
}

TEST_F(Router, EachRouteClassReachesItsQueueOverTheLoopback) {
  StartWithTestLink({kRoleGameServer, kRoleLobbyServer});
  struct Case {
    u8 sent;
    u8 readAs;  // the class the dispatcher asks for, or 0: dropped
  };
  const Case cases[] = {{1, 1}, {8, 1}, {2, 2}, {5, 5}, {7, 7}, {6, 6},
                        {3, 0}, {4, 0}, {9, 0}, {0, 0}, {255, 0}};
  for (const Case& c : cases) {
    const Bytes packet = testlink::Packet(own_, own_, c.sent, 0, {c.sent});
    EXPECT_EQ(Send(packet), c.readAs ? 0 : 1) << int(c.sent);
    if (c.readAs == 0) {
      for (u8 q : {1, 2, 5, 6}) EXPECT_EQ(QueueCount(q), 0u) << int(c.sent);
      continue;
    }
    const auto got = Drain(c.readAs);
    ASSERT_EQ(got.size(), 1u) << int(c.sent);
    EXPECT_EQ(got[0], packet);
    for (u8 q : {1, 2, 5, 6}) EXPECT_EQ(QueueCount(q), 0u);
  }
  // A queue is first in, first out.
  for (u8 i = 0; i < 5; ++i) Send(testlink::Packet(own_, own_, 2, 0, {i}));
  const auto got = Drain(2);
  ASSERT_EQ(got.size(), 5u);
  for (u8 i = 0; i < 5; ++i) EXPECT_EQ(Payload(got[i]), Bytes{i});
}

TEST_F(Router, ABroadcastGoesOnEveryEnabledLinkAndArrivesHereOnce) {
  StartWithTestLink({kRoleGameServer});
  EXPECT_EQ(Send(testlink::Packet(own_, NetAddress{}, 8, 0, {42})), 0);
  EXPECT_EQ(Drain(1).size(), 1u);
  EXPECT_EQ(testlink::TakeInbox().size(), 1u);  // and once to the machine behind TESTLINK
  // With no enabled link a broadcast is not sent.
  for (u32 i = 0; i < 5; ++i) NETDisableLink(i);
  EXPECT_EQ(Send(testlink::Packet(own_, NetAddress{}, 8, 0, {43})), 1);
  EXPECT_EQ(Drain(1).size(), 0u);
}

TEST_F(Router, APacketForAClosedLobbyServerIsDroppedAsDelivered) {
  StartWithTestLink({kRoleGameServer});
  EXPECT_EQ(Send(testlink::Packet(own_, own_, 6, 0)), 0);
  EXPECT_EQ(QueueCount(6), 0u);
  // The game client's queue is different: a packet for it without the role is not delivered.
  ASSERT_EQ(NETCloseRole(kRoleGameServer), 0);
  EXPECT_EQ(Send(testlink::Packet(own_, own_, 8, 0)), 1);
}

TEST_F(Router, AnAddressDifferingOnlyInCOrLRoutesLikeTheKnownOne) {
  StartWithTestLink({kRoleGameServer, kRoleLobbyServer});
  const NetAddress peer = NetAddrMake(2, 0xCAFE0001, 0, 0);
  testlink::AddMachine(peer);
  const NetAddress lobbyServer = NetAddrMake(NetAddrD(own_), NetAddrH(own_), 4, 1);
  EXPECT_EQ(Send(testlink::Packet(own_, lobbyServer, 6, 0)), 0);
  EXPECT_EQ(Drain(6).size(), 1u);
  EXPECT_EQ(Send(testlink::Packet(own_, NetAddrMake(2, 0xCAFE0001, 2, 1), 2, 0, {7})), 0);
  const auto inbox = testlink::TakeInbox();
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(Payload(inbox[0]), Bytes{7});
}

// The network message window's procedure, as the screens would have it: keeps what the block
// held and frees it, as the receiver of message 576 must.
struct RouteEvent {
  WinHandle hwnd;
  u16 code;
  u32 size;
  NetAddress address;
};
std::vector<RouteEvent> g_events;

i16 EventWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmNetEvent) return WinDefWindowProc(hwnd, msg, wParam, lParam);
  MemHandle block = static_cast<MemHandle>(lParam);
  // Some events carry no block (a lost host, code 41).
  RouteEvent e{hwnd, wParam, block != 0 ? MemGetSizeofMemoryBlock(block) : 0u, {}};
  const u8* bytes = nullptr;
  if (e.size == 10 && MemGetPointerFromID(block, &bytes) == 0) {
    std::copy(bytes, bytes + 10, e.address.begin());
  }
  g_events.push_back(e);
  if (block != 0) MemFreeMemory(&block);
  return 0;
}

TEST_F(Router, AnUnknownDestinationIsReportedToTheNetworkMessageWindow) {
  StartWithTestLink({kRoleGameClient});
  constexpr u16 kEventClass = 302;
  WinRegisterClass(kEventClass, 0, &EventWindowProc);
  const WinHandle window = Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1, 0, kEventClass);
  const NetAddress stranger = NetAddrMake(5, 0x01020304, 6, 7);
  g_events.clear();
  EXPECT_EQ(Send(testlink::Packet(own_, stranger, 2, 0)), 1);
  NETRunDeferred();
  for (int i = 0; i < 4; ++i) WinDeliverDelayedMessages(0);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].hwnd, window);
  EXPECT_EQ(g_events[0].code, kNetEventConnectionBroken);
  EXPECT_EQ(g_events[0].size, 10u);
  EXPECT_EQ(g_events[0].address, stranger);
}

// Which lost machine the screens hear of (message 576 code 16): before this machine has logged
// on, and during a game, any; once logged on, only its lobby server's machine (matched by D and
// H, whatever its C and L), so that a stranger who sends one packet and leaves at once, and whose
// answer then has no route, cannot end the lobby or the room. Worked from the rule that only the
// link to the lobby server ends a session.
TEST_F(Router, OnlyTheLobbyServersLossIsReportedOnceLoggedOn) {
  StartWithTestLink({kRoleLobbyClient});
  constexpr u16 kEventClass = 303;
  WinRegisterClass(kEventClass, 0, &EventWindowProc);
  Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1, 0, kEventClass);
  const NetAddress server = NetAddrMake(0, 0x5E, 4, 1);
  const NetAddress stranger = NetAddrMake(0, 0x51, 0, 0);
  struct Case {
    const char* what;
    u16 loggedOn;
    NetAddress lobbyServer;
    u16 gameActive;
    NetAddress lost;
    bool reported;
    u16 code;
  };
  // The lobby server's machine is this machine's host: its loss comes as code 41 (no block);
  // any other machine's as code 16 with its address.
  const Case cases[] = {
      {"not logged on: a stranger", 0, NetAddress{}, 0, stranger, true, kNetEventConnectionBroken},
      {"logged on: a stranger", 1, server, 0, stranger, false, 0},
      {"logged on: the lobby server", 1, server, 0, server, true, kNetEventHostLost},
      {"logged on: the lobby server's machine by another C and L", 1, server, 0, NetAddrMake(0, 0x5E, 3, 0), true,
       kNetEventHostLost},
      {"in the automatic lobby, no connection of its own: a stranger", 1, NetAddrMake(0, 0, 1, 0), 0, stranger, false, 0},
      {"in a game: a stranger", 1, server, 1, stranger, true, kNetEventConnectionBroken},
  };
  for (const Case& c : cases) {
    NETSetLoggedOn(c.loggedOn);
    NETSetLobbyServerAddr(c.lobbyServer);
    NETSetGameActive(c.gameActive);
    EXPECT_EQ(NETIsVitalPeer(c.lost), c.reported ? 1 : 0) << c.what;
    g_events.clear();
    // No route to it: the answer to its packet, say.
    EXPECT_EQ(Send(testlink::Packet(own_, c.lost, 5, 0)), 1) << c.what;
    NETRunDeferred();
    for (int i = 0; i < 4; ++i) WinDeliverDelayedMessages(0);
    ASSERT_EQ(g_events.size(), c.reported ? 1u : 0u) << c.what;
    if (!c.reported) continue;
    EXPECT_EQ(g_events[0].code, c.code) << c.what;
    if (c.code == kNetEventConnectionBroken) {
      EXPECT_EQ(g_events[0].address, c.lost) << c.what;
    }
  }
  NETSetGameActive(0);
}

TEST_F(Router, PacketsThatCannotBeRoutedAreFreed) {
  StartWithTestLink({kRoleGameClient});
  const u32 memStart = MemGetUsage(nullptr);
  // No destination element.
  EXPECT_EQ(Send(testlink::Encode({{1, {204}}, {136, {8}}})), 1);
  // Not a packet at all.
  EXPECT_EQ(Send({0x05, 0x01}), 1);
  // No window 3990: the failed route is only traced.
  EXPECT_EQ(Send(testlink::Packet(own_, NetAddrMake(0, 99, 0, 0), 8, 0)), 1);
  EXPECT_EQ(MemGetUsage(nullptr), memStart);
  MemHandle none = 0;
  EXPECT_EQ(NETRouteSend(&none, 0), 1);
}

TEST_F(Router, RolesOpenOnTheChosenLinkAndEveryInternalOne) {
  ASSERT_EQ(NETStartup(), 0);
  ASSERT_EQ(testlink::Install(), 4);  // after the TCP/IP, DirectPlay and INTERNAL links
  const LinkRecord* internal = NETGetLinkRecord(3);
  EXPECT_EQ(internal->enabled, 0);
  EXPECT_EQ(NETOpenRole(nullptr, kRoleLobbyClient), 0);
  EXPECT_EQ(internal->enabled, 1);  // the loopback registered this machine's addresses
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 1);
  EXPECT_EQ(NETOpenRole(nullptr, kRoleLobbyClient), 0);  // already open counts as opened
  EXPECT_EQ(NETIsFlowControlOn(), 1);
  EXPECT_EQ(LookupCountEntries(), 2u);
  EXPECT_EQ(NETCloseRole(kRoleLobbyClient), 0);
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 0);
  EXPECT_EQ(LookupCountEntries(), 0u);  // no role left on the loopback
  EXPECT_EQ(NETOpenRole(nullptr, 7), 1);
}

// The codec's bad input, sent by the machine behind TESTLINK: whatever reaches a queue is a
// packet the peer's own reader reads, with a routed class; nothing leaks; a valid packet after
// it all is delivered.
TEST_F(Router, ThePeersGarbageQueuesNothingAndTheNextPacketArrives) {
  StartWithTestLink({kRoleGameServer, kRoleLobbyServer});
  const NetAddress peer = NetAddrMake(0, 0xBEEF, 0, 0);
  testlink::AddMachine(peer);
  const u32 memStart = MemGetUsage(nullptr);
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  u32 queued = 0;
  const auto check = [&] {
    for (u8 q : {1, 2, 5, 6}) {
      for (const auto& got : Drain(q)) {
        std::vector<testlink::Element> e;
        ASSERT_TRUE(testlink::Decode(got, &e));
        const testlink::Element* routeClass = testlink::Find(e, 136);
        ASSERT_NE(routeClass, nullptr);
        ASSERT_FALSE(routeClass->data.empty());
        const u8 c = routeClass->data[0];
        EXPECT_TRUE(c == 1 || c == 2 || c == 5 || c == 6 || c == 7 || c == 8) << int(c);
        ++queued;
      }
    }
  };
  for (int i = 0; i < nettest::kFuzzStrings; ++i) {
    testlink::Deliver(nettest::FuzzString(random, i));
    // A queue holds 256: read them well before that.
    if (i % 64 == 63) check();
    if (i % 1024 == 1023) testlink::TakeInbox();
  }
  check();
  testlink::TakeInbox();
  EXPECT_GT(queued, 0u);  // some changed packets still read as packets
  EXPECT_EQ(MemGetUsage(nullptr), memStart);
  const Bytes valid = testlink::Packet(peer, own_, 8, 0, {1, 2, 3});
  testlink::Deliver(valid);
  const auto got = Drain(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], valid);
}

}  // namespace
