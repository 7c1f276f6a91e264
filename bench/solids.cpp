// The ball against the solids and the depth masks, on the demo course's hole 4 (trees, bushes,
// furniture). Targets: ColTestBallPath under 2 us a call; a 6 x 6 ring mask moved one column
// under 20 us; a 100 x 150 mask in mode 3 under 2 ms. (A driver flight with the hole's solids,
// under 1 ms, is bench_flight's BM_DriverFlightOnDemoHole.)
// Each runs in turns with a reference (support/paired.h): the path test with a plain test of
// the same step against every solid of the hole, one after the other (a sphere for each crown, a
// cylinder for each trunk: "vs_plain_solids"); the ring mask moved one column with the same
// rectangle worked out cold ("vs_cold"); the large mask with a plain ray cast of its pixels
// against the same solids ("vs_plain_rays"). "of_budget" is the fastest time over the target.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <vector>

#include "../tools/flightlab/flightworld.h"
#include "course/camera.h"
#include "course/collide.h"
#include "sim/flightsolids.h"
#include "scene/depthmask.h"
#include "scene/viewsolids.h"
#include "sim/ballflight.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"
#include "support/paired.h"

namespace {

constexpr int kHole = 4;

// ---- the plain references -------------------------------------------------------------------

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Metres(const WorldPos& p) { return {p.x / 65536.0, p.y / 65536.0, p.z / 65536.0}; }

// Whether the segment from `a` along `d` (0 <= t <= 1) meets a solid: its crown as a sphere, its
// trunk as a vertical cylinder.
bool PlainHit(const MkObject& o, Vec a, Vec d) {
  const Vec crown{o.at.x, o.baseY + o.trunkHeight + o.crownRadius, o.at.z};
  const double dd = std::max(Dot(d, d), 1e-12);
  const double t = std::clamp(Dot(crown - a, d) / dd, 0.0, 1.0);
  const Vec near = a + t * d - crown;
  if (Dot(near, near) < o.crownRadius * o.crownRadius) return true;
  if (o.trunkRadius <= 0) return false;
  const double flat = std::max(d.x * d.x + d.z * d.z, 1e-12);
  const double u = std::clamp(((o.at.x - a.x) * d.x + (o.at.z - a.z) * d.z) / flat, 0.0, 1.0);
  const double ex = a.x + u * d.x - o.at.x, ez = a.z + u * d.z - o.at.z, y = a.y + u * d.y;
  return ex * ex + ez * ez < o.trunkRadius * o.trunkRadius && y >= o.baseY && y <= o.baseY + o.trunkHeight;
}

const MkHoleModel& World() {
  static const MkHoleModel* hole = nullptr;
  if (hole == nullptr) {
    FlwStart();
    MatchResetSettings();
    WndSetActive(0);
    hole = &FlwUseDemoHole(kHole);
    BflSetGroundTables();
  }
  return *hole;
}

const MkObject& FirstTree(const MkHoleModel& hole) {
  for (const MkObject& o : hole.objects) {
    if (o.kind == MkObjectKind::kTree && o.trunkHeight >= 2.0) return o;
  }
  return hole.objects.front();
}

// The steps of the hole's tee shot, and of a low shot into a tree: what the flight hands over.
std::vector<std::pair<WorldPos, WorldPos>> Steps(const MkHoleModel& hole) {
  std::vector<std::pair<WorldPos, WorldPos>> steps;
  const MkObject& tree = FirstTree(hole);
  const double dx = tree.at.x - hole.pin.x, dz = tree.at.z - hole.pin.z;
  const double length = std::hypot(dx, dz);
  for (const WorldPos start : {FlwAt(hole.tees[3].x, hole.tees[3].z),
                               FlwAt(tree.at.x + 6 * dx / length, tree.at.z + 6 * dz / length)}) {
    BflSetBallStart(&start);
    const f64 aim = std::atan2(hole.pin.x - start.x / 65536.0, -(hole.pin.z - start.z / 65536.0));
    BflLaunchBall(0, 1.0, 0, 0, aim, 1);
    while (BflStep(0) == 0) {
    }
    WorldPos p = start;
    const BflFlightTrack& track = BflGetTrack();
    for (u16 i = 0; i < track.computedSteps; ++i) {
      WorldPos q = p;
      q.x += 8 * track.steps[i].dx;
      q.y += 8 * track.steps[i].dy;
      q.z += 8 * track.steps[i].dz;
      steps.emplace_back(p, q);
      p = q;
    }
  }
  return steps;
}

void BM_TestBallPath(benchmark::State& state) {
  const MkHoleModel& hole = World();
  const auto steps = Steps(hole);
  size_t i = 0, j = 0;
  benchsupport::Paired(
      state, "vs_plain_solids",
      [&] {
        WorldPos a = steps[i].first, b = steps[i].second;
        f64 velocity[3] = {0, -10, -40}, spin[3] = {0, 0, 0};
        benchmark::DoNotOptimize(ColTestBallPath(&a, &b, spin, velocity));
        i = (i + 1) % steps.size();
      },
      [&] {
        const Vec a = Metres(steps[j].first), d = Metres(steps[j].second) - a;
        bool hit = false;
        for (const MkObject& o : hole.objects) hit = hit || PlainHit(o, a, d);
        benchmark::DoNotOptimize(hit);
        j = (j + 1) % steps.size();
      },
      {.budgetSeconds = 2e-6});
  state.counters["steps"] = static_cast<double>(steps.size());
  state.counters["solids"] = static_cast<double>(hole.objects.size());
}
BENCHMARK(BM_TestBallPath);

// A camera 15 m from the tree at 1.6 m, looking at its trunk; the view list built.
CamScreenPoint LookAtTree() {
  const MkHoleModel& hole = World();
  const MkObject& tree = FirstTree(hole);
  CamInit();
  const WorldPos eye{static_cast<Fixed>((tree.at.x + 15) * 65536.0),
                     static_cast<Fixed>((tree.baseY + 1.6) * 65536.0),
                     static_cast<Fixed>(tree.at.z * 65536.0)};
  const WorldPos target{static_cast<Fixed>(tree.at.x * 65536.0),
                        static_cast<Fixed>((tree.baseY + tree.height / 2) * 65536.0),
                        static_cast<Fixed>(tree.at.z * 65536.0)};
  CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
  ColBuildViewSolids(0);
  CamScreenPoint centre;
  CamProjectPoint(&target, &centre, 0);
  return centre;
}

MemHandle Mask(u32 size) {
  MemHandle mask = 0;
  u8* bytes = nullptr;
  MemAllocateMemory(size, &mask, &bytes, MID_PHOTO, 0);
  return mask;
}

// Behind the tree: 25 m away.
constexpr f64 kDepth = -25.0 * 65536.0;

void BM_RingMaskMovedOneColumn(benchmark::State& state) {
  const CamScreenPoint c = LookAtTree();
  MemHandle mask = Mask(36);
  i16 x = static_cast<i16>(c.x - 3);
  const i16 y = static_cast<i16>(c.y - 3);
  i16 step = 1;
  benchsupport::Paired(
      state, "vs_cold",
      [&] {
        i16 r[4] = {x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5)};
        benchmark::DoNotOptimize(ColBuildDepthMask(mask, r, kDepth, 0, 1));
        x = static_cast<i16>(x + step);
        step = static_cast<i16>(-step);  // back and forth: one new column each call
      },
      // Cold: the same rectangle worked out whole each time.
      [&] {
        i16 r[4] = {x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5)};
        benchmark::DoNotOptimize(ColBuildDepthMask(mask, r, kDepth, 0, 3));
      },
      {.budgetSeconds = 20e-6});
  state.counters["columns"] = ColGetMaskColumnsComputed();
  MemFreeMemory(&mask);
}
BENCHMARK(BM_RingMaskMovedOneColumn);

// A plain ray cast of the rectangle's pixels from the camera of LookAtTree: each pixel's ray
// tested against every solid of the hole as far as the sprite's depth.
struct PlainRays {
  PlainRays(const CamScreenPoint& c, Vec eyeAt, Vec lookAt) : centre(c), eye(eyeAt), mask(100 * 150) {
    forward = lookAt - eye;
    forward = (1 / std::sqrt(Dot(forward, forward))) * forward;
    right = {-forward.z, 0, forward.x};
    right = (1 / std::sqrt(Dot(right, right))) * right;
    up = {right.y * forward.z - right.z * forward.y, right.z * forward.x - right.x * forward.z,
          right.x * forward.y - right.y * forward.x};
  }
  void operator()() {
    const MkHoleModel& hole = World();
    const double focal = 320 / std::tan(0.4), reach = 25;
    for (int row = 0; row < 150; ++row) {
      for (int column = 0; column < 100; ++column) {
        const double sx = (centre.x - 50 + column - 320) / focal, sy = (centre.y - 75 + row - 240) / focal;
        Vec d = forward + sx * right + (-sy) * up;
        d = (reach / std::sqrt(Dot(d, d))) * d;
        bool hit = false;
        for (const MkObject& o : hole.objects) hit = hit || PlainHit(o, eye, d);
        mask[row * 100 + column] = hit ? 0 : 1;
      }
    }
    benchmark::DoNotOptimize(mask.data());
  }
  CamScreenPoint centre;
  Vec eye, forward{}, right{}, up{};
  std::vector<u8> mask;
};

void BM_LargeMaskMode3(benchmark::State& state) {
  const CamScreenPoint c = LookAtTree();
  const MkObject& tree = FirstTree(World());
  MemHandle mask = Mask(100 * 150);
  benchsupport::Paired(
      state, "vs_plain_rays",
      [&] {
        i16 r[4] = {static_cast<i16>(c.x - 50), static_cast<i16>(c.y - 75), static_cast<i16>(c.x + 49),
                    static_cast<i16>(c.y + 74)};
        benchmark::DoNotOptimize(ColBuildDepthMask(mask, r, kDepth, 0, 3));
      },
      PlainRays(c, {tree.at.x + 15, tree.baseY + 1.6, tree.at.z}, {tree.at.x, tree.baseY + tree.height / 2, tree.at.z}),
      {.budgetSeconds = 2e-3});
  MemFreeMemory(&mask);
}
BENCHMARK(BM_LargeMaskMode3)->Unit(benchmark::kMicrosecond);

}  // namespace
