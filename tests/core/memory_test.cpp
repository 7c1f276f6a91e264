/*
 * Tests a table of memory blocks addressed by handle: slot reuse, guard bytes, owners, resizing,
 * locks, holds, accounting and the written report. The fixture gives its tests a working folder
 * and a table started by MemInit for a 64 MB machine, and takes both down afterwards. Small
 * helpers allocate blocks and look them up while checking the return codes. Calls that must end
 * the process go through FatalText, which runs them in a forked child, checks the exit code and
 * hands back the crash text. The table, the environment variable and the current folder belong to
 * the whole process, so the order of set-up and tear-down matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "platform/system.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// What the main routine passes: 8.5 MB and 16.5 MB.
constexpr u32 kMinimum = 0x880000;
constexpr u32 kMaximum = 17301504;
constexpr u32 kMB = 1u << 20;

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fork without re-running the test: the child must write error.txt into this very folder.
    // No test here that dies has started a thread.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    // The folder and the memory size must be in place before MemInit: files named without a path
    // land in the current folder, and MemInit derives its total from the variable.
    std::filesystem::current_path(folder_.path());
    SetPhysicalMemory(64);
    ASSERT_EQ(MemInit(kMinimum, kMaximum), kErrNone);
  }
  void TearDown() override {
    // The pump is process-wide, so one set by a test must not stay in force for the next.
    os::SetWaitPump(nullptr);
    // gtest runs TearDown even when the ASSERT in SetUp has failed, and restoring a table that is
    // not initialised is fatal, hence the question first.
    if (MemIsInitialised()) MemRestoreMemory();
    unsetenv("TEEMARK_MEMORY_MB");
    // folder_ is a member and is destroyed after TearDown, so the process has left the folder by
    // then.
    std::filesystem::current_path(previous_);
  }

  static void SetPhysicalMemory(u32 megabytes) {
    // The final 1 overwrites an earlier value, which lets a test choose another size after SetUp.
    // The new size takes effect with the next MemInit.
    setenv("TEEMARK_MEMORY_MB", std::to_string(megabytes).c_str(), 1);
  }

  // Checks with EXPECT because the ASSERT macros of gtest need a function that returns void. The
  // handle starts at 0, since allocating into a non-zero handle is fatal.
  static MemHandle Allocate(u32 size, MemoryId owner = MID_DATA, u8 flags = 0) {
    MemHandle handle = 0;
    void* pointer = nullptr;
    EXPECT_EQ(MemAllocateMemory(size, &handle, &pointer, owner, flags), kErrNone);
    EXPECT_NE(pointer, nullptr);
    return handle;
  }

  // The lookup verifies the guard bytes too, so a call doubles as a check that nothing wrote just
  // outside the block. Fetch the pointer again after a resize, which may move the data.
  static u8* Data(MemHandle handle) {
    u8* pointer = nullptr;
    EXPECT_EQ(MemGetPointerFromID(handle, &pointer), kErrNone);
    return pointer;
  }

  static u8 Owner(MemHandle handle) {
    u8 owner = 0;
    EXPECT_EQ(MemGetMemoryID(handle, &owner), kErrNone);
    return owner;
  }

  // Runs `statement` in a child process that must end with `code`; returns the crash text the
  // child left in error.txt.
  static std::string FatalText(const std::function<void()>& statement, int code) {
    // Without this, a child that dies before writing its text could pass with the message of an
    // earlier call.
    std::filesystem::remove("error.txt");
    // The child is a forked copy: whatever the statement does to the table, the holds or the block
    // contents is gone when it exits, and the parent goes on with its own state. A statement that
    // returns instead of exiting fails the test. The empty pattern accepts any output on stderr.
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          statement();
        },
        ::testing::ExitedWithCode(code), "");
    return ReadFile("error.txt");
  }

  TempFolder folder_;
  std::filesystem::path previous_;
};

// ---- handles ---------------------------------------------------------------------------------

TEST_F(MemoryTest, HandlesStartAt21AndTheFirstEmptySlotIsReused) {
  const MemHandle a = Allocate(10);
  const MemHandle b = Allocate(10);
  MemHandle c = Allocate(10);
  EXPECT_EQ(a, 21);
  EXPECT_EQ(b, 22);
  EXPECT_EQ(c, 23);

  // Freeing sets the variable it is given to 0, so a copy is passed and the constants keep their
  // numbers. With 22 free the next block takes 22, with 21 free it takes 21, and after that 21 to
  // 23 are in use and the search ends at 24.
  MemHandle freed = b;
  MemFreeMemory(&freed);
  EXPECT_EQ(freed, 0);
  EXPECT_EQ(Allocate(10), 22);

  freed = a;
  MemFreeMemory(&freed);
  EXPECT_EQ(Allocate(10), 21);
  EXPECT_EQ(Allocate(10), 24);
  MemFreeMemory(&c);
  EXPECT_EQ(c, 0);
}

TEST_F(MemoryTest, NewBlocksAreZeroFilledBetweenTheirGuards) {
  // Sizes around the 100,000-byte pieces of the fill.
  for (const u32 size : {1u, 2u, 99999u, 100000u, 100001u, 250001u}) {
    SCOPED_TRACE(size);
    u32 before = MemGetUsage(nullptr);
    MemHandle handle = 0;
    void* returned = nullptr;
    ASSERT_EQ(MemAllocateMemory(size, &handle, &returned, MID_DATA, 0), kErrNone);
    u8* data = Data(handle);
    EXPECT_EQ(returned, data);
    EXPECT_EQ(MemGetSizeofMemoryBlock(handle), size);
    // Usage includes four guard bytes, two on each side of the data: a 1-byte block adds 5, a
    // block of 250,001 bytes adds 250,005.
    EXPECT_EQ(MemGetUsage(nullptr), before + size + 4);
    EXPECT_EQ(data[-2], 0x53);
    EXPECT_EQ(data[-1], 0x53);
    EXPECT_EQ(data[size], 0x45);
    EXPECT_EQ(data[size + 1], 0x00);
    std::vector<u8> zeros(size, 0);
    EXPECT_EQ(std::memcmp(data, zeros.data(), size), 0);
    data[size - 1] = 0xFF;  // the last byte of the data is the caller's
    // Looking the block up again shows that a write to the last data byte leaves the guard behind
    // it intact.
    EXPECT_EQ(Data(handle), data);
    MemFreeMemory(&handle);
    EXPECT_EQ(MemGetUsage(nullptr), before);
  }
}

TEST_F(MemoryTest, DamagedGuardIsFatal10) {
  constexpr u32 kSize = 40;
  // Either guard byte on either side: one byte past the end changes the 'E', the byte after that
  // the zero.
  for (const int offset : {-2, -1, static_cast<int>(kSize), static_cast<int>(kSize) + 1}) {
    SCOPED_TRACE(offset);
    const MemHandle handle = Allocate(kSize);
    // Flipping one bit turns 0x53 into 0x73, 0x45 into 0x65 and 0x00 into 0x20, so each of the
    // four positions really changes. The damage happens in the child; the parent's block stays
    // whole, and the next offset allocates another one.
    EXPECT_EQ(FatalText(
                  [&] {
                    Data(handle)[offset] ^= 0x20;
                    void* pointer = nullptr;
                    MemGetPointerFromID(handle, &pointer);
                  },
                  kErrMemoryCorrupted),
              "A memory block is corrupted");
  }
}

TEST_F(MemoryTest, The3501stBlockGives16AndLeavesTheLockFree) {
  std::vector<MemHandle> handles;
  // One block per slot, so the first and the last handle must be the two ends of the legal range.
  for (u32 i = 0; i < kMemSlotCount; ++i) handles.push_back(Allocate(1));
  EXPECT_EQ(handles.front(), kMemFirstHandle);
  EXPECT_EQ(handles.back(), kMemLastHandle);

  MemHandle extra = 0;
  void* pointer = nullptr;
  EXPECT_EQ(MemAllocateMemory(1, &extra, &pointer, MID_DATA, 0), kErrTooManyBlocks);
  EXPECT_EQ(extra, 0);

  bool lockFree = false;
  // The try is made on another thread because this one would be the owner if the refused call had
  // kept the lock, and a try by the owner need not fail. The join makes the plain bool readable
  // afterwards.
  std::thread other([&] {
    os::Mutex* lock = os::OpenMutex("MemLock");
    lockFree = os::TryLockMutex(lock);
    if (lockFree) os::UnlockMutex(lock);
  });
  other.join();
  EXPECT_TRUE(lockFree);

  // Index 1000 is slot 1000, handle 21 + 1000 = 1021. It is the one empty slot in a full table, so
  // the next block has to land there.
  MemFreeMemory(&handles[1000]);
  EXPECT_EQ(Allocate(1), kMemFirstHandle + 1000);
}

TEST_F(MemoryTest, ConventionalHandlesAreAcceptedAndIgnored) {
  const MemHandle real = Allocate(8);
  const u32 usage = MemGetUsage(nullptr);
  // Handles 0 to 20 lie below the first slot of the table. Freeing one leaves the variable as it
  // was, where a table handle would become 0. Lock and unlock both report success, yet the lock
  // state reads 1 either way.
  for (MemHandle h = 0; h < kMemFirstHandle; ++h) {
    SCOPED_TRACE(h);
    MemHandle variable = h;
    MemFreeMemory(&variable);
    EXPECT_EQ(variable, h);
    EXPECT_EQ(MemLockMemoryBlock(h), kErrNone);
    EXPECT_EQ(MemUnLockMemoryBlock(h), kErrNone);
    EXPECT_EQ(MemIsMemoryLocked(h), 1);
  }
  EXPECT_EQ(MemGetUsage(nullptr), usage);
  EXPECT_EQ(MemIsMemoryLocked(real), 0);
}

TEST_F(MemoryTest, IllegalHandlesAreFatal) {
  MemHandle freed = Allocate(4);
  MemFreeMemory(&freed);  // slot 0 is empty again
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* text;
  };
  // The lambdas capture nothing and name their handles as literals: 21 is the slot freed above,
  // 3521 lies past the table. The owner and resize calls report under the name
  // MemGetPointerFromID, as the check is made in that lookup. Handles such as 5 and 7, which free
  // and lock accept, are illegal for owners and tags. With null as the destination, the handle has
  // to be checked before anything is written.
  const std::vector<Case> cases = {
      {"free", [] { MemHandle h = 3521; MemFreeMemory(&h); },
       "MemFreeMemory: 3521: is not a legal Memhandle"},
      {"pointer of 0", [] { MemGetPointerFromID(0, static_cast<void**>(nullptr)); },
       "MemGetPointerFromID: 0 is not a legal memory handle"},
      {"pointer of 20", [] { MemGetPointerFromID(20, static_cast<void**>(nullptr)); },
       "MemGetPointerFromID: 20 is not a legal memory handle"},
      {"pointer of 3521", [] { MemGetPointerFromID(3521, static_cast<void**>(nullptr)); },
       "MemGetPointerFromID: 3521 is not a legal memory handle"},
      {"pointer of a freed block", [] { MemGetPointerFromID(21, static_cast<void**>(nullptr)); },
       "MemGetPointerFromID: 21 references an UNUSED memory block"},
      {"size", [] { MemGetSizeofMemoryBlock(3521); },
       "MemGetSizeofMemoryBlock: 3521 is not a legal memory handle"},
      {"set owner", [] { MemSetMemoryID(5, MID_PLYR); },
       "MemGetPointerFromID: 5 is not a legal memory handle"},
      {"get owner", [] { u8 o; MemGetMemoryID(65535, &o); },
       "MemGetPointerFromID: 65535 is not a legal memory handle"},
      {"lock", [] { MemLockMemoryBlock(3521); },
       "MemLockMemoryBlock: 3521 is not a legal memory handle"},
      {"unlock", [] { MemUnLockMemoryBlock(4000); },
       "MemUnLockMemoryBlock: 4000 is not a legal memory handle"},
      {"is locked", [] { MemIsMemoryLocked(3521); },
       "MemIsMemoryLocked: 3521 is not a legal memory handle"},
      {"resize", [] { MemHandle h = 3521; MemReAllocateMemory(&h, 10); },
       "MemGetPointerFromID: 3521 is not a legal memory handle"},
      {"resize a freed block", [] { MemHandle h = 21; MemReAllocateMemory(&h, 10); },
       "MemGetPointerFromID: 21 references an UNUSED memory block"},
      {"tag", [] { MemTagMemory(7, MID_PLYR); },
       "MemTagMemory: 7 is not a legal memory handle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FatalText(c.call, kErrFreeText), c.text);
  }
}

TEST_F(MemoryTest, MisusesOfAllocationAreFatal) {
  EXPECT_EQ(FatalText(
                [] {
                  MemHandle h = 99;
                  void* p = nullptr;
                  MemAllocateMemory(10, &h, &p, MID_DATA, 0);
                },
                kErrFreeText),
            "Memory allocation with non-NULL handle\n");
  EXPECT_EQ(FatalText(
                [] {
                  MemHandle h = 0;
                  void* p = nullptr;
                  MemAllocateMemory(1000, &h, &p, MID_DATA, kMemConventional);
                },
                kErrFreeText),
            "Using a DOS memory handle in Win95?!");
  // The same flag with a larger block: 1,000 bytes end with the free-text code, 70,000 bytes with
  // exit code 22 and another message.
  EXPECT_EQ(FatalText(
                [] {
                  MemHandle h = 0;
                  void* p = nullptr;
                  MemAllocateMemory(70000, &h, &p, MID_DATA, kMemConventional);
                },
                22),
            "DPMI lock/unlock function call failed on DOS memory.");
  // The second restore is the fatal one. Both run in the child, so the parent is still initialised
  // when TearDown comes.
  EXPECT_EQ(FatalText(
                [] {
                  MemRestoreMemory();
                  MemRestoreMemory();
                },
                kErrFreeText),
            "Restoring memory state but already done.");
}

TEST_F(MemoryTest, SizesTheSystemCannotGiveAreRefused) {
  MemHandle handle = 0;
  void* pointer = nullptr;
  EXPECT_EQ(MemAllocateMemory(0, &handle, &pointer, MID_DATA, 0), kErrZeroByteBlock);
  // A size read from a damaged file header: the guard arithmetic must not wrap it to 3 bytes.
  for (const u32 size : {kMemMaxBlockSize + 1, 0xFFFFFFFCu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    // In 32 bits 0xFFFFFFFF + 4 gives 3 and 0xFFFFFFFC + 4 gives 0, so the size must be checked
    // before the guard bytes are added. A refusal leaves the handle at 0 and the usage unchanged.
    EXPECT_EQ(MemAllocateMemory(size, &handle, &pointer, MID_DATA, 0), kErrHeapBlockFailed);
    EXPECT_EQ(handle, 0);
  }
  EXPECT_EQ(MemGetUsage(nullptr), 0u);

  handle = Allocate(16);
  // A refused resize has a different code from a refused allocation, and the old block stays valid
  // under the same handle with its 16 bytes.
  EXPECT_EQ(MemReAllocateMemory(&handle, 0xFFFFFFFFu), kErrHeapExhausted);
  EXPECT_EQ(MemGetSizeofMemoryBlock(handle), 16u);
  EXPECT_NE(Data(handle), nullptr);
}

TEST_F(MemoryTest, SizeOfAnEmptySlotIsZero) {
  MemHandle handle = Allocate(100);
  const MemHandle kept = handle;
  MemFreeMemory(&handle);
  // Asking the size of an empty slot is allowed, whether it was freed or not used yet, while
  // asking for the pointer of a freed block is fatal.
  EXPECT_EQ(MemGetSizeofMemoryBlock(kept), 0u);
  EXPECT_EQ(MemGetSizeofMemoryBlock(kMemLastHandle), 0u);
}

// ---- owners --------------------------------------------------------------------------------

TEST_F(MemoryTest, TagMemorySetsOnlyAnOwnerThatIsMissing) {
  struct Case {
    u8 before;
    u8 after;
  };
  // 0, MID_MMEM and ids past the named ones count as none.
  const std::vector<Case> cases = {
      {MID_MMEM, MID_PLYR}, {0, MID_PLYR},         {157, MID_PLYR},
      {255, MID_PLYR},      {MID_PLYR, MID_PLYR},  {MID_REMEM, MID_REMEM},
      {MID_GAME, MID_GAME}, {MID_LISTVIEW, MID_LISTVIEW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    // The cast allows owners without a name, such as 157 and 255. The last named id is 156,
    // MID_LISTVIEW, which is kept; 157 is one past it and gives way to MID_PLYR.
    MemHandle handle = Allocate(4, static_cast<MemoryId>(c.before));
    EXPECT_EQ(Owner(handle), c.before);
    MemTagMemory(handle, MID_PLYR);
    EXPECT_EQ(Owner(handle), c.after);
    MemFreeMemory(&handle);
  }
}

TEST_F(MemoryTest, SetMemoryIdReplacesAnyOwner) {
  const MemHandle handle = Allocate(4, MID_PLYR);
  // Unlike tagging, setting overwrites an owner that is already valid.
  EXPECT_EQ(MemSetMemoryID(handle, MID_SWING), kErrNone);
  EXPECT_EQ(Owner(handle), MID_SWING);
}

// Needs no table, hence no fixture. Fixing values at several points of the list means that an
// entry added or dropped in between shifts a later number: MID_TCPIPA is 130, so MID_TCPIPM,
// twelve further on, must be 142.
TEST(MemoryIds, NamesFollowTheirValues) {
  EXPECT_EQ(MID_BITMAP, 1);
  EXPECT_EQ(MID_PLYR, 35);
  EXPECT_EQ(MID_FILELOAD, 73);
  EXPECT_EQ(MID_MMEM, 91);
  EXPECT_EQ(MID_GCLIENT, 100);
  EXPECT_EQ(MID_TCPIP9, 129);
  EXPECT_EQ(MID_TCPIPA, 130);
  EXPECT_EQ(MID_TCPIPF, 135);
  EXPECT_EQ(MID_TCPIPM, 142);
  EXPECT_EQ(MID_LCLIENT_READ12, 155);
  EXPECT_EQ(MID_LISTVIEW, 156);
  EXPECT_STREQ(MemoryIdName(MID_HUFF), "MID_HUFF");
  EXPECT_STREQ(MemoryIdName(144), "MID_LCLIENT_READ1");
  int named = 0;
  // Runs past 156 up to 255 so that a stray name beyond the last id would change the count. The
  // gaps are 7, 8, 11, 53 and 99, and 156 - 5 = 151.
  for (u32 id = 0; id < 256; ++id) {
    if (MemoryIdName(id) != nullptr) ++named;
  }
  EXPECT_EQ(named, 151);  // 1 to 156 less the five without a name
  for (const u32 unnamed : {0u, 7u, 8u, 11u, 53u, 99u, 157u}) {
    EXPECT_EQ(MemoryIdName(unnamed), nullptr) << unnamed;
  }
}

// ---- resizing, copies, locks -----------------------------------------------------------------

TEST_F(MemoryTest, ReallocationKeepsTheDataAndMovesTheTailGuard) {
  MemHandle handle = Allocate(1000, MID_PHOTO);
  u8* data = Data(handle);
  for (u32 i = 0; i < 1000; ++i) data[i] = static_cast<u8>(i * 7);

  // Grows, shrinks twice and finally resizes to the size the block already has. The comparison
  // covers the first 50 bytes, the part that survives the smallest size.
  for (const u32 size : {300000u, 1000u, 50u, 50u}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(MemReAllocateMemory(&handle, size), kErrNone);
    data = Data(handle);  // checks the guards at the new end
    EXPECT_EQ(MemGetSizeofMemoryBlock(handle), size);
    EXPECT_EQ(data[size], 0x45);
    EXPECT_EQ(data[size + 1], 0x00);
    for (u32 i = 0; i < std::min(size, 50u); ++i) ASSERT_EQ(data[i], static_cast<u8>(i * 7));
  }
  // What remains is 50 + 4 bytes. The peak of 300,004 is the grown block alone: the 1,004 bytes it
  // replaces are not counted beside it.
  EXPECT_EQ(MemGetUsage(nullptr), 54u);
  u32 peak = 0;
  MemGetUsage(&peak);
  EXPECT_EQ(peak, 300004u);
  EXPECT_EQ(MemReAllocateMemory(&handle, 0), kErrZeroByteBlock);
}

TEST_F(MemoryTest, ReallocationOfALockedBlockGives14AndKeepsIt) {
  MemHandle handle = Allocate(8, MID_DATA, kMemAllocLocked);
  EXPECT_EQ(MemIsMemoryLocked(handle), 1);
  // The eight bytes include the terminating zero, so the text fills the block and can be compared
  // as a string after the refused resize.
  std::memcpy(Data(handle), "abcdefg", 8);
  EXPECT_EQ(MemReAllocateMemory(&handle, 100), kErrReallocLocked);
  EXPECT_EQ(MemGetSizeofMemoryBlock(handle), 8u);
  EXPECT_STREQ(reinterpret_cast<char*>(Data(handle)), "abcdefg");

  EXPECT_EQ(MemUnLockMemoryBlock(handle), kErrNone);
  EXPECT_EQ(MemIsMemoryLocked(handle), 0);
  EXPECT_EQ(MemReAllocateMemory(&handle, 100), kErrNone);
  EXPECT_EQ(MemLockMemoryBlock(handle), kErrNone);
  EXPECT_EQ(MemIsMemoryLocked(handle), 1);
  MemFreeMemory(&handle);  // a locked block is freed too
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(MemGetUsage(nullptr), 0u);
}

// The two calls leave different owners behind. MID_MMEM counts as none, so MemTagMemory can still
// replace it, while MID_REMEM is kept.
TEST_F(MemoryTest, HandleZeroMakesANewBlockWithTheHelpersOwner) {
  MemHandle resized = 0;
  EXPECT_EQ(MemReAllocateMemory(&resized, 30), kErrNone);
  EXPECT_EQ(resized, 21);
  EXPECT_EQ(Owner(resized), MID_REMEM);

  MemHandle ensured = 0;
  EXPECT_EQ(MemEnsureMemorySize(&ensured, 30), kErrNone);
  EXPECT_EQ(Owner(ensured), MID_MMEM);
  // A request below the present size changes nothing: 10 leaves the 30 bytes, and 500 then grows
  // the block.
  EXPECT_EQ(MemEnsureMemorySize(&ensured, 10), kErrNone);
  EXPECT_EQ(MemGetSizeofMemoryBlock(ensured), 30u);
  EXPECT_EQ(MemEnsureMemorySize(&ensured, 500), kErrNone);
  EXPECT_EQ(MemGetSizeofMemoryBlock(ensured), 500u);
}

TEST_F(MemoryTest, DuplicateCopiesDataAndOwner) {
  constexpr u32 kSize = 250003;  // three pieces of the copy
  const MemHandle source = Allocate(kSize, MID_PHOTO);
  u8* data = Data(source);
  // Mixing in the next higher byte makes neighbouring runs of 256 bytes differ: byte 0 holds 0,
  // byte 256 holds 1. That helps a misplaced piece of the copy show up. The pieces are 100,000,
  // 100,000 and 50,003 bytes.
  for (u32 i = 0; i < kSize; ++i) data[i] = static_cast<u8>(i ^ (i >> 8));

  MemHandle copy = 0;
  ASSERT_EQ(MemDuplicateMemory(source, &copy), kErrNone);
  EXPECT_NE(copy, source);
  EXPECT_EQ(MemGetSizeofMemoryBlock(copy), kSize);
  EXPECT_EQ(Owner(copy), MID_PHOTO);
  EXPECT_EQ(std::memcmp(Data(copy), data, kSize), 0);
}

// ---- holds and the lock ----------------------------------------------------------------------

TEST_F(MemoryTest, AllocatingDuringAHoldIsFatal) {
  EXPECT_EQ(FatalText(
                [] {
                  MemHoldMemoryMutex(1);
                  MemHandle h = 0;
                  void* p = nullptr;
                  MemAllocateMemory(10, &h, &p, MID_DATA, 0);
                },
                kErrFreeText),
            "Memory allocation has been disabled!\n");
  // Holds nest: allocation comes back only with the last release.
  EXPECT_EQ(FatalText(
                [] {
                  MemHoldMemoryMutex(1);
                  MemHoldMemoryMutex(1);
                  MemHoldMemoryMutex(0);
                  MemHandle h = 0;
                  void* p = nullptr;
                  MemAllocateMemory(10, &h, &p, MID_DATA, 0);
                },
                kErrFreeText),
            "Memory allocation has been disabled!\n");

  // These holds run in the parent, whose count the children above did not touch. After two holds
  // and two releases the surplus one must leave allocation enabled. The handle is 21 because the
  // children allocated nothing here.
  MemHoldMemoryMutex(1);
  MemHoldMemoryMutex(1);
  MemHoldMemoryMutex(0);
  MemHoldMemoryMutex(0);
  MemHoldMemoryMutex(0);  // one release too many does nothing
  EXPECT_EQ(Allocate(4), 21);
}

TEST_F(MemoryTest, AHoldKeepsOtherThreadsOutUntilItsRelease) {
  const MemHandle block = Allocate(64);
  MemHoldMemoryMutex(1);
  // Raw work on the block is allowed during the hold.
  EXPECT_NE(Data(block), nullptr);

  std::atomic<bool> done{false};
  MemHandle theirs = 0;
  // This thread has to wait for the lock, whereas the same call on the holding thread would be
  // fatal.
  std::thread other([&] {
    void* p = nullptr;
    EXPECT_EQ(MemAllocateMemory(32, &theirs, &p, MID_NETCOMM, 0), kErrNone);
    done = true;
  });
  // Gives the other thread time to reach the lock. The check has to stand before the release,
  // since done may turn true right after it.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(done.load());
  MemHoldMemoryMutex(0);
  other.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(theirs, 22);
}

// The pump is set as a plain function, so its counter lives outside the test, which resets it at
// the start.
std::atomic<int> g_pumps{0};
void CountPump() { ++g_pumps; }

TEST_F(MemoryTest, MainThreadWaitsForTheLockAndKeepsPumping) {
  g_pumps = 0;
  os::SetWaitPump(CountPump);
  std::atomic<bool> taken{false};
  std::atomic<bool> released{false};
  std::thread holder([&] {
    os::Mutex* lock = os::OpenMutex("MemLock");
    os::LockMutex(lock);
    // Set once the lock is held. The main thread spins until it sees this, so its allocation
    // cannot get in first.
    taken = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Must come before the unlock: whoever gets the lock next is then bound to see true. Set
    // afterwards, it could still be false when the main thread checks it.
    released = true;
    os::UnlockMutex(lock);
  });
  while (!taken) std::this_thread::yield();

  const MemHandle handle = Allocate(100);
  // The allocation could only finish once the other thread let go of the table.
  EXPECT_TRUE(released.load());
  EXPECT_EQ(handle, 21);
  EXPECT_GT(g_pumps.load(), 0);
  holder.join();
}

// ---- start-up, classes and accounting ----------------------------------------------------------

TEST_F(MemoryTest, MemoryClassComesFromThePhysicalMemory) {
  struct Case {
    u32 physicalMB;
    u32 minimum;
    u32 maximum;
    u16 memoryClass;
    u32 total;
  };
  // In these rows the class follows the total: 2 MB gives 0, 5 MB gives 1, 8.5 MB gives 2, 12 MB
  // gives 3, and 16.5 MB or 64 MB gives 4. A machine of 2048 MB has 2^31 bytes, which is the sign
  // bit of a 32-bit number, and 65536 MB does not fit in 32 bits.
  const std::vector<Case> cases = {
      // With the main routine's arguments: below 24 MB the minimum, else the maximum.
      {9, kMinimum, kMaximum, 2, kMinimum},
      {20, kMinimum, kMaximum, 2, kMinimum},
      {23, kMinimum, kMaximum, 2, kMinimum},
      {24, kMinimum, kMaximum, 4, kMaximum},
      {32, kMinimum, kMaximum, 4, kMaximum},
      // 2 GB and more would compare as negative; such machines have plenty.
      {2048, kMinimum, kMaximum, 4, kMaximum},
      {65536, kMinimum, kMaximum, 4, kMaximum},
      // Smaller minimums reach the lower classes.
      {3, 2 * kMB, kMaximum, 0, 2 * kMB},
      {6, 5 * kMB, kMaximum, 1, 5 * kMB},
      {13, 12 * kMB, kMaximum, 3, 12 * kMB},
      // The total is the budget limited by the maximum; 0 means no maximum.
      {64, kMinimum, 12 * kMB, 3, 12 * kMB},
      {64, kMinimum, 0, 4, 64 * kMB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.physicalMB);
    SetPhysicalMemory(c.physicalMB);
    // Initialises again for each row without a restore in between, after the new memory size has
    // been set.
    ASSERT_EQ(MemInit(c.minimum, c.maximum), kErrNone);
    EXPECT_EQ(MemIsInitialised(), 1);
    EXPECT_EQ(MemGetMemoryClass(), c.memoryClass);
    EXPECT_EQ(MemGetAvailableMemory(), c.total);
  }
}

TEST_F(MemoryTest, LessPhysicalMemoryThanTheMinimumIsWarning6) {
  testsupport::WriteFile("WARNINGS.TXT",
                         "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nYou need %d MB of memory\r\n");
  // Loaded in the parent, so the forked child already has the texts. The sixth line serves as the
  // message, and 8 MB falls short of the 8.5 MB minimum.
  ASSERT_EQ(ErrLoadWarnings(), 0);
  SetPhysicalMemory(8);
  EXPECT_EQ(FatalText([] { MemInit(kMinimum, kMaximum); }, kErrFreeText),
            "You need 8 MB of memory\n");
}

TEST_F(MemoryTest, AvailableMemoryCountsBlocksWithTheirGuards) {
  EXPECT_EQ(MemGetAvailableMemory(), kMaximum);
  MemHandle a = Allocate(1000);
  EXPECT_EQ(MemGetAvailableMemory(), kMaximum - 1004);
  // Blocks come from the system heap and may exceed the total: nothing is left, not 4 GB.
  MemHandle big = Allocate(kMaximum);
  EXPECT_EQ(MemGetAvailableMemory(), 0u);
  MemFreeMemory(&big);
  MemFreeMemory(&a);
  EXPECT_EQ(MemGetAvailableMemory(), kMaximum);
  u32 peak = 0;
  EXPECT_EQ(MemGetUsage(&peak), 0u);
  // The peak outlives the frees and holds both blocks at once: 17,301,508 + 1,004 = 17,302,512
  // bytes.
  EXPECT_EQ(peak, kMaximum + 4 + 1004);
}

TEST_F(MemoryTest, RestoreAndInitAgain) {
  // Still in use when the table is restored. The new table must neither count this block nor keep
  // its slot.
  Allocate(10);
  MemRestoreMemory();
  EXPECT_EQ(MemIsInitialised(), 0);
  ASSERT_EQ(MemInit(kMinimum, kMaximum), kErrNone);
  // The table starts empty again.
  EXPECT_EQ(MemGetUsage(nullptr), 0u);
  EXPECT_EQ(Allocate(10), 21);
}

// ---- the report --------------------------------------------------------------------------------

TEST_F(MemoryTest, ReportListsEveryBlockAndAppendsAfterTheFirst) {
  // With their guards the three blocks take 104, 24 and 11 bytes, together the 139 expected below.
  // Owner 200 has no name and is printed in hex as UNK:0xc8.
  Allocate(100, MID_PLYR);
  Allocate(20, MID_SWING, kMemAllocLocked);
  Allocate(7, static_cast<MemoryId>(200));

  MemDumpDefragInfo(0);
  EXPECT_FALSE(std::filesystem::exists("DEFRAG.ERR"));

  MemDumpDefragInfo(1);
  const std::string report = ReadFile("DEFRAG.ERR");
  const std::string head =
      "\nDumping Defrag info.........\n\n"
      "\nTotal Available Memory is 17301504 bytes\n"
      "Main Memory Block is 17301504 bytes\n\n"
      "Current memory allocated : 139\n"
      "Peak memory usage : 139\n"
      "ZAMP system memory usage : 0\n"
      "\n********** Ordered memory table\n";
  EXPECT_EQ(report.substr(0, head.size()), head);
  EXPECT_NE(report.find("********** Ordered memory table\n\nLast requested memory block = 0\n"
                        "\n*****************************************\n"
                        "**        MEMHANDLE not freed :        **\n"
                        "*****************************************\n"
                        "Block 0    Used   MID_PLYR        104        "),
            std::string::npos);
  EXPECT_NE(report.find("\nBlock 1    Locked MID_SWING       24         "), std::string::npos);
  EXPECT_NE(report.find("\nBlock 2    Used   UNK:0xc8        11         "), std::string::npos);
  // Searches on from just past the first match, because the nameless owner must appear in both
  // tables.
  EXPECT_NE(report.find(" UNK:0xc8 ", report.find(" UNK:0xc8 ") + 1), std::string::npos);
  EXPECT_NE(report.find("\nTotal used/locked blocks = 3\n\nTotal used/locked memory = 139\n\n"
                        "\nTotal free memory = 0\n\n"),
            std::string::npos);
  // Each block once in the ordered table and once in the list.
  size_t lines = 0;
  // Three blocks in two tables make six lines. The newline in the pattern keeps out headings that
  // have the word Block inside a line.
  for (size_t at = report.find("\nBlock "); at != std::string::npos;
       at = report.find("\nBlock ", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 6u);

  // Nothing changed in between, so the second report has the same text and the file holds it
  // twice.
  MemDumpDefragInfo(1);
  EXPECT_EQ(ReadFile("DEFRAG.ERR"), report + report);
}

TEST_F(MemoryTest, ReportOfAnEmptyTableHasNoList) {
  MemDumpDefragInfo(1);
  const std::string report = ReadFile("DEFRAG.ERR");
  EXPECT_EQ(report.find("MEMHANDLE not freed"), std::string::npos);
  // The expected tail has 24 characters: 21 of text, one newline before it and two after.
  EXPECT_EQ(report.substr(report.size() - 24), "\nTotal free memory = 0\n\n");
}

}  // namespace
