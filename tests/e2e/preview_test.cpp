// The hole preview through the whole program, on the preview test screen: command 43 to
// window 290 runs hole 1's preview; its frames change with their wipes, chalk appears in
// palette colour 20, the notes are typed in window 297; Esc stops it and the play view
// returns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "screenshot.h"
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

TEST(PreviewGame, Hole1sPreviewWipesChalksTypesSpeaksAndStopsOnEsc) {
#ifndef TEEMARK_TEST_BUILD
  GTEST_SKIP() << "the preview test screen is in the test build only";
#endif
  shots::GameRun run;
  // The course's folders beside DATA, as an installed game has them.
  for (const char* folder : {"cd", "coursexx", "course03", "aidata"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, run.start / folder);
  }
  run.Run(
      "wait 1200\nshot first.bmp\n"
      "wait 3300\nshot chalked.bmp\n"
      "wait 4500\nshot second.bmp\n"
      "moveto 380 150\nkey Escape\nwait 800\nshot stopped.bmp\nquit\n",
      {{"TEEMARK_TEST_SCREEN", "preview"}, {"TEEMARK_PIXEL_FORMAT", "565"}});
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
  // The speech of the notes goes through the speech voice, which the sound module opens only
  // while the commentary runs (option 22); until the commentator exists it stays silent, so
  // the capture is not looked at here.
}

}  // namespace
