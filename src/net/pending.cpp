// Placeholders of the network-play services; see pending.h for what a neutral answer means here.
#include "net/pending.h"

// Placeholder: the TCP/IP and DirectPlay drivers fill no link record yet.
i32 TCPIPSetup(LinkRecord* /*records*/, u32 /*room*/) { return -1; }
i32 DIREPSetup(LinkRecord* /*records*/, u32 /*room*/) { return -1; }

// Placeholder: the lobby's dispatchers find nothing to do; nothing to start.
u16 LobbyServerDispatch() { return 18; }
u16 LobbyClientDispatch() { return 18; }
void LobbyClientTick() {}
u16 LobbyServerInit() { return 0; }
void LobbyServerDeInit() {}
void LobbyClientStart() {}
void LobbyClientReset() {}
void NETFreeSessionTrees() {}
