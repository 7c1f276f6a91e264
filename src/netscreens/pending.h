// Network-screen services that the display and window system calls: placeholders until the
// lobby list tables, the network message screens and the screen-control state
// are written.
//
// Each of those modules, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include. Until then the program runs as one outside any network game: the lists
// store nothing, no lobby or connection result is shown, and the screen-control state keeps its
// start value 3 (controls enabled).
#pragma once

#include <string>
#include <vector>

#include "core/types.h"
#include "net/netaddress.h"

// The names of the placeholder calls made since the last look, oldest first.
std::vector<std::string> NscTakePlaceholderCalls();

// ---- Registrars --------------------------------------------------------------------------------
