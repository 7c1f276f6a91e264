// The play of a hole through the whole program: the main menu's quick start on a set-up of one
// human player on one short hole of the demo course without wind; each shot a click on the
// swing button and a scripted swing. The shot flies (the golfer in his follow-through, the
// ball's trace over the photograph), comes to rest and opens the after-shot panel; continue
// goes on from where the ball lies, until the ball is in the hole and the hole ends on the
// score card. The same script gives the same strokes and resting places on every run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "screenshot.h"
#include "shotroads.h"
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

const std::map<std::string, std::string>& kEnv = shots::kGameEnv;

// A start folder with the demo course, player file 1 (made by the main menu's reset box, which
// a first run answers) and the quick start's set-up.
void PrepareQuickStart(shots::GameRun& run) {
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  run.Run("wait 300\nclick 176 164\nwait 500\nclick 256 257\nwait 2000\nquit\n", kEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  testsupport::WriteFile(run.start / "QCKSTART.SET", QuickStartFile(3));
  // The flight stays over the photograph it was struck from.
  roads::WriteFlightViewOptions(run, 0);
}

// Pixels that differ between two pictures inside a rectangle.
// The after-shot panel's place on the screen (its top strip from y 84).
constexpr int kPanelX0 = 205, kPanelY0 = 84, kPanelX1 = 435, kPanelY1 = 365;

class HolePlayRun : public shots::ReaderTest {};

// The swings of the hole, found by playing it: the drive over the green into the rough 18.4 m
// past the pin, a wedge back onto the green 9.5 m from it (0.64 to 0.92 all rest on the green),
// a long putt to 1.1 m (0.88 to 1.0 leave 2.2 to 0.1 m) and the short one in (0.35 to 0.55
// hole).
const testsupport::SwingScriptSpec kSwings[] = {roads::DriveOverTheGreen(), {.length = 0.76}, {.length = 0.94},
                                                {.length = 0.45}};
constexpr int kShots = 4;

// The script waits on each panel until it opens (cued by its result line).
std::vector<shots::GameRun::Cue> HoleCues() {
  std::vector<shots::GameRun::Cue> cues;
  for (size_t i = 0; i < static_cast<size_t>(kShots); ++i) cues.push_back({"play: result ", i + 1, "panel" + std::to_string(i)});
  return cues;
}

// Quick start; the hole's preview opens the hole and Esc ends it. Before each panel's
// screenshot the pointer goes to the corner: where the swing's last moves left it depends on
// how fast the machine read them. With `pictures` the tee, the first two shots in flight, each
// panel and the card are kept; the other run only reads the results.
std::string HoleScript(bool pictures) {
  std::string script = "wait 300\nclick 176 164\nwait 3000\nkey Escape\nwait 1500\nmoveto 630 5\nwait 500\n";
  // The road's swings were found with the driver; the tee hands the player an iron.
  script += roads::kDriverFromTheBag + "moveto 630 5\nwait 300\n";
  if (pictures) script += "shot tee.bmp\n";
  for (int i = 0; i < kShots; ++i) {
    const std::string n = std::to_string(i);
    script += "click 290 455\nwait 800\n" + testsupport::MakeSwingScript(kSwings[i]);
    if (pictures && i < 2) script += "wait 1000\nshot flight" + n + ".bmp\n";
    script += "until panel" + n + " 60000\nwait 500\nmoveto 630 5\nwait 300\n";
    if (pictures) script += "shot panel" + n + ".bmp\n";
    script += "click 306 344\nwait 1500\nmoveto 630 5\nwait 300\n";
  }
  return script + (pictures ? "wait 1000\nshot card.bmp\n" : "") + "quit\n";
}

// The two runs are independent programs in folders of their own: they play at the same time.
TEST_F(HolePlayRun, AHolePlaysFromTheFirstTeeShotByShotToTheScoreCardAndRepeats) {
  shots::GameRun runs[2];
  std::thread other([&runs] {
    PrepareQuickStart(runs[1]);
    runs[1].Run(HoleScript(false), kEnv, {"-wireplay"}, std::chrono::seconds(150), HoleCues());
  });
  PrepareQuickStart(runs[0]);
  runs[0].Run(HoleScript(true), kEnv, {"-wireplay"}, std::chrono::seconds(150), HoleCues());
  other.join();
  for (const shots::GameRun& run : runs) ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::GameRun& run = runs[0];
  roads::Keep(run, "hole-", {"tee.bmp", "flight0.bmp", "panel0.bmp", "panel3.bmp", "card.bmp"});
  const shots::Screenshot tee = run.Shot("tee.bmp");
  const shots::Screenshot flight = run.Shot("flight0.bmp");
  ASSERT_TRUE(tee.Valid() && flight.Valid());
  // The tee shot in flight: the golfer has swung through and the ball's trace crosses the
  // sky; the panel is not open yet.
  EXPECT_GT(Differ(tee, flight, 0, 60, 640, 420), 500);
  EXPECT_LT(Differ(tee, flight, kPanelX0 + 20, kPanelY0 + 20, kPanelX1 - 20, kPanelY0 + 60), 400);
  for (int i = 0; i < kShots; ++i) {
    SCOPED_TRACE(i);
    const shots::Screenshot panel = run.Shot("panel" + std::to_string(i) + ".bmp");
    ASSERT_TRUE(panel.Valid());
    // At rest the panel stands over the view.
    EXPECT_GT(Differ(tee, panel, kPanelX0, kPanelY0, kPanelX1, kPanelY1), 30000);
  }
  // The next shots start from where the ball lay: their flights begin in other views.
  const shots::Screenshot second = run.Shot("flight1.bmp");
  ASSERT_TRUE(second.Valid());
  EXPECT_GT(Differ(tee, second, 0, 60, 640, 420), 50000);
  // The card stands over the play screen once the ball is in.
  const shots::Screenshot card = run.Shot("card.bmp");
  ASSERT_TRUE(card.Valid());
  EXPECT_GT(Differ(run.Shot("panel3.bmp"), card, 0, 0, 640, 480), 150000);

  // Shot by shot, the stroke counter counts on from 1 and the ball ends in the hole with the
  // fourth; the same strokes and resting places on both runs.
  const std::vector<roads::Result> results[2] = {roads::Results(runs[0].output), roads::Results(runs[1].output)};
  ASSERT_EQ(results[0].size(), static_cast<size_t>(kShots)) << runs[0].output;
  ASSERT_EQ(results[1].size(), static_cast<size_t>(kShots)) << runs[1].output;
  for (int i = 0; i < kShots; ++i) {
    SCOPED_TRACE(i);
    const roads::Result& a = results[0][i];
    const roads::Result& b = results[1][i];
    EXPECT_EQ(a.strokes, static_cast<unsigned>(i + 1)) << a;
    EXPECT_TRUE(a.InPlay()) << a;
    EXPECT_EQ(a.LieClass() == 13, i + 1 == kShots) << a;
    EXPECT_EQ(a.strokes, b.strokes);
    EXPECT_EQ(a.lie, b.lie);
    EXPECT_DOUBLE_EQ(a.toPin, b.toPin);
  }
}

}  // namespace
