// The demo course as one world in memory: every file of the course is written from it.
//
// "Demo Links" (course 3) is designed procedurally from a fixed seed: 18 holes, par 72, with
// tees, a fairway that bends, rough, a gently sloping green, bunkers, water on some holes, trees
// and hills. Hole 1 is also the lessons' hole and is designed by hand, so that each spot a
// lesson puts the ball on lies on its ground: the back tee at (-5, 8.5), the rough beside the
// fairway at (-14, -256), the fairway at (-4, -351), the bunker left of the green at
// (-9.75, -403) and the green round (7, -410), with the pin at (6, -418). The same model answers, for any ground point of a hole, the height of the ground,
// the surface there and the objects standing on it, so that the course and hole files, the
// landscape, the hole borders, the AI masks and the photographs all describe the same world:
// what the game computes and what the player sees agree.
//
// Units and axes are the game's: metres, x and z across the ground, y up; a bearing is
// atan2(dx, -dz), so bearing 0 looks along -z. Each hole has its own coordinates: its back tee
// lies near the origin and the hole plays broadly towards -z.
//
// Surfaces are given as the game's surface codes (the lie-word layout): low byte the surface
// type, which is also the material number of MATTER.TXT (1 green, 2 apron, 3 tee, 4 fairway,
// 5-7 light, medium and heavy rough, 8 sand, 9 path, 15 water), high byte bits 0-6 the lie
// class of GROUNDFX.TXT (0 TEE, 1 FAIRWAY, 2-4 the roughs, 5 GOOD_SAND, 8 PATH; 18 water) and
// bit 15 set for ground that is in play. Greens and aprons take lie class 1, as the fairway.
//
// Usage: `const MkCourseModel& course = MkGetDemoCourse();` then
// `course.holes[h].HeightAt(x, z)`, `SurfaceAt(x, z)`, `objects`, `tees`, `pin`, `extent`.
// The model is built once and never changes; building it again from the same seed gives the
// same numbers bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- surface codes ------------------------------------------------------------------------

inline constexpr uint16_t kMkSurfaceGreen = 0x8101;        // class 1, type 1
inline constexpr uint16_t kMkSurfaceApron = 0x8102;        // class 1, type 2 (fringe)
inline constexpr uint16_t kMkSurfaceTee = 0x8003;          // class 0, type 3
inline constexpr uint16_t kMkSurfaceFairway = 0x8104;      // class 1, type 4
inline constexpr uint16_t kMkSurfaceLightRough = 0x8205;   // class 2, type 5
inline constexpr uint16_t kMkSurfaceMediumRough = 0x8306;  // class 3, type 6
inline constexpr uint16_t kMkSurfaceHeavyRough = 0x8407;   // class 4, type 7
inline constexpr uint16_t kMkSurfaceSand = 0x8508;         // class 5, type 8
inline constexpr uint16_t kMkSurfacePath = 0x8809;         // class 8, type 9
inline constexpr uint16_t kMkSurfaceWater = 0x120F;        // class 18, type 15, not in play

// The surface type (material number) and lie class of a code.
inline constexpr uint8_t MkSurfaceType(uint16_t code) { return static_cast<uint8_t>(code); }
inline constexpr uint8_t MkSurfaceClass(uint16_t code) {
  return static_cast<uint8_t>((code >> 8) & 0x7F);
}

// ---- geometry -----------------------------------------------------------------------------

// A ground point, metres.
struct MkPoint {
  double x = 0;
  double z = 0;
};

// A closed outline on the ground (the last point joins the first), metres, with the surface
// inside it. Areas are listed in painting order: a later area lies over an earlier one.
struct MkArea {
  uint16_t surface = 0;
  std::vector<MkPoint> outline;
  // The outline's bounding box (filled by the builder; speeds up the point queries).
  double minX = 0, maxX = 0, minZ = 0, maxZ = 0;
};

// Something that stands on the ground and can be hit: a tree (trunk and crown) or a bush.
enum class MkObjectKind : uint8_t { kTree = 0, kBush = 1 };
struct MkObject {
  MkObjectKind kind = MkObjectKind::kTree;
  MkPoint at;                // where it stands
  double baseY = 0;          // the ground height there, metres
  double height = 0;         // from the ground to the top, metres
  double crownRadius = 0;    // half the width of the foliage, metres
  double trunkRadius = 0;    // 0 for a bush
  double trunkHeight = 0;    // height of the bare trunk below the crown, 0 for a bush
};

// The ground the hole covers (everything of the hole lies inside, with a margin of rough).
struct MkExtent {
  double minX = 0;
  double maxX = 0;
  double minZ = 0;
  double maxZ = 0;
};

// The medium rough reaches this far from the centre line; the heavy rough lies beyond.
inline constexpr double kMkMediumRoughReach = 45.0;

// Tee indices of the game: 0 WOM (forward), 1 MEN, 2 MDL, 3 CHM (back), 4 SPC (= CHM).
inline constexpr int kMkTeeCount = 5;

// ---- one hole -----------------------------------------------------------------------------

class MkHoleModel {
 public:
  int number = 0;           // 1 to 18
  int par = 4;              // 3, 4 or 5
  int strokeIndex = 1;      // 1 to 18, each once over the course
  std::string title;        // shorter than 32 characters
  double bearingDegrees = 0;  // from the back tee to the pin, atan2(dx, -dz)
  double windDegrees = 0;     // the prevailing wind's bearing
  int waterColour = 0;      // palette indices written to the hole file
  int fairwayColour = 0;

  std::array<MkPoint, kMkTeeCount> tees{};  // see kMkTeeCount
  MkPoint pin;
  MkExtent extent;

  // The centre line of the fairway from the back tee to the pin (a smooth bend).
  std::vector<MkPoint> centreLine;
  // Every shaped surface of the hole in painting order; for the ground outside all of them
  // see SurfaceAt.
  std::vector<MkArea> areas;
  std::vector<MkObject> objects;

  // Metres of ground height at (x, z). Smooth everywhere (continuous slope), defined for any
  // point, also outside the extent (the land goes on). Water surfaces are flat.
  double HeightAt(double x, double z) const;
  // The surface code at (x, z): the last area whose outline contains the point, else the
  // rough that lies round everything: medium rough within kMkMediumRoughReach metres of the
  // centre line, heavy rough beyond.
  uint16_t SurfaceAt(double x, double z) const;

  // Lengths of the hole in yards and metres for a tee: along the centre line from the tee's
  // nearest point of it to the pin (the way a hole is measured, not as the crow flies).
  double LengthMetres(int tee) const;
  int LengthYards(int tee) const;

  // --- the design behind the answers (filled by the builder) ---
  struct Hill {
    double x, z, radius, height;  // a smooth bump (negative height: a hollow)
  };
  std::vector<Hill> hills;
  double baseHeight = 0;          // the general level of the hole
  double slopeX = 0, slopeZ = 0;  // a gentle tilt of the whole hole, metres per metre
  struct GreenShape {
    MkPoint centre;
    double radiusX, radiusZ;   // an ellipse in the hole's axes, turned by `angle`
    double angle;              // radians
    double tiltX, tiltZ;       // the green's gentle slope, metres per metre
  } green{};
  struct WaterBody {
    MkPoint centre;
    double radiusX, radiusZ, angle;
    double level;              // the water surface, metres
  };
  std::vector<WaterBody> water;
  double fairwayHalfWidth = 15;
};

// ---- the course ---------------------------------------------------------------------------

struct MkTeeCard {
  int yards = 0;     // the course length from this tee
  int par = 72;      // the first tee value of the course file: par from this tee
  double rating = 72.0;
  int slope = 113;   // the second tee value: the slope rating (never 0)
};

struct MkCourseModel {
  int number = 3;
  std::string name = "Demo Links";   // shorter than 40 characters
  std::string shortName = "Demo Links";  // shorter than 20 characters
  std::array<MkTeeCard, 4> teeCards{};     // WOM, MEN, MDL, CHM
  std::array<MkHoleModel, 18> holes{};     // hole 1 first
  uint32_t seed = 0;
};

// The seed of the demo course.
inline constexpr uint32_t kMkDemoCourseSeed = 0x7EE3A2C5u;

// Designs the course from `seed` (the same seed gives the same course).
MkCourseModel MkBuildCourseModel(uint32_t seed);
// The demo course, built once on first use.
const MkCourseModel& MkGetDemoCourse();

// The practice ground of the neutral hole 00 (number 0), where the swing trial stands: a wide
// range of mown grass with target greens, played from a level tee whose ground stands
// kMkPracticeTeeHeight metres high round kMkPracticeTee, the ball's place; the range runs from
// there along bearing kMkPracticeBearing (radians from +z towards +x), trees along its sides.
inline constexpr MkPoint kMkPracticeTee{1886493 / 65536.0, -719021 / 65536.0};
inline constexpr double kMkPracticeTeeHeight = 1.91;
inline constexpr double kMkPracticeBearing = 0.381;
const MkHoleModel& MkGetPracticeGround();
