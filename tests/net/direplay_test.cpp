// The DirectPlay link driver on the session service's in-process provider: this process's
// network is one machine, and a bare service object of the test is the other, so both ends of
// every exchange are seen. The receive thread's round (1000 ms) passes only when the test moves
// the clock, or when a message for this machine's player wakes it.
//
// Expected values follow the driver's rules: one record per provider (driver 3, instance the
// provider's kind, available 0, enabled only by ENABLED=YES); a host's server player is 1 and
// the first joiner's id is 2 (the service's numbering); the host's NetAddress travels in the
// session's user words, bytes 0-3, 4-7 and 8-9.
#include "net/direplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "net/localserver.h"
#include "net/lobbyclient.h"
#include "net/lookup.h"
#include "net/netcore.h"
#include "net/support/netfixture.h"
#include "platform/dplay.h"
#include "support/loopback.h"
#include "support/until.h"
#include "support/process.h"

namespace {

using testsupport::Until;

constexpr u32 kOwnH = 0x1234;
const NetAddress kPeer = NetAddrMake(0, 0x7E57, 0, 0);

struct Found {
  std::vector<dp::SessionDesc> sessions;
};
bool CollectSession(const dp::SessionDesc* session, u32*, u32 flags, void* context) {
  if (flags & dp::DPESC_TIMEDOUT) return false;
  static_cast<Found*>(context)->sessions.push_back(*session);
  return true;
}

// The other machine: a bare object of the service, with its own player.
struct OtherMachine {
  std::unique_ptr<dp::DirectPlay> play;
  dp::DPID id = 0;
  explicit OtherMachine(const dp::Guid& provider) {
    EXPECT_EQ(dp::DirectPlay::Create(&play), dp::DP_OK);
    EXPECT_EQ(play->InitializeConnection(provider.b, 16, 0), dp::DP_OK);
  }
  void Host(const char* name, const NetAddress& address) {
    dp::SessionDesc desc;
    desc.application = dp::kGuidTeemark;
    desc.maxPlayers = 4;
    std::snprintf(desc.name, sizeof desc.name, "%s", name);
    std::memcpy(&desc.user1, address.data(), 4);
    std::memcpy(&desc.user2, address.data() + 4, 4);
    u16 low = 0;
    std::memcpy(&low, address.data() + 8, 2);
    desc.user3 = low;
    ASSERT_EQ(play->Open(desc, dp::DPOPEN_CREATE), dp::DP_OK);
    ASSERT_EQ(play->CreatePlayer(&id, "peer", nullptr, dp::DPPLAYER_SERVERPLAYER), dp::DP_OK);
  }
  std::vector<dp::SessionDesc> Sessions() {
    dp::SessionDesc ask;
    ask.application = dp::kGuidTeemark;
    Found found;
    play->EnumSessions(ask, 0, &CollectSession, &found, dp::DPENUMSESSIONS_ASYNC);
    return found.sessions;
  }
  // The next message, with its sender and addressee.
  bool Take(testlink::Bytes* out, dp::DPID* from = nullptr, dp::DPID* to = nullptr) {
    out->assign(dp::kMaxMessage, 0);
    u32 size = dp::kMaxMessage;
    dp::DPID f = 0, t = 0;
    if (play->Receive(&f, &t, dp::DPRECEIVE_ALL, out->data(), &size) != dp::DP_OK) return false;
    out->resize(size);
    if (from) *from = f;
    if (to) *to = t;
    return true;
  }
  dp::HRESULT Send(dp::DPID to, const testlink::Bytes& bytes) {
    return play->Send(id, to, 0, bytes.data(), static_cast<u32>(bytes.size()));
  }
};

class DirectPlayDriver : public nettest::NetTest {
 protected:
  void SetUp() override {
    nettest::NetTest::SetUp();
    dp::ClearProviders();
    ASSERT_TRUE(dp::RegisterProvider(dp::kGuidProviderLoopback, "LOOPBACK", dp::Transport::Loopback));
    NscSetGameName("Demo Links");
  }
  void TearDown() override {
    nettest::NetTest::TearDown();
  }
  void WriteSettings(const std::string& sections = "[LOOPBACK]\nENABLED=YES\n") {
    testsupport::WriteFile("GOLFLNK.INI", "[GLOBAL]\nADDRESS=0 " + std::to_string(kOwnH) + " 0 0\n" + sections);
  }
  // The first DirectPlay record after start-up.
  LinkRecord* Record(u32 nth = 0) {
    for (u32 i = 0; NETGetLinkRecord(i) != nullptr; ++i) {
      if (NETGetLinkRecord(i)->driverId == kDriverDirectPlay && nth-- == 0) return NETGetLinkRecord(i);
    }
    return nullptr;
  }
  void Start() {
    WriteSettings();
    ASSERT_EQ(NETStartup(), 0);
    NETGetOwnAddress(&own_);
    ASSERT_NE(Record(), nullptr);
  }
  bool PeerKnown() {
    LookupIterator iterator = 0;
    MemHandle data = 0;
    return LookupFindEntry(&iterator, kPeer, 3, &data, nullptr) == kLookupOk;
  }
  // Everything of a route class that arrives within `until`.
  std::vector<testlink::Bytes> Collect(u8 routeClass, size_t want) {
    std::vector<testlink::Bytes> got;
    Until([&] {
      for (auto& p : nettest::Drain(routeClass)) got.push_back(p);
      return got.size() >= want;
    });
    return got;
  }
};

// One record per provider, in the service's order: the provider's kind as instance, its index,
// usable, never available; enabled only by an ENABLED of exactly "YES"; a missing section, or a
// section without ENABLED, gets ENABLED=NO. Without providers no record is made.
TEST_F(DirectPlayDriver, SetUpFillsOneRecordPerProviderAndWritesEnabledNo) {
  dp::ClearProviders();
  const struct {
    dp::Guid guid;
    const char* name;
    u32 kind;
    u16 enabled;
  } providers[] = {{dp::kGuidProviderIpx, "IPX", 0, 1},          {dp::kGuidProviderTcpip, "TCP/IP", 1, 0},
                   {dp::kGuidProviderModem, "Modem", 2, 0},       {dp::kGuidProviderSerial, "Serial", 3, 0},
                   {dp::kGuidProviderLoopback, "LOOPBACK", 0xFFFFFFFFu, 0}};
  for (const auto& p : providers) ASSERT_TRUE(dp::RegisterProvider(p.guid, p.name, dp::Transport::Loopback));
  WriteSettings("[IPX]\nENABLED=YES\n[TCP/IP]\nENABLED=yes\n[Modem]\nLINKNAME=m\n");
  ASSERT_EQ(NETStartup(), 0);
  for (u32 i = 0; i < 5; ++i) {
    const LinkRecord* r = Record(i);
    ASSERT_NE(r, nullptr) << i;
    EXPECT_STREQ(r->name, providers[i].name);
    EXPECT_EQ(r->instance, providers[i].kind) << r->name;
    EXPECT_EQ(r->driverWord, i);
    EXPECT_EQ(r->usable, 1);
    EXPECT_EQ(r->available, 0);
    EXPECT_EQ(r->enabled, providers[i].enabled) << r->name;
  }
  char value[kIniValueSize];
  for (const char* section : {"Modem", "Serial", "LOOPBACK"}) {
    ASSERT_EQ(IniGetString("GOLFLNK.INI", section, "ENABLED", value), 1) << section;
    EXPECT_STREQ(value, "NO");
  }
  ASSERT_EQ(IniGetString("GOLFLNK.INI", "TCP/IP", "ENABLED", value), 1);
  EXPECT_STREQ(value, "yes");  // present: kept as written
  NETShutdown();
  dp::ClearProviders();
  ASSERT_EQ(NETStartup(), 0);  // the other drivers' links remain
  EXPECT_EQ(Record(), nullptr);
}

// Role 2 hosts the session (named after the game, the host's address in its user words) with
// the server player 1; the other machine finds it, joins, and its packet reaches this machine's
// lobby server from its id; the answer to its address goes to that id.
TEST_F(DirectPlayDriver, TheLobbyServerHostsTheSessionAndAnswersTheJoinersId) {
  Start();
  ASSERT_EQ(NETOpenRole(Record(), kRoleLobbyServer), 0);
  NETStopServerThread();  // the test reads the lobby server's queue
  EXPECT_EQ(DIREPPlayerId(), dp::DPID_SERVERPLAYER);
  EXPECT_EQ(Record()->spare, 1);
  OtherMachine other(dp::kGuidProviderLoopback);
  const auto sessions = other.Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_STREQ(sessions[0].name, "Demo Links");
  EXPECT_EQ(sessions[0].maxPlayers, 4u);
  NetAddress host{};
  std::memcpy(host.data(), &sessions[0].user1, 4);
  std::memcpy(host.data() + 4, &sessions[0].user2, 4);
  const u16 low = static_cast<u16>(sessions[0].user3);
  std::memcpy(host.data() + 8, &low, 2);
  EXPECT_EQ(host, own_);
  ASSERT_EQ(other.play->Open(sessions[0], dp::DPOPEN_JOIN), dp::DP_OK);
  ASSERT_EQ(other.play->CreatePlayer(&other.id, "other", nullptr, 0), dp::DP_OK);
  ASSERT_EQ(other.id, 2u);

  ASSERT_EQ(other.Send(dp::DPID_SERVERPLAYER, testlink::Packet(kPeer, own_, kClassLobbyServer, 0, {1, 2, 3})),
            dp::DP_OK);
  const auto got = Collect(kClassLobbyServer, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(nettest::Payload(got[0]), (testlink::Bytes{1, 2, 3}));
  ASSERT_TRUE(PeerKnown());

  ASSERT_EQ(nettest::Send(testlink::Packet(own_, kPeer, kClassToLobbyClient, 0, {4, 5})), 0);
  testlink::Bytes answer;
  dp::DPID from = 0, to = 0;
  ASSERT_TRUE(Until([&] { return other.Take(&answer, &from, &to); }));
  EXPECT_EQ(from, dp::DPID_SERVERPLAYER);
  EXPECT_EQ(to, other.id);
  EXPECT_EQ(nettest::Payload(answer), (testlink::Bytes{4, 5}));
}

// A client: a session hosted after its first look is found by the receive round once 1000 ms
// have passed on the test clock (not before); the lobby client lists it by name at its next
// receive, and the lookup holds its host (key 3). The first send joins it and reaches the
// server player (1) from this machine's new id; the host's answer arrives; a packet with this
// machine's own source is dropped; a broadcast reaches the joined host; 700 bytes arrive whole.
TEST_F(DirectPlayDriver, AClientFindsTheSessionJoinsOnItsFirstSendAndHearsTheHost) {
  Start();
  ASSERT_EQ(NETOpenRole(Record(), kRoleLobbyClient), 0);
  OtherMachine other(dp::kGuidProviderLoopback);
  other.Host("Peer Links", kPeer);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(DIREPSessionCount(), 0u);  // the round has not come round yet
  Advance(kDirectPlayRoundMs);
  ASSERT_TRUE(Until([] { return DIREPSessionCount() == 1; }));
  EXPECT_TRUE(PeerKnown());
  nettest::Drain(kClassLobbyClient);  // the lobby client's receive lists what was found
  const LobbyServerNode* node = GetServerNode(0);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->name, "Peer Links");
  EXPECT_EQ(node->address, kPeer);

  ASSERT_EQ(nettest::Send(testlink::Packet(own_, kPeer, kClassLobbyServer, 0, {9})), 0);
  testlink::Bytes got;
  dp::DPID from = 0, to = 0;
  ASSERT_TRUE(Until([&] { return other.Take(&got, &from, &to); }));
  EXPECT_EQ(to, dp::DPID_SERVERPLAYER);
  EXPECT_EQ(from, DIREPPlayerId());
  EXPECT_EQ(DIREPPlayerId(), 2u);
  EXPECT_EQ(nettest::Payload(got), testlink::Bytes{9});

  // The host answers; this machine's own packet come back is dropped; 700 bytes pass.
  testlink::Bytes long700(664, 0x5A);
  ASSERT_EQ(other.Send(from, testlink::Packet(own_, own_, kClassToLobbyClient, 0, {66})), dp::DP_OK);
  ASSERT_EQ(other.Send(from, testlink::Packet(kPeer, own_, kClassToLobbyClient, 0, {7})), dp::DP_OK);
  const testlink::Bytes big = testlink::Packet(kPeer, own_, kClassToLobbyClient, 0, long700);
  ASSERT_EQ(big.size(), 700u);
  ASSERT_EQ(other.Send(from, big), dp::DP_OK);
  const auto received = Collect(kClassToLobbyClient, 2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(nettest::Payload(received[0]), testlink::Bytes{7});
  EXPECT_EQ(received[1], big);

  // A broadcast goes to the joined host (and over INTERNAL to this machine).
  ASSERT_EQ(nettest::Send(testlink::Packet(own_, NetAddress{}, kClassToLobbyClient, 0, {8})), 0);
  ASSERT_TRUE(Until([&] { return other.Take(&got); }));
  EXPECT_EQ(nettest::Payload(got), testlink::Bytes{8});
}

// Only one session is joined: with two found, a broadcast joins the first and skips the second.
TEST_F(DirectPlayDriver, ABroadcastJoinsTheFirstSessionFoundAndSkipsTheOthers) {
  Start();
  OtherMachine first(dp::kGuidProviderLoopback), second(dp::kGuidProviderLoopback);
  first.Host("First", kPeer);
  second.Host("Second", NetAddrMake(0, 0x5EC0, 0, 0));
  ASSERT_EQ(NETOpenRole(Record(), kRoleLobbyClient), 0);
  ASSERT_EQ(DIREPSessionCount(), 2u);  // the first open enumerates at once
  ASSERT_EQ(nettest::Send(testlink::Packet(own_, NetAddress{}, kClassToLobbyClient, 0, {1})), 0);
  testlink::Bytes got;
  ASSERT_TRUE(Until([&] { return first.Take(&got); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(second.Take(&got));
  EXPECT_EQ(DIREPPlayerId(), 2u);
}

// The roles' rules at the link itself: each opens once; the game roles exclude each other
// (6) but on the session's host; the close of the last role leaves the session.
TEST_F(DirectPlayDriver, RolesOpenOnceAndTheGameRolesExcludeEachOther) {
  Start();
  LinkRecord* r = Record();
  const struct {
    u16 role;
    u16 open;
  } opens[] = {{kRoleGameClient, 0}, {kRoleGameClient, 2}, {kRoleGameServer, 6}, {kRoleLobbyClient, 0},
               {kRoleLobbyClient, 2}, {4, 3},             {9, 4}};
  for (const auto& o : opens) EXPECT_EQ(r->open(r, o.role, 5), o.open) << o.role;
  const struct {
    u16 role;
    u16 close;
  } closes[] = {{kRoleGameClient, 0}, {kRoleGameClient, 5}, {kRoleGameServer, 5}, {4, 3}, {9, 4}};
  for (const auto& c : closes) EXPECT_EQ(r->close(r, c.role, 5), c.close) << c.role;
  EXPECT_EQ(r->open(r, kRoleGameServer, 5), 0);  // the client is gone
  EXPECT_EQ(r->close(r, kRoleGameServer, 5), 0);
  // The session's host runs its game's server and client together, as the game's start opens
  // them; the game roles' close leaves the lobby's session up.
  ASSERT_EQ(r->open(r, kRoleLobbyServer, 5), 0);
  EXPECT_EQ(r->open(r, kRoleGameClient, 5), 0);
  EXPECT_EQ(r->open(r, kRoleGameServer, 5), 0);
  EXPECT_EQ(r->close(r, kRoleGameServer, 5), 0);
  EXPECT_EQ(r->close(r, kRoleGameClient, 5), 0);
  EXPECT_EQ(DIREPPlayerId(), dp::DPID_SERVERPLAYER);
  EXPECT_EQ(r->close(r, kRoleLobbyServer, 5), 0);
  EXPECT_EQ(r->close(r, kRoleLobbyClient, 5), 0);
  EXPECT_EQ(DIREPPlayerId(), 0u);  // the last role closed leaves the session
  // Without a provider that starts, every open fails with 1 (the fixture's set-up registers the
  // loopback provider again, the settings file stays).
  Restart();
  ASSERT_EQ(NETStartup(), 0);
  r = Record();
  ASSERT_NE(r, nullptr);
  r->driverWord = 7;  // no such provider
  EXPECT_EQ(r->open(r, kRoleLobbyClient, 5), 1);
}

// NETShutdown with both threads running (one of them inside its round's wait) returns at once
// and leaves no thread of the driver behind.
TEST_F(DirectPlayDriver, ShutdownStopsAndJoinsBothThreads) {
  Start();
  ASSERT_EQ(NETOpenRole(Record(), kRoleLobbyClient), 0);
  EXPECT_EQ(DIREPRunningThreads(), 2u);
  ASSERT_EQ(nettest::Send(testlink::Packet(own_, NetAddress{}, kClassLobbyServer, 0, {1})), 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(NETShutdown(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(DIREPRunningThreads(), 0u);
}

}  // namespace

// ---- over the "TCP/IP" provider, against the bare peer (tests/net/dpeer) ----------------------------

namespace {

using testsupport::LoopbackAddress;

// This machine is loopback address 1, the peer 2; queries go to both.
class DirectPlayOverTcp : public DirectPlayDriver {
 protected:
  void SetUp() override {
    DirectPlayDriver::SetUp();
    dp::UseMachineProviders();
    broadcast_ = LoopbackAddress(1) + "," + LoopbackAddress(2);
    setenv("TEEMARK_NET_BIND", LoopbackAddress(1).c_str(), 1);
    setenv("TEEMARK_NET_BROADCAST", broadcast_.c_str(), 1);
    WriteSettings("[TCP/IP]\nENABLED=YES\n");
    ASSERT_EQ(NETStartup(), 0);
    NETGetOwnAddress(&own_);
    ASSERT_NE(Record(), nullptr);
    ASSERT_EQ(Record()->instance, 1u);
  }
  void TearDown() override {
    peer_.reset();
    unsetenv("TEEMARK_NET_BIND");
    unsetenv("TEEMARK_NET_BROADCAST");
    DirectPlayDriver::TearDown();
  }
  void StartPeer(const std::string& mode) {
    peer_ = std::make_unique<testsupport::Child>(
        TEEMARK_DPEER_BINARY, std::vector<std::string>{mode, "--h", "7E57", "--lifetime", "30"}, folder_.path(),
        std::map<std::string, std::string>{{"TEEMARK_NET_BIND", LoopbackAddress(2)},
                                           {"TEEMARK_NET_BROADCAST", broadcast_}});
  }
  bool PeerSaid(const std::string& text) {
    return Until([&] { return peer_->Output().find(text) != std::string::npos; });
  }
  // The payloads of a route class's packets from the peer, until one is `want`.
  bool Heard(u8 routeClass, const testlink::Bytes& want) {
    return Until([&] {
      for (auto& p : nettest::Drain(routeClass)) {
        std::vector<testlink::Element> e;
        if (testlink::Decode(p, &e) && testlink::Find(e, 135) && testlink::Find(e, 135)->data == testlink::Addr(kPeer) &&
            nettest::Payload(p) == want) {
          return true;
        }
      }
      return false;
    });
  }

  std::string broadcast_;
  testsupport::TempFolder folder_;
  std::unique_ptr<testsupport::Child> peer_;
};

// The game hosts; the peer finds the session over UDP, joins over TCP and hails the lobby
// server; the game's packet to the peer's address goes to the peer's id and comes back echoed.
TEST_F(DirectPlayOverTcp, ThePeerJoinsTheGamesSessionAndEchoes) {
  ASSERT_EQ(NETOpenRole(Record(), kRoleLobbyServer), 0);
  NETStopServerThread();
  StartPeer("join");
  ASSERT_TRUE(PeerSaid("joined id=2 session=Demo Links")) << peer_->Output();
  ASSERT_TRUE(Heard(kClassLobbyServer, {'h', 'e', 'l', 'l', 'o'})) << peer_->Output();
  ASSERT_EQ(nettest::Send(testlink::Packet(own_, kPeer, kClassLobbyServer, 0, {1, 2, 3})), 0);
  EXPECT_TRUE(Heard(kClassLobbyServer, {1, 2, 3})) << peer_->Output();
  EXPECT_NE(peer_->Output().find("recv from=1 cmd=204 class=6"), std::string::npos) << peer_->Output();
}

// The peer hosts; the game's receive rounds (the test clock's seconds) find the session, the
// first send joins it, and the peer's echo of a 700-byte packet arrives whole.
TEST_F(DirectPlayOverTcp, TheGameJoinsThePeersSession) {
  StartPeer("host");
  ASSERT_TRUE(PeerSaid("hosting id=1")) << peer_->Output();
  ASSERT_EQ(NETOpenRole(Record(), kRoleLobbyClient), 0);
  ASSERT_TRUE(Until([&] {
    Advance(kDirectPlayRoundMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return DIREPSessionCount() == 1;
  }));
  const testlink::Bytes payload(664, 0x42);
  ASSERT_EQ(nettest::Send(testlink::Packet(own_, kPeer, kClassToLobbyClient, 0, payload)), 0);
  EXPECT_TRUE(Heard(kClassToLobbyClient, payload)) << peer_->Output();
  EXPECT_NE(peer_->Output().find("recv from=2 cmd=204 class=7 len=700"), std::string::npos) << peer_->Output();
  EXPECT_EQ(DIREPPlayerId(), 2u);
}

}  // namespace
