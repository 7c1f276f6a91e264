#include "core/pending.h"

#include <array>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Placeholder: the memory manager's block table, 3500 slots from handle 21.
constexpr MemHandle kFirstHandle = 21;
constexpr size_t kSlotCount = 3500;
std::mutex gMemMutex;
std::array<std::vector<u8>, kSlotCount> gBlocks;
std::array<bool, kSlotCount> gUsed{};
u32 gAllocated = 0;
u32 gPeak = 0;
u16 gMemInitialised = 0;

// Placeholder: the set-up record's CD path.
char gCdPath[16] = "";

}  // namespace

// Placeholder: core/memory replaces this.
ErrorCode MemInit(u32, u32) {
  gMemInitialised = 1;
  return 0;
}

// Placeholder: core/memory replaces this.
u16 MemIsInitialised() { return gMemInitialised; }

// Placeholder: core/memory replaces this.
ErrorCode MemAllocateMemory(u32 size, MemHandle* handle, void** pointer, MemoryId, u8) {
  if (size == 0) return 20;
  std::lock_guard lock(gMemMutex);
  for (size_t slot = 0; slot < kSlotCount; ++slot) {
    if (gUsed[slot]) continue;
    gBlocks[slot].assign(size, 0);
    gUsed[slot] = true;
    gAllocated += size + 4;
    if (gAllocated > gPeak) gPeak = gAllocated;
    *handle = static_cast<MemHandle>(slot + kFirstHandle);
    if (pointer != nullptr) *pointer = gBlocks[slot].data();
    return 0;
  }
  return 16;
}

// Placeholder: core/memory replaces this.
void MemFreeMemory(MemHandle* handle) {
  if (handle == nullptr || *handle < kFirstHandle) return;
  std::lock_guard lock(gMemMutex);
  const size_t slot = *handle - kFirstHandle;
  if (slot < kSlotCount && gUsed[slot]) {
    gAllocated -= static_cast<u32>(gBlocks[slot].size()) + 4;
    gBlocks[slot] = {};
    gUsed[slot] = false;
  }
  *handle = 0;
}

// Placeholder: core/memory replaces this.
ErrorCode MemGetPointerFromID(MemHandle handle, void** pointer) {
  std::lock_guard lock(gMemMutex);
  const size_t slot = static_cast<size_t>(handle) - kFirstHandle;
  *pointer = (handle >= kFirstHandle && slot < kSlotCount && gUsed[slot]) ? gBlocks[slot].data()
                                                                          : nullptr;
  return 0;
}

// Placeholder: core/memory replaces this.
u32 MemGetUsage(u32* peak) {
  std::lock_guard lock(gMemMutex);
  if (peak != nullptr) *peak = gPeak;
  return gAllocated;
}

// Placeholder: the main routine replaces this.
u16 IsSoundServiceThread() { return 0; }

// Placeholder: the sound manager replaces this.
void SndService() {}

// Placeholder: the course media module replaces this; the player always cancels.
u32 CrsAskForCourseDisc() { return 0; }

// Placeholder: the set-up file module replaces this.
const char* SetupGetCdPath() { return gCdPath; }

// Placeholder: the set-up file module replaces this (and writes teemark.ini).
u16 SetupSetCdDriveLetter(char letter) {
  std::snprintf(gCdPath, sizeof gCdPath, "%c:\\TEEMARK\\", letter);
  return 0;
}
