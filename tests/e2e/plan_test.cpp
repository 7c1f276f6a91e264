// The plan view on its test screen: the plan picture in window 218 with the pin and ball
// markers at their projected places, the aim arrow, the ball marker changing size between
// shots 500 ms apart, and a click on the fairway setting the target.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "screenshot.h"
#include "shotroads.h"
#include "winlog.h"

namespace {

using winlog::LogLine;
using winlog::ParseLog;

bool Same(const shots::Bgr& a, const shots::Bgr& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class PlanView : public shots::ReaderTest {};

TEST_F(PlanView, ThePlanWindowShowsTheHoleWithItsMarkersAndTakesATarget) {
  SKIP_UNLESS_TEST_BUILD();
  shots::GameRun run;
  for (const char* folder : {"cd", "coursexx", "course03", "aidata"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder,
                                              run.start / folder);
  }
  run.Run(
      "wait 1500\n"
      "moveto 600 40\n"
      "shot p1.bmp\n"
      "wait 500\n"
      "shot p2.bmp\n"
      "wait 500\n"
      "shot p3.bmp\n"
      "click 60 200\n"  // the fairway in the middle of the plan
      "wait 300\n"
      "quit\n",
      {{"TEEMARK_TEST_SCREEN", "plan"}, {"TEEMARK_FIXED_TIME", "1000000"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<LogLine> log = ParseLog(run.output);
  ASSERT_FALSE(log.empty());
  ASSERT_EQ(log.front().wid, 218u);
  const int pinX = static_cast<int>(log.front().wParam & 0xFFFF);
  const int pinY = static_cast<int>(log.front().wParam >> 16);
  const int ballX = static_cast<int>(log.front().lParam & 0xFFFF);
  const int ballY = static_cast<int>(log.front().lParam >> 16);
  // Both inside the plan window at (10, 100), 112 x 200; the pin far up, the tee near the foot.
  EXPECT_TRUE(pinX > 10 && pinX < 121 && pinY > 100 && pinY < 200) << pinX << "," << pinY;
  EXPECT_TRUE(ballX > 10 && ballX < 121 && ballY > 200 && ballY < 299) << ballX << "," << ballY;

  const shots::Screenshot shots[3] = {run.Shot("p1.bmp"), run.Shot("p2.bmp"), run.Shot("p3.bmp")};
  for (const auto& shot : shots) ASSERT_TRUE(shot.Valid()) << run.output;
  // The pin marker: a dark pole rising from the pin.
  const shots::Bgr pole = shots[0].At(pinX, pinY - 4);
  EXPECT_LT(pole.red + pole.green + pole.blue, 150);
  // The ball marker changes size: two pixels from its centre it is drawn in one shot and not
  // in the next.
  int changes = 0;
  for (int i = 0; i + 1 < 3; ++i) {
    changes += Same(shots[i].At(ballX - 2, ballY - 2), shots[i + 1].At(ballX - 2, ballY - 2)) ? 0 : 1;
  }
  EXPECT_GE(changes, 1);
  // The aim arrow runs up from the ball toward the pin: the same colour along the way.
  const shots::Bgr arrow = shots[0].At(ballX, ballY - 20);
  EXPECT_TRUE(Same(arrow, shots[0].At(ballX, ballY - 40)));
  // The picture outside the window is the photograph, not the plan.
  EXPECT_FALSE(Same(shots[0].At(130, 150), shots[0].At(60, 150)));

  // The click set a target on a surface of the hole.
  EXPECT_EQ(log.back().wid, 200u);
  EXPECT_EQ(log.back().wParam, 1u);
  EXPECT_NE(log.back().lParam, 0u);
  // For the target's view the play screen's controls stepped aside (hide, show, disable,
  // enable to window 200, in that order), and the way back (266) was shown and told (command 6
  // with 1); with one player it stays disabled.
  std::vector<std::pair<unsigned, unsigned>> sent;
  for (const LogLine& line : log) {
    if (line.msg != 15 && line.wid != 218) sent.push_back({line.wid, line.msg});
  }
  const std::vector<std::pair<unsigned, unsigned>> expected = {
      {200, 40}, {200, 96}, {200, 24}, {200, 6}, {266, 96}, {266, 273}};
  EXPECT_EQ(sent, expected);
  for (const LogLine& line : log) {
    if (line.wid == 266 && line.msg == 273) {
      EXPECT_EQ(line.wParam, 6u);
      EXPECT_EQ(line.lParam, 1u);
    }
  }
}

}  // namespace

#ifdef TEEMARK_TEST_BUILD

// Pixels that differ between two screenshots in a rectangle.
int Changed(const shots::Screenshot& a, const shots::Screenshot& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += Same(a.At(x, y), b.At(x, y)) ? 0 : 1;
  }
  return n;
}

// The in-game menu on the first tee (its button at 40, 462; rows from the bottom at 420 upward,
// 23 apart: quit, options, Plan view at 374, Pin photos at 351, the preview; each row's text
// 94 x 19 at 32, y + 3). Plan view hides the plan inset and a second Plan view brings it back;
// Pin photos on the tee, where no photograph shows the green's grid, says what it did.
TEST(PlanViewMenu, PlanViewTwiceBringsTheInsetBackAndPinPhotosOnTheTeeSaysSo) {
  shots::GameRun run;
  roads::Prepare(run, {});
  roads::Script script;
  script.Until("play: ready ", 1).Shot("before.bmp");
  script.Click(40, 462).Click(79, 385).Shot("off.bmp");
  script.Click(40, 462).Click(79, 385).Shot("on.bmp");
  script.Click(40, 462).Click(79, 362).Shot("pin.bmp");
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "planmenu-", {"before.bmp", "off.bmp", "on.bmp", "pin.bmp"});
  const shots::Screenshot before = run.Shot("before.bmp"), off = run.Shot("off.bmp"), on = run.Shot("on.bmp"),
                         pin = run.Shot("pin.bmp");
  ASSERT_TRUE(before.Valid() && off.Valid() && on.Valid() && pin.Valid()) << run.output;
  // The inset: window 218 at the left, about 110 x 200 of the hole's plan from (10, 100).
  EXPECT_GT(Changed(before, off, 12, 102, 120, 298), 2000) << "Plan view did not hide the inset";
  EXPECT_LT(Changed(before, on, 12, 102, 120, 298), 200) << "a second Plan view did not bring it back";
  // Pin photos on the tee: a message over the middle of the screen.
  EXPECT_GT(Changed(on, pin, 160, 160, 480, 320), 5000) << "Pin photos on the tee showed nothing";
}

#endif  // TEEMARK_TEST_BUILD
