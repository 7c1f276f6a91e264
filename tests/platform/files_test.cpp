/*
 * Checks the DOS-style file layer against real files: each test lays out files with the standard
 * library, reaches them through DOS names, then compares paths, contents or return values. The
 * drive table, the read hook and the process's current folder outlive a single test, so the
 * fixture sets up a known drive C before each test and puts the shared settings back afterwards.
 * Names are often asked for in a different case from the one on disk, so the tests of streams,
 * handles and searches exercise the name lookup too.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;
namespace stdfs = std::filesystem;

// Drive C is a temporary folder; the test runs in C:\WORK.
class PlatformFiles : public ::testing::Test {
 protected:
  // The old folder is saved before the move so TearDown can return to it, and Work must exist
  // before the process can enter it. Clearing the table first leaves C as the one drive a test
  // starts with.
  void SetUp() override {
    previous_ = stdfs::current_path();
    stdfs::create_directories(root_ / "Work");
    stdfs::current_path(root_ / "Work");
    fs::ClearDrives();
    fs::SetDriveRoot('C', root_.path(), fs::DriveClass::Fixed);
  }
  void TearDown() override {
    stdfs::current_path(previous_);
    // A test's hook may hold references to its local variables, which are gone by now, so it must
    // not stay installed for a later read.
    fs::SetReadHook({});
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
  }
  std::string Mapped(const char* name) { return fs::MapPath(name).value_or("<none>"); }

  TempFolder root_;
  stdfs::path previous_;
};

TEST_F(PlatformFiles, DosNamesFindTheirFilesInAnyCase) {
  stdfs::create_directories(root_ / "Data/Courses");
  WriteFile(root_ / "Data/Courses/COURSE03.INF", "x");
  const std::string file = root_ / "Data/Courses/COURSE03.INF";
  const std::string folder = root_ / "Data";
  struct Case {
    const char* name;
    std::string expected;
  };
  // Every row but the new name and the bare root leads to the same file or folder, and the
  // expected path carries the spelling on disk, not the one asked for. In the fifth row, WORK\..
  // steps into Work and back to the root before going down to DATA.
  const std::vector<Case> cases = {
      {"C:\\DATA\\COURSES\\COURSE03.INF", file},
      {"c:\\data\\courses\\course03.inf", file},
      {"C:/Data/Courses/Course03.Inf", file},
      {"C:\\DATA\\\\COURSES\\.\\COURSE03.INF", file},
      {"C:\\WORK\\..\\DATA\\COURSES\\COURSE03.INF", file},
      {"C:\\DATA\\", folder},                             // a trailing backslash is accepted
      {"C:\\DATA\\NewFile.Txt", folder + "/NewFile.Txt"},  // a new name keeps its spelling
      {"C:\\..\\..\\DATA", folder},                        // ".." stops at the drive's root
      {"C:\\", root_.path()},
  };
  for (const Case& c : cases) EXPECT_EQ(Mapped(c.name), c.expected) << c.name;
}

// This needs a file system that tells case apart; otherwise the second write would replace the
// first file and there would be nothing to choose between.
TEST_F(PlatformFiles, AnExactSpellingWinsOverAnotherCase) {
  WriteFile(root_ / "Work/name.txt", "small");
  WriteFile(root_ / "Work/NAME.TXT", "capital");
  EXPECT_EQ(Mapped("NAME.TXT"), root_ / "Work/NAME.TXT");
  EXPECT_EQ(Mapped("name.txt"), root_ / "Work/name.txt");
}

// The same name is asked for three times while the disk changes underneath. A remembered miss
// would fail the second check, and a remembered hit the third.
TEST_F(PlatformFiles, AFileMadeAfterALookupIsFoundInItsOtherCase) {
  EXPECT_FALSE(fs::Exists("C:\\WORK\\LATER.DAT"));
  WriteFile(root_ / "Work/later.dat", "x");
  EXPECT_TRUE(fs::Exists("C:\\WORK\\LATER.DAT"));
  stdfs::remove(root_ / "Work/later.dat");
  EXPECT_FALSE(fs::Exists("C:\\WORK\\LATER.DAT"));
}

TEST_F(PlatformFiles, RelativeNamesUseTheCurrentFolderAndRootNamesTheCurrentDrive) {
  EXPECT_EQ(Mapped("saved\\players"), root_ / "Work/saved/players");
  // A drive letter without a backslash after it is still relative, so this lands in Work and not
  // in the root of C.
  EXPECT_EQ(Mapped("C:saved"), root_ / "Work/saved");
  EXPECT_EQ(Mapped("\\Data"), root_ / "Data");
  EXPECT_EQ(Mapped("/usr/lib"), "/usr/lib");  // a Linux path stands as it is

  TempFolder cd;
  fs::SetDriveRoot('D', cd.path(), fs::DriveClass::CdRom);
  ASSERT_TRUE(fs::SetCurrentDrive('d'));
  EXPECT_EQ(fs::GetCurrentDrive(), 'D');
  EXPECT_EQ(Mapped("\\TEEMARK"), cd / "TEEMARK");
  // The process's own folder lies under C, so with D current a relative name starts at D's root
  // and gives the same path as the rooted name above.
  EXPECT_EQ(Mapped("TEEMARK"), cd / "TEEMARK");
  // A letter with no drive is refused and the current drive stays as it was.
  EXPECT_FALSE(fs::SetCurrentDrive('Q'));
  EXPECT_EQ(fs::GetCurrentDrive(), 'D');
}

TEST_F(PlatformFiles, DriveClassesFollowTheTable) {
  TempFolder cd;
  fs::SetDriveRoot('D', cd.path(), fs::DriveClass::CdRom);
  fs::SetDriveRoot('E', root_ / "gone", fs::DriveClass::CdRom);
  EXPECT_EQ(fs::GetDriveClass('C'), fs::DriveClass::Fixed);
  EXPECT_EQ(fs::GetDriveClass('d'), fs::DriveClass::CdRom);
  EXPECT_EQ(fs::GetDriveClass('E'), fs::DriveClass::NoRoot);  // its folder does not exist
  EXPECT_EQ(fs::GetDriveClass('F'), fs::DriveClass::NoRoot);
  EXPECT_EQ(fs::GetDriveClass('1'), fs::DriveClass::NoRoot);
  EXPECT_FALSE(fs::MapPath("F:\\ANY").has_value());
  EXPECT_EQ(fs::Open("F:\\ANY", fs::OpenMode::Read), -1);
  fs::RemoveDrive('D');
  EXPECT_EQ(fs::GetDriveClass('D'), fs::DriveClass::NoRoot);
}

TEST_F(PlatformFiles, TheGameTableHasTheStartFoldersCdFolderAsDriveD) {
  TempFolder start;
  // The fixture's C is dropped so that the root checked below can only come from SetUpDrives.
  fs::ClearDrives();
  fs::SetUpDrives(start.path());
  EXPECT_EQ(fs::GetDriveClass('C'), fs::DriveClass::Fixed);
  EXPECT_EQ(fs::GetDriveRoot('C'), "/");
  EXPECT_EQ(fs::GetDriveClass('D'), fs::DriveClass::NoRoot);  // no cd folder yet

  // The table is set up a second time once the folder exists, and D's root keeps the folder's
  // capitals.
  stdfs::create_directories(start / "CD");
  fs::SetUpDrives(start.path());
  EXPECT_EQ(fs::GetDriveClass('D'), fs::DriveClass::CdRom);
  EXPECT_EQ(fs::GetDriveRoot('D'), start / "CD");
}

TEST_F(PlatformFiles, TheCurrentFolderIsADosPathOnDriveC) {
  EXPECT_EQ(fs::GetCurrentFolder(), "C:\\Work");
  fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
  // The Linux path already starts with a slash, so adding "C:" gives a rooted DOS name:
  // /tmp/x/Work becomes C:\tmp\x\Work.
  std::string expected = "C:" + stdfs::current_path().string();
  for (char& c : expected) c = (c == '/') ? '\\' : c;
  EXPECT_EQ(fs::GetCurrentFolder(), expected);
  // And it names the same folder again.
  EXPECT_EQ(Mapped(expected.c_str()), stdfs::current_path().string());
}

// The 23 bytes written come back as 20 in text mode, because three carriage returns stand right
// before a line feed. The one inside "two\rthree" and the one at the very end have no line feed
// after them and stay. Binary mode returns all 23.
TEST_F(PlatformFiles, TextStreamsDropTheCarriageReturnBeforeALineFeed) {
  WriteFile(root_ / "Work/lines.txt", "one\r\ntwo\rthree\r\n\r\nlast\r");
  struct Case {
    const char* mode;
    std::string whole;
  };
  for (const Case& c : {Case{"rt", "one\ntwo\rthree\n\nlast\r"},
                        Case{"rb", "one\r\ntwo\rthree\r\n\r\nlast\r"}}) {
    fs::Stream* stream = fs::OpenStream("LINES.TXT", c.mode);
    ASSERT_NE(stream, nullptr) << c.mode;
    char buffer[64] = {};
    const size_t got = fs::StreamRead(buffer, 1, sizeof buffer, stream);
    EXPECT_EQ(std::string(buffer, got), c.whole) << c.mode;
    EXPECT_FALSE(fs::StreamError(stream));
    fs::CloseStream(stream);
  }

  // Read by lines, a lone carriage return does not end a line, each line keeps its line feed, and
  // the last one is returned even without one.
  fs::Stream* stream = fs::OpenStream("lines.txt", "rt");
  ASSERT_NE(stream, nullptr);
  std::vector<std::string> lines;
  char line[64];
  while (fs::StreamGets(line, sizeof line, stream) != nullptr) lines.emplace_back(line);
  fs::CloseStream(stream);
  EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\rthree\n", "\n", "last\r"}));
}

TEST_F(PlatformFiles, StreamsWriteAppendAndSeek) {
  fs::Stream* stream = fs::OpenStream("C:\\WORK\\OUT.BIN", "wb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fs::StreamWrite("abcdef", 1, 6, stream), 6u);
  fs::CloseStream(stream);
  // Had the lower-case name missed OUT.BIN, appending would have made a second file and the read
  // below would find only "abcdef".
  stream = fs::OpenStream("out.bin", "ab");
  ASSERT_NE(stream, nullptr);
  // Stream calls count items, not bytes: two bytes written as one item give 1.
  EXPECT_EQ(fs::StreamWrite("gh", 2, 1, stream), 1u);
  fs::CloseStream(stream);
  EXPECT_EQ(ReadFile(root_ / "Work/OUT.BIN"), "abcdefgh");

  stream = fs::OpenStream("Out.Bin", "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fs::StreamSeek(stream, 3, SEEK_SET), 0);
  EXPECT_EQ(fs::StreamTell(stream), 3);
  char two[2];
  EXPECT_EQ(fs::StreamRead(two, 2, 1, stream), 1u);
  EXPECT_EQ(std::string(two, 2), "de");
  fs::CloseStream(stream);
  EXPECT_EQ(fs::OpenStream("missing.bin", "rb"), nullptr);
  EXPECT_EQ(fs::OpenStream("C:\\WORK", "rb"), nullptr);  // a folder is not a file
}

TEST_F(PlatformFiles, HandlesReadWriteSeekAndMeasure) {
  const int out = fs::Open("C:\\WORK\\DATA.BIN", fs::OpenMode::Create);
  ASSERT_GE(out, 0);
  EXPECT_EQ(fs::Write(out, "0123456789", 10), 10);
  EXPECT_EQ(fs::Close(out), 0);
  EXPECT_EQ(fs::Open("C:\\WORK\\NOPE.BIN", fs::OpenMode::ReadWrite), -1);  // not created

  const int in = fs::Open("data.bin", fs::OpenMode::Read);
  ASSERT_GE(in, 0);
  EXPECT_EQ(fs::Length(in), 10);
  // Unlike StreamSeek, which gives 0 for success, this returns the new position. From 4, a request
  // for 16 bytes gets the 6 that remain, and the next read gets 0 for the end.
  EXPECT_EQ(fs::Seek(in, 4, SEEK_SET), 4);
  char buffer[16];
  EXPECT_EQ(fs::Read(in, buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(fs::Read(in, buffer, sizeof buffer), 0);

  std::vector<size_t> asked;
  // The hook sees the length asked for, and its false answer makes the read fail.
  fs::SetReadHook([&](size_t length) {
    asked.push_back(length);
    return false;
  });
  // Back at the start there are bytes to read, so the -1 below comes from the hook and not from
  // the end of the file.
  fs::Seek(in, 0, SEEK_SET);
  EXPECT_EQ(fs::Read(in, buffer, 5), -1);
  EXPECT_EQ(asked, std::vector<size_t>{5});
  fs::Close(in);
}

TEST_F(PlatformFiles, FoldersAreMadeRemovedAndTested) {
  EXPECT_TRUE(fs::MakeDirectory("C:\\WORK\\SAVED"));
  EXPECT_FALSE(fs::MakeDirectory("c:\\work\\saved"));  // it exists now, in another spelling
  EXPECT_TRUE(stdfs::is_directory(root_ / "Work/SAVED"));
  WriteFile(root_ / "Work/SAVED/A.TXT", "x");
  // Mode 0 asks whether the file exists, mode 4 whether it may be read.
  EXPECT_EQ(fs::Access("saved\\a.txt", 0), 0);
  EXPECT_EQ(fs::Access("saved\\a.txt", 4), 0);
  EXPECT_EQ(fs::Access("saved\\b.txt", 0), -1);
  EXPECT_TRUE(fs::Rename("saved\\a.txt", "saved\\B.TXT"));
  EXPECT_TRUE(fs::Exists("SAVED\\b.txt"));
  EXPECT_TRUE(fs::Remove("Saved\\B.txt"));
  EXPECT_FALSE(fs::Exists("SAVED\\B.TXT"));
}

// FindFirst already fills in the first match, so the loop stores before it advances. A null result
// means no match and leaves nothing to close.
std::vector<std::pair<std::string, uint32_t>> FindAll(const char* pattern) {
  std::vector<std::pair<std::string, uint32_t>> found;
  fs::FindData data;
  fs::Find* find = fs::FindFirst(pattern, &data);
  if (find == nullptr) return found;
  do {
    found.emplace_back(data.name.data(), data.attributes);
  } while (fs::FindNext(find, &data));
  fs::FindClose(find);
  return found;
}

TEST_F(PlatformFiles, FindListsNamesWithTheirAttributes) {
  stdfs::create_directories(root_ / "Work/Games/Sub");
  WriteFile(root_ / "Work/Games/game1.sa2", "12345");
  WriteFile(root_ / "Work/Games/GAME2.SA2", "1");
  WriteFile(root_ / "Work/Games/README", "1");
  // Taking away the owner's write permission is what makes the file show up as read-only.
  stdfs::permissions(root_ / "Work/Games/GAME2.SA2", stdfs::perms::owner_write,
                     stdfs::perm_options::remove);

  using Found = std::vector<std::pair<std::string, uint32_t>>;
  const uint32_t file = fs::kAttrArchive;
  const uint32_t readOnly = fs::kAttrArchive | fs::kAttrReadOnly;
  // The order is part of the check and ignores case: by plain byte values GAME2.SA2 would come
  // before game1.sa2.
  EXPECT_EQ(FindAll("C:\\WORK\\GAMES\\*.SA2"), (Found{{"game1.sa2", file}, {"GAME2.SA2", readOnly}}));
  // As in DOS, *.* also matches names without a dot, such as README and Sub, while "*." further
  // down matches only those.
  EXPECT_EQ(FindAll("games\\*.*"), (Found{{"game1.sa2", file},
                                          {"GAME2.SA2", readOnly},
                                          {"README", file},
                                          {"Sub", fs::kAttrDirectory}}));
  EXPECT_EQ(FindAll("games\\game?.sa2"), (Found{{"game1.sa2", file}, {"GAME2.SA2", readOnly}}));
  EXPECT_EQ(FindAll("games\\readme.*"), (Found{{"README", file}}));
  EXPECT_EQ(FindAll("games\\*."), (Found{{"README", file}, {"Sub", fs::kAttrDirectory}}));
  EXPECT_EQ(FindAll("games\\*.TGA"), Found{});
  EXPECT_EQ(FindAll("nowhere\\*.*"), Found{});

  fs::FindData data;
  // A name without wildcards works as a pattern with a single match, so the next step reports the
  // end.
  fs::Find* find = fs::FindFirst("GAMES\\GAME1.SA2", &data);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(data.size, 5u);
  EXPECT_FALSE(fs::FindNext(find, &data));
  fs::FindClose(find);
  stdfs::permissions(root_ / "Work/Games/GAME2.SA2", stdfs::perms::owner_write,
                     stdfs::perm_options::add);
}

TEST_F(PlatformFiles, FreeSpaceComesFromTheDriveOrTheTestHook) {
  fs::DiskSpace space;
  // The real figures depend on the machine, so they are only required to be above zero.
  ASSERT_TRUE(fs::GetDiskFreeSpace('C', &space));
  EXPECT_GT(space.bytesPerSector, 0u);
  EXPECT_GT(space.sectorsPerCluster, 0u);
  EXPECT_GT(space.totalClusters, 0u);
  EXPECT_FALSE(fs::GetDiskFreeSpace('Q', &space));

  fs::SetFreeSpaceForTest('C', 7u << 20);
  ASSERT_TRUE(fs::GetDiskFreeSpace('C', &space));
  // Widening the first factor keeps the product from overflowing 32 bits. With 4096-byte clusters,
  // for example, 7 MiB would be 1792 free clusters.
  EXPECT_EQ(uint64_t{space.freeClusters} * space.sectorsPerCluster * space.bytesPerSector,
            7u << 20);
}

}  // namespace
