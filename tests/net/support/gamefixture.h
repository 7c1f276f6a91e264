// A network game for the game client and server tests: this machine hosts it (its game server
// and its game client on the INTERNAL link) and a second machine, the peer, stands behind
// TESTLINK; a third machine joins where a test needs three. The peer's packets are written with
// TESTLINK's own encoder from the wire layout, and what the game server sends it is read with
// TESTLINK's decoder.
//
// The server thread is stopped after the game server's role opens, so that each test runs the
// dispatcher itself (GameServer) at the moment it chooses; the network clock is the test clock.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "net/forward.h"
#include "net/gameclient.h"
#include "net/gameserver.h"
#include "net/membertree.h"
#include "net/netcore.h"
#include "net/router.h"
#include "net/support/netfixture.h"
#include "net/support/testlink.h"

namespace nettest {

using testlink::Bytes;
using testlink::Element;

inline Bytes U16(u16 v) { return {static_cast<u8>(v), static_cast<u8>(v >> 8)}; }

// The decoded packets of a list, with the elements of each.
struct Decoded {
  std::vector<Element> e;
  const Element* Find(u8 id) const { return testlink::Find(e, id); }
  u8 Command() const { return Find(1) && !Find(1)->data.empty() ? Find(1)->data[0] : 0; }
  NetAddress To() const {
    NetAddress a{};
    if (const Element* x = Find(134); x && x->data.size() == 10) std::copy(x->data.begin(), x->data.end(), a.begin());
    return a;
  }
};
inline std::vector<Decoded> DecodeAll(const std::vector<Bytes>& packets) {
  std::vector<Decoded> out;
  for (const Bytes& b : packets) {
    Decoded d;
    if (testlink::Decode(b, &d.e)) out.push_back(d);
  }
  return out;
}

class GameTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    peer_ = NetAddrMake(7, 0xBEEF0001, 0, 0);
    third_ = NetAddrMake(7, 0xBEEF0002, 0, 0);
  }

  // Hosts a game for this machine and `others` (behind TESTLINK).
  void HostGame(std::vector<NetAddress> others) {
    StartWithTestLink({});
    for (const NetAddress& a : others) testlink::AddMachine(a);
    ASSERT_EQ(GameServerInit(), 0);
    ASSERT_EQ(GameServerAddMember(own_), 0);
    for (const NetAddress& a : others) ASSERT_EQ(GameServerAddMember(a), 0);
    game_ = GameServerAddress();
    const LinkRecord link = testlink::Record();
    ASSERT_EQ(NETOpenRole(&link, kRoleGameServer), 0);
    ASSERT_EQ(NETOpenRole(&link, kRoleGameClient), 0);
    NETStopServerThread();
    GclStart(game_);
    NETSetGameActive(1);
  }

  // Joins a game whose server is the peer (this machine a client only).
  void JoinPeersGame() {
    StartWithTestLink({});
    testlink::AddMachine(peer_);
    game_ = NetAddrMake(NetAddrD(peer_), NetAddrH(peer_), 2, 1);
    const LinkRecord link = testlink::Record();
    ASSERT_EQ(NETOpenRole(&link, kRoleGameClient), 0);
    GclStart(game_);
    NETSetGameActive(1);
  }

  // A machine's request to the game server, as its game client sends it (from another machine:
  // over a link that does not tell where it came from, or from `arrival`).
  void Request(const NetAddress& from, u8 command, std::vector<Element> payload = {}, const NetArrival& arrival = {}) {
    std::vector<Element> e{{1, {command}}, {134, testlink::Addr(game_)}, {135, testlink::Addr(from)}};
    e.insert(e.end(), payload.begin(), payload.end());
    e.push_back({136, {kClassGameServer}});
    const Bytes packet = testlink::Encode(e);
    if (NetAddrSameMachine(from, own_) && arrival.kind == kArrivalUnknown) {
      Send(packet);  // over INTERNAL
    } else {
      testlink::Deliver(packet, arrival);
    }
  }

  // A relay from the game server to this machine's client, as the server sends it.
  void Relay(u8 command, std::vector<Element> payload = {}, u8 routeClass = kClassGameClient) {
    std::vector<Element> e{{1, {command}}, {134, testlink::Addr(own_)}, {135, testlink::Addr(game_)}};
    e.insert(e.end(), payload.begin(), payload.end());
    e.push_back({136, {routeClass}});
    testlink::Deliver(testlink::Encode(e));
  }

  // What the game server sent this machine's client, and what went to the peer's side.
  std::vector<Decoded> OwnClient() { return DecodeAll(Drain(kClassGameClient)); }
  std::vector<Decoded> Outside() { return DecodeAll(testlink::TakeInbox()); }
  std::vector<Decoded> ToServer() { return DecodeAll(Drain(kClassGameServer)); }

  static Bytes Semaphore(u32 n) {
    Bytes b = testlink::U32(n);
    b.resize(kSemaphoreElementSize, 0);
    return b;
  }

  NetAddress peer_{};
  NetAddress third_{};
  NetAddress game_{};
};

}  // namespace nettest
