// One choice of photograph for a position on a demo hole: the records within 32 m in z found
// by binary search, each candidate's camera put in slot 0 and scored. Target: under 50
// microseconds a choice on one core.
#include <benchmark/benchmark.h>

#include <cmath>

#include <vector>

#include "cameras.h"
#include "core/memory.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/photodb.h"
#include "play/player.h"

#include "course/landscape.h"
#include "terrainfiles.h"

void UseGround(const MkHoleModel& hole) {
  const std::vector<uint8_t> bytes = MkEncodeLandscape(MkBuildLandscape(hole));
  SplUseLandscape(bytes, "bench landscape");
}

namespace {

i32 Fixed(double metres) { return static_cast<i32>(metres * 65536.0); }

// Puts hole `number` of the demo course in the hole record: pin, photo numbers and the photo
// database as mkdata writes it. Returns the fairway and tee positions to ask for.
std::vector<WorldPos> LoadDemoHole(int number) {
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  CamInit();
  CrsInit();
  const MkHoleModel& hole = MkGetDemoCourse().holes[static_cast<size_t>(number - 1)];
  UseGround(hole);
  const std::vector<uint8_t> file = MkEncodePhotoDatabase(number, MkPlaceCameras(hole));
  HoleRecord* record = CrsGetHoleRecord();
  record->pin = {Fixed(hole.pin.x), Fixed(hole.HeightAt(hole.pin.x, hole.pin.z)), Fixed(hole.pin.z)};
  record->photoParams = {999, 0};
  const u16 count = static_cast<u16>(file[6] | (file[7] << 8));
  u8* block = nullptr;
  MemAllocateMemory(count * static_cast<u32>(kPhoRecordBytes),
                    &record->blocks[kCrsHoleBlockPhotoDatabase], &block, MID_PHOTO, 0);
  std::copy(file.begin() + kPhoHeaderBytes, file.end(), block);
  record->photoCount = count;
  PlrResetAll();
  PlrAddPlayerFromDetails();

  std::vector<WorldPos> positions;
  // The places the photographs promise to show: the tees and the green.
  std::vector<MkPoint> points(hole.tees.begin(), hole.tees.end());
  for (double x = std::floor(hole.green.centre.x) - 40; x <= hole.green.centre.x + 40; x += 2.0) {
    for (double z = std::floor(hole.green.centre.z) - 40; z <= hole.green.centre.z + 40; z += 2.0) {
      if (hole.SurfaceAt(x, z) == kMkSurfaceGreen) points.push_back({x, z});
    }
  }
  for (const MkPoint& p : points) {
    WorldPos w{Fixed(p.x), 0, Fixed(p.z)};
    w.y = SplGetGroundHeight(&w);
    positions.push_back(w);
  }
  return positions;
}

void BM_PhoFindForPosition(benchmark::State& state) {
  const std::vector<WorldPos> positions = LoadDemoHole(static_cast<int>(state.range(0)));
  size_t i = 0;
  size_t found = 0;
  for (auto _ : state) {
    u16 photo = 0;
    found += PhoFindForPosition(&positions[i], &photo, kPhoKindOrdinary, 0) == 0 ? 1 : 0;
    benchmark::DoNotOptimize(photo);
    i = (i + 1) % positions.size();
  }
  state.counters["records"] = PhoGetRecordCount();
  // The share of positions that got a photograph (1 on the demo ground).
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhoFindForPosition)->Arg(1)->Arg(4)->Arg(18)->Unit(benchmark::kMicrosecond);

void BM_PhoFindBallView(benchmark::State& state) {
  const std::vector<WorldPos> positions = LoadDemoHole(4);
  size_t i = 0;
  for (auto _ : state) {
    u16 photo = 0;
    benchmark::DoNotOptimize(PhoFindForPosition(&positions[i], &photo, kPhoKindBall, 0));
    i = (i + 1) % positions.size();
  }
}
BENCHMARK(BM_PhoFindBallView)->Unit(benchmark::kMicrosecond);

}  // namespace
