// The swing trial: the detail-9 slider's scale and its nearest step, the trial's scene over the
// demo data (hole 00, the player of the details buffer, the ball, the camera, the depth image)
// and what its end gives back; the camera against mkdata's renderer, so that the photograph and
// the golfer drawn into it agree.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "cameras.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/setup.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/depth.h"
#include "course/landscape.h"
#include "coursemodel.h"
#include "play/player.h"
#include "screens/mtvl.h"
#include "support/process.h"
#include "trialart.h"
#include "window/fixture.h"
#include "play/courseplay.h"

namespace {

TEST(SwingTrialSlider, TheNineteenStepsRunGeometricallyFrom125To2000) {
  // Step i is exp(ln 16 x i / 18 + ln 125) truncated, worked on a calculator: 125 x 16^(i/18),
  // so 125, 145, 170, ... and the last about 2000 (exp(ln 2000) may fall just short of it).
  const u16 listed[18] = {125, 145, 170, 198, 231, 270, 314, 367, 428,
                          500, 583, 680, 793, 925, 1080, 1259, 1469, 1714};
  for (u16 i = 0; i < 18; ++i) EXPECT_EQ(GscMtvlStepValue(i), listed[i]) << i;
  EXPECT_GE(GscMtvlStepValue(18), 1999);
  EXPECT_LE(GscMtvlStepValue(18), 2000);
  // A new player's mouse range, 793, is the slider's start.
  EXPECT_EQ(GscMtvlStepValue(kMtvlSliderStart), 793);
}

TEST(SwingTrialSlider, AValueBetweenStepsTakesTheNearestStep) {
  // Worked by hand from the list: 134 is 9 from 125 and 11 from 145; 136 is 11 and 9; 859 is
  // 66 from 793 and 66 from 925 (the lower wins a tie); 860 is 67 and 65.
  const std::pair<u32, u16> cases[] = {{0, 0},     {125, 0},   {134, 0},   {136, 1},   {500, 9},
                                       {792, 12},  {800, 12},  {859, 12},  {860, 13},  {1714, 17},
                                       {1856, 17}, {1857, 18}, {2000, 18}, {65535, 18}};
  for (const auto& [value, step] : cases) EXPECT_EQ(GscMtvlNearestStep(value), step) << value;
}

TEST(SwingTrialCamera, TheRendererAndTheGameProjectTheBallToTheSamePixel) {
  // mkdata renders MTVL_BD.JPG through the same record: the ball the golfer stands at is where
  // the picture shows it, to the pixel, and the photograph's tee lies 1.91 m high under it.
  CamInit();
  const CameraSlot camera = GscGetMtvlCamera();
  CamSetSlot(&camera, 0);
  const WorldPos ball = GscGetMtvlBall();
  CamScreenPoint screen;
  ASSERT_EQ(CamProjectPoint(&ball, &screen, 0), 0);
  int64_t x = 0, y = 0;
  ASSERT_TRUE(MkCameraProject(MkTrialCamera(), ball.x / 65536.0, ball.y / 65536.0, ball.z / 65536.0, &x, &y));
  EXPECT_EQ(screen.x, x);
  EXPECT_EQ(screen.y, y);
  // Worked from the camera (eye 27.0, 3.5, -19.0 m, 0.381 rad right of +z, 0.1018 rad down, 518
  // pixels a unit): the ball at about (403.5, 287.6), right of the aim column 320 and well above
  // the panel at 387.
  EXPECT_NEAR(screen.x, 403.5, 1.5);
  EXPECT_NEAR(screen.y, 287.6, 1.5);
  EXPECT_NEAR(MkGetPracticeGround().HeightAt(ball.x / 65536.0, ball.z / 65536.0), 1.91, 1e-3);
}

// The window system (no screen is built: the scene's own parts only) over the demo data tree.
class SwingTrialScene : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    testsupport::LinkTree(TEEMARK_DATA_DIR, tree_);
    std::filesystem::current_path(tree_.path());
    const std::string root = tree_.path() + "/";
    GcfSetDataPath(0, (root + "DATA/").c_str());
    GcfSetDataPath(2, (root + "course03/").c_str());
    GcfSetDataPath(7, (root + "cd/TEEMARK/").c_str());
    SetupSetCourseInstalled(3, 1);
    CrsSetCurrentCourse(3);
    SplBuildCurveTable();
    CamInit();
    PlrResetAll();
  }
  void TearDown() override {
    CrsUnloadCourse();
    PlrResetAll();
    for (DataPathIndex index : {0, 2, 7}) GcfSetDataPath(index, "");
    WindowTest::TearDown();
  }
  testsupport::TempFolder tree_;
};

TEST_F(SwingTrialScene, TheTrialPlayerStandsAtTheFixedBallAndTheEndGivesEverythingBack) {
  CrsSetCurrentHole(7);
  PlrNewPlayerDetails(kPlrTypeHuman);
  // A detail 9 that is no step: the trial's player takes the nearest (793), the buffer keeps
  // its own.
  PlrSetBufferDetail(9, 800);
  ASSERT_EQ(GscGetSwingTrial(nullptr), 0);

  GscLoadMtvlHole();
  GscMtvlTrial trial;
  ASSERT_EQ(GscGetSwingTrial(&trial), 1);
  EXPECT_EQ(trial.hole, 7);
  EXPECT_EQ(trial.players, 0);
  EXPECT_EQ(CrsGetCurrentHole(), 0);
  EXPECT_EQ(PlrGetNumPlayers(), 1);
  EXPECT_EQ(PlrGetDetail(9, 0), 793);
  EXPECT_EQ(PlrGetBufferDetail(9), 800);
  EXPECT_EQ(PlrGetClub(), 0);
  WorldPos ball;
  PlrGetBallPosition(&ball);
  // The trial's fixed place on the neutral hole's tee: 1886493, 125211, -719021 (16.16 metres:
  // about 28.79, 1.91 and -10.97 m).
  EXPECT_EQ(ball.x, 1886493);
  EXPECT_EQ(ball.y, 125211);
  EXPECT_EQ(ball.z, -719021);
  // Slots 0 and 1 from the one record, slot 1 at twice the scale.
  const CameraSlot camera = GscGetMtvlCamera();
  EXPECT_EQ(CamGetSlot(0)->eye.z, camera.eye.z);
  EXPECT_EQ(CamGetSlot(0)->scaleX, camera.scaleX);
  EXPECT_EQ(CamGetSlot(1)->yawSin, camera.yawSin);
  EXPECT_EQ(CamGetSlot(1)->scaleY, 2 * camera.scaleX);
  // 0.ZB is the scene's depth image: nothing stands between the camera and the ball.
  ASSERT_NE(*SplGetDepthSlotHandle(0), 0);
  EXPECT_EQ(SplIsPointVisible(&ball, 0), 1);
  // Hole 00's ground under the ball is the tee's, 1.91 m.
  EXPECT_NEAR(SplGetGroundHeight(&ball) / 65536.0, 1.91, 0.003);

  GscEndSwingTrial();
  EXPECT_EQ(GscGetSwingTrial(nullptr), 0);
  EXPECT_EQ(PlrGetNumPlayers(), 0);
  EXPECT_EQ(CrsGetCurrentHole(), 7);
  EXPECT_EQ(PlrGetBufferDetail(9), 800);
}

TEST_F(SwingTrialScene, TheTrialPlayerJoinsTheGamesPlayersAndLeavesThemAsTheyWere) {
  // Two players already chosen for the game stay; the trial's third leaves again.
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrAddPlayerFromDetails();
  PlrAddPlayerFromDetails();
  ASSERT_EQ(PlrGetNumPlayers(), 2);
  PlrSetBufferDetail(9, 125);
  GscLoadMtvlHole();
  EXPECT_EQ(PlrGetNumPlayers(), 3);
  EXPECT_EQ(PlrGetDetail(9, 0), 125);
  GscMtvlTrial trial;
  ASSERT_EQ(GscGetSwingTrial(&trial), 1);
  EXPECT_EQ(trial.players, 2);
  GscEndSwingTrial();
  EXPECT_EQ(PlrGetNumPlayers(), 2);
  EXPECT_EQ(PlrGetPlayerRecord(0).state != 0, true);
  EXPECT_EQ(PlrGetPlayerRecord(1).state != 0, true);
  EXPECT_EQ(PlrGetPlayerRecord(2).state, 0);
}

}  // namespace
