#include "coursemodel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMetresPerYard = 0.9144;

// The designer's own generator (splitmix64): independent of the game's, so that nothing the
// game does to its random state changes the course.
struct DesignRandom {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi).
  double Range(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53;
  }
  int Int(int lo, int hi) {  // lo to hi inclusive
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
  bool Chance(double p) { return Range(0, 1) < p; }
};

double SmoothStep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// The normalised radius of p in an ellipse: 1 on its edge.
double EllipseRadius(double x, double z, MkPoint centre, double rx, double rz, double angle) {
  const double dx = x - centre.x;
  const double dz = z - centre.z;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double u = dx * c + dz * s;
  const double v = -dx * s + dz * c;
  return std::sqrt((u / rx) * (u / rx) + (v / rz) * (v / rz));
}

std::vector<MkPoint> EllipseOutline(MkPoint centre, double rx, double rz, double angle,
                                    int points) {
  std::vector<MkPoint> out;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (int i = 0; i < points; ++i) {
    const double t = 2 * kPi * i / points;
    const double u = rx * std::cos(t);
    const double v = rz * std::sin(t);
    out.push_back({centre.x + u * c - v * s, centre.z + u * s + v * c});
  }
  return out;
}

bool InsidePolygon(const std::vector<MkPoint>& poly, double x, double z) {
  bool inside = false;
  const size_t n = poly.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const MkPoint& a = poly[i];
    const MkPoint& b = poly[j];
    if ((a.z > z) != (b.z > z)) {
      const double cross = a.x + (z - a.z) * (b.x - a.x) / (b.z - a.z);
      if (x < cross) inside = !inside;
    }
  }
  return inside;
}

// Point of a polyline at arc length s, with the unit direction there.
struct LinePlace {
  MkPoint at;
  MkPoint dir;
};
LinePlace PlaceAt(const std::vector<MkPoint>& line, double s) {
  double walked = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    const double dx = line[i].x - line[i - 1].x;
    const double dz = line[i].z - line[i - 1].z;
    const double len = std::hypot(dx, dz);
    if (len <= 0) continue;
    if (walked + len >= s || i + 1 == line.size()) {
      const double t = std::clamp((s - walked) / len, 0.0, 1.0);
      return {{line[i - 1].x + dx * t, line[i - 1].z + dz * t}, {dx / len, dz / len}};
    }
    walked += len;
  }
  return {line.empty() ? MkPoint{} : line.front(), {0, -1}};
}

double LineLength(const std::vector<MkPoint>& line) {
  double len = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    len += std::hypot(line[i].x - line[i - 1].x, line[i].z - line[i - 1].z);
  }
  return len;
}

// Arc length of the nearest point of the line to p, and the distance to it.
void NearestOnLine(const std::vector<MkPoint>& line, double x, double z, double* arc,
                   double* distance) {
  double best = 1e300;
  double bestArc = 0;
  double walked = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    const double dx = line[i].x - line[i - 1].x;
    const double dz = line[i].z - line[i - 1].z;
    const double len2 = dx * dx + dz * dz;
    double t = len2 > 0 ? ((x - line[i - 1].x) * dx + (z - line[i - 1].z) * dz) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = line[i - 1].x + dx * t - x;
    const double pz = line[i - 1].z + dz * t - z;
    const double d2 = px * px + pz * pz;
    if (d2 < best) {
      best = d2;
      bestArc = walked + t * std::sqrt(len2);
    }
    walked += std::sqrt(len2);
  }
  if (arc) *arc = bestArc;
  if (distance) *distance = std::sqrt(best);
}

// A band of the given half-width (a function of arc length) round the line from s0 to s1.
template <typename HalfWidth>
std::vector<MkPoint> BandOutline(const std::vector<MkPoint>& line, double s0, double s1,
                                 HalfWidth halfWidth) {
  std::vector<MkPoint> left;
  std::vector<MkPoint> right;
  const int steps = std::max(4, static_cast<int>((s1 - s0) / 4.0));
  for (int i = 0; i <= steps; ++i) {
    const double s = s0 + (s1 - s0) * i / steps;
    const LinePlace p = PlaceAt(line, s);
    // Rounded ends: the band narrows over its first and last few metres.
    const double end = std::min(s - s0, s1 - s);
    const double w = halfWidth(s) * std::sqrt(std::clamp(end / 8.0, 0.15, 1.0));
    left.push_back({p.at.x - p.dir.z * w, p.at.z + p.dir.x * w});
    right.push_back({p.at.x + p.dir.z * w, p.at.z - p.dir.x * w});
  }
  std::vector<MkPoint> out = left;
  out.insert(out.end(), right.rbegin(), right.rend());
  return out;
}

std::vector<MkPoint> RectangleOutline(MkPoint centre, MkPoint dir, double halfLength,
                                      double halfWidth) {
  const MkPoint side{-dir.z, dir.x};
  auto corner = [&](double a, double b) {
    return MkPoint{centre.x + dir.x * a + side.x * b, centre.z + dir.z * a + side.z * b};
  };
  return {corner(-halfLength, -halfWidth), corner(halfLength, -halfWidth),
          corner(halfLength, halfWidth), corner(-halfLength, halfWidth)};
}

constexpr std::array<int, 18> kPars = {4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 3, 4, 5, 4, 4, 3, 4, 5};
constexpr std::array<const char*, 18> kTitles = {
    "Opening Drive", "The Brook",   "Short Dip",    "Long Haul",  "Dogleg Left",
    "Twin Oaks",     "Pond View",   "The Ridge",    "Homeward",   "Turning Point",
    "Island Rest",   "Whin Corner", "The Marathon", "Hollow Way", "Old Quarry",
    "Last Short",    "Beech Lane",  "Home Hole"};
// Tee positions as a share of the back tee's length: WOM, MEN, MDL, CHM.
constexpr std::array<double, 4> kTeeShare = {0.80, 0.88, 0.94, 1.0};

struct TeeBox {
  MkPoint at;
  MkPoint dir;
};

// The four tees along the hole's centre line, the back tee at its start, and their boxes; the
// fifth tee is the last again.
std::array<TeeBox, 4> PlaceTees(MkHoleModel& hole) {
  const std::vector<MkPoint>& line = hole.centreLine;
  const double L = LineLength(line);
  std::array<TeeBox, 4> boxes{};
  for (int t = 0; t < 4; ++t) {
    const LinePlace p = PlaceAt(line, L * (1 - kTeeShare[static_cast<size_t>(t)]));
    boxes[static_cast<size_t>(t)] = {p.at, p.dir};
    hole.tees[static_cast<size_t>(t)] = p.at;
  }
  hole.tees[4] = hole.tees[3];
  return boxes;
}

// Each area's bounding box, and the hole's extent: everything of it with a margin of rough.
void FitAreasAndExtent(MkHoleModel& hole) {
  MkExtent e{1e300, -1e300, 1e300, -1e300};
  for (MkArea& area : hole.areas) {
    area.minX = area.minZ = 1e300;
    area.maxX = area.maxZ = -1e300;
    for (const MkPoint& p : area.outline) {
      area.minX = std::min(area.minX, p.x);
      area.maxX = std::max(area.maxX, p.x);
      area.minZ = std::min(area.minZ, p.z);
      area.maxZ = std::max(area.maxZ, p.z);
    }
    e = {std::min(e.minX, area.minX), std::max(e.maxX, area.maxX), std::min(e.minZ, area.minZ),
         std::max(e.maxZ, area.maxZ)};
  }
  constexpr double kMargin = 60.0;
  hole.extent = {std::floor(e.minX - kMargin), std::ceil(e.maxX + kMargin),
                 std::floor(e.minZ - kMargin), std::ceil(e.maxZ + kMargin)};
}

void DesignHole(MkHoleModel& hole, int number, DesignRandom& random) {
  hole.number = number;
  hole.par = kPars[static_cast<size_t>(number - 1)];
  hole.title = kTitles[static_cast<size_t>(number - 1)];

  double yards = 0;
  switch (hole.par) {
    case 3: yards = random.Range(170, 225); break;
    case 4: yards = random.Range(340, 455); break;
    default: yards = random.Range(485, 520); break;
  }
  const double length = yards * kMetresPerYard;

  // The line: a quadratic curve from the back tee, bending left or right by the design.
  const double heading = random.Range(-0.4, 0.4);  // radians from -z
  const double bend = hole.par == 3 ? random.Range(-0.05, 0.05)
                                    : (random.Chance(0.5) ? -1 : 1) * random.Range(0.08, 0.22);
  auto buildLine = [&](double scale) {
    std::vector<MkPoint> line;
    const MkPoint p2{std::sin(heading) * scale, -std::cos(heading) * scale};
    const MkPoint mid{p2.x * 0.55, p2.z * 0.55};
    const MkPoint p1{mid.x + std::cos(heading) * bend * scale, mid.z + std::sin(heading) * bend * scale};
    constexpr int kSamples = 160;
    for (int i = 0; i <= kSamples; ++i) {
      const double t = static_cast<double>(i) / kSamples;
      const double b = 2 * (1 - t) * t;
      const double c = t * t;
      line.push_back({b * p1.x + c * p2.x, b * p1.z + c * p2.z});
    }
    return line;
  };
  std::vector<MkPoint> line = buildLine(length);
  line = buildLine(length * length / LineLength(line));
  hole.centreLine = line;
  const double L = LineLength(line);
  const LinePlace end = PlaceAt(line, L);
  hole.pin = end.at;
  const MkPoint endDir = end.dir;
  const double endAngle = std::atan2(endDir.z, endDir.x);  // the green's long axis follows play

  const std::array<TeeBox, 4> boxes = PlaceTees(hole);
  hole.bearingDegrees = std::atan2(hole.pin.x, -hole.pin.z) * 180 / kPi;
  hole.windDegrees = std::floor(random.Range(0, 360));
  hole.waterColour = 45;
  hole.fairwayColour = 50;

  // The green: an ellipse a little beyond the pin's centre, with a gentle tilt.
  auto& g = hole.green;
  g.radiusX = random.Range(13, 18);  // along the line of play
  g.radiusZ = random.Range(10, 14);
  g.angle = endAngle;
  g.centre = {hole.pin.x + endDir.x * random.Range(1, 4) + endDir.z * random.Range(-2, 2),
              hole.pin.z + endDir.z * random.Range(1, 4) - endDir.x * random.Range(-2, 2)};
  // 0.32 to 1 per cent, towards the player: enough to break a long putt, gentle enough that a
  // putt's line is read as on a real green of this pace.
  const double tilt = random.Range(0.0032, 0.01);
  const double tiltTurn = random.Range(-0.8, 0.8);
  g.tiltX = -(endDir.x * std::cos(tiltTurn) - endDir.z * std::sin(tiltTurn)) * tilt;
  g.tiltZ = -(endDir.z * std::cos(tiltTurn) + endDir.x * std::sin(tiltTurn)) * tilt;

  // The land: a level, a tilt and hills, mostly off the line of play.
  hole.baseHeight = random.Range(2, 8);
  hole.slopeX = random.Range(-0.012, 0.012);
  hole.slopeZ = random.Range(-0.012, 0.012);
  hole.fairwayHalfWidth = random.Range(14, 19);
  const int hillCount = random.Int(6, 12);
  for (int i = 0; i < hillCount; ++i) {
    const LinePlace p = PlaceAt(line, random.Range(0, L));
    const double side = (random.Chance(0.5) ? -1 : 1) * random.Range(20, 70);
    MkHoleModel::Hill hill{p.at.x - p.dir.z * side, p.at.z + p.dir.x * side,
                           random.Range(25, 60), random.Range(1.5, 7)};
    if (random.Chance(0.2)) hill.height = -hill.height * 0.5;
    hole.hills.push_back(hill);
  }
  // Gentle swells on the fairway itself.
  const int swellCount = random.Int(2, 4);
  for (int i = 0; i < swellCount; ++i) {
    const LinePlace p = PlaceAt(line, random.Range(0.2 * L, 0.8 * L));
    hole.hills.push_back({p.at.x, p.at.z, random.Range(30, 50), random.Range(-1.2, 1.5)});
  }

  // Water: a pond before a short hole's green, or a lake beside a longer hole's fairway.
  const bool hasWater = (number % 3 == 2) || (hole.par == 3 && random.Chance(0.5));
  if (hasWater) {
    MkHoleModel::WaterBody w{};
    if (hole.par == 3) {
      const double rAlong = random.Range(8, 12);
      const LinePlace p = PlaceAt(line, L - g.radiusX - 3.5 - rAlong - 6);
      w.centre = p.at;
      w.radiusX = rAlong;
      w.radiusZ = random.Range(22, 30);
      w.angle = std::atan2(p.dir.z, p.dir.x);
    } else {
      const LinePlace p = PlaceAt(line, L * random.Range(0.45, 0.65));
      const double side = (bend > 0 ? -1 : 1) * (hole.fairwayHalfWidth + random.Range(20, 26));
      w.centre = {p.at.x - p.dir.z * side, p.at.z + p.dir.x * side};
      w.radiusX = random.Range(25, 40);
      w.radiusZ = random.Range(12, 16);
      w.angle = std::atan2(p.dir.z, p.dir.x);
    }
    w.level = 0;  // set below, once the land is known
    hole.water.push_back(w);
  }

  // Areas in painting order.
  const double hw = hole.fairwayHalfWidth;
  const double wobble = random.Range(0, 2 * kPi);
  auto fairwayWidth = [hw, wobble](double s) { return hw + 3.0 * std::sin(s / 37.0 + wobble); };
  hole.areas.push_back({kMkSurfaceLightRough,
                        BandOutline(line, 0, L + g.radiusX, [&](double s) {
                          return fairwayWidth(s) + 7.0;
                        })});
  const double fairwayStart =
      hole.par == 3 ? std::max(L - 45.0, L * 0.55) : L * (1 - kTeeShare[0]) + 40.0;
  hole.areas.push_back(
      {kMkSurfaceFairway, BandOutline(line, fairwayStart, L - g.radiusX * 0.5, fairwayWidth)});
  hole.areas.push_back({kMkSurfaceApron, EllipseOutline(g.centre, g.radiusX + 3.0,
                                                        g.radiusZ + 3.0, g.angle, 64)});
  hole.areas.push_back(
      {kMkSurfaceGreen, EllipseOutline(g.centre, g.radiusX, g.radiusZ, g.angle, 64)});

  // Bunkers beside the green, and on longer holes at the drive's landing.
  const int greenBunkers = random.Int(1, 3);
  const double firstSide = random.Range(0, 2 * kPi);
  for (int i = 0; i < greenBunkers; ++i) {
    // Round the green, but not straight in front of it (the way in stays open).
    double a = firstSide + i * 2 * kPi / 3;
    const double front = endAngle + kPi;  // towards the player
    const double off = std::remainder(a - front, 2 * kPi);
    if (std::fabs(off) < 0.7) a += off < 0 ? -0.7 : 0.7;
    const double rb = random.Range(5, 8);
    const double reach = std::max(g.radiusX, g.radiusZ) + 3.0 + rb + 1.5;
    const MkPoint c{g.centre.x + std::cos(a) * reach, g.centre.z + std::sin(a) * reach};
    hole.areas.push_back({kMkSurfaceSand, EllipseOutline(c, rb * 1.4, rb, a + kPi / 2, 32)});
  }
  if (hole.par > 3) {
    const int fairwayBunkers = random.Int(1, 2);
    for (int i = 0; i < fairwayBunkers; ++i) {
      const double s = std::min(L - 120.0, random.Range(205, 245));
      const LinePlace p = PlaceAt(line, s + i * 25.0);
      const double side = (i % 2 == 0 ? 1 : -1) * (bend > 0 ? 1 : -1) * (hw - 2.0);
      const MkPoint c{p.at.x - p.dir.z * side, p.at.z + p.dir.x * side};
      hole.areas.push_back({kMkSurfaceSand, EllipseOutline(c, random.Range(8, 12),
                                                           random.Range(5, 7),
                                                           std::atan2(p.dir.z, p.dir.x), 32)});
    }
  }
  for (const MkHoleModel::WaterBody& w : hole.water) {
    hole.areas.push_back(
        {kMkSurfaceWater, EllipseOutline(w.centre, w.radiusX, w.radiusZ, w.angle, 64)});
  }
  for (const TeeBox& box : boxes) {
    hole.areas.push_back({kMkSurfaceTee, RectangleOutline(box.at, box.dir, 6.0, 5.0)});
  }

  FitAreasAndExtent(hole);
}

double NaturalHeight(const MkHoleModel& hole, double x, double z) {
  double h = hole.baseHeight + hole.slopeX * x + hole.slopeZ * z;
  for (const MkHoleModel::Hill& hill : hole.hills) {
    const double dx = x - hill.x;
    const double dz = z - hill.z;
    h += hill.height * std::exp(-(dx * dx + dz * dz) / (hill.radius * hill.radius));
  }
  return h;
}

// `clearance`: how far from the centre line the nearest tree may stand; below 0 the fairway's
// half-width and 14 m of rough.
void PlaceTrees(MkHoleModel& hole, DesignRandom& random, double clearance = -1) {
  if (clearance < 0) clearance = hole.fairwayHalfWidth + 14.0;
  const MkExtent& e = hole.extent;
  const int wanted = random.Int(45, 80);
  int attempts = 0;
  while (static_cast<int>(hole.objects.size()) < wanted && attempts < 4000) {
    ++attempts;
    const double x = random.Range(e.minX + 5, e.maxX - 5);
    const double z = random.Range(e.minZ + 5, e.maxZ - 5);
    double arc = 0;
    double off = 0;
    NearestOnLine(hole.centreLine, x, z, &arc, &off);
    // Keep the line of play open: no trees near the fairway, and none on shaped ground.
    if (off < clearance) continue;
    const uint16_t surface = hole.SurfaceAt(x, z);
    if (surface != kMkSurfaceMediumRough && surface != kMkSurfaceHeavyRough) continue;
    if (std::hypot(x - hole.green.centre.x, z - hole.green.centre.z) < 30.0) continue;
    bool crowded = false;
    for (const MkObject& o : hole.objects) {
      if (std::hypot(o.at.x - x, o.at.z - z) < o.crownRadius + 4.0) crowded = true;
    }
    if (crowded) continue;
    MkObject tree;
    tree.at = {x, z};
    tree.baseY = hole.HeightAt(x, z);
    if (random.Chance(0.25)) {
      tree.kind = MkObjectKind::kBush;
      tree.height = random.Range(1.2, 2.5);
      tree.crownRadius = random.Range(1.2, 2.2);
    } else {
      tree.kind = MkObjectKind::kTree;
      tree.height = random.Range(8, 18);
      tree.crownRadius = tree.height * random.Range(0.22, 0.32);
      tree.trunkRadius = random.Range(0.2, 0.4);
      tree.trunkHeight = tree.height * random.Range(0.3, 0.45);
    }
    hole.objects.push_back(tree);
  }
}

// Hole 1 is the lesson hole: designed by hand rather than from the seed, so that each spot the
// lessons put the ball on lies on the ground its lesson is about: the back tee for the drive,
// the rough beside the fairway for the iron out of it, the fairway short of the green for the
// chip, the bunker left of the green's front for the splash, and the green, which slopes from
// back to front and falls to the left, for the putts. A nearly straight par 4 down -z with a
// gentle swing to the right, a fairway bunker on the right at the drive's landing and hills
// framing it.
void DesignLessonHole(MkHoleModel& hole) {
  const int number = hole.number;
  const std::string title = hole.title;
  const double wind = hole.windDegrees;
  hole = MkHoleModel{};
  hole.number = number;
  hole.par = 4;
  hole.title = title;
  hole.windDegrees = wind;
  hole.waterColour = 45;
  hole.fairwayColour = 50;

  // The centre line from the back tee (the lessons' own tee) to the pin.
  const MkPoint backTee{-5.0, 8.5};
  hole.pin = {6.0, -418.0};
  constexpr int kSamples = 160;
  for (int i = 0; i <= kSamples; ++i) {
    const double t = static_cast<double>(i) / kSamples;
    hole.centreLine.push_back({Lerp(backTee.x, hole.pin.x, t) + 2.0 * std::sin(kPi * t),
                               Lerp(backTee.z, hole.pin.z, t)});
  }
  const std::vector<MkPoint>& line = hole.centreLine;
  const double L = LineLength(line);
  const std::array<TeeBox, 4> boxes = PlaceTees(hole);
  hole.bearingDegrees = std::atan2(hole.pin.x - backTee.x, -(hole.pin.z - backTee.z)) * 180 / kPi;

  // The green: its centre a few metres in front of the pin, long along the line of play; it
  // rises 1.5 per cent to the back and 1.2 per cent to the right, so that a putt from its right
  // side breaks to the left.
  hole.green = {{6.5, -413.0}, 15.0, 12.0, -kPi / 2, 0.012, -0.015};

  // The land: the drive plays over open ground to a brow across the hole some 310 m out, past
  // the drive's landing, and the hole falls from it into a shallow dell that holds the green,
  // with hills off the line of play on both sides and a backdrop beyond the green. From the tee
  // the brow hides the green and the ground beyond it by some metres, so the far end is not a
  // thin strip at the edge of the view, where a photograph's depth image cannot tell what is
  // seen; the flag comes into view from the brow. The brow lies halfway between the rough's and
  // the fairway's lesson spots, so both balls lie nearly level.
  hole.baseHeight = 5.0;
  hole.slopeX = 0.002;
  hole.slopeZ = 0.002;
  hole.hills = {{-48, -40, 38, 4.0},  {52, -110, 45, 5.5},  {-58, -190, 50, 6.5}, {-80, -303, 27, 5.0},
                {-30, -303, 27, 5.0}, {20, -303, 27, 5.0},  {70, -303, 27, 5.0},  {8, -425, 45, -1.5},
                {5, -660, 100, 16.0}};

  // Fairway half-width by distance along the line: wide where the drive lands, narrower past
  // it (where the rough lesson's ball lies just off it), wide again on the approach.
  constexpr std::array<std::array<double, 2>, 8> kWidth = {
      {{0, 14}, {150, 14}, {215, 15}, {265, 12}, {310, 13}, {360, 14}, {400, 12}, {440, 11}}};
  auto fairwayWidth = [&kWidth](double s) {
    for (size_t i = 1; i < kWidth.size(); ++i) {
      if (s <= kWidth[i][0]) {
        const double t = (s - kWidth[i - 1][0]) / (kWidth[i][0] - kWidth[i - 1][0]);
        return Lerp(kWidth[i - 1][1], kWidth[i][1], std::clamp(t, 0.0, 1.0));
      }
    }
    return kWidth.back()[1];
  };
  hole.fairwayHalfWidth = 15;
  const auto& g = hole.green;
  hole.areas.push_back({kMkSurfaceLightRough, BandOutline(line, 0, L + g.radiusX, [&](double s) {
                          return fairwayWidth(s) + 9.0;
                        })});
  hole.areas.push_back(
      {kMkSurfaceFairway, BandOutline(line, L * (1 - kTeeShare[0]) + 40.0, L - 12.0, fairwayWidth)});
  hole.areas.push_back(
      {kMkSurfaceApron, EllipseOutline(g.centre, g.radiusX + 3.0, g.radiusZ + 3.0, g.angle, 64)});
  hole.areas.push_back({kMkSurfaceGreen, EllipseOutline(g.centre, g.radiusX, g.radiusZ, g.angle, 64)});
  // Bunkers: guarding the green's front left and back right, and one on the right of the
  // drive's landing.
  hole.areas.push_back({kMkSurfaceSand, EllipseOutline({-10.5, -403.5}, 6.0, 4.0, kPi / 2 + 0.3, 32)});
  hole.areas.push_back({kMkSurfaceSand, EllipseOutline({23.0, -424.0}, 5.0, 3.5, 0.6, 32)});
  hole.areas.push_back({kMkSurfaceSand, EllipseOutline({17.0, -212.0}, 9.0, 4.5, kPi / 2, 32)});
  for (const TeeBox& box : boxes) {
    hole.areas.push_back({kMkSurfaceTee, RectangleOutline(box.at, box.dir, 6.0, 5.0)});
  }
  FitAreasAndExtent(hole);

  // The trees stand well back from the line of play, in the heavy rough beyond 50 m: close
  // rows of crowns along a straight hole would stand between the tee and the far ground.
  DesignRandom random{0x5EED0000ull + 0x1E55u};
  PlaceTrees(hole, random, 50.0);
}

}  // namespace

double MkHoleModel::HeightAt(double x, double z) const {
  double h = NaturalHeight(*this, x, z);

  // Greens: a tilted plane through the natural height at the centre, blending out past the
  // apron.
  {
    const double r = EllipseRadius(x, z, green.centre, green.radiusX, green.radiusZ, green.angle);
    if (r < 2.2) {
      const double level = NaturalHeight(*this, green.centre.x, green.centre.z) + 0.3;
      const double plane =
          level + green.tiltX * (x - green.centre.x) + green.tiltZ * (z - green.centre.z);
      h = Lerp(plane, h, SmoothStep((r - 1.25) / 0.95));
    }
  }
  // Tees: level platforms a little above the land.
  for (int t = 0; t < 4; ++t) {
    const MkPoint& tee = tees[static_cast<size_t>(t)];
    const double d = std::hypot(x - tee.x, z - tee.z);
    if (d < 12.0) {
      const double level = NaturalHeight(*this, tee.x, tee.z) + 0.4;
      h = Lerp(level, h, SmoothStep((d - 6.5) / 5.5));
    }
  }
  // Bunkers: shallow bowls.
  for (const MkArea& area : areas) {
    if (area.surface != kMkSurfaceSand || area.outline.size() != 32) continue;
    // The ellipse back from its outline: centre, the two half axes and the turn.
    const MkPoint& a0 = area.outline[0];
    const MkPoint& a8 = area.outline[8];
    const MkPoint& a16 = area.outline[16];
    const MkPoint c{(a0.x + a16.x) / 2, (a0.z + a16.z) / 2};
    const double rx = std::hypot(a0.x - c.x, a0.z - c.z);
    const double rz = std::hypot(a8.x - c.x, a8.z - c.z);
    const double angle = std::atan2(a0.z - c.z, a0.x - c.x);
    const double r = EllipseRadius(x, z, c, rx, rz, angle);
    if (r < 1.0) h -= 0.6 * (1 - r * r);
  }
  // Water: a flat surface in a hollow.
  for (const WaterBody& w : water) {
    const double r = EllipseRadius(x, z, w.centre, w.radiusX, w.radiusZ, w.angle);
    if (r < 1.7) h = Lerp(w.level, h, SmoothStep((r - 1.0) / 0.7));
  }
  return h;
}

uint16_t MkHoleModel::SurfaceAt(double x, double z) const {
  for (auto area = areas.rbegin(); area != areas.rend(); ++area) {
    if (x < area->minX || x > area->maxX || z < area->minZ || z > area->maxZ) continue;
    if (InsidePolygon(area->outline, x, z)) return area->surface;
  }
  double distance = 0;
  NearestOnLine(centreLine, x, z, nullptr, &distance);
  return distance <= kMkMediumRoughReach ? kMkSurfaceMediumRough : kMkSurfaceHeavyRough;
}

double MkHoleModel::LengthMetres(int tee) const {
  const MkPoint& t = tees[static_cast<size_t>(std::clamp(tee, 0, kMkTeeCount - 1))];
  double arc = 0;
  NearestOnLine(centreLine, t.x, t.z, &arc, nullptr);
  return LineLength(centreLine) - arc;
}

int MkHoleModel::LengthYards(int tee) const {
  return static_cast<int>(std::lround(LengthMetres(tee) / kMetresPerYard));
}

MkCourseModel MkBuildCourseModel(uint32_t seed) {
  MkCourseModel course;
  course.seed = seed;
  DesignRandom random{seed * 0x9E3779B97F4A7C15ull + 1};
  for (int h = 0; h < 18; ++h) {
    MkHoleModel& hole = course.holes[static_cast<size_t>(h)];
    DesignHole(hole, h + 1, random);
    // The water lies a metre and a half below the land round it.
    for (MkHoleModel::WaterBody& w : hole.water) {
      w.level = NaturalHeight(hole, w.centre.x, w.centre.z) - 1.5;
    }
    PlaceTrees(hole, random);
    // The lesson hole replaces the seeded design only after its draws were taken, so the other
    // holes stay as the seed makes them.
    if (hole.number == 1) DesignLessonHole(hole);
  }

  // Stroke index: the longer a hole is for its par, the harder; odd indices to the front nine.
  for (int nine = 0; nine < 2; ++nine) {
    std::array<int, 9> order{};
    for (int i = 0; i < 9; ++i) order[static_cast<size_t>(i)] = nine * 9 + i;
    auto hardness = [&course](int h) {
      const MkHoleModel& hole = course.holes[static_cast<size_t>(h)];
      return hole.LengthMetres(3) / hole.par;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return hardness(a) > hardness(b); });
    for (int rank = 0; rank < 9; ++rank) {
      course.holes[static_cast<size_t>(order[static_cast<size_t>(rank)])].strokeIndex =
          rank * 2 + 1 + nine;
    }
  }

  // The card: lengths from the holes, ratings from the lengths.
  for (int t = 0; t < 4; ++t) {
    MkTeeCard& card = course.teeCards[static_cast<size_t>(t)];
    card.yards = 0;
    for (const MkHoleModel& hole : course.holes) card.yards += hole.LengthYards(t);
    card.par = 72;
    card.rating = std::round((72.0 - (6650.0 - card.yards) / 220.0) * 10) / 10;
    card.slope = 113 + (card.yards - 5500) / 100;
  }
  return course;
}

const MkCourseModel& MkGetDemoCourse() {
  static const MkCourseModel course = MkBuildCourseModel(kMkDemoCourseSeed);
  return course;
}

namespace {

// The range's design: straight along the practice bearing from the tee, with target greens to
// either side of its middle at the distances a player aims at.
MkHoleModel BuildPracticeGround() {
  MkHoleModel hole;
  hole.number = 0;
  hole.par = 4;
  hole.strokeIndex = 1;
  hole.title = "Practice ground";
  const MkPoint t = kMkPracticeTee;
  const MkPoint d{std::sin(kMkPracticeBearing), std::cos(kMkPracticeBearing)};
  const MkPoint side{d.z, -d.x};
  auto along = [&](double s, double across) {
    return MkPoint{t.x + d.x * s + side.x * across, t.z + d.z * s + side.z * across};
  };
  for (int i = 0; i <= 70; ++i) hole.centreLine.push_back(along(-20.0 + 5.0 * i, 0));
  hole.bearingDegrees = std::atan2(d.x, -d.z) * 180 / kPi;
  hole.waterColour = 45;
  hole.fairwayColour = 50;
  hole.fairwayHalfWidth = 40;

  // The tee stands on a broad low rise, its top level at the tee height: the natural ground
  // under the tee is the height less the 0.4 m every tee platform stands above it. The tee
  // itself comes last so that its own platform decides the ground round the ball.
  hole.hills.push_back({t.x, t.z, 40.0, kMkPracticeTeeHeight - 0.4});
  // Far hills close the view at the end of the range.
  hole.hills.push_back({along(420, -160).x, along(420, -160).z, 110.0, 14.0});
  hole.hills.push_back({along(460, 120).x, along(460, 120).z, 130.0, 18.0});
  hole.hills.push_back({along(330, 230).x, along(330, 230).z, 90.0, 9.0});
  hole.tees = {along(0, -18), along(0, 18), MkPoint{27.0, -19.0}, t, t};

  const double angle = std::atan2(d.z, d.x);
  hole.pin = along(150, 0);
  hole.green = {hole.pin, 12.0, 10.0, angle, 0.0, 0.0};

  hole.areas.push_back({kMkSurfaceLightRough,
                        BandOutline(hole.centreLine, 0, 345, [](double) { return 48.0; })});
  hole.areas.push_back({kMkSurfaceFairway,
                        BandOutline(hole.centreLine, 34, 330, [](double) { return 40.0; })});
  struct Target {
    double s, across, rx, rz;
  };
  constexpr Target kTargets[] = {{60, -14, 7, 6}, {100, 16, 9, 7}, {200, -18, 11, 9},
                                 {250, 20, 12, 10}};
  for (const Target& g : kTargets) {
    const MkPoint c = along(g.s, g.across);
    hole.areas.push_back({kMkSurfaceApron, EllipseOutline(c, g.rx + 2.5, g.rz + 2.5, angle, 48)});
    hole.areas.push_back({kMkSurfaceGreen, EllipseOutline(c, g.rx, g.rz, angle, 48)});
  }
  hole.areas.push_back({kMkSurfaceApron, EllipseOutline(hole.pin, 15.0, 13.0, angle, 64)});
  hole.areas.push_back({kMkSurfaceGreen, EllipseOutline(hole.pin, 12.0, 10.0, angle, 64)});
  hole.areas.push_back({kMkSurfaceSand, EllipseOutline(along(168, 15), 7.0, 4.5, angle + kPi / 2, 32)});
  hole.areas.push_back({kMkSurfaceSand, EllipseOutline(along(114, -5), 5.0, 3.5, angle, 32)});
  hole.areas.push_back({kMkSurfaceTee, RectangleOutline(along(-2, 0), d, 14.0, 24.0)});

  FitAreasAndExtent(hole);
  DesignRandom random{0x5EED0000ull + 0x0A11u};
  PlaceTrees(hole, random);
  return hole;
}

}  // namespace

const MkHoleModel& MkGetPracticeGround() {
  static const MkHoleModel ground = BuildPracticeGround();
  return ground;
}
