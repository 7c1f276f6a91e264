// The demo golfers; see golfer.h.
#include "golfer.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <thread>

#include "files.h"
#include "lebytes.h"
#include "parallel.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint16_t kKey = 0xF81F;
constexpr int kSuper = 3;
constexpr uint16_t kShirtDivisor = 200;

double Rad(double degrees) { return degrees * kPi / 180.0; }

struct V3 {
  double x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(V3 a) { return std::sqrt(Dot(a, a)); }
V3 Unit(V3 a) {
  const double l = Length(a);
  return l > 1e-12 ? a * (1.0 / l) : V3{0, 1, 0};
}
// Rotates v round the unit axis by `angle` radians (Rodrigues).
V3 Rotate(V3 v, V3 axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1 - c));
}

enum Material : uint8_t { kSkin, kHair, kShirt, kTrousers, kShoes, kCap, kGlove, kShaft, kHead, kMaterials };

struct Prim {
  enum Kind { kCapsule, kSphere, kBox } kind = kSphere;
  Material material = kSkin;
  V3 a, b;      // capsule ends; sphere and box centre in a
  double r = 0;
  V3 axis[3];   // box axes
  V3 half;      // box half sizes
  V3 cutNormal; // sphere: only the part with dot(p - a, cutNormal) >= cut is solid
  double cut = -1e9;
};

// ---- the figure ---------------------------------------------------------------------------------
// Golfer space: metres, the ball at the origin, y up, the target along +z (away from the camera);
// a right-handed golfer stands on the -x side facing +x.

struct ClubShape {
  double length, handsOut;  // shaft length; how far the hands hang out from the hub at address
  double stance;            // half the distance between the feet
  double spineTilt;
};

ClubShape ShapeOf(MkClubKind kind) {
  switch (kind) {
    case MkClubKind::kWood: return {1.10, 0.16, 0.25, 32};
    case MkClubKind::kIron: return {0.96, 0.14, 0.21, 36};
    case MkClubKind::kWedge: return {0.90, 0.13, 0.18, 38};
    case MkClubKind::kSand: return {0.90, 0.13, 0.22, 36};
    case MkClubKind::kPutter: return {0.84, 0.06, 0.15, 40};
  }
  return {0.96, 0.14, 0.21, 36};
}

struct Figure {
  std::vector<Prim> prims;
  V3 clubHead;
  V3 headTop;
};

void Capsule(Figure* f, Material m, V3 a, V3 b, double r) {
  Prim p;
  p.kind = Prim::kCapsule;
  p.material = m;
  p.a = a;
  p.b = b;
  p.r = r;
  f->prims.push_back(p);
}
void Sphere(Figure* f, Material m, V3 c, double r, V3 cutNormal = {}, double cut = -1e9) {
  Prim p;
  p.kind = Prim::kSphere;
  p.material = m;
  p.a = c;
  p.r = r;
  p.cutNormal = cutNormal;
  p.cut = cut;
  f->prims.push_back(p);
}
void Box(Figure* f, Material m, V3 c, V3 u, V3 v, V3 half) {
  Prim p;
  p.kind = Prim::kBox;
  p.material = m;
  p.a = c;
  p.axis[0] = Unit(u);
  p.axis[2] = Unit(Cross(p.axis[0], v));
  p.axis[1] = Cross(p.axis[2], p.axis[0]);
  p.half = half;
  f->prims.push_back(p);
}

// The middle joint of a limb from `root` to `end` with the two lengths, bent towards `pole`.
V3 Bend(V3 root, V3 end, double upper, double lower, V3 pole) {
  const V3 d = end - root;
  const double l = std::clamp(Length(d), 1e-6, upper + lower - 1e-6);
  const V3 dir = Unit(d);
  const double a = (upper * upper - lower * lower + l * l) / (2 * l);
  const double h = std::sqrt(std::max(0.0, upper * upper - a * a));
  const V3 side = Unit(pole - dir * Dot(pole, dir));
  return root + dir * a + side * h;
}

Figure Build(const MkGolferLook& look, MkClubKind kind, const MkGolferPose& pose) {
  Figure f;
  const ClubShape club = ShapeOf(kind);
  const double s = look.height / 1.80;  // body scale
  const V3 up{0, 1, 0}, target{0, 0, 1};

  // Address geometry: the hub between the shoulders and the hands hanging below it; the
  // ball lies where the club reaches the ground.
  const double tilt = Rad(pose.spineTilt);
  const double hipHeight = (0.93 - 0.0025 * pose.kneeFlex) * s;
  const double spineLength = 0.56 * s;
  const double addressTilt = Rad(club.spineTilt);
  const double hubDown = 0.09 * s;
  V3 pelvis{-0.10 * s, hipHeight, 0};
  const V3 addressSpine{std::sin(addressTilt), std::cos(addressTilt), 0};
  const V3 hub0 = V3{-0.10 * s, (0.93 - 0.0025 * 22) * s, 0} + addressSpine * (spineLength - hubDown);
  const double armReach = 0.56 * s;
  const V3 hang = Unit(V3{club.handsOut, -1, 0});
  const V3 hands0 = hub0 + hang * armReach;
  const double along = std::sqrt(std::max(0.01, club.length * club.length - hands0.y * hands0.y));
  // Put the ball at the origin: everything so far is relative to the feet.
  const V3 shift{-(hands0.x + along), 0, 0};
  pelvis = pelvis + shift;
  const V3 hub = hub0 + shift;
  const V3 hands00 = hands0 + shift;
  const V3 clubDir0 = Unit(V3{0, 0, 0} - hands00);
  const V3 feet = V3{0, 0, 0} + shift;

  // The arms swing round the hub in the plane of `hang` and the target line, the club in the
  // plane of its own address direction and the target line: both planes share the target line.
  const double theta = Rad(pose.arm);
  const double phi = Rad(pose.arm + pose.cock);
  const V3 armDir = hang * std::cos(theta) + target * std::sin(theta);
  const V3 hands = hub + armDir * armReach;
  const V3 clubDir = clubDir0 * std::cos(phi) + target * std::sin(phi);
  const V3 head = hands + clubDir * club.length;
  f.clubHead = head;

  // Spine and shoulders.
  const V3 spine{std::sin(tilt), std::cos(tilt), 0};
  const V3 neck = pelvis + spine * spineLength;
  const double turn = Rad(pose.shoulderTurn);
  const V3 shoulderAxis = Rotate(target, spine, -turn);  // back swing turns the lead shoulder in
  const double halfShoulders = (look.female ? 0.17 : 0.19) * s;
  const V3 chest = neck - spine * hubDown;
  const V3 lead = chest + shoulderAxis * halfShoulders;   // left shoulder (towards the target)
  const V3 trail = chest - shoulderAxis * halfShoulders;

  // Hips and legs.
  const double hipTurnRad = Rad(pose.hipTurn);
  const V3 hipAxis = Rotate(target, up, -hipTurnRad);
  const double halfHips = (look.female ? 0.12 : 0.11) * s;
  const V3 leadHip = pelvis + hipAxis * halfHips;
  const V3 trailHip = pelvis - hipAxis * halfHips;
  const double ankleHeight = 0.08 * s;
  const V3 leadAnkle = feet + V3{-0.03 * s, ankleHeight, club.stance * s};
  V3 trailAnkle = feet + V3{-0.03 * s, ankleHeight, -club.stance * s};
  trailAnkle = trailAnkle + V3{0.06 * s, 0.07 * s, 0.05 * s} * pose.heel;
  const V3 forward = Rotate(V3{1, 0, 0}, up, -hipTurnRad * 0.5);
  const double thigh = 0.45 * s, shin = 0.44 * s;
  const V3 leadKnee = Bend(leadHip, leadAnkle, thigh, shin, forward);
  const V3 trailKnee = Bend(trailHip, trailAnkle, thigh, shin, forward + V3{0, 0, 0.3} * pose.heel);

  const double trunkR = (look.female ? 0.12 : 0.135) * s;
  Capsule(&f, kShirt, pelvis + spine * 0.12 * s, neck - spine * 0.10 * s, trunkR);
  Capsule(&f, kShirt, lead - shoulderAxis * 0.03 * s, trail + shoulderAxis * 0.03 * s, 0.075 * s);
  Capsule(&f, kTrousers, leadHip, trailHip, 0.12 * s);
  Capsule(&f, kTrousers, leadHip, leadKnee, 0.08 * s);
  Capsule(&f, kTrousers, trailHip, trailKnee, 0.08 * s);
  Capsule(&f, kTrousers, leadKnee, leadAnkle, 0.062 * s);
  Capsule(&f, kTrousers, trailKnee, trailAnkle, 0.062 * s);
  // Shoes: boxes pointing at the ball; the trail shoe tips onto its toe with the heel.
  const V3 toe{1, 0, 0};
  Box(&f, kShoes, leadAnkle + V3{0.06 * s, -0.045 * s, 0}, toe, up, V3{0.14 * s, 0.045 * s, 0.05 * s});
  const V3 trailToe = Unit(Rotate(toe, V3{0, 0, 1}, -0.9 * pose.heel));
  Box(&f, kShoes, trailAnkle + trailToe * 0.06 * s + V3{0, -0.045 * s, 0}, trailToe, up,
      V3{0.14 * s, 0.045 * s, 0.05 * s});

  // Head, neck and cap; the head looks down at the ball, then up the line.
  const V3 neckTop = neck + Unit(spine + up) * 0.08 * s;
  Capsule(&f, kSkin, neck - spine * 0.02 * s, neckTop, 0.05 * s);
  const V3 face0 = Unit(V3{1, -0.9, 0} + V3{0, 1.6, 0} * (pose.headLift / 90.0));
  const V3 face = Unit(Rotate(face0, up, -Rad(pose.headTurn)) + V3{0, 0, 0.0});
  const V3 headCentre = neckTop + Unit(up * 1.0 + face * 0.35) * 0.10 * s;
  const double headR = 0.105 * s;
  Sphere(&f, kSkin, headCentre, headR);
  const V3 crown = Unit(up - face * 0.45);
  if (look.female) {
    Sphere(&f, kHair, headCentre + crown * 0.012 * s, headR * 1.02, crown, 0.0);
    Sphere(&f, kHair, headCentre - face * 0.12 * s + V3{0, -0.02 * s, 0}, 0.05 * s);
  }
  Sphere(&f, kCap, headCentre + crown * 0.02 * s, headR * 1.05, crown, 0.05 * s);
  Box(&f, kCap, headCentre + crown * 0.045 * s + face * 0.11 * s, face, crown,
      V3{0.065 * s, 0.008 * s, 0.075 * s});
  f.headTop = headCentre + up * (headR * 1.1 + 0.02 * s);

  // Arms: the lead hand on top of the grip, the trail hand below it. The elbows point down and
  // out; raised in a fist the lead arm leaves the club.
  const V3 leadHand = hands - clubDir * 0.03 * s;
  const V3 trailHand = hands + clubDir * 0.07 * s;
  const double upperArm = 0.30 * s, foreArm = 0.29 * s;
  V3 fistHand = leadHand;
  if (pose.fist > 0) {
    const V3 raised = lead + Unit(up * 1.0 + target * 0.3 + V3{0.2, 0, 0}) * 0.5 * s;
    fistHand = leadHand * (1 - pose.fist) + raised * pose.fist;
  }
  const V3 leadElbow = Bend(lead, fistHand, upperArm, foreArm,
                            Unit(V3{0, -1, 0} + target * 0.6 + V3{0, 2.0, 0} * pose.fist));
  const V3 trailElbow = Bend(trail, trailHand, upperArm, foreArm, Unit(V3{0.2, -1, 0} - target * 0.6));
  Capsule(&f, kShirt, lead, lead + (leadElbow - lead) * 0.45, 0.052 * s);
  Capsule(&f, kShirt, trail, trail + (trailElbow - trail) * 0.45, 0.052 * s);
  Capsule(&f, kSkin, lead, leadElbow, 0.042 * s);
  Capsule(&f, kSkin, trail, trailElbow, 0.042 * s);
  Capsule(&f, kSkin, leadElbow, fistHand, 0.037 * s);
  Capsule(&f, kSkin, trailElbow, trailHand, 0.037 * s);
  Sphere(&f, kGlove, fistHand, 0.045 * s);
  Sphere(&f, kSkin, trailHand, 0.043 * s);

  // The club: a shaft from above the hands, and the head at its end, its toe pointing out and
  // its face to the target at address, turning with the club.
  Capsule(&f, kShaft, leadHand - clubDir * 0.08 * s, head, 0.011);
  const V3 n = Unit(Cross(clubDir0, target));
  const V3 outward{1, 0, 0};
  const double alpha = Dot(outward, clubDir0), beta = Dot(outward, n);
  const V3 toeDir = Unit(clubDir * alpha + n * beta);
  const V3 faceDir = Unit(target * std::cos(phi) - clubDir0 * std::sin(phi));
  switch (kind) {
    case MkClubKind::kWood:
      Sphere(&f, kHead, head + toeDir * 0.045 + clubDir * 0.012, 0.055);
      break;
    case MkClubKind::kIron:
    case MkClubKind::kWedge:
    case MkClubKind::kSand:
      Box(&f, kHead, head + toeDir * 0.035 + clubDir * 0.01, toeDir, faceDir, V3{0.042, 0.022, 0.012});
      break;
    case MkClubKind::kPutter:
      Box(&f, kHead, head + toeDir * 0.04 + clubDir * 0.01, toeDir, faceDir, V3{0.055, 0.015, 0.02});
      break;
  }
  return f;
}

// ---- ray casting --------------------------------------------------------------------------------
// Orthographic rays along +z; t is the z of the hit.

bool HitSphere(const Prim& p, double x, double y, double* t, V3* n) {
  const double dx = x - p.a.x, dy = y - p.a.y;
  const double d2 = p.r * p.r - dx * dx - dy * dy;
  if (d2 < 0) return false;
  const double root = std::sqrt(d2);
  for (double z : {p.a.z - root, p.a.z + root}) {
    const V3 at{x, y, z};
    if (Dot(at - p.a, p.cutNormal) >= p.cut) {
      *t = z;
      *n = (at - p.a) * (1.0 / p.r);
      if (z > p.a.z) *n = *n * -1.0;
      return true;
    }
  }
  return false;
}

bool HitCapsule(const Prim& p, double x, double y, double* t, V3* n) {
  const V3 ro{x, y, -100};
  const V3 ba = p.b - p.a, oa = ro - p.a;
  const double baba = Dot(ba, ba), bard = ba.z, baoa = Dot(ba, oa), rdoa = oa.z, oaoa = Dot(oa, oa);
  double hitT = -1;
  const double a = baba - bard * bard;
  if (a > 1e-12) {
    const double b = baba * rdoa - baoa * bard;
    const double c = baba * oaoa - baoa * baoa - p.r * p.r * baba;
    const double h = b * b - a * c;
    if (h >= 0) {
      const double tt = (-b - std::sqrt(h)) / a;
      const double along = baoa + tt * bard;
      if (along > 0 && along < baba) hitT = tt;
    }
  }
  if (hitT < 0) {
    for (const V3& end : {p.a, p.b}) {
      const V3 oc = ro - end;
      const double b = oc.z, c = Dot(oc, oc) - p.r * p.r, h = b * b - c;
      if (h > 0) {
        const double tt = -b - std::sqrt(h);
        if (hitT < 0 || tt < hitT) hitT = tt;
      }
    }
  }
  if (hitT < 0) return false;
  const V3 at{x, y, -100 + hitT};
  const double k = baba > 0 ? std::clamp(Dot(at - p.a, ba) / baba, 0.0, 1.0) : 0.0;
  *n = Unit(at - p.a - ba * k);
  *t = at.z;
  return true;
}

bool HitBox(const Prim& p, double x, double y, double* t, V3* n) {
  const V3 ro = V3{x, y, -100} - p.a;
  double nearT = -1e30, farT = 1e30;
  V3 nearN;
  const double half[3] = {p.half.x, p.half.y, p.half.z};
  for (int i = 0; i < 3; ++i) {
    const double o = Dot(ro, p.axis[i]), d = p.axis[i].z;
    if (std::fabs(d) < 1e-12) {
      if (std::fabs(o) > half[i]) return false;
      continue;
    }
    double t0 = (-half[i] - o) / d, t1 = (half[i] - o) / d;
    V3 n0 = p.axis[i] * -1.0;
    if (t0 > t1) {
      std::swap(t0, t1);
      n0 = p.axis[i];
    }
    if (t0 > nearT) {
      nearT = t0;
      nearN = n0;
    }
    farT = std::min(farT, t1);
    if (nearT > farT) return false;
  }
  *t = -100 + nearT;
  *n = nearN;
  return true;
}

struct Light {
  V3 key = Unit(V3{-0.45, 0.75, -0.55});
  V3 rim = Unit(V3{0.6, 0.4, 0.8});
};

struct Sample {
  double depth = 1e30;
  double light = 0;
  Material material = kMaterials;
};

void Bounds(const Prim& p, double* x0, double* x1, double* y0, double* y1) {
  if (p.kind == Prim::kBox) {
    const double ex = std::fabs(p.axis[0].x) * p.half.x + std::fabs(p.axis[1].x) * p.half.y +
                      std::fabs(p.axis[2].x) * p.half.z;
    const double ey = std::fabs(p.axis[0].y) * p.half.x + std::fabs(p.axis[1].y) * p.half.y +
                      std::fabs(p.axis[2].y) * p.half.z;
    *x0 = p.a.x - ex, *x1 = p.a.x + ex, *y0 = p.a.y - ey, *y1 = p.a.y + ey;
    return;
  }
  const V3 b = p.kind == Prim::kCapsule ? p.b : p.a;
  *x0 = std::min(p.a.x, b.x) - p.r, *x1 = std::max(p.a.x, b.x) + p.r;
  *y0 = std::min(p.a.y, b.y) - p.r, *y1 = std::max(p.a.y, b.y) + p.r;
}

// Turns golfer space into view space: the figure turned by its heading round the ball, then
// the whole seen from `view` degrees round him; then metres into frame pixels.
V3 ToView(V3 p, double heading, double view) {
  const double h = Rad(heading + view);
  return {p.x * std::cos(h) + p.z * std::sin(h), p.y, -p.x * std::sin(h) + p.z * std::cos(h)};
}

void Transform(Figure* f, double heading, double view) {
  for (Prim& p : f->prims) {
    p.a = ToView(p.a, heading, view);
    p.b = ToView(p.b, heading, view);
    for (V3& a : p.axis) a = ToView(a, heading, view);
    p.cutNormal = ToView(p.cutNormal, heading, view);
  }
  f->clubHead = ToView(f->clubHead, heading, view);
  f->headTop = ToView(f->headTop, heading, view);
}

uint16_t To565(double r, double g, double b) {
  auto c = [](double v, int bits) {
    return static_cast<uint16_t>(std::clamp(static_cast<int>(v * ((1 << bits) - 1) / 255.0 + 0.5), 0, (1 << bits) - 1));
  };
  uint16_t pixel = static_cast<uint16_t>((c(r, 5) << 11) | (c(g, 6) << 5) | c(b, 5));
  if (pixel == kKey) pixel = 0xF81E;
  return pixel;
}

std::array<uint8_t, 3> MaterialColour(const MkGolferLook& look, Material m) {
  switch (m) {
    case kSkin: return look.skin;
    case kHair: return look.hair;
    case kTrousers: return look.trousers;
    case kShoes: return look.shoes;
    case kCap: return look.cap;
    case kGlove: return look.glove;
    case kShaft: return {170, 172, 180};
    case kHead: return {70, 72, 80};
    default: return {200, 200, 200};
  }
}

double PixelsPerMetre(const MkGolferLook& look) {
  (void)look;
  return 100.0 / kMkGolferUprightMetres;
}

// A rendering thread's work buffers, kept from frame to frame: a frame's samples take megabytes,
// and taking them afresh for each of thousands of frames (new pages from the system, zeroed, each
// time) cost more than a third of the golfers' rendering.
struct FrameBuffers {
  std::vector<Sample> samples;
  std::vector<double> lightOf;
  std::vector<std::array<double, 3>> rgbOf;
};

MkGolferFrame RenderFrame(const MkGolferLook& look, const Figure& fig, uint16_t width, uint16_t height,
                          uint16_t hotX, uint16_t hotY) {
  const double ppm = PixelsPerMetre(look);
  const int sw = width * kSuper, sh = height * kSuper;
  thread_local FrameBuffers buffers;
  std::vector<Sample>& samples = buffers.samples;
  samples.assign(static_cast<size_t>(sw) * sh, Sample{});
  const Light light;
  for (const Prim& p : fig.prims) {
    double x0, x1, y0, y1;
    Bounds(p, &x0, &x1, &y0, &y1);
    // metres to sample columns and rows
    const int c0 = std::max(0, static_cast<int>(std::floor((x0 * ppm + hotX) * kSuper)));
    const int c1 = std::min(sw - 1, static_cast<int>(std::ceil((x1 * ppm + hotX) * kSuper)));
    const int r0 = std::max(0, static_cast<int>(std::floor((hotY - y1 * ppm) * kSuper)));
    const int r1 = std::min(sh - 1, static_cast<int>(std::ceil((hotY - y0 * ppm) * kSuper)));
    for (int r = r0; r <= r1; ++r) {
      const double y = (hotY - (r + 0.5) / kSuper) / ppm;
      for (int c = c0; c <= c1; ++c) {
        const double x = ((c + 0.5) / kSuper - hotX) / ppm;
        double t;
        V3 n;
        bool hit = false;
        switch (p.kind) {
          case Prim::kSphere: hit = HitSphere(p, x, y, &t, &n); break;
          case Prim::kCapsule: hit = HitCapsule(p, x, y, &t, &n); break;
          case Prim::kBox: hit = HitBox(p, x, y, &t, &n); break;
        }
        if (!hit) continue;
        Sample& s = samples[static_cast<size_t>(r) * sw + c];
        if (t >= s.depth) continue;
        s.depth = t;
        s.material = p.material;
        const double facing = std::max(0.0, -n.z);
        const double rim = std::pow(1.0 - facing, 3.0) * std::max(0.0, Dot(n, light.rim) + 0.3) * 0.45;
        s.light = 0.38 + 0.72 * std::max(0.0, Dot(n, light.key)) + rim;
      }
    }
  }
  MkGolferFrame frame;
  frame.colour.assign(static_cast<size_t>(width) * height, kKey);
  frame.shade.assign(frame.colour.size(), 0);
  std::vector<double>& lightOf = buffers.lightOf;
  lightOf.assign(frame.colour.size(), 0);
  std::vector<std::array<double, 3>>& rgbOf = buffers.rgbOf;
  rgbOf.assign(frame.colour.size(), {});
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      int covered = 0, shirt = 0;
      double shirtLight = 0, rgb[3] = {0, 0, 0};
      for (int j = 0; j < kSuper; ++j) {
        for (int i = 0; i < kSuper; ++i) {
          const Sample& s = samples[static_cast<size_t>(r * kSuper + j) * sw + c * kSuper + i];
          if (s.material == kMaterials) continue;
          ++covered;
          if (s.material == kShirt) {
            ++shirt;
            shirtLight += s.light;
          } else {
            const auto base = MaterialColour(look, s.material);
            for (int k = 0; k < 3; ++k) rgb[k] += base[static_cast<size_t>(k)] * s.light;
          }
        }
      }
      if (covered * 2 < kSuper * kSuper) continue;  // below half coverage: keyed out
      const size_t at = static_cast<size_t>(r) * width + c;
      if (shirt * 2 > covered) {
        lightOf[at] = shirtLight / shirt;
        frame.shade[at] = 1;
      } else {
        const int others = covered - shirt;
        rgbOf[at] = {rgb[0] / others, rgb[1] / others, rgb[2] / others};
      }
      frame.colour[at] = 0;  // opaque; the colour follows
    }
  }
  // The outline: pixels at the silhouette's edge are a step darker.
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const size_t at = static_cast<size_t>(r) * width + c;
      if (frame.colour[at] == kKey) continue;
      bool edge = false;
      for (auto [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int cc = c + dc, rr = r + dr;
        if (cc < 0 || rr < 0 || cc >= width || rr >= height ||
            frame.colour[static_cast<size_t>(rr) * width + cc] == kKey) {
          edge = true;
        }
      }
      const double darken = edge ? 0.6 : 1.0;
      if (frame.shade[at] != 0) {
        frame.shade[at] = static_cast<uint8_t>(
            std::clamp(static_cast<int>(lightOf[at] * look.shirtTone * kShirtDivisor * darken + 0.5), 1, 255));
        frame.colour[at] = 0;
      } else {
        const auto& c3 = rgbOf[at];
        frame.colour[at] = To565(c3[0] * darken, c3[1] * darken, c3[2] * darken);
      }
    }
  }
  return frame;
}

// ---- shadows ------------------------------------------------------------------------------------
// The figure's shadow on flat ground, cast by a sun behind the camera and to the left (so it
// falls away and to the right of the golfer, where the camera sees it beside him). Ground points
// are turned into a light space whose rays run along +z, where the same ray casting as the
// frames answers whether anything stands between the point and the sun.

// Towards the sun, in view space (camera looking along +z, x to the right, y up).
const V3 kShadowSun = Unit(V3{-0.50, 0.80, -0.45});
// The texture spans 3.6 m each way; its foot texel lies under the ball, and the figure and its
// shadow lie left of and beyond the ball.
constexpr double kShadowSpan = 3.5999756;
constexpr int kShadowFootX = 64, kShadowFootY = 84;
constexpr int kShadowSub = 2;  // samples a texel each way
constexpr uint8_t kShadowDarkest = 8;

struct LightFrame {
  V3 x, y, z;  // z: from the sun towards the ground
  V3 To(V3 p) const { return {Dot(p, x), Dot(p, y), Dot(p, z)}; }
};

LightFrame MakeLightFrame() {
  LightFrame f;
  f.z = kShadowSun * -1.0;
  f.x = Unit(Cross(V3{0, 1, 0}, f.z));
  f.y = Cross(f.z, f.x);
  return f;
}

std::vector<uint8_t> ShadowTexels(Figure fig) {
  const LightFrame light = MakeLightFrame();
  // Each primitive into light space, with the ground texels its shadow can reach.
  struct Caster {
    Prim prim;
    int u0, u1, v0, v1;
  };
  const double texel = kShadowSpan / kMkShadowSide;
  const double reach = 1.0 / kShadowSun.y;  // ground offset per metre of height, as a length
  std::vector<Caster> casters;
  for (const Prim& p : fig.prims) {
    std::vector<V3> points;
    double r = p.r;
    if (p.kind == Prim::kBox) {
      for (int i = 0; i < 8; ++i) {
        points.push_back(p.a + p.axis[0] * ((i & 1) ? p.half.x : -p.half.x) +
                         p.axis[1] * ((i & 2) ? p.half.y : -p.half.y) + p.axis[2] * ((i & 4) ? p.half.z : -p.half.z));
      }
      r = 0;
    } else {
      points.push_back(p.a);
      if (p.kind == Prim::kCapsule) points.push_back(p.b);
    }
    double x0 = 1e9, x1 = -1e9, z0 = 1e9, z1 = -1e9;
    for (const V3& q : points) {
      const V3 g = q - kShadowSun * (q.y / kShadowSun.y);
      x0 = std::min(x0, g.x), x1 = std::max(x1, g.x), z0 = std::min(z0, g.z), z1 = std::max(z1, g.z);
    }
    const double margin = r * reach + texel;
    Caster c;
    c.u0 = std::max(0, static_cast<int>(std::floor((x0 - margin) / texel + kShadowFootX)));
    c.u1 = std::min(kMkShadowSide - 1, static_cast<int>(std::ceil((x1 + margin) / texel + kShadowFootX)));
    c.v0 = std::max(0, static_cast<int>(std::floor(kShadowFootY - (z1 + margin) / texel)));
    c.v1 = std::min(kMkShadowSide - 1, static_cast<int>(std::ceil(kShadowFootY - (z0 - margin) / texel)));
    if (c.u0 > c.u1 || c.v0 > c.v1) continue;
    c.prim = p;
    c.prim.a = light.To(p.a);
    c.prim.b = light.To(p.b);
    for (V3& a : c.prim.axis) a = light.To(a);
    c.prim.cutNormal = light.To(p.cutNormal);
    casters.push_back(c);
  }
  // Samples in shadow per texel.
  std::vector<uint8_t> hits(kMkShadowTexels, 0);
  for (const Caster& c : casters) {
    for (int v = c.v0; v <= c.v1; ++v) {
      for (int u = c.u0; u <= c.u1; ++u) {
        uint8_t& h = hits[static_cast<size_t>(v) * kMkShadowSide + u];
        uint8_t mask = 0;
        for (int j = 0; j < kShadowSub; ++j) {
          for (int i = 0; i < kShadowSub; ++i) {
            if ((h >> (j * kShadowSub + i)) & 1) continue;
            const V3 ground{(u + (i + 0.5) / kShadowSub - kShadowFootX) * texel, 0,
                            (kShadowFootY - (v + (j + 0.5) / kShadowSub)) * texel};
            const V3 at = light.To(ground);
            double t;
            V3 n;
            bool hit = false;
            switch (c.prim.kind) {
              case Prim::kSphere: hit = HitSphere(c.prim, at.x, at.y, &t, &n); break;
              case Prim::kCapsule: hit = HitCapsule(c.prim, at.x, at.y, &t, &n); break;
              case Prim::kBox: hit = HitBox(c.prim, at.x, at.y, &t, &n); break;
            }
            if (hit && t < at.z - 0.005) mask = static_cast<uint8_t>(mask | 1u << (j * kShadowSub + i));
          }
        }
        h = static_cast<uint8_t>(h | mask);
      }
    }
  }
  std::vector<uint8_t> out(kMkShadowTexels, 255);
  constexpr int kSamples = kShadowSub * kShadowSub;
  for (size_t i = 0; i < out.size(); ++i) {
    const int n = std::popcount(static_cast<unsigned>(hits[i]));
    out[i] = static_cast<uint8_t>(255 - (255 - kShadowDarkest) * n / kSamples);
  }
  return out;
}

// ---- poses --------------------------------------------------------------------------------------

struct Key {
  double frame;
  MkGolferPose pose;
};

std::vector<Key> SwingKeys(MkClubKind kind) {
  const ClubShape shape = ShapeOf(kind);
  auto pose = [&](double arm, double cock, double shoulders, double hips, double tiltDelta,
                  double knee, double headTurn, double headLift, double heel) {
    MkGolferPose p;
    p.arm = arm;
    p.cock = cock;
    p.shoulderTurn = shoulders;
    p.hipTurn = hips;
    p.spineTilt = shape.spineTilt + tiltDelta;
    p.kneeFlex = knee;
    p.headTurn = headTurn;
    p.headLift = headLift;
    p.heel = heel;
    return p;
  };
  const MkSwingKeys k = MkSwingKeyFrames(kind);
  if (kind == MkClubKind::kPutter) {
    return {{0, pose(0, 0, 0, 0, 0, 18, 0, 0, 0)},
            {6, pose(-9, 0, -6, 0, 0, 18, 0, 0, 0)},
            {static_cast<double>(k.top), pose(-17, 0, -12, -1, 0, 18, 0, 0, 0)},
            {16, pose(-9, 0, -6, 0, 0, 18, 0, 0, 0)},
            {static_cast<double>(k.impact), pose(0, 0, 0, 0, 0, 18, 0, 0, 0)},
            {26, pose(12, 0, 8, 1, 0, 18, 0, 0, 0)},
            {static_cast<double>(k.end), pose(20, 0, 12, 2, 0, 18, 0, 0, 0)}};
  }
  const double full = kind == MkClubKind::kWood ? 1.0 : kind == MkClubKind::kIron ? 0.95 : 0.8;
  return {{0, pose(0, 0, 0, 0, 0, 22, 0, 0, 0)},
          {8, pose(-62 * full, -22 * full, -38 * full, -12 * full, 0, 22, 0, 0, 0)},
          {static_cast<double>(k.top), pose(-150 * full, -95 * full, -88 * full, -42 * full, 2, 24, 0, 0, 0)},
          {26, pose(-88, -88, -50, -5, 2, 26, 0, 0, 0.1)},
          {static_cast<double>(k.impact), pose(0, 0, 8, 30, 0, 24, 0, 0, 0.25)},
          {38, pose(110, 60, 70, 55, -10, 16, 25, 25, 0.7)},
          {static_cast<double>(k.end), pose(165, 95, 100, 80, -25, 8, 55, 45, 1.0)}};
}

MkGolferPose Lerp(const MkGolferPose& a, const MkGolferPose& b, double t) {
  auto l = [t](double x, double y) { return x + (y - x) * t; };
  MkGolferPose p;
  p.arm = l(a.arm, b.arm);
  p.cock = l(a.cock, b.cock);
  p.shoulderTurn = l(a.shoulderTurn, b.shoulderTurn);
  p.hipTurn = l(a.hipTurn, b.hipTurn);
  p.spineTilt = l(a.spineTilt, b.spineTilt);
  p.kneeFlex = l(a.kneeFlex, b.kneeFlex);
  p.headTurn = l(a.headTurn, b.headTurn);
  p.headLift = l(a.headLift, b.headLift);
  p.heel = l(a.heel, b.heel);
  p.fist = l(a.fist, b.fist);
  return p;
}

// Keys eased in and out (smoothstep between neighbouring keys), so the figure slows into and
// out of each key and passes exactly through it.
MkGolferPose Interpolate(const std::vector<Key>& keys, double frame) {
  if (frame <= keys.front().frame) return keys.front().pose;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    if (frame <= keys[i + 1].frame) {
      const double u = (frame - keys[i].frame) / (keys[i + 1].frame - keys[i].frame);
      // Through the ball the club keeps its speed: no easing between downswing and follow.
      const bool through = keys[i].frame >= 20 && keys[i + 1].frame <= 38 && keys.size() == 7;
      const double e = through ? u : u * u * (3 - 2 * u);
      return Lerp(keys[i].pose, keys[i + 1].pose, e);
    }
  }
  return keys.back().pose;
}

// ---- files --------------------------------------------------------------------------------------

uint64_t Fnv(uint64_t hash, const void* data, size_t bytes) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

std::string SwingFileName(const MkSwingSpec& s) {
  auto sign = [](int v) { return v > 0 ? 'P' : v < 0 ? 'N' : '0'; };
  return std::string(s.code) + sign(s.heading) + "00";
}

// Frame sizes: swings wide enough for the club round the figure; stills centred on the ball.
constexpr uint16_t kSwingWidth = 170, kSwingHeight = 152, kSwingHotX = 115, kSwingHotY = 148;
constexpr uint16_t kStillWidth = 150, kStillHotX = 75;

// One animation to write: its file and how to render it.
struct Job {
  std::string name;
  const MkGolferLook* look;
  MkClubKind kind;
  std::vector<MkGolferPose> poses;
  int heading;
  int view;
  bool still;
};

std::vector<MkGolferPose> Special(MkClubKind kind, int which) {
  // After the putt: the golfer straightens from his finish and watches (B1), raises his fist
  // (G1) or drops his head (G2).
  const MkGolferPose finish = MkSwingPose(kind, MkSwingKeyFrames(kind).end);
  MkGolferPose last = finish;
  last.spineTilt = finish.spineTilt - 12;
  last.kneeFlex = 10;
  if (which == 0) {
    last.headTurn = 35;
    last.headLift = 35;
  } else if (which == 1) {
    last.headTurn = 20;
    last.headLift = 40;
    last.fist = 1;
  } else {
    last.spineTilt = finish.spineTilt + 8;
    last.headLift = -25;
    last.arm = 5;
  }
  std::vector<MkGolferPose> poses;
  const int frames = 30;
  for (int f = 0; f < frames; ++f) {
    const double u = std::min(1.0, f / 20.0);
    poses.push_back(Lerp(finish, last, u * u * (3 - 2 * u)));
  }
  return poses;
}

std::vector<Job> Jobs(const MkGolferLook& look) {
  std::vector<Job> jobs;
  for (const MkSwingSpec& s : MkDemoSwings()) {
    jobs.push_back({SwingFileName(s), &look, s.kind, {}, s.heading, 0, false});
    const MkSwingKeys k = MkSwingKeyFrames(s.kind);
    for (int f = 0; f <= k.end; ++f) jobs.back().poses.push_back(MkSwingPose(s.kind, f));
    if (s.kind == MkClubKind::kPutter) {
      const char* suffix[3] = {"B1", "G1", "G2"};
      for (int w = 0; w < 3; ++w) {
        jobs.push_back({SwingFileName(s) + suffix[w], &look, s.kind, Special(s.kind, w), s.heading, 0, false});
      }
    }
  }
  for (int a = 0; a < 360; a += 30) {
    char name[16];
    std::snprintf(name, sizeof name, "MIS%03d", a);
    jobs.push_back({name, &look, MkClubKind::kIron, {MkSwingPose(MkClubKind::kIron, 0)}, 0, a, true});
    std::snprintf(name, sizeof name, "PTS%03d", a);
    jobs.push_back({name, &look, MkClubKind::kPutter, {MkSwingPose(MkClubKind::kPutter, 0)}, 0, a, true});
  }
  return jobs;
}

MkGolferAnim RenderJob(const Job& j) { return MkRenderGolfer(*j.look, j.kind, j.poses, j.heading, j.view, j.still); }

// Runs `work(i)` for i in 0..count-1 on a few threads.
template <typename Work>
void Parallel(size_t count, Work work) {
  const size_t threads = static_cast<size_t>(MkWorkerCount());
  std::vector<std::thread> pool;
  std::atomic<size_t> next{0};
  for (size_t t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (size_t i = next++; i < count; i = next++) work(i);
    });
  }
  for (std::thread& t : pool) t.join();
}

}  // namespace

const std::vector<MkSwingSpec>& MkDemoSwings() {
  static const std::vector<MkSwingSpec> swings = [] {
    std::vector<MkSwingSpec> list;
    const struct {
      const char* code;
      MkClubKind kind;
      uint32_t mask;
    } codes[] = {{"DR", MkClubKind::kWood, 0x7F},
                 {"IR", MkClubKind::kIron, 0xFF80},
                 {"WG", MkClubKind::kWedge, 1u << 16},
                 {"SD", MkClubKind::kSand, 1u << 17},
                 {"PT", MkClubKind::kPutter, 1u << 18}};
    for (const auto& c : codes) {
      for (int heading : {-15, 0, 15}) {
        MkSwingSpec s{};
        std::memcpy(s.code, c.code, 3);
        s.kind = c.kind;
        s.heading = heading;
        s.clubMask = c.mask;
        list.push_back(s);
      }
    }
    return list;
  }();
  return swings;
}

const std::vector<MkGolferLook>& MkDemoGolferLooks() {
  static const std::vector<MkGolferLook> looks = {
      {"MPLR0001", false, 1.80, {224, 176, 140}, {80, 55, 35}, {40, 48, 72}, {245, 245, 245},
       {30, 40, 90}, {250, 250, 250}, 1.0},
      {"MPLR0002", false, 1.84, {170, 120, 90}, {30, 25, 20}, {196, 180, 140}, {90, 55, 35},
       {30, 40, 60}, {250, 250, 250}, 0.9},
      {"FPLR0001", true, 1.70, {236, 190, 160}, {150, 95, 45}, {235, 235, 235}, {245, 245, 245},
       {210, 60, 90}, {250, 250, 250}, 1.05},
  };
  return looks;
}

MkSwingKeys MkSwingKeyFrames(MkClubKind kind) {
  if (kind == MkClubKind::kPutter) return {12, 20, 32};
  return {20, 30, 47};
}

MkGolferPose MkSwingPose(MkClubKind kind, double frame) { return Interpolate(SwingKeys(kind), frame); }

MkGolferPoints MkGolferPosePoints(const MkGolferLook& look, MkClubKind kind, const MkGolferPose& pose,
                                  int heading, int viewAngle, uint16_t hotX, uint16_t hotY) {
  Figure f = Build(look, kind, pose);
  Transform(&f, heading, viewAngle);
  const double ppm = PixelsPerMetre(look);
  return {hotX + f.clubHead.x * ppm, hotY - f.clubHead.y * ppm, hotY - f.headTop.y * ppm};
}

MkGolferAnim MkRenderGolfer(const MkGolferLook& look, MkClubKind kind,
                            const std::vector<MkGolferPose>& poses, int heading, int viewAngle,
                            bool still) {
  MkGolferAnim anim;
  anim.width = still ? kStillWidth : kSwingWidth;
  anim.height = kSwingHeight;
  anim.hotX = still ? kStillHotX : kSwingHotX;
  anim.hotY = kSwingHotY;
  for (size_t i = 0; i < poses.size(); ++i) {
    Figure f = Build(look, kind, poses[i]);
    Transform(&f, heading, viewAngle);
    anim.frames.push_back(RenderFrame(look, f, anim.width, anim.height, anim.hotX, anim.hotY));
    anim.stamps.push_back(static_cast<uint16_t>(i));
  }
  return anim;
}

MkShadow MkRenderGolferShadow(const MkGolferLook& look, MkClubKind kind, const std::vector<MkGolferPose>& poses,
                              int heading) {
  MkShadow shadow;
  shadow.footX = kShadowFootX;
  shadow.footY = kShadowFootY;
  for (const MkGolferPose& pose : poses) {
    Figure f = Build(look, kind, pose);
    Transform(&f, heading, 0);
    shadow.frames.push_back(ShadowTexels(f));
  }
  return shadow;
}

MkGolferAnim MkRenderSwing(const MkGolferLook& look, const MkSwingSpec& spec) {
  std::vector<MkGolferPose> poses;
  const MkSwingKeys k = MkSwingKeyFrames(spec.kind);
  for (int f = 0; f <= k.end; ++f) poses.push_back(MkSwingPose(spec.kind, f));
  return MkRenderGolfer(look, spec.kind, poses, spec.heading, 0, false);
}

std::vector<uint8_t> MkEncodeS16(const MkGolferAnim& anim) {
  std::vector<uint8_t> out(48, 0);
  MkPutU16(out, 2, 513);
  MkPutU16(out, 12, static_cast<uint32_t>(anim.frames.size()));
  MkPutU16(out, 14, anim.width);
  MkPutU16(out, 16, anim.height);
  MkPutU16(out, 18, anim.hotX);
  MkPutU16(out, 20, anim.hotY);
  std::vector<uint32_t> ends;
  for (const MkGolferFrame& frame : anim.frames) {
    for (int r = 0; r < anim.height; ++r) {
      const size_t row = static_cast<size_t>(r) * anim.width;
      int x = 0;
      // kind of pixel: 1 transparent, 2 colour, 0 shirt shade
      auto kindAt = [&](int c) {
        return frame.colour[row + c] == kKey ? 1 : frame.shade[row + c] != 0 ? 0 : 2;
      };
      int lastOpaque = -1;
      for (int c = 0; c < anim.width; ++c) {
        if (kindAt(c) != 1) lastOpaque = c;
      }
      while (x <= lastOpaque) {
        const int kind = kindAt(x);
        int run = 0;
        while (x + run <= lastOpaque && kindAt(x + run) == kind && run < 318) ++run;
        if (run < 63) {
          out.push_back(static_cast<uint8_t>(run * 4 + kind));
        } else {
          out.push_back(static_cast<uint8_t>(63 * 4 + kind));
          out.push_back(static_cast<uint8_t>(run - 63));
        }
        for (int i = 0; i < run; ++i) {
          if (kind == 2) MkAppendU16(out, frame.colour[row + x + i]);
          if (kind == 0) out.push_back(frame.shade[row + x + i]);
        }
        x += run;
      }
      out.push_back(3);
    }
    out.push_back(7);
    ends.push_back(static_cast<uint32_t>(out.size()));
  }
  MkPutU32(out, 26, static_cast<uint32_t>(out.size()));
  for (size_t i = 0; i < ends.size(); ++i) {
    MkAppendU32(out, ends[i]);
    MkAppendU16(out, anim.stamps[i]);
  }
  return out;
}

std::vector<uint8_t> MkEncodeSwingTable(const MkGolferLook& look) {
  const auto& swings = MkDemoSwings();
  std::vector<uint8_t> out;
  MkAppendU16(out, 514);
  MkAppendU16(out, static_cast<uint32_t>(swings.size()));
  MkAppendU16(out, kShirtDivisor);
  for (size_t i = 0; i < swings.size(); ++i) {
    const MkSwingSpec& s = swings[i];
    // The stance, from the figure's feet at address, in hundredths of a metre at the golfer's
    // own size (the scene turns them into metres at the ball's scale): how far across the line
    // the feet stand from the ball, how far along the line their middle lies from it (level with
    // the ball), and the depth between the two stance points the scene tries, 0: the ground is
    // felt across the line, so level ground gives no shear however the camera looks down on it.
    Figure f = Build(look, s.kind, MkSwingPose(s.kind, 0));
    double feetX = 0, feetZ = 0;
    int shoes = 0;
    for (const Prim& p : f.prims) {
      if (p.material == kShoes) {
        feetX += p.a.x;
        feetZ += p.a.z;
        ++shoes;
      }
    }
    feetX /= std::max(1, shoes);
    feetZ /= std::max(1, shoes);
    out.push_back(static_cast<uint8_t>(s.code[0]));
    out.push_back(static_cast<uint8_t>(s.code[1]));
    MkAppendU16(out, static_cast<uint16_t>(static_cast<int16_t>(s.heading)));
    out.push_back(0);  // flat ground: the shear does slopes
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(std::lround(-feetX * 100)));
    out.push_back(static_cast<uint8_t>(static_cast<int8_t>(std::lround(feetZ * 100))));
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(i));
    out.push_back(100);  // follow-through and back-swing speed factors, per cent
    out.push_back(100);
    const MkSwingKeys k = MkSwingKeyFrames(s.kind);
    MkAppendU16(out, static_cast<uint32_t>(k.top * 32));
    MkAppendU16(out, static_cast<uint32_t>(k.impact * 32));
    MkAppendU16(out, static_cast<uint32_t>(k.end * 32));
    // The frame table: back swings of 0 .. 100 % show frames up to the top; a shorter back
    // swing starts down at the matching frame of the down swing and ends its follow-through
    // in proportion.
    for (int row = 0; row < 8; ++row) {
      const int length = 3200 * row / 7;
      const int frame = k.top * 32 * row / 7;
      const int start = k.impact * 32 - (k.impact - k.top) * 32 * row / 7;
      const int end = k.impact * 32 + (k.end - k.impact) * 32 * row / 7;
      MkAppendU16(out, static_cast<uint32_t>(length));
      MkAppendU16(out, static_cast<uint32_t>(frame));
      MkAppendU16(out, static_cast<uint32_t>(start));
      MkAppendU16(out, static_cast<uint32_t>(end));
    }
    MkAppendU32(out, s.clubMask);
  }
  return out;
}

std::string MkGolfersIni() {
  return "[Male]\r\nDavid, 1, 0\r\nMarcus, 2, 0\r\n[Female]\r\nHelen, 1, 0\r\n";
}

bool MkWriteGolfers(const std::string& root) {
  if (!MkWriteTextFile(root + "/golfers.ini", MkGolfersIni()) || !MkMakeFolder(root + "/SWINGS")) {
    return false;
  }
  for (const MkGolferLook& look : MkDemoGolferLooks()) {
    const std::string folder = root + "/SWINGS/" + look.folder;
    if (!MkMakeFolder(folder)) return false;
    const std::vector<Job> jobs = Jobs(look);
    // The inputs: the renderer's version, the look, and every pose of every animation.
    uint64_t hash = 1469598103934665603ull;
    const char version[] = "teemark golfers 2 (with shadows)";
    hash = Fnv(hash, version, sizeof version);
    hash = Fnv(hash, look.folder, std::strlen(look.folder));
    hash = Fnv(hash, &look.height, sizeof look.height);
    hash = Fnv(hash, look.skin.data(), 18);
    hash = Fnv(hash, &look.shirtTone, sizeof look.shirtTone);
    const std::vector<uint8_t> table = MkEncodeSwingTable(look);
    hash = Fnv(hash, table.data(), table.size());
    for (const Job& j : jobs) {
      hash = Fnv(hash, j.name.data(), j.name.size());
      hash = Fnv(hash, j.poses.data(), j.poses.size() * sizeof(MkGolferPose));
      hash = Fnv(hash, &j.heading, sizeof j.heading);
      hash = Fnv(hash, &j.view, sizeof j.view);
    }
    char key[32];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
    {
      std::ifstream old(folder + "/golfer.key");
      std::string line;
      bool upToDate = std::getline(old, line) && line == key;
      for (const Job& j : jobs) {
        struct stat info;
        upToDate = upToDate && stat((folder + "/" + j.name + ".S16").c_str(), &info) == 0 &&
                   (j.still || stat((folder + "/" + j.name + ".SHD").c_str(), &info) == 0);
      }
      if (upToDate) continue;
    }
    if (!MkWriteBytes(folder + "/SWING.BIN", table)) return false;
    std::atomic<bool> ok{true};
    Parallel(jobs.size(), [&](size_t i) {
      const Job& j = jobs[i];
      if (!MkWriteBytes(folder + "/" + j.name + ".S16", MkEncodeS16(RenderJob(j)))) ok = false;
      // Every animation the golfer plays at the ball casts its own shadow; the stills do not.
      if (!j.still && !MkWriteBytes(folder + "/" + j.name + ".SHD",
                                  MkEncodeShadow(MkRenderGolferShadow(*j.look, j.kind, j.poses, j.heading)))) {
        ok = false;
      }
    });
    if (!ok) return false;
    std::ofstream keyFile(folder + "/golfer.key", std::ios::trunc);
    keyFile << key << "\n";
    if (!keyFile) return false;
  }
  return true;
}

bool MkWriteGolferSheets(const std::string& folder) {
  if (!MkMakeFolder(folder)) return false;
  for (const MkGolferLook& look : MkDemoGolferLooks()) {
    for (const MkSwingSpec& s : MkDemoSwings()) {
      const MkGolferAnim anim = MkRenderSwing(look, s);
      const int columns = 8;
      const int rows = static_cast<int>((anim.frames.size() + columns - 1) / columns);
      const int w = columns * anim.width, h = rows * anim.height;
      const int stride = (w * 3 + 3) & ~3;
      std::vector<uint8_t> bmp;
      bmp.push_back('B');
      bmp.push_back('M');
      MkAppendU32(bmp, static_cast<uint32_t>(54 + stride * h));
      MkAppendU32(bmp, 0);
      MkAppendU32(bmp, 54);
      MkAppendU32(bmp, 40);
      MkAppendI32(bmp, w);
      MkAppendI32(bmp, h);
      MkAppendU16(bmp, 1);
      MkAppendU16(bmp, 24);
      for (int i = 0; i < 6; ++i) MkAppendU32(bmp, 0);
      std::vector<uint8_t> pixels(static_cast<size_t>(stride) * h, 0);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const size_t f = static_cast<size_t>((y / anim.height) * columns + x / anim.width);
          uint8_t rgb[3] = {150, 190, 140};  // grass
          if (f < anim.frames.size()) {
            const size_t at = static_cast<size_t>(y % anim.height) * anim.width + x % anim.width;
            const MkGolferFrame& fr = anim.frames[f];
            if (fr.colour[at] != kKey) {
              if (fr.shade[at] != 0) {
                // Shown in a red shirt: the shade of the player's colour.
                const int v = std::min(255, fr.shade[at] * 200 / kShirtDivisor);
                rgb[0] = static_cast<uint8_t>(v);
                rgb[1] = static_cast<uint8_t>(v * 30 / 200);
                rgb[2] = static_cast<uint8_t>(v * 30 / 200);
              } else {
                const uint16_t p = fr.colour[at];
                rgb[0] = static_cast<uint8_t>(((p >> 11) & 31) * 255 / 31);
                rgb[1] = static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63);
                rgb[2] = static_cast<uint8_t>((p & 31) * 255 / 31);
              }
            } else if ((x % anim.width) == anim.hotX || (y % anim.height) == anim.hotY) {
              rgb[0] = 120, rgb[1] = 160, rgb[2] = 110;
            }
          }
          uint8_t* out = &pixels[static_cast<size_t>(h - 1 - y) * stride + x * 3];
          out[0] = rgb[2], out[1] = rgb[1], out[2] = rgb[0];
        }
      }
      bmp.insert(bmp.end(), pixels.begin(), pixels.end());
      if (!MkWriteBytes(folder + "/" + look.folder + "_" + SwingFileName(s) + ".bmp", bmp)) return false;
    }
  }
  return true;
}
