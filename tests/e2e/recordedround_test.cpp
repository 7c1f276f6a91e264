// A recorded round as a player meets it, through the whole program. First the quick start's one
// human plays the demo course's hole 3 (a one-hole round) with scripted swings and picks his
// last ball up within the gimme; the score card that ends the round offers "Save round", which
// writes SAVED\ROUNDS\RND00001.RND. Then a new game: single round, course select, match set-up,
// player select, whose selector shows the saved rounds; the round's line puts its player into
// the game, next rebuilds his temporary shot file from the round file, and the play options
// start the hole. The recorded player plays alone: each shot is read from his file and rests
// where it rested when he played it (the test build prints a line each time the after-shot
// panel opens), and his stored choices (continue, then pick up) are pressed on the panel, so
// the round ends with the same strokes and the score card.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using roads::Result;

class RecordedRoundRun : public shots::ReaderTest {};

// The kinds of hole 3's entries in a temporary shot file (header: count at 146 + 2 x 2, block
// size at 2 + 8 x 2, offset at 6 + 8 x 2; the index is the block's last 12 bytes per entry).
std::vector<u32> HoleThreeKinds(const std::vector<u8>& f, std::size_t at) {
  std::vector<u32> kinds;
  if (f.size() < at + 224) return kinds;
  const u8* h = f.data() + at;
  const u32 count = ReadLeU16(h + 146 + 2 * 2);
  const u32 size = ReadLeU32(h + 2 + 8 * 2);
  const u32 offset = ReadLeU32(h + 6 + 8 * 2);
  if (offset < 224 || at + offset + size > f.size() || size < 12 * count) return kinds;
  const u8* index = h + offset + size - 12 * count;
  for (u32 i = 0; i < count; ++i) kinds.push_back(ReadLeU32(index + 12 * i + 8));
  return kinds;
}

std::vector<u8> Bytes(const std::filesystem::path& file) {
  const std::string raw = testsupport::ReadFile(file);
  return {raw.begin(), raw.end()};
}

TEST_F(RecordedRoundRun, ASavedRoundPlaysAgainAsARecordedPlayerInANewGame) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.gimme = 61;
  roads::Prepare(run, setUp);
  // The swings were found by playing the hole: a drive short of the green, a pitch on, a putt
  // to about a metre and a short one that stops inside the gimme.
  roads::Script play;
  play.Swing(0.7, "p0.bmp").Continue();
  play.Swing(0.7, "p1.bmp", 8000).Continue();
  play.Swing(0.8, "p2.bmp", 8000).Continue();
  play.Swing(0.42, "p3.bmp", 7000).PickUp(3500).Shot("card.bmp");
  // The card's "Save round" stands where the game's save button would (41, 454).
  play.Click(80, 466, 1500).Shot("saved.bmp");
  run.Run(play.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(120));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "rec-", {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "card.bmp", "saved.bmp"});
  const std::vector<Result> played = roads::Results(run.output);
  ASSERT_EQ(played.size(), 4u) << run.output;

  // The round file: the 92-byte summary (version 514, course 3 at +34, one hole at +58), and
  // the player's shot file from 664 with hole 3's shots: three continued (kind 0), then the ball
  // picked up (kind 1).
  const std::vector<u8> round = Bytes(run.start / "SAVED/ROUNDS/RND00001.RND");
  ASSERT_GT(round.size(), 664u + 224u) << run.output;
  EXPECT_EQ(ReadLeU16(round.data()), 514);
  EXPECT_EQ(ReadLeU32(round.data() + 34), 3u);
  EXPECT_EQ(ReadLeU16(round.data() + 58), 1);
  EXPECT_EQ(HoleThreeKinds(round, 664), (std::vector<u32>{0, 0, 0, 1}));

  // The new game with the round as its only player.
  const std::string replay =
      "wait 300\nclick 130 184\nwait 900\n"  // main menu: single round
      "click 552 403\nwait 900\n"            // course select: next
      "click 552 362\nwait 1200\n"           // match set-up: next
      "click 311 75\nwait 500\n"             // the selector back one step: the saved rounds
      "moveto 630 470\nwait 200\nshot rounds.bmp\n"
      "click 200 92\nwait 500\n"             // the round's line: into the game
      "moveto 630 470\nwait 200\nshot chosen.bmp\n"
      "click 532 422\nwait 1200\n"           // next
      "click 563 418\nwait 9000\n"           // play options: start; the first shot flies
      "moveto 630 5\nwait 300\nshot first.bmp\n"
      "wait 24000\nshot end.bmp\nquit\n";
  run.Run(replay, roads::kEnv, {"-wireplay"}, std::chrono::seconds(120));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "rec-", {"rounds.bmp", "chosen.bmp", "first.bmp", "end.bmp"});
  // The start folder's output file holds both runs: the new game's lines follow the first's.
  const std::vector<Result> all = roads::Results(run.output);
  ASSERT_EQ(all.size(), 2 * played.size()) << run.output;
  const std::vector<Result> replayed(all.begin() + static_cast<long>(played.size()), all.end());
  // The same shots with the same lies and strokes, each resting where the recorded one rested
  // (the panel reads the rest of the shot shown from its record).
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(replayed[i].hole, played[i].hole);
    EXPECT_EQ(replayed[i].strokes, played[i].strokes);
    EXPECT_EQ(replayed[i].lie, played[i].lie);
    EXPECT_NEAR(replayed[i].toPin, played[i].toPin, 0.005);
  }
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
