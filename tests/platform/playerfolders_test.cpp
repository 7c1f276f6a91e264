// The player's folders over the read-only data folder: what the game writes lands in the player's
// folders (the data folder's own files in the settings folder, the rest in the player-data
// folder), what it reads comes from his copy when he has one, else from the data; a default he
// removes stays in the data but is gone for him. The expected contents are the bytes each step
// writes, followed by hand.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;
namespace stdfs = std::filesystem;

// The data: teemark.ini, DATA\GOLF.TXT, DATA\PLAYERS\P1.PLR and an empty SAVED folder. The game
// runs in the data folder, as it does.
class PlayerFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = stdfs::current_path();
    WriteFile(data_ / "teemark.ini", "default");
    stdfs::create_directories(data_ / "DATA/PLAYERS");
    stdfs::create_directories(data_ / "SAVED");
    WriteFile(data_ / "DATA/GOLF.TXT", "golf");
    WriteFile(data_ / "DATA/PLAYERS/P1.PLR", "p1");
    stdfs::current_path(data_.path());
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
    fs::SetPlayerFolders(data_.path(), settings_.path(), player_.path());
  }
  void TearDown() override {
    stdfs::current_path(previous_);
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
  }

  static std::string Read(const char* name) {
    fs::Stream* stream = fs::OpenStream(name, "rb");
    if (stream == nullptr) return "<none>";
    std::string text;
    char buffer[64];
    size_t got;
    while ((got = fs::StreamRead(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
    fs::CloseStream(stream);
    return text;
  }
  static bool Write(const char* name, const char* mode, const std::string& text) {
    fs::Stream* stream = fs::OpenStream(name, mode);
    if (stream == nullptr) return false;
    const bool written = fs::StreamWrite(text.data(), 1, text.size(), stream) == text.size();
    return fs::CloseStream(stream) == 0 && written;
  }
  static std::vector<std::string> List(const char* pattern) {
    std::vector<std::string> names;
    fs::FindData entry;
    fs::Find* find = fs::FindFirst(pattern, &entry);
    for (bool more = find != nullptr; more; more = fs::FindNext(find, &entry)) names.emplace_back(entry.name.data());
    fs::FindClose(find);
    return names;
  }
  // Every file of the data folder with its bytes, to show that nothing there changed.
  std::string DataTree() const {
    std::string tree;
    for (const auto& entry : stdfs::recursive_directory_iterator(data_.path())) {
      tree += entry.path().string() + (entry.is_regular_file() ? "=" + ReadFile(entry.path()) : "/") + "\n";
    }
    return tree;
  }

  TempFolder data_;
  TempFolder settings_;
  TempFolder player_;
  stdfs::path previous_;
};

TEST_F(PlayerFolders, EveryKindOfWriteGoesToThePlayersFolderAndTheDataStaysAsItWas) {
  const std::string before = DataTree();
  struct Case {
    const char* name;
    const char* mode;
    const char* text;
    stdfs::path copy;     // where the player's copy lands
    const char* content;  // the copy's bytes: a new content, or the data's with the change
  };
  const std::vector<Case> cases = {
      {"TEEMARK.INI", "wb", "mine", settings_ / "teemark.ini", "mine"},  // the data's spelling kept
      {"DATA\\PLAYERS\\NEW.PLR", "wb", "new", player_ / "DATA/PLAYERS/NEW.PLR", "new"},
      {"data\\golf.txt", "ab", "+more", player_ / "DATA/GOLF.TXT", "golf+more"},  // appended to the data's
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Write(c.name, c.mode, c.text)) << c.name;
    EXPECT_EQ(ReadFile(c.copy), c.content) << c.name;
    EXPECT_EQ(Read(c.name), c.content) << c.name << ": read back from the player's copy";
  }
  // A file changed in place through a handle: the copy starts as the data's bytes.
  const int handle = fs::Open("DATA\\PLAYERS\\P1.PLR", fs::OpenMode::ReadWrite);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(fs::Seek(handle, 1, SEEK_SET), 1);
  ASSERT_EQ(fs::Write(handle, "X", 1), 1);
  fs::Close(handle);
  EXPECT_EQ(ReadFile(player_ / "DATA/PLAYERS/P1.PLR"), "pX");
  // A file the player never wrote is read from the data.
  stdfs::create_directories(data_ / "COURSES");
  WriteFile(data_ / "COURSES/C.INF", "course");
  const std::string withCourse = DataTree();
  EXPECT_EQ(Read("COURSES\\C.INF"), "course");
  EXPECT_FALSE(stdfs::exists(player_ / "COURSES"));
  EXPECT_EQ(DataTree(), withCourse);
  stdfs::remove_all(data_ / "COURSES");
  EXPECT_EQ(DataTree(), before);
}

TEST_F(PlayerFolders, ListingsJoinThePlayersFilesToTheDataAndHideWhatHeRemoved) {
  ASSERT_TRUE(Write("DATA\\PLAYERS\\NEW.PLR", "wb", "new"));
  EXPECT_EQ(List("DATA\\PLAYERS\\*.PLR"), (std::vector<std::string>{"NEW.PLR", "P1.PLR"}));
  // His changed copy is listed once, with its own size.
  ASSERT_TRUE(Write("DATA\\PLAYERS\\P1.PLR", "wb", "longer"));
  fs::FindData entry;
  fs::Find* find = fs::FindFirst("DATA\\PLAYERS\\P1.PLR", &entry);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(entry.size, 6u);
  EXPECT_FALSE(fs::FindNext(find, &entry));
  fs::FindClose(find);

  // Removing a default removes his copy and hides the data's; the data keeps it.
  EXPECT_TRUE(fs::Remove("DATA\\PLAYERS\\P1.PLR"));
  EXPECT_FALSE(fs::Exists("DATA\\PLAYERS\\P1.PLR"));
  EXPECT_EQ(Read("DATA\\PLAYERS\\P1.PLR"), "<none>");
  EXPECT_EQ(List("DATA\\PLAYERS\\*.*"), (std::vector<std::string>{"NEW.PLR"}));
  EXPECT_EQ(ReadFile(data_ / "DATA/PLAYERS/P1.PLR"), "p1");
  EXPECT_FALSE(fs::Remove("DATA\\PLAYERS\\P1.PLR")) << "gone already";

  // The next start remembers it; the folder's own bookkeeping never shows in a listing.
  fs::SetPlayerFolders(data_.path(), settings_.path(), player_.path());
  EXPECT_FALSE(fs::Exists("DATA\\PLAYERS\\P1.PLR"));
  for (const std::string& name : List("*.*")) EXPECT_EQ(name.find(".teemark"), std::string::npos) << name;

  // Writing it again brings it back with the new bytes.
  ASSERT_TRUE(Write("DATA\\PLAYERS\\P1.PLR", "wb", "again"));
  EXPECT_EQ(Read("DATA\\PLAYERS\\P1.PLR"), "again");
  EXPECT_EQ(List("DATA\\PLAYERS\\*.PLR"), (std::vector<std::string>{"NEW.PLR", "P1.PLR"}));
}

// A removal that cannot be kept (the list of removed defaults cannot be written: here its new
// copy's name is taken by a folder, which stops root as well as any player) is no removal: the
// default still shows, and a rename of it leaves no copy beside it.
TEST_F(PlayerFolders, ARemovalThatCannotBeKeptFailsAndTheDefaultStays) {
  stdfs::create_directories(player_ / ".teemark-removed.new");
  EXPECT_FALSE(fs::Remove("DATA\\PLAYERS\\P1.PLR"));
  EXPECT_TRUE(fs::Exists("DATA\\PLAYERS\\P1.PLR"));
  EXPECT_FALSE(fs::Rename("DATA\\PLAYERS\\P1.PLR", "DATA\\PLAYERS\\P2.PLR"));
  EXPECT_FALSE(fs::Exists("DATA\\PLAYERS\\P2.PLR"));
  EXPECT_EQ(List("DATA\\PLAYERS\\*.*"), (std::vector<std::string>{"P1.PLR"}));
  // Once the list can be written again, the removal holds.
  stdfs::remove(player_ / ".teemark-removed.new");
  EXPECT_TRUE(fs::Remove("DATA\\PLAYERS\\P1.PLR"));
  EXPECT_FALSE(fs::Exists("DATA\\PLAYERS\\P1.PLR"));
}

// A default changed in place whose copy cannot be made (a full disc: here a file-size limit of
// 8 bytes, which binds root too, against the data's 40-byte file) is not opened at all, rather
// than opened as an empty copy that the append would fill with its own bytes alone.
TEST_F(PlayerFolders, ADefaultThatCannotBeCopiedIsNotOpenedForChange) {
  WriteFile(data_ / "DATA/LONG.TXT", std::string(40, 'd'));
  struct rlimit before {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int appended = fs::Open("DATA\\LONG.TXT", fs::OpenMode::Append);
  fs::Stream* stream = fs::OpenStream("DATA\\LONG.TXT", "ab");
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(appended, -1);
  EXPECT_EQ(stream, nullptr);
  if (appended >= 0) fs::Close(appended);
  if (stream != nullptr) fs::CloseStream(stream);
  EXPECT_FALSE(stdfs::exists(player_ / "DATA/LONG.TXT"));
  EXPECT_EQ(Read("DATA\\LONG.TXT"), std::string(40, 'd'));
}

TEST_F(PlayerFolders, RenamingADefaultCopiesItAndHidesTheOld) {
  ASSERT_TRUE(fs::Rename("DATA\\PLAYERS\\P1.PLR", "DATA\\PLAYERS\\P2.PLR"));
  EXPECT_EQ(Read("DATA\\PLAYERS\\P2.PLR"), "p1");
  EXPECT_FALSE(fs::Exists("DATA\\PLAYERS\\P1.PLR"));
  EXPECT_EQ(ReadFile(data_ / "DATA/PLAYERS/P1.PLR"), "p1");
  EXPECT_FALSE(stdfs::exists(data_ / "DATA/PLAYERS/P2.PLR"));
  // His own file moves.
  ASSERT_TRUE(fs::Rename("DATA\\PLAYERS\\P2.PLR", "DATA\\PLAYERS\\P3.PLR"));
  EXPECT_EQ(Read("DATA\\PLAYERS\\P3.PLR"), "p1");
  EXPECT_FALSE(fs::Exists("DATA\\PLAYERS\\P2.PLR"));
  EXPECT_FALSE(fs::Rename("DATA\\PLAYERS\\P2.PLR", "DATA\\PLAYERS\\P4.PLR")) << "nothing to rename";
}

TEST_F(PlayerFolders, FoldersAreMadeForThePlayerAndAFolderNeitherHasStaysMissing) {
  struct Case {
    const char* name;
    bool made;
  };
  const std::vector<Case> cases = {
      {"SAVED", false},          // the data has it: not made again
      {"DATA", false},
      {"SAVED\\GAMES", true},    // below a folder of the data
      {"SAVED\\GAMES", false},   // made already
      {"NEWDIR", true},          // a new folder of the data folder's own
      {"NOPE\\DEEPER", false},   // its parent is nowhere
  };
  for (const Case& c : cases) EXPECT_EQ(fs::MakeDirectory(c.name), c.made) << c.name;
  EXPECT_TRUE(stdfs::is_directory(player_ / "SAVED/GAMES"));
  EXPECT_TRUE(stdfs::is_directory(player_ / "NEWDIR"));
  EXPECT_TRUE(fs::IsFolder("SAVED\\GAMES"));
  EXPECT_TRUE(fs::IsFolder("NEWDIR"));
  EXPECT_FALSE(stdfs::exists(data_ / "SAVED/GAMES"));
  EXPECT_FALSE(stdfs::exists(data_ / "NEWDIR"));
  // A file in a folder of the player's goes there; one in a folder nobody has cannot be made.
  ASSERT_TRUE(Write("NEWDIR\\A.SAV", "wb", "a"));
  EXPECT_EQ(ReadFile(player_ / "NEWDIR/A.SAV"), "a");
  EXPECT_EQ(fs::Open("NOPE\\X.TXT", fs::OpenMode::Create), -1);
  // A data file can be written by the player; the data folder's write bits do not matter.
  EXPECT_EQ(fs::Access("DATA\\GOLF.TXT", 2), 0);
  EXPECT_EQ(fs::Access("DATA\\NONE.TXT", 0), -1);
}

// The player folder may be the data folder itself (the layout before the data was read-only to
// the game): then every write goes where the data is, as it did, and a removal removes.
TEST_F(PlayerFolders, WithTheDataFolderAsThePlayersFolderTheGameWritesThereAsBefore) {
  fs::SetPlayerFolders(data_.path(), data_.path(), data_.path());
  ASSERT_TRUE(Write("teemark.ini", "wb", "mine"));
  ASSERT_TRUE(Write("DATA\\PLAYERS\\P1.PLR", "ab", "+"));
  EXPECT_EQ(ReadFile(data_ / "teemark.ini"), "mine");
  EXPECT_EQ(ReadFile(data_ / "DATA/PLAYERS/P1.PLR"), "p1+");
  EXPECT_TRUE(fs::MakeDirectory("SAVED\\GAMES"));
  EXPECT_TRUE(stdfs::is_directory(data_ / "SAVED/GAMES"));
  ASSERT_TRUE(fs::Rename("DATA\\GOLF.TXT", "DATA\\GOLF2.TXT"));
  EXPECT_FALSE(stdfs::exists(data_ / "DATA/GOLF.TXT"));
  EXPECT_TRUE(fs::Remove("DATA\\GOLF2.TXT"));
  EXPECT_FALSE(stdfs::exists(data_ / "DATA/GOLF2.TXT"));
  EXPECT_EQ(List("DATA\\*.*"), (std::vector<std::string>{"PLAYERS"}));
  EXPECT_FALSE(stdfs::exists(data_ / ".teemark-removed"));
}

// Names outside the data folder are the system's and go where they point.
TEST_F(PlayerFolders, NamesOutsideTheDataFolderAreNotOverlaid) {
  TempFolder elsewhere;
  const std::string name = elsewhere / "OUT.TXT";
  ASSERT_TRUE(Write(name.c_str(), "wb", "out"));
  EXPECT_EQ(ReadFile(elsewhere / "OUT.TXT"), "out");
  EXPECT_TRUE(fs::Remove(name.c_str()));
  EXPECT_FALSE(stdfs::exists(elsewhere / "OUT.TXT"));
}

}  // namespace
