// The computer golfers' records: the 225-byte layout field by field, the attribute block and its
// handicap, skill defaults, records following their slots and the player files, the simulated
// round scores, the name file and the generated golfers, and every damaged input.
#include "ai/aiplayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "course/course.h"
#include "platform/system.h"
#include "play/game.h"
#include "sim/handicaps.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "play/savedgames.h"
#include "play/savefolders.h"
#include "support/fatal.h"
#include "support/process.h"
#include "window/window.h"
#include "cipher.h"

namespace {

using testsupport::ExpectFatal;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// Par 72 on every tee, rating 72.0 and slope 113, so that a course handicap is the index; hole
// h of the par below and stroke index h.
constexpr int kPars[18] = {4, 3, 5, 4, 4, 3, 4, 5, 4, 4, 3, 5, 4, 4, 3, 4, 5, 4};
void SetCourse() {
  auto* course = const_cast<CourseRecord*>(CrsGetCourseRecord());
  for (int t = 0; t < kCrsTeeCount; ++t) {
    course->teeValue1[t] = 72;
    course->teeRating[t] = 72.0f;
    course->teeValue2[t] = 113;
    for (int h = 0; h < 18; ++h) course->holes[h].parAndIndex[t] = static_cast<u8>(((kPars[h] - 3) << 5) | (h + 1));
  }
}

class AIPlayers : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    std::filesystem::create_directories("SAVED/PLAYERS");
    std::filesystem::create_directories("aidata");
    std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/golfers.ini", "golfers.ini");
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    WinInitialiseWithoutData();
    GcfSetDataPath(0, (std::string(TEEMARK_DATA_DIR) + "/DATA/").c_str());
    ASSERT_EQ(WinLoadTextForTests(), 0);
    PlrFreeSavedPlayerLists();
    MatchResetSettings();
    MatchSetOption(1, 1);
    SetCourse();
    PlrResetAll();
  }
  void TearDown() override {
    AIPlrFreeNameFile();
    AIPlrFreeRecordBackup();
    PlrClearAll(1);
    GcfSetDataPath(0, "");
    os::SetTestClock(nullptr);
    std::filesystem::current_path(previous_);
  }

  // A computer golfer from the details buffer with the current attributes; his slot.
  static u16 AddComputer(const char* name, f32 ability) {
    PlrNewPlayerDetails(kPlrTypeComputer);
    AIPlrSetNewAttribute(0, ability);
    PlayerRecord r;
    PlrAiRecord ai{};
    PlrGetPlayerFromNewPlayer(&r, &ai);
    std::snprintf(r.details.name.data(), r.details.name.size(), "%s", name);
    u16 slot = kPlrFirstFreeSlot;
    EXPECT_EQ(PlrAddPlayer(&r, ai.data(), &slot), 0);
    return slot;
  }

  TempFolder folder_;
  std::filesystem::path previous_;
};

// A name file of `count` names "fName i" / "mName i" (even indices female), CR LF, "END".
std::string Names(int count, const char* end = "\r\n") {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(i % 2 == 0 ? "f" : "m") + "Name " + std::to_string(i) + end;
  return text + "END" + end;
}

void WriteNames(const std::string& text) { WriteFile("aidata/plrtxt.nam", text); }

void WriteEnciphered(const std::string& text) {
  MkCipherRandom random{0x1234};
  const std::vector<uint8_t> bytes =
      MkEncipherBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), random);
  WriteFile("aidata/plrtxt.nam", std::string(bytes.begin(), bytes.end()));
}

void LoadAt(i32 ability, uint64_t nanos) {
  os::SetTestClock(&nanos);
  AIPlrLoadNameFile(ability);
  os::SetTestClock(nullptr);
}

// ---- the record layout -----------------------------------------------------------------------

TEST_F(AIPlayers, RecordFieldsSitAtTheirOffsets) {
  // Bytes laid out by hand from the layout: each field holds a value that shows its place.
  std::array<u8, kAIPlrRecordSize> bytes{};
  for (int i = 0; i < 14; ++i) WriteLeF32(bytes.data() + 4 * i, 0.25f * static_cast<f32>(i + 1));
  for (int i = 56; i < 156; ++i) bytes[i] = static_cast<u8>(i);
  for (int i = 0; i < 3; ++i) WriteLeI32(bytes.data() + 156 + 4 * i, -100 - i);    // B
  for (int i = 0; i < 3; ++i) WriteLeI32(bytes.data() + 168 + 4 * i, 200000 + i);  // A
  WriteLeU32(bytes.data() + 180, 22);
  WriteLeU32(bytes.data() + 184, 33);
  WriteLeU32(bytes.data() + 188, 44);
  for (int i = 192; i < 202; ++i) bytes[i] = static_cast<u8>(0xA0 + i - 192);
  WriteLeU32(bytes.data() + 202, 0x01020304);
  for (int h = 0; h < 19; ++h) bytes[206 + h] = static_cast<u8>(h + 2);

  const AIPlrRecord r = AIPlrDecodeRecord(bytes);
  for (int i = 0; i < 14; ++i) EXPECT_FLOAT_EQ(r.attributes[i], 0.25f * static_cast<f32>(i + 1)) << i;
  EXPECT_EQ(r.kept1[0], 56);
  EXPECT_EQ(r.kept1[99], 155);
  EXPECT_EQ(r.memoryB, (std::array<i32, 3>{-100, -101, -102}));
  EXPECT_EQ(r.memoryA, (std::array<i32, 3>{200000, 200001, 200002}));
  EXPECT_EQ(r.value2, 22u);
  EXPECT_EQ(r.value3, 33u);
  EXPECT_EQ(r.value4, 44u);
  EXPECT_EQ(r.kept2[0], 0xA0);
  EXPECT_EQ(r.kept2[9], 0xA9);
  EXPECT_EQ(r.value1, 0x01020304u);
  EXPECT_EQ(r.holeScores[1], 3);
  EXPECT_EQ(r.holeScores[18], 20);

  std::array<u8, kAIPlrRecordSize> again{};
  AIPlrEncodeRecord(r, again);
  EXPECT_EQ(again, bytes);
}

TEST_F(AIPlayers, SavedGameRecordsReadBackAndShortOnesAreFatal) {
  std::array<u8, kAIPlrRecordSize> bytes{};
  for (u32 i = 0; i < kAIPlrRecordSize; ++i) bytes[i] = static_cast<u8>(i * 7);
  AIPlrSetPlayer(bytes.data(), 5);
  {
    char name[] = "REC.BIN";
    int file = -1;
    ASSERT_EQ(FilOpen(&file, name, 0), 0);
    AIPlrWriteRecord(file, 5);
    FilClose(file);
  }
  EXPECT_EQ(std::filesystem::file_size("REC.BIN"), kAIPlrRecordSize);
  AIPlrSetPlayer(std::array<u8, kAIPlrRecordSize>{}.data(), 5);
  {
    char name[] = "REC.BIN";
    int file = -1;
    ASSERT_EQ(FilOpen(&file, name, kFilRead), 0);
    AIPlrReadRecord(file, 9);
    FilClose(file);
  }
  std::array<u8, kAIPlrRecordSize> back{};
  AIPlrGetRecordBytes(9, back);
  EXPECT_EQ(back, bytes);

  // Truncations at 0, 1 and 224 bytes all stop with the same message.
  for (const size_t keep : {0u, 1u, 224u}) {
    WriteFile("SHORT.BIN", std::string(reinterpret_cast<const char*>(bytes.data()), keep));
    ExpectFatal(
        [] {
          char name[] = "SHORT.BIN";
          int file = -1;
          FilOpen(&file, name, kFilRead);
          AIPlrReadRecord(file, 0);
        },
        "Corrupt AI player record!");
  }
  ExpectFatal(
      [] {
        char name[] = "REC.BIN";
        int file = -1;
        FilOpen(&file, name, kFilRead);  // read-only: the write falls short
        AIPlrWriteRecord(file, 0);
      },
      "Error writing AI player record!");
  ExpectFatal([] { AIPlrSetPlayer(nullptr, 0); }, "AIPlrSetPlayer called with null pointer");
}

// ---- attributes ------------------------------------------------------------------------------

TEST_F(AIPlayers, AbilitySetsTheHandicapInTenths) {
  // handicap = 28 - 32 x ability strokes, truncated in tenths.
  struct Case {
    f32 ability;
    i16 tenths;
  } const cases[] = {{0.0f, 280}, {0.5f, 120}, {1.0f, -40}, {0.25f, 200}, {0.8125f, 20},
                     // 0.8 as an f32 is a hair above 0.8: 2.3999... strokes, 23 tenths
                     {0.8f, 23}};
  PlrNewPlayerDetails(kPlrTypeComputer);
  for (const Case& c : cases) {
    EXPECT_EQ(AIPlrSetNewAttribute(0, c.ability), 1);
    EXPECT_EQ(static_cast<i16>(PlrGetBufferDetail(10)), c.tenths) << c.ability;
    f32 back = -1;
    EXPECT_EQ(AIPlrGetNewAttribute(0, &back), 1);
    EXPECT_EQ(back, c.ability);
  }
  // Indices outside 0..13 change nothing and answer 0.
  f32 out = 7.0f;
  EXPECT_EQ(AIPlrSetNewAttribute(14, 0.3f), 0);
  EXPECT_EQ(AIPlrGetNewAttribute(14, &out), 0);
  EXPECT_EQ(out, 7.0f);
  // The display order.
  const i32 order[7] = {0, 5, 2, 6, 1, 3, 4};
  for (u16 i = 0; i < 7; ++i) EXPECT_EQ(AIPlrGetAttributeOrder(i), order[i]);
}

TEST_F(AIPlayers, SkillDefaults) {
  // Ranges from the three skill levels: [0, 0.45), [0.25, 0.65), [0.6, 0.85).
  struct Case {
    u16 skill;
    f32 lo, hi;
  } const cases[] = {{0, 0.0f, 0.45f}, {1, 0.25f, 0.65f}, {2, 0.6f, 0.85f}};
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed < 40; ++seed) {
      PlrNewPlayerDetails(kPlrTypeComputer);
      os::Srand(seed);
      AIPlrSetDefaultNewPlr(c.skill);
      f32 a[kAIPlrAttributeCount];
      AIPlrGetCurrentAttributes(a);
      EXPECT_GE(a[0], c.lo);
      EXPECT_LT(a[0], c.hi);
      for (int n = 1; n <= 6; ++n) EXPECT_EQ(a[n], 0.5f) << n;
      EXPECT_EQ(a[7], 10000.0f);
      EXPECT_EQ(a[8], -10000.0f);
      EXPECT_EQ(a[9], 1.0f);
      for (int n = 10; n <= 13; ++n) EXPECT_EQ(a[n], 0.0f);
      // The skill is the handicap kind, until the handicap leaves that kind's range.
      const i16 tenths = static_cast<i16>(std::trunc(10.0 * (28.0 - 32.0 * a[0])));
      EXPECT_EQ(static_cast<i16>(PlrGetBufferDetail(10)), tenths);
      EXPECT_EQ(PlrGetBufferDetail(5), HcpKindForValue(c.skill, tenths));
    }
  }
  // The draw is the first of the generator: r x 0.45 for skill 0.
  os::Srand(99);
  const f64 r = os::Rand() / 32768.0;
  os::Srand(99);
  AIPlrSetDefaultNewPlr(0);
  f32 a0 = 0;
  AIPlrGetNewAttribute(0, &a0);
  EXPECT_FLOAT_EQ(a0, static_cast<f32>(r * 0.45));
  ExpectFatal([] { AIPlrSetDefaultNewPlr(3); },
              "AIPlrSetDefaultNewPlr() in AIPlayrs called with unsupported skill level! \n");
}

TEST_F(AIPlayers, PlayerAttributesOnlyForAComputerGolfer) {
  const u16 ai = AddComputer("Robot", 0.5f);
  PlayerRecord human;
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrGetPlayerFromNewPlayer(&human, nullptr);
  u16 hs = kPlrFirstFreeSlot;
  ASSERT_EQ(PlrAddPlayer(&human, nullptr, &hs), 0);

  ASSERT_EQ(PlrSelectPlayer(ai), 0);
  EXPECT_EQ(AIPlrSetPlayerAttribute(0, 1.0f), 1);
  EXPECT_EQ(PlrGetSlotRecord(ai)->details.handicap, -40);
  EXPECT_EQ(AIPlrSetPlayerAttribute(7, 123.0f), 1);
  f32 v = 0;
  EXPECT_EQ(AIPlrGetPlayerAttribute(7, &v), 1);
  EXPECT_EQ(v, 123.0f);
  EXPECT_EQ(AIPlrSetPlayerAttribute(14, 1.0f), 0);

  ASSERT_EQ(PlrSelectPlayer(hs), 0);
  EXPECT_EQ(AIPlrSetPlayerAttribute(7, 5.0f), 0);
  EXPECT_EQ(AIPlrGetPlayerAttribute(7, &v), 0);
}

TEST_F(AIPlayers, RecordsFollowTheirSlotsThroughTheTable) {
  // Three computer golfers of different abilities; the middle one leaves and the table
  // compacts: the third's record moves with him to slot 1.
  const u16 a = AddComputer("A", 0.1f);
  const u16 b = AddComputer("B", 0.2f);
  const u16 c = AddComputer("C", 0.3f);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  ASSERT_EQ(c, 2);
  EXPECT_FLOAT_EQ(AIPlrGetRecord(2)->attributes[0], 0.3f);
  ASSERT_EQ(PlrSelectPlayer(b), 0);
  PlrRemoveCurrentPlayer();
  PlrCompactTable();
  EXPECT_STREQ(PlrGetSlotRecord(1)->details.name.data(), "C");
  EXPECT_FLOAT_EQ(AIPlrGetRecord(1)->attributes[0], 0.3f);
  EXPECT_FLOAT_EQ(AIPlrGetRecord(0)->attributes[0], 0.1f);

  // A computer golfer added from the details buffer takes the current block.
  PlrNewPlayerDetails(kPlrTypeComputer);
  AIPlrSetNewAttribute(0, 0.77f);
  PlrAddPlayerFromDetails();
  EXPECT_FLOAT_EQ(AIPlrGetRecord(PlrGetCurrentPlayer())->attributes[0], 0.77f);

  // The backup gives a record back to any slot.
  AIPlrBackupRecords();
  AIPlrSetPlayer(std::array<u8, kAIPlrRecordSize>{}.data(), 0);
  AIPlrRestoreRecord(5, 0);
  EXPECT_FLOAT_EQ(AIPlrGetRecord(5)->attributes[0], 0.1f);
}

TEST_F(AIPlayers, PlayerFileKeepsTheAttributeBlock) {
  PlrNewPlayerDetails(kPlrTypeComputer);
  for (u16 n = 0; n < 14; ++n) AIPlrSetNewAttribute(n, 0.05f * static_cast<f32>(n + 1));
  const u16 number = PlrGetDetailsBuffer().fileNumber;
  ASSERT_EQ(PlrSavePlayerDetails(number, kPlrTypeComputer), 0);
  std::string bytes;
  for (const auto& entry : std::filesystem::directory_iterator("SAVED/PLAYERS")) {
    if (entry.path().extension() == ".AIP") bytes = ReadFile(entry.path().string());
  }
  ASSERT_EQ(bytes.size(), kPlrDetailsSize + kAIPlrAttributeBytes);
  // The block stands after the profile, attribute n at 286 + 4n.
  for (u32 n = 0; n < 14; ++n) {
    EXPECT_FLOAT_EQ(ReadLeF32(reinterpret_cast<const u8*>(bytes.data()) + kPlrDetailsSize + 4 * n),
                    0.05f * static_cast<f32>(n + 1));
  }
  AIPlrSetDefaultNewPlr(0);
  PlayerRecord r;
  PlrAiRecord ai{};
  ASSERT_EQ(PlrLoadPlayerRecord(&r, &ai, number, kPlrTypeComputer), 0);
  const AIPlrRecord decoded = AIPlrDecodeRecord(ai);
  for (u32 n = 0; n < 14; ++n) EXPECT_FLOAT_EQ(decoded.attributes[n], 0.05f * static_cast<f32>(n + 1));
}

// A game of a person (slot 0) and a computer golfer (slot 1) saved to the first slot: GAME01.SA2
// holds the golfer's 225 bytes right after his table entry (the game record, the 128 bytes of
// match settings, the table's 16-byte head, then 4 + the profile per player), and loading the
// game gives them back to his slot.
TEST_F(AIPlayers, ASavedGameGivesTheComputerGolfersRecordBack) {
  ASSERT_EQ(SavCreateFolders(), kErrNone);
  GamClearPlayerSlotTable();
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrSetPlayerName("Ann Example");
  ASSERT_EQ(PlrSavePlayerDetails(PlrGetDetailsBuffer().fileNumber, kPlrTypeHuman), 0);
  PlrAddPlayerFromDetails();
  PlrNewPlayerDetails(kPlrTypeComputer);
  for (u16 n = 0; n < 14; ++n) AIPlrSetNewAttribute(n, 0.05f * static_cast<f32>(n + 1));
  ASSERT_EQ(PlrSavePlayerDetails(PlrGetDetailsBuffer().fileNumber, kPlrTypeComputer), 0);
  PlrAddPlayerFromDetails();
  ASSERT_EQ(PlrGetNumPlayers(), 2);
  ASSERT_EQ(PlrGetSlotRecord(1)->details.type, kPlrTypeComputer);
  std::array<u8, kAIPlrRecordSize> before{};
  AIPlrGetRecordBytes(1, before);

  GameRecord record;
  SavFillGameRecord(&record);
  ASSERT_EQ(SavSaveGame(0, &record), kErrNone);
  const std::string saved = ReadFile("SAVED/GAMES/GAME01.SA2");
  const size_t at = kGameRecordSize + 128 + kGameTableHeaderSize + 2 * (4 + kPlrRecordSize);
  ASSERT_GE(saved.size(), at + kAIPlrRecordSize);
  EXPECT_EQ(saved.substr(at, kAIPlrRecordSize), std::string(before.begin(), before.end()));

  // Another game in between: the table cleared and the slot's record overwritten.
  PlrClearAll(1);
  AIPlrSetPlayer(std::array<u8, kAIPlrRecordSize>{}.data(), 1);
  SavDeleteTempShotFiles();
  GameRecord loaded;
  ASSERT_EQ(SavReadSavedGame(0, &loaded, 1), kErrNone);
  ASSERT_EQ(PlrGetNumPlayers(), 2);
  EXPECT_EQ(PlrGetSlotRecord(1)->details.type, kPlrTypeComputer);
  std::array<u8, kAIPlrRecordSize> after{};
  AIPlrGetRecordBytes(1, after);
  EXPECT_EQ(after, before);
  EXPECT_FLOAT_EQ(AIPlrGetRecord(1)->attributes[13], 0.7f);
}

TEST_F(AIPlayers, ShotMemoryIsTheCurrentPlayers) {
  AddComputer("A", 0.5f);
  const u16 b = AddComputer("B", 0.5f);
  ASSERT_EQ(PlrSelectPlayer(b), 0);
  const WorldPos pa{1, 2, 3};
  const WorldPos pb{-4, -5, -6};
  AIPlrSetShotMemory(2, 7, 8, 9, &pa, &pb);
  u32 v1 = 0, v2 = 0, v3 = 0, v4 = 0;
  WorldPos a, bb;
  AIPlrGetShotMemory(&v1, &v2, &v3, &v4, &a, &bb);
  EXPECT_EQ(v1, 2u);
  EXPECT_EQ(v4, 9u);
  EXPECT_EQ(a.z, 3);
  EXPECT_EQ(bb.x, -4);
  const AIPlrRecord* r = AIPlrGetRecord(b);
  EXPECT_EQ(r->value1, 2u);
  EXPECT_EQ(r->memoryA, (std::array<i32, 3>{1, 2, 3}));
  EXPECT_EQ(AIPlrGetRecord(0)->value1, 0u);
  AIPlrSetStatValue(14, 77);
  EXPECT_EQ(AIPlrGetStatValue(14), 77u);
  EXPECT_EQ(AIPlrGetStatValue(15), 0u);
}

// ---- simulated scores ------------------------------------------------------------------------

TEST_F(AIPlayers, WeightLookupIsBoundedAndInterpolates) {
  // Row sums worked from the table: row 4 153, row 5 170.
  EXPECT_NEAR(AIPlrScoreWeight(4, 4.0), 100.0 / 153.0, 1e-6);
  EXPECT_NEAR(AIPlrScoreWeight(4, 4.5), (100.0 / 153.0 + 17.0 / 170.0) / 2, 1e-6);
  for (const i32 s : {-1, 0, 11, 12, 40}) EXPECT_EQ(AIPlrScoreWeight(s, 4.2), 0.0) << s;
  // Past row 9 the last pair of rows is extended: never outside the table.
  EXPECT_TRUE(std::isfinite(AIPlrScoreWeight(9, 14.0)));
  // Normalising again changes nothing.
  AIPlrNormaliseScoreTables();
  EXPECT_NEAR(AIPlrScoreWeight(4, 4.0), 100.0 / 153.0, 1e-6);
}

TEST_F(AIPlayers, SimulatedRoundsAddUpToParPlusCourseHandicap) {
  // Handicap 18.0 with 7 and 8 unset: the round handicap h is drawn within 180 -+ 0.08 x par
  // tenths; with slope 113 and rating = the tee's par the course handicap is that index. The
  // count starts at the tee's par (field 1) and moves the holes, from their pars, one stroke at
  // a time until it reaches trunc(par + course handicap): so the holes add up to that target
  // plus (sum of the hole pars - the tee's par).
  //  - the tee's par 72, holes summing to 72: h in 174.24 .. 185.76, totals trunc(72 + 17.4 ..
  //    18.5): 89 or 90;
  //  - the tee's par 70 on the same holes (72): h in 174.4 .. 185.6, target trunc(70 + 17.4 ..
  //    18.5) = 87 or 88, the holes 2 more: 89 or 90 again (from the sum of the holes it would
  //    be 87 or 88).
  struct Row {
    u16 teePar;
    std::set<int> totals;
  };
  const u16 slot = AddComputer("Sim", 0.3125f);  // 28 - 10 = 18.0
  ASSERT_EQ(PlrGetSlotRecord(slot)->details.handicap, 180);
  for (const Row& row : {Row{72, {89, 90}}, Row{70, {89, 90}}}) {
    SCOPED_TRACE(row.teePar);
    auto* course = const_cast<CourseRecord*>(CrsGetCourseRecord());
    for (int t = 0; t < kCrsTeeCount; ++t) {
      course->teeValue1[t] = row.teePar;
      course->teeRating[t] = row.teePar;
    }
    const f64 par = row.teePar;
    std::set<int> totals;
    for (unsigned i = 1; i <= 1000; ++i) {
      // Seeds spread over the generator's range: its first draw follows small seeds closely.
      const unsigned seed = i * 2654435761u;
      os::Srand(seed);
      const f64 r = os::Rand() / 32768.0;
      const f64 h = r >= 0.5 ? 180 + 0.08 * par * (r - 0.5) * 2 : 180 - 0.08 * par + 0.08 * par * r * 2;
      const int target = static_cast<int>(std::trunc(par + HcpCourseHandicap(static_cast<i16>(std::trunc(h))) / 10.0));
      const int expected = target + (72 - row.teePar);
      os::Srand(seed);
      AIPlrCalcRoundScores(slot);
      int total = 0;
      for (u16 hole = 1; hole <= 18; ++hole) {
        const int s = AIPlrGetHoleScore(slot, hole);
        EXPECT_GE(s, 1);
        EXPECT_LE(s, 11);
        total += s;
      }
      ASSERT_EQ(total, expected) << seed;
      totals.insert(total);
    }
    EXPECT_EQ(totals, row.totals);
  }
  SetCourse();
  EXPECT_EQ(AIPlrGetHoleScore(slot, 0), 0);
  EXPECT_EQ(AIPlrGetHoleScore(slot, 19), 0);
}

TEST_F(AIPlayers, ExtremeHandicapsKeepEveryHoleAtOneOrMore) {
  // A handicap far below scratch asks for a total under 18: every hole stays at one.
  const u16 slot = AddComputer("Low", 1.0f);
  ASSERT_EQ(PlrSelectPlayer(slot), 0);
  AIPlrSetPlayerAttribute(7, -900.0f);
  AIPlrSetPlayerAttribute(8, -900.0f);
  os::Srand(3);
  AIPlrCalcRoundScores(slot);
  int total = 0;
  for (u16 hole = 1; hole <= 18; ++hole) {
    EXPECT_GE(AIPlrGetHoleScore(slot, hole), 1);
    total += AIPlrGetHoleScore(slot, hole);
  }
  EXPECT_EQ(total, 18);
  PlayerRecord human;
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrGetPlayerFromNewPlayer(&human, nullptr);
  u16 hs = kPlrFirstFreeSlot;
  ASSERT_EQ(PlrAddPlayer(&human, nullptr, &hs), 0);
  ExpectFatal([hs] { AIPlrCalcRoundScores(hs); }, "AIPlrCalcRoundScores called for a non-AI player!");
}

// ---- the name file and generated golfers --------------------------------------------------------

TEST_F(AIPlayers, NamesByFieldAbility) {
  // 20 names, ability 1: indices 1, 5, 9, 13, 17 and no others; a sixth is fatal.
  WriteNames(Names(20));
  LoadAt(1, 5000000);
  EXPECT_EQ(AIPlrGetNameCount(), 20u);
  std::set<std::string> used;
  for (int i = 0; i < 5; ++i) {
    AIPlrCreatePlrToFill();
    used.insert(PlrGetDetailsBuffer().name.data());
  }
  EXPECT_EQ(used, (std::set<std::string>{"Name 1", "Name 5", "Name 9", "Name 13", "Name 17"}));
  ExpectFatal([] { AIPlrCreatePlrToFill(); }, "Not enough player names to create players!");
}

TEST_F(AIPlayers, OneNameOneGolfer) {
  // The same name gives the same golfer whatever the clock shuffled: load under two clocks and
  // compare each name's golfer.
  WriteEnciphered(Names(40));
  std::map<std::string, std::pair<PlayerDetails, AIAttributes>> first;
  for (const uint64_t clock : {1000000000ull, 7777777777ull}) {
    LoadAt(3, clock);
    for (int i = 0; i < 10; ++i) {
      AIPlrCreatePlrToFill();
      PlayerDetails d = PlrGetDetailsBuffer();
      AIAttributes a{};
      AIPlrGetCurrentAttributes(a.data());
      const std::string name = d.name.data();
      if (first.count(name) == 0) {
        first[name] = {d, a};
        continue;
      }
      EXPECT_EQ(first[name].second, a) << name;
      EXPECT_EQ(first[name].first.golfer, d.golfer) << name;
      EXPECT_EQ(first[name].first.flags, d.flags) << name;
      EXPECT_EQ(first[name].first.option12, d.option12) << name;
    }
  }
  EXPECT_EQ(first.size(), 10u);
  for (const auto& [name, golfer] : first) {
    const int index = std::stoi(name.substr(5));
    EXPECT_EQ(index % 4, 3) << name;
    // Field ability 3: 0.8 + r x 0.2; attributes 1-6 drawn; 7 and 8 unset.
    EXPECT_GE(golfer.second[0], 0.8f);
    EXPECT_LT(golfer.second[0], 1.0f);
    EXPECT_EQ(golfer.second[7], 10000.0f);
    EXPECT_EQ(golfer.second[8], -10000.0f);
    // Odd indices are male ("m"): option 1 set, figure without bit 7.
    EXPECT_EQ(golfer.first.flags & 1, 1) << name;
    EXPECT_EQ(golfer.first.golfer & 0x80, 0) << name;
    EXPECT_LT(golfer.first.option12, 24);
    EXPECT_EQ(golfer.first.type, kPlrTypeComputer);
  }
}

TEST_F(AIPlayers, FemaleGolfersAndLineEnds) {
  // LF line ends are read as CR LF ones; a name longer than 31 characters is cut there.
  const std::string longName(40, 'x');
  WriteNames("fAnna Lane\nm" + longName + "\nfC\nmD\nEND\n");
  LoadAt(0, 1);
  ASSERT_EQ(AIPlrGetNameCount(), 4u);
  EXPECT_EQ(std::string(AIPlrGetNameLine(1)), "m" + std::string(31, 'x'));
  AIPlrCreatePlrToFill();
  EXPECT_STREQ(PlrGetDetailsBuffer().name.data(), "Anna Lane");
  EXPECT_EQ(PlrGetBufferDetail(1), 0);
  EXPECT_EQ(PlrGetDetailsBuffer().golfer & 0x80, 0x80);
  f32 a = 0;
  AIPlrGetNewAttribute(0, &a);
  EXPECT_LT(a, 0.45f);
}

TEST_F(AIPlayers, DamagedNameFilesStopWithTheirMessages) {
  const std::string good = Names(8);
  struct Case {
    const char* what;
    std::string content;
    const char* message;
  };
  std::string thousandAndOne;
  for (int i = 0; i < 1001; ++i) thousandAndOne += "mName\r\n";
  thousandAndOne += "END\r\n";
  MkCipherRandom random{77};
  std::vector<uint8_t> cipher = MkEncipherBytes(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(good.data()), good.size()), random);
  std::string broken(cipher.begin(), cipher.end());
  // The check word (after the 8-byte head and the cipher words) no longer matches.
  broken[8 + 4 * (good.size() / 4)] = static_cast<char>(broken[8 + 4 * (good.size() / 4)] ^ 0x55);
  std::string cut = std::string(cipher.begin(), cipher.end()).substr(0, 20);
  const Case cases[] = {
      {"no END", Names(8).substr(0, good.size() - 5), "Corrupt EOF marker in plrtxt.nam"},
      {"END without a line feed", good.substr(0, good.size() - 2), "Corrupt EOF marker in plrtxt.nam"},
      {"no line feed at all", "fName", "Corrupt EOF marker in plrtxt.nam"},
      {"1001 lines", thousandAndOne, "Corrupt EOF marker in plrtxt.nam"},
      {"empty", "", "Corrupt EOF marker in plrtxt.nam"},
      {"broken cipher", broken, "The file plrtxt.nam has been corrupted!"},
      {"cut cipher", cut, "The file plrtxt.nam has been corrupted!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteNames(c.content);
    ExpectFatal([] { AIPlrLoadNameFile(0); }, c.message);
  }
  std::filesystem::remove("aidata/plrtxt.nam");
  ExpectFatal([] { AIPlrLoadNameFile(0); }, "Error reading size of plrtxt.nam");
  // A line that starts with neither letter is refused when its golfer is made.
  WriteNames("xOdd\nEND\n");
  ExpectFatal(
      [] {
        AIPlrLoadNameFile(0);
        AIPlrCreatePlrToFill();
      },
      "File plrtxt.nam has been corrupted!");
  WriteNames(Names(20));
  ExpectFatal(
      [] {
        AIPlrLoadNameFile(5);
        AIPlrCreatePlrToFill();
      },
      "AIPlrCreatePlrToFill() in AIPlayrs called with illegal field ability! \n");
}

TEST_F(AIPlayers, TheDemoNameFileFillsAFieldOfEveryAbility) {
  std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/aidata/plrtxt.nam", "aidata/plrtxt.nam");
  for (i32 ability = 0; ability < 4; ++ability) {
    LoadAt(ability, 42);
    EXPECT_EQ(AIPlrGetNameCount(), 280u);
    for (int i = 0; i < 62; ++i) AIPlrCreatePlrToFill();
  }
}

}  // namespace
