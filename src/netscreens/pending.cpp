// Placeholders of the network-screen services; see pending.h for what a neutral answer means
// here.
#include "netscreens/pending.h"
#include "netscreens/netmsgwin.h"

#include "core/automsg.h"
#include "core/errors.h"
#include "platform/statereset.h"
#include "window/winclasses.h"
#include "window/window.h"


// Placeholder: the calls of the network message windows into screens and a lobby not built yet.
namespace {
std::vector<std::string> g_calls;
const StateReset kStateReset(kStateLayerScreens, [] { g_calls.clear(); });
i32 Note(const char* name) {
  g_calls.emplace_back(name);
  return 0;
}
}  // namespace
std::vector<std::string> NscTakePlaceholderCalls() {
  std::vector<std::string> out;
  out.swap(g_calls);
  return out;
}
