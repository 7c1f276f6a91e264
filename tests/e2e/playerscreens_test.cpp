// The player screens and the play options through the real program: from the main menu's single
// round to player select (next disabled while nobody plays), a new player made on player
// creation (name, sex, golfer, handicap kind, shirt, bag with the fourteen-club limit and its
// one-second warning) and saved, put into the game, then the play options (choose holes, the
// front nine, unlimited Mulligans), the quick-start settings stored, and start to the first tee.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "screenshot.h"
#include "shotroads.h"

namespace {

using shots::Bgr;
using shots::Screenshot;

// Pixels of the highlight colour (20, amber: 255, 204, 48) in a rectangle.
int Amber(const Screenshot& shot, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Bgr p = shot.At(x, y);
      n += p.red > 200 && p.green > 150 && p.green < 230 && p.blue < 110 ? 1 : 0;
    }
  }
  return n;
}

class PlayerScreensRun : public shots::ReaderTest {
 protected:
  // The demo's course data, its courses folder and its golfers, as an installed game has them.
  static void StartFolder(shots::GameRun& run) {
    shots::LinkCourseData(run);
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES",
                                              run.start / "COURSES");
    std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", run.start / "golfers.ini",
                               std::filesystem::copy_options::skip_existing);
  }
};

// The road, as a new player clicks it (positions of the screens' controls).
constexpr const char* kRoad =
    "wait 300\n"
    "click 130 184\nwait 700\n"                       // main menu: single round
    "click 552 403\nwait 700\n"                       // course select: next
    "click 552 362\nwait 900\n"                       // match set-up: next
    "moveto 630 470\nwait 200\nshot select.bmp\n"
    "click 200 286\nwait 700\n"                       // new player (506)
    "moveto 630 470\nwait 200\nshot create.bmp\n"
    "click 220 70\nwait 100\n"                        // the name: cleared, typed past the box
    "key BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\n"
    "key BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\nkey BackSpace\n"
    "text Jane Birdie\nkey Return\nwait 100\n"
    "click 285 176\nwait 200\nmoveto 630 470\nwait 100\nshot golfer1.bmp\n"  // golfer down
    "click 285 159\nwait 200\nmoveto 630 470\nwait 100\nshot golfer2.bmp\n"  // golfer up
    "click 284 99\nwait 200\n"                        // female
    "click 200 278\nwait 300\nclick 265 238\nwait 300\n"  // amateur; OK to the handicap question
    "click 217 325\nwait 200\n"                       // the fourth shirt
    "click 452 220\nwait 100\n"                       // the driver out of the bag
    "click 493 220\nwait 100\n"                       // the 2-wood in (14 again)
    "click 575 220\nwait 100\n"                       // the 4-wood refused
    "moveto 630 470\nwait 100\nshot warning.bmp\n"
    "wait 1300\nshot nowarning.bmp\n"
    "click 577 405\nwait 700\n"                       // accept
    "moveto 630 470\nwait 200\nshot saved.bmp\n"
    "click 200 92\nwait 300\n"                        // her line: into the game
    "moveto 630 470\nwait 200\nshot added.bmp\n"
    "click 532 422\nwait 900\n"                       // next
    "moveto 630 470\nwait 200\nshot options.bmp\n"
    "click 220 218\nwait 300\n"                       // the front nine
    "moveto 630 470\nwait 200\nshot nine.bmp\n"
    "click 600 312\nwait 200\nclick 600 312\nwait 200\nclick 600 312\nwait 200\n"  // Mulligans up
    "moveto 630 470\nwait 200\nshot unlimited.bmp\n"
    "click 409 371\nwait 900\n"                       // store the quick-start settings
    "click 563 418\nwait 4000\nmoveto 630 5\nwait 300\nshot tee.bmp\n"  // start
    "quit\n";

TEST_F(PlayerScreensRun, ANewPlayerIsMadeChosenAndTakenToTheFirstTee) {
  shots::GameRun run;
  StartFolder(run);
  run.Run(kRoad, shots::kGameEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const Screenshot select = run.Shot("select.bmp");
  const Screenshot create = run.Shot("create.bmp");
  ASSERT_TRUE(select.Valid());
  ASSERT_TRUE(create.Valid());

  // Player creation covers player select.
  EXPECT_GT(Differ(select, create, 20, 50, 620, 380), 50000);
  // The golfer slider walks through golfers.ini's men: the name beside it changes.
  EXPECT_GT(Differ(run.Shot("golfer1.bmp"), run.Shot("golfer2.bmp"), 160, 158, 277, 177), 20);
  // The fifteenth club: the warning (amber) stands where the note was, and is gone a second on.
  const Screenshot warning = run.Shot("warning.bmp");
  const Screenshot after = run.Shot("nowarning.bmp");
  EXPECT_GT(Amber(warning, 446, 300, 604, 317), 40);
  EXPECT_LT(Amber(after, 446, 300, 604, 317), 5);

  // The file: her name (cut where the box's rule stopped it, at a word), female, the second
  // handicap kind with the handicap brought into its range (28.0 -> 22.0), the fourth shirt
  // (shirt palette entry 5), the bag of fourteen without the driver and with the 2-wood.
  const std::string file =
      testsupport::ReadFile((std::filesystem::path(run.start.path()) / "SAVED" / "PLAYERS" / "00000001.PLR").string());
  ASSERT_EQ(file.size(), 286u);
  EXPECT_EQ(std::string(file.c_str() + 8), "Jane Birdie");
  const auto byte = [&file](size_t at) { return static_cast<uint8_t>(file[at]); };
  EXPECT_EQ(byte(40) & 1, 0);             // detail 1: female
  EXPECT_EQ((byte(40) >> 4) & 3, 1);      // detail 5: the second kind
  EXPECT_EQ(byte(44) & 0x7F, 1);          // Helen, the first woman of golfers.ini
  EXPECT_EQ(byte(45), 5);                 // the shirt
  EXPECT_EQ(byte(46) | byte(47) << 8 | byte(48) << 16 | byte(49) << 24, 0x7FF16u);
  EXPECT_EQ(byte(50) | byte(51) << 8, 220);

  // Next turns from disabled to enabled once she is in the game, and her row appears there.
  const Screenshot saved = run.Shot("saved.bmp");
  const Screenshot added = run.Shot("added.bmp");
  EXPECT_GT(Differ(saved, added, 476, 410, 590, 434), 50);
  EXPECT_GT(Differ(saved, added, 362, 84, 590, 102), 50);

  // Play options: the hole-count panel shows for "choose holes" and goes with the front nine;
  // the Mulligans' value changes to the infinity sign.
  const Screenshot options = run.Shot("options.bmp");
  const Screenshot nine = run.Shot("nine.bmp");
  EXPECT_GT(Differ(options, nine, 300, 172, 520, 290), 5000);
  EXPECT_GT(Differ(nine, run.Shot("unlimited.bmp"), 548, 311, 591, 328), 10);

  // The quick-start button stored the set-up.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(run.start.path()) / "QCKSTART.SET"));

  // The first tee: blue sky where the options screen was dark.
  const Screenshot tee = run.Shot("tee.bmp");
  ASSERT_TRUE(tee.Valid());
  int sky = 0;
  for (int y = 50; y < 130; ++y) {
    for (int x = 0; x < 600; ++x) {
      const Bgr p = tee.At(x, y);
      sky += p.blue > 150 && p.blue > p.red ? 1 : 0;
    }
  }
  EXPECT_GT(sky, 5000);
}

// Play options' hole grid, holes chosen one by one: a cell out of play shows its hole's par in a
// colour of its own (par 3, 4 and 5), a cell in play the chosen rows' warm amber. On this screen
// green is what marks a chosen line (the tee and the holes list), so no cell out of play may
// read green either: the par 5 holes (4, 9, 13 and 18 of the demo course, its par table) were
// inked a pale green and read as still chosen after a player had clicked them out.
TEST_F(PlayerScreensRun, HolesClickedOutOfPlayNoLongerReadAsChosen) {
  shots::GameRun run;
  StartFolder(run);
  // The grid's cell of hole h (from 0): 22 x 16 at (302 + 24 (h mod 9), 175 + 20 (h div 9)).
  const auto cellX = [](int h) { return 302 + 24 * (h % 9); };
  const auto cellY = [](int h) { return 175 + 20 * (h / 9); };
  std::string script =
      "settle 30000\nclick 130 184\nsettle 30000\n"   // main menu: single round
      "click 552 403\nsettle 30000\n"                  // course select: next
      "click 552 362\nsettle 30000\n"                  // match set-up: next
      "click 200 286\nsettle 30000\n"                  // a new player
      "click 577 405\nsettle 30000\nclick 200 92\nsettle 30000\n"  // saved, into the game
      "click 532 422\nsettle 30000\n"                  // next: play options
      "click 230 260\nsettle 30000\n"                  // "Choose holes": all eighteen shown chosen
      "moveto 630 470\nsettle 30000\nshot all.bmp\n";
  // Holes 18 down to 2 out, the pointer moved off each after its click as a hand does.
  for (int h = 17; h >= 1; --h) {
    script += "click " + std::to_string(cellX(h) + 11) + " " + std::to_string(cellY(h) + 8) +
              "\nsettle 30000\nmoveto 630 470\nsettle 30000\n";
  }
  script += "shot one.bmp\nquit\n";
  run.Run(script, shots::kGameEnv);
  roads::Keep(run, "holegrid-", {"all.bmp", "one.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const Screenshot all = run.Shot("all.bmp");
  const Screenshot one = run.Shot("one.bmp");
  ASSERT_TRUE(all.Valid() && one.Valid());
  // Amber (255, 224, 140) and green-led ink, told apart from the greys, pale blue and the
  // panel's dark slate by which of red, green and blue leads and by how much.
  const auto amber = [](Bgr p) { return p.red > 200 && p.green > 170 && p.blue < p.green - 40; };
  const auto green = [](Bgr p) { return p.green > 120 && p.green > p.red + 30 && p.green > p.blue + 30; };
  for (int h = 0; h < 18; ++h) {
    SCOPED_TRACE("hole " + std::to_string(h + 1));
    const int x0 = cellX(h), y0 = cellY(h), x1 = x0 + 22, y1 = y0 + 16;
    EXPECT_GT(all.Count(x0, y0, x1, y1, amber), 8);
    if (h == 0) {
      EXPECT_GT(one.Count(x0, y0, x1, y1, amber), 8);
      continue;
    }
    // Out of play: its figure still drawn, in neither of the chosen colours.
    EXPECT_EQ(one.Count(x0, y0, x1, y1, amber), 0);
    EXPECT_EQ(one.Count(x0, y0, x1, y1, green), 0);
    EXPECT_GT(one.Count(x0, y0, x1, y1, [](Bgr p) { return p.red + p.green + p.blue > 330; }), 8);
  }
}

}  // namespace
