// The screens' table as the game holds it; see gamscreens.h.
#include "play/gamscreens.h"

#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct State {
  GamScreenTable table;
};
State g;

}  // namespace

void GamInstallScreenTable(const GamScreenTable* table) { g.table = table != nullptr ? *table : GamScreenTable{}; }

const GamScreenTable& GamScreens() { return g.table; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kStateReset(kStateLayerPlay, [] { g = State{}; });
