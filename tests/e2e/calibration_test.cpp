// The mouse calibration in the whole program, from a set-up file that has none: the screen
// shows its backdrop, the script slides the mouse four ways and clicks, and the left button at the
// confirmation stores the medians and the status word in teemark.ini; the next start goes
// straight on. The right button measures again from +-25; a single wild report sets no extreme;
// three directions never end the measuring, nor do slow slides that leave a way at its start;
// Esc leaves it with nothing stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "screenshot.h"
#include "support/teststart.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

constexpr const char* kUncalibrated = "Dirn=RIGHTHANDED\nMinX=0\nMaxX=0\nMinY=0\nMaxY=0\nMouseType=0\n";

std::string Moves(int dx, int dy, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "move " + std::to_string(dx) + " " + std::to_string(dy) + "\nwait 15\n";
  return s;
}
std::string Click(const char* button) {
  return std::string("down ") + button + "\nwait 60\nup " + button + "\n";
}
// The screen's cue: it has drawn its next state (the introduction, a round's start, all four
// ways reached, the confirmation) and emptied the mouse buffer for it; what the script sends
// before it may be thrown away, so each state's input waits for it, however busy the machine.
constexpr const char* kNextState = "cue calib 60000\n";
// The window loop's first pass with nothing to do once the calibration has gone.
constexpr const char* kAfter = "settle 30000\n";

// The [Mouse] values of the start folder's teemark.ini, as signed numbers.
std::map<std::string, long long> MouseSection(const std::filesystem::path& start) {
  std::istringstream in(testsupport::ReadFile(start / "teemark.ini"));
  std::map<std::string, long long> values;
  std::string line;
  bool inMouse = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') inMouse = line == "[Mouse]";
    const size_t eq = line.find('=');
    if (!inMouse || eq == std::string::npos || line.substr(0, eq) == "Dirn") continue;
    values[line.substr(0, eq)] = std::strtoll(line.c_str() + eq + 1, nullptr, 10);
  }
  return values;
}

long long AsI16(long long v) { return static_cast<short>(static_cast<unsigned short>(v)); }

// The panel's text pixels (colour 20, amber: 255 204 48) in rows [y0, y1).
int PanelText(const shots::Screenshot& shot, int y0, int y1) {
  return shot.Count(300, y0, 616, y1, [](const shots::Bgr& p) { return p.red > 200 && p.green > 150 && p.blue < 120; });
}

class Calibration : public shots::ReaderTest {
 protected:
  static std::map<std::string, std::string> Env() {
    return shots::TestScreenEnv("photo");
  }
  static void Link(shots::GameRun& run) {
    for (const char* folder : {"cd", "coursexx", "course03", "aidata", "SWINGS"}) {
      std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + folder, run.start / folder);
    }
    ASSERT_TRUE(testsupport::SetMouseSection(run.start.path(), kUncalibrated));
  }
  // The backdrop's title band (dark green, 20 60 30) runs across the top of the screen.
  static bool ShowsBackdrop(const shots::Screenshot& shot) {
    for (int x = 30; x < 610; x += 50) {
      const shots::Bgr p = shot.At(x, 16);
      if (std::abs(p.red - 20) > 8 || std::abs(p.green - 60) > 8 || std::abs(p.blue - 30) > 8) return false;
    }
    return true;
  }
};

TEST_F(Calibration, FourWaysAClickAndALeftConfirmStoreTheMediansAndTheNextStartGoesOn) {
  shots::GameRun run;
  Link(run);
  const std::string round1 = Moves(-60, 0, 4) + Moves(60, 0, 4) + Moves(0, -60, 4) + Moves(0, 60, 4);
  // The second round: fresh extremes, and one wild report among the left moves.
  const std::string round2 = Moves(-45, 0, 3) + Moves(-200, 0, 1) + Moves(45, 0, 4) + Moves(0, -45, 4) + Moves(0, 45, 4);
  const std::string next = kNextState;
  run.Run(next + "shot intro.bmp\n" + Click("left") + next + "shot round.bmp\n" + round1 + next + "shot reached.bmp\n" +
              Click("left") + next + "shot confirm.bmp\n" + Click("right") + next + "shot again.bmp\n" + round2 + next +
              Click("left") + next + Click("left") + kAfter + "shot after.bmp\nquit\n",
          Env());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const char* name : {"intro.bmp", "round.bmp", "reached.bmp", "confirm.bmp", "again.bmp"}) {
    const shots::Screenshot shot = run.Shot(name);
    ASSERT_TRUE(shot.Valid()) << name;
    EXPECT_TRUE(ShowsBackdrop(shot)) << name;
  }
  EXPECT_FALSE(ShowsBackdrop(run.Shot("after.bmp")));
  // The instruction panel (300 to 616, 80 to 228): in every state its text starts on the top
  // line (94) and ends above the panel's last rows (four steps, the figures and the word under
  // them end by 202), so that no last line is left low in an empty panel (the confirmation once
  // stood at 164 to 210 under a cleared top).
  for (const char* name : {"intro.bmp", "round.bmp", "reached.bmp", "confirm.bmp", "again.bmp"}) {
    const shots::Screenshot shot = run.Shot(name);
    EXPECT_GT(PanelText(shot, 92, 106), 30) << name;
    EXPECT_EQ(PanelText(shot, 206, 228), 0) << name;
  }
  // The word that every way was quick enough stands under the figures once all four went past
  // the start, and not before.
  EXPECT_GT(PanelText(run.Shot("reached.bmp"), 176, 192), 30);
  EXPECT_EQ(PanelText(run.Shot("round.bmp"), 176, 192), 0);
  const auto mouse = MouseSection(run.start.path());
  EXPECT_EQ(AsI16(mouse.at("MinX")), -45);
  EXPECT_EQ(AsI16(mouse.at("MaxX")), 45);
  EXPECT_EQ(AsI16(mouse.at("MinY")), -45);
  EXPECT_EQ(AsI16(mouse.at("MaxY")), 45);
  EXPECT_EQ(mouse.at("MouseType"), 4294967295LL);

  // The next start finds the values plausible and goes straight to its screen.
  run.Run(std::string("ready\n") + kAfter + "shot second.bmp\nquit\n", Env());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_FALSE(ShowsBackdrop(run.Shot("second.bmp")));
}

// Quick sweeps all four ways: the pad (40..275 by 90..307) shows a way's fastest report up to
// 96 pixels from its centre, and the mouse pictures with their arrows round each marker stay on
// the pad's face; the backdrop's green round the pad is untouched (the lower mouse and its arrow
// once ran over the pad's lower edge).
TEST_F(Calibration, TheMousePicturesOfQuickSweepsStayOnThePad) {
  shots::GameRun run;
  Link(run);
  const std::string far = Moves(-300, 0, 3) + Moves(300, 0, 3) + Moves(0, -300, 3) + Moves(0, 300, 3);
  run.Run(std::string(kNextState) + Click("left") + kNextState + far + kNextState + "shot far.bmp\nkey Escape\n" + kAfter +
              "quit\n",
          Env());
  if (const char* keep = std::getenv("TEEMARK_KEEP_SHOTS"); keep != nullptr) {
    std::error_code ignored;
    std::filesystem::copy_file(run.start / "far.bmp", std::filesystem::path(keep) / "calibration-far.bmp",
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot shot = run.Shot("far.bmp");
  ASSERT_TRUE(shot.Valid());
  const auto notGreen = [](const shots::Bgr& p) { return !(p.green > p.red + 30 && p.green > p.blue + 30); };
  EXPECT_EQ(shot.Count(60, 309, 260, 350, notGreen), 0);  // under the pad
  EXPECT_EQ(shot.Count(60, 60, 260, 89, notGreen), 0);    // over it
  EXPECT_EQ(shot.Count(10, 110, 39, 290, notGreen), 0);   // left of it
  EXPECT_EQ(shot.Count(277, 110, 289, 290, notGreen), 0); // right of it, before the text panel
}

// What is stored is each way's fastest report, and the swing divides by it: slow slides of 200
// counts each way (5 counts a report, the "slowly" a new player once read) leave every way at
// its start of 25, so they do not end the round, and a click then is not taken; the panel asks
// for quicker sweeps instead (its two lines under the figures, 178 to 202). One quick sweep each
// way (three reports of 40) ends it, and the medians of three, 40, are stored: a calibration of
// +-25 would make every swing of ordinary speed the strongest.
TEST_F(Calibration, SlowSlidesAreNotTakenAndTheScreenAsksForQuickerSweeps) {
  shots::GameRun run;
  Link(run);
  const std::string slides = Moves(-5, 0, 40) + Moves(5, 0, 40) + Moves(0, -5, 40) + Moves(0, 5, 40);
  const std::string sweeps = Moves(-40, 0, 3) + Moves(40, 0, 3) + Moves(0, -40, 3) + Moves(0, 40, 3);
  const std::string next = kNextState;
  run.Run(next + Click("left") + next + "shot round.bmp\n" + slides + Click("left") + next + "shot slow.bmp\n" + sweeps +
              next + "shot quick.bmp\n" + Click("left") + next + "shot confirm.bmp\n" + Click("left") + kAfter + "quit\n",
          Env());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const shots::Screenshot round = run.Shot("round.bmp");
  const shots::Screenshot slow = run.Shot("slow.bmp");
  const shots::Screenshot quick = run.Shot("quick.bmp");
  const shots::Screenshot confirm = run.Shot("confirm.bmp");
  ASSERT_TRUE(round.Valid() && slow.Valid() && quick.Valid() && confirm.Valid());
  EXPECT_EQ(PanelText(round, 176, 206), 0);
  EXPECT_GT(PanelText(slow, 176, 206), 60) << "the request for quicker sweeps";
  // The steps still stand over it: the click was not taken as the end of the round.
  EXPECT_LT(shots::Differ(round, slow, 300, 90, 640, 142), 50);
  EXPECT_GT(shots::Differ(quick, confirm, 300, 90, 640, 210), 200);
  const auto mouse = MouseSection(run.start.path());
  EXPECT_EQ(AsI16(mouse.at("MinX")), -40);
  EXPECT_EQ(AsI16(mouse.at("MaxX")), 40);
  EXPECT_EQ(AsI16(mouse.at("MinY")), -40);
  EXPECT_EQ(AsI16(mouse.at("MaxY")), 40);
}

TEST_F(Calibration, ThreeDirectionsNeverEndItAndEscStoresNothing) {
  shots::GameRun run;
  Link(run);
  const std::string next = kNextState;
  run.Run(next + Click("left") + next + Moves(-60, 0, 4) + Moves(60, 0, 4) + Moves(0, -60, 4) + Click("left") +
              "wait 500\nshot three.bmp\nkey Escape\n" + kAfter + "shot after.bmp\nquit\n",
          Env());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(ShowsBackdrop(run.Shot("three.bmp")));
  EXPECT_FALSE(ShowsBackdrop(run.Shot("after.bmp")));
  const auto mouse = MouseSection(run.start.path());
  for (const char* key : {"MinX", "MaxX", "MinY", "MaxY", "MouseType"}) EXPECT_EQ(mouse.at(key), 0) << key;
}

// A player who closes the window (or a script's quit) during the first-start calibration ends
// the program as anywhere else, with nothing stored; it used to leave the program running.
TEST_F(Calibration, AQuitDuringItEndsTheProgramAndStoresNothing) {
  shots::GameRun run;
  Link(run);
  run.Run(std::string(kNextState) + "shot during.bmp\nquit\n", Env());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(ShowsBackdrop(run.Shot("during.bmp")));
  const auto mouse = MouseSection(run.start.path());
  for (const char* key : {"MinX", "MaxX", "MinY", "MaxY", "MouseType"}) EXPECT_EQ(mouse.at(key), 0) << key;
}

}  // namespace

#endif
