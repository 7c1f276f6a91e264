/*
 * Tests the system options, from their built-in values through setting and toggling to the record
 * saved in SYSOPTS.CFG. A test starts memory first, because the defaults depend on the memory
 * class, then loads the options, with or without a file it has written, and reads them back by
 * number. The options are process-wide, so each test loads them anew. Byte offsets used here
 * follow the layout spelled out in the test of the saved file.
 */
#include "core/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/memory.h"
#include "core/setup.h"
#include "platform/files.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;
namespace stdfs = std::filesystem;

using Record = std::array<u8, kOptFileSize>;

// The options of every test come from (or go to) SYSOPTS.CFG in a folder of its own. The
// machine has 64 MB (memory class 4) unless a test says otherwise before MemInit.
class SystemOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = stdfs::current_path();
    stdfs::current_path(folder_.path());
    fs::ClearDrives();
    // Maps drive C to the root of the host's file tree, after dropping whatever drives an earlier
    // test left.
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
  }
  void TearDown() override { stdfs::current_path(previous_); }

  static void StartMemory(const char* megabytes) {
    setenv("TEEMARK_MEMORY_MB", megabytes, 1);
    MemInit(0x880000, 17301504);
  }
  // A smaller size writes a cut-off record. It must not exceed kOptFileSize, or the string would
  // read past the array.
  void WriteRecord(const Record& bytes, size_t size = kOptFileSize) {
    WriteFile(folder_ / "SYSOPTS.CFG",
              std::string(reinterpret_cast<const char*>(bytes.data()), size));
  }

  TempFolder folder_;
  stdfs::path previous_;
};

// As shipped: 1 and 3 to 11 and 18 to 24 on; volumes 100 but 15 at 80; 25 at 100; 26 at 33.
constexpr u16 kDefaults[kOptCount] = {0,   1,  0,   1,   1, 1, 1, 1, 1, 1, 1, 1,   0, 100,
                                      100, 80, 100, 100, 1, 1, 1, 1, 1, 1, 1, 100, 33};

TEST_F(SystemOptions, WithoutAFileTheBuiltInOptionsApply) {
  StartMemory("64");
  ASSERT_EQ(OptLoadOptions(), 0);
  for (u16 option = 0; option < kOptCount; ++option) {
    EXPECT_EQ(OptGetOption(option), kDefaults[option]) << option;
  }
  EXPECT_EQ(OptGetNextPlayerNumber(), 0u);
  EXPECT_FALSE(testsupport::FileExists(folder_ / "SYSOPTS.CFG"));  // loading writes nothing
}

TEST_F(SystemOptions, ASmallMachineStartsWithoutTheCostlyOptions) {
  StartMemory("20");  // a budget of 8.5 MB: memory class 2
  ASSERT_EQ(MemGetMemoryClass(), 2);
  ASSERT_EQ(OptLoadOptions(), 0);
  // With memory class 2 these four start off although kDefaults has them on; the neighbours in the
  // next line stay on.
  for (u16 option : {6, 7, 8, 24}) EXPECT_EQ(OptGetOption(option), 0) << option;
  for (u16 option : {5, 9, 22, 23}) EXPECT_EQ(OptGetOption(option), 1) << option;
}

TEST_F(SystemOptions, ASetUpInAnotherLanguageStartsMetric) {
  StartMemory("64");
  WriteFile(folder_ / "teemark.ini", "[Miscellaneous]\nLanguage=Deutsch\n");
  // The language must be known before the options are loaded, since it decides the default of
  // option 11. Option 10 shows that the others are left alone.
  ASSERT_EQ(SetupReadIniFile(), 1);
  ASSERT_EQ(OptLoadOptions(), 0);
  EXPECT_EQ(OptGetOption(11), 0);
  EXPECT_EQ(OptGetOption(10), 1);
}

TEST_F(SystemOptions, TheFileIsReadFieldByFieldAndClamped) {
  StartMemory("64");
  struct Case {
    size_t offset;
    u8 stored;
    u16 option;
    u16 expected;
  };
  // Three rules meet here. Options 13 to 17 are cut to 127, so 200 becomes 127. Option 25 keeps
  // values up to 127, but a larger one falls back to 100, so 130 gives 100. Option 26 is cut to
  // 100.
  const Case cases[] = {
      {7, 200, 13, 127},  {8, 128, 14, 127},  {11, 127, 17, 127}, {9, 0, 15, 0},
      {12, 120, 25, 120}, {12, 127, 25, 127}, {12, 130, 25, 100}, {12, 255, 25, 100},
      {13, 150, 26, 100}, {13, 100, 26, 100}, {13, 42, 26, 42},
  };
  for (const Case& c : cases) {
    Record bytes{};
    bytes[c.offset] = c.stored;
    WriteRecord(bytes);
    ASSERT_EQ(OptLoadOptions(), 0);
    EXPECT_EQ(OptGetOption(c.option), c.expected)
        << "offset " << c.offset << " = " << int(c.stored);
  }
  // A word of option 26 above 255 is clamped too.
  Record bytes{};
  // The two bytes form 0x012C = 300. The low byte alone would be 44 and pass as valid, so the
  // limit has to be applied to the whole word.
  bytes[13] = 0x2C;
  bytes[14] = 0x01;
  WriteRecord(bytes);
  ASSERT_EQ(OptLoadOptions(), 0);
  EXPECT_EQ(OptGetOption(26), 100);
}

TEST_F(SystemOptions, EachFlagHasItsOwnBit) {
  StartMemory("64");
  struct Case {
    size_t offset;
    u8 bit;
    u16 option;
  };
  // Offset 4 holds options 1 to 8 from the lowest bit up. Offset 5 holds 9 to 12 and then, past
  // the volumes 13 to 17, options 18 to 21, so bit 0x10 is option 18. Offset 6 holds 22 to 24.
  const Case cases[] = {
      {4, 0x01, 1},  {4, 0x80, 8},  {5, 0x01, 9},  {5, 0x08, 12},
      {5, 0x10, 18}, {5, 0x80, 21}, {6, 0x01, 22}, {6, 0x04, 24},
  };
  for (const Case& c : cases) {
    Record bytes{};
    bytes[c.offset] = c.bit;
    WriteRecord(bytes);
    ASSERT_EQ(OptLoadOptions(), 0);
    for (u16 option = 1; option <= 24; ++option) {
      if (option >= 13 && option <= 17) continue;
      EXPECT_EQ(OptGetOption(option), option == c.option ? 1 : 0) << c.option << " vs " << option;
    }
  }
}

TEST_F(SystemOptions, TheSavedFileIsTheRecordLittleEndian) {
  StartMemory("64");
  ASSERT_EQ(OptLoadOptions(), 0);
  OptSetOption(0, 0xBEEF);
  OptSetOption(2, 1);
  OptSetOption(12, 1);
  OptSetOption(24, 0);
  OptSetOption(16, 7);
  OptSetOption(26, 99);
  OptAdvancePlayerNumber();                         // saves
  // Words are stored low byte first, so 0xBEEF becomes EF BE. With options 22 and 23 on and 24
  // off, the third flag byte is 1 + 2 = 3.
  const Record expected = {0,    1,                 // written by the saver
                           0xEF, 0xBE,              // option 0
                           0xFF,                    // options 1 to 8 all on
                           0xFF,                    // 9 to 12 and 18 to 21 on
                           0x03,                    // 22, 23 on, 24 off
                           100,  100,  80, 7, 100,  // options 13 to 17
                           100,                     // option 25
                           99,   0,                 // option 26
                           1,    0,    0,  0,       // next player number
                           0,    0,    0,  0, 0};
  const std::string file = ReadFile(folder_ / "SYSOPTS.CFG");
  ASSERT_EQ(file.size(), kOptFileSize);
  EXPECT_EQ(Record(OptEncodeRecord()), expected);
  EXPECT_EQ(file, std::string(reinterpret_cast<const char*>(expected.data()), kOptFileSize));

  // Read back by a later start.
  OptSetOption(0, 0);
  // Option 0 was just cleared in memory without saving, so getting 0xBEEF back proves that the
  // value came from the file.
  ASSERT_EQ(OptLoadOptions(), 0);
  EXPECT_EQ(OptGetOption(0), 0xBEEF);
  EXPECT_EQ(OptGetOption(12), 1);
  EXPECT_EQ(OptGetOption(16), 7);
  EXPECT_EQ(OptGetNextPlayerNumber(), 1u);
}

TEST_F(SystemOptions, SettingTakesTheBitsEachKindHolds) {
  StartMemory("64");
  ASSERT_EQ(OptLoadOptions(), 0);
  struct Case {
    u16 option;
    u16 value;
    u16 expected;
  };
  // Setting cuts to the width of the field and does not clamp as loading does. A flag keeps the
  // lowest bit, so 2 gives 0 and 3 gives 1. Option 26 keeps a byte, 300 - 256 = 44, and option 13
  // may hold 255. Numbers past 26 are ignored and read as 0.
  const Case cases[] = {
      {3, 2, 0},         {3, 3, 1},           {26, 300, 44},  {13, 0x1FF, 255},
      {25, 0x180, 0x80}, {0, 0xFFFF, 0xFFFF}, {18, 1, 0},  // no sound system in this build: sound
                                                           // stays off
      {18, 0, 0},        {27, 1, 0},          {0xFFFF, 1, 0},
  };
  for (const Case& c : cases) {
    OptSetOption(c.option, c.value);
    EXPECT_EQ(OptGetOption(c.option), c.expected) << c.option << " = " << c.value;
  }
}

TEST_F(SystemOptions, ToggleFlipsFlagsOnly) {
  StartMemory("64");
  ASSERT_EQ(OptLoadOptions(), 0);
  OptToggleOption(3);
  EXPECT_EQ(OptGetOption(3), 0);
  OptToggleOption(3);
  EXPECT_EQ(OptGetOption(3), 1);
  // Volumes and the word of option 0 are not flags and must come through a toggle unchanged.
  OptToggleOption(13);
  EXPECT_EQ(OptGetOption(13), 100);
  OptToggleOption(25);
  EXPECT_EQ(OptGetOption(25), 100);
  OptToggleOption(0);
  EXPECT_EQ(OptGetOption(0), 0);
  OptToggleOption(12);
  EXPECT_EQ(OptGetOption(12), 1);
}

TEST_F(SystemOptions, OptionsFiveToSevenAreTestedTogether) {
  StartMemory("64");
  ASSERT_EQ(OptLoadOptions(), 0);
  EXPECT_EQ(OptTestOptions5To7(), 1);
  // One of the three being on is enough for a 1; the answer is 0 once all are off.
  for (u16 option : {5, 6, 7}) OptSetOption(option, 0);
  EXPECT_EQ(OptTestOptions5To7(), 0);
  OptSetOption(7, 1);
  EXPECT_EQ(OptTestOptions5To7(), 1);
}

TEST_F(SystemOptions, AShortFileIsNoRecordAndALongOneIsReadForItsFirstBytes) {
  StartMemory("64");
  Record bytes{};
  bytes.fill(0);
  bytes[7] = 5;
  // Even 10 bytes, which already include the 5 at offset 7, must not be used in part: option 13
  // stays at its default of 100.
  for (size_t size : {size_t{0}, size_t{1}, size_t{10}, size_t{23}}) {
    WriteRecord(bytes, size);
    ASSERT_EQ(OptLoadOptions(), 0) << size;
    EXPECT_EQ(OptGetOption(13), 100) << size;  // the defaults
    EXPECT_EQ(OptGetOption(1), 1) << size;
  }
  WriteFile(folder_ / "SYSOPTS.CFG",
            std::string(reinterpret_cast<const char*>(bytes.data()), kOptFileSize) + "trailing");
  ASSERT_EQ(OptLoadOptions(), 0);
  EXPECT_EQ(OptGetOption(13), 5);
  EXPECT_EQ(OptGetOption(1), 0);
}

TEST_F(SystemOptions, GarbledFilesGiveOptionsInTheirRanges) {
  StartMemory("64");
  // The fixed seed makes mt19937 give the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(2024);
  for (int round = 0; round < 50; ++round) {
    Record bytes;
    for (u8& b : bytes) b = static_cast<u8>(random());
    WriteRecord(bytes);
    ASSERT_EQ(OptLoadOptions(), 0);
    // Option 0 is left out because any 16-bit value is valid for it.
    for (u16 option = 1; option <= 24; ++option) {
      const u16 value = OptGetOption(option);
      if (option >= 13 && option <= 17) {
        EXPECT_LE(value, 127);
      } else {
        EXPECT_LE(value, 1);
      }
    }
    EXPECT_LE(OptGetOption(25), 127);
    EXPECT_LE(OptGetOption(26), 100);
    // What was loaded saves back to the same option values.
    const Record saved = OptEncodeRecord();
    // Compares two encodings and not the random input, since loading clamps values and the first
    // encoding can differ from the file.
    OptDecodeRecord(saved);
    EXPECT_EQ(OptEncodeRecord(), saved);
  }
}

}  // namespace
