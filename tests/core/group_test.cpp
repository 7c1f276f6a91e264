/*
 * Tests archives that pack many files into one block: how a name becomes its directory form, how a
 * member is found, and how damaged input is turned away. SetUp builds one archive of five members;
 * tests load it from a file, or alter its bytes and pass them through Block. An entry holds its
 * member's start, and the next entry's start is its end, so an extra entry closes the directory.
 * Several tests compute byte positions from that layout.
 */
#include "core/group.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "containers.h"
#include "core/errors.h"
#include "core/memory.h"
#include "lebytes.h"
#include "platform/system.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Data path 10 and above is the empty prefix, so a full name passes unchanged.
constexpr DataPathIndex kNoFolder = 10;

// The seed makes members differ, so bytes taken from the wrong one are noticed: seed 3 gives 3, 6,
// 9, 12, 23.
std::vector<uint8_t> Bytes(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed ^ (i * 5));
  return bytes;
}

class GroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    // The order matters: the damage tests take FLAG.TGA to be entry 2 and README the entry after
    // it. The list also covers lower case, a name without extension and a member of no bytes.
    members_ = {{"01dsc001.tga", Bytes(800, 1)},
                {"hotsp03.txt", Bytes(40, 2)},
                {"FLAG.TGA", Bytes(5, 3)},
                {"README", Bytes(9, 4)},
                {"EMPTY.DAT", {}}};
    ASSERT_TRUE(MkBuildGroupArchive(members_, &archive_));
  }
  void TearDown() override {
    MemFreeMemory(&handle_);
    std::filesystem::current_path(previous_);
  }

  // The bytes as a block of the memory manager, as the loader leaves them.
  MemHandle Block(const std::vector<uint8_t>& bytes) {
    // The block made before is freed first, so a pointer into it is good only until the next call.
    MemFreeMemory(&handle_);
    u8* data = nullptr;
    EXPECT_EQ(MemAllocateMemory(static_cast<u32>(std::max<size_t>(bytes.size(), 1)), &handle_,
                                &data, MID_FILELOAD, 0),
              0);
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return handle_;
  }

  TempFolder folder_;
  std::filesystem::path previous_;
  std::vector<MkGroupMember> members_;
  std::vector<uint8_t> archive_;
  MemHandle handle_ = 0;
};

TEST_F(GroupTest, NamesTakeTheirElevenCharacterForm) {
  struct Case {
    const char* name;
    const char* form;
  };
  const Case cases[] = {
      {"FLAG.TGA", "FLAG    TGA"},  // FLAG, four blanks, TGA
      {"flag.tga", "FLAG    TGA"},
      {"01dsc001.tga", "01DSC001TGA"},
      {"README", "README     "},
      {"A.B", "A       B  "},
      {"NAME.", "NAME       "},
  };
  for (const Case& c : cases) {
    // The form is eleven characters with no terminator, which is why the comparison below gives
    // the length.
    char form[kGrpNameSize];
    GrpMakeName(c.name, form);
    EXPECT_EQ(std::string(form, kGrpNameSize), c.form) << c.name;
  }
}

TEST_F(GroupTest, NamesWithoutAnEightThreeFormAreFatal) {
  struct Case {
    const char* name;
    std::string message;
  };
  const Case cases[] = {
      {"ABCDEFGHI.TXT", "Cannot handle filename 'ABCDEFGHI.TXT' - too long, paths not handled"},
      {".TGA", "Filename '.TGA' has nothing before . (or is 0 length)"},
      {"", "Filename '' has nothing before . (or is 0 length)"},
      {"ABCDEFGHI", "File 'ABCDEFGHI' is too long."},
      {"ABC.JPEG", "Filename 'ABC.JPEG' has extension of >3 chars"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("error.txt");
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          char form[kGrpNameSize];
          GrpMakeName(c.name, form);
        },
        ::testing::ExitedWithCode(91), "")
        << c.name;
    EXPECT_EQ(ReadFile("error.txt"), c.message);
  }
}

TEST_F(GroupTest, LoadedArchiveGivesEveryMemberInPlace) {
  const std::string path = folder_ / "divot03.grp";
  WriteFile(path, std::string(archive_.begin(), archive_.end()));
  handle_ = GrpLoadFile(kNoFolder, path.c_str());
  ASSERT_NE(handle_, 0);
  u8* block = nullptr;
  MemGetPointerFromID(handle_, &block);
  for (const MkGroupMember& member : members_) {
    // The caller's name is copied before it is turned to upper case.
    std::vector<char> name(member.name.begin(), member.name.end());
    name.push_back('\0');
    // Starts at a wrong value, so EMPTY.DAT's size of 0 has to be written by the call. That member
    // still gets a pointer; null means not found.
    u32 size = 12345;
    const u8* bytes = GrpFindMember(handle_, name.data(), &size);
    ASSERT_NE(bytes, nullptr) << member.name;
    EXPECT_GE(bytes, block);
    EXPECT_EQ(size, member.bytes.size()) << member.name;
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), member.bytes) << member.name;
    EXPECT_STREQ(name.data(), member.name.c_str());
  }
  u32 size = 99;
  EXPECT_EQ(GrpFindMember(handle_, "NOPE.TGA", &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GrpFindMember(0, "FLAG.TGA", &size), nullptr);
}

TEST_F(GroupTest, TheLastOfTwoEqualNamesWins) {
  // The writer refuses duplicates, so this archive is made by hand: two FLAG.TGA entries.
  std::vector<uint8_t> bytes(20 + 16 * 3 + 6, 0);
  // The header is 20 bytes, then come three entries of 16 and data from 68 to 74. The first
  // FLAG.TGA is 68 to 71 and the second 71 to 74, so both are 3 bytes long and the N at 71 is what
  // tells them apart.
  MkPutU32(bytes, 8, 2);
  for (int i = 0; i < 2; ++i) {
    std::memcpy(&bytes[20 + 16 * i], "FLAG    TGA", 11);
    MkPutU32(bytes, 20 + 16 * i + 12, static_cast<uint32_t>(68 + 3 * i));
  }
  MkPutU32(bytes, 20 + 16 * 2 + 12, 74);
  bytes[71] = 'N';
  u32 size = 0;
  const u8* member = GrpFindMember(Block(bytes), "flag.tga", &size);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(member[0], 'N');
}

TEST_F(GroupTest, DamagedArchivesGiveNoMember) {
  // Entry 2 is FLAG.TGA: its offset sits at 20 + 16 x 2 + 12 and its end at the next entry.
  const size_t flagOffset = 20 + 16 * 2 + 12;
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = archive_;
    MkPutU32(bytes, at, value);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // In the third case the entries fit the block but the closing entry does not, as the division
  // leaves less than 16 bytes. In the fourth the 10 bytes cut are more than README's 9, so
  // FLAG.TGA loses its last byte.
  const std::vector<Case> cases = {
      {"a block shorter than the header", std::vector<uint8_t>(archive_.begin(), archive_.begin() + 12)},
      {"a count past the block", with(8, 0xFFFFFFFF)},
      {"a count whose directory just overruns", with(8, static_cast<uint32_t>((archive_.size() - 20) / 16))},
      {"a cut archive", std::vector<uint8_t>(archive_.begin(), archive_.end() - 10)},
      {"a member that starts past the block", with(flagOffset, 0x7FFFFFF0)},
      {"a member that ends before it starts", with(flagOffset + 16, 0)},
  };
  for (const Case& c : cases) {
    u32 size = 7;
    EXPECT_EQ(GrpFindMember(Block(c.bytes), "FLAG.TGA", &size), nullptr) << c.what;
    EXPECT_EQ(size, 0u) << c.what;
  }
  // A damaged entry spoils only its own member.
  u32 size = 0;
  // The altered word is also the end of entry 1, so entry 0 is asked for: its start and end are
  // untouched.
  EXPECT_NE(GrpFindMember(Block(with(flagOffset, 0x7FFFFFF0)), "01dsc001.tga", &size), nullptr);
  EXPECT_EQ(size, 800u);
}

TEST_F(GroupTest, FilesThatCannotBeArchivesAreNotLoaded) {
  // Usage has to be back at this figure after each refusal, which shows that the loader frees the
  // block of a file it turns down.
  const u32 before = MemGetUsage(nullptr);
  struct Case {
    const char* what;
    std::string content;
  };
  std::string badCount(archive_.begin(), archive_.end());
  // The count sits little-endian at byte 8, so byte 11 is its top byte and 5 becomes 0x7F000005
  // entries.
  badCount[11] = '\x7F';
  const Case cases[] = {
      {"an empty file", ""},
      {"a text file", "not an archive\n"},
      {"an archive whose directory runs past its end", badCount},
  };
  for (const Case& c : cases) {
    const std::string path = folder_ / "BAD.GRP";
    WriteFile(path, c.content);
    EXPECT_EQ(GrpLoadFile(kNoFolder, path.c_str()), 0) << c.what;
    EXPECT_EQ(MemGetUsage(nullptr), before) << c.what;
  }
  // A missing archive is not fatal.
  EXPECT_EQ(GrpLoadFile(kNoFolder, (folder_ / "NONE.GRP").c_str()), 0);
}

}  // namespace
