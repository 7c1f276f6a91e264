// Building and entering the course select screen with its pictures (budget 20 ms), against
// reading the same picture files (its background, the course picture and the logo) with the
// picture reader alone, run in turns (support/paired.h). Prints "vs_reading", the build's time
// over the reading, and "of_budget", its fastest time over 20 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
#include "support/paired.h"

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

void BM_BuildAndEnterCourseSelect(benchmark::State& state) {
  TheFront();
  benchsupport::Paired(state, "vs_reading", BuildAndEnter,
                       benchsupport::ReadPictures{{kData + "/DATA/CRSSEL.TGA", kData + "/COURSES/COURSE03.TGA",
                                                   kData + "/COURSES/CSLOGO03.TGA"}},
                       {.budgetSeconds = 0.020});
}
BENCHMARK(BM_BuildAndEnterCourseSelect)->Unit(benchmark::kMillisecond);

}  // namespace
