// The network tests' fixture: a memory manager and a window system (for the network message
// window), every network module reset, a started network with its INTERNAL link, and a test
// clock that the network's threads may read too.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "core/memory.h"
#include "net/flowcon.h"
#include "net/netcore.h"
#include "net/queues.h"
#include "net/router.h"
#include "net/zamp.h"
#include "platform/system.h"
#include "net/support/testlink.h"
#include "support/reset.h"
#include "window/fixture.h"

namespace nettest {

// Received packets of a route class, decoded by the peer's reader.
inline std::vector<testlink::Bytes> Drain(u8 routeClass, u32 atMost = 1000) {
  std::vector<testlink::Bytes> out;
  for (u32 i = 0; i < atMost; ++i) {
    MemHandle packet = 0;
    u32 length = 0;
    if (NETRouteReceive(routeClass, &packet, &length) != 0) break;
    u8* bytes = nullptr;
    MemGetPointerFromID(packet, &bytes);
    out.emplace_back(bytes, bytes + length);
    MemFreeMemory(&packet);
  }
  return out;
}

// A finished packet in a managed block for NETRouteSend.
inline MemHandle Block(const testlink::Bytes& bytes) {
  MemHandle block = 0;
  u8* to = nullptr;
  EXPECT_EQ(MemAllocateMemory(static_cast<u32>(bytes.size()), &block, &to,
                              static_cast<MemoryId>(100), 0),
            0);
  std::memcpy(to, bytes.data(), bytes.size());
  return block;
}

inline u16 Send(const testlink::Bytes& bytes) {
  MemHandle block = Block(bytes);
  return NETRouteSend(&block, static_cast<u32>(bytes.size()));
}

// The payload element (11) of a received packet.
inline testlink::Bytes Payload(const testlink::Bytes& packet) {
  std::vector<testlink::Element> e;
  if (!testlink::Decode(packet, &e)) return {};
  const testlink::Element* p = testlink::Find(e, 11);
  return p ? p->data : testlink::Bytes{};
}

class NetTest : public wintest::WindowTest {
 protected:
  void SetUp() override {
    wintest::WindowTest::SetUp();
    clock_ = 0;
    os::SetTestClock(&clock_);
    testlink::Reset();
    zampStart_ = ZampMemoryUsage();
  }
  void TearDown() override {
    // The network's threads stop and its queued packets are freed before the count is read.
    testsupport::ResetAll();
    testlink::Reset();
    EXPECT_EQ(ZampMemoryUsage(), zampStart_);
    unsetenv("TEEMARK_NET_TRACE");
    wintest::WindowTest::TearDown();
  }

  // Starts the network (the INTERNAL link), adds TESTLINK and opens `roles` on it. A server role
  // starts the server thread, whose dispatchers would take the packets a test reads from the
  // servers' queues itself: it is stopped unless asked for.
  void StartWithTestLink(std::initializer_list<u16> roles, bool serverThread = false) {
    ASSERT_EQ(NETStartup(), 0);
    ASSERT_NE(testlink::Install(), kNoLink);
    NETGetOwnAddress(&own_);
    const LinkRecord link = testlink::Record();
    for (u16 role : roles) ASSERT_EQ(NETOpenRole(&link, role), 0);
    if (!serverThread) NETStopServerThread();
  }

  void Advance(u32 ms) { clock_ += static_cast<u64>(ms) * 1000000u; }

  std::atomic<uint64_t> clock_{0};
  NetAddress own_{};
  i32 zampStart_ = 0;
};

}  // namespace nettest
