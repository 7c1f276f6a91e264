// What the sound tests share: a start folder whose SFX is the demo data's, the output in manual
// mode (the test renders the mix), and the options as the game ships them.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/options.h"
#include "platform/audio.h"
#include "platform/system.h"
#include "sound/driver.h"
#include "sound/loader.h"
#include "sound/manager.h"
#include "sound/stream.h"
#include "support/process.h"

namespace soundtest {

inline std::string DemoSfx(const std::string& name) { return std::string(TEEMARK_DATA_DIR) + "/SFX/" + name; }

// The decoded samples of a bank slot (the whole coded sample).
inline std::vector<i16> DecodeSlot(u32 slot) {
  const SndSampleSlot& s = SndDrvGetSlot(slot);
  std::vector<i16> out(size_t{s.length} * 8);
  SndDecodeWords(s.data, s.length, SndCodecState(s.sample0, s.step0), out.data());
  return out;
}

class SoundTest : public ::testing::Test {
 protected:
  // The rate of the manual output; the banks play at 22050 Hz.
  virtual uint32_t OutputRate() const { return 22050; }
  void SetUp() override {
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/SFX", folder_ / "SFX");
    aud::SetManualMode(true, OutputRate());
    ASSERT_EQ(SndInit(22050), 1);
    // Option 18 can be switched on only while sound is available.
    for (u16 option : {18, 19, 20, 21, 22}) OptSetOption(option, 1);
    for (u16 option : {13, 14, 15, 16, 17}) OptSetOption(option, 127);
  }
  void TearDown() override {
    SndShutdown();
    aud::SetManualMode(false);
    std::filesystem::current_path(previous_);
  }
  std::vector<int16_t> Render(uint32_t frames) {
    std::vector<int16_t> out(size_t{frames} * 2);
    EXPECT_TRUE(aud::RenderFrames(frames, out.data()));
    return out;
  }

  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
};

}  // namespace soundtest
