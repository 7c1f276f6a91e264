// One choice of photograph for a position on a demo hole: the records within 32 m in z found
// by binary search, each candidate's camera put in slot 0 and scored. Target: under 50
// microseconds a choice on one core. Each runs in turns (support/paired.h) with a plain search
// of the same records decoded into an array: the first within 32 m in z found by
// std::lower_bound, each one's camera put in slot 0, the position projected through it and the
// one that shows it nearest the middle kept. "vs_plain_search" is its time over that;
// "of_budget" its fastest time over 50 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cameras.h"
#include "core/memory.h"
#include "course/camera.h"
#include "course/course.h"
#include "scene/photodb.h"
#include "play/player.h"

#include "course/landscape.h"
#include "terrainfiles.h"
#include "support/paired.h"

void UseGround(const MkHoleModel& hole) {
  const std::vector<uint8_t> bytes = MkEncodeLandscape(MkBuildLandscape(hole));
  SplUseLandscape(bytes, "bench landscape");
}

namespace {

i32 Fixed(double metres) { return static_cast<i32>(metres * 65536.0); }

// Puts hole `number` of the demo course in the hole record: pin, photo numbers and the photo
// database as mkdata writes it, and the records decoded into `records`. Returns the tee and
// green positions to ask for.
std::vector<WorldPos> LoadDemoHole(int number, std::vector<PhotoDbRecord>* records) {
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
  if (records != nullptr) {
    records->clear();
    for (u16 i = 0; i < count; ++i) {
      records->push_back(PhoDecodeRecord(std::span<const u8, kPhoRecordBytes>(
          file.data() + kPhoHeaderBytes + i * kPhoRecordBytes, kPhoRecordBytes)));
    }
  }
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

// The plain search over the records (in eye-z order, as the database keeps them).
struct PlainSearch {
  const std::vector<PhotoDbRecord>* records;
  const std::vector<WorldPos>* positions;
  size_t next = 0;
  void operator()() {
    const WorldPos& at = (*positions)[next];
    next = (next + 1) % positions->size();
    const i32 reach = 32 * 65536;
    auto first = std::lower_bound(records->begin(), records->end(), at.z - reach,
                                  [](const PhotoDbRecord& r, i32 z) { return r.camera.eye.z < z; });
    i64 best = -1;
    u16 photo = 0;
    for (auto r = first; r != records->end() && r->camera.eye.z <= at.z + reach; ++r) {
      CamSetSlot(&r->camera, 0);
      CamScreenPoint point;
      if (CamProjectPoint(&at, &point, 0) != 0) continue;
      const i64 off = std::abs(static_cast<i64>(point.x) - 320) + std::abs(static_cast<i64>(point.y) - 240);
      if (best < 0 || off < best) {
        best = off;
        photo = r->photoNumber;
      }
    }
    benchmark::DoNotOptimize(photo);
  }
};

template <typename Find>
void Measure(benchmark::State& state, int hole, Find find) {
  std::vector<PhotoDbRecord> records;
  const std::vector<WorldPos> positions = LoadDemoHole(hole, &records);
  size_t i = 0;
  benchsupport::Paired(
      state, "vs_plain_search",
      [&] {
        find(positions[i]);
        i = (i + 1) % positions.size();
      },
      PlainSearch{&records, &positions}, {.budgetSeconds = 50e-6});
  state.counters["records"] = PhoGetRecordCount();
}

void BM_PhoFindForPosition(benchmark::State& state) {
  size_t found = 0, asked = 0;
  Measure(state, static_cast<int>(state.range(0)), [&](const WorldPos& at) {
    u16 photo = 0;
    found += PhoFindForPosition(&at, &photo, kPhoKindOrdinary, 0) == 0 ? 1 : 0;
    ++asked;
    benchmark::DoNotOptimize(photo);
  });
  // The share of positions that got a photograph (1 on the demo ground).
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(std::max<size_t>(1, asked));
}
BENCHMARK(BM_PhoFindForPosition)->Arg(1)->Arg(4)->Arg(18)->Unit(benchmark::kMicrosecond);

void BM_PhoFindBallView(benchmark::State& state) {
  Measure(state, 4, [](const WorldPos& at) {
    u16 photo = 0;
    benchmark::DoNotOptimize(PhoFindForPosition(&at, &photo, kPhoKindBall, 0));
  });
}
BENCHMARK(BM_PhoFindBallView)->Unit(benchmark::kMicrosecond);

}  // namespace
