// mkdata's file writers: every generator relies on them to make the folders it writes into and
// to stop the run, with the path, when a file cannot be written.
#include "files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class MkdataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("mkdata_files_test_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string At(const std::string& relative) const { return (folder_ / relative).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  std::filesystem::path folder_;
};

TEST_F(MkdataFilesTest, ABinaryFileIsWrittenWholeIntoFoldersMadeOnTheWay) {
  // Zero and 0x1A bytes must pass untouched (the game's files are binary), and the folders above
  // the file need not exist yet.
  const std::vector<uint8_t> bytes = {0x00, 0x1A, 0x0D, 0x0A, 0xFF};
  const std::string path = At("course03/HOLE07/COLL07.LST");
  ASSERT_TRUE(MkWriteBytes(path, bytes));
  EXPECT_EQ(Read(path), std::string("\x00\x1A\x0D\x0A\xFF", 5));

  // Writing again replaces the file rather than adding to it.
  ASSERT_TRUE(MkWriteTextFile(path, "END\r\n"));
  EXPECT_EQ(Read(path), "END\r\n");

  ASSERT_TRUE(MkWriteBytes(At("EMPTY.HDN"), {}));
  EXPECT_TRUE(std::filesystem::exists(At("EMPTY.HDN")));
  EXPECT_EQ(std::filesystem::file_size(At("EMPTY.HDN")), 0u);
}

TEST_F(MkdataFilesTest, APathBlockedByAFileFailsWithoutThrowing) {
  // A plain file where a folder must go: neither the folder nor a file beneath it can be made.
  ASSERT_TRUE(MkWriteTextFile(At("DATA"), "not a folder"));
  EXPECT_FALSE(MkMakeFolder(At("DATA")));
  EXPECT_FALSE(MkMakeFolder(At("DATA/SFX")));
  EXPECT_FALSE(MkWriteBytes(At("DATA/SFX/CMNT.ENG"), std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(Read(At("DATA")), "not a folder");  // what stood there is left alone

  EXPECT_TRUE(MkMakeFolder(At("cd/TEEMARK/COURSES")));
  EXPECT_TRUE(MkMakeFolder(At("cd/TEEMARK/COURSES")));  // already there is fine
  EXPECT_TRUE(std::filesystem::is_directory(At("cd/TEEMARK/COURSES")));
}

}  // namespace
