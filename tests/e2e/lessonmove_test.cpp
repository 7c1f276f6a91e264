// The swing as the lessons teach it: the movement the first lesson describes for a new player's
// mouse, read from the lesson's own words, played as an input script on the swing screen (hole
// 1's tee, the driver), swings the golfer and strikes the ball, at the lengths the lessons ask
// for (a full drive, half a swing for a chip, a little for a putt).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "screenshot.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

// A section's words in a lesson text file ("[NAME] SPEECH" then the words on the next line).
std::string Section(const std::string& file, const std::string& name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("[" + name + "]", 0) == 0) {
      std::getline(in, line);
      return line;
    }
  }
  return "";
}

// The hand's movement the words describe, as one count of mouse motion: the back swing's
// direction (the through swing is the opposite way). Words about moving towards or away from
// the body give an up-and-down movement.
struct Movement {
  int dx = 0, dy = 0;
};
Movement BackSwingOf(const std::string& words) {
  if (words.find("to the right for the back swing") != std::string::npos) return {1, 0};
  if (words.find("to the left for the back swing") != std::string::npos) return {-1, 0};
  if (words.find("towards you") != std::string::npos) return {0, 1};
  if (words.find("forward") != std::string::npos) return {0, -1};
  return {};
}

// Once the swing takes samples (the program's cue "swing"): the button held; the back swing of
// `length` (of a full one: 372 counts for the tests' mouse, +-120 calibrated, and a new player's
// range) in 20 moves 25 ms apart, a pause, then the through swing at 43 counts a move, the button
// let go just after impact; then until the shot's last line is printed ("done").
std::string SwingScript(Movement back, double length) {
  const int backStep = static_cast<int>(std::lround(372.0 * length / 20));
  const int impact = static_cast<int>(std::ceil(20.0 * backStep / 43));
  auto move = [](int dx, int dy) { return "move " + std::to_string(dx) + " " + std::to_string(dy) + "\nwait 25\n"; };
  std::string s = "cue swing 30000\ndown left\nwait 25\n";
  for (int i = 0; i < 20; ++i) s += move(back.dx * backStep, back.dy * backStep);
  s += "wait 50\n";
  for (int i = 0; i < impact * 2 + 4; ++i) {
    if (i == impact + 1) s += "up left\n";
    s += move(-back.dx * 43, -back.dy * 43);
  }
  return s + "until done 60000\nquit\n";
}

std::map<std::string, std::string> Lines(const std::string& output) {
  std::map<std::string, std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) lines[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return lines;
}

class LessonMovement : public shots::ReaderTest {};

TEST_F(LessonMovement, TheFirstLessonsMovementSwingsTheGolferAtEveryLengthTheLessonsAsk) {
  const std::string words = std::string(TEEMARK_DATA_DIR) + "/LESSONS/English/Player.ENG";
  // The right hand's introduction (the new player's mouse direction, detail 7 set): the words
  // the player follows.
  const Movement back = BackSwingOf(Section(words, "INTRO03L"));
  ASSERT_TRUE(back.dx != 0 || back.dy != 0) << Section(words, "INTRO03L");
  // The other hand's introduction mirrors it: the swing turns the sideways movement round for a
  // mouse direction of 0.
  const Movement mirrored = BackSwingOf(Section(words, "INTRO03R"));
  EXPECT_EQ(mirrored.dx, -back.dx) << Section(words, "INTRO03R");
  EXPECT_EQ(mirrored.dy, back.dy);

  struct Case {
    const char* lesson;
    double length;
    int leastTop;  // the top of the back swing the golfer reaches (of 2000)
  } cases[] = {{"the drive", 1.0, 1800}, {"the chip", 0.5, 800}, {"the putt", 0.25, 350}};
  for (const Case& c : cases) {
    shots::GameRun run;
    for (const char* folder : {"cd", "coursexx", "course03", "aidata", "SWINGS"}) {
      std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, run.start / folder);
    }
    run.Run(SwingScript(back, c.length), shots::TestScreenEnv("swing"), {"-wireplay"}, std::chrono::seconds(90),
            {{"distance_yards: ", 1, "done"}});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto lines = Lines(run.output);
    ASSERT_EQ(lines.count("result"), 1u) << c.lesson << "\n" << run.output;
    EXPECT_EQ(lines.at("result"), "0") << c.lesson << ": the ball is struck";
    EXPECT_GE(std::stoi(lines.at("top_amplitude")), c.leastTop) << c.lesson;
    EXPECT_GT(std::stod(lines.at("distance_yards")), 5.0) << c.lesson;
  }
}

}  // namespace

#endif
