// The screens' side of the game's table (play/gamscreens.h): every entry filled with the screen,
// panel, lesson or stored-settings routine that answers it.
#pragma once

#include "play/gamscreens.h"

// The table filled by the screens (the test build's developer screens are above them and add
// their own entry where the program is put together).
GamScreenTable GscGameTable();
// Installs GscGameTable() for the game: what main does, and a test that drives the game through
// the screens.
void GscInstallGameTable();
