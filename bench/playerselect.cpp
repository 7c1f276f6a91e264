// Building player select (with player creation, as the game does) over 64 stored players and 64
// recorded rounds of the course (budget 30 ms), against reading the two screens' backgrounds
// with the picture reader alone, the two run in turns (support/paired.h). Prints "vs_reading",
// the build's time over the reading, and "of_budget", its fastest time over 30 ms. (Each build
// replaces the screens the one before made; with the allocator kept steady, benchmain.cpp, the
// builds after the first few take the same time however many run.)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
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
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedrounds.h"
#include "screens/playerselect.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/window.h"
#include "support/memscreen.h"
#include "support/paired.h"

namespace {

const std::string kData = std::string(TEEMARK_DATA_DIR);
constexpr u16 kStored = 64;

// The window system drawing into memory with the demo data's looks, in a start folder of its own
// holding 64 player files and 64 rounds of the demo course.
struct Front {
  Front() {
    benchsupport::StartMemoryWindows(0);
    benchsupport::LoadScreenLooks(kData);
    GcfSetDataPath(2, (kData + "/coursexx/").c_str());
    CrsBuildCourseList();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("teemark-bench-players-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    for (const char* sub : {"SAVED/PLAYERS", "SAVED/ROUNDS", "SAVED/TEMP"}) {
      std::filesystem::create_directories(folder / sub);
    }
    std::filesystem::copy_file(kData + "/golfers.ini", folder / "golfers.ini");
    std::filesystem::current_path(folder);
    MatchResetSettings();
    for (u16 n = 1; n <= kStored; ++n) {
      PlrNewPlayerDetails(kPlrTypeHuman);
      char name[32];
      std::snprintf(name, sizeof name, "Golfer %02u", static_cast<unsigned>(n));
      PlrSetPlayerName(name);
      if (PlrSavePlayerDetails(n, kPlrTypeHuman) != 0) std::abort();
    }
    // The rounds: player 1 on the demo course, saved 64 times.
    CrsSetCurrentCourse(3);
    PlayerRecord record;
    PlrAiRecord ai{};
    if (PlrLoadPlayerRecord(&record, &ai, 1, kPlrTypeHuman) != 0) std::abort();
    u16 slot = kPlrFirstFreeSlot;
    if (PlrAddPlayer(&record, nullptr, &slot) != 0) std::abort();
    if (PlrSetCurrentPlayer(slot, 0) != 0) std::abort();
    for (u16 n = 0; n < kStored; ++n) {
      if (SavSaveRound() != 0) std::abort();
    }
    PlrResetAll();
    SavBuildRoundList();
    SavSetRoundFilterKey(3);
    SavSetRoundFilterValue(0);
    if (SavCountMatchingRounds() != kStored || PlrGetNumSavedPlayers(kPlrTypeHuman) != kStored) std::abort();
  }
};
Front& TheFront() {
  static Front front;
  return front;
}

void BM_BuildPlayerSelect(benchmark::State& state) {
  TheFront();
  benchsupport::Paired(
      state, "vs_reading", [] { if (GscCreatePlayerSelectScreen() != 0) std::abort(); },
      benchsupport::ReadPictures{{kData + "/DATA/PLRSEL1.TGA", kData + "/DATA/PLRCRT.TGA"}}, {.budgetSeconds = 0.030});
}
BENCHMARK(BM_BuildPlayerSelect)->Unit(benchmark::kMillisecond);

}  // namespace
