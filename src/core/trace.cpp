#include "core/trace.h"

#include <cstdio>

#include "platform/statereset.h"

namespace {

// The module's state: whether the trace file is still to be begun (its first line replaces it).
struct State {
  unsigned traceFirstWrite = 1;
};
State g;

const StateReset kStateReset(kStateLayerCore, [] { g = State{}; });

}  // namespace

void WriteTraceDb(const char* text) {
  std::FILE* file = std::fopen("TRACE_DB", g.traceFirstWrite ? "w" : "a");
  g.traceFirstWrite = 0;
  if (!file) return;
  std::fprintf(file, "%s\n", text);
  std::fclose(file);
}

void SysTraceCheckpoint(const char* /*text*/) {}
