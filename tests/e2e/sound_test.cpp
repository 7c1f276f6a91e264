// Sound through the whole program, headless: the start-up music in the capture of
// TEEMARK_AUDIO_CAPTURE, the sound test screen's three sounds each in its window, side and
// loudness, and a silent start when there is no sound driver.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "audiocapture.h"
#include "screenshot.h"
#include "sound/driver.h"

namespace {

using namespace audiotest;

// A 22050 Hz slot as the 44100 Hz mix plays it: each sample, then the mean of it and the next.
std::vector<double> Upsampled(u32 slot) {
  const SndSampleSlot& s = SndDrvGetSlot(slot);
  std::vector<i16> samples(size_t{s.length} * 8);
  SndDecodeWords(s.data, s.length, SndCodecState(s.sample0, s.step0), samples.data());
  std::vector<double> out;
  for (size_t i = 0; i < samples.size(); ++i) {
    out.push_back(samples[i]);
    out.push_back(i + 1 < samples.size() ? (samples[i] + samples[i + 1]) / 2.0 : samples[i] / 2.0);
  }
  return out;
}

struct SoundRun : shots::GameRun {
  Capture Hear(const std::string& script, std::map<std::string, std::string> env) {
    env["TEEMARK_AUDIO_CAPTURE"] = start / "mix.wav";
    Run(script, env);
    return ReadCapture(start / "mix.wav");
  }
};

// The start-up music: the first frames the capture holds that are not silent are the decoded
// 4b.am4, which plays at the music volume.
TEST(SoundGame, TheCaptureHoldsTheStartupMusic) {
  SoundRun run;
  const Capture capture = run.Hear("wait 3000\nquit\n", {});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(capture.valid) << run.output;
  const std::vector<double> music = DecodeStream(testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/4b.am4"));
  const auto [at, correlation] = AlignAfterSilence(capture.left, 0, music, 0.6145, 44100);
  ASSERT_LT(at + 44100, capture.left.size()) << "no music in " << capture.left.size() << " frames";
  EXPECT_GT(correlation, 0.9);
  // Options 13 and 16 at 100: level trunc(100 / 127 x 100) = 78, -423 hundredths of a decibel,
  // 10^(-423 / 2000) = 0.6145 of the samples.
  EXPECT_NEAR(Scale(capture.left, at, music, 44100), 0.6145, 0.01);
  EXPECT_NEAR(Scale(capture.right, at, music, 44100), 0.6145, 0.01);
}

#ifdef TEEMARK_TEST_BUILD

struct Played {
  i32 id = 0;
  size_t frame = 0;
  int started = 0;
};

// The sound test screen: effect 9 centred, effect 33 full left, the ambient loop; each where the
// screen says it started it, on its side, at the level the options give it.
TEST(SoundGame, TheSoundScreenPlaysEachSoundInItsWindow) {
  SoundRun run;
  const Capture capture = run.Hear("wait 9500\nshot sound.bmp\nquit\n", {{"TEEMARK_TEST_SCREEN", "sound"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(capture.valid) << run.output;
  std::vector<Played> played;
  std::istringstream lines(run.output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string tag;
    Played p;
    int pan = 0;
    if (words >> tag && tag == "SOUNDLOG" && words >> p.id >> pan >> p.frame >> p.started) played.push_back(p);
  }
  ASSERT_EQ(played.size(), 3u) << run.output;
  for (const Played& p : played) EXPECT_EQ(p.started, 1) << "sample " << p.id;

  // The banks as the game reads them, decoded here by the game's decoder.
  const std::string physical = testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/PHYSICAL.22C");
  const std::string ambients = testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/AMBIENTS.22C");
  ASSERT_TRUE(SndDrvRegisterBank(0, reinterpret_cast<const u8*>(physical.data()), physical.size(), 0));
  ASSERT_TRUE(SndDrvRegisterBank(1, reinterpret_cast<const u8*>(ambients.data()), ambients.size(), 0));

  // Gains worked from the options (13 and 14 at 100, 16 at 100) through the level tables:
  // effect level trunc(100 x 100 / 127) = 78. Centred: 90 x 78 / 127 = 55 both sides, -726,
  // 0.4335. Full left: 110 x 78 / 127 = 67 and 63 x 78 / 127 = 38, volume -555 (0.5278), pan
  // entry of 38 x 127 / 67 = 72, -492: the right at 0.5278 x 10^(-492/2000) = 0.2996. The ambient
  // group stands at the music's trunc(100 / 127 x 100 / 2) = 39: 78 x 39 / 127 = 23, 90 x 23 /
  // 127 = 16 both sides, -1799, 0.1260.
  struct Expect {
    u32 slot;
    size_t played;
    double left;
    double right;
  };
  const Expect expects[] = {{9, 0, 0.4335, 0.4335}, {33, 1, 0.5278, 0.2996}, {36, 2, 0.1260, 0.1260}};
  for (const Expect& e : expects) {
    SCOPED_TRACE(e.slot);
    const std::vector<double> reference = Upsampled(e.slot);
    const size_t length = std::min<size_t>(reference.size(), 22050);
    const size_t frame = played[e.played].frame;
    const auto [at, correlation] = AlignAfterSilence(capture.left, frame, reference, e.left, length);
    EXPECT_GE(at, frame) << "heard before it was played";
    EXPECT_GT(correlation, 0.95);
    EXPECT_NEAR(Scale(capture.left, at, reference, length), e.left, 0.02);
    EXPECT_NEAR(Scale(capture.right, at, reference, length), e.right, 0.02);
    if (e.slot == 36) {
      // The second half follows the first.
      const std::vector<double> second = Upsampled(37);
      // The driver starts it at the first service after the first half ends (half a second
      // leaves room for a slow pass of the main loop).
      const size_t next = at + reference.size();
      const auto [near, coarse] = Align(capture.left, next, next + 22050, second, 2205);
      EXPECT_GT(coarse, 0.9);
      const auto [at37, c37] = Align(capture.left, near, near, second, 22050);
      EXPECT_GT(c37, 0.95);
      EXPECT_NEAR(Scale(capture.left, at37, second, 22050), e.left, 0.02);
    }
  }
  // Before the first sound, the music was stopped: silence.
  for (size_t i = played[0].frame > 2048 ? played[0].frame - 2048 : 0; i < played[0].frame; ++i) {
    ASSERT_EQ(capture.left[i], 0) << "frame " << i;
  }
  const shots::Screenshot shot = run.Shot("sound.bmp");
  EXPECT_TRUE(shot.Valid());
}

// No sound driver: the game starts silent, with option 18 off, runs and ends with 0.
TEST(SoundGame, WithoutASoundDriverTheGameRunsSilent) {
  shots::GameRun run;
  run.Run("wait 1500\nquit\n", {{"TEEMARK_TEST_SCREEN", "sound"}, {"SDL_AUDIODRIVER", "no-such-driver"},
                                {"TEEMARK_AUDIO_CAPTURE", run.start / "mix.wav"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("SOUNDLOG available 0 option18 0"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("SOUNDLOG 9 0 0 0"), std::string::npos) << run.output;
  EXPECT_FALSE(testsupport::FileExists(run.start / "mix.wav"));
}

#endif  // TEEMARK_TEST_BUILD

}  // namespace
