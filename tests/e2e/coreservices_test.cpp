// The real program on a start folder of its own: it reads teemark.ini, finds the disc on the
// virtual CD drive, loads SYSOPTS.CFG (or its defaults) and ends with every file closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/teststart.h"
#include "startfolder.h"
#include "support/process.h"

namespace {

using testsupport::Child;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;
namespace stdfs = std::filesystem;

const std::string kDemoData = std::string(TEEMARK_DATA_DIR) + "/DATA";

// A start folder as mkdata makes it: teemark.ini and WARNINGS.TXT, the demo tree's DATA folder
// (language texts, fonts, pictures), and the disc's folder cd/TEEMARK, which the program sees as
// drive D: (with a DATA folder too, for a set-up that leaves the data on the disc).
struct DemoStart {
  TempFolder start;
  TempFolder home;
  explicit DemoStart(bool withCd = true) {
    EXPECT_TRUE(testsupport::WriteTestStartFolder(start.path()));
    stdfs::create_directory_symlink(kDemoData, start / "DATA");
    stdfs::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/SFX", start / "SFX");
    if (withCd) {
      stdfs::create_directories(start / "cd/TEEMARK");
      stdfs::create_directory_symlink(kDemoData, start / "cd/TEEMARK/DATA");
    }
    WriteFile(start / "quit.txt", "wait 300\nquit\n");
  }

  std::string Ini() const { return start / "teemark.ini"; }
  // A file as the game sees it: the player's copy in his home once the game has written one,
  // else the data's.
  std::string Seen(const std::string& name) const {
    return FileExists(home / name) ? home / name : start / name;
  }

  // Runs the game to its own quit; the exit code.
  int Run(std::string* output = nullptr) const {
    Child game(TEEMARK_BINARY, {"-wireplay"}, start.path(),
               {{"TEEMARK_HOME", home.path()},
                {"TEEMARK_INPUT", start / "quit.txt"},
                {"SDL_VIDEODRIVER", "offscreen"},
                {"SDL_AUDIODRIVER", "dummy"}});
    EXPECT_TRUE(game.started());
    const int code = game.Wait();
    if (output != nullptr) *output = game.Output();
    return code;
  }
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(CoreServices, TheGameReadsItsSetUpFindsTheDiscAndEndsWithEveryFileClosed) {
  DemoStart demo;
  // The disc recorded on another drive, and no CDROMPoll: both are put right in the file.
  std::string ini = ReadFile(demo.Ini());
  ini = Replace(ini, "CDPath=D:\\TEEMARK\\\n", "CDPath=E:\\TEEMARK\\\n");
  ini = Replace(ini, "CDROMPoll=2\n", "");
  WriteFile(demo.Ini(), ini);

  std::string output;
  EXPECT_EQ(demo.Run(&output), 0) << output;
  EXPECT_EQ(output.find("files still opened"), std::string::npos) << output;
  EXPECT_EQ(output.find("fopened"), std::string::npos) << output;
  EXPECT_FALSE(FileExists(demo.start / "error.txt")) << ReadFile(demo.start / "error.txt");

  // The data's set-up file stays as it was; the put-right one is the player's.
  EXPECT_EQ(ReadFile(demo.Ini()), ini);
  const std::string after = ReadFile(demo.home / "teemark.ini");
  EXPECT_NE(after.find("\nCDPath=D:\\TEEMARK\\\n"), std::string::npos) << after;
  EXPECT_NE(after.find("\nCDROMPoll=2\n"), std::string::npos) << after;
  EXPECT_NE(after.find("\nCourses=03\n"), std::string::npos) << after;
}

TEST(CoreServices, AFileThatNeedsNoChangeIsNotRewrittenAndTheOptionsAreKept) {
  DemoStart demo;
  const std::string ini = ReadFile(demo.Ini()) + "; kept by hand\n";
  WriteFile(demo.Ini(), ini);
  std::string options(24, '\0');
  options[1] = 1;
  options[7] = 90;  // master volume
  WriteFile(demo.start / "SYSOPTS.CFG", options);

  std::string output;
  EXPECT_EQ(demo.Run(&output), 0) << output;
  EXPECT_FALSE(FileExists(demo.home / "teemark.ini")) << "no copy of a file that needs no change";
  EXPECT_EQ(ReadFile(demo.Seen("teemark.ini")), ini);
  EXPECT_EQ(ReadFile(demo.Seen("SYSOPTS.CFG")), options);
  EXPECT_EQ(output.find("files still opened"), std::string::npos) << output;
}

TEST(CoreServices, WithoutADiscDriveTheRecordedCdPathStays) {
  DemoStart demo(false);
  const std::string ini = ReadFile(demo.Ini());
  std::string output;
  EXPECT_EQ(demo.Run(&output), 0) << output;
  EXPECT_EQ(ReadFile(demo.Seen("teemark.ini")), ini);
}

TEST(CoreServices, ShortGarbledAndTruncatedFilesDoNotBringTheGameDown) {
  DemoStart demo;
  WriteFile(demo.start / "SYSOPTS.CFG", "\x07\xFF\x13garbl");  // shorter than a record
  const std::string whole = ReadFile(demo.Ini());
  WriteFile(demo.Ini(), whole.substr(0, whole.find("[SoundCard]") + 5));
  std::string output;
  EXPECT_EQ(demo.Run(&output), 0) << output;
  EXPECT_EQ(ReadFile(demo.Seen("SYSOPTS.CFG")), "\x07\xFF\x13garbl");
  EXPECT_FALSE(FileExists(demo.start / "error.txt"));
}

TEST(CoreServices, WithTheDataLeftOnTheDiscTheTextsComeFromTheCdDrive) {
  DemoStart demo;
  WriteFile(demo.Ini(), Replace(ReadFile(demo.Ini()), "\nData=1\n", "\nData=0\n"));
  // The folder on the hard disc keeps everything but the texts, which only the disc has.
  stdfs::remove(demo.start / "DATA");
  stdfs::copy(kDemoData, demo.start / "DATA");
  stdfs::remove(demo.start / "DATA/GOLFTXT.ENG");
  std::string output;
  EXPECT_EQ(demo.Run(&output), 0) << output;

  // A disc without the language file: the game names the file it could not open.
  stdfs::remove(demo.start / "cd/TEEMARK/DATA");
  stdfs::copy(kDemoData, demo.start / "cd/TEEMARK/DATA");
  stdfs::remove(demo.start / "cd/TEEMARK/DATA/GOLFTXT.ENG");
  EXPECT_EQ(demo.Run(&output), 91) << output;
  EXPECT_NE(ReadFile(demo.home / "error.txt")
                .find("Failed to open D:\\TEEMARK\\DATA\\GOLFTXT.ENG (for read access)"),
            std::string::npos)
      << ReadFile(demo.home / "error.txt");
}

TEST(CoreServices, AnOverlongSetUpLineEndsTheGameWithAMessage) {
  DemoStart demo;
  WriteFile(demo.Ini(), ReadFile(demo.Ini()) + "; " + std::string(300, '-') + "\n");
  std::string output;
  EXPECT_EQ(demo.Run(&output), 91) << output;
  // The report lies in the player's home; the data folder the game runs in is not written.
  EXPECT_FALSE(FileExists(demo.start / "error.txt"));
  EXPECT_NE(ReadFile(demo.home / "error.txt").find("is longer than 254 characters"), std::string::npos)
      << ReadFile(demo.home / "error.txt");
}

}  // namespace
