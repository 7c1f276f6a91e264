/*
 * Tests the prefetch list and its readers at three depths: requests whose routine just logs what
 * it is told, whole-file reads that report to an owner through a record, and the slice reader
 * called directly with a deadline. The fixture gives each test a temporary current folder, an
 * initialised list, empty logs and a clock that stands still unless a read hook moves it, so
 * deadlines can be checked to the tick. Requests do their work when a step or a wait runs, which
 * lets a test adjust a record after queueing it. The logs are globals shared by the routines and
 * the test bodies.
 */
#include "core/prefetch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "platform/files.h"
#include "platform/system.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// What the routines of the requests were told, in order.
struct Call {
  u16 reason;
  u32 argument;
  u16 request;
};
// Adding a request already logs its start call, so tests that look at later calls clear this after
// their set-up.
std::vector<Call> g_calls;
void Record(u16 reason, u32 argument, u16 request) {
  g_calls.push_back({reason, argument, request});
}
// A routine that ends its request on its first step.
void EndAtOnce(u16 reason, u32 argument, u16 request) {
  // Logged first, so the step that ends the request still shows in the log.
  Record(reason, argument, request);
  // The start call also comes through here and must leave the request pending, or a wait on it
  // would find nothing to run.
  if (reason == kPrefReasonStep) PrefSetState(request, kPrefStateEnded);
}

// What the owners of file reads were told.
struct Notice {
  u16 event;
  MemHandle data;
  u32 bytesDone;
  u32 length;
};
std::vector<Notice> g_notices;
// Copies the fields at the moment of the event. After a completed read the record's handle is 0,
// so this copy is the test's way to the block.
void Notify(PrefFileRead* record, u16 event) {
  g_notices.push_back({event, record->data, record->bytesDone, record->length});
}

// Byte i is i * 13 + i / 256, cut to eight bits. The second term shifts every 256-byte stretch by
// one: byte 0 is 0 and byte 256 is 3329, which cuts to 1. A piece stored one stretch away from its
// place therefore fails the comparison.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + i / 256);
  return bytes;
}

constexpr u64 kNanosPerMs = 1000000;

// Shared set-up for the list tests and, through SliceTest, for the slice reader.
class PrefetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    // Memory is set up once for the process and outlives a test, so the tests compare usage with a
    // figure taken earlier in the same test, not with zero.
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    // The test clock goes in before the reset and before any request is made, so all tick values
    // of the test derive from nanos_.
    os::SetTestClock(&nanos_);
    SysResetClock();
    PrefInit();
    g_calls.clear();
    g_notices.clear();
    // A baseline rather than an assumed zero: later checks ask whether the count came back to
    // this.
    openBefore_ = FilGetOpenHandleCount();
  }
  void TearDown() override {
    // Cancelling a pending file read closes its file, frees its block and notifies through its
    // record, so this runs while the list and records_ are both still there. Slots count from 1.
    for (u16 request = 1; request <= kPrefSlotCount; ++request) PrefCancelRequest(request);
    PrefFree();
    // Completed and cancelled reads have set their handle to 0 by now. A block handed over by a
    // completed read is freed in the test that received it.
    for (PrefFileRead& record : records_) MemFreeMemory(&record.data);
    fs::SetReadHook({});
    // The hook may hold a pointer to this fixture, and the clock holds the address of nanos_; both
    // must go before the object does.
    os::SetTestClock(nullptr);
    std::filesystem::current_path(previous_);
  }

  // No X.DAT is needed on disk, because the routines passed here never open it. Each call takes a
  // slot and, with Record, adds one start entry to g_calls.
  u16 Add(u8 priority, PrefCallback callback = Record, const char* name = "X.DAT") {
    u16 request = 0;
    EXPECT_EQ(PrefAddRequest(name, kPrefKindFile, priority, callback, &request), 0);
    return request;
  }

  // A file of `size` bytes in the test folder, and a record queued to read it.
  PrefFileRead* Queue(size_t size, const char* name = "DATA.BIN") {
    content_ = Pattern(size);
    WriteFile(folder_ / name, content_);
    PrefFileRead& record = records_.emplace_back();
    // Set before queueing, so the record has someone to tell whatever its first step meets.
    record.notify = Notify;
    EXPECT_EQ(PrefQueueFileRead((folder_ / name).c_str(), &record), 0);
    return &record;
  }

  // The caller gives the size, which must not exceed the block.
  std::string Data(MemHandle handle, u32 size) {
    const char* bytes = nullptr;
    MemGetPointerFromID(handle, &bytes);
    return std::string(bytes, size);
  }

  // Every read of the platform advances the test clock by this much.
  void AdvanceOnRead(u64 nanos) {
    // Logs the length asked for as well as moving the clock, so pieces_ shows how a read was split
    // up. Returning true lets the read go ahead; false would make it fail.
    fs::SetReadHook([this, nanos](size_t length) {
      pieces_.push_back(length);
      nanos_ += nanos;
      return true;
    });
  }

  TempFolder folder_;
  std::filesystem::path previous_;
  uint64_t nanos_ = 1000 * kNanosPerMs;
  u16 openBefore_ = 0;
  std::string content_;
  // A deque, since emplace_back leaves earlier elements where they are: the list works on a record
  // through its address for as long as the read is pending.
  std::deque<PrefFileRead> records_;
  std::vector<size_t> pieces_;
};

// ---- the list ----------------------------------------------------------------------------

TEST_F(PrefetchTest, AFifthRequestFindsTheListFullAndChangesNothing) {
  for (u8 priority : {5, 6, 7, 8}) Add(priority);
  ASSERT_EQ(PrefGetCount(), 4);
  // A value no slot could give, to show that a refused request leaves the caller's variable alone.
  u16 request = 77;
  EXPECT_EQ(PrefAddRequest("FIFTH.DAT", kPrefKindFile, 9, Record, &request), kErrPrefetchFull);
  EXPECT_STREQ(ErrGetMessageFormat(kErrPrefetchFull), "Prefetch list is full.");
  EXPECT_EQ(request, 77);
  EXPECT_EQ(PrefGetCount(), 4);
  for (u16 slot = 1; slot <= 4; ++slot) {
    // Requests took the slots in order, so slot 1 has priority 5 and slot 4 has 8.
    EXPECT_EQ(PrefGetPriority(slot), 4 + slot);
    EXPECT_EQ(PrefGetState(slot), kPrefStatePending);
    EXPECT_STREQ(PrefGetFileName(slot), "X.DAT");
  }
  EXPECT_EQ(g_calls.size(), 4u);  // the fifth routine was never called
}

// Asking for 255 gives one more than the highest pending priority, held at 253; 254 gives one less
// than the lowest, held at 0. With 10 and 20 pending that is 21 and 9. With nothing pending both
// give 0, and other values are taken as they are.
TEST_F(PrefetchTest, PrioritiesTwoFiftyFourAndFiveGoBelowAndAboveThePending) {
  struct Case {
    std::vector<u8> pending;
    u8 asked;
    u8 given;
  };
  const Case cases[] = {
      {{10, 20}, 255, 21},
      {{10, 20}, 254, 9},
      {{}, 255, 0},
      {{}, 254, 0},
      {{0, 7}, 254, 0},
      {{253, 3}, 255, 253},
      {{100}, 100, 100},
      {{100}, 253, 253},
  };
  for (const Case& c : cases) {
    PrefInit();
    for (u8 priority : c.pending) Add(priority);
    const u16 request = Add(c.asked);
    EXPECT_EQ(PrefGetPriority(request), c.given) << "asked " << int(c.asked);
  }
  // Ended requests are not pending and do not count for the rules.
  PrefInit();
  const u16 ended = Add(50);
  PrefSetState(ended, kPrefStateEnded);
  // Had the ended request been counted, the answer would be 51.
  EXPECT_EQ(PrefGetPriority(Add(255)), 0);
}

TEST_F(PrefetchTest, ANewRequestIsStartedWithTheInfoBlock) {
  u16 request = 0;
  ASSERT_EQ(PrefAddRequest("D:\\TEEMARK\\A.JPG", 68, 3, Record, &request), 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].reason, kPrefReasonStart);
  EXPECT_EQ(g_calls[0].request, request);
  // The argument of a start call is a memory handle, so the block is read through PrefGetInfo.
  const PrefInfo info = PrefGetInfo(static_cast<MemHandle>(g_calls[0].argument));
  EXPECT_STREQ(info.fileName, "D:\\TEEMARK\\A.JPG");
  EXPECT_EQ(info.number, 2000u);
  // The block carries the address of the caller's variable, not the slot number stored there.
  EXPECT_EQ(info.requestOut, &request);
  EXPECT_EQ(PrefGetCount(), 1);
}

TEST_F(PrefetchTest, StepsGoToTheMostUrgentPendingRequestBeforeTheDeadline) {
  const u16 low = Add(3);
  const u16 high = Add(9);
  const u16 tie = Add(9);
  const u16 ended = Add(200);
  // Its 200 would beat all the others if ended requests took part in the choice.
  PrefSetState(ended, kPrefStateEnded);
  g_calls.clear();

  const u32 now = SysGetTicks32();
  PrefRunStep(now + 100);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].reason, kPrefReasonStep);
  EXPECT_EQ(g_calls[0].argument, now + 100);
  EXPECT_EQ(g_calls[0].request, tie);  // equal priority: the later slot

  // A deadline that has come (or passed) calls nothing.
  PrefRunStep(now);
  PrefRunStep(now - 5);
  EXPECT_EQ(g_calls.size(), 1u);

  PrefCancelRequest(tie);
  PrefCancelRequest(high);
  // The two cancellations were logged too. With both nines gone, the request of priority 3 is the
  // one left to step.
  g_calls.clear();
  PrefRunStep(now + 100);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].request, low);
}

TEST_F(PrefetchTest, CancelTellsOnlyPendingRequestsAndFreesTheSlot) {
  const u16 pending = Add(1);
  const u16 ended = Add(2);
  PrefSetState(ended, kPrefStateEnded);
  g_calls.clear();
  // Slots run from 1 to 4, so 0 and 5 lie just outside and must be ignored.
  PrefCancelRequest(0);
  PrefCancelRequest(5);
  EXPECT_EQ(PrefGetCount(), 2);
  EXPECT_TRUE(g_calls.empty());

  PrefCancelRequest(pending);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].reason, kPrefReasonCancel);
  EXPECT_EQ(g_calls[0].argument, 0u);
  EXPECT_EQ(PrefGetState(pending), kPrefStateFree);
  // An ended request gives up its slot without its routine being told.
  PrefCancelRequest(ended);
  EXPECT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(PrefGetCount(), 0);
  EXPECT_EQ(PrefGetState(0), 0);
  EXPECT_EQ(PrefGetState(9), 0);
  // A free slot is ignored.
  PrefCancelRequest(pending);
  EXPECT_EQ(PrefGetCount(), 0);
}

TEST_F(PrefetchTest, WaitRunsStepsUntilTheRequestEnds) {
  const u16 request = Add(4, EndAtOnce);
  const u32 before = SysGetTicks32();
  PrefWaitRequest(request);
  EXPECT_EQ(PrefGetState(request), kPrefStateEnded);
  ASSERT_EQ(g_calls.size(), 2u);
  // Entry 0 is the start call and entry 1 the step. The clock stands still, so the deadline is
  // exact.
  EXPECT_EQ(g_calls[1].argument, before + kPrefWaitTicks);  // 10 s ahead
  // Waiting on a request that is not pending returns at once.
  PrefWaitRequest(request);
  PrefWaitRequest(0);
  EXPECT_EQ(g_calls.size(), 2u);
}

// An empty list prints nothing, not even the heading. Items count from 0 although slots count from
// 1, and the number after "is" is the state: 1 for pending, 2 for ended.
TEST_F(PrefetchTest, ListPrintsOccupiedSlots) {
  ::testing::internal::CaptureStdout();
  PrefPrintList();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  Add(1);
  const u16 second = Add(1);
  PrefSetState(second, kPrefStateEnded);
  ::testing::internal::CaptureStdout();
  PrefPrintList();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "PREFETCH LIST\nItem : 0   is 1\nItem : 1   is 2\n");
}

TEST_F(PrefetchTest, ARequestWithoutARoutineIsFatal) {
  // The statement runs in a child process, so redirecting stdout there leaves the test's own
  // output alone. The child shares the current folder, which is how the parent can read error.txt.
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        u16 request = 0;
        PrefAddRequest("A.DAT", 68, 1, nullptr, &request);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), "PrefAddRequest: no callback for A.DAT");
}

// ---- whole-file reads ----------------------------------------------------------------------

TEST_F(PrefetchTest, AWholeFileIsReadAndHandedToItsOwner) {
  PrefFileRead* record = Queue(20000);
  EXPECT_EQ(PrefGetPriority(record->request), 0);  // 255 with nothing else pending
  PrefWaitRequest(record->request);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].event, kPrefEventComplete);
  EXPECT_EQ(g_notices[0].bytesDone, 20000u);
  ASSERT_NE(g_notices[0].data, 0);
  EXPECT_EQ(Data(g_notices[0].data, 20000), content_);
  // The block is the owner's now; the record lets go of it, the slot is free, the file closed.
  EXPECT_EQ(record->data, 0);
  EXPECT_EQ(PrefGetCount(), 0);
  EXPECT_EQ(FilGetOpenHandleCount(), openBefore_);
  // The record no longer names the block, so TearDown cannot free it; the test acts as the owner.
  MemHandle block = g_notices[0].data;
  MemFreeMemory(&block);
}

TEST_F(PrefetchTest, AReadFromAnOffsetCompletesWithTheRestOfTheFile) {
  PrefFileRead* record = Queue(1000);
  // Set after queueing but before the first step, in time for the read to use it.
  record->seekOffset = 100;
  PrefWaitRequest(record->request);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].event, kPrefEventComplete);
  EXPECT_EQ(g_notices[0].length, 900u);
  EXPECT_EQ(Data(g_notices[0].data, 900), content_.substr(100));
  // The block is sized for the 900 bytes that remain after the offset, not for the whole 1000.
  EXPECT_EQ(MemGetSizeofMemoryBlock(g_notices[0].data), 900u);
  MemHandle block = g_notices[0].data;
  MemFreeMemory(&block);
}

// Whatever the event, a failed read must give back its slot, its file handle and its memory. An
// offset equal to the file size already fails, since nothing is left to read there.
TEST_F(PrefetchTest, FileReadsThatCannotCompleteEndWithTheirEvent) {
  struct Case {
    const char* what;
    size_t size;  // of the file; SIZE_MAX for none
    u32 seekOffset;
    u16 event;
  };
  const Case cases[] = {
      {"a missing file", SIZE_MAX, 0, kPrefEventCannotOpen},
      {"an empty file", 0, 0, kPrefEventEmpty},
      {"an offset at the end", 50, 50, kPrefEventSeekFailed},
      {"an offset past the end", 50, 5000, kPrefEventSeekFailed},
  };
  const u32 usage = MemGetUsage(nullptr);
  for (const Case& c : cases) {
    g_notices.clear();
    PrefFileRead* record = nullptr;
    // Queue would create the file, so the record for a missing one is built by hand.
    if (c.size == SIZE_MAX) {
      record = &records_.emplace_back();
      record->notify = Notify;
      ASSERT_EQ(PrefQueueFileRead((folder_ / "MISSING.BIN").c_str(), record), 0);
    } else {
      record = Queue(c.size);
    }
    record->seekOffset = c.seekOffset;
    PrefWaitRequest(record->request);
    ASSERT_EQ(g_notices.size(), 1u) << c.what;
    EXPECT_EQ(g_notices[0].event, c.event) << c.what;
    EXPECT_EQ(PrefGetCount(), 0) << c.what;
    EXPECT_EQ(FilGetOpenHandleCount(), openBefore_) << c.what;
    EXPECT_EQ(MemGetUsage(nullptr), usage) << c.what;
  }
}

TEST_F(PrefetchTest, CancellingAFileReadClosesItFreesItsBlockAndTellsTheOwner) {
  PrefFileRead* record = Queue(5000);
  const u32 usage = MemGetUsage(nullptr);
  // Steps with a deadline only a tick ahead do one stage, then read one 16-byte piece each.
  for (int step = 0; step < 5; ++step) PrefRunStep(SysGetTicks32() + 1);
  EXPECT_NE(record->data, 0);
  // Three steps open the file, get its length and allocate the block; the other two read 16 bytes
  // each.
  EXPECT_EQ(record->bytesDone, 32u);
  EXPECT_EQ(FilGetOpenHandleCount(), openBefore_ + 1);
  EXPECT_GT(MemGetUsage(nullptr), usage);

  PrefCancelRequest(record->request);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].event, kPrefEventCancelled);
  EXPECT_EQ(record->data, 0);
  EXPECT_EQ(FilGetOpenHandleCount(), openBefore_);
  EXPECT_EQ(MemGetUsage(nullptr), usage);
  EXPECT_EQ(PrefGetCount(), 0);
}

TEST_F(PrefetchTest, AFileThatShrinksUnderTheReadEndsInsteadOfWaitingForEver) {
  PrefFileRead* record = Queue(3000);
  for (int step = 0; step < 3; ++step) PrefRunStep(SysGetTicks32() + 1);  // open, length, block
  ASSERT_EQ(record->length, 3000u);
  // The record still expects 3000 bytes, but the file now ends at 1000, so bytesDone can never
  // reach the length.
  std::filesystem::resize_file(folder_ / "DATA.BIN", 1000);
  PrefWaitRequest(record->request);
  ASSERT_EQ(g_notices.size(), 1u);
  EXPECT_EQ(g_notices[0].event, kPrefEventEmpty);
  EXPECT_EQ(record->data, 0);
  EXPECT_EQ(FilGetOpenHandleCount(), openBefore_);
}

// ---- the slice reader ----------------------------------------------------------------------

class SliceTest : public PrefetchTest {
 protected:
  // Works without the list: the tests pass an open file and a cursor straight to the reader. The
  // block holds 100000 bytes, so a test may shorten the cursor's length without allocating again.
  void SetUp() override {
    PrefetchTest::SetUp();
    WriteFile(folder_ / "SLICE.BIN", Pattern(100000));
    std::string name = folder_ / "SLICE.BIN";
    ASSERT_EQ(FilOpen(&file_, name.data(), kFilRead), 0);
    ASSERT_EQ(MemAllocateMemory(100000, &cursor_.data, static_cast<void**>(nullptr), MID_DATA, 0),
              0);
    cursor_.length = 100000;
  }
  void TearDown() override {
    FilClose(file_);
    MemFreeMemory(&cursor_.data);
    PrefetchTest::TearDown();
  }
  // A deadline in clock ticks, 1193.0465 to the millisecond: In(10) lies 11930.465 ticks ahead. A
  // negative argument gives a deadline already past.
  f64 In(f64 milliseconds) { return SysGetTicks32() + milliseconds * 1193.0465; }

  int file_ = -1;
  PrefReadCursor cursor_;
};

TEST_F(SliceTest, PiecesOfSixteenUpTo256ThenOf256) {
  AdvanceOnRead(0);  // time stands still: the deadline never comes near
  cursor_.length = 1000;
  EXPECT_EQ(PrefReadSlice(file_, &cursor_, In(50)), 0);
  EXPECT_EQ(cursor_.bytesDone, 1000u);
  // Sixteen pieces of 16 bytes reach 256. The other 744 bytes come as 256, 256 and a last 232.
  std::vector<size_t> expected(16, 16);
  expected.insert(expected.end(), {256, 256, 232});
  EXPECT_EQ(pieces_, expected);
  EXPECT_EQ(Data(cursor_.data, 1000), Pattern(1000));
}

TEST_F(SliceTest, ReadingStops3Point5MillisecondsBeforeTheDeadline) {
  AdvanceOnRead(kNanosPerMs);  // each piece takes a millisecond
  EXPECT_EQ(PrefReadSlice(file_, &cursor_, In(10)), 0);
  // Pieces end at 1, 2, ... ms; after the seventh only 3 ms are left.
  EXPECT_EQ(cursor_.bytesDone, 7u * 16);
  // With the deadline already past, one small piece is still read to get going.
  pieces_.clear();
  EXPECT_EQ(PrefReadSlice(file_, &cursor_, In(-5)), 0);
  EXPECT_EQ(cursor_.bytesDone, 8u * 16);
  // Past 256 bytes nothing is read without 3.5 ms to spare.
  cursor_.bytesDone = 256;
  EXPECT_EQ(PrefReadSlice(file_, &cursor_, In(3)), 0);
  EXPECT_EQ(cursor_.bytesDone, 256u);
}

TEST_F(SliceTest, AnEightKilobyteBoundaryStopsTheReadWhenLessThan10Point5MsRemain) {
  AdvanceOnRead(kNanosPerMs / 10);  // 0.1 ms a piece
  EXPECT_EQ(PrefReadSlice(file_, &cursor_, In(12)), 0);
  // 16 small pieces (1.6 ms), then 31 of 256 bytes reach 8192 at 4.7 ms with 7.3 ms left.
  EXPECT_EQ(cursor_.bytesDone, 8192u);
  // With more time the boundary is passed.
  cursor_.bytesDone = 0;
  // The reader goes on from the file's own position, so that must go back together with the cursor
  // or the data would not match.
  FilSeek(file_, 0, SEEK_SET);
  EXPECT_EQ(PrefReadSlice(file_, &cursor_, In(20)), 0);
  // The boundary comes at 4.7 ms, which leaves 15.3 of the 20 ms, more than the 10.5 needed.
  EXPECT_GT(cursor_.bytesDone, 8192u);
  EXPECT_EQ(Data(cursor_.data, cursor_.bytesDone), Pattern(cursor_.bytesDone));
}

TEST_F(SliceTest, AFileShorterThanTheCursorIsReported) {
  AdvanceOnRead(0);
  cursor_.bytesDone = 99990;
  FilSeek(file_, 99990, SEEK_SET);
  cursor_.length = 100000;
  // The cursor stands at 99990 and expects 10 more bytes, but 5 are left. They are read and
  // counted before the result 1 reports the early end.
  std::filesystem::resize_file(folder_ / "SLICE.BIN", 99995);
  EXPECT_EQ(PrefReadSlice(file_, &cursor_, In(50)), 1);
  EXPECT_EQ(cursor_.bytesDone, 99995u);
}

TEST_F(SliceTest, AFailedReadIsFatalError59) {
  fs::SetReadHook([](size_t) { return false; });
  FilSetRetryQuestion([]() -> u16 { return 0; });  // the player gives up
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        PrefReadSlice(file_, &cursor_, In(50));
      },
      ::testing::ExitedWithCode(59), "");
  // The question is set for the whole process and TearDown does not reset it.
  FilSetRetryQuestion(nullptr);
  EXPECT_EQ(ReadFile("error.txt"), "Error reading file (File name unknown in non-debug version)");
}

TEST_F(SliceTest, ABlockTooSmallForTheCursorIsFatal) {
  // Only the cursor's length grows; the block from SetUp keeps its 100000 bytes.
  cursor_.length = 200000;
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        PrefReadSlice(file_, &cursor_, In(50));
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), "PrefReadSlice: a block of 100000 bytes cannot take 200000");
}

}  // namespace
