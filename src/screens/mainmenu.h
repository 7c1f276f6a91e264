// The main menu (screen 2): the game's first screen, with its eight entries and the quit button.
//
// The entries are text windows of their own classes, whose procedures (the game layer's) light
// them up under the pointer and start a road on a click; this module only builds the screen.
#pragma once

#include "core/types.h"

// Builds the main menu, hidden behind nothing: the game layer enables and shows it. 0, or the
// first failing window-system code (the screen is then half built).
ErrorCode GscCreateMainMenu();
