// A tournament's first round through the whole program, as a new player clicks it: the main
// menu's Tournament, course select, the tournament set-up and the match set-up, a saved player
// chosen, the play options' Start. The round opens with its message box, which is drawn in front
// of what stands (before the first hole the play screen shows nothing) and answers Return; the
// standings follow, and their Quit and Yes end the round back at the main menu. (The box was
// once waited on unseen and unanswerable, and the card's Quit and Yes restored a dialogue's
// saved screen that was not the one saved, a fatal error.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screenshot.h"
#include "shotroads.h"

namespace {

class TournamentRun : public shots::ReaderTest {};

// The message box's frame (a short text's: 180, 150, about 280 x 100).
// From the main menu to the tournament's play options, the saved player (file 1) in the field.
constexpr const char* kToTheField =
    "click 110 297\nsettle 30000\n"   // main menu: tournament
    "click 552 403\nsettle 30000\n"   // course select: next
    "click 552 362\nsettle 30000\n"   // tournament set-up: next
    "click 552 362\nsettle 30000\n"   // match set-up: next
    "click 200 92\nsettle 30000\n";   // the saved player (file 1) into the field

constexpr int kBoxX0 = 185, kBoxY0 = 155, kBoxX1 = 455, kBoxY1 = 245;

TEST_F(TournamentRun, TheFirstRoundsBoxIsShownAndAnsweredAndTheRoundQuitsFromItsStandings) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  roads::SetUp setUp;
  roads::Prepare(run, setUp);
  // The field's computer golfers come from golfers.ini.
  std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", run.start / "golfers.ini",
                             std::filesystem::copy_options::skip_existing);
  const std::string shot = "moveto 630 470\nsettle 30000\nshot ";
  run.Run(std::string("settle 30000\n") + kToTheField +
              "click 532 422\nsettle 30000\n" +   // next
              shot + "options.bmp\n"
              "click 563 418\nsettle 30000\n" +   // start
              shot + "box.bmp\n"
              "key Return\nsettle 30000\n" + shot + "standings.bmp\n"
              "click 170 464\nsettle 30000\n" +   // quit
              shot + "question.bmp\n"
              "click 266 237\nsettle 30000\n" +   // yes
              shot + "menu.bmp\nquit\n",
          shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(120));
  roads::Keep(run, "tournament-", {"options.bmp", "box.bmp", "standings.bmp", "question.bmp", "menu.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(std::filesystem::exists(run.start / "error.txt")) << run.output;
  const shots::Screenshot options = run.Shot("options.bmp");
  const shots::Screenshot box = run.Shot("box.bmp");
  const shots::Screenshot standings = run.Shot("standings.bmp");
  const shots::Screenshot question = run.Shot("question.bmp");
  const shots::Screenshot menu = run.Shot("menu.bmp");
  for (const auto* s : {&options, &box, &standings, &question, &menu}) ASSERT_TRUE(s->Valid());
  // The round's box stands in front of the options; Return answers it and the standings come.
  EXPECT_GT(Differ(options, box, kBoxX0, kBoxY0, kBoxX1, kBoxY1), 10000);
  EXPECT_GT(Differ(box, standings, 0, 0, 640, 480), 100000);
  // Quit asks; Yes ends the round at the main menu.
  EXPECT_GT(Differ(standings, question, kBoxX0, kBoxY0, kBoxX1, kBoxY1), 5000);
  EXPECT_GT(Differ(question, menu, 0, 0, 640, 480), 100000);
}

// The tournament's first hole: holes chosen in order (random order off), the group on the course
// tees off on the first of them, as a single round does: the round's standings come before any
// hole, and their Next moves on to the hole after "none yet", hole 1 (it once began on hole 2).
// The hole's preview and the address follow; the ball holed, its card is hole 1's, and the
// saved slot (kept for a person to look at) counts one hole played.
TEST_F(TournamentRun, TheGroupOnTheCourseTeesOffOnTheFirstHoleChosen) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  roads::SetUp setUp;
  roads::Prepare(run, setUp);
  std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", run.start / "golfers.ini",
                             std::filesystem::copy_options::skip_existing);
  const std::string shot = "moveto 630 470\nsettle 30000\nshot ";
  run.Run(std::string("settle 30000\n") + kToTheField +
              "click 532 422\nsettle 30000\n"     // next
              "click 563 418\nsettle 30000\n"     // start
              "key Return\nsettle 30000\n"        // the round's box
              "click 576 466\n"                   // the standings' Next
              "cue preview-chalked 60000\n" + shot + "preview.bmp\n"
              "cue preview-chalked 60000\nshot preview2.bmp\ncue preview-chalked 60000\nshot preview3.bmp\n"
              "click 100 400\ncue preview-stopped 60000\ncue address 60000\nwait 600\n" + shot + "address.bmp\n"
              "place pin 0.3\ncue address 60000\nwait 600\nplan\ncue panel 60000\nsettle 30000\nclick 306 344\n"
              "until card 60000\nsettle 30000\n" + shot + "card.bmp\nclick 90 466\nsettle 30000\n" + shot + "save.bmp\nclick 548 393\nsettle 30000\n" + shot + "saved.bmp\nclick 90 466\nsettle 30000\n" + shot + "slot.bmp\nquit\n",
          shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(150), {{"play: card hole ", 1, "card"}});
  roads::Keep(run, "tournament-first-", {"preview.bmp", "preview2.bmp", "preview3.bmp", "address.bmp", "card.bmp", "save.bmp", "saved.bmp", "slot.bmp"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(std::filesystem::exists(run.start / "error.txt")) << run.output;
  const size_t ready = run.output.find("play: ready hole ");
  ASSERT_NE(ready, std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(ready, 19), "play: ready hole 1 ") << run.output;
  EXPECT_NE(run.output.find("play: card hole 1\n"), std::string::npos) << run.output;
  // The preview's notes under its picture (the text box 262, 264, 236 x 56: four rows of 13
  // pixels, the notes' yellow): the hole's line stays on the top row while the later frames'
  // notes come in below it, so the second frame fills two rows and the third three. The notes
  // were typed one frame at a time on the box's foot, the top rows empty, and a player who
  // looked after the first frame never read which hole it was.
  const auto notes = [](const shots::Screenshot& s, int row) {
    return s.Count(262, 264 + 13 * row, 498, 277 + 13 * row, [](const shots::Bgr& p) {
      return p.red > 150 && p.green > 110 && p.blue < 110;
    });
  };
  const shots::Screenshot second = run.Shot("preview2.bmp");
  const shots::Screenshot third = run.Shot("preview3.bmp");
  ASSERT_TRUE(second.Valid());
  ASSERT_TRUE(third.Valid());
  EXPECT_GT(notes(second, 0), 60);
  EXPECT_GT(notes(second, 1), 60);
  EXPECT_GT(notes(third, 0), 60);
  EXPECT_GT(notes(third, 2), 60);
  // The top row is the same line in both: the hole's, held.
  EXPECT_LT(Differ(second, third, 262, 264, 498, 277), 40);
}

}  // namespace
