// The screens' table as the game holds it; see gamscreens.h.
#include "play/gamscreens.h"

#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct GamScreensState {
  GamScreenTable table;
};
GamScreensState gGamScreens;

}  // namespace

void GamInstallScreenTable(const GamScreenTable* table) { gGamScreens.table = table != nullptr ? *table : GamScreenTable{}; }

const GamScreenTable& GamScreens() { return gGamScreens.table; }
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kGamScreensReset(kStateLayerPlay, [] { gGamScreens = GamScreensState{}; });
