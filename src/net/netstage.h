// Three words the network screens and the TCP/IP link driver share: how far a network game has
// gone (the stage), which TCP/IP link is open, and whether the screens may be used (the
// screen-control state).
//
// They sit here, beside the network, rather than with the screens, because the link driver sets
// two of them while it opens a role and the network's message window sets the third; the screens
// above read them. Plain words with one writer at a time (the main thread, or the driver while a
// link opens); atomic so that a reader on another thread sees whole values.
#pragma once

#include "core/types.h"

// The screen-control state: screens disable their controls while it is below kNscControlsOn.
enum : i32 {
  kNscTurnElsewhere = 1,
  kNscControlsOn = 2,
  kNscControlStart = 3,
};

// 0 to 9, set by the connection screen, the lobby screen, the game room and the TCP/IP driver (2
// when a machine starts hosting on the direct link).
void NscSetNetStage(u32 stage);
u32 NscGetNetStage();
// 2 the lobby-server link is open, 3 the direct link (the lobby screen then disables 3130 and
// 3132). 2 before any network start.
void NscSetTcpLinkKind(u32 kind);
u32 NscGetTcpLinkKind();
// 3 at start; 1 (turn elsewhere) or 2 (turn here) from the network message window; 2 when a
// network game ends.
void NscSetControlState(i32 state);
i32 NscGetControlState();
