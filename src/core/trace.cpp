#include "core/trace.h"

#include <cstdio>

#include "platform/statereset.h"

namespace {

// The module's state: whether the trace file is still to be begun (its first line replaces it).
struct TraceState {
  unsigned traceFirstWrite = 1;
};
TraceState gTrace;

const StateReset kTraceReset(kStateLayerCore, [] { gTrace = TraceState{}; });

}  // namespace

void WriteTraceDb(const char* text) {
  std::FILE* file = std::fopen("TRACE_DB", gTrace.traceFirstWrite ? "w" : "a");
  gTrace.traceFirstWrite = 0;
  if (!file) return;
  std::fprintf(file, "%s\n", text);
  std::fclose(file);
}

void SysTraceCheckpoint(const char* /*text*/) {}
