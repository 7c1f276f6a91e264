#include "core/crash.h"

#include <cstdio>
#include <cstring>

#include "core/errors.h"
#include "core/input.h"
#include "core/mainroutine.h"
#include "display/ddraw.h"
#include "platform/display.h"
#include "platform/system.h"

namespace {

int g_reporterPid = 0;

}  // namespace

u16 SysRunGuarded() { return RunMainRoutine(); }

void SysShutdown() {
  SysReleaseDirectDraw();
  disp::DestroyMainWindow();
  InpReleaseDirectInput();
  if (ErrGetCrashFlag()) {
    if (std::FILE* file = std::fopen("error.txt", "w")) {
      const char* text = ErrGetCrashText();
      std::fwrite(text, 1, std::strlen(text), file);
      std::fclose(file);
    }
    SysStartErrorReporter("error.exe");
  }
}

u32 SysStartErrorReporter(const char* program) {
  if (os::ProgramStillRunning(g_reporterPid)) return 1;
  g_reporterPid = os::StartProgram(program, ".");
  return g_reporterPid != 0 ? 1 : 0;
}
