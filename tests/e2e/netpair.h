// The two machines of a network road: their start folders, one hosting and one joining, and the
// lines their programs print.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "netrun.h"
#include "shotroads.h"

namespace netpair {

// The [GLOBAL] section of a start folder's GOLFLNK.INI, replaced by these lines.
inline void SetGlobal(const shots::GameRun& run, const std::string& lines) {
  std::string ini = testsupport::ReadFile(run.start / "GOLFLNK.INI");
  const size_t begin = ini.find("[GLOBAL]");
  ASSERT_NE(begin, std::string::npos);
  const size_t end = ini.find("\n[", begin);
  ini.replace(begin, end == std::string::npos ? std::string::npos : end + 1 - begin, "[GLOBAL]\n" + lines);
  testsupport::WriteFile(run.start / "GOLFLNK.INI", ini);
}

// Both machines' start folders, each with its network trace; the first hosts as "Hoster", the
// second joins as "Joiner".
inline void PrepareHostAndJoiner(shots::NetRun& run) {
  for (size_t i : {0u, 1u}) {
    run.program(i).env["TEEMARK_NET_TRACE"] = run.program(i).run->start / "trace.txt";
    roads::Prepare(*run.program(i).run, roads::SetUp{});
  }
  SetGlobal(*run.program(0).run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=YES\nAnnounceOnWeb=NO\nConnectedID=Hoster\n");
  SetGlobal(*run.program(1).run, "ConnectWindows=31\nConnectTimeOut=60\nHostingGame=NO\nAnnounceOnWeb=NO\nConnectedID=Joiner\n");
}

// Every line of the output holding `start`, from there on.
inline std::vector<std::string> Lines(const std::string& output, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find(start);
    if (at != std::string::npos) out.push_back(line.substr(at));
  }
  return out;
}

// A machine's own turns on hole 1, each a planned shot and its after-shot panel's OK (272,332),
// as many as the hole takes: its nth turn is cued by the nth "here" address it prints, its
// result by the first result after it. Once the card of the hole shows, the turns not taken
// pass at once (their cues are made by the card, and a verb is refused once the hole is over).
inline std::string OwnTurns(shots::NetRun& run, size_t machine, size_t most) {
  std::string script;
  for (size_t n = 1; n <= most; ++n) {
    const std::string turn = "turn" + std::to_string(n), result = "result" + std::to_string(n);
    run.AddCue({false, machine, "play: turn here hole 1 ", n, run.ProgramFile(machine, turn)});
    run.AddCueAfter("play: turn here hole 1 ", {false, machine, "play: result ", 1, run.ProgramFile(machine, result)}, n);
    for (const std::string& file : {turn, result}) run.AddCue({false, machine, "play: card hole 1", 1, run.ProgramFile(machine, file)});
    script += "until " + turn + " 180000\nplan\nuntil " + result + " 120000\nsettle 3000\nclick 272 332\n";
  }
  return script;
}

// A result line without the after-shot panel's offer (which differs by design: only the turn
// owner's buttons are its own to press).
inline std::string WithoutOffer(const std::string& line) { return line.substr(0, line.find(" offered")); }

// Back in the lobbies after a round (each machine's lobby after its play screen): once each
// lists both players, the host makes a new game, "Second round", which the joiner's lobby lists
// and the joiner joins from there. The cues and the scripts' tails, after each machine's own wait
// to be back in its lobby.
struct AfterTheRound {
  std::string host, joiner;
};
inline AfterTheRound ANewGameAfterTheRound(shots::NetRun& run) {
  const auto cueBoth = [&run](size_t who, const std::string& text, const std::string& file) {
    for (size_t to : {0u, 1u}) run.AddCueAfter(" 200\n", {false, who, text, 1, run.ProgramFile(to, file)});
  };
  cueBoth(0, "LOBBYLIST 0 count=2 ", "hostusersagain");
  cueBoth(1, "LOBBYLIST 0 count=2 ", "joinerusersagain");
  cueBoth(0, " 3600\n", "hostroomagain");
  cueBoth(1, "Second round\n", "secondlisted");
  cueBoth(1, " 3600\n", "joinerroomagain");
  AfterTheRound a;
  // The lobby's create button, the panel's name field (which holds the last game's name: cleared
  // first) and its Create (as in shots::SavedPlayersToTee).
  a.host = "until hostusersagain 60000\nuntil joinerusersagain 60000\nsettle 3000\nshot hostlobbyagain.bmp\n"
           "click 518 155\nsettle 30000\nclick 380 180\nkey End\n";
  for (int i = 0; i < 20; ++i) a.host += "key BackSpace\n";
  a.host += "text Second round\nkey Return\nsettle 30000\nclick 300 232\n"
            "until hostroomagain 30000\nuntil joinerroomagain 60000\nsettle 3000\nshot hostroomagain.bmp\nquit\n";
  // The first game box (323, 195).
  a.joiner = "until joinerusersagain 60000\nuntil hostusersagain 60000\nsettle 3000\nshot joinerlobbyagain.bmp\n"
             "until hostroomagain 90000\nuntil secondlisted 30000\nsettle 1000\nshot joinersecond.bmp\n"
             "click 323 195\nuntil joinerroomagain 30000\nsettle 3000\nquit\n";
  return a;
}

// The games each lobby lists after the round, from its return to the new game's making: none.
// The round just played is over ("Morning round"), and the host's lobby is no game until one is
// made on it: a box under the host's name led a joiner to "Waiting for the host..." and the host
// to a room without Start. Then the joiner's lobby lists the host's new game alone, without the
// "no games" notice, and the joiner joins it: its room comes up.
inline void ExpectOnlyTheNewGameListed(shots::NetRun& run) {
  for (size_t i : {0u, 1u}) {
    const std::string& out = run.program(i).output;
    const size_t back = out.find(" 1107\n", out.find(" 200\n"));
    ASSERT_NE(back, std::string::npos) << i;
    for (const std::string& line : Lines(out.substr(back), "LOBBYLIST 3 ")) {
      EXPECT_EQ(line.find("Morning round"), std::string::npos) << i << ": " << line;
      const std::string shown = line.substr(line.find(" shown="));
      EXPECT_TRUE(shown == " shown=" || shown == " shown=Second round") << i << ": " << line;
    }
  }
  const std::string& jo = run.program(1).output;
  const size_t back = jo.find(" 1107\n", jo.find(" 200\n"));
  const size_t room = jo.find(" 3600\n", back);
  ASSERT_NE(room, std::string::npos) << "the joiner never joined the new game";
  const std::vector<std::string> games = Lines(jo.substr(back, room - back), "LOBBYLIST 3 ");
  ASSERT_FALSE(games.empty());
  EXPECT_NE(games.back().find("LOBBYLIST 3 count=1 "), std::string::npos) << games.back();
  EXPECT_EQ(games.back().substr(games.back().find(" shown=")), " shown=Second round") << games.back();
  // Nor does its lobby say there are no games beside that game's box.
  const std::vector<std::string> notices = Lines(jo.substr(back, room - back), "LOBBYNOTICES ");
  ASSERT_FALSE(notices.empty());
  EXPECT_NE(notices.back().find(" nogames=0"), std::string::npos) << notices.back();
}

}  // namespace netpair
