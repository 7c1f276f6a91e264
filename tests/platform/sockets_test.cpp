// The Winsock-like sockets on loopback: connections and datagrams, the close that wakes calls
// blocked in other threads, socket numbers never reused, errors instead of signals, the
// address and port hooks; and MD5 against RFC 1321's test suite.
#include "platform/crypto.h"
#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "support/loopback.h"

namespace {

using testsupport::LoopbackAddress;
using testsupport::LoopbackAddressValue;

// Runs the socket layer on real loopback sockets and compares its results and last errors with
// Winsock's. Address builds the endpoints, Listener obtains a free port, Connected dials it, and
// the test then accepts on the listener to get the server end. One thread can do all this because
// the listen queue completes a connection before accept is called. The fixture compares the
// open-socket count around each test, so a test must close what it opens, and it clears the
// environment hooks some tests set. The MD5 test at the end uses no sockets.
ws::SockAddrIn Address(int host, uint16_t port) {
  ws::SockAddrIn a;
  a.addr = LoopbackAddressValue(host);
  a.port = ws::HostToNet16(port);
  return a;
}

// A listening TCP socket on this process's address `host`, port chosen by the system.
ws::SOCKET Listener(int host, uint16_t* port) {
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  // Port 0 lets the system pick a free port, so the number is known after the bind, through
  // getsockname.
  ws::SockAddrIn a = Address(host, 0);
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
  // function that returns a socket.
  EXPECT_EQ(ws::bind(s, &a), 0);
  EXPECT_EQ(ws::listen(s, 5), 0);
  ws::SockAddrIn bound;
  EXPECT_EQ(ws::getsockname(s, &bound), 0);
  *port = ws::NetToHost16(bound.port);
  return s;
}

// The socket is returned even when the connect failed, so the caller owns it and must close it
// either way.
ws::SOCKET Connected(int host, uint16_t port) {
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  ws::SockAddrIn a = Address(host, port);
  EXPECT_EQ(ws::connect(s, &a), 0) << ws::WSAGetLastError();
  return s;
}

class Sockets : public ::testing::Test {
 protected:
  void SetUp() override { before_ = ws::OpenSocketCount(); }
  // Runs even after a fatal assertion has left the test early, so a hook set by one test cannot
  // redirect the sockets of the next. The count is compared with the one taken at the start, not
  // with zero.
  void TearDown() override {
    unsetenv("TEEMARK_NET_BIND");
    unsetenv("TEEMARK_NET_BROADCAST");
    unsetenv("TEEMARK_NET_PORTMAP");
    EXPECT_EQ(ws::OpenSocketCount(), before_) << "a socket was left open";
  }
  int before_ = 0;
};

TEST_F(Sockets, AConnectionCarriesBytesBothWaysAndNamesItsEnds) {
  uint16_t port = 0;
  const ws::SOCKET listener = Listener(1, &port);
  ASSERT_NE(port, 0);
  const ws::SOCKET client = Connected(1, port);
  ws::SockAddrIn peer;
  const ws::SOCKET server = ws::accept(listener, &peer);
  ASSERT_NE(server, ws::INVALID_SOCKET);
  EXPECT_EQ(peer.addr & 0xFF, 127u);  // an unbound client leaves from a loopback address

  EXPECT_EQ(ws::send(client, "hello", 5, 0), 5);
  char buffer[16] = {};
  // The five bytes carry no terminator; the zeroed buffer supplies it for the string comparison.
  EXPECT_EQ(ws::recv(server, buffer, sizeof buffer, 0), 5);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(ws::send(server, "ok", 2, 0), 2);
  // Only the count is checked: the buffer is not cleared, so it now reads "okllo".
  EXPECT_EQ(ws::recv(client, buffer, sizeof buffer, 0), 2);

  // select sees the pending bytes, and times out when there are none.
  ws::send(client, "x", 1, 0);
  ws::FdSet read;
  ws::FdZero(&read);
  ws::FdAdd(server, &read);
  ws::TimeVal wait{1, 0};
  EXPECT_EQ(ws::select(0, &read, nullptr, nullptr, &wait), 1);
  EXPECT_TRUE(ws::FdIsSet(server, &read));
  EXPECT_EQ(ws::recv(server, buffer, 1, 0), 1);
  // select leaves just the ready sockets in the set, so it is refilled before each call.
  ws::FdZero(&read);
  ws::FdAdd(server, &read);
  // Seconds, then microseconds: 20000 is a wait of 20 ms.
  ws::TimeVal brief{0, 20000};
  EXPECT_EQ(ws::select(0, &read, nullptr, nullptr, &brief), 0);
  EXPECT_FALSE(ws::FdIsSet(server, &read));

  // The peer's orderly close reads as 0 bytes.
  ws::closesocket(client);
  EXPECT_EQ(ws::recv(server, buffer, sizeof buffer, 0), 0);
  ws::closesocket(server);
  ws::closesocket(listener);
}

// Each blocked call is woken by a close from this thread and fails with WSAEINTR; the futures
// wait at most 5 s, so a call that never wakes fails the test instead of hanging it.
TEST_F(Sockets, ClosingASocketWakesAcceptSelectAndRecvElsewhereWithWsaeintr) {
  uint16_t port = 0;
  struct Case {
    const char* call;
    // Gives the error number, or 0 if the call did not fail. The error is read inside the function
    // because Winsock keeps the last error per thread; the main thread would not see it.
    int (*blocked)(ws::SOCKET);
  };
  const Case cases[] = {
      {"accept",
       [](ws::SOCKET s) { return ws::accept(s, nullptr) == ws::INVALID_SOCKET ? ws::WSAGetLastError() : 0; }},
      {"select",
       [](ws::SOCKET s) {
         ws::FdSet read;
         ws::FdZero(&read);
         ws::FdAdd(s, &read);
         // A null timeout waits without limit, so the close has to end the call.
         return ws::select(0, &read, nullptr, nullptr, nullptr) < 0 ? ws::WSAGetLastError() : 0;
       }},
      {"recv",
       [](ws::SOCKET s) {
         char b[4];
         return ws::recv(s, b, 4, 0) < 0 ? ws::WSAGetLastError() : 0;
       }},
      {"recvfrom",
       [](ws::SOCKET s) {
         char b[4];
         return ws::recvfrom(s, b, 4, 0, nullptr) < 0 ? ws::WSAGetLastError() : 0;
       }},
  };
  for (const Case& c : cases) {
    const ws::SOCKET listener = Listener(1, &port);
    ws::SOCKET client = ws::INVALID_SOCKET, server = ws::INVALID_SOCKET, udp = ws::INVALID_SOCKET;
    // The socket the call will block on: the listener itself for accept, the accepted end for
    // select and recv, a bound datagram socket for recvfrom. The client stays open and silent,
    // since its close would end a recv with 0 bytes.
    ws::SOCKET target = listener;
    const std::string call = c.call;
    if (call == "select" || call == "recv") {
      client = Connected(1, port);
      server = ws::accept(listener, nullptr);
      target = server;
    } else if (call == "recvfrom") {
      udp = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
      ws::SockAddrIn a = Address(1, 0);
      ws::bind(udp, &a);
      target = udp;
    }
    // The async policy is needed: a deferred call would not start until get, and the loop below
    // would wait in vain.
    auto result = std::async(std::launch::async, c.blocked, target);
    // Closed only once the call holds the socket (a call that begins after the close finds no
    // socket at all); from then on the close reaches it whether it already sleeps or not.
    for (int i = 0; i < 500 && ws::CallsInProgress(target) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ws::CallsInProgress(target), 1) << c.call << " never began";
    // Still blocked after 50 ms, so it is the close that ends the call and not an early failure.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout) << c.call;
    EXPECT_EQ(ws::closesocket(target), 0);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.call << " never woke";
    EXPECT_EQ(result.get(), ws::WSAEINTR) << c.call;
    // The target is already closed, and closing it twice is an error; in the accept case the
    // target is the listener.
    if (target != listener) ws::closesocket(listener);
    if (client != ws::INVALID_SOCKET) ws::closesocket(client);
  }
}

TEST_F(Sockets, AClosedNumberNamesNothingAndIsNeverHandedOutAgain) {
  const ws::SOCKET first = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  ASSERT_NE(first, ws::INVALID_SOCKET);
  EXPECT_EQ(ws::closesocket(first), 0);
  // Opened straight after the close, when a POSIX system would hand out the lowest free descriptor
  // again. Numbers taken directly from descriptors would fail here.
  const ws::SOCKET second = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  EXPECT_NE(second, first);
  char b[4];
  EXPECT_EQ(ws::recv(first, b, 4, 0), ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAENOTSOCK);
  EXPECT_EQ(ws::closesocket(first), ws::SOCKET_ERROR);
  EXPECT_EQ(ws::closesocket(ws::INVALID_SOCKET), ws::SOCKET_ERROR);
  EXPECT_EQ(ws::closesocket(second), 0);
}

TEST_F(Sockets, WritingToAClosedPeerIsAnErrorNotASignal) {
  uint16_t port = 0;
  const ws::SOCKET listener = Listener(1, &port);
  const ws::SOCKET client = Connected(1, port);
  ws::closesocket(ws::accept(listener, nullptr));
  std::string block(65536, 'x');
  int result = 0;
  // The first sends may succeed, since they just fill the local buffer before the peer's reset
  // arrives. The loop stops at the first failure, or after 50 blocks of 64 KiB.
  for (int i = 0; i < 50 && result >= 0; ++i) result = ws::send(client, block.data(), static_cast<int>(block.size()), 0);
  EXPECT_EQ(result, ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAECONNRESET);
  ws::closesocket(client);
  ws::closesocket(listener);
}

TEST_F(Sockets, ErrorsAreWinsockNumbers) {
  // Nobody listens on a port just released: refused.
  uint16_t port = 0;
  // Opened and closed at once just to learn a port number that has no listener.
  ws::closesocket(Listener(1, &port));
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  ws::SockAddrIn a = Address(1, port);
  EXPECT_EQ(ws::connect(s, &a), ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAECONNREFUSED);
  ws::closesocket(s);
  // Two listeners on one address and port without SO_REUSEADDR.
  const ws::SOCKET one = Listener(1, &port);
  const ws::SOCKET two = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  a = Address(1, port);
  EXPECT_EQ(ws::bind(two, &a), ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAEADDRINUSE);
  ws::closesocket(one);
  ws::closesocket(two);
  // A datagram longer than the buffer is reported, not passed on cut.
  const ws::SOCKET udp = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
  a = Address(1, 0);
  ws::bind(udp, &a);
  // Overwrites the address with the port the system chose, so the socket sends the datagram to
  // itself.
  ws::getsockname(udp, &a);
  char big[600] = {};
  EXPECT_EQ(ws::sendto(udp, big, sizeof big, 0, &a), 600);
  char small[512];
  // 600 bytes into 512: a plain POSIX recvfrom would return the first 512 and drop the rest.
  EXPECT_EQ(ws::recvfrom(udp, small, sizeof small, 0, nullptr), ws::SOCKET_ERROR);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAEMSGSIZE);
  ws::closesocket(udp);
  // Names.
  EXPECT_EQ(ws::inet_addr("127.1.2.3"), ws::HostToNet32(0x7F010203u));
  EXPECT_EQ(ws::inet_addr("not an address"), ws::kInaddrNone);
  EXPECT_STREQ(ws::inet_ntoa(ws::HostToNet32(0x7F010203u)), "127.1.2.3");
  ASSERT_NE(ws::gethostbyname("127.0.0.1"), nullptr);
  EXPECT_EQ(ws::gethostbyname("127.0.0.1")->addr, ws::HostToNet32(0x7F000001u));
  EXPECT_EQ(ws::gethostbyname(""), nullptr);
  EXPECT_EQ(ws::WSAGetLastError(), ws::WSAHOST_NOT_FOUND);
}

TEST_F(Sockets, TheBindHookGivesEverySocketTheTestsAddress) {
  setenv("TEEMARK_NET_BIND", LoopbackAddress(7).c_str(), 1);
  // A listener bound to INADDR_ANY is bound to the hook's address.
  const ws::SOCKET listener = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  ws::SockAddrIn any;
  ASSERT_EQ(ws::bind(listener, &any), 0);
  ws::listen(listener, 5);
  ws::SockAddrIn bound;
  ws::getsockname(listener, &bound);
  EXPECT_EQ(bound.addr, LoopbackAddressValue(7));
  // A connection made without a bind leaves from the hook's address.
  const ws::SOCKET client = Connected(7, ws::NetToHost16(bound.port));
  ws::SockAddrIn peer;
  const ws::SOCKET server = ws::accept(listener, &peer);
  EXPECT_EQ(peer.addr, LoopbackAddressValue(7));
  ws::closesocket(server);
  ws::closesocket(client);
  ws::closesocket(listener);
}

TEST_F(Sockets, TheBroadcastHookSendsOneDatagramToEachListedAddress) {
  ws::SOCKET receivers[2];
  uint16_t port = 0;
  for (int i = 0; i < 2; ++i) {
    receivers[i] = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
    // A broadcast goes to one port, so both receivers must share it. The first binds port 0 and
    // gets, say, 40000; the second binds 40000 on the next address, which is free to use the same
    // number.
    ws::SockAddrIn a = Address(2 + i, port);
    ASSERT_EQ(ws::bind(receivers[i], &a), 0);
    ws::getsockname(receivers[i], &a);
    port = ws::NetToHost16(a.port);
  }
  setenv("TEEMARK_NET_BROADCAST", (LoopbackAddress(2) + "," + LoopbackAddress(3)).c_str(), 1);
  const ws::SOCKET sender = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
  const int on = 1;
  ws::setsockopt(sender, ws::kSolSocket, ws::kSoBroadcast, &on, sizeof on);
  ws::SockAddrIn everyone;
  everyone.addr = ws::kInaddrNone;
  everyone.port = ws::HostToNet16(port);
  // The result is the length of one datagram, 4, although two are sent.
  EXPECT_EQ(ws::sendto(sender, "ping", 4, 0, &everyone), 4);
  for (ws::SOCKET r : receivers) {
    ws::FdSet read;
    ws::FdZero(&read);
    ws::FdAdd(r, &read);
    // Bounded at 2 s, so a datagram that does not arrive fails the test before recvfrom could
    // block on it.
    ws::TimeVal wait{2, 0};
    ASSERT_EQ(ws::select(0, &read, nullptr, nullptr, &wait), 1);
    char b[8] = {};
    EXPECT_EQ(ws::recvfrom(r, b, sizeof b, 0, nullptr), 4);
    EXPECT_STREQ(b, "ping");
    ws::closesocket(r);
  }
  ws::closesocket(sender);
}

TEST_F(Sockets, ThePortMapHookMovesAConnectionToAnotherPort) {
  uint16_t port = 0;
  const ws::SOCKET listener = Listener(1, &port);
  // The entry for 81 comes first, so the lookup has to pass over one that does not match.
  setenv("TEEMARK_NET_PORTMAP", ("81=9," "80=" + std::to_string(port)).c_str(), 1);
  // The listener is on the system's port, not on 80, so this connects through the mapping.
  const ws::SOCKET client = Connected(1, 80);
  const ws::SOCKET server = ws::accept(listener, nullptr);
  EXPECT_NE(server, ws::INVALID_SOCKET);
  ws::closesocket(server);
  ws::closesocket(client);
  ws::closesocket(listener);
}

// RFC 1321, appendix A.5: the test suite's seven strings and their digests.
TEST(Md5, TheSevenStringsOfTheRfcTestSuite) {
  // The lengths cross MD5's 64-byte block: 62 characters plus 9 bytes of minimum padding make 71
  // and spill into a second block, and the 80 digits fill more than one block by themselves.
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, expected] : cases) {
    uint8_t digest[16];
    ASSERT_TRUE(os::Md5(text, std::strlen(text), digest));
    char hex[33];
    // Each step writes two digits and a zero that the next step overwrites; the last zero lands at
    // index 32, which is why the buffer holds 33.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_STREQ(hex, expected) << '"' << text << '"';
  }
}

}  // namespace
