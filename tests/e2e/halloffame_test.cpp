// The hall of fame through the whole program: a tee shot played from the quick start is saved
// from the after-shot panel; the round is quit; the hall of fame lists the shot as "Shot 1",
// its details fill, Replay plays it again on the play screen and ends on the after-shot panel
// with the same result lines as the shot itself had; its continue returns to the saved-shot
// page with the shot still chosen. The credits roll upward while they are shown.
#include <gtest/gtest.h>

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

}  // namespace
