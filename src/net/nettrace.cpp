// The network's trace; see nettrace.h.
#include "net/nettrace.h"

#include <cstdarg>
#include <cstdio>

#include "platform/system.h"

void NETDebugPrint(const char* format, ...) {
  // Formatting costs nothing when no file is named: the check comes first.
  if (!os::NetTraceEnabled()) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  os::NetTraceWrite(text);
}
