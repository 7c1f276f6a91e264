// Building and entering the course select screen with its pictures (budget 20 ms), against
// reading the same picture files (its background, the course picture and the logo) with the
// picture reader alone. Prints "vs_reading", the build's time over the reading, and
// "vs_budget", its time over 20 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <string>
#include <vector>

#include "core/automsg.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "course/course.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/picture.h"
#include "display/screen.h"
#include "play/game.h"
#include "screens/gameinit.h"
#include "screens/courseselect.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/window.h"
#include "support/memscreen.h"
#include "support/cpuclock.h"

namespace {

const std::string kData = std::string(TEEMARK_DATA_DIR);

// The window system drawing into memory with the demo data's fonts, texts, buttons and gadgets,
// the game's classes, and the demo course listed. The start folder is the demo data's.
struct Front {
  Front() {
    benchsupport::StartMemoryWindows(0);
    benchsupport::LoadScreenLooks(kData);
    GcfSetDataPath(2, (kData + "/coursexx/").c_str());
    CrsBuildCourseList();
    std::filesystem::current_path(kData);
  }
};
Front& TheFront() {
  static Front front;
  return front;
}

void BuildAndEnter() {
  ScreenSetCurrentID(0);
  if (GscCreateCourseSelectScreen() != 0) std::abort();
  GamEnterCourseSelect();
}

double ReadingSeconds() {
  return benchsupport::BestReadingSeconds({kData + "/DATA/CRSSEL.TGA", kData + "/COURSES/COURSE03.TGA",
                                           kData + "/COURSES/CSLOGO03.TGA"});
}

void BM_BuildAndEnterCourseSelect(benchmark::State& state) {
  TheFront();
  const double reading = ReadingSeconds();
  const auto start = benchsupport::CpuClock::now();
  for (auto _ : state) BuildAndEnter();
  const std::chrono::duration<double> spent = benchsupport::CpuClock::now() - start;
  const double each = spent.count() / std::max<double>(1.0, static_cast<double>(state.iterations()));
  state.counters["vs_reading"] = each / reading;
  state.counters["vs_budget"] = each / 0.020;
}
BENCHMARK(BM_BuildAndEnterCourseSelect)->Unit(benchmark::kMillisecond);

}  // namespace
