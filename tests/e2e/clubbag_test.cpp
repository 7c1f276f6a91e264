// The club bag as a player meets it, through the whole program: the quick start on the demo
// course's hole 3, on the tee. A click on the club button opens the bag with the club distance
// panel over it, a line a club with its name and greatest distance; a click on a line chooses
// that club: the club button names it and the golfer takes its stance. The test build prints
// the club in hand after a click on a line ("play: club N").
#include <gtest/gtest.h>

#include <string>

#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

class ClubBagRun : public shots::ReaderTest {};

// The club button (594, 441, its picture 46 x 39); the lines of the panel from (467, 328),
// 84 x 14 each, two to a row, rows 15 apart; a line's name in its left part, its distance
// from 55 pixels in.
constexpr int kClubButtonX = 615, kClubButtonY = 458;
int LineX(int i) { return 467 + 84 * (i % 2); }
int LineY(int i) { return 328 + 15 * (i / 2); }

// The pixels of a box that a light text colour has painted: the texts are cream on the bag's
// dark blue field, the chosen line's green.
int Ink(const shots::Screenshot& s, int x0, int y0, int x1, int y1) {
  return s.Count(x0, y0, x1, y1, [](const shots::Bgr& p) { return p.red + p.green + p.blue > 400; });
}
int Green(const shots::Screenshot& s, int x0, int y0, int x1, int y1) {
  return s.Count(x0, y0, x1, y1,
                 [](const shots::Bgr& p) { return p.green > p.red + 40 && p.green > p.blue + 40; });
}

TEST_F(ClubBagRun, TheBagListsTheClubsAndALineChoosesItsClub) {
  shots::GameRun run;
  roads::Prepare(run, {});
  roads::Script script;
  std::string text = script.Text();
  text.erase(text.size() - 5);  // "quit\n": the bag follows
  // The tee of this par 3 hands the player an iron; the first line, the driver (club 0), is the
  // one chosen here: its stance is far from any iron's.
  const int line = 0;
  text += "until ready 30000\nmoveto 630 5\nwait 300\nshot tee.bmp\n";
  text += "click " + std::to_string(kClubButtonX) + " " + std::to_string(kClubButtonY) +
          "\nwait 1000\nmoveto 630 5\nwait 300\nshot bag.bmp\n";
  text += "click " + std::to_string(LineX(line) + 30) + " " + std::to_string(LineY(line) + 7) +
          "\nuntil club 10000\nwait 500\nmoveto 630 5\nwait 300\nshot chosen.bmp\nquit\n";
  run.Run(text, roads::kEnv, {"-wireplay"}, std::chrono::seconds(90),
          {{"play: ready ", 1, "ready"}, {"play: club ", 1, "club"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "clubbag-", {"tee.bmp", "bag.bmp", "chosen.bmp"});
  EXPECT_NE(run.output.find("play: club 0\n"), std::string::npos) << run.output;

  const shots::Screenshot tee = run.Shot("tee.bmp");
  const shots::Screenshot bag = run.Shot("bag.bmp");
  const shots::Screenshot chosen = run.Shot("chosen.bmp");
  ASSERT_TRUE(tee.Valid() && bag.Valid() && chosen.Valid());
  // Fourteen lines, each with its name and its distance written.
  for (int i = 0; i < 14; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(Ink(bag, LineX(i) + 14, LineY(i), LineX(i) + 52, LineY(i) + 14), 10) << "name";
    EXPECT_GT(Ink(bag, LineX(i) + 55, LineY(i), LineX(i) + 80, LineY(i) + 14), 10) << "distance";
  }
  // One line is marked, the club the tee chose (an iron, not the driver); after the click the
  // mark has moved from it to the driver's line.
  auto marked = [](const shots::Screenshot& s, int i) {
    return Green(s, LineX(i) + 14, LineY(i), LineX(i) + 80, LineY(i) + 14) > 10;
  };
  int teeLine = -1;
  for (int i = 0; i < 14; ++i) {
    if (marked(bag, i)) {
      EXPECT_EQ(teeLine, -1) << "a second marked line " << i;
      teeLine = i;
    }
  }
  ASSERT_GT(teeLine, 2) << "the tee's club is an iron";
  EXPECT_FALSE(marked(bag, line));
  EXPECT_TRUE(marked(chosen, line));
  EXPECT_FALSE(marked(chosen, teeLine));
  // The club button names the new club, and the golfer stands to it.
  EXPECT_GT(roads::Differ(bag, chosen, 594, 441, 640, 480), 20) << "club button";
  EXPECT_GT(roads::Differ(bag, chosen, 300, 250, 440, 400), 100) << "golfer";
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
