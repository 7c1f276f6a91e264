// The demo English commentator as mkdata writes it: every category has at least eight phrases
// and a fallback that a player with no facts yet still gets; every sample the phrases and the
// spoken numbers name is in the index; the assembler refuses what it cannot write; and the
// demo course's hole facts hold each hole's number, and per tee its yards, par and stroke index.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "commentary.h"
#include "core/memory.h"
#include "core/options.h"
#include "core/utility.h"
#include "coursemodel.h"
#include "platform/system.h"
#include "play/player.h"
#include "sound/commentary.h"
#include "sound/commentaryrules.h"
#include "support/process.h"

namespace {

TEST(EnglishCommentator, EveryCategoryHasEightPhrasesAndItsFallbackIsAlwaysChosenForAFreshPlayer) {
  std::map<int, int> perCategory;
  std::istringstream in(MkEnglishCommentator());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    ++perCategory[line[0] - '0'];
  }
  for (int k = 0; k < 6; ++k) EXPECT_GE(perCategory[k], 8) << "category " << k;

  os::MarkMainThread();
  const std::filesystem::path previous = std::filesystem::current_path();
  testsupport::TempFolder folder;
  std::filesystem::current_path(folder.path());
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/DATA", folder / "DATA");
  std::filesystem::create_directory_symlink(std::string(TEEMARK_DATA_DIR) + "/SFX", folder / "SFX");
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  OptSetOption(22, 0);  // chosen and committed, never played
  ASSERT_EQ(CmntInit("DATA\\", "ENG"), 1);
  PlrResetAll();
  PlrAddPlayerFromDetails();
  CmntStartRound();
  const MemHandle record = PlrGetPlayerRecord(PlrGetCurrentPlayer()).commentary;
  for (u32 category = 0; category < 6; ++category) {
    // A phrase of a category other than 0 is built after a pre-shot phrase of the same shot.
    CmntSampleList list;
    i32 link = -1;
    CmntBuildPhrase(&list, record, 0, 10000000, &link);
    CmntBuildPhrase(&list, record, category, 10000000, &link);
    EXPECT_GE(CmntChosenRecord(0), 0) << "category " << category;
    EXPECT_GT(list.count, 0u) << "category " << category;
  }
  CmntShutdown();
  PlrClearAll(1);
  std::filesystem::current_path(previous);
}

TEST(EnglishCommentator, EverySampleTheCommentatorNamesIsInTheIndex) {
  std::map<std::string, int> pieces;
  const std::map<int, std::string> texts = MkCommentarySampleTexts(MkEnglishCommentator(), &pieces);
  const std::string index = testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/D2IDXENG.22A");
  const std::string file = testsupport::ReadFile(std::string(TEEMARK_DATA_DIR) + "/SFX/D2SFXENG.22A");
  ASSERT_EQ(index.size(), 5390u);
  auto offset = [&](int s) {
    const auto* p = reinterpret_cast<const uint8_t*>(index.data()) + 2 + 4 * s;
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  };
  for (const auto& [s, text] : texts) {
    const uint32_t length = offset(s + 1) - offset(s);
    EXPECT_GE(length, 8u) << s << " " << text;
    EXPECT_EQ(length % 4, 0u) << s;
    EXPECT_LE(offset(s + 1), file.size());
  }
  // The number words never take a free number that a text piece took.
  for (const auto& [piece, s] : pieces) EXPECT_EQ(MkNumberSampleTexts().count(s), 0u) << piece;
  EXPECT_EQ(texts.at(2), "This is your commentator. Testing, one, two, three.");
}

TEST(EnglishCommentator, TheAssemblerRefusesWhatItCannotWrite) {
  std::array<std::vector<uint8_t>, 6> files;
  std::string error;
  auto sample = [](const std::string&) { return 500; };
  for (const char* bad : {"6 | [1] | Text.", "0 | [1]", "0 | [1 | Text.", "0 | V12 bogus | Text.", "0 | [1] | {999}.",
                          "0 | [1] | {12:5}.", "0 | [1] | Text. | 60=", "0 X3 | [1] | Text.", "0 | [1] | Text. | hold"}) {
    EXPECT_FALSE(MkAssembleRules(bad, sample, &files, &error)) << bad;
  }
  EXPECT_FALSE(MkAssembleRules("0 | [1] | Text.", [](const std::string&) { return -1; }, &files, &error));
  // A well-formed line: flags, the condition ended by a line feed, the list, a set, the hold.
  ASSERT_TRUE(MkAssembleRules("0 F2 | V124 10 > [300] | Go {124} now. | 60=1 hold 30", sample, &files, &error)) << error;
  const std::vector<uint8_t> expected = {'<', 'R', 'S', '>', 'F', 'F', 2, 0, 'V', 0, 124, '#', 0, 10, '>', '[', '#', 1, 44,
                                         ']', 10, 'P', 1, 244, 0xD8, 0xE6, 0, 124, 1, 244, 0, 0, 'S', 0, 60, 1, 'L', 0, 1,
                                         'H', 30, 0, 0, 0, '<', 'E', 'R', '>'};
  EXPECT_EQ(files[0], expected);  // -10 - 10000 = -10010 = 0xD8E6
  EXPECT_EQ(files[1], (std::vector<uint8_t>{'<', 'E', 'R', '>'}));
}

TEST(DemoHoleFacts, EachHoleNamesItselfAndItsTeesYardsParAndStrokeIndex) {
  const MkCourseModel& course = MkGetDemoCourse();
  for (int hole = 1; hole <= 18; ++hole) {
    char name[96];
    std::snprintf(name, sizeof name, "%s/course03/GENERAL/HOLE%02d.CIF", TEEMARK_DATA_DIR, hole);
    std::string text;
    UtlLoadDecipheredText(name, true, &text);
    std::array<i32, kCmntHoleFactWords> facts{};
    std::string error;
    ASSERT_TRUE(CmntParseHoleFacts(text, &facts, &error)) << hole << ": " << error;
    const MkHoleModel& h = course.holes[static_cast<size_t>(hole - 1)];
    EXPECT_EQ(facts[0], hole);
    EXPECT_EQ(facts[11], -1000);
    for (int tee = 0; tee < 4; ++tee) {
      const size_t at = 12 + static_cast<size_t>(tee) * 7;
      EXPECT_EQ(facts[at], h.LengthYards(tee));
      EXPECT_EQ(facts[at + 1], h.par);
      EXPECT_EQ(facts[at + 2], h.strokeIndex);
      EXPECT_GE(facts[at + 3], 1);
      EXPECT_LE(facts[at + 3], 18);
      EXPECT_EQ(facts[at + 4], -1000);
    }
  }
}

}  // namespace
