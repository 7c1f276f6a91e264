/*
 * Checks how a golfer set's swing table is decoded, loaded and queried. Table bytes are built in
 * memory, then either handed straight to the decoder or written as SWING.BIN under a temporary
 * folder and loaded through the data paths. The fixture makes that folder the current directory,
 * so the relative paths land inside it. Before a load, a test writes the file and registers its
 * set with SetupAddSwing. The loaded table outlives a single test, so the fixture frees it on both
 * sides of each one.
 */
#include "anim/swingtable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/setup.h"
#include "golfer.h"
#include "lebytes.h"
#include "support/process.h"
#include "support/fatal.h"

namespace {

using testsupport::ExpectFatal;

using testsupport::TempFolder;

// The name is relative, so this relies on SetUp having changed the current directory. Building the
// string from a range keeps zero bytes.
void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  testsupport::WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

// A version 513 file with the same records: bytes 10 and 11 (the speed factors) left out.
std::vector<uint8_t> Old513(const std::vector<uint8_t>& table514) {
  std::vector<uint8_t> out(table514.begin(), table514.begin() + 6);
  MkPutU16(out, 0, 513);
  // Counted from the size, not from the header's count word: a one-record table of 92 bytes gives
  // (92 - 6) / 86 = 1.
  const size_t count = (table514.size() - 6) / 86;
  for (size_t i = 0; i < count; ++i) {
    const auto* r = table514.data() + 6 + i * 86;
    // Copying 10 and then 74 bytes makes an 84-byte record, so the 92-byte table comes out as 90.
    out.insert(out.end(), r, r + 10);
    out.insert(out.end(), r + 12, r + 86);
  }
  return out;
}

// A one-record table: code, heading and tilts as given, valid for `mask`.
std::vector<uint8_t> OneSwing(const char* code, int16_t heading, int8_t across, int8_t along,
                              uint32_t mask) {
  std::vector<uint8_t> out;
  MkAppendU16(out, 514);
  MkAppendU16(out, 1);
  MkAppendU16(out, 200);
  std::vector<uint8_t> record(86, 0);
  record[0] = static_cast<uint8_t>(code[0]);
  record[1] = static_cast<uint8_t>(code[1]);
  // The cast keeps the two's complement bits: -15 is stored as F1 FF, low byte first.
  MkPutU16(record, 2, static_cast<uint16_t>(heading));
  record[4] = static_cast<uint8_t>(across);
  record[5] = static_cast<uint8_t>(along);
  MkPutU32(record, 82, mask);
  out.insert(out.end(), record.begin(), record.end());
  return out;
}

class SwingTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // The memory manager is set up once per process and stays up, so later tests skip this.
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    std::filesystem::create_directories("SW/MPLR0001");
    std::filesystem::create_directories("SW/FPLR0003");
    std::filesystem::create_directories("CD/SWINGS/MPLR0009");
    GcfSetDataPath(3, "SW\\");
    GcfSetDataPath(7, "CD\\");
    // Drops a table left by an earlier test; NoTableListsNothing depends on starting without one.
    AnimFreeSwingTable();
  }
  void TearDown() override {
    AnimFreeSwingTable();
    // Leaves the temporary folder before folder_ is destroyed, which happens after TearDown.
    std::filesystem::current_path(previous_);
  }
  static std::string Folder(uint8_t set) {
    char path[128];
    AnimBuildSwingFolder(path, set);
    return path;
  }

  TempFolder folder_;
  std::filesystem::path previous_;
};

// The 513 layout carries the same records; widened, only the speed factors differ and they
// read '2', '2' (50 %).
TEST_F(SwingTable, Version513IsWidenedToTheSameRecords) {
  const std::vector<uint8_t> table = MkEncodeSwingTable(MkDemoGolferLooks()[0]);
  std::vector<uint8_t> from514, from513;
  ASSERT_EQ(AnimDecodeSwingTable(table, &from514), nullptr);
  ASSERT_EQ(AnimDecodeSwingTable(Old513(table), &from513), nullptr);
  // Equal sizes are required before the loop, which indexes both buffers by the same 86-byte
  // steps.
  ASSERT_EQ(from513.size(), from514.size());
  EXPECT_EQ(from513[0] | (from513[1] << 8), 513);  // the version word stays as read
  for (size_t i = 0; i < 15; ++i) {
    const uint8_t* a = from514.data() + 6 + i * 86;
    const uint8_t* b = from513.data() + 6 + i * 86;
    EXPECT_EQ(b[10], '2');
    EXPECT_EQ(b[11], '2');
    EXPECT_EQ(std::memcmp(a, b, 10), 0) << i;
    EXPECT_EQ(std::memcmp(a + 12, b + 12, 74), 0) << i;
  }
}

TEST_F(SwingTable, SizesAndVersionsThatAreRefused) {
  const std::vector<uint8_t> table = OneSwing("DR", 0, 0, 0, 1);
  std::vector<uint8_t> out;
  const char* mismatch = "Mismatch of swing info size and number of swings\n";
  std::vector<uint8_t> longer = table;
  longer.push_back(0);
  EXPECT_STREQ(AnimDecodeSwingTable(longer, &out), mismatch);
  EXPECT_STREQ(AnimDecodeSwingTable(std::span(table).first(table.size() - 1), &out), mismatch);
  // A 513 file is checked at its own record size (84), before it is widened.
  std::vector<uint8_t> old = Old513(table);
  EXPECT_EQ(AnimDecodeSwingTable(old, &out), nullptr);
  EXPECT_STREQ(AnimDecodeSwingTable(std::span(old).first(old.size() - 2), &out), mismatch);
  std::vector<uint8_t> v515 = table;
  // The size still fits one record, so the version word alone causes this refusal.
  MkPutU16(v515, 0, 515);
  EXPECT_STREQ(AnimDecodeSwingTable(v515, &out), "Old SWING.BIN file. Cannot continue!");
  // Three bytes end inside the six-byte header, before the count is complete, and are reported as
  // a size mismatch.
  EXPECT_STREQ(AnimDecodeSwingTable(std::span(table).first(3), &out), mismatch);
}

TEST_F(SwingTable, LoadingFaultsAreFatal) {
  std::vector<uint8_t> bad = OneSwing("DR", 0, 0, 0, 1);
  bad.push_back(0);
  Write("SW/MPLR0001/SWING.BIN", bad);
  SetupAddSwing(1);
  ExpectFatal([] { AnimLoadSwingTable(1); }, "Mismatch of swing info size and number of swings\n");
  // The extra byte is still there, so getting the version message shows that the version is judged
  // before the size.
  MkPutU16(bad, 0, 515);
  Write("SW/MPLR0001/SWING.BIN", bad);
  ExpectFatal([] { AnimLoadSwingTable(1); }, "Old SWING.BIN file. Cannot continue!");
}

TEST_F(SwingTable, NamesFolderAndSuffixes) {
  // Only the signs of the tilts reach the name: heading 0 gives '0', -3 gives 'N' and 5 gives 'P'.
  Write("SW/MPLR0001/SWING.BIN", OneSwing("DR", 0, -3, 5, 1));
  SetupAddSwing(1);
  ASSERT_EQ(AnimLoadSwingTable(1), 0);
  char name[64] = "";
  AnimAppendSwingFileName(name, 0);
  EXPECT_STREQ(name, "DR0NP");
  AnimAppendSpecialSuffix(name, 1);  // the swing count: the follow-through special
  EXPECT_STREQ(name, "DR0NPB1");
  // The suffix is appended to whatever the buffer holds, so "B1" is cut off first.
  name[5] = '\0';
  AnimAppendSpecialSuffix(name, 4);  // count + 3
  EXPECT_STREQ(name, "DR0NPG3");
  // Cut to the caller's buffer, still terminated.
  char small[4] = "";
  // No length is passed: the limit comes from the array's type, here three characters and the
  // terminator.
  AnimAppendSwingFileName(small, 0);
  EXPECT_STREQ(small, "DR0");
  char path[64];
  AnimBuildCurrentSwingFolder(path);
  EXPECT_STREQ(path, "SW\\MPLR0001\\");
  // Installed sets use the swing path, others the product folder's SWINGS.
  SetupAddSwing(0x83);
  // Bit 0x80 selects the FPLR folders and the rest is the number: 0x83 gives 3.
  EXPECT_EQ(Folder(0x83), "SW\\FPLR0003\\");
  // SW/FPLR0003 still exists on disk, so the registration decides the path, not the folder's
  // presence.
  SetupRemoveSwing(0x83);
  EXPECT_EQ(Folder(0x83), "CD\\SWINGS\\FPLR0003\\");
  EXPECT_EQ(Folder(9), "CD\\SWINGS\\MPLR0009\\");
}

TEST_F(SwingTable, ValidSwingsAndIdentities) {
  Write("SW/MPLR0001/SWING.BIN", MkEncodeSwingTable(MkDemoGolferLooks()[0]));
  SetupAddSwing(1);
  ASSERT_EQ(AnimLoadSwingTable(1), 0);
  EXPECT_EQ(AnimGetSwingCount(), 15);
  // Every club has its three headings, in table order, the swing number in byte 9.
  for (uint8_t club = 0; club <= 18; ++club) {
    MemHandle list = 0;
    // The return value is the number of entries; the block behind the handle belongs to the
    // caller, who frees it on each turn.
    ASSERT_EQ(AnimBuildValidSwings(&list, club), 3) << int(club);
    uint8_t* entries = nullptr;
    ASSERT_EQ(MemGetPointerFromID(list, &entries), 0);
    const char* code = club <= 6 ? "DR" : club <= 15 ? "IR" : club == 16 ? "WG" : club == 17 ? "SD" : "PT";
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(entries + k * 10), 2), code);
      // Headings run -15, 0, 15. Without the signed cast, the bytes F1 FF would read as 65521.
      EXPECT_EQ(static_cast<int16_t>(entries[k * 10 + 2] | (entries[k * 10 + 3] << 8)), -15 + 15 * k);
      AnimSwingIdent id;
      AnimGetSwingIdent(&id, entries[k * 10 + 9]);
      // A list entry is the swing's ten-byte identity, so looking it up by the number in byte 9
      // must give the same bytes.
      EXPECT_EQ(std::memcmp(id.data(), entries + k * 10, 10), 0);
    }
    MemFreeMemory(&list);
  }
  // No swing for kind 19: no block, count 0.
  MemHandle list = 0;
  EXPECT_EQ(AnimBuildValidSwings(&list, 19), 0);
  EXPECT_EQ(list, 0);
  // Fifteen swings are numbered 0 to 14, which makes 15 the first number refused.
  ExpectFatal([] { AnimSwingIdent id; AnimGetSwingIdent(&id, 15); },
              "Invalid Swing ID for Info request 15 from 15\n");
  ExpectFatal([] { AnimSwingLinkage l; AnimGetSwingLinkage(&l, 200); },
              "Invalid Swing ID for linkage request\n");
}

TEST_F(SwingTable, NoTableListsNothing) {
  MemHandle list = 0;
  EXPECT_EQ(AnimBuildValidSwings(&list, 0), 0);
  EXPECT_EQ(list, 0);
  EXPECT_EQ(AnimGetLoadedSwingSet(), kSwingSetNone);
}

// Cut and garbled tables: a refusal or a table of exactly the declared size, never a read past
// the end (the sanitizers watch).
TEST_F(SwingTable, TruncatedAndGarbledTables) {
  const std::vector<uint8_t> table = MkEncodeSwingTable(MkDemoGolferLooks()[2]);
  for (const std::vector<uint8_t>& base : {table, Old513(table)}) {
    // Tries every shorter length, the empty table included; the full length is left out because it
    // decodes.
    for (size_t n = 0; n < base.size(); ++n) {
      std::vector<uint8_t> out;
      EXPECT_NE(AnimDecodeSwingTable(std::span(base).first(n), &out), nullptr) << n;
    }
  }
  // A fixed seed repeats the same 300 tables on each run, so a failure can be reproduced.
  std::mt19937 random(19);
  for (int i = 0; i < 300; ++i) {
    std::vector<uint8_t> garbled = i % 2 ? table : Old513(table);
    for (int k = 0; k < 4; ++k) garbled[random() % garbled.size()] = static_cast<uint8_t>(random());
    // Four random hits seldom land in the six header bytes, so every third round aims one at the
    // version, count or third word.
    if (i % 3 == 0) garbled[random() % 6] = static_cast<uint8_t>(random());
    std::vector<uint8_t> out;
    if (AnimDecodeSwingTable(garbled, &out) == nullptr) {
      // Accepted 513 tables are measured at 86 bytes a record too, as the output is already
      // widened: 15 records make 1296 bytes.
      EXPECT_EQ(out.size(), 6 + 86 * size_t(out[2] | (out[3] << 8)));
    }
  }
}

}  // namespace
