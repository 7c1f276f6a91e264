// The prefetch list: files read in the background of the main loop, without threads.
//
// Up to four requests wait in a table, each a file name, a priority and a work routine (the
// callback). Whoever has time to spare, the per-frame code of play or a routine that must wait
// for one request, hands the list a deadline on the program clock with PrefRunStep; the list
// then calls the most urgent request's routine once (reason 1), and the routine works in small
// pieces until the deadline is near. A routine is also called when its request starts (reason
// 0) and when it is cancelled while pending (reason 2). A request is named by its handle, the
// slot number plus one (1 to 4; 0 is none).
//
// Slot states: free (0) -> pending (1) by PrefAddRequest -> ended (2), set by the routine when
// its work is done -> free again by PrefCancelRequest; a pending request can be cancelled
// straight away (its routine then gets reason 2).
//
// On top of the list sits a ready-made request that reads a whole file into a block of the
// memory manager (PrefQueueFileRead). Its owner keeps a PrefFileRead record and learns by a
// notify call how the read ended; on event 5 the block belongs to the owner.
//
// Deadlines are 32-bit copies of the program clock (SysGetTicks32) and are compared by
// unsigned difference, so they work across the clock's wrap. Everything runs on the main
// thread.
#pragma once

#include "core/types.h"

inline constexpr u16 kPrefSlotCount = 4;
// Room for a Linux path; longer names are refused (a fatal error: no data file has one).
inline constexpr u32 kPrefNameSize = 1024;
// Callers pass this kind; the list hands it on unchanged.
inline constexpr u8 kPrefKindFile = 68;
// PrefWaitRequest gives each step this deadline: 10 s of ticks.
inline constexpr u32 kPrefWaitTicks = 11930465;

// Why a request's routine is called.
enum : u16 {
  kPrefReasonStart = 0,   // argument: the memory handle of the info block (PrefInfo)
  kPrefReasonStep = 1,    // argument: the deadline (32-bit ticks)
  kPrefReasonCancel = 2,  // argument: 0
};

// Slot states.
enum : u16 {
  kPrefStateFree = 0,
  kPrefStatePending = 1,
  kPrefStateEnded = 2,
};

// Priorities: below 254 as given; these two place a request below or above every pending one.
enum : u8 {
  kPrefPriorityLowest = 254,
  kPrefPriorityHighest = 255,
};

// How a file request ended, as told to its owner.
enum : u16 {
  kPrefEventCannotOpen = 0,
  kPrefEventEmpty = 1,  // no length, or the file ended before its length was read
  kPrefEventSeekFailed = 2,
  kPrefEventNoMemory = 3,
  kPrefEventCancelled = 4,
  kPrefEventComplete = 5,
};

using PrefCallback = void (*)(u16 reason, u32 argument, u16 request);

// What the info block tells every new request's routine with reason 0. It holds addresses, so
// it lives only in memory; blocks of the memory manager are not aligned for them, so a routine
// reads it with PrefGetInfo.
struct PrefInfo {
  const char* fileName = nullptr;  // the slot's copy of the name
  u32 number = 0;                  // always 2000; other routines may read it
  u16* requestOut = nullptr;       // the caller's request-handle variable
};
PrefInfo PrefGetInfo(MemHandle infoBlock);

// The record of a whole-file read, kept by its owner.
struct PrefFileRead;
using PrefNotify = void (*)(PrefFileRead* record, u16 event);
inline constexpr i32 kPrefNoFile = -1;
struct PrefFileRead {
  PrefNotify notify = nullptr;
  MemHandle data = 0;      // the file's bytes; 0 again after event 5, when the owner has it
  u16 request = 0;
  i32 file = kPrefNoFile;  // the low-level handle while the file is open
  u32 seekOffset = 0;      // nonzero: read from here on (the owner sets it after queueing)
  u32 bytesDone = 0;
  u32 length = 0;          // bytes to read; 0 until known
};

// Where a slice read stands: the block it fills, the bytes done and the bytes wanted.
struct PrefReadCursor {
  MemHandle data = 0;
  u32 bytesDone = 0;
  u32 length = 0;
};

// ---- the list ----------------------------------------------------------------------------

// Clears the slots and allocates the info block (fatal when it cannot be had).
void PrefInit();
// Shutdown stage: frees the info block.
void PrefFree();

// Takes the first free slot: 61 when all four are taken (nothing changes then). A null
// callback is a fatal error. The routine is called with reason 0 before this returns.
ErrorCode PrefAddRequest(const char* fileName, u8 kind, u8 priority, PrefCallback callback,
                         u16* request);
// Frees the request's slot; a pending request's routine first gets reason 2. Handles outside
// 1 to 4 and free slots are ignored.
void PrefCancelRequest(u16 request);

u16 PrefGetState(u16 request);  // 0 for handles outside 1 to 4
void PrefSetState(u16 request, u16 state);
u16 PrefGetCount();               // occupied slots
u8 PrefGetPriority(u16 request);  // the priority the request was given (0 when none)
const char* PrefGetFileName(u16 request);  // "" when none

// Calls the routine of the pending request of highest priority (the later slot on a tie) with
// reason 1, when the deadline still lies ahead of the clock.
void PrefRunStep(u32 deadline);
// Runs steps of 10 s deadlines while the request is pending. Every routine must make progress
// on each step, or end, for this to return.
void PrefWaitRequest(u16 request);

// Prints "PREFETCH LIST" and one line per occupied slot to standard output.
void PrefPrintList();

// ---- whole-file reads ----------------------------------------------------------------------

// Queues a read of the whole file (kind 68, priority 255) for `record`, whose notify routine is
// called once when the read ends; the handle goes to record->request. Clears the record's file
// handle, seek offset, bytes done and length. 61 when the list is full.
ErrorCode PrefQueueFileRead(const char* fileName, PrefFileRead* record);
// The routine of those requests. Each step does one stage: open, find the length, seek, get
// the block, then read slices until the deadline; the last step closes the file and ends with
// event 5. Any failure closes the file, frees the block and ends with its event.
void PrefFileReadCallback(u16 reason, u32 argument, u16 request);

// Reads from `file` into the cursor's block from its bytes done onwards, in pieces timed
// against the deadline (ticks, taken as a 32-bit clock time), and moves the bytes done on. At
// least one piece is read while fewer than 256 bytes are done. 1 when the file ended before
// the cursor's length, else 0. A failed read is fatal (error 59), and so is a block smaller
// than the cursor's length.
u16 PrefReadSlice(int file, PrefReadCursor* cursor, f64 deadline);
