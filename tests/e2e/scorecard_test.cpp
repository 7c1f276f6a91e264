// The score card on the real screen: the test build's score-card screen shows a fixture game of
// four players after seven holes on the group page; the page button switches to the standings
// and back, and the hole slider's right arrow scrolls the holes. And the end of a real game: a
// one-hole quick start played out, the card's two pages, and continue back to the main menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "quickstartset.h"
#include "screenshot.h"
#include "shotroads.h"
#include "support/swingscript.h"

namespace {

// Pixels near a colour (each channel within 24 of it).
int Near(const shots::Screenshot& s, int x0, int y0, int x1, int y1, int r, int g, int b) {
  return s.Count(x0, y0, x1, y1, [=](const shots::Bgr& p) {
    return std::abs(p.red - r) < 24 && std::abs(p.green - g) < 24 && std::abs(p.blue - b) < 24;
  });
}

#ifdef TEEMARK_TEST_BUILD

class ScoreCardScreen : public shots::ReaderTest {};

TEST_F(ScoreCardScreen, GroupPageStandingsAndBack) {
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  // The page button at 404, 453; the hole slider's right arrow at its right end (240 + 311).
  run.Run(
      "moveto 630 300\nsettle 30000\nshot group.bmp\n"
      "click 440 464\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot standings.bmp\n"
      "click 440 464\nsettle 30000\nmoveto 630 300\nsettle 30000\nshot back.bmp\n"
      "quit\n",
      shots::TestScreenEnv("scorecard"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot group = run.Shot("group.bmp");
  const shots::Screenshot standings = run.Shot("standings.bmp");
  const shots::Screenshot back = run.Shot("back.bmp");
  ASSERT_TRUE(group.Valid());
  ASSERT_TRUE(standings.Valid());
  ASSERT_TRUE(back.Valid());
  // The grid's hole cells (x 234 to 522) hold scores in the colours of the score against par:
  // the fixture has an eagle (coral), birdies (orange) and bogeys (light blue).
  EXPECT_GT(Near(group, 234, 100, 522, 300, 255, 120, 110), 5);
  EXPECT_GT(Near(group, 234, 100, 522, 300, 255, 190, 90), 5);
  EXPECT_GT(Near(group, 234, 100, 522, 300, 150, 205, 255), 5);
  // The standings: another title and one row a player, no par rows; back again it is the group
  // page as it was.
  EXPECT_GT(Differ(group, standings, 60, 5, 260, 32), 100);
  EXPECT_GT(Differ(group, standings, 13, 60, 610, 420), 5000);
  EXPECT_EQ(Differ(group, back, 0, 0, 640, 440), 0);
}

#endif

class ScoreCardEndOfGame : public shots::ReaderTest {};

TEST_F(ScoreCardEndOfGame, AOneHoleGameEndsOnTheCardAndContinueGoesBackToTheMainMenu) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  const std::map<std::string, std::string> env = shots::kGameEnv;
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  // A first run answers the main menu's reset box, which makes player file 1.
  run.Run("settle 30000\nmoveto 630 5\nsettle 30000\nshot menu0.bmp\nclick 176 164\nsettle 30000\nclick 256 257\n"
          "settle 30000\nquit\n",
          env);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // One player (file 1, a human) on hole 3, a par 3.
  testsupport::WriteFile(run.start / "QCKSTART.SET", shots::QuickStartSet({3}, {{1, 2}}));
  // Quick start; Esc ends the hole's preview. Four planned shots hole out, a bogey by design:
  // the tee shot to 8 m short of the pin, putts to 1 m and 0.3 m short, and the last at the hole
  // (the test build's "plan" verb); each shot's panel is closed by its continue.
  // The script waits on the program: the preview on its cues, each address and panel until its
  // line is printed, the card until the hole's end is, each page until it is drawn ("settle").
  std::vector<shots::GameRun::Cue> cues = {{"play: ready ", 1, "tee"}};
  std::string script = "settle 30000\nclick 176 164\n" + std::string(shots::kPreviewSkipped) +
                       "until tee 60000\nmoveto 630 5\nsettle 30000\nshot tee.bmp\n";
  int shot = 0;
  for (const char* target : {"plan pin 8", "plan pin 1", "plan pin 0.3", "plan"}) {
    ++shot;
    const std::string panel = "panel" + std::to_string(shot), ready = "ready" + std::to_string(shot);
    cues.push_back({"play: result ", static_cast<size_t>(shot), panel});
    script += std::string(target) + "\nuntil " + panel + " 90000\nsettle 30000\nclick 306 344\n";
    // The next address (the first was the tee's), but after the last shot the card.
    if (shot < 4) {
      cues.push_back({"play: ready ", static_cast<size_t>(shot + 1), ready});
      script += "until " + ready + " 60000\nmoveto 630 5\nsettle 30000\n";
    }
  }
  cues.push_back({"play: card hole ", 1, "card"});
  // The card's group page; continue (the tab at the bottom right) turns to the standings, as
  // the round is over; continue again ends the game.
  script += "until card 60000\nmoveto 630 5\nsettle 30000\nshot group.bmp\nclick 576 470\nsettle 30000\n"
            "moveto 630 5\nsettle 30000\nshot standings.bmp\n"
            "click 576 470\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot menu.bmp\nquit\n";
  run.Run(script, env, {"-wireplay"}, std::chrono::seconds(240), cues);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Four shots, the last holed: a score of 4.
  const std::vector<roads::Result> results = roads::Results(run.output);
  ASSERT_EQ(results.size(), 4u) << run.output;
  EXPECT_EQ(results[3].strokes, 4u) << results[3];
  EXPECT_EQ(results[3].LieClass(), 13u) << results[3];
  for (int i = 0; i < 3; ++i) EXPECT_NE(results[i].LieClass(), 13u) << results[i];
  const shots::Screenshot menu0 = run.Shot("menu0.bmp");
  const shots::Screenshot tee = run.Shot("tee.bmp");
  const shots::Screenshot group = run.Shot("group.bmp");
  const shots::Screenshot standings = run.Shot("standings.bmp");
  const shots::Screenshot menu = run.Shot("menu.bmp");
  for (const auto* shot : {&menu0, &tee, &group, &standings, &menu}) ASSERT_TRUE(shot->Valid());
  // The group page: the player's line in the grid (x 13 to 620 from y 129), not the play
  // screen's plan view (at 10, 100 on the tee), whose blink must not paint over the card.
  EXPECT_GT(Differ(tee, group, 10, 100, 122, 300), 15000);
  // A score of 4 on the par 3 (a bogey): light blue in the hole's cell (the first column).
  EXPECT_GT(Near(group, 234, 140, 266, 162, 150, 205, 255), 5);
  // The standings: another title and page; the main menu after it is the one the game began
  // with (its title and menu panel).
  EXPECT_GT(Differ(group, standings, 60, 5, 260, 32), 100);
  EXPECT_GT(Differ(group, standings, 13, 60, 610, 420), 3000);
  EXPECT_EQ(Differ(menu0, menu, 100, 20, 540, 110), 0);
  EXPECT_GT(Differ(standings, menu, 0, 0, 640, 480), 100000);
}

}  // namespace
