// The player's network name, bounded to its 24-byte field.
#include "net/netname.h"
#include "platform/statereset.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex nameLock;
char connectedId[kConnectedIdSize] = "Uno";

}  // namespace

const char* CnxGetConnectedID() {
  // The web announce copies the name on its own thread; the screens set it on the main thread.
  thread_local char copy[kConnectedIdSize];
  std::lock_guard<std::mutex> guard(nameLock);
  std::snprintf(copy, sizeof copy, "%s", connectedId);
  return copy;
}

void CnxSetConnectedID(const char* name) {
  std::lock_guard<std::mutex> guard(nameLock);
  std::snprintf(connectedId, sizeof connectedId, "%s", name ? name : "");
}
// Joins the tests' one reset of every module (platform/statereset.h).
// The name a fresh process starts with.
const StateReset kNetNameReset(kStateLayerNet, [] { CnxSetConnectedID("Uno"); });
