// The network test screen's way onto the DirectPlay link (test build only).
//
// The DirectPlay links are never offered to the player (the set-up screen lists only available
// links), so the network test screen has a key that makes the first of them the current link:
// the screen's host and joiner keys then run the lobby over it.
#pragma once

#include "core/types.h"

// Enables the first DirectPlay link and makes it current; prints "NETLOG directplay link <n>
// <name>", or "NETLOG directplay link none". 1 when there was one.
u16 TstUseDirectPlayLink();
