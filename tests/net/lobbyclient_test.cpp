// The lobby client against a second machine played by the TESTLINK peer (its own encoder and
// decoder), in one process: its rules, its edge cases and its bad input. What it tells the
// screens is read from the network message window (3990) and the request window (3992) as they
// receive message 576.
#include "net/lobbyclient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "net/logonrecord.h"
#include "net/netcore.h"
#include "net/support/netfixture.h"
#include "net/zamp.h"
#include "window/winloop.h"

namespace {

using testlink::Bytes;
using testlink::Element;

struct Heard {
  WindowID wid = 0;
  u16 code = 0;
  std::vector<u8> block;
};
std::vector<Heard> g_heard;
std::vector<WindowID> g_windowIds;

i16 EventProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmNetEvent) {
    Heard h{0, wParam, {}};
    for (WindowID wid : g_windowIds) {
      if (WinWindowIDExists(wid) && WinGetWinHandleFromWindowID(wid) == hwnd) h.wid = wid;
    }
    u8* bytes = nullptr;
    // Codes whose lParam is a block: the lists, the logon data, texts and addresses to validate.
    const bool block = wParam <= 5 || wParam == 8 || wParam == 19;
    if (block && lParam != 0 && MemGetPointerFromID(static_cast<MemHandle>(lParam), &bytes) == 0) {
      MemHandle handle = static_cast<MemHandle>(lParam);
      h.block.assign(bytes, bytes + MemGetSizeofMemoryBlock(handle));
      MemFreeMemory(&handle);  // the screens own the blocks
    }
    g_heard.push_back(h);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}
constexpr u16 kEventClass = 311;

const NetAddress kServer = NetAddrMake(0, 0x5E, 4, 1);  // the peer's lobby server
const NetAddress kPeerMachine = NetAddrMake(0, 0x5E, 0, 0);

Bytes U16(u16 v) { return {static_cast<u8>(v), static_cast<u8>(v >> 8)}; }
Bytes Name(const std::string& name) {
  Bytes b(32, 0);
  std::memcpy(b.data(), name.data(), std::min<size_t>(name.size(), 32));
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class LobbyClient : public nettest::NetTest {
 protected:
  void SetUp() override {
    nettest::NetTest::SetUp();
    g_heard.clear();
    g_windowIds = {kNetEventWindow, kNetRequestWindow};
    WinRegisterClass(kEventClass, 0, &EventProc);
    Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1, 0, kEventClass);
    Create(kNetRequestWindow, kWinRootHandle, 0, 0, 1, 1, 0, kEventClass);
    StartWithTestLink({kRoleLobbyClient});
    testlink::AddMachine(kServer);
    testlink::TakeInbox();
  }
  // A lobby packet from the peer: command, to this machine, class 5, from `from`.
  void FromPeer(u8 command, std::vector<Element> elements, const NetAddress& from = kServer) {
    elements.insert(elements.begin(), {{1, {command}}, {134, testlink::Addr(own_)}, {135, testlink::Addr(from)},
                                       {136, {kClassLobbyClient}}});
    testlink::Deliver(testlink::Encode(elements));
  }
  u16 Dispatch() {
    const u16 result = LobbyClientDispatch();
    for (int i = 0; i < 50; ++i) WinDeliverDelayedMessages(0);
    return result;
  }
  std::vector<u16> Codes(WindowID wid = kNetEventWindow) const {
    std::vector<u16> codes;
    for (const Heard& h : g_heard) {
      if (h.wid == wid) codes.push_back(h.code);
    }
    return codes;
  }
  // Commands of the packets this machine sent the peer.
  static std::vector<std::vector<Element>> Sent() {
    std::vector<std::vector<Element>> out;
    for (const Bytes& b : testlink::TakeInbox()) {
      std::vector<Element> e;
      if (testlink::Decode(b, &e)) out.push_back(e);
    }
    return out;
  }
  // The peer's logon reply with the given counts.
  void LogonReply(u16 users, u16 lobbies, u16 games) {
    FromPeer(kLobbyLogonReply, {{141, Name("Peer lobby")},
                                {142, U16(users)},
                                {143, U16(lobbies)},
                                {144, U16(games)},
                                {145, Bytes(10, 0)}});
  }
};

TEST_F(LobbyClient, AServerAnnouncedTwiceKeepsItsFirstAddress) {
  EXPECT_EQ(Addserver(NetAddrMake(0, 1, 4, 1), "Green"), 0);
  EXPECT_EQ(Addserver(NetAddrMake(0, 2, 4, 1), "Links"), 1);
  EXPECT_EQ(Addserver(NetAddrMake(0, 3, 4, 1), "Green"), kNoServer);
  ASSERT_NE(GetServerNode(0), nullptr);
  EXPECT_EQ(GetServerNode(0)->address, NetAddrMake(0, 1, 4, 1));
  EXPECT_EQ(GetServerNode(2), nullptr);
  // Announced by the server messages too (196 to 198).
  FromPeer(kLobbyServerAnnounce2, {{204, {'F', 'a', 'i', 'r', 0}}}, NetAddrMake(0, 9, 4, 1));
  EXPECT_EQ(Dispatch(), 0);
  ASSERT_NE(GetServerNode(2), nullptr);
  EXPECT_STREQ(GetServerNode(2)->name, "Fair");
  FreeServerList();
  EXPECT_EQ(GetServerNode(0), nullptr);
  // With no server known the default list cannot be asked for.
  EXPECT_EQ(SendListRequest(0), kLcNoMemory);
}

TEST_F(LobbyClient, AHandlersSeventeenStopsTheDispatcherForThatPollOnly) {
  FromPeer(kLobbyLogonReply, {{141, Name("no counts")}});  // 142 to 145 missing
  FromPeer(kLobbyText, {{11, {'h', 'i', 0}}, {15, Name("Pat")}});
  EXPECT_EQ(Dispatch(), kLcMissing);
  EXPECT_TRUE(Codes().empty());
  EXPECT_EQ(NETIsLoggedOn(), 0);
  EXPECT_EQ(Dispatch(), 0);
  ASSERT_EQ(Codes(), std::vector<u16>{kNetEventText});
  EXPECT_STREQ(reinterpret_cast<const char*>(g_heard[0].block.data()), "hi");
  EXPECT_STREQ(reinterpret_cast<const char*>(g_heard[0].block.data() + 140), "Pat");
  EXPECT_EQ(Dispatch(), kNetIdle);  // nothing left
}

TEST_F(LobbyClient, TheDiffersFlagTellsTheRequestWindowOnce) {
  NETSetExtAddrMatches(0);
  NETSetExtAddrDiffers(1);
  for (int tick = 0; tick < 5; ++tick) {
    LobbyClientHailTick();
    Advance(1000);
    for (int i = 0; i < 5; ++i) WinDeliverDelayedMessages(0);
  }
  EXPECT_EQ(Codes(kNetRequestWindow), std::vector<u16>{kNetEventKeepAlive});
  EXPECT_TRUE(Sent().empty());  // and no hail while the address does not match
}

TEST_F(LobbyClient, TheHailGoesEveryThreeSecondsWhileTheAddressMatches) {
  LobbyClientHailTick();
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);  // 195 to the servers, 194 to the peers
  EXPECT_EQ(testlink::Find(sent[0], 1)->data, Bytes{kLobbyHail});
  EXPECT_EQ(testlink::Find(sent[0], 136)->data, Bytes{kClassLobbyServer});
  EXPECT_EQ(testlink::Find(sent[0], 4)->data, U16(513));
  EXPECT_EQ(testlink::Find(sent[1], 1)->data, Bytes{kLobbyPeerHail});
  EXPECT_EQ(testlink::Find(sent[1], 136)->data, Bytes{kClassToLobbyClient});
  Advance(2999);
  LobbyClientHailTick();
  EXPECT_TRUE(Sent().empty());
  Advance(1);
  LobbyClientHailTick();
  EXPECT_EQ(Sent().size(), 2u);
}

// The first created message logs this machine on (code 6); then created users are accepted only
// from the lobby server's exact address or from a machine (C and L zero).
TEST_F(LobbyClient, CreatedUsersFromAServerDifferingInCOrLPostNothing) {
  const auto users = [](const std::string& name) {
    return std::vector<Element>{{132, {1}}, {151, {155}}, {138, testlink::Addr(NetAddrMake(0, 0x77, 3, 0))},
                                {155, Name(name)}, {4, U16(513)}};
  };
  FromPeer(kLobbyCreated, users("Alex"), NetAddrMake(0, 0x5E, 4, 2));
  EXPECT_EQ(Dispatch(), kLcRefused);
  EXPECT_EQ(Codes(), std::vector<u16>{kNetEventReturnToLobby});
  EXPECT_EQ(NETIsLoggedOn(), 1);
  FromPeer(kLobbyCreated, users("Alex"), kPeerMachine);
  EXPECT_EQ(Dispatch(), 0);
  ASSERT_EQ(Codes(), (std::vector<u16>{kNetEventReturnToLobby, kNetEventUserListed}));
  const std::vector<u8>& entry = g_heard.back().block;
  ASSERT_EQ(entry.size(), kLobbyEntrySize);
  NetAddress a{};
  std::memcpy(a.data(), entry.data(), 10);
  EXPECT_EQ(a, NetAddrMake(0, 0x77, 3, 0));
  EXPECT_EQ(entry[10], kEntryUser);
  EXPECT_STREQ(reinterpret_cast<const char*>(entry.data() + 14), "Alex");
  EXPECT_EQ(entry[46], 1);
  u16 u = 0, l = 0, gm = 0;
  ASSERT_EQ(NETGetLobbyCounts(&u, &l, &gm), 0);
  EXPECT_EQ(u, 1);
}

// A connection lost (211), a member broke (221) and a keep-alive answer (22) change this
// machine's screens: taken from the lobby server it logged on at, and from no other machine; a
// game start (152) from another machine opens no game role. A stream of keep-alive answers keeps
// one 60-s watchdog waiting at the request window, not one each.
TEST_F(LobbyClient, OnlyItsOwnLobbyServerSendsItBackOrStartsItsGame) {
  NETSetLoggedOn(1);
  NETSetLobbyServerAddr(kServer);
  const NetAddress stranger = NetAddrMake(0, 0x51, 0, 0);
  struct Case {
    u8 command;
    std::vector<Element> elements;
    u16 code;  // what the lobby server's packet posts to the network message window
  };
  const std::vector<Case> cases = {
      {kLobbyLost, {}, kNetEventGameOver},
      {kLobbyBroken, {{140, testlink::Addr(NetAddrMake(0, 0x77, 3, 0))}}, kNetEventGameOver},
      {kLobbyKeepAliveAnswer, {}, kNetEventKeepAlive},
  };
  for (const Case& c : cases) {
    g_heard.clear();
    FromPeer(c.command, c.elements, stranger);
    Dispatch();
    EXPECT_TRUE(Codes().empty()) << "from a stranger: " << int(c.command);
    FromPeer(c.command, c.elements, kServer);
    Dispatch();
    EXPECT_EQ(Codes(), std::vector<u16>{c.code}) << "from the lobby server: " << int(c.command);
  }
  const u16 waiting = WinCountDelayedMessages();
  FromPeer(kLobbyKeepAliveAnswer, {}, kServer);
  FromPeer(kLobbyKeepAliveAnswer, {}, kServer);
  Dispatch();
  EXPECT_EQ(WinCountDelayedMessages(), waiting);
  g_heard.clear();
  FromPeer(kLobbyGameStart, {{149, Cat({Bytes{0, 0x51, 0, 0, 0}, Bytes{0, 0x52, 0, 0, 0}})}}, stranger);
  Dispatch();
  EXPECT_EQ(NETIsRoleRunning(kRoleLobbyClient), 1);
  EXPECT_EQ(NETIsRoleRunning(kRoleGameClient), 0);
  EXPECT_EQ(NETIsGameActive(), 0);
  EXPECT_TRUE(Codes().empty());
}

// Peer hails with another version get the upgrade text: to this machine when the peer is newer
// (514; it arrives here as a text, code 8), to the peer when it is older (512).
TEST_F(LobbyClient, PeerHailsOfAnotherVersionGetTheUpgradeText) {
  NETSetExtAddrMatches(0);
  FromPeer(kLobbyPeerHail, {{205, Name("Old")}, {4, U16(514)}}, kPeerMachine);
  EXPECT_EQ(Dispatch(), 0);  // the hail, then the text it sent this machine over INTERNAL
  ASSERT_EQ(Codes(), std::vector<u16>{kNetEventText});
  EXPECT_STREQ(reinterpret_cast<const char*>(g_heard[0].block.data()),
               "You have an old version upgrade - From PeerHailReceive");
  Sent();
  FromPeer(kLobbyPeerHail, {{205, Name("Old")}, {4, U16(512)}}, kPeerMachine);
  EXPECT_EQ(Dispatch(), 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(testlink::Find(sent[0], 1)->data, Bytes{kLobbyText});
  EXPECT_EQ(testlink::Find(sent[0], 134)->data, testlink::Addr(kPeerMachine));
  const Bytes text = testlink::Find(sent[0], 11)->data;
  EXPECT_EQ(std::string(text.begin(), text.end() - 1), "You have an old version upgrade - From PeerHailReceive");
  // A hail of this version is answered with a created message about this machine.
  FromPeer(kLobbyPeerHail, {{205, Name("New")}, {4, U16(513)}}, kPeerMachine);
  EXPECT_EQ(Dispatch(), 0);
  const auto reply = Sent();
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(testlink::Find(reply[0], 1)->data, Bytes{kLobbyCreated});
  EXPECT_EQ(testlink::Find(reply[0], 138)->data, testlink::Addr(own_));
  // While the address matches, peer hails are not answered.
  NETSetExtAddrMatches(1);
  FromPeer(kLobbyPeerHail, {{205, Name("New")}, {4, U16(513)}}, kPeerMachine);
  EXPECT_EQ(Dispatch(), kLcRefused);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(LobbyClient, ALogonReplyAsksOnlyForTheListsItCounts) {
  LogonReply(65535, 65535, 65535);
  EXPECT_EQ(Dispatch(), 0);
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(NETIsLoggedOn(), 1);
  EXPECT_EQ(Codes(), std::vector<u16>{kNetEventReturnToLobby});
  EXPECT_EQ(*NETGetLobbyServerAddr(), kServer);
  EXPECT_STREQ(NETGetLogonRecord()->lobbyName, "Peer lobby");
  // Counts not given are none so far: a game created then is one game (never 65535 + 1).
  u16 users = 0, lobbies = 0, games = 0;
  ASSERT_EQ(NETGetLobbyCounts(&users, &lobbies, &games), 0);
  EXPECT_EQ(users, 0);
  EXPECT_EQ(lobbies, 0);
  EXPECT_EQ(games, 0);
  FromPeer(kLobbyCreated, {{132, {3}}, {151, {156}}, {138, testlink::Addr(kServer)}, {156, Name("Game")}, {4, U16(513)}});
  EXPECT_EQ(Dispatch(), 0);
  ASSERT_EQ(NETGetLobbyCounts(&users, &lobbies, &games), 0);
  EXPECT_EQ(games, 1);
  Sent();
  LogonReply(2, 65535, 0);
  EXPECT_EQ(Dispatch(), 0);
  ASSERT_EQ(NETGetLobbyCounts(&users, &lobbies, &games), 0);
  EXPECT_EQ(users, 2);
  EXPECT_EQ(games, 0);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(testlink::Find(sent[0], 1)->data, Bytes{kLobbyListRequest});
  EXPECT_EQ(testlink::Find(sent[0], 132)->data, Bytes{1});
  EXPECT_EQ(testlink::Find(sent[0], 151)->data, Bytes{155});
  EXPECT_EQ(testlink::Find(sent[1], 132)->data, Bytes{3});
  EXPECT_EQ(testlink::Find(sent[1], 134)->data, testlink::Addr(kServer));
}

// The external address of a logon reply (element 133, D and H) tells a joiner from the machine
// running the lobby: another machine's stops this machine's hails (its lobby lives elsewhere),
// this machine's own keeps them; the automatic lobby's logon (a machine sent back there from a
// game or a game's room), which names no machine, keeps them too, so that the machine is listed
// there again and hears who is online and which games it can join.
TEST_F(LobbyClient, OnlyAnotherMachinesExternalAddressStopsTheHails) {
  const Bytes own(own_.begin(), own_.begin() + 5);
  const struct {
    const char* what;
    Bytes ext;
    u16 matches, differs;
  } cases[] = {
      {"another machine", {0, 0x5E, 0, 0, 0}, 0, 1},
      {"this machine", own, 1, 0},
      {"the automatic lobby", Bytes(5, 0), 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NETSetExtAddrMatches(1);
    NETSetExtAddrDiffers(0);
    FromPeer(kLobbyLogonReply, {{141, Name("WildCard")},
                                {142, U16(65535)},
                                {143, U16(65535)},
                                {144, U16(65535)},
                                {145, Bytes(10, 0)},
                                {133, c.ext}});
    // (A hail of the case before may come back first: a peer hail is not answered while the
    // address matches, which ends that poll.)
    for (int i = 0; i < 3; ++i) Dispatch();
    EXPECT_EQ(NETExtAddrMatches(), c.matches);
    EXPECT_EQ(NETExtAddrDiffers(), c.differs);
    Sent();
    Advance(3000);
    LobbyClientHailTick();
    EXPECT_EQ(Sent().size(), c.matches != 0 ? 2u : 0u);  // the hails, 195 and 194
  }
}

TEST_F(LobbyClient, RemovalsPostByTheirKindAndAKindTwoPostsNothing) {
  LogonReply(65535, 65535, 65535);
  Dispatch();
  g_heard.clear();
  FromPeer(kLobbyRemoved, {{138, Cat({testlink::Addr(NetAddrMake(0, 1, 2, 0)), testlink::Addr(NetAddrMake(0, 2, 3, 0)),
                                      testlink::Addr(NetAddrMake(0, 3, 1, 0)), testlink::Addr(NetAddrMake(0, 4, 4, 0))})}});
  EXPECT_EQ(Dispatch(), 0);
  EXPECT_EQ(Codes(), (std::vector<u16>{kNetEventUserRemoved, kNetEventLobbyRemoved, kNetEventGameRemoved}));
  // From anyone but the lobby server: nothing.
  FromPeer(kLobbyRemoved, {{138, testlink::Addr(NetAddrMake(0, 2, 3, 0))}}, kPeerMachine);
  EXPECT_EQ(Dispatch(), 0);
  EXPECT_EQ(Codes().size(), 3u);
}

// The members of the room this machine is in are known to it (its link keeps their connections
// to it when its table is full): a user its lobby server creates there, by machine whatever kind
// of address names it, until the server removes it; nobody before the logon.
TEST_F(LobbyClient, TheRoomsMembersAreKnownUntilTheirServerRemovesThem) {
  const NetAddress member = NetAddrMake(0, 0x77, 3, 0), machine = NetAddrMake(0, 0x77, 0, 0);
  EXPECT_EQ(LobbyClientKnowsUser(machine), 0);
  LogonReply(65535, 65535, 65535);
  Dispatch();
  EXPECT_EQ(LobbyClientKnowsUser(machine), 0);
  FromPeer(kLobbyCreated, {{132, {1}}, {151, {155}}, {138, testlink::Addr(member)}, {155, Name("Alex")}, {4, U16(513)}});
  EXPECT_EQ(Dispatch(), 0);
  EXPECT_EQ(LobbyClientKnowsUser(machine), 1);
  EXPECT_EQ(LobbyClientKnowsUser(member), 1);
  EXPECT_EQ(LobbyClientKnowsUser(NetAddrMake(0, 0x78, 0, 0)), 0);
  FromPeer(kLobbyRemoved, {{138, testlink::Addr(member)}});
  EXPECT_EQ(Dispatch(), 0);
  EXPECT_EQ(LobbyClientKnowsUser(machine), 0);
}

// The games count follows the games heard of by address, not the messages (the lobby screen's
// "no games" notice reads it). A joiner back in the automatic lobby after a game logs on there
// (no count given: none), hears the old game withdrawn (a record it never heard of since the
// logon), then the host's new game created, and that again at each hail. Worked by hand from the
// games really listed after each step: none, none, one, one, one, none, none. Counted per message
// the withdrawal wrapped the count to 65535 and the new game made it 0 beside its box; the hails
// then drove it up past the one game listed.
TEST_F(LobbyClient, TheGamesCountFollowsTheGamesHeardOfNotTheMessages) {
  const NetAddress oldGame = NetAddrMake(0, 0x5E, 4, 1), newGame = NetAddrMake(0, 0x5E, 4, 2);
  const auto created = [&](const NetAddress& game, const char* name) {
    FromPeer(kLobbyCreated, {{132, {3}}, {151, {156}}, {138, testlink::Addr(game)}, {156, Name(name)}, {4, U16(513)}});
  };
  const auto removed = [&](const NetAddress& game) { FromPeer(kLobbyRemoved, {{138, testlink::Addr(game)}}); };
  const auto games = [] {
    u16 users = 0, lobbies = 0, count = 0;
    EXPECT_EQ(NETGetLobbyCounts(&users, &lobbies, &count), 0);
    return count;
  };
  LogonReply(65535, 65535, 65535);
  ASSERT_EQ(Dispatch(), 0);
  struct Step {
    const char* what;
    std::function<void()> send;
    u16 games;
  } steps[] = {
      {"the old game withdrawn", [&] { removed(oldGame); }, 0},
      {"the new game created", [&] { created(newGame, "Second round"); }, 1},
      {"the next hail's record", [&] { created(newGame, "Second round"); }, 1},
      {"a hail's record under a new name", [&] { created(newGame, "Sunday four"); }, 1},
      {"the new game withdrawn", [&] { removed(newGame); }, 0},
      {"withdrawn again", [&] { removed(newGame); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.send();
    ASSERT_EQ(Dispatch(), 0);
    EXPECT_EQ(games(), step.games);
  }
  // A logon that counts two games not listed yet: a removal of one not heard of counts down
  // (the count held it), the listing of the other leaves the count, the removals of both end at
  // none, and one more removal never wraps it.
  LogonReply(1, 0, 2);
  ASSERT_EQ(Dispatch(), 0);
  EXPECT_EQ(games(), 2);
  removed(oldGame);
  ASSERT_EQ(Dispatch(), 0);
  EXPECT_EQ(games(), 1);
  FromPeer(kLobbyListing, {{132, {3}}, {151, {156}}, {25, {2}}, {138, testlink::Addr(newGame)}, {156, Name("G")}});
  ASSERT_EQ(Dispatch(), 0);
  EXPECT_EQ(games(), 1);
  for (u16 expected : {0, 0}) {
    removed(newGame);
    ASSERT_EQ(Dispatch(), 0);
    EXPECT_EQ(games(), expected);
  }
  // A listing of more games than the logon counted counts them all.
  FromPeer(kLobbyListing, {{132, {3}}, {151, {156}}, {25, {2}}, {138, Cat({testlink::Addr(oldGame), testlink::Addr(newGame)})},
                           {156, Cat({Name("A"), Name("B")})}});
  ASSERT_EQ(Dispatch(), 0);
  EXPECT_EQ(games(), 2);
}

// Bad lists: a length that is no whole number of rows is refused (17) and posts nothing; names
// shorter than the list leave the rest empty; an unterminated name and a 2000-byte text are cut
// and terminated.
TEST_F(LobbyClient, BadListsAndLongTextsAreRefusedOrCutNeverOverrun) {
  LogonReply(65535, 65535, 65535);
  Dispatch();
  g_heard.clear();
  FromPeer(kLobbyListing, {{132, {3}}, {151, {156}}, {25, {2}}, {138, Bytes(15, 1)}, {156, Name("G")}});
  EXPECT_EQ(Dispatch(), kLcMissing);
  FromPeer(kLobbyListing, {{132, {1}}, {151, {155}}, {25, {2}}, {149, Bytes(3, 1)}});
  EXPECT_EQ(Dispatch(), kLcMissing);
  EXPECT_TRUE(Codes().empty());
  // Three users, a name element of 40 bytes without a terminator: the first name cut at 31,
  // the others empty.
  const Bytes users = Cat({{0, 1, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 3, 0, 0, 0}});
  FromPeer(kLobbyListing, {{132, {1}}, {151, {155}}, {25, {2}}, {149, users}, {155, Bytes(40, 'n')}});
  EXPECT_EQ(Dispatch(), 0);
  ASSERT_EQ(Codes(), (std::vector<u16>{1, 1, 1}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_heard[0].block.data() + 14)), std::string(31, 'n'));
  EXPECT_STREQ(reinterpret_cast<const char*>(g_heard[1].block.data() + 14), "");
  EXPECT_EQ(g_heard[2].block[1], 3);  // H of the third, C and L zero
  EXPECT_EQ(g_heard[2].block[5], 0);
  // A listing of 20 users with 30 names: 20 entries, each with its own name.
  g_heard.clear();
  Bytes twenty, thirty;
  for (u8 i = 0; i < 20; ++i) twenty.insert(twenty.end(), {0, static_cast<u8>(i + 1), 0, 0, 0});
  for (u8 i = 0; i < 30; ++i) {
    const Bytes n = Name("user" + std::to_string(i));
    thirty.insert(thirty.end(), n.begin(), n.end());
  }
  FromPeer(kLobbyListing, {{132, {1}}, {151, {155}}, {25, {2}}, {149, twenty}, {155, thirty}});
  EXPECT_EQ(Dispatch(), 0);
  ASSERT_EQ(Codes().size(), 20u);
  EXPECT_STREQ(reinterpret_cast<const char*>(g_heard[19].block.data() + 14), "user19");
  EXPECT_EQ(g_heard[19].block[1], 20);
  g_heard.clear();
  FromPeer(kLobbyText, {{11, Bytes(2000, 't')}, {15, Bytes(50, 'p')}});
  EXPECT_EQ(Dispatch(), 0);
  ASSERT_EQ(Codes(), std::vector<u16>{kNetEventText});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_heard[0].block.data())), std::string(127, 't'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_heard[0].block.data() + 140)), std::string(31, 'p'));
}

// A text's sender (bytes 128 to 137 of the block, by which the chat colours a line as one's own or
// another's): the packet's source, unless the lobby that relayed it names the line's own machine
// in element 138; an element 138 that is not exactly one address is ignored.
TEST_F(LobbyClient, ARelayedTextNamesTheMachineThatWroteIt) {
  const NetAddress writer = NetAddrMake(0, 0x77, 3, 0);
  struct Case {
    const char* what;
    std::vector<Element> extra;
    NetAddress sender;
  };
  const Case cases[] = {
      {"no element 138", {}, kServer},
      {"the writer", {{138, testlink::Addr(writer)}}, writer},
      {"nine bytes", {{138, Bytes(9, 7)}}, kServer},
      {"two addresses", {{138, Bytes(20, 7)}}, kServer},
  };
  for (const Case& c : cases) {
    g_heard.clear();
    std::vector<Element> elements{{11, {'h', 'i', 0}}, {15, Name("Pat")}};
    elements.insert(elements.end(), c.extra.begin(), c.extra.end());
    FromPeer(kLobbyText, elements);
    EXPECT_EQ(Dispatch(), 0) << c.what;
    ASSERT_EQ(Codes(), std::vector<u16>{kNetEventText}) << c.what;
    EXPECT_EQ(Bytes(g_heard[0].block.begin() + 128, g_heard[0].block.begin() + 138), testlink::Addr(c.sender))
        << c.what;
    EXPECT_STREQ(reinterpret_cast<const char*>(g_heard[0].block.data()), "hi") << c.what;
  }
}

// The senders' destinations and classes: a text to the empty address goes as class 7, to a lobby
// (C 1) as 6; a start request carries the peer list and frees it.
TEST_F(LobbyClient, SendersPickTheirDestinationAndClass) {
  u8 block[kLobbyMessageSize] = {};
  std::strcpy(reinterpret_cast<char*>(block), "hello");
  std::strcpy(reinterpret_cast<char*>(block + 140), "Me");
  EXPECT_EQ(sendmessagetoaddress(NetAddress{}, block), 0);
  EXPECT_EQ(sendmessagetoaddress(NetAddrMake(0, 0x5E, 1, 0), block), 0);
  auto sent = Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(testlink::Find(sent[0], 136)->data, Bytes{kClassToLobbyClient});
  EXPECT_EQ(testlink::Find(sent[1], 136)->data, Bytes{kClassLobbyServer});
  EXPECT_EQ(testlink::Find(sent[1], 11)->data, (Bytes{'h', 'e', 'l', 'l', 'o', 0}));
  EXPECT_EQ(testlink::Find(sent[1], 15)->data, (Bytes{'M', 'e', 0}));
  // The start request.
  NETSetLobbyServerAddr(kServer);
  const u32 memStart = MemGetUsage(nullptr);
  MemHandle list = 0, request = 0;
  u8* rows = nullptr;
  u8* bytes = nullptr;
  ASSERT_EQ(MemAllocateMemory(10, &list, &rows, static_cast<MemoryId>(143), 0), 0);
  for (u8 i = 0; i < 10; ++i) rows[i] = i;
  ASSERT_EQ(MemAllocateMemory(4, &request, &bytes, static_cast<MemoryId>(143), 0), 0);
  std::memcpy(bytes, &list, 2);
  bytes[2] = 2;
  bytes[3] = 4;
  EXPECT_EQ(SendGameStartRequest(request), 0);
  EXPECT_EQ(LobbyStartRequested(), 1);
  EXPECT_EQ(MemGetUsage(nullptr), memStart);
  sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(testlink::Find(sent[0], 1)->data, Bytes{kLobbyStartRequest});
  EXPECT_EQ(testlink::Find(sent[0], 149)->data, (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(testlink::Find(sent[0], 33)->data, U16(2));
  EXPECT_EQ(testlink::Find(sent[0], 16)->data, U16(4));
}

}  // namespace
