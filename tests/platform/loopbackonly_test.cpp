// Tests that ctest runs side by side never hear each other: whatever a test starts (the program,
// an in-process link driver, a peer) keeps its traffic on the test's own loopback addresses
// 127.N.M.x. A datagram for 255.255.255.255 sent with the settings every test starts with must
// arrive at this test's address 1 alone: a listener on every address, reading each datagram's
// destination, would see a real broadcast arrive for 255.255.255.255 (the machine loops its own
// broadcasts back), and a neighbour's test hears it as well.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/loopback.h"

namespace ws_test {

// A plain POSIX datagram socket on every address (the test hooks do not touch it), with the
// destination of each datagram it receives reported.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    socklen_t length = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { ::close(fd_); }
  bool ok() const { return ok_; }
  uint16_t port() const { return port_; }
  // The destinations of the datagrams heard within `ms` of the last one (bounded: at most 8).
  std::vector<std::string> Heard(int ms) {
    std::vector<std::string> out;
    pollfd p{fd_, POLLIN, 0};
    while (out.size() < 8 && ::poll(&p, 1, ms) == 1) {
      char data[64];
      char control[256];
      iovec io{data, sizeof data};
      msghdr m{};
      m.msg_iov = &io;
      m.msg_iovlen = 1;
      m.msg_control = control;
      m.msg_controllen = sizeof control;
      if (::recvmsg(fd_, &m, 0) < 0) break;
      std::string to = "?";
      for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
          const auto* info = reinterpret_cast<const in_pktinfo*>(CMSG_DATA(c));
          char text[INET_ADDRSTRLEN] = {};
          ::inet_ntop(AF_INET, &info->ipi_addr, text, sizeof text);
          to = text;
        }
      }
      out.push_back(to);
    }
    return out;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
  uint16_t port_ = 0;
};

}  // namespace ws_test

#include "platform/sockets.h"

namespace {

TEST(LoopbackOnly, EveryTestStartsWithTheNetworkOnItsOwnAddresses) {
  const char* bind = std::getenv("TEEMARK_NET_BIND");
  const char* broadcast = std::getenv("TEEMARK_NET_BROADCAST");
  ASSERT_NE(bind, nullptr);
  ASSERT_NE(broadcast, nullptr);
  EXPECT_EQ(std::string(bind), testsupport::LoopbackAddress(1));
  EXPECT_EQ(std::string(broadcast), testsupport::LoopbackAddress(1));
  // Another test's prefix differs from this one's (the claim of 127.N.M.255 is held).
  EXPECT_EQ(testsupport::LoopbackPrefix().rfind("127.", 0), 0u);
}

TEST(LoopbackOnly, ABroadcastWithTheTestSettingsArrivesAtThisTestsAddressAlone) {
  ws_test::Listener listener;
  ASSERT_TRUE(listener.ok());
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
  ASSERT_NE(s, ws::INVALID_SOCKET);
  int on = 1;
  ws::setsockopt(s, ws::kSolSocket, ws::kSoBroadcast, &on, sizeof on);
  ws::SockAddrIn to{};
  const unsigned char port[2] = {static_cast<unsigned char>(listener.port() >> 8),
                                 static_cast<unsigned char>(listener.port() & 0xff)};
  std::memcpy(&to.port, port, 2);  // network order
  to.addr = ws::kInaddrNone;       // 255.255.255.255
  EXPECT_EQ(ws::sendto(s, "hail", 4, 0, &to), 4) << ws::WSAGetLastError();
  ws::closesocket(s);
  // Heard once, for this test's address 1; a real broadcast would be heard for 255.255.255.255
  // (or not at all on a machine without a network, which the count shows as well).
  EXPECT_EQ(listener.Heard(300), std::vector<std::string>{testsupport::LoopbackAddress(1)});
}

}  // namespace
