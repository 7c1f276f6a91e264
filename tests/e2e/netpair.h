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

}  // namespace netpair
