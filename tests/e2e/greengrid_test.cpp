// The green grid on its test screen: the green-side photograph with option 2 on carries grid
// lines inside the green's projected border and nowhere else, brighter near the camera than
// far from it; the plain variant of the same photograph has none.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "screenshot.h"
#include "winlog.h"

namespace {

struct Point {
  double x, y;
};

std::vector<Point> Border(const std::string& output) {
  std::vector<Point> points;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string tag;
    Point p{};
    if (fields >> tag >> p.x >> p.y && tag == "GREENBORDER") points.push_back(p);
  }
  return points;
}

bool Inside(const std::vector<Point>& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Inside, or within `reach` pixels of the outline (lines are drawn to the border's points).
bool Near(const std::vector<Point>& polygon, double x, double y, double reach) {
  if (Inside(polygon, x, y)) return true;
  for (double dy = -reach; dy <= reach; dy += 1) {
    for (double dx = -reach; dx <= reach; dx += 1) {
      if (Inside(polygon, x + dx, y + dy)) return true;
    }
  }
  return false;
}

double Light(const shots::Bgr& p) { return p.red + p.green + p.blue; }

class GreenGrid : public shots::ReaderTest {};

TEST_F(GreenGrid, GridLinesLieOnTheGreenAndFadeWithDistance) {
  SKIP_UNLESS_TEST_BUILD();
  shots::GameRun run;
  for (const char* folder : {"cd", "coursexx", "course03", "aidata"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder,
                                              run.start / folder);
  }
  run.Run(
      "wait 1000\n"
      "moveto 630 5\n"
      "shot grid.bmp\n"
      "wait 4000\n"  // the screen shows the plain variant from 3 s on
      "shot plain.bmp\n"
      "quit\n",
      {{"TEEMARK_TEST_SCREEN", "green"}, {"TEEMARK_FIXED_TIME", "1000000"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<Point> border = Border(run.output);
  ASSERT_GE(border.size(), 3u) << run.output;
  const shots::Screenshot grid = run.Shot("grid.bmp");
  const shots::Screenshot plain = run.Shot("plain.bmp");
  ASSERT_TRUE(grid.Valid() && plain.Valid());

  struct Pixel {
    int x, y;
    double added;
  };
  std::vector<Pixel> lines;
  int outside = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const shots::Bgr a = grid.At(x, y);
      const shots::Bgr b = plain.At(x, y);
      if (a.red == b.red && a.green == b.green && a.blue == b.blue) continue;
      lines.push_back({x, y, Light(a) - Light(b)});
      if (!Near(border, x, y, 2)) ++outside;
    }
  }
  ASSERT_GT(lines.size(), 500u) << "no grid drawn";
  EXPECT_EQ(outside, 0);
  // Nearer the camera is lower on the screen: the added light of the bottom third of the
  // grid's rows beats that of the top third.
  int top = 480, bottom = 0;
  for (const Pixel& p : lines) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const int third = std::max(1, (bottom - top) / 3);
  double nearSum = 0, farSum = 0;
  int nearCount = 0, farCount = 0;
  for (const Pixel& p : lines) {
    if (p.y >= bottom - third) {
      nearSum += p.added;
      ++nearCount;
    } else if (p.y <= top + third) {
      farSum += p.added;
      ++farCount;
    }
  }
  ASSERT_GT(nearCount, 0);
  ASSERT_GT(farCount, 0);
  EXPECT_GT(nearSum / nearCount, farSum / farCount);
}

}  // namespace
