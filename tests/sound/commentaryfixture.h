// What the commentary tests share: a start folder holding rule files compiled by mkdata's
// assembler from a test's own rule source, a sample index and sample file whose samples have
// known lengths, hole facts for two holes, the player table with commentary records, and the
// settable test clock.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "commentary.h"
#include "core/clock.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/options.h"
#include "course/course.h"
#include "platform/system.h"
#include "sim/matchsettings.h"
#include "play/player.h"
#include "sound/commentary.h"
#include "sound/commentaryrules.h"
#include "sound/commentarysamples.h"
#include "support/process.h"

namespace cmnttest {

// Sample s of the fixture is 4 + 16 x (s % 5 + 1) bytes long: the predictor and (s % 5 + 1) x 4
// code words, which is (s % 5 + 1) x 32 samples.
inline uint32_t FixtureSampleBytes(int s) { return 4 + 16 * static_cast<uint32_t>(s % 5 + 1); }

inline std::vector<std::vector<uint8_t>> FixtureSamples(const std::map<int, std::string>& texts) {
  std::vector<std::vector<uint8_t>> samples(1346);
  for (const auto& [s, text] : texts) {
    std::vector<uint8_t> bytes(FixtureSampleBytes(s), 0);
    // The predictor and codes: a recognisable pattern, not silence.
    for (size_t i = 4; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((s * 7 + i) & 0x77);
    samples[static_cast<size_t>(s)] = bytes;
  }
  return samples;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Hole facts of hole 1 (par 4, 400 yards, stroke index 5) and hole 2 (par 3, 180 yards, index
// 11) for every tee.
inline std::string FixtureCif(int hole) {
  const bool first = hole == 1;
  std::string t = "PW_PerHoleGeneral {\n  { " + std::to_string(hole) + " 1 2 -100 -100 -100 -100 -100 -100 -100 -100 -100 }\n";
  for (int tee = 0; tee < 4; ++tee) {
    t += first ? "  { 400 4 5 3 -100 -100 -100 }\n" : "  { 180 3 11 17 -100 -100 -100 }\n";
  }
  return t + "}\n";
}

class CommentaryTest : public ::testing::Test {
 protected:
  // The rule source of each test; the default says something in every category.
  virtual std::string RuleSource() const {
    return "0 | [300] | Pre shot.\n1 | [300] | In the air.\n2 | [300] | Bounce.\n3 | [300] | Passing.\n"
           "4 | [300] | Result.\n5 | [300] | Summary.\n";
  }

  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    clock_ = 5'000'000'000;
    os::SetTestClock(&clock_);
    SysResetClock();
    OptSetOption(11, 1);
    OptSetOption(22, 1);
    OptSetOption(25, 100);
    GcfSetDataPath(7, "");
    CrsSetCurrentCourse(3);
    WriteText(folder_ / "course03/GENERAL/HOLE01.CIF", FixtureCif(1));
    WriteText(folder_ / "course03/GENERAL/HOLE02.CIF", FixtureCif(2));
    CrsGetHoleRecord()->pin = {0, 0, 0};
    PlrResetAll();
    MakeFiles(RuleSource());
    ASSERT_EQ(CmntInit("DATA\\", "ENG"), 1);
  }
  void TearDown() override {
    CmntShutdown();
    CmntSetPhraseObserver(nullptr);
    PlrClearAll(1);
    os::SetTestClock(nullptr);
    std::filesystem::current_path(previous_);
  }

  void MakeFiles(const std::string& source) {
    texts_ = MkCommentarySampleTexts(source, &pieces_);
    std::array<std::vector<uint8_t>, 6> files;
    std::string error;
    ASSERT_TRUE(MkAssembleRules(source, [&](const std::string& p) { return pieces_.count(p) ? pieces_.at(p) : -1; },
                                &files, &error))
        << error;
    static const char* const kStems[6] = {"shotpre2.", "intheai2.", "bncerol2.", "passhol2.", "result2.", "summary2."};
    for (int k = 0; k < 6; ++k) WriteBytes(folder_ / (std::string("DATA/") + kStems[k] + "ENG"), files[static_cast<size_t>(k)]);
    rules_ = files;
    const auto samples = FixtureSamples(texts_);
    WriteBytes(folder_ / "SFX/D2IDXENG.22A", MkEncodeSampleIndex(samples));
    WriteBytes(folder_ / "SFX/D2SFXENG.22A", MkEncodeSampleFile(samples));
  }

  // A new human of the player table in group 0; his slot.
  static u16 AddPlayer(const char* name) {
    PlayerRecord r;
    PlrGetPlayerFromNewPlayer(&r, nullptr);
    std::snprintf(r.details.name.data(), r.details.name.size(), "%s", name);
    r.group = 0;
    u16 slot = kPlrFirstFreeSlot;
    EXPECT_EQ(PlrAddPlayer(&r, nullptr, &slot), 0);
    return slot;
  }
  static MemHandle RecordOf(u16 slot) { return PlrGetPlayerRecord(slot).commentary; }
  static i32 Word(u16 slot, u32 word) { return CmntGetRecordWord(RecordOf(slot), word); }
  int SampleOf(const std::string& piece) const { return pieces_.at(piece); }

  void AdvanceMs(uint64_t ms) { clock_ += ms * 1'000'000; }

  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
  uint64_t clock_ = 0;
  std::map<int, std::string> texts_;
  std::map<std::string, int> pieces_;
  std::array<std::vector<uint8_t>, 6> rules_;
};

}  // namespace cmnttest
