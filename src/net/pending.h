// Network-play services that the network core and the router call: placeholders until the
// modules that give them are written (none is left now).
//
// Each network module, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include.
#pragma once

#include "core/types.h"

// (The TCP/IP and DirectPlay drivers' set-ups are net/tcpdriver.h's and net/direplay.h's.)

// (The lobby server's dispatcher, start-up, shutdown and NETFreeSessionTrees are
// net/lobbyserver.h's; the lobby client's net/lobbyclient.h's.)
