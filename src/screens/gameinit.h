// The game layer's start and end: the window system and the class table, the chat panel, the
// saved-data folders, the flag, the ball sprite, the sky and the game's work blocks.
//
// GamInit runs once at start, after the screen, input and sound; GamShutdown runs once in the
// staged shutdown (and does nothing when GamInit never finished). The class table binds every
// window class of the game's screens and controls to its procedure; screens create windows of
// these classes under their fixed ids. It stands on the screens' floor because that table names
// their procedures; the main routine reaches it through the steps main installs.
#pragma once

#include <string>
#include <vector>

#include "core/types.h"

inline constexpr u16 kGamClassCount = 143;
inline constexpr u16 kGamWorkBlockCount = 6;

// Starts the game layer; the first failing step's error (a failed work block is fatal).
ErrorCode GamInit();
// Gives back what GamInit took; once only.
void GamShutdown();
// The registrations of the class table, in order, with the other modules' registrars between.
void GamRegisterClasses();

// ---- tests --------------------------------------------------------------------------------------

// While set, GamInit and GamRegisterClasses append a line per step ("register 31 0", "intro",
// "registrar chat" ...) to the list.
void GamSetInitTraceForTests(std::vector<std::string>* trace);
// The work blocks' handles (0 for one not allocated).
MemHandle GamGetWorkBlockForTests(u16 index);
