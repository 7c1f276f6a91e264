#include "course/collide.h"
#include "sim/flightsolids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sim/ballflight.h"
#include "solidworld.h"

namespace {

using namespace solidworld;

constexpr double kPi = 3.14159265358979323846;

class Collide : public SolidWorld {
 protected:
  void SetUp() override {
    SolidWorld::SetUp();
    BflClearNotedFacts();
    BflSetGroundTables();  // the materials' bounce constants
  }
};

struct Shot {
  WorldPos start, end;
  f64 velocity[3];
  f64 spin[3] = {0, 0, 0};
};

Shot Fly(std::array<double, 3> from, std::array<double, 3> to, std::array<double, 3> velocity) {
  Shot s;
  s.start = At(from[0], from[1], from[2]);
  s.end = At(to[0], to[1], to[2]);
  for (int i = 0; i < 3; ++i) s.velocity[i] = velocity[i];
  return s;
}

u16 PathTest(Shot* s) { return ColTestBallPath(&s->start, &s->end, s->spin, s->velocity); }

// Where the ball ends after a hit at `contact` (metres): the contact in 16.16, pulled back a
// twentieth toward the start (integer division toward zero), or the start itself within 0.05 m.
WorldPos PulledBack(const WorldPos& start, std::array<double, 3> contact) {
  i32 c[3], s[3] = {start.x, start.y, start.z};
  bool near = true;
  for (int i = 0; i < 3; ++i) {
    c[i] = static_cast<i32>(std::trunc(contact[static_cast<size_t>(i)] * 65536.0));
    near = near && std::abs(c[i] - s[i]) <= 3277;
  }
  if (near) return start;
  return {c[0] - (c[0] - s[0]) / 20, c[1] - (c[1] - s[1]) / 20, c[2] - (c[2] - s[2]) / 20};
}

void ExpectPos(const WorldPos& a, const WorldPos& b, int slack = 2) {
  EXPECT_NEAR(a.x, b.x, slack);
  EXPECT_NEAR(a.y, b.y, slack);
  EXPECT_NEAR(a.z, b.z, slack);
}

// ---- one solid at a time ---------------------------------------------------------------------------

struct OneSolid {
  const char* name;
  MkHoleSolids solids;
  Shot shot;
  u16 code;
  std::array<double, 3> contact;  // metres; for pictures the segment's start
  std::array<double, 3> normal;   // unit, world
};

MkHoleSolids With(MkCollSolid solid) {
  MkHoleSolids s;
  s.coll.push_back(solid);
  return s;
}

MkHoleSolids Mesh(std::vector<std::array<double, 3>> vertices, std::vector<std::vector<uint32_t>> faces,
                  uint8_t material = kMkMaterialStone) {
  MkHoleSolids s;
  MkCollSolid mesh;
  mesh.kind = kMkSolidMesh;
  mesh.position = {0, 0, -10};
  mesh.material = material;
  mesh.reach = 3;
  mesh.faceCount = static_cast<int32_t>(faces.size());
  // The pole comes first in the vertex array's owner table, but vertices are indexed from the
  // array's start, which holds only these.
  s.vertices = std::move(vertices);
  for (const auto& face : faces) {
    s.faceWords.push_back(static_cast<uint32_t>(face.size()));
    for (uint32_t v : face) s.faceWords.push_back(v);
  }
  s.coll.push_back(mesh);
  return s;
}

// A cube 1 m on a side, 0 .. 1 m up, centred on the mesh's position, faces wound outward.
MkHoleSolids Cube(uint8_t material = kMkMaterialStone) {
  return Mesh({{-0.5, 0, -0.5}, {0.5, 0, -0.5}, {0.5, 0, 0.5}, {-0.5, 0, 0.5},
               {-0.5, 1, -0.5}, {0.5, 1, -0.5}, {0.5, 1, 0.5}, {-0.5, 1, 0.5}},
              {{3, 2, 6, 7}, {0, 4, 5, 1}, {1, 5, 6, 2}, {0, 3, 7, 4}, {4, 7, 6, 5}, {0, 1, 2, 3}},
              material);
}

MkHoleSolids OnePicture(uint16_t facing, double heading, uint8_t value = 1) {
  MkHoleSolids s;
  s.shapes.push_back(Filled(kMkSolidTree, 1, 10, 20, value));
  MkPictureSolid p = Picture(1, 0, 0, -10, 4, 1, kMkMaterialStone, kMkMaterialStone);
  p.facesCamera = facing;
  p.heading = heading;
  s.pictures.push_back(p);
  return s;
}

std::vector<OneSolid> OneSolidCases() {
  const uint8_t stone = kMkMaterialStone;
  std::vector<OneSolid> cases;
  // Unit shapes: a box -5 .. 5, a sphere of radius 5, a cylinder of radius 1 from -2.5 to 2.5,
  // a plate -5 .. 5 in x and y; scaled, turned and placed. Expected contacts worked by hand.
  cases.push_back({"box face", With(Primitive(kMkSolidBox, {0.1, 0.1, 0.1}, {0, 0.5, -10}, stone)),
                   Fly({0, 0.5, -8}, {0, 0.5, -10}, {0, 0, -20}), stone, {0, 0.5, -9.5}, {0, 0, 1}});
  // 2 m long along its x, turned a quarter about y: it now runs along z from -11 to -9.
  cases.push_back({"turned box",
                   With(Primitive(kMkSolidBox, {0.2, 0.1, 0.1}, {0, 0.5, -10}, stone, {0, 90, 0})),
                   Fly({0, 0.5, -8}, {0, 0.5, -10}, {0, 0, -20}), stone, {0, 0.5, -9}, {0, 0, 1}});
  // Radius 1 m: a ray 0.6 m off the centre meets it 0.8 m short of the centre's plane.
  cases.push_back({"sphere", With(Primitive(kMkSolidSphere, {0.2, 0.2, 0.2}, {0, 1, -10}, stone)),
                   Fly({0.6, 1, -8}, {0.6, 1, -10}, {0, 0, -20}), stone, {0.6, 1, -9.2},
                   {0.6, 0, 0.8}});
  // Radius 0.5 m, 2 m tall.
  cases.push_back({"cylinder side",
                   With(Primitive(kMkSolidCylinder, {0.5, 0.4, 0.5}, {0, 1, -10}, stone)),
                   Fly({0, 1, -9}, {0, 1, -10}, {0, 0, -20}), stone, {0, 1, -9.5}, {0, 0, 1}});
  cases.push_back({"cylinder cap",
                   With(Primitive(kMkSolidCylinder, {0.5, 0.4, 0.5}, {0, 1, -10}, stone)),
                   Fly({0.2, 2.5, -10}, {0.2, 1.5, -10}, {0, -10, 0}), stone, {0.2, 2, -10},
                   {0, 1, 0}});
  cases.push_back({"upright plate", With(Primitive(kMkSolidPlate, {0.2, 0.2, 0.2}, {0, 1, -10}, stone)),
                   Fly({0.3, 1.2, -9.5}, {0.3, 1.2, -10.5}, {0, 0, -20}), stone, {0.3, 1.2, -10},
                   {0, 0, 1}});
  cases.push_back({"level plate",
                   With(Primitive(kMkSolidPlate, {0.2, 0.2, 0.2}, {0, 1, -10}, stone, {90, 0, 0})),
                   Fly({0.3, 1.5, -10.2}, {0.3, 0.5, -10.2}, {0, -10, 0}), stone, {0.3, 1, -10.2},
                   {0, 1, 0}});
  // A lone face 2 x 2 m in the plane z = -10: two-sided, and the ball stops a tenth of its
  // step short of it.
  const std::vector<std::array<double, 3>> square = {{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}};
  cases.push_back({"one face, front", Mesh(square, {{0, 1, 2, 3}}),
                   Fly({0, 1, -9.5}, {0, 1, -10.5}, {0, 0, -20}), stone, {0, 1, -9.9}, {0, 0, 1}});
  cases.push_back({"one face, back", Mesh(square, {{0, 1, 2, 3}}),
                   Fly({0, 1, -10.5}, {0, 1, -9.5}, {0, 0, 20}), stone, {0, 1, -10.1}, {0, 0, -1}});
  cases.push_back({"closed mesh", Cube(), Fly({0, 0.5, -9}, {0, 0.5, -10}, {0, 0, -20}), stone,
                   {0, 0.5, -9.5}, {0, 0, 1}});
  // Pictures: the contact is the segment's start, so the ball stays where it was.
  cases.push_back({"fixed picture", OnePicture(0, 0), Fly({0.2, 1, -9.5}, {0.2, 1, -10.5}, {0, 0, -20}),
                   stone, {0.2, 1, -9.5}, {0, 0, 1}});
  // Turned a quarter (as the view code leaves a picture that faces a camera to its east): its
  // plane is x = 0 and it faces the ball coming along +x.
  cases.push_back({"camera-facing picture", OnePicture(1, kPi / 2),
                   Fly({-0.5, 1, -10.2}, {0.5, 1, -10.2}, {20, 0, 0}), stone, {-0.5, 1, -10.2},
                   {-1, 0, 0}});
  cases.push_back({"picture from behind", OnePicture(0, 0),
                   Fly({0.2, 1, -10.5}, {0.2, 1, -9.5}, {0, 0, 20}), stone, {0.2, 1, -10.5},
                   {0, 0, -1}});
  return cases;
}

TEST_F(Collide, OneSolidAtATimeGivesItsCodeContactAndBounce) {
  for (OneSolid& c : OneSolidCases()) {
    SCOPED_TRACE(c.name);
    Load(c.solids);
    Shot s = c.shot;
    const WorldPos start = s.start;
    const f64 speed = std::sqrt(s.velocity[0] * s.velocity[0] + s.velocity[1] * s.velocity[1] +
                                s.velocity[2] * s.velocity[2]);
    EXPECT_EQ(PathTest(&s), c.code);
    ExpectPos(s.end, PulledBack(start, c.contact));
    // Square into a face: back along the normal, slower.
    const f64* v = s.velocity;
    const f64 along = v[0] * c.normal[0] + v[1] * c.normal[1] + v[2] * c.normal[2];
    EXPECT_GT(along, 0);
    EXPECT_LT(along, speed);
    if (c.normal[0] * c.normal[1] == 0 && c.normal[1] * c.normal[2] == 0 && c.normal[0] * c.normal[2] == 0) {
      // (The program's quarter and half turns are pi to 8 places: a few micrometres a second.)
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], along * c.normal[static_cast<size_t>(i)], 1e-5);
    }
    // The commentary hears of it (nothing has landed yet): something hard, not water.
    EXPECT_EQ(BflGetNotedFact(36), -2);
    EXPECT_EQ(BflGetNotedFact(37), -1000);
  }
}

TEST_F(Collide, ASegmentThatMissesOrLeavesMeetsNothing) {
  struct Miss {
    const char* name;
    MkHoleSolids solids;
    Shot shot;
  };
  const uint8_t stone = kMkMaterialStone;
  std::vector<Miss> misses = {
      {"starts inside a box", With(Primitive(kMkSolidBox, {0.1, 0.1, 0.1}, {0, 0.5, -10}, stone)),
       Fly({0, 0.5, -10}, {0, 0.5, -11}, {0, 0, -20})},
      {"starts inside a sphere", With(Primitive(kMkSolidSphere, {0.2, 0.2, 0.2}, {0, 1, -10}, stone)),
       Fly({0, 1, -10}, {0, 1, -12}, {0, 0, -20})},
      {"stops short of a box", With(Primitive(kMkSolidBox, {0.1, 0.1, 0.1}, {0, 0.5, -10}, stone)),
       Fly({0, 0.5, -8}, {0, 0.5, -9.4}, {0, 0, -20})},
      {"leaves a closed mesh", Cube(), Fly({0, 0.5, -10}, {0, 0.5, -11}, {0, 0, -20})},
      {"beside a sphere", With(Primitive(kMkSolidSphere, {0.2, 0.2, 0.2}, {0, 1, -10}, stone)),
       Fly({1.01, 1, -8}, {1.01, 1, -12}, {0, 0, -20})},
      {"level plate above both ends",
       With(Primitive(kMkSolidPlate, {0.2, 0.2, 0.2}, {0, 3, -10}, stone, {90, 0, 0})),
       Fly({0.3, 1.5, -10.2}, {0.3, 0.5, -10.2}, {0, -10, 0})},
      {"an empty pixel", OnePicture(0, 0, 0), Fly({0.2, 1, -9.5}, {0.2, 1, -10.5}, {0, 0, -20})},
      {"a kind that is nothing", With(Primitive(3, {0.2, 0.2, 0.2}, {0, 1, -10}, stone)),
       Fly({0, 1, -8}, {0, 1, -12}, {0, 0, -20})},
  };
  for (Miss& m : misses) {
    SCOPED_TRACE(m.name);
    Load(m.solids);
    Shot s = m.shot;
    const Shot before = s;
    EXPECT_EQ(PathTest(&s), 0);
    ExpectPos(s.end, before.end, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.velocity[i], before.velocity[i]);
  }
  // Nothing loaded at all.
  ColFreeHoleSolids();
  Shot s = Fly({0, 1, -8}, {0, 1, -12}, {0, 0, -20});
  EXPECT_EQ(PathTest(&s), 0);
}

TEST_F(Collide, AHitNearTheStartLeavesTheBallThereExceptInWater) {
  for (uint8_t material : {kMkMaterialStone, kMkMaterialWater}) {
    Load(With(Primitive(kMkSolidBox, {0.1, 0.1, 0.1}, {0, 0.5, -10}, material)));
    Shot s = Fly({0, 0.5, -9.48}, {0, 0.5, -9.6}, {0, 0, -20});
    const WorldPos start = s.start;
    EXPECT_EQ(PathTest(&s), material);
    if (material == kMkMaterialWater) {
      ExpectPos(s.end, At(0, 0.5, -9.5));  // the ball stays at the water's face
      EXPECT_EQ(BflGetNotedFact(36), 4);
    } else {
      ExpectPos(s.end, start, 0);
    }
  }
}

TEST_F(Collide, MaterialsAreTakenAsTheTableKnowsThem) {
  for (const auto& [stored, expected] : {std::pair<uint8_t, u16>{0, 1}, {17, 17}, {200, 0}}) {
    Load(With(Primitive(kMkSolidBox, {0.1, 0.1, 0.1}, {0, 0.5, -10}, stored)));
    Shot s = Fly({0, 0.5, -8}, {0, 0.5, -10}, {0, 0, -20});
    EXPECT_EQ(PathTest(&s), expected != 0 ? expected : ColGetHighestMaterial()) << int{stored};
  }
}

TEST_F(Collide, TheNearestOfSeveralSolidsWins) {
  // Each solid is searched only when the step's end lies near it: the step is a flight step's
  // length, and all three lie within reach of its end.
  MkHoleSolids s;
  s.coll.push_back(Primitive(kMkSolidBox, {0.1, 0.1, 0.1}, {0, 0.5, -11}, kMkMaterialWood));
  s.coll.push_back(Primitive(kMkSolidSphere, {0.1, 0.1, 0.1}, {0, 0.5, -11.4}, kMkMaterialMetal));
  s.coll.push_back(Primitive(kMkSolidBox, {0.1, 0.1, 0.1}, {0, 0.5, -10}, kMkMaterialStone));
  Load(s);
  Shot shot = Fly({0, 0.5, -9}, {0, 0.5, -11.5}, {0, 0, -20});
  EXPECT_EQ(PathTest(&shot), kMkMaterialStone);
  ExpectPos(shot.end, PulledBack(At(0, 0.5, -9), {0, 0.5, -9.5}));
}

TEST_F(Collide, AFaceWithNoAreaIsPassedOver) {
  // A face of three points on a line before the real one: its normal has no length.
  MkHoleSolids s = Mesh({{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {0, 0, 0.5}, {0, 1, 0.5}, {0, 2, 0.5}},
                        {{4, 5, 6}, {0, 1, 2, 3}});
  Load(s);
  Shot shot = Fly({0, 1, -9}, {0, 1, -10.5}, {0, 0, -20});
  EXPECT_EQ(PathTest(&shot), kMkMaterialStone);
  EXPECT_EQ(ColGetLastContactClass(), 2);
}

// ---- trees ------------------------------------------------------------------------------------------

// A tree picture 20 x 40 pixels over 4 x 8 m: a trunk 4 columns wide up to 4 m (wood, value 2),
// a crown of foliage (value 1) above; and a second tree whose trunk is a single column.
MkHoleSolids Trees() {
  MkHoleSolids s;
  for (int thin = 0; thin < 2; ++thin) {
    MkShapePicture shape = Filled(kMkSolidTree, static_cast<uint16_t>(1 + thin), 20, 40, 0);
    for (int row = 0; row < 40; ++row) {
      for (int column = 0; column < 20; ++column) {
        uint8_t v = 0;
        if (row < 20) v = 1;
        else if (thin ? column == 10 : (column >= 8 && column < 12)) v = 2;
        shape.pixels[static_cast<size_t>(row * 20 + column)] = v;
      }
    }
    s.shapes.push_back(shape);
    MkPictureSolid p = Picture(static_cast<uint16_t>(1 + thin), thin ? 20 : 0, 0, -10, 8, 2);
    p.facesCamera = 1;  // the stored heading 0 holds until a view turns it
    s.pictures.push_back(p);
  }
  // A stone wall a metre behind the thin tree.
  s.coll.push_back(Primitive(kMkSolidBox, {0.5, 0.2, 0.05}, {20, 1, -11}, kMkMaterialStone));
  return s;
}

TEST_F(Collide, FoliageSlowsTheBallAndLetsItThrough) {
  Load(Trees());
  Shot s = Fly({0.3, 6, -9.5}, {0.3, 6, -10.5}, {0, -1, -20});
  s.spin[0] = 50;
  const WorldPos end = s.end;
  EXPECT_EQ(PathTest(&s), kColFoliage);
  ExpectPos(s.end, end, 0);
  EXPECT_NEAR(s.velocity[0], 0, 1e-12);
  EXPECT_NEAR(s.velocity[1], -0.1, 1e-12);  // a foliage pixel counts nine: 1 - 9 / 10
  EXPECT_NEAR(s.velocity[2], -2.0, 1e-12);
  EXPECT_EQ(s.spin[0], 50);
  EXPECT_EQ(BflGetNotedFact(36), -1);
  EXPECT_EQ(BflGetNotedFact(37), -1000);
}

TEST_F(Collide, ATrunkIsWoodAndTheBallComesBack) {
  Load(Trees());
  Shot s = Fly({0.05, 1, -9.5}, {0.05, 1, -10.5}, {0, 0, -20});
  const WorldPos start = s.start;
  EXPECT_EQ(PathTest(&s), kColWood);
  ExpectPos(s.end, start, 0);
  EXPECT_GT(s.velocity[2], 0);
  EXPECT_EQ(BflGetNotedFact(36), -1);
  EXPECT_EQ(BflGetNotedFact(37), -1000);
}

TEST_F(Collide, AGlancingTouchOfAThinTrunkIsNoHit) {
  // Three wood pixels and no foliage round the point: no material, so nothing is met there and
  // the wall behind it takes the ball.
  Load(Trees());
  Shot s = Fly({20, 1, -9.5}, {20, 1, -11.5}, {0, 0, -20});
  EXPECT_EQ(PathTest(&s), kMkMaterialStone);
  ExpectPos(s.end, PulledBack(At(20, 1, -9.5), {20, 1, -10.75}));
}

// ---- the water probe ----------------------------------------------------------------------------------

TEST_F(Collide, TheWaterProbeFindsWaterPlatesAndMeshes) {
  MkHoleSolids s;
  // A pond 20 x 12 m at 0.1 m as mkdata lays it: a plate turned flat, its half-sizes 5 scales.
  s.coll.push_back(Primitive(kMkSolidPlate, {2, 1.2, 1.2}, {50, 0.1, 50}, kMkMaterialWater, {90, 0, 0}));
  s.coll.push_back(Primitive(kMkSolidPlate, {2, 1.2, 1.2}, {-50, 0.1, 50}, kMkMaterialStone, {90, 0, 0}));
  MkHoleSolids pool = Mesh({{-3, 0.2, -3}, {-3, 0.2, 3}, {3, 0.2, 3}, {3, 0.2, -3}}, {{0, 1, 2, 3}},
                           kMkMaterialWater);
  pool.coll.front().position = {0, 0, 80};
  pool.coll.front().reach = 4.3;
  s.coll.push_back(pool.coll.front());
  s.vertices = pool.vertices;
  s.faceWords = pool.faceWords;
  Load(s);
  struct Point {
    double x, z;
    u16 water;
  };
  for (const Point& p : {Point{50, 50, 1}, Point{59, 55, 1}, Point{41, 45.5, 1}, Point{61, 50, 0},
                         Point{50, 57, 0}, Point{-50, 50, 0}, Point{0, 0, 0}, Point{1, 81, 1},
                         Point{5, 80, 0}}) {
    const WorldPos at = At(p.x, 0, p.z);
    EXPECT_EQ(ColProbeWaterColumn(&at), p.water) << p.x << ", " << p.z;
  }
  // The probe tells the commentary nothing.
  EXPECT_EQ(BflGetNotedFact(36), kBflNoFact);
}

// ---- the picture reader --------------------------------------------------------------------------------

std::vector<u8> Column(const std::vector<uint8_t>& file, int column, int height) {
  ColColumnReader r;
  ColStartColumn(&r, file.data(), static_cast<u32>(file.size()), column);
  std::vector<u8> out;
  for (int i = 0; i < height; ++i) out.push_back(ColReadPixel(&r));
  return out;
}

TEST(PictureReader, ReadsWhatMkdataWroteAndSkipsAlike) {
  std::mt19937 random(3);
  for (int picture = 0; picture < 30; ++picture) {
    MkShapePicture shape = Filled(kMkSolidTree, 1, 1 + static_cast<int>(random() % 12),
                                  1 + static_cast<int>(random() % 90), 0);
    // Runs of every length and lone pixels.
    size_t i = 0;
    while (i < shape.pixels.size()) {
      const uint8_t v = static_cast<uint8_t>(random() % 3);
      const size_t run = 1 + random() % (random() % 2 ? 3 : 80);
      for (size_t k = 0; k < run && i < shape.pixels.size(); ++k) shape.pixels[i++] = v;
    }
    const std::vector<uint8_t> file = MkEncodeShape(shape);
    const ColPictureSize size = ColGetPictureSize(file.data(), static_cast<u32>(file.size()));
    ASSERT_EQ(size.width, shape.width);
    ASSERT_EQ(size.height, shape.height);
    for (int c = 0; c < shape.width; ++c) {
      const std::vector<u8> bottomUp = Column(file, c, shape.height);
      for (int row = 0; row < shape.height; ++row) {
        ASSERT_EQ(bottomUp[static_cast<size_t>(shape.height - 1 - row)], shape.At(c, row))
            << "picture " << picture << " column " << c << " row " << row;
      }
      const int skip = static_cast<int>(random() % static_cast<unsigned>(shape.height));
      ColColumnReader r;
      ColStartColumn(&r, file.data(), static_cast<u32>(file.size()), c);
      ColSkipPixels(&r, skip);
      EXPECT_EQ(ColReadPixel(&r), bottomUp[static_cast<size_t>(skip)]);
    }
  }
}

TEST(PictureReader, DamagedColumnsStopAtTheirEnd) {
  // Every read is bounded by the column's end; the vectors are exactly the file's size, so a
  // read outside would be an overrun the sanitizer reports.
  MkShapePicture shape = Filled(kMkSolidTree, 1, 6, 80, 1);  // two runs a column: 67 and 13
  const std::vector<uint8_t> good = MkEncodeShape(shape);
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<uint8_t> bad = good;
    // Garbled streams, backward and wild offsets, short files.
    for (size_t k = 0; k < 1 + random() % 6; ++k) bad[8 + random() % (bad.size() - 8)] = static_cast<uint8_t>(random());
    if (trial % 3 == 0) bad.resize(8 + random() % (bad.size() - 8));
    for (int c = -1; c <= shape.width + 1; ++c) {
      for (u8 v : Column(bad, c, 100)) ASSERT_LE(v, 3);
    }
  }
  // Offsets running backward: the column is empty.
  std::vector<uint8_t> backward = good;
  const u32 first = backward[8] | (backward[9] << 8);
  backward[12] = static_cast<uint8_t>(first - 1);
  backward[13] = static_cast<uint8_t>((first - 1) >> 8);
  for (u8 v : Column(backward, 0, 80)) EXPECT_EQ(v, 0);
  // A stream cut after its first run reads as empty once it runs out.
  std::vector<uint8_t> shortColumn = good;
  shortColumn[12] = static_cast<uint8_t>(first + 1);
  shortColumn[13] = static_cast<uint8_t>((first + 1) >> 8);
  const std::vector<u8> cut = Column(shortColumn, 0, 80);
  EXPECT_EQ(cut[66], 1);
  EXPECT_EQ(cut[67], 0);
  EXPECT_EQ(cut[79], 0);
}

// ---- geometry ------------------------------------------------------------------------------------------

TEST(Geometry, PlaneCrossingsEnterFromOutside) {
  struct Case {
    f64 a, b, level;
    u16 result;
    f64 t;
  };
  for (const Case& c : {Case{6, 4, 5, 1, 0.5}, Case{4, 6, 5, 0, 0}, Case{-6, -4, -5, 1, 0.5},
                        Case{-4, -6, -5, 0, 0}, Case{1, -3, 0, 1, 0.25}, Case{-3, 1, 0, 1, 0.75},
                        Case{5.00004, 4.99998, 5, 0, 0.5}, Case{6, 5, 5, 0, 0}, Case{3, 2, 0, 0, 0}}) {
    f64 t = 0;
    EXPECT_EQ(ColPlaneCrossing(c.a, c.b, c.level, &t), c.result) << c.a << " " << c.b << " " << c.level;
    if (c.result == 1 || c.t == 0.5) {
      EXPECT_NEAR(t, c.t, 1e-12);
    }
  }
  f64 v[3] = {0.001, 0.002, 0};
  ColNormalize(v);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 0);
  f64 w[3] = {3, 0, 4};
  ColNormalize(w);
  EXPECT_NEAR(w[0], 0.6, 1e-15);
  EXPECT_NEAR(w[2], 0.8, 1e-15);
  f64 a = 1, b = 0;
  ColRotateXZ(&a, &b, kPi / 2);
  EXPECT_NEAR(a, 0, 1e-15);
  EXPECT_NEAR(b, 1, 1e-15);
  const f64 p[3] = {0, 0, 0}, q[3] = {1, 0, 0}, r[3] = {0, 1, 0};
  f64 n[3];
  ColTriangleNormal(n, p, q, r);
  EXPECT_EQ(n[2], 1);
}

}  // namespace
