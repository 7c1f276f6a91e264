// The TCP/IP link driver against the independent peer (tests/net/peers/zamppeer.py, its own
// codec and flow control) over this process's loopback addresses, on the test clock: the
// driver's periods (the outgoing connection's 60 s and its second between tries, the reconnect
// second) and flow control's 10 s resend pass only when the test moves the clock.
//
// This machine's sockets are bound to loopback address 1 (TEEMARK_NET_BIND), the peer's to 2;
// a broadcast goes to both (TEEMARK_NET_BROADCAST), so this machine hears its own echo.
#include "net/tcpdriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "net/queues.h"
#include "net/flowcon.h"
#include "net/gameserver.h"
#include "net/lobbyserver.h"
#include "net/lookup.h"
#include "net/netcore.h"
#include "net/logonrecord.h"
#include "net/support/netfixture.h"
#include "net/tcpip.h"
#include "net/zamp.h"
#include "peerprocs.h"
#include "support/loopback.h"
#include "support/process.h"
#include "support/reset.h"
#include "window/winloop.h"

namespace {

using testsupport::LoopbackAddress;

constexpr u32 kOwnH = 0x1234;
constexpr u32 kPeerH = 0x7E57;
const NetAddress kDriverPeer = NetAddrMake(0, kPeerH, 0, 0);

std::string Hex(u32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

// What the network message window heard: each message 576's code and the bytes of its block
// (read when it is delivered: the default procedure frees the blocks of some codes).
struct DriverHeard {
  u16 code = 0;
  std::vector<u8> block;
};
std::vector<DriverHeard> g_driverHeard;

i16 DriverEventProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmNetEvent) {
    DriverHeard h{wParam, {}};
    u8* bytes = nullptr;
    if (lParam != 0 && MemGetPointerFromID(static_cast<MemHandle>(lParam), &bytes) == 0) {
      h.block.assign(bytes, bytes + MemGetSizeofMemoryBlock(static_cast<MemHandle>(lParam)));
    }
    g_driverHeard.push_back(h);
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}
constexpr u16 kDriverEventClass = 310;

// The peer, its command file and its output.
class Peer {
 public:
  Peer(const std::string& folder, const std::string& firstCommands) : commands_(folder + "/peer-commands.txt") {
    testsupport::WriteFile(commands_, firstCommands);
    child_ = std::make_unique<testsupport::Child>(
        TEEMARK_PYTHON,
        std::vector<std::string>{std::string(TEEMARK_PEERS_DIR) + "/zamppeer.py", "--bind", LoopbackAddress(2), "--h",
                                 Hex(kPeerH), "--commands", commands_, "--lifetime", "90"},
        folder, std::map<std::string, std::string>{});
  }
  ~Peer() { Kill(); }
  void Say(const std::string& line) {
    std::ofstream out(commands_, std::ios::app);
    out << line << "\n";
  }
  size_t Count(const std::string& text) const {
    const std::string output = child_ ? child_->Output() : last_;
    size_t n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
  }
  std::string Output() const { return child_ ? child_->Output() : last_; }
  void Kill() {
    if (!child_) return;
    child_->Signal(SIGKILL);
    child_->Wait(std::chrono::seconds(3));
    last_ = child_->Output();
    child_.reset();
  }

 private:
  std::string commands_;
  std::unique_ptr<testsupport::Child> child_;
  std::string last_;
};

class TcpDriver : public nettest::NetTest {
 protected:
  void SetUp() override {
    nettest::NetTest::SetUp();
    GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
    ASSERT_EQ(WinLoadTextForTests(), 0);
    setenv("TEEMARK_NET_BIND", LoopbackAddress(1).c_str(), 1);
    setenv("TEEMARK_NET_BROADCAST", (LoopbackAddress(2) + "," + LoopbackAddress(1)).c_str(), 1);
    port_ = nettest::FreePort(1);
    g_driverHeard.clear();
    WinRegisterClass(kDriverEventClass, 0, &DriverEventProc);
    events_ = Create(kNetEventWindow, kWinRootHandle, 0, 0, 1, 1, 0, kDriverEventClass);
  }
  void TearDown() override {
    peer_.reset();
    testsupport::ResetAll();
    unsetenv("TEEMARK_NET_BIND");
    unsetenv("TEEMARK_NET_BROADCAST");
    GcfSetDataPath(0, "");
    nettest::NetTest::TearDown();
  }

  // GOLFLNK.INI with both links' sections: this machine hosts (the UDP socket) or connects to
  // the peer's address (ConnectToMode 2); or the lobby-server link logs on at address 2.
  void WriteSettings(bool hosting, const std::string& specific = LoopbackAddress(2), bool lobbyLink = false) {
    const std::string direct = TcpLinkSection(kTcpDirectInstance);
    const std::string lobby = TcpLinkSection(kTcpLobbyInstance);
    testsupport::WriteFile("GOLFLNK.INI", "[GLOBAL]\nADDRESS=0 " + std::to_string(kOwnH) + " 0 0\nHostingGame=" +
                                              (hosting ? "YES" : "NO") + "\n[" + direct +
                                              "]\nENABLED=YES\nConnectToMode=2\nSpecificAddress=" + specific +
                                              "\n[" + lobby + "]\nENABLED=" + (lobbyLink ? "YES" : "NO") +
                                              "\nSERVERADDR=" + LoopbackAddress(2) +
                                              "\nLISTENPORT=" + std::to_string(port_) + "\n");
  }
  // Starts the network and opens the lobby-client role on the direct link.
  void OpenDirectLink() {
    ASSERT_EQ(NETStartup(), 0);
    NETGetOwnAddress(&own_);
    ASSERT_EQ(NetAddrH(own_), kOwnH);
    ASSERT_EQ(NETGetLinkRecord(0)->instance, kTcpDirectInstance);
    ASSERT_EQ(NETGetLinkRecord(0)->enabled, 1);
    ASSERT_EQ(NETOpenRole(NETGetLinkRecord(0), kRoleLobbyClient), 0);
    ASSERT_EQ(TcpPortListenerPort(), port_);
  }
  void StartPeer(const std::string& commands) { peer_ = std::make_unique<Peer>(peerFolder_.path(), commands); }

  // Runs the main thread's side (delayed messages, resends) until `done` holds, at most 15 s.
  template <typename Done>
  bool Until(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      NETRunDeferred();  // a lost machine is judged on the main thread
      WinDeliverDelayedMessages(0);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  bool PeerSaw(const std::string& text, size_t count = 1) {
    return Until([&] { return peer_->Count(text) >= count; });
  }
  // Message 576 codes the network message window received, in order.
  std::vector<u16> Codes() const {
    std::vector<u16> codes;
    for (const auto& h : g_driverHeard) codes.push_back(h.code);
    return codes;
  }
  // The address in the block of the last message with that code.
  NetAddress AddressOf(u16 code, u32 at = 0) const {
    NetAddress address{};
    for (const auto& h : g_driverHeard) {
      if (h.code == code && h.block.size() >= at + 10) std::memcpy(address.data(), h.block.data() + at, 10);
    }
    return address;
  }
  bool PeerReachable() {
    u16 index = 0;
    return LookupFindInterface(kDriverPeer, &index) == kLookupOk && index == 0;
  }
  // A packet from this machine to `to`, class 7, asking for an acknowledgement when `ack`.
  u16 SendToPeer(const NetAddress& to, u8 command, bool ack) {
    u8* packet = nullptr;
    u32 length = 0;
    StartPacket(&packet, &length);
    AddElement(&packet, &length, ZAMP_G_ID_COMMAND, &command, 1);
    AddElement(&packet, &length, ZAMP_ID_DESTINATION, to.data(), 10);
    AddElement(&packet, &length, ZAMP_ID_SOURCE, own_.data(), 10);
    const u8 routeClass = kClassToLobbyClient;
    AddElement(&packet, &length, ZAMP_ID_ROUTE_CLASS, &routeClass, 1);
    if (ack) NETRequestAck(to, routeClass, &packet, &length);
    FinishPacket(&packet, &length);
    const testlink::Bytes bytes(packet, packet + length);
    FreePacket(&packet, &length);
    return nettest::Send(bytes);
  }
  // A peer's packet with its own source, to `to` (all machines by default), of route class 7.
  std::string PeerSends(const std::string& where, u8 command, const std::string& to = "0,0,0,0",
                        u8 routeClass = 7, const std::string& extra = "") {
    return "send " + where + " 1=u8:" + std::to_string(command) + " 134=addr:" + to + " 135=own 136=u8:" +
           std::to_string(routeClass) + " " + extra;
  }

  u16 port_ = 0;
  WinHandle events_ = 0;
  std::unique_ptr<Peer> peer_;
  testsupport::TempFolder peerFolder_;  // the peers' own
};

// A peer connecting to the listen port: its first packet names the connection; a packet that
// asks for an acknowledgement gets one with the class mapped (6, to the lobby server, answered
// as 5) from this machine; a skipped number makes this machine ask for it (201) when the lobby
// server takes its packets; only the packet in sequence is handed out.
TEST_F(TcpDriver, APeerOnTheListenPortIsNamedAcknowledgedAndAskedForWhatItSkipped) {
  WriteSettings(true);
  OpenDirectLink();
  ASSERT_EQ(NETOpenRole(NETGetLinkRecord(0), kRoleLobbyServer), 0);
  NETStopServerThread();  // the test takes the lobby server's packets itself
  const std::string dest = "0," + std::to_string(kOwnH) + ",0,0";
  StartPeer("connect " + LoopbackAddress(1) + " " + std::to_string(port_) + "\n" +
            PeerSends("tcp", 40, dest, 6, "ack:6") + "\n");
  ASSERT_TRUE(PeerSaw("ackd=1")) << peer_->Output();
  EXPECT_TRUE(Until([&] { return PeerReachable(); }));
  EXPECT_EQ(peer_->Count("src=0.00001234.0.0 dst=0.00007e57.0.0 class=5 ack=- nak=- ackd=1"), 1u) << peer_->Output();
  // Number 2 skipped: 3 is kept back and 2 is asked for.
  peer_->Say("skip " + dest + " 6");
  peer_->Say(PeerSends("tcp", 42, dest, 6, "ack:6"));
  std::vector<testlink::Bytes> got;
  ASSERT_TRUE(Until([&] {
    for (auto& p : nettest::Drain(kClassLobbyServer)) got.push_back(p);
    return peer_->Count("nak=2") >= 1;
  })) << peer_->Output();
  EXPECT_EQ(peer_->Count("class=5 ack=- nak=2"), 1u) << peer_->Output();
  ASSERT_EQ(got.size(), 1u);
  std::vector<testlink::Element> e;
  ASSERT_TRUE(testlink::Decode(got[0], &e));
  EXPECT_EQ(testlink::Find(e, 1)->data, testlink::Bytes{40});
  EXPECT_EQ(TcpConnectionCount(), 1u);
}

// The UDP socket of a hosting machine: a broadcast reaches the peer's datagram socket; this
// machine's own echo is not queued; a datagram from the peer makes it reachable over UDP, and
// what is sent to it arrives there.
TEST_F(TcpDriver, ABroadcastReachesThePeerOverUdpAndTheOwnEchoIsNotQueued) {
  WriteSettings(true);
  StartPeer("udp " + LoopbackAddress(2) + " " + std::to_string(port_) + "\n");
  ASSERT_TRUE(PeerSaw("listening udp"));
  OpenDirectLink();
  ASSERT_TRUE(Until([&] { return TcpOutgoingState() == kTcpStateUdp && LookupCountEntries() >= 4; }));
  ASSERT_EQ(SendToPeer(NetAddress{}, 50, false), 0);
  ASSERT_TRUE(PeerSaw("recv udp cmd=50")) << peer_->Output();
  // The broadcast reaches this machine once, over the INTERNAL link; its echo on the UDP socket
  // is dropped, not queued. The peer's datagram is queued.
  peer_->Say("send udp:" + LoopbackAddress(1) + ":" + std::to_string(port_) + " 1=u8:51 134=addr:0,0,0,0 135=own 136=u8:7");
  std::vector<u8> commands;
  const auto take = [&] {
    for (auto& p : nettest::Drain(kClassToLobbyClient)) {
      std::vector<testlink::Element> e;
      ASSERT_TRUE(testlink::Decode(p, &e));
      commands.push_back(testlink::Find(e, 1)->data.at(0));
    }
  };
  ASSERT_TRUE(Until([&] {
    take();
    return commands.size() >= 2;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  take();
  std::sort(commands.begin(), commands.end());
  EXPECT_EQ(commands, (std::vector<u8>{50, 51}));
  ASSERT_TRUE(PeerReachable());
  ASSERT_EQ(SendToPeer(kDriverPeer, 52, false), 0);
  EXPECT_TRUE(PeerSaw("recv udp cmd=52")) << peer_->Output();
}

// Flow control over the driver: a packet the peer leaves unacknowledged goes again, byte for
// byte, once 10 s have passed on the test clock, and not before.
TEST_F(TcpDriver, AnUnacknowledgedPacketIsResentIdenticalAfterTenSeconds) {
  WriteSettings(false);
  StartPeer("listen " + LoopbackAddress(2) + " " + std::to_string(port_) + "\nmute\n");
  ASSERT_TRUE(PeerSaw("listening tcp"));
  OpenDirectLink();
  ASSERT_TRUE(PeerSaw("accepted tcp")) << peer_->Output();
  peer_->Say(PeerSends("tcp", 60));
  ASSERT_TRUE(Until([&] { return PeerReachable(); }));
  ASSERT_EQ(SendToPeer(kDriverPeer, 61, true), 0);
  ASSERT_TRUE(PeerSaw("recv tcp cmd=61")) << peer_->Output();
  // Flow control looks once a second: at 9 s and 9.999 s nothing is due.
  for (u32 step : {9000u, 999u}) {
    Advance(step);
    NETCheckResends();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(peer_->Count("recv tcp cmd=61"), 1u);
  }
  Advance(1);
  NETCheckResends();
  ASSERT_TRUE(PeerSaw("recv tcp cmd=61", 2)) << peer_->Output();
  // The same bytes: the line (sequence, length and checksum) repeats.
  const std::string output = peer_->Output();
  const size_t first = output.find("recv tcp cmd=61");
  const std::string line = output.substr(first, output.find('\n', first) - first);
  EXPECT_EQ(peer_->Count(line), 2u) << output;
}

// A peer that closes the connection it made to this machine (its last one) is dropped and
// reported lost at once (code 16 with its address), before anything is sent to it; the next send
// to it finds no route (code 16 from the router again).
TEST_F(TcpDriver, APeerClosingItsAcceptedConnectionIsDroppedAndReportedAndTheNextSendFindsNoRoute) {
  WriteSettings(true);
  OpenDirectLink();
  StartPeer("connect " + LoopbackAddress(1) + " " + std::to_string(port_) + "\n" + PeerSends("tcp", 70) + "\n");
  ASSERT_TRUE(Until([&] { return PeerReachable(); }));
  EXPECT_TRUE(Codes().empty());
  peer_->Say("close");
  ASSERT_TRUE(Until([&] { return !PeerReachable() && TcpConnectionCount() == 0 && !Codes().empty(); }))
      << peer_->Output();
  EXPECT_EQ(Codes(), std::vector<u16>{kNetEventConnectionBroken});
  EXPECT_EQ(AddressOf(kNetEventConnectionBroken), kDriverPeer);
  EXPECT_EQ(SendToPeer(kDriverPeer, 71, false), 1);
  ASSERT_TRUE(Until([&] { return Codes().size() == 2; }));
  EXPECT_EQ(Codes(), (std::vector<u16>{kNetEventConnectionBroken, kNetEventConnectionBroken}));
}

// The outgoing connection's peer killed: the connection falls back to "known, not connected",
// and the peer, whose last connection this was, is reported lost at once (16 with its address),
// before anything is sent; each send then tries again, at most once a second of the test clock:
// code 18 twice, then 16 again, and the peer is no longer reachable.
TEST_F(TcpDriver, ThePeerKilledIsReportedAtOnceThenGivesEighteenTwiceThenSixteen) {
  WriteSettings(false);
  StartPeer("listen " + LoopbackAddress(2) + " " + std::to_string(port_) + "\n");
  ASSERT_TRUE(PeerSaw("listening tcp"));
  OpenDirectLink();
  ASSERT_TRUE(PeerSaw("accepted tcp"));
  peer_->Say(PeerSends("tcp", 80));
  ASSERT_TRUE(Until([&] { return PeerReachable(); }));
  EXPECT_EQ(TcpOutgoingState(), kTcpStateOutgoing);
  EXPECT_TRUE(Codes().empty());
  peer_->Kill();
  const auto lost = [&] {
    const std::vector<u16> codes = Codes();
    return std::count(codes.begin(), codes.end(), kNetEventConnectionBroken);
  };
  ASSERT_TRUE(Until([&] { return TcpOutgoingState() == kTcpStateKnown && lost() == 1; }));
  EXPECT_EQ(AddressOf(kNetEventConnectionBroken), kDriverPeer);
  EXPECT_TRUE(PeerReachable());  // it keeps its address
  // (A reset from the killed peer counts as the first failure; a closed connection does not.)
  for (u32 second = 0; second < 4 && lost() < 2; ++second) {
    const size_t before = Codes().size();
    ASSERT_EQ(SendToPeer(kDriverPeer, 81, false), 0);  // queued for the driver
    ASSERT_TRUE(Until([&] { return Codes().size() == before + 1; })) << second;
    if (lost() == 2) break;
    // Within the same second a send does not try again.
    ASSERT_EQ(SendToPeer(kDriverPeer, 82, false), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    WinDeliverDelayedMessages(0);
    EXPECT_EQ(Codes().size(), before + 1);
    Advance(kTcpRetryMs);
  }
  const std::vector<u16> codes = Codes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kNetEventLinkError), 2) << ::testing::PrintToString(codes);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kNetEventConnectionBroken), 2) << ::testing::PrintToString(codes);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), kNetEventConnectionBroken);
  EXPECT_EQ(AddressOf(kNetEventConnectionBroken), kDriverPeer);
  EXPECT_FALSE(PeerReachable());
}

// Nobody listens at the chosen address: the outgoing connection is tried once a second of the
// test clock; after 60 s code 17 says it timed out (u32 1).
TEST_F(TcpDriver, AnAddressWhereNobodyListensIsTriedOnceASecondForSixtySeconds) {
  WriteSettings(false, LoopbackAddress(3));
  OpenDirectLink();
  ASSERT_TRUE(Until([&] { return TcpOutgoingAttempts() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(TcpOutgoingAttempts(), 1u);  // the clock stands: no second try
  for (u32 second = 1; second < 60; ++second) {
    Advance(1000);
    ASSERT_TRUE(Until([&] { return TcpOutgoingAttempts() == second + 1; })) << second;
  }
  EXPECT_TRUE(Codes().empty());
  Advance(1000);
  ASSERT_TRUE(Until([&] { return !Codes().empty(); }));
  EXPECT_EQ(Codes(), std::vector<u16>{kNetEventConnectionResult});
  ASSERT_EQ(g_driverHeard.back().block.size(), 18u);
  u32 timedOut = 0;
  std::memcpy(&timedOut, g_driverHeard.back().block.data(), 4);
  EXPECT_EQ(timedOut, 1u);
  EXPECT_EQ(TcpOutgoingAttempts(), 61u);
}

// Another program's TCP listener at this process's address 1 and `port`, closed when it goes.
struct HeldPort {
  explicit HeldPort(u16 port) {
    socket = ws::socket(ws::kAfInet, ws::kSockStream, 0);
    ws::SockAddrIn a = nettest::Endpoint(1, port);
    held = socket != ws::INVALID_SOCKET && ws::bind(socket, &a) == 0 && ws::listen(socket, 5) == 0;
  }
  ~HeldPort() { ws::closesocket(socket); }
  ws::SOCKET socket = ws::INVALID_SOCKET;
  bool held = false;
};

// The listen port held by another program: a host, whom nobody could join there, fails the
// lobby client's open at once, names the port and leaves nothing of the driver running; a
// joiner needs no listener of its own on that port (another copy on the machine may host
// there) and opens all the same.
TEST_F(TcpDriver, OnlyAHostNeedsItsListenPort) {
  for (const bool hosting : {true, false}) {
    SCOPED_TRACE(hosting ? "host" : "joiner");
    WriteSettings(hosting, LoopbackAddress(3));
    const HeldPort holder(port_);
    ASSERT_TRUE(holder.held);
    ASSERT_EQ(NETStartup(), 0);
    const u16 opened = NETOpenRole(NETGetLinkRecord(0), kRoleLobbyClient);
    EXPECT_EQ(TcpPortListenerPort(), 0);
    if (hosting) {
      EXPECT_NE(opened, 0);
      EXPECT_EQ(TcpListenFailedPort(), port_);
      EXPECT_EQ(TcpDriverStarted(), 0);
      EXPECT_EQ(TcpRunningThreads(), 0u);
    } else {
      EXPECT_EQ(opened, 0);
      EXPECT_EQ(TcpListenFailedPort(), 0);
      EXPECT_NE(TcpEphemeralPort(), 0);
    }
  }
}

// A joiner sent to its own address reaches its own listen port: no host is there, and it says
// so at once (code 17, not timed out) instead of waiting there, or trying for 60 s.
TEST_F(TcpDriver, AConnectionToThisMachinesOwnListenerIsNoHost) {
  WriteSettings(false, LoopbackAddress(1));
  OpenDirectLink();
  ASSERT_TRUE(Until([&] { return !Codes().empty(); }));
  EXPECT_EQ(Codes(), std::vector<u16>{kNetEventConnectionResult});
  ASSERT_EQ(g_driverHeard.back().block.size(), 18u);
  u32 timedOut = 1;
  std::memcpy(&timedOut, g_driverHeard.back().block.data(), 4);
  EXPECT_EQ(timedOut, 0u);
  EXPECT_EQ(TcpOutgoingAttempts(), 1u);
  EXPECT_EQ(TcpOutgoingState(), kTcpStateKnown);
}

// Stopping the driver ends the tries at once: closing the last role joins every thread.
TEST_F(TcpDriver, ClosingTheLastRoleEndsTheTriesAtOnce) {
  WriteSettings(false, LoopbackAddress(3));
  OpenDirectLink();
  ASSERT_TRUE(Until([&] { return TcpOutgoingAttempts() == 1; }));
  EXPECT_GE(TcpRunningThreads(), 4u);  // the queue, two listeners, the outgoing connection
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(NETCloseRole(kRoleLobbyClient), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(TcpDriverStarted(), 0);
  EXPECT_EQ(TcpRunningThreads(), 0u);
  EXPECT_EQ(TcpOutgoingAttempts(), 1u);
  EXPECT_TRUE(Codes().empty());
}

// Roles: the same role twice gives 2, a role not open 5, role 4 gives 3 and above 4 gives 4.
TEST_F(TcpDriver, RoleResultsFollowTheLinkOperations) {
  WriteSettings(true);
  ASSERT_EQ(NETStartup(), 0);
  LinkRecord* link = NETGetLinkRecord(0);
  EXPECT_EQ(link->open(link, kRoleGameServer, 0), 0);
  EXPECT_EQ(link->open(link, kRoleGameServer, 0), 2);
  EXPECT_EQ(link->open(link, 4, 0), 3);
  EXPECT_EQ(link->open(link, 5, 0), 4);
  EXPECT_EQ(link->close(link, kRoleLobbyServer, 0), 5);
  EXPECT_EQ(link->close(link, 4, 0), 3);
  EXPECT_EQ(link->close(link, 9, 0), 4);
  EXPECT_EQ(TcpDriverStarted(), 1);
  EXPECT_EQ(link->close(link, kRoleGameServer, 0), 0);
  EXPECT_EQ(TcpDriverStarted(), 0);
  EXPECT_EQ(TcpRunningThreads(), 0u);
}

// The lobby-server link: the remote logon with the link book's default entry (Guest), then the
// logged-on socket carries packets: the stand-in's first names it, and this machine's logon
// request (199 with its own address, to every machine, class 6) goes over it. While the
// external address is not confirmed, a connection on the listen port gets the probe answer
// (211 from this machine, class 7) and is closed.
TEST_F(TcpDriver, TheLobbyServerLinkLogsOnSendsItsRequestAndAnswersProbes) {
  WriteSettings(false, LoopbackAddress(2), true);
  testsupport::Child standin(TEEMARK_PYTHON,
                             {std::string(TEEMARK_PEERS_DIR) + "/lobbystandin.py", "--address", LoopbackAddress(2),
                              "--port", std::to_string(port_), "--lifetime", "60"},
                             peerFolder_.path(), {});
  ASSERT_TRUE(nettest::WaitForListener(2, port_));
  ASSERT_EQ(NETStartup(), 0);
  NETGetOwnAddress(&own_);
  LinkRecord* lobby = NETGetLinkRecord(1);
  ASSERT_EQ(lobby->instance, kTcpLobbyInstance);
  ASSERT_EQ(lobby->enabled, 1);
  EXPECT_EQ(lobby->available, 0);
  ASSERT_EQ(NETOpenRole(lobby, kRoleLobbyClient), 0);
  const auto saw = [&](const std::string& text) {
    return Until([&] { return standin.Output().find(text) != std::string::npos; });
  };
  ASSERT_TRUE(saw("verdict 4")) << standin.Output();
  ASSERT_TRUE(saw("recv cmd=199")) << standin.Output();
  const NetAddress standinAddress = NetAddrMake(0, 0x5EB5E, 4, 1);
  u16 index = 0;
  EXPECT_TRUE(Until([&] { return LookupFindInterface(standinAddress, &index) == kLookupOk && index == 1; }));
  EXPECT_EQ(TcpOutgoingState(), kTcpStateOutgoing);
  // The logon request carries this machine's address as its source (element 135: prefix 0b, id
  // 87, D 0, H 0x1234 little-endian, C and L 0) and class 6 (element 136: 02 88 06).
  const std::string output = standin.Output();
  const size_t request = output.find("recv cmd=199");
  const std::string line = output.substr(request, output.find('\n', request) - request);
  EXPECT_NE(line.find("0b8700341200000000000000"), std::string::npos) << line;
  EXPECT_NE(line.find("028806"), std::string::npos) << line;
  // The probe.
  EXPECT_EQ(NETExtAddrMatches(), 0);
  StartPeer("connect " + LoopbackAddress(1) + " " + std::to_string(port_) + "\n");
  ASSERT_TRUE(PeerSaw("recv tcp cmd=211")) << peer_->Output();
  EXPECT_TRUE(PeerSaw("closed tcp")) << peer_->Output();
  EXPECT_EQ(peer_->Count("recv tcp cmd=211 src=0.00001234.0.0 dst=0.00000000.0.0 class=7"), 1u) << peer_->Output();
  EXPECT_EQ(TcpConnectionCount(), 1u);  // the probe is not kept
  EXPECT_TRUE(Codes().empty());
}

// A refused logon reports code 17 with u32 0 and the logon's result (216, authentication
// failed), once: the lobby server's answer does not change by trying again.
TEST_F(TcpDriver, ARefusedLogonIsReportedOnceWithItsResult) {
  WriteSettings(false, LoopbackAddress(2), true);
  testsupport::Child standin(TEEMARK_PYTHON,
                             {std::string(TEEMARK_PEERS_DIR) + "/lobbystandin.py", "--address", LoopbackAddress(2),
                              "--port", std::to_string(port_), "--password", "another", "--lifetime", "60"},
                             peerFolder_.path(), {});
  ASSERT_TRUE(nettest::WaitForListener(2, port_));
  ASSERT_EQ(NETStartup(), 0);
  ASSERT_EQ(NETOpenRole(NETGetLinkRecord(1), kRoleLobbyClient), 0);
  ASSERT_TRUE(Until([&] { return !Codes().empty(); })) << standin.Output();
  Advance(5000);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  WinDeliverDelayedMessages(0);
  ASSERT_EQ(Codes(), std::vector<u16>{kNetEventConnectionResult});
  u32 words[2] = {};
  ASSERT_EQ(g_driverHeard[0].block.size(), 18u);
  std::memcpy(words, g_driverHeard[0].block.data(), 8);
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], 216u);
  EXPECT_EQ(TcpOutgoingAttempts(), 1u);
}

// A peer the lobby server names (133 its address, 7 its IPv4 address, 8 its port) is connected
// and hailed (193 to it, class 7), and 4 s later code 19 asks to validate it; when the server
// names this machine itself, code 19 carries the own address.
TEST_F(TcpDriver, APeerTheLobbyServerNamesIsConnectedHailedAndValidated) {
  WriteSettings(true);
  StartPeer("listen " + LoopbackAddress(2) + " 0\n");
  ASSERT_TRUE(PeerSaw("listening tcp"));
  const std::string output = peer_->Output();
  const u16 peerPort = static_cast<u16>(std::stoi(output.substr(output.rfind(':') + 1)));
  OpenDirectLink();
  const auto named = [&](const NetAddress& who) {
    u8* packet = nullptr;
    u32 length = 0;
    StartPacket(&packet, &length);
    AddElement(&packet, &length, 133, who.data(), 5);
    const u32 ip = testsupport::LoopbackAddressValue(2);
    AddElement(&packet, &length, 7, &ip, 4);
    const u8 port[2] = {static_cast<u8>(peerPort), static_cast<u8>(peerPort >> 8)};
    AddElement(&packet, &length, 8, port, 2);
    FinishPacket(&packet, &length);
    ZampParsedPacket* record = nullptr;
    EXPECT_EQ(ParsePacket(&record, packet, length), kZampOk);
    const u16 result = AddTcpipEntry(record);
    FreeParsedPacket(&record);
    FreePacket(&packet, &length);
    return result;
  };
  ASSERT_EQ(named(kDriverPeer), 0);
  ASSERT_TRUE(PeerSaw("recv tcp cmd=193 src=0.00001234.0.0 dst=0.00007e57.0.0 class=7")) << peer_->Output();
  ASSERT_TRUE(Until([&] { return PeerReachable(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  WinDeliverDelayedMessages(0);
  EXPECT_TRUE(Codes().empty());  // not before 4 s
  Advance(kTcpValidateDelayMs);
  ASSERT_TRUE(Until([&] { return !Codes().empty(); }));
  EXPECT_EQ(Codes(), std::vector<u16>{kNetEventValidateAddress});
  EXPECT_EQ(AddressOf(kNetEventValidateAddress, 128), kDriverPeer);
  // What this machine sends the peer now goes over that connection.
  ASSERT_EQ(SendToPeer(kDriverPeer, 90, false), 0);
  EXPECT_TRUE(PeerSaw("recv tcp cmd=90")) << peer_->Output();
  // This machine itself.
  ASSERT_EQ(named(own_), 0);
  Advance(kTcpValidateDelayMs);
  ASSERT_TRUE(Until([&] { return Codes().size() == 2; }));
  EXPECT_EQ(AddressOf(kNetEventValidateAddress, 128), own_);
  // Missing elements make no entry.
  ZampParsedPacket* record = nullptr;
  const testlink::Bytes bare = testlink::Encode({{133, {0, 1, 2, 3, 4}}});
  ASSERT_EQ(ParsePacket(&record, bare.data(), static_cast<u32>(bare.size())), kZampOk);
  EXPECT_NE(AddTcpipEntry(record), 0);
  FreeParsedPacket(&record);
}

// Bad input from the fuzzer on the listen port and the UDP socket: the program lives, the
// oversized prefixes close their connections, memory returns to its baseline once the link
// closes, the resident size grows by under 16 MB, and a fresh connection is still acknowledged.
TEST_F(TcpDriver, TheFuzzersBadInputIsSurvivedAndAFreshConnectionIsAcknowledged) {
  WriteSettings(true);
  const u32 memStart = MemGetUsage(nullptr);
  const i32 zampStart = ZampMemoryUsage();
  const auto resident = [] {
    std::ifstream status("/proc/self/statm");
    long pages = 0, rss = 0;
    status >> pages >> rss;
    return rss * sysconf(_SC_PAGESIZE);
  };
  const long rssStart = resident();
  OpenDirectLink();
  testsupport::Child fuzzer(TEEMARK_PYTHON,
                            {std::string(TEEMARK_PEERS_DIR) + "/fuzzer.py", "--host", LoopbackAddress(1), "--port",
                             std::to_string(port_), "--udp-port", std::to_string(port_), "--bind", LoopbackAddress(2)},
                            peerFolder_.path(), {});
  ASSERT_TRUE(fuzzer.started());
  // Keep the queues drained as a running lobby client would.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (fuzzer.Running() && std::chrono::steady_clock::now() < end) {
    for (u8 c : {1, 2, 5, 6}) nettest::Drain(c);
    WinDeliverDelayedMessages(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const int exitCode = fuzzer.Wait(std::chrono::seconds(5));
  const std::string output = fuzzer.Output();
  EXPECT_EQ(exitCode, 0) << output;
  EXPECT_NE(output.find("\nacked"), std::string::npos) << output;
  EXPECT_NE(output.find("form oversize-70k closed-by-peer"), std::string::npos) << output;
  EXPECT_NE(output.find("form prefix-2^30-1 closed-by-peer"), std::string::npos) << output;
  EXPECT_LT(resident() - rssStart, 16L << 20);
  EXPECT_EQ(NETCloseRole(kRoleLobbyClient), 0);
  for (u8 c : {1, 2, 5, 6}) nettest::Drain(c);
  NETFlowReset();
  EXPECT_EQ(TcpRunningThreads(), 0u);
  EXPECT_EQ(LookupCountEntries(), 0u);
  EXPECT_EQ(ZampMemoryUsage(), zampStart);
  EXPECT_EQ(MemGetUsage(nullptr), memStart);
}

// A raw TCP connection of the test's own from loopback address `from` to this machine's listen
// port (-1 when it cannot be made within 2 s).
int RawConnect(int from, u16 port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return -1;
  timeval limit{2, 0};
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = testsupport::LoopbackAddressValue(from);
  ::bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = ws::HostToNet16(port);
  to.sin_addr.s_addr = testsupport::LoopbackAddressValue(1);
  if (::connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// 300 connections to the listen port that send nothing, or the first five bytes of a hail (its
// prefix promises 69): the driver keeps at most 32 and makes room for each newcomer by closing
// the oldest whose machine it does not know, so a new player connecting afterwards still gets in
// and is acknowledged at once; 6 s of the test clock later every silent and half-open one is
// closed and only the player's is left.
TEST_F(TcpDriver, ThreeHundredSilentOrHalfOpenConnectionsDoNotLockANewPlayerOut) {
  WriteSettings(true);
  OpenDirectLink();
  const u8 halfHail[] = {0x40, 0x45, 0x99, 0x02, 0x01};
  std::vector<int> held;
  for (int i = 0; i < 300; ++i) {
    const int s = RawConnect(3, port_);
    if (s < 0) continue;
    if (i % 2 == 1) ::send(s, halfHail, sizeof halfHail, MSG_NOSIGNAL);
    held.push_back(s);
  }
  EXPECT_EQ(held.size(), 300u);
  EXPECT_TRUE(Until([&] { return TcpEvicted() >= 300 - kTcpMaxConnections; })) << TcpEvicted();
  EXPECT_LE(TcpConnectionCount(), kTcpMaxConnections);
  StartPeer("connect " + LoopbackAddress(1) + " " + std::to_string(port_) + "\n" + PeerSends("tcp", 40, "0,0,0,0", 7, "ack:7") + "\n");
  ASSERT_TRUE(PeerSaw("ackd=1")) << peer_->Output();
  EXPECT_EQ(TcpSilentClosed(), 0u);  // nothing has been silent for long yet
  Advance(kTcpSilentCloseMs);
  EXPECT_TRUE(Until([&] { return TcpConnectionCount() == 1; })) << TcpConnectionCount();
  EXPECT_GE(TcpSilentClosed(), 1u);
  EXPECT_TRUE(PeerReachable());
  for (int s : held) ::close(s);
}

// Whether a connection is given up for a newcomer is decided by what its peer is to this machine,
// not by what it has sent. Each row is one raw connection of the test's own, made in the table's
// order (so the first rows are the oldest) with its bytes in the tests' own encoding of the wire
// rules: a stranger who says nothing, one byte of a two-byte length prefix, the first 7 bytes of
// a hail, or a whole packet from a machine nobody took in; a lobby user (a whole hail, protocol
// 513, which the lobby server answers); a room member's own connection (a hail and a join) and
// the connection its machine made to validate this one (a validation hail, 193); and a player of
// the game this machine serves validating likewise. Then 32 silent newcomers overflow the table
// of 32 by the 8 rows: 8 connections are closed, the four strangers' and the four oldest
// newcomers', never a user's, a member's or a player's, though the strangers' and the known
// machines' rows were made before any newcomer.
TEST_F(TcpDriver, AFullTableGivesUpStrangersConnectionsAndNeverAUsersAMembersOrAPlayers) {
  WriteSettings(true);
  OpenDirectLink();
  ASSERT_EQ(NETOpenRole(NETGetLinkRecord(0), kRoleLobbyServer), 0);  // its thread answers
  ASSERT_EQ(GameServerInit(), 0);
  const NetAddress server = NetAddrMake(0, kOwnH, 4, 1);
  const NetAddress user = NetAddrMake(0, 0x05E4, 0, 0);
  const NetAddress member = NetAddrMake(0, 0x3E3B, 0, 0);
  const NetAddress player = NetAddrMake(0, 0x91A7, 0, 0);
  const NetAddress nobody = NetAddrMake(0, 0x50B0D1, 0, 0);
  ASSERT_EQ(GameServerAddMember(player), 0);  // as the game's start makes its machines players
  const auto hail = [&](const NetAddress& from) {
    testlink::Bytes name(32, 0);
    std::memcpy(name.data(), "Rowan", 5);
    return testlink::Encode({{1, {195}}, {134, testlink::Addr(NetAddress{})}, {135, testlink::Addr(from)},
                             {136, {6}}, {205, name}, {4, {0x01, 0x02}}});  // 513, little-endian
  };
  const auto validation = [&](const NetAddress& from) {
    return testlink::Encode(
        {{1, {193}}, {134, testlink::Addr(own_)}, {135, testlink::Addr(from)}, {136, {kClassToLobbyClient}}});
  };
  testlink::Bytes join = testlink::Encode({{1, {140}}, {134, testlink::Addr(server)}, {135, testlink::Addr(member)},
                                           {136, {6}}, {140, testlink::Addr(server)}});
  testlink::Bytes memberBytes = hail(member);
  memberBytes.insert(memberBytes.end(), join.begin(), join.end());
  const testlink::Bytes strangerHail = hail(NetAddrMake(0, 0x5000001, 0, 0));
  ASSERT_EQ(strangerHail[0] >> 6, 1);  // its prefix takes two bytes
  struct Row {
    const char* who;
    testlink::Bytes bytes;
    bool givenUp;
  };
  const Row rows[] = {
      {"a silent stranger", {}, true},
      {"a stranger's one prefix byte", {strangerHail[0]}, true},
      {"a stranger's first 7 bytes of a hail", testlink::Bytes(strangerHail.begin(), strangerHail.begin() + 7), true},
      {"a whole packet from a machine nobody took in", validation(nobody), true},
      {"a lobby user", hail(user), false},
      {"a room member's own connection", memberBytes, false},
      {"a room member's validation", validation(member), false},
      {"a game player's validation", validation(player), false},
  };
  std::vector<int> sockets;
  const u32 names = LobbyNameCount();
  for (const Row& row : rows) {
    const int s = RawConnect(3, port_);
    ASSERT_GE(s, 0) << row.who;
    if (!row.bytes.empty()) {
      ASSERT_EQ(::send(s, row.bytes.data(), row.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(row.bytes.size()));
    }
    sockets.push_back(s);
    // Each row's machine is what it is before the next connection comes.
    ASSERT_TRUE(Until([&] { return TcpConnectionCount() == sockets.size(); })) << row.who;
  }
  ASSERT_TRUE(Until([&] { return LobbyNameCount() == names + 2 && LobbyServerHasMember(member) != 0; }));
  const auto named = [](const NetAddress& machine) {
    u16 index = 0;
    return LookupFindInterface(machine, &index) == kLookupOk;
  };
  ASSERT_TRUE(Until([&] { return named(user) && named(member) && named(player) && named(nobody); }));
  EXPECT_EQ(TcpEvicted(), 0u);
  for (int i = 0; i < static_cast<int>(kTcpMaxConnections); ++i) {
    const int s = RawConnect(3, port_);
    ASSERT_GE(s, 0) << "newcomer " << i;
    sockets.push_back(s);
  }
  ASSERT_TRUE(Until([&] { return TcpEvicted() >= std::size(rows); })) << TcpEvicted();
  EXPECT_TRUE(Until([&] { return TcpConnectionCount() == kTcpMaxConnections; })) << TcpConnectionCount();
  // Closed by this machine: the stream ends (after whatever it was sent), or is reset.
  const auto closed = [](int s) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::recv(s, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) continue;
      return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_TRUE(Until([&] { return closed(sockets[i]) == rows[i].givenUp; })) << rows[i].who;
  }
  for (size_t i = 0; i < kTcpMaxConnections; ++i) {
    const bool oldest = i < 4;
    EXPECT_EQ(closed(sockets[std::size(rows) + i]), oldest) << "newcomer " << i;
  }
  EXPECT_EQ(TcpEvicted(), std::size(rows));
  for (int s : sockets) ::close(s);
}

// One peer address hails under 40 names it made up, over 32 connections (the whole table): a hail
// on each, and a second one under another name on the first 8. A packet's source is the
// sender's to write, the address it comes from is not, so the address speaks for at most
// kTcpMachinesPerPeer machines: the hails under the other 36 names are dropped, they take no
// name place of the lobby's, and the connections they came on stay unnamed strangers. A
// newcomer from another address then takes one of those places, and its own hail is answered
// (145) and given a name.
TEST_F(TcpDriver, OneAddressHailingUnderFortyMadeUpNamesHoldsNeitherTheTableNorTheNamePlaces) {
  WriteSettings(true);
  OpenDirectLink();
  ASSERT_EQ(NETOpenRole(NETGetLinkRecord(0), kRoleLobbyServer), 0);  // its thread answers
  const auto nameHex = [](const char* text) {
    std::string hex;
    char byte[3];
    for (size_t i = 0; i < 32; ++i) {
      std::snprintf(byte, sizeof byte, "%02x", i < std::strlen(text) ? static_cast<unsigned char>(text[i]) : 0);
      hex += byte;
    }
    return hex;
  };
  const auto hail = [](u32 h) {
    testlink::Bytes name(32, 0);
    std::memcpy(name.data(), "Made up", 7);
    return testlink::Encode({{1, {195}}, {134, testlink::Addr(NetAddress{})}, {135, testlink::Addr(NetAddrMake(0, h, 0, 0))},
                             {136, {6}}, {205, name}, {4, {0x01, 0x02}}});  // 513, little-endian
  };
  const u32 names = LobbyNameCount();
  std::vector<int> sockets;
  for (u32 i = 0; i < kTcpMaxConnections; ++i) {
    const int s = RawConnect(3, port_);
    ASSERT_GE(s, 0) << i;
    testlink::Bytes bytes = hail(0x5A000000 + i);
    if (i < 8) {
      const testlink::Bytes second = hail(0x5A000000 + kTcpMaxConnections + i);
      bytes.insert(bytes.end(), second.begin(), second.end());
    }
    ASSERT_EQ(::send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    sockets.push_back(s);
  }
  ASSERT_TRUE(Until([&] { return TcpRefusedMachines() >= 40 - kTcpMachinesPerPeer; })) << TcpRefusedMachines();
  EXPECT_EQ(TcpRefusedMachines(), 40 - kTcpMachinesPerPeer);
  ASSERT_TRUE(Until([&] { return LobbyNameCount() == names + kTcpMachinesPerPeer; })) << LobbyNameCount();
  EXPECT_EQ(TcpConnectionCount(), kTcpMaxConnections);
  // The newcomer, from address 2.
  const NetAddress newcomer = NetAddrMake(0, kPeerH, 0, 0);
  StartPeer("connect " + LoopbackAddress(1) + " " + std::to_string(port_) + "\n" +
            PeerSends("tcp", 195, "0,0,0,0", 6, "205=hex:" + nameHex("Newcomer") + " 4=u16:513") + "\n");
  ASSERT_TRUE(PeerSaw("cmd=145")) << peer_->Output();
  char name[32];
  ASSERT_TRUE(Until([&] { return LobbyNameOf(newcomer, name); }));
  EXPECT_STREQ(name, "Newcomer");
  EXPECT_EQ(LobbyNameCount(), names + kTcpMachinesPerPeer + 1);
  EXPECT_GE(TcpEvicted(), 1u);
  EXPECT_LE(TcpConnectionCount(), kTcpMaxConnections);
  for (int s : sockets) ::close(s);
}

// A failed accept (here: no descriptor free, as when a flood has taken them all for a moment) is
// survived: the screens hear of it (18), and once descriptors are free again the listener takes
// the next newcomer, whose packet is acknowledged. The process's limit on descriptors is lowered
// to the lowest free one while a raw connection made beforehand comes in, then put back.
TEST_F(TcpDriver, AFailedAcceptIsSurvivedAndTheNextNewcomerIsTaken) {
  WriteSettings(true);
  OpenDirectLink();
  const int early = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(early, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = testsupport::LoopbackAddressValue(3);
  ASSERT_EQ(::bind(early, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = ws::HostToNet16(port_);
  to.sin_addr.s_addr = testsupport::LoopbackAddressValue(1);
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const int lowestFree = ::dup(0);
  ASSERT_GE(lowestFree, 0);
  ::close(lowestFree);
  rlimit lowered = limit;
  lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const int connected = ::connect(early, reinterpret_cast<sockaddr*>(&to), sizeof to);
  const bool heard = Until([&] {
    const auto codes = Codes();
    return std::find(codes.begin(), codes.end(), kNetEventLinkError) != codes.end();
  });
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  ASSERT_EQ(connected, 0);
  ASSERT_TRUE(heard) << "the failed accept was never reported";
  StartPeer("connect " + LoopbackAddress(1) + " " + std::to_string(port_) + "\n" +
            PeerSends("tcp", 40, "0,0,0,0", 7, "ack:7") + "\n");
  EXPECT_TRUE(PeerSaw("ackd=1")) << "the newcomer after the failure was never taken\n" << peer_->Output();
  ::close(early);
}

// A member that sends keep-alives to the lobby server as fast as TCP takes them and never reads
// the answers, for 5 s: the game's memory blocks never run out (1500 can still be had at any
// moment: the queues are bounded, the flooder is slowed by its own connection and closed once it
// has left the answers unread for kTcpSendWaitMs), and another peer's packet is still
// acknowledged during the flood and after it.
TEST_F(TcpDriver, AKeepAliveFloodThatNeverReadsLeavesMemoryBoundedAndOthersServed) {
  WriteSettings(true);
  OpenDirectLink();
  ASSERT_EQ(NETOpenRole(NETGetLinkRecord(0), kRoleLobbyServer), 0);  // its thread answers
  const NetAddress flooder = NetAddrMake(0, 0xF100D, 0, 0);
  const NetAddress server = NetAddrMake(0, kOwnH, 4, 1);
  // The keep-alive of the lobby protocol, in the tests' own encoding: 35 = 1, 5 = 0.
  const testlink::Bytes keepAlive = testlink::Encode({{1, {21}},
                                                      {134, testlink::Addr(server)},
                                                      {135, testlink::Addr(flooder)},
                                                      {136, {6}},
                                                      {35, {1}},
                                                      {5, {0, 0, 0, 0}}});
  testlink::Bytes burst;
  for (int i = 0; i < 64; ++i) burst.insert(burst.end(), keepAlive.begin(), keepAlive.end());
  const int s = RawConnect(3, port_);
  ASSERT_GE(s, 0);
  // A small receive buffer: the answers back up at once, as they do for a peer that reads
  // nothing over a slower link.
  const int small = 4096;
  ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ::fcntl(s, F_SETFL, O_NONBLOCK);
  std::atomic<bool> stop{false};
  std::atomic<u64> sent{0};
  std::thread flood([&] {
    while (!stop.load()) {
      const ssize_t n = ::send(s, burst.data(), burst.size(), MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<u64>(n) / keepAlive.size();
      } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        break;  // closed by the game
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
  });
  // 1500 blocks can be had at every moment of the flood.
  bool roomAlways = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool peerStarted = false;
  while (std::chrono::steady_clock::now() < end) {
    std::vector<MemHandle> blocks;
    for (int i = 0; i < 1500; ++i) {
      MemHandle h = 0;
      void* p = nullptr;
      if (MemAllocateMemory(16, &h, &p, static_cast<MemoryId>(0), 0) != 0) {
        roomAlways = false;
        break;
      }
      blocks.push_back(h);
    }
    for (MemHandle& h : blocks) MemFreeMemory(&h);
    EXPECT_LE(QueueCount(6), kQueueMaxPackets);
    if (!peerStarted) {
      StartPeer("connect " + LoopbackAddress(1) + " " + std::to_string(port_) + "\n" +
                PeerSends("tcp", 40, "0,0,0,0", 7, "ack:7") + "\n");
      peerStarted = true;
    }
    NETRunDeferred();
    WinDeliverDelayedMessages(0);
    nettest::Drain(kClassToLobbyClient);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(roomAlways);
  EXPECT_GT(peer_->Count("ackd=1"), 0u) << "not served during the flood\n" << peer_->Output();
  stop = true;
  flood.join();
  std::printf("keep-alives sent in 5 s: %llu; send-queue refusals %u, over the machine's share %u, receive drops %u\n",
              static_cast<unsigned long long>(sent.load()), QueueSendRefusals(), TcpShareRefusals(),
              QueueReceiveDrops());
  EXPECT_GT(sent.load(), 10000u);
  peer_->Say(PeerSends("tcp", 41, "0,0,0,0", 7, "ack:7"));
  EXPECT_TRUE(PeerSaw("ackd=2")) << peer_->Output() << "connections " << TcpConnectionCount() << " refusals "
                                 << QueueSendRefusals() << " class 6 queued " << QueueCount(6);
  ::close(s);
}

}  // namespace
