// The lessons' tips. Faults: scripted swings (input scripts of timed mouse moves and button
// changes, read through the input module's scripted mouse into the swing's own sampling, club
// path and analysis on the test clock) in a lesson, where tips are on; a fault's tip needs it in
// each of the last four analysed swings (level 3), and the histories start with that bit set,
// so the third faulty swing already gives it. The start of a swing: its check, sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "anim/swingtable.h"
#include "core/entry.h"
#include "core/input.h"
#include "core/setup.h"
#include "core/memory.h"
#include "platform/input.h"
#include "platform/system.h"
#include "sim/ballflight.h"
#include "sim/groundfx.h"
#include "sim/swing.h"
#include "swinglinkage.h"
#include "play/swingctl.h"
#include "core/lessonstate.h"
#include "window/window.h"
#include "support/reset.h"

namespace {

constexpr uint64_t kMs = 1000000u;
uint64_t g_nanos = 0;

using swingtest::TestLinkage;

// A swing as a golfer makes it, in raw mouse counts (the swing's mouse scale is 1 here):
// `back` samples pulling the mouse back by 100 each (20 is a full back swing), a pause, then
// the down swing at 90 a sample (with its slope below the fast swing's 102), `through` samples past the ball;
// every moving sample has dy
// = slope x dx. The button goes down at address and up `release` samples after the down swing
// starts (negative: that many samples before the top). `extraClicks` more presses and lets-go
// follow in the follow-through. Then the hand stays still for 1.2 s.
struct SwingSpec {
  int back = 20;
  int backDx = -100;
  int downDx = 90;
  int through = 16;
  double slope = 0.0;
  int release = 10;
  int extraClicks = 0;
  int startPresses = 1;  // presses at address (the last one held)
};

std::string Move(int dx, int dy) { return "move " + std::to_string(dx) + " " + std::to_string(dy) + "\nwait 25\n"; }

std::string Script(const SwingSpec& s) {
  std::string out;
  for (int i = 1; i < s.startPresses; ++i) out += "down right\nwait 25\nup right\nwait 25\n";
  out += "down right\nwait 25\n";
  const int backDy = static_cast<int>(std::lround(s.backDx * s.slope));
  for (int i = 0; i < s.back; ++i) {
    if (s.release < 0 && i == s.back + s.release) out += "up right\n";
    out += Move(s.backDx, backDy);
  }
  out += "wait 50\n";
  const int downDy = static_cast<int>(std::lround(s.downDx * s.slope));
  // Down to the ball from where the club turned: the back swing's movement, but no further
  // than the arc's end (P = -4000) where the club stops however far the hand goes.
  const int down = std::min(s.back * -s.backDx, 4000) / s.downDx + 1 + s.through;
  for (int i = 0; i < down; ++i) {
    if (s.release >= 0 && i == s.release) out += "up right\n";
    if (i > s.release + 1 && i <= s.release + 1 + 2 * s.extraClicks) out += (i - s.release) % 2 == 0 ? "down right\n" : "up right\n";
    out += Move(s.downDx, downDy);
  }
  return out + "wait 1200\n" + Move(0, 0);
}

// Plays one scripted swing to its end; the tip it gave (0 none).
u16 Play(const SwingSpec& s) {
  MouResetSwing();
  MouBeginSwingChecks();
  in::LoadScript(Script(s), "swing");
  InpStartSwingSampling();
  for (int i = 0; i < 4000 && !in::ScriptFinished(); ++i) {
    g_nanos += 5 * kMs;
    SysPumpMessages();
    MouSwingInputLoop();
  }
  for (int i = 0; i < 20; ++i) {
    g_nanos += 25 * kMs;
    MouSwingInputLoop();
  }
  InpEndSwingSampling();
  return MouGetLastSwingTip();
}
// The same swing three times: the tips of the first two and of the third.
std::array<u16, 3> Three(const SwingSpec& s) { return {Play(s), Play(s), Play(s)}; }
// The two deviations of the last swing's analysis (slice and fade x 100, truncated).
std::pair<int, int> Deviations() {
  const MouImpactValues& iv = MouGetImpactValues();
  return {static_cast<int>(iv.slice * 100), static_cast<int>(iv.fade * 100)};
}


// (Without a current player the buttons count as swapped: the swing button is the right one.)
class SwingTips : public ::testing::Test {
 protected:
  void SetUp() override {
    swingtest::StartSwingWorld(&g_nanos, 1000 * kMs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(InpInitDirectInput(), 1u);
    BflInitClubTable();
    GndResetParams();
    MouSetAddressPauseForTests(0);
    MouUseLinkage(TestLinkage());
    MouShotInputs in;
    in.club = 0;
    in.lieClass = 1;
    MouSetupShotFrom(in, 0);
    step_.fill(0);
    step_[4] = 1;  // a lesson step of kind 1: tips on, the swing button left to the lesson
    LesSetLessonFlags(1, 0, 0);
    LesSetCurrentStep(step_.data());
    MouBeginSwingChecks();
  }
  void TearDown() override {
    LesClearLessonState();
    MouResetSwing();
    MouSetAddressPauseForTests(1);
    GndResetParams();
    InpEndSwingSampling();
    InpReleaseDirectInput();
    os::SetTestClock(nullptr);
  }
  // A table's next case starts as a test does, its fault histories and prompts' counters as at
  // program start: the fixture's tear-down, the one reset, its set-up again.
  void Restart() {
    TearDown();
    testsupport::ResetAll();
    SetUp();
  }

  std::array<u8, 16> step_{};
};

// A fade of 0.12 (B = 12, tip 14) in every swing: nothing after the first and second swings
// (histories 0b11 and 0b111: level 0), tip 14 after the third (0b1111: level 3). A straight
// swing gives nothing (|A + B| below 10).
TEST_F(SwingTips, AFaultInThreeSwingsInARowGivesItsTipOnTheThird) {
  SwingSpec fade;
  fade.slope = 0.36;
  const std::array<u16, 3> tips = Three(fade);
  const auto [a, b] = Deviations();
  ASSERT_GT(b, 10) << a;
  ASSERT_LE(std::abs(a), 10);
  EXPECT_EQ(tips, (std::array<u16, 3>{0, 0, 14}));
  Restart();
  EXPECT_EQ(Three(SwingSpec{}), (std::array<u16, 3>{0, 0, 0}));
}

// The tips 16 to 20 stand behind a fault that names no other tip: |A + B| at least 10 with A
// and B each within 10 (a slope whose fade is 0.10: A 0, B 10). The plain swing at that slope
// (a steady down swing of 50 counts a sample, let go ten samples in, twelve samples past the
// ball) gives none. Each tip is shown by the swing that has its fault, on the third of three,
// and the plain swing around it shows that nothing else gave it:
//   16, fast samples: a down swing of 120 counts a sample is above the fast swing's 102 from
//       its first sample, so more than 8 samples run fast; and the button let go three
//       samples before the club turns at the top;
//   18, the follow-through overrun: at 90 counts a sample the club is asked past where the
//       arc lets it go in the follow-through, more than 1000 counts in all (it stays below the
//       fast swing's 102, so 16 is not met);
//   20, stopped short: the hand stops 21 samples into the down swing (1050 of the 2000 counts
//       back to the ball); the club swings on through the ball by itself but its largest P stays
//       far under half the top's amplitude (1000);
//   17, the back-swing overrun: the arc lets the club go back only to P = -4000 (twice a full
//       back swing: past -2000 the club's angle is held at the top), so a hand that pulls 25
//       samples of 200 counts (5000) is asked 1000 past it, more than 500 (the slope 0.32 keeps
//       this longer swing's fade at 0.10);
//   19, let go often: a long swing (past 600 back) whose button is let go three times, once at
//       the release and twice more in the follow-through (three presses in all: not a fourth,
//       which would be tip 1).
TEST_F(SwingTips, TheFaultsBehindNoOtherTipGiveTheirOwn) {
  SwingSpec plain;
  plain.slope = 0.33;
  plain.downDx = 50;
  plain.through = 12;
  EXPECT_EQ(Three(plain), (std::array<u16, 3>{0, 0, 0}));
  {
    const auto [a, b] = Deviations();
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 10);
  }
  const struct {
    const char* fault;
    SwingSpec swing;
    u16 tip;
  } cases[] = {
      {"fast samples", [&] { SwingSpec s = plain; s.downDx = 120; return s; }(), 16},
      {"let go before the top", [&] { SwingSpec s = plain; s.release = -3; return s; }(), 16},
      {"follow-through overrun", [&] { SwingSpec s = plain; s.downDx = 90; return s; }(), 18},
      {"stopped short", [&] { SwingSpec s = plain; s.through = -20; return s; }(), 20},
      {"back-swing overrun", [&] { SwingSpec s = plain; s.back = 25; s.backDx = -200; s.slope = 0.32; return s; }(), 17},
      {"let go often", [&] { SwingSpec s = plain; s.extraClicks = 2; return s; }(), 19},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    Restart();
    EXPECT_EQ(Three(c.swing), (std::array<u16, 3>{0, 0, c.tip}));
    const auto [a, b] = Deviations();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 10);
    Restart();
    EXPECT_EQ(Three(plain), (std::array<u16, 3>{0, 0, 0}));
  }
}

// The check of the swing's start, sample by sample, with tips on: the fourth press of the
// swing button since the swing started gives tip 1 (three do not); a movement summed to 1200
// counts gives tip 2 when its angle from a back swing's line, atan2(sum dy, -sum dx), is 120
// degrees or more: a push forward (180) does, a pull back (0) and a pull 110 degrees off do not,
// one 130 degrees off does. Outside a lesson neither is given.
TEST_F(SwingTips, TheStartOfTheSwingGivesTipsOneAndTwo) {
  const auto presses = [](int n) {
    MouResetSwing();
    MouBeginSwingChecks();
    u16 last = 0;
    for (int i = 0; i < n; ++i) {
      last = MouCheckSwingStart(0, 1, 1);
      if (last == 0) last = MouCheckSwingStart(0, 1, 0);
    }
    return last;
  };
  EXPECT_EQ(presses(4), 1);
  EXPECT_EQ(presses(3), 0);
  const auto moves = [](int dx, int dy, int n) {
    MouResetSwing();
    MouBeginSwingChecks();
    u16 last = 0;
    for (int i = 0; i < n && last == 0; ++i) last = MouCheckSwingStart(static_cast<i16>(dx), static_cast<i16>(dy), 0);
    return last;
  };
  EXPECT_EQ(moves(100, 0, 12), 2);   // 1200 forward: 180 degrees
  EXPECT_EQ(moves(100, 0, 11), 0);   // 1100: not yet judged
  EXPECT_EQ(moves(-100, 0, 40), 0);  // a back swing
  EXPECT_EQ(moves(64, 76, 40), 2);   // 180 - atan(76 / 64) = 130 degrees
  EXPECT_EQ(moves(36, 99, 40), 0);   // 180 - atan(99 / 36) = 110 degrees
  LesClearLessonState();
  EXPECT_EQ(presses(4), 0);
  EXPECT_EQ(moves(100, 0, 12), 0);
}

// The prompts that come before the fault tips, swing by swing over a run of like swings (the
// counts include the swing being judged). Worked by hand from the rules: every tenth swing
// gives 5 whatever else is due; a fifth swing in a row without the fairly-long flag, or a
// tenth without the long one, gives 6 and starts both counts again; a swing that struck
// nothing with the player's button counts toward 7 (every third, when fairly long, while
// both counts are under 11) and 8/9 (from the third on, the threshold then 3 further).
TEST(CalibrationPrompts, ComeByTheirCountersBeforeTheFaultTips) {
  MouTipSwing full;
  full.fairlyLong = true;
  full.longSwing = true;
  full.releases = 1;
  MouTipSwing shortSwing = full;  // back to 500: neither flag
  shortSwing.fairlyLong = false;
  shortSwing.longSwing = false;
  MouTipSwing halfway = full;     // back to 800: fairly long, not long
  halfway.longSwing = false;
  MouTipSwing unstruck = full;
  unstruck.unstruck = true;
  MouTipSwing unstruckShortOften = shortSwing;
  unstruckShortOften.unstruck = true;
  unstruckShortOften.releases = 4;
  const struct {
    const char* run;
    MouTipSwing swing;
    std::vector<u16> prompts;
  } cases[] = {
      // Struck, full swings: only the tenth swing's prompt; swings 3..9 are the fault tips'.
      {"full swings", full, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0}},
      // The fifth short swing; counts afresh, the tenth is 5's, the eleventh (sixth since) 6.
      {"short swings", shortSwing, {0, 0, 0, 0, 6, 0, 0, 0, 0, 5, 6, 0}},
      // Never long: the tenth swing is 5's, so the eleventh (eleven without it) gives 6.
      {"half swings", halfway, {0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 0}},
      // 7 at 3, 6, 9; 8 at 4 (threshold 3), 7 (6), 11 (9: the eleventh swing is past 7's
      // counts), 12 (12); the tenth is 5's.
      {"unstruck swings", unstruck, {0, 0, 7, 8, 0, 7, 8, 0, 7, 5, 8, 8}},
      // Not fairly long: no 7; 9 (four lets-go) at 3 and 6, 6 at the fifth short swing.
      {"unstruck short swings let go often", unstruckShortOften, {0, 0, 9, 0, 6, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    MouTipCounters counters;
    std::vector<u16> got;
    for (size_t i = 0; i < c.prompts.size(); ++i) got.push_back(MouCalibrationPrompt(counters, c.swing));
    EXPECT_EQ(got, c.prompts);
  }
}

// In a lesson, a faded swing made again and again: its tip 14 from the third swing (the
// fault's history 0b1111, level 3) to the ninth; the tenth swing is the calibration prompt 5,
// with the mouse's calibrated spans (-120..130 and -90..95: 250 and 185) formatted; the
// eleventh is the fade's tip again (its history ...1111111101: the last four not all set, but
// 10 of the last 15 bits, more than 8: level 2). Short straight swings (back to 500, never
// past 600) give nothing but the prompt 6 at the fifth.
TEST_F(SwingTips, TheTenthSwingsPromptComesBetweenTheFaultTips) {
  SetupMouseRange range{};
  range.minX = static_cast<u16>(-120);
  range.maxX = 130;
  range.minY = static_cast<u16>(-90);
  range.maxY = 95;
  const SetupMouseRange kept = *SetupGetMouseRange();
  SetupStoreMouseRange(&range);
  SwingSpec fade;
  fade.slope = 0.36;
  std::vector<u16> tips;
  for (int i = 0; i < 11; ++i) tips.push_back(Play(fade));
  EXPECT_EQ(tips, (std::vector<u16>{0, 0, 14, 14, 14, 14, 14, 14, 14, 5, 14}));
  EXPECT_STREQ(MouGetCalibrationText(), "CalibX=250, CalibY=185");
  SetupStoreMouseRange(&kept);

  Restart();
  SwingSpec shortSwing;
  shortSwing.back = 5;
  tips.clear();
  for (int i = 0; i < 5; ++i) tips.push_back(Play(shortSwing));
  EXPECT_EQ(tips, (std::vector<u16>{0, 0, 0, 0, 6}));
}

}  // namespace
