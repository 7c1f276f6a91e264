// The start folder the whole-program tests run the game in: the demo data's own (mkdata's
// MkWriteStartFolder), with the mouse already calibrated (+-120 each way and the pointer
// device's status word on Linux), so that the game goes straight on instead of opening the
// calibration screen a new player meets at first start.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "startfolder.h"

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

inline bool WriteTestStartFolder(const std::string& folder) {
  return MkWriteStartFolder(folder) && SetMouseSection(folder, kCalibratedMouse);
}

}  // namespace testsupport
