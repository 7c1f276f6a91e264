// The network screens' small stores: the three address lists, the name book and the five queues.
// Expected orders and results are worked from the stores' rules (sorted by H, equal H in the
// order inserted; first name kept; first in, first out).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/textids.h"
#include "netscreens/addrlist.h"
#include "netscreens/netnames.h"
#include "platform/system.h"
#include "window/window.h"

namespace {

// Each test starts with the stores empty and may leave them filled: TearDown empties every list,
// the name book and every queue, then compares memory usage with the figure SetUp noted, so a
// block that a store fails to give back fails the test that took it.
class NetStores : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    // The memory manager outlives a single test, so only the first SetUp to find it missing
    // initialises it.
    if (!MemIsInitialised()) {
      ASSERT_EQ(MemInit(0x880000, 17301504), 0);
    }
    WinInitialiseWithoutData();
    GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
    ASSERT_EQ(WinLoadTextForTests(), 0);
    // Taken last, so that what the window and text set-up allocates counts as the baseline and not
    // as a leak.
    start_ = MemGetUsage(nullptr);
  }
  // The clearing must come before the usage check, since tests end with entries still stored.
  void TearDown() override {
    for (u16 n = 0; n < kAddrLists; ++n) AddrListClear(n);
    NetNameClear();
    for (u16 q = 0; q < kNetQueues; ++q) NetQClear(q);
    EXPECT_EQ(MemGetUsage(nullptr), start_);  // every block given back
    GcfSetDataPath(0, "");
  }
  // Reads entries from index 0 until one is not reported present, so an empty list gives an empty
  // vector.
  static std::vector<NetAddress> List(u16 n) {
    std::vector<NetAddress> out;
    NetAddress a{};
    for (u16 i = 0; AddrListGetEntry(n, i, &a) == kAddrListPresent; ++i) out.push_back(a);
    return out;
  }
  u32 start_ = 0;
};

TEST_F(NetStores, AddressListsKeepHOrderWithEqualHInInsertionOrder) {
  // The second argument is H: a and c share 5 and b has 1, so inserting a, b, c must read back as
  // b, a, c.
  const NetAddress a = NetAddrMake(1, 5, 0, 0), b = NetAddrMake(0, 1, 0, 0), c = NetAddrMake(2, 5, 0, 0);
  EXPECT_EQ(AddrListInsert(0, a), kAddrListOk);
  EXPECT_EQ(AddrListInsert(0, b), kAddrListOk);
  EXPECT_EQ(AddrListInsert(0, c), kAddrListOk);
  EXPECT_EQ(List(0), (std::vector<NetAddress>{b, a, c}));
  // A duplicate is refused with the code that also means "found", and the count stays 3.
  EXPECT_EQ(AddrListInsert(0, a), kAddrListPresent);
  EXPECT_EQ(AddrListCount(0), 3);
  // H compares unsigned: 0x80000000 goes last.
  const NetAddress high = NetAddrMake(0, 0x80000000u, 0, 0);
  // Inserted first on purpose: a signed comparison would take it for a negative number and leave
  // it ahead of b.
  EXPECT_EQ(AddrListInsert(1, high), kAddrListOk);
  EXPECT_EQ(AddrListInsert(1, b), kAddrListOk);
  EXPECT_EQ(List(1), (std::vector<NetAddress>{b, high}));
  // The lists are apart.
  EXPECT_EQ(AddrListContains(1, a), 0);
  EXPECT_EQ(AddrListContains(0, a), 1);
}

TEST_F(NetStores, AddressListEdgeCases) {
  const NetAddress a = NetAddrMake(1, 5, 0, 0), b = NetAddrMake(0, 1, 3, 7);
  struct Case {
    const char* what;
    u16 result;
    u16 expected;
  };
  // Must be read before the table below, because building the table is what runs the calls.
  const u32 memBefore = MemGetUsage(nullptr);
  // The braces evaluate their rows from top to bottom, and the rows on list 2 build on each other:
  // two inserts, two deletes, then the count of 0. Moving a row changes the results of those after
  // it.
  const std::vector<Case> cases = {
      {"list 3 refused (insert)", AddrListInsert(3, a), kAddrListBadList},
      {"list 3 refused (delete)", AddrListDelete(3, a), kAddrListBadList},
      {"list 3 counts 0", AddrListCount(3), 0},
      {"delete from an empty list", AddrListDelete(2, a), kAddrListAbsent},
      {"entry of an empty list", [] { NetAddress o{}; return AddrListGetEntry(2, 0, &o); }(), kAddrListAbsent},
      {"insert", AddrListInsert(2, a), kAddrListOk},
      {"same D and H, other C: another record", AddrListInsert(2, NetAddrMake(1, 5, 4, 0)), kAddrListOk},
      {"delete one", AddrListDelete(2, NetAddrMake(1, 5, 4, 0)), kAddrListOk},
      {"delete the last", AddrListDelete(2, a), kAddrListOk},
      {"count after the last delete", AddrListCount(2), 0},
      {"entry 0 after the last delete", [] { NetAddress o{}; return AddrListGetEntry(2, 0, &o); }(), kAddrListAbsent},
      {"toggle in", AddrListToggle(2, b), 1},
      {"toggle out", AddrListToggle(2, b), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  // The last row toggled b out again, so list 2 is empty here as well.
  EXPECT_EQ(MemGetUsage(nullptr), memBefore);  // the last delete freed the block
  // A double toggle leaves a list as it was.
  AddrListInsert(0, a);
  AddrListInsert(0, b);
  const auto before = List(0);
  // H 3 falls between b (1) and a (5), so the record enters and leaves in the middle of the list.
  AddrListToggle(0, NetAddrMake(9, 3, 0, 0));
  AddrListToggle(0, NetAddrMake(9, 3, 0, 0));
  EXPECT_EQ(List(0), before);
  // Here the record is already present, so the first toggle removes it and the second inserts it
  // anew.
  AddrListToggle(0, a);
  AddrListToggle(0, a);
  EXPECT_EQ(List(0).size(), 2u);
  EXPECT_EQ(AddrListContains(0, a), 1);
}

TEST_F(NetStores, TheNameBookKeepsTheFirstNameAndNamesStrangersWithText534) {
  const NetAddress a = NetAddrMake(0, 0x1234, 3, 0);
  char name[kNetNameSize];
  // A stranger returns 0, yet the buffer is still filled with the substitute text.
  EXPECT_EQ(NetQGetName(a, name), 0);
  EXPECT_STREQ(name, WinGetTextFromID(kTxtUnknownName));
  EXPECT_GT(std::strlen(name), 0u);
  EXPECT_EQ(NetNameAdd(a, "Green Keeper"), 0);
  EXPECT_EQ(NetNameAdd(a, "Someone Else"), 1);
  EXPECT_EQ(NetQGetName(a, name), 1);
  EXPECT_STREQ(name, "Green Keeper");
  // All 10 bytes count: another C is another record.
  u32 index = 9;
  EXPECT_EQ(NetNameFind(NetAddrMake(0, 0x1234, 4, 0), &index), 0);
  EXPECT_EQ(NetNameAdd(NetAddrMake(0, 0x1234, 4, 0), std::string(40, 'x').c_str()), 0);
  EXPECT_EQ(NetNameFind(NetAddrMake(0, 0x1234, 4, 0), &index), 1);
  // Indexes follow the order of adding: the record with C 3 is 0, this one 1.
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(NetQGetName(NetAddrMake(0, 0x1234, 4, 0), name), 1);
  EXPECT_EQ(std::string(name), std::string(31, 'x'));  // cut, terminated
  // The refused second name for a added no record.
  EXPECT_EQ(NetNameCount(), 2u);
}

TEST_F(NetStores, QueuesAreFirstInFirstOut) {
  u8 record[kNetQRecordSize];
  for (u8 i = 0; i < 3; ++i) {
    // The whole record holds one letter, so checking bytes 0 and 59 below shows that both ends
    // were copied.
    std::memset(record, 'a' + i, sizeof record);
    EXPECT_EQ(NetQPushRecord(2, record), 0);
  }
  // Both kinds of entry share one queue and one order, so this one comes out after the three
  // records.
  EXPECT_EQ(NetQPushValues(2, 7, 8, 9), 0);
  EXPECT_EQ(NetQGetCount(2), 4);
  EXPECT_EQ(NetQDropFirst(2), 0);
  u32 kind = 9;
  u8 out[kNetQRecordSize];
  // Peeking removes nothing: "b" stays first until the two drops below take away "b" and "c". A
  // failed peek ends the test, as out has no initial value to compare.
  ASSERT_EQ(NetQPeekFirst(2, &kind, out), 0);
  EXPECT_EQ(kind, kNetQRecord);
  EXPECT_EQ(out[0], 'b');
  EXPECT_EQ(out[59], 'b');
  NetQDropFirst(2);
  NetQDropFirst(2);
  ASSERT_EQ(NetQPeekFirst(2, &kind, out), 0);
  EXPECT_EQ(kind, kNetQValues);
  u32 first = 0, second = 0;
  u16 third = 0;
  // The values lie packed in the byte buffer, at offsets 0, 4 and 8; memcpy reads them without
  // needing alignment.
  std::memcpy(&first, out, 4);
  std::memcpy(&second, out + 4, 4);
  std::memcpy(&third, out + 8, 2);
  EXPECT_EQ(first, 7u);
  EXPECT_EQ(second, 8u);
  EXPECT_EQ(third, 9);
  EXPECT_EQ(NetQDropFirst(2), 0);
  // Empty: peek says 1, drop does nothing.
  EXPECT_EQ(NetQPeekFirst(2, &kind, out), 1);
  // Dropping from an empty queue returns 0, the same as a real drop, so the result does not tell
  // whether anything was removed.
  EXPECT_EQ(NetQDropFirst(2), 0);
  EXPECT_EQ(NetQGetCount(2), 0);
  // Queues outside 0..4.
  EXPECT_EQ(NetQPushRecord(5, record), 1);
  EXPECT_EQ(NetQPushValues(5, 1, 2, 3), 1);
  EXPECT_EQ(NetQPeekFirst(5, &kind, out), 1);
  // A bad queue number counts as 0 and peeks as 1, just like an empty queue; only the pushes
  // reveal it.
  EXPECT_EQ(NetQGetCount(5), 0);
  // The queues are apart.
  NetQPushValues(0, 1, 1, 1);
  EXPECT_EQ(NetQGetCount(0), 1);
  EXPECT_EQ(NetQGetCount(1), 0);
}

}  // namespace
