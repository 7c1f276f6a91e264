/*
 * Builds each golfer's profile in the game's shared details buffer, joins it to the attribute
 * block and writes one file per golfer. One table feeds both the files and the list given to
 * callers, so the two agree.
 */
#include "storedgolfers.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "ai/aiplayers.h"
#include "play/player.h"
#include "sim/playertable.h"

namespace {

constexpr MkStoredGolfer kGolfers[] = {
    {"Walter Pike", 0},
    {"Rex Hollins", 1},
    {"Otto Brand", 2},
};

}  // namespace

const MkStoredGolfer* MkStoredGolfers(size_t* count) {
  *count = std::size(kGolfers);
  return kGolfers;
}

bool MkWriteStoredGolfers(const std::string& start) {
  const std::filesystem::path folder = std::filesystem::path(start) / "SAVED" / "PLAYERS";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  for (size_t i = 0; i < std::size(kGolfers); ++i) {
    // A new computer golfer as the game makes one, then given his level: the level's ability
    // sets his handicap through the details buffer, as the player creation screen's does.
    PlayerDetails d;
    d.version = kPlrDetailsVersion;
    // The same i + 1 names the file below: the first table entry gets number 1 and 00000001.AIP,
    // so reordering the table renumbers the golfers.
    d.fileNumber = static_cast<u16>(i + 1);
    std::snprintf(d.name.data(), d.name.size(), "%s", kGolfers[i].name);
    PlrSetProfileDefaults(&d, kPlrTypeComputer, 2, 2);
    PlrSetNewProfileStatistics(&d);
    PlrGetDetailsBuffer() = d;
    AIPlrSetDefaultNewPlr(kGolfers[i].skill);
    std::vector<u8> bytes(kPlrDetailsSize + kPlrAiBlockSize);
    // Encodes the shared buffer, not d, which was copied before the level set the handicap.
    PlrEncodeDetails(PlrGetDetailsBuffer(), std::span<u8, kPlrDetailsSize>(bytes.data(), kPlrDetailsSize));
    AIPlrWriteCurrentAttributes(std::span<u8, kPlrAiBlockSize>(bytes.data() + kPlrDetailsSize, kPlrAiBlockSize));
    char name[32];
    std::snprintf(name, sizeof name, "%08u.AIP", static_cast<unsigned>(i + 1));
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a late write failure still shows in the test below.
    file.close();
    if (!file) return false;
  }
  // Keeps the last golfer's details from lingering in the shared buffer.
  PlrGetDetailsBuffer() = PlayerDetails{};
  return true;
}
