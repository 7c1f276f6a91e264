// The course's materials: what every ground surface and every kind of object the ball can hit
// is made of, read from the course's MATTER.TXT.
//
// Material numbers 1 to 12 are the ground surfaces (the surface type of a lie word), 13 to 19
// the named objects (foliage, wood, water, metal, stone, plastic, glass) and 20 and 21 two
// further unnamed ones; 0 holds nothing. Each material has two sets of three constants, kept
// as thousandths in u16: k1 to k3 for dry ground and k4 to k6 for wet, which the shot set-up
// blends by the ground setting of the match (k1 with k4: restitution, k2 with k5: sliding
// friction, k3 with k6: rolling friction). The file also names the shape files of the solid
// kinds 6 and above (Bitmap_names).
//
// MATTER.TXT, plain or enciphered with the data-file cipher:
//   Bitmap_names { "tree" "bush" }
//   Materials {
//   GREEN     (0.40 0.45 0.08) (0.30 0.55 0.12)
//   APRON     (...) (...)            ... every named material in number order ...
//   Glass     (...) (...)
//   (...) (...)                      up to two unnamed materials
//   }
// Each name must come within 20 bytes of the end of the material before it; "EXTRA1" and
// "EXTRA2" may stand for HEATHER and SEMIROUGH. A constant must lie between 0 and 65.535 (its
// thousandths must fit the table). Every fault in the file ends the program with a message
// that names it.
#pragma once

#include <array>
#include <string_view>

#include "core/types.h"

inline constexpr u16 kColMaterialCount = 23;   // numbers 0 to 22
inline constexpr u16 kColGroundMaterials = 12;  // 1 to 12
inline constexpr u16 kColNamedMaterials = 19;   // 1 to 19 have names in the file
inline constexpr u16 kColFirstShapeKind = 6;
// Solid kinds are 5 bits, so kinds 6 to 31 can have a shape-file name.
inline constexpr u16 kColBitmapNameCount = 26;
inline constexpr u16 kColBitmapNameSize = 8;  // 7 characters and the terminator

// Material numbers the game names.
enum : u16 {
  kMatGreen = 1,
  kMatApron = 2,
  kMatTee = 3,
  kMatFairway = 4,
  kMatLightRough = 5,
  kMatMediumRough = 6,
  kMatHeavyRough = 7,
  kMatSand = 8,
  kMatPath = 9,
  kMatWaste = 10,
  kMatHeather = 11,
  kMatSemiRough = 12,
  kMatFoliage = 13,
  kMatWood = 14,
  kMatWater = 15,
  kMatMetal = 16,
  kMatStone = 17,
  kMatPlastic = 18,
  kMatGlass = 19,
};

struct ColMaterialTable {
  // k[0] .. k[5] are k1 .. k6, indexed by material number, in thousandths.
  std::array<std::array<u16, kColMaterialCount>, 6> k{};
  u32 highestMaterial = 0;
  std::array<std::array<char, kColBitmapNameSize>, kColBitmapNameCount> bitmapNames{};
  u16 bitmapNameCount = 0;
};

// Loads the current course's MATTER.TXT from its data folder (a missing file is fatal).
void ColLoadMaterials();
// The same from a named file: loaded, deciphered when it carries the cipher's mark, parsed.
void ColLoadMaterialsFile(const char* fileName);
// Parses the text of a MATTER.TXT into the table (the loaders' second half).
void ColParseMaterials(std::string_view text);

const ColMaterialTable& ColGetMaterialTable();
// Constant 1 to 6 of a material, in thousandths; 0 for numbers out of range.
u16 ColGetMaterialConstant(u16 constant, u16 material);
// The highest material number the file defined (19 to 21), 0 before a load.
u32 ColGetHighestMaterial();
// The shape-file name prefix of a solid kind (6 and above); "" when the file gave none.
const char* ColGetBitmapName(u16 kind);
