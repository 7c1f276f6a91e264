// A computer golfer through the game flow: the quick start's set-up names one computer golfer
// (his player file written by the game's own player-file code) on hole 3 of the demo course, a
// par 3, without wind. From the main menu's quick start he decides at each address (the test
// build prints each decision), presses the swing button himself, replays his synthetic swing,
// and his tee shot comes to rest in play. Two runs decide and land alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "platform/system.h"
#include "play/player.h"
#include "screenshot.h"
#include "window/window.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

std::string QuickStartFile() {
  return "Quickstart Version=1.02\r\nCourseID=3\r\nMatchVersion=2.02\r\nMatchType=0\r\nTees=1\r\n"
         "Mulligans=0\r\nGimmies=0\r\nHole Selection=0\r\nRandomise Holes=0\r\nNumber Of Holes=1\r\n"
         "Wind Speed=0\r\nWind Variability=0\r\nWeather Dryness=66\r\nUse Handicaps=0\r\n"
         "Play For Handicaps=0\r\nPlayable Holes=3\r\nNumber Of Players=1\r\n"
         "PlayerFileNr=00000001\r\nPlayerType=003\n";
}

const std::map<std::string, std::string> kEnv = {{"TEEMARK_PIXEL_FORMAT", "565"},
                                                 {"TEEMARK_FIXED_TIME", "1000000"}};

// The lines the decisions and the shots print, in order.
std::vector<std::string> AILines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("ai: ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

class AIGameRun : public shots::ReaderTest {};

TEST_F(AIGameRun, AComputerGolferPlaysHisShotsByHimselfFromTheQuickStart) {
  std::vector<std::vector<std::string>> runs;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    shots::GameRun run;
    shots::LinkCourseData(run);
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
    // A first run answers the main menu's reset box (it makes the saved-data folders).
    run.Run("wait 300\nclick 176 164\nwait 500\nclick 256 257\nwait 2000\nquit\n", kEnv);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    {
      // The computer golfer's player file, by the game's own code: a new golfer of skill 0.
      const std::filesystem::path previous = std::filesystem::current_path();
      std::filesystem::current_path(run.start.path());
      if (!MemIsInitialised()) MemInit(0x880000, 17301504);
      WinResetForTests();
      GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
      ASSERT_EQ(WinLoadTextForTests(), 0);
      PlrFreeSavedPlayerLists();
      os::Srand(77);
      PlrNewPlayerDetails(kPlrTypeComputer);
      ASSERT_EQ(PlrGetDetailsBuffer().fileNumber, 1);
      ASSERT_EQ(PlrSavePlayerDetails(1, kPlrTypeComputer), 0);
      GcfSetDataPath(0, "");
      std::filesystem::current_path(previous);
    }
    testsupport::WriteFile(run.start / "QCKSTART.SET", QuickStartFile());
    run.Run("wait 300\nclick 176 164\nwait 3000\nkey Escape\nwait 20000\nshot after.bmp\nquit\n", kEnv);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> lines = AILines(run.output);
    ASSERT_GE(lines.size(), 2u) << run.output;
    EXPECT_EQ(lines[0].rfind("ai: club ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("ai: rest ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("in play"), std::string::npos) << lines[1];
    runs.push_back(lines);
    if (const char* keep = std::getenv("TEEMARK_KEEP_SHOTS")) {
      std::filesystem::copy_file(run.start / "after.bmp", std::string(keep) + "/aigame.bmp",
                                 std::filesystem::copy_options::overwrite_existing);
      std::printf("%s\n", run.output.c_str());
    }
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
