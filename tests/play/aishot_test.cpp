// A computer golfer's planned shot: the plan's search values go through the same set-up and
// corrections as a human swing, and only a computer golfer may ask for it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "../../tools/flightlab/swinglab.h"
#include "core/bytes.h"
#include "play/player.h"
#include "sim/swing.h"
#include "platform/system.h"
#include "support/fatal.h"
#include "support/process.h"

namespace {

using testsupport::ExpectFatal;
using testsupport::TempFolder;

class AIShot : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    FlwStart();
    FlwLoadDemoGroundEffects();
    GndResetParams();
    MatchResetSettings();
    FlwUseFlat();
    PlrResetAll();
  }
  void TearDown() override {
    PlrClearAll(1);
    PlrResetAll();
    std::filesystem::current_path(previous_);
  }

  // Adds a player of `type` and makes him current on fairway.
  static void AddCurrent(u8 type) {
    PlayerRecord r;
    PlrSetDefaultDetails(&r);
    r.details.type = type;
    PlrAiRecord ai{};
    u16 slot = kPlrFirstFreeSlot;
    ASSERT_EQ(PlrAddPlayer(&r, type == kPlrTypeComputer ? &ai : nullptr, &slot), 0);
    ASSERT_EQ(PlrSelectPlayer(slot), 0);
    PlrSetLie(0x8104);
  }

  static MouShotPlan Plan(u8 club, f64 speed, f64 slice, f64 fade, f64 bearing, f64 timing) {
    MouShotPlan plan{};
    plan[kMouPlanClub] = club;
    WriteLeF64(plan.data() + kMouPlanSpeed, speed);
    WriteLeF64(plan.data() + kMouPlanSlice, slice);
    WriteLeF64(plan.data() + kMouPlanFade, fade);
    WriteLeF64(plan.data() + kMouPlanBearing, bearing);
    WriteLeF64(plan.data() + kMouPlanTiming, timing);
    const WorldPos ball = FlwAt(3.0, -40.0);
    WriteLeI32(plan.data() + kMouPlanBall, ball.x);
    WriteLeI32(plan.data() + kMouPlanBall + 4, ball.y);
    WriteLeI32(plan.data() + kMouPlanBall + 8, ball.z);
    // The planner's own bytes, which must pass through untouched.
    for (u32 i = 90; i < 130; ++i) plan[i] = static_cast<u8>(i);
    return plan;
  }

  std::filesystem::path previous_;
  TempFolder folder_;
};

TEST_F(AIShot, APlanIsCorrectedLikeAHumanSwing) {
  AddCurrent(kPlrTypeComputer);
  const MouShotPlan in = Plan(11, 1.4, 0.1, -0.05, 0.3, 0.02);
  MouShotPlan out{};
  MouSetupAIShot(in, &out);
  EXPECT_EQ(PlrGetClub(), 11);
  WorldPos ball;
  PlrGetBallPosition(&ball);
  EXPECT_EQ(ball.z, FlwAt(3.0, -40.0).z);

  // The same swing through the set-up and the adjustment by hand: level fairway, the default
  // stance of a 5-iron from the fairway, skill level 0, the speed capped at 1.25.
  MouShotInputs inputs;
  inputs.club = 11;
  inputs.lieClass = 1;
  MouDefaultShotSetting(&inputs.shotSetting, 11, 1);
  MouSetupShotFrom(inputs, 0.3);
  f64 x = 1.25, s = 0.1, f = -0.05, e = 0, p = 0.02, b = 0.3, spin = 0, angle = 0;
  MouAdjustSwing(&x, &s, &f, &e, &p, &b, &spin, &angle);
  EXPECT_DOUBLE_EQ(ReadLeF64(out.data() + kMouPlanAdjustedSpeed), x);
  EXPECT_DOUBLE_EQ(ReadLeF64(out.data() + kMouPlanAdjustedSlice), s);
  EXPECT_DOUBLE_EQ(ReadLeF64(out.data() + kMouPlanAdjustedFade), f);
  EXPECT_DOUBLE_EQ(ReadLeF64(out.data() + kMouPlanBearingCopy), 0.3 + e);
  EXPECT_DOUBLE_EQ(ReadLeF64(out.data() + kMouPlanSpin), spin);
  EXPECT_DOUBLE_EQ(ReadLeF64(out.data() + kMouPlanAngle), angle);
  // An overswing of 1.25 with a 5-iron passes the over-power curve: more than 71/72, and less
  // than 1.25 x 71/72.
  EXPECT_GT(x, 71.0 / 72.0);
  EXPECT_LT(x, 1.25 * 71.0 / 72.0);
  // The search values and the planner's bytes are kept.
  EXPECT_EQ(std::memcmp(out.data() + 90, in.data() + 90, 40), 0);
  EXPECT_EQ(ReadLeF64(out.data() + kMouPlanSpeed), 1.4);
  EXPECT_EQ(ReadLeF64(out.data() + kMouPlanBearing), 0.3);
}

TEST_F(AIShot, TheShotFlagOfThePlanOpensTheStanceAndLowersAChip) {
  AddCurrent(kPlrTypeComputer);
  MouShotPlan plain = Plan(17, 0.5, 0, 0, 0, 0.0);
  MouShotPlan chip = plain;
  WriteLeU16(chip.data() + kMouPlanShotFlag, 1);
  MouSetupAIShot(plain, &plain);
  u16 setting = 0;
  PlrGetShotSetting(&setting);
  EXPECT_EQ(setting & 0x8000, 0);
  MouSetupAIShot(chip, &chip);
  PlrGetShotSetting(&setting);
  // The flag's stance: open 12, ball -8 (56 in six bits).
  EXPECT_EQ(setting, 0x8000 | (56 << 6) | 12);
  EXPECT_NEAR(ReadLeF64(chip.data() + kMouPlanAngle) - ReadLeF64(plain.data() + kMouPlanAngle),
              -6 * 3.1415927 / 180, 1e-6);
}

TEST_F(AIShot, AHumanMayNotAskForAPlannedShot) {
  AddCurrent(kPlrTypeHuman);
  const MouShotPlan plan = Plan(11, 1.0, 0, 0, 0, 0);
  ExpectFatal(
      [&] {
        MouShotPlan out{};
        MouSetupAIShot(plan, &out);
      },
      "MouSetupAIShot called for non-AI player!");
}

}  // namespace
