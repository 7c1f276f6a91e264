// The DirectPlay-like session service on its in-process provider: the provider list, a host and
// its players in one process, ids, addressing, the receive's "buffer too small", the bounds.
// Expected ids follow the service's rules: the host's server player is 1, joiners get 2, 3, ...
// in the order they join.
#include "platform/dplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/sockets.h"
#include "platform/system.h"
#include "support/loopback.h"
#include "support/until.h"

namespace {

using dp::DirectPlay;
using testsupport::Until;

constexpr dp::Guid kLoop = dp::kGuidProviderLoopback;

struct Listed {
  dp::Guid guid;
  std::vector<uint8_t> connection;
  std::string name;
};

bool CollectProvider(const dp::Guid& guid, const void* connection, uint32_t size, const char* name, uint32_t,
                     void* context) {
  const auto* bytes = static_cast<const uint8_t*>(connection);
  static_cast<std::vector<Listed>*>(context)->push_back({guid, {bytes, bytes + size}, name});
  return true;
}

struct Found {
  std::vector<dp::SessionDesc> sessions;
  int timedOut = 0;
};

bool CollectSession(const dp::SessionDesc* session, uint32_t*, uint32_t flags, void* context) {
  auto* found = static_cast<Found*>(context);
  if (flags & dp::DPESC_TIMEDOUT) {
    ++found->timedOut;
    return false;
  }
  found->sessions.push_back(*session);
  return true;
}

std::unique_ptr<DirectPlay> Bound(const dp::Guid& provider) {
  std::unique_ptr<DirectPlay> play;
  EXPECT_EQ(DirectPlay::Create(&play), dp::DP_OK);
  EXPECT_EQ(play->InitializeConnection(provider.b, 16, 0), dp::DP_OK);
  return play;
}

dp::SessionDesc Hosted(const char* name, uint32_t maxPlayers = 4) {
  dp::SessionDesc desc;
  desc.application = dp::kGuidTeemark;
  std::snprintf(desc.name, sizeof desc.name, "%s", name);
  desc.flags = dp::DPSESSION_KEEPALIVE;
  desc.maxPlayers = maxPlayers;
  desc.user1 = 0x11223344;
  desc.user2 = 0x55667788;
  desc.user3 = 0x99AA;
  return desc;
}

Found Enumerate(DirectPlay& play) {
  dp::SessionDesc ask;
  ask.application = dp::kGuidTeemark;
  Found found;
  EXPECT_EQ(play.EnumSessions(ask, 0, &CollectSession, &found, dp::DPENUMSESSIONS_ASYNC), dp::DP_OK);
  return found;
}

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

class DPlayLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    dp::ClearProviders();
    ASSERT_TRUE(dp::RegisterProvider(kLoop, "LOOPBACK", dp::Transport::Loopback));
    event_ = os::OpenEvent(nullptr, false);
  }
  void TearDown() override {
    os::CloseEvent(event_);
    EXPECT_EQ(dp::BufferedBytes(), 0u);
  }
  // A host with its server player and a joined player; ids checked.
  void HostAndJoin() {
    host_ = Bound(kLoop);
    ASSERT_EQ(host_->Open(Hosted("Demo Links"), dp::DPOPEN_CREATE), dp::DP_OK);
    ASSERT_EQ(host_->CreatePlayer(&hostId_, "host", nullptr, dp::DPPLAYER_SERVERPLAYER), dp::DP_OK);
    EXPECT_EQ(hostId_, dp::DPID_SERVERPLAYER);
    client_ = Bound(kLoop);
    const Found found = Enumerate(*client_);
    ASSERT_EQ(found.sessions.size(), 1u);
    ASSERT_EQ(client_->Open(found.sessions[0], dp::DPOPEN_JOIN), dp::DP_OK);
    ASSERT_EQ(client_->CreatePlayer(&clientId_, "joiner", event_, 0), dp::DP_OK);
    EXPECT_EQ(clientId_, 2u);
  }

  os::Event* event_ = nullptr;
  std::unique_ptr<DirectPlay> host_, client_;
  dp::DPID hostId_ = 0, clientId_ = 0;
};

// A real machine lists "TCP/IP"; a test's list holds what it registered, in order, at most 8,
// each GUID once; the connection data each gives binds an object to it, anything else does not.
TEST_F(DPlayLoopback, TheProviderListIsBoundedAndEachEntryBindsAnObject) {
  dp::UseMachineProviders();
  std::unique_ptr<DirectPlay> play;
  ASSERT_EQ(DirectPlay::Create(&play), dp::DP_OK);
  std::vector<Listed> listed;
  ASSERT_EQ(play->EnumConnections(&dp::kGuidTeemark, &CollectProvider, &listed, 0), dp::DP_OK);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "TCP/IP");
  EXPECT_EQ(listed[0].guid, dp::kGuidProviderTcpip);

  dp::ClearProviders();
  listed.clear();
  ASSERT_EQ(play->EnumConnections(&dp::kGuidTeemark, &CollectProvider, &listed, 0), dp::DP_OK);
  EXPECT_TRUE(listed.empty());
  const dp::Guid kinds[] = {dp::kGuidProviderIpx, dp::kGuidProviderTcpip, dp::kGuidProviderModem,
                            dp::kGuidProviderSerial, kLoop};
  for (const dp::Guid& g : kinds) EXPECT_TRUE(dp::RegisterProvider(g, "LOOPBACK", dp::Transport::Loopback));
  EXPECT_FALSE(dp::RegisterProvider(kLoop, "again", dp::Transport::Loopback));
  for (uint8_t i = 0; i < 3; ++i) {
    dp::Guid g = kLoop;
    g.b[0] = static_cast<uint8_t>(0xA0 + i);
    EXPECT_TRUE(dp::RegisterProvider(g, "more", dp::Transport::Loopback));
  }
  dp::Guid ninth = kLoop;
  ninth.b[0] = 0xFF;
  EXPECT_FALSE(dp::RegisterProvider(ninth, "ninth", dp::Transport::Loopback));
  ASSERT_EQ(play->EnumConnections(&dp::kGuidTeemark, &CollectProvider, &listed, 0), dp::DP_OK);
  ASSERT_EQ(listed.size(), 8u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(listed[i].guid, kinds[i]);
  EXPECT_EQ(play->InitializeConnection(listed[3].connection.data(), 16, 0), dp::DP_OK);
  const uint8_t unknown[16] = {1, 2, 3};
  EXPECT_EQ(play->InitializeConnection(unknown, 16, 0), dp::DPERR_GENERIC);
  EXPECT_EQ(play->InitializeConnection(listed[3].connection.data(), 15, 0), dp::DPERR_GENERIC);
  // An object bound to nothing finds nothing and opens nothing.
  std::unique_ptr<DirectPlay> unbound;
  ASSERT_EQ(DirectPlay::Create(&unbound), dp::DP_OK);
  Found found;
  dp::SessionDesc ask;
  EXPECT_EQ(unbound->EnumSessions(ask, 0, &CollectSession, &found, dp::DPENUMSESSIONS_ASYNC), dp::DPERR_GENERIC);
  EXPECT_EQ(unbound->Open(Hosted("x"), dp::DPOPEN_CREATE), dp::DPERR_GENERIC);
}

// The session as enumerated carries what the host gave (name, application, user words, players)
// and a fresh instance; the enumeration ends with one timed-out call. A joiner's message reaches
// the host's server player from the joiner's id; the host's answer to that id sets the joiner's
// event. A message to another process's provider or application is not seen.
TEST_F(DPlayLoopback, AJoinerFindsTheSessionReachesTheServerPlayerAndHearsTheAnswer) {
  HostAndJoin();
  std::unique_ptr<DirectPlay> other = Bound(kLoop);
  const Found found = Enumerate(*other);
  ASSERT_EQ(found.sessions.size(), 1u);
  EXPECT_EQ(found.timedOut, 1);
  const dp::SessionDesc& s = found.sessions[0];
  EXPECT_STREQ(s.name, "Demo Links");
  EXPECT_EQ(s.application, dp::kGuidTeemark);
  EXPECT_EQ(s.user1, 0x11223344u);
  EXPECT_EQ(s.user2, 0x55667788u);
  EXPECT_EQ(s.user3, 0x99AAu);
  EXPECT_EQ(s.maxPlayers, 4u);
  EXPECT_EQ(s.currentPlayers, 2u);
  EXPECT_NE(s.instance, dp::Guid{});
  // Another application's sessions are not listed.
  dp::SessionDesc ask;
  ask.application = dp::kGuidProviderIpx;
  Found none;
  ASSERT_EQ(other->EnumSessions(ask, 0, &CollectSession, &none, dp::DPENUMSESSIONS_ASYNC), dp::DP_OK);
  EXPECT_TRUE(none.sessions.empty());

  const auto hail = Bytes(40, 3);
  ASSERT_EQ(client_->Send(clientId_, dp::DPID_SERVERPLAYER, 0, hail.data(), 40), dp::DP_OK);
  std::vector<uint8_t> got(64);
  uint32_t size = 64;
  dp::DPID from = 0, to = 0;
  ASSERT_EQ(host_->Receive(&from, &to, dp::DPRECEIVE_ALL, got.data(), &size), dp::DP_OK);
  EXPECT_EQ(from, clientId_);
  EXPECT_EQ(to, dp::DPID_SERVERPLAYER);
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + size), hail);
  EXPECT_EQ(host_->Receive(&from, &to, dp::DPRECEIVE_ALL, got.data(), &size), dp::DPERR_NOMESSAGES);

  EXPECT_FALSE(os::WaitEvent(event_, 0));
  const auto answer = Bytes(10, 9);
  ASSERT_EQ(host_->Send(hostId_, clientId_, 0, answer.data(), 10), dp::DP_OK);
  EXPECT_TRUE(os::WaitEvent(event_, 0));
  size = 64;
  ASSERT_EQ(client_->Receive(&from, &to, dp::DPRECEIVE_ALL, got.data(), &size), dp::DP_OK);
  EXPECT_EQ(from, dp::DPID_SERVERPLAYER);
  EXPECT_EQ(to, clientId_);
  EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + size), answer);
  // To a player nobody has: a failure.
  EXPECT_EQ(host_->Send(hostId_, 77, 0, answer.data(), 10), dp::DPERR_GENERIC);
}

// A message longer than the caller's buffer stays at the head: "buffer too small" with the size
// needed, then the whole message with a buffer of that size.
TEST_F(DPlayLoopback, AMessageTooBigForTheBufferStaysAndTellsTheSizeNeeded) {
  HostAndJoin();
  const auto big = Bytes(700, 1);
  const auto next = Bytes(5, 2);
  ASSERT_EQ(client_->Send(clientId_, 1, 0, big.data(), 700), dp::DP_OK);
  ASSERT_EQ(client_->Send(clientId_, 1, 0, next.data(), 5), dp::DP_OK);
  std::vector<uint8_t> buffer(512);
  uint32_t size = 512;
  dp::DPID from = 0, to = 0;
  ASSERT_EQ(host_->Receive(&from, &to, dp::DPRECEIVE_ALL, buffer.data(), &size), dp::DPERR_BUFFERTOOSMALL);
  EXPECT_EQ(size, 700u);
  buffer.resize(size);
  ASSERT_EQ(host_->Receive(&from, &to, dp::DPRECEIVE_ALL, buffer.data(), &size), dp::DP_OK);
  EXPECT_EQ(buffer, big);
  size = 512;
  ASSERT_EQ(host_->Receive(&from, &to, dp::DPRECEIVE_ALL, buffer.data(), &size), dp::DP_OK);
  EXPECT_EQ(size, 5u);
  // Over 64 KB is refused at the sender.
  const auto huge = Bytes(dp::kMaxMessage + 1, 0);
  EXPECT_EQ(client_->Send(clientId_, 1, 0, huge.data(), dp::kMaxMessage + 1), dp::DPERR_GENERIC);
}

// DPID_ALLPLAYERS from a joiner reaches the host and the other joiner, not the sender; from the
// host, every joiner. The session holds at most its maximum; a leaver frees a place; a host that
// closes leaves its players unable to send and is no longer found.
TEST_F(DPlayLoopback, AllPlayersTheMaximumAndTheHostLeaving) {
  HostAndJoin();
  std::unique_ptr<DirectPlay> third = Bound(kLoop);
  const Found found = Enumerate(*third);
  ASSERT_EQ(third->Open(found.sessions.at(0), dp::DPOPEN_JOIN), dp::DP_OK);
  dp::DPID thirdId = 0;
  ASSERT_EQ(third->CreatePlayer(&thirdId, "third", nullptr, 0), dp::DP_OK);
  EXPECT_EQ(thirdId, 3u);
  const uint8_t one = 1;
  ASSERT_EQ(third->Send(thirdId, dp::DPID_ALLPLAYERS, 0, &one, 1), dp::DP_OK);
  ASSERT_EQ(host_->Send(hostId_, dp::DPID_ALLPLAYERS, 0, &one, 1), dp::DP_OK);
  const auto count = [](DirectPlay& p) {
    int n = 0;
    uint8_t b[8];
    uint32_t size = 8;
    dp::DPID from, to;
    while (p.Receive(&from, &to, 0, b, &size) == dp::DP_OK) {
      ++n;
      size = 8;
    }
    return n;
  };
  EXPECT_EQ(count(*host_), 1);
  EXPECT_EQ(count(*client_), 2);
  EXPECT_EQ(count(*third), 1);

  // Four at most: a fourth joiner fits, a fifth does not until one leaves.
  std::unique_ptr<DirectPlay> fourth = Bound(kLoop), fifth = Bound(kLoop);
  ASSERT_EQ(fourth->Open(found.sessions[0], dp::DPOPEN_JOIN), dp::DP_OK);
  EXPECT_EQ(fifth->Open(found.sessions[0], dp::DPOPEN_JOIN), dp::DPERR_GENERIC);
  ASSERT_EQ(third->Close(), dp::DP_OK);
  EXPECT_EQ(third->Close(), dp::DPERR_GENERIC);
  EXPECT_EQ(fifth->Open(found.sessions[0], dp::DPOPEN_JOIN), dp::DP_OK);

  ASSERT_EQ(host_->Close(), dp::DP_OK);
  EXPECT_EQ(client_->Send(clientId_, 1, 0, &one, 1), dp::DPERR_GENERIC);
  EXPECT_TRUE(Enumerate(*third).sessions.empty());
  EXPECT_EQ(third->Open(found.sessions[0], dp::DPOPEN_JOIN), dp::DPERR_GENERIC);
}

// Names longer than the field are cut to 63 bytes and terminated.
TEST_F(DPlayLoopback, ASessionNameIsCopiedBoundedAndTerminated) {
  host_ = Bound(kLoop);
  dp::SessionDesc desc = Hosted("");
  std::memset(desc.name, 'x', sizeof desc.name);  // no terminator at all
  ASSERT_EQ(host_->Open(desc, dp::DPOPEN_CREATE), dp::DP_OK);
  client_ = Bound(kLoop);
  const Found found = Enumerate(*client_);
  ASSERT_EQ(found.sessions.size(), 1u);
  EXPECT_EQ(std::string(found.sessions[0].name), std::string(63, 'x'));
}

// Two threads of each side send and receive at once (as the link driver's send worker and
// receive thread do), and every message arrives once.
TEST_F(DPlayLoopback, SendsAndReceivesFromTwoThreadsAtOnceLoseNothing) {
  HostAndJoin();
  constexpr int kEach = 200;
  int hostGot = 0, clientGot = 0;
  const auto drain = [](DirectPlay& p, int* got, int want) {
    uint8_t b[16];
    for (int spins = 0; *got < want && spins < 200000; ++spins) {
      uint32_t size = sizeof b;
      dp::DPID from, to;
      if (p.Receive(&from, &to, 0, b, &size) == dp::DP_OK) {
        ++*got;
      } else {
        std::this_thread::yield();
      }
    }
  };
  std::thread a([&] {
    for (int i = 0; i < kEach; ++i) client_->Send(clientId_, 1, 0, &i, sizeof i);
  });
  std::thread b([&] {
    for (int i = 0; i < kEach; ++i) host_->Send(hostId_, clientId_, 0, &i, sizeof i);
  });
  std::thread c([&] { drain(*host_, &hostGot, kEach); });
  drain(*client_, &clientGot, kEach);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(hostGot, kEach);
  EXPECT_EQ(clientGot, kEach);
}

}  // namespace

// ---- the "TCP/IP" provider, on this process's loopback addresses ----------------------------------

namespace {

using testsupport::LoopbackAddress;

ws::SockAddrIn At(int host, uint16_t port) {
  ws::SockAddrIn a;
  a.addr = testsupport::LoopbackAddressValue(host);
  a.port = ws::HostToNet16(port);
  return a;
}

std::vector<uint8_t> Frame(uint32_t length, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> f{static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                         static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

// This process's machine is address 1 (every socket binds it) and hears its own queries there.
class DPlayTcpip : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TEEMARK_NET_BIND", LoopbackAddress(1).c_str(), 1);
    setenv("TEEMARK_NET_BROADCAST", (LoopbackAddress(1) + "," + LoopbackAddress(2)).c_str(), 1);
    clock_ = 0;
    os::SetTestClock(&clock_);
    event_ = os::OpenEvent(nullptr, false);
    connections_ = dp::ConnectionCount();
  }
  void TearDown() override {
    host_.reset();
    client_.reset();
    os::SetTestClock(nullptr);
    os::CloseEvent(event_);
    unsetenv("TEEMARK_NET_BIND");
    unsetenv("TEEMARK_NET_BROADCAST");
    EXPECT_EQ(dp::ConnectionCount(), connections_);
    EXPECT_EQ(dp::BufferedBytes(), 0u);
  }
  void Advance(uint32_t ms) { clock_ += static_cast<uint64_t>(ms) * 1000000u; }
  void Host() {
    host_ = Bound(dp::kGuidProviderTcpip);
    ASSERT_EQ(host_->Open(Hosted("Demo Links"), dp::DPOPEN_CREATE), dp::DP_OK);
    ASSERT_EQ(host_->CreatePlayer(&hostId_, "host", nullptr, dp::DPPLAYER_SERVERPLAYER), dp::DP_OK);
  }
  // Enumerates until `want` sessions are listed (the answers come in between calls).
  Found Find(DirectPlay& play, size_t want) {
    Found found;
    Until([&] {
      found = Enumerate(play);
      return found.sessions.size() >= want;
    });
    return found;
  }
  void Join() {
    client_ = Bound(dp::kGuidProviderTcpip);
    const Found found = Find(*client_, 1);
    ASSERT_EQ(found.sessions.size(), 1u);
    ASSERT_EQ(client_->Open(found.sessions[0], dp::DPOPEN_JOIN), dp::DP_OK);
    ASSERT_EQ(client_->CreatePlayer(&clientId_, "joiner", event_, 0), dp::DP_OK);
  }
  bool Take(DirectPlay& play, std::vector<uint8_t>* out, dp::DPID* from) {
    out->assign(dp::kMaxMessage, 0);
    uint32_t size = dp::kMaxMessage;
    dp::DPID to = 0;
    if (play.Receive(from, &to, 0, out->data(), &size) != dp::DP_OK) return false;
    out->resize(size);
    return true;
  }
  // A raw TCP connection to the host's session port.
  ws::SOCKET Raw() {
    const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
    ws::SockAddrIn a = At(1, dp::DiscoveryPort());
    EXPECT_EQ(ws::connect(s, &a), 0);
    return s;
  }
  // True when the host closed the raw connection within 10 s.
  static bool Closed(ws::SOCKET s) {
    uint8_t b[256];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      const int n = ws::recv(s, b, sizeof b, 0);
      if (n <= 0) return true;
    }
    return false;
  }

  std::atomic<uint64_t> clock_{0};
  os::Event* event_ = nullptr;
  uint32_t connections_ = 0;
  std::unique_ptr<DirectPlay> host_, client_;
  dp::DPID hostId_ = 0, clientId_ = 0;
};

// The session answers the query with what the host gave; the joiner gets id 2 from the host and
// reaches its server player; the host's answer to 2 sets the joiner's event; a message of 64 KB
// crosses whole (after "buffer too small" with its size), one byte more is refused; a host that
// closes is forgotten once 5 s pass on the process clock without an answer, and not before.
TEST_F(DPlayTcpip, AJoinerFindsTheHostOverUdpAndTheyTalkOverTcp) {
  Host();
  Join();
  EXPECT_EQ(clientId_, 2u);
  const auto hail = Bytes(100, 1);
  ASSERT_EQ(client_->Send(clientId_, dp::DPID_SERVERPLAYER, 0, hail.data(), 100), dp::DP_OK);
  std::vector<uint8_t> got;
  dp::DPID from = 0;
  ASSERT_TRUE(Until([&] { return Take(*host_, &got, &from); }));
  EXPECT_EQ(from, 2u);
  EXPECT_EQ(got, hail);
  const auto big = Bytes(dp::kMaxMessage, 5);
  ASSERT_EQ(host_->Send(hostId_, clientId_, 0, big.data(), dp::kMaxMessage), dp::DP_OK);
  ASSERT_TRUE(os::WaitEvent(event_, 10000));
  uint8_t small[512];
  uint32_t size = sizeof small;
  dp::DPID to = 0;
  ASSERT_TRUE(Until([&] {
    size = sizeof small;
    return client_->Receive(&from, &to, 0, small, &size) == dp::DPERR_BUFFERTOOSMALL;
  }));
  EXPECT_EQ(size, dp::kMaxMessage);
  ASSERT_TRUE(Take(*client_, &got, &from));
  EXPECT_EQ(from, dp::DPID_SERVERPLAYER);
  EXPECT_EQ(got, big);
  const auto over = Bytes(dp::kMaxMessage + 1, 0);
  EXPECT_EQ(client_->Send(clientId_, 1, 0, over.data(), dp::kMaxMessage + 1), dp::DPERR_GENERIC);

  std::unique_ptr<DirectPlay> watcher = Bound(dp::kGuidProviderTcpip);
  const Found before = Find(*watcher, 1);
  ASSERT_EQ(before.sessions.size(), 1u);
  EXPECT_STREQ(before.sessions[0].name, "Demo Links");
  EXPECT_EQ(before.sessions[0].currentPlayers, 2u);
  EXPECT_EQ(before.sessions[0].user1, 0x11223344u);
  EXPECT_EQ(before.sessions[0].user3, 0x99AAu);
  host_->Close();
  ASSERT_TRUE(Until([&] { return client_->Send(clientId_, 1, 0, hail.data(), 1) == dp::DPERR_GENERIC; }));
  Advance(dp::kForgetMs - 1);
  EXPECT_EQ(Enumerate(*watcher).sessions.size(), 1u);
  Advance(1);
  EXPECT_EQ(Enumerate(*watcher).sessions.size(), 0u);
}

// Discovery answers that are garbled or cut are dropped; the good one among them is listed.
TEST_F(DPlayTcpip, GarbledAndTruncatedDiscoveryAnswersAreDropped) {
  // A false host on address 2 answers each query with a series of bad answers and one good one.
  const ws::SOCKET fake = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
  ws::SockAddrIn at = At(2, dp::DiscoveryPort());
  ASSERT_EQ(ws::bind(fake, &at), 0);
  client_ = Bound(dp::kGuidProviderTcpip);
  Enumerate(*client_);  // sends the query
  uint8_t query[64];
  ws::SockAddrIn from;
  ASSERT_EQ(ws::recvfrom(fake, query, sizeof query, 0, &from), 20);
  std::vector<uint8_t> good{'T', 'M', 'D', 'A'};
  for (int i = 0; i < 16; ++i) good.push_back(static_cast<uint8_t>(i + 1));     // instance
  good.insert(good.end(), dp::kGuidTeemark.b, dp::kGuidTeemark.b + 16);         // application
  good.resize(60, 0);                                                            // six words
  good.push_back(0x34);                                                          // port
  good.push_back(0x12);
  good.push_back(4);
  for (char c : std::string("Good")) good.push_back(static_cast<uint8_t>(c));
  std::vector<std::vector<uint8_t>> bad{
      {'T', 'M', 'D', 'A', 1, 2, 3},                                             // cut short
      std::vector<uint8_t>(good.begin(), good.end() - 1),                        // name cut
      good,                                                                      // fixed below
      good,
      good,
      std::vector<uint8_t>(200, 0xEE),                                           // noise
  };
  bad[2][0] = 'X';                                // wrong mark
  bad[3][62] = 200;                               // name length past the datagram
  bad[4][60] = bad[4][61] = 0;                    // no port
  bad[4][4] = 0x77;                               // (another instance, so it is not the good one)
  for (const auto& b : bad) ws::sendto(fake, b.data(), static_cast<int>(b.size()), 0, &from);
  ws::sendto(fake, good.data(), static_cast<int>(good.size()), 0, &from);
  const Found found = Find(*client_, 1);
  ASSERT_EQ(found.sessions.size(), 1u);
  EXPECT_STREQ(found.sessions[0].name, "Good");
  EXPECT_EQ(found.sessions[0].instance.b[0], 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Enumerate(*client_).sessions.size(), 1u);
  ws::closesocket(fake);
}

// The host's session port meets a frame longer than 64 KB, a frame that claims more than it
// brings, a message before the join, a join for another session and random bytes: each such
// connection is closed, nothing is kept, random datagrams on the discovery port are ignored, and
// a fresh join still works.
TEST_F(DPlayTcpip, BadFramesCloseTheirConnectionAndAFreshJoinStillWorks) {
  Host();
  std::vector<uint8_t> join{'J'};
  join.insert(join.end(), dp::kGuidTeemark.b, dp::kGuidTeemark.b + 16);
  join.resize(33, 0xAB);  // an instance that is not the session's
  std::vector<uint8_t> noise(3000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  noise[0] = 0xFF;  // (so that its first word is no small length)
  const std::vector<std::vector<uint8_t>> attacks{
      Frame(dp::kMaxMessage + 10, {'D', 0, 0, 0, 0, 1, 0, 0, 0}),  // over 64 KB
      Frame(0, {}),                                                // empty
      Frame(9, {'D', 2, 0, 0, 0, 1, 0, 0, 0}),                     // a message before the join
      Frame(33, join),                                             // another session
      noise,
  };
  for (const auto& bytes : attacks) {
    const ws::SOCKET s = Raw();
    ws::send(s, bytes.data(), static_cast<int>(bytes.size()), 0);
    EXPECT_TRUE(Closed(s)) << bytes.size();
    ws::closesocket(s);
  }
  // A frame that claims more than it brings, then its sender goes: nothing stays behind.
  {
    const ws::SOCKET s = Raw();
    const auto cut = Frame(5000, {'D', 1, 2, 3});
    ws::send(s, cut.data(), static_cast<int>(cut.size()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ws::closesocket(s);
  }
  const ws::SOCKET udp = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
  ws::SockAddrIn port = At(1, dp::DiscoveryPort());
  for (size_t n : {1u, 19u, 20u, 21u, 1400u}) ws::sendto(udp, noise.data(), static_cast<int>(n), 0, &port);
  ws::closesocket(udp);
  ASSERT_TRUE(Until([&] { return dp::ConnectionCount() == connections_ && dp::BufferedBytes() == 0; }));
  Join();
  EXPECT_EQ(clientId_, 2u);
  const uint8_t one = 1;
  ASSERT_EQ(client_->Send(clientId_, 1, 0, &one, 1), dp::DP_OK);
  std::vector<uint8_t> got;
  dp::DPID from = 0;
  EXPECT_TRUE(Until([&] { return Take(*host_, &got, &from); }));
}

// A joined player whose host sends a frame over 64 KB closes the connection and is out of the
// session: its sends fail.
TEST_F(DPlayTcpip, AHostSendingAnOversizedFrameIsLeft) {
  const ws::SOCKET listener = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  const ws::SOCKET fake = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
  ws::SockAddrIn at = At(2, dp::DiscoveryPort());
  ASSERT_EQ(ws::bind(listener, &at), 0);
  ASSERT_EQ(ws::listen(listener, 1), 0);
  ASSERT_EQ(ws::bind(fake, &at), 0);
  client_ = Bound(dp::kGuidProviderTcpip);
  Enumerate(*client_);
  uint8_t query[64];
  ws::SockAddrIn from;
  ASSERT_EQ(ws::recvfrom(fake, query, sizeof query, 0, &from), 20);
  std::vector<uint8_t> answer{'T', 'M', 'D', 'A'};
  answer.resize(20, 9);
  answer.insert(answer.end(), dp::kGuidTeemark.b, dp::kGuidTeemark.b + 16);
  answer.resize(60, 0);
  answer.push_back(static_cast<uint8_t>(dp::DiscoveryPort()));
  answer.push_back(static_cast<uint8_t>(dp::DiscoveryPort() >> 8));
  answer.push_back(0);
  ws::sendto(fake, answer.data(), static_cast<int>(answer.size()), 0, &from);
  const Found found = Find(*client_, 1);
  ASSERT_EQ(found.sessions.size(), 1u);
  std::thread host([&] {
    const ws::SOCKET s = ws::accept(listener, nullptr);
    uint8_t b[64];
    ws::recv(s, b, sizeof b, 0);  // the join
    const auto welcome = Frame(5, {'W', 2, 0, 0, 0});
    ws::send(s, welcome.data(), static_cast<int>(welcome.size()), 0);
    ws::recv(s, b, sizeof b, 0);  // the player's first message
    const auto huge = Frame(dp::kMaxMessage + 100, {'D'});
    ws::send(s, huge.data(), static_cast<int>(huge.size()), 0);
    Closed(s);
    ws::closesocket(s);
  });
  ASSERT_EQ(client_->Open(found.sessions[0], dp::DPOPEN_JOIN), dp::DP_OK);
  ASSERT_EQ(client_->CreatePlayer(&clientId_, "joiner", nullptr, 0), dp::DP_OK);
  EXPECT_EQ(clientId_, 2u);
  const uint8_t one = 1;
  EXPECT_EQ(client_->Send(clientId_, 1, 0, &one, 1), dp::DP_OK);
  EXPECT_TRUE(Until([&] { return client_->Send(clientId_, 1, 0, &one, 1) == dp::DPERR_GENERIC; }));
  host.join();
  ws::closesocket(listener);
  ws::closesocket(fake);
  client_.reset();
}

}  // namespace
