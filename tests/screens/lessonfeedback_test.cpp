// The lessons' swing capture and feedback: the table of 98 comments, the choice among them, the
// analyses by level, the rhythm, the markers and the swing-problem codes. Expected values are
// read off the feedback table and the analysis rules by hand (each case says what it checks);
// the random picks are worked with the game generator's own recurrence (state x 1664525 +
// 1013904223, the high 16 bits modulo the number of tied rows).
#include "screens/lessonfeedback.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/utility.h"
#include "platform/system.h"
#include "core/lessonstate.h"
#include "support/reset.h"

namespace {

constexpr i32 kM = 65536;

u16 Row(const char* key) {
  const i16 r = LesFindFeedbackRow(key);
  EXPECT_GE(r, 0) << key;
  return static_cast<u16>(r < 0 ? 0 : r);
}

std::set<std::string> Wanted() {
  std::set<std::string> out;
  for (u16 i = 0; i < kLesFeedbackRowCount; ++i) {
    if (LesGetFeedbackRow(i).wanted != 0) out.insert(LesGetFeedbackRow(i).key.data());
  }
  return out;
}

class LessonFeedback : public ::testing::Test {
 protected:
  void SetUp() override {
    LesSetHandForTests(1);  // markers unmirrored: the window x is the swing position
    clock_ = 1000000000ull;
    os::SetTestClock(&clock_);
  }
  void TearDown() override { os::SetTestClock(nullptr); }
  // The next case of a table starts as a test does: every module afresh, then this set-up.
  void Fresh() {
    testsupport::ResetAll();
    SetUp();
  }
  void Advance(u64 ms) { clock_ += ms * 1000000ull; }
  // Starts a lesson step of this kind at this level.
  void Step(u8 kind, u8 level) {
    record_[4] = kind;
    LesSetLessonFlags(1, 0, 0);
    LesSetCurrentStep(record_);
    LesSetLevel(level);
  }
  u64 clock_ = 0;
  u8 record_[26] = {};
};

// ---- the table --------------------------------------------------------------------------------

// Priorities and hold-offs as the table lists them, a spread of rows and levels including the
// edges of each run and the levels where a row has none.
TEST_F(LessonFeedback, TableHoldsThePrioritiesByLevel) {
  struct Case {
    const char* key;
    u8 level;
    u8 priority;
  } cases[] = {
      {"BETTER", 0, 10},       {"BETTER", 1, 10},      {"BETTER", 2, 0},       {"BETTER", 16, 10},
      {"BETTER", 17, 0},       {"BETTER", 20, 10},     {"EXCELLENT", 3, 10},   {"EXCELLENT", 4, 0},
      {"EXCELLENT", 7, 10},    {"EXCELLENT", 8, 0},    {"NOTHING", 16, 50},    {"NOTHING", 19, 0},
      {"CLUBOPEN", 5, 20},     {"CLUBOPEN", 6, 9},     {"CLUBOPEN", 11, 0},    {"CLUBOPEN", 15, 20},
      {"POWERGREAT", 1, 10},   {"POWERGREAT", 2, 20},  {"CURVEFADE", 3, 100},  {"CURVEFADE", 4, 0},
      {"CURVEFADE", 5, 50},    {"CURVEDRAW", 20, 50},  {"LOFTEARLY", 4, 60},   {"LOFTEARLY", 11, 0},
      {"LOFTEARLY", 13, 50},   {"HITTHRU", 0, 10},     {"HITTHRU", 1, 50},     {"HITTHRU", 11, 0},
      {"TEE2D", 4, 60},        {"TEE2D", 14, 50},      {"TEE2D", 18, 50},      {"TEE2D", 15, 0},
      {"APPROACH1D", 8, 20},   {"APPROACH1D", 9, 0},   {"APPROACH1D", 16, 20}, {"APPROACH1D", 17, 10},
      {"BUNKER3D", 14, 50},    {"BUNKER3D", 16, 0},    {"VERYCLOSED", 16, 20}, {"VERYCLOSED", 6, 9},
      {"DIRCHANGE", 5, 0},     {"RECAL1", 0, 0},       {"SWINGTHRU", 11, 0},   {"SWINGTHRU", 14, 50},
      {"MOUSECLICK1", 6, 50},  {"PUTTING2B", 12, 50},  {"PUTTING2B", 16, 20},  {"TEE3B", 7, 50},
      {"BUNKER3C", 19, 50},    {"GREAT", 21, 0},       {"NOTHING", 29, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LesGetFeedbackRow(Row(c.key)).priority[c.level], c.priority) << c.key << " at " << int(c.level);
  }
  struct Hold {
    const char* key;
    u32 holdOff;
  } holds[] = {{"BETTER", 3}, {"CLUBOPEN", 10}, {"CLUBCLOSED", 10}, {"EXPLAINMOVE", 7},
               {"CURVEFADE", 1000}, {"CURVEDRAW", 1000}, {"TEE3B", 2}, {"BUNKER3D", 3}};
  for (const Hold& h : holds) EXPECT_EQ(LesGetFeedbackRow(Row(h.key)).holdOff, h.holdOff) << h.key;
  // The order of the table: first, a middle and the last row.
  EXPECT_EQ(LesFindFeedbackRow("BETTER"), 0);
  EXPECT_EQ(LesFindFeedbackRow("CURVEFADE"), 38);
  EXPECT_EQ(LesFindFeedbackRow("BUNKER3D"), 97);
  EXPECT_EQ(LesFindFeedbackRow("NOSUCHROW"), -1);
  for (u16 i = 0; i < kLesFeedbackRowCount; ++i) {
    for (u8 level = 21; level < kLesLevelColumns; ++level) EXPECT_EQ(LesGetFeedbackRow(i).priority[level], 0);
  }
}

// ---- the choice ---------------------------------------------------------------------------------

// The highest priority at the level wins; rows of priority 0 at that level are never given; all
// wanted flags are cleared by a choice.
TEST_F(LessonFeedback, ChoiceTakesTheHighestPriorityOfTheLevel) {
  struct Case {
    u8 level;
    std::vector<const char*> marked;
    const char* expected;  // null: nothing given
  } cases[] = {
      {0, {"BETTER", "NOTHING"}, "NOTHING"},        // 50 beats 10
      {0, {"MOREBACKSWING", "NOTHING"}, "MOREBACKSWING"},  // 60 beats 50
      {17, {"BETTER", "NOTHING"}, nullptr},         // both 0 at 17
      {3, {"CURVEFADE", "TEE2A"}, "CURVEFADE"},     // TEE2A is 0 at 3
      {6, {"CLUBOPEN", "TEE2B"}, "TEE2B"},          // 10 beats 9
      {21, {"GREAT"}, nullptr},
  };
  for (const Case& c : cases) {
    Fresh();
    for (const char* k : c.marked) LesMarkFeedback(k);
    const i16 got = LesChooseFeedback(c.level);
    if (c.expected == nullptr) {
      EXPECT_EQ(got, -1) << c.marked[0];
    } else {
      EXPECT_EQ(got, Row(c.expected)) << c.expected;
    }
    EXPECT_EQ(LesGetCurrentFeedbackRow(), got);
    EXPECT_TRUE(Wanted().empty());
  }
}

// Ties go to the generator: the pick is the tied row at (high 16 bits of the next state) modulo
// their number, in table order; over many seeds every tied row comes up.
TEST_F(LessonFeedback, TiesAreBrokenByTheSeededGenerator) {
  const char* tied[] = {"GREAT", "NICE", "GOOD"};  // rows 1, 2, 3: all 10 at level 1
  std::set<i16> seen;
  for (u32 seed : {1u, 2u, 77u, 1234u, 99999u, 0xDEADBEEFu, 5u, 6u, 7u, 8u}) {
    Fresh();
    for (const char* k : tied) LesMarkFeedback(k);
    UtlSeedRandom(seed);
    const u32 next = seed * 1664525u + 1013904223u;
    const i16 expected = static_cast<i16>(1 + (next >> 16) % 3);
    EXPECT_EQ(LesChooseFeedback(1), expected) << seed;
    seen.insert(expected);
  }
  EXPECT_EQ(seen.size(), 3u);
}

// A row given is held off for its hold-off count of later choices that give another row:
// MOREBACKSWING (60, hold-off 3) comes at the first and the fifth choice, the lower rows between.
TEST_F(LessonFeedback, HoldOffSkipsARowForItsCount) {
  std::vector<i16> got;
  for (int i = 0; i < 6; ++i) {
    for (const char* k : {"MOREBACKSWING", "BETTER", "GREAT", "NICE", "GOOD", "WELLDONE"}) LesMarkFeedback(k);
    got.push_back(LesChooseFeedback(0));
    Advance(1600);
  }
  const i16 mb = static_cast<i16>(Row("MOREBACKSWING"));
  EXPECT_EQ(got[0], mb);
  for (int i = 1; i <= 3; ++i) EXPECT_NE(got[i], mb) << i;
  EXPECT_NE(got[1], -1);
  EXPECT_EQ(got[4], mb);
  EXPECT_NE(got[5], mb);
  // The ring of rows given holds them newest first.
  const LesCaptureView v = LesGetCaptureView();
  EXPECT_EQ(v.given[0], got[5]);
  EXPECT_EQ(v.given[1], got[4]);
  EXPECT_EQ(v.given[5], got[0]);
  EXPECT_EQ(v.given[6], -1);
}

// CURVEFADE's hold-off of 1000: after it is given, a thousand other comments must pass before it
// comes again; at the thousandth it is still held.
TEST_F(LessonFeedback, CurveFadeWaitsAThousandComments) {
  const i16 fade = static_cast<i16>(Row("CURVEFADE"));
  LesMarkFeedback("CURVEFADE");
  ASSERT_EQ(LesChooseFeedback(3), fade);
  for (int i = 1; i <= 1000; ++i) {
    Advance(1600);
    for (const char* k : {"CURVEFADE", "BETTER", "GREAT", "NICE", "GOOD", "WELLDONE"}) LesMarkFeedback(k);
    const i16 got = LesChooseFeedback(3);
    ASSERT_NE(got, -1) << i;
    ASSERT_NE(got, fade) << i;
  }
  Advance(1600);
  LesMarkFeedback("CURVEFADE");
  LesMarkFeedback("BETTER");
  EXPECT_EQ(LesChooseFeedback(3), fade);
}

// No comment within 1.5 s of the last (whose speech lasted 0 here): the second swing's choice is
// refused and the current row cleared; after the pause it is given. A choice that gave nothing
// leaves the comment due, so the next one is not held by the clock.
TEST_F(LessonFeedback, NoCommentWithinTheSpeechAndAPause) {
  LesMarkFeedback("NOTHING");
  ASSERT_EQ(LesChooseFeedback(0), Row("NOTHING"));
  EXPECT_EQ(LesGetCaptureView().due, 0);
  Advance(1400);
  LesMarkFeedback("FEEBLE");
  EXPECT_EQ(LesChooseFeedback(0), -1);
  EXPECT_EQ(LesGetCurrentFeedbackRow(), -1);
  Advance(200);
  LesMarkFeedback("FEEBLE");
  EXPECT_EQ(LesChooseFeedback(0), Row("FEEBLE"));
  // Nothing wanted: nothing given and the comment stays due.
  Advance(1600);
  EXPECT_EQ(LesChooseFeedback(0), -1);
  EXPECT_EQ(LesGetCaptureView().due, 1);
  LesMarkFeedback("SLOW");
  EXPECT_EQ(LesChooseFeedback(0), Row("SLOW"));
  // A cancel (the player pressed Swing) puts the feedback's due time 30 s ahead, which is when
  // an overflowed capture may end; it is not the next allowed time: the swing taken at once
  // after it is commented on as soon as SLOW's pause (1.5 s) is over.
  Advance(1000);
  LesCancelFeedback();
  LesMarkFeedback("JERKY1");
  EXPECT_EQ(LesChooseFeedback(0), -1);
  Advance(600);
  LesMarkFeedback("FEEBLE");  // still held off: SLOW alone has come since it
  LesMarkFeedback("JERKY1");
  EXPECT_EQ(LesChooseFeedback(0), Row("JERKY1"));
}

// The player's capture after Swing ends once it has overflowed and the 30 s the cancel set have
// passed; the comments given meanwhile (each with its own pause) do not move that time.
TEST_F(LessonFeedback, ACancelledCaptureEndsThirtySecondsOn) {
  Step(2, 0);
  LesCancelFeedback();
  for (u16 i = 0; i <= kLesCaptureSize; ++i) LesCaptureSample(5);
  ASSERT_EQ(LesGetCaptureView().overflow, 1);
  // The capture gave NOTHING on its way (no movement past an eighth); after its pause, SLOW.
  EXPECT_EQ(LesGetCaptureView().given[0], Row("NOTHING"));
  Advance(2000);
  LesMarkFeedback("SLOW");
  EXPECT_EQ(LesChooseFeedback(0), Row("SLOW"));
  Advance(27000);
  EXPECT_EQ(LesFinishPendingText(), 0);
  Advance(1100);
  EXPECT_EQ(LesFinishPendingText(), 1);
}

// A player who presses Swing and reads before he moves hears "move the mouse" once an eighth
// of the capture (374 samples) has passed still; his movement after it keeps that press: the
// capture is no longer ended when the cancel's 30 s are over. One who never moves is still let
// go then.
TEST_F(LessonFeedback, AMovementAfterTheStillnessCommentKeepsTheCaptureGoing) {
  for (const bool moves : {true, false}) {
    Fresh();
    LesSetHandForTests(1);
    Step(2, 0);
    LesCancelFeedback();
    for (u16 i = 0; i <= 374; ++i) LesCaptureSample(0);
    ASSERT_EQ(LesGetCaptureView().given[0], Row("NOTHING")) << moves;
    ASSERT_EQ(LesGetCaptureView().overflow, 1) << moves;
    if (moves) {
      LesTrackDownSwing(1, 0.2f);
      LesTrackDownSwing(0, 0.6f);
    }
    LesCaptureSample(moves ? 40 : 0);
    Advance(30100);
    EXPECT_EQ(LesFinishPendingText(), moves ? 0 : 1) << moves;
  }
}

// ---- analyses -------------------------------------------------------------------------------------

struct Marks {
  const char* what;
  u8 level;
  LesShotFacts facts;
  f32 downSpeed;  // the down-swing marker's speed before the analysis (hand 1: x = position)
  std::set<std::string> rows;
  u16 success;
};

LesShotFacts Facts(f64 d, f64 startToPin, f64 restToPin, u16 fault = 0, u16 holed = 0, u8 surface = 0) {
  LesShotFacts f;
  f.distance = static_cast<i32>(d * kM);
  f.startToPin = static_cast<i32>(startToPin * kM);
  f.restToPin = static_cast<i32>(restToPin * kM);
  f.fault = fault;
  f.holed = holed;
  f.restSurface = surface;
  return f;
}

// The rows each level marks, worked from the analysis rules: the down marker at 240 + 204 x speed
// (or 240 + 52 x speed backwards), D and the distances to the pin in metres.
TEST_F(LessonFeedback, AnalysesMarkTheRowsOfTheirLevel) {
  const std::set<std::string> praise = {"GREAT", "NICE", "GOOD", "EXCELLENT", "NICE1", "LIKESWING", "STRIKEWELL"};
  auto with = [](std::set<std::string> a, std::initializer_list<const char*> more) {
    for (const char* k : more) a.insert(k);
    return a;
  };
  LesShotFacts measure9a = Facts(150, 300, 150);
  measure9a.measure[0] = 0.07;
  LesShotFacts measure9b = measure9a;
  measure9b.measure[0] = 0.01;
  LesShotFacts putShort2 = Facts(5, 10, 5);
  putShort2.measure[1] = 1.0;
  putShort2.measure[2] = 2.0;  // ratio 2 > 1.5
  LesShotFacts putShortZero = putShort2;
  putShortZero.measure[1] = 0.0;  // ratio taken as 1
  LesShotFacts roll = Facts(141, 300, 160);
  roll.rollShare = 24;
  const Marks cases[] = {
      {"L1 long and clean", 1, Facts(201, 400, 200), 0, with(praise, {"POWERLONG"}), 1},
      {"L1 fault 16 counts clean", 1, Facts(201, 400, 200, 16), 0, with(praise, {"POWERLONG"}), 1},
      {"L1 short", 1, Facts(199, 400, 200), 0, {}, 0},
      {"L1 faulty", 1, Facts(250, 400, 200, 12), 0, {}, 0},
      {"L2 full swing", 2, Facts(210, 400, 190), 0.9f, with(praise, {"POWERLONG", "POWERGREAT", "TEE3C"}), 1},
      {"L7 above 400", 7, Facts(150, 400, 250), 0.8f, {"TEE3B"}, 0},
      {"L7 short backswing", 7, Facts(150, 400, 250), 0.7f, {"POWERBACKSWING"}, 0},
      {"L3 clean over 100", 3, Facts(101, 400, 300), 0, praise, 1},
      {"L3 clean under 100", 3, Facts(99, 400, 300), 0, {}, 0},
      {"L4 early", 4, Facts(210, 400, 190), 0.79f, {"TEE2A", "LOFTEARLY"}, 0},
      {"L4 good, long, high", 4, Facts(210, 400, 190), 0.78f, {"TEE2B", "TEE2C"}, 1},
      {"L4 good, short, low", 4, Facts(150, 400, 250), 0.0f, {}, 1},
      {"L4 late", 4, Facts(150, 400, 250), -0.5f, {"TEE2D", "LOFTLATE"}, 0},
      {"L8 holed", 8, Facts(40, 40, 0, 0, 1), 0, {"APPROACH1F"}, 0},
      {"L8 within 8 percent", 8, Facts(37, 40, 3), 0, {"APPROACH1D", "APPROACH1E"}, 0},
      {"L8 at 10 percent", 8, Facts(36, 40, 4), 0, {}, 0},
      {"L9 measure over 0.065", 9, measure9a, 0, {"ROUGH2C"}, 0},
      {"L9 measure over 0", 9, measure9b, 0, {"ROUGH2A"}, 0},
      {"L9 measure 0", 9, Facts(150, 300, 150), 0, {"ROUGH2B"}, 0},
      {"L10 rolled", 10, roll, 0, {"ROUGH3A"}, 0},
      {"L11 holed", 11, Facts(10, 10, 0, 0, 1), 0, {"APPROACH1D", "APPROACH1E", "APPROACH1F"}, 0},
      {"L12 faulty putt", 12, Facts(8, 10, 2, 12), 0, {"PUTTING1A"}, 0},
      {"L13 long by more than 1 m", 13, Facts(12, 10, 2), 0, {"PUTTING1B"}, 0},
      {"L11 long by less than 1 m", 11, Facts(10.5, 10, 0.5), 0, {}, 0},
      {"L11 short, hit hard", 11, putShort2, 0, {"PUTTING1D", "PUTTING1E"}, 0},
      {"L11 short, measure 1 zero", 11, putShortZero, 0, {"PUTTING1C"}, 0},
      {"L11 no change to the pin", 11, Facts(0, 10, 10), 0, {}, 0},
      {"L17 holed", 17, Facts(15, 15, 0, 0, 1), 0, {"APPROACH1F"}, 0},
      {"L18 under 1 m", 18, Facts(15, 15, 0.5), 0.2f, {"APPROACH1D", "APPROACH1E"}, 0},
      {"L19 under 3 m, x over 270", 19, Facts(13, 15, 2), 0.2f, {"BUNKER1A", "BUNKER3A"}, 0},
      {"L19 under 3 m, x 250", 19, Facts(13, 15, 2), 0.05f, {"BUNKER1B", "BUNKER3B"}, 0},
      {"L17 short, x over 270", 17, Facts(5, 15, 10), 0.2f, {"BUNKERSHORT"}, 0},
      {"L17 long, x over 270", 17, Facts(25, 15, 10), 0.2f, {"BUNKERFAR"}, 0},
      {"L18 x under 230", 18, Facts(5, 15, 10), -0.5f, {"TEE2D", "BUNKER3D"}, 0},
      {"L14 holed", 14, Facts(20, 20, 0, 0, 1), 0, {"APPROACH1F"}, 0},
      {"L16 holed", 16, Facts(20, 20, 0, 0, 1), 0.2f, {"APPROACH1F"}, 0},
      {"L14 close on the green", 14, Facts(19, 20, 1, 0, 0, 1), 0.2f, {"APPROACH1D", "APPROACH1E"}, 0},
      {"L14 short, x over 270", 14, Facts(10, 20, 10), 0.2f, {"APPROACH1A"}, 0},
      {"L15 close, x under 240", 15, Facts(19.5, 20, 0.5, 0, 0, 1), -0.5f,
       {"APPROACH2A", "APPROACH1D", "APPROACH1E"}, 0},
      {"L15 x over 240", 15, Facts(10, 20, 10), 0.2f, {"APPROACH2B"}, 0},
      {"L20 early", 20, Facts(210, 400, 190), 0.9f, {"TEE2A", "LOFTEARLY"}, 0},
      {"L25 nothing", 25, Facts(210, 400, 190), 0.9f, {}, 0},
  };
  for (const Marks& c : cases) {
    Fresh();
    LesClearLessonState();
    LesSetHandForTests(1);
    LesSetCaptureOrigin(240);
    LesResetSwingCapture();
    if (c.downSpeed != 0) LesTrackDownSwing(1, c.downSpeed);
    EXPECT_EQ(LesMarkRowsForShot(c.level, c.facts), c.success) << c.what;
    EXPECT_EQ(Wanted(), c.rows) << c.what;
    EXPECT_EQ(LesIsNextAllowed(), c.success) << c.what;
  }
}

// Level 16: a fault of 10 or 14 on the green past 270 becomes the problem code.
TEST_F(LessonFeedback, Level16TakesTheFaultAsProblemCode) {
  LesTrackDownSwing(1, 0.2f);  // x 280
  LesMarkRowsForShot(16, Facts(19.5, 20, 0.5, 14, 0, 1));
  EXPECT_EQ(Wanted(), (std::set<std::string>{"APPROACH1D", "APPROACH1E"}));
  EXPECT_EQ(LesGetProblemCode(), 14);
  Fresh();
  LesSetHandForTests(1);
  LesTrackDownSwing(1, 0.2f);
  LesMarkRowsForShot(16, Facts(18.5, 20, 1.5, 10, 0, 1));  // 7 percent
  EXPECT_EQ(Wanted(), (std::set<std::string>{"PUTTING2A", "APPROACH1B"}));
}

// A holed ball at level 8 is then given APPROACH1F; a feedback still current is only cleared by
// the next analysis.
TEST_F(LessonFeedback, AnalysisGivesAndThenClears) {
  LesAnalyseSwingWith(8, Facts(40, 40, 0, 0, 1));
  EXPECT_EQ(LesGetCurrentFeedbackRow(), Row("APPROACH1F"));
  Advance(2000);
  LesAnalyseSwingWith(8, Facts(40, 40, 0, 0, 1));
  EXPECT_EQ(LesGetCurrentFeedbackRow(), -1);
  EXPECT_TRUE(Wanted().empty());
}

// A swing the level's own measure finds nothing in still hears a word when it was struck
// cleanly (fault under 10 or 16 and over): one of the praise rows that have a priority at the
// level (at 8 and 10 GREAT, NICE, GOOD, WELLDONE, the table's 3 to 16 spans; at 3 also
// EXCELLENT, NICE1, LIKESWING and STRIKEWELL, all of priority 10). A faulty strike (10 to 15)
// is left to the swing's own problem comment, and a swing the measure speaks of keeps that
// comment alone.
TEST_F(LessonFeedback, ACleanSwingTheLevelFindsNothingInIsPraised) {
  const std::set<int> praised = {Row("GREAT"), Row("NICE"), Row("GOOD"), Row("WELLDONE")};
  std::set<int> praisedAt3 = praised;
  for (const char* k : {"EXCELLENT", "NICE1", "LIKESWING", "STRIKEWELL"}) praisedAt3.insert(Row(k));
  const std::set<int> none;
  struct Case {
    const char* what;
    u8 level;
    LesShotFacts facts;
    const std::set<int>& rows;  // empty: nothing given
  } cases[] = {
      {"rough lesson, 10 percent from the pin", 8, Facts(36, 40, 4), praised},
      {"rough lesson, fault 16 counts clean", 8, Facts(100, 150, 50, 16), praised},
      {"rough lesson, a curving strike", 8, Facts(100, 150, 50, 12), none},
      {"roll lesson, stopped short", 10, Facts(100, 300, 200), praised},
      {"tee lesson, under 100 m", 3, Facts(99, 400, 300), praisedAt3},
  };
  for (const Case& c : cases) {
    testsupport::ResetAll();
    LesSetHandForTests(1);
    Advance(10000);
    LesAnalyseSwingWith(c.level, c.facts);
    const i16 given = LesGetCurrentFeedbackRow();
    if (!c.rows.empty()) {
      EXPECT_TRUE(c.rows.count(given)) << c.what << ": " << given;
    } else {
      EXPECT_EQ(given, -1) << c.what;
    }
  }
  // The measure's own comment stands alone: a holed ball at level 8 is APPROACH1F.
  testsupport::ResetAll();
  Advance(10000);
  LesAnalyseSwingWith(8, Facts(40, 40, 0, 0, 1));
  EXPECT_EQ(LesGetCurrentFeedbackRow(), Row("APPROACH1F"));
}

// ---- rhythm -----------------------------------------------------------------------------------------

// From the first negative sample on, the changes of sign: 5 or more class 3, 2 or more class 2,
// else 1 when the down-swing position is below 200, else 0. Two samples or fewer: 0. A sample
// of 0 has no sign and changes nothing.
TEST_F(LessonFeedback, RhythmClasses) {
  struct Case {
    std::vector<i16> samples;
    f32 downSpeed;  // position 240 + 52 x speed backwards
    u8 rhythm;
  } cases[] = {
      {{5, -3, -4, 2, 3}, -0.9f, 1},     // one change after the first negative; position 193
      {{5, -3, -4, 2, 3}, -0.5f, 0},     // the same, position 214
      {{7, 8, 9, 10}, -0.9f, 1},         // never negative: no changes
      {{-1, 1, -1}, -0.9f, 2},
      {{3, 3, -1, 1, -1, 1, -1, 1}, -0.9f, 3},
      {{-1, 1, -1, 1, -1}, 0.0f, 2},     // four changes
      {{-1, -1}, -0.9f, 0},              // too few samples
      // A still sample (0) has no sign: a slow back swing read between the mouse's reports,
      // the pause at the top, then through is one change; reversals with stills between count.
      {{-3, -4, 0, -4, 0, -2, 0, 0, 5, 6, 0, 0}, -0.5f, 0},
      {{-3, 0, 4, 0, -3, 0, 4}, -0.5f, 2},
  };
  for (const Case& c : cases) {
    Fresh();
    LesSetHandForTests(1);
    LesTrackDownSwing(1, c.downSpeed);
    LesSetSamplesForTests(c.samples.data(), static_cast<u16>(c.samples.size()));
    EXPECT_EQ(LesRhythmClass(), c.rhythm) << c.samples.size() << " " << c.downSpeed;
  }
}

// Level 0: a clean rhythm after a poor one is "better"; after a clean one it is praised, counted
// and allows the next step; a jerky one with movement wants NORHYTHM; a feeble movement wants
// FEEBLE and SLOW.
TEST_F(LessonFeedback, RhythmAnalysisMarks) {
  const i16 clean[] = {-4, -6, -8, 3, 5};
  LesTrackDownSwing(1, -0.9f);
  LesSetSamplesForTests(clean, 5);
  LesMarkRowsForShot(0, {});
  EXPECT_EQ(Wanted(), (std::set<std::string>{"BETTER", "WELLDONE"}));
  EXPECT_EQ(LesIsNextAllowed(), 0);
  LesChooseFeedback(0);
  LesMarkRowsForShot(0, {});
  EXPECT_EQ(Wanted(), (std::set<std::string>{"GREAT", "NICE", "GOOD", "EXCELLENT", "NICE1", "LIKESWING", "STRIKEWELL"}));
  EXPECT_EQ(LesIsNextAllowed(), 1);
  EXPECT_EQ(LesGetCaptureView().goodSwings, 1);
  EXPECT_EQ(LesGetCaptureView().rhythm[0], 1);
  EXPECT_EQ(LesGetCaptureView().rhythm[1], 1);

  Fresh();
  LesSetHandForTests(1);
  const i16 jerky[] = {-1, 1, -1, 1, -1, 1};
  LesTrackDownSwing(1, 0.0f);
  LesTrackDownSwing(0, 0.01f);  // moved by 2: feeble
  LesSetSamplesForTests(jerky, 6);
  LesMarkRowsForShot(0, {});
  EXPECT_EQ(Wanted(), (std::set<std::string>{"NORHYTHM", "FEEBLE", "SLOW"}));
  EXPECT_EQ(LesGetCaptureView().largestMovement, 2);

  // A quick push ending just short of the rest point wants the follow-through rows; a slow one
  // wants more back swing.
  Fresh();
  LesSetHandForTests(1);
  LesTrackDownSwing(1, 0.6f);
  LesTrackDownSwing(0, -0.3f);  // position 225
  LesMarkRowsForShot(0, {});
  EXPECT_EQ(Wanted(), (std::set<std::string>{"SWINGTHRU", "HITTHRU", "FOLLOWTHRU1", "FOLLOWTHRU2"}));
  Fresh();
  LesSetHandForTests(1);
  LesTrackDownSwing(1, 0.3f);
  LesTrackDownSwing(0, -0.3f);
  LesMarkRowsForShot(0, {});
  EXPECT_EQ(Wanted(), (std::set<std::string>{"MOREBACKSWING"}));
}

// A swing the rhythm's rules find no fault in is still answered, by what the movement was (the
// marker at 240 + 204 x speed through, 240 + 52 x speed back; the swing ends at rest, speed 0,
// as the step's words have it: slid aside, swept back through, let go):
// - back and through once (one change of sign, class 0) at a quick 0.6: the praise set;
// - through, back and through again (three changes, class 2): NORHYTHM;
// - back alone, never past the rest point (the furthest position 240): SWINGTHRU and HITTHRU;
// - through at no more than 0.05 (largest movement 9, above the rules' 1 to 4): FEEBLE and SLOW;
// - no movement at all (the press that starts a swing): nothing.
// A swing the rules do speak of keeps their comment alone (the slow sweep's MOREBACKSWING).
TEST_F(LessonFeedback, EveryRhythmWithAMovementIsAnswered) {
  const std::set<std::string> praise = {"GREAT", "NICE", "GOOD", "EXCELLENT", "NICE1", "LIKESWING", "STRIKEWELL"};
  struct Case {
    const char* what;
    std::vector<i16> samples;
    std::vector<f32> speeds;
    std::set<std::string> wanted;
  } cases[] = {
      {"quick and smooth", {-20, -20, -20, 150, 150, 0, 0}, {-0.08f, -0.08f, 0.6f, 0.6f, 0.0f}, praise},
      {"uneven", {-20, 150, -20, 150, 0}, {-0.08f, 0.6f, -0.08f, 0.6f, 0.0f}, {"NORHYTHM"}},
      {"never through", {-20, -20, -20, 0}, {-0.3f, -0.3f, 0.0f}, {"SWINGTHRU", "HITTHRU"}},
      {"gentle", {-5, -5, 10, 10, 0}, {-0.02f, 0.04f, 0.04f, 0.0f}, {"FEEBLE", "SLOW"}},
      {"still", {0, 0, 0}, {0.0f, 0.0f}, {}},
      {"slow sweep", {-20, -20, 60, 60, 0}, {-0.08f, 0.3f, 0.3f, 0.0f}, {"MOREBACKSWING"}},
  };
  for (const Case& c : cases) {
    Fresh();
    LesSetHandForTests(1);
    for (size_t i = 0; i < c.speeds.size(); ++i) LesTrackDownSwing(i == 0 ? 1 : 0, c.speeds[i]);
    LesSetSamplesForTests(c.samples.data(), static_cast<u16>(c.samples.size()));
    LesMarkRowsForShot(0, {});
    EXPECT_EQ(Wanted(), c.wanted) << c.what;
  }
}

// The chip lesson (level 14) played short of the pin swing after swing, the marker past 270
// (speed 0.3: 301): each swing wants APPROACH1A alone. Given at the first swing, it is held off
// for its three later choices (the second, third and fourth swings), whose box shows its words
// again, unspoken; the fifth swing is given it again. Each swing starts with Swing, which clears
// the current comment. A swing 0.5 s after a comment (inside the 1.5 s pause) has its own
// comment, the holed ball's APPROACH1F, shown rather than given.
TEST_F(LessonFeedback, ACommentHeldBackIsShownAgainAndGivenOnceItsHoldOffHasPassed) {
  const i16 shortRow = static_cast<i16>(Row("APPROACH1A"));
  const LesShotFacts shortChip = Facts(10, 20, 10);
  auto swing = [&](const LesShotFacts& facts) {
    LesClearCurrentFeedbackRow();
    LesTrackDownSwing(1, 0.3f);
    LesAnalyseSwingWith(14, facts);
  };
  Advance(10000);
  const i16 given[5] = {shortRow, -1, -1, -1, shortRow};
  const i16 again[5] = {-1, shortRow, shortRow, shortRow, -1};
  for (int i = 0; i < 5; ++i) {
    if (i > 0) Advance(2000);
    swing(shortChip);
    EXPECT_EQ(LesGetCurrentFeedbackRow(), given[i]) << "swing " << i + 1;
    EXPECT_EQ(LesGetCaptureView().unspoken, again[i]) << "swing " << i + 1;
  }
  Advance(500);
  swing(Facts(20, 20, 0, 0, 1));
  EXPECT_EQ(LesGetCurrentFeedbackRow(), -1);
  EXPECT_EQ(LesGetCaptureView().unspoken, static_cast<i16>(Row("APPROACH1F")));
  EXPECT_TRUE(Wanted().empty());
}

// ---- markers, side, capture ---------------------------------------------------------------------

// The back-swing marker is clamped to 188..444, the down-swing marker is not; both are mirrored
// to 632 - x for a player whose detail 7 is not 1.
TEST_F(LessonFeedback, MarkersFollowTheSwing) {
  struct Case {
    i16 hand;
    f32 back, down;
    i16 backX, downX;
  } cases[] = {
      {1, -0.5f, 0.5f, 214, 342},    // 240 - 26, 240 + 102
      {0, -0.5f, 0.5f, 418, 290},
      {1, -1.5f, 1.2f, 188, 484},    // 240 - 78 clamped; 240 + 244 as it is
      {0, -1.5f, 1.2f, 444, 148},
      {1, 1.5f, -0.1f, 444, 235},    // 240 + 306 clamped; 240 - 5.2 truncated to 5
  };
  for (const Case& c : cases) {
    Fresh();
    LesSetHandForTests(c.hand);
    LesTrackBackSwing(1, c.back);
    LesTrackDownSwing(1, c.down);
    const LesCaptureView v = LesGetCaptureView();
    EXPECT_EQ(v.backMarkerX, c.backX) << c.back;
    EXPECT_EQ(v.downMarkerX, c.downX) << c.down;
  }
  // The furthest position and the largest speed are kept across calls.
  Fresh();
  LesSetHandForTests(1);
  LesTrackDownSwing(1, 0.5f);
  LesTrackDownSwing(0, 0.8f);
  LesTrackDownSwing(0, 0.1f);
  const LesCaptureView v = LesGetCaptureView();
  EXPECT_EQ(v.furthestDown, 403);
  EXPECT_FLOAT_EQ(v.largestSpeed, 0.8f);
  EXPECT_EQ(v.largestMovement, 403 - 260);
}

// Sideways movement at level 3 and above: -dy (dy when dx is negative) within +-5 clears the side,
// below -12 is side 1 and above 12 side 2, swapped for detail 7 = 1; between, the side stays.
TEST_F(LessonFeedback, SwingSide) {
  struct Case {
    u8 level;
    i16 hand, dx, dy;
    u8 side;
  } cases[] = {
      {3, 0, 4, 20, 1}, {3, 0, 4, -20, 2}, {3, 1, 4, 20, 2}, {3, 0, -4, 20, 2},
      {3, 0, 4, 3, 0},  {2, 0, 4, 20, 0},  {20, 1, -4, -20, 2},
  };
  for (const Case& c : cases) {
    Fresh();
    LesSetHandForTests(c.hand);
    LesSetLevel(c.level);
    LesSetSwingSide(1, c.dx, c.dy);
    EXPECT_EQ(LesGetSwingSide(), c.side) << int(c.level) << " " << c.dx << " " << c.dy;
  }
  Fresh();
  LesSetHandForTests(0);
  LesSetLevel(5);
  LesSetSwingSide(1, 1, 20);
  LesSetSwingSide(1, 1, 8);  // between 5 and 12: unchanged
  EXPECT_EQ(LesGetSwingSide(), 1);
  EXPECT_EQ(LesIsEarlyLevel(), 0);
  LesSetLevel(2);
  EXPECT_EQ(LesIsEarlyLevel(), 1);
}

// The capture keeps 2999 samples and flags the rest; early backward samples with the marker
// behind the rest point flag the capture; past an eighth without movement, NOTHING is given.
TEST_F(LessonFeedback, CaptureCountsAndOverflows) {
  LesSetLevel(0);
  LesTrackDownSwing(1, 0.5f);  // position 342: the early rule does not apply
  LesTrackDownSwing(0, 0.6f);  // some movement
  for (u16 i = 0; i < kLesCaptureSize; ++i) LesCaptureSample(5);
  EXPECT_EQ(LesGetCaptureView().count, kLesCaptureSize);
  EXPECT_EQ(LesGetCaptureView().overflow, 0);
  LesCaptureSample(5);
  EXPECT_EQ(LesGetCaptureView().count, kLesCaptureSize);
  EXPECT_EQ(LesGetCaptureView().overflow, 1);

  Fresh();
  LesSetHandForTests(1);
  LesTrackDownSwing(1, -0.5f);  // position 214, behind the rest point
  LesCaptureSample(3);
  EXPECT_EQ(LesGetCaptureView().overflow, 0);
  LesCaptureSample(0);
  EXPECT_EQ(LesGetCaptureView().overflow, 1);

  Fresh();
  LesSetHandForTests(1);
  LesSetLevel(0);
  for (u16 i = 0; i < 374; ++i) LesCaptureSample(2);
  EXPECT_EQ(LesGetCaptureView().count, 374);
  EXPECT_EQ(LesGetCurrentFeedbackRow(), -1);
  LesCaptureSample(2);  // the 375th: nothing moved
  EXPECT_EQ(LesGetCurrentFeedbackRow(), Row("NOTHING"));
  EXPECT_EQ(LesGetCaptureView().count, 0);
  EXPECT_EQ(LesGetCaptureView().overflow, 1);
}

// A swing that struck the ball, in a step of kind 3: its samples and those of the flight are
// captured (300 of them, with the down swing moving the marker), the shot's result is judged at
// rest. The next address then begins a capture of its own: 100 still samples there (2.5 s, an
// eighth of the capture being 374) give no comment; 375 still samples give NOTHING, the prompt
// of a player who does not swing.
TEST_F(LessonFeedback, AfterAStruckShotTheNextAddressStartsItsOwnCapture) {
  Step(3, 1);
  LesTrackDownSwing(1, 0.2f);
  LesTrackDownSwing(0, 0.9f);
  for (u16 i = 0; i < 300; ++i) LesCaptureSample(i < 100 ? 60 : 0);
  const WorldPos rest{};
  LesShotResult(&rest);
  Advance(60000);  // past any pause between comments
  for (u16 i = 0; i < 100; ++i) LesCaptureSample(0);
  EXPECT_NE(LesGetCurrentFeedbackRow(), Row("NOTHING"));
  EXPECT_EQ(LesGetCaptureView().count, 100);
  for (u16 i = 100; i < 375; ++i) LesCaptureSample(0);
  EXPECT_EQ(LesGetCurrentFeedbackRow(), Row("NOTHING"));
}

// ---- swing problems --------------------------------------------------------------------------------

// Each code gives one of its rows at a level where they count; 4, 5 and 20 mark nothing that any
// level gives; 16 and codes above 20 are cleared. Outside a swing step nothing is given.
TEST_F(LessonFeedback, SwingProblemCodes) {
  struct Case {
    u16 code;
    u8 level;
    std::set<std::string> rows;  // empty: nothing given
    u16 kept;                    // the problem code afterwards
  } cases[] = {
      {1, 1, {"MOUSECLICK", "BUTTONS1"}, 1},
      {2, 1, {"MOUSEDIR"}, 2},
      {3, 1, {"MOUSEUPDOWN"}, 3},
      {4, 1, {}, 4},
      {5, 1, {}, 5},
      {6, 1, {"MOREBACKSWING"}, 6},
      {7, 1, {"TOHITBALL"}, 7},
      {8, 1, {"TOHITBALL"}, 8},  // 20 beats BUTTONLETGO1's 10
      {9, 1, {"TOHITBALL"}, 9},
      {10, 3, {"CURVEFADE"}, 10},
      {11, 3, {"CURVEDRAW"}, 11},
      {12, 3, {"WIDEOPEN", "CLUBOPEN"}, 12},
      {13, 16, {"VERYCLOSED", "CLUBCLOSED1"}, 13},
      {14, 7, {"TEE3A"}, 14},
      {15, 3, {"WRISTSLOCKED", "EXPLAINMOVE1"}, 15},
      {16, 3, {}, 0},
      {17, 0, {"JERKY1", "JERKY2", "JERKY3", "NORHYTHM"}, 17},
      {18, 0, {"JERKY1", "JERKY2", "JERKY3", "NORHYTHM"}, 18},
      {19, 5, {"TOHITBALL"}, 19},
      {20, 3, {}, 20},
      {21, 3, {}, 0},
  };
  for (const Case& c : cases) {
    for (u8 kind : {2, 3}) {
      Fresh();
      LesSetHandForTests(1);
      Step(kind, c.level);
      LesSwingProblem(c.code);
      const i16 given = LesGetCaptureView().given[0];
      if (c.rows.empty()) {
        EXPECT_EQ(given, -1) << c.code;
      } else {
        ASSERT_GE(given, 0) << c.code;
        EXPECT_TRUE(c.rows.count(LesGetFeedbackRow(static_cast<u16>(given)).key.data())) << c.code;
      }
      EXPECT_EQ(LesGetProblemCode(), c.kept) << c.code;
      EXPECT_TRUE(Wanted().empty()) << c.code;
    }
  }
  // Outside the swing steps, and outside lessons, the code is cleared and nothing is given.
  for (u8 kind : {0, 1, 4, 7}) {
    Fresh();
    Step(kind, 1);
    LesSwingProblem(2);
    EXPECT_EQ(LesGetProblemCode(), 0);
    EXPECT_EQ(LesGetCaptureView().given[0], -1);
  }
  Fresh();
  LesClearLessonState();
  LesSwingProblem(2);
  EXPECT_EQ(LesGetCaptureView().given[0], -1);
}

}  // namespace
