// The TCP/IP driver's link settings from GOLFLNK.INI and the direct link's connect modes.
#include "net/tcpip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/settings.h"
#include "linkbook.h"  // mkdata's writers
#include "net/linkbook.h"
#include "peerprocs.h"
#include "support/loopback.h"
#include "platform/system.h"
#include "support/process.h"
#include "workfolder.h"
#include "window/window.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// Each test reads and writes GOLFLNK.INI by its bare name, so the fixture first moves into a
// temporary folder. It then keeps the section names of the two link instances for the tests to
// build and check the file with.
class TcpSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: the section names looked up next are language texts, which Enter loads.
    work_.Enter();
    direct_ = TcpLinkSection(kTcpDirectInstance);
    lobby_ = TcpLinkSection(kTcpLobbyInstance);
    ASSERT_FALSE(direct_.empty());
    // With equal names both links would share one section, and a key written for one would be read
    // for the other.
    ASSERT_NE(direct_, lobby_);
  }
  void TearDown() override {
    work_.Leave();
  }
  // A missing key comes back as "<absent>", so a test can tell it from a key that is present with
  // another value.
  std::string Key(const std::string& section, const char* key) {
    char value[kIniValueSize];
    return IniGetString("GOLFLNK.INI", section.c_str(), key, value) ? value : "<absent>";
  }
  nettest::WorkFolder work_;
  // Bound to a member of work_, so it has to stay declared after it.
  const testsupport::TempFolder& folder_ = work_.folder();
  std::string direct_, lobby_;
};

TEST_F(TcpSettings, ALinkWithoutItsSectionGetsEnabledNoOnlyAndTheRestAtTheNextStart) {
  WriteFile("GOLFLNK.INI", "[GLOBAL]\nConnectWindows=31\n");
  // Neither 0 nor 1, so the first pass shows that the call really writes its result.
  u16 enabled = 9;
  for (u16 instance : {kTcpDirectInstance, kTcpLobbyInstance}) {
    TcpReadLinkSettings(instance, &enabled);
    EXPECT_EQ(enabled, 0);
  }
  EXPECT_EQ(Key(direct_, "ENABLED"), "NO");
  EXPECT_EQ(Key(lobby_, "ENABLED"), "NO");
  // The first read of a missing section writes ENABLED=NO but not these keys, which appear only
  // after the second read below.
  EXPECT_EQ(Key(lobby_, "SERVERADDR"), "<absent>");
  EXPECT_EQ(Key(lobby_, "LISTENPORT"), "<absent>");
  // The next start finds the section and completes it.
  TcpReadLinkSettings(kTcpLobbyInstance, &enabled);
  EXPECT_EQ(Key(lobby_, "SERVERNAME"), "localhost");
  EXPECT_EQ(Key(lobby_, "SERVERADDR"), "127.0.0.1");
  EXPECT_EQ(Key(lobby_, "LISTENPORT"), "2914");
  EXPECT_EQ(TcpGetListenPort(), kTcpDefaultPort);
}

TEST_F(TcpSettings, TheStartFoldersSettingsAndTheRemoteAddresses) {
  ASSERT_TRUE(MkWriteLinkSettings(folder_.path()));
  IniWriteString("GOLFLNK.INI", lobby_.c_str(), "LISTENPORT", "3000");
  IniWriteString("GOLFLNK.INI", lobby_.c_str(), "SERVERADDR", "127.0.0.9");
  // REMOTEADDR003 is left out on purpose: reading stops there, so 000 to 002 give a count of 3 and
  // 004 is not reached. Key + 10 skips the letters "REMOTEADDR", which makes the value of
  // REMOTEADDR002 "002".
  for (const char* key : {"REMOTEADDR000", "REMOTEADDR001", "REMOTEADDR002", "REMOTEADDR004"}) {
    IniWriteString("GOLFLNK.INI", direct_.c_str(), key, key + 10);
  }
  u16 enabled = 0;
  TcpReadLinkSettings(kTcpDirectInstance, &enabled);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(TcpGetRemoteAddressCount(), 3u);  // read up to the first missing key
  EXPECT_STREQ(TcpGetRemoteAddress(2), "002");
  TcpReadLinkSettings(kTcpLobbyInstance, &enabled);
  EXPECT_EQ(enabled, 0);
  // The link's port and server are read even though it is not enabled.
  EXPECT_EQ(TcpGetListenPort(), 3000);
  EXPECT_STREQ(TcpGetServerAddr(), "127.0.0.9");
  EXPECT_STREQ(TcpGetServerName(), "localhost");
}

TEST_F(TcpSettings, TheDirectLinksConnectModes) {
  ASSERT_TRUE(MkWriteLinkSettings(folder_.path()));
  // Mode 0's book: mkdata's, with a second partner whose host text is empty.
  std::vector<MkLinkBookEntry> book = MkDemoLinkBook();
  MkLinkBookEntry bare;
  bare.kind = 1;
  bare.name = "Zed";
  const uint8_t address[4] = {127, 3, 2, 1};
  std::memcpy(&bare.address, address, 4);
  // Needs at least two entries in the demo book. DEFAULTSERVERUSER 1 picks this entry, as partners
  // count from 0.
  book.insert(book.begin() + 2, bare);
  const std::vector<uint8_t> bytes = MkEncodeLinkBook(book);
  WriteFile("TKLINKS.LBK", std::string(bytes.begin(), bytes.end()));
  struct Case {
    const char* hosting;
    const char* mode;        // ConnectToMode, or null for none
    const char* serverUser;  // DEFAULTSERVERUSER
    const char* target;
  };
  const Case cases[] = {
      {"YES", "0", "0", "255.255.255.255"},  // a host never connects
      {"NO", "0", "0", "127.0.0.1"},         // the book's first partner, "This machine"
      {"NO", "0", "1", "127.3.2.1"},         // no host text: its address, dotted
      {"NO", "1", "0", "255.255.255.255"},
      {"NO", "2", "0", "127.0.0.1"},         // SpecificAddress
      {"NO", "7", "0", "127.0.0.1"},         // 3 and above count as 2
      {"NO", nullptr, "0", "127.0.0.1"},
  };
  for (const Case& c : cases) {
    IniWriteString("GOLFLNK.INI", "GLOBAL", "HostingGame", c.hosting);
    // A null mode is written as empty text, which replaces the mode left by the row before.
    IniWriteString("GOLFLNK.INI", direct_.c_str(), "ConnectToMode", c.mode ? c.mode : "");
    IniWriteString("GOLFLNK.INI", direct_.c_str(), "DEFAULTSERVERUSER", c.serverUser);
    // A call that returned 1 without filling the target would fail the comparison below.
    char target[kTcpTargetSize] = "unset";
    EXPECT_EQ(TcpConnectMode(kTcpDirectInstance, target), 1) << c.mode;
    EXPECT_STREQ(target, c.target) << c.hosting << " " << (c.mode ? c.mode : "none") << " " << c.serverUser;
  }
}

}  // namespace

namespace {

// The direct link's sockets on this process's loopback addresses (TEEMARK_NET_BIND binds them).
class TcpSockets : public TcpSettings {
 protected:
  void SetUp() override {
    TcpSettings::SetUp();
    setenv("TEEMARK_NET_BIND", testsupport::LoopbackAddress(1).c_str(), 1);
    port_ = nettest::FreePort(1);
    WriteFile("GOLFLNK.INI", "[" + lobby_ + "]\nLISTENPORT=" + std::to_string(port_) + "\n");
    u16 enabled = 0;
    // TcpMakeDirectSocket takes no port, so the driver must already hold the listen port, which
    // comes from the lobby's section even for the direct link.
    TcpReadLinkSettings(kTcpLobbyInstance, &enabled);
    ASSERT_EQ(TcpGetListenPort(), port_);
  }
  void TearDown() override {
    unsetenv("TEEMARK_NET_BIND");
    TcpSettings::TearDown();
  }
  u16 port_ = 0;
};

TEST_F(TcpSockets, TheListenersAndATcpConnectionToTheListenPort) {
  ws::SockAddrIn ephemeral, fixed;
  // Port 0 lets the system choose; the chosen port comes back in the address, in network byte
  // order.
  const ws::SOCKET any = TcpMakeListener(0, &ephemeral);
  const ws::SOCKET listener = TcpMakeListener(port_, &fixed);
  ASSERT_NE(any, ws::INVALID_SOCKET);
  ASSERT_NE(listener, ws::INVALID_SOCKET);
  EXPECT_NE(ws::NetToHost16(ephemeral.port), 0);
  EXPECT_EQ(ws::NetToHost16(fixed.port), port_);
  EXPECT_EQ(fixed.addr, testsupport::LoopbackAddressValue(1));
  // The system completes the connection through the listener's backlog, so one thread can connect
  // first and accept afterwards.
  const ws::SOCKET out = TcpMakeDirectSocket(testsupport::LoopbackAddress(1).c_str());
  ASSERT_NE(out, ws::INVALID_SOCKET);
  const ws::SOCKET in = ws::accept(listener, nullptr);
  EXPECT_NE(in, ws::INVALID_SOCKET);
  // The .invalid domain is reserved and never resolves, so this covers a failed name lookup.
  EXPECT_EQ(TcpMakeDirectSocket("no.such.host.invalid"), ws::INVALID_SOCKET);
  for (ws::SOCKET s : {in, out, listener, any}) ws::closesocket(s);
  // Nobody listens now: no connection.
  EXPECT_EQ(TcpMakeDirectSocket(testsupport::LoopbackAddress(1).c_str()), ws::INVALID_SOCKET);
}

// A host's broadcast socket is a UDP socket on the listen port, and it never connects.
TEST_F(TcpSockets, AHostsBroadcastSocketIsBoundToTheListenPort) {
  IniWriteString("GOLFLNK.INI", "GLOBAL", "HostingGame", "YES");
  char target[kTcpTargetSize];
  ASSERT_EQ(TcpConnectMode(kTcpDirectInstance, target), 1);
  const ws::SOCKET udp = TcpMakeDirectSocket(target);
  ASSERT_NE(udp, ws::INVALID_SOCKET);
  ws::SockAddrIn bound;
  ws::getsockname(udp, &bound);
  EXPECT_EQ(ws::NetToHost16(bound.port), port_);
  EXPECT_EQ(bound.addr, testsupport::LoopbackAddressValue(1));
  const ws::SOCKET sender = ws::socket(ws::kAfInet, ws::kSockDgram, 0);
  // Sent to the address getsockname reported, so the datagram arrives only if the socket is really
  // bound there.
  EXPECT_EQ(ws::sendto(sender, "hi", 2, 0, &bound), 2);
  char buffer[8] = {};
  ws::SockAddrIn from;
  EXPECT_EQ(ws::recvfrom(udp, buffer, sizeof buffer, 0, &from), 2);
  ws::closesocket(sender);
  ws::closesocket(udp);
}

}  // namespace
