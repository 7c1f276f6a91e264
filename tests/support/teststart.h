// The start folder the whole-program tests run the game in: the demo data's own (mkdata's
// MkWriteStartFolder), with the mouse already calibrated (+-120 each way and the pointer
// device's status word on Linux), so that the game goes straight on instead of opening the
// calibration screen a new player meets at first start, and with the network's listen port
// moved to the test process's own (LoopbackGamePort), so that a copy of the game played on the
// same machine, which holds the standard port on every address, never stops a test's programs
// from listening.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "startfolder.h"
#include "support/loopback.h"

namespace testsupport {

// The [Mouse] values of a calibrated set-up, as teemark.ini holds them.
inline constexpr const char* kCalibratedMouse =
    "Dirn=RIGHTHANDED\nMinX=-120\nMaxX=120\nMinY=-120\nMaxY=120\nMouseType=4294967295\n";

// Replaces the [Mouse] section's lines of `folder`/teemark.ini by `lines`.
inline bool SetMouseSection(const std::string& folder, const std::string& lines) {
  const std::string path = folder + "/teemark.ini";
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string ini = text.str();
  const size_t section = ini.find("[Mouse]\n");
  if (section == std::string::npos) return false;
  const size_t body = section + 8;
  size_t end = ini.find("\n[", body);
  end = end == std::string::npos ? ini.size() : end + 1;
  ini.replace(body, end - body, lines + "\n");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << ini;
  return static_cast<bool>(out);
}

// Every LISTENPORT line of `folder`/GOLFLNK.INI set to `port`; false when the file has none.
inline bool SetListenPort(const std::string& folder, uint16_t port) {
  const std::string path = folder + "/GOLFLNK.INI";
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string ini = text.str();
  bool found = false;
  for (size_t at = ini.find("LISTENPORT="); at != std::string::npos; at = ini.find("LISTENPORT=", at + 1)) {
    const size_t value = at + 11;
    const size_t end = ini.find_first_of("\r\n", value);
    ini.replace(value, (end == std::string::npos ? ini.size() : end) - value, std::to_string(port));
    found = true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << ini;
  return found && static_cast<bool>(out);
}

inline bool WriteTestStartFolder(const std::string& folder) {
  return MkWriteStartFolder(folder) && SetMouseSection(folder, kCalibratedMouse) &&
         SetListenPort(folder, LoopbackGamePort());
}

}  // namespace testsupport
