// The ball against the demo course's own solids, loaded as flightlab loads them: trees and
// bushes (pictures that turn to the camera, their stored heading 0 until a view turns them),
// the furniture and the water plates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "../../tools/flightlab/flightworld.h"
#include "course/collide.h"
#include "sim/flightsolids.h"
#include "course/landscape.h"
#include "sim/matchsettings.h"

namespace {

class DemoSolids : public ::testing::Test {
 protected:
  void SetUp() override {
    FlwStart();
    MatchResetSettings();
    BflClearNotedFacts();
  }
};

WorldPos Point(double x, double y, double z) {
  return {static_cast<Fixed>(x * 65536.0), static_cast<Fixed>(y * 65536.0),
          static_cast<Fixed>(z * 65536.0)};
}

// The first tree of a hole with a bare trunk at least 2 m high.
const MkObject* TallTree(const MkHoleModel& hole) {
  for (const MkObject& o : hole.objects) {
    if (o.kind == MkObjectKind::kTree && o.trunkHeight >= 2.0) return &o;
  }
  return nullptr;
}

TEST_F(DemoSolids, ThroughACrownBeforeLandingTheBallIsOnlySlowed) {
  const MkHoleModel& hole = FlwUseDemoHole(4);
  const MkObject* tree = TallTree(hole);
  ASSERT_NE(tree, nullptr);
  const double crown = tree->baseY + (tree->trunkHeight + tree->height) / 2;
  WorldPos from = Point(tree->at.x, crown, tree->at.z + 0.3);
  WorldPos to = Point(tree->at.x + 0.02, crown - 0.01, tree->at.z - 0.3);
  const WorldPos end = to;
  f64 velocity[3] = {0.8, -0.4, -24}, spin[3] = {0, 0, 300};
  ASSERT_EQ(BflGetFirstLandingStep(), 0x7FFF);
  EXPECT_EQ(ColTestBallPath(&from, &to, spin, velocity), kColFoliage);
  EXPECT_EQ(to.x, end.x);
  EXPECT_EQ(to.y, end.y);
  EXPECT_EQ(to.z, end.z);
  EXPECT_NEAR(velocity[0], 0.08, 1e-12);
  EXPECT_NEAR(velocity[1], -0.04, 1e-12);
  EXPECT_NEAR(velocity[2], -2.4, 1e-12);
  EXPECT_EQ(spin[2], 300);
  EXPECT_EQ(BflGetNotedFact(36), -1);
  EXPECT_EQ(BflGetNotedFact(37), -1000);
}

TEST_F(DemoSolids, ATrunkIsWoodAndPullsTheBallBack) {
  const MkHoleModel& hole = FlwUseDemoHole(4);
  BflSetGroundTables();
  const MkObject* tree = TallTree(hole);
  ASSERT_NE(tree, nullptr);
  const double y = tree->baseY + 1.0;
  WorldPos from = Point(tree->at.x, y, tree->at.z + 0.4);
  WorldPos to = Point(tree->at.x, y, tree->at.z - 0.4);
  const WorldPos start = from;
  f64 velocity[3] = {0, 0, -30}, spin[3] = {0, 0, 0};
  EXPECT_EQ(ColTestBallPath(&from, &to, spin, velocity), kColWood);
  // A picture's contact is the step's start: the ball goes back there.
  EXPECT_EQ(to.x, start.x);
  EXPECT_EQ(to.y, start.y);
  EXPECT_EQ(to.z, start.z);
  EXPECT_GT(velocity[2], 0);
  EXPECT_EQ(BflGetNotedFact(36), -1);
}

TEST_F(DemoSolids, TheWaterProbeFindsThePondAndNotTheFairway) {
  int holesWithWater = 0;
  for (int number = 1; number <= 18; ++number) {
    const MkHoleModel& hole = FlwUseDemoHole(number);
    if (hole.water.empty()) continue;
    ++holesWithWater;
    SCOPED_TRACE(number);
    for (const MkHoleModel::WaterBody& w : hole.water) {
      // The centre and a point half way to the ellipse's end along its long axis.
      for (double f : {0.0, 0.5}) {
        const double x = w.centre.x + f * w.radiusX * std::cos(w.angle);
        const double z = w.centre.z + f * w.radiusX * std::sin(w.angle);
        const WorldPos p = FlwAt(x, z);
        EXPECT_EQ(ColProbeWaterColumn(&p), 1) << x << ", " << z;
      }
    }
    for (const MkPoint& dry : {hole.tees[3], hole.green.centre}) {
      const WorldPos p = FlwAt(dry.x, dry.z);
      EXPECT_EQ(ColProbeWaterColumn(&p), 0);
    }
  }
  EXPECT_GT(holesWithWater, 3);
}

// A low drive from six metres in front of a trunk, aimed past it at the pin: the first solid it
// meets is the trunk (as `flightlab --course 3 --hole H --x X --z Z` prints it). Where it goes
// then depends on the way the tree's picture was last turned to a camera, so only the hit is
// checked.
TEST_F(DemoSolids, ADriveIntoATrunkMeetsWoodFirst) {
  int tried = 0, wood = 0;
  for (int number = 1; number <= 18 && tried < 12; ++number) {
    const MkHoleModel& hole = FlwUseDemoHole(number);
    const MkObject* tree = TallTree(hole);
    if (tree == nullptr) continue;
    const double dx = tree->at.x - hole.pin.x, dz = tree->at.z - hole.pin.z;
    const double length = std::hypot(dx, dz);
    const WorldPos start = FlwAt(tree->at.x + 6 * dx / length, tree->at.z + 6 * dz / length);
    BflSetGroundTables();
    BflSetBallStart(&start);
    const f64 aim = std::atan2(hole.pin.x - start.x / 65536.0, -(hole.pin.z - start.z / 65536.0));
    BflLaunchBall(0, 1.0, 0, 0, aim, 1);
    for (int guard = 0; BflStep(0) == 0 && guard < 5000; ++guard) {
    }
    ++tried;
    if (BflGetFirstSolidMaterial() == kColWood) {
      ++wood;
      EXPECT_LT(BflGetFirstSolidStep(), 12) << "hole " << number;
    }
  }
  ASSERT_GT(tried, 5);
  EXPECT_GE(wood * 2, tried) << "most trunks stop a drive from six metres";
}

}  // namespace
