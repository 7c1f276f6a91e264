// The demo course model: one deterministic world whose answers agree with its own design.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include <sstream>
#include <string>
#include <vector>

#include "coursefiles.h"
#include "coursemodel.h"
#include "holemap.h"
#include "support/process.h"

namespace {

const MkCourseModel& Course() { return MkGetDemoCourse(); }

TEST(CourseModel, TheSameSeedGivesTheSameCourse) {
  const MkCourseModel again = MkBuildCourseModel(kMkDemoCourseSeed);
  for (size_t h = 0; h < 18; ++h) {
    const MkHoleModel& a = Course().holes[h];
    const MkHoleModel& b = again.holes[h];
    EXPECT_EQ(a.pin.x, b.pin.x);
    EXPECT_EQ(a.objects.size(), b.objects.size());
    EXPECT_EQ(a.HeightAt(10.5, -77.25), b.HeightAt(10.5, -77.25));
  }
  // Another seed, another course; but hole 1, the lesson hole, is drawn by hand and stays.
  const MkCourseModel other = MkBuildCourseModel(kMkDemoCourseSeed + 1);
  EXPECT_NE(other.holes[1].pin.x, Course().holes[1].pin.x);
  EXPECT_EQ(other.holes[0].pin.x, Course().holes[0].pin.x);
  EXPECT_EQ(other.holes[0].HeightAt(10.5, -77.25), Course().holes[0].HeightAt(10.5, -77.25));
}

TEST(CourseModel, CardOfEighteenHolesParSeventyTwo) {
  EXPECT_EQ(Course().number, 3);
  EXPECT_EQ(Course().name, "Demo Links");
  EXPECT_LT(Course().name.size(), 40u);
  EXPECT_LT(Course().shortName.size(), 20u);
  int par = 0;
  std::array<int, 19> indexSeen{};
  for (const MkHoleModel& hole : Course().holes) {
    par += hole.par;
    EXPECT_GE(hole.par, 3);
    EXPECT_LE(hole.par, 5);
    ASSERT_GE(hole.strokeIndex, 1);
    ASSERT_LE(hole.strokeIndex, 18);
    ++indexSeen[static_cast<size_t>(hole.strokeIndex)];
    EXPECT_LT(hole.title.size(), 32u);
    // Back tees from about 140 to 520 yards, forward tees shorter, each a sensible golf hole.
    EXPECT_GE(hole.LengthYards(3), 140);
    EXPECT_LE(hole.LengthYards(3), 525);
    for (int tee = 0; tee < 3; ++tee) EXPECT_LT(hole.LengthYards(tee), hole.LengthYards(tee + 1));
    const int yards = hole.LengthYards(3);
    if (hole.par == 3) {
      EXPECT_LT(yards, 250);
    }
    if (hole.par == 5) {
      EXPECT_GT(yards, 450);
    }
  }
  EXPECT_EQ(par, 72);
  for (int i = 1; i <= 18; ++i) EXPECT_EQ(indexSeen[static_cast<size_t>(i)], 1) << i;
  for (const MkTeeCard& card : Course().teeCards) EXPECT_GT(card.slope, 0);
}

TEST(CourseModel, SurfacesWhereTheDesignPutsThem) {
  int waterHoles = 0;
  for (const MkHoleModel& hole : Course().holes) {
    EXPECT_EQ(hole.SurfaceAt(hole.pin.x, hole.pin.z), kMkSurfaceGreen) << hole.number;
    for (const MkPoint& tee : hole.tees) {
      EXPECT_EQ(hole.SurfaceAt(tee.x, tee.z), kMkSurfaceTee) << hole.number;
    }
    // Far out to the side lies heavy rough.
    const MkPoint mid = hole.centreLine[hole.centreLine.size() / 2];
    EXPECT_EQ(hole.SurfaceAt(mid.x + 500, mid.z), kMkSurfaceHeavyRough);
    for (const MkHoleModel::WaterBody& w : hole.water) {
      ++waterHoles;
      EXPECT_EQ(hole.SurfaceAt(w.centre.x, w.centre.z), kMkSurfaceWater) << hole.number;
      // The water is flat.
      EXPECT_NEAR(hole.HeightAt(w.centre.x, w.centre.z),
                  hole.HeightAt(w.centre.x + w.radiusX * 0.3, w.centre.z), 1e-9);
      EXPECT_EQ(MkSurfaceClass(kMkSurfaceWater), 18);
    }
    // A gentle green: under 4 per cent between the pin and a point 5 m away.
    const double slope =
        std::fabs(hole.HeightAt(hole.pin.x + 5, hole.pin.z) - hole.HeightAt(hole.pin.x, hole.pin.z)) / 5;
    EXPECT_LT(slope, 0.04) << hole.number;
    // Trees stand in the rough, never on a shaped surface, and inside the hole's extent.
    for (const MkObject& o : hole.objects) {
      const uint16_t s = hole.SurfaceAt(o.at.x, o.at.z);
      EXPECT_TRUE(s == kMkSurfaceMediumRough || s == kMkSurfaceHeavyRough) << hole.number;
      EXPECT_GE(o.at.x, hole.extent.minX);
      EXPECT_LE(o.at.x, hole.extent.maxX);
      EXPECT_NEAR(o.baseY, hole.HeightAt(o.at.x, o.at.z), 1e-9);
    }
    EXPECT_GT(hole.objects.size(), 20u);
    for (const MkPoint& p : {hole.pin, hole.tees[0], hole.tees[3]}) {
      EXPECT_GT(p.x, hole.extent.minX);
      EXPECT_LT(p.x, hole.extent.maxX);
      EXPECT_GT(p.z, hole.extent.minZ);
      EXPECT_LT(p.z, hole.extent.maxZ);
    }
  }
  EXPECT_GE(waterHoles, 3);
}

TEST(CourseModel, GroundIsSmoothAndHilly) {
  for (const MkHoleModel& hole : Course().holes) {
    double low = 1e9, high = -1e9, worstStep = 0;
    for (double z = hole.extent.minZ; z < hole.extent.maxZ; z += 3) {
      for (double x = hole.extent.minX; x < hole.extent.maxX; x += 3) {
        const double h = hole.HeightAt(x, z);
        low = std::min(low, h);
        high = std::max(high, h);
        worstStep = std::max(worstStep, std::fabs(hole.HeightAt(x + 0.25, z) - h));
      }
    }
    EXPECT_GT(high - low, 2.0) << hole.number;  // hills
    EXPECT_LT(high - low, 40.0) << hole.number;
    EXPECT_LT(worstStep, 0.25) << hole.number;  // no cliffs: under 1 in 1 over a quarter metre
  }
}

TEST(CourseModel, HoleMapIsABitmapOfTheExtent) {
  const MkHoleModel& hole = Course().holes[2];
  const std::vector<uint8_t> bmp = MkHoleMapBmp(hole, 0.5);
  ASSERT_GT(bmp.size(), 54u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  const uint32_t size = bmp[2] | bmp[3] << 8 | bmp[4] << 16 | static_cast<uint32_t>(bmp[5]) << 24;
  EXPECT_EQ(size, bmp.size());
  const int width = bmp[18] | bmp[19] << 8;
  EXPECT_EQ(width, static_cast<int>((hole.extent.maxX - hole.extent.minX) * 0.5));
}

TEST(CourseModel, TheDescriptionFitsTheCourseSelectsBox) {
  // The course select shows a description in a box of six lines of 46 characters, wrapped at
  // the last blank within the limit; more lines are cut off, mid-sentence. Wrapped here by that
  // rule, independently of the game's own wrapping.
  testsupport::TempFolder start;
  ASSERT_TRUE(MkWriteCourseFiles(start.path(), Course()));
  const std::string text = testsupport::ReadFile(start / "coursexx/COURSES/CRSDSC03.ENG");
  ASSERT_FALSE(text.empty());
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (line.size() > 46) {
      const size_t blank = line.rfind(' ', 46);
      ASSERT_NE(blank, std::string::npos) << line;
      lines.push_back(line.substr(0, blank));
      line = line.substr(blank + 1);
    }
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  EXPECT_LE(lines.size(), 6u) << text;
  EXPECT_EQ(lines.back().back(), '.') << "the last line ends its sentence";
}

}  // namespace
