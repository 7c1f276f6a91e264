// The lobby server with a second machine played by the TESTLINK peer, in one process: the
// dispatcher is run by the test (the server thread stopped), and what the server sends the peer
// is read by the peer's own decoder.
#include "net/lobbyserver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/gameclient.h"
#include "net/lobbyclient.h"
#include "net/localserver.h"
#include "net/logonrecord.h"
#include "net/membertree.h"
#include "net/netcore.h"
#include "net/netname.h"
#include "net/support/netfixture.h"
#include "window/winloop.h"

namespace {

using testlink::Bytes;
using testlink::Element;

const NetAddress kPeer = NetAddrMake(0, 0x5E, 0, 0);

Bytes ServerU16(u16 v) { return {static_cast<u8>(v), static_cast<u8>(v >> 8)}; }
Bytes NameBytes(const std::string& name) {
  Bytes b(32, 0);
  std::memcpy(b.data(), name.data(), std::min<size_t>(name.size(), 32));
  return b;
}
std::string NetHexOf(const NetAddress& a) {
  std::string out;
  char two[3];
  for (u8 b : a) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}
std::string Text(const Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), strnlen(reinterpret_cast<const char*>(b.data()), b.size())); }

// What the event window heard: the code and the 60-byte entry of a list event (the block is
// freed here, as a screen frees it).
struct ServerHeard {
  u16 code = 0;
  NetAddress address{};
  std::string name;
};
std::vector<ServerHeard> g_serverHeard;

i16 ServerEventProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmNetEvent) return WinDefWindowProc(hwnd, msg, wParam, lParam);
  ServerHeard h;
  h.code = wParam;
  u8* bytes = nullptr;
  if (wParam <= 5 && lParam != 0 && MemGetPointerFromID(static_cast<MemHandle>(lParam), &bytes) == 0) {
    std::memcpy(h.address.data(), bytes, 10);
    char name[33] = {};
    std::memcpy(name, bytes + 14, 32);
    h.name = name;
    MemHandle handle = static_cast<MemHandle>(lParam);
    MemFreeMemory(&handle);
  }
  g_serverHeard.push_back(h);
  return 0;
}
constexpr u16 kServerEventClass = 311;

class LobbyServer : public nettest::NetTest {
 protected:
  void SetUp() override {
    nettest::NetTest::SetUp();
    StartWithTestLink({kRoleLobbyServer});
    NETStopServerThread();  // the test runs the dispatcher
    testlink::AddMachine(kPeer);
    server_ = LobbyServerAddress();
    testlink::TakeInbox();
    g_serverHeard.clear();
    WinRegisterClass(kServerEventClass, 0, &ServerEventProc);
  }
  // The network's event window, recording what it hears.
  WinHandle EventWindow() { return Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1, 0, kServerEventClass); }
  // A packet from the peer to this machine's lobby server (class 6).
  void FromPeer(u8 command, std::vector<Element> elements, const NetAddress& to = NetAddress{}) {
    elements.insert(elements.begin(), {{1, {command}}, {134, testlink::Addr(to)}, {135, testlink::Addr(kPeer)},
                                       {136, {kClassLobbyServer}}});
    testlink::Deliver(testlink::Encode(elements));
  }
  static std::vector<std::vector<Element>> Sent() {
    std::vector<std::vector<Element>> out;
    for (const Bytes& b : testlink::TakeInbox()) {
      std::vector<Element> e;
      if (testlink::Decode(b, &e)) out.push_back(e);
    }
    return out;
  }
  static u8 Command(const std::vector<Element>& e) { return testlink::Find(e, 1)->data.at(0); }
  void Hail(u16 version, const std::string& name = "Pat") {
    FromPeer(kLobbyHail, {{205, NameBytes(name)}, {4, ServerU16(version)}});
  }
  NetAddress server_{};
};

// Hails are answered with the game once it is made and until it starts. Before it is made the
// lobby is served (its own machine logs on there) but offers nothing: a box under the player's
// network name led into a room that nobody could start.
TEST_F(LobbyServer, HailsAreAnsweredWithTheGameOnceMadeUntilItStarts) {
  EXPECT_EQ(LobbyNameCount(), 1u);  // this machine's own name
  // An old version: the upgrade text, no created message.
  Hail(512);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Command(sent[0]), kLobbyText);
  EXPECT_EQ(Text(testlink::Find(sent[0], 11)->data), "You have an old version upgrade - SendHailReply");
  EXPECT_EQ(LobbyNameCount(), 1u);
  // This version, no game made: the hailer hears the automatic lobby's users (itself alone here,
  // kind 1) and no game.
  Hail(513);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Command(sent[0]), kLobbyCreated);
  EXPECT_EQ(testlink::Find(sent[0], 132)->data, Bytes{1});
  EXPECT_EQ(LobbyNameCount(), 2u);
  // A start asked by a machine that never joined the lobby changes nothing.
  FromPeer(kLobbyStartRequest, {{149, {0, 0x5E, 0, 0, 0}}, {33, ServerU16(0)}, {16, ServerU16(0)}}, server_);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  EXPECT_EQ(LobbyServerClosed(), 0);
  EXPECT_TRUE(Sent().empty());
  // The game is made (its creator its first member): the next hail is answered with a created
  // message naming it by the name typed, kind 3, from the lobby server's address.
  FromPeer(kLobbyCreate, {{141, NameBytes("Morning round")}, {162, {1, 2, 3, 4, 5}}});
  EXPECT_EQ(LobbyServerDispatch(), 0);
  Sent();
  // A second hail from the same machine adds no name.
  Hail(513, "Another");
  EXPECT_EQ(LobbyServerDispatch(), 0);
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Command(sent[0]), kLobbyCreated);
  EXPECT_EQ(testlink::Find(sent[0], 134)->data, testlink::Addr(kPeer));
  EXPECT_EQ(testlink::Find(sent[0], 138)->data, testlink::Addr(server_));
  EXPECT_EQ(testlink::Find(sent[0], 132)->data, Bytes{3});
  EXPECT_EQ(Text(testlink::Find(sent[0], 156)->data), "Morning round");
  EXPECT_EQ(testlink::Find(sent[0], 4)->data, ServerU16(513));
  EXPECT_EQ(LobbyNameCount(), 2u);
  char name[32];
  ASSERT_TRUE(LobbyNameOf(kPeer, name));
  EXPECT_STREQ(name, "Pat");
  // The game starts, asked by a member: hails get nothing.
  FromPeer(kLobbyStartRequest, {{149, {0, 0x5E, 0, 0, 0}}, {33, ServerU16(0)}, {16, ServerU16(0)}}, server_);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  EXPECT_EQ(LobbyServerClosed(), 1);
  Sent();
  Hail(513);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  EXPECT_TRUE(Sent().empty());
}

// The answer to a logon request carries the counts and packet address a client requires.
TEST_F(LobbyServer, TheLogonReplyCarriesWhatTheClientRequires) {
  FromPeer(kLobbyLogon, {});
  EXPECT_EQ(LobbyServerDispatch(), 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Command(sent[0]), kLobbyLogonReply);
  for (u8 id : {135, 141, 142, 143, 144, 145}) EXPECT_NE(testlink::Find(sent[0], id), nullptr) << int(id);
  EXPECT_EQ(testlink::Find(sent[0], 142)->data, ServerU16(65535));
  EXPECT_EQ(testlink::Find(sent[0], 145)->data, Bytes(10, 0));
  EXPECT_EQ(testlink::Find(sent[0], 140)->data, testlink::Addr(server_));
}

// A join: the joiner gets the logon reply into this lobby and the listing of its members; the
// members hear of the joiner; a start request then goes to every member, acknowledged, with the
// server's machine first in the list.
TEST_F(LobbyServer, AJoinerIsLoggedOnListedAndStartedWithTheOthers) {
  Hail(513, "Pat");
  LobbyServerDispatch();
  Sent();
  FromPeer(kLobbyJoin, {{140, testlink::Addr(server_)}}, server_);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  std::vector<u8> commands;
  const auto sent = Sent();
  for (const auto& e : sent) commands.push_back(Command(e));
  // The logon reply, the created message to the members (the joiner is one now), the listing.
  EXPECT_EQ(commands, (std::vector<u8>{kLobbyLogonReply, kLobbyCreated, kLobbyListing}));
  const auto& listing = sent.back();
  EXPECT_EQ(testlink::Find(listing, 149)->data, (Bytes{0, 0x5E, 0, 0, 0}));
  EXPECT_EQ(Text(testlink::Find(listing, 155)->data), "Pat");
  EXPECT_EQ(Text(testlink::Find(sent[1], 155)->data), "Pat");
  // Bad start requests: a peer list of 3 bytes, or none.
  FromPeer(kLobbyStartRequest, {{149, {1, 2, 3}}, {33, ServerU16(0)}, {16, ServerU16(0)}}, server_);
  EXPECT_EQ(LobbyServerDispatch(), kNetNoMemory);
  FromPeer(kLobbyStartRequest, {{33, ServerU16(0)}, {16, ServerU16(0)}}, server_);
  EXPECT_EQ(LobbyServerDispatch(), kNetNoMemory);
  EXPECT_EQ(LobbyServerClosed(), 0);
  EXPECT_TRUE(Sent().empty());
  FromPeer(kLobbyStartRequest, {{149, {0, 0x5E, 0, 0, 0}}, {33, ServerU16(2)}, {16, ServerU16(4)}}, server_);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  auto start = Sent();
  // The lobby leaves the automatic lobby's lists (146 to every machine), then the start.
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(Command(start[0]), kLobbyRemoved);
  EXPECT_EQ(testlink::Find(start[0], 138)->data, testlink::Addr(server_));
  start.erase(start.begin());
  EXPECT_EQ(Command(start[0]), kLobbyGameStart);
  NetAddress own{};
  NETGetOwnAddress(&own);
  Bytes list(own.begin(), own.begin() + 5);
  list.insert(list.end(), {0, 0x5E, 0, 0, 0});
  EXPECT_EQ(testlink::Find(start[0], 149)->data, list);
  EXPECT_NE(testlink::Find(start[0], 199), nullptr);  // acknowledged
}

// A joiner's line to the lobby is relayed from the lobby to every member, the joiner too, with
// the text, the name and the joiner's own address in element 138 (the receivers colour by it).
TEST_F(LobbyServer, ALineToTheLobbyIsRelayedNamingTheMachineThatWroteIt) {
  Hail(513, "Pat");
  LobbyServerDispatch();
  FromPeer(kLobbyJoin, {{140, testlink::Addr(server_)}}, server_);
  LobbyServerDispatch();
  Sent();
  FromPeer(kLobbyText, {{152, {1}}, {21, {1}}, {11, {'h', 'i', 0}}, {15, NameBytes("Pat")}}, server_);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Command(sent[0]), kLobbyText);
  EXPECT_EQ(testlink::Find(sent[0], 135)->data, testlink::Addr(server_));
  EXPECT_EQ(Text(testlink::Find(sent[0], 11)->data), "hi");
  EXPECT_EQ(Text(testlink::Find(sent[0], 15)->data), "Pat");
  ASSERT_NE(testlink::Find(sent[0], kTextSenderElement), nullptr);
  EXPECT_EQ(testlink::Find(sent[0], kTextSenderElement)->data, testlink::Addr(kPeer));
}

// A host's lobby client logs on at its own lobby server: its hail reaches the server over the
// INTERNAL link, whose created message (the automatic lobby's users) logs it on. No game is made
// yet, and none is listed.
TEST_F(LobbyServer, TheHostLogsOnByItselfAndListsNoGameBeforeItMakesOne) {
  EventWindow();
  const LinkRecord link = testlink::Record();
  ASSERT_EQ(NETOpenRole(&link, kRoleLobbyClient), 0);
  NETStopServerThread();
  LobbyClientHailTick();
  EXPECT_EQ(LobbyServerDispatch(), 0);
  for (int i = 0; i < 3; ++i) LobbyClientDispatch();
  for (int i = 0; i < 10; ++i) WinDeliverDelayedMessages(0);
  std::vector<u16> codes;
  for (const ServerHeard& h : g_serverHeard) codes.push_back(h.code);
  // Logged on; the player online in the automatic lobby (this machine itself, a user: C 3, by
  // its network name); no game.
  ASSERT_EQ(codes, (std::vector<u16>{kNetEventReturnToLobby, kNetEventUserListed}));
  NetAddress own{};
  NETGetOwnAddress(&own);
  EXPECT_EQ(g_serverHeard[1].address, NetAddrMake(NetAddrD(own), NetAddrH(own), 3, 0));
  EXPECT_EQ(g_serverHeard[1].name, CnxGetConnectedID());
}

// The game's record as the machines in the automatic lobby see it (here the host's own client,
// which stays there while a peer makes the game and starts it), through a whole game's life: a
// lobby served again after a game offers nothing, neither the game played before (which is over)
// nor a box under the player's network name (a room nobody could start); made into a game, it
// is listed at once by the game's name; once the game starts it is withdrawn, and hails list it
// no more.
TEST_F(LobbyServer, TheAutomaticLobbyListsTheGameOnlyWhileItCanBeJoined) {
  EventWindow();
  const LinkRecord link = testlink::Record();
  // A game was played: its name stays with the creation panel, the lobby server was closed at
  // its start and is opened again beside the lobby client.
  NscSetGameName("Morning round");
  ASSERT_EQ(NETCloseRole(kRoleLobbyServer), 0);
  ASSERT_EQ(NETOpenRole(&link, kRoleLobbyClient), 0);
  ASSERT_EQ(NETOpenRole(&link, kRoleLobbyServer), 0);
  NETStopServerThread();
  server_ = LobbyServerAddress();
  Sent();
  // The host's hail when due, the server, the host's client, the events delivered: the games'
  // events the client posted meanwhile, as "listed NAME" and "removed" (each of the lobby's
  // address).
  const auto round = [&] {
    LobbyClientHailTick();
    LobbyServerDispatch();
    for (int i = 0; i < 4; ++i) LobbyClientDispatch();
    for (int i = 0; i < 10; ++i) WinDeliverDelayedMessages(0);
    std::vector<std::string> games;
    for (const ServerHeard& h : g_serverHeard) {
      if (h.code != kNetEventGameListed && h.code != kNetEventGameRemoved) continue;
      EXPECT_EQ(h.address, server_);
      games.push_back(h.code == kNetEventGameListed ? "listed " + h.name : "removed");
    }
    g_serverHeard.clear();
    return games;
  };
  EXPECT_TRUE(round().empty());
  Advance(3000);
  EXPECT_TRUE(round().empty());
  // The peer makes a game on the lobby (and is its first member): listed on the spot.
  FromPeer(kLobbyCreate, {{141, NameBytes("Second round")}, {162, {1, 2, 3, 4, 5}}});
  EXPECT_EQ(round(), (std::vector<std::string>{"listed Second round"}));
  Advance(3000);
  EXPECT_EQ(round(), (std::vector<std::string>{"listed Second round"}));
  // The game starts: nobody can join it any more.
  FromPeer(kLobbyStartRequest, {{149, {0, 0x5E, 0, 0, 0}}, {33, ServerU16(0)}, {16, ServerU16(0)}}, server_);
  EXPECT_EQ(round(), (std::vector<std::string>{"removed"}));
  Advance(3000);
  EXPECT_TRUE(round().empty());
}

// The automatic lobby's players online on the direct link, where no outside lobby server names
// them and peer hails go unanswered: the host's own lobby server tells them. A machine heard for
// the first time gets every user there (the host and itself, by their network names, as users:
// C 3); the host's client hears of the newcomer. Hailing again changes nothing; three hails
// missed (10 s and more of silence) removes it from the others' lists, and it comes back whole
// when it hails again; once it is a member of the host's game lobby it leaves the automatic
// lobby's lists too.
TEST_F(LobbyServer, TheAutomaticLobbysUsersReachEveryMachineThere) {
  EventWindow();
  const LinkRecord link = testlink::Record();
  ASSERT_EQ(NETOpenRole(&link, kRoleLobbyClient), 0);
  NETStopServerThread();
  NetAddress own{};
  NETGetOwnAddress(&own);
  const NetAddress hostUser = NetAddrMake(NetAddrD(own), NetAddrH(own), 3, 0);
  const NetAddress peerUser = NetAddrMake(0, 0x5E, 3, 0);
  using Event = ServerHeard;
  // One round: the host's hail when due, the server, the host's client, the events delivered;
  // what the event window heard meanwhile.
  const auto round = [&] {
    LobbyClientHailTick();
    LobbyServerDispatch();
    for (int i = 0; i < 4; ++i) LobbyClientDispatch();
    for (int i = 0; i < 10; ++i) WinDeliverDelayedMessages(0);
    std::vector<Event> out;
    out.swap(g_serverHeard);
    return out;
  };
  const auto users = [](const std::vector<Event>& events, u16 code) {
    std::vector<std::string> out;
    for (const Event& e : events) {
      if (e.code == code) out.push_back(code == kNetEventUserListed ? e.name : NetHexOf(e.address));
    }
    return out;
  };
  // The users the peer was told of (created, kind 1), by name, each from this machine.
  const auto toldPeer = [&] {
    std::vector<std::string> out;
    for (const auto& e : Sent()) {
      if (Command(e) != kLobbyCreated || testlink::Find(e, 132)->data != Bytes{1}) continue;
      EXPECT_EQ(testlink::Find(e, 135)->data, testlink::Addr(own));
      NetAddress a{};
      std::memcpy(a.data(), testlink::Find(e, 138)->data.data(), 10);
      EXPECT_TRUE(a == hostUser || a == peerUser);
      out.push_back(Text(testlink::Find(e, 155)->data));
    }
    return out;
  };
  const std::string host = CnxGetConnectedID();
  EXPECT_EQ(users(round(), kNetEventUserListed), (std::vector<std::string>{host}));
  // The peer hails: it hears both; the host hears it.
  Hail(513, "Pat");
  auto heard = round();
  EXPECT_EQ(users(heard, kNetEventUserListed), (std::vector<std::string>{"Pat"}));
  EXPECT_EQ(toldPeer(), (std::vector<std::string>{host, "Pat"}));
  // Hails every 3 s change nothing.
  for (int i = 0; i < 3; ++i) {
    Advance(3000);
    Hail(513, "Pat");
    const auto events = round();
    EXPECT_TRUE(users(events, kNetEventUserListed).empty());
    EXPECT_TRUE(users(events, kNetEventUserRemoved).empty());
    EXPECT_TRUE(toldPeer().empty());
  }
  // The peer falls silent: after three missed hails the host hears it removed (code 4, its user
  // address), once.
  std::vector<std::string> removed;
  for (int i = 0; i < 5; ++i) {
    Advance(3000);
    for (const std::string& r : users(round(), kNetEventUserRemoved)) removed.push_back(r);
  }
  EXPECT_EQ(removed, (std::vector<std::string>{NetHexOf(peerUser)}));
  // Back again: both lists whole once more.
  Hail(513, "Pat");
  EXPECT_EQ(users(round(), kNetEventUserListed), (std::vector<std::string>{"Pat"}));
  EXPECT_EQ(toldPeer(), (std::vector<std::string>{host, "Pat"}));
  // The peer joins the host's game lobby: it leaves the automatic lobby's lists at once, and its
  // hails there bring it back to nobody's.
  FromPeer(kLobbyJoin, {{140, testlink::Addr(server_)}}, server_);
  EXPECT_EQ(users(round(), kNetEventUserRemoved), (std::vector<std::string>{NetHexOf(peerUser)}));
  Sent();
  Advance(3000);
  Hail(513, "Pat");
  const auto later = round();
  EXPECT_TRUE(users(later, kNetEventUserListed).empty());
  EXPECT_TRUE(users(later, kNetEventUserRemoved).empty());
  EXPECT_TRUE(toldPeer().empty());
}

// A lost machine that is not this machine's lobby server reaches no screen; when it is a member
// of this machine's own lobby its server still drops it and tells the others (221), and a
// stranger's loss, or a report about a machine that is no member, sends nobody anything.
TEST_F(LobbyServer, AMembersLossDropsItAndAStrangersLossTellsNobody) {
  const LinkRecord link = testlink::Record();
  ASSERT_EQ(NETOpenRole(&link, kRoleLobbyClient), 0);
  NETStopServerThread();
  NETSetLoggedOn(1);
  NETSetLobbyServerAddr(server_);
  Hail(513, "Pat");
  FromPeer(kLobbyJoin, {{140, testlink::Addr(server_)}}, server_);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  ASSERT_EQ(MemberCount(*MemberTreeRoot(kTreeLobby)), 1u);
  EXPECT_EQ(LobbyServerHasMember(kPeer), 1);
  Sent();
  const NetAddress stranger = NetAddrMake(0, 0x51, 0, 0);
  NETPostPeerLost(stranger);
  NETRunDeferred();
  EXPECT_EQ(LobbyServerDispatch(), kNetIdle);  // nothing was reported
  FromPeer(kLobbyBroken, {{140, testlink::Addr(stranger)}}, server_);  // a member reports a stranger
  EXPECT_EQ(LobbyServerDispatch(), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(MemberCount(*MemberTreeRoot(kTreeLobby)), 1u);
  NETPostPeerLost(kPeer);
  NETRunDeferred();
  EXPECT_EQ(LobbyServerDispatch(), 0);
  EXPECT_EQ(MemberCount(*MemberTreeRoot(kTreeLobby)), 0u);
}

// Outside a game a lost connection is reported to the lobby server, which drops the member of
// that machine (its user address, whatever kind of address the report named) and tells the
// others; a lost lobby server can only be told to this machine's own lobby client (code 33).
TEST_F(LobbyServer, ABrokenConnectionOutsideAGameDropsTheMemberOrGoesBack) {
  const WinHandle events = Create(kNetEventWindow);
  const LinkRecord link = testlink::Record();
  ASSERT_EQ(NETOpenRole(&link, kRoleLobbyClient), 0);
  NETStopServerThread();
  Hail(513, "Pat");
  FromPeer(kLobbyJoin, {{140, testlink::Addr(server_)}}, server_);
  EXPECT_EQ(LobbyServerDispatch(), 0);
  ASSERT_EQ(MemberCount(*MemberTreeRoot(kTreeLobby)), 1u);
  Sent();
  NETSetLoggedOn(1);
  NETSetLobbyServerAddr(server_);
  NETSendConnectionBroken(kPeer.data());
  EXPECT_EQ(LobbyServerDispatch(), 0);
  EXPECT_EQ(MemberCount(*MemberTreeRoot(kTreeLobby)), 0u);
  for (const auto& e : Sent()) EXPECT_NE(Command(e), kLobbyBroken);  // nobody left to tell
  wintest::g_received.clear();
  NETSendConnectionBroken(server_.data());
  EXPECT_EQ(LobbyServerDispatch(), kNetIdle);  // nothing for the server
  // What the lobby client still had queued from the join goes first.
  for (int i = 0; i < 3; ++i) LobbyClientDispatch();
  for (int i = 0; i < 5; ++i) WinDeliverDelayedMessages(0);
  u32 back = 0;
  for (const auto& r : wintest::g_received) {
    back += r.hwnd == events && r.msg == kWmNetEvent && r.wParam == kNetEventGameOver ? 1 : 0;
  }
  EXPECT_EQ(back, 1u);
}

// The host creates its game before and after a joiner connected: its own logon into the game
// carries its D and H as the external address both times, so it is the game's creator; the
// joiner is not.
class GameCreator : public LobbyServer, public ::testing::WithParamInterface<bool> {};

TEST_P(GameCreator, TheHostIsItsGamesCreatorWhetherTheJoinerCameBeforeOrAfter) {
  {
    const bool joinerFirst = GetParam();
    Create(kNetEventWindow);
    const LinkRecord link = testlink::Record();
    ASSERT_EQ(NETOpenRole(&link, kRoleLobbyClient), 0);
    NETStopServerThread();
    const auto run = [] {
      for (int i = 0; i < 4; ++i) {
        LobbyServerDispatch();
        for (int k = 0; k < 4; ++k) LobbyClientDispatch();
      }
    };
    LobbyClientHailTick();
    run();
    ASSERT_EQ(NETIsLoggedOn(), 1);
    const auto joiner = [&] {
      Hail(513, "Pat");
      FromPeer(kLobbyJoin, {{140, testlink::Addr(server_)}}, server_);
      run();
    };
    if (joinerFirst) joiner();
    u8 request[37] = "Teemark test";
    EXPECT_EQ(sendcreatelobby(request), 0);
    run();
    if (!joinerFirst) joiner();
    NetAddress own{};
    NETGetOwnAddress(&own);
    EXPECT_EQ(NETIsLogonExtAddress(own), 1);
    EXPECT_EQ(NETIsLogonExtAddress(kPeer), 0);
    EXPECT_EQ(*NETGetLobbyServerAddr(), server_);
    EXPECT_EQ(MemberCount(*MemberTreeRoot(kTreeLobby)), 2u);
    Sent();
  }
}
INSTANTIATE_TEST_SUITE_P(JoinerFirstOrGameFirst, GameCreator, ::testing::Bool());

TEST_F(LobbyServer, UnknownMessagesEndTheTickAndInitTwiceIsRefused) {
  FromPeer(77, {});
  EXPECT_EQ(LobbyServerDispatch(), 16);
  EXPECT_EQ(LobbyServerInit(), kNetAlreadyStarted);
  EXPECT_EQ(LobbyServerDeInit(), 1);
  EXPECT_EQ(LobbyServerDeInit(), kNetNotStarted);
  EXPECT_EQ(LobbyServerDispatch(), kNetNotStarted);
  EXPECT_EQ(*MemberTreeRoot(kTreeLobby), 0);
}

}  // namespace
