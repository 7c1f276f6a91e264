// Sound through the whole program, headless: the start-up music and the menu music in the
// capture of TEEMARK_AUDIO_CAPTURE, the sound test screen's three sounds each in its window, side and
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
  return Upsample(samples);
}

struct SoundRun : shots::GameRun {
  Capture Hear(const std::string& script, std::map<std::string, std::string> env) {
    env["TEEMARK_AUDIO_CAPTURE"] = start / "mix.wav";
    Run(script, env);
    return ReadCapture(start / "mix.wav");
  }
};

// The frame the program told it read just before starting the stream `name` ("STREAMLOG name
// frame", test build), or 0 when it told none.
size_t StreamStartFrame(const std::string& output, const std::string& name) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string tag;
    std::string file;
    unsigned long long frame = 0;
    if (words >> tag >> file >> frame && tag == "STREAMLOG" && file == name) return static_cast<size_t>(frame);
  }
  return 0;
}

// Root mean square of `length` frames from `from`.
double Rms(const std::vector<int16_t>& signal, size_t from, size_t length) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from; i < from + length && i < signal.size(); ++i, ++n) sum += static_cast<double>(signal[i]) * signal[i];
  return n > 0 ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

// The start-up music, then the menu music: the first frames the capture holds that are not
// silent are the decoded 4b.am4, which fades out while the game finishes starting; then the
// main menu starts sfx\glfmusic.am4 at the full music volume.
TEST(SoundGame, TheCaptureHoldsTheStartupMusicThenTheMenuMusic) {
#ifndef TEEMARK_TEST_BUILD
  GTEST_SKIP() << "the frame the menu music starts at is told only by the test build";
#endif
  SoundRun run;
  // The script starts once the main loop runs; the menu music then plays 2.5 s before the quit
  // (whose fade comes after).
  const Capture capture = run.Hear("wait 2500\nquit\n", {});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(capture.valid) << run.output;
  const std::vector<double> startup = DecodeStream(testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/4b.am4"));
  const std::vector<double> menu = DecodeStream(testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/glfmusic.am4"));
  // Options 13 and 16 at 100: level trunc(100 / 127 x 100) = 78, -423 hundredths of a decibel,
  // 10^(-423 / 2000) = 0.6145 of the samples.
  constexpr double kMusicGain = 0.6145;
  // The fade lowers the start-up music from the start, so only its shape is compared (over
  // 50 ms, in which the fade takes off at most a few per cent).
  const auto [at, correlation] = AlignAfterSilence(capture.left, 0, startup, kMusicGain, 2205);
  ASSERT_LT(at + 44100, capture.left.size()) << "no music in " << capture.left.size() << " frames";
  EXPECT_GT(correlation, 0.9);

  // The menu music starts at full volume just after the fade has brought the start-up music
  // below 5 / 127: the first 10 ms window from the frame the program read before starting it,
  // at least half as loud as the menu music's first and four times louder than the window 30 ms
  // before it. How many frames of start-up music come first is the machine's (the audio thread
  // mixes in real time while the game starts and fades at the quick pace): often fewer than
  // 0.2 s, so a search from a fixed point after the start-up music began inside the menu music
  // and found a later rise of it.
  const size_t menuFrom = StreamStartFrame(run.output, "sfx\\glfmusic.am4");
  ASSERT_GT(menuFrom, at) << run.output;
  constexpr size_t kWindow = 441;
  std::vector<int16_t> menuStart;
  for (size_t i = 0; i < kWindow; ++i) menuStart.push_back(static_cast<int16_t>(menu[i] * kMusicGain));
  const double full = Rms(menuStart, 0, kWindow);
  ASSERT_GT(full, 100.0);
  size_t onset = 0;
  for (size_t w = menuFrom; w + kWindow < capture.left.size(); w += kWindow) {
    const double now = Rms(capture.left, w, kWindow);
    if (now > full / 2 && now > 4 * Rms(capture.left, w - 3 * kWindow, kWindow)) {
      onset = w;
      break;
    }
  }
  ASSERT_GT(onset, 0u) << "the menu music never starts";
  const auto [menuAt, menuCorrelation] = Align(capture.left, onset - 2 * kWindow, onset + kWindow, menu, 44100);
  ASSERT_LT(menuAt + 44100, capture.left.size());
  EXPECT_GT(menuCorrelation, 0.9);
  EXPECT_NEAR(Scale(capture.left, menuAt, menu, 44100), kMusicGain, 0.01);
  EXPECT_NEAR(Scale(capture.right, menuAt, menu, 44100), kMusicGain, 0.01);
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
