// Flow control over TESTLINK on the test clock: sequence numbers, in-order delivery with
// negative acknowledgements, resends, duplicates, and the bounds that keep a peer from growing
// the tables. The peer reads and writes the packets with its own encoder and decoder; the
// periods (10000 ms resend, 5000 ms between requests for one missing packet) are crossed by
// moving the clock.
#include "net/flowcon.h"

#include <gtest/gtest.h>

#include "net/support/netfixture.h"
#include "net/support/testlink.h"

namespace {

using nettest::Drain;
using nettest::Payload;
using testlink::Bytes;
using testlink::Element;

class Flow : public nettest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    StartWithTestLink({kRoleGameServer, kRoleLobbyServer});
    testlink::AddMachine(peer_);
  }

  // A packet of ours towards the peer with element 199, sent through the router.
  u16 SendAcked(u8 routeClass, const Bytes& payload, const NetAddress& to) {
    u8* packet = nullptr;
    u32 length = 0;
    StartPacket(&packet, &length);
    const u8 command = 204;
    AddElement(&packet, &length, 1, &command, 1);
    AddElement(&packet, &length, 134, to.data(), 10);
    AddElement(&packet, &length, 135, own_.data(), 10);
    AddElement(&packet, &length, 136, &routeClass, 1);
    AddElement(&packet, &length, 11, payload.data(), static_cast<u32>(payload.size()));
    NETRequestAck(to, routeClass, &packet, &length);
    EXPECT_EQ(FinishPacket(&packet, &length), kZampOk);
    const Bytes bytes(packet, packet + length);
    FreePacket(&packet, &length);
    return nettest::Send(bytes);
  }

  // The inbox's packets that carry element `id`, decoded.
  static std::vector<std::vector<Element>> With(const std::vector<Bytes>& inbox, u8 id) {
    std::vector<std::vector<Element>> out;
    for (const Bytes& b : inbox) {
      std::vector<Element> e;
      EXPECT_TRUE(testlink::Decode(b, &e));
      if (testlink::Find(e, id)) out.push_back(e);
    }
    return out;
  }

  // Sequence number and class of a flow element.
  static std::pair<u32, u8> Flow5(const std::vector<Element>& e, u8 id) {
    const Element* f = testlink::Find(e, id);
    if (f == nullptr || f->data.size() != 5) return {0, 0};
    return {testlink::GetU32(f->data), f->data[4]};
  }

  const NetAddress peer_ = NetAddrMake(0, 0x0BADF00D, 0, 0);
};

TEST_F(Flow, SequenceNumbersCountFromOnePerDestinationAndClass) {
  const NetAddress other = NetAddrMake(0, 0x0BADF00E, 0, 0);
  testlink::AddMachine(other);
  struct Case {
    u8 routeClass;
    const NetAddress* to;
    u32 expected;
  };
  const Case cases[] = {{2, &peer_, 1}, {2, &peer_, 2}, {6, &peer_, 1},
                        {2, &other, 1}, {2, &peer_, 3}, {6, &peer_, 2}};
  for (const Case& c : cases) {
    ASSERT_EQ(SendAcked(c.routeClass, {}, *c.to), 0);
    const auto inbox = testlink::TakeInbox();
    ASSERT_EQ(inbox.size(), 1u);
    std::vector<Element> e;
    ASSERT_TRUE(testlink::Decode(inbox[0], &e));
    EXPECT_EQ(Flow5(e, 199), std::make_pair(c.expected, c.routeClass));
  }
  EXPECT_EQ(NETFlowAckSlotsInUse(), 6u);
}

TEST_F(Flow, OutOfOrderPacketsAreDeliveredInOrderWithOneRequestPerFiveSeconds) {
  const auto deliver = [&](u32 n) { testlink::Deliver(testlink::Packet(peer_, own_, 8, n, {u8(n)})); };
  deliver(1);
  auto got = Drain(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(Payload(got[0]), Bytes{1});
  deliver(3);
  EXPECT_TRUE(Drain(1).empty());  // held back: 2 is missing
  auto inbox = testlink::TakeInbox();
  // Acknowledgements for 1 and 3, and one request for 2.
  auto acks = With(inbox, 200);
  ASSERT_EQ(acks.size(), 2u);
  EXPECT_EQ(Flow5(acks[0], 200), std::make_pair(1u, u8{8}));
  EXPECT_EQ(Flow5(acks[1], 200), std::make_pair(3u, u8{8}));
  auto naks = With(inbox, 201);
  ASSERT_EQ(naks.size(), 1u);
  EXPECT_EQ(Flow5(naks[0], 201), std::make_pair(2u, u8{8}));
  EXPECT_EQ(testlink::Find(naks[0], 134)->data, testlink::Addr(peer_));
  EXPECT_EQ(testlink::Find(naks[0], 136)->data, Bytes{8});

  // 3 once more before 5000 ms have passed: no new request; at 5000 ms: one.
  Advance(4999);
  deliver(3);
  EXPECT_TRUE(Drain(1).empty());
  EXPECT_TRUE(With(testlink::TakeInbox(), 201).empty());
  Advance(1);
  deliver(3);
  EXPECT_TRUE(Drain(1).empty());
  naks = With(testlink::TakeInbox(), 201);
  ASSERT_EQ(naks.size(), 1u);
  EXPECT_EQ(Flow5(naks[0], 201).first, 2u);

  deliver(2);
  got = Drain(1);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(Payload(got[0]), Bytes{2});
  EXPECT_EQ(Payload(got[1]), Bytes{3});
  EXPECT_EQ(NETFlowHeldPackets(), 0u);
  EXPECT_EQ(NETFlowPendingNaks(), 0u);
}

TEST_F(Flow, ADuplicateIsAcknowledgedAgainButDeliveredOnce) {
  testlink::ThePeer().duplicate = 1;
  testlink::Deliver(testlink::Packet(peer_, own_, 2, 1, {9}));
  EXPECT_EQ(Drain(2).size(), 1u);
  EXPECT_EQ(With(testlink::TakeInbox(), 200).size(), 2u);
}

TEST_F(Flow, APacketNotAcknowledgedIsResentByteIdenticalEveryTenSeconds) {
  ASSERT_EQ(SendAcked(2, {1, 2, 3}, peer_), 0);
  auto inbox = testlink::TakeInbox();
  ASSERT_EQ(inbox.size(), 1u);
  const Bytes original = inbox[0];
  Advance(9000);
  EXPECT_EQ(NETCheckResends(), kNetIdle);
  EXPECT_TRUE(testlink::TakeInbox().empty());
  for (int round = 0; round < 2; ++round) {
    Advance(round == 0 ? 1000 : 10000);
    NETCheckResends();
    inbox = testlink::TakeInbox();
    ASSERT_EQ(inbox.size(), 1u) << round;
    EXPECT_EQ(inbox[0], original) << round;
  }
  // The peer acknowledges: the copy goes and nothing more is resent.
  testlink::Deliver(testlink::Encode({{200, testlink::Ack(1, 2)},
                                      {134, testlink::Addr(own_)},
                                      {135, testlink::Addr(peer_)},
                                      {136, {1}}}));
  EXPECT_EQ(NETFlowAckSlotsInUse(), 0u);
  Advance(10000);
  NETCheckResends();
  EXPECT_TRUE(testlink::TakeInbox().empty());
  EXPECT_TRUE(Drain(1).empty());  // the acknowledgement itself is never delivered
}

TEST_F(Flow, ARequestForAMissingPacketResendsTheCopy) {
  ASSERT_EQ(SendAcked(6, {5}, peer_), 0);
  const Bytes original = testlink::TakeInbox().at(0);
  testlink::Deliver(testlink::Encode({{201, testlink::Ack(1, 6)},
                                      {134, testlink::Addr(own_)},
                                      {135, testlink::Addr(peer_)},
                                      {136, {5}}}));
  const auto inbox = testlink::TakeInbox();
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0], original);
  // A request for a number never sent changes nothing.
  testlink::Deliver(testlink::Encode({{201, testlink::Ack(7, 6)},
                                      {134, testlink::Addr(own_)},
                                      {135, testlink::Addr(peer_)},
                                      {136, {5}}}));
  EXPECT_TRUE(testlink::TakeInbox().empty());
  EXPECT_EQ(NETFlowAckSlotsInUse(), 1u);
}

TEST_F(Flow, AnAcknowledgementForASlotWithoutACopyLeavesIt) {
  // The slot is taken when the element is added; the copy only when the router sends it.
  u8* packet = nullptr;
  u32 length = 0;
  StartPacket(&packet, &length);
  NETRequestAck(peer_, 2, &packet, &length);
  FreePacket(&packet, &length);
  ASSERT_EQ(NETFlowAckSlotsInUse(), 1u);
  testlink::Deliver(testlink::Encode({{200, testlink::Ack(1, 2)},
                                      {134, testlink::Addr(own_)},
                                      {135, testlink::Addr(peer_)},
                                      {136, {1}}}));
  EXPECT_EQ(NETFlowAckSlotsInUse(), 1u);
}

TEST_F(Flow, TheAcknowledgementGoesBackInTheOppositeClass) {
  const std::pair<u8, u8> cases[] = {{1, 2}, {2, 1}, {5, 6}, {6, 5}, {7, 7}, {8, 8}};
  for (const auto& [sent, back] : cases) {
    testlink::Deliver(testlink::Packet(peer_, own_, sent, 1, {}));
    const auto acks = With(testlink::TakeInbox(), 200);
    ASSERT_EQ(acks.size(), 1u) << int(sent);
    EXPECT_EQ(testlink::Find(acks[0], 136)->data, Bytes{back}) << int(sent);
    EXPECT_EQ(testlink::Find(acks[0], 134)->data, testlink::Addr(peer_));
    EXPECT_EQ(testlink::Find(acks[0], 135)->data, testlink::Addr(own_));
    EXPECT_EQ(Flow5(acks[0], 200), std::make_pair(1u, sent));
  }
}

TEST_F(Flow, ANumberFarAheadIsDroppedWithoutGrowingAnything) {
  const u32 memStart = MemGetUsage(nullptr);
  testlink::Deliver(testlink::Packet(peer_, own_, 8, 0xFFFFFFF0u, {}));
  testlink::Deliver(testlink::Packet(peer_, own_, 8, 1 + kFlowWindow + 1, {}));
  EXPECT_TRUE(Drain(1).empty());
  EXPECT_EQ(NETFlowHeldPackets(), 0u);
  EXPECT_EQ(NETFlowPendingNaks(), 0u);
  EXPECT_TRUE(With(testlink::TakeInbox(), 201).empty());
  EXPECT_EQ(MemGetUsage(nullptr), memStart);
  // Within the window it is kept, and every number below it is asked for.
  testlink::Deliver(testlink::Packet(peer_, own_, 8, 1 + kFlowWindow, {}));
  EXPECT_TRUE(Drain(1).empty());
  EXPECT_EQ(NETFlowHeldPackets(), 1u);
  EXPECT_EQ(With(testlink::TakeInbox(), 201).size(), kFlowWindow);
}

TEST_F(Flow, AQueueHoldsAtMostItsBoundAndTheRestIsDropped) {
  const u32 memStart = MemGetUsage(nullptr);
  const Bytes packet = testlink::Packet(peer_, own_, 8, 0, Bytes(20, 1));
  for (int i = 0; i < 300; ++i) testlink::Deliver(packet);
  EXPECT_EQ(QueueCount(1), kQueueMaxPackets);
  // Each queued packet costs its bytes and the manager's guards, nothing more.
  EXPECT_LE(MemGetUsage(nullptr) - memStart, kQueueMaxPackets * (packet.size() + 16));
  EXPECT_EQ(Drain(1).size(), kQueueMaxPackets);
  EXPECT_EQ(MemGetUsage(nullptr), memStart);
}

TEST_F(Flow, ReceiverAndHoldTablesRefuseWhatDoesNotFit) {
  // 100 sources fill the receiver table; the 101st is refused, never written past it.
  for (u32 s = 0; s < kFlowReceiverSlots + 1; ++s) {
    const NetAddress source = NetAddrMake(1, 1000 + s, 0, 0);
    testlink::AddMachine(source);
    testlink::Deliver(testlink::Packet(source, own_, 8, 1, {}));
  }
  EXPECT_EQ(Drain(1).size(), kFlowReceiverSlots);
}

TEST_F(Flow, ResettingFreesEveryCopyAndHeldPacket) {
  const u32 memStart = MemGetUsage(nullptr);
  ASSERT_EQ(SendAcked(2, {1}, peer_), 0);
  testlink::Deliver(testlink::Packet(peer_, own_, 8, 2, {}));
  EXPECT_TRUE(Drain(1).empty());  // 1 is missing: 2 is held
  EXPECT_EQ(NETFlowHeldPackets(), 1u);
  testlink::TakeInbox();
  ASSERT_EQ(NETCloseRole(kRoleGameServer), 0);  // the last game role: flow control resets
  EXPECT_EQ(NETIsFlowControlOn(), 0);
  EXPECT_EQ(NETFlowHeldPackets(), 0u);
  EXPECT_EQ(NETFlowAckSlotsInUse(), 0u);
  EXPECT_EQ(NETCheckResends(), 0);
  EXPECT_EQ(MemGetUsage(nullptr), memStart);
}

}  // namespace
