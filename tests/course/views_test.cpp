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
