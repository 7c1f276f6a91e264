#include "core/pending.h"

#include <cstdio>
#include <cstring>

#include "core/entry.h"
#include "core/errors.h"
#include "platform/display.h"
#include "platform/system.h"

ErrorCode MemInit(u32, u32) { return 0; }
u16 MemIsInitialised() { return 0; }
void MemRestoreMemory() {}
u16 MemGetMemoryClass() { return 4; }
u32 MemGetAvailableMemory() { return 0; }

u16 SetupReadIniFile() { return 0; }
u16 DrvScanDrives() { return 0; }
ErrorCode OptLoadOptions() { return 0; }
u16 OptGetOption(u16) { return 0; }
void OptSetOption(u16, u16) {}

u32 SysInitDirectDraw(u32, u32) { return 1; }
void SysReleaseDirectDraw() { disp::DestroyMainWindow(); }
ErrorCode ScrInitScreen() { return 0; }
void ScrCloseScreen() {}
void ScrAddDirtyRect(i16, i16, i16, i16) {}

void CrsMediaInit() {}
void CrsMediaExit() {}
void CrsInit() {}
void CrsShutdown() {}
void SplBuildCurveTable() {}

void PrefInit() {}
void PrefFree() {}
void SysWriteBuildReport(char* buffer) { buffer[0] = '\0'; }

// Until the window system exists there are no windows to feed: the loop only keeps the window
// answering and ends when the player closes it.
i16 WinMainLoop() {
  while (!disp::QuitRequested()) {
    SysPumpMessages();
    os::Sleep(10);
  }
  return 0;
}
void WinRepaintAll() {}
void WinRemoveDelayedMessages(u16, u16) {}

// ---- file layer streams, as far as the warnings need them ---------------------------------
// Placeholder: the file layer (plain stdio in the current folder, no counting, no CD search).

struct FilStream {
  std::FILE* file;
};

ErrorCode FilOpenStream(FilStream** stream, const char* name, u16 mode) {
  const char* how = (mode & kFilRead) ? "r" : (mode & kFilAppend) ? "a" : "w";
  std::FILE* file = std::fopen(name, how);
  if (!file) return kErrOpenFile;
  *stream = new FilStream{file};
  return 0;
}

char* FilStreamGets(char* buffer, int size, FilStream* stream) {
  char* line = std::fgets(buffer, size, stream->file);
  if (line) {
    // Windows text mode: a CR before the LF is not part of the line.
    const size_t n = std::strlen(line);
    if (n >= 2 && line[n - 2] == '\r' && line[n - 1] == '\n') {
      line[n - 2] = '\n';
      line[n - 1] = '\0';
    }
  }
  return line;
}

void FilCloseStream(FilStream* stream) {
  std::fclose(stream->file);
  delete stream;
}

void FilReportOpenFiles() {}
