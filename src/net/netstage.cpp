// The network screens' shared words; see netstage.h.
#include "net/netstage.h"

#include <atomic>

#include "platform/statereset.h"

namespace {

// Holds three independent atomic words behind plain setters and getters, with no lock and no check
// of the values. The start values stand both here and in ResetNetStage, which runs with the
// network layer's reset, so they must change together.
struct NetStageState {
  std::atomic<u32> stage{0};
  std::atomic<u32> linkKind{2};
  std::atomic<i32> control{kNscControlStart};
};
NetStageState gNetStage;

void ResetNetStage() {
  gNetStage.stage = 0;
  gNetStage.linkKind = 2;
  gNetStage.control = kNscControlStart;
}
const StateReset kNetStageReset(kStateLayerNet, ResetNetStage);

}  // namespace

void NscSetNetStage(u32 stage) { gNetStage.stage = stage; }
u32 NscGetNetStage() { return gNetStage.stage.load(); }
void NscSetTcpLinkKind(u32 kind) { gNetStage.linkKind = kind; }
u32 NscGetTcpLinkKind() { return gNetStage.linkKind.load(); }
void NscSetControlState(i32 state) { gNetStage.control = state; }
i32 NscGetControlState() { return gNetStage.control.load(); }
