// Every swing of a lesson's swing step gets its word: the player's swings made one after another
// as the step's words say, through the real program, each swing's comment read from the
// program's own line ("lesson: feedback KEY" as a comment is given) between that swing's press of
// Swing and the next. A comment the rules hold back (a comment still current, one said too
// lately) is still shown for the swing: "lesson: feedback KEY unspoken".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// The hand as tools/xswing/xhand.sh moves it: the button held, a slide back (`back` samples of
// `backStep` counts, to the right for the right hand), a pause at the top, a quick sweep through
// the ball (43 counts a sample), the button let go just after impact and the sweep carried on.
std::string HandSwing(int back, int backStep) {
  std::string s = "down left\nwait 50\n";
  for (int i = 0; i < back; ++i) s += testsupport::MoveLine(backStep, 0);
  s += "wait 50\n";
  for (int i = 0; i < 10; ++i) s += testsupport::MoveLine(-43, 0);
  s += "up left\n";
  for (int i = 0; i < 12; ++i) s += testsupport::MoveLine(-43, 0);
  return s;
}

// The keys of the comments given between two places of the output, in order.
std::vector<std::string> Comments(const std::string& out, size_t from, size_t to) {
  std::vector<std::string> keys;
  const std::string mark = "lesson: feedback ";
  for (size_t at = out.find(mark, from); at != std::string::npos && at < to; at = out.find(mark, at + 1)) {
    keys.push_back(out.substr(at + mark.size(), out.find('\n', at) - at - mark.size()));
  }
  return keys;
}

std::vector<size_t> Places(const std::string& out, const std::string& text, size_t from) {
  std::vector<size_t> at;
  for (size_t p = out.find(text, from); p != std::string::npos; p = out.find(text, p + 1)) at.push_back(p);
  return at;
}

std::string Joined(const std::vector<std::string>& keys) {
  std::string s;
  for (const std::string& k : keys) s += k + " ";
  return s;
}

// The times the program printed after `mark` ("hand: up 1234"), in order: GetTickCount's clock.
std::vector<int64_t> Times(const std::string& out, const std::string& mark) {
  std::vector<int64_t> times;
  for (const size_t at : Places(out, mark, 0)) times.push_back(std::stoll(out.substr(at + mark.size())));
  return times;
}

class LessonComments : public shots::ReaderTest {};

// The same step full screen (as a player starts the game), each swing commented on promptly: full
// screen 2 of 3 swings were lost and the step gave up after 29 s. The swings are made by the
// script's hand, which makes its reports on its own clock whether the program reads or not; they
// reach the program when it next pumps its events, each with the hand's time of it as a real
// report's server time, its motion scaled by the renderer as a real mouse's is full screen. The
// press that starts a swing once waited a second and more for the comment's words, pumping
// nothing, and the swing's reports came after it as one burst; read with the time of that pump
// (as before each report's server time was taken) they merged, and the swing was lost. Each
// swing's comment (the first raised after the hand let go, before its next press) comes within
// 2 s of the hand's last report, both on the program's own clock, so a slow machine's late script
// is no fault of the program's. The first swing is pressed at once as the swing samples, as a
// quick player does: the demonstration before it left its button held, the press was no press
// to the swing, and the player's swing flew as a shot with no comment. No swing of the step
// strikes the ball.
TEST_F(LessonComments, FullScreenEverySwingIsCommentedWithinTwoSecondsOfItsEnd) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  testsupport::WriteFile(run.start / "lesson.txt", "lesson\n");
  std::string script = "wait 1000\nkey space\nuntil hand 30000\nclick 368 463\nuntil capture 60000\nsettle 30000\n"
      "cue swing 0\n";  // the demonstration's swing: from here each swing's own
  for (int i = 0; i < 3; ++i) {
    // The first swing at once; then the hand rests half a second on the mouse before each.
    script += "click 330 456\ncue swing 20000\nhand\n" + std::string(i == 0 ? "" : "wait 500\n") + HandSwing(20, 18) +
              "end\ncue hand-end 10000\nuntil ended" + std::to_string(i + 1) + " 30000\nsettle 30000\n";
  }
  script += "quit\n";
  std::map<std::string, std::string> env = shots::kGameEnv;
  env["TEEMARK_WINDOWED"] = "0";  // full screen, as scripts/play starts it (the roads run windowed)
  run.Run(script, env, {"-wireplay"}, std::chrono::seconds(180),
          {{"lesson: hand choice", 1, "hand"},
           {"lesson: step 2 INTRO04", 1, "capture"},
           {"lesson: after shot 4 kind 2", 1, "ended1"},
           {"lesson: after shot 4 kind 2", 2, "ended2"},
           {"lesson: after shot 4 kind 2", 3, "ended3"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  const size_t step = out.find("lesson: step 2 INTRO04");
  ASSERT_NE(step, std::string::npos) << out;
  EXPECT_EQ(Places(out, "lesson: after shot 4 kind 2", step).size(), 3u) << out;
  EXPECT_TRUE(Places(out, "CUE flight", step).empty()) << "a swing of the step struck the ball\n" << out;
  const std::vector<int64_t> downs = Times(out, "hand: down ");
  const std::vector<int64_t> ups = Times(out, "hand: up ");
  const std::vector<int64_t> lasts = Times(out, "hand: last ");
  const std::vector<int64_t> comments = Times(out, "hand: cue lesson-comment ");
  ASSERT_EQ(downs.size(), 3u) << out;
  ASSERT_EQ(ups.size(), 3u) << out;
  ASSERT_EQ(lasts.size(), 3u) << out;
  for (size_t i = 0; i < 3; ++i) {
    const int64_t next = i + 1 < downs.size() ? downs[i + 1] : INT64_MAX;
    const auto comment =
        std::find_if(comments.begin(), comments.end(), [&](int64_t t) { return t >= ups[i] && t < next; });
    ASSERT_NE(comment, comments.end()) << "swing " << i + 1 << " was not commented on\n" << out;
    std::printf("swing %zu: commented %lld ms after the hand's last report\n", i + 1,
                static_cast<long long>(*comment - lasts[i]));
    EXPECT_LE(*comment - lasts[i], 2000) << "swing " << i + 1 << ": its comment came " << *comment - lasts[i]
                                         << " ms after the hand's last report\n" << out;
  }
}

// The first lesson's first swing step, the right hand chosen: three swings, each as the step's
// words say (Swing, the button held, the mouse slid aside, swept back through and let go), the
// first slow, the other two with the quick sweeps a calibrated mouse is swung with. Each swing's
// comment comes between its press of Swing and the next (its swing ends by itself, "lesson:
// after shot 4 kind 2"). Before, the quick swings said nothing: the rhythm's rules marked no row
// for a smooth swing that ends at rest, and the box stayed empty.
TEST_F(LessonComments, EverySwingOfTheFirstSwingStepIsCommentedOn) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  testsupport::WriteFile(run.start / "lesson.txt", "lesson\n");
  std::string script = "wait 1000\nkey space\nuntil hand 30000\nclick 368 463\nuntil capture 60000\nsettle 30000\n";
  const int backSteps[3] = {6, 18, 18};
  for (int i = 0; i < 3; ++i) {
    script += "click 330 456\ncue swing 20000\nwait 500\n" + HandSwing(20, backSteps[i]) + "until ended" +
              std::to_string(i + 1) + " 30000\nsettle 30000\n";
  }
  script += "quit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(180),
          {{"lesson: hand choice", 1, "hand"},
           {"lesson: step 2 INTRO04", 1, "capture"},
           {"lesson: after shot 4 kind 2", 1, "ended1"},
           {"lesson: after shot 4 kind 2", 2, "ended2"},
           {"lesson: after shot 4 kind 2", 3, "ended3"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  const size_t step = out.find("lesson: step 2 INTRO04");
  ASSERT_NE(step, std::string::npos) << out;
  const std::vector<size_t> presses = Places(out, "lesson: button 1284", step);
  const std::vector<size_t> ends = Places(out, "lesson: after shot 4 kind 2", step);
  ASSERT_EQ(presses.size(), 3u) << out;
  ASSERT_EQ(ends.size(), 3u) << out;
  for (size_t i = 0; i < 3; ++i) {
    const size_t to = i + 1 < presses.size() ? presses[i + 1] : out.size();
    EXPECT_FALSE(Comments(out, presses[i], to).empty())
        << "swing " << i + 1 << ": the step's comments " << Joined(Comments(out, step, out.size())) << "\n" << out;
  }
}

// The chip lesson (Practice, the seventh lesson spot, Easy) run to its swing step and `chips` chips
// made there as the step's words say (Swing, the button held through the swing), each waited on
// until the lesson has judged it; the places of the step's line and of each chip's press of Swing.
struct ChipLessonRun {
  size_t step = std::string::npos;
  std::vector<size_t> presses;
};
ChipLessonRun RunChipLesson(shots::GameRun& run, int chips) {
  LinkLessonData(run);
  std::string script =
      "settle 30000\nclick 118 223\nwait 1500\nclick 467 138\nwait 2500\nclick 42 401\n"
      "until step 90000\nsettle 30000\n";
  std::vector<shots::GameRun::Cue> cues{{"lesson: step 3 L23D", 1, "step"}};
  for (int i = 0; i < chips; ++i) {
    const std::string judged = "judged" + std::to_string(i + 1);
    script += "click 330 456\ncue swing 20000\nwait 500\n" + HandSwing(8, 18) + "until " + judged + " 60000\nsettle 30000\n";
    cues.push_back({"lesson: after shot 4 kind 3", static_cast<size_t>(i + 1), judged});
  }
  script += "quit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(240), cues);
  ChipLessonRun found;
  found.step = run.output.find("lesson: step 3 L23D");
  if (found.step != std::string::npos) found.presses = Places(run.output, "lesson: button 1284", found.step);
  return found;
}

// The chip lesson (Practice, the seventh lesson spot, Easy) at its swing step: four chips, each
// as the step's words say (Swing, the button held through the swing). Every chip's comment comes
// between its press of Swing and the next. Before, the first short chip was told "Short: a longer
// swing." and the three after it, short again, nothing: the one row they wanted stayed held off
// for good, its hold-off never counted down while it stayed the newest row given.
TEST_F(LessonComments, EveryChipOfTheChipLessonIsCommentedOn) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  const auto [step, presses] = RunChipLesson(run, 4);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  ASSERT_NE(step, std::string::npos) << out;
  ASSERT_EQ(presses.size(), 4u) << out;
  ASSERT_EQ(Places(out, "lesson: after shot 4 kind 3", step).size(), 4u) << out;
  for (size_t i = 0; i < 4; ++i) {
    const size_t to = i + 1 < presses.size() ? presses[i + 1] : out.size();
    EXPECT_FALSE(Comments(out, presses[i], to).empty())
        << "chip " << i + 1 << ": the step's comments " << Joined(Comments(out, step, out.size())) << "\n" << out;
  }
}

// The chip lesson's swing step again, three chips alike: each short of the pin, each told so in
// the same words as the one before. Each chip's comment is seen to come: between its press of
// Swing and the next, after the comment is given ("lesson: feedback KEY"), its box is put on the
// screen empty ("lesson: comment box empty MS", the program clock's milliseconds) and only a
// quarter of a second or more later with its words ("lesson: comment box words MS"). Before, the
// box was shown only with the words typed, the very words it already showed: nothing changed on
// the screen, and the pupil could not tell that his chip had been answered.
TEST_F(LessonComments, EachChipsCommentInTheLastOnesWordsIsSeenToCome) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  const auto [step, presses] = RunChipLesson(run, 3);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  ASSERT_NE(step, std::string::npos) << out;
  ASSERT_EQ(presses.size(), 3u) << out;
  // The number after a line's text, from `at` on; -1 when there is none before `to`.
  const auto after = [&out](const std::string& text, size_t at, size_t to, size_t* where) -> long {
    const size_t p = out.find(text, at);
    if (p == std::string::npos || p >= to) return -1;
    *where = p;
    return std::stol(out.substr(p + text.size()));
  };
  std::string words;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("chip " + std::to_string(i + 1));
    const size_t to = i + 1 < presses.size() ? presses[i + 1] : out.size();
    const std::vector<std::string> keys = Comments(out, presses[i], to);
    ASSERT_FALSE(keys.empty()) << out;
    // The case of the issue: each chip's comment in the words of the one before.
    const std::string key = keys.back().substr(0, keys.back().find(' '));
    if (i > 0) {
      EXPECT_EQ(key, words) << out;
    }
    words = key;
    size_t given = out.find("lesson: feedback ", presses[i]), emptied = 0, filled = 0;
    while (out.find("lesson: feedback ", given + 1) < to) given = out.find("lesson: feedback ", given + 1);
    const long empty = after("lesson: comment box empty ", given, to, &emptied);
    ASSERT_GE(empty, 0) << "the box was never seen empty\n" << out;
    const long shown = after("lesson: comment box words ", emptied, to, &filled);
    ASSERT_GE(shown, 0) << "the words never came back\n" << out;
    EXPECT_GE(shown - empty, 250) << out;
  }
}

}  // namespace
