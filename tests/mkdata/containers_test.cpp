#include "containers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"

namespace {

TEST(ContainerWriters, RefuseWhatTheFormatsCannotHold) {
  MkCrushFiles files;
  const std::vector<uint8_t> bytes = {1, 2, 3};
  struct ByType {
    const char* what;
    std::vector<MkCrushType> types;
    uint16_t numbering;
  };
  const std::vector<ByType> byType = {
      {"no types", {}, kMkCrushNumberingByType},
      {"an unknown numbering", {{"A01.JPG", 1, {bytes}}}, 0x1234},
      {"types of unequal counts", {{"A01.JPG", 1, {bytes, bytes}}, {"A01.SKY", 1, {bytes}}},
       kMkCrushNumberingByNumber},
      {"two types of one extension", {{"A01.JPG", 1, {bytes}}, {"B01.JPG", 1, {bytes}}},
       kMkCrushNumberingByType},
      {"a name too short for its digits", {{"1.JPG", 1, {bytes}}}, kMkCrushNumberingByType},
      {"letters where the number goes", {{"AB.JPG", 1, {bytes}}}, kMkCrushNumberingByType},
      {"numbers that outgrow their digits", {{"A99.JPG", 1, {bytes, bytes}}},
       kMkCrushNumberingByType},
      {"an extension too long", {{"A01.JPEG", 1, {bytes}}}, kMkCrushNumberingByType},
  };
  for (const ByType& c : byType) {
    EXPECT_FALSE(MkBuildCrushByType(c.types, c.numbering, &files)) << c.what;
  }
  EXPECT_FALSE(MkBuildCrushByName({}, &files));
  EXPECT_FALSE(MkBuildCrushByName({{"A.JPG", bytes}, {"a.jpg", bytes}}, &files));
  EXPECT_FALSE(MkBuildCrushByName({{std::string(255, 'A'), bytes}}, &files));

  std::vector<uint8_t> archive;
  for (const char* name : {"", ".TGA", "ABCDEFGHI.TGA", "A.TGAX", "A.B.C"}) {
    EXPECT_FALSE(MkBuildGroupArchive({{name, bytes}}, &archive)) << name;
  }
  EXPECT_FALSE(MkBuildGroupArchive({{"A.TGA", bytes}, {"a.tga", bytes}}, &archive));
}

TEST(ContainerWriters, GroupArchiveLayout) {
  std::vector<uint8_t> archive;
  ASSERT_TRUE(MkBuildGroupArchive({{"flag.tga", {9, 8, 7}}}, &archive));
  // Count 1 at 8, two directory entries from 20, the member right after them.
  ASSERT_EQ(archive.size(), 20u + 32 + 3);
  EXPECT_EQ(archive[8], 1);
  EXPECT_EQ(std::string(archive.begin() + 20, archive.begin() + 31), "FLAG    TGA");
  EXPECT_EQ(archive[32], 52);  // the member's offset
  EXPECT_EQ(archive[48], 55);  // the end entry
  EXPECT_EQ(archive[52], 9);
}

TEST(ContainerWriters, WriteBothFilesOfAConcatenatedDataFile) {
  testsupport::TempFolder folder;
  MkCrushFiles files;
  ASSERT_TRUE(MkBuildCrushByName({{"A.JPG", {1, 2}}, {"B.JPG", {3}}}, &files));
  ASSERT_TRUE(MkWriteCrushFiles(folder / "H/HOLE01.IND", folder / "H/HOLE01.CMP", files));
  EXPECT_EQ(testsupport::ReadFile(folder / "H/HOLE01.CMP"), std::string("\1\2\3"));
  EXPECT_EQ(testsupport::ReadFile(folder / "H/HOLE01.IND").size(), 12u + 2 * 266 + 2 * 4);
}

}  // namespace
