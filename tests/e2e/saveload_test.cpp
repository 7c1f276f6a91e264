// Saving and loading a game through the whole program. The score card of the test build's
// fixture game (four players after seven holes of the demo course) saves the game into the
// first slot; a new start of the program loads it from the main menu's "Load game" and the game
// goes on at hole 8 on the play screen. In a start folder without saved games "Load game" opens
// the screen with four empty slots, and Back (or Esc) returns to the menu.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "screenshot.h"
#include "shotroads.h"

namespace {

const std::map<std::string, std::string>& kEnv = shots::kGameEnv;

// The same rectangle of two pictures at different places: pixels that differ.
int DifferAt(const shots::Screenshot& a, int ax, int ay, const shots::Screenshot& b, int bx, int by,
             int w, int h) {
  int n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) n += a.At(ax + x, ay + y) == b.At(bx + x, by + y) ? 0 : 1;
  }
  return n;
}

// Where things stand: the menu's entries; the save screen's slot k box (71, 61 + 79 k, 514 x
// 75); the play screen's hole number box at the top left.
constexpr int kMenuX0 = 78, kMenuY0 = 146, kMenuX1 = 242, kMenuY1 = 366;
constexpr int kSlotX = 71, kSlotY = 61, kSlotW = 514, kSlotH = 75, kSlotStep = 79;
constexpr int kHoleBoxX0 = 12, kHoleBoxY0 = 8, kHoleBoxX1 = 40, kHoleBoxY1 = 44;

// The main menu's "Load game", the load screen, its Load button (slot 0 is chosen), the hole's
// preview ended with Esc.
// Each step waits until the program has drawn what the one before set off ("settle"), the
// preview on its own cues, the play screen until the player's address.
const std::string kLoadScript =
    std::string("settle 30000\nmoveto 630 5\nsettle 30000\nshot menu.bmp\n"
                "click 150 204\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot load.bmp\n"
                "click 515 386\n") +
    shots::kPreviewSkipped + "until ready 60000\nmoveto 630 5\nsettle 30000\nshot game.bmp\nquit\n";
const std::vector<shots::GameRun::Cue> kAddress = {{"play: ready ", 1, "ready"}};

class SaveLoadRun : public shots::ReaderTest {
 protected:
  static void LinkCourses(shots::GameRun& run) {
    shots::LinkCourseData(run);
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES",
                                              run.start / "COURSES");
  }
};

#ifdef TEEMARK_TEST_BUILD

// A quick start of one player on hole 8 alone: what the hole box shows at hole 8.
shots::Screenshot HoleEightBox() {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.holes = "8";
  roads::Prepare(run, setUp);
  run.Run("settle 30000\nclick 176 164\n" + std::string(shots::kPreviewSkipped) +
              "until ready 60000\nmoveto 630 5\nsettle 30000\nshot hole8.bmp\nquit\n",
          kEnv, {"-wireplay"}, std::chrono::seconds(90), kAddress);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  return run.Shot("hole8.bmp");
}

TEST_F(SaveLoadRun, SavedFromTheScoreCardTheGameGoesOnFromTheMainMenu) {
  shots::GameRun run;
  LinkCourses(run);
  // The score card's Save (80, 466) opens the save screen; its Save button (499, 378) saves into
  // the chosen slot, the first empty one.
  run.Run("moveto 630 300\nsettle 30000\nclick 80 466\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot save.bmp\n"
          "click 525 386\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot saved.bmp\nquit\n",
          shots::TestScreenEnv("scorecard"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(run.start / "SAVED/GAMES/GAME01.SA2"));
  EXPECT_FALSE(std::filesystem::exists(run.start / "SAVED/GAMES/GAME02.SA2"));
  // The game record: seven holes of 18 played leave the current hole 7 (+2076) and 11 holes
  // left (+2078), from which the summary shows 7 played and hole 8 next.
  const std::string file = testsupport::ReadFile(run.start / "SAVED/GAMES/GAME01.SA2");
  ASSERT_GT(file.size(), 2106u);
  EXPECT_EQ(ReadLeU16(reinterpret_cast<const u8*>(file.data()) + 2076), 7);
  EXPECT_EQ(ReadLeU16(reinterpret_cast<const u8*>(file.data()) + 2078), 11);
  const shots::Screenshot save = run.Shot("save.bmp");
  const shots::Screenshot saved = run.Shot("saved.bmp");
  ASSERT_TRUE(save.Valid() && saved.Valid());
  // The first slot, empty before, shows the game's summary; the others stay as they were.
  EXPECT_GT(Differ(save, saved, kSlotX, kSlotY, kSlotX + kSlotW, kSlotY + kSlotH), 2000);
  EXPECT_EQ(Differ(save, saved, kSlotX, kSlotY + kSlotStep, kSlotX + kSlotW, kSlotY + 4 * kSlotStep - 4), 0);

  // A new start: the main menu's Load game lists the same summary, and Load takes the game up
  // at its next hole.
  run.Run(kLoadScript, kEnv, {"-wireplay"}, std::chrono::seconds(90), kAddress);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot load = run.Shot("load.bmp");
  const shots::Screenshot game = run.Shot("game.bmp");
  ASSERT_TRUE(load.Valid() && game.Valid());
  EXPECT_EQ(Differ(saved, load, kSlotX, kSlotY, kSlotX + kSlotW, kSlotY + kSlotH), 0);
  const shots::Screenshot hole8 = HoleEightBox();
  ASSERT_TRUE(hole8.Valid());
  EXPECT_EQ(Differ(hole8, game, kHoleBoxX0, kHoleBoxY0, kHoleBoxX1, kHoleBoxY1), 0);
  EXPECT_GT(Differ(load, game, 0, 0, 640, 480), 100000);
}

// A hole played out, the card's Save, the save screen's Save into a slot, and the save screen
// left by its Back or by Esc: the card takes its buttons again as before the save, and its Next
// goes on to the next tee. (The card's buttons were once left disabled by the save screen's
// Back, so that only Esc on the card went on.)
TEST_F(SaveLoadRun, AfterASaveFromTheCardItsNextGoesOnToTheNextTee) {
  // The save screen's Back (525, 431), or Esc, which clicks it.
  for (const std::string leave : {"click 525 431", "key Escape"}) {
    shots::GameRun run;
    roads::SetUp setUp;
    setUp.holes = "3,4";
    roads::Prepare(run, setUp);
    roads::Script script;
    // The ball a short putt from the pin, holed by the planned putt: the card of hole 3.
    script.Place("pin 0.3").Plan().Continue().Until("play: card hole ", 1, 60000).Shot("card.bmp");
    // The card's Save (80, 466); the save screen's Save (525, 386) into the first empty slot;
    // leaving it; the card's Next (576, 466).
    script.Click(80, 466).Click(525, 386).Line(leave).Line("settle 30000").Shot("back.bmp").Click(576, 466);
    script.PreviewSkipped().Until("play: ready hole 4 ", 1, 60000);
    run.Run(script.Text(), kEnv, {"-wireplay"}, std::chrono::seconds(180), script.Cues());
    ASSERT_EQ(run.exitCode, 0) << leave << "\n" << run.output;
    EXPECT_TRUE(std::filesystem::exists(run.start / "SAVED/GAMES/GAME01.SA2")) << leave << "\n" << run.output;
    EXPECT_NE(run.output.find("play: ready hole 4 "), std::string::npos) << leave << "\n" << run.output;
    // Next itself opened hole 4's preview: the Esc that ends the preview must not be what took
    // the card on (Esc on the card goes on too, which was the only way on after a save).
    EXPECT_EQ(run.output.find("cue preview-frame not raised"), std::string::npos) << leave << "\n" << run.output;
    // Back on the card, it is drawn as it was before the save (Next not greyed).
    const shots::Screenshot card = run.Shot("card.bmp");
    const shots::Screenshot back = run.Shot("back.bmp");
    ASSERT_TRUE(card.Valid() && back.Valid()) << leave;
    EXPECT_EQ(Differ(card, back, 0, 440, 640, 480), 0) << leave;
  }
}

// The club for a ball after a load is the one live play chooses: a ball put 120 m
// from hole 8's pin in the loaded game, and the same ball in a quick start of hole 8 (the
// same course and ground; the clubs are chosen from the course's distances for the ground,
// which a load once left unread, so that every ball got the driver).
TEST_F(SaveLoadRun, AfterALoadTheClubIsTheOneLivePlayChooses) {
  shots::GameRun run;
  LinkCourses(run);
  run.Run("moveto 630 300\nsettle 30000\nclick 80 466\nsettle 30000\nclick 525 386\nsettle 30000\nquit\n",
          shots::TestScreenEnv("scorecard"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(std::filesystem::exists(run.start / "SAVED/GAMES/GAME01.SA2"));
  const std::string place = "place pin 120\n";
  run.Run("settle 30000\nclick 150 204\nsettle 30000\nclick 515 386\n" + std::string(shots::kPreviewSkipped) +
              "until ready 60000\n" + place + "until placed 60000\nquit\n",
          kEnv, {"-wireplay"}, std::chrono::seconds(90), {{"play: ready ", 1, "ready"}, {"play: placed ", 1, "placed"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<roads::Placed> loaded = roads::Placements(run.output);
  ASSERT_EQ(loaded.size(), 1u) << run.output;

  shots::GameRun live;
  roads::SetUp setUp;
  setUp.holes = "8";
  roads::Prepare(live, setUp);
  live.Run("settle 30000\nclick 176 164\n" + std::string(shots::kPreviewSkipped) + "until ready 60000\n" + place +
               "until placed 60000\nquit\n",
           kEnv, {"-wireplay"}, std::chrono::seconds(90), {{"play: ready ", 1, "ready"}, {"play: placed ", 1, "placed"}});
  ASSERT_EQ(live.exitCode, 0) << live.output;
  const std::vector<roads::Placed> played = roads::Placements(live.output);
  ASSERT_EQ(played.size(), 1u) << live.output;
  EXPECT_EQ(loaded[0].hole, played[0].hole);
  EXPECT_EQ(loaded[0].lie, played[0].lie);
  EXPECT_EQ(loaded[0].club, played[0].club) << run.output << live.output;
  // Not the driver (club 0): 120 m is an iron's shot on every ground.
  EXPECT_NE(loaded[0].club, 0u) << run.output;
}

// A click on a slot chooses it, wherever in its box it lands (on its texts too), the choice
// shows, and Save and Load take that slot. A quick start's hole 3 saved from its card into the
// first empty slot (slot 0, GAME01.SA2, chosen by the screen); the test build's game of seven
// holes saved from its card into slot 2, clicked on its "empty" text (GAME03.SA2; slot 1's
// file is never made); the main menu's Load, slot 2 clicked on its players' names, and Start:
// the game of seven holes goes on at hole 8, not the quick start's at hole 4.
TEST_F(SaveLoadRun, AClickedSlotIsChosenShownAndTakenBySaveAndLoad) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.holes = "3,4";
  roads::Prepare(run, setUp);
  roads::Script first;
  first.Place("pin 0.3").Plan().Continue().Until("play: card hole ", 1, 60000);
  first.Click(80, 466).Click(525, 386).Line("quit");
  run.Run(first.Text(), kEnv, {"-wireplay"}, std::chrono::seconds(120), first.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(std::filesystem::exists(run.start / "SAVED/GAMES/GAME01.SA2")) << run.output;

  // Slot 2's box: 71, 219, 514 x 75; its "empty" text stands at 430, 268 onwards.
  run.Run("moveto 630 300\nsettle 30000\nclick 80 466\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot save.bmp\n"
          "click 470 274\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot chosen.bmp\n"
          "click 525 386\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot saved.bmp\nquit\n",
          shots::TestScreenEnv("scorecard"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(run.start / "SAVED/GAMES/GAME03.SA2")) << run.output;
  EXPECT_FALSE(std::filesystem::exists(run.start / "SAVED/GAMES/GAME02.SA2"));
  const shots::Screenshot save = run.Shot("save.bmp");
  const shots::Screenshot chosen = run.Shot("chosen.bmp");
  ASSERT_TRUE(save.Valid() && chosen.Valid());
  // The choice shows: slot 2's box changes (its rim), slot 1's, chosen before (the first empty
  // one), changes back; slot 0 and 3 stay as they were.
  const auto box = [](int k) { return std::array<int, 4>{kSlotX, kSlotY + k * kSlotStep, kSlotX + kSlotW, kSlotY + k * kSlotStep + kSlotH}; };
  const auto differ = [&](int k) { const auto b = box(k); return Differ(save, chosen, b[0], b[1], b[2], b[3]); };
  EXPECT_GT(differ(2), 500);
  EXPECT_GT(differ(1), 500);
  EXPECT_EQ(differ(0), 0);
  EXPECT_EQ(differ(3), 0);

  run.Run("settle 30000\nclick 150 204\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot load.bmp\n"
          "click 200 231\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot loadchosen.bmp\nclick 515 386\n" +
              std::string(shots::kPreviewSkipped) + "until ready 60000\nquit\n",
          kEnv, {"-wireplay"}, std::chrono::seconds(90), kAddress);
  roads::Keep(run, "saveslot-", {"save.bmp", "chosen.bmp", "saved.bmp", "load.bmp", "loadchosen.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // (The start folder's output holds the first run's lines too: the last run's come last.)
  const size_t ready = run.output.rfind("play: ready hole ");
  ASSERT_NE(ready, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(ready, 19), "play: ready hole 8 ") << run.output;
}

#endif

TEST_F(SaveLoadRun, WithoutSavedGamesLoadGameShowsFourEmptySlotsAndBackReturns) {
  shots::GameRun run;
  LinkCourses(run);
  // Esc right after the click, the pointer still where the menu's entry stood (the keys' window
  // then was the entry, gone with the menu), leaves the screen as Back does.
  run.Run("settle 30000\nmoveto 630 5\nsettle 30000\nshot menu.bmp\n"
          "click 150 204\nsettle 30000\nkey Escape\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot escaped.bmp\n"
          "click 150 204\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot load.bmp\n"
          "click 540 429\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot back.bmp\nquit\n",
          kEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot menu = run.Shot("menu.bmp");
  const shots::Screenshot load = run.Shot("load.bmp");
  const shots::Screenshot back = run.Shot("back.bmp");
  ASSERT_TRUE(menu.Valid() && load.Valid() && back.Valid());
  // The entry is there to be used: the screen opens (the slot list covers where the menu stood).
  EXPECT_GT(Differ(menu, load, kMenuX0, kMenuY0, kMenuX1, kMenuY1), 15000);
  // Four empty slots: the three not chosen read alike.
  for (int k = 2; k < 4; ++k) {
    EXPECT_EQ(DifferAt(load, kSlotX, kSlotY + kSlotStep, load, kSlotX, kSlotY + k * kSlotStep, kSlotW, kSlotH - 2), 0) << k;
  }
  EXPECT_GT(Differ(menu, load, kSlotX, kSlotY + kSlotStep, kSlotX + kSlotW, kSlotY + kSlotStep + kSlotH), 5000);
  // Back, and Esc before it: the menu as it was.
  EXPECT_EQ(Differ(menu, back, kMenuX0, kMenuY0, kMenuX1, kMenuY1), 0);
  const shots::Screenshot escaped = run.Shot("escaped.bmp");
  ASSERT_TRUE(escaped.Valid());
  EXPECT_EQ(Differ(menu, escaped, kMenuX0, kMenuY0, kMenuX1, kMenuY1), 0);
}

}  // namespace
