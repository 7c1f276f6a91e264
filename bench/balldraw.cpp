// Drawing one ball with its shadow into the photograph and undoing it, as every frame of a flight
// does (budget 20 µs). It prints "vs_copy", its time over copying the same 6 x 6 rectangle out of
// the back buffer and back, run in turns with it (support/paired.h), and "of_budget", its
// fastest time over the budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/memory.h"
#include "core/memoryids.h"
#include "course/ballsprite.h"
#include "course/camera.h"
#include "display/draw.h"
#include "display/screen.h"
#include "play/balldraw.h"
#include "window/window.h"
#include "support/memscreen.h"
#include "support/paired.h"

namespace {

constexpr i32 kMetre = 65536;
constexpr double kBudgetSeconds = 20e-6;


WorldPos At(f64 x, f64 y, f64 z) {
  return {static_cast<i32>(x * kMetre), static_cast<i32>(y * kMetre), static_cast<i32>(z * kMetre)};
}

// A memory back buffer, the window system, a camera looking down the line, an opaque ball
// sprite and the drawing's work blocks.
struct Scene {
  Scene() {
    benchsupport::StartMemoryWindows(0x4208);
    CamInit();
    const WorldPos eye = At(0, 1.6, 0), look = At(0, 0, -30);
    CamSetFromEyeTarget(&eye, &look, 0.8f, 0);
    CamSetSlot(CamGetSlot(0), 1);
    BallUseImages(std::vector<u8>(kBallFileBytes, 255));
    BallDrawBlocks blocks;
    for (MemHandle* h : {&blocks.coverage, &blocks.packed}) MemAllocateMemory(36, h, static_cast<void**>(nullptr), MID_GAME, 0);
    MemAllocateMemory(72, &blocks.background, static_cast<void**>(nullptr), MID_GAME, 0);
    MemAllocateMemory(2, &blocks.shadow, static_cast<void**>(nullptr), MID_GAME, 0);
    GamSetBallDrawBlocks(blocks, 0);
  }
};

// The reference: the same 6 x 6 rectangle of the back buffer copied out and back.
struct CopyOutAndBack {
  std::vector<u16> saved = std::vector<u16>(36);
  void operator()() {
    u16* at = benchsupport::BackBuffer().data() + 300 * 640 + 320;
    for (int r = 0; r < 6; ++r) std::copy_n(at + r * 640, 6, saved.data() + r * 6);
    benchmark::DoNotOptimize(saved.data());
    for (int r = 0; r < 6; ++r) std::copy_n(saved.data() + r * 6, 6, at + r * 640);
  }
};

void BM_DrawAndUndoABallWithItsShadow(benchmark::State& state) {
  static Scene scene;
  // A ball 5 m off in the air, its shadow on the ground under it: 6 pixels, both drawn.
  const WorldPos ball = At(0.3, 1.0, -5), shadow = At(0.3, 0, -5);
  BallMarkerRecord probe{};
  probe[kBallWanted] = probe[kShadowWanted] = 1;
  GamDrawPlayerBall(&ball, &shadow, 1, &probe, kBallToBackBuffer);
  if (probe[kBallWanted] == 0 || probe[kShadowWanted] == 0) state.SkipWithError("the ball or its shadow is not drawn");
  GamDrawMarkerPair(&probe);
  benchsupport::Paired(
      state, "vs_copy",
      [&] {
        BallMarkerRecord rec{};
        rec[kBallWanted] = rec[kShadowWanted] = 1;
        GamDrawPlayerBall(&ball, &shadow, 0, &rec, kBallToBackBuffer);
        GamDrawMarkerPair(&rec);
      },
      CopyOutAndBack{}, {.budgetSeconds = kBudgetSeconds});
}
BENCHMARK(BM_DrawAndUndoABallWithItsShadow)->Unit(benchmark::kMicrosecond);

}  // namespace
