// A recorded round as a player meets it, through the whole program. First the quick start's one
// human plays the demo course's hole 3 (a one-hole round) with the test build's verbs: his ball,
// put down before the pond, is putted into it and he replays it under penalty; the next, planned
// over the pond, stops short of the green and he continues; he drops from the in-game menu, two
// yards further back on the pin's line than the first place offered; he pitches on, continues,
// and picks his putt up within the gimme. The score card that ends the round offers "Save round", which writes
// SAVED\ROUNDS\RND00001.RND. Then a new game: single round, course select, match set-up,
// player select, whose selector shows the saved rounds; the round's line puts its player into
// the game, next rebuilds his temporary shot file from the round file, and the play options
// start the hole. The recorded player plays alone: each shot is read from his file and rests
// where it rested when he played it (the test build prints a line each time the after-shot
// panel opens), and his stored choices (replay under penalty, continue, the drop with its
// yards, pick up) are pressed for him, so the round ends with the same strokes and drop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/bytes.h"
#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using roads::Drop;
using roads::Drops;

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
  // After each panel the next step waits for the player's address (the n-th "play: ready").
  // The ball is put down before the pond and putted into it; replayed under penalty from
  // there, over the pond towards 8 m short of the pin; dropped from the in-game menu; pitched
  // towards 3 m short of the pin; and putted towards 0.3 m short of it, inside the gimme, where
  // it is picked up.
  roads::Script play;
  play.Place(roads::BeforeThePond()).Strike(1.0, 0, 0, "p0.bmp", 90000, roads::kPutter).Replay();
  play.Until("play: ready ", 3).Plan("pin 8", "p1.bmp").Continue().Until("play: ready ", 4);
  // The in-game menu's drop row; the drop panel's backward arrow at (281, 413), its OK at
  // (372, 389).
  play.Click(40, 462).Click(79, 317).Click(281, 413).Click(281, 413).Click(372, 389);
  play.Until("play: ready ", 5);
  play.Plan("pin 3", "p2.bmp").Continue().Until("play: ready ", 6);
  play.Plan("pin 0.3", "p3.bmp").PickUp().Until("play: card hole ", 1).Shot("card.bmp");
  // The card's "Save round" stands where the game's save button would (41, 454).
  play.Click(80, 466).Shot("saved.bmp");
  run.Run(play.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(240), play.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "rec-", {"p0.bmp", "p1.bmp", "p2.bmp", "p3.bmp", "card.bmp", "saved.bmp"});
  const std::vector<Result> played = roads::Results(run.output);
  ASSERT_EQ(played.size(), 4u) << run.output;
  // Into the pond (rest bit clear): the replay costs the shot and a penalty stroke, so the
  // shot over the pond is stroke 3; the drop one more, so the pitch is stroke 5.
  const unsigned strokes[] = {1, 3, 5, 6};
  for (size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i].strokes, strokes[i]) << played[i];
  EXPECT_FALSE(played[0].InPlay()) << played[0];
  for (size_t i = 1; i < played.size(); ++i) EXPECT_TRUE(played[i].InPlay()) << played[i];
  // The in-game drop after stroke 3: one stroke, three yards (3 x 0.9144 m) from the spot. The
  // putt rests inside the gimme (0.61 m) and the panel offers the pick up.
  EXPECT_LT(played[3].toPin, 0.61) << played[3];
  EXPECT_NE(played[3].offered.find("260"), std::string::npos) << played[3];
  const std::vector<Drop> drops = Drops(run.output);
  ASSERT_EQ(drops.size(), 1u) << run.output;
  EXPECT_EQ(drops[0].before, 4u);
  EXPECT_EQ(drops[0].after, 5u);
  EXPECT_NEAR(std::hypot(drops[0].toX - drops[0].fromX, drops[0].toZ - drops[0].fromZ), 3 * 0.9144, 0.001);

  // The round file: the 92-byte summary (version 514, course 3 at +34, one hole at +58), and
  // the player's shot file from 664 with hole 3's entries: the replayed shot (kind 2) and its
  // penalty stroke (10), the shot over the pond continued (0), the drop with the yards moved past
  // the first place offered (5), the pitch continued (0) and the putt picked up (1).
  const std::vector<u8> round = Bytes(run.start / "SAVED/ROUNDS/RND00001.RND");
  ASSERT_GT(round.size(), 664u + 224u) << run.output;
  EXPECT_EQ(ReadLeU16(round.data()), 514);
  EXPECT_EQ(ReadLeU32(round.data() + 34), 3u);
  EXPECT_EQ(ReadLeU16(round.data() + 58), 1);
  EXPECT_EQ(HoleThreeKinds(round, 664), (std::vector<u32>{2, 10, 0, 5, 0, 1}));

  // The new game with the round as its only player. The script waits until the recorded
  // player's last panel has opened (the start folder's output holds both runs' lines).
  // Each step waits until the program has drawn what the one before set off ("settle"); the
  // card that ends the replayed round until its line.
  const std::string replay =
      "settle 30000\nclick 130 184\nsettle 30000\n"  // main menu: single round
      "click 552 403\nsettle 30000\n"                // course select: next
      "click 552 362\nsettle 30000\n"                // match set-up: next
      "click 311 75\nsettle 30000\n"                 // the selector back one step: the saved rounds
      "moveto 630 470\nsettle 30000\nshot rounds.bmp\n"
      "click 200 92\nsettle 30000\n"                 // the round's line: into the game
      "moveto 630 470\nsettle 30000\nshot chosen.bmp\n"
      "click 532 422\nsettle 30000\n"                // next
      "click 563 418\n"                              // play options: start
      "until last 90000\nuntil card 60000\nmoveto 630 5\nsettle 30000\nshot end.bmp\nquit\n";
  run.Run(replay, roads::kEnv, {"-wireplay"}, std::chrono::seconds(120),
          {{"play: result ", 2 * played.size(), "last"}, {"play: card hole ", 2, "card"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "rec-", {"rounds.bmp", "chosen.bmp", "end.bmp"});
  // Player select: the round's line chosen, its page gives way to the people's, and the round's
  // summary does not stay in the details panel (121, 300, 180 x 69) under the people's page.
  const shots::Screenshot rounds = run.Shot("rounds.bmp"), chosen = run.Shot("chosen.bmp");
  ASSERT_TRUE(rounds.Valid() && chosen.Valid());
  EXPECT_EQ(shots::Differ(rounds, chosen, 121, 302, 301, 369), 0);
  const std::vector<Result> all = roads::Results(run.output);
  ASSERT_EQ(all.size(), 2 * played.size()) << run.output;
  const std::vector<Result> replayed(all.begin() + static_cast<long>(played.size()), all.end());
  // The same shots with the same lies and strokes, each resting where the recorded one rested
  // (the panel reads the rest of the shot shown from its record): the replay and the drop
  // pressed from the file count their strokes as they did.
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(replayed[i].hole, played[i].hole);
    EXPECT_EQ(replayed[i].strokes, played[i].strokes);
    EXPECT_EQ(replayed[i].lie, played[i].lie);
    // A ball in play rests at its track's end (the lines print centimetres: a rest on the
    // edge of one may print the next); a lost one where the replayed track meets the water, a
    // few centimetres from where the live flight left it.
    EXPECT_NEAR(replayed[i].toPin, played[i].toPin, played[i].InPlay() ? 0.0101 : 0.1);
  }
  // The drop pressed with its yards starts from the same spot (the rest of the shot shown
  // from its record, within its millimetre) and puts the ball where the player's drop put it,
  // for the same stroke.
  const std::vector<Drop> allDrops = Drops(run.output);
  ASSERT_EQ(allDrops.size(), 2u) << run.output;
  const Drop& mine = allDrops[0];
  const Drop& again = allDrops[1];
  EXPECT_EQ(again.kind, mine.kind);
  for (const auto& [a, b] : {std::pair{again.fromX, mine.fromX}, std::pair{again.fromZ, mine.fromZ},
                             std::pair{again.toX, mine.toX}, std::pair{again.toZ, mine.toZ}}) {
    EXPECT_NEAR(a, b, 0.005);
  }
  EXPECT_EQ(again.before, mine.before);
  EXPECT_EQ(again.after, mine.after);
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
