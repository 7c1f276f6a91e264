/*
 * Runs the file layer against a hard disc and two CD-ROM drives that are really temporary folders,
 * from single reads and opens up to whole-file loads, copies, folder making and searches. Tests
 * write real files, call the layer through game-style names such as C:\GAME\X.DAT, and compare
 * results, bytes on disc and the open counts. The platform's read hook sees each piece before it
 * is read, so it can both count pieces and make them fail. Fatal paths run in a child process and
 * are judged by its exit code and the error.txt it leaves. Drives, hook, retry question and the
 * recorded data drive are global, so what one step changes the next one sees.
 */
#include "core/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/drives.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/setup.h"
#include "platform/files.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;
namespace stdfs = std::filesystem;

// Drive C is a hard disc folder with the current folder C:\GAME; E and G are CD-ROM drives.
// The scan has run, so the set-up record names E as the data drive.
class FileLayer : public ::testing::Test {
 protected:
  // The folders must exist before the drives are mapped, and the drives before the scan, which can
  // only choose among mapped letters. The working folder becomes C's game folder, so names without
  // a drive, and error.txt, land there.
  void SetUp() override {
    previous_ = stdfs::current_path();
    for (const char* folder : {"c/game", "e/TEEMARK", "g/TEEMARK"}) {
      stdfs::create_directories(root_ / folder);
    }
    stdfs::current_path(root_ / "c/game");
    fs::ClearDrives();
    fs::SetDriveRoot('C', root_ / "c", fs::DriveClass::Fixed);
    fs::SetDriveRoot('E', root_ / "e", fs::DriveClass::CdRom);
    fs::SetDriveRoot('G', root_ / "g", fs::DriveClass::CdRom);
    DrvScanDrives();
    ASSERT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\");
    // The memory manager lives as long as the process, so only the first test to get here starts
    // it; the whole-file loads take their blocks from it.
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  }
  // The working folder moves out of the temporary tree before root_ is destroyed. Hooks set by the
  // tests capture the fixture or a test's local variables, so none may stay behind for a later
  // read.
  void TearDown() override {
    stdfs::current_path(previous_);
    fs::SetReadHook({});
    FilSetRetryQuestion(nullptr);
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
  }

  // The pieces that reach the system, counted by the platform's read hook.
  void CountReads() {
    // The hook is given the length asked for, not the length that arrives. Answering true lets the
    // piece through; false makes it fail.
    fs::SetReadHook([this](size_t length) {
      pieces_.push_back(length);
      return true;
    });
  }

  TempFolder root_;
  stdfs::path previous_;
  // Lengths in the order they were asked for. They pile up until cleared, so a test that counts
  // more than once must empty this first.
  std::vector<size_t> pieces_;
};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // The first term alone repeats every 256 bytes, and 8192 is a multiple of 256, so swapped pieces
  // would look alike. The second term tells them apart: byte 0 is 0, while byte 8192 is 57344 +
  // 32, which is 32 in one byte.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// ---- reading in pieces --------------------------------------------------------------------

TEST_F(FileLayer, ReadsGoInPiecesOfAtMost8192Bytes) {
  const std::string content = Pattern(20000);
  WriteFile(root_ / "c/game/BIG.DAT", content);
  // A writable array, because FilOpen may change the drive letter inside the caller's name.
  char name[] = "BIG.DAT";
  int handle = -1;
  ASSERT_EQ(FilOpen(&handle, name, kFilRead), 0);
  // Counting starts after the open, so the list holds nothing but the pieces of the read below.
  CountReads();
  std::vector<char> buffer(20000);
  EXPECT_EQ(FilRead(handle, buffer.data(), 20000), 20000);
  EXPECT_EQ(pieces_, (std::vector<size_t>{8192, 8192, 3616}));
  EXPECT_EQ(std::string(buffer.data(), buffer.size()), content);
  FilClose(handle);
}

TEST_F(FileLayer, AReadPastTheEndAnswersTheBytesThatWereThere) {
  const std::string content = Pattern(10000);
  WriteFile(root_ / "c/game/SHORT.DAT", content);
  char name[] = "C:\\GAME\\SHORT.DAT";
  int handle = -1;
  ASSERT_EQ(FilOpen(&handle, name, kFilRead), 0);
  CountReads();
  std::vector<char> buffer(20000, 'x');
  EXPECT_EQ(FilRead(handle, buffer.data(), 20000), 10000);
  // The data ends 1808 bytes into the second piece, yet the third is still asked for: a short
  // piece does not stop the loop. It brings nothing, and 8192 + 1808 gives the 10000 answered.
  EXPECT_EQ(pieces_, (std::vector<size_t>{8192, 8192, 3616}));
  EXPECT_EQ(std::string(buffer.data(), 10000), content);
  EXPECT_EQ(buffer[10000], 'x');  // nothing written past the data
  // At the end of the file the answer is 0, which keeps it apart from the -1 of a failed read.
  EXPECT_EQ(FilRead(handle, buffer.data(), 100), 0);
  FilClose(handle);
}

// CountedAnswer captures nothing, so its count and its answer are kept in globals that each case
// sets anew.
int g_questions = 0;
u16 g_answer = 0;
u16 CountedAnswer() {
  ++g_questions;
  return g_answer;
}

TEST_F(FileLayer, FailedPiecesAreReadAgainAndThePlayerIsAskedAfterTwenty) {
  WriteFile(root_ / "c/game/FLAKY.DAT", Pattern(100));
  char name[] = "FLAKY.DAT";
  int handle = -1;
  ASSERT_EQ(FilOpen(&handle, name, kFilRead), 0);
  FilSetRetryQuestion(CountedAnswer);
  std::vector<char> buffer(100);
  struct Case {
    int failures;   // failing attempts before the system reads again
    u16 answer;     // the player's answer to the question
    i32 result;
    int questions;
    int attempts;
  };
  // A retry starts a fresh run of twenty. With 45 failures the question comes after attempts 20
  // and 40, and attempt 46 succeeds.
  const Case cases[] = {
      {19, 0, 100, 0, 20},  // below twenty nobody is asked
      {20, 0, -1, 1, 20},   // the player gives up
      {20, 1, 100, 1, 21},  // the player retries and the next piece comes
      {45, 1, 100, 2, 46},  // asked after every twenty
  };
  for (const Case& c : cases) {
    g_questions = 0;
    g_answer = c.answer;
    int attempts = 0;
    // The first c.failures attempts fail and later ones pass. Each case puts in its own hook,
    // because the old one refers to an attempts variable that no longer exists.
    fs::SetReadHook([&](size_t) { return ++attempts > c.failures; });
    // A case that succeeded left the position at the end of the file, where the next read would
    // answer 0.
    FilSeek(handle, 0, SEEK_SET);
    EXPECT_EQ(FilRead(handle, buffer.data(), 100), c.result) << c.failures;
    EXPECT_EQ(g_questions, c.questions) << c.failures;
    EXPECT_EQ(attempts, c.attempts) << c.failures;
  }
  FilClose(handle);
}

// 0 is the answer that gives up, so with no question set a failing read ends after twenty attempts
// and cannot go on for ever.
TEST_F(FileLayer, WithoutTheDialogueThePlayerNeverRetries) { EXPECT_EQ(FilAskRetry(), 0); }

TEST_F(FileLayer, StreamReadsGoInPiecesAndCountWholeItems) {
  WriteFile(root_ / "c/game/ITEMS.DAT", Pattern(20002));
  FilStream* stream = nullptr;
  ASSERT_EQ(FilOpenStream(&stream, "items.dat", kFilRead | kFilStreamBinary), 0);
  CountReads();
  std::vector<char> buffer(30000);
  EXPECT_EQ(FilStreamRead(buffer.data(), 3, 10000, stream), 6667u);  // 20001 of 20002 bytes
  // The third piece brings 20002 - 16384 = 3618 bytes and the read stops there, without asking for
  // the remaining 5424 of the 30000. FilRead differs: it goes on after a short piece.
  EXPECT_EQ(pieces_, (std::vector<size_t>{8192, 8192, 8192}));
  FilCloseStream(stream);
}

// ---- modes, counts and the report ---------------------------------------------------------

TEST_F(FileLayer, StreamModeBitsGiveTheRuntimesModeString) {
  struct Case {
    u16 mode;
    const char* expected;
  };
  // Read wins over the other bits, so 9 (8 + 1) and 3 (2 + 1) both give "rt". 8 gives append, 16
  // turns the t into a b, and no bits at all means write. 32 and 128 leave the string as it is.
  const Case cases[] = {
      {2, "wt"},  {18, "wb"}, {17, "rb"}, {24, "ab"},  {1, "rt"},
      {8, "at"},  {9, "rt"},  {3, "rt"},  {0, "wt"},   {2 | 32 | 128, "wt"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FilStreamModeString(c.mode), c.expected) << c.mode;
}

TEST_F(FileLayer, TextStreamsDropTheCarriageReturns) {
  WriteFile(root_ / "c/game/GOLFTXT.ENG", "Yes\r\nNo\r\n");
  FilStream* stream = nullptr;
  ASSERT_EQ(FilOpenStream(&stream, "golftxt.eng", kFilRead), 0);
  char line[32];
  ASSERT_NE(FilStreamGets(line, sizeof line, stream), nullptr);
  EXPECT_STREQ(line, "Yes\n");
  ASSERT_NE(FilStreamGets(line, sizeof line, stream), nullptr);
  EXPECT_STREQ(line, "No\n");
  EXPECT_EQ(FilStreamGets(line, sizeof line, stream), nullptr);
  FilCloseStream(stream);

  // The same file opened as binary keeps its carriage returns, so dropping them depends on the
  // mode alone.
  ASSERT_EQ(FilOpenStream(&stream, "golftxt.eng", kFilRead | kFilStreamBinary), 0);
  ASSERT_NE(FilStreamGets(line, sizeof line, stream), nullptr);
  EXPECT_STREQ(line, "Yes\r\n");
  FilCloseStream(stream);
}

TEST_F(FileLayer, OpensAreCountedAndTheReportNamesWhatIsLeftOpen) {
  WriteFile(root_ / "c/game/A.DAT", "a");
  char name[] = "A.DAT";
  char missing[] = "MISSING.DAT";
  int first = -1, second = -1, none = -1;
  FilStream* stream = nullptr;
  FilStream* noStream = nullptr;
  ASSERT_EQ(FilOpen(&first, name, kFilRead), 0);
  ASSERT_EQ(FilOpen(&second, name, kFilRead), 0);
  EXPECT_EQ(FilOpen(&none, missing, kFilRead), kErrOpenFile);
  EXPECT_EQ(none, -1);
  ASSERT_EQ(FilOpenStream(&stream, "B.DAT", kFilStreamWrite), 0);
  EXPECT_EQ(FilOpenStream(&noStream, "MISSING.DAT", kFilRead), kErrOpenFile);
  EXPECT_EQ(noStream, nullptr);
  // Opens are counted, not names: A.DAT is open twice and counts as 2. The failed opens above
  // added nothing and left the caller's handle and stream as they were.
  EXPECT_EQ(FilGetOpenHandleCount(), 2);
  EXPECT_EQ(FilGetOpenStreamCount(), 1);

  testing::internal::CaptureStdout();
  FilReportOpenFiles();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "There are 2 files still opened\n and 1 files still fopened.\n\n");

  FilClose(first);
  FilClose(second);
  FilClose(second);  // a second close of the same handle fails and counts nothing
  FilCloseStream(stream);
  EXPECT_EQ(FilGetOpenHandleCount(), 0);
  EXPECT_EQ(FilGetOpenStreamCount(), 0);
  testing::internal::CaptureStdout();
  FilReportOpenFiles();
  // With both counts at zero the report prints nothing, not a line of zeros.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(FileLayer, LowLevelWritesCreateAppendAndKeep) {
  char name[] = "C:\\GAME\\LOG.DAT";
  int handle = -1;
  // Mode 0 creates the missing file, which kFilReadWrite refuses to do below.
  ASSERT_EQ(FilOpen(&handle, name, 0), 0);
  EXPECT_EQ(FilWrite(handle, "abcdef", 6), 6);
  FilClose(handle);
  ASSERT_EQ(FilOpen(&handle, name, kFilAppend), 0);
  EXPECT_EQ(FilWrite(handle, "gh", 2), 2);
  FilClose(handle);
  // Read-write keeps the eight bytes already there. Writing two at offset 2 replaces "cd", leaves
  // the position at 4 and the length at 8.
  ASSERT_EQ(FilOpen(&handle, name, kFilReadWrite), 0);
  EXPECT_EQ(FilSeek(handle, 2, SEEK_SET), 2);
  EXPECT_EQ(FilWrite(handle, "CD", 2), 2);
  EXPECT_EQ(FilTell(handle), 4);
  EXPECT_EQ(FilLength(handle), 8);
  FilClose(handle);
  EXPECT_EQ(ReadFile(root_ / "c/game/LOG.DAT"), "abCDefgh");
  char fresh[] = "C:\\GAME\\FRESH.DAT";
  EXPECT_EQ(FilOpen(&handle, fresh, kFilReadWrite), kErrOpenFile);  // read-write creates nothing
}

TEST_F(FileLayer, AFailedOpenWithTheFatalBitNamesTheFile) {
  char name[] = "C:\\GAME\\NOPE.DAT";
  int handle = -1;
  // The child process ends but this one goes on, and error.txt in the shared working folder
  // carries the message back.
  EXPECT_EXIT(FilOpen(&handle, name, kFilRead | kFilFatal), ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), "Failed to open C:\\GAME\\NOPE.DAT\n");

  struct Case {
    u16 mode;
    const char* text;
  };
  // Streams add the kind of access to the message, taken from the mode bits; the low-level open
  // above does not.
  const Case cases[] = {
      {kFilRead | kFilFatal, "Failed to open C:\\NOPE\\X.DAT (for read access)\n"},
      {kFilStreamWrite | kFilFatal, "Failed to open C:\\NOPE\\X.DAT (for write access)\n"},
      {kFilRead | kFilStreamWrite | kFilFatal,
       "Failed to open C:\\NOPE\\X.DAT (for read and write access)\n"},
  };
  for (const Case& c : cases) {
    FilStream* stream = nullptr;
    EXPECT_EXIT(FilOpenStream(&stream, "C:\\NOPE\\X.DAT", c.mode), ::testing::ExitedWithCode(91),
                "");
    EXPECT_EQ(ReadFile("error.txt"), c.text);
  }
}

// ---- whole files --------------------------------------------------------------------------

TEST_F(FileLayer, LoadFileReadsTheWholeFileIntoABlock) {
  const std::string content = Pattern(30000);
  WriteFile(root_ / "c/game/HOLE01.INF", content);
  const u32 before = MemGetUsage(nullptr);
  MemHandle handle = 0;
  // Success is 1 here, unlike the opens, which answer 0. The block then belongs to the caller, who
  // must free it, while the stream is already closed.
  ASSERT_EQ(FilLoadFile("C:\\GAME\\hole01.inf", &handle, 0), 1);
  ASSERT_NE(handle, 0);
  EXPECT_EQ(FilGetLastLoadSize(), 30000u);
  void* data = nullptr;
  MemGetPointerFromID(handle, &data);
  EXPECT_EQ(std::memcmp(data, content.data(), content.size()), 0);
  EXPECT_EQ(FilGetOpenStreamCount(), 0);
  MemFreeMemory(&handle);
  EXPECT_EQ(MemGetUsage(nullptr), before);
}

TEST_F(FileLayer, LoadFileFailuresLeaveNoBlockAndNoStream) {
  WriteFile(root_ / "c/game/EMPTY.DAT", "");
  WriteFile(root_ / "c/game/BROKEN.DAT", Pattern(5000));
  const u32 before = MemGetUsage(nullptr);
  struct Case {
    const char* name;
    bool failReads;
  };
  for (const Case& c : {Case{"EMPTY.DAT", false}, Case{"MISSING.DAT", false},
                        Case{"BROKEN.DAT", true}}) {
    // Once set, the hook stays on for the rest of the loop, so the case with failing reads has to
    // come last.
    if (c.failReads) fs::SetReadHook([](size_t) { return false; });
    MemHandle handle = 0;
    EXPECT_EQ(FilLoadFile(c.name, &handle, 0), 0) << c.name;
    EXPECT_EQ(handle, 0) << c.name;
    // Usage must return to its starting figure, so a block taken before the failure has to be
    // given back.
    EXPECT_EQ(MemGetUsage(nullptr), before) << c.name;
    EXPECT_EQ(FilGetOpenStreamCount(), 0) << c.name;
  }
}

TEST_F(FileLayer, LoadFileFailuresWithTheFatalFlagNameTheirKind) {
  WriteFile(root_ / "c/game/EMPTY.DAT", "");
  WriteFile(root_ / "c/game/BROKEN.DAT", Pattern(5000));
  struct Case {
    const char* name;
    bool failReads;
    const char* text;
  };
  const Case cases[] = {
      {"EMPTY.DAT", false, "ERROR: ERR_ZEROLEN in file \"EMPTY.DAT\""},
      {"MISSING.DAT", false, "ERROR: ERR_FOPEN in file \"MISSING.DAT\""},
      {"BROKEN.DAT", true, "ERROR: ERR_FREAD in file \"BROKEN.DAT\""},
  };
  for (const Case& c : cases) {
    MemHandle handle = 0;
    // The hook is set inside the child process, so failing reads do not carry over to later cases.
    EXPECT_EXIT(
        {
          if (c.failReads) fs::SetReadHook([](size_t) { return false; });
          FilLoadFile(c.name, &handle, kFilFatal);
        },
        ::testing::ExitedWithCode(91), "");
    EXPECT_EQ(ReadFile("error.txt"), c.text);
  }
}

TEST_F(FileLayer, SaveFileWritesAndGetFileSizeMeasures) {
  const std::string content = Pattern(1234);
  // Success is shown by getting the caller's own data pointer back.
  EXPECT_EQ(FilSaveFile(content.data(), 1234, "C:\\GAME\\SAVED.BIN"), content.data());
  EXPECT_EQ(ReadFile(root_ / "c/game/SAVED.BIN"), content);
  EXPECT_EQ(FilGetOpenStreamCount(), 0);
  u32 size = 0;
  EXPECT_EQ(FilGetFileSize("saved.bin", &size), 0);
  EXPECT_EQ(size, 1234u);
  EXPECT_EQ(FilGetFileSize("missing.bin", &size), kErrOpenFile);
  EXPECT_EQ(FilGetOpenStreamCount(), 0);
  // FilSaveFile takes no fatal flag: a file that cannot be opened ends the process.
  EXPECT_EXIT(FilSaveFile("x", 1, "C:\\NOPE\\SAVED.BIN"), ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), "ERROR: ERR_FOPEN in file \"C:\\NOPE\\SAVED.BIN\"");
}

// ---- names --------------------------------------------------------------------------------

TEST_F(FileLayer, SetExtensionReplacesOnlyANearExtension) {
  struct Case {
    const char* source;
    const char* extension;
    const char* expected;
  };
  // Only a dot among the last four characters starts an extension to replace, so PIC.PCX loses its
  // own while PIC.JPEG gains a second one. The new extension may come with or without its dot.
  const Case cases[] = {
      {"PIC", "TGA", "PIC.TGA"},
      {"PIC.PCX", ".TGA", "PIC.TGA"},
      {"DIR.X\\NAME", "TGA", "DIR.X\\NAME.TGA"},
      {"DIR.X/NAME", "TGA", "DIR.X/NAME.TGA"},
      {"C:.X", "TGA", "C:.TGA"},
      {"A.B", "TGA", "A.TGA"},
      {"PIC.", "TGA", "PIC.TGA"},
      {"PIC.JPEG", "TGA", "PIC.JPEG.TGA"},  // the dot is five characters from the end
      {"", "TGA", ".TGA"},
  };
  for (const Case& c : cases) {
    char out[64];
    FilSetExtension(out, c.source, c.extension);
    EXPECT_STREQ(out, c.expected) << c.source;
  }
  // Source and target may be the same buffer, provided it has room for the longer name.
  char same[32] = "SWING.BIN";
  FilSetExtension(same, same, "SHD");
  EXPECT_STREQ(same, "SWING.SHD");
}

TEST_F(FileLayer, MakeDirectoryCreatesOnceAndTakesTheDrive) {
  TempFolder other;
  fs::SetDriveRoot('H', other.path(), fs::DriveClass::Fixed);
  EXPECT_EQ(FilMakeDirectory("H:\\SAVED\\"), 0);
  EXPECT_TRUE(stdfs::is_directory(other / "SAVED"));
  // Making a folder on H also makes H the current drive, and the relative name below depends on
  // that. FilMakePath leaves the current drive alone.
  EXPECT_EQ(fs::GetCurrentDrive(), 'H');
  EXPECT_EQ(FilMakeDirectory("H:\\saved"), kErrSaveDirectories);  // it exists
  // Only the last folder of a name is made, so missing parents are a failure here.
  EXPECT_EQ(FilMakeDirectory("H:\\NO\\SUCH\\PLACE"), kErrSaveDirectories);
  EXPECT_EQ(FilMakeDirectory("saved2"), 0);  // relative to drive H now
  EXPECT_TRUE(stdfs::is_directory(other / "saved2"));
}

TEST_F(FileLayer, MakePathCreatesEveryMissingFolderAndKeepsTheCurrentOne) {
  const stdfs::path before = stdfs::current_path();
  const char current = fs::GetCurrentDrive();
  stdfs::create_directories(root_ / "c/keep");
  // KEEP matches the existing "keep" whatever its case; the three folders below it are made with
  // the spelling given.
  EXPECT_EQ(FilMakePath("C:\\KEEP\\Course03\\GENERAL\\English\\"), 0);
  EXPECT_TRUE(stdfs::is_directory(root_ / "c/keep/Course03/GENERAL/English"));
  // Again, and through another spelling of the existing folders: nothing to make, no failure.
  EXPECT_EQ(FilMakePath("C:\\keep\\COURSE03\\general"), 0);
  EXPECT_EQ(stdfs::current_path(), before);
  EXPECT_EQ(fs::GetCurrentDrive(), current);
  // A file where a folder should be, and an unknown drive, fail.
  WriteFile(root_ / "c/keep/plain", "x");
  // PLAIN is a file, so no folder can be made under it.
  EXPECT_EQ(FilMakePath("C:\\KEEP\\PLAIN\\INSIDE"), kErrSaveDirectories);
  EXPECT_EQ(FilMakePath("Q:\\NOWHERE"), kErrSaveDirectories);
  EXPECT_EQ(FilMakePath(""), kErrSaveDirectories);
}

TEST_F(FileLayer, CopyGoesInChunksAndKeepsEveryByte) {
  // Sizes about the chunk: empty, one byte, a chunk less one, one chunk, two and a bit.
  for (const size_t size : {size_t{0}, size_t{1}, size_t{kFilCopyChunk - 1}, size_t{kFilCopyChunk},
                            size_t{2 * kFilCopyChunk + 17}}) {
    SCOPED_TRACE(size);
    // TO.BIN is still there from the size before, so each copy after the first also replaces an
    // existing file.
    WriteFile(root_ / "c/game/from.bin", Pattern(size));
    pieces_.clear();
    CountReads();
    EXPECT_EQ(FilCopyFile("C:\\GAME\\FROM.BIN", "C:\\GAME\\TO.BIN"), 0);
    fs::SetReadHook({});
    EXPECT_EQ(ReadFile(root_ / "c/game/TO.BIN"), Pattern(size));
    // Only the upper limit is checked, since the last piece may be shorter.
    for (const size_t piece : pieces_) EXPECT_LE(piece, kFilCopyChunk);
    EXPECT_EQ(FilGetOpenHandleCount(), 0);
  }
}

TEST_F(FileLayer, AFailedCopyLeavesNoDestination) {
  // Three chunks, so that one has been read before the failure comes and there may be a
  // part-written TO.BIN to remove.
  WriteFile(root_ / "c/game/from.bin", Pattern(3 * kFilCopyChunk));
  // The second chunk cannot be read.
  int reads = 0;
  // Every read from the second on fails, so trying again cannot rescue the copy.
  fs::SetReadHook([&reads](size_t) { return ++reads < 2; });
  EXPECT_EQ(FilCopyFile("C:\\GAME\\FROM.BIN", "C:\\GAME\\TO.BIN"), kErrReadFileNamed);
  fs::SetReadHook({});
  EXPECT_FALSE(stdfs::exists(root_ / "c/game/TO.BIN"));
  // No source; a destination in a folder that does not exist.
  EXPECT_EQ(FilCopyFile("C:\\GAME\\MISSING.BIN", "C:\\GAME\\TO.BIN"), kErrReadFileNamed);
  // A fault on the destination has its own code, apart from kErrReadFileNamed for the source.
  EXPECT_EQ(FilCopyFile("C:\\GAME\\FROM.BIN", "C:\\GAME\\NO\\TO.BIN"), kErrWriteFileNamed);
  EXPECT_FALSE(stdfs::exists(root_ / "c/game/TO.BIN"));
}

// ---- the CD-ROM search --------------------------------------------------------------------

TEST_F(FileLayer, AFileOnTheSecondCdRomIsFoundThereAndItBecomesTheDataDrive) {
  WriteFile(root_ / "g/TEEMARK/COURSE03.INF", "course");
  char name[] = "E:\\TEEMARK\\COURSE03.INF";
  int handle = -1;
  ASSERT_EQ(FilOpen(&handle, name, kFilRead), 0);
  // E does not hold the file, so the open tried the other CD-ROM, wrote its letter into the
  // caller's name and recorded G as the data drive.
  EXPECT_STREQ(name, "G:\\TEEMARK\\COURSE03.INF");
  EXPECT_STREQ(SetupGetCdPath(), "G:\\TEEMARK\\");
  char buffer[8];
  EXPECT_EQ(FilRead(handle, buffer, sizeof buffer), 6);
  FilClose(handle);
}

TEST_F(FileLayer, StreamsAndTheExistenceTestSearchTheCdRomsToo) {
  WriteFile(root_ / "g/TEEMARK/GROUNDFX.TXT", "fx");
  FilStream* stream = nullptr;
  const char* name = "e:\\teemark\\groundfx.txt";
  ASSERT_EQ(FilOpenStream(&stream, name, kFilRead), 0);
  // Unlike FilOpen, the stream open leaves the caller's name alone; only the recorded data drive
  // shows where the file was found.
  EXPECT_STREQ(name, "e:\\teemark\\groundfx.txt");
  EXPECT_STREQ(SetupGetCdPath(), "G:\\TEEMARK\\");
  FilCloseStream(stream);

  // The record goes back to E so that the next search can be seen to change it.
  SetupSetCdDriveLetter('E');
  EXPECT_EQ(FilStatAnyCDROM(name), 0);
  EXPECT_STREQ(SetupGetCdPath(), "G:\\TEEMARK\\");
  EXPECT_EQ(FilAccess("E:\\TEEMARK\\GROUNDFX.TXT", 4), 0);
  EXPECT_EQ(FilAccess("E:\\TEEMARK\\GROUNDFX.TXT", 0), -1);  // other modes do not search
  EXPECT_EQ(FilStatAnyCDROM("E:\\TEEMARK\\NOTHERE.TXT"), -1);
}

TEST_F(FileLayer, ANameWithoutADriveLetterIsNotLookedForOnTheCdRoms) {
  // Putting the letter G over the first character of "lesson.txt" would find "Gesson.txt".
  WriteFile(root_ / "c/game/Gesson.txt", "wrong file");
  EXPECT_EQ(FilStatAnyCDROM("lesson.txt"), -1);
  EXPECT_EQ(FilAccess("lesson.txt", 4), -1);
  EXPECT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\");
  char name[] = "lesson.txt";
  int handle = -1;
  EXPECT_EQ(FilOpen(&handle, name, kFilRead), kErrOpenFile);
  EXPECT_STREQ(name, "lesson.txt");
}

TEST_F(FileLayer, AMissingFileOnAHardDiscIsNotLookedForOnTheCdRoms) {
  // G holds the same path, so a search would have found it. The open must still fail, because C is
  // not a CD-ROM drive.
  WriteFile(root_ / "g/GAME/SYSOPTS.CFG", "x");
  char name[] = "C:\\GAME\\SYSOPTS.CFG";
  int handle = -1;
  EXPECT_EQ(FilOpen(&handle, name, kFilRead), kErrOpenFile);
  EXPECT_STREQ(name, "C:\\GAME\\SYSOPTS.CFG");
  EXPECT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\");
}

TEST_F(FileLayer, AFileOnNoDiscKeepsItsNameAndFails) {
  char name[] = "E:\\TEEMARK\\NOWHERE.DAT";
  int handle = -1;
  EXPECT_EQ(FilOpen(&handle, name, kFilRead), kErrOpenFile);  // the disc prompt cancels
  // After a search without success the name must still carry the letter it came with.
  EXPECT_STREQ(name, "E:\\TEEMARK\\NOWHERE.DAT");
  EXPECT_EQ(FilGetOpenHandleCount(), 0);
}

// ---- the folder search --------------------------------------------------------------------

std::vector<std::string> FindAll(const char* pattern, u16 attribute) {
  std::vector<std::string> names;
  FilFindRecord record;
  FilFindHandle find = nullptr;
  // FilFindFirst answers 0 when nothing matches and leaves the handle null, so there is nothing to
  // go on with or close.
  if (FilFindFirst(pattern, attribute, &record, &find) == 0) {
    EXPECT_EQ(find, nullptr);
    return names;
  }
  // The first entry is already in the record when FilFindFirst returns, so it is taken before
  // FilFindNext is asked for another.
  do {
    names.emplace_back(record.name);
  } while (FilFindNext(find, &record) != 0);
  return names;
}

TEST_F(FileLayer, FindFirstAndNextKeepTheEntriesOfTheAskedKind) {
  stdfs::create_directories(root_ / "c/game/SAVED/AAA");
  stdfs::create_directories(root_ / "c/game/SAVED/ZZZ");
  WriteFile(root_ / "c/game/SAVED/GAME1.SA2", "1");
  WriteFile(root_ / "c/game/SAVED/game2.sa2", "2");
  using Names = std::vector<std::string>;
  EXPECT_EQ(FindAll("C:\\GAME\\SAVED\\*.*", kFilFindFiles), (Names{"GAME1.SA2", "game2.sa2"}));
  // "*.*" also matches names without a dot, and a pattern without a drive is taken from the
  // working folder.
  EXPECT_EQ(FindAll("saved\\*.*", kFilFindFolders), (Names{"AAA", "ZZZ"}));
  EXPECT_EQ(FindAll("saved\\*.*", 7), (Names{"GAME1.SA2", "game2.sa2"}));  // as files
  // Two files fit this pattern, but folders were asked for, so the kind rules them out.
  EXPECT_EQ(FindAll("saved\\*.SA2", kFilFindFolders), Names{});
  EXPECT_EQ(FindAll("saved\\*.TRN", kFilFindFiles), Names{});

  FilFindRecord record;
  FilFindHandle find = nullptr;
  ASSERT_EQ(FilFindFirst("saved\\*.*", kFilFindFiles, &record, &find), 1);
  EXPECT_EQ(record.mask, 0xA1u);
  FilFindClose(find);  // a search may end early
}

TEST_F(FileLayer, FindFirstLooksOnTheCdRomsForAPatternWithADriveLetter) {
  WriteFile(root_ / "g/TEEMARK/COURSE01.INF", "1");
  WriteFile(root_ / "g/TEEMARK/COURSE03.INF", "3");
  EXPECT_EQ(FindAll("E:\\TEEMARK\\COURSE*.INF", kFilFindFiles),
            (std::vector<std::string>{"COURSE01.INF", "COURSE03.INF"}));
  EXPECT_STREQ(SetupGetCdPath(), "G:\\TEEMARK\\");

  SetupSetCdDriveLetter('E');
  // Putting G over the first letter of "course*.inf" would match this file, so an empty result
  // shows that no letter was swapped in.
  WriteFile(root_ / "c/game/Gourse01.inf", "wrong");
  EXPECT_EQ(FindAll("course*.inf", kFilFindFiles), std::vector<std::string>{});
  EXPECT_STREQ(SetupGetCdPath(), "E:\\TEEMARK\\");
}

}  // namespace
