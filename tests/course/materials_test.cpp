/*
 * Checks how the text of MATTER.TXT becomes the table of material constants and bitmap names. Most
 * tests build a sound text with Matter, change one spot with Replace and hand it to
 * ColParseMaterials; the getters then read the table that the last parse left behind, so a parse
 * has to come before any question about its contents. Faults end the process, so those inputs run
 * in a child whose exit code, and often its error.txt, is examined afterwards. The later tests go
 * through ColLoadMaterialsFile instead, with files written plain or enciphered.
 */
#include "course/materials.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cipher.h"
#include "core/errors.h"
#include "core/memory.h"
#include "materials.h"
#include "platform/system.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// The order matters: a name's position plus one is its material number, from GREEN at 1 to Glass
// at 19. The first twelve are the ground materials; those from Foliage on are counted again from 1
// in the parser's error messages.
const char* const kNames[] = {"GREEN",   "APRON",     "TEE",       "FAIRWAY", "LGT_ROUGH",
                              "MED_ROUGH", "HVY_ROUGH", "SAND",    "PATH",    "WASTE",
                              "HEATHER", "SEMIROUGH", "Foliage",   "Wood",    "Water",
                              "Metal",   "Stone",     "Plastic",   "Glass"};

// A MATTER.TXT whose material n has the constants n.1 n.2 n.3 and n.4 n.5 n.6 (0.n1 ... for
// n below 10 would do as well; these keep every value distinct), with `names` in place of
// the usual ones and `extra` unnamed materials after Glass.
std::string Matter(std::vector<std::string> names = {}, int extra = 0,
                   const std::string& bitmap = "\"tree\" \"bush\"") {
  // An empty list stands for the usual names, so a text without any named material can't be asked
  // for here.
  if (names.empty()) names.assign(std::begin(kNames), std::end(kNames));
  std::string text = "; test materials\r\nBitmap_names\r\n{\r\n  " + bitmap + "\r\n}\r\n\r\n";
  text += "Materials\r\n{\r\n";
  int n = 1;
  for (const std::string& name : names) {
    char line[120];
    std::snprintf(line, sizeof line, "%-10s(%d.1 %d.2 %d.3) (%d.4 %d.5 %d.6)\r\n", name.c_str(),
                  n, n, n, n, n, n);
    text += line;
    ++n;
  }
  for (int e = 0; e < extra; ++e, ++n) {
    char line[120];
    std::snprintf(line, sizeof line, "(%d.1 %d.2 %d.3) (%d.4 %d.5 %d.6)\r\n", n, n, n, n, n, n);
    text += line;
  }
  return text + "}\r\n";
}

// Changes the first match only, which is why "8.1" below hits SAND, material 8, and not the later
// 18.1. If `from` is not found the test is marked as failed and the text comes back unchanged, so
// a case can't quietly run on an unspoilt file.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class MaterialsTest : public ::testing::Test {
 protected:
  // The "fast" style forks at the death test itself, so the child starts with the text, the memory
  // and the working directory that the test has already set up.
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    // error.txt and out.txt are opened by relative names, so working inside the temporary folder
    // keeps them there and lets parent and child find the same report.
    std::filesystem::current_path(folder_.path());
    // The memory set up here is not released in TearDown; the check keeps later tests in the same
    // process from initialising it twice.
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  }
  // Runs before the fixture's members are destroyed, so the process has left the folder by the
  // time folder_ goes away.
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Parses `text` in a child that must end through the fatal-error report; the report's text.
  std::string FatalReport(const std::string& text) {
    // Without this, the report of an earlier case could be read as the result of a child that
    // wrote none.
    std::filesystem::remove("error.txt");
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          ColParseMaterials(text);
        },
        ::testing::ExitedWithCode(91), "");
    return ReadFile("error.txt");
  }

  TempFolder folder_;
  std::filesystem::path previous_;
};

// Expects the values Matter writes: material 7's third constant is 7.3, so 7300 is wanted and 7299
// is accepted. Materials and constants both count from 1, and the getter takes the constant's
// number before the material's.
void ExpectNumberedTable(u32 highest) {
  for (u16 m = 1; m <= highest; ++m) {
    for (u16 k = 1; k <= 6; ++k) {
      // m.k x 1000, truncated: m100 + k x 100 (up to the last thousandth lost to rounding).
      const u16 value = ColGetMaterialConstant(k, m);
      EXPECT_NEAR(value, m * 1000 + k * 100, 1) << "material " << m << " k" << k;
    }
  }
  EXPECT_EQ(ColGetHighestMaterial(), highest);
}

TEST_F(MaterialsTest, ParsesEveryMaterialAndTheBitmapNames) {
  ColParseMaterials(Matter());
  ExpectNumberedTable(19);
  // Material 20 lies within the range that unnamed materials can fill, but this text stops at 19,
  // so its constants read as 0.
  EXPECT_EQ(ColGetMaterialConstant(1, 20), 0);
  // Bitmap names are numbered from 6 in the order of the file; the numbers on either side of the
  // two given here answer with an empty string.
  EXPECT_STREQ(ColGetBitmapName(6), "tree");
  EXPECT_STREQ(ColGetBitmapName(7), "bush");
  EXPECT_STREQ(ColGetBitmapName(8), "");
  EXPECT_STREQ(ColGetBitmapName(5), "");
  EXPECT_EQ(ColGetMaterialTable().bitmapNameCount, 2);
  // Out-of-range questions answer 0.
  EXPECT_EQ(ColGetMaterialConstant(0, 1), 0);
  EXPECT_EQ(ColGetMaterialConstant(7, 1), 0);
  EXPECT_EQ(ColGetMaterialConstant(1, 23), 0);
}

TEST_F(MaterialsTest, ParseTable) {
  std::vector<std::string> extraNames(std::begin(kNames), std::end(kNames));
  // Indexes 10 and 11 are HEATHER and SEMIROUGH, materials 11 and 12; the parser accepts these
  // other names in the same two places.
  extraNames[10] = "EXTRA1";
  extraNames[11] = "EXTRA2";
  struct Case {
    const char* what;
    std::string text;
    u32 highest;
  };
  // Each text differs in form but must give the same numbers: +1.1, 12e-1 and 0.013E+2 are 1.1,
  // 1.2 and 1.3 again. The cases with 19 materials that follow the one with 21 also show that a
  // parse sets the highest material afresh.
  const Case cases[] = {
      {"the usual names", Matter(), 19},
      {"EXTRA1 and EXTRA2 for HEATHER and SEMIROUGH", Matter(extraNames), 19},
      {"one unnamed material", Matter({}, 1), 20},
      {"two unnamed materials", Matter({}, 2), 21},
      {"names on one line", Replace(Matter(), ")\r\nAPRON", ") APRON"), 19},
      {"numbers with signs and exponents",
       Replace(Matter(), "(1.1 1.2 1.3)", "(+1.1 12e-1 0.013E+2)"), 19},
      {"an empty Bitmap_names section", Matter({}, 0, ""), 19},
  };
  for (const Case& c : cases) {
    ColParseMaterials(c.text);
    SCOPED_TRACE(c.what);
    ExpectNumberedTable(c.highest);
  }
}

TEST_F(MaterialsTest, ConstantsAreThousandthsTruncated) {
  // Digits past the thousandth are dropped, not rounded: 0.0015 is 1.5 thousandths and gives 1,
  // 0.0009 gives 0. 65.535 gives 65535, the largest value a u16 holds, and -0 counts as 0 rather
  // than as a negative constant.
  ColParseMaterials(Replace(Matter(), "(1.1 1.2 1.3) (1.4 1.5 1.6)",
                            "(0.5 0.0015 65.535) (0 -0 0.0009)"));
  EXPECT_EQ(ColGetMaterialConstant(1, 1), 500);
  EXPECT_EQ(ColGetMaterialConstant(2, 1), 1);
  EXPECT_EQ(ColGetMaterialConstant(3, 1), 65535);
  EXPECT_EQ(ColGetMaterialConstant(4, 1), 0);
  EXPECT_EQ(ColGetMaterialConstant(5, 1), 0);
  EXPECT_EQ(ColGetMaterialConstant(6, 1), 0);
}

TEST_F(MaterialsTest, FaultsInTheFileEndTheProgramWithTheirMessage) {
  const std::string good = Matter();
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // The first closing brace ends Bitmap_names and the last one ends Materials, so cutting at find
  // and at rfind gives the two missing-end cases. 65.536 is refused because 65536 thousandths no
  // longer fit a u16. Non-ground numbers leave out the twelve ground materials: 14.5 belongs to
  // Wood, 14 - 12 = 2, and the first unnamed material, number 20, is reported as 8.
  const std::vector<Case> cases = {
      {"an empty file", "", "Can't find start of Bitmap_names section in MATTER.TXT!"},
      {"no Bitmap_names", Replace(good, "Bitmap_names", "Bitmap-names"),
       "Can't find start of Bitmap_names section in MATTER.TXT!"},
      {"Bitmap_names past 4000 bytes", std::string(4000, ' ') + good,
       "Can't find start of Bitmap_names section in MATTER.TXT!"},
      {"no brace after Bitmap_names",
       Replace(good, "Bitmap_names\r\n{", "Bitmap_names\r\n[" + std::string(80, ' ')),
       "Can't find start of Bitmap_names section in MATTER.TXT!"},
      {"no end of Bitmap_names", good.substr(0, good.find("}")),
       "Can't find end of Bitmap_names section in MATTER.TXT!"},
      {"an unclosed bitmap name", Matter({}, 0, "\"tree\" \"bu"),
       "Unterminated name in the Bitmap_names section of MATTER.TXT!"},
      {"a bitmap name of eight characters", Matter({}, 0, "\"shrubbed\""),
       "Bitmap name \"shrubbed\" in MATTER.TXT is longer than 7 characters!"},
      {"27 bitmap names", Matter({}, 0, [] {
         std::string names;
         // Makes b0 to b26, one name more than the 26 allowed, each short enough not to run into
         // the limit of seven characters first.
         for (int i = 0; i < 27; ++i) names += "\"b" + std::to_string(i) + "\" ";
         return names;
       }()),
       "Too many Bitmap_names in MATTER.TXT (at most 26)"},
      {"no Materials", Replace(good, "Materials", "Matters"),
       "Can't find start of Materials section in MATTER.TXT!"},
      {"no end of Materials", good.substr(0, good.rfind("}")),
       "Can't find end of Materials section in MATTER.TXT!"},
      {"a file cut in the middle", good.substr(0, good.size() / 2),
       "Can't find end of Materials section in MATTER.TXT!"},
      {"APRON first", Replace(good, "GREEN", "GRASS"),
       "Error in MATTER.TXT: First `Materials' line should be \"GREEN\"\n"},
      {"TEE missing", Replace(good, "TEE ", "TOE "),
       "Error scanning Materials in MATTER.TXT\nNext Material after APRON should be TEE!\n"},
      {"Foliage missing", Replace(good, "Foliage", "Leaves"),
       "Error scanning Materials in MATTER.TXT\nNext Material after blank line should be "
       "Foliage!\n"},
      {"Glass missing", Replace(good, "Glass", "Glaze"),
       "Error scanning Materials in MATTER.TXT\nNext Material after Plastic should be Glass!\n"},
      {"a ground number past a double's range", Replace(good, "8.1", "1e999"),
       "Error scanning Material SAND in MATTER.TXT\n"},
      {"a non-ground number past a double's range", Replace(good, "14.5", "-1e400"),
       "Error scanning non-ground materials 2 in MATTER.TXT\n"},
      {"a negative constant", Replace(good, "3.2", "-0.2"),
       "Error scanning Material TEE in MATTER.TXT\n"},
      {"a constant too large for thousandths", Replace(good, "3.2", "65.536"),
       "Error scanning Material TEE in MATTER.TXT\n"},
      {"a word for a number", Replace(good, "5.3", "wet"),
       "Error scanning Material LGT_ROUGH in MATTER.TXT\n"},
      {"two numbers in a triple", Replace(good, " 6.3)", ")"),
       "Error scanning Material MED_ROUGH in MATTER.TXT\n"},
      // The search for a bracket reaches to the section's end: SAND's first triple is taken
      // for HVY_ROUGH's second, and SAND's name is then missing.
      {"a missing second triple", Replace(good, " (7.4 7.5 7.6)", ""),
       "Error scanning Materials in MATTER.TXT\nNext Material after HVY_ROUGH should be SAND!\n"},
      {"an unnamed material cut short", Matter().substr(0, Matter().size() - 3) + "(1 2 3)\r\n}\r\n",
       "Error scanning non-ground materials 8 in MATTER.TXT\n"},
      {"a third unnamed material", Matter({}, 3), "Too many materials defined in MATTER.TXT"},
  };
  for (const Case& c : cases) {
    // The whole report is compared, so the line break at the end of some messages counts and its
    // absence in others does too.
    EXPECT_EQ(FatalReport(c.text), c.message) << c.what;
  }
}

TEST_F(MaterialsTest, GarbledFilesLoadOrEndCleanly) {
  // Bytes changed at random: each file is parsed in a child, which must either finish or end
  // through the fatal report (code 91); the sanitizers watch every read.
  const std::string good = Matter({}, 2);
  // A fixed starting value gives the same 25 texts on every run, so a failing round can be
  // repeated.
  uint32_t random = 2024;
  for (int round = 0; round < 25; ++round) {
    std::string text = good;
    for (int flips = 0; flips < 3; ++flips) {
      random = random * 1664525u + 1013904223u;
      // Picks one of twelve characters that matter to the parser, such as brackets, quotes and
      // number parts; the last is a zero byte, which puts a string end inside the text.
      text[(random >> 8) % text.size()] = "(){}\" .e-9x\0"[(random >> 24) % 12];
    }
    random = random * 1664525u + 1013904223u;
    // Every third round, from round 0 on, also cuts the text. The remainder is always below the
    // old size, so the text gets shorter and may end up empty.
    if (round % 3 == 0) text.resize((random >> 8) % text.size());
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          ColParseMaterials(text);
          std::exit(0);
        },
        [](int status) {
          // WIFEXITED is false for a child killed by a signal, so a crash fails the round even
          // though the parser may either accept or refuse the text.
          return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 91);
        },
        "")
        << round;
  }
}

TEST_F(MaterialsTest, TheDemoFileLoadsEncipheredAndGivesTheWritersValues) {
  ASSERT_TRUE(MkWriteMaterialsFile(folder_ / "GENERAL"));
  const std::string path = folder_ / "GENERAL/MATTER.TXT";
  ASSERT_NE(ReadFile(path).substr(0, 4), "; De");  // enciphered, not plain
  ColLoadMaterialsFile(path.c_str());
  const std::vector<MkMaterial>& materials = MkDemoMaterials();
  ASSERT_EQ(ColGetHighestMaterial(), materials.size());
  for (u16 m = 1; m <= materials.size(); ++m) {
    for (u16 k = 1; k <= 6; ++k) {
      // Compared exactly, unlike the numbered table: the writer keeps whole thousandths, and they
      // must survive being written as text, enciphered, read and truncated.
      EXPECT_EQ(ColGetMaterialConstant(k, m), materials[m - 1].thousandths[k - 1])
          << "material " << m << " k" << k;
    }
  }
  EXPECT_STREQ(ColGetBitmapName(6), MkDemoBitmapNames()[0].c_str());
  EXPECT_STREQ(ColGetBitmapName(7), MkDemoBitmapNames()[1].c_str());
}

// mkdata's --rolling-friction: the named material's rolling friction, dry and wet, scaled and
// rounded to the thousandth (the green's 0.120 and 0.171 at 110 % are 0.132 and 0.188; the
// fairway's 0.120 and 0.180 at 90 % are 0.108 and 0.162), the rest as they were; a name no
// material has, or a percentage of 0, is refused.
TEST_F(MaterialsTest, TheRollingFrictionOfANamedGroundCanBeScaled) {
  // The scaling outlasts the call, and a failed ASSERT leaves the test at once. A destructor puts
  // both materials back to 100 percent on that way out as well, so other tests see the usual
  // values.
  struct Restore {
    ~Restore() {
      MkScaleRollingFriction("GREEN", 100);
      MkScaleRollingFriction("FAIRWAY", 100);
    }
  } restore;
  EXPECT_FALSE(MkScaleRollingFriction("LAVA", 110));
  EXPECT_FALSE(MkScaleRollingFriction("GREEN", 0));
  ASSERT_TRUE(MkScaleRollingFriction("GREEN", 110));
  ASSERT_TRUE(MkScaleRollingFriction("FAIRWAY", 90));
  // Written only after both scalings, because the loaded table takes its constants from this file.
  ASSERT_TRUE(MkWriteMaterialsFile(folder_ / "GENERAL"));
  ColLoadMaterialsFile((folder_ / "GENERAL/MATTER.TXT").c_str());
  const std::vector<MkMaterial>& materials = MkDemoMaterials();
  for (u16 m = 1; m <= materials.size(); ++m) {
    std::array<int, 6> expected = materials[m - 1].thousandths;
    // Indexes 2 and 5 are constants 3 and 6, the last of each triple. They are set to fixed
    // numbers in a copy, so the shared list of materials stays as it is.
    if (std::string(materials[m - 1].name) == "GREEN") expected[2] = 132, expected[5] = 188;
    if (std::string(materials[m - 1].name) == "FAIRWAY") expected[2] = 108, expected[5] = 162;
    for (u16 k = 1; k <= 6; ++k) EXPECT_EQ(ColGetMaterialConstant(k, m), expected[k - 1]) << m << " k" << k;
  }
}

TEST_F(MaterialsTest, APlainFileLoadsAsItIs) {
  WriteFile(folder_ / "MATTER.TXT", Matter({}, 1));
  ColLoadMaterialsFile((folder_ / "MATTER.TXT").c_str());
  ExpectNumberedTable(20);
  // Its last byte belongs to the text: a file that ends in the closing brace still loads.
  const std::string text = Matter({}, 2);
  // The text ends in a brace, a carriage return and a line feed; dropping two characters leaves
  // the brace as the file's last byte.
  WriteFile(folder_ / "MATTER.TXT", text.substr(0, text.size() - 2));
  ColLoadMaterialsFile((folder_ / "MATTER.TXT").c_str());
  ExpectNumberedTable(21);
}

TEST_F(MaterialsTest, AnEncipheredFileThatFailsItsCheckIsFatal) {
  const std::string text = Matter();
  ASSERT_TRUE(MkWriteEncipheredFile(folder_ / "MATTER.TXT",
                                    std::vector<uint8_t>(text.begin(), text.end())));
  std::string bytes = ReadFile(folder_ / "MATTER.TXT");
  // The check word is followed by the text.size() % 4 bytes left over from whole words, so with 3
  // left over its first byte is 7 from the end. XOR with 0x55 changes the byte whatever its value.
  bytes[bytes.size() - 4 - text.size() % 4] ^= 0x55;  // the check word's first byte
  WriteFile(folder_ / "MATTER.TXT", bytes);
  const std::string path = folder_ / "MATTER.TXT";
  // A failed check ends with its own exit code, kErrChecksum, and not with the 91 that faults in
  // the text give.
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        ColLoadMaterialsFile(path.c_str());
      },
      ::testing::ExitedWithCode(kErrChecksum), "");
}

TEST_F(MaterialsTest, AMissingFileIsFatal) {
  const std::string path = folder_ / "NONE.TXT";
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        ColLoadMaterialsFile(path.c_str());
      },
      ::testing::ExitedWithCode(91), "");
  // The child wrote its report into the shared working folder; it has to name the file that could
  // not be loaded.
  EXPECT_NE(ReadFile("error.txt").find("NONE.TXT"), std::string::npos);
}

}  // namespace
