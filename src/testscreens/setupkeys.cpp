// The network test screen's keys onto the set-up screen; see setupkeys.h.
#include "testscreens/setupkeys.h"

#include <cstdio>

#include "core/errors.h"
#include "net/router.h"
#include "netscreens/netsetup.h"

// Each handled key returns 1, even when it changes nothing, and any other key returns 0 for the
// caller to deal with.
u16 TstSetupKey(u16 key) {
  switch (key) {
    case 'V': {
      u32 n = 0;
      // A null record marks the end of the table, so n leaves the loop as the number of records.
      for (; NETGetLinkRecord(n) != nullptr; ++n) NETGetLinkRecord(n)->available = 1;
      std::printf("NETLOG setup available %u\n", static_cast<unsigned>(n));
      std::fflush(stdout);
      return 1;
    }
    case 'R': {
      u32 count = 0;
      while (NETGetLinkRecord(count) != nullptr) ++count;
      // An empty table must leave here, because the step below divides by count.
      if (count == 0) return 1;
      const u16 current = NETGetCurrentLink();
      // With three records, current 2 gives (2 + 1) % 3 = 0; with no current link the walk starts
      // at record 0.
      const u32 next = current == kNoLink ? 0 : (current + 1u) % count;
      NETEnableLink(next);
      NETSetCurrentLink(next);
      const LinkRecord* r = NETGetLinkRecord(next);
      std::printf("NETLOG setup current %u %u %u %s\n", static_cast<unsigned>(next), static_cast<unsigned>(r->driverId),
                  static_cast<unsigned>(r->instance), r->name);
      std::fflush(stdout);
      return 1;
    }
    case 'U':
      if (const ErrorCode e = NscShowNetSetupScreen(); e != kErrNone) ErrFatalError(e);
      return 1;
    default:
      return 0;
  }
}
