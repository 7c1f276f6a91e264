// The flight record: the track codec, recording and replaying a flight, refusing bad records.
#include "sim/flightrec.h"

#include <gtest/gtest.h>

#include <vector>

#include "../../tools/flightlab/flightworld.h"
#include "core/errors.h"
#include "core/memory.h"
#include "course/landscape.h"
#include "sim/ballflight.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"

namespace {

std::vector<u8> Encode(const std::vector<i16>& deltas) {
  std::vector<u8> out(2 + (deltas.size() + 1) / 2, 0xEE);
  u8* cursor = out.data();
  BflEncodeTrack(&cursor, deltas);
  EXPECT_EQ(cursor, out.data() + out.size());
  return out;
}

TEST(TrackCodec, OneStepIsOneByteLowNibbleFirst) {
  // |5|: the index climbs while 5 >= step (to index 10, step 6); 5 lies nearer step 9 (5), so
  // index 9. Code (5 + 5 / 2) / 5 = 1 in the low nibble, the high nibble 0.
  EXPECT_EQ(Encode({5}), (std::vector<u8>{9, 0, 0x01}));
  // -7 starts at index 11 (step 7): code -1, nibble 0xF.
  EXPECT_EQ(Encode({-7}), (std::vector<u8>{11, 0, 0x0F}));
}

TEST(TrackCodec, ZeroFirstDeltaStartsAtTheSmallestStep) {
  // The index search starts at 1 and 0 < step 1: it stays at 1 (step 1), as the rule reads
  // (steps 0 and 1 are equal, so the tie does not step back to 0).
  const std::vector<u8> bytes = Encode({0, 0, 0});
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(BflCodecStep(bytes[0]), 1);
}

TEST(TrackCodec, IndexGrowsAtMostFourAStep) {
  std::vector<i16> jump(12, 20000);
  jump[0] = 0;
  const std::vector<u8> bytes = Encode(jump);
  std::vector<i16> decoded(jump.size());
  const u8* cursor = bytes.data();
  ASSERT_TRUE(BflDecodeTrack(decoded, &cursor, bytes.data() + bytes.size()));
  // Each decoded delta is code x step; the step can at most grow by 4 table entries a step.
  for (size_t i = 1; i < decoded.size(); ++i) {
    if (decoded[i - 1] == 0 || decoded[i] == 0) continue;
    EXPECT_LE(std::abs(decoded[i]) / 7, 28672);
  }
  // Index 1, code 0 for the first delta (index down to 0), then code 7 three times, each
  // raising the index by 4: steps 1 (index 0), 2 (index 4), 4 (index 8), 8 (index 12).
  EXPECT_EQ(decoded[0], 0);
  EXPECT_EQ(decoded[1], 7 * 1);
  EXPECT_EQ(decoded[2], 7 * 2);
  EXPECT_EQ(decoded[3], 7 * 4);
  EXPECT_EQ(decoded[4], 7 * 8);
}

TEST(TrackCodec, DecodedSumsFollowTheTrack) {
  std::vector<i16> deltas;
  for (int i = 0; i < 300; ++i) deltas.push_back(static_cast<i16>(12000 - 80 * i));
  for (int i = 0; i < 100; ++i) deltas.push_back(static_cast<i16>(i % 3 - 1));
  const std::vector<u8> bytes = Encode(deltas);
  std::vector<i16> decoded(deltas.size());
  const u8* cursor = bytes.data();
  ASSERT_TRUE(BflDecodeTrack(decoded, &cursor, bytes.data() + bytes.size()));
  i64 truth = 0, rebuilt = 0, worst = 0;
  for (size_t i = 0; i < deltas.size(); ++i) {
    truth += deltas[i];
    rebuilt += decoded[i];
    worst = std::max(worst, std::abs(truth - rebuilt));
  }
  EXPECT_LT(worst, 4096);                 // within half a metre while fast
  EXPECT_LE(std::abs(truth - rebuilt), 1);  // and home at the end
}

TEST(TrackCodec, CutOrGarbledTracksAreRefused) {
  const std::vector<u8> bytes = Encode({100, 200, 300});
  std::vector<i16> decoded(3);
  for (size_t n = 0; n < bytes.size(); ++n) {
    const u8* cursor = bytes.data();
    EXPECT_FALSE(BflDecodeTrack(decoded, &cursor, bytes.data() + n)) << n;
  }
  std::vector<u8> badIndex = bytes;
  badIndex[0] = 62;
  const u8* cursor = badIndex.data();
  EXPECT_FALSE(BflDecodeTrack(decoded, &cursor, badIndex.data() + badIndex.size()));
}

class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    FlwStart();
    MatchResetSettings();
    WndSetActive(0);
    hole_ = &FlwUseDemoHole(7);
    BflSetGroundTables();
    tee_ = FlwAt(hole_->tees[3].x, hole_->tees[3].z);
  }
  void TearDown() override {
    MemFreeMemory(&block_);
    BorderFreeHoleData();
    SplFreeLandscape();
  }
  void Drive() {
    BflSetBallStart(&tee_);
    const f64 aim = std::atan2(hole_->pin.x - tee_.x / 65536.0, -(hole_->pin.z - tee_.z / 65536.0));
    BflLaunchBall(0, 1.0, 0.02, 0.0, aim, 1);
    for (int i = 0; i < 2000 && BflStep(0) == 0; ++i) {
    }
    ASSERT_TRUE(BflIsAtRest());
  }
  // Every shown position from the start, by the display's own stepping.
  static std::vector<WorldPos> Shown() {
    BflRewindFlight();
    std::vector<WorldPos> out;
    WorldPos p, d;
    while (BflShowStep(1, &p, &d, 0) == 1) out.push_back(p);
    return out;
  }
  std::vector<u8> Record() {
    void* unused = nullptr;
    EXPECT_EQ(MemAllocateMemory(120, &block_, &unused, MID_DATA, 0), kErrNone);
    BflRecordFlight(&block_, 120);
    u8* data = nullptr;
    MemGetPointerFromID(block_, &data);
    const u32 size = MemGetSizeofMemoryBlock(block_);
    return std::vector<u8>(data + 120, data + size);
  }
  const MkHoleModel* hole_ = nullptr;
  WorldPos tee_;
  MemHandle block_ = 0;
};

TEST_F(Recorder, ReplayShowsTheRecordedFlight) {
  Drive();
  const BflFlightTrack original = BflGetTrack();
  ASSERT_GT(original.eventCount, 0);
  const std::vector<WorldPos> computed = Shown();
  const std::vector<u8> record = Record();
  EXPECT_EQ(record.size(), BflRecordSize(original.computedSteps, original.eventCount));
  EXPECT_EQ(MemGetSizeofMemoryBlock(block_), 120 + record.size());

  // Another shot in between, then the replay from the block.
  BflSetBallStart(&tee_);
  BflLaunchBall(17, 0.5, 0, 0, 0, 1);
  for (int i = 0; i < 2000 && BflStep(0) == 0; ++i) {
  }
  ASSERT_EQ(BflReplayFlight(block_, 120, &tee_), kErrNone);
  EXPECT_TRUE(BflIsAtRest());
  EXPECT_TRUE(BflHasStepsToShow());
  const BflFlightTrack& replayed = BflGetTrack();
  EXPECT_EQ(replayed.computedSteps, original.computedSteps);
  ASSERT_EQ(replayed.eventCount, original.eventCount);
  for (u16 i = 0; i <= original.eventCount; ++i) {
    EXPECT_EQ(replayed.events[i].step, original.events[i].step);
    EXPECT_EQ(replayed.events[i].code, original.events[i].code);
    EXPECT_EQ(replayed.events[i].strength, original.events[i].strength);
  }
  EXPECT_EQ(replayed.endLie, original.endLie);
  EXPECT_EQ(BflGetLie(), original.endLie);
  EXPECT_EQ(BflGetNotedFact(32), original.endLie & 0xFF);
  EXPECT_EQ(BflGetNotedFact(33), (original.endLie >> 8) & 0x7F);

  // The shown positions are the coder's rebuilt ones: the sums of the decoded tracks, which
  // the test decodes itself from the record's bytes.
  const std::vector<WorldPos> shown = Shown();
  ASSERT_EQ(shown.size(), computed.size());
  const u16 n = original.computedSteps;
  std::vector<i16> dx(n), dy(n), dz(n);
  const u8* cursor = record.data() + 4;
  const u8* end = record.data() + record.size();
  ASSERT_TRUE(BflDecodeTrack(dx, &cursor, end));
  ASSERT_TRUE(BflDecodeTrack(dy, &cursor, end));
  ASSERT_TRUE(BflDecodeTrack(dz, &cursor, end));
  WorldPos p = tee_;
  for (u16 i = 0; i < n; ++i) {
    p.x += 8 * dx[i];
    p.y += 8 * dy[i];
    p.z += 8 * dz[i];
    ASSERT_EQ(shown[i].x, p.x) << i;
    ASSERT_EQ(shown[i].y, p.y) << i;
    ASSERT_EQ(shown[i].z, p.z) << i;
    // and near what was computed: the coder lags while the ball is fast (a few decimetres
    // in the first steps), then catches up
    EXPECT_NEAR(shown[i].x, computed[i].x, 0.5 * 65536) << i;
    EXPECT_NEAR(shown[i].z, computed[i].z, 0.5 * 65536) << i;
  }
  EXPECT_NEAR(shown.back().x, computed.back().x, 64);  // under a millimetre at rest
  EXPECT_NEAR(shown.back().z, computed.back().z, 64);

  // A second replay shows the same, to the unit.
  ASSERT_EQ(BflReplayFlight(block_, 120, &tee_), kErrNone);
  const std::vector<WorldPos> again = Shown();
  for (size_t i = 0; i < shown.size(); ++i) {
    ASSERT_EQ(again[i].x, shown[i].x);
    ASSERT_EQ(again[i].y, shown[i].y);
    ASSERT_EQ(again[i].z, shown[i].z);
  }
}

TEST_F(Recorder, RecordWithoutEventsEndsWithReactionAndLie) {
  FlwUseFlat();
  BflSetGroundTables();
  const WorldPos origin = FlwAt(0, 0);
  BflSetBallStart(&origin);
  const f64 v[3] = {0, 0, -0.5}, s[3] = {0, 0, 0};  // a nudge: rolls and stops, no sound
  BflStartFlight(v, s);
  for (int i = 0; i < 100 && BflStep(0) == 0; ++i) {
  }
  ASSERT_EQ(BflGetTrack().eventCount, 0);
  const std::vector<u8> record = Record();
  const u16 n = BflGetComputedSteps();
  ASSERT_EQ(record.size(), BflRecordSize(n, 0));
  const size_t tail = 4 + 3 * (2 + (n + 1) / 2);
  EXPECT_EQ(record[tail] | (record[tail + 1] << 8), static_cast<u16>(BflGetTrack().reaction));
  EXPECT_EQ(record[tail + 2] | (record[tail + 3] << 8), BflGetLie());
}

TEST_F(Recorder, CutRecordsAreRefusedAtEveryLength) {
  Drive();
  const std::vector<u8> record = Record();
  const u16 steps = BflGetComputedSteps();
  for (size_t n = 0; n < record.size(); ++n) {
    // Each cut copy lives in a buffer of exactly its length: the sanitizer catches any read
    // past its end.
    std::vector<u8> cut(record.begin(), record.begin() + static_cast<long>(n));
    EXPECT_EQ(BflReplayFlightBytes(cut, &tee_), kErrIncompatibleFile) << n;
    EXPECT_EQ(BflGetComputedSteps(), steps);
  }
  // Through the block as well: an offset past the block's end.
  EXPECT_EQ(BflReplayFlight(block_, MemGetSizeofMemoryBlock(block_) + 1, &tee_), kErrIncompatibleFile);
}

TEST_F(Recorder, GarbledRecordsAreRefused) {
  Drive();
  const std::vector<u8> good = Record();
  const u16 n = BflGetComputedSteps();
  const u16 e = BflGetTrack().eventCount;
  const size_t events = 4 + 3 * (2 + (n + 1) / 2);
  struct Damage {
    const char* what;
    void (*apply)(std::vector<u8>&, size_t events, u16 e);
  };
  const Damage damages[] = {
      {"too many steps", [](std::vector<u8>& b, size_t, u16) { b[0] = 0x7A; b[1] = 0x05; }},  // 1402
      {"too many events", [](std::vector<u8>& b, size_t, u16) { b[2] = 100; b[3] = 0; }},
      {"step index past the table", [](std::vector<u8>& b, size_t, u16) { b[4] = 62; b[5] = 0; }},
      {"event strength above 127", [](std::vector<u8>& b, size_t ev, u16) { b[ev] = 200; }},
      {"event after the last step",
       [](std::vector<u8>& b, size_t ev, u16 count) { b[ev + 2 * count] = 0xFF; b[ev + 2 * count + 1] = 0x7F; }},
  };
  for (const Damage& d : damages) {
    std::vector<u8> bad = good;
    d.apply(bad, events, e);
    EXPECT_EQ(BflReplayFlightBytes(bad, &tee_), kErrIncompatibleFile) << d.what;
  }
}

TEST(RecordLimits, FullEventListAndLongestTrackAreAccepted) {
  FlwStart();
  FlwUseFlat();
  BflSetGroundTables();
  // A record of the longest flight (1401 steps) with 99 events, all in one place.
  const u16 n = kBflTrackEntries, e = kBflMaxEvents;
  std::vector<u8> record(BflRecordSize(n, e), 0);
  record[0] = n & 0xFF;
  record[1] = n >> 8;
  record[2] = e;
  size_t at = 4;
  for (int track = 0; track < 3; ++track) at += 2 + (n + 1) / 2;
  for (u16 i = 0; i < e; ++i) record[at + i] = 50;
  for (u16 i = 0; i < e; ++i) record[at + e + i] = kBflEventSoftImpact;
  for (u16 i = 0; i < e; ++i) record[at + 2 * e + 2 * i] = static_cast<u8>(i);
  const WorldPos origin = FlwAt(0, 0);
  ASSERT_EQ(BflReplayFlightBytes(record, &origin), kErrNone);
  EXPECT_EQ(BflGetComputedSteps(), n);
  EXPECT_EQ(BflGetTrack().eventCount, e);
  EXPECT_EQ(BflGetTrack().events[e].step, 0xFFFF);  // the marker has its own slot
  BorderFreeHoleData();
  SplFreeLandscape();
}

}  // namespace

namespace {

// A hand-made replayed track on level ground: 40 steps at 20 m/s along -z (0.5 m a step, 4096
// units of 1/8192 m), then `crawlSteps` steps creeping at 0.2 m/s (0.005 m, 41 units), then
// `after` steps at 20 m/s again; an event at step 10 and one at step 500.
void ReplayedTrack(u16 crawlSteps, u16 after) {
  BflSetGroundTables();
  const WorldPos origin = FlwAt(0, 0);
  BflSetBallStart(&origin);
  BflFlightTrack* t = BflGetTrackForReplay();
  u16 n = 0;
  for (u16 i = 0; i < 40; ++i) t->steps[n++] = BflTrackEntry{0, 0, -4096, 0};
  for (u16 i = 0; i < crawlSteps; ++i) t->steps[n++] = BflTrackEntry{0, 0, -41, 0};
  for (u16 i = 0; i < after; ++i) t->steps[n++] = BflTrackEntry{0, 0, -4096, 0};
  t->computedSteps = n;
  t->eventCount = 2;
  t->events[0] = BflEvent{10, 9, 50};
  t->events[1] = BflEvent{500, 10, 40};
  t->events[2] = BflEvent{};
  t->endLie = 0x8104;
  t->endPhase = kBflPhaseStopped;
  BflRewindFlight();
}

// A demonstration recorded before crawling balls were stopped crept on to the step limit. Its
// track ends after 80 crawling steps: 40 + 80 = 120 kept, the rest cut; the ball then rests
// 40 x 0.5 m + 80 x 41 / 8192 m down the track, and the event after the cut goes with it.
// A crawl on the green (a putt dying) and one of 79 steps are left as recorded.
TEST(RecordedCrawl, ACrawlOffTheGreenEndsAfterTwoSeconds) {
  struct Case {
    uint16_t surface;
    u16 crawl, after;
    u16 kept;
  };
  const Case cases[] = {{kMkSurfaceMediumRough, 1360, 0, 120},
                        {kMkSurfaceFairway, 900, 10, 120},
                        {kMkSurfaceGreen, 1360, 0, 1400},
                        {kMkSurfaceMediumRough, 79, 20, 139}};
  FlwStart();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface);
    FlwUseFlat(c.surface);
    ReplayedTrack(c.crawl, c.after);
    const u16 total = BflGetTrack().computedSteps;
    EXPECT_EQ(BflEndRecordedCrawl(), total - c.kept);
    const BflFlightTrack& t = BflGetTrack();
    EXPECT_EQ(t.computedSteps, c.kept);
    EXPECT_TRUE(BflIsAtRest());
    EXPECT_EQ(BflGetLie(), 0x8104);
    if (c.kept == 120) {
      EXPECT_EQ(t.eventCount, 1);
      WorldPos rest;
      BflGetBallPosition(&rest);
      EXPECT_EQ(rest.z, -(40 * 4096 + 80 * 41) * 8);
      EXPECT_EQ(rest.x, 0);
    } else {
      EXPECT_EQ(t.eventCount, 2);
    }
  }
  BorderFreeHoleData();
  SplFreeLandscape();
}

}  // namespace
