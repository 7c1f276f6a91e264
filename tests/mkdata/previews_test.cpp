// The caddie's words of every demo hole against the hole's own ground: the side its water and
// its bunkers lie on and the way it bends, worked out here from the model's points alone.
//
// Sides are taken as a player on the line of play sees them. A bearing is atan2(dx, -dz): the
// photographs look along -z with +x on their right, so a bearing that grows turns to the right,
// and a point whose bearing from the line is larger than the line's own lies on its right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "coursemodel.h"
#include "support/process.h"

namespace {

constexpr double kPi = 3.14159265358979;

double Bearing(double dx, double dz) { return std::atan2(dx, -dz); }

// An angle brought into (-pi, pi].
double Wrap(double a) {
  while (a > kPi) a -= 2 * kPi;
  while (a <= -kPi) a += 2 * kPi;
  return a;
}

// Where a point stands beside the line of play: its nearest point on the line (on a segment,
// not only at a corner), the line's bearing there and the point's bearing from it.
struct Beside {
  double distance = 1e18;
  double relative = 0;  // > 0 right of the line, < 0 left
};

Beside BesideLine(const std::vector<MkPoint>& line, MkPoint p) {
  Beside best;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const double sx = line[i + 1].x - line[i].x, sz = line[i + 1].z - line[i].z;
    const double length2 = sx * sx + sz * sz;
    if (length2 <= 0) continue;
    const double t = std::clamp(((p.x - line[i].x) * sx + (p.z - line[i].z) * sz) / length2, 0.0, 1.0);
    const double qx = line[i].x + sx * t, qz = line[i].z + sz * t;
    const double d = std::hypot(p.x - qx, p.z - qz);
    if (d < best.distance) {
      best.distance = d;
      best.relative = d > 0 ? Wrap(Bearing(p.x - qx, p.z - qz) - Bearing(sx, sz)) : 0;
    }
  }
  return best;
}

bool InsideWater(const MkHoleModel::WaterBody& w, MkPoint p) {
  const double dx = p.x - w.centre.x, dz = p.z - w.centre.z;
  const double u = dx * std::cos(w.angle) + dz * std::sin(w.angle);
  const double v = -dx * std::sin(w.angle) + dz * std::cos(w.angle);
  return (u / w.radiusX) * (u / w.radiusX) + (v / w.radiusZ) * (v / w.radiusZ) <= 1;
}

// The point a share of the way along the line, by length.
MkPoint Along(const std::vector<MkPoint>& line, double share) {
  double total = 0;
  for (size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].z - line[i - 1].z);
  double left = total * share;
  for (size_t i = 1; i < line.size(); ++i) {
    const double d = std::hypot(line[i].x - line[i - 1].x, line[i].z - line[i - 1].z);
    if (left <= d && d > 0) {
      return {line[i - 1].x + (line[i].x - line[i - 1].x) * left / d,
              line[i - 1].z + (line[i].z - line[i - 1].z) * left / d};
    }
    left -= d;
  }
  return line.back();
}

// The caddie's notes of a hole as the demo data holds them: the lines of its sections
// [Hnn...].
std::string NotesOf(const std::string& notes, int hole) {
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "[H%02d", hole);
  std::string words;
  bool inside = false;
  size_t at = 0;
  while (at < notes.size()) {
    size_t end = notes.find('\n', at);
    if (end == std::string::npos) end = notes.size();
    const std::string line = notes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line[0] == '[') {
      inside = line.rfind(prefix, 0) == 0;
    } else if (inside) {
      words += line + "\n";
    }
  }
  return words;
}

bool Says(const std::string& words, const std::string& what) { return words.find(what) != std::string::npos; }

TEST(HolePreview, TheWordsSendThePlayerWhereTheHolesGroundIs) {
  const std::string notes =
      testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/course03/GENERAL/English/ECBTXT.ENG");
  ASSERT_FALSE(notes.empty());
  int holesRight = 0;
  for (const MkHoleModel& hole : MkGetDemoCourse().holes) {
    SCOPED_TRACE("hole " + std::to_string(hole.number));
    const std::string words = NotesOf(notes, hole.number);
    ASSERT_TRUE(Says(words, "Hole " + std::to_string(hole.number) + ", a par")) << words;
    const std::vector<MkPoint>& line = hole.centreLine;
    ASSERT_GE(line.size(), 2u);
    const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();

    // The bend: the bearing of the second half of the line against the first half's.
    const MkPoint tee = line.front(), middle = Along(line, 0.5), pin = line.back();
    const double turn = Wrap(Bearing(pin.x - middle.x, pin.z - middle.z) - Bearing(middle.x - tee.x, middle.z - tee.z));
    const double degrees = turn * 180 / kPi;
    if (Says(words, "bends to the right")) {
      EXPECT_GT(degrees, 1.0) << words;
    }
    if (Says(words, "bends to the left")) {
      EXPECT_LT(degrees, -1.0) << words;
    }
    if (std::fabs(degrees) > 12) {
      EXPECT_FALSE(Says(words, "runs straight")) << degrees << "\n" << words;
    }
    if (std::fabs(degrees) < 3) {
      EXPECT_FALSE(Says(words, "bends")) << degrees << "\n" << words;
    }

    // Water: across the line of play, or on one side of it.
    for (const MkHoleModel::WaterBody& w : hole.water) {
      bool across = false;
      for (double s = 0; s <= 1.0; s += 0.005) across = across || InsideWater(w, Along(line, s));
      if (across) {
        EXPECT_FALSE(Says(words, "Water waits on the")) << "the line of play runs through it\n" << words;
        EXPECT_TRUE(Says(words, "Water")) << words;
      } else {
        const Beside b = BesideLine(line, w.centre);
        EXPECT_TRUE(Says(words, b.relative > 0 ? "Water waits on the right" : "Water waits on the left"))
            << b.relative << "\n" << words;
      }
    }
    if (hole.water.empty()) {
      EXPECT_FALSE(Says(words, "Water")) << words;
    }

    // Bunkers: how many lie on each side, by the middle of each one's outline.
    int left = 0, right = 0;
    for (const MkArea& a : hole.areas) {
      if (a.surface != kMkSurfaceSand) continue;
      const Beside b = BesideLine(line, {(a.minX + a.maxX) / 2, (a.minZ + a.maxZ) / 2});
      ++(b.relative > 0 ? right : left);
    }
    if (left + right == 0) {
      EXPECT_TRUE(Says(words, "no sand")) << words;
    } else {
      char sand[64];
      std::snprintf(sand, sizeof sand, "Sand: %d on the left and %d on the right.", left, right);
      EXPECT_TRUE(Says(words, sand)) << sand << "\n" << words;
    }
    holesRight += ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() ==
                          failuresBefore
                      ? 1
                      : 0;
  }
  EXPECT_EQ(holesRight, 18);
}

}  // namespace
