// What the demo course's photographs show of each hole, measured through the game's own choice
// of photograph: for points on a grid over the places a ball comes to rest, the photograph the
// choice gives a ball there (an ordinary view, the mode the ground's lie class gives), and in
// it the golfer's size, whether the pin's foot lies inside the picture, and the angle between
// the view (from the camera's eye to the ball) and the line from the ball to the pin. A point
// without a photograph is one the game calls "Out of view".
//
// The points fall in four zones, each point in the first that holds it:
//   green       the green itself
//   near green  any ground in play within 30 m of the green (apron, bunkers, rough, fairway)
//   fairway     the fairway
//   rough       the roughs and bunkers beside the line of play: within the fairway's half
//               width + 20 m of the centre line, from 60 m past the back tee to the green
//
//   VwStart()                       the game's cameras, memory and a right-handed golfer
//   VwUseHole(number, cameras)      the hole's ground, borders, solids and pin, and the photo
//                                   database of those cameras, as the hole loader leaves them
//   VwMeasureHole(model, grid)      the tallies of one hole (grid spacing in metres)
//
// Header only, as flightworld.h, so that viewlab and its test need no library of their own.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../flightlab/flightworld.h"
#include "cameras.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/photodb.h"
#include "play/player.h"

enum VwZone { kVwGreen = 0, kVwNearGreen, kVwFairway, kVwRough, kVwZoneCount };
inline constexpr const char* kVwZoneNames[kVwZoneCount] = {"green", "near green", "fairway", "rough"};

inline constexpr double kVwNearGreenMetres = 30.0;
inline constexpr double kVwRoughBeyondFairway = 20.0;
inline constexpr double kVwRoughFromTee = 60.0;
inline constexpr int kVwHalfSize = 50;  // per cent: the golfer at half his full size
// A view further than this off the line from the ball to the pin shows the shot going across
// the picture rather than into it.
inline constexpr double kVwOffLineDegrees = 25.0;
// The ball's top over the ground, for whether the eye sees it over the ground between.
inline constexpr double kVwBallTop = 0.04;

// Whether the ground between the eye and the ball (metres) rises over the line of sight: the
// ball then stands behind a bank or a crest, and the golfer drawn there seems to stand on
// whatever lies in front of it. The last half metre before the ball is its own lie.
inline bool VwBallHidden(const MkHoleModel& hole, double ex, double ey, double ez, double bx, double bz) {
  const double by = hole.HeightAt(bx, bz) + kVwBallTop;
  const double length = std::hypot(bx - ex, bz - ez);
  for (double d = 0.5; d < length - 0.5; d += 0.5) {
    const double t = d / length;
    const double x = ex + (bx - ex) * t, z = ez + (bz - ez) * t;
    if (hole.HeightAt(x, z) > ey + (by - ey) * t) return true;
  }
  return false;
}

struct VwTally {
  int points = 0;
  int withPhoto = 0;   // the choice gives an ordinary photograph
  int pinInside = 0;   // of those: the pin's foot inside the picture
  int golferHalf = 0;  // of those: the golfer at least half his full size
  int smallestGolfer = 1000;  // per cent, of those
  double angleSum = 0;        // degrees, of those further than 2 m from the pin
  int angled = 0;
  double widestAngle = 0;
  int offLine = 0;  // of the angled: the view more than kVwOffLineDegrees off the line to the pin
  int hidden = 0;   // of those with a photograph: the ball hidden behind nearer ground

  void Add(const VwTally& o) {
    points += o.points;
    withPhoto += o.withPhoto;
    pinInside += o.pinInside;
    golferHalf += o.golferHalf;
    smallestGolfer = std::min(smallestGolfer, o.smallestGolfer);
    angleSum += o.angleSum;
    angled += o.angled;
    widestAngle = std::max(widestAngle, o.widestAngle);
    offLine += o.offLine;
    hidden += o.hidden;
  }
  double PhotoShare() const { return points > 0 ? 100.0 * withPhoto / points : 100.0; }
  double PinShare() const { return withPhoto > 0 ? 100.0 * pinInside / withPhoto : 100.0; }
  double HalfShare() const { return withPhoto > 0 ? 100.0 * golferHalf / withPhoto : 100.0; }
  double MeanAngle() const { return angled > 0 ? angleSum / angled : 0.0; }
  double OffLineShare() const { return angled > 0 ? 100.0 * offLine / angled : 0.0; }
  double HiddenShare() const { return withPhoto > 0 ? 100.0 * hidden / withPhoto : 0.0; }
};

using VwHoleTally = std::array<VwTally, kVwZoneCount>;

// One point without a photograph (photo 0), or with one that shows the golfer under half his
// size or not the pin, for the listing of what is missing.
struct VwMiss {
  int zone = 0;
  double x = 0, z = 0;
  int photo = 0;
  int golfer = 0;
  bool pinInside = false;
  double angle = 0;  // degrees off the line to the pin
  bool hidden = false;
  int screenX = 0;
};

inline void VwStart() {
  FlwStart();
  CamInit();
  CamSetViewport(640, 480, 0, 0, 0);
  CamSetViewport(1280, 960, 0, 0, 1);
  PlrClearAll(1);
  PlrResetAll();
  PlrAddPlayerFromDetails();
  PlrSetCurrentPlayerDetail(2, 1);  // right-handed
}

// The hole as the hole loader leaves it for the choice: ground, borders, solids, pin, and the
// photo database of `cameras` in the hole record (the highest ordinary photo number 999).
inline const MkHoleModel& VwUseHole(int number, const std::vector<MkCamera>& cameras) {
  const MkHoleModel& model = FlwUseDemoHole(number);
  CrsSetCurrentHole(static_cast<u8>(number));
  HoleRecord* record = CrsGetHoleRecord();
  const std::vector<uint8_t> bytes = MkEncodePhotoDatabase(number, cameras);
  MemFreeMemory(&record->blocks[kCrsHoleBlockPhotoDatabase]);
  const size_t size = bytes.size() - kPhoHeaderBytes;
  u8* block = nullptr;
  MemAllocateMemory(static_cast<u32>(size), &record->blocks[kCrsHoleBlockPhotoDatabase], &block, MID_PHOTO, 0);
  std::memcpy(block, bytes.data() + kPhoHeaderBytes, size);
  record->photoCount = static_cast<u16>(cameras.size());
  record->photoParams = {999, 0};
  return model;
}

// Where (x, z) lies against the centre line: the distance along it from the back tee to its
// nearest point, and how far off that point it lies (metres).
inline void VwAlongAcross(const MkHoleModel& hole, double x, double z, double* along, double* across) {
  double run = 0;
  *along = 0;
  *across = 1e18;
  for (size_t i = 1; i < hole.centreLine.size(); ++i) {
    const MkPoint& a = hole.centreLine[i - 1];
    const MkPoint& b = hole.centreLine[i];
    const double length = std::hypot(b.x - a.x, b.z - a.z);
    const double t = length > 0 ? std::clamp(((x - a.x) * (b.x - a.x) + (z - a.z) * (b.z - a.z)) / (length * length), 0.0, 1.0) : 0.0;
    const double d = std::hypot(a.x + (b.x - a.x) * t - x, a.z + (b.z - a.z) * t - z);
    if (d < *across) *across = d, *along = run + t * length;
    run += length;
  }
}

// The point of the centre line `metres` in a straight line from the pin, the first that far
// walking back from the green toward the tee (the tee's point when none is).
inline void VwLinePoint(const MkHoleModel& hole, double metres, double* x, double* z) {
  const std::vector<MkPoint>& line = hole.centreLine;
  *x = line.front().x, *z = line.front().z;
  for (size_t i = line.size() - 1; i > 0; --i) {
    const MkPoint& a = line[i];
    const MkPoint& b = line[i - 1];
    const double length = std::hypot(b.x - a.x, b.z - a.z);
    for (double s = 0; s < length; s += 0.05) {
      const double px = a.x + (b.x - a.x) * s / length, pz = a.z + (b.z - a.z) * s / length;
      if (std::hypot(px - hole.pin.x, pz - hole.pin.z) >= metres) {
        *x = px, *z = pz;
        return;
      }
    }
  }
}

// The view the choice gives a ball at (x, z) of the hole loaded by VwUseHole (an ordinary view
// in the mode of its lie): false when it has none.
struct VwView {
  u16 photo = 0;
  int screenX = 0, screenY = 0;
  int golfer = 0;     // per cent
  double angle = 0;   // degrees between the view and the line from the ball to the pin
  bool hidden = false;
};
inline bool VwViewOf(const MkHoleModel& hole, double x, double z, VwView* out) {
  const WorldPos p = FlwAt(x, z);
  const u16 mode = static_cast<u16>((BorderGetSurfaceCode(&p) >> 8) & 0x7F);
  if (PhoFindForPosition(&p, &out->photo, kPhoKindOrdinary, static_cast<u8>(mode)) != kErrNone) return false;
  const CameraSlot kept = *CamGetSlot(0);
  CamSetSlot(PhoGetCameraPtr(out->photo), 0);
  CamScreenPoint at{};
  CamProjectPoint(&p, &at, 0);
  out->screenX = at.x;
  out->screenY = at.y;
  out->golfer = CamGolferPercent(CamGetLastDepth());
  WorldPos eye;
  CamGetEye(&eye, 0);
  CamSetSlot(&kept, 0);
  WorldPos pin;
  CrsGetPinPos(&pin);
  const double view = std::atan2(static_cast<double>(p.x) - eye.x, static_cast<double>(eye.z) - p.z);
  const double aim = std::atan2((static_cast<double>(pin.x) - p.x) / 65536.0, -(static_cast<double>(pin.z) - p.z) / 65536.0);
  out->angle = std::abs(aim - view) * 180.0 / 3.14159265358979;
  if (out->angle > 180.0) out->angle = 360.0 - out->angle;
  out->hidden = VwBallHidden(hole, eye.x / 65536.0, eye.y / 65536.0, eye.z / 65536.0, x, z);
  return true;
}

// The zone of a ground point of the hole, or -1 when a ball does not rest there in play.
// `green` holds the green's points on a 1 m grid, for the distance to it.
inline int VwZoneOf(const MkHoleModel& hole, const std::vector<MkPoint>& green, double x, double z) {
  const uint16_t surface = hole.SurfaceAt(x, z);
  if ((surface & 0x8000) == 0) return -1;  // water and ground out of play
  if (surface == kMkSurfaceGreen) return kVwGreen;
  const double near2 = kVwNearGreenMetres * kVwNearGreenMetres;
  for (const MkPoint& g : green) {
    if ((g.x - x) * (g.x - x) + (g.z - z) * (g.z - z) <= near2) return kVwNearGreen;
  }
  if (surface == kMkSurfaceFairway) return kVwFairway;
  if (surface == kMkSurfaceTee || surface == kMkSurfacePath) return -1;
  double along = 0, best = 0;
  VwAlongAcross(hole, x, z, &along, &best);
  if (best > hole.fairwayHalfWidth + kVwRoughBeyondFairway || along < kVwRoughFromTee) return -1;
  return kVwRough;
}

// The tallies of one hole loaded by VwUseHole, on a grid of `grid` metres; the points without
// a photograph go to `misses` when given.
// `offLine`, when given, receives the points off the green whose photograph looks more than
// kVwOffLineDegrees off the line to the pin or hides the ball.
inline VwHoleTally VwMeasureHole(const MkHoleModel& hole, double grid, std::vector<VwMiss>* misses = nullptr,
                                 std::vector<VwMiss>* offLine = nullptr) {
  VwHoleTally tally{};
  std::vector<MkPoint> green;
  for (double x = std::floor(hole.extent.minX); x <= hole.extent.maxX; x += 1.0) {
    for (double z = std::floor(hole.extent.minZ); z <= hole.extent.maxZ; z += 1.0) {
      if (std::hypot(x - hole.green.centre.x, z - hole.green.centre.z) > 60.0) continue;
      if (hole.SurfaceAt(x, z) == kMkSurfaceGreen) green.push_back({x, z});
    }
  }
  WorldPos pin;
  CrsGetPinPos(&pin);
  const double x0 = std::floor(hole.extent.minX / grid) * grid;
  const double z0 = std::floor(hole.extent.minZ / grid) * grid;
  for (double x = x0; x <= hole.extent.maxX; x += grid) {
    for (double z = z0; z <= hole.extent.maxZ; z += grid) {
      const int zone = VwZoneOf(hole, green, x, z);
      if (zone < 0) continue;
      VwTally& t = tally[static_cast<size_t>(zone)];
      ++t.points;
      const WorldPos p = FlwAt(x, z);
      const u16 mode = static_cast<u16>((BorderGetSurfaceCode(&p) >> 8) & 0x7F);
      u16 photo = 0;
      if (PhoFindForPosition(&p, &photo, kPhoKindOrdinary, static_cast<u8>(mode)) != kErrNone) {
        if (misses != nullptr) misses->push_back({zone, x, z, 0, 0, false});
        continue;
      }
      ++t.withPhoto;
      const CameraSlot kept = *CamGetSlot(0);
      CamSetSlot(PhoGetCameraPtr(photo), 0);
      CamScreenPoint at{};
      CamProjectPoint(&p, &at, 0);
      const int size = CamGolferPercent(CamGetLastDepth());
      t.smallestGolfer = std::min(t.smallestGolfer, size);
      if (size >= kVwHalfSize) ++t.golferHalf;
      const bool pinInside = CamProjectPoint(&pin, &at, 0) == 0;
      if (pinInside) ++t.pinInside;
      if (misses != nullptr && zone == kVwGreen && (!pinInside || size < kVwHalfSize)) {
        misses->push_back({zone, x, z, photo, size, pinInside});
      }
      WorldPos eye;
      CamGetEye(&eye, 0);
      CamSetSlot(&kept, 0);
      const bool hidden = VwBallHidden(hole, eye.x / 65536.0, eye.y / 65536.0, eye.z / 65536.0, x, z);
      if (hidden) ++t.hidden;
      CamSetSlot(PhoGetCameraPtr(photo), 0);
      CamProjectPoint(&p, &at, 0);
      const int screenX = at.x;
      CamSetSlot(&kept, 0);
      const double toPinX = (static_cast<double>(pin.x) - p.x) / 65536.0, toPinZ = (static_cast<double>(pin.z) - p.z) / 65536.0;
      if (std::hypot(toPinX, toPinZ) > 2.0) {
        const double view = std::atan2(static_cast<double>(p.x) - eye.x, static_cast<double>(eye.z) - p.z);
        const double aim = std::atan2(toPinX, -toPinZ);
        double d = std::abs(aim - view) * 180.0 / 3.14159265358979;
        if (d > 180.0) d = 360.0 - d;
        t.angleSum += d;
        ++t.angled;
        t.widestAngle = std::max(t.widestAngle, d);
        if (d > kVwOffLineDegrees) ++t.offLine;
        if (offLine != nullptr && zone != kVwGreen && (d > kVwOffLineDegrees || hidden)) {
          offLine->push_back({zone, x, z, photo, size, pinInside, d, hidden, screenX});
        }
      }
    }
  }
  return tally;
}

inline void VwPrintTally(std::FILE* out, const char* label, const VwHoleTally& tally) {
  for (int zone = 0; zone < kVwZoneCount; ++zone) {
    const VwTally& t = tally[static_cast<size_t>(zone)];
    if (t.points == 0) continue;
    std::fprintf(out, "%-8s %-10s %6d points  photo %6.2f%%  pin inside %6.2f%%  golfer>=half %6.2f%%  smallest %3d%%  angle mean %5.1f max %5.1f  off line %5.2f%%  ball hidden %5.2f%%\n",
                 label, kVwZoneNames[zone], t.points, t.PhotoShare(), t.PinShare(), t.HalfShare(),
                 t.withPhoto > 0 ? t.smallestGolfer : 0, t.MeanAngle(), t.widestAngle, t.OffLineShare(), t.HiddenShare());
  }
}
