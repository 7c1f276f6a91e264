// The opening through the whole program, started without "-wireplay": screenshots at the
// "presents", title, sting and final moments show those pictures, the audio capture holds the
// sound sting, and a button pressed at once skips to the first screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "anim/video.h"
#include "audiocapture.h"
#include "screenshot.h"
#include "videos.h"

namespace {

using shots::Bgr;
using shots::Screenshot;

// The share of a grid of points in the rectangle where the shot shows the picture's pixel (as
// the 5-6-5 screen shows it, within a few levels).
double Matching(const Screenshot& shot, const MkImage& picture, int x0, int y0, int w, int h, int px = 0, int py = 0) {
  int match = 0, total = 0;
  for (int y = 0; y < h; y += 3) {
    for (int x = 0; x < w; x += 3) {
      const uint8_t* p = picture.At(px + x, py + y);
      const Bgr want = shots::FromColour(p[2], p[1], p[0], true);
      const Bgr got = shot.At(x0 + x, y0 + y);
      ++total;
      if (std::abs(want.red - got.red) <= 12 && std::abs(want.green - got.green) <= 12 && std::abs(want.blue - got.blue) <= 12) ++match;
    }
  }
  return total > 0 ? static_cast<double>(match) / total : 0.0;
}

double MatchingFrame(const Screenshot& shot, const std::vector<u16>& frame, int w, int h, int x0, int y0) {
  int match = 0, total = 0;
  for (int y = 0; y < h; y += 2) {
    for (int x = 0; x < w; x += 2) {
      const Bgr want = shots::FromScreenPixel(frame[static_cast<size_t>(y) * w + x], true);
      const Bgr got = shot.At(x0 + x, y0 + y);
      ++total;
      if (std::abs(want.red - got.red) <= 12 && std::abs(want.green - got.green) <= 12 && std::abs(want.blue - got.blue) <= 12) ++match;
    }
  }
  return total > 0 ? static_cast<double>(match) / total : 0.0;
}

const MkImage& Picture(const std::string& name) {
  static const auto pictures = MkDrawIntroPictures();
  for (const auto& [n, image] : pictures) {
    if (n == name) return image;
  }
  static const MkImage none;
  return none;
}

class IntroGame : public shots::ReaderTest {};

// One run of the whole opening. At a person's pace, times count from the logo: "presents" from
// 2 s for the sting's 2.5 s; blank at about 4.5 s (the mark M); the title's background at
// M + 3 s and the title's dissolve at M + 5.8 s; the video window at once after it; the sting
// video from M + 11.5 s for 3 s; the dissolve to the next background at M + 23.5 s. The roads
// run at the quick pace, each pause a tenth as long, so each screenshot is taken on the cue the
// opening raises as a step's picture shows (step 5 "presents", 9 the title with the video window,
// 10 the sting video, 13 its last frame kept before the dissolve): in the step, whenever the
// machine gets there.
TEST_F(IntroGame, PresentsTitleStingAndTheFinalDissolveAreShownAndTheStingIsHeard) {
  shots::GameRun run;
  run.Run(
      "cue intro5 60000\nshot presents.bmp\n"
      "cue intro9 60000\nshot title.bmp\n"
      "cue intro10 60000\nshot sting.bmp\n"
      "cue intro13 60000\nshot final.bmp\n"
      "cue intro-end 60000\nshot after.bmp\nquit\n",
      {{"TEEMARK_AUDIO_CAPTURE", run.start / "mix.wav"}}, {});
  ASSERT_EQ(run.exitCode, 0) << run.output;
#ifdef TEEMARK_TEST_BUILD  // the line only the test build prints
  EXPECT_NE(run.output.find("Intro ended at step 15 with 0."), std::string::npos) << run.output;
#endif
  const Screenshot presents = run.Shot("presents.bmp");
  ASSERT_TRUE(presents.Valid());
  EXPECT_GT(Matching(presents, Picture("PRESENTS.TGA"), 0, 0, 640, 480), 0.97);
  // The title's rectangle has dissolved in over its background; the video window stands at
  // (205, 0) holding the sting's first frame from the moment it appears (its own picture,
  // INTRO.TGA, is a frame round an empty field, which once stood alone until the sting played).
  const Screenshot title = run.Shot("title.bmp");
  EXPECT_GT(Matching(title, Picture("TITLESCN.TGA"), 65, 180, 512, 240, 65, 180), 0.97);
  EXPECT_LT(Matching(title, Picture("TITLEBG.TGA"), 120, 220, 400, 60, 120, 220), 0.9);
  ASSERT_EQ(VidLoad(shots::DemoData("STING.EVF").c_str()), 0);
  ASSERT_EQ(VidDecodeFrame(0), 0);
  {
    const u16* first = VidGetFramePixels();
    EXPECT_GT(MatchingFrame(title, std::vector<u16>(first, first + 230 * 172), 230, 172, 205, 0), 0.95);
  }
  EXPECT_LT(Matching(title, Picture("INTRO.TGA"), 205, 0, 230, 172), 0.9);
  // The sting: the window holds one of STING.EVF's frames.
  const Screenshot sting = run.Shot("sting.bmp");
  double best = 0;
  int bestFrame = -1;
  for (u16 k = 0; k < VidGetFrameCount(); ++k) {
    ASSERT_EQ(VidDecodeFrame(k), 0);
    const u16* p = VidGetFramePixels();
    const double m = MatchingFrame(sting, std::vector<u16>(p, p + 230 * 172), 230, 172, 205, 0);
    if (m > best) {
      best = m;
      bestFrame = k;
    }
  }
  EXPECT_GT(best, 0.95) << "closest frame " << bestFrame;
  // After it, its last frame stays in the title; then the dissolve ends on the menu's
  // background.
  ASSERT_EQ(VidDecodeFrame(static_cast<u16>(VidGetFrameCount() - 1)), 0);
  const u16* last = VidGetFramePixels();
  const Screenshot final = run.Shot("final.bmp");
  EXPECT_GT(MatchingFrame(final, std::vector<u16>(last, last + 230 * 172), 230, 172, 205, 0), 0.95);
  EXPECT_GT(Matching(final, Picture("TITLESCN.TGA"), 65, 180, 512, 240, 65, 180), 0.9);
  VidClose();
  // The capture holds sfx\sting.am4.
  const audiotest::Capture capture = audiotest::ReadCapture(run.start / "mix.wav");
  ASSERT_TRUE(capture.valid);
  const std::vector<double> sound = audiotest::DecodeStream(testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/sting.am4"));
  const auto fine = audiotest::Find(capture.left, 0, 12 * 44100, sound, 44100);
  EXPECT_GT(fine.second, 0.9) << "at frame " << fine.first;
}

// The button goes down while the logo shows (the opening's cue for step 3, before "presents")
// and comes up on the first screen, which takes no click from it.
TEST_F(IntroGame, AButtonInTheFirstSecondSkipsToTheFirstScreen) {
  shots::GameRun run;
  // The shot waits for the opening's end and the first screen drawn after it, not for a time.
  run.Run("cue intro3 60000\ndown left\nwait 300\nup left\ncue intro-end 60000\nsettle 30000\nshot skipped.bmp\nquit\n", {},
          {});
  ASSERT_EQ(run.exitCode, 0) << run.output;
#ifdef TEEMARK_TEST_BUILD  // the line only the test build prints
  // The skip came at the first wait, before "presents".
  EXPECT_NE(run.output.find("with 86."), std::string::npos) << run.output;
  const size_t at = run.output.find("Intro ended at step ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LE(std::atoi(run.output.c_str() + at + 20), 5);
#endif
  const Screenshot shot = run.Shot("skipped.bmp");
  ASSERT_TRUE(shot.Valid());
  EXPECT_LT(Matching(shot, Picture("PRESENTS.TGA"), 0, 200, 640, 100, 0, 200), 0.9);
}


// A click while the first screen dissolves in (the opening's last step, cue 14) is the person's
// click on the entry he sees there: the opening ends, and Options (its entry at 100, 325,
// 105 x 16) opens, as it does when clicked on the main menu itself. Without the click the same
// run shows the main menu.
TEST_F(IntroGame, AClickWhileTheMenuDissolvesInReachesItsEntry) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun clicked, menu;
  clicked.Run("moveto 152 333\ncue intro14 60000\ndown left\nwait 300\nup left\ncue intro-end 60000\n"
              "settle 30000\nmoveto 630 5\nsettle 30000\nshot after.bmp\nquit\n",
              {}, {});
  ASSERT_EQ(clicked.exitCode, 0) << clicked.output;
  EXPECT_NE(clicked.output.find("Intro ended at step 14 with 86."), std::string::npos) << clicked.output;
  menu.Run("cue intro-end 60000\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot after.bmp\nquit\n", {}, {});
  ASSERT_EQ(menu.exitCode, 0) << menu.output;
  const Screenshot options = clicked.Shot("after.bmp");
  const Screenshot mainMenu = menu.Shot("after.bmp");
  ASSERT_TRUE(options.Valid());
  ASSERT_TRUE(mainMenu.Valid());
  // Another screen than the main menu: most of the picture differs.
  EXPECT_GT(shots::Differ(options, mainMenu, 0, 0, 640, 480), 640 * 480 / 4);
}

}  // namespace
