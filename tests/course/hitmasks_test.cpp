/*
 * Writes small hazard and hit mask files into a temporary folder, loads them by relative name and
 * checks what the point and mask queries answer. The encoders build the bytes, AIHitLoadFiles
 * takes both names in one call, and the queries then work on data the module holds until
 * AIHitFreeHoleData. A name with no file behind it stands for the half a test does not need. The
 * damaged hazard files go through the checker first, which returns an error code, and then through
 * the loader, which ends the program with a message.
 */
#include "course/hitmasks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "coursemodel.h"
#include "support/process.h"
#include "support/fatal.h"
#include "terrainfiles.h"

namespace {

using testsupport::ExpectFatal;

using testsupport::ReadFile;
using testsupport::TempFolder;

// Metres to 16.16 fixed point, rounded to the nearest unit: 12.9 gives 845414, from 845414.4. The
// height stays 0 because the hazards here are circles in x and z.
WorldPos At(double x, double z) {
  return WorldPos{static_cast<Fixed>(std::lround(x * 65536)), 0,
                  static_cast<Fixed>(std::lround(z * 65536))};
}

void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  testsupport::WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

MkHazardCircle Circle(double x, double z, double r) {
  return {MkToFixed(x), 0, MkToFixed(z), MkToFixed(r)};
}

// Two hazards: water of two circles, and a bunker of one.
std::vector<MkHazard> TwoHazards() {
  return {{0x120F, {Circle(0, 0, 5), Circle(8, 0, 5)}}, {0x8508, {Circle(30, 30, 3)}}};
}

// Fills the whole mask with one byte. The tests use 0x0F as the filler because a lookup reports
// that value as no hit.
MkHitMask Mask(uint16_t id, uint8_t fill) {
  MkHitMask m;
  m.objectId = id;
  for (uint8_t& b : m.bytes) b = fill;
  return m;
}

// The files are named without a folder, so each test runs inside its own temporary folder. The
// memory manager is shared by the tests of the process and is set up only once.
class HitMasks : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override {
    // The module's data outlives a test body, so it is dropped here to keep the next test from
    // seeing this one's hazards. The old folder is restored before folder_ is destroyed.
    AIHitFreeHoleData();
    std::filesystem::current_path(previous_);
  }
  TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(HitMasks, HazardCirclesInFileOrder) {
  Write("H.HMF", MkEncodeHazards(TwoHazards()));
  ASSERT_EQ(AIHitLoadFiles("H.HMF", "NONE.CHD"), 1);
  EXPECT_EQ(AIHitGetHazardCount(), 2);
  struct Case {
    double x, z;
    u16 found, code;
  };
  // The second water circle reaches x = 8 + 5 = 13, so 12.9 is in and 13.1 is out. Points exactly
  // on a rim count as inside: (8, 5) is 5 m from its centre and (30, 27) is 3 m from the bunker's,
  // while (30, 26.9) is 3.1 m away.
  const Case cases[] = {{0, 0, 1, 0x120F},  {12.9, 0, 1, 0x120F}, {13.1, 0, 0, 0},
                        {8, 5, 1, 0x120F},  {30, 27, 1, 0x8508},  {30, 26.9, 0, 0},
                        {-100, 0, 0, 0}};
  for (const Case& c : cases) {
    const WorldPos p = At(c.x, c.z);
    u16 code = 0;
    EXPECT_EQ(AIHitPointInHazard(&p, &code), c.found) << c.x << "," << c.z;
    if (c.found) {
      EXPECT_EQ(code, c.code);
    }
  }
}

TEST_F(HitMasks, MissingFilesLeaveNoData) {
  // A missing file is no error: the load still returns 1. The mask count of -1 is what tells the
  // absence of masks.
  ASSERT_EQ(AIHitLoadFiles("NO.HMF", "NO.CHD"), 1);
  const WorldPos p = At(0, 0);
  u16 code = 0;
  EXPECT_EQ(AIHitPointInHazard(&p, &code), 0);
  EXPECT_EQ(AIHitHazardsLoaded(), 0);
  EXPECT_EQ(AIHitGetMaskCount(), -1);
  u8 low = 0, high = 0;
  EXPECT_EQ(AIHitGetMask(1, 0, &low, &high), 0);
  // The hazard test loads the file itself once it is there.
  Write("NO.HMF", MkEncodeHazards(TwoHazards()));
  EXPECT_EQ(AIHitPointInHazard(&p, &code), 1);
}

TEST_F(HitMasks, MaskLookups) {
  // Object 9 differs from the filler in two bytes only. A lookup splits the byte into its nibbles:
  // 0x1F gives low 15 and high 1, 0x52 gives low 2 and high 5.
  std::vector<MkHitMask> masks = {Mask(7, 0x0F), Mask(9, 0x0F)};
  masks[1].bytes[3] = 0x1F;
  masks[1].bytes[63] = 0x52;
  Write("M.CHD", MkEncodeHitMasks(masks));
  ASSERT_EQ(AIHitLoadFiles("NONE.HMF", "M.CHD"), 1);
  EXPECT_EQ(AIHitGetMaskCount(), 2);
  u8 low = 0, high = 0;
  EXPECT_EQ(AIHitGetMask(9, 3, &low, &high), 1);
  EXPECT_EQ(low, 15);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(AIHitGetMask(9, 63, &low, &high), 1);
  EXPECT_EQ(low, 2);
  EXPECT_EQ(high, 5);
  EXPECT_EQ(AIHitGetMask(9, 4, &low, &high), 0);   // 0x0F: no hit
  EXPECT_EQ(AIHitGetMask(7, 3, &low, &high), 0);
  EXPECT_EQ(AIHitGetMask(8, 3, &low, &high), 0);   // no such object
  EXPECT_EQ(AIHitGetMask(9, 64, &low, &high), 0);  // outside 0..63
  EXPECT_EQ(AIHitGetMask(9, -1, &low, &high), 0);
}

TEST_F(HitMasks, SuspiciousObjectCounts) {
  // These counts lie just outside the accepted range of 1 to 100; the upper limit itself is loaded
  // below.
  for (const size_t count : {size_t{0}, size_t{101}}) {
    Write("M.CHD", MkEncodeHitMasks(std::vector<MkHitMask>(count, Mask(1, 0x0F))));
    char expected[80];
    std::snprintf(expected, sizeof expected, "Suspicious number of AI hit objects : %ld  \n",
                  static_cast<long>(count));
    ExpectFatal([] { AIHitLoadFiles("NONE.HMF", "M.CHD"); }, expected);
  }
  Write("M.CHD", MkEncodeHitMasks(std::vector<MkHitMask>(100, Mask(1, 0x0F))));
  EXPECT_EQ(AIHitLoadFiles("NONE.HMF", "M.CHD"), 1);
  EXPECT_EQ(AIHitGetMaskCount(), 100);
}

TEST_F(HitMasks, DemoHolesHaveTheirHazards) {
  for (const MkHoleModel& hole : MkGetDemoCourse().holes) {
    Write("D.HMF", MkEncodeHazards(MkBuildHazards(hole)));
    ASSERT_EQ(AIHitLoadFiles("D.HMF", "NONE.CHD"), 1);
    for (const auto& w : hole.water) {
      const WorldPos p = At(w.centre.x, w.centre.z);
      u16 code = 0;
      EXPECT_EQ(AIHitPointInHazard(&p, &code), 1) << "hole " << hole.number;
      EXPECT_EQ(code, kMkSurfaceWater);
    }
  }
}

// ---- damaged files -------------------------------------------------------------------------

void SetU16(std::vector<uint8_t>& b, size_t at, int v) {
  // Low byte first. A negative value goes in as two's complement, so -7 becomes F9 FF.
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// One way to spoil a good file. The text also becomes the test's name, so it must stay unique
// after its spaces turn into underscores.
struct BadHazards {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> damage;
};

// Hazard records from byte 4 (9 bytes each), primitives from 22 (21 bytes each).
const BadHazards kBadHazards[] = {
    {"cut short", [](auto& b) { b.pop_back(); }},
    {"spare byte", [](auto& b) { b.push_back(0); }},
    {"counts only", [](auto& b) { b.resize(3); }},
    {"more hazards than the room", [](auto& b) { SetU16(b, 0, 1001); }},
    {"more primitives than the room", [](auto& b) { SetU16(b, 2, 40000); }},
    {"counts past the file", [](auto& b) { SetU16(b, 0, 900); SetU16(b, 2, 29000); }},
    {"first primitive past the table", [](auto& b) { SetU16(b, 4 + 1, 3); }},
    {"negative first primitive", [](auto& b) { SetU16(b, 4 + 1, -7); }},
    {"next primitive past the table", [](auto& b) { SetU16(b, 22 + 17, 12345); }},
    {"chain that loops", [](auto& b) { SetU16(b, 22 + 21 + 17, 0); }},
    {"primitive pointing at itself", [](auto& b) { SetU16(b, 22 + 42 + 17, 2); }},
};

// GoogleTest finds this by argument lookup and prints the case's text instead of the raw bytes of
// the struct.
void PrintTo(const BadHazards& bad, std::ostream* os) { *os << bad.what; }

class HazardFile : public HitMasks, public ::testing::WithParamInterface<BadHazards> {};

TEST_P(HazardFile, IsRefusedByName) {
  std::vector<uint8_t> bytes = MkEncodeHazards(TwoHazards());
  // The undamaged bytes must pass first, so that the refusal below can only come from the damage.
  ASSERT_EQ(AIHitCheckHazardFile(bytes), kErrNone);
  GetParam().damage(bytes);
  EXPECT_EQ(AIHitCheckHazardFile(bytes), kErrIncompatibleFile);
  Write("c03h02.hmf", bytes);
  ExpectFatal([] { AIHitLoadFiles("c03h02.hmf", "NONE.CHD"); }, "Error loading c03h02.hmf!");
}

INSTANTIATE_TEST_SUITE_P(Damaged, HazardFile, ::testing::ValuesIn(kBadHazards),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names: "cut short" becomes "cut_short". The cast is needed because
                           // isalnum is undefined for negative char values.
                           for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST_F(HitMasks, MaskFileOfTheWrongLength) {
  std::vector<uint8_t> bytes = MkEncodeHitMasks({Mask(1, 0x0F), Mask(2, 0x0F)});
  bytes.pop_back();
  Write("c03h02.chd", bytes);
  ExpectFatal([] { AIHitLoadFiles("NONE.HMF", "c03h02.chd"); }, "Error loading c03h02.chd!");
}

TEST_F(HitMasks, TruncatedHazardFilesAreRefused) {
  const std::vector<uint8_t> good = MkEncodeHazards(TwoHazards());
  // Starts with the empty file and stops one byte short of the whole one, which is the only length
  // that is valid.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_EQ(AIHitCheckHazardFile(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n))),
              kErrIncompatibleFile)
        << n;
  }
}

}  // namespace
