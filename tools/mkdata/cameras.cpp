#include "cameras.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <queue>
#include <span>

#include "files.h"
#include "lebytes.h"
#include "parallel.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kMetre = 0x10000;
constexpr int kOriginX = kMkPhotoWidth / 2;
constexpr int kOriginY = kMkPhotoHeight / 2;
constexpr double kEyeHeight = 3.0;     // metres above the ground
constexpr double kTeeEyeHeight = 4.0;
constexpr double kReverseEyeHeight = 5.0;

// What the placement asks of a view, a little stricter than the game's choice (10 pixels,
// 30..150, 4 m, 32 m, 50 degrees), so that the game's landscape, which follows the model's
// ground to within centimetres, and its own measure of the aim never tip a point out of its
// photograph.
constexpr int kMargin = 12;
constexpr int kMinScale = 30;
constexpr int kMaxScale = 148;
constexpr int32_t kMinDepth = -(17 * kMetre) / 4;
constexpr double kWindowMetres = 31.5;
constexpr double kMaxAimDegrees = 46.0;

int32_t ToFixed(double metres) { return static_cast<int32_t>(std::lround(metres * 65536.0)); }

// value x 16384 + 0.5 truncated toward zero, as the game stores a camera's sines.
int16_t Round14(double value) {
  return static_cast<int16_t>(std::clamp(std::trunc(value * 16384.0 + 0.5), -32768.0, 32767.0));
}

int32_t Low32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

void Rotate14(int16_t sin, int16_t cos, int32_t* p, int32_t* q) {
  const int64_t p0 = *p;
  const int64_t q0 = *q;
  *p = Low32((p0 * cos - q0 * sin) >> 14);
  *q = Low32((p0 * sin + q0 * cos) >> 14);
}

// The game's sprite scale of a camera depth: the per cent at which the golfer is drawn.
int SpriteScale(int32_t depth) {
  const int32_t v = std::clamp<int32_t>(depth == 0 ? 65535 : -75000000 / depth, 0, 65535);
  const int16_t t = static_cast<int16_t>(static_cast<int32_t>(v * 0.7));
  return static_cast<uint16_t>(static_cast<int32_t>(((t - 50) * 300 + (150 - t) * 140) / 200.0));
}

double Bearing(double fromX, double fromZ, double toX, double toZ) {
  return std::atan2(toX - fromX, fromZ - toZ);
}

double AngleDifferenceDegrees(double a, double b) {
  double d = (a - b) * 180.0 / kPi;
  while (d > 180.0) d -= 360.0;
  while (d < -180.0) d += 360.0;
  return d;
}

// What a putting view asks more: the golfer nearer than 20 m (his size above 62 per cent),
// the view within 28 degrees of the line to the pin, and the pin's foot and top inside the
// frame, so that the player sees the hole he putts at beyond the ball.
constexpr int32_t kPuttMaxDepth = 20 * kMetre;
constexpr double kPuttMaxAimDegrees = 28.0;
constexpr int kPinMargin = 12;
constexpr double kPinHeight = 2.3;

// What the game's choice charges a view of a ball on the green, as near as the placement can
// tell: twice the golfer's distance from 110 per cent, the angle a (whole degrees) between the
// view and the line to the pin as a^2 / 100 + a^3 / 1000, and a penalty (100 within 10 m of
// the pin, 70 within 20 m, 40 within 30 m) when the pin stands behind the golfer's swing: its
// foot on screen inside the band from 3.3 to 0.3 times his height left of the ball (the swing
// reaches 1.8 times his height left of the ball and the band 1.5 times his swing's width round
// its left edge; a few pixels more here) and below his head (1.6875 m over the ball). A view
// from afar draws the golfer under half his size and costs at least 120: a putting view must
// cost less than that with some room, so that the choice never prefers one from afar.
constexpr int kPuttMaxCost = 108;
constexpr double kHeadHeight = 1.6875;

int PuttCost(const MkCamera& c, const MkViewPoint& p, const MkPoint& pin, int s, int64_t x, int64_t pinX,
             int64_t pinY) {
  int cost = std::abs(110 - s) * 2;
  const double d = std::hypot(pin.x - p.x, pin.z - p.z);
  if (d > 1.0) {
    const double aim = Bearing(p.x, p.z, pin.x, pin.z);
    const double view = Bearing(c.EyeX(), c.EyeZ(), p.x, p.z);
    const int a = static_cast<int>(std::abs(AngleDifferenceDegrees(aim, view))) + 1;
    cost += a * a / 100 + (d < 20.0 ? a * a * a / 1000 : 0);
  }
  if (pinX > x - s * 330 / 100 - 4 && pinX < x - s * 30 / 100 + 4) {
    int64_t hx = 0, hy = 0;
    if (!MkCameraProject(c, p.x, p.y + kHeadHeight, p.z, &hx, &hy) || pinY > hy - 2) {
      cost += d < 10.0 ? 100 : d < 20.0 ? 70 : d < 30.0 ? 40 : 10;
    }
  }
  return cost;
}

// Where a ball is played from, for what its view must show.
enum TargetKind : uint8_t { kOrdinary = 0, kPutt = 1 };

bool InFrame(int64_t x, int64_t y, int margin) {
  return x > margin && x < kMkPhotoWidth - 1 - margin && y > margin && y < kMkPhotoHeight - 1 - margin;
}

// Whether nearer ground hides the ball (its top 4 cm over the ground) from the eye: the line of
// sight, in steps of half a metre, must pass over the ground all the way but for the ball's own
// last half metre. The game's choice refuses such a view (a golfer drawn there would seem to
// stand on what lies in front of the ball), so the cover must not count it either.
bool BallHidden(const MkHoleModel& hole, const MkCamera& c, const MkViewPoint& p) {
  const double by = p.y + 0.04;
  const double length = std::hypot(p.x - c.EyeX(), p.z - c.EyeZ());
  for (double d = 0.5; d < length - 0.5; d += 0.5) {
    const double t = d / length;
    if (hole.HeightAt(c.EyeX() + (p.x - c.EyeX()) * t, c.EyeZ() + (p.z - c.EyeZ()) * t) > c.EyeY() + (by - c.EyeY()) * t) return true;
  }
  return false;
}

// Whether the camera shows the point as the game's ordinary choice wants it, for a
// right-handed golfer (his swing reaches 1.8 times his height in pixels to the left of the
// ball): the computer golfers are all right-handed and so are most players. A left-handed
// golfer's swing reaches to the right, which a view centred on the ball also shows; viewlab
// --left measures how often.
bool Shows(const MkHoleModel& hole, const MkCamera& c, const MkViewPoint& p, const MkPoint& pin, double pinY,
           TargetKind kind = kOrdinary) {
  if (std::abs(c.EyeX() - p.x) > kWindowMetres || std::abs(c.EyeZ() - p.z) > kWindowMetres) {
    return false;
  }
  int64_t x = 0, y = 0;
  int32_t depth = 0;
  if (!MkCameraProject(c, p.x, p.y, p.z, &x, &y, &depth) || depth > kMinDepth) return false;
  if (x <= kMargin || x >= kMkPhotoWidth - 1 - kMargin || y <= kMargin ||
      y >= kMkPhotoHeight - 1 - kMargin) {
    return false;
  }
  const int s = SpriteScale(depth);
  if (s < kMinScale || s > kMaxScale) return false;
  if (x - s * 180 / 100 <= 4 || x + s * 20 / 100 >= kMkPhotoWidth - 5) return false;
  const double maxAim = kind == kPutt ? kPuttMaxAimDegrees : kMaxAimDegrees;
  if (std::hypot(pin.x - p.x, pin.z - p.z) > 1.5) {
    const double aim = Bearing(p.x, p.z, pin.x, pin.z);
    const double view = Bearing(c.EyeX(), c.EyeZ(), p.x, p.z);
    if (std::abs(AngleDifferenceDegrees(aim, view)) > maxAim) return false;
  }
  if (kind == kPutt) {
    if (depth < -kPuttMaxDepth) return false;
    int64_t fx = 0, fy = 0, tx = 0, ty = 0;
    if (!MkCameraProject(c, pin.x, pinY, pin.z, &fx, &fy) || !InFrame(fx, fy, kPinMargin)) return false;
    if (!MkCameraProject(c, pin.x, pinY + kPinHeight, pin.z, &tx, &ty) || !InFrame(tx, ty, kPinMargin)) return false;
    if (PuttCost(c, p, pin, s, x, fx, fy) > kPuttMaxCost) return false;
  }
  return !BallHidden(hole, c, p);
}

// The centre line as a curve of its length: the point and direction at a distance along it,
// carried on straight before its start and past its end.
struct Line {
  std::vector<MkPoint> points;
  std::vector<double> at;  // distance of each point from the start

  explicit Line(const std::vector<MkPoint>& centre) : points(centre) {
    double run = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      if (i > 0) run += std::hypot(points[i].x - points[i - 1].x, points[i].z - points[i - 1].z);
      at.push_back(run);
    }
  }
  double Length() const { return at.back(); }
  void Sample(double s, MkPoint* point, MkPoint* direction) const {
    size_t i = 1;
    while (i + 1 < points.size() && at[i] < s) ++i;
    const MkPoint& a = points[i - 1];
    const MkPoint& b = points[i];
    const double span = std::max(at[i] - at[i - 1], 1e-9);
    const double t = (s - at[i - 1]) / span;
    *point = {a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t};
    *direction = {(b.x - a.x) / span, (b.z - a.z) / span};
  }
};

MkCamera Looking(const MkHoleModel& hole, double ex, double ez, double height, double bearing,
                 double distance) {
  const double tx = ex + std::sin(bearing) * distance;
  const double tz = ez - std::cos(bearing) * distance;
  return MkMakeCamera(ex, hole.HeightAt(ex, ez) + height, ez, tx, hole.HeightAt(tx, tz), tz);
}

// Candidate ordinary cameras: along the centre line and beside it looking toward the pin or
// down the line; in rings round the pin looking at it (the putting views close in, the views
// of the approach further out); and behind points of the hole on their line to the pin, where
// the line of play runs across the centre line (on wide bends and in the rough).
std::vector<MkCamera> Candidates(const MkHoleModel& hole, const std::vector<MkViewPoint>& behind) {
  std::vector<MkCamera> out;
  const Line line(hole.centreLine);
  const double turn = 12.0 * kPi / 180.0;
  for (double s = 20.0; s <= line.Length(); s += 8.0) {
    MkPoint c, d;
    line.Sample(s, &c, &d);
    for (const double side : {-60.0, -50.0, -40.0, -30.0, -20.0, -10.0, 0.0, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0}) {
      const double ex = c.x - d.z * side;
      const double ez = c.z + d.x * side;
      const double toPin = Bearing(ex, ez, hole.pin.x, hole.pin.z);
      const double pinDistance = std::hypot(hole.pin.x - ex, hole.pin.z - ez);
      if (pinDistance < 20.0) continue;
      MkPoint ahead, unused;
      line.Sample(std::min(s + 50.0, line.Length()), &ahead, &unused);
      const double down = Bearing(ex, ez, ahead.x, ahead.z);
      for (const double base : {toPin, down}) {
        for (const double offset : {0.0, -turn, turn}) {
          out.push_back(Looking(hole, ex, ez, kEyeHeight, base + offset, std::min(30.0, pinDistance)));
        }
      }
    }
  }
  for (const double radius : {7.0, 10.0, 13.0, 17.0, 22.0, 28.0, 35.0, 43.0, 52.0, 62.0}) {
    const int steps = radius < 20.0 ? 48 : radius < 45.0 ? 36 : 48;
    for (int k = 0; k < steps; ++k) {
      const double a = k * 2.0 * kPi / steps;
      const double ex = hole.pin.x + std::sin(a) * radius;
      const double ez = hole.pin.z - std::cos(a) * radius;
      const double toPin = Bearing(ex, ez, hole.pin.x, hole.pin.z);
      for (const double offset : {0.0, -turn / 2, turn / 2}) {
        out.push_back(Looking(hole, ex, ez, kEyeHeight, toPin + offset, std::min(radius, 30.0)));
      }
    }
  }
  for (const MkViewPoint& p : behind) {
    const double pinDistance = std::hypot(hole.pin.x - p.x, hole.pin.z - p.z);
    if (pinDistance < 20.0) continue;  // the rings cover the green and the ground just round it
    const double ux = (p.x - hole.pin.x) / pinDistance;
    const double uz = (p.z - hole.pin.z) / pinDistance;
    for (const double back : {12.0, 20.0}) {
      const double ex = p.x + ux * back;
      const double ez = p.z + uz * back;
      const double toPin = Bearing(ex, ez, hole.pin.x, hole.pin.z);
      for (const double offset : {0.0, -turn, turn}) {
        out.push_back(Looking(hole, ex, ez, kEyeHeight, toPin + offset, std::min(30.0, pinDistance + back)));
      }
    }
  }
  return out;
}

// A camera behind each tee looking down the hole.
std::vector<MkCamera> TeeCameras(const MkHoleModel& hole) {
  std::vector<MkCamera> out;
  const Line line(hole.centreLine);
  for (int t = 0; t < 4; ++t) {
    const MkPoint& tee = hole.tees[static_cast<size_t>(t)];
    // The centre line point 60 m on from the line's point nearest the tee.
    double nearest = 0, best = 1e18;
    for (double s = 0; s <= line.Length(); s += 2.0) {
      MkPoint c, d;
      line.Sample(s, &c, &d);
      const double gap = std::hypot(c.x - tee.x, c.z - tee.z);
      if (gap < best) best = gap, nearest = s;
    }
    MkPoint ahead, d;
    line.Sample(std::min(nearest + 60.0, line.Length()), &ahead, &d);
    const double down = Bearing(tee.x, tee.z, ahead.x, ahead.z);
    const double ex = tee.x - std::sin(down) * 10.0 - std::cos(down) * 2.0;
    const double ez = tee.z + std::cos(down) * 10.0 - std::sin(down) * 2.0;
    out.push_back(Looking(hole, ex, ez, kTeeEyeHeight, Bearing(ex, ez, ahead.x, ahead.z), 30.0));
  }
  return out;
}

// Reverse views: from behind the green and from the landing area, looking back to the tee.
std::vector<MkCamera> ReverseCameras(const MkHoleModel& hole) {
  const Line line(hole.centreLine);
  MkPoint end, d;
  line.Sample(line.Length(), &end, &d);
  MkPoint middle, dm;
  line.Sample(line.Length() * 0.55, &middle, &dm);
  const MkPoint& tee = hole.tees[3];
  std::vector<MkCamera> out;
  const double bx = hole.pin.x + d.x * 25.0;
  const double bz = hole.pin.z + d.z * 25.0;
  out.push_back(Looking(hole, bx, bz, kReverseEyeHeight, Bearing(bx, bz, middle.x, middle.z), 40.0));
  const double mx = middle.x - dm.z * 20.0;
  const double mz = middle.z + dm.x * 20.0;
  out.push_back(Looking(hole, mx, mz, kReverseEyeHeight, Bearing(mx, mz, tee.x, tee.z), 40.0));
  return out;
}

uint16_t AimScreenX(const MkCamera& camera, const MkHoleModel& hole) {
  int64_t x = 0, y = 0;
  if (!MkCameraProject(camera, hole.pin.x, hole.HeightAt(hole.pin.x, hole.pin.z), hole.pin.z, &x,
                       &y)) {
    return kOriginX;
  }
  return x >= 0 && x < kMkPhotoWidth ? static_cast<uint16_t>(x) : static_cast<uint16_t>(kOriginX);
}

// The kinds of ground the photographs must show, each with the share of its places the
// placement makes sure of (see PlaceCameras).
enum Zone : uint8_t {
  kZoneTee = 0,    // the four tees
  kZoneGreen,      // the green, in putting views
  kZoneNearGreen,  // ground in play within 30 m of the green
  kZoneFairway,    // the rest of the fairway
  kZoneRough,      // the rough beside the line of play: within the fairway's half width + 20 m
                   // of the centre line, from 60 m past the back tee
  kZoneWide,       // the rough beyond that, out to the heavy rough
  kZoneCount
};
constexpr std::array<double, kZoneCount> kZoneGoal = {1.0, 1.0, 0.998, 0.998, 0.995, 0.95};

// A place where balls come to rest, a point of a 2 m grid, and what its view must show of it.
struct Target {
  MkViewPoint p;
  TargetKind kind = kOrdinary;
  Zone zone = kZoneWide;
  int weight = 0;  // how often balls stop there, roughly (see Targets)
};

// Where balls come to rest and must be seen, each point of a 2 m grid weighted by how often
// the computer golfers' rounds leave a ball there (ailab --rests; per square metre the green
// sees some 50 times as many as the ground the drives and approaches reach, the ground round
// the green twice as many):
//   the green, in putting views, above everything else;
//   the ground in play within 30 m of the green, where approaches end and chips start;
//   from 170 m along the centre line past the back tee to the green (60 m on a par 3), where
//   drives and approaches come down: fairway and rough out to the heavy rough 45 m from the
//   centre line, the rough more than 10 m beyond the fairway's edge counting less;
//   the fairway and the rough beside it before that, less again.
constexpr double kGrid = 2.0;
constexpr double kNearGreenReach = 30.0;
constexpr double kRoughBeyondFairway = 20.0;
constexpr double kCoverFrom = 60.0;
constexpr double kLandingFrom = 170.0;
constexpr int kWeightGreen = 400;
constexpr int kWeightNearGreen = 20;
constexpr int kWeightLanding = 10;
constexpr int kWeightWideLanding = 6;
constexpr int kWeightElsewhere = 2;
constexpr size_t kMinimumGain = 250;
constexpr double kWideLandingReach = 65.0;

// The weight of a point off the green and away from it, `along` and `across` the centre line.
// Where the drives come down (and on a par 3 anywhere past 60 m) a wide drive reaches the heavy
// rough beyond the medium rough, most of all where the hole bends away from the tee's line.
int LandingWeight(const MkHoleModel& hole, double along, double across) {
  const bool landing = hole.par == 3 ? along >= kCoverFrom : along >= kLandingFrom - 30.0 && along <= kLandingFrom + 130.0;
  if (along < kCoverFrom || across > (landing ? kWideLandingReach : kMkMediumRoughReach)) return 0;
  if (hole.par != 3 && along < kLandingFrom) return across <= kMkMediumRoughReach ? kWeightElsewhere : kWeightWideLanding;
  return across <= hole.fairwayHalfWidth + 10.0 ? kWeightLanding : kWeightWideLanding;
}

std::vector<Target> Targets(const MkHoleModel& hole) {
  std::vector<Target> out;
  for (int t = 0; t < 4; ++t) {
    const MkPoint& tee = hole.tees[static_cast<size_t>(t)];
    out.push_back({{tee.x, hole.HeightAt(tee.x, tee.z), tee.z}, kOrdinary, kZoneTee, kWeightGreen});
  }
  std::vector<MkPoint> green;
  for (double x = std::floor(hole.green.centre.x) - 60; x <= hole.green.centre.x + 60; x += 1.0) {
    for (double z = std::floor(hole.green.centre.z) - 60; z <= hole.green.centre.z + 60; z += 1.0) {
      if (hole.SurfaceAt(x, z) == kMkSurfaceGreen) green.push_back({x, z});
    }
  }
  const Line line(hole.centreLine);
  const auto nearGreen = [&](double x, double z) {
    for (const MkPoint& g : green) {
      if ((g.x - x) * (g.x - x) + (g.z - z) * (g.z - z) <= kNearGreenReach * kNearGreenReach) return true;
    }
    return false;
  };
  // The distance along the centre line of its point nearest (x, z), and how far that is, among
  // the line's points a metre apart (found once: every place of the grid tries them all).
  std::vector<MkPoint> metres;
  for (double s = 0; s <= line.Length(); s += 1.0) {
    MkPoint d;
    line.Sample(s, &metres.emplace_back(), &d);
  }
  const auto place = [&](double x, double z, double* along, double* across) {
    *across = 1e18;
    for (size_t k = 0; k < metres.size(); ++k) {
      const double gap = std::hypot(metres[k].x - x, metres[k].z - z);
      if (gap < *across) *across = gap, *along = static_cast<double>(k);
    }
  };
  const double x0 = std::floor(hole.extent.minX / kGrid) * kGrid;
  const double z0 = std::floor(hole.extent.minZ / kGrid) * kGrid;
  for (double x = x0; x <= hole.extent.maxX; x += kGrid) {
    for (double z = z0; z <= hole.extent.maxZ; z += kGrid) {
      const uint16_t surface = hole.SurfaceAt(x, z);
      if ((surface & 0x8000) == 0 || surface == kMkSurfaceTee || surface == kMkSurfacePath) continue;
      const MkViewPoint p{x, hole.HeightAt(x, z), z};
      if (surface == kMkSurfaceGreen) {
        out.push_back({p, kPutt, kZoneGreen, kWeightGreen});
        continue;
      }
      if (std::hypot(x - hole.green.centre.x, z - hole.green.centre.z) < 100.0 && nearGreen(x, z)) {
        out.push_back({p, kOrdinary, kZoneNearGreen, kWeightNearGreen});
        continue;
      }
      double along = 0, across = 0;
      place(x, z, &along, &across);
      const int weight = std::max(LandingWeight(hole, along, across), surface == kMkSurfaceFairway ? 1 : 0);
      if (weight == 0) continue;
      const Zone zone = surface == kMkSurfaceFairway ? kZoneFairway
                        : across <= hole.fairwayHalfWidth + kRoughBeyondFairway ? kZoneRough
                                                                                : kZoneWide;
      out.push_back({p, kOrdinary, zone, weight});
    }
  }
  return out;
}

}  // namespace

MkCamera MkMakeCamera(double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                      double targetZ, double fovDegrees) {
  MkCamera c;
  c.eyeX = ToFixed(eyeX);
  c.eyeY = ToFixed(eyeY);
  c.eyeZ = ToFixed(eyeZ);
  // As CamSetFromEyeTarget: the angles from the raw 16.16 values.
  const double dx = static_cast<double>(ToFixed(targetX)) - c.eyeX;
  const double dy = static_cast<double>(ToFixed(targetY)) - c.eyeY;
  const double dz = static_cast<double>(c.eyeZ) - ToFixed(targetZ);
  const double yaw = std::atan2(dx, dz);
  const double pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz));
  c.yawSin = Round14(std::sin(yaw));
  c.yawCos = Round14(std::cos(yaw));
  c.pitchSin = Round14(std::sin(pitch));
  c.pitchCos = Round14(std::cos(pitch));
  const float fov = static_cast<float>(fovDegrees * kPi / 180.0);
  const int32_t k = (kMkPhotoHeight - 1) * 33100;
  c.scaleX = static_cast<int32_t>(std::trunc(k / std::tan(fov / 2.0) / 65536.0));
  c.scaleY = c.scaleX;
  return c;
}

MkCamera MkMakeCameraFixed(int32_t eyeX, int32_t eyeY, int32_t eyeZ, int32_t targetX, int32_t targetY,
                           int32_t targetZ, float fovRadians, int viewportHeight) {
  MkCamera c;
  c.eyeX = eyeX;
  c.eyeY = eyeY;
  c.eyeZ = eyeZ;
  const double dx = static_cast<double>(targetX) - eyeX;
  const double dy = static_cast<double>(targetY) - eyeY;
  const double dz = static_cast<double>(eyeZ) - targetZ;
  const double yaw = std::atan2(dx, dz);
  const double pitch = std::atan2(dy, std::sqrt(dx * dx + dz * dz));
  c.yawSin = Round14(std::sin(yaw));
  c.yawCos = Round14(std::cos(yaw));
  c.pitchSin = Round14(std::sin(pitch));
  c.pitchCos = Round14(std::cos(pitch));
  const int32_t k = (viewportHeight - 1) * 33100;
  c.scaleX = static_cast<int32_t>(std::trunc(k / std::tan(fovRadians / 2.0) / 65536.0));
  c.scaleY = c.scaleX;
  return c;
}

MkCameraSpace MkWorldToCamera(const MkCamera& c, int32_t x, int32_t y, int32_t z) {
  int32_t dx = Low32(static_cast<int64_t>(x) - c.eyeX);
  int32_t dy = Low32(static_cast<int64_t>(y) - c.eyeY);
  int32_t dz = Low32(static_cast<int64_t>(z) - c.eyeZ);
  Rotate14(c.yawSin, c.yawCos, &dz, &dx);
  Rotate14(c.pitchSin, c.pitchCos, &dz, &dy);
  return {dx, dy, dz};
}

bool MkCameraProject(const MkCamera& c, double x, double y, double z, int64_t* screenX,
                     int64_t* screenY, int32_t* depth) {
  const MkCameraSpace p = MkWorldToCamera(c, ToFixed(x), ToFixed(y), ToFixed(z));
  if (depth != nullptr) *depth = p.z;
  if (p.z >= -kMetre) return false;
  *screenX = kOriginX - static_cast<int64_t>(p.x) * c.scaleX / p.z;
  *screenY = kOriginY + static_cast<int64_t>(p.y) * c.scaleY / p.z;
  return true;
}

void MkCameraRay(const MkCamera& c, double px, double py, double direction[3]) {
  // Camera space first (looking along -z), then the pitch and the yaw undone.
  double x = (px - kOriginX) / c.scaleX;
  double y = -(py - kOriginY) / c.scaleY;
  double z = -1.0;
  const double pn = std::hypot(c.pitchSin, c.pitchCos);
  const double ps = c.pitchSin / pn, pc = c.pitchCos / pn;
  const double z1 = z * pc + y * ps;
  const double y1 = -z * ps + y * pc;
  const double yn = std::hypot(c.yawSin, c.yawCos);
  const double ys = c.yawSin / yn, yc = c.yawCos / yn;
  const double z2 = z1 * yc + x * ys;
  const double x2 = -z1 * ys + x * yc;
  const double length = std::sqrt(x2 * x2 + y1 * y1 + z2 * z2);
  direction[0] = x2 / length;
  direction[1] = y1 / length;
  direction[2] = z2 / length;
}

namespace {

// The least a camera must add to be taken, in weighted points (a point of the green alone is
// always worth one): the same for every hole, so that the course's photographs go where they
// show the most balls, as if the cameras of all holes were chosen in one list.
size_t MinimumGain() {
  if (const char* v = std::getenv("MKDATA_CAMERA_MIN_GAIN"); v != nullptr) return std::strtoul(v, nullptr, 10);
  return kMinimumGain;
}

// The least a camera must add in the second round, in places of a zone still short of its
// goal (a few square metres of ground).
constexpr size_t kMinimumCompletionGain = 2;
// The golfer's size (per cent) from which a view of the fairway is worth its full resolution.
constexpr int kFullViewGolfer = 70;

// The places each candidate shows, found through a grid of cells so that a candidate is only
// tried against the places within the choice's window round its eye.
std::vector<std::vector<uint32_t>> ShownPlaces(const MkHoleModel& hole, const std::vector<MkCamera>& candidates,
                                               const std::vector<Target>& targets) {
  constexpr double kCell = 8.0;
  double minX = 1e18, minZ = 1e18, maxX = -1e18, maxZ = -1e18;
  for (const Target& t : targets) {
    minX = std::min(minX, t.p.x), maxX = std::max(maxX, t.p.x);
    minZ = std::min(minZ, t.p.z), maxZ = std::max(maxZ, t.p.z);
  }
  const int columns = static_cast<int>((maxX - minX) / kCell) + 1;
  const int rows = static_cast<int>((maxZ - minZ) / kCell) + 1;
  std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  const auto cellOf = [&](double v, double low, int count) {
    return std::clamp(static_cast<int>(std::floor((v - low) / kCell)), 0, count - 1);
  };
  for (size_t t = 0; t < targets.size(); ++t) {
    cells[static_cast<size_t>(cellOf(targets[t].p.z, minZ, rows)) * static_cast<size_t>(columns) +
          static_cast<size_t>(cellOf(targets[t].p.x, minX, columns))]
        .push_back(static_cast<uint32_t>(t));
  }
  const double pinY = hole.HeightAt(hole.pin.x, hole.pin.z);
  std::vector<std::vector<uint32_t>> shows(candidates.size());
  // The candidates shared out among a few threads.
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t c = next++; c < candidates.size(); c = next++) {
      const MkCamera& camera = candidates[c];
      if (camera.EyeX() + kWindowMetres < minX || camera.EyeX() - kWindowMetres > maxX ||
          camera.EyeZ() + kWindowMetres < minZ || camera.EyeZ() - kWindowMetres > maxZ) {
        continue;
      }
      const int x0 = cellOf(camera.EyeX() - kWindowMetres, minX, columns);
      const int x1 = cellOf(camera.EyeX() + kWindowMetres, minX, columns);
      const int z0 = cellOf(camera.EyeZ() - kWindowMetres, minZ, rows);
      const int z1 = cellOf(camera.EyeZ() + kWindowMetres, minZ, rows);
      for (int row = z0; row <= z1; ++row) {
        for (int column = x0; column <= x1; ++column) {
          for (const uint32_t t : cells[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)]) {
            if (Shows(hole, camera, targets[t].p, hole.pin, pinY, targets[t].kind)) shows[c].push_back(t);
          }
        }
      }
      std::sort(shows[c].begin(), shows[c].end());
    }
  };
  std::vector<std::thread> pool;
  const unsigned threads = static_cast<unsigned>(MkWorkerCount());
  for (unsigned k = 1; k < threads; ++k) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  return shows;
}

// What the game's choice would charge the camera for the place and how far off the line to
// the pin it looks (degrees), as PuttCost tells it (the same terms price every ordinary view).
struct Judged {
  int cost = 0;
  float angle = 0;
};
Judged Judge(const MkHoleModel& hole, const MkCamera& c, const MkViewPoint& p, double pinY) {
  int64_t x = 0, y = 0, fx = 0, fy = 0;
  int32_t depth = 0;
  MkCameraProject(c, p.x, p.y, p.z, &x, &y, &depth);
  if (!MkCameraProject(c, hole.pin.x, pinY, hole.pin.z, &fx, &fy)) fx = -1000, fy = -1000;
  Judged j;
  j.cost = PuttCost(c, p, hole.pin, SpriteScale(depth), x, fx, fy);
  if (std::hypot(hole.pin.x - p.x, hole.pin.z - p.z) > 2.0) {
    j.angle = static_cast<float>(std::abs(AngleDifferenceDegrees(Bearing(p.x, p.z, hole.pin.x, hole.pin.z),
                                                                 Bearing(c.EyeX(), c.EyeZ(), p.x, p.z))));
  }
  return j;
}

// The game's choice prices a view mostly by the golfer's size, the angle to the line of play
// only lightly (50 degrees off costs 25, a golfer 13 per cent short of his best size as much),
// so a place the cover shows well may still be given a view from the side that a camera
// nearer than the cover's took for other places: the ball at the picture's edge and the shot
// going across it. The line-of-play round emulates the choice over the cameras taken: a place
// off the green whose cheapest view looks more than kLineOfPlayDegrees off the line to the
// pin is badly shown; a candidate that would be cheaper there while looking within
// kStraightDegrees mends it; one that would be cheaper at a place now well shown but looks
// further off than that spoils it. Candidates are taken, best first, while they mend at least
// kMinimumLineGain of weight more than they spoil.
constexpr double kLineOfPlayDegrees = 25.0;
constexpr double kStraightDegrees = 20.0;
constexpr long kMinimumLineGain = 100;
long MinimumLineGain() {
  if (const char* v = std::getenv("MKDATA_CAMERA_LINE_GAIN"); v != nullptr) return std::strtol(v, nullptr, 10);
  return kMinimumLineGain;
}

template <typename Take>
void LineOfPlayRound(const MkHoleModel& hole, const std::vector<MkCamera>& candidates,
                     const std::vector<std::vector<uint32_t>>& shows, const std::vector<Target>& targets,
                     std::vector<MkCamera>* chosen, const Take& take, size_t firstCandidate) {
  const double pinY = hole.HeightAt(hole.pin.x, hole.pin.z);
  std::vector<std::vector<Judged>> judged(candidates.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t c = next++; c < candidates.size(); c = next++) {
      judged[c].reserve(shows[c].size());
      for (const uint32_t t : shows[c]) judged[c].push_back(Judge(hole, candidates[c], targets[t].p, pinY));
    }
  };
  std::vector<std::thread> pool;
  for (unsigned k = 1; k < static_cast<unsigned>(MkWorkerCount()); ++k) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  // The cheapest view each place has among the cameras taken (found by their records).
  std::vector<Judged> best(targets.size(), Judged{1 << 30, 0});
  std::vector<bool> taken(candidates.size(), false);
  const auto sameCamera = [](const MkCamera& a, const MkCamera& b) {
    return a.eyeX == b.eyeX && a.eyeY == b.eyeY && a.eyeZ == b.eyeZ && a.yawSin == b.yawSin && a.yawCos == b.yawCos &&
           a.pitchSin == b.pitchSin;
  };
  const auto settle = [&](size_t c) {
    taken[c] = true;
    for (size_t k = 0; k < shows[c].size(); ++k) {
      if (judged[c][k].cost < best[shows[c][k]].cost) best[shows[c][k]] = judged[c][k];
    }
  };
  for (size_t c = 0; c < candidates.size(); ++c) {
    for (const MkCamera& camera : *chosen) {
      if (sameCamera(camera, candidates[c])) {
        settle(c);
        break;
      }
    }
  }
  const auto ordinary = [&](uint32_t t) { return targets[t].kind == kOrdinary && targets[t].zone != kZoneTee; };
  const auto gainOf = [&](size_t c) {
    long gain = 0;
    for (size_t k = 0; k < shows[c].size(); ++k) {
      const uint32_t t = shows[c][k];
      if (!ordinary(t) || judged[c][k].cost >= best[t].cost) continue;
      const bool bad = best[t].angle > kLineOfPlayDegrees;
      if (bad && judged[c][k].angle <= kStraightDegrees) gain += targets[t].weight;
      if (!bad && judged[c][k].angle > kLineOfPlayDegrees) gain -= targets[t].weight;
    }
    return gain;
  };
  // Lazily as the cover: a candidate's gain may also grow (a place it spoilt mended by another),
  // so a popped gain is checked afresh against the next best before it is taken.
  std::priority_queue<std::pair<long, size_t>> queue;
  for (size_t c = firstCandidate; c < candidates.size(); ++c) {
    if (taken[c]) continue;
    const long gain = gainOf(c);
    if (gain > 0) queue.push({gain, candidates.size() - c});
  }
  while (!queue.empty()) {
    const size_t c = candidates.size() - queue.top().second;
    queue.pop();
    if (taken[c]) continue;
    const long gain = gainOf(c);
    if (gain < MinimumLineGain()) continue;
    if (!queue.empty() && gain < queue.top().first) {
      queue.push({gain, candidates.size() - c});
      continue;
    }
    // At full resolution only when most of the places it mends are fairway or ground round
    // the green with the golfer near, as the cover decides it.
    size_t mended = 0, near = 0;
    for (size_t k = 0; k < shows[c].size(); ++k) {
      const uint32_t t = shows[c][k];
      if (!ordinary(t) || judged[c][k].cost >= best[t].cost || best[t].angle <= kLineOfPlayDegrees ||
          judged[c][k].angle > kStraightDegrees) {
        continue;
      }
      ++mended;
      if (targets[t].zone != kZoneFairway && targets[t].zone != kZoneNearGreen) continue;
      int64_t x = 0, y = 0;
      int32_t depth = 0;
      MkCameraProject(candidates[c], targets[t].p.x, targets[t].p.y, targets[t].p.z, &x, &y, &depth);
      if (SpriteScale(depth) >= kFullViewGolfer) ++near;
    }
    take(c);
    chosen->back().modest = 2 * near < mended;
    settle(c);
  }
}

std::vector<MkCamera> PlaceCameras(const MkHoleModel& hole) {
  const std::vector<Target> targets = Targets(hole);
  std::vector<MkViewPoint> behind;
  for (size_t t = 0; t < targets.size(); t += 8) behind.push_back(targets[t].p);
  std::vector<MkCamera> candidates = TeeCameras(hole);
  const size_t teeCameras = candidates.size();
  const std::vector<MkCamera> extra = Candidates(hole, behind);
  candidates.insert(candidates.end(), extra.begin(), extra.end());
  const std::vector<std::vector<uint32_t>> shows = ShownPlaces(hole, candidates, targets);

  std::array<size_t, kZoneCount> places{}, shown{};
  for (const Target& t : targets) ++places[t.zone];
  std::vector<bool> covered(targets.size(), false);
  std::vector<MkCamera> chosen;
  // A camera is taken at full resolution when it shows a tee or a green (the views a player
  // sees most and closest) or when most of what it adds is fairway or ground round the green
  // where the golfer stands near it (drawn at 70 per cent or more); the rest, views of the
  // rough or of a golfer far off, are modest ones.
  const auto take = [&](size_t c) {
    size_t close = 0, near = 0, all = 0;
    for (const uint32_t t : shows[c]) {
      if (covered[t]) continue;
      ++all;
      const Target& target = targets[t];
      if (target.zone == kZoneTee || target.zone == kZoneGreen) ++close;
      if (target.zone == kZoneFairway || target.zone == kZoneNearGreen) {
        int64_t x = 0, y = 0;
        int32_t depth = 0;
        MkCameraProject(candidates[c], target.p.x, target.p.y, target.p.z, &x, &y, &depth);
        if (SpriteScale(depth) >= kFullViewGolfer) ++near;
      }
      covered[t] = true;
      ++shown[target.zone];
    }
    chosen.push_back(candidates[c]);
    chosen.back().modest = close == 0 && 2 * near < all;
  };
  for (size_t c = 0; c < teeCameras; ++c) {
    if (!shows[c].empty()) take(c);
  }
  // Greedily the candidate that adds the most, found lazily: what a candidate adds only shrinks
  // as others are taken, so one whose fresh gain still tops every other's last known gain is
  // the best. First by weight, while a camera adds at least the threshold; then, for each zone
  // short of its goal, by the places of those zones it adds.
  const auto greedy = [&](const auto& gainOf, size_t least) {
    std::priority_queue<std::pair<size_t, size_t>> queue;  // (gain, candidates.size() - index)
    for (size_t c = teeCameras; c < candidates.size(); ++c) {
      const size_t gain = gainOf(c);
      if (gain >= least) queue.push({gain, candidates.size() - c});
    }
    while (!queue.empty()) {
      const size_t c = candidates.size() - queue.top().second;
      queue.pop();
      const size_t gain = gainOf(c);
      if (gain < least) continue;
      if (!queue.empty() && gain < queue.top().first) {
        queue.push({gain, candidates.size() - c});
        continue;
      }
      if (std::getenv("MKDATA_CAMERA_GAINS") != nullptr) std::fprintf(stderr, " %zu", gain);
      take(c);
    }
  };
  greedy(
      [&](size_t c) {
        size_t gain = 0;
        for (const uint32_t t : shows[c]) gain += covered[t] ? 0 : static_cast<size_t>(targets[t].weight);
        return gain;
      },
      MinimumGain());
  const auto short_ = [&](Zone zone) {
    return static_cast<double>(shown[zone]) < kZoneGoal[zone] * static_cast<double>(places[zone]);
  };
  greedy(
      [&](size_t c) {
        size_t gain = 0;
        for (const uint32_t t : shows[c]) gain += !covered[t] && short_(targets[t].zone) ? 1 : 0;
        return gain;
      },
      kMinimumCompletionGain);
  LineOfPlayRound(hole, candidates, shows, targets, &chosen, take, teeCameras);
  if (const char* trace = std::getenv("MKDATA_CAMERA_TRACE"); trace != nullptr) {
    size_t modest = 0;
    for (const MkCamera& c : chosen) modest += c.modest ? 1 : 0;
    std::fprintf(stderr, "hole %d: %zu cameras (%zu modest) of %zu candidates;", hole.number, chosen.size(), modest,
                 candidates.size());
    for (int zone = 0; zone < kZoneCount; ++zone) std::fprintf(stderr, " %zu/%zu", shown[zone], places[zone]);
    std::fprintf(stderr, "\n");
    for (size_t t = 0; t < targets.size() && trace[0] == '2'; ++t) {
      if (!covered[t]) {
        const MkViewPoint& p = targets[t].p;
        std::fprintf(stderr, "  %.0f %.0f surface %04x zone %d pin %.1f\n", p.x, p.z, hole.SurfaceAt(p.x, p.z),
                     targets[t].zone, std::hypot(p.x - hole.pin.x, p.z - hole.pin.z));
      }
    }
  }
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const MkCamera& a, const MkCamera& b) { return a.eyeZ < b.eyeZ; });
  int number = 1;
  for (MkCamera& c : chosen) {
    c.photoNumber = number++;
    c.aimScreenX = AimScreenX(c, hole);
  }
  number = kMkFirstReversePhoto;
  for (MkCamera c : ReverseCameras(hole)) {
    c.photoNumber = number++;
    c.reverse = true;
    c.aimScreenX = AimScreenX(c, hole);
    chosen.push_back(c);
  }
  return chosen;
}

}  // namespace

std::vector<MkCamera> MkPlaceCameras(const MkHoleModel& hole) {
  // The demo course's holes never change: their cameras are placed once (the data, the
  // renders, the previews and the tests all ask for them).
  const MkCourseModel& demo = MkGetDemoCourse();
  if (&hole < demo.holes.data() || &hole >= demo.holes.data() + demo.holes.size()) return PlaceCameras(hole);
  // One lock a hole: the holes are placed side by side on several threads.
  static std::array<std::once_flag, 18> once;
  static std::array<std::vector<MkCamera>, 18> placed;
  const size_t index = static_cast<size_t>(&hole - demo.holes.data());
  std::call_once(once[index], [&] { placed[index] = PlaceCameras(hole); });
  return placed[index];
}

std::vector<uint8_t> MkEncodePhotoDatabase(int hole, const std::vector<MkCamera>& cameras) {
  std::vector<MkCamera> sorted = cameras;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const MkCamera& a, const MkCamera& b) { return a.eyeZ < b.eyeZ; });
  std::vector<uint8_t> out(12 + 34 * sorted.size(), 0);
  out[0] = 'T', out[1] = 'M', out[2] = 'P', out[3] = 'D';
  MkPutU16(out, 4, 1);
  MkPutU16(out, 6, static_cast<uint16_t>(sorted.size()));
  MkPutU16(out, 8, static_cast<uint16_t>(hole));
  size_t at = 12;
  for (const MkCamera& c : sorted) {
    MkPutU16(out, at, static_cast<uint16_t>(c.photoNumber));
    MkPutU16(out, at + 2, c.secondValue);
    MkPutU16(out, at + 4, c.aimScreenX);
    MkPutU32(out, at + 6, c.eyeX);
    MkPutU32(out, at + 10, c.eyeY);
    MkPutU32(out, at + 14, c.eyeZ);
    MkPutU16(out, at + 18, static_cast<uint16_t>(c.yawSin));
    MkPutU16(out, at + 20, static_cast<uint16_t>(c.yawCos));
    MkPutU16(out, at + 22, static_cast<uint16_t>(c.pitchSin));
    MkPutU16(out, at + 24, static_cast<uint16_t>(c.pitchCos));
    MkPutU32(out, at + 26, c.scaleX);
    MkPutU32(out, at + 30, c.scaleY);
    at += 34;
  }
  return out;
}

bool MkWritePhotoDatabases(const std::string& start, const MkCourseModel& course) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", course.number);
  const std::string folders[] = {start + "/course" + number + "/GENERAL",
                                 start + "/cd/TEEMARK/course" + number + "/GENERAL"};
  // The demo course's cameras placed side by side first, each hole's once (a placement is
  // mostly serial; MkPlaceCameras keeps them).
  if (&course == &MkGetDemoCourse()) {
    MkParallelFor(static_cast<int>(course.holes.size()), MkWorkerCount(),
                  [&](int i) { MkPlaceCameras(course.holes[static_cast<size_t>(i)]); });
  }
  for (const MkHoleModel& hole : course.holes) {
    const std::vector<uint8_t> bytes = MkEncodePhotoDatabase(hole.number, MkPlaceCameras(hole));
    char name[16];
    std::snprintf(name, sizeof name, "/HOLE%02d.DBF", hole.number);
    for (const std::string& folder : folders) {
      if (!MkWriteBytes(folder + name, bytes)) return false;
    }
  }
  return true;
}
