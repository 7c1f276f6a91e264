// The system options screen through the real program: Options on the main menu opens it on the
// game page, the sound tab shows the sound page, the first volume slider stepped to its end
// writes 127, and Back writes SYSOPTS.CFG and returns to the main menu. Started without sound,
// switching sound on asks: No changes nothing, Yes saves the switch and ends the program with
// code 0.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "screenshot.h"

namespace {

// A SYSOPTS.CFG of known options: every display flag on, metric units off (imperial), right-hand
// mouse, sound off (so that the run is silent whatever the machine), effects, ambience, music,
// commentary, divots and hot spots on, volumes 100, commentary level 50, music quality 60,
// next player number 1.
std::array<unsigned char, 24> FixtureRecord() {
  return {0, 1, 0, 0, 0xFF, 0xE7, 0x07, 100, 100, 100, 100, 100, 50, 60, 0, 1, 0, 0, 0,
          0, 0, 0, 0, 0};
}

std::string AsString(const std::array<unsigned char, 24>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Steps slider 771 (x 360, y 130, 150 wide) up by its right arrow, enough times to reach its end
// from 100 (step 25 of 32).
std::string StepFirstVolumeToItsEnd() {
  std::string script;
  for (int i = 0; i < 12; ++i) script += "click 501 137\nwait 40\n";
  return script;
}

class SystemOptionsRun : public shots::ReaderTest {};

TEST_F(SystemOptionsRun, OptionsShowBothPagesAndBackWritesTheFile) {
  shots::GameRun run;
  testsupport::WriteFile(run.start / "SYSOPTS.CFG", AsString(FixtureRecord()));
  run.Run("wait 300\nmoveto 630 5\nwait 200\nshot menu.bmp\n"
          "click 150 333\nwait 1200\nmoveto 630 470\nwait 200\nshot game.bmp\n"
          "click 150 139\nwait 500\nmoveto 630 470\nwait 200\nshot sound.bmp\n" +
              StepFirstVolumeToItsEnd() +
              "moveto 630 470\nwait 300\nshot loud.bmp\n"
              "click 455 392\nwait 1200\nmoveto 630 5\nwait 300\nshot back.bmp\nquit\n",
          shots::kGameEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot menu = run.Shot("menu.bmp");
  const shots::Screenshot game = run.Shot("game.bmp");
  const shots::Screenshot sound = run.Shot("sound.bmp");
  const shots::Screenshot loud = run.Shot("loud.bmp");
  const shots::Screenshot back = run.Shot("back.bmp");
  for (const auto* shot : {&menu, &game, &sound, &loud, &back}) ASSERT_TRUE(shot->Valid());
  // The options screen stands where the menu stood, and its two pages differ.
  EXPECT_GT(Differ(menu, game, 230, 98, 593, 353), 30000);
  EXPECT_GT(Differ(game, sound, 243, 126, 581, 320), 10000);
  // The slider's thumb moved: the row of slider 771 changed, the rows below did not.
  EXPECT_GT(Differ(sound, loud, 360, 130, 510, 145), 20);
  EXPECT_EQ(Differ(sound, loud, 243, 256, 581, 312), 0);
  // Back: the main menu again, and the file holds the options with the first volume at 127.
  EXPECT_LT(Differ(menu, back, 78, 146, 242, 366), 200);
  std::array<unsigned char, 24> expected = FixtureRecord();
  expected[7] = 127;
  EXPECT_EQ(testsupport::ReadFile(run.start / "SYSOPTS.CFG"), AsString(expected));
}

TEST_F(SystemOptionsRun, WithoutSoundSwitchingItOnAsksAndYesEndsTheProgram) {
  shots::GameRun run;
  // Without sound the program starts with the commentary off; the fixture says so already.
  std::array<unsigned char, 24> fixture = FixtureRecord();
  fixture[6] = 0x06;
  testsupport::WriteFile(run.start / "SYSOPTS.CFG", AsString(fixture));
  // The program takes one option, so the opening runs: a click skips it.
  run.Run("wait 400\ndown left\nwait 300\nup left\nwait 3000\n"
          "click 150 333\nwait 1200\nclick 150 139\nwait 500\n"
          "moveto 630 470\nwait 200\nshot before.bmp\n"
          "click 351 141\nwait 600\nshot asked.bmp\n"
          "key Escape\nwait 500\nmoveto 630 470\nwait 200\nshot no.bmp\n"
          "click 351 141\nwait 600\nclick 256 256\nwait 3000\n",
          shots::kGameEnv, {"-nosound"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot before = run.Shot("before.bmp");
  const shots::Screenshot asked = run.Shot("asked.bmp");
  const shots::Screenshot no = run.Shot("no.bmp");
  for (const auto* shot : {&before, &asked, &no}) ASSERT_TRUE(shot->Valid());
  // The question stands over the middle of the screen; No leaves the page as it was.
  EXPECT_GT(Differ(before, asked, 140, 150, 500, 300), 20000);
  EXPECT_EQ(Differ(before, no, 230, 98, 593, 353), 0);
  // Yes: the switch is kept for the next start (option 18 is bit 4 of byte 5) and nothing else.
  std::array<unsigned char, 24> expected = fixture;
  expected[5] |= 0x10;
  EXPECT_EQ(testsupport::ReadFile(run.start / "SYSOPTS.CFG"), AsString(expected));
}

}  // namespace
