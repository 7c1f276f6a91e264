// The network screens' shared words; see netstage.h.
#include "net/netstage.h"

#include <atomic>

#include "platform/statereset.h"

namespace {

struct State {
  std::atomic<u32> stage{0};
  std::atomic<u32> linkKind{2};
  std::atomic<i32> control{kNscControlStart};
};
State g;

void Reset() {
  g.stage = 0;
  g.linkKind = 2;
  g.control = kNscControlStart;
}
const StateReset kStateReset(kStateLayerNet, Reset);

}  // namespace

void NscSetNetStage(u32 stage) { g.stage = stage; }
u32 NscGetNetStage() { return g.stage.load(); }
void NscSetTcpLinkKind(u32 kind) { g.linkKind = kind; }
u32 NscGetTcpLinkKind() { return g.linkKind.load(); }
void NscSetControlState(i32 state) { g.control = state; }
i32 NscGetControlState() { return g.control.load(); }
