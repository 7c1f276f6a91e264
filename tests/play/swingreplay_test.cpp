// A replayed swing (a lesson's demonstration, a computer golfer's or another machine's shot)
// takes its samples by the clock, one a sampling period, and ends with its follow-through
// whatever the machine's speed. Here the whole swing runs through MouControlSwing on the test
// clock, and the lesson's hooks stand for the machine's work: each pass of the swing's loop (which
// steps the lesson's words) moves the clock on by a millisecond, and each sample's work (the
// lesson panel's markers follow every sample) by what it costs on the machine the case plays. The
// frames' pacing and the ball's markers are left out.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/input.h"
#include "core/lessonstate.h"
#include "core/memory.h"
#include "course/borders.h"
#include "course/camera.h"
#include "platform/system.h"
#include "play/gamscreens.h"
#include "play/overlay.h"
#include "play/swingctl.h"
#include "sim/ballflight.h"
#include "sim/groundfx.h"
#include "sim/swing.h"
#include "swinglinkage.h"
#include "support/reset.h"
#include "window/window.h"

namespace {

uint64_t g_nanos = 0;
// What a sample's work costs, in nanoseconds of the test clock, and how many samples the swing
// read.
uint64_t g_sampleCost = 0;
int g_samples = 0;
// A machine that is slow for a while only: after this many samples a sample's work costs
// nothing again, so that a swing that never stops reading still ends and the test reports it.
constexpr int kSlowSamples = 5000;

void SampleWork(u16, f32) {
  ++g_samples;
  if (g_samples <= kSlowSamples) g_nanos += g_sampleCost;
}

using swingtest::TestLinkage;

class SwingReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    swingtest::StartSwingWorld(&g_nanos, 1000000000u);
    if (HasFatalFailure()) return;
    OvlFrameHooks frames;
    frames.paceFrame = [](u16) {};
    frames.drawBall = [](const WorldPos*, const WorldPos*, u16, BallMarkerRecord*, u16) {};
    frames.clearMarkers = [](BallMarkerRecord*) {};
    OvlSetFrameHooksForTests(&frames);
    ASSERT_EQ(InpInitDirectInput(), 1u);
    BflInitClubTable();
    GndResetParams();
    MouSetAddressPauseForTests(0);
    MouUseLinkage(TestLinkage());
    // The view the aim is read from: looking down the hole from behind the ball.
    CamInit();
    const WorldPos eye{0, 2 * 65536, 10 * 65536}, target{0, 0, -100 * 65536};
    CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
    // The neutral hole (the demo data's): one surface everywhere the ball goes.
    ASSERT_EQ(BorderLoadFile((std::string(TEEMARK_DATA_DIR) + "/aidata/c00h00.br2").c_str(), 1), 1);
    BorderSetFixedSurfaceCode(0x8104);
    GamScreenTable screens;
    screens.stepLessonText = [] {
      g_nanos += 1000000u;
      return i16{0};
    };
    screens.trackBackSwing = SampleWork;
    screens.trackDownSwing = SampleWork;
    GamInstallScreenTable(&screens);
    // A lesson's demonstration: a step of kind 0.
    step_.fill(0);
    LesSetLessonFlags(1, 0, 0);
    LesSetCurrentStep(step_.data());
  }
  void TearDown() override {
    LesClearLessonState();
    GamInstallScreenTable(nullptr);
    MouSetAddressPauseForTests(1);
    InpEndSwingSampling();
    InpReleaseDirectInput();
    OvlSetFrameHooksForTests(nullptr);
    os::SetTestClock(nullptr);
    testsupport::ResetAll();
  }

  // One replay of the synthetic swing from a fresh start; the samples it read.
  int Replay(uint64_t sampleCost) {
    TearDown();
    SetUp();
    MouSetAISwingHeader(0.6f, 0.6f, 0.0f, 0);
    g_sampleCost = sampleCost;
    g_samples = 0;
    const WorldPos ball{};
    const i16 result = MouControlSwing(&ball, 0);
    EXPECT_TRUE(result == kMouSwingOver || result == kMouSwingFlying) << result;
    return g_samples;
  }

  std::array<u8, 16> step_{};
};

// The same synthetic swing replayed on a quick machine (a sample's work costs nothing) and on a
// busy one where every sample's work outlasts its period (two and a half periods, 25 ms each).
// On the busy machine the golfer's frames come in bursts, but the replay still ends with the
// swing. It used to read every sample due before it looked whether the swing was over: the
// samples came due faster than it read them, and it read on, thousands of samples past the
// swing's end, for as long as the machine stayed busy (a lesson's demonstration flew a minute
// late).
TEST_F(SwingReplay, ABusyMachineReplaysTheSwingToItsEndAndNoFurther) {
  const int quick = Replay(0);
  ASSERT_GT(quick, 10);
  ASSERT_LT(quick, 400);
  // The synthetic swing's sampling period, from ticks (1,193,046 a second) to nanoseconds.
  const uint64_t period = static_cast<uint64_t>(MouGetSwingHeader().samplePeriod) * 1000000000u / 1193046u;
  ASSERT_GT(period, 1000000u);
  const int busy = Replay(period * 5 / 2);
  EXPECT_GE(busy, quick);
  // A pass reads what came due while the pass before it read: two and a half times as many
  // samples. The last pass begins before the swing's end and reads less than two and a half
  // times all the samples read before it, so the replay reads less than four swings' worth.
  EXPECT_LT(busy, 4 * quick) << "the swing read " << busy << " samples, " << quick << " on a quick machine";
}

}  // namespace
