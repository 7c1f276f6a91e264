// Two human players through the whole program: the quick start on the demo course's holes 3
// and 11 (both par 3s) with a 61 cm gimme. Hole 3 is played out shot by shot with the test
// build's planned shots (each towards a point short of the pin on the line back to the tee, or
// at the hole): on the tee the tee order decides, then the ball farther from the pin plays first;
// the second player holes his putt, the first picks up a short one; the score card shows the
// hole, and its next button leads to hole 11, where the better score of hole 3 tees off first.
// The test build prints a line each time the after-shot panel opens, which the test reads.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using roads::Result;

class TwoPlayerRun : public shots::ReaderTest {};

// The next swing waits for the player's address: the `n`th "play: ready" line, after a click
// on the panel's continue.
void NextAddress(roads::Script& script, size_t n) { script.Continue().Until("play: ready ", n); }

// A "play: ready" line: the player at this address may swing.
struct Address {
  unsigned hole = 0, player = 0, strokes = 0;
};

std::vector<Address> Addresses(const std::string& output) {
  std::vector<Address> addresses;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    Address a;
    if (std::sscanf(line.c_str(), "play: ready hole %u player %u strokes %u", &a.hole, &a.player, &a.strokes) == 3) {
      addresses.push_back(a);
    }
  }
  return addresses;
}

TEST_F(TwoPlayerRun, TurnsGoByTeeOrderThenTheFartherBallAndTheHonourToTheBetterScore) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.players = 2;
  setUp.gimme = 61;
  setUp.holes = "3, 11";
  roads::Prepare(run, setUp);
  // The targets by shot, whoever plays it (the rule decides that): the tee shots to 8 and 15 m
  // short of the pin, the next two to 1 m short, then the farther of the two holes and the
  // other putts to 0.3 m short, within the gimme, and picks up.
  const std::vector<std::string> targets = {"pin 8", "pin 15", "pin 1", "pin 1", "", "pin 0.3"};
  roads::Script script;
  NextAddress(script.Plan(targets[0], "s0.bmp"), 2);
  NextAddress(script.Plan(targets[1], "s1.bmp"), 3);
  NextAddress(script.Plan(targets[2]), 4);
  NextAddress(script.Plan(targets[3]), 5);
  NextAddress(script.Plan(targets[4], "s4.bmp"), 6);
  script.Plan(targets[5], "s5.bmp").PickUp().Until("play: card hole ", 1).Shot("card.bmp");
  // The card's next button; the second hole's preview, ended with Esc; its first address.
  script.Click(575, 471).PreviewSkipped().Until("play: ready hole 11 ", 1, 60000).Shot("tee2.bmp");
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(240), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "two-", {"s0.bmp", "s1.bmp", "s4.bmp", "s5.bmp", "card.bmp", "tee2.bmp"});
  const std::vector<Result> results = roads::Results(run.output);
  ASSERT_EQ(results.size(), 6u) << run.output;

  // Who plays, worked from the rule and the distances the panels report: the ball farthest
  // from the pin among those not in the hole, ties (on the tee) to the lower tee order.
  std::array<double, 2> toPin = {1e9, 1e9};  // both on the tee
  std::array<bool, 2> holed = {false, false};
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(i);
    const Result& r = results[i];
    EXPECT_EQ(r.hole, 3u) << r;
    unsigned expected = 2;
    for (unsigned p = 0; p < 2; ++p) {
      if (!holed[p] && (expected == 2 || toPin[p] > toPin[expected])) expected = p;
    }
    EXPECT_EQ(r.player, expected) << r;
    ASSERT_TRUE(r.InPlay()) << r;
    toPin[r.player] = r.toPin;
    holed[r.player] = r.LieClass() == 13;
  }
  // The tee order first: player 1, then player 2.
  EXPECT_EQ(results[0].player, 0u);
  EXPECT_EQ(results[1].player, 1u);
  // The fifth shot, each player's third, is holed: no pick up offered for a holed ball.
  const unsigned holer = results[4].player;
  EXPECT_EQ(results[4].strokes, 3u);
  EXPECT_EQ(results[4].LieClass(), 13u);
  EXPECT_EQ(results[4].offered, "256 254 262");
  // The other's third rests within the gimme: pick up is offered, and taken.
  EXPECT_EQ(results[5].player, 1u - holer);
  EXPECT_EQ(results[5].strokes, 3u);
  EXPECT_LT(results[5].toPin, 0.61);
  EXPECT_EQ(results[5].offered, "256 254 260 262");
  // Hole 3's scores: 3 for the one who holed, 4 for the other (the picked-up ball counts one
  // more). So the one who holed has the honour on hole 11: his is its first address.
  const std::vector<Address> addresses = Addresses(run.output);
  ASSERT_EQ(addresses.size(), 7u) << run.output;
  EXPECT_EQ(addresses[6].hole, 11u);
  EXPECT_EQ(addresses[6].player, holer);
  EXPECT_EQ(addresses[6].strokes, 1u);

  // The card stands over the play screen, and hole 11's tee follows it.
  const shots::Screenshot last = run.Shot("s5.bmp");
  const shots::Screenshot card = run.Shot("card.bmp");
  const shots::Screenshot tee = run.Shot("tee2.bmp");
  ASSERT_TRUE(last.Valid() && card.Valid() && tee.Valid());
  EXPECT_GT(roads::Differ(last, card, 0, 0, 640, 480), 150000);
  EXPECT_GT(roads::Differ(card, tee, 0, 0, 640, 480), 150000);
}

// The same hole in match play, the last putt a weak one: one player holes in 3; the other, at 3
// strokes and not in, can at best lose the hole, so his panel
// carries the result "lost" (flags 128) and its continue button ends the hole (class 94): his
// ball is put in the hole with a counted stroke and the score card follows.
TEST_F(TwoPlayerRun, AMatchHoleThatIsDecidedEndsThroughThePanelsEndButton) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.matchType = 1;
  setUp.players = 2;
  setUp.gimme = 61;
  roads::Prepare(run, setUp);
  // The stroke-play road's shots but the last: the other's putt from about 1 m goes only to
  // 0.8 m short of the pin, not in.
  const std::vector<std::string> targets = {"pin 8", "pin 15", "pin 1", "pin 1", "", "pin 0.8"};
  roads::Script script;
  NextAddress(script.Plan(targets[0]), 2);
  NextAddress(script.Plan(targets[1]), 3);
  NextAddress(script.Plan(targets[2]), 4);
  NextAddress(script.Plan(targets[3]), 5);
  NextAddress(script.Plan(targets[4], "m4.bmp"), 6);
  // The end button (type 7, 132 x 34 at 262, 332) is clicked in its middle.
  script.Plan(targets[5], "m5.bmp").Click(328, 349).Until("play: card hole ", 1).Shot("card.bmp");
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(240), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "match-", {"m4.bmp", "m5.bmp", "card.bmp"});
  const std::vector<Result> results = roads::Results(run.output);
  ASSERT_EQ(results.size(), 6u) << run.output;
  // The fifth shot holes at its player's third; the hole is not decided for him while the
  // other plays on.
  EXPECT_EQ(results[4].strokes, 3u);
  EXPECT_EQ(results[4].LieClass(), 13u);
  EXPECT_EQ(results[4].flags, 0u);
  // The other's third rests short: 3 strokes against 3, not in the hole, the hole is lost.
  EXPECT_EQ(results[5].player, 1u - results[4].player);
  EXPECT_EQ(results[5].strokes, 3u);
  EXPECT_TRUE(results[5].InPlay());
  EXPECT_NE(results[5].LieClass(), 13u);
  EXPECT_EQ(results[5].flags, 128u);
  EXPECT_NE(results[5].offered.find("262"), std::string::npos) << results[5];
  // The click ended the hole: no further shot, the score card over the play screen.
  const shots::Screenshot panel = run.Shot("m5.bmp");
  const shots::Screenshot card = run.Shot("card.bmp");
  ASSERT_TRUE(panel.Valid() && card.Valid());
  EXPECT_GT(roads::Differ(panel, card, 0, 0, 640, 480), 150000);
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
