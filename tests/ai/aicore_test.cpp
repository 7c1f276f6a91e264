// The computer golfer's shot: the plan's layout and conversion, the club filter, the column
// mapping, the finishing step's worked case, the pull-back factors, the simulation and the
// stages on level ground and on the demo course, the aim walk's messages, the fatal paths and
// the determinism of one seed.
#include "ai/aicore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../../tools/ailab/aiworld.h"
#include "course/hitmasks.h"
#include "core/memory.h"
#include "core/bytes.h"
#include "course/camera.h"
#include "course/landscape.h"
#include "terrainfiles.h"
#include "platform/system.h"
#include "support/fatal.h"
#include "support/process.h"

namespace {

using testsupport::ExpectFatal;
using testsupport::TempFolder;

constexpr f64 kM = 65536.0;

class AICore : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    AiwStart(TEEMARK_DATA_DIR);
    AIResetStats();
  }
  void TearDown() override {
    AIClearDecisionFlags();
    PlrClearAll(1);
    PlrResetAll();
    std::filesystem::current_path(previous_);
  }
  std::filesystem::path previous_;
  TempFolder folder_;
};

WorldPos Tee(const MkHoleModel& hole) { return FlwAt(hole.tees[3].x, hole.tees[3].z); }

// Plays the ready plan out and tells how far from the hole the putt stopped (metres), 0 when it
// dropped.
f64 PlayThePuttOut() {
  AIPlayCalculatedShot();
  for (int i = 0; i < 2000 && BflStep(0) == 0; ++i) {
  }
  if (((BflGetLie() >> 8) & 0x7F) == kBflLieClassHoled) return 0.0;
  WorldPos rest, pin;
  BflGetBallPosition(&rest);
  CrsGetPinPos(&pin);
  return std::hypot(rest.x - pin.x, rest.z - pin.z) / kM;
}

// One golfer with these attributes, his ball on a level green with the pin `metres` straight
// ahead of it, and the decision's context set there: ready for a putt to be planned.
void StandOnALevelGreen(f64 metres, const AIAttributes& attributes) {
  FlwUseFlat(0x8101);
  FlwSetPin(0, -metres);
  PlrClearAll(1);
  PlrResetAll();
  AiwAddGolfer(attributes);
  const WorldPos ball = FlwAt(0, 0);
  AiwPlaceBall(ball);
  AISetDecisionContext(&ball, 0x8101, 0);
}

// A plan from a golfer's decision on hole 1's back tee of the demo course.
TEST_F(AICore, DecidesOnTheFirstTeeAndTheShotRestsInPlay) {
  const MkHoleModel& hole = FlwUseDemoHole(1);
  AiwAddGolfer(AiwAttributes(0.8f));
  AiwPlaceBall(Tee(hole));
  AiwSeed(11);
  AIMainPlayerDecision();
  ASSERT_EQ(AIIsShotReady(), 1);
  EXPECT_EQ(AIIsDecisionRunning(), 0);
  const AIShotPlan plan = AIGetReadyPlan();
  EXPECT_LE(plan.club, 17);
  EXPECT_EQ(AIGetStats().fallbacks, 0u);
  AIPlayCalculatedShot();
  EXPECT_EQ(AIIsShotReady(), 0);
  for (int i = 0; i < 2000 && BflStep(0) == 0; ++i) {
  }
  // The tee shot of a par 4 rests in play, on the fairway or the semi-rough, well up the hole.
  const LieWord lie = BflGetLie();
  EXPECT_NE(lie & 0x8000, 0) << std::hex << lie;
  WorldPos rest;
  BflGetBallPosition(&rest);
  EXPECT_GT(std::hypot(rest.x - Tee(hole).x, rest.z - Tee(hole).z) / kM, 150.0);
  // Played twice from one seed, the decision makes the same plan.
  AiwPlaceBall(Tee(hole));
  AiwSeed(11);
  AIMainPlayerDecision();
  MouShotPlan a{}, b{};
  AIEncodePlan(plan, &a);
  AIEncodePlan(AIGetReadyPlan(), &b);
  EXPECT_EQ(a, b);
}

TEST_F(AICore, PlanFieldsSitWhereTheSwingReadsThem) {
  // The swing's plan offsets name the same fields in the same order.
  AIShotPlan p;
  p.club = 11;
  p.power = 1.1;
  p.launchValue1 = 2.2;
  p.aimError = 3.3;
  p.launchValue2 = 4.4;
  p.searchValue3 = 5.5;
  p.launchValue3 = 6.6;
  p.bearing = 7.7;
  p.launchBearing = 8.8;
  p.pullBack = 9.9;
  p.launchScale = 10.1;
  p.launchTurn = 11.1;
  p.restBearing = 12.1;
  p.errorDraw3 = 0.5f;
  p.ballStart = {1, 2, 3};
  p.restPoint = {4, 5, 6};
  p.spare = 1;
  MouShotPlan bytes{};
  AIEncodePlan(p, &bytes);
  struct Case {
    u32 offset;
    f64 value;
  } const cases[] = {{kMouPlanSpeed, 1.1},        {kMouPlanAdjustedSpeed, 2.2}, {kMouPlanSlice, 3.3},
                     {kMouPlanAdjustedSlice, 4.4}, {kMouPlanFade, 5.5},          {kMouPlanAdjustedFade, 6.6},
                     {kMouPlanBearing, 7.7},       {kMouPlanBearingCopy, 8.8},   {kMouPlanTiming, 9.9},
                     {kMouPlanSpin, 10.1},         {kMouPlanAngle, 11.1}};
  for (const Case& c : cases) EXPECT_EQ(ReadLeF64(bytes.data() + c.offset), c.value) << c.offset;
  EXPECT_EQ(bytes[kMouPlanClub], 11);
  EXPECT_EQ(ReadLeI32(bytes.data() + kMouPlanBall + 8), 3);
  EXPECT_EQ(ReadLeU16(bytes.data() + kMouPlanShotFlag), 1);
  // rest bearing, the header values and the draws are the planner's bytes 90..129.
  EXPECT_EQ(ReadLeF64(bytes.data() + 90), 12.1);
  EXPECT_EQ(ReadLeF32(bytes.data() + 126), 0.5f);
  MouShotPlan again{};
  AIEncodePlan(AIDecodePlan(bytes), &again);
  EXPECT_EQ(again, bytes);
}

TEST_F(AICore, ClubFilter) {
  // Lie words: class in the high byte, surface type in the low.
  struct Case {
    LieWord lie;
    u16 fewClubs;
    u16 club;
    u16 allowed;
  } const cases[] = {
      {0x8003, 0, 0, 1},  {0x8104, 0, 0, 0},  {0x8104, 0, 1, 1},  {0x8204, 0, 1, 0},  {0x8304, 0, 4, 0},
      {0x8404, 0, 3, 0},  {0x8504, 0, 4, 1},  {0x8204, 0, 5, 1},  {0x8104, 0, 17, 0}, {0x8508, 0, 17, 1},
      {0x8101, 0, 18, 0}, {0x8104, 1, 18, 1}, {0x8204, 1, 0, 1},  {0x8104, 0, 19, 1}, {0x8104, 0, 16, 1},
  };
  const WorldPos ball{};
  for (const Case& c : cases) {
    AISetDecisionContext(&ball, c.lie, c.fewClubs);
    EXPECT_EQ(AIClubAllowed(c.club), c.allowed) << std::hex << c.lie << std::dec << " club " << c.club;
  }
}

TEST_F(AICore, BearingToColumn) {
  // trunc((b - left) x 512 / width) + 5: the fan's left edge is column 5, its right 517.
  AISetFan(1.0, -0.5, 0.5, 21);
  struct Case {
    f64 bearing;
    i32 column;
  } const cases[] = {{-0.5, 5}, {0.0, 261}, {0.5, 517}, {-0.499, 5}, {0.25, 389}, {-0.6, -46}, {0.01, 266}};
  for (const Case& c : cases) EXPECT_EQ(AIBearingToColumn(c.bearing), c.column) << c.bearing;
}

TEST_F(AICore, PullBackFactors) {
  // -0.2 - 0.3 x ability; halved off lie class 1; halved again beyond 140 m.
  struct Case {
    f64 ability;
    LieWord lie;
    f64 metres;
    f64 factor;
  } const cases[] = {{1.0, 0x8104, 100, -0.5},   {1.0, 0x8204, 150, -0.125}, {0.0, 0x8104, 139, -0.2},
                     {1.0, 0x8104, 141, -0.25},  {0.5, 0x8003, 50, -0.175}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(AIPullBackFactor(c.ability, c.lie, c.metres * kM), c.factor);
}

TEST_F(AICore, FinishingStepOfAFirstErraticShot) {
  // Ability 0, shot memory value 1 = 1 with values 2 and 3 at 0: e1 = e2 = e3 = 1 and the
  // error size 0.21; club 7's power spread 1.2 makes the power grow by 1 + 0.21 x 1.2 = 1.252.
  // The memory's point A lies farther than B, so the correction adds 5 x 0.04.
  FlwUseFlat();
  AIAttributes attributes = AiwAttributes(0.0f);
  AiwAddGolfer(attributes);
  const WorldPos ball = FlwAt(0, 0);
  AiwPlaceBall(ball);
  const WorldPos far = FlwAt(0, -100), near = FlwAt(0, -10);
  AIPlrSetShotMemory(1, 0, 0, 0, &far, &near);
  AIShotPlan plan;
  plan.club = 7;
  plan.power = 0.5;
  plan.aimError = 0.01;
  plan.ballStart = ball;
  AISetDecisionContext(&ball, 0x8104, 0);
  AISetReadyPlan(plan);
  AIFinishPlan();
  const AIShotPlan& done = AIGetReadyPlan();
  EXPECT_EQ(done.errorDraw1, 1.0f);
  EXPECT_EQ(done.errorDraw2, 1.0f);
  EXPECT_EQ(done.errorDraw3, 1.0f);
  EXPECT_FLOAT_EQ(done.headerPower, 0.5f);
  EXPECT_NEAR(done.power, 0.5 * 1.252 + 5 * 0.04, 1e-12);
  EXPECT_NEAR(done.aimError, 0.01 + 0.21 * 0.12, 1e-12);
  // Point A nearer than B: the correction takes 0.2 off.
  AIPlrSetShotMemory(1, 0, 0, 0, &near, &far);
  AISetReadyPlan(plan);
  AIFinishPlan();
  EXPECT_NEAR(AIGetReadyPlan().power, 0.5 * 1.252 - 5 * 0.04, 1e-12);
}

TEST_F(AICore, AimingAtAPointBeyondReachFliesOnce) {
  FlwUseFlat();
  AiwAddGolfer(AiwAttributes(0.5f));
  const WorldPos ball = FlwAt(0, 0);
  AiwPlaceBall(ball);
  AISetDecisionContext(&ball, 0x8104, 0);
  AIShotPlan plan;
  plan.club = 16;
  plan.power = 1.0;
  plan.launchScale = 1.0;
  const WorldPos far = FlwAt(0, -400);
  AIResetStats();
  EXPECT_EQ(AIAimAtPoint(&far, &plan), 0);
  EXPECT_EQ(AIGetStats().simulatedFlights, 1u);
  // Within reach: eight halvings, the power found and the bearing corrected.
  const WorldPos near = FlwAt(20, -80);
  AIResetStats();
  EXPECT_EQ(AIAimAtPoint(&near, &plan), 1);
  EXPECT_EQ(AIGetStats().simulatedFlights, 10u);
  AISimulatePlan(plan, 5.0);
  const AICandidate& c = AIGetCandidate(kAIWorkSlot);
  EXPECT_NEAR(std::hypot(c.rest.point.x - near.x, c.rest.point.z - near.z) / kM, 0.0, 3.0);
}

// The planner of the test build's shots judges a shot by where its exact prediction comes to
// rest, so that prediction must rest where the same launch, played, comes to rest on the ground
// the prediction assumes (the fairway everywhere: its surface code while it flies). Both fly
// the one launch with the flight's own steps, so on a level fairway without wind or scatter the
// two rests are one point (within the 16.16 rounding of a step: 1 cm), for a drive, irons, a
// pitch and a chip. (The computer golfers' own coarse prediction, one integration every 0.2 s
// ended once the ball has been slower than 5 m/s for a second, rests short of it.)
TEST_F(AICore, TheExactPredictionRestsWhereTheLaunchedBallComesToRest) {
  const struct {
    u16 club;
    f64 power;
  } shots[] = {{0, 1.0}, {4, 0.9}, {8, 1.0}, {12, 0.7}, {16, 0.5}, {16, 0.2}};
  FlwUseFlat();
  WndSetActive(0);
  SplSetSlopeScatterEnabled(0);
  AiwAddGolfer(AiwAttributes(0.5f));
  const WorldPos ball = FlwAt(0, 0);
  AiwPlaceBall(ball);
  AISetDecisionContext(&ball, PlrGetLie(), 0);
  AIUseExactPrediction(1);
  for (const auto& s : shots) {
    SCOPED_TRACE(testing::Message() << "club " << s.club << " power " << s.power);
    AIShotPlan plan;
    plan.club = s.club;
    plan.power = s.power;
    plan.launchScale = 1.0;
    plan.bearing = 0;
    AISimulatePlan(plan, 5.0);
    const AICandidate predicted = AIGetCandidate(kAIWorkSlot);
    ASSERT_EQ(predicted.settled, 1);
    AISetReadyPlan(predicted.plan);
    AIPlayCalculatedShot();
    for (int i = 0; i < 2000 && BflStep(0) == 0; ++i) {
    }
    WorldPos rest;
    BflGetBallPosition(&rest);
    EXPECT_GT(-rest.z / kM, 3.0);  // a shot was played
    EXPECT_LT(std::hypot(rest.x - predicted.rest.point.x, rest.z - predicted.rest.point.z) / kM, 0.01)
        << "played to " << rest.x / kM << " " << rest.z / kM << ", predicted " << predicted.rest.point.x / kM << " "
        << predicted.rest.point.z / kM;
  }
  AIUseExactPrediction(0);
  SplSetSlopeScatterEnabled(1);
}

// The planner's shot at a point (AIPlanShotTo, which the test build's "plan" plays): on hole 3
// of the demo course the green lies just beyond a pond; a shot from the back tee at a point on
// the green 8 m short of the pin, rolled there from the pond (where the prediction, flying over
// fairway everywhere, lets it bounce), is carried onto the green instead: played, it comes to
// rest in play (rolled on past the point, but within 40 m of the pin, the green's surrounds).
TEST_F(AICore, APlannedShotAtTheGreenBeyondThePondComesDownOnTheGreenNotInThePond) {
  const MkHoleModel& hole = FlwUseDemoHole(3);
  WndSetActive(0);
  AiwAddGolfer(AiwAttributes(0.5f));
  AiwPlaceBall(Tee(hole));
  WorldPos ball, pin;
  PlrGetBallPosition(&ball);
  CrsGetPinPos(&pin);
  const f64 d = std::hypot(static_cast<f64>(pin.x) - ball.x, static_cast<f64>(pin.z) - ball.z);
  const WorldPos target{static_cast<Fixed>(pin.x + (ball.x - pin.x) * 8 * kM / d), pin.y,
                        static_cast<Fixed>(pin.z + (ball.z - pin.z) * 8 * kM / d)};
  ASSERT_EQ(AIPlanShotTo(&target), 1);
  AIPlayCalculatedShot();
  for (int i = 0; i < 2000 && BflStep(0) == 0; ++i) {
  }
  WorldPos rest;
  BflGetBallPosition(&rest);
  EXPECT_NE(BflGetLie() & 0x8000, 0) << std::hex << BflGetLie() << std::dec << " rest " << rest.x / kM << " " << rest.z / kM;
  EXPECT_LT(std::hypot(rest.x - pin.x, rest.z - pin.z) / kM, 40.0);
}

TEST_F(AICore, PuttsAreHoledBeforeTheGolfersError) {
  // Level green; the putting stage's plan, flown as planned, drops (or stops within 5 cm).
  for (const f64 d : {1.0, 5.0, 15.0}) {
    StandOnALevelGreen(d, AiwAttributes(0.5f));
    AIPuttingStage();
    ASSERT_EQ(AIIsShotReady(), 1);
    EXPECT_EQ(AIGetReadyPlan().club, 18);
    EXPECT_EQ(MouGetPuttFlag(), 1);
    EXPECT_LE(PlayThePuttOut(), 0.05) << d;
  }
}

TEST_F(AICore, EveryPuttIsStruckFirm) {
  // Level green, the pin at the putt table's own k-th distance: the first flight is the table's
  // flight at power k / 25, so it dies in the hole and the correction loop has nothing to do.
  // The putt is still made firm: power x 1.05 plus nothing for aim-off (the line is the pin's),
  // and never below 0.1. Worked by hand: k = 2 gives 0.084, raised to 0.1; k = 5, 10 and 15
  // give 0.21, 0.42 and 0.63. The bearing stays on the pin.
  struct Case {
    u16 k;
    f64 power;
  };
  for (const Case c : {Case{2, 0.1}, Case{5, 0.21}, Case{10, 0.42}, Case{15, 0.63}}) {
    StandOnALevelGreen(MouGetPuttDistance(c.k) / kM, AiwAttributes(0.5f));
    AIPuttingStage();
    ASSERT_EQ(AIIsShotReady(), 1);
    EXPECT_NEAR(AIGetReadyPlan().power, c.power, 1e-4) << "entry " << c.k;
    EXPECT_NEAR(AISignedAngle(AIGetReadyPlan().bearing - AIGetReadyPlan().restBearing), 0.0, 1e-4) << "entry " << c.k;
  }
}

TEST_F(AICore, APuttIsPlayedOnTheLineItWasPlannedOn) {
  // The finished putt carries no aim error (the putting stage clears it), so with the golfer's
  // errors left out the putt played is the one the stage planned, whatever the golfer's aim
  // attribute: its own flights stopped within 5 cm, so the played putt drops or stops within
  // 5 cm too. Aim attributes 0 and 1 give the decision's aim errors -0.02 and +0.02; a line
  // planned with that slice and played without it stopped 8 and 11 cm from the hole at 8 m.
  struct Case {
    f32 aim;
    f64 distance;
  };
  for (const Case c : {Case{0.0f, 3.0}, Case{1.0f, 3.0}, Case{0.0f, 8.0}, Case{1.0f, 8.0}}) {
    FlwUseFlat(0x8101);
    FlwSetPin(0, -c.distance);
    PlrClearAll(1);
    PlrResetAll();
    AIAttributes a = AiwAttributes(0.9f);
    a[1] = c.aim;
    AiwAddGolfer(a);
    const WorldPos ball = FlwAt(0, 0);
    AiwPlaceBall(ball);
    AiwSeed(7);
    AISetGolferErrorsForTools(false);
    AIMainPlayerDecision();
    AISetGolferErrorsForTools(true);
    ASSERT_EQ(AIGetReadyPlan().club, 18);
    EXPECT_EQ(AIGetReadyPlan().aimError, 0.0);
    EXPECT_LE(PlayThePuttOut(), 0.05) << "aim " << c.aim << " at " << c.distance << " m";
  }
}

TEST_F(AICore, AFanWithoutATargetKeepsItsWindowWidened) {
  // Rough everywhere: no point of lie class 1, so the window stays, a fifth wider each way.
  FlwUseFlat(0x8204);
  AiwAddGolfer(AiwAttributes(0.5f));
  const WorldPos ball = FlwAt(0, 0);
  AiwPlaceBall(ball);
  AISetDecisionContext(&ball, 0x8204, 0);
  AIFanRecord fan;
  fan.plan.club = 12;
  fan.plan.power = 1.0;
  fan.plan.launchScale = 1.0;
  fan.centre = 0.3;
  fan.left = 0.1;
  fan.right = 0.5;
  fan.count = 21;
  AIBuildFan(&fan);
  EXPECT_NEAR(AISignedAngle(fan.right - fan.left), 0.4 * 1.2, 1e-9);
  EXPECT_NEAR(fan.centre, 0.3, 1e-9);
  EXPECT_EQ(AIGetCandidateCount(), 21);
  // The candidates spread evenly over it, left to right.
  for (u16 i = 1; i < 21; ++i) EXPECT_GT(AIGetCandidate(i).planBearing, AIGetCandidate(i - 1).planBearing);
}

TEST_F(AICore, AMaskedTreeAheadBlocksItsColumns) {
  // One tree 25 m ahead on level fairway; a wedge passes it well below its top. A full mask
  // (top nibble 0, bottom 15) blocks the columns behind it; the empty byte 0x0F blocks none.
  for (const u8 fill : {u8{0xF0}, u8{0x0F}}) {
    FlwUseFlat();
    MkHoleModel model = MkGetDemoCourse().holes[0];
    MkObject tree;
    tree.at = {0.0, -25.0};
    tree.height = 30.0;
    tree.crownRadius = 4.0;
    tree.trunkRadius = 0.4;
    tree.trunkHeight = 6.0;
    model.objects = {tree};
    FlwUseSolids(MkBuildHoleSolids(model), 1);
    MkHitMask mask;
    mask.objectId = 1;
    std::fill(std::begin(mask.bytes), std::end(mask.bytes), fill);
    testsupport::WriteFile("MASKS.CHD", [&] {
      const std::vector<uint8_t> b = MkEncodeHitMasks({mask});
      return std::string(b.begin(), b.end());
    }());
    AIHitLoadFiles("NONE.HMF", "MASKS.CHD");
    PlrClearAll(1);
    PlrResetAll();
    AiwAddGolfer(AiwAttributes(0.5f));
    const WorldPos ball = FlwAt(0, 0);
    AiwPlaceBall(ball);
    AISetDecisionContext(&ball, 0x8104, 0);
    AIFanRecord fan;
    fan.plan.club = 16;
    fan.plan.power = 1.0;
    fan.plan.launchScale = 1.0;
    fan.centre = 0.0;
    fan.left = AIWrapAngle(-0.3);
    fan.right = 0.3;
    fan.count = 21;
    AIBuildFan(&fan);
    AIMarkBlockedColumns();
    // The tree's centre column (bearing 0 from the ball) and its neighbours.
    const i32 centre = AIBearingToColumn(AISignedAngle(0.0 - fan.centre));
    u32 blocked = 0;
    for (u16 c = 0; c < kAIColumns; ++c) blocked += AIIsColumnBlocked(c);
    if (fill == 0xF0) {
      EXPECT_EQ(AIIsColumnBlocked(static_cast<u16>(centre)), 1);
      // The tree is 8 m wide at 25 m: about 0.32 rad of the fan's 0.72.
      EXPECT_GT(blocked, 100u);
      EXPECT_LT(blocked, 400u);
    } else {
      EXPECT_EQ(blocked, 0u);
    }
    AIHitFreeHoleData();
  }
}

// Level ground of medium rough with a green band across the line of play, `a` to `b` metres
// ahead of the origin (towards -z) and 80 m wide.
void UseGreenBand(f64 a, f64 b) {
  MkBorderSet set;
  set.defaultCode = kMkSurfaceMediumRough;
  set.xMin = set.zMin = MkToFixed(-1024);
  set.xMax = set.zMax = MkToFixed(1024);
  MkBorderString green;
  green.code = green.code2 = kMkSurfaceGreen;
  for (auto [x, z] : {std::pair{-40.0, -a}, {40.0, -a}, {40.0, -b}, {-40.0, -b}}) {
    green.xs.push_back(MkToFixed(x));
    green.zs.push_back(MkToFixed(z));
  }
  set.strings.push_back(green);
  FlwUseLandscape(MkBuildNeutralLandscape());
  FlwUseBorders(set, false, 0);
  FlwSetPin(0, -0.5 * (a + b));
}

// A wedge fan from the origin straight down the band; the fan's mean landing (metres).
f64 ChipFan(AIFanRecord* fan) {
  const WorldPos ball = FlwAt(0, 0);
  AiwPlaceBall(ball);
  AISetDecisionContext(&ball, kMkSurfaceMediumRough, 0);
  fan->plan = AIShotPlan{};
  fan->plan.club = 16;
  fan->plan.power = 0.35;
  fan->plan.launchScale = 1.0;
  fan->centre = 0.0;
  fan->left = AIWrapAngle(-0.15);
  fan->right = 0.15;
  fan->count = 21;
  AIBuildFan(fan);
  return AIGetMeanLanding() / kM;
}

TEST_F(AICore, TheBorderQueryFindsWhereTheGreenReallyBeginsAndEnds) {
  // The query looks for the green round the fan's mean landing M; its edges are where the
  // green begins and ends along each column, wherever that is. Worked from the band alone: a
  // column at bearing t from straight ahead meets the band's lines at a / cos t and b / cos t
  // (the query walks in 1 m steps, hence the metre's tolerance). A chip from just off the green
  // lands well inside it: before the mend such columns had no edge at all (-1), so none of
  // them could be marked good and the golfer aimed wide of the pin.
  AiwAddGolfer(AiwAttributes(0.9f));
  AIFanRecord fan;
  UseGreenBand(500, 600);  // out of reach: rough wherever the wedge lands
  const f64 m = ChipFan(&fan);
  ASSERT_GT(m, 8.0);  // room for a green beginning 2 m ahead, well short of half of it
  ASSERT_LT(m, 60.0);
  struct Case {
    f64 a, b;
    const char* what;
  };
  for (const Case& k : {Case{2.0, 2.5 * m, "the green begins before half and ends after 1.5 x M"},
                        Case{2.0, 1.2 * m, "begins before half, ends inside"},
                        Case{0.8 * m, 1.2 * m, "both edges inside"}}) {
    SCOPED_TRACE(k.what);
    UseGreenBand(k.a, k.b);
    ChipFan(&fan);
    ASSERT_NEAR(AIGetMeanLanding() / kM, m, 0.5);  // level ground: the same landings
    AIBorderQuery(0.0);
    for (const f64 rel : {-0.1, 0.0, 0.1}) {
      const f64 t = AISignedAngle(fan.centre + rel);
      f32 nearEdge = 0, farEdge = 0;
      AIGetColumnEdges(static_cast<u16>(AIBearingToColumn(rel)), &nearEdge, &farEdge);
      EXPECT_NEAR(nearEdge / kM, k.a / std::cos(t), 1.0) << "bearing " << t;
      // (A hair over the metre where the border file's own units round the band's line.)
      EXPECT_NEAR(farEdge / kM, k.b / std::cos(t), 1.01) << "bearing " << t;
    }
  }
}

TEST_F(AICore, AimWalkMessages) {
  const MkHoleModel& hole = FlwUseDemoHole(3);
  AiwAddGolfer(AiwAttributes(0.6f));
  AiwPlaceBall(Tee(hole));
  AiwSeed(3);
  AIMainPlayerDecision();
  const std::vector<AIAimMessage>& m = AIGetAimMessages();
  ASSERT_GE(m.size(), 3u);
  const u16 pinY = static_cast<u16>(CamGetPinScreenY(0));
  EXPECT_EQ(m.front().message, 44);
  EXPECT_EQ(m.front().lParam, 320u | (static_cast<u32>(pinY) << 16));
  EXPECT_EQ(m.back().message, 52);
  EXPECT_EQ(m.back().lParam & 0xFFFF, AIGetStats().markerX);
  // Each step message shows the marker of the column reached so far: x moves 6, the marker 3.
  i32 previous = -1;
  for (size_t i = 1; i + 1 < m.size(); ++i) {
    EXPECT_EQ(m[i].message, 48);
    const i32 marker = static_cast<i32>(m[i].lParam & 0xFFFF);
    if (previous >= 0) {
      EXPECT_EQ(std::abs(marker - previous), 3);
    }
    previous = marker;
  }
  // The walk stopped where the screen's bearing crossed the plan's: the marker's column x =
  // (marker - 320) x 2 + 320 and the column one step back lie either side of it.
  const i32 x = (static_cast<i32>(AIGetStats().markerX) - 320) * 2 + 320;
  WorldPos ball;
  PlrGetBallPosition(&ball);
  const f64 planned = AIGetReadyPlan().bearing;
  const f64 here = AISignedAngle(CamScreenXToBearing(&ball, static_cast<i16>(x), 0) - planned);
  const f64 back = AISignedAngle(CamScreenXToBearing(&ball, static_cast<i16>(x + (here >= 0 ? -6 : 6)), 0) - planned);
  if (AIGetStats().markerX > 5 && AIGetStats().markerX < 635) {
    EXPECT_LE(here * back, 0.0);
  }
}

TEST_F(AICore, FatalPaths) {
  FlwUseFlat();
  ExpectFatal([] { AIPlayCalculatedShot(); }, "AI shot attempted but has not been calculated! \n");
  PlayerRecord human;
  PlrSetDefaultDetails(&human);
  u16 slot = kPlrFirstFreeSlot;
  ASSERT_EQ(PlrAddPlayer(&human, nullptr, &slot), 0);
  ASSERT_EQ(PlrSelectPlayer(slot), 0);
  ExpectFatal([] { AIMainPlayerDecision(); }, "Player type mismatch during AI player decision!");
  ExpectFatal([] { AISetFan(0, -1, 1, 0); AIFanHeightAt(10.0, 0.0, nullptr); }, "MaxTrajSections range error in AICore!");
}

TEST_F(AICore, ADecisionInsideADecisionIsFatal) {
  // The sound service runs at every candidate: a decision started from there re-enters.
  FlwUseFlat();
  AiwAddGolfer(AiwAttributes(0.5f));
  AiwPlaceBall(FlwAt(0, 0));
  ExpectFatal(
      [] {
        AISetReentryProbeForTests(true);
        AIMainPlayerDecision();
      },
      "Attempted to re-enter AIMainPlayerDecision");
}

TEST_F(AICore, OneSeededRoundUnderTheCapTwice) {
  // A level-3 golfer (ability 0.9, the rest at 0.5) plays the demo course twice from one seed:
  // every hole under the cap, the same strokes hole by hole.
  AiwUseDemoCard();
  std::array<std::array<int, 18>, 2> rounds{};
  for (auto& round : rounds) {
    PlrClearAll(1);
    PlrResetAll();
    AiwAddGolfer(AiwAttributes(0.9f));
    for (int hole = 1; hole <= 18; ++hole) {
      AiwSeed(700u + static_cast<unsigned>(hole));
      const AiwHoleResult r = AiwPlayHole(hole, 3, false, 7);
      EXPECT_FALSE(r.capped) << hole;
      round[static_cast<size_t>(hole - 1)] = r.strokes;
    }
  }
  EXPECT_EQ(rounds[0], rounds[1]);
}

}  // namespace

namespace {

TEST(DemoHitMasks, MasksReadBackAsTheSilhouettes) {
  // Hole 1's mask file from the demo data, through the game's reader: one mask per tree and
  // bush. A column through the middle of a tree holds its crown's top (the first sixteenth)
  // down to its foot (the last); the outermost column of a crown stands clear of the trunk, so
  // its band ends above the foot.
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  const std::string file = std::string(TEEMARK_DATA_DIR) + "/aidata/c03h01.chd";
  AIHitLoadFiles("NONE.HMF", file.c_str());
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  ASSERT_EQ(AIHitGetMaskCount(), static_cast<i32>(std::min<size_t>(hole.objects.size(), 100)));
  for (size_t i = 0; i < hole.objects.size() && i < 100; ++i) {
    const MkObject& o = hole.objects[i];
    const u16 id = static_cast<u16>(i + 1);
    ASSERT_EQ(AIHitHasMask(id), 1) << i;
    u8 lo = 99, hi = 99;
    ASSERT_EQ(AIHitGetMask(id, 32, &lo, &hi), 1) << i;
    EXPECT_EQ(lo, 0) << i;
    EXPECT_EQ(hi, 15) << i;
    if (o.kind == MkObjectKind::kTree && o.trunkRadius < o.crownRadius / 4) {
      lo = hi = 99;
      if (AIHitGetMask(id, 1, &lo, &hi) == 1) {
        EXPECT_LT(hi, 15) << "tree " << i;
        EXPECT_GT(lo, 0) << "tree " << i;
      }
    }
  }
  AIHitFreeHoleData();
}

}  // namespace
