// The lobby list tables: sorted insertion by name (byte order), refusal of a second entry of one
// name, removal by address, the bounds of the table numbers and of the names, and memory given
// back. Expected positions are worked by hand from the rule "a name goes before the first greater
// name": bob alone is at 0; al goes before bob (0); carl after both (2).
#include "netscreens/lobbylists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "netscreens/netnames.h"
#include "platform/system.h"
#include "window/window.h"

namespace {

class LobbyLists : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    if (!MemIsInitialised()) {
      ASSERT_EQ(MemInit(0x880000, 17301504), 0);
    }
    WinInitialiseWithoutData();
    GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
    ASSERT_EQ(WinLoadTextForTests(), 0);
    start_ = MemGetUsage(nullptr);
  }
  void TearDown() override {
    for (u16 t = 0; t < kLobbyTables; ++t) LobbyListClear(t);
    NetNameClear();
    EXPECT_EQ(MemGetUsage(nullptr), start_);  // every block given back
    GcfSetDataPath(0, "");
  }
  // A zero-filled entry with the address {0, h, c, 0} and the name.
  static std::vector<u8> Entry(u32 h, const char* name, u8 c = 3) {
    std::vector<u8> e(kLobbyEntryBytes, 0);
    std::memcpy(e.data() + 1, &h, 4);
    e[5] = c;
    std::memcpy(e.data() + kLobbyEntryNameAt, name, std::min<size_t>(std::strlen(name), kLobbyEntryNameBytes));
    return e;
  }
  static NetAddress Address(u32 h, u8 c = 3) {
    NetAddress a{};
    std::memcpy(a.data() + 1, &h, 4);
    a[5] = c;
    return a;
  }
  static std::vector<std::string> Names(u16 t) {
    std::vector<std::string> out;
    for (u16 i = 0; i < LobbyListCount(t); ++i) {
      std::vector<u8> e(kLobbyEntryBytes);
      EXPECT_EQ(LobbyListGet(t, e.data(), i), kLobbyListOk);
      out.emplace_back(reinterpret_cast<const char*>(e.data() + kLobbyEntryNameAt),
                       strnlen(reinterpret_cast<const char*>(e.data() + kLobbyEntryNameAt), kLobbyEntryNameBytes));
    }
    return out;
  }
  u32 start_ = 0;
};

TEST_F(LobbyLists, InsertsInNameOrderAndRefusesASecondEntryOfOneName) {
  const char* names[] = {"bob", "al", "carl"};
  const u16 expected[] = {0, 0, 2};
  for (int i = 0; i < 3; ++i) {
    u16 position = 99;
    EXPECT_EQ(LobbyListInsert(0, Entry(10 + i, names[i]).data(), &position), kLobbyListAdded);
    EXPECT_EQ(position, expected[i]) << names[i];
  }
  EXPECT_EQ(Names(0), (std::vector<std::string>{"al", "bob", "carl"}));
  EXPECT_EQ(NetNameCount(), 3u);
  // Another machine called bob: refused, the table and the name book unchanged.
  u16 position = 99;
  EXPECT_EQ(LobbyListInsert(0, Entry(77, "bob").data(), &position), kLobbyListPresent);
  EXPECT_EQ(LobbyListCount(0), 3);
  EXPECT_EQ(NetNameCount(), 3u);
  u32 index = 0;
  EXPECT_EQ(NetNameFind(Address(77), &index), 0);
  // Byte order: capitals before small letters, a prefix before its longer names.
  EXPECT_EQ(LobbyListInsert(0, Entry(20, "Zed").data(), &position), kLobbyListAdded);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(LobbyListInsert(0, Entry(21, "bo").data(), &position), kLobbyListAdded);
  EXPECT_EQ(position, 2);
}

TEST_F(LobbyLists, RemovesByAddressAndFreesTheBlockWithTheLastEntry) {
  const u32 empty = MemGetUsage(nullptr);
  u16 position = 0;
  ASSERT_EQ(LobbyListInsert(3, Entry(5, "solo", 4).data(), &position), kLobbyListAdded);
  EXPECT_GT(MemGetUsage(nullptr), empty);
  EXPECT_EQ(LobbyListDelete(3, Address(6, 4), &position), kLobbyListAbsent);
  EXPECT_EQ(LobbyListDelete(3, Address(5, 3), &position), kLobbyListAbsent);  // the kind byte counts too
  EXPECT_EQ(LobbyListDelete(3, Address(5, 4), &position), kLobbyListRemoved);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(LobbyListCount(3), 0);
  NetNameClear();
  EXPECT_EQ(MemGetUsage(nullptr), empty);
  // From the middle: the later entries close up.
  for (const char* n : {"a", "b", "c"}) LobbyListInsert(2, Entry(static_cast<u32>(n[0]), n).data(), &position);
  EXPECT_EQ(LobbyListDelete(2, Address('b'), &position), kLobbyListRemoved);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(Names(2), (std::vector<std::string>{"a", "c"}));
}

TEST_F(LobbyLists, BadTablesIndexesAndUnterminatedNames) {
  u16 position = 0;
  std::vector<u8> e = Entry(1, "x");
  EXPECT_EQ(LobbyListInsert(kLobbyTables, e.data(), &position), kLobbyListBadTable);
  EXPECT_EQ(LobbyListDelete(kLobbyTables, Address(1), &position), kLobbyListBadTable);
  EXPECT_EQ(LobbyListGet(kLobbyTables, e.data(), 0), kLobbyListBadTable);
  EXPECT_EQ(LobbyListSet(9, e.data(), 0), kLobbyListBadTable);
  EXPECT_EQ(LobbyListCount(9), 0);
  EXPECT_EQ(LobbyListGet(1, e.data(), 0), kLobbyListAbsent);
  // Two names of 32 bytes without a terminator that differ only after byte 32 (in the bytes
  // that follow the name field) are one name.
  std::vector<u8> a = Entry(1, "0123456789abcdef0123456789abcdef");
  std::vector<u8> b = Entry(2, "0123456789abcdef0123456789abcdef");
  a[kLobbyEntryNameAt + kLobbyEntryNameBytes] = 'A';
  b[kLobbyEntryNameAt + kLobbyEntryNameBytes] = 'B';
  EXPECT_EQ(LobbyListInsert(1, a.data(), &position), kLobbyListAdded);
  EXPECT_EQ(LobbyListInsert(1, b.data(), &position), kLobbyListPresent);
  char name[kNetNameSize] = {};
  EXPECT_EQ(NetQGetName(Address(1), name), 1);
  EXPECT_EQ(std::string(name), std::string("0123456789abcdef0123456789abcde"));  // cut to 31 in the book
  // Set replaces in place.
  EXPECT_EQ(LobbyListSet(1, b.data(), 0), kLobbyListOk);
  EXPECT_EQ(LobbyListSet(1, b.data(), 1), kLobbyListAbsent);
}

}  // namespace
