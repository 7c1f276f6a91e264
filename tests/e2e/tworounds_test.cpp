// Two human players through the whole program: the quick start on the demo course's holes 3
// and 11 (both par 3s) with a 61 cm gimme. Hole 3 is played out shot by shot with scripted
// swings: on the tee the tee order decides, then the ball farther from the pin plays first;
// the first player picks up a short putt, the second holes his; the score card shows the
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
void NextAddress(roads::Script& script, size_t n) { script.Continue(300).Until("play: ready ", n); }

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
  // The swings were found by playing the hole, both players with the driver from the tee:
  // player 1 drives 18.6 m past the pin, player 2 18.4 m; player 1 pitches to 11.7 m, player 2
  // to 10.1 m; player 1 putts to 3.7 m, player 2 to 1.2 m; player 1 putts to 0.55 m, which he
  // picks up; player 2 holes.
  const std::vector<double> swings = {0.72, 0.72, 0.7, 0.7, 0.75, 0.8, 0.55, 0.32};
  roads::Script script;
  NextAddress(script.Driver().SwingToPanel(swings[0], "s0.bmp"), 2);
  NextAddress(script.Driver().SwingToPanel(swings[1], "s1.bmp"), 3);
  for (size_t i = 2; i + 2 < swings.size(); ++i) NextAddress(script.SwingToPanel(swings[i], ""), i + 2);
  script.SwingToPanel(swings[6], "s6.bmp").PickUp();
  script.SwingToPanel(swings[7], "s7.bmp").Continue().Wait(1500).Shot("card.bmp");
  // The card's next button; the second hole's preview, ended with Esc; its first address.
  script.Click(575, 471, 4000).Key("Escape", 300).Until("play: ready hole 11 ", 1, 60000).Shot("tee2.bmp");
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(240), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "two-", {"s0.bmp", "s1.bmp", "s6.bmp", "s7.bmp", "card.bmp", "tee2.bmp"});
  const std::vector<Result> results = roads::Results(run.output);
  ASSERT_EQ(results.size(), 8u) << run.output;

  // Who plays, worked from the rule and the distances the panels report: the ball farthest
  // from the pin among those not in the hole, ties (on the tee) to the lower tee order.
  std::array<double, 2> toPin = {1e9, 1e9};  // both on the tee
  std::array<bool, 2> holed = {false, false};
  for (size_t i = 0; i < 8; ++i) {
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
  // Player 1's fourth shot rests within the gimme: pick up is offered, and taken.
  EXPECT_EQ(results[6].player, 0u);
  EXPECT_EQ(results[6].strokes, 4u);
  EXPECT_LT(results[6].toPin, 0.61);
  EXPECT_EQ(results[6].offered, "256 254 260 262");
  // Player 2's fourth is holed: no pick up offered for a holed ball.
  EXPECT_EQ(results[7].player, 1u);
  EXPECT_EQ(results[7].strokes, 4u);
  EXPECT_EQ(results[7].LieClass(), 13u);
  EXPECT_EQ(results[7].offered, "256 254 262");
  // Hole 3's scores: 5 for player 1 (the picked-up ball counts one more), 4 for player 2. So
  // player 2 has the honour on hole 11: his is its first address.
  const std::vector<Address> addresses = Addresses(run.output);
  ASSERT_EQ(addresses.size(), 9u) << run.output;
  EXPECT_EQ(addresses[8].hole, 11u);
  EXPECT_EQ(addresses[8].player, 1u);
  EXPECT_EQ(addresses[8].strokes, 1u);

  // The card stands over the play screen, and hole 11's tee follows it.
  const shots::Screenshot last = run.Shot("s7.bmp");
  const shots::Screenshot card = run.Shot("card.bmp");
  const shots::Screenshot tee = run.Shot("tee2.bmp");
  ASSERT_TRUE(last.Valid() && card.Valid() && tee.Valid());
  EXPECT_GT(roads::Differ(last, card, 0, 0, 640, 480), 150000);
  EXPECT_GT(roads::Differ(card, tee, 0, 0, 640, 480), 150000);
}

// The same hole in match play, the second player's last putt a shorter one: the first player
// holes in 4; the second, at 4 strokes and not in, can at best lose the hole, so his panel
// carries the result "lost" (flags 128) and its continue button ends the hole (class 94): his
// ball is put in the hole with a counted stroke and the score card follows.
TEST_F(TwoPlayerRun, AMatchHoleThatIsDecidedEndsThroughThePanelsEndButton) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.matchType = 1;
  setUp.players = 2;
  setUp.gimme = 61;
  roads::Prepare(run, setUp);
  // Found by playing the hole: the drives and pitches of the stroke-play road; player 1 putts to
  // 1.2 m, player 2 to 0.9 m; player 1 holes, player 2 stops 0.16 m from the hole.
  const std::vector<double> swings = {0.72, 0.72, 0.7, 0.7, 0.9, 0.82, 0.35, 0.2};
  roads::Script script;
  NextAddress(script.Driver().SwingToPanel(swings[0], ""), 2);
  NextAddress(script.Driver().SwingToPanel(swings[1], ""), 3);
  for (size_t i = 2; i + 2 < swings.size(); ++i) NextAddress(script.SwingToPanel(swings[i], ""), i + 2);
  NextAddress(script.SwingToPanel(swings[6], "m6.bmp"), 8);
  // The end button (type 7, 132 x 34 at 262, 332) is clicked in its middle.
  script.SwingToPanel(swings[7], "m7.bmp").Click(328, 349, 3000).Shot("card.bmp");
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(240), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "match-", {"m6.bmp", "m7.bmp", "card.bmp"});
  const std::vector<Result> results = roads::Results(run.output);
  ASSERT_EQ(results.size(), 8u) << run.output;
  // Player 1 holes at his fourth; the hole is not decided for him while player 2 plays on.
  EXPECT_EQ(results[6].player, 0u);
  EXPECT_EQ(results[6].LieClass(), 13u);
  EXPECT_EQ(results[6].flags, 0u);
  // Player 2's fourth rests short: 4 strokes against 4, not in the hole, the hole is lost.
  EXPECT_EQ(results[7].player, 1u);
  EXPECT_EQ(results[7].strokes, 4u);
  EXPECT_TRUE(results[7].InPlay());
  EXPECT_NE(results[7].LieClass(), 13u);
  EXPECT_EQ(results[7].flags, 128u);
  EXPECT_NE(results[7].offered.find("262"), std::string::npos) << results[7];
  // The click ended the hole: no further shot, the score card over the play screen.
  const shots::Screenshot panel = run.Shot("m7.bmp");
  const shots::Screenshot card = run.Shot("card.bmp");
  ASSERT_TRUE(panel.Valid() && card.Valid());
  EXPECT_GT(roads::Differ(panel, card, 0, 0, 640, 480), 150000);
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
