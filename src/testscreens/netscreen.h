// A developer test screen for the network (TEEMARK_TEST_SCREEN=net).
//
// It starts the network, opens a game of one machine on the INTERNAL link (this machine's game
// server and game client), creates the network message windows 3990 and 3992 and a full-screen
// window (id 9700), and prints one line for each message 576 that the screen or window 3990
// receives: "NETLOG <ms> <wid> <code> <lParam>", the time being the process clock. 100 ms after it
// opens, the screen waits at semaphore 7 as a shot would; the game server, with this machine as
// its only member, releases it at once and names the current player's machine, this one, as the
// turn owner (code 25 at 3990).
#pragma once

#include "core/types.h"

inline constexpr WindowID kNetTestScreenId = 9700;

// Starts the network and the game and opens the screen; 0 or the first error.
ErrorCode TstOpenNetScreen();
