// The network test screen's way onto the DirectPlay link; see dplaykey.h.
#include "testscreens/dplaykey.h"

#include <cstdio>

#include "net/direplay.h"
#include "net/router.h"

u16 TstUseDirectPlayLink() {
  for (u32 i = 0; NETGetLinkRecord(i) != nullptr; ++i) {
    if (NETGetLinkRecord(i)->driverId != kDriverDirectPlay) continue;
    NETEnableLink(i);
    NETSetCurrentLink(i);
    std::printf("NETLOG directplay link %u %s\n", static_cast<unsigned>(i), NETGetLinkName(i));
    std::fflush(stdout);
    return 1;
  }
  std::printf("NETLOG directplay link none\n");
  std::fflush(stdout);
  return 0;
}
