// The memory manager; see memory.h.
#include "core/memory.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/services.h"
#include "platform/system.h"
#include "platform/statereset.h"

namespace {

// Error 22 has no name of its own: it is the old DPMI failure, raised now for any large request
// of conventional memory.
constexpr ErrorCode kErrDosMemoryLock = 22;

constexpr const char* kLockName = "MemLock";
constexpr const char* kReportName = "DEFRAG.ERR";

// Two guard bytes before the caller's data and two after it. The tail is 'E' and a zero byte
// (not "EE"), so that an overrun by a string's terminator is caught as well as one by text.
constexpr u8 kHeadGuard0 = 0x53;
constexpr u8 kHeadGuard1 = 0x53;
constexpr u8 kTailGuard0 = 0x45;
constexpr u8 kTailGuard1 = 0x00;
constexpr u32 kGuardBytes = 4;

// Machines below 24 MB get the minimum budget, larger ones the maximum.
constexpr u32 kLargeMachine = 0x1800000;

// 1 (free) belongs to a whole-heap mode that this manager does not carry.
enum MemSlotState : u8 {
  kSlotEmpty = 0,
  kSlotFree = 1,
  kSlotUsed = 2,
  kSlotLocked = 3,
};

struct MemBlockSlot {
  MemHandle handle = 0;    // 0 while the slot is empty
  u8* address = nullptr;   // start of the block, head guard included
  u32 size = 0;            // caller's size + the four guard bytes
  u8 flags = 0;            // as given to MemAllocateMemory
  u8 owner = 0;            // MemoryId
  u8 state = kSlotEmpty;   // MemSlotState
};

// The manager's whole state: a fresh process's is MemoryState{}.
struct MemoryState {
  std::array<MemBlockSlot, kMemSlotCount> slots{};
  u32 budget = 0;
  u32 total = 0;
  u16 memoryClass = 0;
  u32 allocated = 0;  // guard bytes counted
  u32 peak = 0;       // only grows
  u16 holdCount = 0;
  u16 allocationDisabled = 0;
  u16 initialised = 0;
  u16 firstReport = 1;  // the first report of a run replaces DEFRAG.ERR
};
MemoryState gMemory;

// The named mutex is the same object for every opener, so it can be had before MemInit (and
// after MemRestoreMemory, for a network thread that is still winding down).
os::Mutex* LockObject() {
  static os::Mutex* const mutex = os::OpenMutex(kLockName);
  return mutex;
}

// Holds "MemLock" for a scope; Release gives it back early, before a fatal report, so that the
// shutdown the report runs is not stuck behind a thread waiting for the table.
class TableLock {
 public:
  TableLock() { os::LockMutex(LockObject()); }
  ~TableLock() { Release(); }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
  void Release() {
    if (held_) os::UnlockMutex(LockObject());
    held_ = false;
  }

 private:
  bool held_ = true;
};

bool IsLegal(MemHandle handle) {
  return handle >= kMemFirstHandle && handle <= kMemLastHandle;
}

MemBlockSlot& SlotOf(MemHandle handle) { return gMemory.slots[handle - kMemFirstHandle]; }

bool HoldsBlock(const MemBlockSlot& slot) {
  return slot.state == kSlotUsed || slot.state == kSlotLocked;
}

void WriteGuards(MemBlockSlot& slot) {
  slot.address[0] = kHeadGuard0;
  slot.address[1] = kHeadGuard1;
  slot.address[slot.size - 2] = kTailGuard0;
  slot.address[slot.size - 1] = kTailGuard1;
}

bool GuardsIntact(const MemBlockSlot& slot) {
  return slot.address[0] == kHeadGuard0 && slot.address[1] == kHeadGuard1 &&
         slot.address[slot.size - 2] == kTailGuard0 && slot.address[slot.size - 1] == kTailGuard1;
}

void CountAllocation(u32 added, u32 removed) {
  gMemory.allocated = gMemory.allocated - removed + added;
  gMemory.peak = std::max(gMemory.peak, gMemory.allocated);
}

// Fills and copies stop every 100,000 bytes to let streamed sound play on.
void FillInPieces(u8* destination, u32 length) {
  for (u32 done = 0; done < length;) {
    const u32 piece = std::min(kMemPieceSize, length - done);
    std::memset(destination + done, 0, piece);
    done += piece;
    if (done < length) CoreServiceSound();
  }
}

void CopyInPieces(u8* destination, const u8* source, u32 length) {
  for (u32 done = 0; done < length;) {
    const u32 piece = std::min(kMemPieceSize, length - done);
    std::memcpy(destination + done, source + done, piece);
    done += piece;
    if (done < length) CoreServiceSound();
  }
}

// The fatal reports return only while the shutdown is running; the callers then answer with an
// error code instead of going on with a bad handle.
ErrorCode IllegalHandle(const char* format, MemHandle handle) {
  ErrFatalMessage(format, handle);
  return kErrInvalidMemoryHandle;
}

void FreeEveryBlock() {
  for (MemBlockSlot& slot : gMemory.slots) {
    std::free(slot.address);
    slot = MemBlockSlot{};
  }
  gMemory.allocated = 0;
}

// A fresh process's manager: every block handed back, the state as at the start.
void ResetState() {
  TableLock lock;
  FreeEveryBlock();
  gMemory = MemoryState{};
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kMemoryReset(kStateLayerCore, ResetState);

// ---- the memory report ----

void Append(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& text, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  if (length > 0) text.append(line, std::min<size_t>(static_cast<size_t>(length), sizeof(line) - 1));
}

std::string OwnerName(u8 owner) {
  if (const char* name = MemoryIdName(owner)) return name;
  char unknown[24];
  std::snprintf(unknown, sizeof(unknown), "UNK:0x%lx ", static_cast<unsigned long>(owner));
  return unknown;
}

unsigned long AddressOf(const MemBlockSlot& slot) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(slot.address));
}

std::string FormatReport() {
  std::string text;
  Append(text, "\nDumping Defrag info.........\n\n");
  Append(text, "\nTotal Available Memory is %lu bytes\n", static_cast<unsigned long>(gMemory.budget));
  Append(text, "Main Memory Block is %lu bytes\n\n", static_cast<unsigned long>(gMemory.total));
  u32 peak = 0;
  const u32 current = MemGetUsage(&peak);
  Append(text, "Current memory allocated : %lu\n", static_cast<unsigned long>(current));
  Append(text, "Peak memory usage : %lu\n", static_cast<unsigned long>(peak));
  Append(text, "ZAMP system memory usage : %d\n", static_cast<int>(CoreNetworkMemory()));

  // The blocks by address: a gap between neighbours is starred.
  std::array<u16, kMemSlotCount> order{};
  u16 count = 0;
  for (u16 i = 0; i < kMemSlotCount; ++i) {
    if (gMemory.slots[i].state != kSlotEmpty) order[count++] = i;
  }
  std::stable_sort(order.begin(), order.begin() + count, [](u16 a, u16 b) {
    return AddressOf(gMemory.slots[a]) < AddressOf(gMemory.slots[b]);
  });
  Append(text, "\n********** Ordered memory table\n");
  unsigned long previousEnd = 0;
  for (u16 n = 0; n < count; ++n) {
    const MemBlockSlot& slot = gMemory.slots[order[n]];
    static constexpr std::array<const char*, 4> kStates = {"?Type?", "Free  ", "Used  ", "Locked"};
    const unsigned long address = AddressOf(slot);
    Append(text, "Block %-4u ", static_cast<unsigned>(order[n]));
    text += slot.state < kStates.size() ? kStates[slot.state] : "?Type?";
    Append(text, " %-10lu %-10lu %10lu %s", static_cast<unsigned long>(slot.size), address,
           address + slot.size, OwnerName(slot.owner).c_str());
    if (n > 0 && address != previousEnd) text += "  ********************";
    text += "\n";
    previousEnd = address + slot.size;
  }
  Append(text, "********** Ordered memory table\n\n");
  Append(text, "Last requested memory block = %lu\n", 0ul);

  u32 listed = 0;
  unsigned long listedBytes = 0;
  unsigned long freeBytes = 0;
  for (u16 i = 0; i < kMemSlotCount; ++i) {
    const MemBlockSlot& slot = gMemory.slots[i];
    if (slot.state == kSlotEmpty) continue;
    if (slot.state == kSlotFree) freeBytes += slot.size;
    if (listed++ == 0) {
      Append(text, "\n*****************************************\n");
      Append(text, "**        MEMHANDLE not freed :        **\n");
      Append(text, "*****************************************\n");
    }
    static constexpr std::array<const char*, 4> kStates = {"Unused", "Free  ", "Used  ", "Locked"};
    const unsigned long address = AddressOf(slot);
    Append(text, "Block %-4u ", static_cast<unsigned>(i));
    text += slot.state < kStates.size() ? kStates[slot.state] : "?Type?";
    Append(text, " %-15s", OwnerName(slot.owner).c_str());
    Append(text, " %-10lu %-10lu %10lu\n", static_cast<unsigned long>(slot.size), address,
           address + slot.size);
    listedBytes += slot.size;
  }
  if (listed > 0) {
    Append(text, "\nTotal used/locked blocks = %-d\n", static_cast<int>(listed));
    Append(text, "\nTotal used/locked memory = %lu\n\n", listedBytes);
  }
  Append(text, "\nTotal free memory = %lu\n\n", freeBytes);
  return text;
}

}  // namespace

// ---- start-up and shutdown -------------------------------------------------------------------

ErrorCode MemInit(u32 minimum, u32 maximum) {
  // The budget rules compare as signed 32-bit numbers, as the Windows memory status did. A
  // machine with 2 GB or more would wrap negative and be refused, so it counts as 2 GB - 1.
  const u64 physicalBytes = std::min<u64>(os::PhysicalMemory(), 0x7FFFFFFFu);
  const i32 physical = static_cast<i32>(physicalBytes);
  u32 budget;
  if (physical < static_cast<i32>(minimum)) {
    budget = static_cast<u32>(physical);
  } else if (physical < static_cast<i32>(kLargeMachine)) {
    budget = minimum;
  } else {
    // A maximum of 0 puts no limit on the budget.
    budget = maximum != 0 ? maximum : static_cast<u32>(physical);
  }
  if (maximum == 0) maximum = budget;
  if (budget < minimum) ErrShowWarning(6, static_cast<int>(minimum >> 20));

  gMemory.budget = budget;
  gMemory.total = std::min(budget, maximum);
  if (budget < 0x400000) {
    gMemory.memoryClass = 0;
  } else if (budget < 0x800000) {
    gMemory.memoryClass = 1;
  } else if (budget < 0xC00000) {
    gMemory.memoryClass = 2;
  } else if (budget < 0x1000000) {
    gMemory.memoryClass = 3;
  } else {
    gMemory.memoryClass = 4;
  }

  TableLock lock;
  // Blocks of an earlier run of the manager would otherwise be lost with the cleared table.
  FreeEveryBlock();
  gMemory.peak = 0;
  gMemory.holdCount = 0;
  gMemory.allocationDisabled = 0;
  gMemory.initialised = 1;
  return kErrNone;
}

void MemRestoreMemory() {
  if (!gMemory.initialised) {
    ErrFatalMessage("Restoring memory state but already done.");
    return;
  }
  gMemory.initialised = 0;
}

u16 MemIsInitialised() { return gMemory.initialised; }

u16 MemGetMemoryClass() { return gMemory.memoryClass; }

// ---- blocks ------------------------------------------------------------------------------------

ErrorCode MemAllocateMemory(u32 size, MemHandle* handle, void** pointer, MemoryId owner,
                            u8 flags) {
  if (flags & kMemConventional) {
    if (size > 65535) {
      ErrFatalError(kErrDosMemoryLock);
    } else {
      ErrFatalMessage("Using a DOS memory handle in Win95?!");
    }
    return kErrDosMemoryLock;
  }
  CoreServiceSound();
  if (size == 0) return kErrZeroByteBlock;
  if (size > kMemMaxBlockSize) return kErrHeapBlockFailed;

  TableLock lock;
  if (gMemory.allocationDisabled) {
    // Only the thread of the hold gets past the lock while it lasts.
    lock.Release();
    ErrFatalMessage("Memory allocation has been disabled!\n");
    return kErrHeapBlockFailed;
  }
  if (*handle != 0) {
    lock.Release();
    ErrFatalMessage("Memory allocation with non-NULL handle\n");
    return kErrHeapBlockFailed;
  }
  const auto empty = std::find_if(gMemory.slots.begin(), gMemory.slots.end(),
                                  [](const MemBlockSlot& s) { return s.state == kSlotEmpty; });
  if (empty == gMemory.slots.end()) return kErrTooManyBlocks;
  MemBlockSlot& slot = *empty;
  if (slot.address != nullptr) {
    lock.Release();
    ErrFatalMessage("Memory allocation with non-zeroed pointer\n");
    return kErrHeapBlockFailed;
  }
  const u32 blockSize = size + kGuardBytes;
  u8* const block = static_cast<u8*>(std::malloc(blockSize));
  if (block == nullptr) return kErrHeapBlockFailed;
  CountAllocation(blockSize, 0);

  const MemHandle newHandle = static_cast<MemHandle>(empty - gMemory.slots.begin() + kMemFirstHandle);
  *handle = newHandle;
  slot.handle = newHandle;
  slot.address = block;
  slot.size = blockSize;
  slot.flags = flags;
  slot.owner = owner;
  slot.state = (flags & kMemAllocLocked) ? kSlotLocked : kSlotUsed;
  FillInPieces(block, blockSize);
  WriteGuards(slot);
  lock.Release();

  void* data = nullptr;
  const ErrorCode error = MemGetPointerFromID(newHandle, &data);
  if (pointer) *pointer = data;
  return error;
}

void MemFreeMemory(MemHandle* handle) {
  const MemHandle h = *handle;
  if (h < kMemFirstHandle) return;  // none, or a conventional handle: nothing to give back
  if (!IsLegal(h)) {
    IllegalHandle("MemFreeMemory: %d: is not a legal Memhandle", h);
    return;
  }
  {
    TableLock lock;
    MemBlockSlot& slot = SlotOf(h);
    std::free(slot.address);
    gMemory.allocated -= slot.size;
    slot = MemBlockSlot{};
  }
  *handle = 0;
}

ErrorCode MemGetPointerFromID(MemHandle handle, void** pointer) {
  if (!IsLegal(handle)) {
    return IllegalHandle("MemGetPointerFromID: %d is not a legal memory handle", handle);
  }
  TableLock lock;
  const MemBlockSlot& slot = SlotOf(handle);
  if (!HoldsBlock(slot)) {
    lock.Release();
    return IllegalHandle("MemGetPointerFromID: %d references an UNUSED memory block", handle);
  }
  if (!GuardsIntact(slot)) {
    lock.Release();
    ErrFatalError(kErrMemoryCorrupted);
    return kErrMemoryCorrupted;
  }
  if (pointer) *pointer = slot.address + 2;
  return kErrNone;
}

ErrorCode MemReAllocateMemory(MemHandle* handle, u32 size) {
  CoreServiceSound();
  if (size < 1) return kErrZeroByteBlock;
  if (*handle == 0) return MemAllocateMemory(size, handle, nullptr, MID_REMEM, 0);
  if (!IsLegal(*handle)) {
    return IllegalHandle("MemGetPointerFromID: %d is not a legal memory handle", *handle);
  }
  TableLock lock;
  MemBlockSlot& slot = SlotOf(*handle);
  if (!HoldsBlock(slot)) {
    // The system would make a new block of the empty slot's null address; a stale handle must
    // not come back to life that way.
    lock.Release();
    return IllegalHandle("MemGetPointerFromID: %d references an UNUSED memory block", *handle);
  }
  if (slot.state == kSlotLocked) return kErrReallocLocked;
  const u32 blockSize = size + kGuardBytes;
  if (blockSize == slot.size) return kErrNone;
  if (size > kMemMaxBlockSize) return kErrHeapExhausted;
  u8* const moved = static_cast<u8*>(std::realloc(slot.address, blockSize));
  if (moved == nullptr) return kErrHeapExhausted;
  CountAllocation(blockSize, slot.size);
  slot.address = moved;
  slot.size = blockSize;
  WriteGuards(slot);
  return kErrNone;
}

ErrorCode MemEnsureMemorySize(MemHandle* handle, u32 size) {
  if (*handle == 0) return MemAllocateMemory(size, handle, nullptr, MID_MMEM, 0);
  if (MemGetSizeofMemoryBlock(*handle) < size) return MemReAllocateMemory(handle, size);
  return kErrNone;
}

ErrorCode MemDuplicateMemory(MemHandle source, MemHandle* copy) {
  CoreServiceSound();
  TableLock lock;  // for the whole copy: no thread may free or resize the source meanwhile
  void* from = nullptr;
  ErrorCode error = MemGetPointerFromID(source, &from);
  if (error != kErrNone) return error;
  const MemBlockSlot& original = SlotOf(source);
  const u32 size = original.size - kGuardBytes;
  void* to = nullptr;
  error = MemAllocateMemory(size, copy, &to, static_cast<MemoryId>(original.owner), 0);
  if (error != kErrNone) return error;
  CopyInPieces(static_cast<u8*>(to), static_cast<const u8*>(from), size);
  return kErrNone;
}

u32 MemGetSizeofMemoryBlock(MemHandle handle) {
  if (!IsLegal(handle)) {
    IllegalHandle("MemGetSizeofMemoryBlock: %d is not a legal memory handle", handle);
    return 0;
  }
  TableLock lock;
  const MemBlockSlot& slot = SlotOf(handle);
  // An empty slot has size 0; taking the guard bytes off that would answer 4 GB.
  return HoldsBlock(slot) ? slot.size - kGuardBytes : 0;
}

ErrorCode MemSetMemoryID(MemHandle handle, MemoryId owner) {
  if (!IsLegal(handle)) {
    return IllegalHandle("MemGetPointerFromID: %d is not a legal memory handle", handle);
  }
  TableLock lock;
  MemBlockSlot& slot = SlotOf(handle);
  if (HoldsBlock(slot)) slot.owner = owner;
  return kErrNone;
}

ErrorCode MemGetMemoryID(MemHandle handle, u8* owner) {
  if (!IsLegal(handle)) {
    return IllegalHandle("MemGetPointerFromID: %d is not a legal memory handle", handle);
  }
  TableLock lock;
  const MemBlockSlot& slot = SlotOf(handle);
  *owner = HoldsBlock(slot) ? slot.owner : 0;
  return kErrNone;
}

void MemTagMemory(MemHandle handle, MemoryId owner) {
  if (!IsLegal(handle)) {
    IllegalHandle("MemTagMemory: %d is not a legal memory handle", handle);
    return;
  }
  TableLock lock;
  MemBlockSlot& slot = SlotOf(handle);
  // Blocks made by the generic helpers (MID_MMEM) are claimed by whoever tags them first.
  const bool unowned = slot.owner == 0 || slot.owner == MID_MMEM || slot.owner > kMemoryIdLast;
  if (HoldsBlock(slot) && unowned) slot.owner = owner;
}

ErrorCode MemLockMemoryBlock(MemHandle handle) {
  if (handle < kMemFirstHandle) return kErrNone;
  if (!IsLegal(handle)) {
    return IllegalHandle("MemLockMemoryBlock: %d is not a legal memory handle", handle);
  }
  TableLock lock;
  MemBlockSlot& slot = SlotOf(handle);
  if (slot.state == kSlotUsed) slot.state = kSlotLocked;
  return kErrNone;
}

ErrorCode MemUnLockMemoryBlock(MemHandle handle) {
  if (handle < kMemFirstHandle) return kErrNone;
  if (!IsLegal(handle)) {
    return IllegalHandle("MemUnLockMemoryBlock: %d is not a legal memory handle", handle);
  }
  TableLock lock;
  MemBlockSlot& slot = SlotOf(handle);
  if (slot.state == kSlotLocked) slot.state = kSlotUsed;
  return kErrNone;
}

u16 MemIsMemoryLocked(MemHandle handle) {
  if (handle < kMemFirstHandle) return 1;
  if (!IsLegal(handle)) {
    IllegalHandle("MemIsMemoryLocked: %d is not a legal memory handle", handle);
    return 0;
  }
  TableLock lock;
  return SlotOf(handle).state == kSlotLocked ? 1 : 0;
}

// ---- accounting, holds and the report ------------------------------------------------------------

u32 MemGetAvailableMemory() {
  TableLock lock;
  u64 used = 0;
  for (const MemBlockSlot& slot : gMemory.slots) {
    if (slot.state != kSlotEmpty) used += slot.size;
  }
  // Blocks come from the system heap, so they can outgrow the budget; that leaves nothing.
  return used >= gMemory.total ? 0 : static_cast<u32>(gMemory.total - used);
}

u32 MemGetUsage(u32* peak) {
  TableLock lock;
  if (peak) *peak = gMemory.peak;
  return gMemory.allocated;
}

void MemHoldMemoryMutex(u16 on) {
  if (on) {
    // Every hold takes the (recursive) mutex, so that the count only ever changes under it.
    os::LockMutex(LockObject());
    ++gMemory.holdCount;
    gMemory.allocationDisabled = 1;
    return;
  }
  if (gMemory.holdCount == 0) return;
  if (--gMemory.holdCount == 0) gMemory.allocationDisabled = 0;
  os::UnlockMutex(LockObject());
}

void MemDumpDefragInfo(u16 mode) {
  if (mode == 0) return;
  std::string report;
  {
    TableLock lock;
    report = FormatReport();
  }
  FilStream* stream = nullptr;
  const u16 openMode = gMemory.firstReport ? u16{kFilStreamWrite} : u16(kFilStreamWrite | u16{kFilAppend});
  if (FilOpenStream(&stream, kReportName, openMode) != kErrNone || stream == nullptr) return;
  gMemory.firstReport = 0;
  FilStreamWrite(report.data(), 1, report.size(), stream);
  FilCloseStream(stream);
}

void MemCheckpoint() {}
