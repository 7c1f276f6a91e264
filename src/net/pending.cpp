// Placeholders of the network-play services; see pending.h for what a neutral answer means here.
#include "net/pending.h"

// Placeholder: the DirectPlay driver fills no link record yet.
i32 DIREPSetup(LinkRecord* /*records*/, u32 /*room*/) { return -1; }

