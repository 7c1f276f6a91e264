// The memory manager: every block of dynamic memory the game uses.
//
// A caller asks for a block with a size and the MemoryId of its owner and gets a 16-bit
// MemHandle (21 to 3520, one per slot of a 3500-slot table). It keeps the handle in its own
// records and asks for the address with MemGetPointerFromID whenever it needs it. Each block is
// its own allocation from the system heap and never moves, so an address stays good until the
// block is freed or resized. Two guard bytes sit on each side of the caller's data ("SS" before,
// 0x45 0x00 after); every address lookup checks them, and a damaged guard, an illegal handle or
// a misuse of the manager ends the program through the fatal-error report.
//
// Handles 1 to 20 once named conventional memory: nothing creates them any more, but free, lock
// and unlock accept them and do nothing. 0 is "no block".
//
// Network threads allocate, free and look up blocks too; the named mutex "MemLock" guards the
// table. Main-thread code that works on raw block addresses may hold it over a stretch with
// MemHoldMemoryMutex; allocating during such a hold is a fatal error.
//
// At start-up the manager also fixes the machine's memory class (0 to 4) from the physical
// memory, which other modules use to scale what they keep in memory.
#pragma once

#include "core/memoryids.h"
#include "core/types.h"

// Flags of MemAllocateMemory.
enum : u8 {
  kMemConventional = 1,  // a DOS-era request: always fatal now
  kMemAllocLocked = 2,   // the block starts locked (it cannot be reallocated until unlocked)
};

inline constexpr u16 kMemSlotCount = 3500;
inline constexpr MemHandle kMemFirstHandle = 21;
inline constexpr MemHandle kMemLastHandle = kMemFirstHandle + kMemSlotCount - 1;  // 3520
// Larger requests are refused (error 11, or 6 on a resize): sizes read from file headers must
// not wrap the guard arithmetic or ask the system for gigabytes.
inline constexpr u32 kMemMaxBlockSize = 256u << 20;
// Long fills and copies stop this often to let the sound service run.
inline constexpr u32 kMemPieceSize = 100000;

// ---- start-up and shutdown -------------------------------------------------------------------

// Fixes the budget, the total and the memory class from the physical memory, clears the block
// table and opens "MemLock". The main routine passes 8.5 MB and 16.5 MB. Physical memory below
// the minimum is fatal (warning 6 of WARNINGS.TXT). Returns 0.
ErrorCode MemInit(u32 minimum, u32 maximum);
// Shutdown stage: closes the mutex and marks the manager uninitialised. Blocks still in use are
// not freed one by one. Fatal when the manager is not initialised.
void MemRestoreMemory();
u16 MemIsInitialised();
// 0 to 4: below 4, 8, 12 and 16 MB of budget, else 4.
u16 MemGetMemoryClass();

// ---- blocks ------------------------------------------------------------------------------------

// Allocates a zero-filled block of `size` bytes. `*handle` must be 0 on entry; on success it
// holds the new handle and `*pointer` (when not null) the data address. Returns 20 for size 0,
// 16 when all 3500 slots are taken, 11 when the system (or the size cap) refuses.
ErrorCode MemAllocateMemory(u32 size, MemHandle* handle, void** pointer, MemoryId owner,
                            u8 flags);
// Gives the block back and sets `*handle` to 0. 0 and 1 to 20 are ignored.
void MemFreeMemory(MemHandle* handle);
// The block's data address, after checking the handle and the guards (all failures are fatal).
ErrorCode MemGetPointerFromID(MemHandle handle, void** pointer);

// Grows or shrinks a block, keeping its data up to the smaller size (bytes beyond the old size
// are not cleared). A handle of 0 allocates (owner MID_REMEM). Returns 20 for size 0, 14 for a
// locked block, 6 when the system refuses (the block is then left as it was).
ErrorCode MemReAllocateMemory(MemHandle* handle, u32 size);
// Makes the block at least `size` bytes; a handle of 0 allocates (owner MID_MMEM).
ErrorCode MemEnsureMemorySize(MemHandle* handle, u32 size);
// A copy of the source block with the source's owner; `*copy` must be 0 on entry.
ErrorCode MemDuplicateMemory(MemHandle source, MemHandle* copy);

// The caller's data size of the block (0 for a slot that holds no block).
u32 MemGetSizeofMemoryBlock(MemHandle handle);
ErrorCode MemSetMemoryID(MemHandle handle, MemoryId owner);
ErrorCode MemGetMemoryID(MemHandle handle, u8* owner);
// Sets the owner only when the block has none yet (0, MID_MMEM or an id above the named ones).
void MemTagMemory(MemHandle handle, MemoryId owner);

// A locked block cannot be reallocated; locking only marks it, since blocks never move.
ErrorCode MemLockMemoryBlock(MemHandle handle);
ErrorCode MemUnLockMemoryBlock(MemHandle handle);
// 1 when locked, and for handles below 21; else 0.
u16 MemIsMemoryLocked(MemHandle handle);

// ---- accounting, holds and the report ------------------------------------------------------------

// The total minus the blocks in use (guard bytes counted); 0 once the blocks exceed the total.
u32 MemGetAvailableMemory();
// Bytes now allocated (guard bytes counted); the peak goes to `*peak` when it is not null.
u32 MemGetUsage(u32* peak);

// Nested hold of "MemLock" (on = 1, off = 0) for work on raw block addresses that other threads
// must not disturb. While any hold is in force, allocating is fatal.
void MemHoldMemoryMutex(u16 on);

// With a nonzero mode, writes the memory report to DEFRAG.ERR in the current folder (the first
// report of a run replaces the file, later ones are appended).
void MemDumpDefragInfo(u16 mode);
// Marks the start of raw-pointer work; there is nothing to do since blocks never move.
void MemCheckpoint();

// ---- typed conveniences ------------------------------------------------------------------------

template <typename T>
ErrorCode MemGetPointerFromID(MemHandle handle, T** pointer) {
  void* address = nullptr;
  const ErrorCode error = MemGetPointerFromID(handle, &address);
  *pointer = static_cast<T*>(address);
  return error;
}

// The block's data address for code that holds a handle it knows to be good: a bad handle ends
// the program inside MemGetPointerFromID.
template <typename T>
T* MemPointer(MemHandle handle) {
  T* pointer = nullptr;
  MemGetPointerFromID(handle, &pointer);
  return pointer;
}

template <typename T>
ErrorCode MemAllocateMemory(u32 size, MemHandle* handle, T** pointer, MemoryId owner, u8 flags) {
  void* address = nullptr;
  const ErrorCode error = MemAllocateMemory(size, handle, &address, owner, flags);
  if (pointer) *pointer = static_cast<T*>(address);
  return error;
}
