// The chip lesson (Practice, the seventh lesson spot, Easy) through the real program, its swing
// step done as a new player does it: Swing, then the mouse. A swing that strikes nothing must not
// leave the lesson waiting with the pointer hidden, and the next press of Swing must count.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "screenshot.h"
#include "shotroads.h"
#include "support/process.h"
#include "support/swingscript.h"

namespace {

void LinkLessonData(shots::GameRun& run) {
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/LESSONS", run.start / "LESSONS");
}

// The hand as tools/xswing/xhand.sh moves it for the lesson: a slow slide back (`back` samples of
// 18 counts), a pause at the top, a quick sweep through the ball and on; the button held from
// the start to just past the ball, or never pressed.
std::string HandSwing(int back, bool held) {
  std::string s = held ? "down left\nwait 50\n" : "wait 50\n";
  for (int i = 0; i < back; ++i) s += testsupport::MoveLine(18, 0);
  s += "wait 50\n";
  for (int i = 0; i < 10; ++i) s += testsupport::MoveLine(-43, 0);
  if (held) s += "up left\n";
  for (int i = 0; i < 12; ++i) s += testsupport::MoveLine(-43, 0);
  return s;
}

size_t Count(const std::string& output, const std::string& text) {
  size_t n = 0;
  for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
  return n;
}

// The practice part up to its swing step: the chapter's talk, the video and the teacher's chip
// run by themselves.
constexpr const char* kToTheSwingStep =
    "settle 30000\nclick 118 223\nwait 1500\nclick 467 138\nwait 2500\nclick 42 401\n"
    "until step 90000\nsettle 30000\n";

class ChipLessonRun : public shots::ReaderTest {};

// The player clicks Swing and sweeps the mouse through without holding the button, as the
// first lesson's talk shows the movement. Nothing is struck; the swing used to run on, the
// golfer back at address with the pointer and the lesson's buttons hidden, until Esc. Now it
// ends once he has followed through, the comment says to hold the button (NOBUTTON1 or its
// twin NOBUTTON2), the panel comes back, and his next press of Swing with the button held
// through the swing counts: one press, one shot judged.
TEST_F(ChipLessonRun, ASweepWithoutTheButtonEndsTheSwingAndTheNextPressCounts) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  const std::string script = std::string(kToTheSwingStep) + "click 330 456\ncue swing 20000\nwait 500\n" +
                             HandSwing(8, false) + "until told 30000\nsettle 30000\n" +
                             "click 330 456\ncue swing 20000\nwait 500\n" + HandSwing(8, true) +
                             "until judged 60000\nwait 500\nquit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(180),
          {{"lesson: step 3 L23D", 1, "step"},
           {"lesson: feedback NOBUTTON", 1, "told"},
           {"lesson: after shot", 2, "judged"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const size_t step = run.output.find("lesson: step 3 L23D");
  ASSERT_NE(step, std::string::npos) << run.output;
  const std::string after = run.output.substr(step);
  // Two presses of Swing, both taken: two swings began.
  EXPECT_EQ(Count(after, "lesson: button 1284"), 2u) << run.output;
  EXPECT_EQ(Count(after, "CUE swing"), 2u) << run.output;
  // The sweep without the button: told to hold it, nothing struck, before the second press.
  const size_t told = after.find("lesson: feedback NOBUTTON");
  const size_t second = after.find("lesson: button 1284", after.find("lesson: button 1284") + 1);
  ASSERT_NE(told, std::string::npos) << run.output;
  EXPECT_LT(told, second) << run.output;
  EXPECT_EQ(Count(after.substr(0, second), "lesson: after shot"), 0u) << run.output;
  // The held swing after it is a shot, judged once (the kind-3 step's result 4).
  EXPECT_EQ(Count(after.substr(second), "lesson: after shot 4 kind 3"), 1u) << run.output;
}

// The chip itself, held through the swing as the step says, at the real pace of its frames: the
// ball stands still for a few frames as it leaves the club. While the shot is judged (its
// comment comes, the view kept) no ball may be left drawn in the air beside the golfer, where
// the drawing of those frames once left one standing until the next address: the ball's
// drawings were put back a frame late, for a screen of two alternating buffers this one is not,
// and a ball drawn twice in one place saved itself into its own background. The box is the air
// just past the club head (the ball at address lies below it, from row 244; the golfer's
// pale trousers end left of it); the ball is near white.
TEST_F(ChipLessonRun, NoBallIsLeftHangingBesideTheGolferWhileTheChipIsJudged) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  auto env = shots::kGameEnv;
  env["TEEMARK_QUICK_PACE"] = "0";
  const std::string script = std::string(kToTheSwingStep) + "click 330 456\ncue swing 20000\nwait 500\n" +
                             HandSwing(8, true) + "until judged 60000\nshot judged.bmp\nwait 500\nquit\n";
  run.Run(script, env, {"-wireplay"}, std::chrono::seconds(180),
          {{"lesson: step 3 L23D", 1, "step"}, {"lesson: feedback APPROACH", 1, "judged"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot judged = run.Shot("judged.bmp");
  ASSERT_TRUE(judged.Valid()) << run.output;
  const int white = judged.Count(200, 225, 227, 243, [](const shots::Bgr& p) {
    return p.red + p.green + p.blue > 540;
  });
  EXPECT_EQ(white, 0) << run.output;
}

}  // namespace
