// Two game processes side by side on the network test screen, over the DirectPlay link (the
// "TCP/IP" provider of our session service) on loopback addresses of this test's own, each
// having made the DirectPlay link current first (key d): the host connects, which hosts the
// session and logs it on by itself; the joiner finds the session, logs on over it, sees the
// host's game, joins it and says hello; the host starts the game and both open their game roles
// over the same link; the shot the host plays rests at the same place with the same lie at the
// joiner, which replays it from its record; then the host ends the game. Every step waits on a cue made from the other
// program's NETLOG lines. The direct TCP/IP links are disabled, so nothing crosses them.
#include <gtest/gtest.h>

#include <string>

#include "netrun.h"
#include "screenshot.h"
#include "support/loopback.h"
#include "support/process.h"
#include "winlog.h"

namespace {

using shots::NetRun;

constexpr unsigned kHostH = 0x33333333;
constexpr unsigned kJoinerH = 0x44444444;

std::string LinkSettings(bool hosting, const std::string& name, unsigned h) {
  return "[GLOBAL]\r\nConnectWindows=31\r\nConnectTimeOut=60\r\nHostingGame=" + std::string(hosting ? "YES" : "NO") +
         "\r\nAnnounceOnWeb=NO\r\nConnectedID=" + name + "\r\nADDRESS=0 " + std::to_string(h) +
         " 0 0\r\n[Direct TCP/IP]\r\nENABLED=NO\r\n[Lobby server]\r\nENABLED=NO\r\n[TCP/IP]\r\nENABLED=YES\r\n";
}

size_t Seen(const std::string& output, const std::string& text) {
  size_t n = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++n;
  return n;
}

// The first line of `output` from `text` on (empty when there is none).
std::string Line(const std::string& output, const std::string& text) {
  const size_t at = output.find(text);
  return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

TEST(DirectPlayGame, TwoProgramsOverDirectPlayLogOnStartAGameShareAShotAndEndIt) {
  SKIP_UNLESS_TEST_BUILD();
  NetRun run;
  const std::string host =
      "key d\n"
      "key h\n"
      "until loggedon 30000\n"
      "key g\n"
      "until joinerlisted 30000\n"
      "until text 30000\n"
      "key s\n"
      "until hoststarted 60000\n"
      "until bothstarted 60000\n"
      "key w\n"
      "until joinershot 60000\n"
      "key e\n"
      "until joinerover 30000\n"
      "until hostover 30000\n"
      "quit\n";
  const std::string joiner =
      "key d\n"
      "until hostlisted 30000\n"
      // The joiner hails once the host's game is made: a lobby hailed before that is listed by
      // its host's network name, and the listing is the first the joiner hears.
      "until hostcreated 30000\n"
      "key j\n"
      "until gamelisted 30000\n"
      "key 1\n"
      "until members 30000\n"
      "key x\n"
      "until started 60000\n"
      "key w\n"
      "until over 60000\n"
      "quit\n";
  auto& h = run.AddProgram(1, host, shots::TestScreenEnv("net"));
  auto& j = run.AddProgram(2, joiner, shots::TestScreenEnv("net"));
  const std::string everyone = h.address() + "," + j.address();
  for (NetRun::Program* p : {&h, &j}) {
    p->env["TEEMARK_NET_TRACE"] = p->run->start / "trace.txt";
    p->env["TEEMARK_NET_BROADCAST"] = everyone;
    shots::LinkCourseData(*p->run);  // the shot is struck on hole 1 of the demo course
  }
  testsupport::WriteFile(h.run->start / "GOLFLNK.INI", LinkSettings(true, "Hosta", kHostH));
  testsupport::WriteFile(j.run->start / "GOLFLNK.INI", LinkSettings(false, "Joina", kJoinerH));
  shots::AddSharedGameCues(run, kHostH, kJoinerH);
  run.Run(std::chrono::seconds(150));
  const std::string& ho = run.program(0).output;
  const std::string& jo = run.program(1).output;
  EXPECT_EQ(run.program(0).exitCode, 0);
  EXPECT_EQ(run.program(1).exitCode, 0);
  // Both on the DirectPlay link of the "TCP/IP" provider.
  EXPECT_EQ(Seen(ho, "NETLOG directplay link 2 TCP/IP"), 1u);
  EXPECT_EQ(Seen(jo, "NETLOG directplay link 2 TCP/IP"), 1u);
  // The host logged on by itself, then into its game; the joiner found the session, logged on
  // and lists the host's game under the name its creator gave it, not the host's, until the game
  // starts (back in the automatic lobby after it, the host's lobby is offered under its host's
  // name again); each lists the other as a member.
  EXPECT_GE(Seen(ho, " 3990 6 0"), 2u);
  EXPECT_GE(Seen(jo, " 3990 6 0"), 1u);
  const std::string joinerBeforeStart = jo.substr(0, jo.find("NETLOG game started joiner"));
  EXPECT_EQ(Seen(joinerBeforeStart, "NETLOG entry 2 4 0 " + shots::NetHex(kHostH) + " 4 1 Teemark test"), 1u) << jo;
  EXPECT_EQ(Seen(joinerBeforeStart, "NETLOG entry 2 4 0 " + shots::NetHex(kHostH) + " 4 1 Hosta"), 0u) << jo;
  EXPECT_GE(Seen(ho, "NETLOG entry 1 1 0 " + shots::NetHex(kJoinerH)), 1u);
  EXPECT_GE(Seen(jo, "NETLOG entry 1 1 0 " + shots::NetHex(kHostH)), 1u);
  EXPECT_EQ(Seen(ho, "NETLOG text Joina Hello from Joina"), 1u);
  // The game started on both (code 7) and ended on both (code 33).
  EXPECT_EQ(Seen(ho, " 3990 7 0"), 1u);
  EXPECT_EQ(Seen(jo, " 3990 7 0"), 1u);
  EXPECT_EQ(Seen(ho, "NETLOG game started host"), 1u);
  EXPECT_EQ(Seen(jo, "NETLOG game started joiner"), 1u);
  // The shot struck at the host comes to rest at the joiner, replayed from its record, at the
  // same place with the same lie, away from the tee.
  const std::string hostShot = Line(ho, "NETLOG shot ");
  EXPECT_EQ(Seen(ho, "NETLOG shot "), 1u);
  EXPECT_EQ(Seen(jo, "NETLOG shot "), 1u);
  EXPECT_FALSE(hostShot.empty());
  EXPECT_EQ(hostShot, Line(jo, "NETLOG shot "));
  EXPECT_EQ(hostShot.find("none"), std::string::npos);
  std::printf("the shared shot over DirectPlay: %s\n", hostShot.c_str());
  EXPECT_GE(Seen(ho, " 3990 33 0"), 1u);
  EXPECT_GE(Seen(jo, " 3990 33 0"), 1u);
  if (::testing::Test::HasFailure()) {
    for (size_t i : {0u, 1u}) {
      std::printf("---- output of program %zu\n%s\n---- trace of program %zu\n%s\n", i,
                  run.program(i).output.c_str(), i,
                  testsupport::ReadFile(run.program(i).run->start / "trace.txt").c_str());
    }
  }
}

}  // namespace
