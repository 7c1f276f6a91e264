// GROUNDFX.TXT: the ground-effect tables per surface and club.
#include "sim/groundfx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/utility.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/disc.h"
#include "sim/ballflight.h"
#include "platform/statereset.h"

namespace {

constexpr const char* kPrefix = "Error in GROUNDFX.TXT at ";
constexpr const char* kPartHeader = " header";
constexpr const char* kPartPower = " power table";
constexpr const char* kPartSpin = " spin table";

constexpr std::array<const char*, kGndSurfaceCount> kSurfaceNames = {
    "TEE",        "FAIRWAY",     "LIGHT_ROUGH",  "MEDIUM_ROUGH", "HEAVY_ROUGH", "GOOD_SAND",
    "MEDIUM_SAND", "PLUGGED_SAND", "PATH",       "WASTE",        "EXTRA1",      "SEMIROUGH"};
constexpr std::array<const char*, kGndRowCount> kRowNames = {
    "1W", "2W", "3W", "4W", "5W", "6W", "7W", "1I", "2I", "3I",
    "4I", "5I", "6I", "7I", "8I", "9I", "PW", "SW", "Putt", "All"};
// The rows a table gives, in file order; a line break is skipped after All, 1W and 1I.
constexpr std::array<u16, 10> kRowsRead = {kGndAllRow, 0, 6, 7, 13, 14, 15, 16, 17, 18};
// Surfaces read from the file; the others are blended.
constexpr std::array<u16, 9> kSurfacesRead = {0, 1, 4, 5, 7, 8, 9, 10, 11};

using PowerTable = std::array<i16, kGndRowCount * kGndPowerColumns>;
using SpinTable = std::array<i16, kGndRowCount * kGndSpinColumns>;

struct Surface {
  PowerTable power{};
  SpinTable spin{};
  f64 tc = 0;
  std::array<f64, 3> gl{};
  std::array<f64, kGndClubCount> spinFactor{};
  std::array<f64, kGndClubCount> spinTerm{};
};

// The module's state: one struct, which the tests' one reset makes fresh.
struct GroundFxState {
  std::array<Surface, kGndSurfaceCount> surfaces{};
  GndGeneral general;
  // Where the parser is, for the messages.
  std::string section = "MISCELLANEOUS";
  const char* part = kPartHeader;
  // The first fault of a parse. Inside GndParseGroundEffectsText a fault is only recorded and
  // every later step does nothing, so that the tables are left as they were; a step called on
  // its own reports its fault at once as the fatal error.
  bool quiet = false;
  bool failed = false;
  std::string fault;
};
GroundFxState gGroundFx;

bool IsBar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == 0xB3 || b == 0xBA;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The next occurrence of `keyword` in [from, end), or nullptr.
const char* Find(const char* from, const char* end, std::string_view keyword) {
  if (from == nullptr || keyword.empty() || end - from < static_cast<std::ptrdiff_t>(keyword.size())) {
    return nullptr;
  }
  const std::string_view text(from, static_cast<size_t>(end - from));
  const size_t at = text.find(keyword);
  return at == std::string_view::npos ? nullptr : from + at;
}

// A decimal number with an optional sign and fraction starting exactly at the cursor, never
// read past the end. False when no digit stands there.
bool ParseNumber(GndCursor* cursor, f64* value) {
  const char* p = cursor->at;
  bool negative = false;
  if (p < cursor->end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  f64 v = 0;
  bool digits = false;
  while (p < cursor->end && IsDigit(*p)) {
    v = v * 10 + (*p++ - '0');
    digits = true;
  }
  if (p < cursor->end && *p == '.') {
    ++p;
    f64 scale = 0.1;
    while (p < cursor->end && IsDigit(*p)) {
      v += (*p++ - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits) return false;
  cursor->at = p;
  *value = negative ? -v : v;
  return true;
}

// Truncated toward zero into the range of the destination, so that a wild number in a file
// cannot overflow a conversion.
template <typename T>
T Truncate(f64 v) {
  if (!(v == v)) return 0;
  const f64 lo = static_cast<f64>(std::numeric_limits<T>::min());
  const f64 hi = static_cast<f64>(std::numeric_limits<T>::max());
  return static_cast<T>(std::clamp(std::trunc(v), lo, hi));
}

void Fail(const char* tail) {
  if (gGroundFx.failed) return;
  gGroundFx.failed = true;
  gGroundFx.fault = std::string(kPrefix) + gGroundFx.section + gGroundFx.part + tail;
  if (!gGroundFx.quiet) ErrFatalMessage("%s", gGroundFx.fault.c_str());
}

// Entry of a step that may be called on its own: a fault of an earlier call does not stop it.
void BeginStep() {
  if (!gGroundFx.quiet) gGroundFx.failed = false;
}

i16 Cell(const std::span<i16> table, u16 columns, u16 row, u16 column) {
  return table[static_cast<size_t>(row) * columns + column];
}
i16& CellRef(std::span<i16> table, u16 columns, u16 row, u16 column) {
  return table[static_cast<size_t>(row) * columns + column];
}

// A cell as a blend reads it: unset counts as 100.
f64 BlendValue(i16 v) { return v == kGndUnset ? 100.0 : v; }

void ReadTable(GndCursor* section, std::span<i16> table, u16 columns) {
  std::fill(table.begin(), table.end(), kGndMissing);
  GndSkipPast(section, "Club");
  for (const u16 row : kRowsRead) {
    GndReadTableRow(section, columns, table, row);
    if (gGroundFx.failed) return;
    if (row == kGndAllRow || row == 0 || row == 7) {
      if (section->end - section->at >= 2 && section->at[0] == '\r' && section->at[1] == '\n') {
        section->at += 2;
      }
    }
  }
  for (u16 column = 0; column < columns; ++column) GndInterpolateColumn(column, table, columns);
}

void DeriveSpinValues(Surface& surface) {
  for (u16 club = 0; club < kGndClubCount; ++club) {
    const i16 change = surface.spin[club * kGndSpinColumns + 1];
    const i16 tilt = surface.spin[club * kGndSpinColumns + 3];
    // A change of 0 or less has no power; it counts as no change rather than an infinite one.
    surface.spinFactor[club] =
        (change == kGndUnset || change <= 0) ? 1.0 : std::exp(std::log(change / 100.0) / -20.0);
    surface.spinTerm[club] = tilt == kGndUnset ? 0.0 : tilt / -20.0;
  }
}

u16 ClampClass(u16 lieClass) { return lieClass < kGndSurfaceCount ? lieClass : u16{kGndFairway}; }
u16 ClampClub(u16 club) { return club < kGndRowCount ? club : 0; }

// Skips what a braced list does not read: anything not in "0123456789+-/{}", and // comments.
void SkipBraceFiller(GndCursor* cursor) {
  while (cursor->at < cursor->end) {
    const char c = *cursor->at;
    if (c == '/' && cursor->end - cursor->at >= 2 && cursor->at[1] == '/') {
      while (cursor->at < cursor->end && *cursor->at != '\n') ++cursor->at;
      continue;
    }
    if (IsDigit(c) || c == '+' || c == '-' || c == '/' || c == '{' || c == '}') return;
    ++cursor->at;
  }
}

u16 ExpectChar(GndCursor* cursor, char wanted) {
  SkipBraceFiller(cursor);
  if (cursor->at >= cursor->end || *cursor->at != wanted) return kErrTextStringMissing;
  ++cursor->at;
  return 0;
}

}  // namespace

// ---- loading ----------------------------------------------------------------------------------

void GndLoadGroundEffects() {
  char folder[4096];
  CrsBuildDataPath(-1, folder, sizeof folder);
  std::string name = std::string(folder) + "GROUNDFX.TXT";
  if (FilStatAnyCDROM(name.c_str()) != 0) {
    if (CrsGetCurrentCourse() > 2) {
      ErrFatalError(kErrOpenFileNamed, name.c_str());
      return;
    }
    name = "GROUNDFX.TXT";
  }
  GndLoadGroundEffectsFile(name.c_str());
}

void GndLoadGroundEffectsFile(const char* name) {
  // A plain file is read as it stands.
  std::string text;
  UtlLoadDecipheredText(name, false, &text);
  GndParseGroundEffects(text);
}

void GndParseGroundEffects(std::string_view text) {
  std::string fault;
  if (!GndParseGroundEffectsText(text, &fault)) ErrFatalMessage("%s", fault.c_str());
}

namespace {

// The whole parse with faults recorded (g_quiet); nothing is kept unless it succeeds.
bool ParseText(std::string_view text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  GndCursor cursor{begin, end};

  // The general section, up to the first surface.
  gGroundFx.section = Find(begin, end, "TEEMARK2_MISC") != nullptr ? "TEEMARK2_MISC" : "MISCELLANEOUS";
  gGroundFx.part = kPartHeader;
  GndSkipPast(&cursor, gGroundFx.section.c_str());
  GndCursor general = cursor;
  GndSkipPast(&cursor, kSurfaceNames[0]);
  if (gGroundFx.failed) return false;
  general.end = cursor.at - std::strlen(kSurfaceNames[0]);
  GndGeneral values;
  GndSkipPast(&general, "LightRoughClosedness =");
  values.lightRoughClosedness = GndReadNumber(&general, "LightRoughClosedness");
  GndSkipPast(&general, "HeavyRoughClosedness =");
  values.heavyRoughClosedness = GndReadNumber(&general, "HeavyRoughClosedness");
  GndSkipPast(&general, "DuffShotPower =");
  values.duffShotPower = GndReadNumber(&general, "DuffShotPower") / 100.0;
  GndSkipPast(&general, "DuffShotLoft =");
  values.duffShotLoft = GndReadNumber(&general, "DuffShotLoft") / 100.0;
  GndSkipPast(&general, "DuffShotDirection =");
  values.duffShotDirection = GndReadNumber(&general, "DuffShotDirection") / 100.0;
  // The camera's scale and the disc's keep-awake period may follow; a scale of 0 or less would
  // collapse every projection, and a negative period is no period.
  if (const char* at = Find(general.at, general.end, "CamScale ="); at != nullptr) {
    GndCursor c{at + std::strlen("CamScale ="), general.end};
    const i32 v = GndReadNumber(&c, "CamScale");
    if (v <= 0) Fail(" for value of CamScale");
    values.camScale = static_cast<u32>(std::max(v, 1));
  }
  if (const char* at = Find(general.at, general.end, "CDSpinTime ="); at != nullptr) {
    GndCursor c{at + std::strlen("CDSpinTime ="), general.end};
    const i32 v = GndReadNumber(&c, "CDSpinTime");
    if (v < 0) Fail(" for value of CDSpinTime");
    values.spinTime = static_cast<u32>(std::max(v, 0));
  }

  // The surfaces: each runs from its name up to the next one's ("END" after the last).
  const bool hasExtra1 = Find(begin, end, "EXTRA1") != nullptr;
  auto sectionName = [&](u16 s) -> const char* {
    if (s >= kGndSurfaceCount) return "END";
    if (s == kGndExtra1 && !hasExtra1) return "EXTRA2";
    return kSurfaceNames[s];
  };
  if (gGroundFx.failed) return false;
  std::array<GndCursor, kGndSurfaceCount> sections{};
  cursor.at -= std::strlen(kSurfaceNames[0]);  // back to the start of "TEE"
  for (u16 s = 0; s < kGndSurfaceCount; ++s) {
    gGroundFx.section = sectionName(s);
    gGroundFx.part = kPartHeader;
    GndSkipPast(&cursor, sectionName(s));
    const char* start = cursor.at;
    GndSkipPast(&cursor, sectionName(static_cast<u16>(s + 1)));
    if (gGroundFx.failed) return false;
    cursor.at -= std::strlen(sectionName(static_cast<u16>(s + 1)));
    sections[s] = GndCursor{start, cursor.at};
  }

  std::array<Surface, kGndSurfaceCount> surfaces = gGroundFx.surfaces;
  for (const u16 s : kSurfacesRead) {
    Surface& surface = surfaces[s];
    GndCursor section = sections[s];
    gGroundFx.section = sectionName(s);
    gGroundFx.part = kPartHeader;
    GndSkipPast(&section, "tc =");
    surface.tc = GndReadNumber(&section, "tc") / 100.0;
    GndSkipPast(&section, "gl(beg,amt,pro) =");
    for (f64& gl : surface.gl) {
      gl = GndReadNumber(&section, "gl") / 100.0;
      if (section.at < section.end) ++section.at;  // the separator after each value
    }
    GndSkipPast(&section, kPartPower);
    gGroundFx.part = kPartPower;
    // The power table ends where the spin table starts, so that a row missing from it is not
    // taken from the spin table.
    GndCursor power = section;
    if (const char* spin = Find(section.at, section.end, kPartSpin); spin != nullptr) power.end = spin;
    ReadTable(&power, surface.power, kGndPowerColumns);
    section.at = power.at;
    gGroundFx.part = kPartSpin;
    GndSkipPast(&section, kPartSpin);
    ReadTable(&section, surface.spin, kGndSpinColumns);
    if (gGroundFx.failed) return false;
  }
  gGroundFx.surfaces = surfaces;
  gGroundFx.general = values;
  GndBlendSurface(kGndLightRough, 0.67f, kGndFairway, kGndHeavyRough);
  GndBlendSurface(kGndMediumRough, 0.45f, kGndFairway, kGndHeavyRough);
  GndBlendSurface(kGndMediumSand, 0.5f, kGndGoodSand, kGndPluggedSand);
  for (Surface& surface : gGroundFx.surfaces) DeriveSpinValues(surface);
  CamSetScaleFactor(gGroundFx.general.camScale);
  CrsSetSpinTime(gGroundFx.general.spinTime);
  return true;
}

}  // namespace

bool GndParseGroundEffectsText(std::string_view text, std::string* fault) {
  gGroundFx.quiet = true;
  gGroundFx.failed = false;
  const bool parsed = ParseText(text);
  gGroundFx.quiet = false;
  gGroundFx.failed = false;
  if (!parsed && fault != nullptr) *fault = gGroundFx.fault;
  return parsed;
}

// ---- the parser's steps ---------------------------------------------------------------------

void GndSkipPast(GndCursor* cursor, const char* keyword) {
  BeginStep();
  if (gGroundFx.failed) return;
  const char* at = Find(cursor->at, cursor->end, keyword);
  if (at == nullptr) {
    const std::string tail = std::string(" scanning for \"") + keyword + "\"";
    Fail(tail.c_str());
    return;
  }
  cursor->at = at + std::strlen(keyword);
}

i32 GndReadNumber(GndCursor* cursor, const char* name) {
  BeginStep();
  if (gGroundFx.failed) return 0;
  while (cursor->at < cursor->end &&
         (*cursor->at == ' ' || *cursor->at == '\t' || *cursor->at == '\r' || *cursor->at == '\n')) {
    ++cursor->at;
  }
  f64 value = 0;
  if (!ParseNumber(cursor, &value)) {
    const std::string tail = std::string(" for value of ") + name;
    Fail(tail.c_str());
    return 0;
  }
  return Truncate<i32>(value);
}

void GndReadTableRow(GndCursor* cursor, u16 columns, std::span<i16> table, u16 row) {
  BeginStep();
  if (gGroundFx.failed) return;
  const char* name = kRowNames[ClampClub(row)];
  GndSkipPast(cursor, name);
  if (gGroundFx.failed) return;
  char tail[160];
  for (u16 column = 0; column < columns; ++column) {
    // The column bar within 5 characters.
    const char* bar = nullptr;
    for (const char* p = cursor->at; p < cursor->end && p < cursor->at + 5; ++p) {
      if (IsBar(*p)) {
        bar = p;
        break;
      }
    }
    if (bar == nullptr) {
      std::snprintf(tail, sizeof tail, "; can't find column %d (%s)", column, name);
      Fail(tail);
      return;
    }
    cursor->at = bar + 1;
    // Then the cell's first significant character within 5 characters.
    const char* first = nullptr;
    for (const char* p = cursor->at; p < cursor->end && p < cursor->at + 5; ++p) {
      const char c = *p;
      if (IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'N' || c == 'C' || IsBar(c)) {
        first = p;
        break;
      }
    }
    if (first == nullptr) {
      std::snprintf(tail, sizeof tail, "; column %d invalid (%s)", column, name);
      Fail(tail);
      return;
    }
    cursor->at = first;
    i16& cell = CellRef(table, columns, row, column);
    if (*first == 'N') {
      cell = kGndUnset;
      ++cursor->at;
    } else if (*first == 'C') {
      cell = kGndCompute;
      ++cursor->at;
    } else if (IsBar(*first)) {
      cell = kGndMissing;  // the bar stays for the next column
    } else {
      f64 value = 0;
      if (!ParseNumber(cursor, &value)) {
        std::snprintf(tail, sizeof tail, "; column %d invalid (%s)", column, name);
        Fail(tail);
        return;
      }
      cell = Truncate<i16>(value);
    }
  }
  // The line ends here: blanks and a closing bar may stand before CR LF.
  while (cursor->at < cursor->end && (*cursor->at == ' ' || *cursor->at == '\t')) ++cursor->at;
  if (cursor->at < cursor->end && IsBar(*cursor->at)) ++cursor->at;
  while (cursor->at < cursor->end && (*cursor->at == ' ' || *cursor->at == '\t')) ++cursor->at;
  if (cursor->end - cursor->at < 2 || cursor->at[0] != '\r' || cursor->at[1] != '\n') {
    std::snprintf(tail, sizeof tail, ": Invalid end of line (%s)", name);
    Fail(tail);
    return;
  }
  cursor->at += 2;
}

void GndInterpolateColumn(u16 column, std::span<i16> table, u16 columns) {
  BeginStep();
  if (gGroundFx.failed) return;
  const i16 all = Cell(table, columns, kGndAllRow, column);
  const i16 first = Cell(table, columns, 0, column);
  const i16 wedge = Cell(table, columns, 17, column);
  if (all == kGndCompute || all == kGndMissing) {
    // Both need the driver and the sand wedge to reach from.
    if (first == kGndMissing || wedge == kGndMissing) {
      char tail[120];
      std::snprintf(tail, sizeof tail,
                    ";\n     Interpolation needs values for 1 Wood and S.Wedge in column %d", column);
      Fail(tail);
      return;
    }
  }
  if (all == kGndCompute) {
    const f64 c0 = BflGetClub(0).coefficient;
    const f64 c17 = BflGetClub(17).coefficient;
    for (u16 k = 1; k <= 16; ++k) {
      const f64 ck = BflGetClub(k).coefficient;
      CellRef(table, columns, k, column) = Truncate<i16>(first + (c0 - ck) * (wedge - first) / (c0 - c17));
    }
    return;
  }
  if (all == kGndMissing) {
    // Runs of missing clubs between two given ones, in equal steps.
    u16 given = 0;
    for (u16 j = 1; j <= 17; ++j) {
      const i16 w = Cell(table, columns, j, column);
      if (w == kGndMissing) continue;
      const i16 v = Cell(table, columns, given, column);
      for (u16 m = 1; given + m < j; ++m) {
        CellRef(table, columns, given + m, column) =
            Truncate<i16>(v + static_cast<f64>(m) * (w - v) / (j - given));
      }
      given = j;
    }
    return;
  }
  for (u16 k = 0; k < kGndClubCount; ++k) CellRef(table, columns, k, column) = all;
}

void GndBlendSurface(u16 target, f32 t, u16 a, u16 b) {
  if (target >= kGndSurfaceCount || a >= kGndSurfaceCount || b >= kGndSurfaceCount) return;
  const Surface& sa = gGroundFx.surfaces[a];
  const Surface& sb = gGroundFx.surfaces[b];
  Surface& out = gGroundFx.surfaces[target];
  const f64 ta = t;
  const f64 tb = 1.0 - ta;
  out.tc = ta * sa.tc + tb * sb.tc;
  for (size_t i = 0; i < out.gl.size(); ++i) out.gl[i] = ta * sa.gl[i] + tb * sb.gl[i];
  for (size_t i = 0; i < out.power.size(); ++i) {
    out.power[i] = Truncate<i16>(ta * BlendValue(sa.power[i]) + tb * BlendValue(sb.power[i]));
  }
  for (size_t i = 0; i < out.spin.size(); ++i) {
    out.spin[i] = Truncate<i16>(ta * BlendValue(sa.spin[i]) + tb * BlendValue(sb.spin[i]));
  }
}

// ---- the tables ---------------------------------------------------------------------------------

std::span<const i16, kGndPowerColumns> GndGetPowerRow(u16 lieClass, u16 club) {
  const Surface& s = gGroundFx.surfaces[ClampClass(lieClass)];
  return std::span<const i16, kGndPowerColumns>(s.power.data() + ClampClub(club) * kGndPowerColumns,
                                                kGndPowerColumns);
}

std::span<const i16, kGndSpinColumns> GndGetSpinRow(u16 lieClass, u16 club) {
  const Surface& s = gGroundFx.surfaces[ClampClass(lieClass)];
  return std::span<const i16, kGndSpinColumns>(s.spin.data() + ClampClub(club) * kGndSpinColumns,
                                               kGndSpinColumns);
}

f64 GndGetTimingLimit(u16 lieClass) { return gGroundFx.surfaces[ClampClass(lieClass)].tc; }
f64 GndGetRoughRate(u16 lieClass, u16 index) {
  return gGroundFx.surfaces[ClampClass(lieClass)].gl[std::min<u16>(index, 2)];
}
f64 GndGetSpinFactor(u16 lieClass, u16 club) {
  return gGroundFx.surfaces[ClampClass(lieClass)].spinFactor[std::min<u16>(club, kGndClubCount - 1)];
}
f64 GndGetSpinTerm(u16 lieClass, u16 club) {
  return gGroundFx.surfaces[ClampClass(lieClass)].spinTerm[std::min<u16>(club, kGndClubCount - 1)];
}
const GndGeneral& GndGetGeneral() { return gGroundFx.general; }

// ---- braced lists -------------------------------------------------------------------------------

u16 GndExpectOpenBrace(GndCursor* cursor) { return ExpectChar(cursor, '{'); }
u16 GndExpectCloseBrace(GndCursor* cursor) { return ExpectChar(cursor, '}'); }

u16 GndReadBracedValues(GndCursor* cursor, i32* out, u32 size) {
  if (GndExpectOpenBrace(cursor) != 0) return kErrTextStringMissing;
  for (u32 i = 0; i < size / 4; ++i) {
    SkipBraceFiller(cursor);
    if (cursor->at >= cursor->end) return kErrTextStringMissing;
    const char c = *cursor->at;
    if (!IsDigit(c) && c != '+' && c != '-') return kErrTextStringMissing;
    const char* p = cursor->at;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (p >= cursor->end || !IsDigit(*p)) return kErrTextStringMissing;
    i64 v = 0;
    while (p < cursor->end && IsDigit(*p)) {
      v = std::min<i64>(v * 10 + (*p++ - '0'), i64{1} << 40);
    }
    cursor->at = p;
    out[i] = Truncate<i32>(static_cast<f64>(negative ? -v : v));
  }
  return GndExpectCloseBrace(cursor);
}

// ---- the swing's tuning parameters ------------------------------------------------------------

namespace {

struct Param {
  const char* name;
  i32 builtIn;
  i32 value;
};

// Chosen so that the shot flag changes a shot's shape and not its length, slopes follow the
// rules of thumb (an upslope adds its whole angle, a side slope curves the ball toward its low
// side for either hand: 5 degrees move a full 5-iron about 3 m downhill) and a multiplying
// factor is neutral at 100.
Param g_params[] = {
    {"AnimSpeed", -1, -1},
    {"FasterBackswings", -1, -1},
    {"FollowThruLength", 100, 100},
    {"OverswingSensitivity", 200, 200},
    {"EarliestTiming", 120, 120},
    {"FadeFactor", 50, 50},
    {"SliceFactor", 80, 80},
    {"DirectionFactor", 100, 100},
    {"SpeedFactor", 71, 71},
    {"Putt_FadeFactor", 100, 100},
    {"Putt_SliceFactor", 30, 30},
    {"Putt_DirectionFactor", 30, 30},
    {"Putt_SpeedFactor", 100, 100},
    {"Chip_FadeFactor", 50, 50},
    {"Chip_SliceFactor", 90, 90},
    {"Chip_DirectionFactor", 100, 100},
    {"Chip_SpeedFactor", 71, 71},
    {"Pich_FadeFactor", 50, 50},
    {"Pich_SliceFactor", 90, 90},
    {"Pich_DirectionFactor", 100, 100},
    {"Pich_SpeedFactor", 71, 71},
    {"ChipFudge", -6, -6},
    {"PitchFudge", 4, 4},
    {"PitchBackspin", 50, 50},
    {"tl_minus_te", 10, 10},
    {"geFactor", 100, 100},
    {"UpSlope_Angle", 400, 400},
    {"ProportionalPuttPower", 1, 1},
    {"LRSlope_Slice", -180, -180},
    {"LRSlope_Power1W", 70, 70},
    {"LRSlope_PowerSW", 80, 80},
    {"STA_Open_AAtk", 5, 5},
    {"STA_Open_Powr", 4, 4},
    {"STA_Open_Slice_1W", 3, 3},
    {"STA_Open_Slice_SW", 8, 8},
    {"STA_Ball_AAtk_1W", 10, 10},
    {"STA_Ball_AAtk_SW", 5, 5},
    {"STA_Ball_Dirn_1W", -2, -2},
    {"STA_Ball_Dirn_SW", -3, -3},
    {"STA_Ball_Powr", 2, 2},
    {"STA_T_Offset_1W", 2, 2},
    {"STA_T_Offset_PW", 4, 4},
    {"glFactor", 100, 100},
    {"DrivingRange", 0, 0},
};

Param* FindParam(std::string_view name) {
  for (Param& p : g_params) {
    if (name == p.name) return &p;
  }
  return nullptr;
}

}  // namespace

i32 GndGetParam(std::string_view name) {
  const Param* p = FindParam(name);
  return p != nullptr ? p->value : 0;
}

const i32* GndFindParam(std::string_view name) {
  const Param* p = FindParam(name);
  return p != nullptr ? &p->value : nullptr;
}

bool GndSetParam(std::string_view name, i32 value) {
  Param* p = FindParam(name);
  if (p == nullptr) return false;
  p->value = value;
  return true;
}

void GndResetParams() {
  for (Param& p : g_params) p.value = p.builtIn;
}
// Joins the tests' one reset of every module (platform/statereset.h).
// The named parameters stay one table (callers keep pointers to their values): only their
// values are set back.
const StateReset kGroundFxReset(kStateLayerSim, [] {
  gGroundFx = GroundFxState{};
  GndResetParams();
});
