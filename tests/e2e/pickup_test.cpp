// PICK UP, then OK, through the whole program, as a new player once met it: a ball 8 inches
// (0.2 m) from the pin of the demo course's hole 3, the first of a two-hole quick start with a
// 61 cm gimme, tapped a few centimetres; the after-shot panel offers the pick up, the player
// clicks it and then clicks where the panel's OK stood. The hole must end there (a click on
// PICK UP that the game lost once let OK play on from the same spot, at the next stroke): the
// card comes, nobody addresses the ball again, and the card's Save keeps a game that goes on
// at the second hole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

class PickUpRun : public shots::ReaderTest {};

// The panel's OK (continue) at (306, 344); the card's Save at (80, 466); the save screen's
// Save at (525, 386), into the first empty slot.
TEST_F(PickUpRun, PickUpThenOkEndsTheHoleAndTheCardSavesTheGameAtTheNextHole) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.gimme = 61;
  setUp.holes = "3, 11";
  roads::Prepare(run, setUp);
  roads::Script script;
  script.Place("pin 0.2").Strike(0.01, 90, 0, "panel.bmp", 90000, roads::kPutter);
  script.PickUp().Continue().Until("play: card hole ", 1).Shot("card.bmp");
  script.Click(80, 466).Click(525, 386).Shot("saved.bmp");
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "pickup-", {"panel.bmp", "card.bmp", "saved.bmp"});

  // One shot: the tap, stroke 1, resting within the gimme, with the pick up offered.
  const std::vector<roads::Result> results = roads::Results(run.output);
  ASSERT_EQ(results.size(), 1u) << run.output;
  EXPECT_EQ(results[0].hole, 3u);
  EXPECT_EQ(results[0].strokes, 1u);
  EXPECT_LT(results[0].toPin, 0.61) << results[0];
  EXPECT_NE(results[0].offered.find("260"), std::string::npos) << results[0];
  // The hole ended with the pick up: its card, and no address after the panel (OK played
  // nothing on from the same spot).
  const size_t panel = run.output.find("play: result ");
  const size_t card = run.output.find("play: card hole 3");
  ASSERT_NE(card, std::string::npos) << run.output;
  EXPECT_GT(card, panel);
  EXPECT_EQ(run.output.find("play: card hole", card + 1), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("play: ready ", panel), std::string::npos) << run.output;

  // The saved game: the record's current hole (+2076) is hole 3, the one played out, and one
  // hole of the two is left (+2078), so the game takes up again at hole 11.
  const std::string file = testsupport::ReadFile(run.start / "SAVED/GAMES/GAME01.SA2");
  ASSERT_GT(file.size(), 2106u) << run.output;
  EXPECT_EQ(ReadLeU16(reinterpret_cast<const u8*>(file.data()) + 2076), 3);
  EXPECT_EQ(ReadLeU16(reinterpret_cast<const u8*>(file.data()) + 2078), 1);
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
