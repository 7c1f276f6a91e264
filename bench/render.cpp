// The photographer's speed: every photograph of the whole demo course (scene, picture, sky
// mask, depth image and their coding), on two threads as the target machine has, nothing
// written. The target is the whole course in under 90 s.
#include <benchmark/benchmark.h>

#include "render.h"

namespace {

void BM_RenderWholeCourse(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  MkGetDemoCourse();
  for (auto _ : state) {
    const bool ok = MkRenderCourseWith("", threads, false);
    benchmark::DoNotOptimize(ok);
  }
}
// A minute or more a run: three runs, not the ten of the others.
BENCHMARK(BM_RenderWholeCourse)->Arg(2)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

void BM_RenderOnePhoto(benchmark::State& state) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  const auto scene = MkBuildHoleScene(hole, 2);
  const auto cameras = MkPlaceCameras(hole);
  for (auto _ : state) {
    MkPhoto photo = MkRenderPhoto(*scene, cameras[0], static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(photo.image.rgba.data());
  }
}
BENCHMARK(BM_RenderOnePhoto)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
