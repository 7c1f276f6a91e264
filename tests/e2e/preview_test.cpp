// The hole preview through the whole program, on the preview test screen: command 43 to
// window 290 runs hole 1's preview; its frames change with their wipes, chalk appears in
// palette colour 20, the notes are typed in window 297 while their speech is in the audio
// capture; Esc stops it and the play view returns. A click anywhere on the screen stops it too,
// and a line under the notes says so from the start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audiocapture.h"
#include "screenshot.h"
#include "sound/driver.h"
#include "shotroads.h"
#include "uiart.h"

namespace {

using shots::Bgr;
using shots::Screenshot;

bool Near(const Bgr& a, const Bgr& b, int tolerance = 10) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance;
}

// Pixels of the photograph's area (256 x 192 at 254, 54) near the colour.
int CountColour(const Screenshot& shot, const Bgr& colour) {
  int n = 0;
  for (int y = 54; y < 246; ++y) {
    for (int x = 254; x < 510; ++x) n += Near(shot.At(x, y), colour, 6) ? 1 : 0;
  }
  return n;
}

int Differing(const Screenshot& a, const Screenshot& b, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) n += Near(a.At(x, y), b.At(x, y)) ? 0 : 1;
  }
  return n;
}

// A speech file: i16 first sample, i16 step index, then 4-bit codes, 8 samples a word.
std::vector<i16> DecodeSpeech(const std::string& file) {
  if (file.size() < 8) return {};
  const auto at = [&](size_t o) { return static_cast<i16>(static_cast<uint8_t>(file[o]) | static_cast<uint8_t>(file[o + 1]) << 8); };
  const u32 words = static_cast<u32>((file.size() - 4) / 4);
  std::vector<i16> samples(size_t{words} * 8);
  SndDecodeWords(reinterpret_cast<const u8*>(file.data()) + 4, words, SndCodecState(at(0), at(2)), samples.data());
  return samples;
}

TEST(PreviewGame, Hole1sPreviewWipesChalksTypesSpeaksAndStopsOnEsc) {
#ifndef TEEMARK_TEST_BUILD
  GTEST_SKIP() << "the preview test screen is in the test build only";
#endif
  shots::GameRun run;
  // The course's folders beside DATA, as an installed game has them.
  for (const char* folder : {"cd", "coursexx", "course03", "aidata"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, run.start / folder);
  }
  // Each screenshot on the preview's own cue (at the quick pace a frame's chalk takes a tenth
  // of a person's time): the first frame shown, its chalk drawn, the second frame shown, the
  // show stopped.
  run.Run(
      "cue preview-frame 60000\nshot first.bmp\n"
      "cue preview-chalked 60000\nshot chalked.bmp\n"
      "cue preview-frame 60000\nshot second.bmp\n"
      "moveto 380 150\nkey Escape\ncue preview-stopped 60000\nshot stopped.bmp\nquit\n",
      {{"TEEMARK_TEST_SCREEN", "preview"}, {"TEEMARK_PIXEL_FORMAT", "565"}, {"TEEMARK_AUDIO_CAPTURE", run.start / "mix.wav"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const Screenshot first = run.Shot("first.bmp"), chalked = run.Shot("chalked.bmp"), second = run.Shot("second.bmp"),
                   stopped = run.Shot("stopped.bmp");
  ASSERT_TRUE(first.Valid() && chalked.Valid() && second.Valid() && stopped.Valid());
  // The preview's frame stands at (250, 50) over the tee's photograph.
  const Bgr frame = shots::FromScreenPixel(0x1A44, true);
  EXPECT_TRUE(Near(first.At(252, 150), frame)) << first.At(252, 150);
  // Chalk: palette entry 20 of the interface palette, more of it once the line is drawn.
  const auto palette = MkUiPalette();
  const Bgr chalk = shots::FromColour(palette[20 * 3 + 2], palette[20 * 3 + 1], palette[20 * 3], true);
  const int before = CountColour(first, chalk), after = CountColour(chalked, chalk);
  EXPECT_GT(after, before + 40) << "chalk pixels " << before << " then " << after;
  // The second frame is another photograph.
  EXPECT_GT(Differing(chalked, second, 254, 54, 256, 192), 256 * 192 / 4);
  // The notes are typed in window 297 (236 x 56 at 262, 264) over the panel's colour.
  int typed = 0;
  for (int y = 264; y < 320; ++y) {
    for (int x = 262; x < 498; ++x) typed += Near(chalked.At(x, y), frame) ? 0 : 1;
  }
  EXPECT_GT(typed, 100);
  // Esc: the preview is gone and the photograph under it is back.
  EXPECT_FALSE(Near(stopped.At(252, 150), frame));
  EXPECT_GT(Differing(stopped, second, 254, 54, 256, 192), 256 * 192 / 4);
  // The first frame's notes are heard: their speech file, as the 44100 Hz mix plays its
  // 22050 Hz samples, is in the capture.
  const audiotest::Capture capture = audiotest::ReadCapture(run.start / "mix.wav");
  ASSERT_TRUE(capture.valid);
  const std::vector<i16> speech =
      DecodeSpeech(testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/course03/GENERAL/English/H01F0.SPK"));
  ASSERT_GT(speech.size(), 22050u);
  const auto found = audiotest::Find(capture.left, 0, capture.left.size(), audiotest::Upsample(speech), 44100);
  EXPECT_GT(found.second, 0.9) << "at frame " << found.first;
}

// The preview takes 20 s and more: in the real game (the quick start's first hole, at a person's
// pace) the line under its notes tells how to skip it, and a click on the photograph beside it
// (not on the preview) ends it as Esc does: the player stands at his address long before the
// preview would have ended.
TEST(PreviewGame, AClickOnThePhotographEndsThePreviewAndALineSaysSo) {
#ifndef TEEMARK_TEST_BUILD
  GTEST_SKIP() << "the address line is printed by the test build only";
#endif
  shots::GameRun run;
  roads::Prepare(run, roads::SetUp{});
  auto env = shots::kGameEnv;
  env["TEEMARK_QUICK_PACE"] = "0";
  run.Run("wait 300\nclick 176 164\nwait 2500\nmoveto 630 5\nwait 300\nshot first.bmp\nclick 100 400\nwait 1500\n"
          "moveto 630 5\nwait 300\nshot stopped.bmp\nquit\n",
          env, {"-wireplay"}, std::chrono::seconds(60));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const Screenshot first = run.Shot("first.bmp"), stopped = run.Shot("stopped.bmp");
  ASSERT_TRUE(first.Valid() && stopped.Valid());
  // The preview's photograph (256 x 192 at 254, 54) gives way to the hole's, and the skip line
  // (264 x 16 at 250, 326) is written while the preview plays and gone after.
  EXPECT_GT(Differing(first, stopped, 254, 54, 256, 192), 256 * 192 / 4) << "the click left the preview playing";
  EXPECT_GT(Differing(first, stopped, 250, 326, 264, 16), 100);
  // The address came 4.5 s after the start of a preview of 20 s and more.
  EXPECT_NE(run.output.find("play: ready hole "), std::string::npos) << run.output;
  roads::Keep(run, "preview-", {"first.bmp", "stopped.bmp"});
}

}  // namespace
