// The lesson module's tables, its scripts and the stepping through them, and the reader of the
// recorded demonstration swings. Expected values are the lesson tables as written out by hand
// (level table, tees, titles) and the stepping rules worked on the scripts' own kinds.
#include "screens/lesson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "core/bytes.h"
#include "core/clock.h"
#include "core/textids.h"
#include "core/errors.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/options.h"
#include "display/font.h"
#include "display/screen.h"
#include "play/player.h"
#include "sim/ballflight.h"
#include "play/shotfiles.h"
#include "platform/system.h"
#include "sim/swing.h"
#include "sound/commentary.h"
#include "screens/lessonscripts.h"
#include "anim/teletype.h"
#include "screens/lessonfeedback.h"
#include "screens/lessonfiles.h"
#include "core/lessonstate.h"
#include "support/lessonfolder.h"
#include "window/winclassids.h"
#include "window/window.h"

namespace {

constexpr i32 kM = 65536;

TEST(LessonTables, LevelOfEveryLessonNumber) {
  // 0-13 as they are, 11, 12, 13 repeated for 14-22, then 14-20 for 23-29.
  const u8 expected[30] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 11,
                           12, 13, 11, 12, 13, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  for (u16 n = 0; n < 30; ++n) EXPECT_EQ(LesLevelOfLesson(n), expected[n]) << n;
  EXPECT_EQ(LesLevelOfLesson(30), 0);
  EXPECT_EQ(LesLevelOfLesson(900), 0);
}

TEST(LessonTables, LevelTitlesAndTees) {
  struct Title {
    u8 level;
    TextID text;
  } titles[] = {{0, 254}, {4, 258}, {5, 259}, {7, 259}, {8, 260}, {11, 261}, {16, 262}, {19, 263}, {20, 267}};
  for (const Title& t : titles) EXPECT_EQ(LesLevelTitle(t.level), t.text) << int(t.level);

  struct Tee {
    u16 lesson;
    f64 x, z;
    u16 px, py;
  } tees[] = {{5, -5.0, 8.5, 253, 170},    {7, -5.0, 8.5, 253, 170},     {8, -14.0, -256.0, 273, 178},
              {13, 7.0, -414.0, 253, 170}, {14, 4.5, -406.0, 253, 120},  {19, 10.0, -412.0, 253, 170},
              {20, 7.0, -406.0, 253, 140}, {25, -4.0, -351.0, 253, 170}, {28, -9.75, -403.0, 253, 170}};
  for (const Tee& t : tees) {
    WorldPos tee;
    u16 px = 0, py = 0;
    ASSERT_TRUE(LesGetLessonTable(t.lesson, &tee, &px, &py)) << t.lesson;
    EXPECT_EQ(tee.x, static_cast<i32>(t.x * kM)) << t.lesson;
    EXPECT_EQ(tee.z, static_cast<i32>(t.z * kM)) << t.lesson;
    EXPECT_EQ(tee.y, 0);
    EXPECT_EQ(px, t.px);
    EXPECT_EQ(py, t.py);
  }
  for (u16 bad : {0, 4, 29, 100}) EXPECT_FALSE(LesGetLessonTable(bad, nullptr, nullptr, nullptr)) << bad;
  const WorldPos intro = LesIntroTee();
  EXPECT_EQ(intro.x, -5 * kM);
  EXPECT_EQ(intro.z, 8 * kM + kM / 2);
}

// ---- scripts ------------------------------------------------------------------------------------

std::vector<std::span<const LessonRecord>> AllScripts() {
  std::vector<std::span<const LessonRecord>> out = {LesGetIntroScript(0), LesGetIntroScript(1)};
  for (u16 n = 5; n <= 28; ++n) {
    for (u16 v = 0; v < 4; ++v) out.push_back(LesGetPracticeScript(n, v));
  }
  return out;
}

// Every script ends with its one end step; every practice part opens a chapter at its own level
// and has a talk, a demonstration, a player's swing; names fit their 15 bytes with a NUL.
TEST(LessonScripts, EveryScriptIsComplete) {
  for (const auto& script : AllScripts()) {
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(LesRecordKind(&script.back()), kLesKindEnd);
    EXPECT_EQ(LesRecordKind(&script.front()), kLesKindChapter);
    std::set<u8> kinds;
    for (size_t i = 0; i < script.size(); ++i) {
      const LessonRecord* r = &script[i];
      kinds.insert(LesRecordKind(r));
      if (i + 1 < script.size()) {
        EXPECT_NE(LesRecordKind(r), kLesKindEnd);
      }
      EXPECT_EQ(r->bytes[kLesRecordSize - 1], 0);
      EXPECT_FALSE(LesRecordName(r).empty());
      EXPECT_LT(LesRecordName(r).size(), kLesNameSize);
      EXPECT_EQ(LesFindScriptOf(r).data(), script.data());
    }
    EXPECT_TRUE(kinds.count(kLesKindTalk));
    EXPECT_TRUE(kinds.count(kLesKindDemo) || kinds.count(kLesKindDemoFlight));
    EXPECT_TRUE(kinds.count(kLesKindSwing) || kinds.count(kLesKindCapture));
  }
  for (u16 n = 5; n <= 28; ++n) {
    const auto script = LesGetPracticeScript(n, 0);
    EXPECT_EQ(LesRecordArgument(&script.front()), n);
    EXPECT_EQ(LesLevelOfLesson(static_cast<u16>(LesRecordArgument(&script.front()))), LesLevelOfLesson(n));
  }
  EXPECT_TRUE(LesGetPracticeScript(4, 0).empty());
  EXPECT_TRUE(LesGetPracticeScript(29, 0).empty());
  EXPECT_NE(LesGetIntroScript(0).data(), LesGetIntroScript(1).data());
  for (const char* name : {"NEWINTRO", "NEWHANDED", "intro1"}) {
    const LessonRecord* r = LesGetNamedStep(name);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_EQ(LesRecordKind(r), kLesKindIdle);
  }
  EXPECT_EQ(LesGetNamedStep("nothing"), nullptr);
}

// The packed record: argument, kind, three flags and the name at their offsets.
TEST(LessonScripts, RecordFieldsAtTheirOffsets) {
  const auto script = LesGetPracticeScript(8, 0);
  for (const LessonRecord& r : script) {
    EXPECT_EQ(LesRecordArgument(&r), ReadLeU32(r.bytes.data()));
    EXPECT_EQ(LesRecordKind(&r), r.bytes[4]);
    EXPECT_EQ(LesRecordPanelButtons(&r), ReadLeU16(r.bytes.data() + 5));
    EXPECT_EQ(LesRecordGauges(&r), ReadLeU16(r.bytes.data() + 7));
    EXPECT_EQ(LesRecordMousePictures(&r), ReadLeU16(r.bytes.data() + 9));
    EXPECT_EQ(LesRecordName(&r), std::string(reinterpret_cast<const char*>(r.bytes.data() + 11)));
  }
}

// ---- stepping ----------------------------------------------------------------------------------------

// Positions of the chapter starts and the end, worked from the kinds.
struct Marks {
  std::vector<u16> chapters;
  u16 end = 0;
};
Marks MarksOf(std::span<const LessonRecord> script) {
  Marks m;
  for (u16 i = 0; i < script.size(); ++i) {
    if (LesRecordKind(&script[i]) == kLesKindChapter) m.chapters.push_back(i);
    if (LesRecordKind(&script[i]) == kLesKindEnd) m.end = i;
  }
  return m;
}

// Back one chapter from inside a chapter is its start; from a chapter start it is the one
// before; never before the first step. Skip goes to the next chapter start, and at the last
// chapter to the end.
TEST(LessonStepping, BackAndSkipStopAtChapters) {
  for (const auto& script : {LesGetIntroScript(0), LesGetPracticeScript(5, 0), LesGetPracticeScript(26, 3)}) {
    const Marks m = MarksOf(script);
    ASSERT_GE(m.chapters.size(), 2u);
    const u16 second = m.chapters[1];
    EXPECT_EQ(LesStepBackIndex(script, static_cast<u16>(second + 1), 1), second);
    EXPECT_EQ(LesStepBackIndex(script, second, 1), m.chapters[0]);
    EXPECT_EQ(LesStepBackIndex(script, static_cast<u16>(second + 1), 2), m.chapters[0]);
    // From the first chapter, back by one or two: the first step, never before it.
    for (u16 i = 0; i < second; ++i) {
      EXPECT_EQ(LesStepBackIndex(script, i, 1), 0) << i;
      EXPECT_EQ(LesStepBackIndex(script, i, 2), 0) << i;
    }
    EXPECT_EQ(LesStepBackIndex(script, 0, 5), 0);
    // Skip from inside the first chapter lands on the second chapter's start.
    EXPECT_EQ(LesSkipIndex(script, 1), second);
    // A chapter start is itself where skip stops.
    EXPECT_EQ(LesSkipIndex(script, second), second);
    // From inside the last chapter, skip reaches the end.
    EXPECT_EQ(LesSkipIndex(script, static_cast<u16>(m.chapters.back() + 1)), m.end);
    EXPECT_EQ(LesSkipIndex(script, m.end), m.end);
  }
  EXPECT_EQ(LesStepBackIndex({}, 3, 1), 0);
  EXPECT_EQ(LesSkipIndex({}, 3), 0);
}

// ---- recorded swings ---------------------------------------------------------------------------------

std::vector<u8> AcceptedHeader() {
  std::vector<u8> h(kShotHeaderSize, 0);
  WriteLeU16(h.data(), 0x301);
  h[75] = 1;
  return h;
}

TEST(LessonRecordedSwings, HeaderCheck) {
  EXPECT_EQ(LesCheckRecordedHeader(AcceptedHeader()), kErrNone);
  struct Case {
    const char* what;
    u32 offset;
    u8 value;
  } cases[] = {{"another version word", 0, 0x02}, {"version high byte", 1, 0x02}, {"hole byte not 1", 75, 2},
               {"hole byte 0", 75, 0}, {"word at 54", 54, 1}, {"word at 54, high byte", 55, 1}};
  for (const Case& c : cases) {
    std::vector<u8> h = AcceptedHeader();
    h[c.offset] = c.value;
    EXPECT_EQ(LesCheckRecordedHeader(h), 83) << c.what;
  }
  const std::vector<u8> h = AcceptedHeader();
  for (u32 n = 0; n < kShotHeaderSize; ++n) EXPECT_EQ(LesCheckRecordedHeader(std::span(h.data(), n)), 83) << n;
}

}  // namespace

class LessonRecFiles : public testsupport::LessonFolderTest {
 protected:
  LessonRecFiles() : LessonFolderTest("lessonrec") {}
  void Write(const std::vector<u8>& bytes) {
    FILE* f = std::fopen((folder_ / "CD" / "LESSONS" / "TESTREC.rec").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // A header the lessons accept and a recorded shot block the game made.
  std::vector<u8> ValidFile() {
    WorldPos start{65536 * 10, 0, 65536 * 20};
    BflSetBallStart(&start);
    BflSetFlightAtRest();
    MouSetAISwingHeader(1.0f, 0.95f, 0.1f, 0);
    MemHandle block = MouBuildShotRecord();
    EXPECT_NE(block, 0);
    u8* data = nullptr;
    MemGetPointerFromID(block, &data);
    std::vector<u8> bytes = AcceptedHeader();
    bytes.insert(bytes.end(), data, data + MemGetSizeofMemoryBlock(block));
    MemFreeMemory(&block);
    return bytes;
  }
};

// A missing file gives 57; a refused header 83 (and the file is closed: it can be removed and
// written again at once); the whole file replays; every cut and 300 garbled copies are refused or
// replayed, never a crash.
TEST_F(LessonRecFiles, DamagedFilesAreRefused) {
  EXPECT_EQ(LesPlayRecordedSwing("TESTREC"), 57);
  const std::vector<u8> good = ValidFile();
  std::vector<u8> other = good;
  WriteLeU16(other.data(), 0x300);
  Write(other);
  EXPECT_EQ(LesPlayRecordedSwing("TESTREC"), 83);
  other = good;
  WriteLeU16(other.data() + 54, 3);
  Write(other);
  EXPECT_EQ(LesPlayRecordedSwing("TESTREC"), 83);
  Write(good);
  EXPECT_EQ(LesPlayRecordedSwing("TESTREC"), kErrNone);
  for (u32 n = 0; n < good.size(); ++n) {
    Write(std::vector<u8>(good.begin(), good.begin() + n));
    const ErrorCode e = LesPlayRecordedSwing("TESTREC");
    EXPECT_NE(e, kErrNone) << n;
  }
  u32 seed = 11;
  for (int round = 0; round < 300; ++round) {
    std::vector<u8> garbled = good;
    for (int k = 0; k < 4; ++k) {
      seed = seed * 1103515245u + 12345u;
      garbled[(seed >> 8) % garbled.size()] = static_cast<u8>(seed >> 24);
    }
    Write(garbled);
    const ErrorCode e = LesPlayRecordedSwing("TESTREC");
    EXPECT_TRUE(e == kErrNone || e == 83 || e == kErrIncompatibleFile) << round << " " << e;
  }
}



// The lesson texts with bad input: a missing section leaves the channel idle and no speech; a
// 3000-byte section is cut to what a channel holds; a section naming a missing speech file gives
// no speech; a missing file, an empty one and a garbled one are read without a crash.
class LessonTextFiles : public LessonRecFiles {
 protected:
  void WriteText(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(folder_ / "CD" / "LESSONS" / "English");
    FILE* f = std::fopen((folder_ / "CD" / "LESSONS" / "English" / name).string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
};

TEST_F(LessonTextFiles, MissingAndOversizedSectionsAndSpeech) {
  LesEnableSpeech();
  const std::string big(3000, 'w');
  WriteText("Player.ENG", "[TALK] TALK.SPK\nHello there.\n[BIG] BIG.SPK\n" + big + "\n[NOSPEECH] GONE.SPK\nWords.\n[END]\n");
  std::vector<u8> speech(400, 0);
  WriteText("TALK.SPK", std::string(speech.begin(), speech.end()));
  // A present section and speech: the text runs and the speech's length is the file's.
  EXPECT_EQ(LesLoadStepText(kLesStepChannel, "TALK"), 400u);
  EXPECT_EQ(TtyGetChannelForTests(kLesStepChannel).idle, 0);
  // Missing section: idle, no speech.
  TtyClearChannel(kLesStepChannel);
  EXPECT_EQ(LesLoadStepText(kLesStepChannel, "NOSUCH"), 0u);
  EXPECT_EQ(TtyGetChannelForTests(kLesStepChannel).idle, 1);
  // A section longer than a channel holds is cut to it.
  LesLoadText(kLesStepChannel, "BIG");
  EXPECT_LT(TtyGetChannelForTests(kLesStepChannel).textLength, kTtyTextSize);
  // A speech file that is not there: no speech, the text still runs.
  EXPECT_EQ(LesLoadStepText(kLesStepChannel, "NOSPEECH"), 0u);
  EXPECT_EQ(TtyGetChannelForTests(kLesStepChannel).idle, 0);
  TtyClearChannel(kLesStepChannel);
  // The feedback file missing, empty, then garbled: the choice still goes on.
  for (const std::string& text : {std::string(), std::string("[GOOD"), std::string("\xFF\x00[[]]\n[", 8)}) {
    if (!text.empty()) WriteText("feedback.ENG", text);
    Restart();
    LesEnableSpeech();
    LesMarkFeedback("NOTHING");
    EXPECT_EQ(LesChooseFeedback(0), LesFindFeedbackRow("NOTHING"));
    LesPrepareFeedbackSpeech();
    LesFreeSpeech();
  }
}


// A lesson left while a step is still speaking: the end of the lesson frees the step's own
// speech as well as the feedback rows', so the memory in use is what it was before the lesson
// loaded either (the step's 400 bytes and the row's 300 are the files' lengths).
TEST_F(LessonTextFiles, TheLessonsEndFreesTheStepsSpeechAndTheRows) {
  LesEnableSpeech();
  LesClearLessonState();
  LesSetLevel(0);
  WriteText("Player.ENG", "[TALK] TALK.SPK\nHello there.\n[END]\n");
  WriteText("TALK.SPK", std::string(400, '\0'));
  WriteText("feedback.ENG", "[NOTHING] NOTHING.SPK\nMove the mouse.\n[END]\n");
  WriteText("NOTHING.SPK", std::string(300, '\0'));
  const u32 before = MemGetUsage(nullptr);
  ASSERT_EQ(LesLoadStepText(kLesStepChannel, "TALK"), 400u);
  LesPrepareFeedbackSpeech();
  ASSERT_NE(*LesGetLessonSpeech(), 0);
  EXPECT_GE(MemGetUsage(nullptr), before + 700u);
  LesFreeSpeech();
  EXPECT_EQ(*LesGetLessonSpeech(), 0);
  EXPECT_EQ(LesGetFeedbackRow(static_cast<u16>(LesFindFeedbackRow("NOTHING"))).speech, 0);
  EXPECT_EQ(MemGetUsage(nullptr), before);
  LesClearLessonState();
}

// The feedback file with bad input, row by row at level 0 (rows NOTHING, MOREBACKSWING, FEEBLE
// and SLOW all have a priority there): a row without a section gives an idle channel and no
// speech, a 3000-byte section is cut to what a channel holds, a section naming a speech file
// that is not there gives its text without speech. Each comment is still chosen and given.
TEST_F(LessonTextFiles, FeedbackRowsWithoutSectionOversizedOrWithoutSpeech) {
  LesEnableSpeech();
  u64 clock = 1000000000ull;
  os::SetTestClock(&clock);
  LesClearLessonState();
  LesSetLevel(0);
  WriteText("feedback.ENG", "[NOTHING] NOTHING.SPK\nMove the mouse.\n[FEEBLE] FEEBLE.SPK\n" + std::string(3000, 'f') +
                                "\n[SLOW] GONE.SPK\nA little faster.\n[END]\n");
  WriteText("NOTHING.SPK", std::string(400, '\0'));
  WriteText("FEEBLE.SPK", std::string(300, '\0'));
  // The speech of the level's rows: the lengths of the files that are there, none otherwise.
  LesPrepareFeedbackSpeech();
  EXPECT_EQ(LesGetFeedbackRow(static_cast<u16>(LesFindFeedbackRow("NOTHING"))).speechLength, 400u);
  EXPECT_EQ(LesGetFeedbackRow(static_cast<u16>(LesFindFeedbackRow("FEEBLE"))).speechLength, 300u);
  EXPECT_EQ(LesGetFeedbackRow(static_cast<u16>(LesFindFeedbackRow("SLOW"))).speechLength, 0u);
  EXPECT_EQ(LesGetFeedbackRow(static_cast<u16>(LesFindFeedbackRow("MOREBACKSWING"))).speechLength, 0u);
  struct Case {
    const char* key;
    u16 idle;
    bool cut;
  } cases[] = {{"NOTHING", 0, false}, {"MOREBACKSWING", 1, false}, {"FEEBLE", 0, true}, {"SLOW", 0, false}};
  for (const Case& c : cases) {
    clock += 60ull * 1000000000ull;  // well past the last comment's speech and pause
    LesMarkFeedback(c.key);
    EXPECT_EQ(LesChooseFeedback(0), LesFindFeedbackRow(c.key)) << c.key;
    const TtyChannelView channel = TtyGetChannelForTests(kLesFeedbackChannel);
    EXPECT_EQ(channel.idle, c.idle) << c.key;
    EXPECT_LT(channel.textLength, kTtyTextSize) << c.key;
    if (c.cut) {
      EXPECT_GT(channel.textLength, kTtyTextSize / 2) << c.key;
    }
    for (int i = 0; i < 200 && LesStepFeedbackText() != 3; ++i) clock += 100000000ull;
  }
  LesFreeSpeech();
  os::SetTestClock(nullptr);
  LesClearLessonState();
}

// Two comments in a row, the second given once the first's speech and pause are over: the box
// shows the second alone, from the start of a line, not "...the mouse.A little faster." on one
// line nor the end of the first above it.
TEST_F(LessonTextFiles, EachCommentReplacesTheLastInTheBox) {
  // The box measures its words in the demo's own font, as the game does.
  ASSERT_EQ(ScrLoadFont(kTtyFont, (std::string(TEEMARK_DATA_DIR) + "/DATA/" + ScrGetFontFileName(kTtyFont)).c_str()), 0);
  TtyInitChannels();
  // The box's window is not there, but the window system is asked for it.
  WinInitialiseWithoutData();
  ASSERT_EQ(WinCreateRootWindow(4), kErrNone);
  u64 clock = 1000000000ull;
  os::SetTestClock(&clock);
  LesClearLessonState();
  LesSetLevel(0);
  WriteText("feedback.ENG", "[NOTHING] NOTHING.SPK\nMove the mouse.\n[SLOW] SLOW.SPK\nA little faster.\n[END]\n");
  for (const char* key : {"NOTHING", "SLOW"}) {
    clock += 60ull * 1000000000ull;
    LesMarkFeedback(key);
    ASSERT_EQ(LesChooseFeedback(0), LesFindFeedbackRow(key)) << key;
    for (int i = 0; i < 200 && LesStepFeedbackText() != kTtyAllDone; ++i) clock += 100000000ull;
  }
  const TtyChannelView channel = TtyGetChannelForTests(kLesFeedbackChannel);
  std::string shown;
  for (const auto& line : channel.lines) {
    if (line[0] == '\0') continue;
    if (!shown.empty() && shown.back() != ' ') shown += ' ';
    shown += line.data();
  }
  EXPECT_EQ(shown, "A little faster.");
  ScrFreeFont(kTtyFont);
  LesClearLessonState();
  os::SetTestClock(nullptr);
}

// The same words twice in a row ("Short: a longer swing." four times, as a player met it): each
// time the player sees the box take the new comment. As each comment is given its box is put on
// the screen empty, and its words come back no sooner than a quarter of a second later (a blank
// the eye catches) and within half a second. Before, the box was drawn only once the words were
// all typed (the teletype's own drawing reaches the back buffer alone): the very words it already
// showed, so nothing told the player that his swing had been answered. Stepped as the lesson's
// wait after a swing steps it, every 10 ms of the game's clock.
struct BoxPaint {
  u32 ms;
  std::string text;
  bool shown;  // the screen was updated with it
};
std::vector<BoxPaint> g_boxPaints;
i16 RecordBoxPaint(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmPaint) {
    std::string text;
    for (const auto& line : TtyGetChannelForTests(kLesFeedbackChannel).lines) text += line.data();
    g_boxPaints.push_back({static_cast<u32>(SysGetTicks() / 1193), text, false});
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(LessonTextFiles, ACommentInTheLastOnesWordsIsSeenToCome) {
  ASSERT_EQ(ScrLoadFont(kTtyFont, (std::string(TEEMARK_DATA_DIR) + "/DATA/" + ScrGetFontFileName(kTtyFont)).c_str()), 0);
  TtyInitChannels();
  WinInitialiseWithoutData();
  ASSERT_EQ(WinCreateRootWindow(4), kErrNone);
  WinRegisterClass(kWcTest511, 0, &RecordBoxPaint);
  WinHandle box = 0;
  ASSERT_EQ(WinCreateWindow(&box, kLesFeedbackText, kWcTest511, kWsEnabled, 24, 440, 143, 28, kWinRootHandle, 0), kErrNone);
  u64 clock = 1000000000ull;
  os::SetTestClock(&clock);
  LesClearLessonState();
  LesSetLevel(0);
  // Two rows in the same words, each spoken (a row's own hold-off keeps one row from coming
  // twice running), then the first again unspoken (given within the second's speech and pause).
  LesEnableSpeech();
  WriteText("feedback.ENG", "[SLOW] SLOW.SPK\nShort: a longer swing.\n[FEEBLE] FEEBLE.SPK\nShort: a longer swing.\n[END]\n");
  WriteText("SLOW.SPK", std::string(4000, '\0'));
  WriteText("FEEBLE.SPK", std::string(4000, '\0'));
  LesPrepareFeedbackSpeech();
  struct Given {
    const char* key;
    u64 after;  // ns on the clock since the last comment
    bool spoken;
  } given[] = {{"SLOW", 60'000'000'000ull, true}, {"FEEBLE", 60'000'000'000ull, true}, {"SLOW", 1'000'000'000ull, false}};
  for (const Given& g : given) {
    SCOPED_TRACE(g.key);
    clock += g.after;
    if (g.spoken) {
      LesMarkFeedback(g.key);
      ASSERT_EQ(LesChooseFeedback(0), LesFindFeedbackRow(g.key));
    } else {
      // A swing's comment the pause holds back is still typed, unspoken (the analysis's way; its
      // first call lets go of the comment still current).
      LesAnalyseSwingWith(0, LesShotFacts{});
      LesMarkFeedback(g.key);
      LesAnalyseSwingWith(0, LesShotFacts{});
      ASSERT_EQ(TtyIsChannelIdle(kLesFeedbackChannel), 0);
    }
    const u32 givenMs = static_cast<u32>(SysGetTicks() / 1193);
    g_boxPaints.clear();
    u32 updates = ScrGetLastUpdateTime();
    for (int i = 0; i < 100; ++i) {
      clock += 10'000'000ull;
      const size_t before = g_boxPaints.size();
      LesStepLessonAndFeedbackText();
      if (ScrGetLastUpdateTime() != updates) {
        updates = ScrGetLastUpdateTime();
        for (size_t k = before; k < g_boxPaints.size(); ++k) g_boxPaints[k].shown = true;
      }
    }
    std::vector<BoxPaint> shown;
    for (const BoxPaint& p : g_boxPaints) {
      if (p.shown) shown.push_back(p);
    }
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front().text, "") << "the box shown empty as the comment is given";
    EXPECT_LE(shown.front().ms, givenMs + 10);
    EXPECT_EQ(shown.back().text, "Short: a longer swing.");
    // The first paint of the words at all (shown or not): not before the blank has been seen.
    const auto words = std::find_if(g_boxPaints.begin(), g_boxPaints.end(), [](const BoxPaint& p) { return !p.text.empty(); });
    ASSERT_NE(words, g_boxPaints.end());
    EXPECT_GE(words->ms, shown.front().ms + 250);
    EXPECT_LE(words->ms, shown.front().ms + 500);
  }
  ScrFreeFont(kTtyFont);
  LesClearLessonState();
  os::SetTestClock(nullptr);
}

// A comment given while the lesson still waits on its words (a swing made while the talk types,
// the wait after it runs the lesson's text for a second and more) is typed into its box by that
// wait's steps, not left untyped until a later swing steps the comment's channel: after a few
// steps 100 ms apart (the box stands empty a moment first) the box holds the whole comment while
// the talk is still typing.
TEST_F(LessonTextFiles, ACommentIsTypedWhileTheLessonWaitsOnItsWords) {
  ASSERT_EQ(ScrLoadFont(kTtyFont, (std::string(TEEMARK_DATA_DIR) + "/DATA/" + ScrGetFontFileName(kTtyFont)).c_str()), 0);
  TtyInitChannels();
  WinInitialiseWithoutData();
  ASSERT_EQ(WinCreateRootWindow(4), kErrNone);
  u64 clock = 1000000000ull;
  os::SetTestClock(&clock);
  LesClearLessonState();
  LesSetLevel(0);
  WriteText("Player.ENG", "[TALK] TALK.SPK\nNow you: click Swing, hold the left button, slide it aside and back.\n[END]\n");
  WriteText("feedback.ENG", "[NOTHING] NOTHING.SPK\nHold the left button and slide.\n[END]\n");
  LesLoadStepText(kLesStepChannel, "TALK");
  clock += 100000000ull;
  LesMarkFeedback("NOTHING");
  ASSERT_EQ(LesChooseFeedback(0), LesFindFeedbackRow("NOTHING"));
  for (int i = 0; i < 5; ++i) {
    clock += 100000000ull;
    EXPECT_NE(LesStepLessonAndFeedbackText(), kTtyAllDone) << i;
  }
  const auto shown = [](u8 channel) {
    std::string text;
    for (const auto& line : TtyGetChannelForTests(channel).lines) {
      if (line[0] == '\0') continue;
      if (!text.empty() && text.back() != ' ') text += ' ';
      text += line.data();
    }
    return text;
  };
  EXPECT_EQ(shown(kLesFeedbackChannel), "Hold the left button and slide.");
  EXPECT_EQ(TtyIsChannelIdle(kLesStepChannel), 0);
  EXPECT_NE(shown(kLesStepChannel), "Now you: click Swing, hold the left button, slide it aside and back.");
  ScrFreeFont(kTtyFont);
  LesClearLessonState();
  os::SetTestClock(nullptr);
}

// Every text of the demo lessons fits the box it is typed in, so that a step's whole
// instruction stands before the player while he carries it out (a box of four lines scrolled the
// start of the movement's words, "Now you try the movement. Click Swing below ...", away before
// the player could act on it). The boxes, from the lesson panels' layout: the talk box 1225 is
// 143 pixels wide and 56 high (four lines of 13), channel 1, where every step's words are typed;
// a video's caption goes to the step box 1227 (channel 0, 196 wide, four lines), the intro
// video's to 1279 (channel 4, 196 wide, four lines); a comment to the feedback box 1226 (channel
// 2, 143 wide, 28 high: two lines). Each section of the demo data's Player.ENG and feedback.ENG
// is typed to its end on the test clock in the game's own font: the lines the box then shows
// hold every word of the section.
TEST_F(LessonTextFiles, EveryLessonTextFitsItsBox) {
  ASSERT_EQ(ScrLoadFont(kTtyFont, (std::string(TEEMARK_DATA_DIR) + "/DATA/" + ScrGetFontFileName(kTtyFont)).c_str()), 0);
  TtyInitChannels();
  WinInitialiseWithoutData();
  ASSERT_EQ(WinCreateRootWindow(4), kErrNone);
  u64 clock = 1000000000ull;
  os::SetTestClock(&clock);
  const std::string english = std::string(TEEMARK_DATA_DIR) + "/LESSONS/English/";
  // Which box a step's words go to: a video step's caption to the step box, the intro's to its
  // own; everything else to the talk box.
  std::set<std::string> captions = {"NEWHANDED"};
  for (const auto& script : AllScripts()) {
    for (const LessonRecord& r : script) {
      if (LesRecordKind(&r) == kLesKindVideo) captions.insert(LesRecordName(&r));
    }
  }
  struct Box {
    const char* file;
    u8 channel;
    u16 lines;
  };
  const auto sections = [](const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    char buffer[4096];
    std::string name;
    while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (!line.empty() && line[0] == '[') {
        name = line.substr(1, line.find(']') - 1);
      } else if (!name.empty() && name != "END") {
        out.push_back({name, line});
        name.clear();
      }
    }
    std::fclose(f);
    return out;
  };
  const auto withoutSpaces = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  for (const char* file : {"Player.ENG", "feedback.ENG"}) {
    const auto all = sections(english + file);
    ASSERT_FALSE(all.empty()) << file;
    for (const auto& [name, words] : all) {
      Box box{file, kLesStepChannel, 4};
      if (std::string(file) == "feedback.ENG") {
        box = {file, kLesFeedbackChannel, 2};
      } else if (name == "NEWINTRO") {
        box = {file, kLesIntroChannel, 4};
      } else if (captions.count(name) != 0) {
        box = {file, kLesVideoChannel, 4};
      }
      TtyClearChannel(box.channel);
      TtyLoadChannelText(box.channel, (english + file).c_str(), name.c_str());
      i16 result = kTtyRunning;
      for (int i = 0; i < 2000 && result != kTtyAllDone; ++i) {
        clock += 100000000ull;
        result = TtyUpdateChannel(box.channel, nullptr);
      }
      ASSERT_EQ(result, kTtyAllDone) << name;
      const TtyChannelView channel = TtyGetChannelForTests(box.channel);
      std::string shown;
      u16 used = 0;
      for (u16 i = 0; i < kTtyLines; ++i) {
        if (channel.lines[i][0] == '\0') continue;
        // The box shows the last lines that fit it.
        if (i >= kTtyLines - box.lines) shown += channel.lines[i].data();
        ++used;
      }
      EXPECT_LE(used, box.lines) << file << " " << name << ": " << words;
      EXPECT_EQ(withoutSpaces(shown), withoutSpaces(words)) << file << " " << name;
    }
  }
  ScrFreeFont(kTtyFont);
  os::SetTestClock(nullptr);
}

namespace {

// A round quit puts back what a lesson changed, the commentary's switch among them; after a round
// that followed no lesson the switch stays as the player had it. (Put back unsaved, it read off,
// and every later hole preview of the session stood without its words and its voice.)
TEST_F(LessonTextFiles, ARoundQuitAfterNoLessonKeepsTheCommentarysSwitch) {
  for (const char* data : {"DATA", "SFX"}) {
    std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/" + data, folder_ / data);
  }
  OptSetOption(22, 0);
  ASSERT_EQ(CmntInit("DATA\\", "ENG"), 1);
  for (const u16 on : {1, 0, 1}) {
    SCOPED_TRACE(on);
    CmntSetSpeechSwitch(on);
    LesRestoreSystemOptions();
    EXPECT_EQ(CmntGetSpeechSwitch(), on);
  }
  CmntShutdown();
}

// ---- the hand ------------------------------------------------------------------------------------

// The lesson's hand buttons store player detail 2 with the meaning player creation gives it (1
// right-handed, what the golfer and the swing read), and the right hand swings with the new
// player's own mouse direction: the lesson teaches the slide normal play takes.
TEST(LessonHand, BothHandsStoreTheHandPlayerCreationReads) {
  PlrResetAll();
  PlrNewPlayerDetails(kPlrTypeHuman);
  const u16 newPlayersDirection = PlrGetBufferDetail(7);
  PlrAddPlayerFromDetails();
  ASSERT_EQ(PlrSetCurrentPlayer(0, 0), kErrNone);
  struct Case {
    u16 choice;  // 0 the button 1222, 1 the button 1223
    u16 rightHanded;
    u16 detail7;
    bool mirrored;
    u16 origin;
  } cases[] = {{0, 0, 0, true, 392}, {1, 1, newPlayersDirection, false, 240}};
  for (const Case& c : cases) {
    LesTakeHand(c.choice);
    EXPECT_EQ(PlrIsRightHanded(), c.rightHanded) << c.choice;
    EXPECT_EQ(PlrGetDetail(2, 0), c.rightHanded) << c.choice;
    EXPECT_EQ(PlrGetDetail(7, 0), c.detail7) << c.choice;
    EXPECT_EQ(LesPanelMirrored(), c.mirrored) << c.choice;
    EXPECT_EQ(LesGetCaptureOrigin(), c.origin) << c.choice;
    // The button of the choice says the hand it stores.
    EXPECT_EQ(LesGetHandButton(c.choice).wid, 1222 + c.choice);
    EXPECT_EQ(LesGetHandButton(c.choice).text, c.rightHanded != 0 ? kTxtPlaysRightHanded : kTxtPlaysLeftHanded);
  }
  PlrResetAll();
}

}  // namespace
