// Phrase rules and choice: the condition byte code opcode by opcode, the weight clauses, the
// scoring and the seeded draw among the ten best with the budget, commits with their hold and
// repetition bias, ageing 10000 -> 220 -> 4 -> 0, and rule files that are cut or garbled.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "commentaryfixture.h"
#include "core/utility.h"
#include <sstream>

namespace {

using cmnttest::CommentaryTest;

// Byte code from a readable form: "#n" a big-endian literal, "Vn" / "@n" a fact, other tokens
// one byte each (their first character); a line feed ends it unless `end` is false.
std::vector<u8> Code(const std::string& text, bool end = true) {
  std::vector<u8> out;
  std::istringstream in(text);
  std::string t;
  auto big = [&](long v) {
    out.push_back(static_cast<u8>(static_cast<u16>(v) >> 8));
    out.push_back(static_cast<u8>(v & 0xFF));
  };
  while (in >> t) {
    if (t.size() > 1 && (t[0] == '#' || t[0] == 'V' || t[0] == '~')) {
      out.push_back(static_cast<u8>(t[0]));
      big(std::stol(t.substr(1)));
    } else if (t.size() > 1 && t[0] == '@') {
      out.push_back('@');
      out.push_back(0);
      big(std::stol(t.substr(1)));
    } else {
      out.push_back(static_cast<u8>(t[0]));
    }
  }
  if (end) out.push_back(10);
  return out;
}

struct Evaluated {
  bool ok;
  i32 result;
  i32 weight;
};
Evaluated Eval(const std::vector<u8>& code) {
  size_t pos = 0;
  const CmntConditionResult r = CmntEvalCondition(code, &pos);
  return {r.ok, r.result, r.weight};
}

class Rules : public CommentaryTest {};

TEST_F(Rules, EachOpcodeDoesWhatItsTableSays) {
  auto f = CmntFacts();
  f[100] = 42;
  f[101] = -7;
  f[102] = -1000;
  struct Case {
    const char* code;
    i32 result;
  };
  // Expected values worked from the opcode table; the stack starts holding 1.
  const Case cases[] = {
      {"", 1},           {"#5", 5},         {"#0 !", 1},        {"#5 !", 0},       {"#1 #0 &", 0},
      {"#1 #2 &", 1},    {"#0 #0 |", 0},    {"#0 #3 |", 1},     {"#3 #5 <", 1},    {"#5 #3 <", 0},
      {"#5 #3 >", 1},    {"#5 #5 =", 1},    {"#5 #4 =", 0},     {"#5 #4 ^", 1},    {"#5 #5 {", 1},
      {"#6 #5 {", 0},    {"#4 #5 }", 0},    {"#5 #5 }", 1},     {"V100", 42},      {"@101", 7},
      {"~100", 1},       {"~0", 0},         {"#7 #6 *", 42},    {"#7 #6 +", 13},   {"#7 #6 -", 1},
      {"#7 #2 /", 3},    {"#-7 #2 /", -3},  {"X #2 Y", 2},      {"V101 #-7 =", 1},
  };
  for (const Case& c : cases) {
    const Evaluated e = Eval(Code(c.code));
    EXPECT_TRUE(e.ok) << c.code;
    EXPECT_EQ(e.result, c.result) << c.code;
  }
  // An unset or valueless fact ends the script false, but the script is sound.
  for (const char* code : {"V102", "V103 #1 +", "@102"}) {
    const Evaluated e = Eval(Code(code));
    EXPECT_TRUE(e.ok) << code;
    EXPECT_EQ(e.result, 0) << code;
  }
}

TEST_F(Rules, MalformedScriptsFailWithoutReadingPastTheRecord) {
  CmntFacts()[100] = 0;
  std::string overflow;
  for (int i = 0; i < 70; ++i) overflow += "#1 ";
  for (const std::string& code : {std::string("#1 #0 /"), std::string("& & &"), std::string("V400"), overflow,
                                  std::string("[#5"), std::string("[#5,#3"), std::string("[#1 #0 /]")}) {
    EXPECT_FALSE(Eval(Code(code)).ok) << code;
  }
  // No line feed, and a literal cut short.
  EXPECT_FALSE(Eval(Code("#1 #2 +", false)).ok);
  EXPECT_FALSE(Eval(std::vector<u8>{'#', 0}).ok);
  EXPECT_FALSE(Eval(std::vector<u8>{'V', 1}).ok);
  EXPECT_FALSE(Eval(std::vector<u8>{'@', 0, 0}).ok);
  // The most negative value over -1 wraps rather than trapping.
  CmntFacts()[100] = INT32_MIN;
  EXPECT_TRUE(Eval(Code("V100 #-1 /")).ok);
  EXPECT_TRUE(Eval(Code("@100")).ok);
}

TEST_F(Rules, WeightClausesAddXWhenTrueYWhenFalseAndThirtyTwoSixtySevenFixesTheWeight) {
  CmntFacts()[100] = 42;
  struct Case {
    const char* code;
    i32 weight;
  };
  const Case cases[] = {
      {"[ #10 ]", 10},
      {"#0 [ #10 , #3 ]", 3},
      {"#0 [ #10 ]", 0},
      {"[ #10 ] [ #20 ]", 30},
      {"[ #32767 ] [ #20 ]", 32767},
      {"[ V100 #2 / ]", 21},
      {"[ #3 #4 = ]", 0},
      {"[ #3 #3 = ]", 1},
      {"[ #6 #7 * #2 - ]", 40},
      {"#1 [ #50 ] #0 [ #10 , #-5 ]", 45},
  };
  for (const Case& c : cases) {
    const Evaluated e = Eval(Code(c.code));
    ASSERT_TRUE(e.ok) << c.code;
    EXPECT_EQ(e.weight, c.weight) << c.code;
  }
  // A 16-bit literal cannot hold 32768: made by arithmetic, it fixes the weight too.
  EXPECT_EQ(Eval(Code("[ #5 ] [ #32767 #1 + ] [ #7 ]")).weight, 32768);
  // The value under the clause stays the script's result.
  EXPECT_EQ(Eval(Code("#0 [ #10 , #3 ]")).result, 0);
}

// Twelve phrases of category 0 with weights 100, 200 ... 1200 (one sample each).
class Draw : public CommentaryTest {
 protected:
  std::string RuleSource() const override {
    std::string s;
    for (int k = 1; k <= 12; ++k) s += "0 | [" + std::to_string(k * 100) + "] | Phrase " + std::to_string(k) + ".\n";
    return s + "4 | V194 13 == [300] | Holed.\n";
  }
};

TEST_F(Draw, OnlyTheTenBestTakePartAndTheDrawFollowsTheirScores) {
  const u16 slot = AddPlayer("Ann");
  ASSERT_EQ(PlrSetCurrentPlayer(slot, 0), 0);
  CmntStartRound();
  std::map<i32, int> chosen;
  UtlSeedRandom(12345);
  for (int i = 0; i < 4000; ++i) {
    CmntSampleList list;
    i32 link = -1;
    CmntBuildPhrase(&list, RecordOf(slot), 0, 100000, &link);
    chosen[CmntChosenRecord(0)] += 1;
    // Scores are the weights: 100 x (record + 1) less no penalty (nothing committed).
    EXPECT_EQ(CmntLastScore(0, 11), 1200);
  }
  // Records 0 (100) and 1 (200) are the two worst of twelve.
  EXPECT_EQ(chosen.count(0), 0u);
  EXPECT_EQ(chosen.count(1), 0u);
  EXPECT_EQ(chosen.count(-1), 0u);
  // The ten best sum to 300 + ... + 1200 = 7500: record 11 should come about 16 % of the time,
  // record 2 (300) 4 %.
  EXPECT_NEAR(chosen[11] / 4000.0, 1200.0 / 7500.0, 0.025);
  EXPECT_NEAR(chosen[2] / 4000.0, 300.0 / 7500.0, 0.015);
  // The same seed draws the same phrases.
  UtlSeedRandom(99);
  std::vector<i32> first;
  for (int i = 0; i < 20; ++i) {
    CmntSampleList list;
    i32 link = -1;
    CmntBuildPhrase(&list, RecordOf(slot), 0, 100000, &link);
    first.push_back(CmntChosenRecord(0));
  }
  UtlSeedRandom(99);
  for (int i = 0; i < 20; ++i) {
    CmntSampleList list;
    i32 link = -1;
    CmntBuildPhrase(&list, RecordOf(slot), 0, 100000, &link);
    EXPECT_EQ(CmntChosenRecord(0), first[static_cast<size_t>(i)]);
  }
}

class Budget : public CommentaryTest {
 protected:
  std::string RuleSource() const override {
    // The heavy phrase has nine samples, the light one one.
    return "0 | [30000] | Two {124} {124} {124} {124} {124} {124} {124}.\n0 | [20] | Three.\n";
  }
};

TEST_F(Budget, APhraseThatDoesNotFitIsSkippedForTheNextDrawnAndNoBudgetChoosesNothing) {
  const u16 slot = AddPlayer("Ann");
  ASSERT_EQ(PlrSetCurrentPlayer(slot, 0), 0);
  CmntStartRound();
  CmntSetRecordWord(RecordOf(slot), 124, 7);
  // Room for "Three." but not for the long phrase, which is drawn first nearly always.
  const u32 budget = static_cast<u32>(CmntSampleLength(SampleOf("Three."))) + 1;
  for (int seed = 0; seed < 50; ++seed) {
    UtlSeedRandom(static_cast<u32>(seed));
    CmntSampleList list;
    i32 link = -1;
    const u32 length = CmntBuildPhrase(&list, RecordOf(slot), 0, budget, &link);
    EXPECT_EQ(CmntChosenRecord(0), 1);
    EXPECT_LT(length, budget);
  }
  // With room for both the heavy one wins nearly always.
  CmntSampleList list;
  i32 link = -1;
  UtlSeedRandom(1);
  CmntBuildPhrase(&list, RecordOf(slot), 0, 1000000, &link);
  EXPECT_EQ(CmntChosenRecord(0), 0);
  EXPECT_EQ(CmntBuildPhrase(&list, RecordOf(slot), 0, 0, &link), 0u);
  EXPECT_EQ(CmntChosenRecord(0), -1);
  EXPECT_EQ(list.count, 0u);
}

class Ageing : public CommentaryTest {
 protected:
  std::string RuleSource() const override {
    return "0 | [500] | Aged.\n0 | [400] | Said once. | hold -3\n0 | [300] | Repeats. | 60=1\n0 | [20] | Fallback.\n";
  }
};

TEST_F(Ageing, ASaidPhrasesPenaltyFallsTenThousandTwoTwentyFourThenResets) {
  const u16 slot = AddPlayer("Ann");
  ASSERT_EQ(PlrSetCurrentPlayer(slot, 0), 0);
  CmntStartRound();
  // Say record 0: the others are kept out by a penalty for this call.
  CmntSetPenalty(0, 1, 30000, 0.5f);
  CmntSetPenalty(0, 2, 30000, 0.5f);
  CmntSetPenalty(0, 3, 30000, 0.5f);
  ASSERT_GT(CmntSay(0, kCmntNoLimitMs), 0u);
  ASSERT_EQ(CmntChosenRecord(0), 0);
  EXPECT_EQ(CmntGetPenalty(0, 0), 10000);
  EXPECT_FLOAT_EQ(CmntGetFactor(0, 0), 0.022f);  // 20 / 1000 x 1.1
  const i16 expected[] = {220, 4, 0};
  for (i16 e : expected) {
    CmntAddPhraseAge(1);
    CmntAgePhrases();
    EXPECT_EQ(CmntGetPenalty(0, 0), e);
  }
  EXPECT_EQ(CmntGetFactor(0, 0), 0.0f);
  // Several steps at once decay as many times.
  CmntSetPenalty(0, 0, 10000, 0.022f);
  CmntAddPhraseAge(2);
  CmntAgePhrases();
  EXPECT_EQ(CmntGetPenalty(0, 0), 4);
  EXPECT_EQ(CmntGetAgeCounter(), 0);
}

TEST_F(Ageing, ANegativeHoldSaysAPhraseOnceAndRepeatsRaiseTheBias) {
  const u16 slot = AddPlayer("Ann");
  ASSERT_EQ(PlrSetCurrentPlayer(slot, 0), 0);
  CmntStartRound();
  CmntSetPenalty(0, 0, 30000, 0.5f);
  CmntSetPenalty(0, 2, 30000, 0.5f);
  CmntSetPenalty(0, 3, 30000, 0.5f);
  ASSERT_GT(CmntSay(0, kCmntNoLimitMs), 0u);
  ASSERT_EQ(CmntChosenRecord(0), 1);
  EXPECT_EQ(CmntGetFactor(0, 1), -3.0f);
  EXPECT_EQ(CmntGetPenalty(0, 1), 0);
  for (int i = 0; i < 5; ++i) {
    CmntSetRecordWord(RecordOf(slot), 117 + static_cast<u32>(i % 4), 1);
    CmntAddPhraseAge(5);
    CmntAgePhrases();
  }
  // Never eligible again, whatever the event flags did.
  AdvanceMs(30000);
  CmntSampleList list;
  i32 link = -1;
  CmntBuildPhrase(&list, RecordOf(slot), 0, 1000000, &link);
  EXPECT_EQ(CmntLastScore(0, 1), kCmntExcluded);

  // Record 2 sets fact 60: each commit raises the bias by 25, each ageing pass lowers it by 1,
  // and a positive bias takes 2 x bias off the weight of phrases that set fact 60 or 73.
  CmntSetPenalty(0, 0, 30000, 0.5f);
  CmntSetPenalty(0, 2, 0, 0.0f);
  CmntSetPenalty(0, 3, 30000, 0.5f);
  CmntSetRepetitionBias(0);
  AdvanceMs(30000);
  ASSERT_GT(CmntSay(0, kCmntNoLimitMs), 0u);
  ASSERT_EQ(CmntChosenRecord(0), 2);
  EXPECT_EQ(CmntGetRepetitionBias(), 25);
  CmntAgePhrases();
  EXPECT_EQ(CmntGetRepetitionBias(), 24);
  CmntSetPenalty(0, 2, 0, 0.0f);
  CmntBuildPhrase(&list, RecordOf(slot), 0, 1000000, &link);
  EXPECT_EQ(CmntLastScore(0, 2), 300 - 2 * 24);
}

// ---- rule files that are cut, garbled or too long ---------------------------------------------------

class BadRules : public CommentaryTest {
 protected:
  std::string RuleSource() const override {
    return "0 F3 R5 | V124 10 > [400] [V124 2 /,1] | Far {124} off. | 60+=1 61=V124 hold 30\n"
           "0 S3 | [300] | Follow.\n0 | [300] | Plain.\n0 | ~50 [200] | Maybe.\n";
  }
  void Build() {
    CmntSampleList list;
    i32 link = -1;
    CmntBuildPhrase(&list, RecordOf(slot_), 0, 1000000, &link);
    if (link >= 0) CmntBuildPhrase(&list, RecordOf(slot_), 0, 1000000, &link);
    CmntCommitPhrase(RecordOf(slot_), 0, 1);
  }
  void Prepare() {
    slot_ = AddPlayer("Ann");
    ASSERT_EQ(PlrSetCurrentPlayer(slot_, 0), 0);
    CmntStartRound();
    CmntSetRecordWord(RecordOf(slot_), 124, 40);
  }
  u16 slot_ = 0;
};

TEST_F(BadRules, EveryCutAndThreeHundredGarbledCopiesGiveIneligibleRecordsNeverACrash) {
  Prepare();
  const std::vector<u8> good = rules_[0];
  for (size_t n = 0; n <= good.size(); ++n) {
    CmntSetRuleBytes(0, std::span<const u8>(good.data(), n));
    Build();
    // A file cut before its end mark leaves its last record ineligible.
    const u32 count = CmntRecordCount(0);
    if (n < good.size() && count > 0) {
      EXPECT_EQ(CmntLastScore(0, count - 1), kCmntExcluded) << n;
    }
  }
  std::mt19937 random(300);
  for (int copy = 0; copy < 300; ++copy) {
    std::vector<u8> bytes = good;
    for (int k = 0; k < 1 + copy % 12; ++k) bytes[random() % bytes.size()] = static_cast<u8>(random());
    CmntSetRuleBytes(0, bytes);
    Build();
  }
}

TEST_F(BadRules, RecordsPastTheThousandAndTwentyFourthAreNeverChosen) {
  Prepare();
  std::string source;
  for (int k = 0; k < 1030; ++k) source += "0 | [" + std::to_string(k < 1024 ? 20 : 30000) + "] | Plain.\n";
  std::map<std::string, int> pieces;
  MkCommentarySampleTexts(source, &pieces);
  std::array<std::vector<uint8_t>, 6> files;
  std::string error;
  ASSERT_TRUE(MkAssembleRules(source, [&](const std::string&) { return SampleOf("Plain."); }, &files, &error)) << error;
  CmntSetRuleBytes(0, files[0]);
  EXPECT_EQ(CmntRecordCount(0), 1030u);
  for (int i = 0; i < 20; ++i) {
    CmntSampleList list;
    i32 link = -1;
    CmntBuildPhrase(&list, RecordOf(slot_), 0, 1000000, &link);
    EXPECT_GE(CmntChosenRecord(0), 0);
    EXPECT_LT(CmntChosenRecord(0), 1024);
  }
}

TEST_F(BadRules, FlagsOfAnotherKindAndSetStatementsOnFactsPastTheTableDoNothing) {
  Prepare();
  // <RS> 'F' 'X' 0 0 ... : an unknown flag kind makes the record ineligible.
  std::vector<u8> bytes = {'<', 'R', 'S', '>', 'F', 'X', 0, 0, '[', '#', 0, 100, ']', 10, 'P', 0, 3, 0, 0,
                           '<', 'R', 'S', '>', '[', '#', 0, 50, ']', 10, 'P', 0, 3, 0, 0,
                           // sets: fact 400 := 1 (past the table), fact 70 := fact 500 (operand past it),
                           // fact 71 := 9.
                           'S', 1, 144, 1, 'L', 0, 1, 'S', 0, 70, 1, 'V', 1, 244, 'S', 0, 71, 1, 'L', 0, 9,
                           '<', 'E', 'R', '>'};
  CmntSetRuleBytes(0, bytes);
  CmntSetRecordWord(RecordOf(slot_), 70, 5);
  CmntSampleList list;
  i32 link = -1;
  CmntBuildPhrase(&list, RecordOf(slot_), 0, 1000000, &link);
  EXPECT_EQ(CmntLastScore(0, 0), kCmntExcluded);
  EXPECT_EQ(CmntChosenRecord(0), 1);
  CmntCommitPhrase(RecordOf(slot_), 0, 1);
  EXPECT_EQ(Word(slot_, 70), 5);
  EXPECT_EQ(Word(slot_, 71), 9);
}

TEST_F(BadRules, AMissingRuleFileLeavesTheCommentaryOff) {
  CmntShutdown();
  std::filesystem::remove(folder_ / "DATA/result2.ENG");
  EXPECT_EQ(CmntInit("DATA\\", "ENG"), 0);
  EXPECT_EQ(CmntIsEnabled(), 0);
  EXPECT_EQ(CmntSay(0, kCmntNoLimitMs), 0u);
  EXPECT_EQ(CmntSayPending(1000), 2000u);
}

}  // namespace
