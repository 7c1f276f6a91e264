// The one reset of every module's state (see statereset.h). The list is built by the modules'
// own static objects before main, so it needs no lock; it is only walked by the tests.
#include "platform/statereset.h"

namespace {

// Static objects of other files may register before this file's own are made: a plain
// pointer, zero from the start, needs no construction.
StateReset* g_first = nullptr;
StateResetThreads* g_firstThreads = nullptr;

}  // namespace

StateReset::StateReset(StateLayer layer, void (*reset)(), std::source_location where)
    : layer_(layer), reset_(reset), file_(where.file_name()), next_(g_first) {
  g_first = this;
}

StateResetThreads::StateResetThreads(void (*stop)()) : stop_(stop), next_(g_firstThreads) {
  g_firstThreads = this;
}

std::vector<StateResetJoined> StateResetList() {
  std::vector<StateResetJoined> list;
  for (const StateReset* r = g_first; r; r = r->next_) list.push_back({r->layer_, r->file_});
  return list;
}

void StateResetAll() {
  for (const StateResetThreads* t = g_firstThreads; t; t = t->next_) t->stop_();
  int highest = 0;
  for (const StateReset* r = g_first; r; r = r->next_) highest = r->layer_ > highest ? r->layer_ : highest;
  for (int layer = highest; layer >= 0; --layer) {
    for (const StateReset* r = g_first; r; r = r->next_) {
      if (r->layer_ == layer) r->reset_();
    }
  }
}
