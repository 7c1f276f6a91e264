// What the commentary asks of the game above it.
//
// The commentary reads the current player's ball, hole, tee, distance and shot from the player
// table below it (sim/playertable.h) and keeps its block of each player there; what the game
// decides goes through this one table, as the animations' calls go through anim/animservices.h:
// the current player chosen in turn while the commentary walks the players (the game tells the
// network whose turn it is), a player's detail read through the game's details buffer, whether
// the shot is being taken again, and whether a swing runs (the speech's rate). The game fills its
// entries with static SoundServicesFiller objects beside its code (play/player.cpp,
// play/holestart.cpp, play/swingctl.cpp), never by an include from below. An entry not filled
// answers as a program without the game: the slot selected in the table alone, every detail 0,
// no shot retaken, no swing.
#pragma once

#include "core/errors.h"
#include "core/types.h"
#include "sim/playertable.h"

struct SoundServices {
  // The player table's game side (play/player.cpp).
  ErrorCode (*setCurrentPlayer)(u16 slot, u16 loadSwing) = [](u16 slot, u16) { return PlrSelectPlayer(slot); };  // PlrSetCurrentPlayer
  u16 (*playerDetail)(u16 option, u16 source) = [](u16, u16) { return u16{0}; };  // PlrGetDetail
  // The play of a hole (play/holestart.cpp) and the swing (play/swingctl.cpp).
  u16 (*shotRetaken)() = [] { return u16{0}; };                         // GamIsShotRetaken
  u16 (*swingFlag)() = [] { return u16{0}; };                           // MouGetSwingFlag
};

// The table, for the game to fill its entries (at static initialisation) and for the commentary
// to call.
SoundServices& SndGetServices();

// A module fills its entries with one static object beside its code:
//   const SoundServicesFiller kSwingCtlFillsSoundServices([](SoundServices& s) { s.swingFlag = MouGetSwingFlag; });
struct SoundServicesFiller {
  explicit SoundServicesFiller(void (*fill)(SoundServices& services)) { fill(SndGetServices()); }
};
