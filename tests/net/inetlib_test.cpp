// The internet library and the web announce against real programs on this process's loopback
// addresses: a SOCKS4 firewall (danted), scripted SOCKS replies, the HTTP recorder; and the
// logon hash.
#include "net/inetlib.h"
#include "net/webannounce.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(HTTP_Get(LoopbackAddress(7).c_str(), ws::ntohs(a.port), "/x", 1, c.get ? &body : nullptr, nullptr,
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

}  // namespace
