#include "scene/viewsolids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "course/collide.h"
#include "sim/flightsolids.h"
#include "solidworld.h"

namespace {

using namespace solidworld;

constexpr double kPi = 3.14159265358979323846;

class ViewSolids : public SolidWorld {};

// Camera at 1.5 m looking along -z (heading 0), pictures 8 m high and 2 m half-wide.
MkHoleSolids Scene() {
  MkHoleSolids s;
  s.shapes.push_back(Filled(kMkSolidTree, 1, 8, 16, 1));
  s.pictures = {
      Picture(1, 0, 0, -2.5, 8, 2),   // 0: 2.5 m in front: too near
      Picture(1, 5, 0, -20, 8, 2),    // 1: kept
      Picture(1, 0, 0, 10, 8, 2),     // 2: behind the camera
      Picture(1, -6, 0, -30, 8, 2),   // 3: kept, left of 1
      Picture(1, 300, 0, -20, 8, 2),  // 4: far outside the view
      Picture(1, 1, 0, -40, 8, 2),    // 5: fixed, seen from behind
      Picture(1, 0, 0, -3.2, 8, 2),   // 6: just over 3 m: kept
  };
  s.pictures[5].facesCamera = 0;
  s.pictures[5].heading = kPi;  // its axis runs along -x: its ends come out reversed
  return s;
}

std::vector<ColViewEntry> Entries(i16* count, i16 slot = 0) {
  ColGetViewList(slot, count);
  std::vector<ColViewEntry> out;
  for (i16 i = 0; i < *count; ++i) out.push_back(ColGetViewEntry(slot, i));
  return out;
}

TEST_F(ViewSolids, KeepsThePicturesInFrontInsideTheViewSortedFromLeftToRight) {
  Load(Scene());
  Look(At(0, 1.5, 0), At(0, 1.5, -100));
  ColBuildViewSolids(0);
  i16 count = 0;
  const std::vector<ColViewEntry> e = Entries(&count);
  ASSERT_EQ(count, 4);
  // Sorted by left bearing: 6 spans about -0.56 .. 0.56, 3 lies left of the axis, 5 straight on,
  // 1 right.
  EXPECT_EQ(e[0].index, 6);
  EXPECT_EQ(e[1].index, 3);
  EXPECT_EQ(e[2].index, 5);
  EXPECT_EQ(e[3].index, 1);
  for (int i = 1; i < count; ++i) EXPECT_LE(e[i - 1].leftBearing, e[i].leftBearing);

  // A picture that turns to the camera spans its centre's bearing plus and minus atan(W / d)
  // (its ends lie W either side, square to the line of sight); distances are horizontal, 16.16.
  struct Expect {
    int entry;
    double x, z;
  };
  for (const Expect& x : {Expect{1, -6, -30}, Expect{3, 5, -20}, Expect{0, 0, -3.2}}) {
    const ColViewEntry& v = e[x.entry];
    const double d = std::hypot(x.x, x.z);
    const double centre = std::atan2(x.x, -x.z);
    EXPECT_NEAR(v.leftBearing, centre - std::atan(2 / d), 1e-4) << x.entry;
    EXPECT_NEAR(v.rightBearing, centre + std::atan(2 / d), 1e-4) << x.entry;
    EXPECT_NEAR(v.distance, d * 65536, 2.0) << x.entry;
    // Seen from 1.5 m: the foot 1.5 m below, the top 6.5 m above, at the farther end's range.
    const double reach = std::sqrt(d * d + 4);
    EXPECT_NEAR(v.bottomElevation, std::atan2(-1.5, reach), 1e-4) << x.entry;
    EXPECT_NEAR(v.topElevation, std::atan2(6.5, reach), 1e-4) << x.entry;
    // Camera z of the ends: the centre's depth plus and minus W sin(bearing).
    const double s = 2 * std::sin(centre);
    EXPECT_NEAR(v.nearDepth / 65536.0, x.z + std::fabs(s), 1e-3) << x.entry;
    EXPECT_NEAR(v.farDepth / 65536.0, x.z - std::fabs(s), 1e-3) << x.entry;
  }

  // The fixed picture seen from behind: ends swapped, its sine and cosine negated.
  const ColViewEntry& fixed = e[2];
  EXPECT_LT(fixed.leftBearing, 0);
  EXPECT_GT(fixed.rightBearing, 0);
  EXPECT_NEAR(fixed.headingSin, -std::sin(kPi), 1e-6);
  EXPECT_NEAR(fixed.headingCos, 1.0, 1e-6);

  // Pictures that turn to the camera now face it: their heading is the bearing from the eye.
  const u8* bmap = Pointer<const u8>(ColGetBmapTable());
  EXPECT_NEAR(ColReadPicture(ColGetRecord(bmap, 1)).heading, std::atan2(5.0, 20.0), 1e-6);
  EXPECT_NEAR(ColReadPicture(ColGetRecord(bmap, 3)).heading, std::atan2(-6.0, 30.0), 1e-6);
  EXPECT_FLOAT_EQ(ColReadPicture(ColGetRecord(bmap, 5)).heading, static_cast<f32>(kPi));
}

TEST_F(ViewSolids, TurningTheCameraRoundChangesWhatItSees) {
  Load(Scene());
  // Looking along +z: only picture 2 (10 m ahead now) is in front.
  Look(At(0, 1.5, 0), At(0, 1.5, 100));
  ColBuildViewSolids(0);
  i16 count = 0;
  const std::vector<ColViewEntry> e = Entries(&count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(e[0].index, 2);
  // Relative bearings: the picture straddles the view's axis.
  // (The camera's stored heading is a 16-bit angle, a ten-thousandth short of a half turn.)
  EXPECT_NEAR(e[0].leftBearing, -std::atan(0.2), 1e-3);
  EXPECT_NEAR(e[0].rightBearing, std::atan(0.2), 1e-3);
}

TEST_F(ViewSolids, SlotZeroKeepsItsListWhileOtherSlotsShareOne) {
  Load(Scene());
  Look(At(0, 1.5, 0), At(0, 1.5, -100));
  ColBuildViewSolids(0);
  WorldPos eye = At(0, 1.5, 0), target = At(0, 1.5, 100);
  CamSetViewport(640, 480, 0, 0, 3);
  CamSetFromEyeTarget(&eye, &target, 0.8f, 3);
  ColBuildViewSolids(3);
  i16 zero = 0, other = 0, fifth = 0;
  ColGetViewList(0, &zero);
  ColGetViewList(3, &other);
  EXPECT_EQ(zero, 4);
  EXPECT_EQ(other, 1);
  ColGetViewList(5, &fifth);
  EXPECT_EQ(fifth, 1);  // shared with slot 3
}

TEST_F(ViewSolids, ThePoleStandsOnThePinAndGoesWithTheFlag) {
  MkHoleSolids s;
  Load(s);
  CrsGetHoleRecord()->pin = At(10, 0, -50);
  Look(At(0, 1.5, 0), At(0, 1.5, -100));
  const u8* coll = Pointer<const u8>(ColGetCollTable());
  const ColPrimitive pole = ColReadPrimitive(ColGetRecord(coll, 0));

  // A swing of a club through the pole, a metre up.
  auto through = [] {
    WorldPos a = At(9.5, 1, -50), b = At(10.5, 1, -50);
    f64 spin[3] = {0, 0, 0}, velocity[3] = {20, 0, 0};
    return ColTestBallPath(&a, &b, spin, velocity);
  };

  ColBuildViewSolids(0);
  ColPrimitive placed = ColReadPrimitive(ColGetRecord(coll, 0));
  EXPECT_EQ(placed.word & kColSelectedBit, 0);
  EXPECT_EQ(placed.position.x, Fix(10));
  EXPECT_EQ(placed.position.z, Fix(-50));
  // The unit cylinder reaches 2.5 units below its centre: the centre is 2.5 scales up.
  EXPECT_EQ(placed.position.y, static_cast<i32>(std::trunc(2.5 * pole.scale[1])));
  EXPECT_EQ(through(), kMkMaterialMetal);

  FlgSetShownForTests(0);
  ColBuildViewSolids(0);
  placed = ColReadPrimitive(ColGetRecord(coll, 0));
  EXPECT_EQ(placed.word & kColSelectedBit, kColSelectedBit);
  EXPECT_EQ(through(), 0) << "a hidden flag's pole is not hit";

  FlgSetShownForTests(1);
  ColBuildViewSolids(0);
  EXPECT_EQ(ColReadPrimitive(ColGetRecord(coll, 0)).word & kColSelectedBit, 0);
}

TEST_F(ViewSolids, MaskBuffersAreSizedAndEmptied) {
  Load(MkHoleSolids{});
  ColBuildViewSolids(0);
  const ColMaskBuffer* one = ColGetMaskBuffer(1);
  const ColMaskBuffer* two = ColGetMaskBuffer(2);
  EXPECT_EQ(one->columns, 6);
  EXPECT_EQ(one->rows, 6);
  EXPECT_EQ(two->columns, 1);
  EXPECT_EQ(two->rows, 2);
  EXPECT_EQ(MemGetSizeofMemoryBlock(one->columnTable), 6u * 8 + 1);
  EXPECT_EQ(MemGetSizeofMemoryBlock(one->cells), 6u * 6 * 8 + 1);
  EXPECT_EQ(one->firstColumn, kColEmptyColumn);
  EXPECT_EQ(one->lastColumn, kColEmptyColumn);

  ColMaskBuffer mine;
  ASSERT_EQ(ColAllocMaskBuffer(3, 4, &mine), 0);
  EXPECT_EQ(MemGetSizeofMemoryBlock(mine.cells), 3u * 4 * 8 + 1);
  const u8* table = Pointer<const u8>(mine.columnTable);
  for (int i = 0; i < 3; ++i) {
    ColMaskColumn column;
    std::memcpy(&column, table + 8 * i, sizeof column);
    EXPECT_EQ(column.depth, 0.0f);
    EXPECT_EQ(column.firstRow, kColEmptyColumn);
    EXPECT_EQ(column.lastRow, kColEmptyColumn);
  }
  // A failure leaves the record as it was.
  const ColMaskBuffer before = mine;
  EXPECT_NE(ColAllocMaskBuffer(0, 4, &mine), 0);
  EXPECT_EQ(mine.columns, before.columns);
  EXPECT_EQ(mine.cells, before.cells);
  MemFreeMemory(&mine.columnTable);
  MemFreeMemory(&mine.cells);

  ColFreeViewLists();
  i16 count = -1;
  EXPECT_EQ(ColGetViewList(0, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ColGetMaskBuffer(1)->columnTable, 0);
}

TEST_F(ViewSolids, EntriesCompareByLeftBearing) {
  ColViewEntry a, b;
  a.leftBearing = -0.1;
  b.leftBearing = 0.2;
  EXPECT_EQ(ColCompareViewSolids(&a, &b), -1);
  EXPECT_EQ(ColCompareViewSolids(&b, &a), 1);
  b.leftBearing = -0.1;
  EXPECT_EQ(ColCompareViewSolids(&a, &b), 0);
}

}  // namespace
