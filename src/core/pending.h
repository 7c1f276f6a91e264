// Placeholders for services of subsystems 1 to 3 that are not built yet.
#pragma once

#include "core/files.h"
#include "core/types.h"

// Placeholder: memory manager blocks, as the cipher uses them; the memory manager replaces
// these (each block its own allocation, zero-filled, handles from 21).
ErrorCode MemAllocateMemory(u32 size, MemHandle* handle, void** pointer, u8 owner, u8 flags);
void MemFreeMemory(MemHandle* handle);
ErrorCode MemGetPointerFromID(MemHandle handle, void** pointer);
u32 MemGetSizeofMemoryBlock(MemHandle handle);
ErrorCode MemGetMemoryID(MemHandle handle, u8* owner);
