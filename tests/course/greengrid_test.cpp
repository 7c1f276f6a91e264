// The green grid's pieces: the colour fade worked from its formula, the box widened toward the
// screen's edges, the crossing tables of the green's border, and the grid points that solids
// of the view hide.
#include "scene/greengrid.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene/viewsolids.h"
#include "display/draw.h"
#include "solidworld.h"

namespace {

constexpr i32 kMetre = 0x10000;

TEST(GreenGridColour, FadesFromANearToBFar) {
  ScrSelectDrawSet(ScrPixelFormat::k565);
  GgrSetFadeRange(-35 * kMetre, -5 * kMetre);
  // Near (the fade's end): A = 255, 255, 255 -> 31, 63, 31.
  EXPECT_EQ(GgrColourAtDepth(-5 * kMetre), 0xFFFF);
  EXPECT_EQ(GgrColourAtDepth(-2 * kMetre), 0xFFFF);  // clamped
  // Far (the start): B = 110, 140, 110 -> 13, 35, 13.
  EXPECT_EQ(GgrColourAtDepth(-35 * kMetre), (13 << 11) | (35 << 5) | 13);
  EXPECT_EQ(GgrColourAtDepth(-90 * kMetre), (13 << 11) | (35 << 5) | 13);
  // Half way: 182.5, 197.5, 182.5 -> 22, 49, 22.
  EXPECT_EQ(GgrColourAtDepth(-20 * kMetre), (22 << 11) | (49 << 5) | 22);
  // In 5-5-5 green keeps 5 bits: 140 x 0.125 = 17.
  ScrSelectDrawSet(ScrPixelFormat::k555);
  EXPECT_EQ(GgrColourAtDepth(-35 * kMetre), (13 << 10) | (17 << 5) | 13);
  ScrSelectDrawSet(ScrPixelFormat::k565);
}

TEST(GreenGridBox, ABoxWithin20PixelsOfAnEdgeReachesIt) {
  struct Case {
    GgrBox in, out;
  };
  const Case cases[] = {
      {{19, 19, 620, 460}, {0, 0, 639, 479}},
      {{20, 20, 619, 459}, {20, 20, 619, 459}},
      {{100, 5, 300, 200}, {100, 0, 300, 200}},
      {{300, 300, 630, 470}, {300, 300, 639, 479}},
  };
  for (const Case& c : cases) {
    GgrBox box = c.in;
    GgrWidenBox(&box);
    EXPECT_EQ(box.left, c.out.left);
    EXPECT_EQ(box.top, c.out.top);
    EXPECT_EQ(box.right, c.out.right);
    EXPECT_EQ(box.bottom, c.out.bottom);
  }
}

TEST(GreenGridCrossings, ALineKeepsOnlyItsFirstTenCrossings) {
  // A zigzag between a = 0.5 m and 1.5 m: each of its 12 edges (the closing one too) crosses
  // the line a = 1 m once, the j-th at b = j + 0.5 m.
  std::vector<i32> points;
  for (int j = 0; j < 12; ++j) {
    points.push_back(j % 2 == 0 ? kMetre / 2 : 3 * kMetre / 2);
    points.push_back(j * kMetre);
  }
  GgrCrossings lines;
  GgrScanPolygon(points.data(), 12, 0, &lines);
  ASSERT_EQ(lines.count[1], kGgrMaxCrossings);
  for (int j = 0; j < kGgrMaxCrossings; ++j) EXPECT_EQ(lines.at[1][j], j * kMetre + kMetre / 2) << j;
  EXPECT_EQ(lines.count[0], 0);
  EXPECT_EQ(lines.count[2], 0);
}

TEST(GreenGridCrossings, LinesOutside1To199AreDropped) {
  // A square from a = -10 m to 260 m: its two sides along a cross every line once each, but
  // only lines 1 to 199 are kept.
  const std::vector<i32> square = {-10 * kMetre, 0, 260 * kMetre, 0, 260 * kMetre, 5 * kMetre,
                                   -10 * kMetre, 5 * kMetre};
  GgrCrossings lines;
  GgrScanPolygon(square.data(), 4, 0, &lines);
  EXPECT_EQ(lines.count[0], 0);
  for (int k = 1; k < kGgrLines; ++k) ASSERT_EQ(lines.count[k], 2) << k;
  // A triangle whose apex only touches line 3 adds no crossing there (edges are half-open).
  const std::vector<i32> triangle = {kMetre, 0, 3 * kMetre, 2 * kMetre, kMetre, 4 * kMetre};
  GgrScanPolygon(triangle.data(), 3, 0, &lines);
  EXPECT_EQ(lines.count[2], 2);
  EXPECT_EQ(lines.count[3], 0);
}

}  // namespace

namespace {

using namespace solidworld;

// A tree 20 m ahead of a camera at 1.5 m, 8 m high and 2 m half-wide, opaque in its right half
// (seen from the camera): grid points on the ground behind its opaque half are hidden, those
// behind its air or in front of it are not, and the ground a point lies on never hides it.
class GreenGridPoints : public SolidWorld {
 protected:
  void SetUp() override {
    SolidWorld::SetUp();
    MkHoleSolids s;
    MkShapePicture shape = Filled(kMkSolidTree, 1, 8, 16, 0);
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 4; ++column) shape.pixels[static_cast<size_t>(row * 8 + column)] = 1;
    }
    s.shapes.push_back(shape);
    s.pictures = {Picture(1, 0, 0, -20, 8, 2)};
    Load(s);
    Look(At(0, 1.5, 0), At(0, 1.5, -100));
    ColBuildViewSolids(0);
  }
  static bool Hidden(double x, double z) {
    WorldPos p = At(x, 0, z);
    CamScreenPoint s;
    EXPECT_EQ(CamProjectPoint(&p, &s, 0), 0);
    return GgrIsPointHidden(s.x, s.y, CamGetLastDepth(), 0);
  }
};

TEST_F(GreenGridPoints, APointBehindASolidIsHiddenAndTheRestIsNot) {
  struct Case {
    double x, z;
    bool hidden;
  };
  for (const Case& c : {Case{1, -30, true},     // behind the opaque half
                        Case{1.5, -40, true},
                        Case{-1, -30, false},   // behind the air half
                        Case{1, -15, false},    // in front of the tree
                        Case{6, -30, false},    // beside it
                        Case{1, -20.3, false}}) {  // at its foot: within the clearance
    EXPECT_EQ(Hidden(c.x, c.z), c.hidden) << c.x << ", " << c.z;
  }
  // Off the screen nothing is tested.
  EXPECT_FALSE(GgrIsPointHidden(-5, 100, -30 * kMetre, 0));
}

}  // namespace
