/*
 * Converts a player's index, held in tenths of a stroke, into strokes for the tee in play, and
 * folds a finished round back into that index. HcpStrokesOnHole goes through HcpCourseHandicap,
 * which reads slope, rating and par from the course. HcpUpdatePlayer chains the scoring side:
 * HcpAdjustedGross caps the holes by the old index, then HcpComputeNewIndex shifts the history and
 * averages it. Both work on the current player's record and answer 0 when there is none.
 */
#include "sim/handicaps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/errors.h"
#include "course/course.h"
#include "sim/matchsettings.h"
#include "sim/playertable.h"
#include "sim/simservices.h"
#include "sim/scoring.h"

namespace {

// Newest first, out of 32768: each about two thirds of the one before.
constexpr std::array<u16, 20> kHistoryWeights = {32768, 21845, 14564, 9709, 6473, 4315, 2877,
                                                 1918,  1279,  852,   568,  379,  253,  168,
                                                 122,   75,    50,    33,   22,   15};
constexpr i32 kLowestIndex = -383;
constexpr i32 kHighestIndex = 364;
constexpr u16 kMinimumRoundsForIndex = 2;
constexpr u16 kPaddedRounds = 5;

u16 Tee() { return static_cast<u16>(MatchGetOption(kMoTee)); }
i32 RatingTimes100() { return CrsGetCourseInfo(2, 1, Tee()); }
i32 ParOfTee() { return CrsGetCourseInfo(1, 1, Tee()); }

PlayerRecord* Current() { return PlrGetSlotRecord(PlrGetCurrentPlayer()); }


}  // namespace

i32 HcpGetSlope() {
  const i32 slope = CrsGetCourseInfo(3, 1, Tee());
  return slope == 0 ? kHcpStandardSlope : slope;
}

i32 HcpCourseHandicap(i16 index) {
  const f32 slope = static_cast<f32>(HcpGetSlope());
  const f32 rating = static_cast<f32>(RatingTimes100()) / 100.0f;
  const f32 par = static_cast<f32>(ParOfTee());
  // Index 100 (10.0) at slope 113 with rating equal to par gives 99.99 + 0.5, truncated to 100,
  // which is 10.0 strokes. The cap bounds only the high end.
  const f32 value = (static_cast<f32>(index) / 10.0f * slope / 113.001f + rating - par) * 10.0f + 0.5f;
  return std::min(static_cast<i32>(std::trunc(value)), kHcpCourseHandicapCap);
}

i16 HcpStrokesOnHole(u16 index, u8 hole) {
  if (MatchGetOption(kMoHandicapStrokes) != 1) return 0;
  const i32 ch = (HcpCourseHandicap(static_cast<i16>(index)) + 5) / 10;
  const i32 si = CrsGetCourseInfo(6, hole, Tee());
  i32 strokes = ch / 18;
  // A handicap of 20 gives one stroke on every hole and a second where the stroke index is 1 or 2.
  if (ch >= 1 && ch % 18 >= si) ++strokes;
  if (ch < 1 && (-ch) % 18 >= si) --strokes;
  return static_cast<i16>(strokes);
}

i16 HcpClampHandicapValue(u16 kind, i16 value) {
  switch (kind) {
    case 0: return std::clamp<i16>(value, 200, 5000);
    case 1: return std::clamp<i16>(value, 40, 220);
    case 2: return std::clamp<i16>(value, -5000, 80);
    default: return 0;
  }
}

// The ranges overlap, so a value near a border keeps the kind it has: 210 stays 0 or 1, and from
// kind 2 becomes 1.
u16 HcpKindForValue(u16 kind, i16 value) {
  switch (kind) {
    case 0:
      if (value < 40) return 2;
      if (value < 200) return 1;
      return 0;
    case 1:
      if (value < 40) return 2;
      if (value >= 221) return 0;
      return 1;
    case 2:
      if (value >= 221) return 0;
      if (value >= 81) return 1;
      return 2;
    default: return kind;
  }
}

i16 HcpUpdateHandicapKind(i16 value) {
  const u16 kind = SimBufferDetail(5);
  const u16 wanted = HcpKindForValue(kind, value);
  if (wanted == kind) return 0;
  SimSetBufferDetail(5, wanted);
  return 1;
}

i16 HcpUpdateCurrentKind(i16 value) {
  PlayerRecord* r = Current();
  if (r == nullptr) return 0;
  const u16 kind = PlrGetProfileOption(r->details, 5);
  const u16 wanted = HcpKindForValue(kind, value);
  if (wanted == kind) return 0;
  PlrSetProfileOption(&r->details, 5, wanted);
  return 1;
}

i16 HcpStrokeCap(i16 index) {
  if (index < 91) return 6;
  if (index < 191) return 7;
  if (index <= 290) return 8;
  if (index <= 390) return 9;
  if (index <= 490) return 10;
  return 11;
}

i16 HcpAdjustedGross() {
  const PlayerRecord* r = Current();
  if (r == nullptr) return 0;
  const i16 cap = HcpStrokeCap(r->details.handicap);
  i32 sum = 0;
  for (const i8 strokes : r->holeStrokes) sum += std::min<i32>(strokes, cap);
  return static_cast<i16>(sum);
}

u32 HcpComputeNewIndex(i16 adjustedGross) {
  PlayerRecord* r = Current();
  if (r == nullptr) return 0;
  PlayerDetails& d = r->details;
  const i32 d0 = adjustedGross - RatingTimes100() / 100;
  // Integer arithmetic: 18 over at slope 113 gives 1728, plus 5, divided by 10 is 173 tenths.
  const i32 diff = (d0 * 10848 / HcpGetSlope() + 5) / 10;
  // Moves the rounds one place back, dropping the oldest, before slot 0 is overwritten.
  std::copy_backward(d.history.begin(), d.history.end() - 1, d.history.end());
  d.history[0] = static_cast<i16>(diff);

  const u16 n = std::min<u16>(d.roundsCounted, 20);
  if (n == 0) return static_cast<u32>(static_cast<i32>(d.handicap));
  const bool computer = d.type == kPlrTypeComputer;
  f64 weights = 0;
  f64 sum = 0;
  i16 lowest = d.history[0];
  i16 highest = d.history[0];
  for (u16 i = 0; i < n; ++i) {
    weights += kHistoryWeights[i];
    sum += kHistoryWeights[i] * static_cast<f64>(d.history[i]) / 32768.0;
    lowest = std::min(lowest, d.history[i]);
    highest = std::max(highest, d.history[i]);
  }
  if (computer) {
    SimAiSetAttribute(7, lowest);
    SimAiSetAttribute(8, highest);
  }
  // Fewer than five rounds: the missing ones count as a default round, the computer golfer's
  // at this round's differential, a person's at his present index.
  for (u16 i = n; i < kPaddedRounds; ++i) {
    const f64 base = computer ? diff : d.handicap;
    weights += kHistoryWeights[i];
    sum += kHistoryWeights[i] * (n + base) / 32768.0;
  }
  // The factor n cancels, leaving the weighted sum over the weight total; 0.5 rounds before the
  // truncation.
  const f64 mean = sum * (n * 32768.0 / weights) / n + 0.5;
  const i32 index = std::clamp(static_cast<i32>(std::trunc(mean)), kLowestIndex, kHighestIndex);
  d.history[0] = static_cast<i16>(index);
  // A negative index travels as its two's complement bits; HcpUpdatePlayer's cast to i16 restores
  // it.
  return static_cast<u32>(index);
}

i16 HcpUpdatePlayer(u32 showOnly) {
  PlayerRecord* r = Current();
  if (r == nullptr) return 0;
  const i16 adjusted = HcpAdjustedGross();
  // Counted before HcpComputeNewIndex, which averages as many entries as this says; stopping at
  // 0xFFFF avoids a wrap to 0.
  if (r->details.roundsCounted != 0xFFFF) ++r->details.roundsCounted;
  const i16 index = static_cast<i16>(HcpComputeNewIndex(adjusted));
  // The history and the count have changed even when the index is not written.
  if (showOnly != 0 || r->details.roundsCounted < kMinimumRoundsForIndex) return 0;
  PlrSetProfileOption(&r->details, 10, static_cast<u16>(index));
  return 1;
}

