// Building the play screen with its pictures (budget 30 ms), against reading the same picture
// files with the picture readers alone; and one sample of the FB bar's swing meter (budget
// 20 us), against filling the same three rows of the back buffer with a plain loop. Each runs in
// turns with its reference (support/paired.h) and prints "vs_reading" / "vs_fill", its time over
// the reference, and "of_budget", its fastest time over the budget (the swing meter's for its 64
// samples).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "scene/flag.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/picture.h"
#include "display/screen.h"
#include "screens/gameinit.h"
#include "screens/fbbar.h"
#include "screens/playscreen.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/window.h"
#include "support/memscreen.h"
#include "support/paired.h"

namespace {


const std::string kData = std::string(TEEMARK_DATA_DIR);

// The window system drawing into memory with the demo data's fonts, texts, buttons, gadgets and
// flag, and the game's classes.
struct Play {
  Play() {
    benchsupport::StartMemoryWindows(0);
    benchsupport::LoadScreenLooks(kData);
    FlgInit();
    std::filesystem::current_path(kData);
  }
};
Play& ThePlay() {
  static Play play;
  return play;
}

void Build() {
  if (WinWindowIDExists(kPsScreen)) {
    WinHandle screen = WinGetWinHandleFromWindowID(kPsScreen);
    WinDestroyWindow(&screen);
  }
  if (GscCreatePlayScreen() != 0) std::abort();
}

// Every picture file the screen reads, read by the readers alone.
void ReadPictures() {
  static const char* const kNames[] = {
      "FLAGPOLE.TGA", "FLAGTOP.P24",  "FLAGLEFT.P24", "FLAGRGHT.P24", "GOLFBALL.TGA",
      "ECBEDGE.TGA",  "AIM.ANM",      "HOLENR.TGA",   "NAME_SM.TGA",  "BLUEPAN.TGA",
      "HGT_PAN.TGA",  "HGHT0001.EGB", "LIES0001.EGB", "FBBAR.P24",    "NOTCH.TGA",
      "WINDPAN.TGA",  "WIND0001.EGB", "TOGLVIEW.TGA", "CBGPSHAD.TGA", "CBGP0001.EGB",
      "CHIPBAR.EGB",  "SHOWSTNC.EGB", "HIDESTNC.EGB", "CLBBAG.TGA",   "STNCBOX.TGA",
      "STANCE.TGA",   "STNCSMBK.TGA", "TEES.EGB",     "STNCOPEN.EGB", "STNCCLOS.EGB",
      "FOOTLEFT.EGB", "FOOTRGHT.TGA", "VIDEDGE.P24"};
  for (const char* name : kNames) {
    const std::string path = kData + "/DATA/" + name;
    const std::string ext = path.substr(path.size() - 3);
    MemHandle pixels = 0;
    if (ext == "EGB" || ext == "ANM") {
      AnmHeader header;
      if (ScrLoadAnm(path.c_str(), &pixels, &header) != 0) std::abort();
    } else {
      PcxHeader header;
      if (ScrLoadP24(path.c_str(), &pixels, &header) != 0) std::abort();
    }
    benchmark::DoNotOptimize(pixels);
    MemFreeMemory(&pixels);
  }
}

void BM_BuildPlayScreen(benchmark::State& state) {
  ThePlay();
  benchsupport::Paired(state, "vs_reading", Build, ReadPictures, {.budgetSeconds = 0.030});
}
BENCHMARK(BM_BuildPlayScreen)->Unit(benchmark::kMillisecond);

// A back swing growing to full and a down swing back below zero, one sample a step.
void BM_FbBarSample(benchmark::State& state) {
  ThePlay();
  constexpr int kSamples = 64;
  // The reference: the same rows filled by a plain loop, 3 x 200 pixels a sample.
  u16 value = 0;
  benchsupport::Paired(
      state, "vs_fill",
      [] {
        MouResetFbBarMarks();
        for (int i = 0; i < kSamples; ++i) {
          const double v = i < kSamples / 2 ? 0.9 * i / (kSamples / 2) : 0.9 - 1.4 * (i - kSamples / 2) / (kSamples / 2);
          MouUpdateFbBarForClub(0, i < kSamples / 2 ? 0 : 1, v, v / 2, 1);
        }
      },
      [&value] {
        for (int i = 0; i < kSamples; ++i) {
          ++value;
          for (int row = 0; row < 3; ++row) {
            u16* p = benchsupport::BackBuffer().data() + (460 + row) * 640 + 239;
            std::fill(p, p + 200, static_cast<u16>(value + row));
          }
          benchmark::ClobberMemory();
        }
      },
      {.budgetSeconds = 20e-6 * kSamples});
}
BENCHMARK(BM_FbBarSample)->Unit(benchmark::kMicrosecond);

}  // namespace
