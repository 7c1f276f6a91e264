// The collision and picture solids of the demo course, written from the course model.
//
// Each hole has two solid tables. The COLL table holds what the ball bounces off as shaped
// solids: record 0 is always the flag pole (a thin cylinder standing on the pin), then the
// hole's course furniture (see below) as boxes, a cylinder, a plate, a sphere and one mesh,
// and a level water plate over each water body of the model. The BMAP table holds every
// tree and bush of the model, in the model's order, as an upright picture that turns toward
// the camera; the picture's shape file (.WTF) says which of its points are foliage (value 1,
// material 13) and which are wood (value 2, material 14). A tree's picture is its own
// silhouette; every bush of a hole shares one picture ("bush1.WTF"), since a bush is an
// ellipse filling its rectangle whatever its size.
//
// The model has no furniture, so this module adds it, the same for every build: beside the
// back tee a bench (box), a ball washer (cylinder) and a hole sign (upright plate); in the
// rough a boulder (sphere) and a shelter (a closed hut with a gable roof, the mesh). A
// renderer that draws the hole takes the same list from MkHoleFurniture and draws trees as
// MkTreePixel describes them, so that what the player sees and what the ball hits agree.
//
// Files, little-endian, where the game reads them (`start` holds teemark.ini):
//   start/DATA/GENERAL/COLL00.LST, BMAP00.LST, COLL00.HDN, BMAP00.HDN   the neutral hole:
//                                                     only the flag pole, no pictures
//   start/course03/GENERAL/COLLhh.LST ... BMAPhh.HDN  the installed course's holes
//   start/cd/TEEMARK/course03/GENERAL/...             the same on the disc
//   start/cd/TEEMARK/course03/HOLEhh/tree<n>.WTF, bush1.WTF   the pictures (always on the disc)
// The selection lists (.HDN) hold no photograph groups, only the end word: no photograph
// hides a solid. MkEncodeSelectionList writes groups for a caller that knows which solids a
// photograph's depth image already holds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "coursemodel.h"

// ---- course furniture (the model's extension) ----------------------------------------------

enum class MkFurnitureKind : uint8_t { kBench, kBallWasher, kHoleSign, kBoulder, kShelter };

// One piece of furniture standing on the ground. `heading` is the angle of its long axis in
// the ground plane, atan2(dz, dx) of that axis (radians); sizes are full sizes in metres.
struct MkFurniture {
  MkFurnitureKind kind = MkFurnitureKind::kBench;
  MkPoint at;
  double baseY = 0;     // the model's ground height at `at`
  double heading = 0;
  double length = 0;    // along the heading
  double depth = 0;     // across it
  double height = 0;    // from the ground up (a boulder is sunk by a third of its size)
};

// The hole's furniture, placed clear of the line of play, the water and the trees. Always a
// bench, a ball washer, a hole sign, a boulder and a shelter, in that order.
std::vector<MkFurniture> MkHoleFurniture(const MkHoleModel& hole);

// ---- solids --------------------------------------------------------------------------------

// Solid kinds (bits 10-14 of a record's first word).
inline constexpr uint16_t kMkSolidBox = 0;
inline constexpr uint16_t kMkSolidSphere = 1;
inline constexpr uint16_t kMkSolidCylinder = 2;
inline constexpr uint16_t kMkSolidPlate = 4;
inline constexpr uint16_t kMkSolidMesh = 5;
inline constexpr uint16_t kMkSolidTree = 6;  // Bitmap_names entry 0
inline constexpr uint16_t kMkSolidBush = 7;  // Bitmap_names entry 1

// Materials of MATTER.TXT that solids are made of.
inline constexpr uint8_t kMkMaterialFoliage = 13;
inline constexpr uint8_t kMkMaterialWood = 14;
inline constexpr uint8_t kMkMaterialWater = 15;
inline constexpr uint8_t kMkMaterialMetal = 16;
inline constexpr uint8_t kMkMaterialStone = 17;
inline constexpr uint8_t kMkMaterialPlastic = 18;

// The flag pole: a cylinder (unit radius 1, height 5) of radius 0.01 m and height 2.3 m.
inline constexpr double kMkFlagPoleRadius = 0.01;
inline constexpr double kMkFlagPoleHeight = 2.3;
// How many strips lie across a pond; the two at the ellipse's tips have no length, so a pond
// takes two plates fewer.
inline constexpr int kMkWaterStrips = 15;  // odd: the long axis runs along a strip's middle

// A COLL record. Primitives (kinds 0-4) are unit shapes scaled, turned (x, then y, then z
// rotation, degrees) and placed with their centre at `position`; a mesh's vertices are
// metres relative to `position`, unturned.
struct MkCollSolid {
  uint16_t kind = 0;
  uint16_t number = 0;
  std::array<double, 3> scale{};     // metres per shape unit
  std::array<double, 3> rotation{};  // degrees
  uint8_t material = 0;
  std::array<double, 3> position{};  // metres
  // Mesh only:
  double reach = 0;            // the farthest vertex from `position`, metres
  int32_t faceCount = 0;
  int32_t firstFaceWord = 0;   // index into MkHoleSolids::faceWords
};

// A BMAP record: an upright picture, its foot centred on `position`.
struct MkPictureSolid {
  uint16_t kind = kMkSolidTree;
  uint16_t number = 0;
  uint16_t facesCamera = 1;
  uint8_t materialA = kMkMaterialFoliage;  // picture value 1
  uint8_t materialB = kMkMaterialWood;     // picture values 2 and 3
  double height = 0;     // metres
  double halfWidth = 0;  // metres
  double heading = 0;    // radians
  std::array<double, 3> position{};
};

// A .WTF picture before encoding: `pixels` row by row from the top, values 0, 1 or 2.
struct MkShapePicture {
  uint16_t kind = kMkSolidTree;
  uint16_t number = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  uint8_t At(int column, int row) const {
    return pixels[static_cast<size_t>(row) * static_cast<size_t>(width) +
                  static_cast<size_t>(column)];
  }
};

struct MkHoleSolids {
  std::vector<MkCollSolid> coll;
  std::vector<std::array<double, 3>> vertices;  // the meshes' vertices, metres
  std::vector<uint32_t> faceWords;              // per face: count, then vertex indices
  std::vector<MkPictureSolid> pictures;         // BMAP, one per model object, same order
  std::vector<MkShapePicture> shapes;           // one per distinct picture
};

// The picture value (0 empty, 1 foliage, 2 wood) of a tree or bush at `x` metres across
// from its centre line and `y` metres above its foot: a bush is an ellipse filling its
// height and width; a tree is a trunk of its trunk radius up to its trunk height under an
// elliptic crown from there to the top, as wide as its crown.
uint8_t MkTreePixel(const MkObject& object, double x, double y);

// The solids of a hole (hole.number 1 to 18) from the model.
MkHoleSolids MkBuildHoleSolids(const MkHoleModel& hole);
// The neutral hole 00: the flag pole on the origin and nothing else.
MkHoleSolids MkBuildNeutralSolids();

// ---- encoders --------------------------------------------------------------------------------

// The COLL .LST file: count, vertex array offset, face array offset, the 46-byte records, the
// vertices (three f64 each), the face words (u32).
std::vector<uint8_t> MkEncodeCollTable(const MkHoleSolids& solids);
// The BMAP .LST file: count, eight bytes of 0, the 46-byte picture records.
std::vector<uint8_t> MkEncodePictureTable(const std::vector<MkPictureSolid>& pictures);
// A selection list: for each group, the word 0x8000 | photo followed by record indices; then
// 0xFFFF. Groups must come in ascending photo order.
struct MkSelectionGroup {
  uint16_t photo = 0;
  std::vector<uint16_t> indices;
};
std::vector<uint8_t> MkEncodeSelectionList(const std::vector<MkSelectionGroup>& groups);
// A .WTF file: 7855, two bytes of 0, width, height, (width + 1) column entries, the columns'
// bit streams (each column from the bottom row up: leading empty pixels in the entry, then
// runs of 4 to 67 pixels as one byte, shorter runs as 2-bit values between escapes).
std::vector<uint8_t> MkEncodeShape(const MkShapePicture& shape);

// The shape file's name for a picture kind and number: "tree12.WTF".
std::string MkShapeFileName(uint16_t kind, uint16_t number);

// Writes every file above under `start`. False (with the path on stderr) when one cannot be
// written.
bool MkWriteSolidFiles(const std::string& start, const MkCourseModel& course);
