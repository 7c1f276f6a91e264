// Commentary samples: the spoken numbers of every band, read back through mkdata's sample
// texts; the sample index and its checks; the expansion of a phrase's 'P' list; reading the
// samples into the first and the overflow block.
#include <gtest/gtest.h>

#include <random>

#include "commentaryfixture.h"
#include "core/bytes.h"

namespace {

using cmnttest::CommentaryTest;
using cmnttest::FixtureSampleBytes;

// Spoken commentary is tested in the order it is built: a number or a phrase's list becomes sample
// numbers, the index turns those into byte lengths, and the samples are read into memory. The
// number tests use no fixture, only option 11, which keeps its value until it is set again. The
// others share a fixture that encodes small made-up samples into an index and a sample file,
// writes both below a temporary folder and loads them from there. The index has to be loaded
// before lengths, phrase lists or sample bytes are asked for; a test that damages it changes the
// encoded bytes first and loads afterwards.
struct NumberCase {
  i32 value;
  i32 code;
  std::vector<i32> samples;
};

// At this stage negativeBytes holds a sample number, not a length; it becomes minus the byte count
// only once the samples are read. An empty result means that nothing is spoken.
std::vector<i32> Spoken(i32 value, i32 code) {
  CmntSampleList list;
  CmntSpeakNumber(&list, value, code);
  std::vector<i32> out;
  for (u32 i = 0; i < list.count; ++i) out.push_back(list.parts[i].negativeBytes);
  return out;
}

TEST(CommentaryNumbers, EachBandSpeaksTheSamplesOfItsTable) {
  // With option 11 off the bands 10100, 10200 and 10300 speak nothing, so their rows would come
  // back empty.
  OptSetOption(11, 1);
  // Worked from the table by hand: h = n / 100, t = (n % 100) / 10, u = n % 10.
  const NumberCase cases[] = {
      {1, 10000, {3}},              // n + 2
      {19, 10000, {21}},
      {20, 10000, {22}},            // n / 10 + 20
      {21, 10000, {30, 38}},        // n / 10 + 28, u + 37
      {99, 10000, {37, 46}},
      {100, 10000, {47}},           // h + 46
      {101, 10000, {59}},           // n - 42
      {119, 10000, {77}},
      {120, 10000, {53, 22}},       // h + 52, then 20 as a whole ten
      {125, 10000, {53, 30, 42}},
      {600, 10000, {52}},
      {699, 10000, {58, 37, 46}},
      {45, 10002, {32, 44}},        // the code's correction: 45 + 2 = 47
      {5, 10100, {118}},            // n + 113
      {30, 10100, {135, 142}},      // n / 10 + 132 and the pause
      {34, 10100, {135, 146}},      // u + 142
      {125, 10100, {53, 134, 147}},
      {47, 10200, {820}},           // rounded to 50: 5 + 815
      {7, 10200, {803}},            // n + 796
      {20, 10200, {817}},
      {110, 10200, {782, 831}},     // h + 781, t + 830
      {125, 10200, {782, 833}},     // rounded to 130
      {190, 10200, {840}},          // h + 839 alone
      {200, 10200, {825 + 1}},      // h + 824
      {694, 10200, {845}},          // 690: h + 839
      {47, 10300, {771}},           // 50: 5 + 766
      {3, 10300, {751}},            // n + 748
      {110, 10300, {782, 788}},     // h + 781, t + 787
      {300, 10300, {778}},          // h + 775
      {290, 10300, {847}},          // h + 845
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(Spoken(c.value, c.code), c.samples) << c.value << " in " << c.code;
  }
}

TEST(CommentaryNumbers, NothingIsSpokenOutsideOneToSixHundredAndNinetyNine) {
  OptSetOption(11, 1);
  for (i32 code : {10000, 10100, 10200, 10300}) {
    // 700 would share a sample with another number (53, 831, 782); 0 ends a phrase.
    for (i32 n : {0, -1, -1000, 700, 701, 799, 800, 1234567890}) EXPECT_TRUE(Spoken(n, code).empty()) << n << " " << code;
  }
  // 695 rounds to 700 in the rounding bands.
  EXPECT_TRUE(Spoken(695, 10200).empty());
  EXPECT_TRUE(Spoken(696, 10300).empty());
  // Band 10000 does not round, so 695 stays below 700 and is spoken.
  EXPECT_FALSE(Spoken(695, 10000).empty());
  // Codes of no band.
  EXPECT_TRUE(Spoken(5, 10050).empty());
  EXPECT_TRUE(Spoken(5, 9979).empty());
}

TEST(CommentaryNumbers, WithUnitsOptionOffOnlyBandTenThousandIsSpoken) {
  OptSetOption(11, 0);
  // 47 gives 47 / 10 + 28 = 32 and 7 + 37 = 44, the same as with the option on.
  EXPECT_EQ(Spoken(47, 10000), (std::vector<i32>{32, 44}));
  EXPECT_TRUE(Spoken(47, 10200).empty());
  EXPECT_TRUE(Spoken(47, 10300).empty());
  EXPECT_TRUE(Spoken(5, 10100).empty());
  EXPECT_EQ(CmntIsSpokenBand(10200), 0);
  // The answer follows the option at the time of the call, with nothing to reload in between.
  OptSetOption(11, 1);
  EXPECT_EQ(CmntIsSpokenBand(10200), 1);
}

// English words of n, written here from scratch: "one hundred and twenty three".
std::string English(int n) {
  static const char* const small[] = {"",        "one",     "two",       "three",    "four",     "five",    "six",
                                      "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
                                      "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  static const char* const tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  std::string out;
  if (n >= 100) {
    out = std::string(small[n / 100]) + " hundred";
    n %= 100;
    // Whole hundreds leave here, before " and " is added; it also keeps the blank entry 0 of the
    // small words from being used for 100 to 600.
    if (n == 0) return out;
    out += " and ";
  }
  // n is now the part below a hundred, so 119 becomes "one hundred and " plus "nineteen".
  if (n < 20) return out + small[n];
  out += tens[n / 10];
  if (n % 10 != 0) out += std::string(" ") + small[n % 10];
  return out;
}

TEST(CommentaryNumbers, EveryNumberOfEveryBandReadsBackAsTheEnglishNumber) {
  OptSetOption(11, 1);
  // The texts come from the data maker and the expected words from English above, so a wrong
  // sample number shows up as a wrong word.
  const std::map<int, std::string> texts = MkNumberSampleTexts();
  for (i32 code : {10000, 10100, 10200, 10300}) {
    for (int n = 1; n <= 699; ++n) {
      const std::vector<i32> samples = Spoken(n, code);
      int expected = n;
      // The rounding bands speak 1 to 20 exactly and round from 21 on, halves upwards: 24 gives 29
      // / 10 * 10 = 20, 25 gives 30.
      if ((code == 10200 || code == 10300) && n >= 21) expected = (n + 5) / 10 * 10;
      // Band 10100 has no words for whole hundreds nor for 101-119.
      const bool none = expected >= 700 || (code == 10100 && n >= 100 && (n % 100 == 0 || n <= 119));
      // 695 to 699 round to 700 in the rounding bands, which is past the last spoken number, so
      // they belong here too.
      if (none) {
        EXPECT_TRUE(samples.empty()) << n << " in " << code;
        continue;
      }
      std::string said;
      for (i32 s : samples) {
        // The check must come before texts.at, which throws for a number that has no entry.
        ASSERT_TRUE(texts.count(s)) << "sample " << s << " has no text (" << n << " in " << code << ")";
        if (texts.at(s).empty()) continue;  // the pause
        said += (said.empty() ? "" : " ") + texts.at(s);
      }
      EXPECT_EQ(said, English(expected)) << n << " in " << code;
    }
  }
}

// ---- the index -------------------------------------------------------------------------------------

class SampleIndex : public ::testing::Test {
 protected:
  // The loader is given an empty path and looks in SFX below the current folder, so the current
  // folder is moved to the temporary one. The memory heap is set up only if an earlier test has
  // not done so, because it outlives the fixture.
  void SetUp() override {
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    for (int s = 1; s < 40; ++s) texts_[s] = "x";
    // Sample 819 is what 40 becomes in band 10200 (40 / 10 + 815). The phrase test that switches
    // this band on needs it to be a sample with bytes in it.
    texts_[819] = "forty";
    samples_ = cmnttest::FixtureSamples(texts_);
    index_ = MkEncodeSampleIndex(samples_);
    file_ = MkEncodeSampleFile(samples_);
  }
  void TearDown() override {
    CmntFreeSamples();
    std::filesystem::current_path(previous_);
  }
  // Both files are written again at each call, so a test alters index_ or file_ and then loads. A
  // change to samples_ has no effect until both have been encoded again.
  u16 Load() {
    cmnttest::WriteBytes(folder_ / "SFX/D2IDXENG.22A", index_);
    cmnttest::WriteBytes(folder_ / "SFX/D2SFXENG.22A", file_);
    return CmntLoadSampleIndex("", "ENG");
  }
  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
  std::map<int, std::string> texts_;
  std::vector<std::vector<uint8_t>> samples_;
  std::vector<uint8_t> index_;
  std::vector<uint8_t> file_;
};

TEST_F(SampleIndex, AGoodIndexGivesEachSampleItsLength) {
  // A two-byte count is followed by 1347 offsets for 1346 samples: sample s runs from offset s to
  // offset s + 1, so the last one, 1345, needs one more entry for its end.
  ASSERT_EQ(index_.size(), 5390u);  // 2 + 4 x 1347
  ASSERT_EQ(Load(), 1);
  for (int s = 1; s < 40; ++s) EXPECT_EQ(CmntSampleLength(s), static_cast<i32>(FixtureSampleBytes(s))) << s;
  // Empty entries and numbers outside the index are no samples.
  EXPECT_EQ(CmntSampleLength(40), -1);
  EXPECT_EQ(CmntSampleLength(0), -1);
  // 1346 is only the closing offset, not a sample of its own.
  EXPECT_EQ(CmntSampleLength(1346), -1);
}

TEST_F(SampleIndex, ABrokenIndexOrAMissingSampleFileTurnsTheCommentaryOff) {
  // Each refused load must also leave the loaded flag at 0, whatever index was tried before it.
  auto expectRefused = [&](const char* what) {
    EXPECT_EQ(Load(), 0) << what;
    EXPECT_EQ(CmntSamplesLoaded(), 0) << what;
  };
  const auto good = index_;
  index_.pop_back();
  expectRefused("a byte short");
  index_ = good;
  index_.push_back(0);
  expectRefused("a byte long");
  index_ = good;
  // The count in the header has to be exactly 1346; a smaller one is refused although the file
  // size is right.
  WriteLeU16(index_.data(), 1345);
  expectRefused("header not 1346");
  index_ = good;
  index_.clear();
  expectRefused("empty");
  index_ = good;
  // The index is written directly because Load would put the sample file back as well.
  cmnttest::WriteBytes(folder_ / "SFX/D2IDXENG.22A", index_);
  std::filesystem::remove(folder_ / "SFX/D2SFXENG.22A");
  EXPECT_EQ(CmntLoadSampleIndex("", "ENG"), 0);
  EXPECT_EQ(CmntLoadSampleIndex("", "GER"), 0);  // no files for another language
}

// Neighbouring samples share an offset: lowering entry 6 gives sample 5 a length of -4 and also
// makes sample 6 start earlier. That is why 4 and 7, not 6, are compared with their old lengths.
TEST_F(SampleIndex, OffsetsThatFallOrRunPastTheSampleFileMakeOnlyThoseSamplesBad) {
  // Sample 5 ends before it starts; sample 39 ends past the file.
  WriteLeU32(&index_[2 + 4 * 6], ReadLeU32(&index_[2 + 4 * 5]) - 4);
  WriteLeU32(&index_[2 + 4 * 40], static_cast<u32>(file_.size() + 4));
  // The later offsets are raised to the same value, so the table does not fall again after entry
  // 40 and sample 39 is the only one that crosses the end of the file.
  for (int s = 41; s <= 1346; ++s) WriteLeU32(&index_[2 + 4 * static_cast<size_t>(s)], static_cast<u32>(file_.size() + 4));
  ASSERT_EQ(Load(), 1);
  EXPECT_EQ(CmntSampleLength(5), -1);
  EXPECT_EQ(CmntSampleLength(39), -1);
  EXPECT_EQ(CmntSampleLength(4), static_cast<i32>(FixtureSampleBytes(4)));
  EXPECT_EQ(CmntSampleLength(7), static_cast<i32>(FixtureSampleBytes(7)));
}

TEST_F(SampleIndex, GarbledIndexesNeverGiveASampleOutsideTheFile) {
  // The fixed seed gives the same 300 copies on every run, so a failure can be repeated.
  std::mt19937 random(30);
  const auto good = index_;
  for (int copy = 0; copy < 300; ++copy) {
    index_ = good;
    for (int k = 0; k < 1 + copy % 20; ++k) index_[random() % index_.size()] = static_cast<uint8_t>(random());
    // The remainder is below the full size, so every seventh copy is at least one byte short.
    if (copy % 7 == 0) index_.resize(random() % good.size());
    if (Load() == 0) continue;
    for (int s = 1; s < 1346; ++s) {
      const i32 length = CmntSampleLength(s);
      if (length < 0) continue;
      // A load that succeeded had the full 5390 bytes, so entry s lies inside index_, and it is
      // the same offset the loader saw.
      const u32 from = ReadLeU32(&index_[2 + 4 * static_cast<size_t>(s)]);
      EXPECT_LE(from + static_cast<u32>(length), file_.size());
    }
  }
}

// ---- expanding and reading a phrase ---------------------------------------------------------------

std::vector<uint8_t> BigList(std::initializer_list<int> values) {
  // After the 'P' each value is a 16-bit word, high byte first, with negatives in two's
  // complement: -20 is stored as FF EC.
  std::vector<uint8_t> out = {'P'};
  for (int v : values) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  return out;
}

// A value of -10 - code means that the next word is a fact number: -20 followed by 50 is code 10
// with fact 50. Small codes are added to the fact, band codes speak it as a number.
TEST_F(SampleIndex, APhraseListExpandsPlainSamplesFactOffsetsAndNumbers) {
  ASSERT_EQ(Load(), 1);
  OptSetOption(11, 1);
  std::array<i32, 337> facts{};
  // 1234567890 marks a fact that is not set, so only the three filled in below can be used.
  facts.fill(1234567890);
  facts[50] = 3;
  facts[51] = 21;
  facts[52] = 9;
  // 7; code 10 + fact 50 (3) = 13; fact 51 spoken in band 10000 (30, 38); a code above 10350
  // counts as 0: fact 52 itself (9); then the end, then bytes that are the set statements.
  const std::vector<uint8_t> record = BigList({7, -10 - 10, 50, -10 - 10000, 51, -10 - 10351, 52, 0, 'S' << 8});
  size_t pos = 0;
  CmntSampleList list;
  u32 length = 0;
  ASSERT_TRUE(CmntBuildSampleList(&length, record, &pos, &list, facts));
  const std::vector<i32> expected = {7, 13, 30, 38, 9};
  ASSERT_EQ(list.count, expected.size());
  u32 bytes = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(list.parts[i].negativeBytes, expected[i]);
    bytes += FixtureSampleBytes(expected[i]);
  }
  // A 0 follows the last part and closes the list.
  EXPECT_EQ(list.parts[expected.size()].negativeBytes, 0);
  EXPECT_EQ(length, bytes);
  EXPECT_EQ(pos, record.size() - 2);  // after the 0 value
  size_t end = 0;
  // The check walks the record on its own and has to stop at the same byte as the builder, or the
  // statement after the phrase would be read from the wrong place.
  EXPECT_TRUE(CmntCheckSampleList(record, 0, facts, &end));
  EXPECT_EQ(end, pos);
}

TEST_F(SampleIndex, ANumberThatSpeaksNothingEndsThePhraseAndUnsetOrBadSamplesMakeItUnplayable) {
  ASSERT_EQ(Load(), 1);
  std::array<i32, 337> facts{};
  facts.fill(1234567890);
  // The two values differ in effect: 0 quietly ends the phrase, while -1000 counts as no value and
  // makes the phrase unplayable.
  facts[60] = 0;
  facts[61] = -1000;
  facts[62] = 1400;
  const std::vector<uint8_t> zero = BigList({4, -10 - 10000, 60, 6, 0});
  size_t pos = 0;
  CmntSampleList list;
  u32 length = 0;
  ASSERT_TRUE(CmntBuildSampleList(&length, zero, &pos, &list, facts));
  EXPECT_EQ(list.count, 1u);
  // Sample 6 is dropped, yet the position still moves past it and the closing 0, so whatever
  // follows the phrase can be read.
  EXPECT_EQ(pos, zero.size());
  size_t end = 0;
  EXPECT_TRUE(CmntCheckSampleList(zero, 0, facts, &end));
  EXPECT_FALSE(CmntCheckSampleList(BigList({4, -10 - 10000, 61, 0}), 0, facts, &end)) << "a fact with no value";
  EXPECT_FALSE(CmntCheckSampleList(BigList({4, -10 - 10000, 70, 0}), 0, facts, &end)) << "an unset fact";
  // 10 + 1400 = 1410, beyond the last sample number.
  EXPECT_FALSE(CmntCheckSampleList(BigList({4, -10 - 10, 62, 0}), 0, facts, &end)) << "past 1345";
  EXPECT_FALSE(CmntCheckSampleList(BigList({1345, 0}), 0, facts, &end)) << "an empty sample";
  EXPECT_FALSE(CmntCheckSampleList(BigList({4, -10 - 10000, 400, 0}), 0, facts, &end)) << "fact past the table";
  EXPECT_FALSE(CmntCheckSampleList(BigList({4, 5}), 0, facts, &end)) << "no end";
  EXPECT_FALSE(CmntCheckSampleList(std::vector<uint8_t>{'Q', 0, 4, 0, 0}, 0, facts, &end)) << "no 'P'";
  // A band that is switched off refuses the whole phrase, unlike a fact of 0, which only cuts it
  // short.
  OptSetOption(11, 0);
  facts[63] = 40;
  EXPECT_FALSE(CmntCheckSampleList(BigList({4, -10 - 10200, 63, 0}), 0, facts, &end)) << "band off";
  OptSetOption(11, 1);
  EXPECT_TRUE(CmntCheckSampleList(BigList({4, -10 - 10200, 63, 0}), 0, facts, &end));
  // 21 samples do not fit a list.
  EXPECT_FALSE(CmntCheckSampleList(BigList({3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0}), 0, facts, &end));
}

TEST_F(SampleIndex, ReadSamplesHoldTheFilesBytesAndALongPhraseOverflowsIntoABlockOfExactlyItsRest) {
  // Twenty samples of 4000 bytes: the running total passes 65530 at the seventeenth (68000),
  // so samples 17 to 20 (16000 bytes) go to the overflow block.
  samples_.assign(1346, {});
  for (int s = 3; s <= 22; ++s) {
    samples_[static_cast<size_t>(s)].assign(4000, 0);
    // The pattern starts at s * 31, which gives a different first byte for each of the twenty
    // samples, so bytes put in the wrong part are noticed.
    for (size_t i = 0; i < 4000; ++i) samples_[static_cast<size_t>(s)][i] = static_cast<uint8_t>(s * 31 + i);
  }
  // The fixture's own index and file describe the small samples, so both are encoded again before
  // loading.
  index_ = MkEncodeSampleIndex(samples_);
  file_ = MkEncodeSampleFile(samples_);
  ASSERT_EQ(Load(), 1);
  CmntSampleList list;
  for (int s = 3; s <= 22; ++s) list.parts[list.count++] = SndSpeechPart{s, nullptr};
  // Measuring comes before reading: it returns how many parts to read and settles the size of the
  // overflow block.
  const u32 count = CmntMeasureSamples(&list);
  EXPECT_EQ(count, 20u);
  EXPECT_EQ(CmntOverflowBytes(), 16000u);
  ASSERT_EQ(CmntReadSamples(&list, count), 1);
  for (u32 i = 0; i < 20; ++i) {
    // Reading replaces the sample number by minus its length and sets the data pointer, so the
    // same list cannot be measured by sample number afterwards.
    ASSERT_EQ(list.parts[i].negativeBytes, -4000);
    const uint8_t* data = static_cast<const uint8_t*>(list.parts[i].data);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 4000), samples_[i + 3]) << "sample " << i + 3;
  }
  // The total covers both blocks: 64000 bytes in the first and 16000 in the overflow.
  EXPECT_EQ(CmntListBytes(list), 80000u);
  // A short phrase afterwards needs no overflow block.
  CmntSampleList shorter;
  shorter.parts[0] = SndSpeechPart{3, nullptr};
  shorter.count = 1;
  EXPECT_EQ(CmntMeasureSamples(&shorter), 1u);
  // The overflow size is worked out afresh for each list and does not keep the 16000 of the long
  // phrase.
  EXPECT_EQ(CmntOverflowBytes(), 0u);
}

TEST_F(SampleIndex, JoiningListsKeepsOrderAndRefusesMoreThanTwentyParts) {
  CmntSampleList a, b;
  for (int i = 0; i < 12; ++i) a.parts[a.count++] = SndSpeechPart{3 + i, nullptr};
  for (int i = 0; i < 8; ++i) b.parts[b.count++] = SndSpeechPart{40 + i, nullptr};
  // 12 + 8 = 20 parts just fit; the second list is placed from entry 12 on.
  ASSERT_EQ(CmntJoinSampleLists(&a, b), 1);
  EXPECT_EQ(a.count, 20u);
  EXPECT_EQ(a.parts[12].negativeBytes, 40);
  // A full list still has a closing 0, so parts needs an entry beyond the twenty.
  EXPECT_EQ(a.parts[20].negativeBytes, 0);
  // 20 + 8 would be 28 parts, so the join returns 0.
  EXPECT_EQ(CmntJoinSampleLists(&a, b), 0);
}

}  // namespace
