// The link drivers' set-up panels; see linkpanels.h.
#include "net/linkpanels.h"

namespace {

// Plain function pointers set once by the screens' registration; not part of the tests' reset,
// since every registration installs the same table again.
LinkPanelTable gPanels;

}  // namespace

void NETInstallLinkPanels(const LinkPanelTable* table) { gPanels = table != nullptr ? *table : LinkPanelTable{}; }

u16 NETShowTcpipPanel(u32 instance, u32 panel) {
  return gPanels.tcpip != nullptr ? gPanels.tcpip(instance, panel) : 0;
}

u16 NETShowDirectPlayPanel(u32 instance, u32 panel) {
  return gPanels.directPlay != nullptr ? gPanels.directPlay(instance, panel) : 0;
}
