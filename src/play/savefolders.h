// The saved-data folders and the temporary shot files of the players of a game.
//
// Everything the game saves lives under SAVED in the start folder; the folders are made at start
// when missing. During a round each local player's shots are appended to SAVED\TEMP\PLRnnnnn.TMP
// (one per player number 0..63); these are thrown away at start and when a new game begins.
#pragma once

#include <cstddef>

#include "core/types.h"

inline constexpr u16 kSavTempShotFileCount = 64;

// Creates each missing folder of the saved data; 84 when one cannot be made.
ErrorCode SavCreateFolders();
// Deletes PLR00000.TMP to PLR00063.TMP where present.
void SavDeleteTempShotFiles();
// The temporary shot file of player number `player` ("SAVED\TEMP\PLR%05u.TMP").
void SavTempShotFileName(char* name, std::size_t size, u16 player);
