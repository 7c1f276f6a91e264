// The internet library and the web announce against real programs on this process's loopback
// addresses: a SOCKS4 firewall (danted), scripted SOCKS replies, the HTTP recorder; and the
// logon hash.
#include "net/inetlib.h"
#include "net/webannounce.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/textids.h"
#include "net/netname.h"
#include "peerprocs.h"
#include "platform/crypto.h"
#include "platform/system.h"
#include "support/process.h"
#include "window/window.h"
#include "workfolder.h"

namespace {

using nettest::Endpoint;
using testsupport::LoopbackAddress;

std::mutex traceLock;
std::vector<std::string> traceLines;

void Capture(const char* line) {
  std::lock_guard<std::mutex> guard(traceLock);
  traceLines.push_back(line);
}

bool Traced(const std::string& text) {
  std::lock_guard<std::mutex> guard(traceLock);
  return std::find(traceLines.begin(), traceLines.end(), text) != traceLines.end();
}

void ClearTrace() {
  std::lock_guard<std::mutex> guard(traceLock);
  traceLines.clear();
}

std::string Hex(const u8* bytes, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", bytes[i]);
    out += two;
  }
  return out;
}

// ---- the logon hash ------------------------------------------------------------------------

// The vector worked by hand: Random 0x01020304 is the bytes 04 03 02 01, the challenge 11..18,
// "GUEST" padded to "GUEST   ", "plovrest" whole; the digest is MD5 of those 28 bytes.
TEST(MakeHash, TheLogonVector) {
  const u8 challenge[8] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18};
  u8 digest[16];
  MakeHash(0x01020304, challenge, "GUEST", "plovrest", digest);
  EXPECT_EQ(Hex(digest, 16), "fdc04fb88b518ded81e9d61fb550b3a1");
}

TEST(MakeHash, ShortNamesArePaddedWithBlanksAndLongOnesCutAtEight) {
  const u8 challenge[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* first;
    const char* second;
    const char* blockNames;  // the 16 name bytes the block must hold
  };
  const Case cases[] = {
      {"", "", "                "},
      {"AB", "x", "AB      x       "},
      {"EIGHTCHR", "LONGERNAMEHERE", "EIGHTCHRLONGERNA"},
  };
  for (const Case& c : cases) {
    u8 block[28] = {0xEF, 0xBE, 0xAD, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(block + 12, c.blockNames, 16);
    u8 expected[16], digest[16];
    os::Md5(block, sizeof block, expected);
    MakeHash(0xDEADBEEF, challenge, c.first, c.second, digest);
    EXPECT_EQ(Hex(digest, 16), Hex(expected, 16)) << c.first << " / " << c.second;
  }
}

// ---- SOCKS4 --------------------------------------------------------------------------------

class InetLib : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTrace();
    VostraSetTraceSink(Capture);
    Vostra_TCP_Set_Socks4(nullptr, nullptr);
  }
  void TearDown() override {
    Vostra_TCP_Set_Socks4(nullptr, nullptr);
    VostraSetTraceSink(nullptr);
    unsetenv("TEEMARK_NET_PORTMAP");
  }
  testsupport::TempFolder folder_;
};

// A SOCKS server that answers every request with one scripted reply and closes, recording the
// request it read.
class ScriptedSocks {
 public:
  explicit ScriptedSocks(std::string reply) : reply_(std::move(reply)) {
    listener_ = ws::socket(ws::kAfInet, ws::kSockStream, 0);
    ws::SockAddrIn a = Endpoint(4, 0);
    ws::bind(listener_, &a);
    ws::listen(listener_, 2);
    ws::getsockname(listener_, &address_);
    thread_ = std::thread([this] {
      const ws::SOCKET c = ws::accept(listener_, nullptr);
      if (c == ws::INVALID_SOCKET) return;
      char buffer[64];
      int n = 0;
      // The request ends with the user id's zero byte.
      while (n < static_cast<int>(sizeof buffer)) {
        const int r = ws::recv(c, buffer + n, 1, 0);
        if (r <= 0) break;
        if (++n > 8 && buffer[n - 1] == 0) break;
      }
      request_.assign(buffer, static_cast<size_t>(n));
      ws::send(c, reply_.data(), static_cast<int>(reply_.size()), 0);
      ws::closesocket(c);
    });
  }
  ~ScriptedSocks() {
    ws::closesocket(listener_);  // wakes the accept when nobody came
    thread_.join();
  }
  const ws::SockAddrIn& address() const { return address_; }
  const std::string& request() const { return request_; }

 private:
  std::string reply_;
  ws::SOCKET listener_;
  ws::SockAddrIn address_;
  std::thread thread_;
  std::string request_;
};

i32 ConnectThrough(const ws::SockAddrIn* socks, const ws::SockAddrIn& target) {
  Vostra_TCP_Set_Socks4(socks, "golfer");
  const ws::SOCKET s = ws::socket(ws::kAfInet, ws::kSockStream, 0);
  const i32 result = Vostra_TCP_Connect(s, &target);
  ws::closesocket(s);
  return result;
}

// The request bytes are those of a SOCKS4 CONNECT (version 4, command 1, port and address in
// network order, the user id and a zero); every reply but "00 5A" fails with 122.
TEST_F(InetLib, ScriptedSocksRepliesOtherThanGrantedGive122) {
  const ws::SockAddrIn target = Endpoint(9, 2914);
  struct Case {
    std::string reply;
    i32 result;
    const char* trace;
  };
  const Case cases[] = {
      {std::string("\x00\x5A\x0B\x62\x7F\x00\x00\x01", 8), 0, "Connection through Socks4 firewall established"},
      {std::string("\x00\x5C\0\0\0\0\0\0", 8), 122, "Socks Requires identd on host"},
      {std::string("\x00\x5D\0\0\0\0\0\0", 8), 122, "Socks identd reply incorrect"},
      {std::string("\x00\x63\0\0\0\0\0\0", 8), 122, "Socks Reply invalid"},
      {std::string("\x00", 1), 122, "Problem getting Socks4 Server Reply"},
      {std::string("\x04\x5A\0\0\0\0\0\0", 8), 122, "Problem in Socks Server Reply"},
  };
  for (const Case& c : cases) {
    ClearTrace();
    ScriptedSocks fake(c.reply);
    EXPECT_EQ(ConnectThrough(&fake.address(), target), c.result) << c.trace;
    EXPECT_TRUE(Traced(c.trace)) << c.trace;
    EXPECT_TRUE(Traced("Making Connection via Socks4 server"));
    const uint8_t p = static_cast<uint8_t>(2914 >> 8), q = static_cast<uint8_t>(2914 & 0xFF);
    const u32 addr = testsupport::LoopbackAddressValue(9);
    std::string expected = {4, 1, static_cast<char>(p), static_cast<char>(q)};
    expected.append(reinterpret_cast<const char*>(&addr), 4);
    expected += std::string("golfer\0", 7);
    EXPECT_EQ(fake.request(), expected) << c.trace;
  }
  // Unarmed, or armed with an empty server: direct.
  ClearTrace();
  ws::SockAddrIn empty;
  EXPECT_EQ(ConnectThrough(&empty, nettest::Endpoint(9, nettest::FreePort(9))), kVostraDirectFailed);
  EXPECT_TRUE(Traced("Socks4 server will NOT be used on next connection - not set"));
  EXPECT_TRUE(Traced("Making Direct Connection"));
}

TEST_F(InetLib, ThroughARealSocksFirewallTheNextConnectionOnlyIsTunnelled) {
  if (access(nettest::kDanted, X_OK) != 0) GTEST_SKIP() << "danted is not installed (scripts/setup adds it)";
  const uint16_t socksPort = nettest::FreePort(5);
  auto danted = nettest::StartDanted(5, socksPort, folder_.path());
  ASSERT_TRUE(nettest::WaitForListener(5, socksPort)) << testsupport::ReadFile(folder_ / "danted.log");

  const uint16_t webPort = nettest::FreePort(6);
  auto recorder = nettest::StartPeer("httprecorder.py",
                                     {"--address", LoopbackAddress(6), "--port", std::to_string(webPort),
                                      "--log", folder_ / "requests.txt", "--lifetime", "30"},
                                     folder_.path());
  ASSERT_TRUE(nettest::WaitForListener(6, webPort));

  // Through the firewall to the recorder: a GET with its body.
  const ws::SockAddrIn socks = Endpoint(5, socksPort);
  Vostra_TCP_Set_Socks4(&socks, "golfer");
  std::string body;
  u32 length = 0, result = 99;
  EXPECT_EQ(HTTP_Get(LoopbackAddress(6).c_str(), webPort, "/through", 10, &body, &length, &result), kHttpOk);
  EXPECT_EQ(result, kHttpOk);
  EXPECT_EQ(body, "recorded\n");
  EXPECT_EQ(length, 9u);
  EXPECT_TRUE(Traced("Connection through Socks4 firewall established"));

  // A target nobody listens on: the firewall refuses.
  ClearTrace();
  EXPECT_EQ(ConnectThrough(&socks, Endpoint(6, nettest::FreePort(6))), kVostraSocksFailed);
  EXPECT_TRUE(Traced("Socks Connection Refused/Failed"));

  // The next connection is direct again.
  ClearTrace();
  EXPECT_EQ(HTTP_Get(LoopbackAddress(6).c_str(), webPort, "/direct", 10, nullptr, nullptr, nullptr), kHttpOk);
  EXPECT_TRUE(Traced("Making Direct Connection"));
  EXPECT_FALSE(Traced("Making Connection via Socks4 server"));
  EXPECT_EQ(testsupport::ReadFile(folder_ / "requests.txt"), "GET /through HTTP/1.0\nHEAD /direct HTTP/1.0\n");
}

// HTTP_Get's answers to servers that do not say 200, say nothing, or promise too much.
TEST_F(InetLib, HttpGetReportsBadAnswersAndTimesOut) {
  struct Case {
    std::string answer;
    bool get;
    u32 result;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\ncontent-length: 3\r\n\r\nabc", true, kHttpOk},
      {"HTTP/1.0 404 Not Found\r\n\r\n", false, kHttpBadStatus},
      {"", false, kHttpBadStatus},
      {"HTTP/1.0 200 OK\r\nContent-Length: 99999999\r\n\r\n", true, kHttpBadHeader},
      {"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort", true, kHttpTimedOut},
  };
  for (const Case& c : cases) {
    const ws::SOCKET listener = ws::socket(ws::kAfInet, ws::kSockStream, 0);
    ws::SockAddrIn a = Endpoint(7, 0);
    ws::bind(listener, &a);
    ws::listen(listener, 2);
    ws::getsockname(listener, &a);
    std::thread server([&] {
      const ws::SOCKET s = ws::accept(listener, nullptr);
      char request[256];
      ws::recv(s, request, sizeof request, 0);
      ws::send(s, c.answer.data(), static_cast<int>(c.answer.size()), 0);
      // A short body is left hanging until the client gives up.
      if (c.result == kHttpTimedOut) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      ws::closesocket(s);
    });
    std::string body;
    EXPECT_EQ(HTTP_Get(LoopbackAddress(7).c_str(), ws::NetToHost16(a.port), "/x", 1, c.get ? &body : nullptr, nullptr,
                       nullptr),
              c.result)
        << c.answer;
    server.join();
    ws::closesocket(listener);
  }
  EXPECT_EQ(HTTP_Get("no.such.host.invalid", 80, "/", 1, nullptr, nullptr, nullptr), kHttpNoHost);
}

// ---- the web announce ------------------------------------------------------------------------

class WebAnnounce : public InetLib {
 protected:
  void SetUp() override {
    InetLib::SetUp();
    work_.Enter();
    section_ = WinGetTextFromID(kTxtDirectLinkName);
    ASSERT_FALSE(section_.empty());
    port_ = nettest::FreePort(8);
    recorder_ = nettest::StartPeer("httprecorder.py",
                                   {"--address", LoopbackAddress(8), "--port", std::to_string(port_), "--log",
                                    folder_ / "requests.txt", "--lifetime", "30"},
                                   folder_.path());
    ASSERT_TRUE(nettest::WaitForListener(8, port_));
    setenv("TEEMARK_NET_PORTMAP", ("80=" + std::to_string(port_)).c_str(), 1);
  }
  void TearDown() override {
    CnxSetConnectedID("Uno");
    work_.Leave();
    InetLib::TearDown();
  }
  void WriteLinks(const char* hosting, const char* announce, const std::string& webHost) {
    testsupport::WriteFile("GOLFLNK.INI", std::string("[GLOBAL]\nHostingGame=") + hosting + "\nAnnounceOnWeb=" +
                                              announce + "\n[" + section_ + "]\nWebAnnounceAddr=" + webHost + "\n");
  }
  std::string WaitForLines(size_t count) {
    std::string text;
    testsupport::WaitFor(
        [&] {
          text = testsupport::ReadFile(folder_ / "requests.txt");
          return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= count;
        },
        std::chrono::seconds(10));
    return text;
  }
  nettest::WorkFolder work_;
  std::string section_;
  uint16_t port_ = 0;
  std::unique_ptr<nettest::Process> recorder_;
};

TEST_F(WebAnnounce, TheAnnounceReachesTheServerAsOneHeadRequest) {
  // AnnounceOnWeb NO (and "yes" in the wrong case) send nothing: no thread is even started,
  // so the first line the recorder gets is the later announce's.
  WriteLinks("YES", "NO", LoopbackAddress(8));
  NETWebAnnounce(kWebAnnounce, 2914);
  WriteLinks("YES", "yes", LoopbackAddress(8));
  NETWebAnnounce(kWebAnnounce, 2914);
  WriteLinks("NO", "YES", LoopbackAddress(8));
  NETWebAnnounce(kWebAnnounce, 2914);

  WriteLinks("YES", "YES", LoopbackAddress(8));
  CnxSetConnectedID("Green Keeper");
  NETWebAnnounce(kWebAnnounce, 2914);
  EXPECT_EQ(WaitForLines(1), "HEAD /golf-meet/meet?action=announce&name=Green+Keeper&port=2914&version=2.01 HTTP/1.0\n");

  // "&" and "=" in a name cannot change the query; the other two actions.
  CnxSetConnectedID("A&B=C 100%");
  NETWebAnnounce(kWebAnnounce, 3000);
  WaitForLines(2);
  NETWebAnnounce(kWebPlay, 0);
  WaitForLines(3);
  NETWebAnnounce(kWebRemove, 0);
  const std::string lines = WaitForLines(4);
  EXPECT_EQ(lines,
            "HEAD /golf-meet/meet?action=announce&name=Green+Keeper&port=2914&version=2.01 HTTP/1.0\n"
            "HEAD /golf-meet/meet?action=announce&name=A%26B%3DC+100%25&port=3000&version=2.01 HTTP/1.0\n"
            "HEAD /golf-meet/meet?action=play HTTP/1.0\n"
            "HEAD /golf-meet/meet?action=remove HTTP/1.0\n");
}

TEST_F(WebAnnounce, AnEmptyServerAddressIsReplacedByTheDefaultHostAndWrittenBack) {
  WriteLinks("YES", "YES", "");
  // The default host is this machine's 127.0.0.1, not the recorder's address: the request goes
  // nowhere that matters here.
  setenv("TEEMARK_NET_PORTMAP", ("80=" + std::to_string(nettest::FreePort(8))).c_str(), 1);
  NETWebAnnounce(kWebPlay, 0);
  char value[kIniValueSize];
  EXPECT_EQ(IniGetString("GOLFLNK.INI", section_.c_str(), "WebAnnounceAddr", value), 1);
  EXPECT_STREQ(value, "localhost");
}

// A web server slow to answer its first caller: it leaves the first connection unread until a
// second one comes, the test releases it, or `hold` passes; it serves that second one, then the
// first, then the others as they come. It records the request lines in the order it served them,
// the order in which a directory would act on them.
class SlowWebServer {
 public:
  SlowWebServer(size_t expected, std::chrono::milliseconds hold) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = testsupport::LoopbackAddressValue(8);
    socklen_t size = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 32) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, expected, hold] { Run(expected, hold); });
  }
  ~SlowWebServer() {
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  uint16_t port() const { return port_; }
  bool holding() const { return holding_; }
  void Release() { released_ = true; }
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }

 private:
  // A caller waiting within `ms` milliseconds, or -1.
  int Accept(int ms) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return -1;
    return ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
  }
  void Serve(int c) {
    std::string request;
    char buffer[512];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 4096) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 5000) != 1) break;
      const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      lines_.push_back(request.substr(0, request.find("\r\n")));
    }
    static constexpr char kAnswer[] = "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n";
    ::send(c, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
    ::close(c);
  }
  void Run(size_t expected, std::chrono::milliseconds hold) {
    const int held = Accept(10000);
    if (held < 0) return;
    holding_ = true;
    size_t served = 0;
    // Requests sent one after another cannot come while the first waits for its answer; the
    // hold only bounds the wait for one that overtakes it.
    const auto end = std::chrono::steady_clock::now() + hold;
    while (!released_ && std::chrono::steady_clock::now() < end) {
      if (const int next = Accept(20); next >= 0) {
        Serve(next);
        ++served;
        break;
      }
    }
    Serve(held);
    for (++served; served < expected; ++served) {
      const int c = Accept(10000);
      if (c < 0) return;
      Serve(c);
    }
  }

  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> holding_{false};
  std::atomic<bool> released_{false};
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  std::thread thread_;
};

// A host who leaves at once, at a server slow to answer: the directory hears the announcement,
// the play and the withdrawal in the order they were made, or it would list a game that has
// gone. The expected lines are the directory's three request forms filled in by hand: the path
// "/golf-meet/meet" with action=announce (the name, its space sent as '+', the port and version
// 2.01), action=play and action=remove, each a HEAD request of HTTP/1.0.
TEST_F(WebAnnounce, RequestsReachASlowServerInTheOrderTheyWereMade) {
  SlowWebServer server(3, std::chrono::seconds(1));
  ASSERT_NE(server.port(), 0);
  setenv("TEEMARK_NET_PORTMAP", ("80=" + std::to_string(server.port())).c_str(), 1);
  WriteLinks("YES", "YES", LoopbackAddress(8));
  CnxSetConnectedID("Green Keeper");
  NETWebAnnounce(kWebAnnounce, 2914);
  NETWebAnnounce(kWebPlay, 0);
  NETWebAnnounce(kWebRemove, 0);
  ASSERT_TRUE(testsupport::WaitFor([&] { return server.lines().size() >= 3; }, std::chrono::seconds(30)));
  EXPECT_EQ(server.lines(), (std::vector<std::string>{
                                "HEAD /golf-meet/meet?action=announce&name=Green+Keeper&port=2914&version=2.01 HTTP/1.0",
                                "HEAD /golf-meet/meet?action=play HTTP/1.0",
                                "HEAD /golf-meet/meet?action=remove HTTP/1.0",
                            }));
}

// While the server sits on one request, kWebAnnounceQueueSize more wait their turn and the
// next is dropped (traced) rather than held without bound; those that waited all go, in order.
TEST_F(WebAnnounce, RequestsWaitingForASlowServerAreBounded) {
  SlowWebServer server(1 + kWebAnnounceQueueSize, std::chrono::seconds(20));
  ASSERT_NE(server.port(), 0);
  setenv("TEEMARK_NET_PORTMAP", ("80=" + std::to_string(server.port())).c_str(), 1);
  WriteLinks("YES", "YES", LoopbackAddress(8));
  CnxSetConnectedID("Host");
  NETWebAnnounce(kWebAnnounce, 1000);
  ASSERT_TRUE(testsupport::WaitFor([&] { return server.holding(); }, std::chrono::seconds(10)));
  for (u16 port = 1001; port <= 1001 + kWebAnnounceQueueSize; ++port) NETWebAnnounce(kWebAnnounce, port);
  EXPECT_TRUE(Traced("Web announce dropped"));
  server.Release();
  ASSERT_TRUE(testsupport::WaitFor([&] { return server.lines().size() >= 1 + kWebAnnounceQueueSize; },
                                   std::chrono::seconds(30)));
  std::vector<std::string> expected;
  for (u16 port = 1000; port < 1001 + kWebAnnounceQueueSize; ++port) {
    expected.push_back("HEAD /golf-meet/meet?action=announce&name=Host&port=" + std::to_string(port) +
                       "&version=2.01 HTTP/1.0");
  }
  EXPECT_EQ(server.lines(), expected);
}

}  // namespace
