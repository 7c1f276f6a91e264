// The hall of fame through the whole program: a tee shot played from the quick start is saved
// from the after-shot panel; the round is quit; the hall of fame lists the shot as "Shot 1",
// its details fill, Replay plays it again on the play screen and ends on the after-shot panel
// with the same result lines as the shot itself had; its continue returns to the saved-shot
// page with the shot still chosen. The credits roll upward while they are shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "quickstartset.h"
#include "screenshot.h"
#include "shotroads.h"

namespace {

const std::map<std::string, std::string>& kEnv = shots::kGameEnv;

// Where things stand on the screen: the after-shot panel's result lines (strokes, shot length,
// distance to the pin, lie); the hall's saved-shot details box; the credits' page.
constexpr int kLinesX0 = 215, kLinesY0 = 104, kLinesX1 = 432, kLinesY1 = 172;
constexpr int kDetailsX0 = 338, kDetailsY0 = 58, kDetailsX1 = 616, kDetailsY1 = 300;
constexpr int kCreditsX0 = 340, kCreditsY0 = 74, kCreditsX1 = 610, kCreditsY1 = 400;

class HallOfFameRun : public shots::ReaderTest {};

TEST_F(HallOfFameRun, ASavedShotIsListedReplayedAndTheHallComesBack) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  // A first run answers the main menu's reset box, which makes player file 1.
  run.Run("settle 30000\nclick 176 164\nsettle 30000\nclick 256 257\nsettle 30000\nquit\n", kEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Hole 3 (a par 3) alone, player file 1, a human.
  testsupport::WriteFile(run.start / "QCKSTART.SET", shots::QuickStartSet({3}, {{1, 2}}));

  // Quick start, the preview ended with Esc, the tee shot (planned towards 8 m short of the
  // pin, so that it rests in play and can be saved); save shot (254) on the panel; Esc
  // asks to quit the round and Yes returns to the main menu; the hall of fame (menu entry 8),
  // its Shots button, the first line, Replay; the replay's panel; its OK; the credits. The
  // script waits on the two panels until they open (cued by the lines the test build prints),
  // and takes the replay's screenshot in its flight's first frame (the program's cue "flight";
  // the tee shot's own is taken as it flies, so that the replay's is the next). Each click
  // that opens a screen or a box is followed by the program's settling ("settle").
  run.Run("settle 30000\nclick 176 164\n" + std::string(shots::kPreviewSkipped) + "plan pin 8\ncue flight 90000\n"
              "until shot 90000\nsettle 30000\nshot panel.bmp\nclick 285 276\nsettle 30000\n"
              "key Escape\nsettle 30000\nclick 266 237\nsettle 30000\n"
              "click 150 353\nsettle 30000\nclick 240 414\nsettle 30000\nclick 100 108\nsettle 30000\n"
              "moveto 630 5\nsettle 30000\nshot details.bmp\n"
              "click 545 417\ncue flight 60000\nshot flight.bmp\nuntil replayed 60000\nsettle 30000\nshot replay.bmp\n"
              "click 306 344\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot back.bmp\n"
              "click 184 414\nsettle 30000\nshot credits0.bmp\nwait 1500\nshot credits1.bmp\nquit\n",
          kEnv, {"-wireplay"}, std::chrono::seconds(150),
          {{"play: result ", 1, "shot"}, {"hof: replay ended", 1, "replayed"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(run.start / "SAVED/SHOTS/SHOT0001.REC"));
  roads::Keep(run, "hof-", {"panel.bmp", "flight.bmp", "replay.bmp"});
  const shots::Screenshot panel = run.Shot("panel.bmp");
  const shots::Screenshot details = run.Shot("details.bmp");
  const shots::Screenshot flight = run.Shot("flight.bmp");
  const shots::Screenshot replay = run.Shot("replay.bmp");
  const shots::Screenshot back = run.Shot("back.bmp");
  const shots::Screenshot credits0 = run.Shot("credits0.bmp");
  const shots::Screenshot credits1 = run.Shot("credits1.bmp");
  for (const auto* shot : {&panel, &details, &flight, &replay, &back, &credits0, &credits1}) {
    ASSERT_TRUE(shot->Valid());
  }
  // The replay runs on the play screen: nothing of the hall's details is left there.
  EXPECT_GT(Differ(details, flight, kDetailsX0, kDetailsY0, kDetailsX1, kDetailsY1), 20000);
  // No aiming cross stands in the replay: none was up when the shot was played (it goes 600 ms
  // after an address is shown, long before a flight). The cross's picture is drawn in yellow
  // (255, 226, 70) or cream (255, 250, 220) round a red dot; one once stood at the view's left
  // edge through the whole replay. Nothing else on the hole's photograph is so yellow.
  const int cross = flight.Count(0, 48, 640, 390, [](const shots::Bgr& p) {
    return p.red > 235 && p.green > 200 && p.blue < 120;
  });
  EXPECT_LT(cross, 10);
  // The same shot and flight again: the replay's panel reads as the shot's own did (strokes,
  // length, distance left and lie, pixel for pixel).
  EXPECT_EQ(Differ(panel, replay, kLinesX0, kLinesY0, kLinesX1, kLinesY1), 0);
  EXPECT_GT(Differ(details, replay, kLinesX0, kLinesY0, kLinesX1, kLinesY1), 5000);
  // Its OK returns to the saved-shot page with the same shot's details.
  EXPECT_EQ(Differ(details, back, kDetailsX0, kDetailsY0, kDetailsX1, kDetailsY1), 0);
  EXPECT_EQ(Differ(details, back, 60, 90, 300, 370), 0);
  // The credits move between two looks at them.
  EXPECT_GT(Differ(credits0, credits1, kCreditsX0, kCreditsY0, kCreditsX1, kCreditsY1), 500);
}

// A shot saved under a known wind shows that wind in the hall's details, and its replay shows
// it too. The quick start's wind slider at 27 with no gusts: a mean of 27 x 30 / 100 = 8.1 miles
// per hour that never gusts (the range is 0, so the lowest and highest speed are both the mean),
// 3.621 m/s as the wind holds it (truncated to 16.16: 237307 / 65536), which reads 8.0999 miles
// per hour again, "8 mph", or 12.96 km/h, "13 km/h". The details once showed the slider's own
// figure, 27.
// The round goes on after the save to the player's next address, 40 m from the pin, where the
// golfer is placed at the new ball; the replay's golfer stands at the saved shot's ball (the
// tee) from the replay's first frame ("play: golfer placed at X Z ball at X Z" as the ball is
// drawn): he once stood where the round had left him until the replay's swing began.
TEST_F(HallOfFameRun, ASavedShotsReplayShowsItsWindAndItsGolferAtTheBall) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  run.Run("settle 30000\nclick 176 164\nsettle 30000\nclick 256 257\nsettle 30000\nquit\n", kEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  std::string set = shots::QuickStartSet({3}, {{1, 2}});
  const size_t wind = set.find("Wind Speed=0");
  ASSERT_NE(wind, std::string::npos);
  set.replace(wind, 12, "Wind Speed=27");
  testsupport::WriteFile(run.start / "QCKSTART.SET", set);
  // As the road above: the tee shot, saved; the round quit; the hall's saved shots, the first
  // line (its details), Replay, the replay's panel.
  run.Run("settle 30000\nclick 176 164\n" + std::string(shots::kPreviewSkipped) + "plan pin 40\ncue flight 90000\n"
              "until shot 90000\nsettle 30000\nclick 285 276\nsettle 30000\nclick 306 344\ncue address 60000\n"
              "settle 30000\nkey Escape\nsettle 30000\nclick 266 237\nsettle 30000\n"
              "click 150 353\nsettle 30000\nclick 240 414\nsettle 30000\nclick 100 108\nsettle 30000\n"
              "click 545 417\ncue flight 60000\nuntil replayed 60000\nsettle 30000\nquit\n",
          kEnv, {"-wireplay"}, std::chrono::seconds(150),
          {{"play: result ", 1, "shot"}, {"hof: replay ended", 1, "replayed"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  // The wind the play screen showed before the shot, in the player's units.
  const size_t shot = out.find("CUE flight");
  ASSERT_NE(shot, std::string::npos) << out;
  const size_t before = out.rfind("play: wind shown ", shot);
  ASSERT_NE(before, std::string::npos) << out;
  const std::string shown = out.substr(before + 17, out.find('\n', before) - before - 17);
  const bool mph = shown.find("mph") != std::string::npos;
  const std::string expected = std::string(mph ? "8 " : "13 ") + shown.substr(shown.find(' ') + 1);
  EXPECT_EQ(shown, expected) << out;
  // The hall's details of the saved shot.
  const size_t details = out.find("hof: shot 1 wind ");
  ASSERT_NE(details, std::string::npos) << out;
  EXPECT_EQ(out.substr(details + 17, out.find('\n', details) - details - 17), expected) << out;
  // The replay shows the same wind from its start to its end.
  const size_t replay = out.find("play: wind shown ", details);
  const size_t ended = out.find("hof: replay ended", details);
  ASSERT_NE(replay, std::string::npos) << out;
  ASSERT_NE(ended, std::string::npos) << out;
  for (size_t at = replay; at != std::string::npos && at < ended; at = out.find("play: wind shown ", at + 1)) {
    EXPECT_EQ(out.substr(at + 17, out.find('\n', at) - at - 17), expected) << out;
  }
  // The golfer of the round's second address stood at its ball, 40 m from the pin ...
  const size_t second = out.find("play: ready hole 3 player 0 strokes 2");
  ASSERT_NE(second, std::string::npos) << out;
  const auto placement = [&](size_t from, double* golfer, double* ball) {
    const size_t at = out.find("play: golfer placed at ", from);
    if (at == std::string::npos) return false;
    return std::sscanf(out.c_str() + at, "play: golfer placed at %lf %lf ball at %lf %lf", &golfer[0], &golfer[1], &ball[0],
                       &ball[1]) == 4;
  };
  double golfer[2] = {0, 0}, ball[2] = {0, 0};
  ASSERT_TRUE(placement(out.rfind("play: golfer placed at ", second), golfer, ball)) << out;
  const double roundBall[2] = {ball[0], ball[1]};
  // ... and the replay's first drawn frame has him at the saved shot's ball, the tee, not there.
  ASSERT_TRUE(placement(details, golfer, ball)) << out;
  EXPECT_LT(out.find("play: golfer placed at ", details), ended);
  EXPECT_NEAR(golfer[0], ball[0], 0.01) << out;
  EXPECT_NEAR(golfer[1], ball[1], 0.01) << out;
  EXPECT_GT(std::hypot(ball[0] - roundBall[0], ball[1] - roundBall[1]), 50.0) << out;
}

}  // namespace
