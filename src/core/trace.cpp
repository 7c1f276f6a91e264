#include "core/trace.h"

#include <cstdio>

namespace {

unsigned g_traceFirstWrite = 1;

}  // namespace

void WriteTraceDb(const char* text) {
  std::FILE* file = std::fopen("TRACE_DB", g_traceFirstWrite ? "w" : "a");
  g_traceFirstWrite = 0;
  if (!file) return;
  std::fprintf(file, "%s\n", text);
  std::fclose(file);
}

void SysTraceCheckpoint(const char* /*text*/) {}
