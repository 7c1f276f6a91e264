// Network-play services that the network core and the router call: placeholders until the
// DirectPlay driver and the lobby server are written.
//
// Each network module, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include.
#pragma once

#include "core/types.h"

// Placeholder: the DirectPlay link driver is not built yet; its set-up, which the router's
// start-up calls before the INTERNAL link's, fills no record (-1) and has nothing to shut down.
// (The TCP/IP driver's is net/tcpdriver.h.)
struct LinkRecord;
i32 DIREPSetup(LinkRecord* records, u32 room);

// (The lobby server's dispatcher, start-up, shutdown and NETFreeSessionTrees are
// net/lobbyserver.h's; the lobby client's net/lobbyclient.h's.)
