// The swing trial through the real program: from player creation's trial button to the practice
// tee with the golfer at the ball, one scripted swing (the FB bar shows it, the panel steps aside
// and comes back), the detail-9 slider moved and the trial left by its keeping or its dropping
// button, the player saved and his file read back; and the advert page's test screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "screenshot.h"
#include "support/swingscript.h"

namespace {

using shots::Bgr;
using shots::Screenshot;

class SwingTrialRun : public shots::ReaderTest {};

// Main menu to player creation with a new player, then the trial button.
constexpr const char* kToTrial =
    "wait 300\n"
    "click 130 184\nwait 700\n"  // main menu: single round
    "click 552 403\nwait 700\n"  // course select: next
    "click 552 362\nwait 900\n"  // match set-up: next
    "click 200 286\nwait 700\n"  // player select: new player
    "moveto 630 470\nwait 200\nshot create.bmp\n"
    "click 514 154\nwait 2500\nshot entered.bmp\n"  // the trial swing button 610
    "moveto 630 10\nwait 300\nshot trial.bmp\n";

// The slider's left arrow (the slider runs from 225 to 385 at 417) three steps down, then the
// pointer out of the way.
constexpr const char* kThreeStepsDown =
    "click 232 426\nwait 200\nclick 232 426\nwait 200\nclick 232 426\nwait 300\n"
    "moveto 630 10\nwait 200\nshot moved.bmp\n";

// Player creation's accept, and the new player's file.
constexpr const char* kSavePlayer = "click 577 405\nwait 800\nquit\n";

std::map<std::string, std::string> Env() {
  return shots::kGameEnv;
}

void PrepareRun(shots::GameRun& run) {
  shots::LinkCourseData(run);
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/COURSES", run.start / "COURSES");
  std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", run.start / "golfers.ini",
                             std::filesystem::copy_options::skip_existing);
}

// Player detail 9 (the mouse range, bytes 42 and 43) of the saved new player.
int SavedDetail9(const shots::GameRun& run) {
  const std::string file = testsupport::ReadFile(
      (std::filesystem::path(run.start.path()) / "SAVED" / "PLAYERS" / "00000001.PLR").string());
  if (file.size() != 286u) return -1;
  return static_cast<uint8_t>(file[42]) | static_cast<uint8_t>(file[43]) << 8;
}

// Where the fixed ball appears, worked from the trial's camera: the eye at (27.0, 3.5, -19.0) m
// looking 0.381 rad from +z towards +x and 0.1018 rad below the horizon, 518 pixels per unit of
// offset over depth, the ball at (28.7856, 1.9106, -10.9714) m; with the forward vector F, right
// R = (-Fz, 0, Fx) / |.| and up U = R x F, the ball at 320 + 518 (d.R) / (d.F), 240 - 518 (d.U) /
// (d.F). That gives about (403.5, 287.6).
void BallOnScreen(double* x, double* y) {
  const double a = 0.381, p = 0.1018;
  const double f[3] = {std::sin(a) * std::cos(p), -std::sin(p), std::cos(a) * std::cos(p)};
  const double n = std::hypot(f[0], f[2]);
  const double r[3] = {-f[2] / n, 0, f[0] / n};
  const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
  const double d[3] = {28.7856 - 27.0, 1.9106 - 3.5, -10.9714 + 19.0};
  const auto dot = [&d](const double* v) { return d[0] * v[0] + d[1] * v[1] + d[2] * v[2]; };
  *x = 320 + 518 * dot(r) / dot(f);
  *y = 240 - 518 * dot(u) / dot(f);
}

// Pixels that are not grass (green not the strongest) in a rectangle.
int NotGrass(const Screenshot& shot, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Bgr c = shot.At(x, y);
      n += c.green > c.red + 8 && c.green > c.blue + 8 ? 0 : 1;
    }
  }
  return n;
}

TEST_F(SwingTrialRun, TheTrialShowsTheGolferAtTheBallSwingsOnceAndKeepsTheSlidersValue) {
  shots::GameRun run;
  PrepareRun(run);
  // A full, square swing of a new player (mouse range 793, the slider's start); the swing ends
  // a second after impact and the waits leave a loaded machine time to catch up with the script.
  std::string swing = testsupport::MakeSwingScript({});
  const size_t top = swing.find("wait 50\n");
  swing.insert(top + 8, "shot top.bmp\n");
  const std::string script = std::string(kToTrial) + "click 325 459\nwait 400\nshot address.bmp\n" + swing +
                             "wait 5000\nmoveto 630 10\nwait 300\nshot after.bmp\n" + kThreeStepsDown +
                             "click 456 460\nwait 1200\nmoveto 630 470\nwait 200\nshot back.bmp\n" + kSavePlayer;
  run.Run(script, Env());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const Screenshot create = run.Shot("create.bmp");
  const Screenshot trial = run.Shot("trial.bmp");
  ASSERT_TRUE(create.Valid());
  ASSERT_TRUE(trial.Valid());

  // The trial took the screen with the pointer on its keeping button (1935, centred at 458, 460).
  EXPECT_GT(Differ(run.Shot("entered.bmp"), trial, 448, 450, 476, 478), 20);
  EXPECT_EQ(Differ(run.Shot("entered.bmp"), trial, 20, 60, 420, 380), 0);

  // The practice tee: sky above, mown grass below the horizon, the panel at the foot.
  int sky = 0;
  for (int x = 0; x < 640; x += 4) {
    const Bgr c = trial.At(x, 80);
    sky += c.blue >= c.green && c.blue > 150 ? 1 : 0;  // blue sky or white cloud
  }
  EXPECT_GT(sky, 150);
  EXPECT_LT(NotGrass(trial, 0, 300, 640, 380), 2000);
  // The golfer stands at the ball: the white ball where the camera puts it, and a figure that
  // is no grass reaching from the ball's row up to about two metres above it, left of it.
  double bx = 0, by = 0;
  BallOnScreen(&bx, &by);
  const int x = static_cast<int>(std::lround(bx)), y = static_cast<int>(std::lround(by));
  bool ball = false;
  for (int dy = -3; dy <= 3; ++dy) {
    for (int dx = -3; dx <= 3; ++dx) {
      const Bgr c = trial.At(x + dx, y + dy);
      ball = ball || (c.red > 200 && c.green > 200 && c.blue > 190);
    }
  }
  EXPECT_TRUE(ball) << "no ball near " << x << ", " << y;
  EXPECT_GT(NotGrass(trial, x - 80, y - 100, x, y + 4), 800);
  EXPECT_LT(NotGrass(trial, x + 60, y - 100, x + 140, y + 4), 100);

  // The swing: at the top the golfer is another picture and the FB bar runs along the foot
  // where the panel stood; after it the panel is back as it was and the bar gone.
  const Screenshot address = run.Shot("address.bmp");
  const Screenshot atTop = run.Shot("top.bmp");
  const Screenshot after = run.Shot("after.bmp");
  EXPECT_GT(Differ(address, atTop, x - 90, y - 130, x + 10, y + 4), 500);
  EXPECT_GT(Differ(trial, atTop, 120, 440, 520, 478), 5000);
  EXPECT_LT(Differ(trial, after, 105, 387, 535, 480), 200);
  EXPECT_LT(Differ(trial, after, 540, 440, 640, 480), 50);

  // Three steps down moved the thumb; the keeping button took its value back to player
  // creation, whose accept saved it: step 9, 500.
  EXPECT_GT(Differ(after, run.Shot("moved.bmp"), 240, 417, 370, 436), 20);
  EXPECT_EQ(Differ(create, run.Shot("back.bmp"), 20, 50, 620, 380), 0);
  EXPECT_EQ(SavedDetail9(run), 500);
}

TEST_F(SwingTrialRun, TheDroppingButtonLeavesThePlayersDetailAsItWas) {
  shots::GameRun run;
  PrepareRun(run);
  const std::string script = std::string(kToTrial) + kThreeStepsDown + "click 203 462\nwait 1200\n" + kSavePlayer;
  run.Run(script, Env());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // A new player's mouse range, 793, as before the trial.
  EXPECT_EQ(SavedDetail9(run), 793);
}

TEST_F(SwingTrialRun, EscapeLeavesTheTrialAsItsCancelDoes) {
  shots::GameRun run;
  PrepareRun(run);
  const std::string script = std::string(kToTrial) + kThreeStepsDown +
                             "key Escape\nwait 1200\nmoveto 630 470\nwait 200\nshot back.bmp\n" + kSavePlayer;
  run.Run(script, Env());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(Differ(run.Shot("create.bmp"), run.Shot("back.bmp"), 20, 50, 620, 380), 0);
  EXPECT_EQ(SavedDetail9(run), 793);
}

TEST_F(SwingTrialRun, TheAdvertPageShowsItsPictureAndItsTenTexts) {
#ifndef TEEMARK_TEST_BUILD
  GTEST_SKIP() << "the advert page's test screen is in the test build only";
#endif
  shots::GameRun run;
  run.Run("moveto 630 470\nwait 1200\nshot advert.bmp\nquit\n",
          {{"TEEMARK_TEST_SCREEN", "advert"}, {"TEEMARK_PIXEL_FORMAT", "565"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const Screenshot page = run.Shot("advert.bmp");
  ASSERT_TRUE(page.Valid());
  // Every text window's band holds letters: bright pixels on the dark panel.
  const int bands[10][2] = {{32, 82},   {119, 137}, {138, 174}, {175, 211}, {212, 230},
                            {233, 251}, {255, 291}, {293, 329}, {332, 368}, {372, 422}};
  for (const auto& band : bands) {
    int bright = 0;
    for (int y = band[0]; y < band[1]; ++y) {
      for (int x = 225; x < 621; ++x) {
        const Bgr c = page.At(x, y);
        bright += c.red + c.green + c.blue > 450 ? 1 : 0;
      }
    }
    EXPECT_GT(bright, 40) << "the text at " << band[0];
  }
}

}  // namespace

namespace {

// What the trial said of each swing ("trial: result CARRY SIDE TEXT": metres, side + right).
struct TrialResult {
  double carry = -1;
  double side = 0;
  std::string text;
};
std::vector<TrialResult> TrialResults(const std::string& output) {
  std::vector<TrialResult> out;
  for (size_t at = output.find("trial: result "); at != std::string::npos; at = output.find("trial: result ", at + 1)) {
    const std::string line = output.substr(at + 14, output.find('\n', at) - at - 14);
    TrialResult r;
    char text[200] = {};
    if (std::sscanf(line.c_str(), "%lf %lf %199[^\n]", &r.carry, &r.side, text) == 3) r.text = text;
    out.push_back(r);
  }
  return out;
}

// Pixels of the trial's yellow result line (colour 20) in its box.
int ResultInk(const Screenshot& shot) {
  return shot.Count(105, 346, 535, 364, [](const Bgr& c) { return c.red > 180 && c.green > 140 && c.blue < 90; });
}

}  // namespace

// The trial starts its swing from the Swing button, as every swing of the game does, and the
// screen says so before any swing. After a swing it says how far and how straight that swing
// would have sent the ball: the carry, in yards for a new player (1 m = 1.0936 yd, whole yards),
// and how far left or right of the aim line it lands. Three full swings of a new player with the
// driver: square (the path's slope 0), then with the hand's path sloping one way and the
// other by the same amount. The square one lands on the line (within the two metres the screen
// calls straight); the sloped ones curve to opposite sides, each well off it, and the words
// say which side.
TEST_F(SwingTrialRun, AfterASwingTheTrialSaysHowFarAndHowStraight) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  PrepareRun(run);
  std::string script = std::string(kToTrial) + "settle 30000\nshot before.bmp\n";
  int n = 0;
  for (double slope : {0.0, 0.3, -0.3}) {
    testsupport::SwingScriptSpec spec;
    spec.slope = slope;
    ++n;
    script += "click 325 459\ncue swing 20000\n" + testsupport::MakeSwingScript(spec) + "until result" +
              std::to_string(n) + " 30000\nsettle 30000\nmoveto 630 10\nsettle 30000\nshot after" +
              std::to_string(n) + ".bmp\n";
  }
  script += "quit\n";
  run.Run(script, Env(), {"-wireplay"}, std::chrono::seconds(150),
          {{"trial: result", 1, "result1"}, {"trial: result", 2, "result2"}, {"trial: result", 3, "result3"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::vector<TrialResult> results = TrialResults(run.output);
  ASSERT_EQ(results.size(), 3u) << run.output;
  for (const TrialResult& r : results) {
    // A full swing with the driver carries the ball well out; the figure shown is the carry's.
    EXPECT_GT(r.carry, 100.0) << r.text;
    const int yards = static_cast<int>(r.carry * 1.0936133);
    EXPECT_NE(r.text.find("carries " + std::to_string(yards) + " yds"), std::string::npos) << r.text;
  }
  EXPECT_LT(std::abs(results[0].side), 2.0) << results[0].text;
  EXPECT_NE(results[0].text.find("straight"), std::string::npos) << results[0].text;
  EXPECT_GT(std::abs(results[1].side), 5.0) << results[1].text;
  EXPECT_GT(std::abs(results[2].side), 5.0) << results[2].text;
  EXPECT_LT(results[1].side * results[2].side, 0.0) << results[1].text << " / " << results[2].text;
  for (const TrialResult* r : {&results[1], &results[2]}) {
    EXPECT_NE(r->text.find(r->side > 0 ? " right" : " left"), std::string::npos) << r->text;
  }
  // Before a swing no result line shows; after each it does.
  const Screenshot before = run.Shot("before.bmp");
  ASSERT_TRUE(before.Valid());
  EXPECT_EQ(ResultInk(before), 0);
  for (int i = 1; i <= 3; ++i) {
    const Screenshot after = run.Shot("after" + std::to_string(i) + ".bmp");
    ASSERT_TRUE(after.Valid());
    EXPECT_GT(ResultInk(after), 40) << i;
  }
}

// A trial swing swept through the ball without the button held strikes nothing (no swing of the
// game launches without it). It used to run on with the pointer and the panel hidden until Esc;
// now it ends a second after the sweep, the line says to hold the button, and the next press of
// Swing with the button held through the swing gives its result at once.
TEST_F(SwingTrialRun, ASweepWithoutTheButtonEndsTheTrialSwingAndSaysToHoldIt) {
  TEEMARK_SKIP_WITHOUT_TEST_BUILD();
  shots::GameRun run;
  PrepareRun(run);
  std::string sweep = testsupport::MakeSwingScript({});
  for (const char* line : {"down left\n", "up left\n"}) sweep.erase(sweep.find(line), std::string(line).size());
  const std::string script = std::string(kToTrial) + "settle 30000\nclick 325 459\ncue swing 20000\n" + sweep +
                             "until told 30000\nsettle 30000\nmoveto 630 10\nsettle 30000\nshot told.bmp\n" +
                             "click 325 459\ncue swing 20000\n" + testsupport::MakeSwingScript({}) +
                             "until result 30000\nquit\n";
  run.Run(script, Env(), {"-wireplay"}, std::chrono::seconds(150),
          {{"trial: no button", 1, "told"}, {"trial: result", 1, "result"}});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const size_t told = run.output.find("trial: no button");
  ASSERT_NE(told, std::string::npos) << run.output;
  // Told once, before any result; the second swing is taken and judged.
  EXPECT_EQ(run.output.find("trial: no button", told + 1), std::string::npos) << run.output;
  EXPECT_EQ(TrialResults(run.output.substr(0, told)).size(), 0u) << run.output;
  EXPECT_EQ(TrialResults(run.output.substr(told)).size(), 1u) << run.output;
  const Screenshot shot = run.Shot("told.bmp");
  ASSERT_TRUE(shot.Valid());
  EXPECT_GT(ResultInk(shot), 40);
}
