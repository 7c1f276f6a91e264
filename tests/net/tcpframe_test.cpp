// The TCP/IP link's stream framing: a packet read whole however its bytes arrive, packets back
// to back kept apart, an oversized prefix refused before anything is allocated.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "net/tcpip.h"
#include "peerprocs.h"

namespace {

// A connected pair on this process's loopback address.
struct Pair {
  ws::SOCKET listener, writer, reader;
  Pair() {
    ws::SockAddrIn a = nettest::Endpoint(1, 0);
    listener = ws::socket(ws::kAfInet, ws::kSockStream, 0);
    ws::bind(listener, &a);
    ws::listen(listener, 1);
    ws::getsockname(listener, &a);
    writer = ws::socket(ws::kAfInet, ws::kSockStream, 0);
    ws::connect(writer, &a);
    reader = ws::accept(listener, nullptr);
  }
  ~Pair() {
    for (ws::SOCKET s : {listener, writer, reader}) ws::closesocket(s);
  }
  void Write(const std::string& bytes) { ws::send(writer, bytes.data(), static_cast<int>(bytes.size()), 0); }
};

std::string FrameText(const std::vector<u8>& v) { return std::string(v.begin(), v.end()); }

// Prefixes worked from the wire format: 0x01 = 1 byte follows; 0x40 0x40 = 64; 0x80 0x40 0x00 =
// 16384; 0x81 0x18 0x00 = 0x11800 (71680, 70 KB); 0xFF 0xFF 0xFF 0xFF = 2^30 - 1.
TEST(TcpFrame, PacketsAreReadWholeAndKeptApart) {
  Pair pair;
  const std::string empty("\x01\x07", 2);
  const std::string body64 = std::string("\x40\x40", 2) + std::string(64, 'b');
  const std::string body16k = std::string("\x80\x40\x00", 3) + std::string(16384, 'c');
  // Written a byte at a time in another thread, so the reader meets every split.
  std::thread writer([&] {
    const std::string all = empty + body64 + body16k;
    for (size_t i = 0; i < 200; ++i) pair.Write(all.substr(i, 1));
    pair.Write(all.substr(200));
  });
  std::vector<u8> packet;
  for (const std::string& expected : {empty, body64, body16k}) {
    ASSERT_EQ(TcpReadStreamPacket(pair.reader, &packet), kTcpReadOk);
    EXPECT_EQ(FrameText(packet), expected);
  }
  writer.join();
  ws::closesocket(pair.writer);
  pair.writer = ws::INVALID_SOCKET;
  EXPECT_EQ(TcpReadStreamPacket(pair.reader, &packet), kTcpReadClosed);
}

TEST(TcpFrame, BadPrefixesEndTheConnectionCleanly) {
  struct Case {
    std::string bytes;
    i32 result;
  };
  const Case cases[] = {
      {std::string("\x81\x18\x00", 3) + std::string(100, 'x'), kTcpReadTooLarge},
      {std::string("\xFF\xFF\xFF\xFF", 4), kTcpReadTooLarge},
      {std::string("\xC0", 1), kTcpReadClosed},             // a four-byte prefix cut after one
      {std::string("\x10\x01\x02", 3), kTcpReadClosed},     // more promised than sent
      {std::string("\x00", 1), kTcpReadOk},                 // value 0: framed; the codec refuses it
  };
  for (const Case& c : cases) {
    Pair pair;
    pair.Write(c.bytes);
    ws::closesocket(pair.writer);
    pair.writer = ws::INVALID_SOCKET;
    std::vector<u8> packet;
    EXPECT_EQ(TcpReadStreamPacket(pair.reader, &packet), c.result) << c.bytes.size();
    if (c.result == kTcpReadTooLarge) {
      EXPECT_TRUE(packet.empty()) << "allocated for an oversized prefix";
    }
  }
}

}  // namespace
