// Club maximum distances, the putt table and the putting bar's notches.
#include "sim/clubdist.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/utility.h"
#include "course/course.h"
#include "sim/ballflight.h"
#include "sim/groundfx.h"
#include "sim/matchsettings.h"
#include "platform/statereset.h"

namespace {

// The module's state: one struct, which the tests' one reset makes fresh.
struct ClubDistState {
  std::array<i32, kMouClubCount> clubMax{};
  std::array<i32, kMouPuttEntries> putts{};
  i32 putterMax = 0;
  MouNotches metricNotches{};
  MouNotches feetNotches{};
};
ClubDistState gClubDist;

constexpr SystemOption kOptionImperial = 11;

// A cursor over the file's text that never reads past its end.
struct Reader {
  std::string_view text;
  size_t at = 0;

  bool SkipPast(std::string_view keyword) {
    const size_t found = text.find(keyword, at);
    if (found == std::string_view::npos) return false;
    at = found + keyword.size();
    return true;
  }
  // The keyword's line must end where the keyword does (blanks allowed before the break).
  bool EndOfLine() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at >= text.size() || text[at] != '\n') return false;
    ++at;
    return true;
  }
  bool Integer(i32* out) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' ||
                                text[at] == '\n' || text[at] == ',')) {
      ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
    i64 v = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      v = v * 10 + (text[at++] - '0');
      if (v > 0x7FFFFFFF) return false;  // not a distance
    }
    *out = static_cast<i32>(negative ? -v : v);
    return true;
  }
};

void BuildNotchTables() {
  gClubDist.putterMax = gClubDist.putts[kMouPuttEntries - 1];
  MouBuildPuttNotches(&gClubDist.metricNotches, gClubDist.putterMax >= kMouLongPutterReach ? 163840 : 131072, true);
  MouBuildPuttNotches(&gClubDist.feetNotches, kMouFeetStep, true);
}

}  // namespace

void MouLoadClubDistances() {
  const u32 course = CrsGetCurrentCourse();
  char folder[4096];
  CrsBuildDataPath(static_cast<i32>(course), folder, sizeof folder);
  char name[4200];
  std::snprintf(name, sizeof name, "%s%02u_%03u.CFG", folder, static_cast<unsigned>(course % 100),
                static_cast<unsigned>(MatchGetOption(kMoGround)));
  MouLoadClubDistancesFile(name);
}

void MouLoadClubDistancesFile(const char* name) {
  // A plain file is read as it stands.
  std::string text;
  UtlLoadDecipheredText(name, false, &text);
  if (!MouParseClubDistances(text)) ErrFatalMessage("Bad distances file: %s", name);
}

bool MouParseClubDistances(std::string_view text) {
  Reader r{text};
  std::array<i32, kMouClubCount> clubs{};
  std::array<i32, kMouPuttEntries> putts{};
  if (!r.SkipPast("ClubMaxDistances") || !r.EndOfLine()) return false;
  for (i32& v : clubs) {
    if (!r.Integer(&v)) return false;
  }
  if (!r.SkipPast("Distances") || !r.EndOfLine()) return false;
  for (i32& v : putts) {
    if (!r.Integer(&v)) return false;
  }
  if (clubs[kMouClubCount - 1] != putts[kMouPuttEntries - 1]) return false;
  if (!r.SkipPast("End")) return false;
  gClubDist.clubMax = clubs;
  gClubDist.putts = putts;
  BuildNotchTables();
  return true;
}

i32 MouGetClubMaxDistance(u8 club) { return club < kMouClubCount ? gClubDist.clubMax[club] : 0; }

i32 MouGetPuttDistance(u16 k) { return k < kMouPuttEntries ? gClubDist.putts[k] : 0; }

f64 MouGetPowerForDistance(i32 distance) {
  if (distance > gClubDist.putts[kMouPuttEntries - 1]) return 0.0;
  u16 k = 0;
  while (k + 1 < kMouPuttEntries - 1 && gClubDist.putts[k + 1] < distance) ++k;
  const i64 step = static_cast<i64>(gClubDist.putts[k + 1]) - gClubDist.putts[k];
  // A flat step (two equal entries) is reached at its start rather than by 0 / 0.
  const f64 within = step == 0 ? 0.0 : static_cast<f64>(static_cast<i64>(distance) - gClubDist.putts[k]) / step;
  return (k + within) / 25.0;
}

void MouBuildPuttNotches(MouNotches* out, i32 step, bool putter) {
  for (u16 n = 1; n <= kMouNotchCount; ++n) {
    const i64 distance = static_cast<i64>(n) * step;
    const f64 p = distance > 0x7FFFFFFF ? 0.0 : MouGetPowerForDistance(static_cast<i32>(distance));
    u16& notch = (*out)[n - 1];
    if (p == 0.0) {
      notch = kMouNoNotch;
    } else if (putter && p > 0.0 && p < 1.0) {
      notch = static_cast<u16>(static_cast<i32>(std::exp(0.7 * std::log(p)) * 200 + 101) + 138);
    } else {
      // Past full power (or, from a table that starts above 0, below nothing) the bar is
      // linear; a negative power falls to the left of its zero on a steeper scale.
      const f64 q = p / 1.25;
      const f64 position = q < 0 ? 101 + q * 94 : 101 + q * 250;
      notch = static_cast<u16>(static_cast<i32>(std::clamp(position, -1000.0, 1000.0)) + 138);
    }
  }
}

void MouGetDistanceBarScale(f32* scale, MouNotches* notches) {
  gClubDist.putterMax = gClubDist.putts[kMouPuttEntries - 1];
  if (OptGetOption(kOptionImperial) != 0) {
    *scale = 10.0f;
    *notches = gClubDist.feetNotches;
  } else {
    *scale = gClubDist.putterMax >= kMouLongPutterReach ? 2.5f : 2.0f;
    *notches = gClubDist.metricNotches;
  }
}

void MouGetClubDistancesForLie(std::span<i32, kMouClubCount> out, u16 lieClass) {
  const bool rough = lieClass == 2 || lieClass == 3 || lieClass == 4 || lieClass == 11;
  for (u16 club = 0; club < kMouClubCount; ++club) {
    // An unset power counts as the full power, as everywhere the tables are combined.
    const i16 cell = GndGetPowerRow(lieClass, club)[0];
    const f64 power = cell == kGndUnset ? 100.0 : cell;
    out[club] = static_cast<i32>(
        std::lround(gClubDist.clubMax[club] * (rough ? 1.12 : 1.0) * power / 100.0));
  }
}

void MouDefaultShotSetting(u16* setting, u8 club, u8 lieClass) {
  const u16 flag = *setting & 0x8000;
  i32 open = 0;
  i32 ball = 0;
  i32 tee = 0;
  if (club == 18) {
    // The putter stands square with the ball in the middle.
  } else if (lieClass == 0) {
    const f64 w1 = BflClubCoefficientWeight(club);
    const f64 wS = 1.0 - w1;
    ball = static_cast<i32>(12 * w1);
    // 3 x (w1 + wS) is 3 for every club; computed from the sum so that rounding cannot take
    // the tee down a step.
    tee = static_cast<i32>(3 * (w1 + wS) + 1e-9);
  } else if ((club == 17 && lieClass >= 5 && lieClass <= 7) || flag != 0) {
    open = 12;
    ball = -8;
  }
  *setting = static_cast<u16>(flag | ((tee & 7) << 12) | ((ball & 0x3F) << 6) | (open & 0x3F));
}
// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kClubDistReset(kStateLayerSim, [] { gClubDist = ClubDistState{}; });
