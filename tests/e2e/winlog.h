// The "WINLOG <ms> <wid> <msg> <wParam> <lParam>" lines that the test screens print (and the
// network screen's NETLOG lines), read back
// from the program's output, and the test screens' build guard.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// The test screens exist in the test build only.
#ifdef TEEMARK_TEST_BUILD
#define SKIP_UNLESS_TEST_BUILD()
#else
#define SKIP_UNLESS_TEST_BUILD() GTEST_SKIP() << "the test screens are in the test build only"
#endif

namespace winlog {

struct LogLine {
  long ms = 0;
  unsigned wid = 0;
  unsigned msg = 0;
  unsigned wParam = 0;
  unsigned lParam = 0;
};

inline std::vector<LogLine> ParseLog(const std::string& output) {
  std::vector<LogLine> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find("WINLOG ");
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(at + 7));
    LogLine entry;
    if (fields >> entry.ms >> entry.wid >> entry.msg >> entry.wParam >> entry.lParam) {
      lines.push_back(entry);
    }
  }
  return lines;
}

// The network test screen's "NETLOG <ms> <wid> <code> <lParam>" lines.
struct NetLogLine {
  long ms = 0;
  unsigned wid = 0;
  unsigned code = 0;
  unsigned lParam = 0;
};

inline std::vector<NetLogLine> ParseNetLog(const std::string& output) {
  std::vector<NetLogLine> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find("NETLOG ");
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(at + 7));
    NetLogLine entry;
    if (fields >> entry.ms >> entry.wid >> entry.code >> entry.lParam) lines.push_back(entry);
  }
  return lines;
}

}  // namespace winlog
