#include "play/savefolders.h"

#include <cstdio>

#include "core/errors.h"
#include "core/files.h"

namespace {

constexpr const char* kFolders[] = {"SAVED",        "SAVED\\SHOTS", "SAVED\\GAMES",
                                    "SAVED\\ROUNDS", "SAVED\\TEMP", "SAVED\\PLAYERS",
                                    "SAVED\\TOURNEY"};

}  // namespace

ErrorCode SavCreateFolders() {
  // Making a folder that is there already fails, so only the missing ones are made; a folder
  // that still cannot be made leaves the save screens nowhere to write.
  for (const char* folder : kFolders) {
    if (FilAccess(folder, 0) == 0) continue;
    if (FilMakeDirectory(folder) != kErrNone && FilAccess(folder, 0) != 0) return 84;
  }
  return kErrNone;
}

void SavTempShotFileName(char* name, std::size_t size, u16 player) {
  std::snprintf(name, size, "%s\\PLR%05u.TMP", "SAVED\\TEMP", static_cast<unsigned>(player));
}

void SavDeleteTempShotFiles() {
  char name[64];
  for (u16 player = 0; player < kSavTempShotFileCount; ++player) {
    SavTempShotFileName(name, sizeof name, player);
    if (FilAccess(name, 0) == 0) FilRemove(name);
  }
}
