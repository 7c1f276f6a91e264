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
#include "platform/system.h"
#include "support/process.h"
#include "window/window.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

class TcpSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    WinResetForTests();
    GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
    ASSERT_EQ(WinLoadTextForTests(), 0);
    direct_ = TcpLinkSection(kTcpDirectInstance);
    lobby_ = TcpLinkSection(kTcpLobbyInstance);
    ASSERT_FALSE(direct_.empty());
    ASSERT_NE(direct_, lobby_);
    TcpResetSettingsForTests();
    LbkResetForTests();
  }
  void TearDown() override {
    LbkResetForTests();
    TcpResetSettingsForTests();
    GcfSetDataPath(0, "");
    std::filesystem::current_path(previous_);
  }
  std::string Key(const std::string& section, const char* key) {
    char value[kIniValueSize];
    return IniGetString("GOLFLNK.INI", section.c_str(), key, value) ? value : "<absent>";
  }
  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
  std::string direct_, lobby_;
};

TEST_F(TcpSettings, ALinkWithoutItsSectionGetsEnabledNoOnlyAndTheRestAtTheNextStart) {
  WriteFile("GOLFLNK.INI", "[GLOBAL]\nConnectWindows=31\n");
  u16 enabled = 9;
  for (u16 instance : {kTcpDirectInstance, kTcpLobbyInstance}) {
    TcpReadLinkSettings(instance, &enabled);
    EXPECT_EQ(enabled, 0);
  }
  EXPECT_EQ(Key(direct_, "ENABLED"), "NO");
  EXPECT_EQ(Key(lobby_, "ENABLED"), "NO");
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
    IniWriteString("GOLFLNK.INI", direct_.c_str(), "ConnectToMode", c.mode ? c.mode : "");
    IniWriteString("GOLFLNK.INI", direct_.c_str(), "DEFAULTSERVERUSER", c.serverUser);
    char target[kTcpTargetSize] = "unset";
    EXPECT_EQ(TcpConnectMode(kTcpDirectInstance, target), 1) << c.mode;
    EXPECT_STREQ(target, c.target) << c.hosting << " " << (c.mode ? c.mode : "none") << " " << c.serverUser;
  }
}

}  // namespace
