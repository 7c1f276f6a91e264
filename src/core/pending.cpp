#include "core/pending.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/entry.h"
#include "core/errors.h"
#include "platform/display.h"
#include "platform/system.h"

ErrorCode MemInit(u32, u32) { return 0; }
u16 MemIsInitialised() { return 0; }
void MemRestoreMemory() {}
u16 MemGetMemoryClass() { return 4; }
u32 MemGetAvailableMemory() { return 0; }

namespace {
constexpr MemHandle kFirstMemHandle = 21;
constexpr size_t kMemSlotCount = 3500;
std::mutex g_memMutex;
std::array<std::vector<u8>, kMemSlotCount> g_memBlocks;
std::array<bool, kMemSlotCount> g_memUsed{};
u32 g_memAllocated = 0;
u32 g_memPeak = 0;
}  // namespace

ErrorCode MemAllocateMemory(u32 size, MemHandle* handle, void** pointer, MemoryId, u8) {
  if (size == 0) return kErrZeroByteBlock;
  std::lock_guard lock(g_memMutex);
  for (size_t slot = 0; slot < kMemSlotCount; ++slot) {
    if (g_memUsed[slot]) continue;
    g_memBlocks[slot].assign(size, 0);
    g_memUsed[slot] = true;
    g_memAllocated += size + 4;
    if (g_memAllocated > g_memPeak) g_memPeak = g_memAllocated;
    *handle = static_cast<MemHandle>(slot + kFirstMemHandle);
    if (pointer != nullptr) *pointer = g_memBlocks[slot].data();
    return 0;
  }
  return kErrTooManyBlocks;
}

void MemFreeMemory(MemHandle* handle) {
  if (handle == nullptr || *handle < kFirstMemHandle) return;
  std::lock_guard lock(g_memMutex);
  const size_t slot = *handle - kFirstMemHandle;
  if (slot < kMemSlotCount && g_memUsed[slot]) {
    g_memAllocated -= static_cast<u32>(g_memBlocks[slot].size()) + 4;
    g_memBlocks[slot] = {};
    g_memUsed[slot] = false;
  }
  *handle = 0;
}

ErrorCode MemGetPointerFromID(MemHandle handle, void** pointer) {
  std::lock_guard lock(g_memMutex);
  const size_t slot = static_cast<size_t>(handle) - kFirstMemHandle;
  const bool used = handle >= kFirstMemHandle && slot < kMemSlotCount && g_memUsed[slot];
  if (!used) ErrFatalMessage("MemGetPointerFromID: %d is not a legal memory handle", handle);
  *pointer = used ? g_memBlocks[slot].data() : nullptr;
  return 0;
}

u32 MemGetUsage(u32* peak) {
  std::lock_guard lock(g_memMutex);
  if (peak != nullptr) *peak = g_memPeak;
  return g_memAllocated;
}

u16 SetupReadIniFile() { return 0; }

namespace {
char g_cdPath[16] = "";
}
const char* SetupGetCdPath() { return g_cdPath; }
u16 SetupSetCdDriveLetter(char letter) {
  std::snprintf(g_cdPath, sizeof g_cdPath, "%c:\\TEEMARK\\", letter);
  return 0;
}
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
u32 CrsAskForCourseDisc() { return 0; }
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
