// The drop through the whole program: the quick start on the demo course's hole 3, a drive
// of three fifths that rests on the fairway 48 m short of the pin, continue, then the in-game
// menu's drop row. The drop panel opens under the play window at the first legal point
// behind the ball; two presses of the down arrow and OK leave the ball three yards behind its
// spot on the line from the pin, count one stroke, and write a drop entry of 2 (the yards moved
// less one) into the player's temporary shot file. The test build prints the confirmed drop (where it started,
// where the ball went, the pin, the strokes before and after, in metres), read beside the
// screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>
#include <sstream>

#include "core/bytes.h"
#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using roads::Drop;
using roads::Drops;

// The in-game menu button (14, 452) and, with a previous spot on the hole, its rows from the
// bottom at 420 upward 23 apart: the drop row is the sixth (y 305, its text 94 x 19 at 32, 308).
// The panel's OK text is at (327, 380), 90 x 18.
constexpr int kMenuX = 40, kMenuY = 462;
constexpr int kDropRowX = 79, kDropRowY = 317;
constexpr int kOkX = 372, kOkY = 389;

class DropRun : public shots::ReaderTest {};

// The index of hole 3 in the player's temporary file, as (size, data, kind) per entry: hole 3's
// block at 224 (header: size at 2 + 8 x 2, offset at 6 + 8 x 2, count at 146 + 2 x 2); the
// entries' data first, then 12 bytes per entry (size, offset in the block, kind).
struct Entry {
  u32 size = 0;
  std::vector<u8> data;
  u32 kind = 0;
};
std::vector<Entry> HoleThree(const std::filesystem::path& file) {
  const std::string raw = testsupport::ReadFile(file);
  const std::vector<u8> f(raw.begin(), raw.end());
  std::vector<Entry> out;
  if (f.size() < 224) return out;
  const u32 count = ReadLeU16(f.data() + 146 + 2 * 2);
  const u32 block = ReadLeU32(f.data() + 2 + 8 * 2);
  const u32 at = ReadLeU32(f.data() + 6 + 8 * 2);
  if (at != 224 || at + block != f.size() || block < 12 * count) return out;
  const u8* index = f.data() + f.size() - 12 * count;
  for (u32 i = 0; i < count; ++i) {
    Entry e;
    e.size = ReadLeU32(index + 12 * i);
    const u32 offset = ReadLeU32(index + 12 * i + 4);
    e.kind = ReadLeU32(index + 12 * i + 8);
    if (224 + offset + e.size <= f.size()) e.data.assign(f.begin() + 224 + offset, f.begin() + 224 + offset + e.size);
    out.push_back(e);
  }
  return out;
}

TEST_F(DropRun, TheInGameDropMovesTheBallThreeYardsBackOnThePinsLine) {
  shots::GameRun run;
  roads::Prepare(run, {});
  roads::Script script;
  // A tee shot planned to rest 50 m short of the pin, on the fairway before the pond.
  script.Plan("pin 50", "rest.bmp").Continue().Until("play: ready ", 2).Click(kMenuX, kMenuY).Shot("menu.bmp");
  script.Click(kDropRowX, kDropRowY).Shot("panel.bmp");
  std::string text = script.Text();
  text.erase(text.size() - 5);  // "quit\n": the keys and OK follow
  // Each step until the program has carried it out and drawn it ("settle").
  text += "key Down\nsettle 30000\nkey Down\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot moved.bmp\nmoveto " +
          std::to_string(kOkX) + " " + std::to_string(kOkY) + "\nsettle 30000\nshot lit.bmp\nclick " + std::to_string(kOkX) +
          " " + std::to_string(kOkY) + "\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot after.bmp\nquit\n";
  run.Run(text, roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "drop-", {"rest.bmp", "menu.bmp", "panel.bmp", "moved.bmp", "lit.bmp", "after.bmp"});

  const std::vector<roads::Result> results = roads::Results(run.output);
  ASSERT_EQ(results.size(), 1u) << run.output;
  ASSERT_TRUE(results[0].InPlay()) << results[0];
  const std::vector<Drop> drops = Drops(run.output);
  ASSERT_EQ(drops.size(), 1u) << run.output;
  const Drop& d = drops[0];
  EXPECT_EQ(d.kind, 1u);
  // The tee shot was stroke 1; continuing made the next 2; the drop counts one more.
  EXPECT_EQ(d.before, 2u);
  EXPECT_EQ(d.after, 3u);
  // The temporary file of hole 3: the shot (kind 0) and the drop (kind 5, two bytes holding the
  // yards moved less one).
  const std::vector<Entry> entries = HoleThree(run.start / "SAVED/TEMP/PLR00000.TMP");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].kind, 0u);
  EXPECT_EQ(entries[1].kind, 5u);
  ASSERT_EQ(entries[1].size, 2u);
  const unsigned yards = ReadLeU16(entries[1].data.data()) + 1u;
  // The two Downs moved the ball two yards back past the first legal point offered, at least a
  // yard behind the spot.
  EXPECT_GE(yards, 3u);
  // That many yards (x 0.9144 m) from the spot, straight away from the pin: the distance to the
  // pin grows by the same amount. Each step is rounded to 1/65536 m, so a few of them are
  // within a millimetre.
  const double distance = std::hypot(d.toX - d.fromX, d.toZ - d.fromZ);
  EXPECT_NEAR(distance, yards * 0.9144, 0.001 * yards);
  const double fromPin = std::hypot(d.fromX - d.pinX, d.fromZ - d.pinZ);
  const double toPin = std::hypot(d.toX - d.pinX, d.toZ - d.pinZ);
  EXPECT_NEAR(toPin - fromPin, yards * 0.9144, 0.001 * yards);
  // The spot is where the tee shot rested.
  EXPECT_NEAR(fromPin, results[0].toPin, 0.05);

  // The panel on the screen: it opened under the play window with its texts, and the ball
  // moved between the panel shots.
  const shots::Screenshot panel = run.Shot("panel.bmp");
  const shots::Screenshot moved = run.Shot("moved.bmp");
  const shots::Screenshot lit = run.Shot("lit.bmp");
  const shots::Screenshot after = run.Shot("after.bmp");
  ASSERT_TRUE(panel.Valid() && moved.Valid() && lit.Valid() && after.Valid());
  EXPECT_GT(roads::Differ(panel, after, 262, 372, 432, 430), 1000) << "the panel goes after OK";
  EXPECT_GT(roads::Differ(panel, lit, 300, 380, 390, 398), 10) << "OK lights under the pointer";
  // Cancel does not (left of the pointer, whose arrow reaches down into it).
  EXPECT_EQ(roads::Differ(panel, lit, 300, 406, 340, 424), 0) << "Cancel does not";
}

// The after-shot panel's drop (the button in pick up's place) for a ball in the pond: the panel
// opens at the first legal point behind the flight's last playable spot, on the pin's line; OK
// counts two strokes (stroke and distance), and the file holds the shot as a drop (kind 4) and
// then the yards moved less one (kind 5).
TEST_F(DropRun, TheAfterShotDropFromThePondCountsTwoStrokes) {
  shots::GameRun run;
  roads::Prepare(run, {});
  roads::Script script;
  // The ball put down before the pond and putted into it.
  script.Place(roads::BeforeThePond()).Strike(1.0, 0, 0, "pond.bmp", 90000, roads::kPutter);
  script.PickUp().Shot("panel.bmp").Click(kOkX, kOkY).Shot("after.bmp");
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "pond-drop-", {"pond.bmp", "panel.bmp", "after.bmp"});
  const std::vector<roads::Result> results = roads::Results(run.output);
  ASSERT_EQ(results.size(), 1u) << run.output;
  EXPECT_EQ(results[0].LieClass(), 18u) << results[0];
  EXPECT_NE(results[0].offered.find("296"), std::string::npos) << results[0];
  const std::vector<Drop> drops = Drops(run.output);
  ASSERT_EQ(drops.size(), 1u) << run.output;
  const Drop& d = drops[0];
  EXPECT_EQ(d.kind, 2u);
  // The putt was stroke 1: the drop counts it and the penalty stroke, so the next is stroke 3.
  EXPECT_EQ(d.after, 3u);
  EXPECT_EQ(d.after, d.before + 2);
  // The last playable spot lies on the putt's way to the water: no farther from the pin than
  // where the ball was put down.
  const std::vector<roads::Placed> placed = roads::Placements(run.output);
  ASSERT_EQ(placed.size(), 1u) << run.output;
  const double distance = std::hypot(d.toX - d.fromX, d.toZ - d.fromZ);
  const double fromPin = std::hypot(d.fromX - d.pinX, d.fromZ - d.pinZ);
  const double toPin = std::hypot(d.toX - d.pinX, d.toZ - d.pinZ);
  EXPECT_NEAR(toPin - fromPin, distance, 0.001);
  const long yards = std::lround(distance / 0.9144);
  EXPECT_GE(yards, 1);
  EXPECT_LE(fromPin, placed[0].toPin + 0.05);
  EXPECT_NEAR(distance, yards * 0.9144, 0.001);

  const std::vector<Entry> entries = HoleThree(run.start / "SAVED/TEMP/PLR00000.TMP");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].kind, 4u);
  EXPECT_EQ(entries[1].kind, 5u);
  ASSERT_EQ(entries[1].size, 2u);
  EXPECT_EQ(ReadLeU16(entries[1].data.data()), yards - 1);

  const shots::Screenshot panel = run.Shot("panel.bmp");
  const shots::Screenshot after = run.Shot("after.bmp");
  ASSERT_TRUE(panel.Valid() && after.Valid());
  EXPECT_GT(roads::Differ(panel, after, 262, 372, 432, 430), 1000) << "the panel goes after OK";
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
