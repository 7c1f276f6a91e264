#include "core/crash.h"

#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "core/input.h"
#include "core/services.h"
#include "platform/display.h"
#include "platform/system.h"

namespace {

int g_reporterPid = 0;

// The report of the last fault. Filled inside a signal handler: no allocation, no stdio.
char g_report[kSysReportSize];
u32 g_reportLength = 0;

void Append(const char* text) {
  while (*text && g_reportLength + 1 < kSysReportSize) g_report[g_reportLength++] = *text++;
  g_report[g_reportLength] = '\0';
}

// Upper-case hexadecimal: `digits` of them, or as few as the value needs when `digits` is 0.
void AppendHex(u64 value, int digits) {
  char text[17];
  int n = 0;
  do {
    text[n++] = "0123456789ABCDEF"[value & 15];
    value >>= 4;
  } while ((value != 0 || n < digits) && n < 16);
  char out[17];
  for (int i = 0; i < n; ++i) out[i] = text[n - 1 - i];
  out[n] = '\0';
  Append(out);
}

void AppendPointer(uintptr_t pointer) { AppendHex(pointer, 2 * static_cast<int>(sizeof(pointer))); }

#ifdef TEEMARK_TEST_BUILD
// The test crashes: a bad write or an integer division by zero `depth` calls deep. Neither is
// checked by the sanitizers, so that the fault itself reaches the filter.
__attribute__((noinline, no_sanitize("address", "undefined"))) int CrashAtDepth(int depth,
                                                                                bool divide) {
  if (depth > 1) {
    volatile int result = CrashAtDepth(depth - 1, divide);
    return result + 1;
  }
  if (divide) {
    volatile int zero = 0;
    return 10 / zero;
  }
  // The address is read from a volatile: as a constant, GCC 12's optimiser takes it for an
  // object of no size and stops the optimised test build with -Warray-bounds over a write
  // that is meant to fault.
  volatile uintptr_t address = 16;
  volatile int* bad = reinterpret_cast<volatile int*>(address);
  *bad = 1;
  return 0;
}

void CrashWhenAsked() {
  const char* kind = os::TestCrashName();
  if (std::strcmp(kind, "segv") == 0) CrashAtDepth(12, false);
  if (std::strcmp(kind, "divide") == 0) CrashAtDepth(12, true);
}
#endif

}  // namespace

u16 SysRunGuarded(u16 (*mainRoutine)()) {
  os::InstallFaultFilter(SysExceptionFilter);
#ifdef TEEMARK_TEST_BUILD
  CrashWhenAsked();
#endif
  const u16 result = mainRoutine();
  os::RemoveFaultFilter();
  return result;
}

i32 SysExceptionFilter(const os::FaultPointers* pointers) {
  g_reportLength = 0;
  g_report[0] = '\0';
  for (const os::FaultRecord* record = pointers->record; record; record = record->nested) {
    Append("An Exception Occurred : ");
    AppendHex(record->code, 0);
    Append("\n   at Address : ");
    AppendPointer(record->address);
    Append("\n");
    if (record->code == os::kFaultAccessViolation) {
      if (record->parameterCount < 2) {
        Append("Exception has insufficient parameters");
      } else {
        SysDumpCallStack(pointers->context);
      }
    }
  }
  const int file = os::SafeCreateFile("error.txt");
  if (file >= 0) {
    os::SafeWrite(file, g_report, g_reportLength);
    os::SafeClose(file);
  }
  // The reporter is started by fork and execve of the path found at start: posix_spawn and
  // the path search of SysStartErrorReporter are not safe inside a signal handler.
  if (!os::ProgramStillRunning(g_reporterPid)) g_reporterPid = os::StartPreparedReporter();
  return 0;
}

void SysDumpCallStack(const os::FaultContext* context) {
  Append("Call stack dump :\n");
  // Each frame holds the caller's frame pointer and, just above it, the return address. The
  // walk stops at a frame it cannot read and at a return address outside the program's own
  // code (the system's libraries, or a chain that has gone wrong).
  uintptr_t frame = context->framePointer;
  for (int lines = 0; lines < kSysCallStackLines; ++lines) {
    uintptr_t words[2];
    if (frame == 0 || !os::CanReadMemory(reinterpret_cast<const void*>(frame), sizeof(words))) break;
    std::memcpy(words, reinterpret_cast<const void*>(frame), sizeof(words));
    if (!os::IsOwnCode(words[1])) break;
    Append("  From : ");
    AppendPointer(words[1]);
    Append("\n");
    frame = words[0];
  }
}

const char* SysGetExceptionReport() { return g_report; }

void SysShutdown() {
  CoreReleaseScreen();
  disp::DestroyMainWindow();
  InpReleaseDirectInput();
  SysWriteCrashReport();
}

void SysWriteCrashReport() {
  if (ErrGetCrashFlag()) {
    const int file = os::SafeCreateFile("error.txt");
    if (file >= 0) {
      const char* text = ErrGetCrashText();
      os::SafeWrite(file, text, std::strlen(text));
      os::SafeClose(file);
    }
    SysStartErrorReporter("error.exe");
  }
}

namespace {

void VisitProcess(const char* name, int pid, void* /*context*/) {
  // Formatted into a scratch line that is not kept, as the listing always was.
  char line[300];
  std::snprintf(line, sizeof(line), "%s %d", name, pid);
}

}  // namespace

u16 SysToolhelpLoad() { return os::ProcessListAvailable() ? 1 : 0; }

u16 SysToolhelpListProcesses() {
  if (!SysToolhelpLoad()) return 0;
  return os::ListProcesses(VisitProcess, nullptr) ? 1 : 0;
}

u16 SysToolhelpFindModule(u32 processId, u32 moduleId, void* destination, u32 length) {
  return os::FindModule(static_cast<int>(processId), moduleId, destination, length) ? 1 : 0;
}

u32 SysStartErrorReporter(const char* program) {
  if (os::ProgramStillRunning(g_reporterPid)) return 1;
  g_reporterPid = os::StartProgram(program, os::ReportFolder().c_str());
  return g_reporterPid != 0 ? 1 : 0;
}
