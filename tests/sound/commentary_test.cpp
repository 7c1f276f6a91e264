// The commentary's facts and events: the fact map, surface classes, the pending events' order,
// speech lengths and the 528 delays on the test clock, a busy commentator, option 22 off, the
// swing's facts, two players over two holes through the game flow's calls, the CMTS block and
// the hole facts.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cipher.h"
#include "commentaryfixture.h"
#include "core/bytes.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/utility.h"
#include "sim/swing.h"
#include "support/fatal.h"

namespace {

using cmnttest::CommentaryTest;
using cmnttest::FixtureSampleBytes;

// One player, already current in a started round, is enough here. The tests push values in through
// CmntSetFact and read them back as numbered words of that player's record.
class Facts : public CommentaryTest {
 protected:
  // The order matters: facts land in the current player's record, so the player is added and made
  // current before the round starts and before any test sets a fact.
  void SetUp() override {
    CommentaryTest::SetUp();
    slot_ = AddPlayer("Ann");
    ASSERT_EQ(PlrSetCurrentPlayer(slot_, 0), 0);
    CmntStartRound();
  }
  u16 slot_ = 0;
};

TEST_F(Facts, EveryFactIdGoesToItsWordOrStoresNothing) {
  // The table of ids 6-54 and their words, copied from the fact map.
  const std::map<u32, u32> words = {{6, 161},  {7, 162},  {9, 164},  {10, 165}, {11, 166}, {12, 167}, {13, 168},
                                    {14, 169}, {15, 170}, {16, 171}, {17, 172}, {18, 175}, {19, 176}, {20, 177},
                                    {21, 178}, {22, 179}, {23, 180}, {24, 183}, {25, 184}, {26, 187}, {27, 188},
                                    {28, 189}, {29, 190}, {30, 191}, {31, 192}, {32, 193}, {33, 194}, {34, 195},
                                    {35, 196}, {36, 199}, {37, 200}, {38, 201}, {39, 202}, {43, 209}, {44, 210},
                                    {45, 211}, {46, 260}, {47, 215}, {48, 186}, {50, 212}, {51, 218}, {53, 198},
                                    {54, 181}};
  // Each value is 1000 plus its id, so a fact that went to another word would leave the expected
  // one holding something else. Id 46, for example, must put 1046 in word 260. Ids 8 and 49 are
  // absent from the table because they follow rules of their own, tested below.
  const MemHandle h = RecordOf(slot_);
  for (const auto& [id, word] : words) {
    CmntSetFact(id, 1000 + static_cast<i32>(id));
    EXPECT_EQ(CmntGetRecordWord(h, word), 1000 + static_cast<i32>(id)) << "id " << id;
  }
  // Ids 1-4 go to the shared state; 2 is divided by 33.
  CmntSetFact(1, 77);
  // 330 / 33 = 10 is what shared word 45 must hold. The shared words do not follow the id order:
  // id 2 goes to 45, id 3 to 43 and id 4 to 44.
  CmntSetFact(2, 330);
  CmntSetFact(3, -5);
  CmntSetFact(4, 9);
  EXPECT_EQ(CmntShared(42), 77);
  EXPECT_EQ(CmntShared(45), 10);
  EXPECT_EQ(CmntShared(43), -5);
  EXPECT_EQ(CmntShared(44), 9);
  // Ids that store nothing leave every word as it was.
  std::vector<i32> before(273);
  // 273 words of 4 bytes are the 1092 bytes that each player takes in the CMTS block, so this copy
  // covers the whole record.
  for (u32 w = 0; w < 273; ++w) before[w] = CmntGetRecordWord(h, w);
  // The list takes the gaps inside the map (5, 40 to 42, 52) as well as ids below and above it.
  for (u32 id : {0u, 5u, 40u, 41u, 42u, 52u, 55u, 60u, 1000u}) CmntSetFact(id, 4242);
  for (u32 w = 0; w < 273; ++w) EXPECT_EQ(CmntGetRecordWord(h, w), before[w]) << w;
}

// Fact 8 stores the club in word 163 and, only if it differs from the stored one, works out word
// 167 from the surface that fact 10 left. Fact 10 must therefore come first; changing the surface
// alone does not refresh the mark.
TEST_F(Facts, TheClubFactMarksAPuttFromOffTheGreenOnlyWhenItChanges) {
  const MemHandle h = RecordOf(slot_);
  CmntSetFact(10, 2);  // the lie's surface: the fringe
  CmntSetFact(8, 18);  // the putter
  EXPECT_EQ(CmntGetRecordWord(h, 163), 18);
  EXPECT_EQ(CmntGetRecordWord(h, 167), 1);
  // 55 is neither 0 nor 1, so it survives only if the repeated club really skips the calculation.
  CmntSetRecordWord(h, 167, 55);
  CmntSetFact(8, 18);  // unchanged: nothing happens
  EXPECT_EQ(CmntGetRecordWord(h, 167), 55);
  CmntSetFact(8, 3);
  EXPECT_EQ(CmntGetRecordWord(h, 167), 0);
  CmntSetFact(10, 1);
  CmntSetFact(8, 18);
  EXPECT_EQ(CmntGetRecordWord(h, 167), 1);
  // Going to club 3 in between makes the next 18 a change again; without it the new surface would
  // never be looked at.
  CmntSetFact(8, 3);
  CmntSetFact(10, 3);  // the tee
  CmntSetFact(8, 18);
  EXPECT_EQ(CmntGetRecordWord(h, 167), 0);
}

// Fact 49 ends up in word 207, but what is stored depends on the landing that fact 36 gave before
// it: -1 and -2 turn the distance into -1000, the record's mark for no value.
TEST_F(Facts, TheRollDistanceHasNoValueAfterAWaterOrLostLandingAndFactTwentyFourSetsItsFlag) {
  const MemHandle h = RecordOf(slot_);
  for (i32 landing : {-1, -2}) {
    CmntSetFact(36, landing);
    CmntSetFact(49, 30);
    EXPECT_EQ(CmntGetRecordWord(h, 207), -1000) << landing;
  }
  CmntSetFact(36, 4);
  CmntSetFact(49, 30);
  EXPECT_EQ(CmntGetRecordWord(h, 207), 30);
  // The flag is cleared first so that the 1 read below can only come from setting fact 24.
  CmntSetRecordWord(h, 119, 0);
  CmntSetFact(24, 95);
  EXPECT_EQ(CmntGetRecordWord(h, 183), 95);
  EXPECT_EQ(CmntGetRecordWord(h, 119), 1);
}

// The low byte decides first: 0x0001 is class 1 even without the in-play bit, and 0x8508 is class
// 3 by its 8. For other low bytes a set top bit gives 0, as in 0xFF07. Only without that bit does
// the high byte choose between 4 and 5: 0x120F gives 4, 0x1100 gives 5.
TEST_F(Facts, SurfaceClassesFollowTheFirstByteThenTheInPlayBitThenTheClass) {
  struct Case {
    LieWord surface;
    i32 cls;
  };
  // (low byte, high byte): worked from the rule.
  const Case cases[] = {{0x8101, 1}, {0x0001, 1}, {0x8102, 2}, {0x8508, 3}, {0x8104, 0}, {0x8205, 0},
                        {0x0F00, 4}, {0x1000, 4}, {0x120F, 4}, {0x1500, 4}, {0x1100, 5}, {0x0E00, 5},
                        {0x0D04, 5}, {0x0000, 5}, {0xFF07, 0}};
  for (const Case& c : cases) {
    LieWord s = c.surface;
    EXPECT_EQ(CmntGetSurfaceClass(&s), c.cls) << std::hex << c.surface;
  }
}

// The second argument is the moment: 0 at launch, 2 at a touch-down, 1 at rest. Touch-downs are
// only gathered; the words are written by the call at rest, so facts 36 and 37 have to be set
// before it.
TEST_F(Facts, TheBallSurfaceNotesContactsAtTouchDownAndWritesThemAtRest) {
  const MemHandle h = RecordOf(slot_);
  LieWord launch = 0x8003, fairway = 0x8104, green = 0x8101, sand = 0x8508, rough = 0x8306;
  CmntNoteBallSurface(&launch, 0);
  CmntNoteBallSurface(&sand, 2);  // the first touch-down: sand, class 3
  CmntNoteBallSurface(&fairway, 2);
  CmntNoteBallSurface(&rough, 2);
  CmntSetFact(36, 8);
  CmntNoteBallSurface(&fairway, 1);
  EXPECT_EQ(CmntGetRecordWord(h, 193), 4);
  EXPECT_EQ(CmntGetRecordWord(h, 194), 1);
  EXPECT_EQ(CmntGetRecordWord(h, 205), 1);  // B: fairway
  EXPECT_EQ(CmntGetRecordWord(h, 206), 0);  // A: never the green
  EXPECT_EQ(CmntGetRecordWord(h, 204), 3);  // the first touch-down's class
  EXPECT_EQ(CmntGetRecordWord(h, 203), 1);  // rough
  EXPECT_EQ(CmntGetRecordWord(h, 200), -1000);
  // A new launch begins a new shot and forgets the earlier contacts: word 204 then reports this
  // shot's first touch-down, class 1, instead of the sand's 3.
  CmntNoteBallSurface(&launch, 0);
  CmntSetFact(36, 1);
  CmntSetFact(37, 2);
  CmntNoteBallSurface(&green, 2);
  CmntNoteBallSurface(&green, 1);
  EXPECT_EQ(CmntGetRecordWord(h, 206), -1000);  // on the green and resting there
  EXPECT_EQ(CmntGetRecordWord(h, 204), 1);
  EXPECT_EQ(CmntGetRecordWord(h, 200), 2);
}

// Nothing here calls CmntSetFact for the shot itself: setting up the shot and adjusting the swing
// must deliver the facts. The setup comes first because it supplies the club, whose 5 enters word
// 180 as 5 x 0.8 = 4.
TEST_F(Facts, TheSwingsFactsReachTheCurrentPlayersRecord) {
  const MemHandle h = RecordOf(slot_);
  MouShotInputs in;
  in.club = 5;
  in.lieClass = 1;
  MouSetupShotFrom(in, 0);
  f64 x = 0.8, s = 0.0, f = 0.0, e = 0.05, p = 0.0, bearing = 0.0, scale = 0.0, angle = 0.0;
  MouAdjustSwing(&x, &s, &f, &e, &p, &bearing, &scale, &angle);
  EXPECT_EQ(CmntGetRecordWord(h, 180), 4);                                        // 23: 5 x 0.8
  // MouAdjustSwing gets its values by pointer and may change them, so the expected numbers are
  // computed from x and e as they stand after the call.
  EXPECT_EQ(CmntGetRecordWord(h, 183), static_cast<i32>(100 * x));                // 24
  EXPECT_EQ(CmntGetRecordWord(h, 177), static_cast<i32>(e * 180 / 3.1415926535)); // 20
  EXPECT_EQ(CmntGetRecordWord(h, 179), 0);                                        // 22: straight
  EXPECT_EQ(CmntGetRecordWord(h, 181), 0);                                        // 54
  EXPECT_EQ(CmntGetRecordWord(h, 119), 1);
  // Fact 25, the back-swing's length, comes from the live swing.
  CmntSetFact(25, 87);
  EXPECT_EQ(CmntGetRecordWord(h, 184), 87);
  // Another current player gets the next shot's facts.
  const u16 other = AddPlayer("Bob");
  // From here on facts go to Bob. Ann's word 184 must keep its 87, which shows that the target is
  // looked up at each fact rather than fixed at the start of the round.
  ASSERT_EQ(PlrSetCurrentPlayer(other, 0), 0);
  CmntSetFact(25, 12);
  EXPECT_EQ(CmntGetRecordWord(h, 184), 87);
  EXPECT_EQ(Word(other, 184), 12);
}

// ---- speaking -------------------------------------------------------------------------------------

class Speaking : public CommentaryTest {
 protected:
  // Each event from 0 to 5 has one rule with one piece, so the phrase heard tells which event
  // spoke. Only event 0 carries a set statement, 70=5, which lets tests see in word 70 that a rule
  // was committed.
  std::string RuleSource() const override {
    return "0 | [300] | Pre shot. | 70=5\n1 | [300] | In the air.\n2 | [300] | Bounce.\n3 | [300] | Passing.\n"
           "4 | [300] | Result.\n5 | [300] | Summary.\n";
  }
  void SetUp() override {
    CommentaryTest::SetUp();
    slot_ = AddPlayer("Ann");
    ASSERT_EQ(PlrSetCurrentPlayer(slot_, 0), 0);
    CmntStartRound();
    CmntSetPhraseObserver(&Observe);
    said().clear();
  }
  // The list is static because the observer is a static function with no fixture object to reach.
  // It outlives each test, hence the clear in SetUp.
  static std::vector<std::pair<i16, std::vector<i32>>>& said() {
    static std::vector<std::pair<i16, std::vector<i32>>> list;
    return list;
  }
  // The samples are copied into a vector, so the record does not depend on the caller's array
  // after the call. An event with a count of 0 is still listed, with an empty vector.
  static void Observe(i16 event, u32, const i32* samples, u32 count) {
    said().emplace_back(event, std::vector<i32>(samples, samples + count));
  }
  // ms and ticks of a one-sample phrase: bytes x 2 / 22.05 ms.
  u32 PhraseTicks(const std::string& piece) const {
    // A byte holds two 4-bit codes and 22.05 samples play in a millisecond: 2205 bytes are 4410
    // samples, 200 ms, and trunc(200 x 1193.0465) = 238609 ticks.
    const f64 ms = cmnttest::FixtureSampleBytes(pieces_.at(piece)) * 2.0 / 22.05;
    return static_cast<u32>(std::trunc(ms * 1193.0465));
  }
  // Five seconds outlast these short pieces and the 2000 ms of silence required after them, so the
  // next event may speak.
  void Quiet() { AdvanceMs(5000); }
  u16 slot_ = 0;
};

TEST_F(Speaking, APhrasesLengthAndTheSpeechDoneDelaysFollowItsBytes) {
  const u32 ticks = PhraseTicks("Pre shot.");
  const ProgramTicks start = SysGetTicks();
  CmntSayPreShot(kCmntNoLimitMs);
  ASSERT_EQ(said().size(), 1u);
  EXPECT_EQ(said()[0].second, std::vector<i32>{SampleOf("Pre shot.")});
  EXPECT_EQ(CmntGetSpeakingUntil() - start, ticks);
  const CmntSpeechDonePost pre = CmntGetLastSpeechDonePost();
  EXPECT_EQ(pre.event, 0);
  // This uses the whole-number divisor 1193, while the time left below divides by 1193.0465. The
  // two can differ by a millisecond: 3579000 ticks are 3000 one way and 2999 the other. The sum is
  // then cut to tens of milliseconds.
  EXPECT_EQ(pre.delay, (ticks / 1193 + 2000) / 10);
  EXPECT_EQ(Word(slot_, 70), 5);  // the set statement
  EXPECT_EQ(CmntGetSpeechTimeLeft(), static_cast<i32>(ticks / 1193.0465));
  // Still speaking: event 4 is not said; its 528 waits for what is left, plus 1000.
  AdvanceMs(1);
  // Read before the call, at the same clock value, so that the expected delay starts from the same
  // remainder.
  const i32 left = CmntGetSpeechTimeLeft();
  CmntSayIfQuiet(4);
  EXPECT_EQ(said().size(), 1u);
  EXPECT_EQ(CmntGetLastSpeechDonePost().delay, static_cast<u32>((left + 1000) / 10));
  // Not yet quiet for 2 s: the time left counts down to -2000.
  AdvanceMs(1000);
  // The phrase is over by now, yet event 4 is still refused: quiet means a full 2000 ms of
  // silence, not merely the end of the speech.
  EXPECT_LT(CmntGetSpeechTimeLeft(), 0);
  EXPECT_GT(CmntGetSpeechTimeLeft(), -2000);
  CmntSayIfQuiet(4);
  EXPECT_EQ(said().size(), 1u);
  Quiet();
  EXPECT_EQ(CmntGetSpeechTimeLeft(), -2000);
  CmntSayIfQuiet(4);
  ASSERT_EQ(said().size(), 2u);
  EXPECT_EQ(said()[1].first, 4);
  const u32 resultTicks = PhraseTicks("Result.");
  EXPECT_EQ(CmntGetLastSpeechDonePost().delay, (resultTicks / 1193 + 1000) / 10);
  // Long after, the time left reads -2000.
  AdvanceMs(3'600'000);
  // An hour is about 3600000 x 1193.0465 ticks, almost exactly 2^32. A difference taken in 32 bits
  // would come round to nearly where it was and make an old phrase look recent.
  EXPECT_EQ(CmntGetSpeechTimeLeft(), -2000);
}

// A queued event waits for its turn: 2 and 3 keep their flags while 1 is missing and follow once
// it has been said. Each call says at most one event, and only when the commentator is quiet.
TEST_F(Speaking, PendingEventsAreSaidStrictlyInOrderOneToFive) {
  CmntSayPreShot(kCmntNoLimitMs);
  Quiet();
  CmntQueueEvent(2);
  CmntQueueEvent(3);
  EXPECT_EQ(CmntSayPending(10000), 0u);  // event 1's flag is clear
  EXPECT_EQ(said().size(), 1u);
  CmntQueueEvent(1);
  for (i16 event : {1, 2, 3}) {
    Quiet();
    const u32 ms = CmntSayPending(10000);
    // Zero means nothing was said. A result of 2000 alone does not prove speech, since a limit of
    // 0 gives it too, so the event seen by the observer is checked as well.
    EXPECT_GE(ms, 2000u);
    ASSERT_EQ(said().back().first, event);
    EXPECT_EQ(CmntSayPending(10000), 0u) << "not quiet again yet";
  }
  Quiet();
  EXPECT_EQ(CmntSayPending(10000), 0u);  // 4 not queued
  CmntQueueEvent(4);
  CmntQueueEvent(5);
  EXPECT_GT(CmntSayPending(10000), 2000u);
  Quiet();
  EXPECT_GT(CmntSayPending(10000), 2000u);
  EXPECT_EQ(said().back().first, 5);
  // After event 5 nothing more; events outside -1..5 are ignored.
  const size_t count = said().size();
  // Neither number may set a flag or move the cursor; the unchanged count of phrases after a quiet
  // spell shows it.
  CmntQueueEvent(6);
  CmntQueueEvent(-7);
  Quiet();
  EXPECT_EQ(CmntSayPending(10000), 0u);
  EXPECT_EQ(said().size(), count);
  // The limit 0, or -1 clearing the flags.
  CmntQueueEvent(-1);
  // Queueing -1 puts the cursor back at its start, so event 1 can be queued again although 5 was
  // already said.
  EXPECT_EQ(CmntGetPendingCursor(), -1);
  CmntQueueEvent(1);
  EXPECT_EQ(CmntSayPending(0), 2000u);
}

TEST_F(Speaking, ABusyCommentatorDerivesFactsButChoosesNothing) {
  CmntSayPreShot(kCmntNoLimitMs);
  const MemHandle h = RecordOf(slot_);
  // Word 179 is where fact 22 is stored. The derived word 252 is the part beyond 2 with its sign
  // kept: -5 gives -3. The 99 put there first shows that it was really recalculated.
  CmntSetRecordWord(h, 179, -5);
  CmntSetRecordWord(h, 252, 99);
  EXPECT_EQ(CmntSay(1, kCmntNoLimitMs), 0u);
  EXPECT_EQ(CmntChosenRecord(0), -1);
  EXPECT_EQ(said().size(), 1u);
  EXPECT_EQ(Word(slot_, 252), -3);  // the curve beyond 2, derived all the same
}

// The choice is still made: record 0 is chosen, its set statement writes 5 to word 70 and the
// observer is called. What must stay as it was is the speaking time and the rule's penalty.
TEST_F(Speaking, WithOptionTwentyTwoOffAPhraseIsCommittedButNeitherPlayedNorAged) {
  OptSetOption(22, 0);
  const u32 until = CmntGetSpeakingUntil();
  EXPECT_EQ(CmntSay(0, kCmntNoLimitMs), 0u);
  EXPECT_EQ(CmntChosenRecord(0), 0);
  EXPECT_EQ(Word(slot_, 70), 5);
  EXPECT_EQ(CmntGetSpeakingUntil(), until);
  EXPECT_EQ(CmntGetPenalty(0, 0), 0);
  ASSERT_EQ(said().size(), 1u);
  EXPECT_TRUE(said()[0].second.empty());  // nothing heard
}

// This switch acts earlier than option 22: no record is chosen at all, so the chosen record reads
// -1 rather than 0.
TEST_F(Speaking, TheSpeechSwitchOffChoosesNothing) {
  CmntSetSpeechSwitch(0);
  EXPECT_EQ(CmntSay(0, kCmntNoLimitMs), 0u);
  EXPECT_EQ(CmntChosenRecord(0), -1);
  CmntSetSpeechSwitch(1);
  EXPECT_GT(CmntSay(0, kCmntNoLimitMs), 0u);
}

class FollowOn : public CommentaryTest {
 protected:
  // F7 on the first record asks for a continuation marked S7, which is the second. The third
  // belongs to the same event but carries another link number and must not be taken.
  std::string RuleSource() const override { return "0 F7 | [300] | First part.\n0 S7 | [300] | Second part.\n0 S8 | [9000] | Other.\n"; }
};

TEST_F(FollowOn, AFollowOnLinkAppendsItsPhrase) {
  const u16 slot = AddPlayer("Ann");
  ASSERT_EQ(PlrSetCurrentPlayer(slot, 0), 0);
  CmntStartRound();
  const u32 ms = CmntSay(0, kCmntNoLimitMs);
  EXPECT_EQ(CmntChosenRecord(0), 0);
  EXPECT_EQ(CmntChosenRecord(1), 1);
  const f64 bytes = FixtureSampleBytes(SampleOf("First part.")) + FixtureSampleBytes(SampleOf("Second part."));
  // The bytes of both parts are added before the cut to whole ticks. Cutting each part separately
  // and adding the results could lose a tick or a millisecond.
  EXPECT_EQ(ms, static_cast<u32>(std::trunc(bytes * 2.0 / 22.05 * 1193.0465)) / 1193);
}

// ---- a round: two players over two holes ------------------------------------------------------------

class Round : public CommentaryTest {
 protected:
  // The round is deliberately not started here: a test may first add a further player, and then
  // calls CmntStartRound itself.
  void SetUp() override {
    CommentaryTest::SetUp();
    MatchSetOption(0, 0);  // stroke play
    a_ = AddPlayer("Ann");
    b_ = AddPlayer("Bob");
  }
  // CmntStartPlayerTurn comes last because it fills the current player's record with the facts of
  // the hole just set.
  void Turn(u16 slot, u8 hole) {
    ASSERT_EQ(PlrSetCurrentPlayer(slot, 0), 0);
    PlrSetHole(hole);
    CmntStartPlayerTurn();
  }
  // A shot as the game flow reports it: pre-shot talk, the result, then the stroke is counted
  // unless the ball was holed (the hole's end counts that one).
  void Shot(u16 slot, bool holed) {
    ASSERT_EQ(PlrSetCurrentPlayer(slot, 0), 0);
    CmntSayPreShot(kCmntNoLimitMs);
    // The pre-shot phrase has to end and 2000 ms of silence pass, or CmntSayIfQuiet(4) would say
    // nothing.
    AdvanceMs(5000);
    if (holed) {
      CmntSetFact(33, 13);
      CmntShotFinished();
    }
    CmntSayIfQuiet(4);
    AdvanceMs(5000);
    if (!holed) CmntCountStroke(RecordOf(slot));
  }
  // Only the last stroke is holed. For 4 strokes CmntCountStroke runs three times and
  // CmntEndOfHole adds the fourth, so a hole left without its end shows one stroke fewer.
  void Play(u16 slot, int strokes) {
    for (int i = 1; i <= strokes; ++i) Shot(slot, i == strokes);
  }
  u16 a_ = 0, b_ = 0;
};

TEST_F(Round, ScoresCountersAndStreaksAfterTwoHolesAreAsWorkedByHand) {
  CmntStartRound();
  Turn(a_, 1);
  Turn(b_, 1);
  EXPECT_EQ(Word(a_, 1), 1);
  EXPECT_EQ(Word(a_, 13), 400);
  EXPECT_EQ(Word(a_, 14), 4);
  EXPECT_EQ(Word(a_, 15), 5);
  EXPECT_EQ(Word(a_, 16), 3);
  EXPECT_EQ(Word(a_, 17), -1000);  // -100 in the file
  // Strokes minus par before the first shot: 0 - 4.
  EXPECT_EQ(Word(a_, 132), -4);
  Play(a_, 4);  // par
  Play(b_, 5);  // bogey
  CmntEndOfHole(2900);
  // Ann: 4 strokes, 0 to par, one par and a par streak of 1.
  EXPECT_EQ(Word(a_, 131), 4);
  EXPECT_EQ(Word(a_, 132), 0);
  EXPECT_EQ(Word(a_, 137), 1);
  EXPECT_EQ(Word(a_, 143), 1);
  EXPECT_EQ(Word(a_, 140), 0);
  EXPECT_EQ(Word(a_, 154), 4);
  EXPECT_EQ(Word(a_, 155), 0);
  EXPECT_EQ(Word(a_, 156), 0);
  EXPECT_EQ(Word(a_, 148), 4);
  EXPECT_EQ(Word(a_, 149), 0);
  EXPECT_EQ(Word(a_, 151), 0);
  // Bob: 5 strokes, a bogey.
  EXPECT_EQ(Word(b_, 131), 5);
  EXPECT_EQ(Word(b_, 132), 1);
  EXPECT_EQ(Word(b_, 138), 1);
  EXPECT_EQ(Word(b_, 144), 1);
  EXPECT_EQ(Word(b_, 140), 1);
  EXPECT_EQ(Word(b_, 146), 1);
  EXPECT_EQ(Word(b_, 155), 1);
  // Standings: Ann leads by one, and Bob, counted last, is second with nobody level.
  EXPECT_LT(CmntViewStandings(0).total + CmntViewStandings(0).last, CmntViewStandings(1).total + CmntViewStandings(1).last);
  // The standings behind this place are compared by total + last, because a hole's score enters
  // the total only when the next one is noted. With the rule worked out for Cid below, Ann's par
  // gives 0 + -1 and Bob's bogey 0 + 0.
  EXPECT_EQ(CmntShared(6), 2);
  EXPECT_EQ(CmntShared(7), 0);

  CmntStartHole();
  Turn(a_, 2);
  Turn(b_, 2);
  EXPECT_EQ(Word(a_, 14), 3);
  // The stroke count starts again with the hole, so this is 0 - 3. The words from 154 on carry
  // over instead: Ann's 154 goes from 4 to 4 + 2 = 6 and her 155 from 0 to -1.
  EXPECT_EQ(Word(a_, 132), -3);
  Play(a_, 2);  // birdie
  Play(b_, 3);  // par
  CmntEndOfHole(2900);
  EXPECT_EQ(Word(a_, 131), 2);
  EXPECT_EQ(Word(a_, 132), -1);
  EXPECT_EQ(Word(a_, 136), 1);  // a birdie
  EXPECT_EQ(Word(a_, 137), 1);  // and the par of hole 1
  // A streak word falls to 0 as soon as another kind of score comes, whereas the counts in words
  // 136 to 138 keep what earlier holes added.
  EXPECT_EQ(Word(a_, 142), 1);  // birdie streak
  EXPECT_EQ(Word(a_, 143), 0);  // the par streak broken
  EXPECT_EQ(Word(a_, 147), 1);  // best: one under
  EXPECT_EQ(Word(a_, 150), -1);
  EXPECT_EQ(Word(a_, 154), 6);
  EXPECT_EQ(Word(a_, 155), -1);
  EXPECT_EQ(Word(a_, 156), -1);
  EXPECT_EQ(Word(b_, 137), 1);
  EXPECT_EQ(Word(b_, 143), 1);
  EXPECT_EQ(Word(b_, 144), 0);
  EXPECT_EQ(Word(b_, 138), 1);
  EXPECT_EQ(Word(b_, 154), 8);
  EXPECT_EQ(Word(b_, 155), 1);
  EXPECT_EQ(CmntShared(6), 2);
}

TEST_F(Round, ASimulatedPlayersHoleScoreReachesItsStanding) {
  // Cid joins before the round starts and never takes a turn; his scores relative to par are
  // handed straight to CmntNoteHoleScore.
  const u16 c = AddPlayer("Cid");
  CmntStartRound();
  const CmntStandingsView before = CmntViewStandings(c);
  EXPECT_EQ(before.total, 0);
  EXPECT_EQ(before.last, -1);
  CmntNoteHoleScore(c, 1);  // a bogey
  CmntNoteHoleScore(c, -1);  // a birdie
  const CmntStandingsView after = CmntViewStandings(c);
  // total := total + last + 1, last := score - 1, count + 1: 0 -> 0 -> 1; last 0 -> -2.
  EXPECT_EQ(after.total, 1);
  EXPECT_EQ(after.last, -2);
  EXPECT_EQ(after.holes, 2);
  // Since last holds the score minus 1, the true standing is total + last + 1. The total alone, 1
  // here, lags one hole behind.
  EXPECT_EQ(after.total + after.last + 1, 0);  // level after bogey and birdie
}

// ---- the CMTS block --------------------------------------------------------------------------------

class State : public Round {};

TEST_F(State, TheBlockRoundTripsByteForByteAndZeroPlayersGiveFourteenTwentyTwoBytes) {
  CmntStartRound();
  Turn(a_, 1);
  Turn(b_, 1);
  Play(a_, 3);
  const std::string saved = CmntEncodeState();
  // The block is a 10-byte head, 1092 bytes for each player and 1412 bytes that do not depend on
  // the players. Two players make 3606 bytes; none leave the 1422 checked at the end.
  ASSERT_EQ(saved.size(), 10u + 2 * 1092 + 1412);
  EXPECT_EQ(saved.substr(0, 4), "CMTS");
  EXPECT_EQ(ReadLeU32(reinterpret_cast<const u8*>(saved.data()) + 4), 257u);
  std::string error;
  ASSERT_TRUE(CmntDecodeState(std::span<const u8>(reinterpret_cast<const u8*>(saved.data()), saved.size()), &error)) << error;
  EXPECT_EQ(CmntEncodeState(), saved);
  // Three strokes were played but the hole was not ended, so the holed one is not counted yet.
  EXPECT_EQ(Word(a_, 131), 2);

  // Through a file, as a saved game holds it: at the file's position, after other data.
  {
    int file = -1;
    char name[] = "GAME01.SA2";
    ASSERT_EQ(FilOpen(&file, name, 0), kErrNone);
    FilWrite(file, "before", 6);
    // The bytes before and after show that saving starts at the file's position and that loading
    // consumes exactly its own block; otherwise the tail would not read "after".
    ASSERT_EQ(CmntSaveState(file), kErrNone);
    FilWrite(file, "after", 5);
    FilClose(file);
  }
  // The record is spoilt on purpose, so the 2 found after loading must come from the file.
  CmntSetRecordWord(RecordOf(a_), 131, 77);
  {
    int file = -1;
    char name[] = "GAME01.SA2";
    ASSERT_EQ(FilOpen(&file, name, kFilRead), kErrNone);
    char skip[6];
    FilRead(file, skip, 6);
    ASSERT_EQ(CmntLoadState(file), kErrNone);
    char tail[5];
    EXPECT_EQ(FilRead(file, tail, 5), 5);
    EXPECT_EQ(std::string(tail, 5), "after");
    FilClose(file);
  }
  EXPECT_EQ(Word(a_, 131), 2);
  EXPECT_EQ(CmntEncodeState(), saved);

  PlrClearAll(1);
  PlrResetAll();
  EXPECT_EQ(CmntEncodeState().size(), 1422u);
}

TEST_F(State, AWrongMagicCountOrLengthIsRefusedAndGarbledCopiesNeverCrash) {
  CmntStartRound();
  const std::string saved = CmntEncodeState();
  auto decode = [](std::string bytes, std::string* error) {
    return CmntDecodeState(std::span<const u8>(reinterpret_cast<const u8*>(bytes.data()), bytes.size()), error);
  };
  std::string error;
  std::string bad = saved;
  bad[0] = 'X';
  EXPECT_FALSE(decode(bad, &error));
  EXPECT_EQ(error, "Identifier not found in commentary state file!");
  bad = saved;
  // Byte 8 holds the number of players. 65 is refused as a count, and the 1 tried below is refused
  // because it disagrees with the two players present.
  bad[8] = 65;
  EXPECT_FALSE(decode(bad, &error));
  EXPECT_EQ(error, "Corrupt commentary state file! (#Players=65)");
  bad = saved;
  bad[8] = 1;  // two players in the table
  EXPECT_FALSE(decode(bad, &error));
  EXPECT_EQ(error, "Corrupt commentary state file! (#Players=1)");
  // Every length tried is shorter than the block, the empty one included.
  for (size_t n = 0; n < saved.size(); n += 97) EXPECT_FALSE(decode(saved.substr(0, n), &error)) << n;
  std::mt19937 random(7);
  for (int copy = 0; copy < 300; ++copy) {
    std::string g = saved;
    for (int k = 0; k < 1 + copy % 9; ++k) g[random() % g.size()] = static_cast<char>(random());
    // The result is ignored because a changed byte may still leave a block that decodes; only a
    // return without a crash is asked for. The fixed seed makes each run garble the same bytes.
    decode(g, &error);
  }
  testsupport::ExpectFatal(
      [&] {
        int file = -1;
        char name[] = "BAD.SA2";
        FilOpen(&file, name, 0);
        std::string b = saved;
        b[8] = 65;
        FilWrite(file, b.data(), static_cast<u32>(b.size()));
        FilClose(file);
        FilOpen(&file, name, kFilRead);
        // The same bad count that CmntDecodeState reports by returning false ends the program when
        // it is met through a file.
        CmntLoadState(file);
      },
      "Corrupt commentary state file! (#Players=65)");
}

// ---- hole facts -------------------------------------------------------------------------------------

TEST(HoleFacts, ListsAreReadWithMinusOneHundredAsNoValue) {
  std::array<i32, kCmntHoleFactWords> f{};
  std::string error;
  const std::string text =
      "junk PW_PerHoleGeneral // the facts\n{ {7 1 -100 +3 0 0 0 0 0 0 0 -12}\n"
      "{1 2 3 4 5 6 -100} {8 9 10 11 12 13 14}\n {15 16 17 18 19 20 21} {22 23 24 25 26 27 28} }";
  // The text has one list of 12 numbers and four of 7, 40 in all, stored one after another: the
  // -100 closing the second list is number 12 + 6 = 18, and the last value is number 39. Words
  // before the name, a comment and a plus sign are accepted.
  ASSERT_TRUE(CmntParseHoleFacts(text, &f, &error)) << error;
  EXPECT_EQ(f[0], 7);
  EXPECT_EQ(f[2], -1000);
  EXPECT_EQ(f[3], 3);
  EXPECT_EQ(f[11], -12);
  EXPECT_EQ(f[18], -1000);
  EXPECT_EQ(f[39], 28);
  // Even the prefix that lacks just the last closing brace must fail, so a list cut short is never
  // taken for a complete one.
  for (size_t n = 0; n < text.size(); ++n) EXPECT_FALSE(CmntParseHoleFacts(text.substr(0, n), &f, &error)) << n;
  // These three are a list with too few numbers, a text without the name, and a first list of 13
  // where 12 belong.
  EXPECT_FALSE(CmntParseHoleFacts("PW_PerHoleGeneral { {1 2} }", &f, &error));
  EXPECT_FALSE(CmntParseHoleFacts("{ {1 2 3} }", &f, &error));
  EXPECT_FALSE(CmntParseHoleFacts("PW_PerHoleGeneral { {1 2 3 4 5 6 7 8 9 10 11 12 13} }", &f, &error));
  std::mt19937 random(3);
  for (int copy = 0; copy < 300; ++copy) {
    std::string g = text;
    for (int k = 0; k < 1 + copy % 5; ++k) g[random() % g.size()] = static_cast<char>(random());
    CmntParseHoleFacts(g, &f, &error);
  }
}

TEST_F(Facts, EncipheredAndPlainHoleFactsLoadAlikeAndAMissingFileIsFatal) {
  const std::string text = cmnttest::FixtureCif(1);
  // Only hole 5 is written enciphered; hole 2, loaded below, is the plain file. The content here
  // is hole 1's, so fact 0 reads 1 and not 5: the value comes from the text, not from the number
  // asked for.
  MkWriteEncipheredFile(folder_ / "course03/GENERAL/HOLE05.CIF", std::vector<uint8_t>(text.begin(), text.end()));
  CmntLoadHoleFacts(3, 5);
  EXPECT_EQ(CmntGetHoleFact(0), 1);
  EXPECT_EQ(CmntGetHoleFact(12), 400);
  EXPECT_EQ(CmntGetHoleFact(3), -1000);
  CmntLoadHoleFacts(3, 2);
  EXPECT_EQ(CmntGetHoleFact(0), 2);
  EXPECT_EQ(CmntGetHoleFact(13), 3);
  // The fatal path ends the process, so it runs in a child, and the parent checks for exit code
  // 90.
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        CmntLoadHoleFacts(3, 9);
      },
      ::testing::ExitedWithCode(90), "");
}

}  // namespace
