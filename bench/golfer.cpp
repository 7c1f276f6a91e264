// The golfer animation against its speed targets, with the demo set's driver swing placed at
// 150 per cent in front of a camera:
// - one frame drawn into the back buffer (decoded, hidden behind the depth mask, the pixels it
//   left restored) in under 0.2 ms; "vs_decode" is its time over a plain decode of the frame;
// - the whole swing read, scaled to 150 per cent and sheared in under 30 ms; "vs_decode" is its
//   time over plain decoding of every frame of the file.
// Each runs in turns with its reference (support/paired.h) and prints "of_budget", its fastest
// time over the target (below 1 meets it); the swing also "shear_rows", the rows the shear added
// (0 would mean the slope was not exercised).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/setup.h"
#include "course/camera.h"
#include "display/draw.h"
#include "display/rle.h"
#include "display/screen.h"
#include "platform/system.h"
#include "play/player.h"
#include "support/memscreen.h"
#include "support/paired.h"

namespace {

constexpr u32 kDriver = 1;  // DR000


WorldPos At(f64 x, f64 y, f64 z) {
  return {static_cast<i32>(x * 65536), static_cast<i32>(y * 65536), static_cast<i32>(z * 65536)};
}

// The demo swing table of set 1, a camera, and a player whose ball lies 4 m ahead, where the
// golfer is drawn at 150 per cent; `below` puts the ball under the flat ground (50 m where no
// landscape is loaded), so that the ground beside it slopes and the frames are sheared.
void Place(f64 below) {
  static bool started = false;
  if (!started) {
    os::MarkMainThread();
    benchsupport::StartMemoryScreen(0x4208);
    static const std::string swings = std::string(TEEMARK_DATA_DIR) + "/SWINGS/";
    GcfSetDataPath(3, swings.c_str());
    SetupAddSwing(1);
    CamInit();
    const WorldPos eye = At(0, 51.6, 0), look = At(0, 50, -20);
    CamSetFromEyeTarget(&eye, &look, 0.8f, 0);
    PlrResetAll();
    PlrAddPlayerFromDetails();
    PlrSetCurrentPlayerDetail(11, 1);
    AnimLoadSwingTable(1);
    OptSetOption(1, 1);
    started = true;
  }
  const WorldPos ball = At(0, 50 - below, -4);
  PlrSetBallPosition(&ball);
  AnimSetForceReload(1);
  if (AnimLoadSwingAnimation(kDriver) != 0) {
    std::fprintf(stderr, "The driver swing cannot be placed: no golfer data in %s\n", TEEMARK_DATA_DIR);
    std::exit(1);
  }
}

// The driver swing's file as it lies on the disc.
std::vector<u8> SwingFile() {
  char name[260] = "";
  AnimBuildAnimationName(name, kDriver);
  std::vector<u8> file;
  FilReadWholeFile((std::string(name) + ".S16").c_str(), &file);
  return file;
}

// A plain decode of every frame of the file (of frame `only` when not -1) into a frame-sized
// buffer: the reference.
struct PlainDecode {
  PlainDecode(std::vector<u8> bytes, int onlyFrame) : file(std::move(bytes)), only(onlyFrame) {
    if (AnimCheckS16File(file, &h) != 0) std::abort();
    out.resize(static_cast<size_t>(h.width) * h.height);
  }
  void operator()() {
    const std::span<const u8> index(file.data() + h.indexOffset, h.frameCount * 6u);
    u32 begin = kAnimS16HeaderBytes;
    for (u16 f = 0; f < h.frameCount; ++f) {
      const u32 end = AnimIndexEnd(index, f);
      if (only < 0 || only == f) {
        std::fill(out.begin(), out.end(), kAnimKeyColour);
        RleDecodeToSurface(out.data(), file.data() + begin, static_cast<i16>(h.width));
        benchmark::DoNotOptimize(out.data());
      }
      begin = end;
    }
  }
  std::vector<u8> file;
  int only;
  AnimS16Header h;
  std::vector<u16> out;
};

void BM_DrawFrameAt150(benchmark::State& state) {
  Place(0);
  u16 w = 0, h = 0;
  AnimGetFrameSize(&w, &h);
  state.counters["width"] = w;
  const u16 total = AnimGetFrameTotal();
  u16 f = 0;
  // The reference: the file's frame 30 (impact) decoded plainly, at its own size.
  benchsupport::Paired(
      state, "vs_decode",
      [&] {
        AnimDrawFrame(f);
        f = static_cast<u16>((f + 1) % total);
        benchmark::DoNotOptimize(benchsupport::BackBuffer().data());
      },
      PlainDecode(SwingFile(), 30), {.budgetSeconds = 0.2e-3});
}
BENCHMARK(BM_DrawFrameAt150)->Unit(benchmark::kMicrosecond);

void BM_ResizeSwingAt150Sheared(benchmark::State& state) {
  Place(0.1);
  u16 w = 0, h = 0;
  AnimGetFrameSize(&w, &h);
  u16 hotX = 0, hotY = 0;
  AnimGetHotSpot(&hotX, &hotY);
  state.counters["shear_rows"] = h - 152 * 150 / 100;
  benchsupport::Paired(
      state, "vs_decode",
      [] {
        AnimSetForceReload(1);
        AnimLoadSwingAnimation(kDriver);
      },
      PlainDecode(SwingFile(), -1), {.budgetSeconds = 30e-3});
}
BENCHMARK(BM_ResizeSwingAt150Sheared)->Unit(benchmark::kMillisecond);

}  // namespace
