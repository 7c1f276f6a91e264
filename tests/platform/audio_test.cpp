// The sound output in manual mode (no device: the test renders the mix) and without a driver:
// cursors, resampling, volume and pan in hundredths of a decibel, the two-region Lock, the
// capture file.
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/process.h"

namespace {

class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    aud::SetManualMode(true, 22050);
    ASSERT_EQ(aud::Create(&device_), aud::kOk);
  }
  void TearDown() override {
    aud::Release(device_);
    aud::SetManualMode(false);
  }
  // A buffer of `bytes` at `frequency` filled with `value` (or a ramp when ramp is set).
  aud::Buffer* Make(uint32_t bytes, uint32_t frequency, int16_t value, bool ramp = false) {
    aud::BufferDesc desc;
    desc.flags = aud::kCtrlVolume | aud::kCtrlPan | aud::kCtrlFrequency;
    desc.bytes = bytes;
    desc.format = {1, frequency, 16};
    aud::Buffer* buffer = nullptr;
    EXPECT_EQ(aud::CreateBuffer(device_, desc, &buffer), aud::kOk);
    void* first = nullptr;
    uint32_t firstBytes = 0;
    EXPECT_EQ(aud::Lock(buffer, 0, 0, &first, &firstBytes, nullptr, nullptr, aud::kLockEntireBuffer), aud::kOk);
    int16_t* samples = static_cast<int16_t*>(first);
    for (uint32_t i = 0; i < firstBytes / 2; ++i) samples[i] = ramp ? static_cast<int16_t>(i) : value;
    EXPECT_EQ(aud::Unlock(buffer, first, firstBytes, nullptr, 0), aud::kOk);
    return buffer;
  }
  std::vector<int16_t> Render(uint32_t frames) {
    std::vector<int16_t> out(frames * 2);
    EXPECT_TRUE(aud::RenderFrames(frames, out.data()));
    return out;
  }
  uint32_t PlayCursor(aud::Buffer* buffer) {
    uint32_t play = 0;
    aud::GetCurrentPosition(buffer, &play, nullptr);
    return play;
  }
  aud::Device* device_ = nullptr;
};

TEST_F(Audio, RenderingNFramesMovesTheCursorByExactlyN) {
  aud::Buffer* buffer = Make(20000, 22050, 1000);
  ASSERT_EQ(aud::Play(buffer, true), aud::kOk);
  Render(1234);
  EXPECT_EQ(PlayCursor(buffer), 2u * 1234);
  Render(1);
  EXPECT_EQ(PlayCursor(buffer), 2u * 1235);
  // Looping past the end (10000 samples) comes round to the start.
  Render(10000);
  EXPECT_EQ(PlayCursor(buffer), 2u * 1235);
  // At half the output rate the cursor moves half as far, and samples are interpolated.
  ASSERT_EQ(aud::SetFrequency(buffer, 11025), aud::kOk);
  Render(1000);
  EXPECT_EQ(PlayCursor(buffer), 2u * (1235 + 500));
  EXPECT_EQ(aud::RenderedFrames(), 1234u + 1 + 10000 + 1000);
}

TEST_F(Audio, ResamplingInterpolatesBetweenSamples) {
  aud::Buffer* buffer = Make(200, 11025, 0, true);  // samples 0, 1, 2, ...
  aud::Play(buffer, false);
  const std::vector<int16_t> out = Render(8);
  // Two output frames a sample: 0, 0.5 -> 0 or 1 (rounded half away), 1, 1.5, 2 ...
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[4], 1);
  EXPECT_EQ(out[8], 2);
  EXPECT_EQ(out[12], 3);
  EXPECT_EQ(out[6], 2);  // 1.5 rounds to 2
}

// -600 hundredths of a decibel is 10^(-0.3) = 0.5012 of the amplitude: "half" within 1 %.
TEST_F(Audio, MinusSixDecibelsIsHalfTheAmplitude) {
  aud::Buffer* buffer = Make(4000, 22050, 20000);
  aud::Play(buffer, true);
  ASSERT_EQ(aud::SetVolume(buffer, -600), aud::kOk);
  const std::vector<int16_t> out = Render(100);
  EXPECT_NEAR(out[10] / 20000.0, 0.5, 0.005);
  EXPECT_EQ(out[10], out[11]);
  ASSERT_EQ(aud::SetVolume(buffer, -10000), aud::kOk);
  EXPECT_EQ(Render(10)[0], 0);
  EXPECT_EQ(aud::SetVolume(buffer, 1), aud::kErrInvalidParam);
}

// A positive pan attenuates the left: +10000 silences it, the right keeps full amplitude;
// -10000 the other way; -600 halves the right.
TEST_F(Audio, PanAttenuatesOneSide) {
  aud::Buffer* buffer = Make(4000, 22050, 12000);
  aud::Play(buffer, true);
  struct Case {
    int32_t pan;
    double left;
    double right;
  };
  for (const Case& c : {Case{10000, 0.0, 1.0}, Case{-10000, 1.0, 0.0}, Case{-600, 1.0, 0.501}, Case{0, 1.0, 1.0}}) {
    ASSERT_EQ(aud::SetPan(buffer, c.pan), aud::kOk);
    const std::vector<int16_t> out = Render(4);
    EXPECT_NEAR(out[2] / 12000.0, c.left, 0.002) << "pan " << c.pan;
    EXPECT_NEAR(out[3] / 12000.0, c.right, 0.002) << "pan " << c.pan;
  }
}

TEST_F(Audio, ControlsNeedTheirFlags) {
  aud::BufferDesc desc;
  desc.bytes = 100;
  aud::Buffer* plain = nullptr;
  ASSERT_EQ(aud::CreateBuffer(device_, desc, &plain), aud::kOk);
  EXPECT_EQ(aud::SetVolume(plain, -100), aud::kErrControlUnavail);
  EXPECT_EQ(aud::SetPan(plain, 100), aud::kErrControlUnavail);
  EXPECT_EQ(aud::SetFrequency(plain, 8000), aud::kErrControlUnavail);
  desc.format.bitsPerSample = 8;
  aud::Buffer* eightBit = nullptr;
  EXPECT_EQ(aud::CreateBuffer(device_, desc, &eightBit), aud::kErrBadFormat);
}

// A Lock across the buffer's end gives two regions: the tail from the offset and the head
// from 0; what is written there plays in that order once unlocked.
TEST_F(Audio, LockAcrossTheWrapGivesTwoRegions) {
  aud::Buffer* buffer = Make(1000, 22050, 0);
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0;
  uint32_t secondBytes = 0;
  ASSERT_EQ(aud::Lock(buffer, 900, 300, &first, &firstBytes, &second, &secondBytes, 0), aud::kOk);
  EXPECT_EQ(firstBytes, 100u);
  EXPECT_EQ(secondBytes, 200u);
  ASSERT_NE(second, nullptr);
  for (int i = 0; i < 50; ++i) static_cast<int16_t*>(first)[i] = static_cast<int16_t>(100 + i);
  for (int i = 0; i < 100; ++i) static_cast<int16_t*>(second)[i] = static_cast<int16_t>(200 + i);
  // While locked, the mixer plays what was there before (zeros), never the half-written copy.
  aud::SetCurrentPosition(buffer, 900);
  aud::Play(buffer, true);
  EXPECT_EQ(Render(2)[0], 0);
  EXPECT_EQ(aud::Lock(buffer, 0, 10, &first, &firstBytes, nullptr, nullptr, 0), aud::kErrInvalidCall);
  ASSERT_EQ(aud::Unlock(buffer, first, firstBytes, second, secondBytes), aud::kOk);
  aud::SetCurrentPosition(buffer, 900);
  const std::vector<int16_t> out = Render(60);
  EXPECT_EQ(out[0], 100);
  EXPECT_EQ(out[2 * 49], 149);
  EXPECT_EQ(out[2 * 50], 200);
  EXPECT_EQ(out[2 * 59], 209);
  EXPECT_EQ(aud::Lock(buffer, 1000, 2, &first, &firstBytes, &second, &secondBytes, 0), aud::kErrInvalidParam);
  EXPECT_EQ(aud::Lock(buffer, 0, 1001, &first, &firstBytes, &second, &secondBytes, 0), aud::kErrInvalidParam);
}

TEST_F(Audio, AOneShotBufferStopsAtItsEnd) {
  aud::Buffer* buffer = Make(20, 22050, 500);  // 10 samples
  aud::Play(buffer, false);
  const std::vector<int16_t> out = Render(15);
  EXPECT_EQ(out[2 * 9], 500);
  EXPECT_EQ(out[2 * 10], 0);
  uint32_t status = 99;
  aud::GetStatus(buffer, &status);
  EXPECT_EQ(status, 0u);
  aud::Play(buffer, true);
  aud::GetStatus(buffer, &status);
  EXPECT_EQ(status, aud::kStatusPlaying | aud::kStatusLooping);
}

// The PC speaker's beep (a shot saved: 1046 Hz) is a square wave in the mix, over whatever else
// plays, until it is switched off. At 22050 frames a second, 1046 Hz is 1046 periods a second:
// 2 x 1046 level changes in a second's frames, give or take the one the second starts on.
TEST_F(Audio, TheSpeakerAddsItsToneToTheMixUntilItIsSwitchedOff) {
  aud::Buffer* buffer = Make(2000, 22050, 1000);
  ASSERT_EQ(aud::Play(buffer, true), aud::kOk);
  aud::SpeakerOn(1046);
  const std::vector<int16_t> on = Render(22050);
  int changes = 0;
  int highest = -32768, lowest = 32767;
  for (size_t frame = 1; frame < 22050; ++frame) {
    changes += on[frame * 2] != on[(frame - 1) * 2] ? 1 : 0;
    highest = std::max<int>(highest, on[frame * 2]);
    lowest = std::min<int>(lowest, on[frame * 2]);
    EXPECT_EQ(on[frame * 2], on[frame * 2 + 1]) << "both sides";
  }
  EXPECT_GE(changes, 2 * 1046 - 2);
  EXPECT_LE(changes, 2 * 1046 + 2);
  EXPECT_EQ(highest, 1000 + 5000) << "the buffer's level plus the tone's";
  EXPECT_EQ(lowest, 1000 - 5000);
  aud::SpeakerOff();
  const std::vector<int16_t> off = Render(100);
  for (const int16_t value : off) EXPECT_EQ(value, 1000);
}

TEST(AudioDevice, NoDriverMeansNoDevice) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  aud::Device* device = nullptr;
  EXPECT_EQ(aud::Create(&device), aud::kErrNoDriver);
  EXPECT_EQ(device, nullptr);
  if (previous) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
}

// The dummy driver plays in real time on SDL's thread: the mix advances by itself.
TEST(AudioDevice, TheDummyDriverMixesOnItsOwn) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  aud::Device* device = nullptr;
  ASSERT_EQ(aud::Create(&device), aud::kOk);
  aud::Device* second = nullptr;
  EXPECT_EQ(aud::Create(&second), aud::kErrAllocated);
  for (int i = 0; i < 200 && aud::RenderedFrames() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(aud::RenderedFrames(), 0u);
  EXPECT_FALSE(aud::RenderFrames(10, nullptr));  // only a manual device renders on request
  aud::Release(device);
}

TEST(AudioCapture, TheMixIsWrittenAsAWaveFileAtRelease) {
  testsupport::TempFolder folder;
  setenv("TEEMARK_AUDIO_CAPTURE", (folder / "mix.wav").c_str(), 1);
  aud::SetManualMode(true, 44100);
  aud::Device* device = nullptr;
  ASSERT_EQ(aud::Create(&device), aud::kOk);
  aud::BufferDesc desc;
  desc.flags = aud::kCtrlPan;
  desc.bytes = 8;
  desc.format = {1, 44100, 16};
  aud::Buffer* buffer = nullptr;
  ASSERT_EQ(aud::CreateBuffer(device, desc, &buffer), aud::kOk);
  void* first = nullptr;
  uint32_t bytes = 0;
  aud::Lock(buffer, 0, 8, &first, &bytes, nullptr, nullptr, 0);
  const int16_t samples[4] = {1000, -1000, 2000, -2000};
  std::memcpy(first, samples, 8);
  aud::Unlock(buffer, first, bytes, nullptr, 0);
  aud::SetPan(buffer, 10000);
  aud::Play(buffer, false);
  aud::RenderFrames(6, nullptr);
  aud::Release(device);
  aud::SetManualMode(false);
  unsetenv("TEEMARK_AUDIO_CAPTURE");

  const std::string wav = testsupport::ReadFile(folder / "mix.wav");
  ASSERT_EQ(wav.size(), 44u + 6 * 4);
  EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
  EXPECT_EQ(wav.compare(8, 8, "WAVEfmt "), 0);
  auto u16at = [&](size_t at) { return static_cast<int>(static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8); };
  EXPECT_EQ(u16at(22), 2);       // stereo
  EXPECT_EQ(u16at(24), 44100);   // low half of the rate
  EXPECT_EQ(u16at(34), 16);
  auto sample = [&](size_t frame, int side) { return static_cast<int16_t>(u16at(44 + frame * 4 + side * 2)); };
  // Pan +10000: the left is silent, the right carries the samples; then silence.
  EXPECT_EQ(sample(0, 0), 0);
  EXPECT_EQ(sample(0, 1), 1000);
  EXPECT_EQ(sample(3, 1), -2000);
  EXPECT_EQ(sample(4, 1), 0);
}

}  // namespace
