/*
 * Checks how drives are classed, scanned and measured, with drive letters mapped onto temporary
 * folders so that a test chooses which drives exist. A test adds its drives, puts a CD letter in
 * the set-up record where it matters, runs the scan, then reads the recorded path and the first
 * and last CD-ROM letters. The drive table is global, so the fixture empties it before and after
 * each test.
 */
#include "core/drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/memory.h"
#include "core/setup.h"
#include "platform/files.h"
#include "support/process.h"

namespace {

using testsupport::TempFolder;
namespace stdfs = std::filesystem;

class Drives : public ::testing::Test {
 protected:
  void SetUp() override { fs::ClearDrives(); }
  void TearDown() override {
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
  }
  // A drive of the given class on a folder of its own.
  void AddDrive(char letter, fs::DriveClass driveClass) {
    const std::string folder = root_ / std::string(1, letter);
    stdfs::create_directories(folder);
    fs::SetDriveRoot(letter, folder, driveClass);
  }

  TempFolder root_;
};

TEST_F(Drives, SystemDriveTypesBecomeTheTablesClasses) {
  struct Case {
    char letter;
    fs::DriveClass system;
    u8 expected;
  };
  // Three of the seven system types, remote, RAM disc and no root, share kDrvNotLocal.
  const Case cases[] = {
      {'A', fs::DriveClass::Removable, kDrvRemovable}, {'C', fs::DriveClass::Fixed, kDrvFixed},
      {'D', fs::DriveClass::CdRom, kDrvCdRom},         {'F', fs::DriveClass::Remote, kDrvNotLocal},
      {'R', fs::DriveClass::RamDisk, kDrvNotLocal},    {'U', fs::DriveClass::Unknown, kDrvUnknown},
      {'N', fs::DriveClass::NoRoot, kDrvNotLocal},
  };
  for (const Case& c : cases) AddDrive(c.letter, c.system);
  for (const Case& c : cases) EXPECT_EQ(DrvGetDriveClass(c.letter), c.expected) << c.letter;
  EXPECT_EQ(DrvGetDriveClass('Z'), kDrvNotLocal);  // no drive at all
}

TEST_F(Drives, TheScanRecordsTheCdRomTheSetUpNamesOrElseTheFirst) {
  AddDrive('C', fs::DriveClass::Fixed);
  AddDrive('D', fs::DriveClass::Fixed);
  AddDrive('E', fs::DriveClass::CdRom);
  AddDrive('G', fs::DriveClass::CdRom);
  struct Case {
    char named;
    const char* recorded;
  };
  const Case cases[] = {
      {'G', "G:\\TEEMARK\\"},
      {'D', "E:\\TEEMARK\\"},  // D is a hard disc
      {'Q', "E:\\TEEMARK\\"},  // Q does not exist
  };
  for (const Case& c : cases) {
    SetupSetCdDriveLetter(c.named);
    DrvScanDrives();
    EXPECT_STREQ(SetupGetCdPath(), c.recorded) << c.named;
  }
  EXPECT_EQ(DrvGetFirstCdRom(), 'E');
  EXPECT_EQ(DrvGetLastCdRom(), 'G');
  // The index counts from A as 0, so 4 is E and 6 is G.
  for (u8 index = 0; index < 26; ++index) {
    EXPECT_EQ(DrvIsCdRom(index), (index == 4 || index == 6) ? 1 : 0) << int(index);
  }
  EXPECT_EQ(DrvIsCdRom(26), 0);
}

TEST_F(Drives, TheSetUpFileIsWrittenOnlyWhenTheDataDriveChanges) {
  AddDrive('C', fs::DriveClass::Fixed);
  AddDrive('E', fs::DriveClass::CdRom);
  SetupSetCdDriveLetter('E');
  EXPECT_EQ(DrvScanDrives(), 0);  // already E: nothing to write
  EXPECT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\");

  // K has no drive, so the scan falls back to E, and going from K to E counts as a change.
  SetupSetCdDriveLetter('K');
  EXPECT_EQ(DrvScanDrives(), 1);
  EXPECT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\");
  EXPECT_EQ(DrvRecordDataDrive('e'), 0);
  // F is recorded although no drive F exists.
  EXPECT_EQ(DrvRecordDataDrive('F'), 1);
  EXPECT_STREQ(SetupGetCdPath(), "F:\\TEEMARK\\");
  EXPECT_EQ(DrvRecordDataDrive(0), 0);
  EXPECT_STREQ(SetupGetCdPath(), "F:\\TEEMARK\\");
}

TEST_F(Drives, WithoutACdRomTheRecordedCdPathIsKept) {
  AddDrive('C', fs::DriveClass::Fixed);
  // With no CD-ROM to fall back on, D stays recorded although there is no drive D.
  SetupSetCdDriveLetter('D');
  EXPECT_EQ(DrvScanDrives(), 0);
  EXPECT_STREQ(SetupGetCdPath(), "D:\\TEEMARK\\");
  EXPECT_EQ(DrvGetFirstCdRom(), 0);
  EXPECT_EQ(DrvGetLastCdRom(), 0);
  EXPECT_EQ(DrvIsCdRom(3), 0);
}

TEST_F(Drives, FreeSpaceKeepsAFiveMegabyteReserve) {
  AddDrive('C', fs::DriveClass::Fixed);
  struct Case {
    u64 freeBytes;
    u32 expected;
  };
  // 7 MB is 7340032 bytes, and taking off 5242880 leaves 2097152; 3 MB would go below zero and is
  // held at 0. 5 GB less the reserve still exceeds 32 bits, so the answer stops at 0xFFFFFFFF.
  const Case cases[] = {
      {3u << 20, 0},
      {5u << 20, 0},
      {7u << 20, 2097152},
      {u64{5} << 30, 0xFFFFFFFFu},  // more than 4 GB does not wrap round to a small number
  };
  for (const Case& c : cases) {
    fs::SetFreeSpaceForTest('C', c.freeBytes);
    EXPECT_EQ(DrvGetFreeSpace('C'), c.expected) << c.freeBytes;
  }
  EXPECT_EQ(DrvGetClusterSize('C'), 4096u);
  EXPECT_EQ(DrvGetFreeSpace('Q'), 0u);
  EXPECT_EQ(DrvGetClusterSize('Q'), 0u);
  fs::SetFreeSpaceForTest('C', std::nullopt);
  EXPECT_GT(DrvGetClusterSize('C'), 0u);
}

TEST_F(Drives, TheFirstCdRomThatCanBeMadeCurrentIsFoundAndTheDriveRestored) {
  AddDrive('C', fs::DriveClass::Fixed);
  // None found is 255 here, where DrvGetFirstCdRom answers 0.
  EXPECT_EQ(DrvFindFirstCdRom(), 255);
  // E has the CD-ROM class but cannot be made current, so the search goes on to G and stops there,
  // before K.
  fs::SetDriveRoot('E', root_ / "gone", fs::DriveClass::CdRom);  // no folder behind it
  AddDrive('G', fs::DriveClass::CdRom);
  AddDrive('K', fs::DriveClass::CdRom);
  ASSERT_TRUE(fs::SetCurrentDrive('C'));
  EXPECT_EQ(DrvFindFirstCdRom(), 'G');
  EXPECT_EQ(fs::GetCurrentDrive(), 'C');
}

}  // namespace
