// Placeholders of the network-play services; see pending.h for what a neutral answer means here.
#include "net/pending.h"

// Placeholder: the DirectPlay driver fills no link record yet.
i32 DIREPSetup(LinkRecord* /*records*/, u32 /*room*/) { return -1; }

// Placeholder: the lobby server's dispatcher finds nothing to do; nothing to start.
u16 LobbyServerDispatch() { return 18; }
u16 LobbyServerInit() { return 0; }
void LobbyServerDeInit() {}
void NETFreeSessionTrees() {}
