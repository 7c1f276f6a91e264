/*
 * Tests the collision solids of a golf hole along their whole path: the demo model builds them,
 * the encoders turn them into file bytes, the checkers judge those bytes, and the loader turns
 * them into tables and shared pictures in the game's memory. A second reader of the picture
 * format, written here, checks the encoder and the loaded blocks. The fixture gives each test a
 * scratch disc, a current course and hole, and a memory baseline that must be met again once the
 * solids are freed. Fatal ends run in a child process, whose report the parent then reads from the
 * scratch folder.
 */
#include "core/bytes.h"
#include "core/gamecfg.h"
#include "course/solids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "course/course.h"
#include "course/materials.h"
#include "play/media.h"
#include "coursemodel.h"
#include "lebytes.h"
#include "materials.h"
#include "platform/files.h"
#include "solids.h"
#include "support/process.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testsupport::ReadFile;
using testsupport::TempFolder;

constexpr double kPi = 3.14159265358979323846;

// Metres to 16.16 fixed point, rounded to the nearest step: 1.5 gives 98304 and -1 gives -65536.
// The loading tests compare these values exactly, so they hold only while the encoders round the
// same way.
i32 Fix(double metres) { return static_cast<i32>(std::lround(metres * 65536.0)); }

// ---- a .WTF reader written from the format's five steps, bounded by the block ----------------

class ColumnReader {
 public:
  // The column table starts at byte 8 with one 32-bit entry per column and one more that marks the
  // end of the last. The low 18 bits are a byte offset into the file, the 14 above them a count of
  // empty pixels before the first code. Needs a file that passed the checker, since the two
  // entries are read without a bounds test.
  ColumnReader(const uint8_t* file, size_t size, int column) : file_(file), size_(size) {
    const uint32_t entry = ReadLeU32(file + 8 + 4 * column);
    const uint32_t next = ReadLeU32(file + 8 + 4 * (column + 1));
    bit_ = static_cast<size_t>(entry & 0x3FFFF) * 8;
    end_ = static_cast<size_t>(next & 0x3FFFF) * 8;
    n_ = static_cast<int>(entry >> 18);
  }
  // Gives the next pixel going up the column. v_ holds the value of the current run, or 3 while
  // pixels are coded singly in 2 bits each; n_ is what is left of the run. The leading empty
  // pixels need no code of their own, because v_ starts at 0 and n_ at their count.
  int Read() {
    // A column may stop coding early: once its data is used up, the remaining pixels read as 0 and
    // the position no longer moves, so Overran() stays false.
    if (n_ == 0 && AtEnd()) return 0;
    if (v_ == 3) {
      // In single-pixel mode the bits 11 are no pixel but the way out. The mode ends here, and the
      // code that follows is read below in the same call, so the caller still gets a pixel.
      if ((Peek() & 3) == 3) {
        bit_ += 2;
        v_ = 0;
        n_ = 0;
        if (AtEnd()) return 0;
      }
    }
    if (n_ < 1 && v_ != 3) {
      const uint32_t b = Peek();
      // A run is one byte, value in the low 2 bits and length minus 4 in the upper 6. So 0x06 is
      // five pixels of value 2, and lengths go from 4 to 67. Low bits of 11 take only 2 bits and
      // switch to single pixels.
      if ((b & 3) < 3) {
        bit_ += 8;
        v_ = static_cast<int>(b & 3);
        n_ = static_cast<int>(b >> 2) + 4;
      } else {
        bit_ += 2;
        v_ = 3;
        n_ = 0;
      }
    }
    if (v_ != 3) {
      --n_;
      return v_;
    }
    if (AtEnd()) return 0;
    const uint32_t b = Peek();
    bit_ += 2;
    // Four set bits can be met here only straight after the switch to single pixels, since on
    // later calls the test at the top takes a leading 11 as the way out. They count as one empty
    // pixel and use up 4 bits instead of 2.
    if ((b & 15) != 15) {
      n_ = 0;
      return static_cast<int>(b & 3);
    }
    bit_ += 2;
    n_ = 0;
    return 0;
  }
  // Ending exactly on the next column's start is fine; only a code that reaches beyond it counts.
  bool Overran() const { return bit_ > end_; }

 private:
  bool AtEnd() const { return bit_ >= end_; }
  // The next 8 bits from any bit position, lowest bit first. Bytes beyond the file read as zero,
  // so looking ahead near the last byte stays inside the buffer.
  uint32_t Peek() const {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i) {
      const size_t at = bit_ / 8 + i;
      if (at < size_) word |= static_cast<uint32_t>(file_[at]) << (8 * i);
    }
    return (word >> (bit_ % 8)) & 0xFF;
  }
  const uint8_t* file_;
  size_t size_;
  size_t bit_ = 0;
  size_t end_ = 0;
  int v_ = 0;
  int n_ = 0;
};

// The whole picture, row 0 at the top (as MkShapePicture holds it).
std::vector<uint8_t> DecodeShape(const uint8_t* file, size_t size, int* width, int* height) {
  *width = static_cast<int16_t>(ReadLeU16(file + 4));
  *height = static_cast<int16_t>(ReadLeU16(file + 6));
  std::vector<uint8_t> pixels(static_cast<size_t>(*width) * static_cast<size_t>(*height));
  // Columns are stored from the bottom pixel upwards, so the row counts down while the reader
  // moves on. Each column gets a fresh reader, and no state carries over from its neighbour.
  for (int c = 0; c < *width; ++c) {
    ColumnReader reader(file, size, c);
    for (int r = *height - 1; r >= 0; --r) {
      pixels[static_cast<size_t>(r) * static_cast<size_t>(*width) + static_cast<size_t>(c)] =
          static_cast<uint8_t>(reader.Read());
    }
    EXPECT_FALSE(reader.Overran()) << "column " << c;
  }
  return pixels;
}

// The pixel the ball-path test reads for a point x, y metres (across, up) of a picture with
// half-width w and height h metres: column w - trunc(x / W x w / 2 + trunc(w / 2)), row
// trunc(h - 1 - h y / H), reached by skipping h - r - 1 pixels from the column's start.
int BallPixel(const uint8_t* file, size_t size, double W, double H, double x, double y) {
  const int w = static_cast<int16_t>(ReadLeU16(file + 4));
  const int h = static_cast<int16_t>(ReadLeU16(file + 6));
  // Column and row for a picture of 8 x 16 pixels with W = 2 and H = 8: the point x = 1, y = 4
  // gives k = 8 - trunc(2 + 4) = 2 and r = trunc(15 - 8) = 7, reached after skipping 8 pixels. A
  // positive x therefore lands in the left half of the picture.
  const int k = w - static_cast<int>(std::trunc(x / W * w / 2 + std::trunc(w / 2.0)));
  const int r = static_cast<int>(std::trunc(h - 1 - h * y / H));
  // The edges are not symmetric: x = W gives column 0, but x = -W gives column w, which is
  // outside. Such points return -1, which no pixel value can equal.
  if (k < 0 || k >= w || r < 0 || r >= h) return -1;
  ColumnReader reader(file, size, k);
  for (int skip = 0; skip < h - r - 1; ++skip) reader.Read();
  return reader.Read();
}

// ---- fixtures ----------------------------------------------------------------------------

MkShapePicture FilledShape(uint16_t kind, uint16_t number, int width, int height, uint8_t value) {
  // Every pixel gets the same value. In these pictures 0 is empty, 1 foliage and 2 wood, as the
  // demo tree's silhouette test reads them.
  MkShapePicture shape;
  shape.kind = kind;
  shape.number = number;
  shape.width = width;
  shape.height = height;
  shape.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), value);
  return shape;
}

// Stands at height 0 and is 8 m tall and 4 m wide. Both sizes have to be above zero, because the
// table check refuses a picture solid without a size.
MkPictureSolid Picture(uint16_t kind, uint16_t number, double x, double z) {
  MkPictureSolid p;
  p.kind = kind;
  p.number = number;
  p.height = 8;
  p.halfWidth = 2;
  p.position = {x, 0, z};
  return p;
}

// A small collision table: the pole, a box, a plate and a two-face mesh.
MkHoleSolids SmallHole() {
  // The neutral solids bring record 0, the flag pole that every collision table must start with.
  // The tests rely on the order that follows: box 1, plate 2, mesh 3. They also rely on the size
  // of the records, 12 + 4 x 46 = 196 bytes with the header.
  MkHoleSolids s = MkBuildNeutralSolids();
  MkCollSolid box;
  box.kind = kMkSolidBox;
  box.number = 1;
  box.scale = {0.2, 0.2, 0.2};
  box.material = kMkMaterialStone;
  box.position = {5, 1, 5};
  s.coll.push_back(box);
  // Copied from the box, so the plate shares its scale, material and position; only kind, number
  // and rotation differ.
  MkCollSolid plate = box;
  plate.kind = kMkSolidPlate;
  plate.number = 2;
  plate.rotation = {90, 0, 0};
  s.coll.push_back(plate);
  MkCollSolid mesh;
  mesh.kind = kMkSolidMesh;
  mesh.number = 3;
  mesh.reach = 2;
  mesh.faceCount = 2;
  mesh.firstFaceWord = 0;
  mesh.material = kMkMaterialWood;
  s.coll.push_back(mesh);
  s.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Each face is a corner count followed by that many vertex indexes: a triangle in words 0 to 3
  // and a quad in words 4 to 8. The damage tests aim at these 9 words and 4 vertices by position,
  // so changing them here means changing the offsets there.
  s.faceWords = {3, 0, 1, 2, 4, 0, 1, 2, 3};
  // Two pictures with different numbers, so a test that loads this table must first write both
  // tree1 and tree2 to the scratch disc.
  s.pictures = {Picture(kMkSolidTree, 1, 0, 0), Picture(kMkSolidTree, 2, 4, 0)};
  return s;
}

// Puts file bytes into a block of the game's memory, as the loader expects them. The block then
// belongs to whoever takes the handle; the loader frees it with the hole, or at once when it has
// no use for it. EXPECT is used because ASSERT cannot stand in a function that returns a value.
MemHandle Block(const Bytes& bytes) {
  MemHandle handle = 0;
  void* data = nullptr;
  EXPECT_EQ(MemAllocateMemory(static_cast<u32>(bytes.size()), &handle, &data, MID_FILELOAD, 0), 0);
  std::memcpy(data, bytes.data(), bytes.size());
  return handle;
}

// Looks up the block behind a handle. The pointer is fetched anew after each load, as a load of
// another hole frees the earlier tables.
template <typename T>
T* Pointer(MemHandle handle) {
  T* p = nullptr;
  EXPECT_EQ(MemGetPointerFromID(handle, &p), 0);
  return p;
}

// Gives each test a scratch C: and D: drive, course 3 and hole 5 as the current ones, and a check
// that all the game memory it used was given back.
class SolidsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The memory pool lives for the whole process, so only the first test to get here sets it up
    // and later ones find it ready.
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(root_ / "run");
    // The folder has to agree with the current course and hole set below, since the loader builds
    // its picture path from those two. It asks for hole05 in lower case, so the load also counts
    // on the case of the name making no difference.
    std::filesystem::create_directories(root_ / "cd/TEEMARK/course03/HOLE05");
    std::filesystem::current_path(root_ / "run");  // where a fatal error writes error.txt
    fs::ClearDrives();
    fs::SetDriveRoot('C', root_.path(), fs::DriveClass::Fixed);
    fs::SetDriveRoot('D', root_ / "cd", fs::DriveClass::CdRom);
    GcfSetDataPath(7, "D:\\TEEMARK\\");
    // Must come before any load: the material text gives each kind of solid its picture name, and
    // a picture solid whose kind has none is refused.
    ColParseMaterials(MkMaterialsText());
    CrsSetCurrentCourse(3);
    CrsSetCurrentHole(5);
    CrsSetDiscQuestion([](const char*) -> u32 { return 0; });
    // Taken last, so that memory which the setup itself keeps, such as for the materials, does not
    // count as left behind.
    baseline_ = MemGetUsage(nullptr);
  }
  void TearDown() override {
    // Frees before it measures, so a test may end with its solids still loaded. For a test that
    // has freed them already this does nothing.
    ColFreeHoleSolids();
    EXPECT_EQ(MemGetUsage(nullptr), baseline_) << "blocks left behind";
    CrsSetDiscQuestion(nullptr);
    GcfSetDataPath(7, "");
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
    // Leaves the scratch folder before the members are destroyed, so the process does not stay in
    // a working directory that may go away with root_.
    std::filesystem::current_path(previous_);
  }

  // The file name comes from kind and number, as in tree2.WTF, so a shape is found by a picture
  // solid only when both agree.
  void WriteShape(const MkShapePicture& shape) {
    const Bytes bytes = MkEncodeShape(shape);
    WriteRaw(MkShapeFileName(shape.kind, shape.number), bytes);
  }
  // Writes the bytes as they are, which lets a test place a damaged picture. The folder is fixed
  // to hole 5 and does not follow a test that changes the current hole.
  void WriteRaw(const std::string& name, const Bytes& bytes) {
    testsupport::WriteFile(root_ / ("cd/TEEMARK/course03/HOLE05/" + name),
                           std::string(bytes.begin(), bytes.end()));
  }
  // Takes file contents instead of handles and passes ownership of all four blocks to the loader.
  // The default selection lists hold just the end mark 0xFFFF, so they name no photograph.
  void Load(const Bytes& coll, const Bytes& bmap, const Bytes& collHidden = {0xFF, 0xFF},
            const Bytes& bmapHidden = {0xFF, 0xFF}) {
    ColLoadHoleSolids(Block(coll), Block(bmap), Block(collHidden), Block(bmapHidden));
  }
  // The report lies in the run folder because SetUp made that the working directory. It is written
  // by the child process, and each further fatal end in a test is read after its own child has
  // finished.
  std::string CrashText() const { return ReadFile(root_ / "run/error.txt"); }

  TempFolder root_;
  std::filesystem::path previous_;
  u32 baseline_ = 0;
};

// Runs `statement` in a child that must end with the free-text code 91, its report kept out
// of the test's output; the caller then reads CrashText().
#define EXPECT_FATAL(statement)                \
  EXPECT_EXIT(                                  \
      {                                         \
        std::freopen("out.txt", "w", stdout);   \
        statement;                              \
      },                                        \
      ::testing::ExitedWithCode(91), "")

// ---- the demo course's solids, as mkdata builds them ---------------------------------------

TEST(DemoSolids, CollisionTablesHoldThePoleTheFurnitureAndTheWater) {
  const MkCourseModel& course = MkGetDemoCourse();
  int waterHoles = 0;
  for (const MkHoleModel& hole : course.holes) {
    SCOPED_TRACE("hole " + std::to_string(hole.number));
    const MkHoleSolids solids = MkBuildHoleSolids(hole);
    const std::vector<MkFurniture> furniture = MkHoleFurniture(hole);
    // Each pond: the strips that have a length (the two at its tips have none).
    ASSERT_EQ(solids.coll.size(), 1 + furniture.size() + hole.water.size() * (kMkWaterStrips - 2));

    // Record 0: the pole, a thin cylinder standing on the pin.
    const MkCollSolid& pole = solids.coll[0];
    EXPECT_EQ(pole.kind, kMkSolidCylinder);
    EXPECT_NEAR(pole.position[0], hole.pin.x, 1e-9);
    EXPECT_NEAR(pole.position[2], hole.pin.z, 1e-9);
    // A cylinder is 5 units tall at scale 1 and is placed by its middle. Half its height is thus
    // 2.5 x scale, and taking that off the middle must give the ground at the pin.
    EXPECT_NEAR(pole.position[1] - 2.5 * pole.scale[1], hole.HeightAt(hole.pin.x, hole.pin.z), 1e-4);
    EXPECT_NEAR(5 * pole.scale[1], kMkFlagPoleHeight, 1e-9);

    // One of each kind of furniture, each on the model's ground and clear of its trees.
    const uint16_t kinds[] = {kMkSolidBox, kMkSolidCylinder, kMkSolidPlate, kMkSolidSphere,
                              kMkSolidMesh};
    // Has to stop the test on failure, as the loop below uses the same index for the furniture,
    // the five kinds and the records after the pole.
    ASSERT_EQ(furniture.size(), 5u);
    for (size_t i = 0; i < furniture.size(); ++i) {
      const MkFurniture& f = furniture[i];
      const MkCollSolid& s = solids.coll[1 + i];
      EXPECT_EQ(s.kind, kinds[i]);
      EXPECT_NEAR(s.position[0], f.at.x, 1e-9);
      EXPECT_NEAR(s.position[2], f.at.z, 1e-9);
      EXPECT_DOUBLE_EQ(f.baseY, hole.HeightAt(f.at.x, f.at.z));
      EXPECT_NE(hole.SurfaceAt(f.at.x, f.at.z), kMkSurfaceWater);
      EXPECT_NE(hole.SurfaceAt(f.at.x, f.at.z), kMkSurfaceFairway);
      for (const MkObject& o : hole.objects) {
        // The gap must exceed the crown radius plus half the longer side: a 3 m by 1 m piece near
        // a crown of 2 m needs more than 3.5 m from the tree's middle.
        EXPECT_GT(std::hypot(o.at.x - f.at.x, o.at.z - f.at.z),
                  o.crownRadius + std::max(f.length, f.depth) / 2)
            << "furniture " << i << " stands in a tree";
      }
    }
    // The bench is a box of its size, resting on the ground.
    const MkCollSolid& bench = solids.coll[1];
    // A box measures 10 units along each axis at scale 1 and is placed by its middle, so its
    // length is 10 x scale and its underside lies 5 x scale below its position.
    EXPECT_NEAR(10 * bench.scale[0], furniture[0].length, 1e-9);
    EXPECT_NEAR(bench.position[1] - 5 * bench.scale[1], furniture[0].baseY, 1e-9);

    // Water: level plates at the water's level, every corner inside the water's outline (a
    // plate over dry land would splash a ball resting there on every shot), and together over
    // most of the water. Worked in the plates' own units the game's way: turn (z, x) by minus
    // the y rotation, then (y, z) by minus the x rotation, then divide by the scales; a point
    // is under a plate when both coordinates lie within 5.
    const size_t firstPlate = 1 + furniture.size();
    for (size_t w = 0; w < hole.water.size(); ++w) {
      const MkHoleModel::WaterBody& body = hole.water[w];
      const auto underPlate = [&](const MkCollSolid& plate, double x, double z) {
        // The divisor turns degrees into radians. It differs from 180 / pi by less than 0.000001,
        // far too little to move a grid point across a plate's edge by a visible amount.
        const double ry = -plate.rotation[1] / 57.29577866666166;
        x -= plate.position[0];
        z -= plate.position[2];
        const double z1 = z * std::cos(ry) - x * std::sin(ry);
        const double x1 = z * std::sin(ry) + x * std::cos(ry);
        // The leading 0 is the point's height above the plate, and the fixed quarter turn is the
        // plate's 90 degree x rotation, which the loop below checks. The result is simply z1, so
        // with a scale of 0.4 a plate reaches 2 m to each side of its middle.
        const double y2 = 0 * std::cos(-kPi / 2) - z1 * std::sin(-kPi / 2);
        return std::fabs(x1 / plate.scale[0]) <= 5.0 && std::fabs(y2 / plate.scale[1]) <= 5.0;
      };
      // Turns the point into the ellipse's own axes and divides by the radii, so the outline lies
      // at 1. grow widens it by a hair, so that grid points exactly on the edge count as water
      // despite rounding.
      const auto inWater = [&](double x, double z, double grow) {
        const double dx = x - body.centre.x, dz = z - body.centre.z;
        const double u = (dx * std::cos(body.angle) + dz * std::sin(body.angle)) / body.radiusX;
        const double v = (-dx * std::sin(body.angle) + dz * std::cos(body.angle)) / body.radiusZ;
        return u * u + v * v < grow * grow;
      };
      const size_t plates = kMkWaterStrips - 2;
      for (size_t k = 0; k < plates; ++k) {
        // Plates stand pond by pond after the furniture, with the same number for each pond, so
        // the first plate of pond w is w x plates further on.
        const MkCollSolid& plate = solids.coll[firstPlate + w * plates + k];
        EXPECT_EQ(plate.kind, kMkSolidPlate);
        EXPECT_EQ(plate.material, kMkMaterialWater);
        EXPECT_DOUBLE_EQ(plate.rotation[0], 90.0);
        EXPECT_DOUBLE_EQ(plate.position[1], body.level);
      }
      // A grid over the ellipse's bounding rectangle, 1/40 of each half-size apart: no dry point
      // (outside the outline) under a plate; at least 85 % of the water under one (strips whose
      // length is set by their outer edge cover 89 % of an ellipse in 15 strips).
      int water = 0, covered = 0;
      for (int i = -40; i <= 40; ++i) {
        for (int j = -40; j <= 40; ++j) {
          const double u = body.radiusX * i / 40.0, v = body.radiusZ * j / 40.0;
          // The reverse of the turn in inWater: u and v run along the pond's axes and are turned
          // into the course's x and z. The grid's corners, where i and j are both 40, fall outside
          // the ellipse and so test dry land.
          const double x = body.centre.x + u * std::cos(body.angle) - v * std::sin(body.angle);
          const double z = body.centre.z + u * std::sin(body.angle) + v * std::cos(body.angle);
          bool under = false;
          for (size_t k = 0; k < plates && !under; ++k) {
            under = underPlate(solids.coll[firstPlate + w * plates + k], x, z);
          }
          if (!inWater(x, z, 1.0 + 1e-9)) {
            EXPECT_FALSE(under) << "a plate over dry land at " << x << ", " << z;
          } else {
            ++water;
            covered += under ? 1 : 0;
          }
        }
      }
      EXPECT_GE(covered, water * 85 / 100);
    }
    if (!hole.water.empty()) ++waterHoles;
  }
  // Without this the water checks would pass unnoticed on a course with no ponds, because their
  // loops would never run.
  EXPECT_GT(waterHoles, 0) << "no hole has a water plate";
}

TEST(DemoSolids, TheShelterIsAClosedHutWithOutwardFaces) {
  for (const MkHoleModel& hole : MkGetDemoCourse().holes) {
    const MkHoleSolids solids = MkBuildHoleSolids(hole);
    const auto mesh = std::find_if(solids.coll.begin(), solids.coll.end(),
                                   [](const MkCollSolid& s) { return s.kind == kMkSolidMesh; });
    // Has to come before the mesh is used, since the search gives the end iterator when a hole has
    // no mesh.
    ASSERT_NE(mesh, solids.coll.end());
    ASSERT_EQ(mesh->faceCount, 6);
    // Faces have no fixed size, so the walk goes from one to the next by the count that leads each
    // face: a quad moves it on by 5 words.
    size_t word = static_cast<size_t>(mesh->firstFaceWord);
    double reach = 0;
    for (int face = 0; face < mesh->faceCount; ++face) {
      const uint32_t n = solids.faceWords[word];
      ASSERT_TRUE(n >= 3 && n <= 5);
      std::vector<std::array<double, 3>> v;
      for (uint32_t k = 0; k < n; ++k) v.push_back(solids.vertices[solids.faceWords[word + 1 + k]]);
      word += 1 + n;
      // (m1 - m0) x (m2 - m0) must point away from the hut's middle: the ball bounces off the
      // outside of a face only.
      const double a[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
      const double b[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
      const double nx = a[1] * b[2] - a[2] * b[1], ny = a[2] * b[0] - a[0] * b[2],
                   nz = a[0] * b[1] - a[1] * b[0];
      double mid[3] = {0, 0, 0};
      for (const auto& p : v) {
        // Adds up the average of the corners, which is a point on the face, while the line below
        // keeps the largest distance of a corner from the mesh's own origin.
        for (int k = 0; k < 3; ++k) mid[k] += p[static_cast<size_t>(k)] / n;
        reach = std::max(reach, std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
      }
      // The hut's middle is taken as 1.4 m above its origin. A floor at height 0 with its normal
      // pointing down gives (0 - 1.4) x -1, which is positive as required; with its corners in the
      // opposite order it would be negative.
      EXPECT_GT(mid[0] * nx + (mid[1] - 1.4) * ny + mid[2] * nz, 0) << "face " << face;
      // Every corner lies in the face's plane (the edge tests assume a flat polygon).
      for (const auto& p : v) {
        // The normal is not brought to length 1, so this is the distance from the plane times the
        // normal's length; for a flat face it is zero either way.
        const double d = (p[0] - v[0][0]) * nx + (p[1] - v[0][1]) * ny + (p[2] - v[0][2]) * nz;
        EXPECT_NEAR(d, 0, 1e-9);
      }
    }
    // The stored reach must be the distance to the farthest corner: a smaller one would leave part
    // of the hut outside it.
    EXPECT_NEAR(mesh->reach, reach, 1e-9);
  }
}

TEST(DemoSolids, PicturesAreTheModelsTreesAndBushes) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  const MkHoleSolids solids = MkBuildHoleSolids(hole);
  // Pictures and model objects are compared by the same index, so their counts have to agree
  // before the loop.
  ASSERT_EQ(solids.pictures.size(), hole.objects.size());
  size_t trees = 0, bushes = 0;
  for (size_t i = 0; i < hole.objects.size(); ++i) {
    const MkObject& o = hole.objects[i];
    const MkPictureSolid& p = solids.pictures[i];
    EXPECT_EQ(p.kind, o.kind == MkObjectKind::kTree ? kMkSolidTree : kMkSolidBush);
    EXPECT_EQ(p.height, o.height);
    EXPECT_EQ(p.halfWidth, o.crownRadius);
    EXPECT_EQ(p.position[0], o.at.x);
    EXPECT_EQ(p.position[1], o.baseY);
    EXPECT_EQ(p.position[2], o.at.z);
    EXPECT_EQ(p.facesCamera, 1);
    EXPECT_EQ(p.materialA, kMkMaterialFoliage);
    EXPECT_EQ(p.materialB, kMkMaterialWood);
    (o.kind == MkObjectKind::kTree ? trees : bushes)++;
  }
  // With a single bush the count below would hold even if each bush had its own picture, so at
  // least two are needed to show the sharing.
  ASSERT_GT(bushes, 1u);
  EXPECT_EQ(solids.shapes.size(), trees + 1) << "one picture per tree, one for all bushes";
}

TEST(DemoSolids, ShapesSurviveTheirEncoding) {
  // Patterns that exercise every code: long runs, runs of 67 and 68, single pixels of each
  // value, a value right after the escape, empty columns and full ones.
  MkShapePicture shape = FilledShape(kMkSolidTree, 1, 9, 150, 0);
  // A fixed seed makes the random columns the same on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int c = 0; c < shape.width; ++c) {
    for (int r = 0; r < shape.height; ++r) {
      uint8_t value = 0;
      switch (c) {
        case 0: value = 0; break;
        case 1: value = 1; break;
        // 68 pixels of 2, then 67 of 1, then 15 empty ones. One run code holds at most 63 + 4 = 67
        // pixels, so the first stretch has to be split and the second just fits.
        case 2: value = r < 68 ? 2 : (r < 135 ? 1 : 0); break;
        case 3: value = static_cast<uint8_t>(r % 3); break;
        // Pairs of equal pixels, shorter than the 4 pixels a run code needs at least.
        case 4: value = static_cast<uint8_t>((r / 2) % 3); break;
        // Only the bottom pixel is set. As columns are read from the bottom, its value comes first
        // and everything after it is empty.
        case 5: value = r == 149 ? 2 : 0; break;
        default: value = static_cast<uint8_t>(random() % 3); break;
      }
      shape.pixels[static_cast<size_t>(r) * 9 + static_cast<size_t>(c)] = value;
    }
  }
  const Bytes file = MkEncodeShape(shape);
  char problem[256] = {};
  ASSERT_EQ(ColCheckShapeFile(file, "test.WTF", problem, sizeof problem), 0) << problem;
  int w = 0, h = 0;
  // The decoder above shares no code with the encoder, so a matching picture shows that both
  // follow the same format and not merely that one undoes the other.
  EXPECT_EQ(DecodeShape(file.data(), file.size(), &w, &h), shape.pixels);
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 150);
}

// ---- loading the demo data tree ------------------------------------------------------------

class DemoTree : public SolidsTest {
 protected:
  // Keeps the base fixture's materials, course and memory baseline, but points both drives at the
  // built data tree instead of the scratch folder.
  void SetUp() override {
    SolidsTest::SetUp();
    fs::ClearDrives();
    fs::SetDriveRoot('C', TEEMARK_DATA_DIR, fs::DriveClass::Fixed);
    fs::SetDriveRoot('D', std::string(TEEMARK_DATA_DIR) + "/cd", fs::DriveClass::CdRom);
  }
  // Hole 0 comes from the general folder on C:, the others from course 3 on the disc. The current
  // hole is set first because the loader files the data under it, and the four names stand in the
  // order of the loader's parameters.
  void LoadHole(u8 hole) {
    CrsSetCurrentHole(hole);
    const std::string folder = hole == 0 ? "C:\\DATA\\GENERAL\\" : "D:\\TEEMARK\\course03\\GENERAL\\";
    std::array<MemHandle, 4> handles{};
    const char* names[4] = {"COLL%02u.LST", "BMAP%02u.LST", "COLL%02u.HDN", "BMAP%02u.HDN"};
    for (int i = 0; i < 4; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, names[i], static_cast<unsigned>(hole));
      // A failed ASSERT leaves only this method; the calling test goes on and meets its own checks
      // of the loaded hole.
      ASSERT_EQ(FilLoadFile((folder + name).c_str(), &handles[static_cast<size_t>(i)], kFilFatal), 1);
    }
    ColLoadHoleSolids(handles[0], handles[1], handles[2], handles[3]);
  }
};

TEST_F(DemoTree, EveryHoleLoadsAndMatchesTheModel) {
  // Hole 0 is the neutral one, with the pole alone and no pictures, so nothing but the counts
  // needs checking.
  LoadHole(0);
  EXPECT_EQ(ColGetLoadedHole(), 0);
  EXPECT_EQ(ColGetCollCount(), 1);
  EXPECT_EQ(ColGetBmapCount(), 0);
  EXPECT_EQ(ColGetLoadedShapeCount(), 0);
  ColFreeHoleSolids();

  for (const MkHoleModel& hole : MkGetDemoCourse().holes) {
    SCOPED_TRACE("hole " + std::to_string(hole.number));
    LoadHole(static_cast<u8>(hole.number));
    const MkHoleSolids model = MkBuildHoleSolids(hole);
    ASSERT_EQ(ColGetLoadedHole(), hole.number);
    ASSERT_EQ(ColGetCollCount(), model.coll.size());
    ASSERT_EQ(ColGetBmapCount(), hole.objects.size());

    const u8* coll = Pointer<const u8>(ColGetCollTable());
    for (u16 i = 0; i < ColGetCollCount(); ++i) {
      const MkCollSolid& m = model.coll[i];
      const u8* record = ColGetRecord(coll, i);
      ASSERT_EQ(ColSolidKind(ReadLeU16(record)), m.kind);
      // A mesh record is laid out differently from the other kinds and has its own reader, so the
      // kind decides which one may be used.
      const WorldPos at = m.kind == kMkSolidMesh ? ColReadMesh(record).position
                                                  : ColReadPrimitive(record).position;
      EXPECT_EQ(at.x, Fix(m.position[0]));
      EXPECT_EQ(at.y, Fix(m.position[1]));
      EXPECT_EQ(at.z, Fix(m.position[2]));
      if (m.kind != kMkSolidMesh) {
        const ColPrimitive p = ColReadPrimitive(record);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(p.scale[k], Fix(m.scale[static_cast<size_t>(k)]));
        // Rotations are stored as 32-bit floats and not in fixed point, so the model's double is
        // narrowed before the two are compared.
        EXPECT_FLOAT_EQ(p.rotation[1], static_cast<float>(m.rotation[1]));
        EXPECT_EQ(p.material, m.material);
      } else {
        const ColMesh mesh = ColReadMesh(record);
        EXPECT_EQ(mesh.faceCount, m.faceCount);
        EXPECT_EQ(mesh.reach, Fix(m.reach));
      }
    }

    const u8* bmap = Pointer<const u8>(ColGetBmapTable());
    std::vector<MemHandle> shapes;
    for (u16 i = 0; i < ColGetBmapCount(); ++i) {
      const MkObject& o = hole.objects[i];
      const ColPicture p = ColReadPicture(ColGetRecord(bmap, i));
      EXPECT_EQ(p.position.x, Fix(o.at.x));
      EXPECT_EQ(p.position.y, Fix(o.baseY));
      EXPECT_EQ(p.position.z, Fix(o.at.z));
      EXPECT_EQ(p.height, Fix(o.height));
      EXPECT_EQ(p.halfWidth, Fix(o.crownRadius));
      // Stops here because a handle of 0 has no block behind it, and the pixel checks below would
      // read through it.
      ASSERT_NE(p.shape, 0) << "picture " << i << " has no shape";
      shapes.push_back(p.shape);

      // The loaded picture is the object's silhouette, read the way the ball reads it: wood
      // at the foot of the trunk, foliage in the middle of the crown, nothing at a corner.
      const u8* file = Pointer<const u8>(p.shape);
      // The block is slightly longer than the file, by the zero bytes added on loading. For the
      // reader it only bounds the access; the column table says where the data ends.
      const size_t size = MemGetSizeofMemoryBlock(p.shape);
      const double W = o.crownRadius, H = o.height;
      if (o.kind == MkObjectKind::kTree) {
        EXPECT_EQ(BallPixel(file, size, W, H, 0.0, o.trunkHeight / 2), 2);
        EXPECT_EQ(BallPixel(file, size, W, H, 0.0, (o.trunkHeight + H) / 2), 1);
        EXPECT_EQ(BallPixel(file, size, W, H, 0.5 * W, (o.trunkHeight + H) / 2), 1);
      } else {
        EXPECT_EQ(BallPixel(file, size, W, H, 0.0, H / 2), 1);
      }
      // Nearly at the side and just above the ground, a point beside the trunk or below the curve
      // of the bush, so the picture has to be empty there.
      EXPECT_EQ(BallPixel(file, size, W, H, 0.95 * W, 0.03 * H), 0);
    }
    // Every tree its own picture, the bushes one.
    std::sort(shapes.begin(), shapes.end());
    // Works only on the sorted list, as unique drops equal neighbours alone. What is left is one
    // handle for each picture in memory.
    shapes.erase(std::unique(shapes.begin(), shapes.end()), shapes.end());
    EXPECT_EQ(ColGetLoadedShapeCount(), shapes.size());
    EXPECT_EQ(shapes.size(), model.shapes.size());

    // The whole of one tree's picture as mkdata drew it.
    for (u16 i = 0; i < ColGetBmapCount(); ++i) {
      if (hole.objects[i].kind != MkObjectKind::kTree) continue;
      const ColPicture p = ColReadPicture(ColGetRecord(bmap, i));
      const u16 number = ColSolidNumber(p.word);
      // Looked up by number and not by index: the bushes share one shape, so places in the shape
      // list do not follow places in the object list.
      const auto drawn = std::find_if(model.shapes.begin(), model.shapes.end(),
                                      [&](const MkShapePicture& s) {
                                        return s.kind == kMkSolidTree && s.number == number;
                                      });
      ASSERT_NE(drawn, model.shapes.end());
      int w = 0, h = 0;
      EXPECT_EQ(DecodeShape(Pointer<const u8>(p.shape), MemGetSizeofMemoryBlock(p.shape), &w, &h),
                drawn->pixels);
      break;
    }
    ColFreeHoleSolids();
    // Checked inside the loop, so a block left behind is reported with the hole that caused it.
    EXPECT_EQ(MemGetUsage(nullptr), baseline_);
  }
}

// ---- sharing, keeping, selecting -------------------------------------------------------------

TEST_F(SolidsTest, ASharedPictureIsLoadedOnceAndFreedOnce) {
  MkHoleSolids s = SmallHole();
  s.pictures.push_back(Picture(kMkSolidTree, 1, 8, 0));  // shares tree1 with picture 0
  s.pictures.push_back(Picture(kMkSolidBush, 1, 9, 9));
  s.pictures.push_back(Picture(kMkSolidBush, 1, 9, 19));
  MkCollSolid shaped;  // a collision solid that takes tree2's picture
  shaped.kind = kMkSolidTree;
  shaped.number = 2;
  s.coll.push_back(shaped);
  WriteShape(FilledShape(kMkSolidTree, 1, 8, 16, 1));
  WriteShape(FilledShape(kMkSolidTree, 2, 8, 16, 2));
  WriteShape(FilledShape(kMkSolidBush, 1, 8, 8, 1));
  Load(MkEncodeCollTable(s), MkEncodePictureTable(s.pictures));

  ASSERT_EQ(ColGetLoadedShapeCount(), 3);
  const u8* bmap = Pointer<const u8>(ColGetBmapTable());
  const u8* coll = Pointer<const u8>(ColGetCollTable());
  // The word at this offset is the picture's handle in a loaded table, so equal words mean one
  // shared block.
  auto shapeOf = [](const u8* record) { return ReadLeU16(record + kColAtShape); };
  EXPECT_EQ(shapeOf(ColGetRecord(bmap, 0)), shapeOf(ColGetRecord(bmap, 2)));
  EXPECT_EQ(shapeOf(ColGetRecord(bmap, 3)), shapeOf(ColGetRecord(bmap, 4)));
  EXPECT_EQ(shapeOf(ColGetRecord(coll, 4)), shapeOf(ColGetRecord(bmap, 1)));
  EXPECT_NE(shapeOf(ColGetRecord(bmap, 0)), shapeOf(ColGetRecord(bmap, 1)));
  // The mesh keeps its reach: word 1 is only the picture's for shaped kinds.
  EXPECT_EQ(ColReadMesh(ColGetRecord(coll, 3)).reach, Fix(2));
  // A loaded picture carries four zero bytes after the file.
  const MemHandle tree1 = shapeOf(ColGetRecord(bmap, 0));
  EXPECT_EQ(MemGetSizeofMemoryBlock(tree1), MkEncodeShape(FilledShape(6, 1, 8, 16, 1)).size() + 4);

  // Six users, three entries in the loaded-picture list: each picture has one owner entry,
  // so the free below gives each block back once, and the usage coming back to where it was
  // shows that none was left behind.
  ColFreeHoleSolids();
  EXPECT_EQ(MemGetUsage(nullptr), baseline_);
  // A freed handle has size 0, which the tests use as the sign that a block is gone.
  EXPECT_EQ(MemGetSizeofMemoryBlock(tree1), 0u);
  EXPECT_EQ(ColGetLoadedHole(), kColNoHole);
  EXPECT_EQ(ColGetCollTable(), 0);
  EXPECT_EQ(ColGetLoadedShapeCount(), 0);
  ColFreeHoleSolids();  // a second free has nothing left to free
}

TEST_F(SolidsTest, LoadingTheSameHoleAgainKeepsTheFirstLoad) {
  MkHoleSolids s = SmallHole();
  WriteShape(FilledShape(kMkSolidTree, 1, 8, 16, 1));
  WriteShape(FilledShape(kMkSolidTree, 2, 8, 16, 1));
  Load(MkEncodeCollTable(s), MkEncodePictureTable(s.pictures));
  const MemHandle first = ColGetCollTable();
  const u32 usage = MemGetUsage(nullptr);

  // The blocks are made here and not through Load, so that the handles are still known afterwards
  // and each can be seen to be freed.
  const std::array<MemHandle, 4> second = {Block(MkEncodeCollTable(s)),
                                           Block(MkEncodePictureTable(s.pictures)),
                                           Block({0xFF, 0xFF}), Block({0xFF, 0xFF})};
  // The hole is already loaded, so the loader keeps its tables and pictures and frees these four
  // blocks at once. Without that, each repeated load would add to the memory in use.
  ColLoadHoleSolids(second[0], second[1], second[2], second[3]);
  EXPECT_EQ(ColGetCollTable(), first);
  EXPECT_EQ(ColGetLoadedShapeCount(), 2);
  EXPECT_EQ(MemGetUsage(nullptr), usage) << "the second load's blocks were kept";
  for (MemHandle h : second) EXPECT_EQ(MemGetSizeofMemoryBlock(h), 0u);

  // Another hole replaces the first one's data and pictures.
  CrsSetCurrentHole(6);
  std::filesystem::create_directories(root_ / "cd/TEEMARK/course03/HOLE06");
  // This hole has no picture solids, so no picture remains from hole 5 and the count has to fall
  // from 2 to 0.
  Load(MkEncodeCollTable(MkBuildNeutralSolids()), MkEncodePictureTable({}));
  EXPECT_EQ(ColGetLoadedHole(), 6);
  EXPECT_EQ(ColGetLoadedShapeCount(), 0);
  EXPECT_EQ(MemGetSizeofMemoryBlock(first), 0u);
}

TEST_F(SolidsTest, StoredSelectionBitsAndHandlesMeanNothing) {
  MkHoleSolids s = SmallHole();
  WriteShape(FilledShape(kMkSolidTree, 1, 8, 16, 1));
  WriteShape(FilledShape(kMkSolidTree, 2, 8, 16, 1));
  Bytes bmap = MkEncodePictureTable(s.pictures);
  Bytes coll = MkEncodeCollTable(s);
  // Garbage where the game keeps its own words: a selection bit and a "handle" of 1234.
  MkPutU16(bmap, kColListHeaderSize, static_cast<uint16_t>(ReadLeU16(&bmap[kColListHeaderSize]) | 0x8000));
  // The second word of record 0 is where the loader puts the picture's handle. A stored value has
  // to be overwritten, or the game would treat a number from the file as one of its blocks.
  MkPutU16(bmap, kColListHeaderSize + 2, 1234);
  MkPutU16(coll, kColListHeaderSize + kColRecordSize, static_cast<uint16_t>(0x8000 | ReadLeU16(&coll[kColListHeaderSize + kColRecordSize])));
  Load(coll, bmap);
  const ColPicture p = ColReadPicture(Pointer<const u8>(ColGetBmapTable()) + kColListHeaderSize);
  EXPECT_EQ(p.word & kColSelectedBit, 0);
  EXPECT_NE(p.shape, 1234);
  EXPECT_EQ(ColGetLoadedShapeCount(), 2);
  EXPECT_EQ(ReadLeU16(ColGetRecord(Pointer<const u8>(ColGetCollTable()), 1)) & kColSelectedBit, 0);
}

TEST_F(SolidsTest, APhotographSelectsTheSolidsItsGroupsName) {
  MkHoleSolids s = SmallHole();
  s.pictures.push_back(Picture(kMkSolidTree, 1, 8, 0));
  WriteShape(FilledShape(kMkSolidTree, 1, 8, 16, 1));
  WriteShape(FilledShape(kMkSolidTree, 2, 8, 16, 1));
  Load(MkEncodeCollTable(s), MkEncodePictureTable(s.pictures),
       MkEncodeSelectionList({{3, {1, 3}}, {7, {2}}}),
       MkEncodeSelectionList({{2, {0}}, {3, {2, 1}}, {900, {0, 1, 2}}}));
  // Collects the indexes in table order, so a group written as {2, 1} is expected back as {1, 2}.
  auto selected = [](MemHandle table, u16 count) {
    std::vector<int> out;
    const u8* records = Pointer<const u8>(table);
    for (u16 i = 0; i < count; ++i) {
      if (ReadLeU16(ColGetRecord(records, i)) & kColSelectedBit) out.push_back(i);
    }
    return out;
  };
  struct Case {
    u16 photo;
    std::vector<int> coll;
    std::vector<int> bmap;
  };
  // The cases run in this order on the same loaded tables, so each also shows that the one before
  // was cleared, and photo 2 after 900 that a lower number is still found. A group starts with the
  // photo number plus 0x8000, so for 32767 that word would be 0xFFFF, the end mark, and has to
  // select nothing.
  const Case cases[] = {
      {3, {1, 3}, {1, 2}},
      {7, {2}, {}},        // the previous selection is cleared
      {5, {}, {}},         // no group in either list
      {900, {}, {0, 1, 2}},
      {2, {}, {0}},
      {0, {}, {}},
      {32767, {}, {}},
  };
  for (const Case& c : cases) {
    ColSelectSolidsForPhoto(c.photo);
    EXPECT_EQ(selected(ColGetCollTable(), ColGetCollCount()), c.coll) << "photo " << c.photo;
    EXPECT_EQ(selected(ColGetBmapTable(), ColGetBmapCount()), c.bmap) << "photo " << c.photo;
  }
  ColFreeHoleSolids();
  ColSelectSolidsForPhoto(3);  // nothing loaded: nothing to do
}

TEST_F(SolidsTest, PicturesAreLookedForInTheCoursesHoleFolderOnTheDisc) {
  char folder[256];
  // Only the settings are used to build the folder, so it need not exist. Numbers below 10 get a
  // leading zero: hole 7 becomes hole07.
  CrsSetCurrentHole(7);
  ColBuildShapeFolder(folder, sizeof folder);
  EXPECT_STREQ(folder, "D:\\TEEMARK\\course03\\hole07\\");
  CrsSetCurrentCourse(12);
  CrsSetCurrentHole(18);
  ColBuildShapeFolder(folder, sizeof folder);
  EXPECT_STREQ(folder, "D:\\TEEMARK\\course12\\hole18\\");
}

// ---- damaged files -----------------------------------------------------------------------------

struct BadFile {
  const char* what;
  Bytes bytes;
  const char* message;  // a part of the problem text
};

// Runs the checker chosen by kind (0 collision table, 1 picture table, 2 selection list, otherwise
// a picture) and returns its problem text. count is the size of the table that a selection list
// points into, so the default of 5 allows indexes 0 to 4.
std::string Check(const BadFile& bad, int kind, u32 count = 5) {
  char problem[512] = {};
  ErrorCode code = 0;
  switch (kind) {
    case 0: code = ColCheckSolidList(bad.bytes, 1, "COLL05.LST", problem, sizeof problem); break;
    case 1: code = ColCheckSolidList(bad.bytes, 0, "BMAP05.LST", problem, sizeof problem); break;
    case 2: code = ColCheckSelectionList(bad.bytes, count, "COLL05.HDN", problem, sizeof problem); break;
    default: code = ColCheckShapeFile(bad.bytes, "tree1.WTF", problem, sizeof problem); break;
  }
  EXPECT_EQ(code, kErrIncompatibleFile) << bad.what;
  return problem;
}

TEST(SolidChecks, DamagedCollisionTablesAreRefused) {
  const Bytes good = MkEncodeCollTable(SmallHole());
  char problem[256] = {};
  ASSERT_EQ(ColCheckSolidList(good, 1, "COLL05.LST", problem, sizeof problem), 0) << problem;
  const size_t records = kColListHeaderSize;
  const size_t mesh = records + 3 * kColRecordSize;
  // The header holds the number of solids at byte 0, the place of the vertices at byte 4 and that
  // of the face words at byte 8. The places are read from the file, so the cases below still hit
  // their targets if the arrays move.
  const size_t faces = ReadLeU32(&good[8]);
  // Changes a fresh copy, so each case has exactly one fault and cannot be refused because of
  // another.
  auto with = [&good](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // The expected numbers follow from the layout: 40 solids take 12 + 40 x 46 = 1852 bytes. The
  // kind sits from bit 10 upwards, hence 5 << 10. Byte 16 of the faces is word 4, the quad's
  // corner count, and byte 8 is a vertex index, where 4 is one past the last.
  const BadFile cases[] = {
      {"empty header", Bytes(good.begin(), good.begin() + 11), "too short for its header"},
      {"count past the end", with([](Bytes& b) { MkPutU32(b, 0, 40); }), "holds 40 solids, which take 1852 bytes"},
      {"count too large", with([](Bytes& b) { MkPutU32(b, 0, 0x80000000u); }), "at most 32767"},
      {"cut in a record", Bytes(good.begin(), good.begin() + 12 + 46 * 4 - 1), "take 196 bytes, but the file has 195"},
      {"no flag pole", with([](Bytes& b) { MkPutU32(b, 0, 0); }), "record 0 must be the flag pole"},
      {"pole is a mesh", with([&](Bytes& b) { MkPutU16(b, records, 5 << 10); }), "its kind is 5"},
      {"pole is a picture", with([&](Bytes& b) { MkPutU16(b, records, 6 << 10); }), "its kind is 6"},
      {"vertex array beyond the file", with([](Bytes& b) { MkPutU32(b, 4, 100000); }), "mesh arrays"},
      {"face array inside the records", with([](Bytes& b) { MkPutU32(b, 8, 20); }), "mesh arrays"},
      {"negative face count", with([&](Bytes& b) { MkPutU32(b, mesh + kColAtMeshFaces, 0xFFFFFFFFu); }), "none may be negative"},
      {"faces past the words", with([&](Bytes& b) { MkPutU32(b, mesh + kColAtMeshFaces, 3); }), "runs past the 9 face words"},
      {"first face past the words", with([&](Bytes& b) { MkPutU32(b, mesh + kColAtMeshFirstFace, 9); }), "runs past"},
      {"a face of 6 corners", with([&](Bytes& b) { MkPutU32(b, faces, 6); }), "a face of 6 corners"},
      {"a face of 2 corners", with([&](Bytes& b) { MkPutU32(b, faces, 2); }), "a face of 2 corners"},
      {"a face of a huge count", with([&](Bytes& b) { MkPutU32(b, faces + 16, 0x40000000u); }), "corners"},
      {"vertex out of range", with([&](Bytes& b) { MkPutU32(b, faces + 8, 4); }), "names vertex 4 of 4"},
      {"vertex not a number", with([&](Bytes& b) { MkPutU32(b, ReadLeU32(&b[4]) + 4, 0x7FF80000u); }), "not a number"},
      {"zero scale", with([&](Bytes& b) { MkPutU32(b, records + kColRecordSize + kColAtScale + 8, 0); }), "scale of 0 along axis 2"},
      {"rotation not a number", with([&](Bytes& b) { MkPutU32(b, records + kColAtRotation, 0x7FC00000u); }), "rotation that is not a number"},
  };
  for (const BadFile& bad : cases) {
    EXPECT_NE(Check(bad, 0).find(bad.message), std::string::npos)
        << bad.what << ": " << Check(bad, 0);
    EXPECT_NE(Check(bad, 0).find("COLL05.LST"), std::string::npos) << bad.what;
  }
}

TEST(SolidChecks, DamagedPictureTablesAreRefused) {
  const Bytes good = MkEncodePictureTable(SmallHole().pictures);
  char problem[256] = {};
  ASSERT_EQ(ColCheckSolidList(good, 0, "BMAP05.LST", problem, sizeof problem), 0) << problem;
  // Unlike a collision table, which needs its pole, a picture table with a count of 0 is valid.
  ASSERT_EQ(ColCheckSolidList(MkEncodePictureTable({}), 0, "BMAP05.LST", problem, sizeof problem), 0)
      << "a hole may have no pictures";
  const size_t second = kColListHeaderSize + kColRecordSize;
  auto with = [&good](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // 0xFFFF0000 is -65536, which is -1 m in fixed point. 0xFF800000 is minus infinity as a float,
  // so the heading check has to turn down infinities as well, with the same message.
  const BadFile cases[] = {
      {"short", Bytes(good.begin(), good.begin() + 4), "too short"},
      {"count past the end", with([](Bytes& b) { MkPutU32(b, 0, 3); }), "holds 3 solids"},
      {"kind without a picture", with([&](Bytes& b) { MkPutU16(b, second, 2 << 10); }), "picture solid 1 has kind 2"},
      {"no height", with([&](Bytes& b) { MkPutU32(b, second + kColAtHeight, 0); }), "has no size (height 0"},
      {"negative width", with([&](Bytes& b) { MkPutU32(b, second + kColAtHalfWidth, 0xFFFF0000u); }), "half-width -65536"},
      {"heading not a number", with([&](Bytes& b) { MkPutU32(b, second + kColAtHeading, 0xFF800000u); }), "heading that is not a number"},
  };
  for (const BadFile& bad : cases) {
    EXPECT_NE(Check(bad, 1).find(bad.message), std::string::npos) << bad.what << ": " << Check(bad, 1);
  }
}

TEST(SolidChecks, DamagedSelectionListsAreRefused) {
  char problem[256] = {};
  // A valid list with the limits in it: index 4 is the last of 5 solids, photograph 2 has an empty
  // group, and the photograph numbers rise with gaps.
  ASSERT_EQ(ColCheckSelectionList(MkEncodeSelectionList({{1, {0, 4}}, {2, {}}, {30, {3}}}), 5,
                                  "COLL05.HDN", problem, sizeof problem),
            0)
      << problem;
  // Bytes after the end mark are not read.
  ASSERT_EQ(ColCheckSelectionList(Bytes{0xFF, 0xFF, 0x12}, 0, "COLL05.HDN", problem, sizeof problem), 0);
  // Words are 16 bits, low byte first. 0x01 0x80 is 0x8001, the start of photograph 1's group,
  // while 0x02 0x00 is a plain index 2 with no group before it. Photograph numbers must strictly
  // rise, so a repeated one is refused like a falling one.
  const BadFile cases[] = {
      {"empty", {}, "no end mark"},
      {"one byte", {0xFF}, "no end mark"},
      {"cut before the end", {0x01, 0x80, 0x00, 0x00}, "no end mark"},
      {"index past the table", MkEncodeSelectionList({{1, {0, 5}}}), "names solid 5, but the table holds 5"},
      {"index before any group", {0x02, 0x00, 0xFF, 0xFF}, "stands before any photograph's group"},
      {"groups falling", MkEncodeSelectionList({{4, {}}, {3, {}}}), "photograph 3 follows that of photograph 4"},
      {"a group twice", MkEncodeSelectionList({{4, {1}}, {4, {2}}}), "follows"},
  };
  for (const BadFile& bad : cases) {
    EXPECT_NE(Check(bad, 2).find(bad.message), std::string::npos) << bad.what << ": " << Check(bad, 2);
  }
}

TEST(SolidChecks, DamagedPicturesAreRefused) {
  const Bytes good = MkEncodeShape(FilledShape(kMkSolidTree, 1, 4, 10, 1));
  char problem[256] = {};
  ASSERT_EQ(ColCheckShapeFile(good, "tree1.WTF", problem, sizeof problem), 0) << problem;
  auto with = [&good](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // For 4 columns the table has 5 entries and ends at byte 8 + 5 x 4 = 28, so a start at byte 10
  // lies inside it. A width of 3000 needs 8 + 3001 x 4 = 12012 bytes. Column 4 in the messages is
  // the extra entry that ends the last column.
  const BadFile cases[] = {
      {"empty", {}, "Error in 'tree1.WTF' New game with old wtf. See Dorn"},
      {"wrong mark", with([](Bytes& b) { MkPutU16(b, 0, 7856); }), "Error in 'tree1.WTF' New game with old wtf. See Dorn"},
      {"no size", Bytes(good.begin(), good.begin() + 6), "too short"},
      {"no width", with([](Bytes& b) { MkPutU16(b, 4, 0); }), "a picture of 0 x 10"},
      {"negative height", with([](Bytes& b) { MkPutU16(b, 6, 0xFFFF); }), "a picture of 4 x -1"},
      {"table past the end", with([](Bytes& b) { MkPutU16(b, 4, 3000); }), "the column table takes 12012 bytes"},
      {"cut in the table", Bytes(good.begin(), good.begin() + 20), "the column table"},
      {"column past the end", with([](Bytes& b) { MkPutU32(b, 8 + 4 * 2, 0x3FFFF); }), "column 2 starts at byte 262143"},
      {"column inside the table", with([](Bytes& b) { MkPutU32(b, 8, 10); }), "column 0 starts at byte 10"},
      {"columns falling", with([&](Bytes& b) { MkPutU32(b, 8 + 4 * 3, ReadLeU32(&good[8 + 4 * 2]) - 1); }), "column 3 starts"},
      {"end entry past the file", with([](Bytes& b) { MkPutU32(b, 8 + 4 * 4, static_cast<uint32_t>(b.size() + 1)); }), "column 4 starts"},
      {"too many empty pixels", with([](Bytes& b) { MkPutU32(b, 8 + 4, ReadLeU32(&b[8 + 4]) | (11u << 18)); }), "begins with 11 empty pixels, but has 10"},
      {"data cut off", Bytes(good.begin(), good.end() - 1), "column 4 starts"},
  };
  for (const BadFile& bad : cases) {
    EXPECT_NE(Check(bad, 3).find(bad.message), std::string::npos) << bad.what << ": " << Check(bad, 3);
  }
}

TEST(SolidChecks, TruncatedAndGarbledFilesNeverReadOutsideThemselves) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[3];
  const MkHoleSolids solids = MkBuildHoleSolids(hole);
  const Bytes files[4] = {MkEncodeCollTable(solids), MkEncodePictureTable(solids.pictures),
                          MkEncodeSelectionList({{1, {0, 3}}, {9, {2}}}),
                          MkEncodeShape(solids.shapes.front())};
  char problem[512];
  auto check = [&](int kind, const Bytes& bytes) {
    // Each copy is exactly the file's size, so ASan catches any read beyond it.
    switch (kind) {
      case 0: return ColCheckSolidList(bytes, 1, "COLL04.LST", problem, sizeof problem);
      case 1: return ColCheckSolidList(bytes, 0, "BMAP04.LST", problem, sizeof problem);
      case 2: return ColCheckSelectionList(bytes, 6, "COLL04.HDN", problem, sizeof problem);
      default: return ColCheckShapeFile(bytes, "tree1.WTF", problem, sizeof problem);
    }
  };
  std::mt19937 random(1234);
  for (int kind = 0; kind < 4; ++kind) {
    const Bytes& good = files[kind];
    ASSERT_EQ(check(kind, good), 0) << problem;
    // Tries every shorter length down to an empty file, and each must be refused.
    for (size_t length = 0; length < good.size(); ++length) {
      const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
      // Every file ends with what it cannot lose: a record, a mesh's last face word, the end
      // word of a selection list, the last byte that a picture's end entry counts.
      EXPECT_NE(check(kind, cut), 0) << "kind " << kind << " cut to " << length;
    }
    // One to four random bytes are replaced, and the result may still be a valid file. So the
    // return value is not checked, only that the checker ends and stays inside its input.
    for (int round = 0; round < 400; ++round) {
      Bytes garbled = good;
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int c = 0; c < changes; ++c) {
        garbled[random() % garbled.size()] = static_cast<uint8_t>(random());
      }
      check(kind, garbled);
    }
  }
}

// ---- the loader's fatal ends -----------------------------------------------------------------

TEST_F(SolidsTest, ALoaderRefusesDamagedFilesByName) {
  MkHoleSolids s = SmallHole();
  WriteShape(FilledShape(kMkSolidTree, 1, 8, 16, 1));
  WriteShape(FilledShape(kMkSolidTree, 2, 8, 16, 1));
  const Bytes coll = MkEncodeCollTable(s);
  const Bytes bmap = MkEncodePictureTable(s.pictures);

  // The statement runs in the child only, so its blocks are allocated there and the parent's
  // memory still matches the baseline in TearDown.
  EXPECT_FATAL(Load(Bytes(coll.begin(), coll.begin() + 30), bmap));
  EXPECT_NE(CrashText().find("COLL05.LST holds 4 solids, which take 196 bytes, but the file has 30"),
            std::string::npos)
      << CrashText();

  EXPECT_FATAL(Load(MkEncodeCollTable(MkHoleSolids{}), bmap));
  EXPECT_NE(CrashText().find("COLL05.LST holds no solids: record 0 must be the flag pole"),
            std::string::npos)
      << CrashText();

  // The picture table holds solids 0 and 1, so index 2 is the first one past its end.
  EXPECT_FATAL(Load(coll, bmap, {0xFF, 0xFF}, MkEncodeSelectionList({{1, {2}}})));
  EXPECT_NE(CrashText().find("BMAP05.HDN: the group of photograph 1 names solid 2, but the table holds 2"),
            std::string::npos)
      << CrashText();

  // A handle of 0 stands for a table that was never loaded; the loader has to end with the file's
  // name and not look for a block.
  EXPECT_FATAL(ColLoadHoleSolids(Block(coll), 0, Block({0xFF, 0xFF}), Block({0xFF, 0xFF})));
  EXPECT_NE(CrashText().find("BMAP05.LST was not loaded"), std::string::npos) << CrashText();
}

TEST_F(SolidsTest, ALoaderRefusesBadPictures) {
  MkHoleSolids s = SmallHole();
  const Bytes coll = MkEncodeCollTable(s);
  const Bytes bmap = MkEncodePictureTable(s.pictures);
  WriteShape(FilledShape(kMkSolidTree, 1, 8, 16, 1));

  // tree2.WTF is missing: the file layer ends the program naming it.
  EXPECT_FATAL(Load(coll, bmap));
  EXPECT_NE(CrashText().find("tree2.WTF"), std::string::npos) << CrashText();

  Bytes old = MkEncodeShape(FilledShape(kMkSolidTree, 2, 8, 16, 1));
  // Only the mark at the start is changed, so the refusal cannot come from the picture data.
  // Writing the file again replaces the tree2.WTF of the step before.
  MkPutU16(old, 0, 1234);
  WriteRaw("tree2.WTF", old);
  EXPECT_FATAL(Load(coll, bmap));
  EXPECT_NE(CrashText().find("tree2.WTF' New game with old wtf. See Dorn"), std::string::npos)
      << CrashText();

  Bytes cut = MkEncodeShape(FilledShape(kMkSolidTree, 2, 8, 16, 1));
  // For 8 columns the table ends at byte 8 + 9 x 4 = 44, so 30 bytes cut it in the middle.
  cut.resize(30);
  WriteRaw("tree2.WTF", cut);
  EXPECT_FATAL(Load(coll, bmap));
  EXPECT_NE(CrashText().find("tree2.WTF': the column table takes 44 bytes, but the file has 30"),
            std::string::npos)
      << CrashText();
}

TEST_F(SolidsTest, ACollisionSolidNeedsItsPictureFromThePictureTable) {
  MkHoleSolids s = SmallHole();
  MkCollSolid shaped;
  shaped.kind = kMkSolidTree;
  shaped.number = 9;  // no picture solid is tree9
  s.coll.push_back(shaped);
  WriteShape(FilledShape(kMkSolidTree, 1, 8, 16, 1));
  WriteShape(FilledShape(kMkSolidTree, 2, 8, 16, 1));
  // The file for tree9 is there on purpose: the load has to fail because no picture solid brought
  // this picture in, not because the file is missing.
  WriteShape(FilledShape(kMkSolidTree, 9, 8, 16, 1));
  EXPECT_FATAL(Load(MkEncodeCollTable(s), MkEncodePictureTable(s.pictures)));
  EXPECT_NE(CrashText().find("Collision solids should not require a WTF!"), std::string::npos)
      << CrashText();

  // A kind that MATTER.TXT gives no picture name is refused by name, not looked for as
  // "5.WTF".
  MkHoleSolids unnamed = SmallHole();
  // Only the picture table gets the unnamed kind, and the collision table stays valid, so the
  // message must name BMAP05.LST and picture solid 1.
  unnamed.pictures[1].kind = 20;
  EXPECT_FATAL(Load(MkEncodeCollTable(unnamed), MkEncodePictureTable(unnamed.pictures)));
  EXPECT_NE(CrashText().find("BMAP05.LST: picture solid 1 has kind 20, for which MATTER.TXT names "
                             "no picture"),
            std::string::npos)
      << CrashText();
}

}  // namespace
