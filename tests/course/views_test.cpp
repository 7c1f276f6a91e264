// What the demo course's photographs show, measured as viewlab measures it (through the game's
// own choice of photograph): the measure itself on a one-camera database, and the course's
// cover on a coarse grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../tools/viewlab/viewworld.h"
#include "platform/system.h"

namespace {

class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    os::MarkMainThread();
    VwStart();
  }
  void TearDown() override {
    MemFreeMemory(&CrsGetHoleRecord()->blocks[kCrsHoleBlockPhotoDatabase]);
    CrsGetHoleRecord()->photoCount = 0;
    PlrClearAll(1);
    PlrResetAll();
  }
};

// A camera 12 m behind a point of hole 1's green on the line from the pin, 3 m up, looking at
// the pin: the point's only photograph. Seen from there the golfer stands straight in line
// with the pin (angle 0 but for the quantised camera), the pin is in the middle of the frame,
// and at 12 m the golfer is drawn larger than half his size (the game's sprite scale of a
// depth d m: t = 0.7 x 1144 / d, then 0.8 t + 30 per cent, some 83 % at 12 m). A point of the fairway 200 m
// away lies outside the choice's 32 m window and gets nothing.
TEST_F(Views, OneCameraBehindTheBallShowsItLookingAtThePin) {
  const MkHoleModel& model = MkGetDemoCourse().holes[0];
  const double px = model.pin.x, pz = model.pin.z + 5.0;  // 5 m short of the pin
  const double ux = (px - model.pin.x) / 5.0, uz = (pz - model.pin.z) / 5.0;
  const double ex = px + ux * 12.0, ez = pz + uz * 12.0;
  MkCamera camera = MkMakeCamera(ex, model.HeightAt(ex, ez) + 3.0, ez, model.pin.x,
                                 model.HeightAt(model.pin.x, model.pin.z), model.pin.z);
  camera.photoNumber = 1;
  const MkHoleModel& hole = VwUseHole(1, {camera});
  ASSERT_EQ(hole.SurfaceAt(px, pz), kMkSurfaceGreen);

  const WorldPos p = FlwAt(px, pz);
  u16 photo = 0;
  ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 1), kErrNone);
  EXPECT_EQ(photo, 1);

  // The whole hole on a 3 m grid: the green point's neighbours are seen, nothing far away is.
  std::vector<VwMiss> misses;
  const VwHoleTally tally = VwMeasureHole(hole, 3.0, &misses);
  const VwTally& green = tally[kVwGreen];
  ASSERT_GT(green.withPhoto, 0);
  EXPECT_EQ(green.pinInside, green.withPhoto);
  EXPECT_EQ(green.golferHalf, green.withPhoto);
  EXPECT_GE(green.smallestGolfer, 50);
  EXPECT_LT(green.MeanAngle(), 30.0);
  EXPECT_LT(green.widestAngle, 51.0);  // the choice's limit: 50 whole degrees
  EXPECT_EQ(tally[kVwFairway].withPhoto, 0);
  int missing = 0;
  for (const VwMiss& m : misses) missing += m.photo == 0 ? 1 : 0;
  EXPECT_EQ(missing,
            tally[0].points + tally[1].points + tally[2].points + tally[3].points -
                (tally[0].withPhoto + tally[1].withPhoto + tally[2].withPhoto + tally[3].withPhoto));
}

// The zones: the green, ground within 30 m of it, the fairway, the rough beside the line of
// play; water, tees and ground far off the line are no zone.
TEST_F(Views, ZonesFollowTheGroundAndTheLineOfPlay) {
  const MkHoleModel& model = MkGetDemoCourse().holes[0];
  std::vector<MkPoint> green;
  for (double x = model.green.centre.x - 30; x <= model.green.centre.x + 30; x += 1.0) {
    for (double z = model.green.centre.z - 30; z <= model.green.centre.z + 30; z += 1.0) {
      if (model.SurfaceAt(x, z) == kMkSurfaceGreen) green.push_back({x, z});
    }
  }
  ASSERT_FALSE(green.empty());
  EXPECT_EQ(VwZoneOf(model, green, model.pin.x, model.pin.z), kVwGreen);
  // The lesson spots of hole 1 (see the course model): the bunker beside the green, the
  // fairway at (-4, -351), the rough at (-14, -256).
  EXPECT_EQ(VwZoneOf(model, green, -9.75, -403), kVwNearGreen);
  EXPECT_EQ(VwZoneOf(model, green, -4, -351), kVwFairway);
  EXPECT_EQ(VwZoneOf(model, green, -14, -256), kVwRough);
  EXPECT_EQ(VwZoneOf(model, green, model.tees[3].x, model.tees[3].z), -1);
  EXPECT_EQ(VwZoneOf(model, green, -150, -256), -1);  // far beyond the fairway's edge
}

}  // namespace

// The demo course's cover on a coarse grid (8 m) over three holes, a par 4, a par 3 and a par
// 5 (placing a hole's cameras takes a second or two; viewlab --grid 2 gives the whole course's
// fine figures). Every point of every green has a photograph with the pin inside it and the
// golfer at least half his size: a putting view whose cost in the choice (twice the golfer's
// distance from 110 per cent, the angle to the pin, the pin behind his swing) stays under the
// 120 a view drawing him under half his size costs at the least, (110 - 49) x 2 = 122. The
// placement shows 99.8 % of the ground round the green and of the fairway and 99.5 % of the
// rough beside the line of play by its own stricter measure (a few pixels' margin, see the
// placement's head); the game's choice, measured here on a few hundred points, must find
// photographs for nearly all of them (a point or two may fall where the placement's grid did
// not look).
TEST_F(Views, TheDemoCourseShowsEveryGreenWithItsPinAndMostOfTheFairways) {
  VwHoleTally course{};
  for (const int number : {1, 3, 13}) {
    const MkHoleModel& hole = VwUseHole(number, MkPlaceCameras(MkGetDemoCourse().holes[static_cast<size_t>(number - 1)]));
    std::vector<VwMiss> misses;
    const VwHoleTally tally = VwMeasureHole(hole, 8.0, &misses);
    const VwTally& green = tally[kVwGreen];
    EXPECT_EQ(green.withPhoto, green.points) << "hole " << number;
    EXPECT_EQ(green.pinInside, green.withPhoto) << "hole " << number;
    EXPECT_GE(green.smallestGolfer, 50) << "hole " << number;
    for (const VwMiss& m : misses) {
      if (m.zone == kVwGreen && m.photo == 0) ADD_FAILURE() << "hole " << number << " green at " << m.x << "," << m.z;
    }
    for (int zone = 0; zone < kVwZoneCount; ++zone) course[static_cast<size_t>(zone)].Add(tally[static_cast<size_t>(zone)]);
  }
  EXPECT_GT(course[kVwGreen].points, 20);
  EXPECT_EQ(course[kVwGreen].golferHalf, course[kVwGreen].withPhoto);
  EXPECT_GT(course[kVwNearGreen].points, 200);
  EXPECT_GE(course[kVwNearGreen].PhotoShare(), 98.0);
  EXPECT_GT(course[kVwFairway].points, 100);
  EXPECT_GE(course[kVwFairway].PhotoShare(), 98.0);
  EXPECT_GT(course[kVwRough].points, 200);
  EXPECT_GE(course[kVwRough].PhotoShare(), 97.0);
}

// A ball on hole 5's bank beside the lake (32, -178), and cameras 3 m up on rings of 10 to 22 m
// round it, each looking at it, each alone in the database: where the model's ground rises
// over the line of sight between the eye and the ball's top (the ball behind the bank) the
// choice must give no photograph; where it does not, cameras in line with the pin still show
// the ball. (On the ring some cameras look across the lake's near bank: a golfer drawn there
// seems to stand on the water.)
TEST_F(Views, TheChoiceRefusesAViewWhereNearerGroundHidesTheBall) {
  const MkHoleModel& model = MkGetDemoCourse().holes[4];
  const double px = 32.0, pz = -178.0;
  int hiddenSeen = 0, clearShown = 0;
  for (const double radius : {10.0, 14.0, 18.0, 22.0}) {
    for (int k = 0; k < 36; ++k) {
      const double a = k * 2.0 * 3.14159265358979 / 36;
      const double ex = px + std::sin(a) * radius, ez = pz - std::cos(a) * radius;
      MkCamera camera = MkMakeCamera(ex, model.HeightAt(ex, ez) + 3.0, ez, px, model.HeightAt(px, pz), pz);
      camera.photoNumber = 1;
      const MkHoleModel& hole = VwUseHole(5, {camera});
      const bool hidden = VwBallHidden(hole, camera.EyeX(), camera.EyeY(), camera.EyeZ(), px, pz);
      VwView view;
      const bool shown = VwViewOf(hole, px, pz, &view);
      if (hidden) {
        ++hiddenSeen;
        EXPECT_FALSE(shown) << "eye " << ex << "," << ez;
      } else if (shown) {
        ++clearShown;
      }
    }
  }
  EXPECT_GT(hiddenSeen, 0);
  EXPECT_GT(clearShown, 0);
}

// The views of the fairways look along the line of play and see the ball. On holes 2 and 5 (a
// dogleg; a lake beside the landing area) the places round the green and of the fairway whose
// view looks more than 25 degrees off the line from the ball to the pin were 28-37 % of them
// (viewlab), the ball hidden behind the lake's bank at 3.6 % of hole 5's rough; now a fifth at
// most, and no ball hidden. The two places players met: hole 2, 44 m from the pin, where a
// view 40 degrees off put the ball at the picture's right edge (x 619 of 640) with the golfer
// beside it; hole 5, 148 m out, where the ball lay behind the lake's near bank.
TEST_F(Views, FairwayViewsLookAlongTheLineOfPlayAndSeeTheBall) {
  for (const int number : {2, 5}) {
    SCOPED_TRACE(number);
    const MkHoleModel& hole = VwUseHole(number, MkPlaceCameras(MkGetDemoCourse().holes[static_cast<size_t>(number - 1)]));
    const VwHoleTally tally = VwMeasureHole(hole, 4.0);
    for (int zone = 0; zone < kVwZoneCount; ++zone) EXPECT_EQ(tally[static_cast<size_t>(zone)].hidden, 0) << kVwZoneNames[zone];
    for (const int zone : {kVwNearGreen, kVwFairway}) {
      const VwTally& t = tally[static_cast<size_t>(zone)];
      ASSERT_GT(t.angled, 50) << kVwZoneNames[zone];
      EXPECT_LE(t.OffLineShare(), 20.0) << kVwZoneNames[zone];
    }
  }
  const struct {
    int hole;
    double x, z;
  } places[] = {{2, 34.0, -340.0}, {5, 32.0, -178.0}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.hole);
    const MkHoleModel& hole =
        VwUseHole(place.hole, MkPlaceCameras(MkGetDemoCourse().holes[static_cast<size_t>(place.hole - 1)]));
    VwView view;
    ASSERT_TRUE(VwViewOf(hole, place.x, place.z, &view));
    EXPECT_LE(view.angle, kVwOffLineDegrees);
    EXPECT_FALSE(view.hidden);
    // The right-handed golfer stands left of the ball, about a third of his height: a ball well
    // inside the right edge keeps the shot's line in the picture.
    EXPECT_LT(view.screenX, 600);
  }
}
