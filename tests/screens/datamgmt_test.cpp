// Data management: the folders of each subject, the install and the removal against a start
// folder and a CD folder of the test's own (sizes about the copy's chunk, a language subfolder),
// the free-space rule with its 5 MB reserve, a read that fails part-way, a removal where the
// CD's folder is the hard disc's, and the course button's road through its question.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/setup.h"
#include "core/textids.h"
#include "platform/files.h"
#include "screens/datamgmt.h"
#include "screens/screenfixture.h"
#include "support/process.h"
#include "window/dialogue.h"

namespace {

using screentest::ScreenTest;
namespace stdfs = std::filesystem;

// The term `i * 13` alone repeats every 256 bytes, so equal blocks could be swapped or written
// twice unnoticed; `i / 509` adds one more every 509 bytes and breaks that repeat. With seed 1,
// byte 0 is 1, byte 1 is 14, and byte 509 is 219 where the plain term would give 218. The seed
// keeps files of equal length apart.
std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 13 + seed + i / 509);
  return bytes;
}

// Turns a host path into the drive form the setup code takes: /tmp/x/start becomes C:\tmp\x\start.
// The path must be absolute, and no backslash is added at the end, so a caller that needs one
// appends it.
std::string Dos(const stdfs::path& path) {
  std::string text = "C:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// Gives each test a hard-disc start folder on C and a CD folder mapped as drive D, both below the
// current folder. The start folder, CD letter, drive map and installed marks are global to the
// program, so whatever SetUp or a test changes here must be undone in TearDown.
class DataManagement : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    start_ = stdfs::current_path() / "start";
    cd_ = stdfs::current_path() / "disc";
    stdfs::create_directories(start_);
    stdfs::create_directories(cd_ / "TEEMARK");
    fs::SetDriveRoot('D', cd_.string(), fs::DriveClass::CdRom);
    // The old start folder and CD letter are read before the calls below overwrite them; TearDown
    // has no other source for them.
    previousStart_ = SetupGetStartFolder();
    previousCd_ = SetupGetCdDriveLetter();
    SetupSetStartFolder(Dos(start_).c_str());
    ASSERT_EQ(SetupSetCdDriveLetter('D'), 0);
    // 4 GB free, so that the host's real disc never decides whether an install fits. Only the
    // reserve test sets a smaller figure.
    fs::SetFreeSpaceForTest('C', 1ull << 32);
  }
  // GoogleTest runs this even after a fatal failure in SetUp or the test body, so a read hook or
  // free-space figure left by an aborted test is cleared here. The installed marks are reset while
  // the start folder is still the test's own, before the previous one is put back.
  void TearDown() override {
    fs::SetReadHook({});
    fs::SetFreeSpaceForTest('C', std::nullopt);
    SetupSetCourseInstalled(3, 0);
    SetupRemoveSwing(0x85);
    SetupRemoveSwing(0x05);
    SetupSetLessonsInstalled(0);
    SetupSetStartFolder(previousStart_.c_str());
    if (previousCd_ != 0) SetupSetCdDriveLetter(previousCd_);
    fs::RemoveDrive('D');
    ScreenTest::TearDown();
  }

  // The demo course's general folder on the disc: three files about the copy's chunk and one
  // in the language subfolder; their sizes add up to `Bytes()`.
  void MakeDiscCourse() {
    const stdfs::path general = cd_ / "TEEMARK" / "course03" / "GENERAL";
    stdfs::create_directories(general / "English");
    // The sizes cover the edges of a chunked copy: less than one chunk, two chunks with a tail of
    // 5 bytes, and exactly one chunk with nothing left over.
    files_ = {{general / "HOLE01.LST", Pattern(10, 1)},
              {general / "BIG.DAT", Pattern(2 * kFilCopyChunk + 5, 2)},
              {general / "EXACT.DAT", Pattern(kFilCopyChunk, 3)},
              {general / "English" / "TEXT.ENG", Pattern(300, 4)}};
    for (const auto& [path, bytes] : files_) testsupport::WriteFile(path, bytes);
  }
  // Comes to 3 * kFilCopyChunk + 315. The sum is written out by hand, so it has to change together
  // with the sizes in `files_`.
  static u64 Bytes() { return 10 + 2 * kFilCopyChunk + 5 + kFilCopyChunk + 300; }
  // Where each disc file lands on the hard disc.
  stdfs::path Landed(const stdfs::path& disc) const {
    // Swaps the disc's TEEMARK root for the start folder and keeps the rest:
    // TEEMARK/course03/GENERAL/BIG.DAT lands at course03/GENERAL/BIG.DAT.
    return start_ / stdfs::relative(disc, cd_ / "TEEMARK");
  }

  stdfs::path start_, cd_;
  // Disc path and contents of each file. Empty until MakeDiscCourse runs, and a loop over it would
  // then check nothing.
  std::vector<std::pair<stdfs::path, std::string>> files_;
  std::string previousStart_;
  // 0 means there was no letter to put back.
  char previousCd_ = 0;
};

TEST_F(DataManagement, EachSubjectHasItsFolders) {
  const std::string disc = "D:\\TEEMARK\\";
  const std::string hard = Dos(start_) + "\\";
  struct Case {
    DmSubject subject;
    u32 item;
    std::string relative;
    bool language;
  };
  // Course 112 shares the numbering of course 12 in its folder name. In a swing code the top bit
  // picks FPLR or MPLR and the low seven bits are the number: 0x85 gives FPLR0005, 0x05 MPLR0005,
  // and 0xFF the highest, FPLR0127.
  for (const Case& c : {Case{DmSubject::kCourse, 3, "course03\\GENERAL\\", true},
                        Case{DmSubject::kCourse, 112, "course12\\GENERAL\\", true},
                        Case{DmSubject::kSwing, 0x85, "SWINGS\\FPLR0005\\", false},
                        Case{DmSubject::kSwing, 0x05, "SWINGS\\MPLR0005\\", false},
                        Case{DmSubject::kSwing, 0xFF, "SWINGS\\FPLR0127\\", false},
                        Case{DmSubject::kLessons, 0, "LESSONS\\", true},
                        Case{DmSubject::kData, 0, "DATA\\", false}}) {
    SCOPED_TRACE(c.relative);
    const DmFolders f = DmGetFolders(c.subject, c.item);
    EXPECT_EQ(f.source, disc + c.relative);
    EXPECT_EQ(f.destination, hard + c.relative);
    // Courses and lessons each have their own language setting. Swings and data take the lessons'
    // name here too, but it goes unused because their language folders must be empty strings.
    const std::string language = c.subject == DmSubject::kCourse ? SetupGetCourseLangName()
                                                                 : SetupGetLessonLangName();
    EXPECT_EQ(f.sourceLanguage, c.language ? disc + c.relative + language + "\\" : "");
    EXPECT_EQ(f.destinationLanguage, c.language ? hard + c.relative + language + "\\" : "");
  }
}

TEST_F(DataManagement, ACourseIsCopiedWholeRecordedAndRemovedWithItsFoldersKept) {
  MakeDiscCourse();
  EXPECT_EQ(DmMeasureSubject(DmSubject::kCourse, 3), Bytes());
  ASSERT_EQ(DmInstallSubject(DmSubject::kCourse, 3), DmResult::kDone);
  for (const auto& [path, bytes] : files_) {
    EXPECT_EQ(testsupport::ReadFile(Landed(path)), bytes) << path;
  }
  EXPECT_EQ(SetupIsCourseInstalled(3), 1);
  EXPECT_NE(testsupport::ReadFile(start_ / "teemark.ini").find("Courses=03"), std::string::npos);
  ASSERT_EQ(DmRemoveSubject(DmSubject::kCourse, 3), DmResult::kDone);
  for (const auto& [path, bytes] : files_) EXPECT_FALSE(stdfs::exists(Landed(path))) << path;
  // Removal deletes files, not folders: even the innermost language folder is still there.
  EXPECT_TRUE(stdfs::is_directory(start_ / "course03" / "GENERAL" / "English"));
  EXPECT_EQ(SetupIsCourseInstalled(3), 0);
  // The disc keeps its files.
  for (const auto& [path, bytes] : files_) EXPECT_TRUE(stdfs::exists(path));
}

TEST_F(DataManagement, SwingSetsOfBothKindsGoInAndOut) {
  // Both sets have number 5 and differ only in the top bit. The code also seeds the contents, so a
  // copy taken from the other kind's folder would not match.
  for (const auto& [code, folder] : {std::pair<u8, const char*>{0x85, "FPLR0005"}, {0x05, "MPLR0005"}}) {
    SCOPED_TRACE(folder);
    const stdfs::path disc = cd_ / "TEEMARK" / "SWINGS" / folder;
    stdfs::create_directories(disc);
    testsupport::WriteFile(disc / "DR000.S16", Pattern(5000, code));
    ASSERT_EQ(DmInstallSubject(DmSubject::kSwing, code), DmResult::kDone);
    EXPECT_EQ(testsupport::ReadFile(start_ / "SWINGS" / folder / "DR000.S16"), Pattern(5000, code));
    EXPECT_EQ(SetupIsSwingInstalled(code), 1);
    ASSERT_EQ(DmRemoveSubject(DmSubject::kSwing, code), DmResult::kDone);
    EXPECT_FALSE(stdfs::exists(start_ / "SWINGS" / folder / "DR000.S16"));
    EXPECT_TRUE(stdfs::is_directory(start_ / "SWINGS" / folder));
    EXPECT_EQ(SetupIsSwingInstalled(code), 0);
  }
}

TEST_F(DataManagement, FreeSpaceKeepsAFiveMegabyteReserve) {
  MakeDiscCourse();
  constexpr u64 kReserve = 0x500000;
  // The free space is measured in whole clusters of 4096 bytes by the platform's hook.
  const u64 needed = (Bytes() + kReserve + 4095) / 4096 * 4096;
  fs::SetFreeSpaceForTest('C', needed - 4096);
  EXPECT_EQ(DmInstallSubject(DmSubject::kCourse, 3), DmResult::kNoSpace);
  // The refusal comes before anything is created, so not even the course's folder may exist.
  EXPECT_FALSE(stdfs::exists(start_ / "course03"));
  EXPECT_EQ(SetupIsCourseInstalled(3), 0);
  u32 want = 0;
  // DmCheckCourseSpace takes no course number and works on the current course. The size it hands
  // back is that of the files alone, without the reserve.
  CrsSetCurrentCourse(3);
  EXPECT_EQ(DmCheckCourseSpace(&want), kErrWriteFileNamed);
  EXPECT_EQ(want, Bytes());
  fs::SetFreeSpaceForTest('C', needed);
  EXPECT_EQ(DmInstallSubject(DmSubject::kCourse, 3), DmResult::kDone);
}

TEST_F(DataManagement, AReadThatFailsPartWayLeavesNothingInstalled) {
  MakeDiscCourse();
  // Reads go through the platform; the fourth fails (inside the big file).
  int reads = 0;
  // Only the fourth call returns false and later reads succeed again, so a copy that ignored the
  // failure would run on to the end. The lambda holds `reads` by reference and must not outlive
  // it.
  fs::SetReadHook([&reads](size_t) { return ++reads != 4; });
  EXPECT_EQ(DmInstallSubject(DmSubject::kCourse, 3), DmResult::kCopyFailed);
  fs::SetReadHook({});
  EXPECT_EQ(SetupIsCourseInstalled(3), 0);
  // Covers every file, so those copied whole before the failure have to be gone as well.
  for (const auto& [path, bytes] : files_) EXPECT_FALSE(stdfs::exists(Landed(path))) << path;
}

TEST_F(DataManagement, RemovalRefusesWhereTheHardDiscCopyIsTheOnlyOne) {
  MakeDiscCourse();
  ASSERT_EQ(DmInstallSubject(DmSubject::kCourse, 3), DmResult::kDone);
  // The disc's folder is the hard disc's under another name.
  stdfs::remove_all(cd_ / "TEEMARK" / "course03");
  // Through this link the disc path shows the very files the removal would delete, so finding them
  // there does not prove that a second copy exists.
  stdfs::create_directory_symlink(start_ / "course03", cd_ / "TEEMARK" / "course03");
  EXPECT_EQ(DmRemoveSubject(DmSubject::kCourse, 3), DmResult::kRefused);
  EXPECT_TRUE(stdfs::exists(start_ / "course03" / "GENERAL" / "BIG.DAT"));
  EXPECT_EQ(SetupIsCourseInstalled(3), 1);
  // No disc at all.
  stdfs::remove(cd_ / "TEEMARK" / "course03");
  // stdfs::remove took away the link and not the folder behind it, so the hard disc's copy is
  // still complete here.
  EXPECT_EQ(DmRemoveSubject(DmSubject::kCourse, 3), DmResult::kRefused);
  EXPECT_TRUE(stdfs::exists(start_ / "course03" / "GENERAL" / "BIG.DAT"));
  // And nothing to install from.
  EXPECT_EQ(DmInstallSubject(DmSubject::kLessons, 0), DmResult::kNoDisc);
}

TEST_F(DataManagement, TheCourseButtonAsksThenInstallsAndOffersTheRemoval) {
  MakeDiscCourse();
  WinHandle screen = 0;
  // A bare window of the course select class is enough as a parent, and the button is tested
  // without the rest of the screen.
  ASSERT_EQ(WinCreateWindow(&screen, 1000, 206, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 8), 0);
  ScreenSetCurrentID(1000);
  ASSERT_EQ(DmCreateCourseButton(screen, 3), 0);
  const WindowRecord& button = WinGetRecord(Handle(1013));
  EXPECT_EQ(button.classId, 253);
  EXPECT_EQ(button.x, 105);
  EXPECT_EQ(button.y, 310);
  EXPECT_EQ(Text(Handle(1013)).text, kTxtInstall);
  WinSendMessage(Handle(1013), kWmLeftUp, 0, 0);
  ASSERT_TRUE(WinIsMessageDialogOpen());
  // The dialogue's first button confirms the install (class 257).
  WinHandle confirm = 0;
  // The dialogue's children are searched by class because the button's id is not known here: 257
  // confirms an install, 261 a removal.
  for (WinHandle child : Children(Handle(kWinDialogueId))) {
    if (WinGetWindowClass(child) == 257) confirm = child;
  }
  ASSERT_NE(confirm, 0);
  WinSendMessage(confirm, kWmLeftUp, 0, 0);
  // WinSendMessage returns only after the click is handled, so the dialogue, the copy and the new
  // button text can be checked at once.
  EXPECT_FALSE(WinIsMessageDialogOpen());
  EXPECT_EQ(SetupIsCourseInstalled(3), 1);
  EXPECT_EQ(Text(Handle(1013)).text, kTxtRemove);
  WinSendMessage(Handle(1013), kWmLeftUp, 0, 0);
  // Cleared so that a handle left from the first dialogue cannot satisfy the assertion below.
  confirm = 0;
  for (WinHandle child : Children(Handle(kWinDialogueId))) {
    if (WinGetWindowClass(child) == 261) confirm = child;
  }
  ASSERT_NE(confirm, 0);
  WinSendMessage(confirm, kWmLeftUp, 0, 0);
  EXPECT_EQ(SetupIsCourseInstalled(3), 0);
  EXPECT_EQ(Text(Handle(1013)).text, kTxtInstall);
  EXPECT_FALSE(stdfs::exists(start_ / "course03" / "GENERAL" / "BIG.DAT"));
}

}  // namespace
