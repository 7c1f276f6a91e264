// The lesson hole (hole 1 of the demo course): every tee the lessons put the ball on lies on the
// ground its lesson is about, in the model and in the borders the game reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "course/borders.h"
#include "coursemodel.h"
#include "screens/lesson.h"

namespace {

constexpr double kM = 65536.0;

enum class Ground { kTee, kRough, kFairway, kBunker, kGreen };

bool IsGround(uint16_t code, Ground ground) {
  switch (ground) {
    case Ground::kTee: return code == kMkSurfaceTee;
    case Ground::kRough:
      return code == kMkSurfaceLightRough || code == kMkSurfaceMediumRough || code == kMkSurfaceHeavyRough;
    case Ground::kFairway: return code == kMkSurfaceFairway;
    case Ground::kBunker: return code == kMkSurfaceSand;
    case Ground::kGreen: return code == kMkSurfaceGreen;
  }
  return false;
}

// Distance from (x, z) to the nearest point of `ground` found on a half-metre grid within
// `reach` metres; a large number when there is none.
double NearestGround(const MkHoleModel& hole, double x, double z, Ground ground, double reach) {
  double best = 1e9;
  for (double dz = -reach; dz <= reach; dz += 0.5) {
    for (double dx = -reach; dx <= reach; dx += 0.5) {
      const double d = std::hypot(dx, dz);
      if (d < best && IsGround(hole.SurfaceAt(x + dx, z + dz), ground)) best = d;
    }
  }
  return best;
}

// The ground's fall at (x, z), metres per metre, measured across a metre round the point.
double Slope(const MkHoleModel& hole, double x, double z) {
  return std::hypot(hole.HeightAt(x + 0.5, z) - hole.HeightAt(x - 0.5, z), hole.HeightAt(x, z + 0.5) - hole.HeightAt(x, z - 0.5));
}

struct LessonSpot {
  int lesson;  // 0 for the introductory lesson
  Ground ground;
};

// The lessons' grounds as the lesson course's design asks for them: the drive from the tee
// (the introduction and lessons 5-7), out of the rough (8-10), the putts (11-22, four spots on
// the green), the chip from the fairway (23-25) and the bunker shot (26-28).
constexpr LessonSpot kSpots[] = {{0, Ground::kTee},    {5, Ground::kTee},      {8, Ground::kRough},
                                 {11, Ground::kGreen}, {14, Ground::kGreen},   {17, Ground::kGreen},
                                 {20, Ground::kGreen}, {23, Ground::kFairway}, {26, Ground::kBunker}};

WorldPos SpotTee(int lesson) {
  WorldPos tee = LesIntroTee();
  if (lesson != 0) {
    EXPECT_TRUE(LesGetLessonTable(static_cast<u16>(lesson), &tee, nullptr, nullptr));
  }
  return tee;
}

TEST(LessonHole, MkdatasLessonTeesEachOnTheirSurface) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  ASSERT_EQ(hole.par, 4);
  // The borders the game loads for the hole, from the demo data's start folder.
  const std::string borders = std::string(TEEMARK_DATA_DIR) + "/aidata/c03h01.br2";
  ASSERT_EQ(BorderLoadFile(borders.c_str(), 0), 1) << borders;
  for (const LessonSpot& spot : kSpots) {
    const WorldPos tee = SpotTee(spot.lesson);
    const double x = tee.x / kM, z = tee.z / kM;
    SCOPED_TRACE("lesson " + std::to_string(spot.lesson) + " at " + std::to_string(x) + ", " + std::to_string(z));
    EXPECT_TRUE(IsGround(hole.SurfaceAt(x, z), spot.ground)) << std::hex << hole.SurfaceAt(x, z);
    EXPECT_TRUE(IsGround(BorderGetSurfaceCode(&tee), spot.ground)) << std::hex << BorderGetSurfaceCode(&tee);
    // Not on the edge of its ground: the ball a metre either way still lies on it.
    for (const auto& [dx, dz] : {std::pair{1.0, 0.0}, std::pair{-1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{0.0, -1.0}}) {
      EXPECT_TRUE(IsGround(hole.SurfaceAt(x + dx, z + dz), spot.ground)) << dx << ", " << dz;
    }
  }
  BorderFreeHoleData();
}

// What each spot's lesson says of it beyond its surface: the rough lies beside the fairway
// (fairway within 8 m), the fairway spot short of the green (the pin farther on down the hole,
// the green within a pitch of 60 m), the bunker beside the green (green within 12 m),
// the putts on the green with the pin, each a putt of a few metres (2 to 20 m), and the tee's
// ground level round the ball (a platform: within 2 cm over a metre). The rough's and the
// fairway's balls lie on ground that falls less than 5 per cent (the brow across the hole lies
// between them): a lesson about the rough or the chip is not one about a sloping lie.
TEST(LessonHole, EachSpotLiesWhereItsLessonSaysItDoes) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  EXPECT_EQ(hole.SurfaceAt(hole.pin.x, hole.pin.z), kMkSurfaceGreen);
  for (const LessonSpot& spot : kSpots) {
    const WorldPos tee = SpotTee(spot.lesson);
    const double x = tee.x / kM, z = tee.z / kM;
    const double toPin = std::hypot(hole.pin.x - x, hole.pin.z - z);
    SCOPED_TRACE("lesson " + std::to_string(spot.lesson));
    switch (spot.ground) {
      case Ground::kTee: {
        EXPECT_GT(toPin, 300.0);  // the drive of a par 4
        const double h = hole.HeightAt(x, z);
        for (const auto& [dx, dz] : {std::pair{1.0, 0.0}, std::pair{-1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{0.0, -1.0}}) {
          EXPECT_NEAR(hole.HeightAt(x + dx, z + dz), h, 0.02);
        }
        break;
      }
      case Ground::kRough:
        EXPECT_LE(NearestGround(hole, x, z, Ground::kFairway, 10.0), 8.0);
        EXPECT_LT(Slope(hole, x, z), 0.05);
        break;
      case Ground::kFairway:
        EXPECT_LT(hole.pin.z, z - 20.0);
        EXPECT_LE(NearestGround(hole, x, z, Ground::kGreen, 60.0), 60.0);
        EXPECT_LT(Slope(hole, x, z), 0.05);
        break;
      case Ground::kBunker: EXPECT_LE(NearestGround(hole, x, z, Ground::kGreen, 15.0), 12.0); break;
      case Ground::kGreen:
        EXPECT_GE(toPin, 2.0);
        EXPECT_LE(toPin, 20.0);
        break;
    }
  }
}

}  // namespace
