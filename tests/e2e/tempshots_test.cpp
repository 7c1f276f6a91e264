// The temporary shot file through the whole program: the quick start's one human on the demo
// course's third hole plays a scripted shot and continues; his file SAVED\TEMP\PLR00000.TMP
// then holds the shot. Expected bytes worked from the layout: the 224-byte header gives hole
// 3's block size at 2 + 8 x 2, its offset at 6 + 8 x 2 (224, the first block of a new file) and
// its count at 146 + 2 x 2; the block is the stored shot (the 133-byte header with the magic
// 769 and the hole at 75, then the recorded block of version 514 at its offset 80) followed by
// the 12-byte entry (size, offset 0, kind 0).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "screenshot.h"
#include "support/swingscript.h"

namespace {

std::string QuickStartFile() {
  return "Quickstart Version=1.02\r\nCourseID=3\r\nMatchVersion=2.02\r\nMatchType=0\r\nTees=1\r\n"
         "Mulligans=0\r\nGimmies=0\r\nHole Selection=0\r\nRandomise Holes=0\r\nNumber Of Holes=1\r\n"
         "Wind Speed=0\r\nWind Variability=0\r\nWeather Dryness=66\r\nUse Handicaps=0\r\n"
         "Play For Handicaps=0\r\nPlayable Holes=3\r\nNumber Of Players=1\r\n"
         "PlayerFileNr=00000001\r\nPlayerType=002\n";
}

const std::map<std::string, std::string> kEnv = {{"TEEMARK_PIXEL_FORMAT", "565"},
                                                 {"TEEMARK_FIXED_TIME", "1000000"}};

class TempShotsRun : public shots::ReaderTest {};

TEST_F(TempShotsRun, AShotPlayedAndContinuedIsInThePlayersTemporaryFile) {
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  run.Run("wait 300\nclick 176 164\nwait 500\nclick 256 257\nwait 2000\nquit\n", kEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  testsupport::WriteFile(run.start / "QCKSTART.SET", QuickStartFile());
  testsupport::SwingScriptSpec spec;
  spec.length = 0.95;
  // The hole's preview opens the hole; Esc ends it before the swing.
  const std::string script = "wait 300\nclick 176 164\nwait 3000\nkey Escape\nwait 1500\nmoveto 630 5\nwait 500\n"
                             "click 290 455\nwait 800\n" + testsupport::MakeSwingScript(spec) +
                             "wait 7000\nclick 306 344\nwait 3000\nquit\n";
  run.Run(script, kEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string text = testsupport::ReadFile(run.start / "SAVED/TEMP/PLR00000.TMP");
  const std::vector<u8> file(text.begin(), text.end());
  ASSERT_GT(file.size(), 224u + 133u + 120u + 12u);
  EXPECT_EQ(ReadLeU16(file.data()), 0x0101);
  const u32 size = ReadLeU32(file.data() + 2 + 8 * 2);
  EXPECT_EQ(ReadLeU32(file.data() + 6 + 8 * 2), 224u);
  EXPECT_EQ(ReadLeU16(file.data() + 146 + 2 * 2), 1);
  EXPECT_EQ(224u + size, file.size());
  for (const u32 other : {0u, 1u, 3u, 17u}) EXPECT_EQ(ReadLeU16(file.data() + 146 + 2 * other), 0) << other;
  const u32 data = size - 12;
  EXPECT_EQ(ReadLeU32(file.data() + 224 + data), data);
  EXPECT_EQ(ReadLeU32(file.data() + 224 + data + 4), 0u);
  EXPECT_EQ(ReadLeU32(file.data() + 224 + data + 8), 0u);
  EXPECT_EQ(ReadLeU16(file.data() + 224), 769);
  EXPECT_EQ(file[224 + 75], 3);
  EXPECT_EQ(ReadLeU16(file.data() + 224 + 133 + 80), 514);
}

}  // namespace
