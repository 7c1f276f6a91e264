// The photographer's speed: every photograph of the whole demo course (scene, picture, sky
// mask, depth image, their coding and the hole's containers written to a scratch folder), a
// hole at a time on one thread (mkdata renders two holes side by side on two threads, each on
// one: the CPU time is the same; the target is the whole course in under 90 s on two threads);
// and one photograph alone, on one thread and on two. Each runs in turns with a plain
// ray-marcher over the same hole (support/paired.h; the course a hole and a march at a time):
// a 320 x 240 view from the back tee to the pin, each pixel's ray stepped a metre at a time over
// a plain 1 m grid of the hole's heights (the renderer's own height grid is 1 m too), bilinearly
// interpolated, until it meets the ground, and shaded by the slope there. It does the same kind
// of work with none of the renderer's craft (no column coherence, no surfaces, trees or sky);
// "vs_plain_march" is the renderer's CPU time (all its threads) over the marcher's (for the
// course, the sum over its holes over the sum of the marches). The course's "of_budget" is its
// CPU time over the 90 s of two threads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "render.h"
#include "support/paired.h"

namespace {

struct PlainMarch {
  explicit PlainMarch(const MkHoleModel& model) : hole(model) {
    const MkExtent& e = hole.extent;
    minX = e.minX;
    minZ = e.minZ;
    columns = static_cast<int>(e.maxX - e.minX) + 2;
    rows = static_cast<int>(e.maxZ - e.minZ) + 2;
    heights.resize(static_cast<size_t>(columns) * rows);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        heights[static_cast<size_t>(r) * columns + c] = static_cast<float>(hole.HeightAt(minX + c, minZ + r));
      }
    }
    const MkPoint tee = hole.tees[3];
    eye[0] = tee.x;
    eye[1] = Height(tee.x, tee.z) + 1.6;
    eye[2] = tee.z;
    const double dx = hole.pin.x - tee.x, dz = hole.pin.z - tee.z, length = std::hypot(dx, dz);
    forward[0] = dx / length;
    forward[2] = dz / length;
  }
  double Height(double x, double z) const {
    const double gx = std::clamp(x - minX, 0.0, columns - 1.001), gz = std::clamp(z - minZ, 0.0, rows - 1.001);
    const int c = static_cast<int>(gx), r = static_cast<int>(gz);
    const double fx = gx - c, fz = gz - r;
    const float* v = heights.data() + static_cast<size_t>(r) * columns + c;
    return (v[0] * (1 - fx) + v[1] * fx) * (1 - fz) + (v[columns] * (1 - fx) + v[columns + 1] * fx) * fz;
  }
  void operator()() {
    constexpr int kW = 320, kH = 240;
    const double focal = 160 / std::tan(0.4);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const double sx = (x - kW / 2) / focal, sy = (kH / 2 - y) / focal;
        double d[3] = {forward[0] - sx * forward[2], sy - 0.05, forward[2] + sx * forward[0]};
        const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double& k : d) k /= n;
        uint8_t shade = 200;  // sky
        for (double t = 1; t < 400; t += 1) {
          const double px = eye[0] + t * d[0], py = eye[1] + t * d[1], pz = eye[2] + t * d[2];
          const double ground = Height(px, pz);
          if (py <= ground) {
            const double slope = Height(px + 1, pz) - ground;
            shade = static_cast<uint8_t>(std::clamp(100 + 400 * slope, 0.0, 199.0));
            break;
          }
        }
        image[static_cast<size_t>(y) * kW + x] = shade;
      }
    }
    benchmark::DoNotOptimize(image.data());
  }
  const MkHoleModel& hole;
  double minX = 0, minZ = 0;
  int columns = 0, rows = 0;
  std::vector<float> heights;
  double eye[3] = {0, 0, 0}, forward[3] = {0, 0, 1};
  std::vector<uint8_t> image = std::vector<uint8_t>(320 * 240);
};

void BM_RenderWholeCourse(benchmark::State& state) {
  const MkCourseModel& course = MkGetDemoCourse();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("teemark-bench-render-" + std::to_string(getpid()));
  double rendering = 0, marching = 0;
  bool ok = true, renderFirst = true;
  for (auto _ : state) {
    for (const MkHoleModel& hole : course.holes) {
      // Each hole into an empty folder: a container already there with the hole's key would be
      // kept, not rendered again.
      benchsupport::Prepared render{[&] { std::filesystem::remove_all(folder); },
                                    [&] {
                                      bool rendered = false;
                                      ok = MkRenderHole(folder.string(), hole, course.number, 1, &rendered) && rendered && ok;
                                    }};
      PlainMarch plain(hole);
      if (renderFirst) rendering += benchsupport::SecondsEach(render, 1, CLOCK_THREAD_CPUTIME_ID);
      marching += benchsupport::SecondsEach(plain, 2, CLOCK_THREAD_CPUTIME_ID) * 2;
      if (!renderFirst) rendering += benchsupport::SecondsEach(render, 1, CLOCK_THREAD_CPUTIME_ID);
      renderFirst = !renderFirst;
    }
  }
  std::filesystem::remove_all(folder);
  if (!ok) {
    state.SkipWithError("a hole's photographs could not be rendered");
    return;
  }
  state.counters["vs_plain_march"] = rendering / marching;
  state.counters["each_us"] = rendering / static_cast<double>(state.iterations()) * 1e6;
  state.counters["of_budget"] = rendering / static_cast<double>(state.iterations()) / 2 / 90;
}
// Minutes a round: one round of the eighteen holes, not the ten runs of the others.
BENCHMARK(BM_RenderWholeCourse)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

void BM_RenderOnePhoto(benchmark::State& state) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  const auto scene = MkBuildHoleScene(hole, 2);
  const auto cameras = MkPlaceCameras(hole);
  const int threads = static_cast<int>(state.range(0));
  benchsupport::Paired(
      state, "vs_plain_march",
      [&] {
        MkPhoto photo = MkRenderPhoto(*scene, cameras[0], threads);
        benchmark::DoNotOptimize(photo.image.rgba.data());
      },
      PlainMarch(hole), {.wholeProcess = true});
}
// A photograph takes a tenth of a second a side: a second a run gives each run several rounds.
BENCHMARK(BM_RenderOnePhoto)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
