// The network test screen's keys onto the network set-up screen (test build only).
//
// The player is offered only the direct TCP/IP link, so the other links' panels cannot be
// reached as a player would. These keys reach them: every link record made available, a chosen
// record made current, and the set-up screen opened over the test screen, which then opens the
// current link's panel at entry.
//   V  every record of the link table available ("NETLOG setup available <count>")
//   R  the next record of the table (after the current one, wrapping) enabled and current
//      ("NETLOG setup current <n> <driver> <instance> <name>")
//   U  the network set-up screen
#pragma once

#include "core/types.h"

// 1 when the key was one of these.
u16 TstSetupKey(u16 key);
