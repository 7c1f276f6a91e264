// The temporary shot file through the whole program: the quick start's one human on the demo
// course's third hole plays a planned shot and continues; his file SAVED\TEMP\PLR00000.TMP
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
#include "shotroads.h"

namespace {

class TempShotsRun : public shots::ReaderTest {};

TEST_F(TempShotsRun, AShotPlayedAndContinuedIsInThePlayersTemporaryFile) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  roads::Prepare(run, {});
  // A tee shot planned towards 8 m short of the pin rests in play; the continue writes the shot
  // at once: a second after it is time enough.
  roads::Script script;
  script.Plan("pin 8", "rest.bmp").Continue(1000);
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), script.Cues());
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
