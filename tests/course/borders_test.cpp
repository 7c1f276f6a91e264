/*
 * Checks the surface lookup by building border sets in memory, encoding them to file bytes,
 * loading those from a temporary folder and asking for the surface, distance or crossing at chosen
 * points. Expected answers come from the demo course model, from a small hand-made hole, or from a
 * brute-force search over the same vertices. The loaded hole and the simulation override live in
 * the border code rather than in the fixture, so a query answers for the latest load and TearDown
 * must reset both. The second half damages the small hole's encoded bytes at offsets worked out
 * from its own counts and expects a fatal message for each.
 */
#include "course/borders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "coursemodel.h"
#include "lebytes.h"
#include "support/process.h"
#include "support/fatal.h"
#include "terrainfiles.h"

namespace {

using testsupport::ExpectFatal;

using testsupport::ReadFile;
using testsupport::TempFolder;

// Metres to 16.16, rounded to nearest: 50.6 becomes 3316122. The height is left at 0.
WorldPos At(double x, double z) {
  return WorldPos{static_cast<Fixed>(std::lround(x * 65536)), 0,
                  static_cast<Fixed>(std::lround(z * 65536))};
}

// Built from an iterator range, so zero bytes in the file are kept instead of ending the string.
// The name is relative and lands in the current folder, which the fixture points at its own
// temporary one.
void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  testsupport::WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

// Four corners in ring order with no repeated closing vertex. The tests count on this: each square
// takes exactly 4 places in the vertex table.
MkBorderString Square(double x0, double z0, double x1, double z1, uint16_t code) {
  MkBorderString s;
  s.code = s.code2 = code;
  for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}) {
    s.xs.push_back(MkToFixed(x));
    s.zs.push_back(MkToFixed(z));
  }
  return s;
}

// A small hole: rough by default, a fairway square with a bunker in it, and a green of two
// chained lines over a green area.
MkBorderSet SmallHole() {
  // The order of the strings matters, because later ones lie on top and the lists name them by
  // position: 0 fairway, 1 sand, 2 green area, 3 and 4 the green's two lines. That makes 4 + 4 +
  // 16 + 9 + 9 = 42 vertices, and the damage offsets further down rely on these numbers.
  MkBorderSet set;
  set.defaultCode = kMkSurfaceHeavyRough;
  set.xMin = MkToFixed(-100);
  set.xMax = MkToFixed(100);
  set.zMin = MkToFixed(-100);
  set.zMax = MkToFixed(100);
  set.strings.push_back(Square(-50, -50, 50, 50, kMkSurfaceFairway));
  set.strings.push_back(Square(-10, -10, 10, 10, kMkSurfaceSand));
  set.strings.back().flag = 7;
  std::vector<MkPoint> circle;
  for (int i = 0; i < 16; ++i) {
    // The 0.37 step turns the ring so that no vertex falls on an axis through the centre: the
    // first lies at 0.37 x 22.5 = 8.3 degrees. A line due +x from the centre then crosses an edge
    // between two vertices, not a vertex.
    const double a = 2 * 3.14159265358979 * (i + 0.37) / 16;
    circle.push_back({30 + 8 * std::cos(a), 30 + 8 * std::sin(a)});
  }
  MkBorderString green;
  green.code = green.code2 = kMkSurfaceGreen;
  for (const MkPoint& p : circle) {
    green.xs.push_back(MkToFixed(p.x));
    green.zs.push_back(MkToFixed(p.z));
  }
  set.strings.push_back(green);
  MkBorderString a, b;
  a.area = b.area = false;
  a.code = b.code = kMkSurfaceGreen;
  a.code2 = b.code2 = kMkSurfaceApron;
  // Nine vertices, 0 to 8. The other line also holds nine, from 0 round through 15 down to 8, so
  // the two share both their ends.
  for (int i = 0; i <= 8; ++i) {
    a.xs.push_back(green.xs[i]);
    a.zs.push_back(green.zs[i]);
  }
  // The second half runs backwards: the rebuild must turn it round.
  for (int i = 16; i >= 8; --i) {
    // Index 16 wraps to 0, giving this line exactly the first line's starting vertex. The ends
    // have to match for the rebuild to chain them.
    b.xs.push_back(green.xs[i % 16]);
    b.zs.push_back(green.zs[i % 16]);
  }
  set.strings.push_back(a);
  set.strings.push_back(b);
  // Both lists name the two lines, not the green area under them, so distances and crossings are
  // taken from strings 3 and 4.
  set.distance = {3, 4};
  set.crossing = {3, 4};
  set.greenCapacity = 4;  // too small: the rebuild must not trust it
  return set;
}

// Gives each test its own working folder and leaves no border data behind for the next one.
class Borders : public ::testing::Test {
 protected:
  void SetUp() override {
    // The memory manager is shared by the whole test process, so only the first fixture to run
    // sets it up.
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    // The override would otherwise answer for later tests whatever hole they load.
    BorderSetSimulationOverride(0);
    BorderFreeHoleData();
    // TearDown runs before the members are destroyed, so the process has left the folder by the
    // time folder_ goes.
    std::filesystem::current_path(previous_);
  }
  // A band of 0 writes the file without a band index, so queries search every string. A failed
  // assertion here marks the test as failed but returns only from Load.
  void Load(const MkBorderSet& set, double band, u16 neutral = 0) {
    Write("TEST.BR2", MkEncodeBorders(set, band));
    ASSERT_EQ(BorderLoadFile("TEST.BR2", neutral), 1);
  }
  TempFolder folder_;
  std::filesystem::path previous_;
};

// Every hole of the demo course: the game reads back the surface the course model painted.
// Near an outline the written vertices (rounded to 1/65536 m) and the painted rough's reach
// may differ by a hair, so a point whose answer differs must lie within 5 cm of ground where
// the model gives that answer.
TEST_F(Borders, DemoHolesGiveTheModelsSurfaces) {
  const MkCourseModel& course = MkGetDemoCourse();
  for (const MkHoleModel& hole : course.holes) {
    Load(MkBuildBorders(hole), 2.0);
    int checked = 0, nearEdge = 0;
    for (double z = hole.extent.minZ + 0.3; z < hole.extent.maxZ; z += 4.0) {
      for (double x = hole.extent.minX + 0.3; x < hole.extent.maxX; x += 4.0) {
        const WorldPos p = At(x, z);
        const u16 game = BorderGetSurfaceCode(&p);
        ++checked;
        if (game == hole.SurfaceAt(x, z)) continue;
        bool close = false;
        for (int k = 0; k < 8 && !close; ++k) {
          // Eight directions about 45 degrees apart (0.785 radians) on a 5 cm circle; one of them
          // agreeing with the game is enough.
          close = hole.SurfaceAt(x + 0.05 * std::cos(k * 0.785), z + 0.05 * std::sin(k * 0.785)) == game;
        }
        EXPECT_TRUE(close) << "hole " << hole.number << " at " << x << ", " << z << ": game "
                           << game << ", model " << hole.SurfaceAt(x, z);
        ++nearEdge;
      }
    }
    // Fewer than one point in 200 may need that allowance: with 10,000 points checked, at most 49.
    EXPECT_LT(nearEdge * 200, checked) << "hole " << hole.number;
    // The pin is on the green, the tees on a tee.
    const WorldPos pin = At(hole.pin.x, hole.pin.z);
    EXPECT_EQ(BorderGetSurfaceCode(&pin), kMkSurfaceGreen);
    const WorldPos tee = At(hole.tees[3].x, hole.tees[3].z);
    EXPECT_EQ(BorderGetSurfaceCode(&tee), kMkSurfaceTee);
    // The rebuilt green border is the green's whole edge.
    EXPECT_GE(BorderGetGreenBorderCount(), 60);
  }
}

// The band index and the plain search over every string give the same answers.
TEST_F(Borders, IndexAgreesWithTheFullSearch) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[4];
  const MkBorderSet set = MkBuildBorders(hole);
  std::vector<u16> indexed, plain;
  for (const double band : {2.0, 0.0}) {
    Load(set, band);
    // Both passes walk the same grid in the same order, so the vectors can be compared element by
    // element.
    auto& out = band > 0 ? indexed : plain;
    for (double z = hole.extent.minZ; z <= hole.extent.maxZ; z += 3.7) {
      for (double x = hole.extent.minX; x <= hole.extent.maxX; x += 3.7) {
        const WorldPos p = At(x, z);
        out.push_back(BorderGetSurfaceCode(&p));
      }
    }
  }
  EXPECT_EQ(indexed, plain);
}

TEST_F(Borders, NestedStringsTheLastOnTop) {
  Load(SmallHole(), 3.0);
  struct Case {
    double x, z;
    u16 code, flag;
  };
  // The corner (-10, -10) counts as inside the sand, and (200, 0), beyond the extent, gets the
  // default code. The last two points lie 1 cm either side of the fairway's edge.
  const Case cases[] = {{0, 0, kMkSurfaceSand, 7},      {20, -20, kMkSurfaceFairway, 0},
                        {30, 30, kMkSurfaceGreen, 0},   {80, 80, kMkSurfaceHeavyRough, 0},
                        {-10, -10, kMkSurfaceSand, 7},  {200, 0, kMkSurfaceHeavyRough, 0},
                        {49.99, 0, kMkSurfaceFairway, 0}, {50.01, 0, kMkSurfaceHeavyRough, 0}};
  for (const Case& c : cases) {
    const WorldPos p = At(c.x, c.z);
    // Starts at a value no string carries, which shows that the flag is written even where the
    // default answers.
    u16 flag = 99;
    EXPECT_EQ(BorderGetSurfaceCode(&p, &flag), c.code) << c.x << "," << c.z;
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(BorderGetSurfaceType(&p), c.code & 0xFF);
  }
  EXPECT_EQ(BorderHasNoData(), 0);
  WorldPos lo, hi;
  BorderGetExtent(&lo, &hi);
  EXPECT_EQ(lo.x, MkToFixed(-100));
  EXPECT_EQ(hi.z, MkToFixed(100));
}

TEST_F(Borders, NeighbourSearchTakesAStringWithinOneMetre) {
  Load(SmallHole(), 3.0);
  const WorldPos outside = At(50.6, 0);  // 0.6 m outside the fairway
  EXPECT_EQ(BorderGetSurfaceCode(&outside), kMkSurfaceHeavyRough);
  // In and out: a surface type of 0 on entry lets the neighbours be searched, and the code found
  // is stored back.
  u16 code = 0;
  EXPECT_EQ(BorderFindSurfaceCode(&outside, &code), kMkSurfaceFairway);
  EXPECT_EQ(code, kMkSurfaceFairway);
  // A caller's code with a surface type skips the neighbours.
  code = 0x0105;
  EXPECT_EQ(BorderFindSurfaceCode(&outside, &code), kMkSurfaceHeavyRough);
  // Farther than a metre: the default.
  const WorldPos far = At(52.0, 0);
  code = 0;
  EXPECT_EQ(BorderFindSurfaceCode(&far, &code), kMkSurfaceHeavyRough);
  // Inside a string the neighbour search has nothing to do.
  const WorldPos inside = At(1, 1);
  code = 0;
  EXPECT_EQ(BorderFindSurfaceCode(&inside, &code), kMkSurfaceSand);
}

TEST_F(Borders, DistanceToTheGreensEdgeIsTheNearestVertex) {
  const MkBorderSet set = SmallHole();
  Load(set, 3.0);
  for (const auto& [x, z] : {std::pair{30.0, 30.0}, {0.0, 0.0}, {-90.0, 75.0}, {38.5, 30.2}}) {
    const WorldPos p = At(x, z);
    double best = 1e300;
    for (const uint32_t s : set.distance) {
      for (size_t i = 0; i < set.strings[s].xs.size(); ++i) {
        // Measured from p's rounded coordinates rather than x and z, so both sides start from the
        // same fixed-point values and the tolerance can be as small as 1e-6.
        best = std::min(best, std::hypot(set.strings[s].xs[i] / 65536.0 - p.x / 65536.0,
                                         set.strings[s].zs[i] / 65536.0 - p.z / 65536.0));
      }
    }
    EXPECT_NEAR(BorderGetDistanceToEdge(&p), best, 1e-6);
  }
}

TEST_F(Borders, RebuiltGreenBorderIsOneClosedChain) {
  const MkBorderSet set = SmallHole();
  Load(set, 3.0);
  ASSERT_NE(BorderGetGreenBorderHandle(), 0);
  EXPECT_EQ(BorderGetGreenBorderCount(), 16);  // more than the capacity the file claims
  const u8* block = nullptr;
  ASSERT_EQ(MemGetPointerFromID(BorderGetGreenBorderHandle(), &block), kErrNone);
  // Reads the block as little-endian 32-bit words. The vertices start at word 8, x then z.
  auto word = [&](int i) {
    return static_cast<i32>(block[4 * i] | (block[4 * i + 1] << 8) | (block[4 * i + 2] << 16) |
                            (static_cast<u32>(block[4 * i + 3]) << 24));
  };
  EXPECT_EQ(word(2) & 0xFFFF, 16);
  EXPECT_EQ(word(7), 32);
  // The first string's two ends both meet the second; the walk starts at its far end and runs
  // it backwards, then the second from its first vertex: every vertex of the green once.
  const MkBorderString& green = set.strings[2];
  for (int i = 0; i < 16; ++i) {
    // Gives 8 at i = 0, 0 at i = 8, then 15 at i = 9 down to 9 at i = 15. The shared vertices 0
    // and 8 appear once each, so 9 + 9 - 2 = 16.
    const int k = (8 - i + 16) % 16;
    EXPECT_EQ(word(8 + 2 * i), green.xs[static_cast<size_t>(k)]) << i;
    EXPECT_EQ(word(9 + 2 * i), green.zs[static_cast<size_t>(k)]) << i;
  }
}

TEST_F(Borders, CrossingOfTheGreensEdge) {
  Load(SmallHole(), 3.0);
  // From the green's centre towards +x: the edge is 8 m ahead and 8 m behind.
  const WorldPos from = At(30, 30), to = At(60, 30);
  f64 fraction = -1;
  EXPECT_EQ(BorderGetCrossing(&from, &to, &fraction), 1);
  // The fraction is the distance behind over the distance between the two crossings, here 8 / (8 +
  // 8).
  EXPECT_NEAR(fraction, 0.5, 0.02);
  // From outside the green nothing lies behind.
  const WorldPos away = At(0, 30);
  EXPECT_EQ(BorderGetCrossing(&away, &to, &fraction), 0);
}

TEST_F(Borders, SimulationOverrideAnswersTheFixedCode) {
  Load(SmallHole(), 3.0);
  const WorldPos p = At(0, 0);
  BorderSetSimulationOverride(1);
  // The point lies in the sand, so this code can only come from the override. Its low byte, 4, is
  // the surface type.
  EXPECT_EQ(BorderGetSurfaceCode(&p), 0x0104);
  EXPECT_EQ(BorderGetSurfaceType(&p), 4);
  u16 code = 0;
  EXPECT_EQ(BorderFindSurfaceCode(&p, &code), 0x0104);
  BorderSetSimulationOverride(0);
  EXPECT_EQ(BorderGetSurfaceCode(&p), kMkSurfaceSand);
  // With the override off again, the second argument asks for the fixed type for this one call.
  EXPECT_EQ(BorderGetSurfaceType(&p, 1), 4);
}

TEST_F(Borders, NeutralHoleHasOneCodeAndNoEdge) {
  Load(MkBuildNeutralBorders(), 0, 1);
  BorderSetFixedSurfaceCode(0x8104);
  // The code set above holds at any distance, and with no edge to measure to the distance is 0
  // rather than an error.
  for (const WorldPos& p : {At(0, 0), At(500, -300), At(-5000, 5000)}) {
    EXPECT_EQ(BorderGetSurfaceCode(&p), 0x8104);
    EXPECT_EQ(BorderGetDistanceToEdge(&p), 0.0);
  }
  EXPECT_EQ(BorderHasNoData(), 1);
}

TEST_F(Borders, DemoTreeHasEveryHolesFiles) {
  const std::string aidata = std::string(TEEMARK_DATA_DIR) + "/aidata/";
  ASSERT_EQ(BorderLoadFile((aidata + "c00h00.br2").c_str(), 1), 1);
  for (int hole = 1; hole <= 18; ++hole) {
    char name[32];
    std::snprintf(name, sizeof name, "c03h%02d.br2", hole);
    ASSERT_EQ(BorderLoadFile((aidata + name).c_str(), 0), 1) << name;
    // Hole numbers in the file names start at 1, the model's vector at 0.
    const MkPoint pin = MkGetDemoCourse().holes[static_cast<size_t>(hole - 1)].pin;
    const WorldPos p = At(pin.x, pin.z);
    EXPECT_EQ(BorderGetSurfaceCode(&p), kMkSurfaceGreen);
    EXPECT_LT(BorderGetDistanceToEdge(&p), 30.0);
  }
}

TEST_F(Borders, QueriesWithoutDataAreFatal) {
  // TearDown frees again, so freeing must be harmless when nothing is loaded.
  BorderFreeHoleData();
  const WorldPos p = At(0, 0);
  ExpectFatal([&] { BorderGetSurfaceCode(&p); }, "New border data unavailable!");
  ExpectFatal([&] { BorderGetDistanceToEdge(&p); }, "New border data unavailable!");
  ExpectFatal([&] {
    u16 code = 0;
    BorderFindSurfaceCode(&p, &code);
  }, "New border data unavailable!");
  f64 fraction = 0;
  // Unlike the surface and distance queries, the crossing query and the list pointer below answer
  // 0 without data instead of ending the program.
  EXPECT_EQ(BorderGetCrossing(&p, &p, &fraction), 0);
  ExpectFatal([] { BorderPlotBorder(); }, "The plot border function is not supported by new borders.");
  const u8* list = reinterpret_cast<const u8*>(1);
  EXPECT_EQ(BorderGetListPointer(&list), 0);
}

// ---- damaged files -------------------------------------------------------------------------

i32 GetI32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened to unsigned first, since shifting a set high bit into a signed int
  // would overflow. Nothing checks the range: at + 3 must lie inside the bytes.
  return static_cast<i32>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<u32>(b[at + 3]) << 24));
}

// Offsets in the small hole's file: 5 strings, then the vertices, the lists and the index.
size_t VertexStart() { return 88 + 5 * 60; }
// For the undamaged small hole: 88 + 300 + 8 x 42 = 724. The vertex count is read from the bytes,
// so this must be called before that count is damaged.
size_t ListStart(const std::vector<uint8_t>& b) { return VertexStart() + 8 * static_cast<size_t>(GetI32(b, 8)); }
// The crossing list comes first, then the distance list, two entries each: 724 + 4 x (2 + 2) =
// 740.
size_t IndexStart(const std::vector<uint8_t>& b) { return ListStart(b) + 4 * (GetI32(b, 16) + GetI32(b, 80)); }

struct BadBorder {
  const char* what;
  // Edits the encoded bytes in place and may change their length.
  std::function<void(std::vector<uint8_t>&)> damage;
  // Used as a printf format. A message without "%s" simply ignores the name passed to it.
  const char* message;  // "%s" stands for the file's name
};

// Offsets below 88 are header fields, such as the vertex count at 8 and the string count at 12.
// From 88 on come the string records, with the first and last vertex at +4 and +8.
const BadBorder kBadBorders[] = {
    {"spare byte at the end", [](auto& b) { b.push_back(0); }, "File is corrupted : %s!"},
    {"cut short", [](auto& b) { b.resize(b.size() - 3); }, "File is corrupted : %s!"},
    {"header only", [](auto& b) { b.resize(60); }, "File is corrupted : %s!"},
    {"wrong magic", [](auto& b) { b[0] = 'X'; }, "File is corrupted : %s!"},
    {"negative vertex count", [](auto& b) { MkPutU32(b, 8, -12); }, "File is corrupted : %s!"},
    {"negative string count", [](auto& b) { MkPutU32(b, 12, -1); }, "File is corrupted : %s!"},
    {"negative distance count", [](auto& b) { MkPutU32(b, 80, -100000000); }, "File is corrupted : %s!"},
    {"huge vertex count", [](auto& b) { MkPutU32(b, 8, 0x7FFFFFFF); }, "File is corrupted : %s!"},
    {"strings over the limit", [](auto& b) { MkPutU32(b, 12, 1700); }, "File is corrupted : %s!"},
    {"huge index", [](auto& b) { MkPutU32(b, 40, 0x10000000); }, "File is corrupted : %s!"},
    {"last vertex past the table", [](auto& b) { MkPutU32(b, 88 + 8, 9999); }, "File is corrupted : %s!"},
    {"first vertex after the last", [](auto& b) { MkPutU32(b, 88 + 4, 3); MkPutU32(b, 88 + 8, 1); }, "File is corrupted : %s!"},
    {"negative first vertex", [](auto& b) { MkPutU32(b, 88 + 4, -1); }, "File is corrupted : %s!"},
    {"vertex outside the extent", [](auto& b) { MkPutU32(b, VertexStart(), 0x7FFFFFF0); }, "File is corrupted : %s!"},
    {"extent beyond 16 km", [](auto& b) { MkPutU32(b, 24, 0x7FFFFFFF); }, "File is corrupted : %s!"},
    {"crossing list names no string", [](auto& b) { MkPutU32(b, ListStart(b), 5); }, "File is corrupted : %s!"},
    {"distance list names no string", [](auto& b) { MkPutU32(b, ListStart(b) + 8, 77); }, "File is corrupted : %s!"},
    {"band height zero", [](auto& b) { MkPutU32(b, IndexStart(b), 0); }, "File is corrupted : %s!"},
    {"band entry past the edges", [](auto& b) {
       // The band entries follow the index's leading words. Each is 12 bytes: the string's number,
       // then its place in the edge table, which is overwritten here.
       const size_t entries = IndexStart(b) + 4 * static_cast<size_t>(GetI32(b, 36));
       MkPutU32(b, entries + 4, 0x7FFFFFFF);
     }, "File is corrupted : %s!"},
    {"band entry names a line", [](auto& b) {
       // String 3 exists, so a range check alone would accept it; it is refused because it is a
       // line and not an area.
       const size_t entries = IndexStart(b) + 4 * static_cast<size_t>(GetI32(b, 36));
       MkPutU32(b, entries, 3);
     }, "File is corrupted : %s!"},
    {"edge vertex past the table", [](auto& b) {
       // The edge table follows the 12-byte entries, and its first word is a vertex number, far
       // beyond the 42 there are.
       const size_t edges = IndexStart(b) + 4 * static_cast<size_t>(GetI32(b, 36)) + 12 * static_cast<size_t>(GetI32(b, 44));
       MkPutU32(b, edges, 100000);
     }, "File is corrupted : %s!"},
    {"band starts going backwards", [](auto& b) { MkPutU32(b, IndexStart(b) + 8, 0x7FFFFFFF); }, "File is corrupted : %s!"},
    {"green strings do not meet", [](auto& b) {
       // Move the first green line's ends away from the second line's.
       MkPutU32(b, VertexStart() + 8 * 24, GetI32(b, VertexStart() + 8 * 24) + 65536);
       // Vertex 24 is the line's first (4 + 4 + 16 come before it) and 32 its last. Only x moves,
       // by 1 m, which stays inside the extent, so the file passes the earlier checks and fails in
       // the rebuild.
       MkPutU32(b, VertexStart() + 8 * 32, GetI32(b, VertexStart() + 8 * 32) + 65536);
     }, "First string mismatch in green border reconstruction"},
    {"garbled", [](auto& b) { for (size_t i = 8; i < b.size(); i += 5) b[i] ^= 0xA5; }, "File is corrupted : %s!"},
};

// GoogleTest finds this by argument lookup and shows the case's description instead of the raw
// bytes of the struct.
void PrintTo(const BadBorder& bad, std::ostream* os) { *os << bad.what; }

// Borders already derives from Test, so only the parameter interface is added. Each case gets a
// fresh folder from the inherited SetUp.
class BorderFile : public Borders, public ::testing::WithParamInterface<BadBorder> {};

TEST_P(BorderFile, IsRefusedWithItsMessage) {
  std::vector<uint8_t> bytes = MkEncodeBorders(SmallHole(), 3.0);
  GetParam().damage(bytes);
  Write("c03h05.br2", bytes);
  char expected[256];
  std::snprintf(expected, sizeof expected, GetParam().message, "c03h05.br2");
  ExpectFatal([] { BorderLoadFile("c03h05.br2", 0); }, expected);
}

INSTANTIATE_TEST_SUITE_P(Damaged, BorderFile, ::testing::ValuesIn(kBadBorders),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so descriptions must still differ after the replacement: "cut
                           // short" becomes "cut_short".
                           std::string name = info.param.what;
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST_F(Borders, MissingFileIsFatalByName) {
  ExpectFatal([] { BorderLoadFile("c03h09.br2", 0); }, "Error loading c03h09.br2!");
}

TEST_F(Borders, TruncatedAtEveryLengthIsRefused) {
  const std::vector<uint8_t> good = MkEncodeBorders(SmallHole(), 3.0);
  // The whole file must pass first; otherwise the refusals below would prove nothing about the
  // cut. This check returns a code instead of ending the program, so every length from 0 up can be
  // tried in one loop.
  ASSERT_EQ(BorderCheckFile(good), kErrNone);
  for (size_t n = 0; n < good.size(); ++n) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_EQ(BorderCheckFile(cut), kErrIncompatibleFile) << n;
  }
}

}  // namespace
