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

// A result line without the after-shot panel's offer (which differs by design: only the turn
// owner's buttons are its own to press).
inline std::string WithoutOffer(const std::string& line) { return line.substr(0, line.find(" offered")); }

}  // namespace netpair
