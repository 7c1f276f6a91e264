// The address lookup: first match wins, removal keeps order, IDs keep rising, data blocks are
// freed or handed back.
#include "net/lookup.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory.h"
#include "net/support/netfixture.h"

namespace {

// These tests drive the lookup list directly, without starting any link or role. Block supplies
// small data handles, which a test passes to LookupAddEntry and from then on leaves to the list.
// Removal then either frees the block or passes it to Collect, so memory usage and g_released show
// where each block went.
class Lookup : public nettest::NetTest {
 protected:
  static MemHandle Block() {
    MemHandle h = 0;
    u8* p = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_EQ(MemAllocateMemory(4, &h, &p, static_cast<MemoryId>(95), 0), 0);
    return h;
  }
};

std::vector<MemHandle> g_released;
// The callback has to free the block itself. The handles kept in g_released are stale afterwards
// and serve only for counting.
void Collect(MemHandle data) {
  g_released.push_back(data);
  MemHandle h = data;
  MemFreeMemory(&h);
}

TEST_F(Lookup, TheFirstEntryForAMachineIsFoundWhateverItsCAndL) {
  const u32 memStart = MemGetUsage(nullptr);
  const NetAddress a = NetAddrMake(1, 0xAABBCCDD, 0, 0);
  u16 interface = 99;
  EXPECT_EQ(LookupFindInterface(a, &interface), kLookupFailed);  // empty list
  u16 first = 0, second = 0;
  ASSERT_EQ(LookupAddEntry(&a, 0, Block(), 0, 4, &first), kLookupOk);
  ASSERT_EQ(LookupAddEntry(&a, 0, Block(), 0, 2, &second), kLookupOk);
  // C and L are 4 and 1 here but 0 and 0 in both entries; the earlier entry still answers, giving
  // 4 and not 2.
  EXPECT_EQ(LookupFindInterface(NetAddrMake(1, 0xAABBCCDD, 4, 1), &interface), kLookupOk);
  EXPECT_EQ(interface, 4);
  EXPECT_EQ(LookupFindInterface(NetAddrMake(2, 0xAABBCCDD, 0, 0), &interface), kLookupNotFound);

  // Walking the entries of one address and key.
  LookupIterator it = 0;
  MemHandle data = 0;
  u16 word = 0;
  // The iterator holds the ID of the last entry returned, and 0 means start. Running off the end
  // sets it back to 0, so the walk with key 5 begins at the front again.
  ASSERT_EQ(LookupFindEntry(&it, a, 0, &data, &word), kLookupOk);
  EXPECT_EQ(it, first);
  ASSERT_EQ(LookupFindEntry(&it, a, 0, &data, &word), kLookupOk);
  EXPECT_EQ(it, second);
  EXPECT_EQ(LookupFindEntry(&it, a, 0, &data, &word), kLookupNotFound);
  EXPECT_EQ(it, 0);
  EXPECT_EQ(data, 0);
  EXPECT_EQ(LookupFindEntry(&it, a, 5, &data, &word), kLookupNotFound);  // another key
  EXPECT_EQ(LookupFindEntry(nullptr, a, 0, &data, &word), kLookupNullIterator);

  EXPECT_EQ(LookupRemoveInterface(4, nullptr), 1);
  EXPECT_EQ(LookupFindInterface(a, &interface), kLookupOk);
  EXPECT_EQ(interface, 2);
  EXPECT_EQ(LookupRemoveId(second, nullptr), 1);
  EXPECT_EQ(LookupFindEntry(&it, a, 0, &data, &word), kLookupEmpty);
  EXPECT_EQ(MemGetUsage(nullptr), memStart);  // the data blocks went with their entries
}

TEST_F(Lookup, RemovingALinkKeepsTheOrderOfTheRestAndHandsBlocksToTheCallback) {
  const NetAddress x = NetAddrMake(0, 1, 0, 0), y = NetAddrMake(0, 2, 0, 0);
  u16 id = 0;
  std::vector<u16> ids;
  const struct { const NetAddress* address; u16 interface; } adds[] = {
      {&x, 1}, {&y, 0}, {&y, 1}, {&x, 0}, {nullptr, 0}};
  for (const auto& a : adds) {
    ASSERT_EQ(LookupAddEntry(a.address, 0, Block(), 0, a.interface, &id), kLookupOk);
    ids.push_back(id);
  }
  // The list is a global, so handles from an earlier test would spoil the count.
  g_released.clear();
  // Takes out the first and third entries, leaving y on 0, x on 0 and the one without an address.
  EXPECT_EQ(LookupRemoveInterface(1, &Collect), 2);
  EXPECT_EQ(g_released.size(), 2u);
  u16 interface = 9;
  EXPECT_EQ(LookupFindInterface(y, &interface), kLookupOk);
  EXPECT_EQ(interface, 0);
  // The entry without an address answers for the empty address.
  EXPECT_EQ(LookupFindInterface(NetAddress{}, &interface), kLookupOk);
  // An entry learns its peer's address later.
  EXPECT_EQ(LookupSetAddress(ids[4], NetAddrMake(0, 3, 0, 0)), kLookupOk);
  EXPECT_EQ(LookupFindInterface(NetAddrMake(0, 3, 0, 0), &interface), kLookupOk);
  EXPECT_EQ(LookupSetAddress(60000, x), kLookupFailed);
  EXPECT_EQ(Printlookup(nullptr, 0), 0);
}

TEST_F(Lookup, IdsKeepRisingAcrossRemovalsAndSkipZeroWhenTheyWrap) {
  u16 id = 0, last = 0;
  const NetAddress a = NetAddrMake(0, 7, 0, 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(LookupAddEntry(&a, 0, 0, 0, 0, &id), kLookupOk);
    EXPECT_GT(id, last);
    last = id;
    // The list is empty before each new add, so a rising ID cannot come from the entries still
    // present.
    LookupRemoveId(id, nullptr);
  }
  // Run the counter up to its end: after 65535 comes 1, never 0 (the iterator's "start").
  for (u32 i = last; i < 65535; ++i) {
    // Each pass uses up one ID: if last is 3, 65532 passes end at 65535.
    LookupAddEntry(&a, 0, 0, 0, 0, &id);
    LookupRemoveId(id, nullptr);
  }
  EXPECT_EQ(id, 65535);
  LookupAddEntry(&a, 0, 0, 0, 0, &id);
  EXPECT_EQ(id, 1);
}

}  // namespace
