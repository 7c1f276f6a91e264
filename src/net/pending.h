// Network-play services that the network core and the router call: placeholders until the link
// drivers and the lobby are written.
//
// Each network module, when it is written, takes its functions from here: it moves the
// declaration into its own header, deletes the placeholder from this file, and callers change
// only their #include.
#pragma once

#include "core/types.h"

// Placeholder: the TCP/IP and DirectPlay link drivers are not built yet; their set-ups, which
// the router's start-up calls before the INTERNAL link's, fill no record (-1) and have nothing
// to shut down.
struct LinkRecord;
i32 TCPIPSetup(LinkRecord* records, u32 room);
i32 DIREPSetup(LinkRecord* records, u32 room);

// Placeholder: the lobby server and client are not built yet. The network core's server thread
// and NETPoll call their dispatchers, which find nothing to do (18), their ticks, which do
// nothing, and their start-ups and shutdowns, which have nothing to set up (0).
u16 LobbyServerDispatch();
u16 LobbyClientDispatch();
void LobbyClientTick();
u16 LobbyServerInit();
void LobbyServerDeInit();
void LobbyClientStart();
void LobbyClientReset();
// Placeholder: the lobby client's member tree, freed when the session closes.
void NETFreeSessionTrees();
