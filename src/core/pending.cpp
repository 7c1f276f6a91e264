#include "core/pending.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/errors.h"
#include "core/entry.h"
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

namespace {
u16 g_keyboardAcquired = 0;
}
u16 PtrResetStatus() { return 0; }
u32 InpInitDirectInput() { return 1; }
void InpReleaseDirectInput() {}
void KeySetAcquired() { g_keyboardAcquired = 1; }
void KeyClearAcquired() { g_keyboardAcquired = 0; }
u16 KeyIsAcquired() { return g_keyboardAcquired; }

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

// ---- memory manager blocks ----------------------------------------------------------------
// Placeholder: the memory manager (no guard bytes, no mutex, no budget; bad handles are fatal).

namespace {
struct PendingBlock {
  std::unique_ptr<u8[]> data;
  u32 size = 0;
  u8 owner = 0;
};
std::array<PendingBlock, 3500> g_pendingBlocks;

PendingBlock& PendingSlot(MemHandle handle) {
  if (handle < 21 || handle >= 21 + g_pendingBlocks.size() || !g_pendingBlocks[handle - 21].data) {
    ErrFatalMessage("MemGetPointerFromID: %d is not a legal memory handle", handle);
    static PendingBlock none;  // only reached while shutting down
    none = PendingBlock{};
    return none;
  }
  return g_pendingBlocks[handle - 21];
}
}  // namespace

ErrorCode MemAllocateMemory(u32 size, MemHandle* handle, void** pointer, u8 owner, u8) {
  if (size == 0) return kErrZeroByteBlock;
  for (size_t slot = 0; slot < g_pendingBlocks.size(); ++slot) {
    PendingBlock& block = g_pendingBlocks[slot];
    if (block.data) continue;
    block.data = std::make_unique<u8[]>(size);  // value-initialised: zero-filled
    block.size = size;
    block.owner = owner;
    *handle = static_cast<MemHandle>(slot + 21);
    *pointer = block.data.get();
    return kErrNone;
  }
  return kErrTooManyBlocks;
}

void MemFreeMemory(MemHandle* handle) {
  if (*handle <= 20) return;
  PendingBlock& block = PendingSlot(*handle);
  block = PendingBlock{};
  *handle = 0;
}

ErrorCode MemGetPointerFromID(MemHandle handle, void** pointer) {
  *pointer = PendingSlot(handle).data.get();
  return kErrNone;
}

u32 MemGetSizeofMemoryBlock(MemHandle handle) { return PendingSlot(handle).size; }

ErrorCode MemGetMemoryID(MemHandle handle, u8* owner) {
  *owner = PendingSlot(handle).owner;
  return kErrNone;
}

// ---- file layer ---------------------------------------------------------------------------
// Placeholder: the file layer's existence test (backslashes become slashes; no drive letters,
// no CD-ROM search).

int FilStatAnyCDROM(const char* name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) ? 0 : -1;
}
