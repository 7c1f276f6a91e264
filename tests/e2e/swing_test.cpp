// The live swing in the whole program, driven by the input script alone: the swing screen plays
// a scripted swing of a new player from hole 1's tee and prints what it launched and where the
// ball came to rest; the same script under the same fixed time prints the same lines, and the
// replay of the recorded shot gives the same launch and rest. The golfer is seen at the top of
// the back swing and at the finish.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "screenshot.h"
#include "support/swingscript.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using testsupport::MakeSwingScript;
using testsupport::SwingScriptSpec;

class SwingScreen : public shots::ReaderTest {
 protected:
  static void Link(shots::GameRun& run) {
    for (const char* folder : {"cd", "coursexx", "course03", "aidata", "SWINGS"}) {
      std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, run.start / folder);
    }
  }
  static std::map<std::string, std::string> Env(const char* screen) {
    return shots::TestScreenEnv(screen);
  }
  // The "name: value" lines of the output, from "result:" on.
  static std::map<std::string, std::string> Lines(const std::string& output) {
    std::map<std::string, std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
      const size_t colon = line.find(": ");
      if (colon == std::string::npos) continue;
      lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return lines;
  }
  // The swing once the screen's swing has begun to take samples (the program's cue "swing"), a
  // picture at the top (in the pause there) and one at the finish, once the shot's lines are
  // printed ("done") and the screen has settled.
  static std::string Script(const SwingScriptSpec& spec) {
    std::string swing = MakeSwingScript(spec);
    const size_t pause = swing.find("wait 50\n");
    swing.insert(pause + 8, "shot top.bmp\n");
    return "cue swing 30000\n" + swing + "until done 60000\nsettle 30000\nshot finish.bmp\nquit\n";
  }
  // A run of the screen until its shot's last line.
  static void Play(shots::GameRun& run, const std::string& script, const char* screen) {
    run.Run(script, Env(screen), {"-wireplay"}, std::chrono::seconds(90), {{"distance_yards: ", 1, "done"}});
  }
};

TEST_F(SwingScreen, AScriptedSwingRepeatsExactlyAndItsReplayLandsTheSame) {
  const std::string script = Script(SwingScriptSpec{});
  shots::GameRun first;
  Link(first);
  Play(first, script, "swing");
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const auto a = Lines(first.output);
  ASSERT_EQ(a.count("result"), 1u) << first.output;
  EXPECT_EQ(a.at("result"), "0") << first.output;

  shots::GameRun second;
  Link(second);
  Play(second, script, "swing");
  ASSERT_EQ(second.exitCode, 0) << second.output;
  const auto b = Lines(second.output);
  for (const char* name : {"samples", "top_index", "follow_start_index", "follow_end_index", "top_amplitude",
                           "follow_amplitude", "seed", "V", "slice", "fade", "direction", "timing", "rest_x",
                           "rest_y", "rest_z", "lie"}) {
    ASSERT_EQ(a.count(name), 1u) << name << "\n" << first.output;
    EXPECT_EQ(a.at(name), b.at(name)) << name;
  }
  // A full square swing of a new player: V about 1, the top a little short of 2000, no
  // overswing, and the driver's ball far down the first hole.
  EXPECT_NEAR(std::stod(a.at("V")), 1.0, 0.03);
  EXPECT_GE(std::stoi(a.at("top_amplitude")), 1900);
  EXPECT_LE(std::stoi(a.at("top_amplitude")), 2000);
  EXPECT_EQ(a.at("overswing_index"), "0");
  EXPECT_LT(std::stod(a.at("rest_z")), -150.0);

  // The golfer stands at his ball in both pictures, in his blue shirt, and the top of the back
  // swing is another picture than the finish.
  const shots::Screenshot top = first.Shot("top.bmp"), finish = first.Shot("finish.bmp");
  ASSERT_TRUE(top.Valid());
  ASSERT_TRUE(finish.Valid());
  auto shirt = [](const shots::Screenshot& shot) {
    int count = 0;
    for (int y = 170; y < 340; ++y) {
      for (int x = 280; x < 440; ++x) {
        const shots::Bgr p = shot.At(x, y);
        if (p.blue > p.red + 40 && p.blue > p.green + 40) ++count;
      }
    }
    return count;
  };
  EXPECT_GT(shirt(top), 25);
  EXPECT_GT(shirt(finish), 25);
  int changed = 0;
  for (int y = 150; y < 340; ++y) {
    for (int x = 280; x < 440; ++x) {
      const shots::Bgr p = top.At(x, y), q = finish.At(x, y);
      if (std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue) > 60) ++changed;
    }
  }
  EXPECT_GT(changed, 300);

  // The recorded shot replayed (swing mode 0): the same launch, path and rest.
  shots::GameRun replay;
  Link(replay);
  std::filesystem::copy_file(first.start / "SWING.REC", replay.start / "SWING.REC");
  Play(replay, "until done 60000\nquit\n", "swingreplay");
  ASSERT_EQ(replay.exitCode, 0) << replay.output;
  const auto r = Lines(replay.output);
  ASSERT_EQ(r.count("result"), 1u) << replay.output;
  EXPECT_EQ(r.at("result"), "0");
  for (const char* name : {"samples", "top_index", "follow_start_index", "follow_end_index", "top_amplitude",
                           "follow_amplitude", "seed", "V", "slice", "fade", "direction", "timing", "rest_x",
                           "rest_y", "rest_z", "lie"}) {
    EXPECT_EQ(a.at(name), r.at(name)) << name;
  }
}

// The mouse swing as a person makes it, over a range of lengths from a firm three quarters to
// a full swing: each one launches the ball (result 0), which leaves the tee, rests in play (the
// lie's rest bit) and has gone more than 100 m with the driver the first tee hands a new
// player. What holds for every length, not where one of them rests: a change of the flight
// or the ground moves the rests, not these facts.
TEST_F(SwingScreen, EveryMouseSwingOfARangeOfLengthsSendsTheBallDownTheHoleInPlay) {
  const double lengths[] = {0.75, 0.85, 0.95, 1.05};
  shots::GameRun runs[std::size(lengths)];
  std::vector<std::thread> players;
  for (size_t i = 0; i < std::size(lengths); ++i) {
    Link(runs[i]);
    SwingScriptSpec spec;
    spec.length = lengths[i];
    players.emplace_back([&runs, i, spec] { Play(runs[i], Script(spec), "swing"); });
  }
  for (std::thread& t : players) t.join();
  for (size_t i = 0; i < std::size(lengths); ++i) {
    SCOPED_TRACE(lengths[i]);
    ASSERT_EQ(runs[i].exitCode, 0) << runs[i].output;
    const auto a = Lines(runs[i].output);
    ASSERT_EQ(a.count("result"), 1u) << runs[i].output;
    EXPECT_EQ(a.at("result"), "0");
    ASSERT_EQ(a.count("start_x"), 1u) << runs[i].output;
    const double flown = std::hypot(std::stod(a.at("rest_x")) - std::stod(a.at("start_x")),
                                    std::stod(a.at("rest_z")) - std::stod(a.at("start_z")));
    EXPECT_GT(flown, 100.0) << runs[i].output;
    EXPECT_NE(std::stoul(a.at("lie"), nullptr, 16) & 0x8000u, 0u) << a.at("lie");
  }
}

}  // namespace

#endif
