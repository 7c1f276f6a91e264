// What the tournament tests set up: the generated golfers' name files where the game looks for
// them (the test's own folder), and the rounds left, which only a stored record can set (the
// round's start keeps it).
#pragma once

#include <filesystem>
#include <string>

#include "sim/matchsettings.h"

namespace testsupport {

inline void CopyGolferNameFiles() {
  std::filesystem::create_directories("aidata");
  std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/aidata/plrtxt.nam", "aidata/plrtxt.nam",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", "golfers.ini",
                             std::filesystem::copy_options::overwrite_existing);
}

inline void SetRoundsLeft(u8 left) {
  MatchRecordBytes bytes;
  MatchCopySettings(&bytes);
  MatchSettingsRecord record;
  MatchDecodeRecord(bytes, &record);
  record.roundsLeft = left;
  MatchEncodeRecord(record, &bytes);
  MatchSetFromRecord(bytes);
}

}  // namespace testsupport
