// The remote lobby-server logon against the Python stand-in of tests/net/peers, on this
// process's loopback address: the hail's bytes, the hashed response, every answer and verdict,
// redirects, the hand-over of the socket and the goodbye.
#include "net/lobbylogon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/inetlib.h"
#include "net/linkbook.h"
#include "net/tcpip.h"
#include "net/zamp.h"
#include "peerprocs.h"
#include "support/loopback.h"
#include "support/process.h"
#include "support/reset.h"
#include "workfolder.h"

namespace {

using testsupport::LoopbackAddress;

class LobbyLogon : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = nettest::FreePort(1);
    standin_ = nettest::StartPeer("lobbystandin.py",
                                  {"--address", LoopbackAddress(1), "--port", std::to_string(port_), "--scenario-file",
                                   folder_ / "scenario.txt", "--lifetime", "60"},
                                  folder_.path());
    ASSERT_TRUE(nettest::WaitForListener(1, port_));
  }
  void TearDown() override {
    // A logon socket still open is closed before the stand-in goes.
    testsupport::ResetAll();
    standin_.reset();
  }
  // The stand-in's output so far.
  std::string Said() { return testsupport::ReadFile(folder_ / "child-output.txt"); }
  // Waits until the stand-in has said `text` `count` times (at most 10 s).
  bool WaitSaid(const std::string& text, size_t count = 1) {
    return testsupport::WaitFor(
        [&] {
          const std::string said = Said();
          size_t n = 0;
          for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) ++n;
          return n >= count;
        },
        std::chrono::seconds(10));
  }
  i32 Connect(const char* password = "plovrest") {
    char external[16] = "0.0.0.0";
    return Lobby_Connect(LoopbackAddress(1).c_str(), &port_, 6, 1, 2, 2, "GUEST", password, external);
  }

  testsupport::TempFolder folder_;
  u16 port_ = 0;
  std::unique_ptr<nettest::Process> standin_;
};

// The stand-in checks the response's MD5 with the password it knows ("plovrest"): the logon
// vector of the protocol notes. The hail's bytes after the sequence byte are those of the notes:
// 1=1, 2=2 (game id), 3=2 (version), 4=0x31 (protocol 49), 19=1 (language).
TEST_F(LobbyLogon, ALogonHandsOverItsSocketAndSaysGoodbye) {
  testsupport::WriteFile(folder_ / "scenario.txt", "ok");
  // This machine's end of the connection is its own address: the response's Address names it.
  setenv("TEEMARK_NET_BIND", LoopbackAddress(2).c_str(), 1);
  char external[16] = "0.0.0.0";
  const i32 result = Lobby_Connect(LoopbackAddress(1).c_str(), &port_, 6, 1, 2, 2, "GUEST", "plovrest", external);
  unsetenv("TEEMARK_NET_BIND");
  ASSERT_EQ(result, 0);
  EXPECT_STREQ(external, LoopbackAddress(2).c_str());
  EXPECT_EQ(LobbyGetState(), kLobbyEstablished);
  ASSERT_TRUE(WaitSaid("verdict 4"));
  const std::string said = Said();
  const size_t hail = said.find("hail ");
  ASSERT_NE(hail, std::string::npos);
  EXPECT_EQ(said.substr(hail + 5, 2), "10");
  EXPECT_EQ(said.substr(hail + 9, 30), "020101020202020302020431021301");
  EXPECT_NE(said.find("response cmd=3 user=GUEST md5=ok address=" + LoopbackAddress(2)), std::string::npos) << said;
  EXPECT_NE(said.find("sock=6"), std::string::npos);

  // A second call makes no traffic.
  EXPECT_EQ(Connect(), 0);
  // The socket carries the stand-in's packets: its first names it (element 135).
  ws::SOCKET s = ws::INVALID_SOCKET;
  ASSERT_EQ(Lobby_GetSocket(&s), 0);
  u8 buffer[256];
  u32 have = 0;
  ZampParsedPacket* record = nullptr;
  for (int i = 0; i < 50 && !record; ++i) {
    i32 length = static_cast<i32>(sizeof buffer - have);
    if (Vostra_TCP_Recv(s, buffer + have, &length, 200) == 0) have += static_cast<u32>(length);
    if (have > 0 && have >= ZampPrefixExtraBytes(buffer[0]) + 1 + ZampPrefixValue(buffer)) {
      ASSERT_GE(ParsePacket(&record, buffer, have), 0);
    }
  }
  ASSERT_NE(record, nullptr);
  u8* source = nullptr;
  u32 length = 0;
  ASSERT_GE(GetElement(record, 135, &source, &length), 0);
  EXPECT_EQ(length, 10u);
  FreeElement(&source);
  FreeParsedPacket(&record);

  Lobby_Finished();
  EXPECT_EQ(LobbyGetState(), kLobbyNotConnected);
  EXPECT_EQ(Lobby_GetSocket(&s), 1);
  ASSERT_TRUE(WaitSaid("recv cmd=6"));
  EXPECT_EQ(Said().find("connection 2"), std::string::npos) << "the second call made a connection";
}

TEST_F(LobbyLogon, EveryAnswerAndVerdictHasItsResult) {
  struct Case {
    const char* scenario;
    const char* password;
    i32 result;
    int hails;  // connections the logon made
  };
  const Case cases[] = {
      {"ok", "wrong", kLobbyAuthFailed, 1},
      {"down", "plovrest", kLobbyServerDown, 1},
      {"error", "plovrest", kLobbyServerDown, 1},
      {"busy", "plovrest", kLobbyServerBusy, 1},
      {"unknown", "plovrest", kLobbyUnknownCommand, 1},
      {"missing", "plovrest", kLobbyElementMissing, 1},
      {"redirect-noport", "plovrest", kLobbyBadRedirect, 1},
      {"redirect", "plovrest", kLobbyTooManyRedirects, 5},
      {"redirect:4", "plovrest", kLobbyOk, 5},
      {"duplicate", "plovrest", kLobbyDuplicateUser, 1},
      {"weird", "plovrest", kLobbyUnexpected, 1},
  };
  int hails = 0;
  for (const Case& c : cases) {
    testsupport::WriteFile(folder_ / "scenario.txt", c.scenario);
    EXPECT_EQ(Connect(c.password), c.result) << c.scenario;
    hails += c.hails;
    EXPECT_TRUE(WaitSaid("connection " + std::to_string(hails))) << c.scenario;
    EXPECT_EQ(LobbyGetState(), c.result == 0 ? kLobbyEstablished : kLobbyNotConnected) << c.scenario;
    ws::SOCKET s;
    EXPECT_EQ(Lobby_GetSocket(&s), c.result == 0 ? 0 : 1) << c.scenario;
    Lobby_Finished();
  }
  // A busy server got no response packet: the only responses are those of the cases that
  // went on to log on (the wrong password, redirect:4, duplicate, weird).
  const std::string said = Said();
  size_t responses = 0;
  for (size_t at = said.find("response "); at != std::string::npos; at = said.find("response ", at + 1)) ++responses;
  EXPECT_EQ(responses, 4u) << said;
}

TEST_F(LobbyLogon, BadDestinationsAndStates) {
  char external[16] = "0.0.0.0";
  const u16 zero = 0;
  EXPECT_EQ(Lobby_Connect(LoopbackAddress(1).c_str(), &zero, 6, 1, 2, 2, "GUEST", "plovrest", external),
            kLobbyBadPort);
  EXPECT_EQ(Lobby_Connect("no.such.host.invalid", &port_, 6, 1, 2, 2, "GUEST", "plovrest", external),
            kLobbyHostNotFound);
  const u16 closed = nettest::FreePort(2);
  EXPECT_EQ(Lobby_Connect(LoopbackAddress(2).c_str(), &closed, 6, 1, 2, 2, "GUEST", "plovrest", external),
            kLobbyConnectFailed);
  EXPECT_EQ(LobbyGetState(), kLobbyNotConnected);
  ws::SOCKET s;
  EXPECT_EQ(Lobby_GetSocket(&s), 1);
  Lobby_Finished();  // already closed: nothing to do
}

}  // namespace

namespace {

// The lobby-server link logs on with the link book's "Guest" entry to SERVERADDR at the listen
// port, and hands over the logged-on socket.
TEST_F(LobbyLogon, TheLobbyLinkLogsOnWithTheBooksGuestEntry) {
  nettest::WorkFolder work;
  work.Enter();
  testsupport::WriteFile(folder_ / "scenario.txt", "ok");
  testsupport::WriteFile("GOLFLNK.INI", "[" + std::string(TcpLinkSection(kTcpLobbyInstance)) + "]\nENABLED=YES\nSERVERADDR=" +
                                            LoopbackAddress(1) + "\nLISTENPORT=" + std::to_string(port_) + "\n");
  u16 enabled = 0;
  TcpReadLinkSettings(kTcpLobbyInstance, &enabled);
  EXPECT_EQ(enabled, 1);
  i32 result = -1;
  const ws::SOCKET s = TcpMakeLobbySocket(&result);
  EXPECT_EQ(result, 0);
  EXPECT_NE(s, ws::INVALID_SOCKET);
  EXPECT_TRUE(WaitSaid("response cmd=3 user=GUEST md5=ok"));
  Lobby_Finished();
  work.Leave();
}

}  // namespace
