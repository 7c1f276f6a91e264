// Installing and removing a course through the whole program, in a start folder of its own whose
// CD is the demo data's "cd" folder and where the demo course is not installed: course select's
// Install button asks, OK copies the course's general files from the CD into the start folder,
// records the course in teemark.ini's [Installed] section and the button reads Remove, also at
// the next start; Remove asks, OK deletes the copied files (the folders stay), the record goes
// and the button reads Install again.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "screenshot.h"

namespace {

namespace stdfs = std::filesystem;

const std::map<std::string, std::string>& kEnv = shots::kGameEnv;

// The files under a folder, relative to it, with their sizes.
std::map<std::string, uintmax_t> FilesUnder(const stdfs::path& folder) {
  std::map<std::string, uintmax_t> files;
  if (!stdfs::exists(folder)) return files;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[stdfs::relative(entry.path(), folder).string()] = entry.file_size();
  }
  return files;
}

// The value of [Installed] Courses= in the start folder's teemark.ini.
std::string InstalledCourses(const stdfs::path& start) {
  const std::string ini = testsupport::ReadFile(start / "teemark.ini");
  const size_t at = ini.find("\nCourses=");
  if (at == std::string::npos) return "?";
  const size_t from = at + 9;
  return ini.substr(from, ini.find_first_of("\r\n", from) - from);
}

// Course select's data-management button (1013 at 105, 310) and the screen's other parts.
constexpr int kButtonX0 = 105, kButtonY0 = 310, kButtonX1 = 186, kButtonY1 = 334;

// Single round from the main menu opens course select; the button, the question's OK. Each
// step waits until the program has carried out and drawn what the click set off ("settle"): the
// screen built, the question asked, the files copied or removed.
const char* const kClickButtonAndConfirm =
    "settle 30000\nclick 150 184\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot before.bmp\n"
    "click 145 322\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot asked.bmp\n"
    "click 266 237\nsettle 60000\nmoveto 630 5\nsettle 30000\nshot after.bmp\nquit\n";

class DataManagementRun : public shots::ReaderTest {};

TEST_F(DataManagementRun, ACourseIsInstalledFromTheCdAndRemovedAgain) {
  shots::GameRun run;
  // The demo data without the course's hard-disc copy (course03 stays out: the install makes it).
  for (const char* folder : {"cd", "coursexx", "aidata", "SWINGS", "COURSES"}) {
    stdfs::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, run.start / folder);
  }
  std::string ini = testsupport::ReadFile(run.start / "teemark.ini");
  const size_t at = ini.find("Courses=03");
  ASSERT_NE(at, std::string::npos);
  ini.replace(at, 10, "Courses=");
  testsupport::WriteFile(run.start / "teemark.ini", ini);
  const stdfs::path cd = stdfs::path(TEEMARK_DATA_DIR) / "cd/TEEMARK/course03/GENERAL";
  const stdfs::path copy = run.start / "course03/GENERAL";
  const std::map<std::string, uintmax_t> cdFiles = FilesUnder(cd);
  ASSERT_GT(cdFiles.size(), 3u);

  run.Run(kClickButtonAndConfirm, kEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot notInstalled = run.Shot("before.bmp");
  const shots::Screenshot askInstall = run.Shot("asked.bmp");
  const shots::Screenshot installed = run.Shot("after.bmp");
  ASSERT_TRUE(notInstalled.Valid() && askInstall.Valid() && installed.Valid());
  // Every general file of the course (and its language subfolder) is on the hard disc, byte for
  // byte as large as on the CD, and the course is recorded.
  EXPECT_EQ(FilesUnder(copy), cdFiles);
  EXPECT_EQ(testsupport::ReadFile(copy / cdFiles.begin()->first),
            testsupport::ReadFile(cd / cdFiles.begin()->first));
  EXPECT_EQ(InstalledCourses(run.start.path()), "03");
  // The question stood over the screen; afterwards the button reads otherwise (Remove) and the
  // rest of course select is as it was.
  EXPECT_GT(Differ(notInstalled, askInstall, 180, 150, 460, 260), 10000);
  EXPECT_GT(Differ(notInstalled, installed, kButtonX0, kButtonY0, kButtonX1, kButtonY1), 50);
  EXPECT_EQ(Differ(notInstalled, installed, 60, 95, 640, 300), 0);

  // The next start: the button still reads Remove; OK removes the files, the folders stay.
  run.Run(kClickButtonAndConfirm, kEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot stillInstalled = run.Shot("before.bmp");
  const shots::Screenshot askRemove = run.Shot("asked.bmp");
  const shots::Screenshot removed = run.Shot("after.bmp");
  ASSERT_TRUE(stillInstalled.Valid() && askRemove.Valid() && removed.Valid());
  EXPECT_EQ(Differ(installed, stillInstalled, kButtonX0, kButtonY0, kButtonX1, kButtonY1), 0);
  // Another question (remove, not copy).
  EXPECT_GT(Differ(askInstall, askRemove, 190, 170, 450, 205), 100);
  EXPECT_TRUE(FilesUnder(run.start / "course03").empty());
  EXPECT_TRUE(stdfs::is_directory(copy));
  EXPECT_EQ(InstalledCourses(run.start.path()), "");
  EXPECT_EQ(Differ(notInstalled, removed, kButtonX0, kButtonY0, kButtonX1, kButtonY1), 0);
  // The CD's copy is untouched.
  EXPECT_EQ(FilesUnder(cd), cdFiles);
}

}  // namespace
