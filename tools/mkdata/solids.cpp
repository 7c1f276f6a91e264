#include "solids.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "files.h"
#include "lebytes.h"
#include "materials.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;
// Picture pixels are about this size (metres): a trunk of 0.2 m radius is four columns wide,
// enough for the ball's 3 x 3 wood count to see it.
constexpr double kShapePixelMetres = 0.1;

// ---- little-endian bytes ----------------------------------------------------------------------

void PutZeros(std::vector<uint8_t>& out, size_t count) { out.insert(out.end(), count, 0); }
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t Fixed(double metres) { return static_cast<int32_t>(std::lround(metres * 65536.0)); }

uint16_t IdWord(uint16_t kind, uint16_t number) {
  return static_cast<uint16_t>((number & 0x3FF) | ((kind & 0x1F) << 10));
}

// ---- placing the furniture ---------------------------------------------------------------------

struct Axis {
  double x, z;
};

Axis Along(double heading) { return {std::cos(heading), std::sin(heading)}; }
Axis Across(double heading) { return {-std::sin(heading), std::cos(heading)}; }

// The point `distance` metres along the centre line from its start, and the line's heading
// there.
void PlaceOnLine(const std::vector<MkPoint>& line, double distance, MkPoint* at, double* heading) {
  double walked = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    const double dx = line[i].x - line[i - 1].x;
    const double dz = line[i].z - line[i - 1].z;
    const double step = std::hypot(dx, dz);
    if (walked + step >= distance || i + 1 == line.size()) {
      const double t = step > 0 ? std::clamp((distance - walked) / step, 0.0, 1.0) : 0.0;
      *at = {line[i - 1].x + dx * t, line[i - 1].z + dz * t};
      *heading = std::atan2(dz, dx);
      return;
    }
    walked += step;
  }
  *at = line.empty() ? MkPoint{} : line.front();
  *heading = -kPi / 2;
}

double LineLength(const std::vector<MkPoint>& line) {
  double length = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    length += std::hypot(line[i].x - line[i - 1].x, line[i].z - line[i - 1].z);
  }
  return length;
}

bool InWater(const MkHoleModel& hole, double x, double z, double grow) {
  for (const MkHoleModel::WaterBody& w : hole.water) {
    const double dx = x - w.centre.x, dz = z - w.centre.z;
    const double c = std::cos(w.angle), s = std::sin(w.angle);
    const double u = (dx * c + dz * s) / (w.radiusX * grow);
    const double v = (-dx * s + dz * c) / (w.radiusZ * grow);
    if (u * u + v * v < 1.0) return true;
  }
  return false;
}

// Whether a footprint of `radius` metres round (x, z) keeps clear of every tree and bush, the
// water and the furniture already placed.
bool Clear(const MkHoleModel& hole, const std::vector<MkFurniture>& placed, double x, double z,
           double radius) {
  for (const MkObject& o : hole.objects) {
    if (std::hypot(o.at.x - x, o.at.z - z) < o.crownRadius + radius + 1.5) return false;
  }
  for (const MkFurniture& f : placed) {
    if (std::hypot(f.at.x - x, f.at.z - z) < radius + std::max(f.length, f.depth) + 2.0) {
      return false;
    }
  }
  return !InWater(hole, x, z, 1.8);
}

// A spot in the rough well off the line of play for a piece of `radius` metres: clear, on
// medium or heavy rough all round, away from the green and the hole's edge, on ground that
// is nearly level. The candidates are tried in a fixed order, so the choice never changes.
bool FindRoughSpot(const MkHoleModel& hole, const std::vector<MkFurniture>& placed,
                   double radius, double fraction, double side, MkPoint* at) {
  const double length = LineLength(hole.centreLine);
  static constexpr double kFractions[] = {0.0, 0.08, -0.08, 0.16, -0.16, 0.24, -0.24};
  static constexpr double kOffsets[] = {16.0, 22.0, 28.0, 34.0, 12.0};
  for (const double df : kFractions) {
    for (const double offset : kOffsets) {
      for (const double sideSign : {side, -side}) {
        MkPoint p;
        double heading = 0;
        PlaceOnLine(hole.centreLine, length * std::clamp(fraction + df, 0.1, 0.9), &p, &heading);
        const Axis b = Across(heading);
        const double reach = hole.fairwayHalfWidth + offset;
        const MkPoint c{p.x + b.x * reach * sideSign, p.z + b.z * reach * sideSign};
        const MkExtent& e = hole.extent;
        if (c.x < e.minX + 10 || c.x > e.maxX - 10 || c.z < e.minZ + 10 || c.z > e.maxZ - 10) {
          continue;
        }
        if (std::hypot(c.x - hole.green.centre.x, c.z - hole.green.centre.z) < 35.0) continue;
        if (!Clear(hole, placed, c.x, c.z, radius)) continue;
        bool rough = true;
        double low = 1e300, high = -1e300;
        for (int k = 0; k < 9 && rough; ++k) {
          const double dx = k == 8 ? 0 : radius * std::cos(k * kPi / 4);
          const double dz = k == 8 ? 0 : radius * std::sin(k * kPi / 4);
          const uint16_t surface = hole.SurfaceAt(c.x + dx, c.z + dz);
          rough = surface == kMkSurfaceMediumRough || surface == kMkSurfaceHeavyRough;
          const double y = hole.HeightAt(c.x + dx, c.z + dz);
          low = std::min(low, y);
          high = std::max(high, y);
        }
        if (!rough || high - low > 1.0) continue;
        *at = c;
        return true;
      }
    }
  }
  return false;
}

MkPoint Offset(MkPoint p, Axis a, double along, Axis b, double across) {
  return {p.x + a.x * along + b.x * across, p.z + a.z * along + b.z * across};
}

// ---- the shelter -------------------------------------------------------------------------

constexpr double kShelterSink = 0.3;      // walls start below the ground, so no gap on a slope
constexpr double kShelterWall = 2.2;      // eaves
constexpr double kShelterRidge = 3.1;

// Adds the closed hut of `f` to the mesh arrays: two pentagonal gable walls, two side walls
// and two roof faces, each wound so that its normal (m1 - m0) x (m2 - m0) points outward.
void AddShelterMesh(const MkFurniture& f, MkHoleSolids* solids, MkCollSolid* mesh) {
  const Axis a = Along(f.heading), b = Across(f.heading);
  const double hl = f.length / 2, hd = f.depth / 2;
  auto vertex = [&](double u, double v, double y) -> std::array<double, 3> {
    return {a.x * u + b.x * v, y, a.z * u + b.z * v};
  };
  const uint32_t base = static_cast<uint32_t>(solids->vertices.size());
  const std::array<std::array<double, 3>, 10> v = {
      vertex(-hl, -hd, -kShelterSink), vertex(hl, -hd, -kShelterSink),  // 0, 1
      vertex(hl, hd, -kShelterSink),   vertex(-hl, hd, -kShelterSink),   // 2, 3
      vertex(-hl, -hd, kShelterWall),  vertex(hl, -hd, kShelterWall),    // 4, 5
      vertex(hl, hd, kShelterWall),    vertex(-hl, hd, kShelterWall),    // 6, 7
      vertex(-hl, 0, kShelterRidge),   vertex(hl, 0, kShelterRidge)};    // 8, 9
  for (const auto& p : v) solids->vertices.push_back(p);
  const std::vector<std::vector<uint32_t>> faces = {
      {0, 3, 7, 8, 4},  // gable at -length
      {1, 5, 9, 6, 2},  // gable at +length
      {0, 4, 5, 1},     // side at -depth
      {3, 2, 6, 7},     // side at +depth
      {4, 8, 9, 5},     // roof at -depth
      {7, 6, 9, 8},     // roof at +depth
  };
  const std::array<double, 3> centre = {0, (kShelterRidge - kShelterSink) / 2, 0};
  mesh->firstFaceWord = static_cast<int32_t>(solids->faceWords.size());
  mesh->faceCount = static_cast<int32_t>(faces.size());
  for (std::vector<uint32_t> face : faces) {
    // Check the winding against the hut's centre and turn the face round when it is inward.
    const auto& p = v[face[0]];
    const auto& q = v[face[1]];
    const auto& r = v[face[2]];
    const double e1[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double e2[3] = {r[0] - p[0], r[1] - p[1], r[2] - p[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    double mid[3] = {0, 0, 0};
    for (uint32_t index : face) {
      for (int k = 0; k < 3; ++k) mid[k] += v[index][static_cast<size_t>(k)] / face.size();
    }
    const double out = (mid[0] - centre[0]) * n[0] + (mid[1] - centre[1]) * n[1] +
                       (mid[2] - centre[2]) * n[2];
    if (out < 0) std::reverse(face.begin(), face.end());
    solids->faceWords.push_back(static_cast<uint32_t>(face.size()));
    for (uint32_t index : face) solids->faceWords.push_back(base + index);
  }
  double reach = 0;
  for (const auto& p : v) reach = std::max(reach, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
  mesh->reach = reach;
}

// ---- pictures ------------------------------------------------------------------------------

MkShapePicture DrawShape(const MkObject& object, uint16_t kind, uint16_t number, int width,
                         int height) {
  MkShapePicture shape;
  shape.kind = kind;
  shape.number = number;
  shape.width = width;
  shape.height = height;
  shape.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    // Row 0 is the top; a pixel is sampled at its centre.
    const double y = (height - row - 0.5) / height * object.height;
    for (int column = 0; column < width; ++column) {
      const double x = ((column + 0.5) / width * 2.0 - 1.0) * object.crownRadius;
      shape.pixels[static_cast<size_t>(row) * static_cast<size_t>(width) +
                   static_cast<size_t>(column)] = MkTreePixel(object, x, y);
    }
  }
  return shape;
}

int PixelsFor(double metres, int low, int high) {
  return std::clamp(static_cast<int>(std::lround(metres / kShapePixelMetres)), low, high);
}

// ---- shape encoding ----------------------------------------------------------------------------

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>* out) : out_(out) {}
  // Fields go in from bit 0 of each byte upward, as the game's reader takes them.
  void Put(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (bit_ == 0) out_->push_back(0);
      if ((value >> i) & 1) out_->back() = static_cast<uint8_t>(out_->back() | (1u << bit_));
      bit_ = (bit_ + 1) & 7;
    }
  }
  // Each column starts on a byte of its own.
  void Align() { bit_ = 0; }

 private:
  std::vector<uint8_t>* out_;
  int bit_ = 0;
};

// Encodes one column's pixels after its leading empty ones (`values`, bottom up).
void EncodeColumn(const std::vector<uint8_t>& values, BitWriter* bits) {
  bool single = false;  // inside the 2-bit single-pixel mode
  size_t i = 0;
  while (i < values.size()) {
    const uint8_t v = values[i];
    size_t run = 1;
    while (i + run < values.size() && values[i + run] == v) ++run;
    i += run;
    while (run > 0) {
      if (run >= 4) {
        size_t take = std::min<size_t>(run, 67);
        // Never leave a tail of 1 to 3 that could have gone into this run.
        if (run - take > 0 && run - take < 4) take = run - 4;
        if (single) {
          bits->Put(3, 2);  // back to runs
          single = false;
        }
        bits->Put(static_cast<uint32_t>(((take - 4) << 2) | v), 8);
        run -= take;
      } else {
        if (!single) {
          bits->Put(3, 2);  // into single pixels
          single = true;
        }
        for (; run > 0; --run) bits->Put(v, 2);
      }
    }
  }
}

bool WriteTables(const std::string& folder, int hole, const MkHoleSolids& solids) {
  char hh[8];
  std::snprintf(hh, sizeof hh, "%02d", hole);
  const std::vector<uint8_t> none = MkEncodeSelectionList({});
  return MkMakeFolder(folder) &&
         MkWriteBytes(folder + "/COLL" + hh + ".LST", MkEncodeCollTable(solids)) &&
         MkWriteBytes(folder + "/BMAP" + hh + ".LST", MkEncodePictureTable(solids.pictures)) &&
         MkWriteBytes(folder + "/COLL" + hh + ".HDN", none) &&
         MkWriteBytes(folder + "/BMAP" + hh + ".HDN", none);
}

MkCollSolid FlagPole(double x, double groundY, double z) {
  MkCollSolid pole;
  pole.kind = kMkSolidCylinder;
  pole.number = 0;
  const double yScale = kMkFlagPoleHeight / 5.0;
  pole.scale = {kMkFlagPoleRadius, yScale, kMkFlagPoleRadius};
  pole.material = kMkMaterialMetal;
  // The unit cylinder runs from -2.5 to 2.5: its foot stands on the ground (the game puts
  // it there again on every view, by the same rule).
  pole.position = {x, groundY + std::trunc(2.5 * Fixed(yScale)) / 65536.0, z};
  return pole;
}

}  // namespace

// ---- furniture -----------------------------------------------------------------------------

std::vector<MkFurniture> MkHoleFurniture(const MkHoleModel& hole) {
  std::vector<MkFurniture> placed;
  const MkPoint tee = hole.tees[3];
  double heading = -kPi / 2;
  if (hole.centreLine.size() >= 2) {
    heading = std::atan2(hole.centreLine[1].z - hole.centreLine[0].z,
                         hole.centreLine[1].x - hole.centreLine[0].x);
  }
  const Axis a = Along(heading), b = Across(heading);

  // Beside the back tee: the side away from water, pushed back along the tee line when
  // something stands in the way.
  auto besideTee = [&](MkFurnitureKind kind, double along, double across, double pieceHeading,
                       double length, double depth, double height) {
    MkFurniture f{kind, {}, 0, pieceHeading, length, depth, height};
    const double radius = std::max(length, depth) / 2;
    for (int attempt = 0; attempt < 24; ++attempt) {
      const double side = attempt % 2 == 0 ? 1.0 : -1.0;
      const double back = (attempt / 2) * 3.0;
      const MkPoint p = Offset(tee, a, along - back, b, across * side);
      if (attempt == 23 || (Clear(hole, placed, p.x, p.z, radius) &&
                            hole.SurfaceAt(p.x, p.z) != kMkSurfaceWater)) {
        f.at = p;
        break;
      }
    }
    f.baseY = hole.HeightAt(f.at.x, f.at.z);
    placed.push_back(f);
  };
  besideTee(MkFurnitureKind::kBench, 0.0, 8.5, heading, 1.8, 0.5, 0.5);
  besideTee(MkFurnitureKind::kBallWasher, 2.0, 9.0, heading, 0.2, 0.2, 1.0);
  besideTee(MkFurnitureKind::kHoleSign, 1.0, -8.5, heading + kPi / 2, 1.0, 0.05, 0.8);

  // In the rough: a boulder early on one side, the shelter half way on the other.
  const double side = hole.number % 2 == 0 ? 1.0 : -1.0;
  MkPoint spot;
  MkFurniture boulder{MkFurnitureKind::kBoulder, {}, 0, 0, 1.8, 1.8, 1.2};
  if (!FindRoughSpot(hole, placed, 1.0, 0.3, side, &spot)) spot = Offset(tee, a, -14, b, 6);
  boulder.at = spot;
  boulder.baseY = hole.HeightAt(spot.x, spot.z);
  placed.push_back(boulder);

  MkFurniture shelter{MkFurnitureKind::kShelter, {}, 0, heading, 3.0, 2.4, kShelterRidge};
  if (!FindRoughSpot(hole, placed, 2.2, 0.5, -side, &spot)) spot = Offset(tee, a, -20, b, -8);
  shelter.at = spot;
  shelter.baseY = hole.HeightAt(spot.x, spot.z);
  placed.push_back(shelter);
  return placed;
}

// ---- solids ---------------------------------------------------------------------------------

uint8_t MkTreePixel(const MkObject& object, double x, double y) {
  if (y < 0 || y > object.height || object.crownRadius <= 0) return 0;
  if (object.kind == MkObjectKind::kBush) {
    const double u = x / object.crownRadius;
    const double v = (y - object.height / 2) / (object.height / 2);
    return u * u + v * v <= 1.0 ? 1 : 0;
  }
  if (y < object.trunkHeight) return std::fabs(x) <= object.trunkRadius ? 2 : 0;
  const double crown = object.height - object.trunkHeight;
  const double u = x / object.crownRadius;
  const double v = (y - object.trunkHeight - crown / 2) / (crown / 2);
  return u * u + v * v <= 1.0 ? 1 : 0;
}

MkHoleSolids MkBuildNeutralSolids() {
  MkHoleSolids solids;
  solids.coll.push_back(FlagPole(0, 0, 0));
  return solids;
}

MkHoleSolids MkBuildHoleSolids(const MkHoleModel& hole) {
  MkHoleSolids solids;
  solids.coll.push_back(FlagPole(hole.pin.x, hole.HeightAt(hole.pin.x, hole.pin.z), hole.pin.z));

  auto add = [&solids](uint16_t kind, std::array<double, 3> scale, std::array<double, 3> rotation,
                       uint8_t material, std::array<double, 3> position) -> MkCollSolid& {
    MkCollSolid s;
    s.kind = kind;
    s.number = static_cast<uint16_t>(solids.coll.size());
    s.scale = scale;
    s.rotation = rotation;
    s.material = material;
    s.position = position;
    solids.coll.push_back(s);
    return solids.coll.back();
  };
  for (const MkFurniture& f : MkHoleFurniture(hole)) {
    // A primitive's local x runs along the piece: turning it by minus the heading about y
    // lays it along (cos heading, sin heading).
    const double turn = -f.heading * kDegreesPerRadian;
    switch (f.kind) {
      case MkFurnitureKind::kBench:
        add(kMkSolidBox, {f.length / 10, f.height / 10, f.depth / 10}, {0, turn, 0},
            kMkMaterialWood, {f.at.x, f.baseY + f.height / 2, f.at.z});
        break;
      case MkFurnitureKind::kBallWasher:
        add(kMkSolidCylinder, {f.length / 2, f.height / 5, f.depth / 2}, {0, 0, 0},
            kMkMaterialMetal, {f.at.x, f.baseY + f.height / 2, f.at.z});
        break;
      case MkFurnitureKind::kHoleSign:
        // An upright plate: its square spans x and y, its face looks across the heading.
        add(kMkSolidPlate, {f.length / 10, f.height / 10, f.length / 10}, {0, turn, 0},
            kMkMaterialPlastic, {f.at.x, f.baseY + f.height / 2, f.at.z});
        break;
      case MkFurnitureKind::kBoulder: {
        const double radius = f.length / 2;
        add(kMkSolidSphere, {radius / 5, radius / 5, radius / 5}, {0, 0, 0}, kMkMaterialStone,
            {f.at.x, f.baseY + f.height - radius, f.at.z});
        break;
      }
      case MkFurnitureKind::kShelter: {
        MkCollSolid& mesh = add(kMkSolidMesh, {}, {}, kMkMaterialWood, {f.at.x, f.baseY, f.at.z});
        AddShelterMesh(f, &solids, &mesh);
        break;
      }
    }
  }
  // Water: level plates (turned a quarter about x, so that their squares lie flat) at the
  // water's level, turned with the ellipse: strips across it, each inside the water's outline.
  // One plate over the ellipse's bounding rectangle would also lie over the dry corners round
  // the pond, where the land comes down to the water's level or below it, and a ball at rest
  // there would splash on every shot played from it.
  for (const MkHoleModel::WaterBody& w : hole.water) {
    const double c = std::cos(w.angle), s = std::sin(w.angle);
    for (int strip = 0; strip < kMkWaterStrips; ++strip) {
      // Strip edges across the ellipse, as fractions of its half-size; the outer edge sets
      // the strip's length, so every corner stays in the water.
      const double near = -1.0 + 2.0 * strip / kMkWaterStrips;
      const double far = -1.0 + 2.0 * (strip + 1) / kMkWaterStrips;
      const double edge = std::max(std::fabs(near), std::fabs(far));
      const double halfLength = w.radiusX * std::sqrt(std::max(0.0, 1.0 - edge * edge));
      const double halfWidth = w.radiusZ * (far - near) / 2;
      if (halfLength <= 0) continue;
      const double v = w.radiusZ * (near + far) / 2;
      add(kMkSolidPlate, {halfLength / 5, halfWidth / 5, halfWidth / 5},
          {90.0, -w.angle * kDegreesPerRadian, 0}, kMkMaterialWater,
          {w.centre.x - s * v, w.level, w.centre.z + c * v});
    }
  }

  // Pictures: every object of the model in its order; each tree its own silhouette, the
  // bushes one shared ellipse.
  uint16_t trees = 0;
  bool bushShape = false;
  for (const MkObject& o : hole.objects) {
    MkPictureSolid p;
    p.height = o.height;
    p.halfWidth = o.crownRadius;
    p.position = {o.at.x, o.baseY, o.at.z};
    if (o.kind == MkObjectKind::kBush) {
      p.kind = kMkSolidBush;
      p.number = 1;
      if (!bushShape) {
        // An ellipse filling its rectangle: the same picture for a bush of any size.
        solids.shapes.push_back(DrawShape(o, kMkSolidBush, 1, 40, 24));
        bushShape = true;
      }
    } else {
      p.kind = kMkSolidTree;
      p.number = ++trees;
      solids.shapes.push_back(DrawShape(o, kMkSolidTree, p.number,
                                        PixelsFor(2 * o.crownRadius, 16, 128),
                                        PixelsFor(o.height, 16, 192)));
    }
    solids.pictures.push_back(p);
  }
  return solids;
}

// ---- encoders --------------------------------------------------------------------------------

std::vector<uint8_t> MkEncodeCollTable(const MkHoleSolids& solids) {
  std::vector<uint8_t> out;
  MkAppendU32(out, static_cast<uint32_t>(solids.coll.size()));
  MkAppendU32(out, 0);
  MkAppendU32(out, 0);
  for (const MkCollSolid& s : solids.coll) {
    const size_t start = out.size();
    MkAppendU16(out, IdWord(s.kind, s.number));
    if (s.kind == kMkSolidMesh) {
      MkAppendI32(out, Fixed(s.reach));
      MkAppendI32(out, s.faceCount);
      MkAppendI32(out, s.firstFaceWord);
      out.push_back(s.material);
    } else {
      MkAppendU16(out, 0);  // the shape handle, filled at load time
      MkAppendU16(out, 0);
      for (double scale : s.scale) MkAppendI32(out, Fixed(scale));
      for (double degrees : s.rotation) MkAppendF32(out, static_cast<float>(degrees));
      out.push_back(s.material);
    }
    PutZeros(out, start + 34 - out.size());
    for (double metres : s.position) MkAppendI32(out, Fixed(metres));
  }
  SetU32(out, 4, static_cast<uint32_t>(out.size()));
  for (const auto& v : solids.vertices) {
    for (double metres : v) MkAppendF64(out, metres);
  }
  SetU32(out, 8, static_cast<uint32_t>(out.size()));
  for (uint32_t word : solids.faceWords) MkAppendU32(out, word);
  return out;
}

std::vector<uint8_t> MkEncodePictureTable(const std::vector<MkPictureSolid>& pictures) {
  std::vector<uint8_t> out;
  MkAppendU32(out, static_cast<uint32_t>(pictures.size()));
  PutZeros(out, 8);
  for (const MkPictureSolid& p : pictures) {
    MkAppendU16(out, IdWord(p.kind, p.number));
    MkAppendU16(out, 0);  // the picture's handle, filled at load time
    MkAppendU16(out, p.facesCamera);
    out.push_back(p.materialA);
    out.push_back(p.materialB);
    MkAppendI32(out, Fixed(p.height));
    MkAppendI32(out, Fixed(p.halfWidth));
    MkAppendF32(out, static_cast<float>(p.heading));
    PutZeros(out, 14);
    for (double metres : p.position) MkAppendI32(out, Fixed(metres));
  }
  return out;
}

std::vector<uint8_t> MkEncodeSelectionList(const std::vector<MkSelectionGroup>& groups) {
  std::vector<uint8_t> out;
  for (const MkSelectionGroup& group : groups) {
    MkAppendU16(out, static_cast<uint16_t>(0x8000 | (group.photo & 0x7FFF)));
    for (uint16_t index : group.indices) MkAppendU16(out, static_cast<uint16_t>(index & 0x7FFF));
  }
  MkAppendU16(out, 0xFFFF);
  return out;
}

std::vector<uint8_t> MkEncodeShape(const MkShapePicture& shape) {
  std::vector<uint8_t> out;
  MkAppendU16(out, 7855);
  MkAppendU16(out, 0);
  MkAppendU16(out, static_cast<uint16_t>(shape.width));
  MkAppendU16(out, static_cast<uint16_t>(shape.height));
  const size_t table = out.size();
  PutZeros(out, 4 * (static_cast<size_t>(shape.width) + 1));
  BitWriter bits(&out);
  for (int column = 0; column <= shape.width; ++column) {
    bits.Align();
    uint32_t leading = 0;
    std::vector<uint8_t> values;
    if (column < shape.width) {
      for (int row = shape.height - 1; row >= 0; --row) values.push_back(shape.At(column, row));
      while (leading < values.size() && values[leading] == 0) ++leading;
      // The empty pixels at the top are written too: the reader answers 0 at the end of a
      // column's data, but before that it would take the last byte's padding bits for a
      // code. A whole column keeps every read inside the column's own bytes.
      values.erase(values.begin(), values.begin() + leading);
    }
    SetU32(out, table + 4 * static_cast<size_t>(column),
           static_cast<uint32_t>(out.size()) | (leading << 18));
    EncodeColumn(values, &bits);
  }
  return out;
}

std::string MkShapeFileName(uint16_t kind, uint16_t number) {
  const std::vector<std::string>& names = MkDemoBitmapNames();
  const size_t entry = static_cast<size_t>(kind) - 6;
  const std::string prefix = kind >= 6 && entry < names.size() ? names[entry] : "shape";
  return prefix + std::to_string(number) + ".WTF";
}

bool MkWriteSolidFiles(const std::string& start, const MkCourseModel& course) {
  if (!WriteTables(start + "/DATA/GENERAL", 0, MkBuildNeutralSolids())) return false;
  char number[8];
  std::snprintf(number, sizeof number, "%02d", course.number);
  const std::string installed = start + "/course" + number + "/GENERAL";
  const std::string disc = start + "/cd/TEEMARK/course" + number;
  for (const MkHoleModel& hole : course.holes) {
    const MkHoleSolids solids = MkBuildHoleSolids(hole);
    if (!WriteTables(installed, hole.number, solids) ||
        !WriteTables(disc + "/GENERAL", hole.number, solids)) {
      return false;
    }
    // The pictures lie in the hole's folder on the disc, the folder of its photographs.
    char hh[8];
    std::snprintf(hh, sizeof hh, "%02d", hole.number);
    const std::string folder = disc + "/HOLE" + hh;
    if (!MkMakeFolder(folder)) return false;
    for (const MkShapePicture& shape : solids.shapes) {
      if (!MkWriteBytes(folder + "/" + MkShapeFileName(shape.kind, shape.number),
                     MkEncodeShape(shape))) {
        return false;
      }
    }
  }
  return true;
}
