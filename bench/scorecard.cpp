// Refreshing the score card's standings page for a field of 64 players after nine holes (budget
// 5 ms): the standings sorted, 16 rows of names, handicaps and twelve cells each rewritten.
// Prints "vs_texts", its time over setting the same number of texts (16 rows of 14 windows)
// straight into their windows, the floor any refresh of those windows pays, the two run in turns
// (support/paired.h); and "of_budget", the refresh's fastest time over 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/automsg.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "course/course.h"
#include "display/draw.h"
#include "display/font.h"
#include "display/screen.h"
#include "screens/gameinit.h"
#include "screens/screentable.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "sim/scoring.h"
#include "screens/scorecard.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/window.h"
#include "window/winlooks.h"
#include "support/paired.h"

namespace {

std::vector<u16> gBack(640 * 480, 0);
bool Lock(ScrSurface* s) {
  s->front = false;
  s->pixels = reinterpret_cast<u8*>(gBack.data());
  s->pitch = 1280;
  return true;
}
void Unlock(const ScrSurface&) {}
void NoDirty(i16, i16, i16, i16) {}

const std::string kData = std::string(TEEMARK_DATA_DIR);

// The window system drawing into memory with the demo data, and a field of 64 players with
// nine holes of scores on a course of the demo's pars.
struct Field {
  Field() {
    MemInit(0x880000, 17301504);
    static const ScrDrawTarget target{Lock, Lock, Unlock, NoDirty};
    ScrSetDrawTarget(&target);
    ScrSelectDrawSet(ScrPixelFormat::k565);
    WinInitialiseWithoutData();
    WinCreateRootWindow(8);
    for (u16 id = 0; id < kScrFontCount; ++id) {
      ScrLoadFont(id, (kData + "/DATA/" + ScrGetFontFileName(id)).c_str());
    }
    GcfSetDataPath(0, (kData + "/DATA/").c_str());
    WinLoadTextForTests();
    WinLoadPushButtonPictures();
    WinLoadButtonPictureSets();
    WinLoadLabelledControlPictures();
    GadInitialise();
    GscInstallGameTable();
  GamRegisterClasses();
    std::filesystem::current_path(kData);
    auto* course = const_cast<CourseRecord*>(CrsGetCourseRecord());
    static const int pars[18] = {4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4};
    for (int t = 0; t < kCrsTeeCount; ++t) {
      course->teeValue1[t] = 72;
      course->teeRating[t] = 72.0f;
      course->teeValue2[t] = 113;
      for (int h = 0; h < 18; ++h) course->holes[h].parAndIndex[t] = static_cast<u8>(((pars[h] - 3) << 5) | (h + 1));
    }
    CrsSetCurrentCourse(3);
    MatchResetSettings();
    MatchSetOption(kMoTee, 1);
    MatchSetOption(kMoHandicapStrokes, 1);
    for (u16 h = 0; h < kMatchHoleCount; ++h) MatchSetHoleInPlay(h, 1);
    MatchSaveHoles();
    PlrResetAll();
    for (int n = 0; n < 64; ++n) {
      PlrNewPlayerDetails(kPlrTypeHuman);
      PlayerRecord r;
      PlrAiRecord ai{};
      PlrGetPlayerFromNewPlayer(&r, &ai);
      std::snprintf(r.details.name.data(), r.details.name.size(), "Golfer %02d Number", n);
      r.details.handicap = static_cast<i16>(n * 4);
      u16 slot = kPlrFirstFreeSlot;
      if (PlrAddPlayer(&r, nullptr, &slot) != 0) std::abort();
      PlrSelectPlayer(slot);
      for (u16 h = 1; h <= 9; ++h) {
        PlrSetHole(static_cast<u8>(h));
        PlrSetStrokes(static_cast<u16>(3 + (n * 7 + h * 3) % 5));
        PlrSetHoleStatus(1);
        PlrRecordHoleScore();
      }
    }
    CrsSetCurrentHole(9);
    if (ScdCreateScoreCard(1) != 0) std::abort();
  }
};
Field& TheField() {
  static Field field;
  return field;
}

// The same texts set straight into the page's windows: 16 rows of 12 cells, a name and a
// handicap.
void SetTexts() {
  for (u16 row = 0; row < 16; ++row) {
    for (u16 c = 0; c < kScdCellsPerRow; ++c) {
      const WindowID wid = static_cast<WindowID>(kScdCellIdBase + row * kScdCellsPerRow + c);
      WinSetWindowString(WinGetWinHandleFromWindowID(wid), " 4", 0xA00);
    }
    for (u16 k = 0; k < 2; ++k) {
      WinSetWindowString(WinGetWinHandleFromWindowID(static_cast<WindowID>(kScdNameIdBase + 2 * row + k)),
                         "Number, Golfer 00", 0x900);
    }
  }
}

void BM_RefreshStandingsOf64(benchmark::State& state) {
  TheField();
  benchsupport::Paired(state, "vs_texts", ScdRefreshScoreCard, SetTexts, {.budgetSeconds = 0.005});
}
BENCHMARK(BM_RefreshStandingsOf64)->Unit(benchmark::kMillisecond);

}  // namespace
