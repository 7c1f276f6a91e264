// The play screen on the real screen: the test build's "play" screen stands a new player on the
// back tee of the demo course's first hole and enters the play screen. Shot headless, the panels
// stand where the screen puts them over the photograph, and a click on the club button opens the
// club bag with its club distance panel.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using shots::Bgr;

// The panels are slate with a gold rim: dark, bluish-grey pixels; the photograph round them is
// grass or sky.
bool Slate(const Bgr& p) { return p.red < 90 && p.green < 100 && p.blue < 120 && p.blue >= p.red; }

int CountSlate(const shots::Screenshot& shot, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += Slate(shot.At(x, y)) ? 1 : 0;
  }
  return n;
}

class PlayScreen : public shots::ReaderTest {};

TEST_F(PlayScreen, PanelsStandRoundThePhotographAndTheClubButtonOpensTheBag) {
  UseFormat(true);
  shots::GameRun run;
  for (const char* folder : {"cd", "coursexx", "course03", "aidata"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder,
                                              run.start / folder);
  }
  run.Run("wait 3000\nshot before.bmp\nclick 615 455\nwait 600\nshot bag.bmp\nquit\n",
          shots::TestScreenEnv("play"));
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot before = run.Shot("before.bmp");
  const shots::Screenshot bag = run.Shot("bag.bmp");
  ASSERT_TRUE(before.Valid() && bag.Valid()) << run.output;

  // The name plate (40..340 x 7..45) and the wind panel (524..616 x 7..39) are mostly panel.
  EXPECT_GT(CountSlate(before, 60, 10, 200, 20), 140 * 10 / 2);
  EXPECT_GT(CountSlate(before, 530, 10, 560, 36), 30 * 26 / 2);
  // The club bag (460..640 x 325..440) is closed before the click and open after it; its 14
  // lines (two columns of seven) stand on the bag's dark field.
  EXPECT_LT(CountSlate(before, 470, 340, 630, 430), 160 * 90 / 10);
  EXPECT_GT(CountSlate(bag, 470, 340, 630, 430), 160 * 90 / 2);
}

bool Whitish(const Bgr& p) { return p.red > 200 && p.green > 200 && p.blue > 200; }

// The leftmost whitish column in the rectangle, -1 when there is none.
int LeftmostWhite(const shots::Screenshot& shot, int x0, int y0, int x1, int y1) {
  for (int x = x0; x < x1; ++x) {
    for (int y = y0; y < y1; ++y) {
      if (Whitish(shot.At(x, y))) return x;
    }
  }
  return -1;
}

// The course and the golfers (a club chosen or an aim changed loads him).
shots::GameRun& PlayRun(shots::GameRun& run) {
  shots::LinkCourseData(run);
  return run;
}

const std::map<std::string, std::string> kPlayEnv = {
    {"TEEMARK_TEST_SCREEN", "play"}, {"TEEMARK_PIXEL_FORMAT", "565"}, {"TEEMARK_FIXED_TIME", "1000000"}};

// The stance panel from the chip bar: each click on the open-stance button moves the feet 4
// stance steps apart (the right foot one pixel to the right per step of 4), until the stance
// stands at 16, where a fifth click changes nothing. A line of the club distance panel chosen
// changes the club's name on the club button.
TEST_F(PlayScreen, TheStanceButtonsMoveTheFeetAndALineChoosesTheClub) {
  UseFormat(true);
  shots::GameRun run;
  PlayRun(run).Run(
      "wait 3000\nclick 615 455\nwait 600\n"  // the bag
      "click 622 310\nwait 600\nmoveto 300 200\nwait 200\nshot s0.bmp\n"  // the stance panel
      "click 484 267\nwait 300\nclick 484 267\nwait 300\nclick 484 267\nwait 300\nclick 484 267\nwait 400\n"
      "moveto 300 200\nwait 200\nshot s4.bmp\n"
      "click 484 267\nwait 400\nmoveto 300 200\nwait 200\nshot s5.bmp\n"
      "click 622 310\nwait 400\n"  // the stance panel closes again
      "click 590 410\nwait 800\nmoveto 300 200\nwait 200\nshot line.bmp\nquit\n",
      kPlayEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot s0 = run.Shot("s0.bmp"), s4 = run.Shot("s4.bmp"), s5 = run.Shot("s5.bmp");
  const shots::Screenshot line = run.Shot("line.bmp");
  ASSERT_TRUE(s0.Valid() && s4.Valid() && s5.Valid() && line.Valid()) << run.output;
  // The right foot (white on the panel's green, at x 492 + stance / 4).
  const int right0 = LeftmostWhite(s0, 480, 280, 520, 300);
  ASSERT_GE(right0, 490);
  EXPECT_LE(right0, 494);
  EXPECT_EQ(LeftmostWhite(s4, 480, 280, 520, 300), right0 + 4);
  EXPECT_GT(Differ(s0, s4, 470, 250, 520, 276), 20) << "the left foot turns and moves too";
  EXPECT_EQ(Differ(s4, s5, 460, 238, 640, 302), 0) << "16 is the widest stance";
  // The club button's name: 1W before, another club after the line's click.
  EXPECT_GT(Differ(s5, line, 596, 448, 634, 464), 10);
}

// Dragging on the view moves the aim marker with the pointer (12 pixels left of it), kept 12
// pixels inside the view; after the release the marker goes and the pointer stands free at the
// new aim.
TEST_F(PlayScreen, DraggingOnTheViewMovesTheAimMarker) {
  UseFormat(true);
  shots::GameRun run;
  PlayRun(run).Run(
      "wait 3000\nshot before.bmp\nmoveto 320 250\ndown left\nwait 300\n"
      "moveto 380 250\nwait 400\nshot held.bmp\n"
      "moveto 639 250\nwait 400\nshot edge.bmp\n"
      "up left\nwait 500\nshot after.bmp\nquit\n",
      kPlayEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot before = run.Shot("before.bmp"), held = run.Shot("held.bmp");
  const shots::Screenshot edge = run.Shot("edge.bmp"), after = run.Shot("after.bmp");
  ASSERT_TRUE(before.Valid() && held.Valid() && edge.Valid() && after.Valid()) << run.output;
  EXPECT_EQ(MarkerColumns(before, before).first, -1) << "no marker before the drag";
  // The marker is 24 pixels wide, its left edge 12 left of the aim.
  EXPECT_EQ(MarkerColumns(held, before), std::make_pair(368, 391));
  // Dragged past the view's right edge, the aim stops 12 inside it (x 628).
  EXPECT_EQ(MarkerColumns(edge, before), std::make_pair(616, 639));
  EXPECT_EQ(MarkerColumns(after, before).first, -1) << "the marker goes at the release";
}

// Esc while the aiming cross is up takes it down at once and leaves the aim as it was: the release of
// the drag's button after it sets nothing, no question of quitting comes, and the next drag
// starts from the old aim (the marker 12 pixels left of x 320, where the first drag began),
// not from where the cross stood when Esc came (x 380). The first click on Options after that
// opens the in-game menu: the drag's press, taken back by Esc, holds no button down.
TEST_F(PlayScreen, EscWithTheAimingCrossUpTakesItDownAndKeepsTheAim) {
  UseFormat(true);
  shots::GameRun run;
  PlayRun(run).Run(
      // While the button is held the window loop is never idle: the drag's steps are paced as
      // the drag test's are.
      "wait 3000\nsettle 30000\nshot before.bmp\nmoveto 320 250\ndown left\nwait 300\n"
      "moveto 380 250\nwait 400\nshot held.bmp\n"
      "key Escape\nwait 300\nshot pressed.bmp\nup left\nsettle 30000\nmoveto 320 250\nsettle 30000\nshot escaped.bmp\n"
      "down left\nwait 400\nshot again.bmp\nkey Escape\nup left\nsettle 30000\nclick 40 460\nsettle 30000\nquit\n",
      kPlayEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("play: menu rows "), std::string::npos) << "the first click on Options opens the menu";
  const shots::Screenshot before = run.Shot("before.bmp"), held = run.Shot("held.bmp");
  const shots::Screenshot escaped = run.Shot("escaped.bmp"), again = run.Shot("again.bmp");
  const shots::Screenshot pressed = run.Shot("pressed.bmp");
  ASSERT_TRUE(before.Valid() && held.Valid() && escaped.Valid() && again.Valid() && pressed.Valid()) << run.output;
  EXPECT_EQ(MarkerColumns(held, before), std::make_pair(368, 391));
  // The cross goes as Esc is pressed, the button still held: it once stayed up until the
  // release, and Esc looked dead.
  EXPECT_EQ(MarkerColumns(pressed, before).first, -1) << "Esc takes the cross down at once";
  EXPECT_EQ(MarkerColumns(escaped, before).first, -1) << "Esc takes the cross down";
  // No quit question over the view: where its box would stand (from 180, 150) the photograph
  // shows as before.
  EXPECT_LT(Differ(escaped, before, 185, 155, 300, 200), 50);
  EXPECT_EQ(MarkerColumns(again, before), std::make_pair(308, 331)) << "the aim is still x 320";
}

// What the game says of one press on the view: where the cross stood last while the button was
// held ("play: aim cross X") and the aim the release set ("play: aim set X").
struct AimPress {
  int start = -1;  // where the cross came up
  int cross = -1;  // where it stood last
  int aim = -1;
};

std::vector<AimPress> AimPresses(const std::string& output) {
  std::vector<AimPress> presses;
  AimPress now;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    int x = 0;
    if (std::sscanf(line.c_str(), "play: aim cross %d", &x) == 1) {
      if (now.start < 0) now.start = x;
      now.cross = x;
    }
    if (std::sscanf(line.c_str(), "play: aim set %d", &x) == 1) {
      now.aim = x;
      presses.push_back(now);
      now = AimPress{};
    }
  }
  return presses;
}

// Presses on the view, one after the other: the cross comes up where the press is and follows
// the pointer from there, and the release sets the aim where the cross stands, so a click without
// a drag aims where the player clicked. The play screen's golfer aims at x 320 at first. Measured
// from the press after the pointer's jump to the aim point, the jump counted as a move: a press
// 120 left of the aim put the cross, and the click's aim, 120 right of it (the mirror).
TEST_F(PlayScreen, APressBringsTheCrossUpUnderThePointerAndItFollowsTheHand) {
  UseFormat(true);
  struct Case {
    const char* what;
    int press;
    int dragTo;  // -1: released where pressed, without a move
    int cross;   // where the cross stood last, worked out from the rule above
    int aim;
  };
  const std::vector<Case> cases = {
      {"a click on the aim point", 320, -1, 320, 320},
      {"a click left of the aim", 200, -1, 200, 200},
      {"a click right of the aim (200)", 500, -1, 500, 500},
      {"a press left of the aim (500), dragged to 260", 200, 260, 260, 260},
      {"a press right of the aim (260), dragged to 560", 500, 560, 560, 560},
      {"a press on the aim (560), dragged to 100", 560, 100, 100, 100},
  };
  std::string script = "wait 3000\nsettle 30000\n";
  for (const Case& c : cases) {
    // While the button is held the window loop is never idle: the steps are paced as the drag
    // test's are.
    script += "moveto " + std::to_string(c.press) + " 250\nsettle 30000\ndown left\nwait 300\n";
    if (c.dragTo >= 0) script += "moveto " + std::to_string(c.dragTo) + " 250\nwait 300\n";
    script += "up left\nsettle 30000\n";
  }
  shots::GameRun run;
  PlayRun(run).Run(script + "quit\n", kPlayEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<AimPress> presses = AimPresses(run.output);
  ASSERT_EQ(presses.size(), cases.size()) << run.output;
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(presses[i].start, cases[i].press) << "where the cross came up";
    EXPECT_EQ(presses[i].cross, cases[i].cross) << "where the cross stood";
    EXPECT_EQ(presses[i].aim, cases[i].aim) << "where the golfer aims after the release";
  }
}

}  // namespace

#endif
