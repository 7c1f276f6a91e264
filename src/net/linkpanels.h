// The link drivers' set-up panels, as the drivers reach them.
//
// A link's configure operation fills the set-up screen's panel window with that link's own
// panel: the TCP/IP driver's (the direct link's partners, the lobby servers) and the DirectPlay
// driver's (a link name, the session book, or a note). The panels are screens and stand above
// the drivers, so the network screens install this table when their classes are registered;
// without it a configure operation shows nothing and answers 0.
#pragma once

#include "core/types.h"

struct LinkPanelTable {
  // Builds the panel of that driver's link `instance` inside the window of handle `panel`; 0 or
  // a window error.
  u16 (*tcpip)(u32 instance, u32 panel) = nullptr;
  u16 (*directPlay)(u32 instance, u32 panel) = nullptr;
};

// Copies the table; null takes it away.
void NETInstallLinkPanels(const LinkPanelTable* table);
// The panel of a TCP/IP or DirectPlay link, through the table; 0 when none is installed.
u16 NETShowTcpipPanel(u32 instance, u32 panel);
u16 NETShowDirectPlayPanel(u32 instance, u32 panel);
