// Four threads send while the main thread receives: two through the loopback (to this
// machine's game client and game server), two as machines behind TESTLINK. Every packet asks
// for an acknowledgement, so the sequence numbers, the acknowledgements and the in-order release
// all run under contention. Each packet must arrive once and in its sender's order, and every
// block must be given back.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "net/flowcon.h"
#include "net/support/netfixture.h"
#include "net/support/testlink.h"

namespace {

using testlink::Bytes;

class Threads : public nettest::NetTest {};

// Three senders share the game client's queue: together they stay within its 256 packets, so
// nothing is dropped for want of room even while the receiver lags.
constexpr u32 kPerSender = 80;

TEST_F(Threads, EachPacketArrivesOnceAndInOrderPerSenderAndClass) {
  StartWithTestLink({kRoleGameServer});
  const NetAddress peers[2] = {NetAddrMake(0, 0xA1, 0, 0), NetAddrMake(0, 0xA2, 0, 0)};
  for (const NetAddress& p : peers) testlink::AddMachine(p);
  const u32 memStart = MemGetUsage(nullptr);

  std::atomic<u32> finished{0};
  std::vector<std::thread> senders;
  // Through the loopback: sender 0 to the game client (class 8), sender 1 to the game server.
  for (u8 sender = 0; sender < 2; ++sender) {
    senders.emplace_back([&, sender] {
      const u8 routeClass = sender == 0 ? 8 : 2;
      for (u32 i = 0; i < kPerSender; ++i) {
        u8* packet = nullptr;
        u32 length = 0;
        StartPacket(&packet, &length);
        AddElement(&packet, &length, 134, own_.data(), 10);
        AddElement(&packet, &length, 135, own_.data(), 10);
        AddElement(&packet, &length, 136, &routeClass, 1);
        const Bytes payload{sender, u8(i), u8(i >> 8)};
        AddElement(&packet, &length, 11, payload.data(), 3);
        NETRequestAck(own_, routeClass, &packet, &length);
        FinishPacket(&packet, &length);
        const Bytes bytes(packet, packet + length);
        FreePacket(&packet, &length);
        MemHandle block = nettest::Block(bytes);
        NETRouteSend(&block, static_cast<u32>(bytes.size()));
      }
      ++finished;
    });
  }
  // As machines behind TESTLINK, numbering their own packets from 1.
  for (u8 sender = 2; sender < 4; ++sender) {
    senders.emplace_back([&, sender] {
      for (u32 i = 0; i < kPerSender; ++i) {
        testlink::Deliver(testlink::Packet(peers[sender - 2], own_, 8, i + 1,
                                           {sender, u8(i), u8(i >> 8)}));
      }
      ++finished;
    });
  }

  std::map<u8, u32> next;  // per sender, the next index expected
  u32 received = 0;
  // Bounded: the senders finish within the rounds, and a last pass drains what is left.
  for (u32 round = 0; round < 2000000 && received < 4 * kPerSender; ++round) {
    for (u8 routeClass : {1, 2}) {
      for (const Bytes& b : nettest::Drain(routeClass, 64)) {
        const Bytes p = nettest::Payload(b);
        ASSERT_EQ(p.size(), 3u);
        const u32 index = p[1] | (p[2] << 8);
        ASSERT_EQ(index, next[p[0]]) << "sender " << int(p[0]);
        ++next[p[0]];
        ++received;
      }
    }
    if (finished.load() == senders.size() && round % 64 == 0) std::this_thread::yield();
  }
  for (std::thread& t : senders) t.join();
  for (u8 routeClass : {1, 2}) received += static_cast<u32>(nettest::Drain(routeClass).size());
  EXPECT_EQ(received, 4 * kPerSender);
  for (u8 sender = 0; sender < 4; ++sender) EXPECT_EQ(next[sender], kPerSender) << int(sender);
  // Every acknowledgement of the loopback came back; the peers' were sent to them.
  EXPECT_EQ(NETFlowAckSlotsInUse(), 0u);
  EXPECT_EQ(testlink::TakeInbox().size(), 2 * kPerSender);
  EXPECT_EQ(MemGetUsage(nullptr), memStart);
}

}  // namespace
