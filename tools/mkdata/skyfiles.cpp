#include "skyfiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lebytes.h"

namespace {

// A run of `n` pixels of one kind, in as few codes as the format allows.
void PutRun(std::vector<uint8_t>& out, int n, bool sky) {
  while (n > 0) {
    const int take = std::min(n, 31 * 256 + 255);
    if (take < 32) {
      out.push_back(static_cast<uint8_t>((sky ? 0x40 : 0xA0) | take));
    } else {
      out.push_back(static_cast<uint8_t>((sky ? 0x60 : 0xC0) | (take >> 8)));
      out.push_back(static_cast<uint8_t>(take & 0xFF));
    }
    n -= take;
  }
}

// The reader's delta step, repeated exactly (doubles, then stored as f32).
MkDepthEntry ApplyDelta(MkDepthEntry in, uint8_t tag, float w) {
  const int a = ((tag & 0x0F) ^ 0x08) - 0x08;
  const int b = (((tag >> 4) & 0x07) ^ 0x04) - 0x04;
  const double s = std::sqrt(static_cast<double>(in.d2)) + 4096.0 * a;
  return {static_cast<float>(s * s),
          static_cast<float>(static_cast<double>(in.e) + b * static_cast<double>(w))};
}

// How far below the elevation asked for a coded entry may come out: a third of a column width,
// one pixel in the photographs (whose columns are three pixels wide). Never above: a higher
// occluder would hide a ball in plain view, a lower one shows a ball at most a pixel into the
// occluder's edge. A whole column width (the delta's own step) was too much: the crown of a
// distant tree, a few pixels tall, lost its upper part, and balls behind it showed through.
double ElevationTolerance(float w) { return static_cast<double>(w) / 3.0; }

// Whether `got` stands for `asked` closely enough: within 1/32 m, not above and not more than
// the tolerance below.
bool CloseEnough(MkDepthEntry got, MkDepthEntry asked, float w) {
  const double dErr = std::fabs(std::sqrt(static_cast<double>(got.d2)) - std::sqrt(static_cast<double>(asked.d2)));
  const double eErr = static_cast<double>(asked.e) - got.e;
  return dErr <= 2048.0 && eErr >= -1e-7 && eErr <= ElevationTolerance(w);
}

// The delta byte that turns `from` into `to` closely enough, or 0 when none does.
uint8_t FindDelta(MkDepthEntry from, MkDepthEntry to, float w) {
  if (!(w > 0)) return 0;
  const double step = (std::sqrt(static_cast<double>(to.d2)) - std::sqrt(static_cast<double>(from.d2))) / 4096.0;
  const double rise = (static_cast<double>(to.e) - from.e) / w;
  const int a = static_cast<int>(std::lround(step));
  const int b = static_cast<int>(std::floor(rise + 1e-9));
  if (a < -8 || a > 7 || b < -4 || b > 3) return 0;
  const uint8_t tag = static_cast<uint8_t>(0x80 | ((b & 7) << 4) | (a & 0x0F));
  return CloseEnough(ApplyDelta(from, tag, w), to, w) ? tag : 0;
}

// An entry written whole: its elevation half the tolerance low, so that the columns after it
// can follow a slowly sinking or rising edge with deltas of no elevation step.
MkDepthEntry WholeValue(MkDepthEntry asked, float w) {
  const float e = static_cast<float>(static_cast<double>(asked.e) - ElevationTolerance(w) / 2);
  return {asked.d2, e <= asked.e ? e : asked.e};
}

// The reader's list of one column, repeated exactly: the entries carried from the column before
// (those beyond the count keep their old values) and its moves of removal and insertion, over
// the larger of the two counts in the current format, over the new count in the older one.
struct CarriedList {
  std::array<MkDepthEntry, 256> entries{};
  size_t count = 0;
};

enum class StepKind : uint8_t { kDelta, kValue, kRemove, kInsert };
struct Step {
  StepKind kind;
  uint8_t tag = 0;     // kDelta
  MkDepthEntry value;  // kValue, kInsert
};

void Apply(CarriedList& list, size_t count, bool coverBoth, const std::vector<Step>& steps, float w) {
  const size_t previous = list.count;
  list.count = count;
  const size_t span = coverBoth ? std::max(previous, count) : count;
  size_t i = 0;
  for (const Step& step : steps) {
    switch (step.kind) {
      case StepKind::kDelta: list.entries[i] = ApplyDelta(list.entries[i], step.tag, w); ++i; break;
      case StepKind::kValue: list.entries[i] = step.value; ++i; break;
      case StepKind::kRemove:
        for (size_t j = i; j + 1 < span; ++j) list.entries[j] = list.entries[j + 1];
        break;
      case StepKind::kInsert:
        for (size_t j = span; j-- > i + 1;) list.entries[j] = list.entries[j - 1];
        list.entries[i] = step.value;
        ++i;
        break;
    }
  }
}

// Entry by entry in place: a delta from the carried entry where one fits, else the whole value.
std::vector<Step> PlanInPlace(const CarriedList& from, const std::vector<MkDepthEntry>& to, float w) {
  std::vector<Step> steps;
  for (size_t i = 0; i < to.size(); ++i) {
    const uint8_t tag = FindDelta(from.entries[i], to[i], w);
    steps.push_back(tag != 0 ? Step{StepKind::kDelta, tag, {}} : Step{StepKind::kValue, 0, WholeValue(to[i], w)});
  }
  return steps;
}

// Along the two lists by distance: where a tree's or a ridge's entries come or go between two
// columns, the entries behind it keep their deltas; an entry of the column before is dropped
// (one byte) or a new one inserted (nine) instead of writing all that follow in full.
std::vector<Step> PlanAligned(const CarriedList& from, const std::vector<MkDepthEntry>& to, float w, size_t span) {
  std::vector<Step> steps;
  size_t o = 0;
  for (size_t j = 0; j < to.size();) {
    const bool old = o < span;
    if (old) {
      if (const uint8_t tag = FindDelta(from.entries[o], to[j], w); tag != 0) {
        steps.push_back({StepKind::kDelta, tag, {}});
        ++o, ++j;
        continue;
      }
      if (o + 1 < span && FindDelta(from.entries[o + 1], to[j], w) != 0) {
        steps.push_back({StepKind::kRemove, 0, {}});
        ++o;
        continue;
      }
      if (j + 1 < to.size() && FindDelta(from.entries[o], to[j + 1], w) != 0) {
        steps.push_back({StepKind::kInsert, 0, WholeValue(to[j], w)});
        ++j;
        continue;
      }
    }
    steps.push_back({StepKind::kValue, 0, WholeValue(to[j], w)});
    o += old ? 1 : 0;
    ++j;
  }
  return steps;
}

size_t StepBytes(const std::vector<Step>& steps) {
  size_t n = 0;
  for (const Step& s : steps) n += s.kind == StepKind::kDelta || s.kind == StepKind::kRemove ? 1 : 9;
  return n;
}

// Whether the list holds entries close enough to the column asked for.
bool Gives(const CarriedList& list, const std::vector<MkDepthEntry>& to, float w) {
  for (size_t i = 0; i < to.size(); ++i) {
    if (!CloseEnough(list.entries[i], to[i], w)) return false;
  }
  return true;
}

void PutSteps(std::vector<uint8_t>& out, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    switch (s.kind) {
      case StepKind::kDelta: out.push_back(s.tag); break;
      case StepKind::kRemove: out.push_back(3); break;
      case StepKind::kValue:
      case StepKind::kInsert:
        out.push_back(s.kind == StepKind::kValue ? 0 : 4);
        MkAppendF32(out, s.value.d2);
        MkAppendF32(out, s.value.e);
        break;
    }
  }
}

void PutHeader(std::vector<uint8_t>& out, const MkDepthImage& image) {
  out.insert(out.end(), image.camera.begin(), image.camera.end());
  for (int16_t v : image.viewport) MkAppendU16(out, static_cast<uint16_t>(v));
  MkAppendF32(out, image.columnWidth);
  MkAppendU16(out, static_cast<uint16_t>(image.columns.size()));
}

bool Fits(const MkDepthImage& image, size_t* total) {
  *total = 0;
  if (image.columns.size() >= 65535) return false;
  for (const auto& column : image.columns) {
    if (column.size() > 255) return false;
    *total += column.size();
  }
  return *total <= 65535;
}

}  // namespace

std::vector<uint8_t> MkEncodeSkyMask(const std::vector<uint8_t>& sky) {
  std::vector<uint8_t> out(16, 0);
  int lastRow = -1;
  for (int y = 0; y < kMkSkyHeight; ++y) {
    for (int x = 0; x < kMkSkyWidth; ++x) {
      if (sky[static_cast<size_t>(y) * kMkSkyWidth + x]) lastRow = y;
    }
  }
  const uint16_t last = static_cast<uint16_t>(std::max(lastRow, 0));
  out[2] = static_cast<uint8_t>(last);
  out[3] = static_cast<uint8_t>(last >> 8);
  for (int y = 0; y <= lastRow; ++y) {
    const uint8_t* row = sky.data() + static_cast<size_t>(y) * kMkSkyWidth;
    int x = 0;
    while (x < kMkSkyWidth) {
      const bool kind = row[x] != 0;
      int end = x;
      while (end < kMkSkyWidth && (row[end] != 0) == kind) ++end;
      if (end == kMkSkyWidth) {
        out.push_back(kind ? 0x20 : 0x80);
      } else {
        PutRun(out, end - x, kind);
      }
      x = end;
    }
  }
  out.push_back(0);
  return out;
}

std::vector<uint8_t> MkEncodeDepthImage(const MkDepthImage& image, MkDepthImage* decoded,
                                        uint32_t magic) {
  size_t total = 0;
  if (!Fits(image, &total)) return {};
  std::vector<uint8_t> out;
  MkAppendU32(out, magic);
  MkAppendU32(out, static_cast<uint32_t>(46 + 2 * (image.columns.size() + 1) + 8 * total));
  PutHeader(out, image);
  if (decoded) {
    *decoded = image;
    decoded->columns.clear();
  }
  const float w = image.columnWidth;
  const bool coverBoth = magic == kMkDepthMagic;
  CarriedList carried;
  for (const auto& column : image.columns) {
    if (column.empty()) {
      out.push_back(2);
      carried.count = 0;
    } else {
      if (column.size() != carried.count) {
        out.push_back(5);
        out.push_back(static_cast<uint8_t>(column.size()));
      }
      const size_t span = coverBoth ? std::max(carried.count, column.size()) : column.size();
      // The aligned plan where it is smaller and the reader gets from it what it should; else
      // the plan in place, which always gives it.
      std::vector<Step> steps = PlanInPlace(carried, column, w);
      CarriedList next = carried;
      Apply(next, column.size(), coverBoth, steps, w);
      const std::vector<Step> aligned = PlanAligned(carried, column, w, span);
      if (StepBytes(aligned) < StepBytes(steps)) {
        CarriedList tried = carried;
        Apply(tried, column.size(), coverBoth, aligned, w);
        if (Gives(tried, column, w)) steps = aligned, next = tried;
      }
      PutSteps(out, steps);
      carried = next;
    }
    if (decoded) {
      decoded->columns.emplace_back(carried.entries.begin(),
                                    carried.entries.begin() + static_cast<long>(carried.count));
    }
  }
  return out;
}

std::vector<uint8_t> MkEncodeDepthImageExpanded(const MkDepthImage& image) {
  size_t total = 0;
  if (!Fits(image, &total)) return {};
  std::vector<uint8_t> out;
  PutHeader(out, image);
  uint16_t first = 0;
  for (const auto& column : image.columns) {
    MkAppendU16(out, first);
    first = static_cast<uint16_t>(first + column.size());
  }
  MkAppendU16(out, first);
  for (const auto& column : image.columns) {
    for (const MkDepthEntry& e : column) {
      MkAppendF32(out, e.d2);
      MkAppendF32(out, e.e);
    }
  }
  return out;
}
