#include "core/crush.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "containers.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "platform/system.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

std::vector<uint8_t> Bytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 3);
  return bytes;
}

std::string AsString(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class CrushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  }
  void TearDown() override {
    MemFreeMemory(&types_);
    MemFreeMemory(&offsets_);
    std::filesystem::current_path(previous_);
  }

  // Writes the index and opens it.
  ErrorCode Open(const std::vector<uint8_t>& index) {
    WriteFile(folder_ / "HOLE01.IND", AsString(index));
    return CrushOpenIndex((folder_ / "HOLE01.IND").c_str(), &header_, &types_, &offsets_);
  }
  i32 Index(const char* name) { return CrushGetMemberIndex(name, header_, types_, offsets_); }
  i32 Offset(const char* name) { return CrushGetMemberOffset(name, header_, types_, offsets_); }
  i32 Size(const char* name) { return CrushGetMemberSize(name, header_, types_, offsets_); }

  // Three types (JPG, SKY, ZB) of three members numbered 100 to 102 ("P100.JPG" ...), member
  // sizes 10, 11, 12 ... in the order the numbering stores them.
  MkCrushFiles ThreeTypes(uint16_t numbering) {
    std::vector<MkCrushType> types;
    size_t size = 10;
    for (const char* first : {"P100.JPG", "P100.SKY", "P100.ZB"}) {
      MkCrushType type{first, 2, {}};
      for (int i = 0; i < 3; ++i) type.members.push_back({});
      types.push_back(type);
    }
    // Sizes follow the storage order so that each index has its own size.
    for (size_t index = 0; index < 9; ++index) {
      const size_t t = numbering == kMkCrushNumberingByType ? index / 3 : index % 3;
      const size_t r = numbering == kMkCrushNumberingByType ? index % 3 : index / 3;
      types[t].members[r] = Bytes(size++, static_cast<uint8_t>(index));
    }
    MkCrushFiles files;
    EXPECT_TRUE(MkBuildCrushByType(types, numbering, &files));
    return files;
  }

  TempFolder folder_;
  std::filesystem::path previous_;
  CrushHeader header_{};
  MemHandle types_ = 0;
  MemHandle offsets_ = 0;
};

TEST_F(CrushTest, ByNameFindsEachMemberWhereTheDataFileHoldsIt) {
  const std::vector<MkCrushMember> members = {
      {"010001.JPG", Bytes(30, 1)}, {"010001.SKY", Bytes(7, 2)}, {"010001.ZB", Bytes(19, 3)}};
  MkCrushFiles files;
  ASSERT_TRUE(MkBuildCrushByName(members, &files));
  ASSERT_EQ(Open(files.index), 0);
  // The first member starts at 0 and its size is the first end position.
  EXPECT_EQ(Offset("010001.JPG"), 0);
  EXPECT_EQ(Size("010001.JPG"), 30);
  EXPECT_EQ(Offset("010001.SKY"), 30);
  EXPECT_EQ(Size("010001.SKY"), 7);
  // Names are compared in upper case, and the caller's text stays as it was.
  char name[] = "010001.zb";
  EXPECT_EQ(Offset(name), 37);
  EXPECT_EQ(Size(name), 19);
  EXPECT_STREQ(name, "010001.zb");
  EXPECT_EQ(AsString(files.data).substr(37, 19), AsString(members[2].bytes));
  EXPECT_EQ(Offset("010002.JPG"), -1);
  EXPECT_EQ(Size("010002.JPG"), -1);
}

TEST_F(CrushTest, ByTypeNumberingGivesTheIndexOfTheRules) {
  struct Case {
    uint16_t numbering;
    const char* name;
    i32 index;
  };
  const Case cases[] = {
      // By number: T x r + t; the second type's member 102 is 3 x 2 + 1.
      {kMkCrushNumberingByNumber, "P102.SKY", 7},
      {kMkCrushNumberingByNumber, "P100.JPG", 0},
      {kMkCrushNumberingByNumber, "P101.ZB", 5},
      // By type: t x K + r.
      {kMkCrushNumberingByType, "P102.SKY", 5},
      {kMkCrushNumberingByType, "P100.ZB", 6},
      // The base is read from its last d + 1 characters only.
      {kMkCrushNumberingByType, "ANYTHING101.JPG", 1},
      // One past the type's count, one below its first number, an unknown type.
      {kMkCrushNumberingByNumber, "P103.JPG", -1},
      {kMkCrushNumberingByNumber, "P099.JPG", -1},
      {kMkCrushNumberingByNumber, "P100.TGA", -1},
      // Names too short to hold the number, numbers with other characters, no extension.
      {kMkCrushNumberingByNumber, "01.JPG", -1},
      {kMkCrushNumberingByNumber, ".JPG", -1},
      {kMkCrushNumberingByNumber, "P1X1.JPG", -1},
      {kMkCrushNumberingByNumber, "P101", -1},
      {kMkCrushNumberingByNumber, "", -1},
  };
  for (const Case& c : cases) {
    MemFreeMemory(&types_);
    MemFreeMemory(&offsets_);
    const MkCrushFiles files = ThreeTypes(c.numbering);
    ASSERT_EQ(Open(files.index), 0);
    EXPECT_EQ(Index(c.name), c.index) << c.name << " numbering " << c.numbering;
    if (c.index >= 0) {
      // Member i was given size 10 + i, and starts where member i - 1 ends.
      EXPECT_EQ(Size(c.name), 10 + c.index) << c.name;
      EXPECT_EQ(Offset(c.name), 10 * c.index + c.index * (c.index - 1) / 2) << c.name;
    } else {
      EXPECT_EQ(Offset(c.name), -1) << c.name;
      EXPECT_EQ(Size(c.name), -1) << c.name;
    }
  }
}

TEST_F(CrushTest, HeaderAndTablesAreBelievedOnlyAsFarAsTheyGo) {
  const MkCrushFiles files = ThreeTypes(kMkCrushNumberingByNumber);
  ASSERT_EQ(Open(files.index), 0);
  const CrushHeader good = header_;

  // An unknown numbering or layout in the header finds nothing.
  header_[10] = 0x34;
  EXPECT_EQ(Offset("P100.JPG"), -1);
  header_ = good;
  header_[6] = 0x12;
  EXPECT_EQ(Offset("P100.JPG"), -1);

  // A header that claims more members than the blocks hold: members are still found in the
  // tables, and nothing is read beyond them.
  header_ = good;
  header_[2] = header_[3] = header_[4] = header_[5] = 0xFF;
  EXPECT_EQ(Offset("P101.SKY"), 46);
  // More types than the type table holds: only the entries there are searched, and an index
  // past the offset table (255 x 1 + 1) finds nothing.
  header_ = good;
  header_[8] = 0xFF;
  EXPECT_EQ(Offset("P100.SKY"), 10);
  EXPECT_EQ(Offset("P101.SKY"), -1);

  // End positions that run backwards make the member unsound.
  header_ = good;
  u8* table = nullptr;
  MemGetPointerFromID(offsets_, &table);
  table[4 * 3] = 0;  // member 3 now ends at 0, before member 2's end
  table[4 * 3 + 1] = 0;
  EXPECT_EQ(Size("P101.JPG"), -1);
  EXPECT_EQ(Offset("P101.JPG"), -1);
  EXPECT_EQ(Size("P100.ZB"), 12);
  EXPECT_EQ(Offset("P100.JPG"), 0);
  // Without tables there is nothing to find.
  EXPECT_EQ(CrushGetMemberOffset("P100.JPG", good, 0, offsets_), -1);
}

TEST_F(CrushTest, BadIndexFilesAreRefusedWithCode82AndLeaveNothingBehind) {
  const std::vector<uint8_t> good = ThreeTypes(kMkCrushNumberingByNumber).index;
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> index = good;
    std::copy(bytes.begin(), bytes.end(), index.begin() + static_cast<std::ptrdiff_t>(at));
    return index;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> index;
  };
  const std::vector<Case> cases = {
      {"empty file", {}},
      {"a short header", {0x00, 0x01, 3, 0, 0}},
      {"a header alone", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"a wrong first word", with(0, {0x01, 0x00})},
      {"an unknown layout", with(6, {0x0F, 0xF0})},
      {"no members", with(2, {0, 0, 0, 0})},
      {"no types", with(8, {0, 0})},
      {"a member count far past the file", with(2, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"a type count past the file", with(8, {0xFF, 0xFF})},
      {"a cut offset table", std::vector<uint8_t>(good.begin(), good.end() - 2)},
      {"a cut type table", std::vector<uint8_t>(good.begin(), good.begin() + 12 + 300)},
  };
  const u32 before = MemGetUsage(nullptr);
  const u16 openBefore = FilGetOpenHandleCount();
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.index), kErrDecrusher) << c.what;
    EXPECT_EQ(types_, 0) << c.what;
    EXPECT_EQ(offsets_, 0) << c.what;
    EXPECT_EQ(MemGetUsage(nullptr), before) << c.what;
    EXPECT_EQ(FilGetOpenHandleCount(), openBefore) << c.what;
  }
  // The good index opens and is closed again.
  EXPECT_EQ(Open(good), 0);
  EXPECT_EQ(FilGetOpenHandleCount(), openBefore);
}

TEST_F(CrushTest, GarbledIndexesNeverReadOutsideTheirBlocks) {
  // Bytes of a good index flipped at random: whatever opens is looked up by every name; the
  // sanitizers watch the reads.
  const std::vector<uint8_t> good = ThreeTypes(kMkCrushNumberingByType).index;
  const char* names[] = {"P100.JPG", "P101.SKY", "P102.ZB", "P999.JPG", "X.Y", "P10.ZB"};
  uint32_t random = 12345;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> index = good;
    for (int flips = 0; flips < 4; ++flips) {
      random = random * 1664525u + 1013904223u;
      // Mostly the header and the numbers of the type entries, where the counts live.
      const size_t at = (random >> 8) % 2 ? (random >> 12) % 12
                                          : 12 + ((random >> 12) % 3) * 266 + 255 + (random >> 20) % 11;
      index[at] = static_cast<uint8_t>(random >> 24);
    }
    MemFreeMemory(&types_);
    MemFreeMemory(&offsets_);
    if (Open(index) != 0) continue;
    for (const char* name : names) {
      const i32 offset = Offset(name);
      const i32 size = Size(name);
      EXPECT_EQ(offset < 0, size < 0) << name;
    }
  }
}

TEST_F(CrushTest, MissingIndexFileIsFatalAndNamesIt) {
  const std::string name = folder_ / "NOPE.IND";
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        CrushOpenIndex(name.c_str(), &header_, &types_, &offsets_);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), "Failed to open " + name + "\n");
}

}  // namespace
