// The start-up check of the services tables: every entry filled.
#include "screens/servicetables.h"

#include <cstdio>

#include "ai/aiservices.h"
#include "anim/animservices.h"
#include "core/services.h"
#include "core/tablecheck.h"
#include "course/solids.h"
#include "display/screen.h"
#include "scene/sceneservices.h"
#include "sim/simservices.h"
#include "sound/soundservices.h"

namespace {

template <typename Table>
void Collect(const char* name, const Table& table, std::vector<SvcEmptyEntry>* out) {
  // Only the place in the table comes back from the check, so the name given by the caller is
  // paired with it here. The name is kept as a pointer and must outlive the list; string literals
  // do.
  for (const size_t entry : TblEmptyEntries(table)) out->push_back({name, entry});
}

}  // namespace

// The calls keep the order of the tables given in the header, so gaps are listed table by table
// and, within one, in the order the check finds them.
std::vector<SvcEmptyEntry> SvcEmptyEntries() {
  std::vector<SvcEmptyEntry> empty;
  Collect("CoreServices", CoreGetServices(), &empty);
  Collect("ScrServices", ScrGetServices(), &empty);
  Collect("ColSceneServices", ColGetSceneServices(), &empty);
  Collect("SimServices", SimGetServices(), &empty);
  Collect("SceneServices", SceneGetServices(), &empty);
  Collect("AnimServices", AnimGetServices(), &empty);
  Collect("SoundServices", SndGetServices(), &empty);
  Collect("AiServices", AiGetServices(), &empty);
  return empty;
}

bool SvcCheckServiceTables() {
  const std::vector<SvcEmptyEntry> empty = SvcEmptyEntries();
  // Each gap is written before the result is given, so one start names them all.
  for (const SvcEmptyEntry& e : empty) std::fprintf(stderr, "services: %s entry %zu is empty\n", e.table, e.entry);
  return empty.empty();
}
