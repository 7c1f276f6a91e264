/*
 * Checks the landscape's ground heights and slopes against surfaces whose values are known:
 * constants, planes, curves and the demo course's own generator. Most tests build regions from a
 * height function, encode them and hand the bytes to SplUseLandscape, then query points in 16.16
 * metres. The queries share state, since SplGetPatchSlope answers for the patch that the last
 * height query prepared, so the order of calls matters. Further tests cover the random slope
 * scatter, the refusal of damaged files and the loading of whole holes from the data tree.
 * Failures that end the program run in a child process and are read back from error.txt.
 */
#include "core/gamecfg.h"
#include "core/setup.h"
#include "course/landscape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "course/borders.h"
#include "core/memory.h"
#include "course/course.h"
#include "course/materials.h"
#include "course/solids.h"
#include "core/utility.h"
#include "coursemodel.h"
#include "lebytes.h"
#include "support/process.h"
#include "terrainfiles.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

// Rounds to the nearest 1/65536 m, so the point can lie up to half a unit from the x and z asked
// for. The height queries work from x and z, and y stays 0.
WorldPos At(double x, double z) {
  return WorldPos{static_cast<Fixed>(std::lround(x * 65536)), 0,
                  static_cast<Fixed>(std::lround(z * 65536))};
}

// One region of `cells` x `cells` cells of 1 << shift units from (x0, z0) metres.
MkLandRegion Region(double x0, double z0, int cells, int shift,
                    const std::function<double(double, double)>& height) {
  // A cell is 2^shift units of 1/65536 m: shift 17 makes 2 m cells and shift 16 makes 1 m cells.
  // Eight cells at shift 17 therefore span 16 m.
  const double size = std::ldexp(1.0, shift - 16);
  return MkMakeLandRegion(x0, x0 + cells * size, z0, z0 + cells * size, shift, height);
}

// Makes the landscape the current one for the queries that follow. A failed ASSERT leaves only
// this helper, so the calling test would still run on.
void Use(const MkLandscape& land) {
  const std::vector<uint8_t> bytes = MkEncodeLandscape(land);
  ASSERT_EQ(SplUseLandscape(bytes, "TEST.LND"), 1);
}

// The curve table and the scatter switch are global to the module, so both are set again before
// each test; the scatter test leaves the switch off. Freeing the landscape afterwards keeps one
// test's ground out of the next.
class Landscape : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    SplBuildCurveTable();
    SplSetSlopeScatterEnabled(1);
  }
  void TearDown() override { SplFreeLandscape(); }
};

TEST_F(Landscape, CurveTableEndsAndMiddle) {
  EXPECT_EQ(SplGetCurveTableEntry(0), 0);
  EXPECT_EQ(SplGetCurveTableEntry(64), 65536);
  EXPECT_EQ(SplGetCurveTableEntry(32), 32768);  // x(0.5) is 0.5
  // Strictly rising entries mean that no two steps of the curve share a parameter.
  for (int i = 1; i <= 64; ++i) EXPECT_LT(SplGetCurveTableEntry(i - 1), SplGetCurveTableEntry(i));
  EXPECT_EQ(SplCurveLookup(0), 0);
  // Inputs outside 0 to 65536 are clamped to the ends: -5 gives 0, and 1 << 20, which is 16.0,
  // gives 65536.
  EXPECT_EQ(SplCurveLookup(-5), 0);
  EXPECT_EQ(SplCurveLookup(65536), 65536);
  EXPECT_EQ(SplCurveLookup(1 << 20), 65536);
  EXPECT_EQ(SplCurveLookup(32768), SplGetCurveTableEntry(32));
  // Each entry solves x(t) = i / 64 to within the single-precision bisection.
  for (int i = 1; i < 64; ++i) {
    // The table holds the inverse of the curve, so putting an entry back into x(t) = 0.5t + 1.5t^2
    // - t^3 must return i / 64. For i = 32, t is 0.5 and the sum is 0.25 + 0.375 - 0.125 = 0.5.
    // The ends are left to the exact checks above.
    const double t = SplGetCurveTableEntry(i) / 65536.0;
    EXPECT_NEAR(((1.5 - t) * t + 0.5) * t, i / 64.0, 1e-4) << i;
  }
}

// The demo course: the game's heights are those of the generator's spline surface to 1 mm,
// and that surface follows the course model's design to within a few centimetres.
TEST_F(Landscape, DemoHolesMatchTheGeneratorToOneMillimetre) {
  const MkCourseModel& course = MkGetDemoCourse();
  // A fixed seed repeats the same points on each run, so a failure can be reproduced.
  std::mt19937 random(12345);
  for (const MkHoleModel& hole : course.holes) {
    const MkLandscape land = MkBuildLandscape(hole);
    Use(land);
    std::uniform_real_distribution<double> ux(hole.extent.minX, hole.extent.maxX);
    std::uniform_real_distribution<double> uz(hole.extent.minZ, hole.extent.maxZ);
    double worst = 0, worstDesign = 0;
    for (int i = 0; i < 3000; ++i) {
      const WorldPos p = At(ux(random), uz(random));
      // The comparison uses the coordinates the game really got, after rounding to fixed point.
      // Otherwise the rounding of the point would count as a height error on steep ground.
      const double x = p.x / 65536.0, z = p.z / 65536.0;
      const double game = SplGetGroundHeight(&p) / 65536.0;
      worst = std::max(worst, std::fabs(game - MkLandscapeHeight(land, x, z)));
      worstDesign = std::max(worstDesign, std::fabs(game - hole.HeightAt(x, z)));
    }
    EXPECT_LT(worst, 0.001) << "hole " << hole.number;
    EXPECT_LT(worstDesign, 0.05) << "hole " << hole.number;
    // The pin and every tee stand on ground the game agrees with.
    for (const MkPoint& spot : {hole.pin, hole.tees[0], hole.tees[3]}) {
      // Here too the expected height is taken at the rounded position, not at the model's own
      // coordinates.
      const WorldPos p = At(spot.x, spot.z);
      EXPECT_NEAR(SplGetGroundHeight(&p) / 65536.0,
                  MkLandscapeHeight(land, p.x / 65536.0, p.z / 65536.0), 0.001);
    }
  }
}

TEST_F(Landscape, OffTheLandscapeIsFiftyMetresAndLevel) {
  MkLandscape land;
  land.regions.push_back(Region(0, 0, 8, 17, [](double x, double z) { return 3 + x * 0.1 + z; }));
  Use(land);
  // The region covers 0 to 16 m both ways, so the first four points miss one side each by 1 cm and
  // the last is far away. The expected 3276800 is 50 x 65536.
  for (const WorldPos& p : {At(-0.01, 5), At(16.01, 5), At(5, -0.01), At(5, 16.01), At(-500, 900)}) {
    EXPECT_EQ(SplGetGroundHeight(&p), 3276800);
    // Starting from 7 shows that the query writes zeros itself and does not just leave its outputs
    // alone.
    i32 gx = 7, gz = 7;
    SplGetGroundSlope(&p, &gx, &gz);
    EXPECT_EQ(gx, 0);
    EXPECT_EQ(gz, 0);
    // Asked again so that the patch slope below follows a height query that found no patch, and
    // must answer level for it.
    EXPECT_EQ(SplGetGroundHeight(&p), kSplOffLandscapeHeight);
    SplGetPatchSlope(&p, &gx, &gz);
    EXPECT_EQ(gx, 0);
    EXPECT_EQ(gz, 0);
  }
  // With no landscape at all every point is off it.
  SplFreeLandscape();
  const WorldPos p = At(5, 5);
  EXPECT_EQ(SplGetGroundHeight(&p), 3276800);
}

TEST_F(Landscape, FlatGridIsLevelEverywhere) {
  MkLandscape land;
  land.regions.push_back(Region(-10, -10, 10, 17, [](double, double) { return 12.25; }));
  Use(land);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int i = 0; i < 500; ++i) {
    const WorldPos p = At(u(random), u(random));
    // 12.25 m is exactly 802816 units, so even the patch sums must give it without any rounding
    // error.
    EXPECT_EQ(SplGetGroundHeight(&p), MkToFixed(12.25));
    i32 gx = 1, gz = 1;
    SplGetGroundSlope(&p, &gx, &gz);
    EXPECT_EQ(gx, 0);
    EXPECT_EQ(gz, 0);
  }
}

// A plane is reproduced exactly by the parametric patches, so its gradient is known.
TEST_F(Landscape, SlopeOfAPlane) {
  MkLandscape land;
  land.regions.push_back(Region(0, 0, 16, 17, [](double x, double z) { return 1 + 0.25 * x - 0.5 * z; }));
  Use(land);
  std::mt19937 random(3);
  // The region is 16 cells of 2 m, 32 m across; the range keeps the points 0.1 m inside its
  // borders.
  std::uniform_real_distribution<double> u(0.1, 31.9);
  for (int i = 0; i < 300; ++i) {
    const WorldPos p = At(u(random), u(random));
    EXPECT_NEAR(SplGetGroundHeight(&p) / 65536.0, 1 + 0.25 * p.x / 65536.0 - 0.5 * p.z / 65536.0, 0.001);
    i32 gx = 0, gz = 0;
    SplGetPatchSlope(&p, &gx, &gz);  // the patch the height query prepared
    // Slopes are metres of rise per metre in 16.16, so 0.25 reads as 16384 and -0.5 as -32768.
    EXPECT_NEAR(gx / 65536.0, 0.25, 0.002);
    EXPECT_NEAR(gz / 65536.0, -0.5, 0.002);
    i32 fx = 0, fz = 0;
    SplGetGroundSlope(&p, &fx, &fz);
    // The full slope query finds the patch for itself. Both ways must agree to the last bit, not
    // just within the tolerance.
    EXPECT_EQ(fx, gx);
    EXPECT_EQ(fz, gz);
  }
}

// The gradient of a curved surface agrees with the heights' own differences.
TEST_F(Landscape, SlopeMatchesHeightDifferences) {
  MkLandscape land;
  land.regions.push_back(Region(0, 0, 32, 16, [](double x, double z) {
    return 2 * std::sin(x / 5) + std::cos(z / 4);
  }));
  Use(land);
  std::mt19937 random(11);
  // The region spans 0 to 32 m. Keeping 1 m from its edge leaves room for the neighbours at 1 cm;
  // one falling outside would read 50 m and ruin the difference.
  std::uniform_real_distribution<double> u(1, 31);
  for (int i = 0; i < 200; ++i) {
    const double x = u(random), z = u(random);
    const WorldPos p = At(x, z);
    i32 gx = 0, gz = 0;
    SplGetGroundSlope(&p, &gx, &gz);
    // The differences are taken across 2 cm, about 1311 units. One unit of rounding in a height
    // then shifts the slope by less than 0.001, well below the tolerance of 0.03; a much smaller
    // step would let rounding dominate.
    const double d = 0.01;
    const WorldPos px0 = At(x - d, z), px1 = At(x + d, z), pz0 = At(x, z - d), pz1 = At(x, z + d);
    const double hx = (SplGetGroundHeight(&px1) - SplGetGroundHeight(&px0)) / 65536.0 / (2 * d);
    const double hz = (SplGetGroundHeight(&pz1) - SplGetGroundHeight(&pz0)) / 65536.0 / (2 * d);
    EXPECT_NEAR(gx / 65536.0, hx, 0.03) << x << "," << z;
    EXPECT_NEAR(gz / 65536.0, hz, 0.03) << x << "," << z;
  }
}

TEST_F(Landscape, UpperBoundBelongsToTheLastCell) {
  MkLandscape land;
  // Controls that differ at every node: the node at the region's upper x bound is column nx + 1.
  land.regions.push_back(Region(0, 0, 4, 17, [](double x, double z) { return x * x * 0.01 + z; }));
  Use(land);
  const MkLandRegion& r = land.regions[0];
  const WorldPos corner{r.x1, 0, r.z0 + (1 << 17)};  // x on the upper bound, z on node row 2
  // A row holds nx + 3 controls, because the grid has a margin beyond the cells. With 4 cells a
  // row is 7 long, node 0 of the region sits in column 1 and row 1, and the corner's control is at
  // 2 x 7 + 5 = 19.
  const int row = r.nx + 3;
  // At fraction 1 the patch gives its far node, to the last bits of the fixed-point sums.
  EXPECT_NEAR(SplGetGroundHeight(&corner), r.heights[static_cast<size_t>(2 * row + r.nx + 1)], 8);
  // One unit, 1/65536 m, past the bound is already off the landscape.
  const WorldPos past{r.x1 + 1, 0, corner.z};
  EXPECT_EQ(SplGetGroundHeight(&past), 3276800);
}

TEST_F(Landscape, LaterRegionWinsWhereRegionsOverlap) {
  MkLandscape land;
  land.regions.push_back(Region(0, 0, 16, 17, [](double, double) { return 1.0; }));
  // This region covers 8 to 16 m both ways, inside the first one's 0 to 32 m. The edge point has x
  // = 8, exactly its lower bound, and must already read 5 m.
  land.regions.push_back(Region(8, 8, 8, 16, [](double, double) { return 5.0; }));
  Use(land);
  const WorldPos outer = At(4, 4), inner = At(10, 10), edge = At(8, 12);
  EXPECT_EQ(SplGetGroundHeight(&outer), MkToFixed(1.0));
  EXPECT_EQ(SplGetGroundHeight(&inner), MkToFixed(5.0));
  EXPECT_EQ(SplGetGroundHeight(&edge), MkToFixed(5.0));  // bounds are inclusive
  // Back and forth between the regions: the caches follow.
  EXPECT_EQ(SplGetGroundHeight(&outer), MkToFixed(1.0));
}

// The cached query and the fresh one give the same height along a walk through many cells.
TEST_F(Landscape, CachedAndFreshQueriesAgree) {
  MkLandscape land;
  land.regions.push_back(Region(-20, -20, 20, 17, [](double x, double z) { return std::sin(x) + z * 0.3; }));
  Use(land);
  // Steps of 0.173 m across cells of 2 m put about eleven points in a row into the same cell
  // before x crosses into the next, so both reuse and change of the patch are exercised.
  for (double t = -19.9; t < 19.9; t += 0.173) {
    const WorldPos p = At(t, -t * 0.7);
    const i32 cached = SplGetGroundHeight(&p);
    i32 gx, gz;
    SplGetGroundSlope(&p, &gx, &gz);  // a fresh search
    // The reload makes the next height query start over on the same point. It must equal the
    // height found while the previous point's patch was still at hand.
    SplFreeLandscape();
    Use(land);
    EXPECT_EQ(SplGetGroundHeight(&p), cached) << t;
  }
}

TEST_F(Landscape, ScatterDrawsTwoNumbersOnlyWhenOn) {
  struct Case {
    i16 type;
    i32 mask;
  };
  // Each type is paired with the bits it keeps of a random number. Types outside 1 to 12 have mask
  // 0: they leave the slope unchanged but still use up two numbers.
  const Case cases[] = {{1, 511}, {2, 1022}, {3, 8191}, {4, 8191}, {7, 8191}, {5, 2047},
                        {8, 2047}, {9, 2047}, {10, 2047}, {12, 2047}, {6, 4095}, {11, 4095},
                        {0, 0}, {13, 0}, {-1, 0}};
  for (const Case& c : cases) {
    UtlSeedRandom(99);
    // Records the sequence in advance. After seeding again, the scatter must use r1 for gx and r2
    // for gz, and the next draw must be the third number.
    const u32 r1 = UtlRandom(), r2 = UtlRandom(), after = UtlRandom();
    UtlSeedRandom(99);
    i32 gx = 1000, gz = -1000;
    SplScatterSlope(c.type, &gx, &gz);
    // Subtracting half the mask centres the offset near zero. With mask 511 it runs from 0 - 255 =
    // -255 to 511 - 255 = 256. The start value of 1000 shows that the offset is added to the slope
    // and does not replace it.
    EXPECT_EQ(gx, 1000 + static_cast<i32>(r1 & c.mask) - (c.mask >> 1)) << c.type;
    EXPECT_EQ(gz, -1000 + static_cast<i32>(r2 & c.mask) - (c.mask >> 1)) << c.type;
    EXPECT_EQ(UtlRandom(), after) << "exactly two numbers drawn for type " << c.type;
  }
  // Switched off, the scatter must not touch the random sequence either, or everything drawn later
  // would change with the setting.
  SplSetSlopeScatterEnabled(0);
  UtlSeedRandom(5);
  const u32 first = UtlRandom();
  UtlSeedRandom(5);
  i32 gx = 3, gz = 4;
  SplScatterSlope(3, &gx, &gz);
  EXPECT_EQ(gx, 3);
  EXPECT_EQ(gz, 4);
  EXPECT_EQ(UtlRandom(), first) << "no number drawn while the scatter is off";
}

// ---- damaged files -------------------------------------------------------------------------

std::vector<uint8_t> GoodFile() {
  // Two regions, so that damage can also hit a table entry after the first, and so that cutting
  // the end spoils the second grid while the first is whole.
  MkLandscape land;
  land.regions.push_back(Region(0, 0, 4, 17, [](double x, double) { return x; }));
  land.regions.push_back(Region(2, 2, 2, 16, [](double, double z) { return z; }));
  return MkEncodeLandscape(land);
}

// A named change made in place to a good file. Offsets of the form 6 + n lie in region 0's entry,
// after the 6-byte header, and 44 + n in region 1's.
struct BadFile {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> damage;
};

// Region 1's entry starts at 6 + 38 = 44.
const BadFile kBadFiles[] = {
    {"empty", [](auto& b) { b.clear(); }},
    {"header only", [](auto& b) { b.resize(5); }},
    {"cut in the region table", [](auto& b) { b.resize(40); }},
    {"cut in the last grid", [](auto& b) { b.pop_back(); }},
    {"no regions", [](auto& b) { MkPutU16(b, 4, 0); }},
    {"more regions than the file holds", [](auto& b) { MkPutU16(b, 4, 60000); }},
    {"negative cells along x", [](auto& b) { MkPutU16(b, 6 + 24, -4); }},
    {"huge cells along z", [](auto& b) { MkPutU16(b, 6 + 26, 32767); }},
    {"negative shift", [](auto& b) { MkPutU16(b, 6 + 28, -3); }},
    {"shift past 30", [](auto& b) { MkPutU16(b, 6 + 30, 40); }},
    {"cell width not the shift's", [](auto& b) { MkPutU32(b, 6 + 16, 123456); }},
    {"bounds past the grid", [](auto& b) { MkPutU32(b, 6 + 4, 1 << 30); }},
    {"bounds reversed", [](auto& b) { MkPutU32(b, 6 + 12, -(1 << 20)); }},
    {"grid offset past the end", [](auto& b) { MkPutU32(b, 44 + 34, 0xFFFFFF00u); }},
    {"grid offset inside the table", [](auto& b) { MkPutU32(b, 44 + 34, 8); }},
    {"garbled", [](auto& b) { for (size_t i = 4; i < b.size(); i += 7) b[i] ^= 0x5A; }},
};

// Lets GoogleTest show a failing case by its text rather than as raw bytes.
void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.what; }

// Adds a temporary working folder to the landscape fixture, because the error text is read back
// from error.txt in the current folder. An override hides the base version, so both steps call it
// by hand, in reverse order when taking down.
class LandscapeFile : public Landscape, public ::testing::WithParamInterface<BadFile> {
 protected:
  void SetUp() override {
    Landscape::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    Landscape::TearDown();
  }
  TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_P(LandscapeFile, IsRefusedByName) {
  std::vector<uint8_t> bytes = GoodFile();
  // Shows that the file is good before the damage, so that only the damage can explain the
  // refusal.
  ASSERT_EQ(SplCheckLandscape(bytes), kErrNone);
  GetParam().damage(bytes);
  EXPECT_EQ(SplCheckLandscape(bytes), kErrIncompatibleFile);
  // The load ends the process, so GoogleTest runs it in a child and checks the exit code. The
  // child shares the working folder, which is how error.txt reaches the parent. Its output goes to
  // a file, and the empty pattern accepts anything on the error stream.
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        SplUseLandscape(bytes, "HOLE07.LND");
      },
      ::testing::ExitedWithCode(kErrIncompatibleFile), "");
  // rfind with position 0 is a test for the beginning of the text: only the message and the file
  // name are compared, not what may follow.
  EXPECT_EQ(ReadFile("error.txt").rfind("Incompatible file (HOLE07.LND)", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Damaged, LandscapeFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           // Test names may hold only letters, digits and underscores, so "no
                           // regions" becomes "no_regions".
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST_F(Landscape, TruncatedAtEveryLengthIsRefusedNeverRead) {
  const std::vector<uint8_t> good = GoodFile();
  // Only lengths below the full one are tried, beginning with an empty file, so a cut inside the
  // header, the table and both grids is covered.
  for (size_t n = 0; n < good.size(); ++n) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_EQ(SplCheckLandscape(cut), kErrIncompatibleFile) << n;
  }
}

TEST_F(Landscape, OldBorderBlockIsFatal) {
  // The plain fixture stays in the start folder, so this test makes its own place for error.txt.
  // It is declared first and removed last, after the old folder has been restored.
  TempFolder folder;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        SplGetBordersHandle();
      },
      ::testing::ExitedWithCode(91), "");
  // The whole text is compared here, so nothing may follow the message.
  EXPECT_EQ(ReadFile("error.txt"), "mhBorders requested but superceded by .nbr data");
  std::filesystem::current_path(previous);
}

}  // namespace

namespace {

// A hole of the demo tree loads as the hole loader asks for it: the landscape from the
// installed course folder, the borders from aidata\ of the start folder.
TEST_F(Landscape, DemoHoleLoadsFromTheDataTree) {
  const auto previous = std::filesystem::current_path();
  testsupport::TempFolder tree;
  testsupport::LinkTree(TEEMARK_DATA_DIR, tree);
  std::filesystem::current_path(tree.path());
  // The ending slash matters, because the folder names below are simply appended to it.
  const std::string root = tree.path() + "/";
  GcfSetDataPath(0, (root + "DATA/").c_str());
  GcfSetDataPath(2, (root + "course03/").c_str());
  // The hole's tree pictures, which its solids load, lie on the disc.
  GcfSetDataPath(7, (root + "cd/TEEMARK/").c_str());
  SetupSetCourseInstalled(3, 1);
  // Course and hole are made current before the loads below, and switched again before the second
  // landscape is loaded.
  CrsSetCurrentCourse(3);
  CrsSetCurrentHole(5);
  // The solids' picture names come from the course's materials.
  ColLoadMaterials();
  HoleRecord record;
  EXPECT_EQ(SplLoadHoleLandscape(5, &record), 1);
  EXPECT_NE(record.blocks[kCrsHoleBlockLandscape], 0);
  EXPECT_EQ(BorderHasNoData(), 0);
  // Holes count from 1 but the model's list from 0, so hole 5 is entry 4.
  const MkHoleModel& hole = MkGetDemoCourse().holes[4];
  const MkLandscape land = MkBuildLandscape(hole);
  const WorldPos pin = At(hole.pin.x, hole.pin.z);
  EXPECT_NEAR(SplGetGroundHeight(&pin) / 65536.0, MkLandscapeHeight(land, pin.x / 65536.0, pin.z / 65536.0), 0.001);
  // Green under the pin shows that the borders read belong to this hole's ground, beyond the flag
  // that some are loaded.
  EXPECT_EQ(BorderGetSurfaceCode(&pin), kMkSurfaceGreen);
  // The neutral hole: its landscape from data path 0 (the practice ground of the swing trial,
  // whose tee stands level 1.91 m high round the ball's place 28.79, -10.97 and a few metres
  // about it), its borders c00h00.
  CrsSetCurrentHole(0);
  EXPECT_EQ(SplLoadHoleLandscape(0, &record), 1);
  for (const auto& [x, z] : {std::pair{28.7856, -10.9714}, std::pair{31.0, -8.0}, std::pair{26.0, -14.0}}) {
    const WorldPos tee = At(x, z);
    // The tolerance of 3 mm holds for three spots some metres apart, which shows a level area and
    // not just one matching point.
    EXPECT_NEAR(SplGetGroundHeight(&tee) / 65536.0, 1.91, 0.003) << x << ", " << z;
  }
  const MkLandscape neutral = MkBuildPracticeLandscape();
  // The practice ground is compared with its generator at its origin and far from the tee, where
  // it need not be level.
  for (const auto& [x, z] : {std::pair{0.0, 0.0}, std::pair{90.0, 150.0}, std::pair{-700.0, 600.0}}) {
    const WorldPos point = At(x, z);
    EXPECT_NEAR(SplGetGroundHeight(&point) / 65536.0, MkLandscapeHeight(neutral, x, z), 0.001) << x << ", " << z;
  }
  // Hole 5 gave 0 here, so the change to 1 also shows that its borders do not linger after the
  // neutral hole is loaded.
  EXPECT_EQ(BorderHasNoData(), 1);
  MemFreeMemory(&record.blocks[kCrsHoleBlockLandscape]);
  BorderFreeHoleData();
  ColFreeHoleSolids();
  GcfSetDataPath(7, "");
  // The process must leave the linked tree before it is removed at the end of the test.
  std::filesystem::current_path(previous);
}

}  // namespace
