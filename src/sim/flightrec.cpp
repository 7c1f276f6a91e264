// The flight record: the track codec, recording and replay.
#include "sim/flightrec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "course/borders.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/memory.h"
#include "course/course.h"
#include "course/landscape.h"
#include "sim/ballflight.h"

namespace {

// Packs a computed flight into a compact byte record and rebuilds a showable flight from such
// bytes without simulating it. Each axis becomes a start index and one 4-bit code per step;
// encoder and decoder walk this step table by the same index rule, so changing a value or the rule
// makes existing records decode differently. Recording sizes the memory block first and then
// encodes into it. Replay checks the whole record, fills the flight module's shared track, shows
// it step by step to recover the ground heights, and leaves the ball at rest and the flight
// rewound.
constexpr std::array<i16, kBflCodecSteps> kSteps = {
    1,    1,    1,    1,    2,     2,     3,     3,     4,     5,     6,     7,    8,
    10,   12,   14,   16,   20,    24,    28,    32,    40,    48,    56,    64,    80,
    96,   112,  128,  160,  192,   224,   256,   320,   384,   448,   512,   640,   768,
    896,  1024, 1280, 1536, 1792,  2048,  2560,  3072,  3584,  4096,  5120,  6144,  7168,
    8192, 10240, 12288, 14336, 16384, 20480, 24576, 28672, 0, 0};

constexpr MemoryId kFlightRecordOwner = MID_KLX5DATA;
constexpr u8 kFirstUnnamedOwner = 157;

// Codes of magnitude 0 to 3 shrink the step by one index, and 4 to 7 grow it by one to four. The
// decoder can also meet -8, which the encoder does not write; it counts as a shrink.
i32 Adjustment(i32 code) {
  switch (code < 0 ? -code : code) {
    case 4: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    default: return -1;
  }
}

// Encoder and decoder must both move through here or their steps drift apart. Index 26 (step 96)
// with code 6 goes to 29 (step 160).
i32 NextIndex(i32 index, i32 code) { return std::clamp(index + Adjustment(code), 0, 61); }

void PutU16(u8** cursor, u16 v) {
  WriteLeU16(*cursor, v);
  *cursor += 2;
}

// Height is ignored: only the distance across the ground counts, in metres, with the limit itself
// included.
u16 HolePinDistanceCheck(const WorldPos& ball, const WorldPos& pin, f64 limit) {
  const f64 dx = (ball.x - pin.x) / 65536.0, dz = (ball.z - pin.z) / 65536.0;
  return std::sqrt(dx * dx + dz * dz) <= limit ? 1 : 0;
}

f64 DistanceMetres(const WorldPos& a, const WorldPos& b) {
  const f64 dx = (a.x - b.x) / 65536.0, dy = (a.y - b.y) / 65536.0, dz = (a.z - b.z) / 65536.0;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

i16 BflCodecStep(u16 index) { return index < kBflCodecSteps ? kSteps[index] : 0; }

// Each axis takes a 2-byte start index and half a byte per step, rounded up; an event takes 4
// bytes, and the step count, event count, reaction and lie take 8. With 5 steps and 2 events that
// is (3 + 2) * 3 + 8 + 8 = 31. It must match what BflEncodeFlight writes.
u32 BflRecordSize(u32 steps, u32 events) { return ((steps + 1) / 2 + 2) * 3 + 4 * events + 8; }

u16 BflReadU16(const u8** cursor) {
  const u16 v = ReadLeU16(*cursor);
  *cursor += 2;
  return v;
}

// Starts at the table step nearest the first delta's size, the larger on a tie. A first delta of
// 100 lies between 96 and 112 and picks 96; its code is 1, and the missing 4 is carried into the
// next difference.
void BflEncodeTrack(u8** cursor, std::span<const i16> deltas) {
  i32 index = 0;
  if (!deltas.empty()) {
    const i32 a = std::abs(static_cast<i32>(deltas[0]));
    index = 1;
    while (index < 60 && a >= kSteps[index]) ++index;
    if (std::abs(a - kSteps[index - 1]) < std::abs(a - kSteps[index])) --index;
  }
  PutU16(cursor, static_cast<u16>(index));
  // Codes are chosen from the running sums, not from single deltas, so rounding and clamping
  // errors are made up by later codes instead of adding up along the track.
  i64 truth = 0, rebuilt = 0;
  i32 step = kSteps[index];
  bool low = true;
  for (const i16 d : deltas) {
    truth += d;
    const i64 diff = truth - rebuilt;
    i32 code = 0;
    // The two zero steps at the table's end code nothing; the index then falls back.
    if (step != 0) {
      // Rounds to the nearest multiple, symmetrically for both signs, since integer division alone
      // truncates towards zero.
      const i64 half = step / 2;
      const i64 q = diff >= 0 ? (diff + half) / step : (diff - half) / step;
      code = static_cast<i32>(std::clamp<i64>(q, -7, 7));
    }
    rebuilt += static_cast<i64>(code) * step;
    index = NextIndex(index, code);
    step = kSteps[index];
    const u8 nibble = static_cast<u8>(code & 0xF);
    // The first code of a pair sets the whole byte and so clears the high half; the second is
    // merged in.
    if (low) {
      **cursor = nibble;
    } else {
      **cursor = static_cast<u8>(**cursor | (nibble << 4));
      ++*cursor;
    }
    low = !low;
  }
  // An odd count leaves the last byte half used; stepping past it keeps the next track on a byte
  // boundary.
  if (!low) ++*cursor;
}

// On false the cursor may have moved and some deltas may be filled, so callers decode into locals.
// An empty track still holds its start index.
bool BflDecodeTrack(std::span<i16> deltas, const u8** cursor, const u8* end) {
  const size_t bytes = 2 + (deltas.size() + 1) / 2;
  if (end < *cursor || static_cast<size_t>(end - *cursor) < bytes) return false;
  const u16 first = BflReadU16(cursor);
  if (first > 61) return false;
  i32 index = first;
  i32 step = kSteps[index];
  bool low = true;
  for (i16& out : deltas) {
    const u8 byte = **cursor;
    const u8 nibble = low ? (byte & 0xF) : (byte >> 4);
    if (!low) ++*cursor;
    low = !low;
    // Sign-extends the 4-bit code: 9 becomes -7 and 15 becomes -1.
    const i32 code = (nibble & 8) ? (nibble & 7) - 8 : nibble;
    const i32 value = code * step;
    // Refuses a delta that the i16 track cannot hold: 7 * 4096 = 28672 fits, 7 * 5120 = 35840 does
    // not.
    if (value < -32768 || value > 32767) return false;
    out = static_cast<i16>(value);
    index = NextIndex(index, code);
    step = kSteps[index];
  }
  if (!low) ++*cursor;
  return true;
}

// The span must hold at least BflRecordSize bytes for the same counts. Ground deltas are not
// stored, because replay derives them from the landscape.
void BflEncodeFlight(std::span<u8> out) {
  const BflFlightTrack& t = BflGetTrack();
  const u16 n = t.computedSteps;
  const u16 e = std::min<u16>(t.eventCount, kBflMaxEvents);
  u8* cursor = out.data();
  PutU16(&cursor, n);
  PutU16(&cursor, e);
  std::vector<i16> deltas(n);
  for (int axis = 0; axis < 3; ++axis) {
    for (u16 i = 0; i < n; ++i) {
      const BflTrackEntry& s = t.steps[i];
      deltas[i] = axis == 0 ? s.dx : axis == 1 ? s.dy : s.dz;
    }
    BflEncodeTrack(&cursor, deltas);
  }
  for (u16 i = 0; i < e; ++i) *cursor++ = t.events[i].strength;
  for (u16 i = 0; i < e; ++i) *cursor++ = t.events[i].code;
  for (u16 i = 0; i < e; ++i) PutU16(&cursor, t.events[i].step);
  PutU16(&cursor, static_cast<u16>(t.reaction));
  PutU16(&cursor, t.endLie);
}

void BflRecordFlight(MemHandle* block, u32 offset) {
  const BflFlightTrack& t = BflGetTrack();
  const u32 size = BflRecordSize(t.computedSteps, std::min<u16>(t.eventCount, kBflMaxEvents));
  if (const ErrorCode error = MemReAllocateMemory(block, offset + size); error != kErrNone) {
    ErrFatalError(error);
    return;
  }
  u8 owner = 0;
  MemGetMemoryID(*block, &owner);
  // An owner id from 1 to 156 is kept; others are replaced by the flight record's own.
  if (owner == 0 || owner >= kFirstUnnamedOwner) MemSetMemoryID(*block, kFlightRecordOwner);
  u8* data = nullptr;
  MemGetPointerFromID(*block, &data);
  BflEncodeFlight(std::span<u8>(data + offset, size));
}

ErrorCode BflReplayFlight(MemHandle block, u32 offset, const WorldPos* start) {
  const u32 size = MemGetSizeofMemoryBlock(block);
  if (block == 0 || offset > size) return kErrIncompatibleFile;
  u8* data = nullptr;
  MemGetPointerFromID(block, &data);
  return BflReplayFlightBytes(std::span<const u8>(data + offset, size - offset), start);
}

ErrorCode BflReplayFlightBytes(std::span<const u8> record, const WorldPos* start) {
  // Everything is read and checked into locals first: a refused record changes nothing.
  if (record.size() < 4) return kErrIncompatibleFile;
  const u8* cursor = record.data();
  const u8* const end = record.data() + record.size();
  const u16 n = BflReadU16(&cursor);
  const u16 e = BflReadU16(&cursor);
  // At most 99 events leaves a slot for the end marker.
  if (n > kBflTrackEntries || e > kBflMaxEvents) return kErrIncompatibleFile;
  if (record.size() < BflRecordSize(n, e)) return kErrIncompatibleFile;
  std::array<std::vector<i16>, 3> tracks;
  for (auto& t : tracks) {
    t.assign(n, 0);
    if (!BflDecodeTrack(t, &cursor, end)) return kErrIncompatibleFile;
  }
  std::array<BflEvent, kBflEventSlots> events{};
  for (u16 i = 0; i < e; ++i) events[i].strength = *cursor++;
  for (u16 i = 0; i < e; ++i) events[i].code = *cursor++;
  for (u16 i = 0; i < e; ++i) events[i].step = BflReadU16(&cursor);
  for (u16 i = 0; i < e; ++i) {
    // Events must lie inside the flight and in step order; several may share a step.
    if (events[i].strength > 127 || events[i].step >= n ||
        (i > 0 && events[i].step < events[i - 1].step)) {
      return kErrIncompatibleFile;
    }
  }
  const i16 reaction = static_cast<i16>(BflReadU16(&cursor));
  const LieWord lie = BflReadU16(&cursor);

  // 1. into the flight, rewound
  if (start != nullptr) BflSetBallStart(start);
  BflFlightTrack* t = BflGetTrackForReplay();
  t->computedSteps = n;
  t->eventCount = e;
  for (u16 i = 0; i < n; ++i) {
    t->steps[i] = BflTrackEntry{tracks[0][i], tracks[1][i], tracks[2][i], 0};
  }
  t->events = events;
  t->events[e] = BflEvent{};
  t->reaction = reaction;
  t->endLie = lie;
  const u16 cls = (lie >> 8) & 0x7F;
  t->endPhase = cls == kBflLieClassHoled ? 128 : cls == kBflLieClassLost ? 64 : 16;
  BflRewindFlight();

  // 2. the ground track from the landscape, 3. the launch bearing
  WorldPos pin;
  CrsGetPinPos(&pin);
  WorldPos origin;
  BflGetStart(&origin);
  Fixed previousGround = BflGetStartGround();
  WorldPos shown = origin;
  f64 lastPinDistance = 1.0e10;
  for (u16 i = 0; i < n; ++i) {
    BflShowStep(1, &shown, nullptr, 0);
    Fixed height = SplGetGroundHeight(&shown);
    if (HolePinDistanceCheck(shown, pin, 0.03)) height -= 9830;
    // Dividing by 8 turns 16.16 metres into 1/8192 m. The reference then advances by the stored
    // delta, not the true height, so a rise of 20 stores 2, advances 16 and leaves 4 for the next
    // step.
    const i64 delta = std::clamp<i64>((static_cast<i64>(height) - previousGround) / 8, -32768, 32767);
    t->steps[i].dGround = static_cast<i16>(delta);
    previousGround = static_cast<Fixed>(previousGround + delta * 8);
    // The bearing is taken from the start to the second shown position, or the first in a one-step
    // flight; without steps it is not set.
    if (i + 1 == std::min<u16>(2, n)) {
      BflSetLaunchBearing(static_cast<f32>(
          std::atan2(static_cast<f64>(shown.x - origin.x), -static_cast<f64>(shown.z - origin.z))));
    }
    const f64 dx = (shown.x - pin.x) / 65536.0, dz = (shown.z - pin.z) / 65536.0;
    lastPinDistance = std::sqrt(dx * dx + dz * dz);
  }

  // 4. the rest; the recorded lie holds, since only the computation knew a lost, plugged or
  // water-solid end
  WorldPos rest{shown.x, previousGround, shown.z};
  if (n == 0) rest = WorldPos{origin.x, BflGetStartGround(), origin.z};
  BflSetBallPosition(&rest);
  LieWord restingLie = lie;

  // 5. distances, as the computed flight gives them
  const f64 yards = 0.9144;
  f64 r = 0;
  // A last position closer than 0.03 m to the pin across the ground counts as holed: the remaining
  // distance stays 0 and only the class bits change, so lie 0x0201 becomes 0x0D01.
  if (n == 0 || lastPinDistance - 0.03 >= 0) {
    r = std::max(0.0, (DistanceMetres(rest, pin) - 0.09) / yards);
  } else {
    restingLie = static_cast<LieWord>((restingLie & 0x80FF) | (kBflLieClassHoled << 8));
  }
  const f64 s = DistanceMetres(rest, origin) / yards;
  const f64 d = std::max(0.0, (DistanceMetres(origin, pin) - 0.03) / yards);
  BflSetLie(restingLie);
  t->endLie = restingLie;
  BflSetPhase(kBflPhaseAtRest);

  // 6. the replay's facts
  const bool holed = ((restingLie >> 8) & 0x7F) == kBflLieClassHoled;
  // Told before the end facts are noted, the order the listener is promised.
  if (holed) BflNoteHoled();
  BflNoteFact(32, restingLie & 0xFF);
  BflNoteFact(33, (restingLie >> 8) & 0x7F);
  BflRateShot(static_cast<f32>(d), static_cast<f32>(r), static_cast<f32>(s));
  // Put back after the rating so that the recorded reaction stands.
  t->reaction = reaction;
  (void)s;
  // Shown from the start again when the play screen runs it.
  BflRewindFlight();
  BflSetBallPosition(&rest);
  BflSetPhase(kBflPhaseAtRest);
  return kErrNone;
}

// Shortens the loaded flight once 80 steps in a row (2 s) are slow off the green, and returns the
// number of steps removed. A crawl over steps 100 to 179 of a 200-step flight keeps 180 and
// returns 20.
u16 BflEndRecordedCrawl() {
  constexpr f64 kStepSeconds = 0.025;
  constexpr f64 kCrawlSpeed = 0.8;
  constexpr u16 kCrawlSteps = 80;
  constexpr u16 kGreen = 1;
  BflFlightTrack* t = BflGetTrackForReplay();
  WorldPos at;
  BflGetStart(&at);
  u16 crawl = 0;
  for (u16 i = 0; i < t->computedSteps; ++i) {
    const BflTrackEntry& e = t->steps[i];
    at.x += 8 * e.dx;
    at.y += 8 * e.dy;
    at.z += 8 * e.dz;
    const f64 across = std::hypot(8.0 * e.dx, 8.0 * e.dz) / 65536.0 / kStepSeconds;
    const f64 upDown = std::fabs(8.0 * e.dy) / 65536.0 / kStepSeconds;
    // Both speeds must be below 0.8 m/s, or 0.02 m a step: a lone axis delta of 163 counts, 164
    // does not. One faster step or one on the green restarts the count.
    crawl = across < kCrawlSpeed && upDown < kCrawlSpeed && BorderGetSurfaceType(&at) != kGreen
                ? static_cast<u16>(crawl + 1)
                : 0;
    if (crawl < kCrawlSteps) continue;
    const u16 kept = static_cast<u16>(i + 1);
    const u16 cut = static_cast<u16>(t->computedSteps - kept);
    if (cut == 0) return 0;
    t->computedSteps = kept;
    // Events are in step order, so the first one past the kept steps ends the list, and the marker
    // goes there.
    u16 events = 0;
    while (events < t->eventCount && t->events[events].step < kept) ++events;
    t->eventCount = events;
    t->events[events] = BflEvent{};
    BflRewindFlight();
    return cut;
  }
  return 0;
}
