// The hall of fame's saved-shot list built over 1000 saved shots (budget 50 ms): the folder
// read, the names taken, the slider made and the lines filled; against listing the same folder
// with the platform layer alone, the two run in turns (support/paired.h). Prints "vs_listing",
// the build's time over the listing, and "of_budget", its fastest time over 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/gamecfg.h"
#include "course/course.h"
#include "platform/files.h"
#include "screens/halloffame.h"
#include "support/memscreen.h"
#include "window/window.h"
#include "support/paired.h"

namespace {

const std::string kData = std::string(TEEMARK_DATA_DIR);
constexpr int kShots = 1000;

// The window system drawing into memory with the demo data's looks, in a start folder of its own
// whose SAVED\SHOTS holds 1000 shot files (and a few other files the list leaves out); the hall
// of fame built on it.
struct Hall {
  Hall() {
    benchsupport::StartMemoryWindows(0);
    benchsupport::LoadScreenLooks(kData);
    GcfSetDataPath(2, (kData + "/coursexx/").c_str());
    CrsBuildCourseList();
    folder = std::filesystem::temp_directory_path() / ("teemark-bench-hall-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "SAVED/SHOTS");
    std::filesystem::create_directories(folder / "SAVED/PLAYERS");
    const std::string block(400, 'x');
    for (int n = 1; n <= kShots; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "SHOT%04d.REC", n);
      std::ofstream(folder / "SAVED/SHOTS" / name, std::ios::binary) << block;
    }
    for (const char* other : {"NOTES.TXT", "SHOT12.REC", "OLD.REC"}) {
      std::ofstream(folder / "SAVED/SHOTS" / other) << "x";
    }
    std::filesystem::current_path(folder);
    if (GscCreateHallOfFameScreen() != 0) std::abort();
  }
  ~Hall() {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
};
Hall& TheHall() {
  static Hall hall;
  return hall;
}

// The folder listed as the platform layer lists it, nothing else done: the reference.
void ListFolder() {
  int count = 0;
  fs::FindData data;
  fs::Find* find = fs::FindFirst("SAVED\\SHOTS\\*.REC", &data);
  for (bool more = find != nullptr; more; more = fs::FindNext(find, &data)) ++count;
  if (find != nullptr) fs::FindClose(find);
  benchmark::DoNotOptimize(count);
}

void BM_BuildSavedShotListOf1000(benchmark::State& state) {
  TheHall();
  benchsupport::Paired(
      state, "vs_listing", [] { if (HofBuildShotList() != 0) std::abort(); }, ListFolder, {.budgetSeconds = 0.050});
  if (HofGetShotListForTests().size() != kShots) std::abort();
}
BENCHMARK(BM_BuildSavedShotListOf1000)->Unit(benchmark::kMillisecond);

}  // namespace
