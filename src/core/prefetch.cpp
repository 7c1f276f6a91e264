#include "core/prefetch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "platform/statereset.h"

namespace {

struct PrefetchRequest {
  char fileName[kPrefNameSize] = "";
  u8 kind = 0;
  u8 priority = 0;
  PrefCallback callback = nullptr;
  u16 state = kPrefStateFree;
  PrefFileRead* owner = nullptr;  // file requests only
  // Counts the slot's uses, so that a cancel can tell whether the routine it called has
  // released the slot (and perhaps queued a new request in it) meanwhile.
  u32 use = 0;
};

// The module's state: the request slots, how many are taken and the info block's handle.
struct PrefetchState {
  std::array<PrefetchRequest, kPrefSlotCount> slots;
  u16 count = 0;
  MemHandle info = 0;
};
PrefetchState gPrefetch;

const StateReset kPrefetchReset(kStateLayerCore, [] { gPrefetch = PrefetchState{}; });

constexpr u32 kInfoNumber = 2000;
// Reads start in pieces of 16 bytes, so that a request gets going even in a short gap, then go
// on in pieces of 256.
constexpr u32 kSmallPiece = 16;
constexpr u32 kSmallPieceLimit = 256;
constexpr u32 kLargePiece = 256;
constexpr u32 kBoundary = 8192;
// A piece is started only while more than 3.5 ms remain; after each 8192 bytes the reading
// stops when less than 10.5 ms remain (ticks at 1193.0465 a millisecond).
constexpr f64 kPieceMargin = 4175.66275;
constexpr f64 kBoundaryMargin = 12526.98825;

PrefetchRequest* SlotOf(u16 request) {
  if (request < 1 || request > kPrefSlotCount) return nullptr;
  return &gPrefetch.slots[request - 1];
}

// Ticks from now to the deadline, negative once it has passed.
f64 TicksLeft(u32 deadline) {
  return static_cast<f64>(static_cast<i32>(deadline - SysGetTicks32()));
}

u32 DeadlineTicks(f64 deadline) {
  if (!(deadline > 0)) return 0;
  if (deadline >= 18446744073709551615.0) return 0xFFFFFFFFu;
  return static_cast<u32>(static_cast<u64>(deadline));
}

void CloseFile(PrefFileRead* record) {
  if (record->file != kPrefNoFile) {
    FilClose(record->file);
    record->file = kPrefNoFile;
  }
}

// Marks the request ended, releases its slot (no callback: it has ended) and tells the owner.
// Every ending but completion leaves neither an open file nor a block behind.
void EndFileRead(PrefFileRead* record, u16 request, u16 event) {
  if (event != kPrefEventComplete) {
    CloseFile(record);
    MemFreeMemory(&record->data);
  }
  PrefSetState(request, kPrefStateEnded);
  PrefCancelRequest(request);
  if (record->notify) record->notify(record, event);
}

void PrefFileReadStep(u32 deadline, PrefFileRead* record, u16 request) {
  if (record->file == kPrefNoFile) {
    std::string name = PrefGetFileName(request);
    int file = kPrefNoFile;
    if (FilOpen(&file, name.data(), kFilRead) != 0) {
      EndFileRead(record, request, kPrefEventCannotOpen);
      return;
    }
    record->file = file;
    return;
  }
  if (record->length == 0) {
    const i32 length = FilLength(record->file);
    if (length <= 0) {
      EndFileRead(record, request, kPrefEventEmpty);
      return;
    }
    record->length = record->bytesDone + static_cast<u32>(length);
    return;
  }
  if (record->seekOffset != 0) {
    // Only the bytes after the offset are read: the length shrinks by the offset, or the read
    // could never reach it. An offset at or past the end leaves nothing to read.
    const u32 remaining = record->length - record->bytesDone;
    if (record->seekOffset >= remaining ||
        FilSeek(record->file, static_cast<i32>(record->seekOffset), SEEK_SET) == -1) {
      EndFileRead(record, request, kPrefEventSeekFailed);
      return;
    }
    record->length -= record->seekOffset;
    record->seekOffset = 0;
    return;
  }
  if (record->data == 0 || MemGetSizeofMemoryBlock(record->data) < record->length) {
    // A block the owner handed in is made large enough rather than written past its end.
    const ErrorCode error =
        record->data == 0
            ? MemAllocateMemory(record->length, &record->data, static_cast<void**>(nullptr),
                                MID_PRFSIMPLE, 0)
            : MemEnsureMemorySize(&record->data, record->length);
    if (error != 0) EndFileRead(record, request, kPrefEventNoMemory);
    return;
  }
  if (record->bytesDone >= record->length) {
    CloseFile(record);
    EndFileRead(record, request, kPrefEventComplete);
    record->data = 0;
    return;
  }
  PrefReadCursor cursor{record->data, record->bytesDone, record->length};
  const u16 endedEarly = PrefReadSlice(record->file, &cursor, deadline);
  record->bytesDone = cursor.bytesDone;
  if (endedEarly) EndFileRead(record, request, kPrefEventEmpty);
}

// One piece of the slice reader: false when the file ended before the piece was full.
bool ReadPiece(int file, u8* block, PrefReadCursor* cursor, u32 piece) {
  const i32 got = FilRead(file, block + cursor->bytesDone, piece);
  if (got < 0) {
    ErrFatalError(kErrReadFileNamed, "File name unknown in non-debug version");
    return false;
  }
  cursor->bytesDone += static_cast<u32>(got);
  return static_cast<u32>(got) == piece;
}

}  // namespace

// ---- the list ----------------------------------------------------------------------------

void PrefInit() {
  for (PrefetchRequest& slot : gPrefetch.slots) slot = PrefetchRequest{};
  MemFreeMemory(&gPrefetch.info);
  if (MemAllocateMemory(sizeof(PrefInfo), &gPrefetch.info, static_cast<void**>(nullptr), MID_PREF, 0) !=
      0) {
    ErrFatalMessage("Failed to allocate prefetch info block\n");
  }
  gPrefetch.count = 0;
}

void PrefFree() { MemFreeMemory(&gPrefetch.info); }

ErrorCode PrefAddRequest(const char* fileName, u8 kind, u8 priority, PrefCallback callback,
                         u16* request) {
  if (callback == nullptr) {
    ErrFatalMessage("PrefAddRequest: no callback for %s", fileName ? fileName : "");
    return kErrFreeText;
  }
  const char* name = fileName ? fileName : "";
  if (std::strlen(name) >= kPrefNameSize) {
    ErrFatalMessage("PrefAddRequest: file name too long (%.60s...)", name);
    return kErrFreeText;
  }
  u16 free = kPrefSlotCount;
  for (u16 i = 0; i < kPrefSlotCount; ++i) {
    if (gPrefetch.slots[i].state == kPrefStateFree) {
      free = i;
      break;
    }
  }
  if (free == kPrefSlotCount) return kErrPrefetchFull;

  bool anyPending = false;
  u8 lowest = 255;
  u8 highest = 0;
  for (const PrefetchRequest& slot : gPrefetch.slots) {
    if (slot.state != kPrefStatePending) continue;
    anyPending = true;
    lowest = std::min(lowest, slot.priority);
    highest = std::max(highest, slot.priority);
  }
  if (priority == kPrefPriorityLowest) {
    priority = (anyPending && lowest > 0) ? static_cast<u8>(lowest - 1) : 0;
  } else if (priority == kPrefPriorityHighest) {
    priority = anyPending ? static_cast<u8>(std::min(highest + 1, 253)) : 0;
  }

  PrefetchRequest& slot = gPrefetch.slots[free];
  const u32 use = slot.use + 1;
  slot = PrefetchRequest{};
  slot.use = use;
  std::strcpy(slot.fileName, name);
  slot.kind = kind;
  slot.priority = priority;
  slot.callback = callback;
  slot.state = kPrefStatePending;
  const u16 handle = static_cast<u16>(free + 1);
  if (request) *request = handle;
  u8* info = nullptr;
  if (gPrefetch.info != 0 && MemGetPointerFromID(gPrefetch.info, &info) == 0 && info != nullptr) {
    const PrefInfo fields{slot.fileName, kInfoNumber, request};
    std::memcpy(info, &fields, sizeof fields);
  }
  callback(kPrefReasonStart, gPrefetch.info, handle);
  ++gPrefetch.count;
  return 0;
}

void PrefCancelRequest(u16 request) {
  PrefetchRequest* slot = SlotOf(request);
  if (slot == nullptr || slot->state == kPrefStateFree) return;
  const u32 use = slot->use;
  if (slot->state == kPrefStatePending) {
    // Ended from here on, so that a cancel from inside the routine calls it no second time.
    slot->state = kPrefStateEnded;
    slot->callback(kPrefReasonCancel, 0, request);
    if (slot->use != use || slot->state == kPrefStateFree) return;  // released meanwhile
  }
  *slot = PrefetchRequest{};
  slot->use = use;
  if (gPrefetch.count > 0) --gPrefetch.count;
}

PrefInfo PrefGetInfo(MemHandle infoBlock) {
  PrefInfo info;
  const u8* bytes = nullptr;
  if (infoBlock != 0 && MemGetPointerFromID(infoBlock, &bytes) == 0 && bytes != nullptr &&
      MemGetSizeofMemoryBlock(infoBlock) >= sizeof info) {
    std::memcpy(&info, bytes, sizeof info);
  }
  return info;
}

u16 PrefGetState(u16 request) {
  const PrefetchRequest* slot = SlotOf(request);
  return slot ? slot->state : 0;
}

void PrefSetState(u16 request, u16 state) {
  if (PrefetchRequest* slot = SlotOf(request)) slot->state = state;
}

u16 PrefGetCount() { return gPrefetch.count; }

u8 PrefGetPriority(u16 request) {
  const PrefetchRequest* slot = SlotOf(request);
  return (slot && slot->state != kPrefStateFree) ? slot->priority : 0;
}

const char* PrefGetFileName(u16 request) {
  const PrefetchRequest* slot = SlotOf(request);
  return (slot && slot->state != kPrefStateFree) ? slot->fileName : "";
}

void PrefRunStep(u32 deadline) {
  int best = -1;
  for (int i = 0; i < kPrefSlotCount; ++i) {
    if (gPrefetch.slots[i].state != kPrefStatePending) continue;
    if (best < 0 || gPrefetch.slots[i].priority >= gPrefetch.slots[best].priority) best = i;
  }
  if (best < 0 || SysTicksReached32(SysGetTicks32(), deadline)) return;
  gPrefetch.slots[best].callback(kPrefReasonStep, deadline, static_cast<u16>(best + 1));
}

void PrefWaitRequest(u16 request) {
  while (PrefGetState(request) == kPrefStatePending) {
    PrefRunStep(SysGetTicks32() + kPrefWaitTicks);
  }
}

void PrefPrintList() {
  if (gPrefetch.count == 0) return;
  std::printf("PREFETCH LIST\n");
  for (u16 i = 0; i < kPrefSlotCount; ++i) {
    if (gPrefetch.slots[i].state != kPrefStateFree) {
      std::printf("Item : %-2u  is %u\n", static_cast<unsigned>(i),
                  static_cast<unsigned>(gPrefetch.slots[i].state));
    }
  }
}

// ---- whole-file reads ----------------------------------------------------------------------

ErrorCode PrefQueueFileRead(const char* fileName, PrefFileRead* record) {
  const ErrorCode error =
      PrefAddRequest(fileName, kPrefKindFile, kPrefPriorityHighest, PrefFileReadCallback,
                     &record->request);
  if (error != 0) return error;
  record->file = kPrefNoFile;
  record->seekOffset = 0;
  record->bytesDone = 0;
  record->length = 0;
  gPrefetch.slots[record->request - 1].owner = record;
  return 0;
}

void PrefFileReadCallback(u16 reason, u32 argument, u16 request) {
  PrefetchRequest* slot = SlotOf(request);
  if (slot == nullptr || slot->owner == nullptr) return;
  PrefFileRead* record = slot->owner;
  if (reason == kPrefReasonStep) {
    PrefFileReadStep(argument, record, request);
  } else if (reason == kPrefReasonCancel) {
    CloseFile(record);
    MemFreeMemory(&record->data);
    if (record->notify) record->notify(record, kPrefEventCancelled);
  }
}

u16 PrefReadSlice(int file, PrefReadCursor* cursor, f64 deadline) {
  if (cursor->bytesDone >= cursor->length) return 0;
  if (cursor->data == 0 || MemGetSizeofMemoryBlock(cursor->data) < cursor->length) {
    ErrFatalMessage("PrefReadSlice: a block of %u bytes cannot take %u",
                    cursor->data ? MemGetSizeofMemoryBlock(cursor->data) : 0, cursor->length);
    return 0;
  }
  u8* block = nullptr;
  MemGetPointerFromID(cursor->data, &block);
  const u32 end = DeadlineTicks(deadline);

  if (cursor->bytesDone < kSmallPieceLimit) {
    bool full = true;
    do {
      const u32 piece = std::min(kSmallPiece, cursor->length - cursor->bytesDone);
      full = ReadPiece(file, block, cursor, piece);
    } while (full && cursor->bytesDone < cursor->length &&
             cursor->bytesDone < kSmallPieceLimit && TicksLeft(end) > kPieceMargin);
    if (!full) return 1;
  }
  while (cursor->bytesDone < cursor->length && TicksLeft(end) > kPieceMargin) {
    const u32 before = cursor->bytesDone;
    const u32 piece = std::min(kLargePiece, cursor->length - before);
    if (!ReadPiece(file, block, cursor, piece)) return 1;
    const bool crossed = before / kBoundary != cursor->bytesDone / kBoundary;
    if (crossed && TicksLeft(end) < kBoundaryMargin) break;
  }
  return 0;
}
