/*
 * Runs MkWriteStartFolder on temporary folders, reading back the teemark.ini it writes in one test
 * and expecting a refusal for a very long path in the other.
 */
#include "startfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempFolder;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(StartFolder, TheSetUpFileHasAllSixSectionsAndPathsIntoTheTree) {
  TempFolder folder;
  // The slash at the end is deliberate: the paths expected below are built without it, so a
  // doubled separator would fail the test.
  ASSERT_TRUE(MkWriteStartFolder(folder.path() + "/"));
  const std::string text = ReadFile(folder / "teemark.ini");
  std::vector<std::string> sections;
  for (const std::string& line : Lines(text)) {
    EXPECT_LE(line.size(), 254u) << line;
    if (!line.empty() && line[0] == '[') sections.push_back(line);
  }
  EXPECT_EQ(sections, (std::vector<std::string>{"[Directories]", "[Mouse]", "[Graphics]",
                                                "[SoundCard]", "[Miscellaneous]", "[Installed]"}));
  const std::string start = MkDosPath(folder.path());
  for (const std::string& line :
       {"DefaultPath=" + start + "\\DATA\\", "CourseDataPath=" + start + "\\coursexx\\",
        std::string("CDPath=D:\\TEEMARK\\"), std::string("Courses=03"), std::string("CDROMPoll=2"),
        std::string("Data=1")}) {
    // The newlines on both sides make this a whole-line match, so "Data=1" is not satisfied by
    // "Data=10".
    EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
  }
  EXPECT_TRUE(FileExists(folder / "WARNINGS.TXT"));
}

TEST(StartFolder, AFolderTooDeepForTheSetUpFileIsRefused) {
  TempFolder folder;
  std::string deep = folder.path();
  while (deep.size() < 240) deep += "/deeper-folder";
  // The folder has to exist, or the refusal could come merely from a missing directory.
  std::filesystem::create_directories(deep);
  EXPECT_FALSE(MkWriteStartFolder(deep));
  EXPECT_FALSE(FileExists(deep + "/teemark.ini"));
}

}  // namespace
