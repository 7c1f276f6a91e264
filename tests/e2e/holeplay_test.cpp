// The play of a hole through the whole program: the main menu's quick start on a set-up of one
// human player on one short hole of the demo course without wind, a click on the swing button
// and a scripted swing. The shot flies (the golfer in his follow-through, the ball's trace over
// the photograph), comes to rest and opens the after-shot panel; continue takes it away. The
// same script gives the same shot and the same panel on every run.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "screenshot.h"
#include "support/swingscript.h"

namespace {

// The quick start's set-up as the game writes it (a plain text is read as well as an
// enciphered one): course 3, stroke play, no mulligans or gimmes, hole 3 (a par 3) alone, no
// wind, player file 1, a human.
std::string QuickStartFile(int hole) {
  return "Quickstart Version=1.02\r\nCourseID=3\r\nMatchVersion=2.02\r\nMatchType=0\r\nTees=1\r\n"
         "Mulligans=0\r\nGimmies=0\r\nHole Selection=0\r\nRandomise Holes=0\r\nNumber Of Holes=1\r\n"
         "Wind Speed=0\r\nWind Variability=0\r\nWeather Dryness=66\r\nUse Handicaps=0\r\n"
         "Play For Handicaps=0\r\nPlayable Holes=" + std::to_string(hole) + "\r\nNumber Of Players=1\r\n"
         "PlayerFileNr=00000001\r\nPlayerType=002\n";
}

const std::map<std::string, std::string> kEnv = {{"TEEMARK_PIXEL_FORMAT", "565"},
                                                 {"TEEMARK_FIXED_TIME", "1000000"}};

// A start folder with the demo course, player file 1 (made by the main menu's reset box, which
// a first run answers) and the quick start's set-up.
void PrepareQuickStart(shots::GameRun& run) {
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  run.Run("wait 300\nclick 176 164\nwait 500\nclick 256 257\nwait 2000\nquit\n", kEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  testsupport::WriteFile(run.start / "QCKSTART.SET", QuickStartFile(3));
}

// Pixels that differ between two pictures inside a rectangle.
int Differ(const shots::Screenshot& a, const shots::Screenshot& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
  }
  return n;
}

// The after-shot panel's place on the screen (its top strip from y 84).
constexpr int kPanelX0 = 205, kPanelY0 = 84, kPanelX1 = 435, kPanelY1 = 365;

class HolePlayRun : public shots::ReaderTest {};

TEST_F(HolePlayRun, TheSwingButtonPlaysAShotToThePanelAndContinueGoesOn) {
  testsupport::SwingScriptSpec spec;
  spec.length = 0.95;
  // Quick start; the hole's preview opens the hole and Esc ends it; at address a click on the
  // swing button, then the swing; a second after the swing the ball is in the air; a few
  // seconds later the panel is open; continue (the panel's OK) takes it away.
  const std::string script = "wait 300\nclick 176 164\nwait 3000\nkey Escape\nwait 1500\n"
                             "moveto 630 5\nwait 500\nshot tee.bmp\n"
                             "click 290 455\nwait 800\n" + testsupport::MakeSwingScript(spec) +
                             "wait 1000\nshot flight.bmp\nwait 6000\nshot panel.bmp\n"
                             "click 306 344\nwait 3000\nshot next.bmp\nquit\n";
  std::vector<shots::Screenshot> panels;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    shots::GameRun run;
    PrepareQuickStart(run);
    run.Run(script, kEnv);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const shots::Screenshot tee = run.Shot("tee.bmp");
    const shots::Screenshot flight = run.Shot("flight.bmp");
    const shots::Screenshot panel = run.Shot("panel.bmp");
    const shots::Screenshot next = run.Shot("next.bmp");
    ASSERT_TRUE(tee.Valid() && flight.Valid() && panel.Valid() && next.Valid());
    // In flight: the golfer has swung through and the ball's trace crosses the sky, but the
    // panel is not open yet.
    EXPECT_GT(Differ(tee, flight, 0, 60, 640, 420), 500);
    EXPECT_LT(Differ(tee, flight, kPanelX0 + 20, kPanelY0 + 20, kPanelX1 - 20, kPanelY0 + 60), 400);
    // At rest the panel stands over the view.
    EXPECT_GT(Differ(tee, panel, kPanelX0, kPanelY0, kPanelX1, kPanelY1), 30000);
    // Continue takes it away: the view shows again where it stood.
    EXPECT_GT(Differ(panel, next, kPanelX0, kPanelY0, kPanelX1, kPanelY1), 30000);
    panels.push_back(panel);
  }
  // The same strokes and the same resting place: the panel's lengths and lie read alike.
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(Differ(panels[0], panels[1], kPanelX0, kPanelY0, kPanelX1, kPanelY1), 0);
}

}  // namespace
