// The practice road through the real program: main menu, Practice, the practice screen's plan
// of the lesson hole; a lesson spot opens its lesson hole with the lesson header; a level button
// starts a practice part with the lesson panel along the foot of the screen; Esc goes back to the
// lesson hole, and Esc again to the practice screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "screenshot.h"
#include "shotroads.h"
#include "support/process.h"
#include "support/swingscript.h"

namespace {

// Pixels that are the lesson spots' gold ring (drawn 214, 176, 84), allowing for 5-6-5.
int GoldRing(const shots::Screenshot& s, int cx, int cy) {
  return s.Count(cx - 10, cy - 10, cx + 11, cy + 11, [](const shots::Bgr& p) {
    return std::abs(p.red - 214) < 20 && std::abs(p.green - 176) < 20 && std::abs(p.blue - 84) < 24;
  });
}

// Sky: blue above the other two.
int Sky(const shots::Screenshot& s, int x0, int y0, int x1, int y1) {
  return s.Count(x0, y0, x1, y1, [](const shots::Bgr& p) { return p.blue > 150 && p.blue > p.red + 20; });
}

// The lessons' data in a run's start folder: the course (its photographs and the lesson hole's
// files) and LESSONS.
void LinkLessonData(shots::GameRun& run) {
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/LESSONS", run.start / "LESSONS");
}

// The main menu as the game opens it, the pointer in the sky's corner: what a lesson's end
// must bring back.
shots::Screenshot MainMenu() {
  shots::GameRun menuRun;
  menuRun.Run("settle 30000\nmoveto 630 5\nsettle 30000\nshot menu.bmp\nquit\n", shots::kGameEnv);
  EXPECT_EQ(menuRun.exitCode, 0) << menuRun.output;
  return menuRun.Shot("menu.bmp");
}

class LessonRun : public shots::ReaderTest {};

TEST_F(LessonRun, PracticeScreenLessonHolePracticePartAndBack) {
  shots::GameRun run;
  LinkLessonData(run);
  run.Run(
      "settle 30000\n"
      "click 150 224\nsettle 30000\nmoveto 330 470\nsettle 30000\nshot practice.bmp\n"  // Practice
      "click 182 343\nready\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot hole.bmp\n"  // lesson 5
      "click 42 401\nwait 3000\nshot part.bmp\n"                                 // Easy: part 5
      "key Escape\nready\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot back.bmp\n"     // back to the hole
      "key Escape\nsettle 30000\nmoveto 330 470\nsettle 30000\nshot again.bmp\nquit\n",  // the practice screen
      shots::kGameEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot practice = run.Shot("practice.bmp");
  const shots::Screenshot hole = run.Shot("hole.bmp");
  const shots::Screenshot part = run.Shot("part.bmp");
  const shots::Screenshot back = run.Shot("back.bmp");
  const shots::Screenshot again = run.Shot("again.bmp");
  for (const shots::Screenshot* s : {&practice, &hole, &part, &back, &again}) ASSERT_TRUE(s->Valid());

  // The plan: a gold ring under each of the eight lesson spots (hot spot + 20, + 10).
  const int spots[8][2] = {{182, 343}, {413, 154}, {548, 279}, {484, 287}, {552, 309}, {430, 327}, {467, 138}, {495, 92}};
  for (const auto& s : spots) EXPECT_GT(GoldRing(practice, s[0], s[1]), 40) << s[0] << "," << s[1];
  EXPECT_LT(Sky(practice, 0, 50, 640, 130), 500);

  // The lesson hole: the tee's photograph with its sky, and the header's panel at the top left.
  EXPECT_GT(Sky(hole, 0, 60, 640, 130), 20000);
  EXPECT_GT(Differ(hole, practice, 10, 5, 400, 48), 5000);

  // The practice part: the lesson panel covers the foot of the screen (dark, not grass).
  int panel = 0;
  for (int y = 372; y < 452; ++y) {
    for (int x = 20; x < 620; ++x) {
      const shots::Bgr p = part.At(x, y);
      panel += p.green < 90 && p.red < 90 ? 1 : 0;
    }
  }
  EXPECT_GT(panel, 20000);
  EXPECT_GT(Differ(part, hole, 20, 372, 620, 452), 20000);

  // Esc: the lesson hole again, without the panel; Esc again: the practice screen.
  EXPECT_LT(Differ(back, hole, 0, 60, 640, 360), 2000);
  EXPECT_GT(Differ(back, part, 20, 372, 620, 452), 20000);
  EXPECT_LT(Differ(again, practice, 0, 0, 640, 430), 3000);
}

// The chip lesson (the seventh lesson spot, Easy): its video shows in a frame over the view with
// its caption in a small box over the lesson panel; once the video has ended the demonstration
// is played over the panel's swing meters. Those must show (the meter's bar runs green to red
// from x 188 to 444 at rows 425 to 441): the caption box, left standing, covered them black.
TEST_F(LessonRun, AfterTheVideoTheMetersShowAgain) {
  shots::GameRun run;
  LinkLessonData(run);
  run.Run("settle 30000\nclick 118 223\nwait 1500\nclick 467 138\nwait 2500\nclick 42 401\n"
          "until demo 60000\nwait 1500\nshot demo.bmp\nquit\n",
          shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(120), {{"lesson: step 1 DEMO23", 1, "demo"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot demo = run.Shot("demo.bmp");
  ASSERT_TRUE(demo.Valid());
  // The bar's green part under where the caption box stood (from x 215): the box was black, its
  // caption yellow.
  const int green = demo.Count(215, 428, 290, 438, [](const shots::Bgr& p) {
    return p.green > 150 && p.red < 130 && p.blue < 120;
  });
  EXPECT_GT(green, 300);
}

// With "lesson.txt" in the start folder the lesson intro opens in place of the main menu: the intro
// video plays in its frame with the welcome typing below it; a key skips to the hand choice over
// the lesson tee's photograph; the file is gone afterwards.
TEST_F(LessonRun, LessonFileOpensTheIntroAndAKeySkipsToTheHandChoice) {
  shots::GameRun menuRun;
  menuRun.Run("wait 1500\nshot menu.bmp\nquit\n", shots::kGameEnv);
  ASSERT_EQ(menuRun.exitCode, 0) << menuRun.output;
  shots::GameRun run;
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/LESSONS", run.start / "LESSONS");
  testsupport::WriteFile(run.start / "lesson.txt", "lesson\n");
  run.Run("wait 1500\nshot intro.bmp\nkey space\nwait 3000\nshot hand.bmp\nquit\n",
          shots::kGameEnv);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot menu = menuRun.Shot("menu.bmp");
  const shots::Screenshot intro = run.Shot("intro.bmp");
  const shots::Screenshot hand = run.Shot("hand.bmp");
  ASSERT_TRUE(menu.Valid());
  ASSERT_TRUE(intro.Valid());
  ASSERT_TRUE(hand.Valid());
  EXPECT_FALSE(std::filesystem::exists(run.start / "lesson.txt"));
  // Not the main menu: its entries' panel is not there.
  EXPECT_GT(Differ(intro, menu, 80, 150, 240, 360), 10000);
  // The hand choice: the tee's photograph (sky) behind it, and another video in the frame.
  EXPECT_GT(Sky(hand, 0, 0, 640, 100), 30000);
  EXPECT_GT(Differ(hand, intro, 253, 170, 413, 290), 800);
}

}  // namespace

namespace {

// Pixels of lesson text (the teletype's yellow on the panel's dark ground) in a rectangle.
int TextPixels(const shots::Screenshot& s, int x0, int y0, int x1, int y1) {
  return s.Count(x0, y0, x1, y1,
                 [](const shots::Bgr& p) { return p.red > 150 && p.green > 120 && p.blue < 110; });
}

// The introductory lesson played through: the hand chosen, the script's opening talk on the
// lesson tee, the demonstration drive (the golfer swings through and the ball flies) and the talk
// that follows, up to the player's own swing step; Esc presses the lesson's end button, which
// brings the main menu back, and "lesson.txt" is gone.
TEST_F(LessonRun, TheIntroductoryLessonRunsItsDemonstrationAndTalkToTheMainMenu) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  const shots::Screenshot mainMenu = MainMenu();
  shots::GameRun run;
  LinkLessonData(run);
  testsupport::WriteFile(run.start / "lesson.txt", "lesson\n");
  // The intro skipped (it is up once the game reads the pointer), its hand video over: a hand.
  // The opening talk types, then the demonstration plays (its swing, flight and words), then the
  // talk on the mouse and the player's swing step. The script waits on the lesson's test-build
  // lines: "lesson: hand choice" once the hand buttons take clicks, "lesson: step KIND NAME" as
  // each step runs; the opening talk is taken as its last words are typed (the program's cue
  // "talk": the talk goes on to the demonstration only at a later pass), never after a guessed
  // time, which on a busy machine reached into the demonstration; the swing step once it has
  // settled, waiting for the player. The demonstration is taken in its flight's last frame (the program's cue "rest", the first of
  // the run: no flight comes before it), the golfer swung through, however fast the flight is
  // shown. The demonstration's line is waited for only after that shot: the script learns of a
  // line through the test's reading of the program's output, which on a busy machine can come
  // after a quick demonstration has already ended, and a cue raised before its step is counted
  // at once, when the lesson had moved on.
  std::string script =
      "key space\nuntil hand 30000\nclick 258 464\ncue talk 30000\nshot talk.bmp\n"
      "cue rest 80000\nshot demo.bmp\nuntil demo 40000\nuntil capture 40000\nsettle 30000\nshot swingstep.bmp\n"
      "key Escape\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot menu.bmp\nquit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(120),
          {{"lesson: hand choice", 1, "hand"},
           {"lesson: step 0 DEMOINT", 1, "demo"},
           {"lesson: step 2 INTRO04", 1, "capture"}});  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "intro-", {"talk.bmp", "demo.bmp", "swingstep.bmp", "menu.bmp"});
  EXPECT_FALSE(std::filesystem::exists(run.start / "lesson.txt"));
  const shots::Screenshot talk = run.Shot("talk.bmp");
  const shots::Screenshot demo = run.Shot("demo.bmp");
  const shots::Screenshot swingStep = run.Shot("swingstep.bmp");
  const shots::Screenshot menu = run.Shot("menu.bmp");
  for (const shots::Screenshot* s : {&talk, &demo, &swingStep, &menu, &mainMenu}) ASSERT_TRUE(s->Valid());

  // The lesson tee: sky over the hole, the lesson panel along the foot with the talk typing in
  // its text window.
  EXPECT_GT(Sky(talk, 0, 60, 640, 130), 20000);
  EXPECT_GT(TextPixels(talk, 24, 374, 167, 430), 150);
  // The demonstration: the golfer swings (his pixels moved) while the view stays the tee's
  // photograph (most of it unchanged).
  EXPECT_GT(Differ(demo, talk, 0, 60, 640, 368), 300) << run.output;
  EXPECT_LT(Differ(demo, talk, 0, 60, 640, 368), 40000);
  // The next talk stands in the text window: other words than the first talk's.
  EXPECT_GT(TextPixels(swingStep, 24, 374, 167, 430), 150);
  EXPECT_GT(Differ(swingStep, talk, 24, 374, 167, 430), 300);
  // The demonstration's line is typed on the talk box's top line (the box 372 to 434), not at
  // the foot of a four-line window that reached into the feedback's box below (436 to 474,
  // inside its gold rims 439 to 470).
  EXPECT_GT(TextPixels(demo, 24, 376, 167, 390), 40);
  EXPECT_EQ(TextPixels(demo, 24, 439, 167, 470), 0);
  // Esc, through the end button: the main menu again.
  EXPECT_LT(Differ(menu, mainMenu, 0, 0, 640, 480), 3000);
}

}  // namespace

namespace {

// The player's own movement in the introductory lesson: the hand chosen once the hand video
// is over, the opening talk, the demonstration drive (over in the time its track takes, a few
// seconds, not the half minute a ball creeping in the rough used to hold the program), the
// capture step. There the player presses Swing, moves the mouse back slowly and presses the
// button: the movement is commented on from the feedback file, and the comment types into the
// feedback window (1226, at 24, 418 on the panel). Esc leaves the swing, and End (1283) ends
// the lesson: the main menu opens and the lesson file is gone.
// SIGTERM while a lesson's swing waits for the player's mouse: the wait leaves on it and the
// program ends by itself, with 0 (a lesson once ignored SIGTERM and SIGINT for good while it
// waited on a swing; a wait that ignored them now is ended by the stop's watch after its grace,
// with 143, whatever the machine's load).
TEST_F(LessonRun, SigtermDuringALessonsSwingEndsTheProgram) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  testsupport::WriteFile(run.start / "lesson.txt", "lesson\n");
  // The first lesson's capture step, its Swing (320, 452): the swing waits for the mouse, and
  // the script ends there, leaving the mouse idle.
  testsupport::WriteFile(run.start / "input.txt",
                         "ready\nkey space\nuntil hand 30000\nclick 258 464\n"
                         "until capture 40000\nsettle 30000\nclick 320 452\n");
  auto env = shots::kGameEnv;
  env["TEEMARK_HOME"] = run.home.path();
  env["TEEMARK_INPUT"] = run.start / "input.txt";
  env["TEEMARK_NET_BIND"] = testsupport::LoopbackAddress(1);
  env["TEEMARK_NET_BROADCAST"] = testsupport::LoopbackAddress(1);
  testsupport::Child game(TEEMARK_BINARY, {"-wireplay"}, run.start.path(), env);
  ASSERT_TRUE(game.started());
  // The script's cues as files, then the swing's own cue in the output.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool swinging = false;
  while (!swinging && game.Running() && std::chrono::steady_clock::now() < end) {
    const std::string output = game.Output();
    if (output.find("lesson: hand choice") != std::string::npos) testsupport::WriteFile(run.start / "hand", "");
    if (output.find("lesson: step 2 INTRO04") != std::string::npos) testsupport::WriteFile(run.start / "capture", "");
    const size_t pressed = output.find("lesson: button 1284");
    swinging = pressed != std::string::npos && output.find("CUE swing", pressed) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(swinging) << game.Output();
  game.Signal(SIGTERM);
  EXPECT_EQ(game.Wait(std::chrono::seconds(30)), 0) << game.Output();
  EXPECT_EQ(game.TermSignal(), 0);
  EXPECT_FALSE(game.Running());
}

// The script waits on the lesson's test-build lines: "lesson: hand choice" once the hand
// buttons take clicks, "lesson: step KIND NAME" as each step runs, "lesson: feedback KEY" as
// a comment is given.
TEST_F(LessonRun, ThePlayersMovementIsCommentedOnAndEndLeavesTheLesson) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  const shots::Screenshot mainMenu = MainMenu();
  shots::GameRun run;
  LinkLessonData(run);
  testsupport::WriteFile(run.start / "lesson.txt", "lesson\n");
  std::string back;
  for (int i = 0; i < 20; ++i) back += testsupport::MoveLine(6, 0);
  // 1284 (the lesson's swing button) stands at 290, 443 on the panel; End at 521, 445.
  const std::string script = "wait 1000\nkey space\nuntil hand 30000\nclick 258 464\n"
                             "until capture 40000\nwait 500\nshot capture.bmp\n"
                             "click 320 452\nwait 1000\n" + back +
                             "down left\nwait 100\nup left\nuntil feedback 20000\nwait 3000\nshot feedback.bmp\n"
                             "key Escape\nsettle 30000\n"
                             "click 545 452\nuntil menu 20000\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot menu.bmp\nquit\n";
  auto env = shots::kGameEnv;
  env["TEEMARK_LAYOUT"] = "1";  // the panel's windows as the layout check lists them at each shot
  run.Run(script, env, {"-wireplay"},
          std::chrono::seconds(150),
          {{"lesson: hand choice", 1, "hand"},
           {"lesson: step 2 INTRO04", 1, "capture"},
           {"lesson: feedback", 1, "feedback"},
           {"lesson: button 1283", 1, "menu"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "lesson-", {"capture.bmp", "feedback.bmp", "menu.bmp"});
  const shots::Screenshot capture = run.Shot("capture.bmp");
  const shots::Screenshot feedback = run.Shot("feedback.bmp");
  const shots::Screenshot menu = run.Shot("menu.bmp");
  for (const shots::Screenshot* s : {&capture, &feedback, &menu, &mainMenu}) ASSERT_TRUE(s->Valid()) << run.output;
  // Swing pressed, the movement commented on, then End clicked, in that order.
  const size_t swing = run.output.find("lesson: button 1284");
  const size_t comment = run.output.find("lesson: feedback ");
  const size_t end = run.output.find("lesson: button 1283");
  ASSERT_NE(swing, std::string::npos) << run.output;
  ASSERT_NE(comment, std::string::npos) << run.output;
  ASSERT_NE(end, std::string::npos) << run.output;
  EXPECT_LT(swing, comment);
  EXPECT_LT(comment, end);
  // The comment types into the feedback window in its pale blue (the talk's is yellow), under
  // the talk's lines (rows 440 to 474 of the window, empty before the swing).
  const auto light = [](const shots::Screenshot& shot) {
    int n = 0;
    for (int y = 440; y < 474; ++y) {
      for (int x = 24; x < 167; ++x) {
        const shots::Bgr p = shot.At(x, y);
        n += p.red > 120 && p.green > 150 && p.blue > 170 ? 1 : 0;
      }
    }
    return n;
  };
  EXPECT_LT(light(capture), 20);
  EXPECT_GT(light(feedback), 100) << run.output;
  // On the panel the step buttons (1280 to 1286) cover neither gauge (1228, 1229, the
  // histogram 1230), and the talk's text window (1225) and the feedback's (1226) do not overlap.
  const auto in = [](int id, int low, int high) { return id >= low && id <= high; };
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    int a = 0, b = 0;
    if (std::sscanf(line.c_str(), "layout: overlap %d at %*s %*s and %d", &a, &b) != 2) continue;
    const bool buttonOnGauge = (in(a, 1280, 1286) && in(b, 1228, 1230)) || (in(b, 1280, 1286) && in(a, 1228, 1230));
    const bool textOnText = (a == 1225 && b == 1226) || (a == 1226 && b == 1225);
    EXPECT_FALSE(buttonOnGauge || textOnText) << line;
  }
  // End: the main menu, and the lesson file gone.
  EXPECT_LT(Differ(menu, mainMenu, 0, 0, 640, 480), 3000) << run.output;
  EXPECT_FALSE(std::filesystem::exists(run.start / "lesson.txt"));
}

}  // namespace

namespace {

// The first lesson's capture step as a new player takes it by its texts. The step's text: click
// Swing, hold down the left button, slide the mouse slowly to the side for the back swing, sweep
// it back across and let go. He presses Swing and reads for a while (longer than the capture's
// nine seconds of stillness, which bring the "move the mouse" comment, and its pause), then does
// so: that first press of Swing counts, the sweep is commented on and the swing ends by itself,
// the panel's buttons back. Then he presses Swing again, slides back briskly and clicks the
// button: that press too is taken at once, commented on and ends the swing. The road waits on
// the lesson's lines ("lesson: after shot RESULT kind KIND" as a lesson's swing ends) and the
// swing's cue.
TEST_F(LessonRun, EachCaptureSwingCountsAtTheFirstPressAndEndsByItself) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  testsupport::WriteFile(run.start / "lesson.txt", "lesson\n");
  // The hand chosen at 258, 464: its talk says to slide to the left for the back swing and to
  // the right to swing through.
  std::string back, through, brisk;
  for (int i = 0; i < 20; ++i) back += testsupport::MoveLine(-6, 0);
  for (int i = 0; i < 24; ++i) through += testsupport::MoveLine(14, 0);
  for (int i = 0; i < 6; ++i) brisk += testsupport::MoveLine(-90, 0);
  const std::string script = "wait 1000\nkey space\nuntil hand 30000\nclick 258 464\n"
                             "until capture 40000\nwait 500\n"
                             "click 320 452\ncue swing 20000\nwait 14000\ndown left\nwait 100\n" + back + through +
                             "up left\nwait 1500\nuntil first 20000\nwait 3000\n"
                             "click 320 452\ncue swing 20000\nwait 500\n" + brisk +
                             "down left\nwait 100\nup left\nuntil second 20000\nwait 500\nquit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(150),
          {{"lesson: hand choice", 1, "hand"},
           {"lesson: step 2 INTRO04", 1, "capture"},
           {"lesson: after shot", 1, "first"},
           {"lesson: after shot", 2, "second"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = run.output.find(text); at != std::string::npos; at = run.output.find(text, at + 1)) ++n;
    return n;
  };
  // Two presses of Swing, two swings ended: each press counted, none waited on.
  EXPECT_EQ(count("lesson: button 1284"), 2u) << run.output;
  ASSERT_EQ(count("lesson: after shot 4 kind 2"), 2u) << run.output;
  const size_t firstPress = run.output.find("lesson: button 1284");
  const size_t firstEnd = run.output.find("lesson: after shot 4 kind 2");
  const size_t secondPress = run.output.find("lesson: button 1284", firstEnd);
  const size_t secondEnd = run.output.find("lesson: after shot 4 kind 2", firstEnd + 1);
  ASSERT_NE(secondPress, std::string::npos) << run.output;
  const auto given = [&](size_t from, size_t to) {
    std::string keys;
    for (size_t at = run.output.find("lesson: feedback ", from); at != std::string::npos && at < to;
         at = run.output.find("lesson: feedback ", at + 1)) {
      keys += run.output.substr(at + 17, run.output.find('\n', at) - at - 17) + " ";
    }
    return keys;
  };
  // The first: the stillness ("NOTHING"), then the slow sweep (largest speed about
  // 14 x 2.5 / 256, between 0.05 and 0.5) asks for more back swing, and nothing further.
  EXPECT_EQ(given(firstPress, firstEnd), "NOTHING MOREBACKSWING ") << run.output;
  // The second: the brisk back swing, all one way (no change of sign) and ending with the marker
  // below 200 (240 + 52 x speed, speed near -0.9), is rhythm class 1 after a cleared ring: BETTER
  // or WELLDONE.
  const std::string second = given(secondPress, secondEnd);
  EXPECT_TRUE(second == "BETTER " || second == "WELLDONE ") << second << run.output;
}

}  // namespace

namespace {

// Each lesson hole's first part played by a new player who does what its words say and nothing
// else: Practice in the main menu, the lesson's spot on the plan, Easy; he watches the talk, the
// video and the demonstration; at his swing the words say to click Swing, hold the button down,
// take the club back and swing through; he does so, sliding the mouse as the panel's mouse
// pictures show for a new player (back swing to the right). His golfer swings (the flight's
// cue), the swing is commented on ("lesson: feedback KEY") and the swing step ends ("lesson:
// after shot R kind 3"). The aim the across-the-slope putt's words offer is left alone: the
// swing does not need it.
struct LessonSpot {
  int lesson;
  int x, y;       // the spot's gold ring on the plan
  double length;  // of a full back swing
};

void PrintTo(const LessonSpot& spot, std::ostream* os) { *os << "lesson " << spot.lesson; }

class LessonByItsWords : public shots::ReaderTest, public ::testing::WithParamInterface<LessonSpot> {};

TEST_P(LessonByItsWords, TheGolferSwingsAndTheSwingIsCommentedOn) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  const LessonSpot spot = GetParam();
  shots::GameRun run;
  LinkLessonData(run);
  char step[32];
  std::snprintf(step, sizeof step, "lesson: step 3 L%02dD", spot.lesson);
  testsupport::SwingScriptSpec swing;
  swing.length = spot.length;
  const std::string script = "settle 30000\nclick 150 224\nsettle 30000\n"
                             "click " + std::to_string(spot.x) + " " + std::to_string(spot.y) +
                             "\nready\nsettle 30000\nclick 42 401\n"
                             "until swingstep 90000\nwait 500\nclick 320 452\ncue swing 20000\nwait 300\n" +
                             testsupport::MakeSwingScript(swing) + "until ended 30000\nwait 300\nquit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(120),
          {{step, 1, "swingstep"}, {"lesson: after shot", 2, "ended"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  const size_t at = out.find(step);
  ASSERT_NE(at, std::string::npos) << out;
  const size_t press = out.find("lesson: button 1284", at);
  ASSERT_NE(press, std::string::npos) << out;
  // The golfer swings and the ball flies; the swing is commented on; the swing step takes the
  // shot (kind 3, the player's own swing).
  const size_t flight = out.find("CUE flight", press);
  const size_t comment = out.find("lesson: feedback ", press);
  const size_t ended = out.find("lesson: after shot", press);
  EXPECT_NE(flight, std::string::npos) << out;
  EXPECT_NE(comment, std::string::npos) << out;
  ASSERT_NE(ended, std::string::npos) << out;
  EXPECT_NE(out.find("kind 3", ended), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(EveryLessonHole, LessonByItsWords,
                         ::testing::Values(LessonSpot{5, 182, 343, 1.0}, LessonSpot{8, 413, 154, 1.0},
                                           LessonSpot{11, 548, 279, 0.3}, LessonSpot{14, 484, 287, 0.4},
                                           LessonSpot{17, 552, 309, 0.3}, LessonSpot{20, 430, 327, 0.2},
                                           LessonSpot{23, 467, 138, 0.5}, LessonSpot{26, 495, 92, 0.8}),
                         [](const ::testing::TestParamInfo<LessonSpot>& info) {
                           return "Lesson" + std::to_string(info.param.lesson);
                         });

}  // namespace

namespace {

// The first lesson's movement step as a new player meets it. The talk on the mouse's direction
// is read to its end (the lesson goes on by itself when its words are typed and spoken: the
// text window presses Next, "lesson: button 1280"), then the movement's own words come ("Click
// Swing below, then hold down the left button, slide the mouse slowly to the side ..."), and
// only then the capture, under those words. The capture used to start while the direction's
// words still typed: the movement's words were never shown, and Next, the one button that
// seemed to read on, left the movement altogether. The player then does what the words say:
// Swing, the button held, a slow slide to the left (this hand's back swing), a sweep back across,
// the button let go; his movement is commented on.
TEST_F(LessonRun, TheMovementStepShowsItsOwnWordsAndIsPlayedAsTheySay) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  testsupport::WriteFile(run.start / "lesson.txt", "lesson\n");
  std::string back, through;
  for (int i = 0; i < 20; ++i) back += testsupport::MoveLine(-6, 0);
  for (int i = 0; i < 24; ++i) through += testsupport::MoveLine(14, 0);
  const std::string script = "wait 1000\nkey space\nuntil hand 30000\nclick 258 464\n"
                             "until capture 60000\nwait 500\n"
                             "click 320 452\ncue swing 20000\nwait 300\ndown left\nwait 100\n" + back + through +
                             "up left\nuntil commented 20000\nwait 300\nquit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(120),
          {{"lesson: hand choice", 1, "hand"},
           {"lesson: step 2 INTRO04", 1, "capture"},
           {"lesson: feedback", 1, "commented"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string& out = run.output;
  const size_t direction = out.find("lesson: words 1 INTRO03R");
  const size_t readOn = out.find("lesson: button 1280", direction == std::string::npos ? 0 : direction);
  const size_t movement = out.find("lesson: words 1 INTRO04");
  const size_t capture = out.find("lesson: step 2 INTRO04");
  const size_t swing = out.find("lesson: button 1284");
  const size_t comment = out.find("lesson: feedback ");
  ASSERT_NE(direction, std::string::npos) << out;
  ASSERT_NE(readOn, std::string::npos) << out;
  ASSERT_NE(movement, std::string::npos) << out;
  ASSERT_NE(capture, std::string::npos) << out;
  ASSERT_NE(swing, std::string::npos) << out;
  ASSERT_NE(comment, std::string::npos) << out;
  EXPECT_LT(direction, readOn);
  EXPECT_LT(readOn, movement);
  EXPECT_LT(movement, capture);
  EXPECT_LT(capture, swing);
  EXPECT_LT(swing, comment);
  // The movement's words stand on the panel through the capture: no other step's words follow.
  EXPECT_EQ(out.find("lesson: words 1 ", movement + 1), std::string::npos) << out;
}

}  // namespace

namespace {

// Each lesson hole as the practice screen opens it: the ball is put at the lesson's own spot and
// the club is the one that spot's lie takes, as at any address: on the green (the lie's surface
// byte 1 or 2) the putter, club 18; anywhere else not the putter; and the two lessons that name
// their own club keep it: the rough lesson (8) the 5-iron, club 4, the chip (23) club 15. The four
// putting lessons (11, 14, 17, 20: their words speak of the green and the putter) stand on the
// green. The game prints "lesson: tee N lie LIE club C" as it places the ball. The putting
// lesson's hole once opened with the driver for a 39 ft putt.
TEST_F(LessonRun, EachLessonHoleStartsWithTheClubItsLieTakes) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  struct Spot {
    int lesson, x, y;
  } spots[] = {{5, 182, 343}, {8, 413, 154}, {11, 548, 279}, {14, 484, 287},
               {17, 552, 309}, {20, 430, 327}, {23, 467, 138}, {26, 495, 92}};
  std::string script = "settle 30000\nclick 150 224\nsettle 30000\n";
  std::vector<shots::GameRun::Cue> cues;
  for (const Spot& s : spots) {
    const std::string cue = "tee" + std::to_string(s.lesson);
    script += "click " + std::to_string(s.x) + " " + std::to_string(s.y) + "\nuntil " + cue +
              " 60000\nsettle 30000\nkey Escape\nsettle 30000\n";
    cues.push_back({"lesson: tee " + std::to_string(s.lesson) + " ", 1, cue});
  }
  run.Run(script + "quit\n", shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(150), cues);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const Spot& s : spots) {
    SCOPED_TRACE("lesson " + std::to_string(s.lesson));
    const size_t at = run.output.find("lesson: tee " + std::to_string(s.lesson) + " ");
    ASSERT_NE(at, std::string::npos) << run.output;
    unsigned lesson = 0, lie = 0, club = 0;
    ASSERT_EQ(std::sscanf(run.output.c_str() + at, "lesson: tee %u lie %x club %u", &lesson, &lie, &club), 3);
    const unsigned surface = lie & 0xFF;
    const bool putting = s.lesson == 11 || s.lesson == 14 || s.lesson == 17 || s.lesson == 20;
    if (putting) {
      EXPECT_EQ(surface, 1u);
    }
    if (s.lesson == 8) {
      EXPECT_EQ(club, 4u);
    } else if (s.lesson == 23) {
      EXPECT_EQ(club, 15u);
    } else if (surface == 1 || surface == 2) {
      EXPECT_EQ(club, 18u);
    } else {
      EXPECT_NE(club, 18u);
    }
  }
}

// A shot on a lesson hole shows its result: the header's distance box, which shows the way to
// the pin as the hole opens, shows how far the shot went once the ball is at rest. The first
// lesson hole's tee, the player's own full swing with the Swing button: the box is written a
// second time once the ball is at rest ("lesson: distance TEXT" as the box is written), with the
// length of the shot, not the way to the pin it showed before (the ball stays at the lesson's
// tee, so a figure that did not change would be the old one); and the box's pixels change.
// Before the swing the in-game menu's button (Options) opens the menu, as on the course: its
// rows stand over the view's lower left, and a second click closes it again. A click on the button's text
// once went to the text, enabled with the button, and nothing opened.
TEST_F(LessonRun, OnALessonHoleOptionsOpensAndAShotShowsHowFarItWent) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  testsupport::SwingScriptSpec swing;
  run.Run("settle 30000\nclick 150 224\nsettle 30000\nclick 182 343\nuntil tee 60000\n"
          "settle 30000\nmoveto 630 5\nsettle 30000\nshot before.bmp\n"
          "click 35 462\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot menu.bmp\nclick 35 462\nsettle 30000\n"
          "click 313 441\ncue swing 20000\nwait 300\n" + testsupport::MakeSwingScript(swing) +
              "cue rest 60000\nuntil shown 60000\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot after.bmp\nquit\n",
          shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(150),
          {{"lesson: tee 5 ", 1, "tee"}, {"lesson: distance ", 2, "shown"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "practice-", {"before.bmp", "menu.bmp", "after.bmp"});
  const shots::Screenshot before = run.Shot("before.bmp");
  const shots::Screenshot menu = run.Shot("menu.bmp");
  const shots::Screenshot after = run.Shot("after.bmp");
  ASSERT_TRUE(before.Valid());
  ASSERT_TRUE(menu.Valid());
  ASSERT_TRUE(after.Valid());
  // The menu's rows (from y 420 upwards at x 14) above the level buttons' column.
  EXPECT_GT(Differ(before, menu, 14, 300, 140, 390), 3000);
  const std::string& out = run.output;
  const size_t first = out.find("lesson: distance ");
  ASSERT_NE(first, std::string::npos) << out;
  const size_t second = out.find("lesson: distance ", first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_LT(out.find("CUE swing", first), second) << out;
  const auto figure = [&](size_t at) { return std::atof(out.c_str() + at + 17); };
  EXPECT_LT(out.find("CUE rest", first), second) << out;
  EXPECT_GT(figure(second), 0.0) << out;
  EXPECT_NE(figure(second), figure(first)) << out;
  // The header's blue strip with the distance (at 213, 27 on the play screen).
  EXPECT_GT(Differ(before, after, 213, 25, 400, 48), 20) << out;
}

// Esc on a lesson hole takes back what the player opened last: with the in-game menu open
// (Options), the first Esc closes the menu and leaves the player on the hole; only the next
// leaves the hole for the practice screen. Esc once left the hole with the menu still open.
TEST_F(LessonRun, OnALessonHoleEscClosesTheOptionsMenuFirst) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  run.Run("settle 30000\nclick 150 224\nsettle 30000\nmoveto 330 470\nsettle 30000\nshot practice.bmp\n"
          "click 182 343\nuntil tee 60000\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot before.bmp\n"
          "click 35 462\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot menu.bmp\n"
          "key Escape\nsettle 30000\nmoveto 630 5\nsettle 30000\nshot closed.bmp\n"
          "key Escape\nsettle 30000\nmoveto 330 470\nsettle 30000\nshot left.bmp\nquit\n",
          shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(120), {{"lesson: tee 5 ", 1, "tee"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "practice-esc-", {"menu.bmp", "closed.bmp", "left.bmp"});
  const shots::Screenshot practice = run.Shot("practice.bmp");
  const shots::Screenshot before = run.Shot("before.bmp");
  const shots::Screenshot menu = run.Shot("menu.bmp");
  const shots::Screenshot closed = run.Shot("closed.bmp");
  const shots::Screenshot left = run.Shot("left.bmp");
  for (const shots::Screenshot* s : {&practice, &before, &menu, &closed, &left}) ASSERT_TRUE(s->Valid());
  // The menu's rows stand over the view's lower left (as the Options road above has them).
  EXPECT_GT(Differ(before, menu, 14, 300, 140, 390), 3000);
  // The first Esc: the rows gone, the hole's view and its header as before the menu opened.
  EXPECT_LT(Differ(closed, before, 14, 300, 140, 390), 300) << run.output;
  EXPECT_LT(Differ(closed, before, 0, 60, 640, 360), 2000) << run.output;
  EXPECT_GT(Sky(closed, 0, 60, 640, 130), 20000);
  // The second: the practice screen, the first lesson's gold ring on its plan.
  EXPECT_GT(GoldRing(left, 182, 343), 40);
  EXPECT_LT(Differ(left, practice, 0, 0, 640, 430), 3000);
}

// A putt on a practice green, as a new player makes it: the header's figure says what it is
// ("To pin" beside the way to the pin as the hole opens, "Last shot" beside the putt's length
// once the ball is at rest: the bare figure read as either), and the ball stays at rest where the
// putt left it, in the view the roll ended in, until the game puts it back at the lesson's spot
// for the next address. The player, having seen it, clicks Swing at once: the ball goes back and
// that click swings (a click in the moment of the put-back was once lost now and then). The game
// prints "lesson: label TEXT" as it writes the label, "lesson: ball at rest" and raises the cue
// "practice-rest" as the ball is shown at rest ("drawn 1 at X Y size N": the ball's box, 6 wide and
// N high, on the screen), "lesson: ball put back" once the address is set up again.
TEST_F(LessonRun, APracticePuttShowsItsLabelledLengthAndTheBallAtRestBeforeItGoesBack) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  // The putting lesson's spot (lesson 20, on the green), its Swing button at 313, 441. The putt is
  // the test build's planned stroke (its own click of Swing), struck across the line to the pin so
  // that it rolls some feet and stops in view, never in the hole, whatever a swing's length gives;
  // the click while the ball lies at rest is the player's own. The program is told to quit while
  // that click's swing waits for the hand.
  run.Run("settle 30000\nclick 150 224\nsettle 30000\nclick 430 327\nuntil tee 60000\n"
          "settle 30000\nmoveto 630 5\nsettle 30000\nshot before.bmp\n"
          "strike 0.3 60 0\ncue practice-rest 60000\nshot rest.bmp\nclick 313 441\ncue swing 20000\nshot back.bmp\nquit\n",
          shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(150), {{"lesson: tee 20 ", 1, "tee"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "practice-putt-", {"before.bmp", "rest.bmp", "back.bmp"});
  const std::string& out = run.output;
  const size_t toPin = out.find("lesson: label To pin");
  const size_t swung = out.find("CUE swing");
  const size_t lastShot = out.find("lesson: label Last shot");
  const size_t atRest = out.find("lesson: ball at rest");
  const size_t putBack = out.find("lesson: ball put back");
  for (size_t at : {toPin, swung, lastShot, atRest, putBack}) ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LT(toPin, swung);
  EXPECT_LT(swung, lastShot);
  EXPECT_LT(lastShot, atRest);
  EXPECT_LT(atRest, putBack);
  // The click on Swing while the ball lay at rest: the ball put back, then that click's swing.
  const size_t again = out.find("CUE swing", putBack);
  EXPECT_NE(again, std::string::npos) << out;
  EXPECT_EQ(out.find("CUE swing", swung + 1), again) << out;
  // The length shown with its label is the putt's, not the way to the pin shown before.
  const size_t first = out.find("lesson: distance ");
  const size_t second = out.find("lesson: distance ", swung);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_LT(second, atRest);
  EXPECT_NE(out.substr(first, out.find('\n', first) - first), out.substr(second, out.find('\n', second) - second));
  const shots::Screenshot before = run.Shot("before.bmp");
  const shots::Screenshot rest = run.Shot("rest.bmp");
  const shots::Screenshot back = run.Shot("back.bmp");
  for (const shots::Screenshot* s : {&before, &rest, &back}) ASSERT_TRUE(s->Valid());
  // The label (from x 222 on the header's blue strip, up to the figure at 290) is written before
  // the putt and changes with it.
  const auto lettering = [](const shots::Screenshot& shot) {
    return shot.Count(222, 27, 288, 46, [](const shots::Bgr& p) { return p.red > 150 && p.green > 150; });
  };
  EXPECT_GT(lettering(before), 20);
  EXPECT_GT(lettering(rest), 20);
  EXPECT_GT(Differ(before, rest, 222, 27, 288, 46), 20);
  // Put back, the address stands as it did before the putt (the flag waves: a few pixels).
  EXPECT_LT(Differ(back, before, 0, 60, 640, 360), 2000) << out;
  // The ball is seen where it came to rest, in the view the roll ended in (the one the address
  // shows again: a putt of some feet needs no other). The demo data's ball is a shaded white disc,
  // red and green alike and blue 0.97 of them, at least 0.45 of full white where it is solid (less
  // a fifth over a bright ground): a few such pixels stand in its box at rest, over the green's
  // grass (green above red), and they are gone once the ball is put back.
  unsigned drawn = 0, bx = 0, by = 0, size = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + atRest, "lesson: ball at rest drawn %u at %u %u size %u", &drawn, &bx, &by, &size), 4)
      << out;
  EXPECT_EQ(drawn, 1u) << out;
  ASSERT_GE(size, 2u);
  ASSERT_LE(size, 6u);
  ASSERT_LT(bx + 6, 640u);
  ASSERT_LT(by + size, 480u);
  const auto ballWhite = [](const shots::Bgr& p) {
    return p.red > 80 && std::abs(p.red - p.green) < 20 && p.blue > p.red * 8 / 10 && p.blue <= p.red + 10;
  };
  const int atRestWhite = rest.Count(static_cast<int>(bx), static_cast<int>(by), static_cast<int>(bx + 6),
                                     static_cast<int>(by + size), ballWhite);
  const int backWhite = back.Count(static_cast<int>(bx), static_cast<int>(by), static_cast<int>(bx + 6),
                                   static_cast<int>(by + size), ballWhite);
  EXPECT_GE(atRestWhite, 2) << "at " << bx << " " << by << " size " << size << " " << rest.At(bx + 2, by + size / 2);
  EXPECT_LT(backWhite, atRestWhite);
  // At the address, before the putt and as it is set up again, the ball is drawn in its window at the
  // putter's head ("play: ball window drawn 1 shown N of M" as the window paints, N its pixels the
  // golfer and the scene leave showing): the golfer never putts at nothing.
  const auto addressBallShown = [&out](size_t from, size_t to) {
    int best = 0;
    for (size_t at = out.find("play: ball window drawn 1 shown ", from); at < to;
         at = out.find("play: ball window drawn 1 shown ", at + 1)) {
      best = std::max(best, std::atoi(out.c_str() + at + std::strlen("play: ball window drawn 1 shown ")));
    }
    return best;
  };
  EXPECT_GT(addressBallShown(0, out.find("SHOT before.bmp")), 0) << out;
  EXPECT_GT(addressBallShown(atRest, putBack), 0) << out;
}

}  // namespace

namespace {

// The movement step played as its words say, the button let go at the end of the sweep: the
// swing ends by itself a moment after the follow-through, and its comment ("lesson: feedback
// KEY") stands typed in the feedback box (pale blue, rows 440 to 474 of the panel) as soon as the
// program has nothing left to do ("settle"), not only once a later swing's samples type it: it
// was chosen and then left untyped, the box empty for as long as the player waited.
TEST_F(LessonRun, TheMovementsCommentIsTypedAsTheSwingEnds) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  LinkLessonData(run);
  testsupport::WriteFile(run.start / "lesson.txt", "lesson\n");
  std::string back, through;
  for (int i = 0; i < 20; ++i) back += testsupport::MoveLine(-6, 0);
  for (int i = 0; i < 24; ++i) through += testsupport::MoveLine(14, 0);
  const std::string script = "wait 1000\nkey space\nuntil hand 30000\nclick 258 464\n"
                             "until capture 60000\nsettle 30000\nshot words.bmp\n"
                             "click 320 452\ncue swing 20000\nwait 300\ndown left\nwait 100\n" + back + through +
                             "up left\nuntil commented 20000\nuntil ended 20000\nsettle 30000\nshot comment.bmp\nquit\n";
  run.Run(script, shots::kGameEnv, {"-wireplay"}, std::chrono::seconds(120),
          {{"lesson: hand choice", 1, "hand"},
           {"lesson: step 2 INTRO04", 1, "capture"},
           {"lesson: feedback", 1, "commented"},
           {"lesson: after shot", 1, "ended"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "movement-", {"words.bmp", "comment.bmp"});
  const shots::Screenshot words = run.Shot("words.bmp");
  const shots::Screenshot comment = run.Shot("comment.bmp");
  ASSERT_TRUE(words.Valid());
  ASSERT_TRUE(comment.Valid());
  const auto light = [](const shots::Screenshot& shot) {
    return shot.Count(24, 440, 167, 474, [](const shots::Bgr& p) { return p.red > 120 && p.green > 150 && p.blue > 170; });
  };
  EXPECT_LT(light(words), 20);
  EXPECT_GT(light(comment), 100) << run.output;
  // The movement's words stand in the talk box while the player acts on them.
  EXPECT_GT(TextPixels(words, 24, 374, 167, 434), 150);
}

}  // namespace
