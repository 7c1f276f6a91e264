// The after-shot panel and the rules of a shot's result through the whole program: the quick
// start on the demo course's hole 3 (a par 3 of 145 m with a pond across the line some 30 m
// short of the green), the test build's planned shots ("plan pin D": the computer golfers'
// planner towards a point D metres short of the pin, on the line back to the tee), a ball put
// down before the pond and putted into it ("place", "strike" with the putter); and clicks on
// the panel's buttons. The test build prints a line each time the panel opens (the hole, the
// player, the stroke counter, the lie, the panel's flags and the buttons offered), which the
// tests read beside the screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "audiocapture.h"
#include "shotroads.h"

#ifdef TEEMARK_TEST_BUILD

namespace {

using roads::Result;

// The panel's buttons by window id.
constexpr const char* kNormalOffer = "256 254 262";  // retake, save shot, continue

// A palette entry as the 5-6-5 screenshot shows it (the interface palette: 1 is the box fill
// {14, 18, 24}, 62 the value boxes {16, 24, 32}).
const shots::Bgr kBoxFill = shots::FromColour(24, 18, 14, true);
const shots::Bgr kValueBox = shots::FromColour(32, 24, 16, true);

class ShotPanelRun : public shots::ReaderTest {};

// A tee shot aimed 8 m short of the pin rests in play, out of the gimme distance (none is set)
// and with no mulligans: the panel offers retake, save shot and
// continue; pick up and mulligan stand receded (stippled with the box fill, grey text) and a click on them does nothing.
TEST_F(ShotPanelRun, ThePanelOffersOnlyTheChoicesThatApplyAndTheOthersRecede) {
  shots::GameRun run;
  roads::Prepare(run, {});
  roads::Script script;
  script.Plan("pin 8", "panel.bmp").PickUp().Mulligan().Shot("still.bmp").Continue();
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(150), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "panel-", {"panel.bmp", "still.bmp"});
  const std::vector<Result> results = roads::Results(run.output);
  // The clicks on pick up and mulligan played nothing: one panel only.
  ASSERT_EQ(results.size(), 1u) << run.output;
  EXPECT_EQ(results[0].offered, kNormalOffer) << results[0];
  EXPECT_TRUE(results[0].InPlay()) << results[0];
  EXPECT_EQ(results[0].strokes, 1u);

  const shots::Screenshot panel = run.Shot("panel.bmp");
  const shots::Screenshot still = run.Shot("still.bmp");
  ASSERT_TRUE(panel.Valid() && still.Valid());
  // Pick up (248, 181) and mulligan (248, 201), 64 x 20: inside the rim every second pixel is
  // the stipple, so about half of them less what the text covers; retake (248, 221) is
  // enabled and has none.
  const int inside = (64 - 6) * (20 - 6);
  EXPECT_GT(roads::Count(panel, kBoxFill, 251, 184, 309, 198), inside / 4) << "pick up";
  EXPECT_GT(roads::Count(panel, kBoxFill, 251, 204, 309, 218), inside / 4) << "mulligan";
  EXPECT_LT(roads::Count(panel, kBoxFill, 251, 224, 309, 238), inside / 20) << "retake";
  // The panel is still open after the clicks: the figures read alike.
  EXPECT_EQ(roads::Differ(panel, still, 215, 100, 430, 170), 0);
  // The shot's length fills its value box (268, 110, 66 x 18) without growing it: the box's
  // colour at its left end, the panel's own just under it.
  EXPECT_EQ(panel.At(270, 112), kValueBox);
  EXPECT_NE(panel.At(270, 130), kValueBox);
}

// A ball put down before the pond and putted into it is lost (rest bit clear): the panel
// offers retake, mulligan (one given), replay under penalty and drop, but neither continue nor
// save shot. The mulligan leaves ball and strokes as they were and uses the only one: the same
// putt again ends in the pond with the counter still at 1, and now no mulligan is offered.
// Replay under penalty counts the stroke and one penalty stroke: the next shot, from the same
// spot again, is shot 3.
TEST_F(ShotPanelRun, ABallInThePondIsReplayedUnderPenaltyOrWithAMulligan) {
  shots::GameRun run;
  roads::SetUp setUp;
  setUp.mulligans = 1;
  roads::Prepare(run, setUp);
  // The third is planned towards 8 m short of the pin, over the pond.
  roads::Script script;
  script.Place(roads::BeforeThePond()).Strike(1.0, 0, 0, "pond.bmp", 90000, roads::kPutter).Mulligan();
  script.Strike(1.0, 0, 0, "again.bmp", 90000, roads::kPutter).Replay().Plan("pin 8", "third.bmp");
  run.Run(script.Text(), roads::kEnv, {"-wireplay"}, std::chrono::seconds(200), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  roads::Keep(run, "pond-", {"pond.bmp", "again.bmp", "third.bmp"});
  const std::vector<Result> results = roads::Results(run.output);
  ASSERT_EQ(results.size(), 3u) << run.output;
  // Water is lie class 18; the panel's flags are 2 for a lost ball.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(results[i].InPlay()) << results[i];
    EXPECT_EQ(results[i].LieClass(), 18u) << results[i];
    EXPECT_EQ(results[i].flags, 2u);
    EXPECT_EQ(results[i].strokes, 1u);
  }
  EXPECT_EQ(results[0].offered, "256 258 295 296");  // retake, mulligan, replay, drop
  EXPECT_EQ(results[1].offered, "256 295 296");       // the mulligan is used
  // The mulligan put the ball back where it was: the same putt, the same place in the pond.
  EXPECT_NEAR(results[1].toPin, results[0].toPin, 0.01);
  EXPECT_TRUE(results[2].InPlay()) << results[2];
  EXPECT_EQ(results[2].strokes, 3u);
  EXPECT_EQ(results[2].offered, kNormalOffer);
  // Played from the same spot again (planned towards 8 m short of the pin): where it rests is
  // the planner's, not this road's; that it is in play, stroke 3, with the plain offer is the
  // rule.

  // The lost ball's panel is the red one, with its four buttons over it.
  const shots::Screenshot pond = run.Shot("pond.bmp");
  const shots::Screenshot third = run.Shot("third.bmp");
  ASSERT_TRUE(pond.Valid() && third.Valid());
  EXPECT_GT(roads::Differ(pond, third, 215, 250, 425, 360), 10000);
}

// The power of one frequency in a stretch of samples (Goertzel's recurrence).
double PowerAt(const std::vector<int16_t>& samples, size_t from, size_t count, double hz) {
  const double k = 2.0 * std::cos(2.0 * 3.14159265358979 * hz / 44100.0);
  double s1 = 0.0, s2 = 0.0;
  for (size_t i = from; i < from + count && i < samples.size(); ++i) {
    const double s0 = samples[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - k * s1 * s2;
}

// SAVE SHOT writes the shot and says so: its beep (1046 Hz, 200 ms) in the sound output, and the
// button, greyed, stands on the panel afterwards (a shot is saved once). The beep is found as a
// 50 ms stretch of the capture where 1046 Hz stands far above its neighbours an octave round it.
TEST_F(ShotPanelRun, SaveShotBeepsAndItsButtonGreys) {
  shots::GameRun run;
  roads::SetUp setUp;
  roads::Prepare(run, setUp);
  roads::Script script;
  script.Place("pin 3").Strike(0.3, 0, 0, "panel.bmp", 90000, roads::kPutter);
  script.Click(285, 276).Line("moveto 630 470").Line(shots::kSettle).Shot("saved.bmp");
  auto env = roads::kEnv;
  env["TEEMARK_AUDIO_CAPTURE"] = run.start / "mix.wav";
  run.Run(script.Text(), env, {"-wireplay"}, std::chrono::seconds(150), script.Cues());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("play: choice 254"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(run.start / "SAVED/SHOTS/SHOT0001.REC")) << run.output;
  const shots::Screenshot panel = run.Shot("panel.bmp"), saved = run.Shot("saved.bmp");
  ASSERT_TRUE(panel.Valid() && saved.Valid()) << run.output;
  // The button's face (250..318 x 268..286) is stippled now; OK's (274..342 x 334..354) is not.
  EXPECT_GT(roads::Differ(panel, saved, 252, 270, 316, 284), 200);
  EXPECT_EQ(roads::Differ(panel, saved, 276, 336, 340, 352), 0);

  const audiotest::Capture mix = audiotest::ReadCapture(run.start / "mix.wav");
  ASSERT_TRUE(mix.valid) << run.output;
  bool beep = false;
  for (size_t at = 0; at + 2205 <= mix.left.size() && !beep; at += 1102) {
    const double tone = PowerAt(mix.left, at, 2205, 1046.0);
    beep = tone > 1e12 && tone > 50 * PowerAt(mix.left, at, 2205, 523.0) &&
           tone > 50 * PowerAt(mix.left, at, 2205, 1569.0);
  }
  EXPECT_TRUE(beep) << mix.left.size() << " frames captured";
}

}  // namespace

#endif  // TEEMARK_TEST_BUILD
