// What the computer golfers ask of the game above them.
//
// The computer golfer reads the current player's ball, lie, hand and bag from the player table
// below it (sim/playertable.h); what the game decides or keeps goes through this one table, as
// the animations' calls go through anim/animservices.h: the club and the lie set for a shot (the
// game keeps the shot setting and tells the commentary), the shot setting itself, the frame the
// shot starts at, the count of clubs in a bag, and the details buffer in which a new computer
// golfer is made (the game keeps the players' files). The game fills its entries with static
// AiServicesFiller objects beside its code (play/player.cpp, play/holestart.cpp), never by an
// include from below. An entry not filled answers as a program without the game: nothing set,
// the shot setting at the start of a hole, no clubs, a details buffer of the table's own.
#pragma once

#include "core/errors.h"
#include "core/types.h"
#include "sim/playertable.h"

struct AiServices {
  // The player table's game side (play/player.cpp).
  void (*setPlayerLie)(LieWord lie) = [](LieWord) {};                    // PlrSetLie
  void (*setPlayerClub)(u8 club) = [](u8) {};                           // PlrSetClub
  void (*playerShotSetting)(u16* out) = [](u16* out) { *out = kPlrShotSettingAtStart; };  // PlrGetShotSetting
  // Clubs in the current player's bag (source 0) or the details buffer's (other).
  u16 (*countClubs)(u16 source) = [](u16) { return u16{0}; };           // PlrCountClubs
  // The details buffer, a new player's made in it, his options and his name.
  ErrorCode (*createNewPlayer)(u8 type) = [](u8) { return ErrorCode{kErrNone}; };  // PlrCreateNewPlayer
  PlayerDetails& (*detailsBuffer)() = []() -> PlayerDetails& {
    static PlayerDetails none;
    return none;
  };                                                                    // PlrGetDetailsBuffer
  void (*setBufferDetail)(u16 option, u16 value) = [](u16, u16) {};     // PlrSetBufferDetail
  void (*setPlayerName)(const char* text) = [](const char*) {};         // PlrSetPlayerName
  // The frame the shot starts at (play/holestart.cpp).
  void (*setShotStartFrame)(u32 frame) = [](u32) {};                    // GamSetShotStartFrame
};

// The table, for the game to fill its entries (at static initialisation) and for the computer
// golfers to call.
AiServices& AiGetServices();

// A module fills its entries with one static object beside its code:
//   const AiServicesFiller kPlayerFillsAiServices([](AiServices& s) { s.setPlayerLie = PlrSetLie; });
struct AiServicesFiller {
  explicit AiServicesFiller(void (*fill)(AiServices& services)) { fill(AiGetServices()); }
};
