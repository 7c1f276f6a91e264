// Placeholders of the network-screen services; see pending.h.
#include "netscreens/pending.h"

#include "platform/statereset.h"

namespace {
std::vector<std::string> g_calls;
const StateReset kStateReset(kStateLayerScreens, [] { g_calls.clear(); });
}  // namespace

std::vector<std::string> NscTakePlaceholderCalls() {
  std::vector<std::string> out;
  out.swap(g_calls);
  return out;
}
