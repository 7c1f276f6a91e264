// The real program started headless in a start folder of its own: single instance, the start-up
// warnings through the fatal-error report, and a clean end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>

#include <filesystem>

#include "support/teststart.h"
#include "startfolder.h"
#include "support/process.h"

namespace {

using testsupport::Child;
using testsupport::FileExists;
using testsupport::ReadFile;
using testsupport::TempFolder;

struct StartFolder {
  TempFolder start;
  TempFolder home;
  StartFolder() {
    EXPECT_TRUE(testsupport::WriteTestStartFolder(start.path()));
    // The screen start-up reads its fonts, palettes, logo and cursors from the data folder.
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/DATA", start / "DATA");
    // The sound start-up loads its banks from SFX.
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/SFX", start / "SFX");
  }

  std::map<std::string, std::string> Env(std::map<std::string, std::string> extra = {}) const {
    extra["TEEMARK_HOME"] = home.path();
    extra["SDL_VIDEODRIVER"] = "offscreen";
    extra["SDL_AUDIODRIVER"] = "dummy";
    extra.erase("DISPLAY");
    return extra;
  }

  // The fatal-error report: in the player's home, never in the data folder the game runs in.
  std::string Report() const {
    EXPECT_FALSE(FileExists(start / "error.txt"));
    return ReadFile(home / "error.txt");
  }

  // The line of WARNINGS.TXT as the game keeps it: the CR dropped, the LF kept.
  std::string WarningLine(int n) const {
    std::istringstream lines(ReadFile(start / "WARNINGS.TXT"));
    std::string line;
    for (int i = 0; i < n && std::getline(lines, line);) ++i;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line + "\n";
  }
};

TEST(Startup, MissingWarningsFileIsFatalWithTheBuiltInLine) {
  StartFolder folder;
  std::filesystem::remove(folder.start / "WARNINGS.TXT");
  Child game(TEEMARK_BINARY, {"-wireplay"}, folder.start.path(), folder.Env());
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.Wait(), 91);
  EXPECT_EQ(folder.Report(), "There is no WARNINGS.TXT file available");
  // The report program is started after error.txt is written and prints it when headless.
  EXPECT_TRUE(testsupport::WaitFor(
      [&] { return game.Output().find("The Teemark error report") != std::string::npos; }));
  EXPECT_NE(game.Output().find("There is no WARNINGS.TXT file available"), std::string::npos);
}

struct ProbeCase {
  const char* probe;
  int line;
};

class StartupProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(StartupProbe, UnsuitablePlatformShowsItsWarningLine) {
  StartFolder folder;
  Child game(TEEMARK_BINARY, {}, folder.start.path(), folder.Env({{"TEEMARK_PROBE", GetParam().probe}}));
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.Wait(), 91);
  EXPECT_EQ(folder.Report(), folder.WarningLine(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(Probes, StartupProbe,
                         ::testing::Values(ProbeCase{"nt", 1}, ProbeCase{"nodx", 2}, ProbeCase{"dx3", 3}),
                         [](const auto& info) { return std::string(info.param.probe); });

TEST(Startup, WarningLineWithStrayConversionsIsShownLiterally) {
  StartFolder folder;
  testsupport::WriteFile(folder.start / "WARNINGS.TXT", "Needs %s and %n and %d%%\r\n");
  Child game(TEEMARK_BINARY, {}, folder.start.path(), folder.Env({{"TEEMARK_PROBE", "nt"}}));
  EXPECT_EQ(game.Wait(), 91);
  EXPECT_EQ(folder.Report(), "Needs %s and %n and %d%\n");
}

TEST(Startup, EmptyWarningsFileStillStartsAndAWarningShowsAnEmptyLine) {
  StartFolder folder;
  testsupport::WriteFile(folder.start / "WARNINGS.TXT", "");
  Child game(TEEMARK_BINARY, {}, folder.start.path(), folder.Env({{"TEEMARK_PROBE", "dx3"}}));
  EXPECT_EQ(game.Wait(), 91);
  EXPECT_TRUE(FileExists(folder.home / "error.txt"));
  EXPECT_EQ(folder.Report(), "");
}

TEST(Startup, SecondInstanceEndsAtOnceWhileTheFirstRuns) {
  StartFolder folder;
  Child first(TEEMARK_BINARY, {"-wireplay"}, folder.start.path(), folder.Env());
  ASSERT_TRUE(first.started());
  // The first holds the instance lock once it is past its first step.
  const std::string lockFile = folder.home / "The_Teemark.lock";
  ASSERT_TRUE(testsupport::WaitFor([&] {
    if (!first.Running()) return true;
    const int fd = open(lockFile.c_str(), O_RDWR);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held) flock(fd, LOCK_UN);
    close(fd);
    return held;
  }));
  ASSERT_TRUE(first.Running()) << first.Output();

  TempFolder secondStart;
  ASSERT_TRUE(testsupport::WriteTestStartFolder(secondStart.path()));
  Child second(TEEMARK_BINARY, {"-wireplay"}, secondStart.path(), folder.Env());
  EXPECT_EQ(second.Wait(std::chrono::seconds(20)), 0);
  EXPECT_FALSE(FileExists(secondStart / "error.txt"));
  // It says why it ends: the game is running already, with the home folder it shares.
  EXPECT_NE(second.Output().find("already running"), std::string::npos) << second.Output();
  EXPECT_NE(second.Output().find(folder.home.path()), std::string::npos) << second.Output();
  EXPECT_TRUE(first.Running());

  // Asked to end, the first goes through its shutdown and ends normally.
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 0) << first.Output();
  EXPECT_FALSE(FileExists(folder.start / "error.txt"));
}

TEST(Startup, RegistryValuesAreCopiedFromTheOlderKeyOnly) {
  StartFolder folder;
  testsupport::WriteFile(folder.home / "registry.txt",
                         "[SOFTWARE\\Vostra Interactive\\The Teemark 2]\nPath=C:\\GOLF\nVersion=1.02\n");
  Child game(TEEMARK_BINARY, {}, folder.start.path(), folder.Env({{"TEEMARK_PROBE", "nt"}}));
  EXPECT_EQ(game.Wait(), 91);
  const std::string registry = ReadFile(folder.home / "registry.txt");
  EXPECT_NE(registry.find("[SOFTWARE\\Vostra Interactive\\The Teemark]\nPath=C:\\GOLF\nVersion=1.02\n"),
            std::string::npos)
      << registry;
}

}  // namespace
