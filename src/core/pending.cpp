#include "core/pending.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "core/errors.h"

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
