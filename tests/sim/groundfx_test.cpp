// GROUNDFX.TXT: the tables per surface and club, the filling of missing clubs, the blended
// surfaces, and a fatal message for every fault in the file.
#include "sim/groundfx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cipher.h"
#include "core/errors.h"
#include "core/memory.h"
#include "course/course.h"
#include "groundfx.h"
#include "platform/system.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// The one-byte column separator of the tables. The fault cases below repeat it as \xB3 inside
// their patterns, so both must stay the same.
constexpr const char* kBar = "\xB3";
// The order is the surface number: Sections() builds its list from it, so s[4] in a test and
// surface 4 in Power() are both HEAVY_ROUGH. It is also the order of the sections in the text,
// which is why a missing PATH is reported from PLUGGED_SAND, the header before it.
const char* const kSurfaceNames[] = {"TEE",         "FAIRWAY",   "LIGHT_ROUGH", "MEDIUM_ROUGH",
                                     "HEAVY_ROUGH", "GOOD_SAND", "MEDIUM_SAND", "PLUGGED_SAND",
                                     "PATH",        "WASTE",     "EXTRA1",      "SEMIROUGH"};
// Only these clubs have a row in the file; the parser works out the others. In club numbers 1W is
// 0, 7W 6, 1I 7, 7I 13, 8I 14, 9I 15, PW 16, SW 17 and the putter 18, with the All row kept apart
// under kGndAllRow.
const char* const kRows[] = {"All", "1W", "7W", "1I", "7I", "8I", "9I", "PW", "SW", "Putt"};

// One surface section of a fixture: every cell of a table comes from the All row unless a row
// of `power` or `spin` gives it (an empty string is an empty cell).
struct Section {
  std::string name;
  // Written in hundredths: "5" is read back as a timing limit of 0.05.
  std::string tc = "5";
  // Three numbers, also in hundredths, read back through GndGetRoughRate by index 0 to 2.
  std::string gl = "0, 0, 0,";
  // Keyed by a row name of kRows; a key that is not among them is silently left out of the text.
  // The cells count from column 0, and columns past the end of the list keep their default.
  std::map<std::string, std::vector<std::string>> power;
  std::map<std::string, std::vector<std::string>> spin;
};

// Lays out one table exactly as the fault cases expect to find it: names padded to four
// characters, cells to four, a bar after each, CR LF line ends. A default All row starts "All \xB3
// 100\xB3". Changing the spacing breaks the patterns given to Replace.
std::string TableText(const std::string& title, int columns,
                      const std::map<std::string, std::vector<std::string>>& given) {
  std::string text = " " + title + "\r\nClub";
  for (int c = 0; c < columns; ++c) text += std::string(kBar) + "  " + std::to_string(c % 10);
  text += std::string(kBar) + "\r\n";
  for (const std::string row : kRows) {
    // With 100 in the All row and blanks elsewhere, every club reads 100, so a test needs to give
    // only the cells it is about.
    std::vector<std::string> cells(columns, row == "All" ? "100" : "");
    if (auto it = given.find(row); it != given.end()) {
      for (size_t c = 0; c < it->second.size() && c < cells.size(); ++c) cells[c] = it->second[c];
    }
    char name[8];
    std::snprintf(name, sizeof name, "%-4s", row.c_str());
    text += name;
    for (const std::string& cell : cells) {
      char padded[16];
      // Four is a minimum width: an empty cell becomes four blanks, while longer text is kept up
      // to the 15 characters the buffer holds.
      std::snprintf(padded, sizeof padded, "%4s", cell.c_str());
      text += kBar + std::string(padded);
    }
    text += std::string(kBar) + "\r\n";
    // No blank line follows 7W, and the "bad line end" case relies on that: it looks for the bar
    // and line end directly before "1I".
    if (row == "All" || row == "1W" || row == "1I") text += "\r\n";
  }
  return text;
}

// CamScale and CDSpinTime are left out on purpose so that their defaults can be checked. A test
// adds them by appending to this string, which still puts them before the first surface section.
const std::string kMisc =
    "TEEMARK2_MISC\r\nLightRoughClosedness = 300\r\nHeavyRoughClosedness = 900\r\n"
    "DuffShotPower = 30\r\nDuffShotLoft = 1500\r\nDuffShotDirection = 2000\r\n\r\n";

std::vector<Section> Sections() {
  std::vector<Section> sections;
  for (const char* name : kSurfaceNames) {
    Section s;
    s.name = name;
    sections.push_back(s);
  }
  return sections;
}

// Joins the misc section, the surfaces in order and the closing END. The power table has 15
// columns and the spin table 4.
std::string Text(const std::vector<Section>& sections, const std::string& misc = kMisc) {
  std::string text = misc;
  for (const Section& s : sections) {
    text += s.name + "\r\ntc = " + s.tc + "\r\ngl(beg,amt,pro) = " + s.gl + "\r\n";
    text += TableText("power table", 15, s.power) + TableText("spin table", 4, s.spin) + "\r\n";
  }
  return text + "END\r\n";
}

// Changes the first match only, so damage to a pattern that every section contains lands in TEE,
// and the expected messages name TEE. A pattern that is not found fails the test; otherwise a case
// would quietly run on undamaged text.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Each test runs with a temporary folder as its current directory, because GROUNDFX.TXT and
// error.txt are found by relative path. The loaded tables are not part of the fixture and outlive
// a test, so each test loads its own text first.
class GroundFx : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    // The memory pool lasts for the whole process, so only the first test that gets here sets it
    // up.
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  }
  // Runs before the members are destroyed, so the process has left the folder by the time folder_
  // goes.
  void TearDown() override { std::filesystem::current_path(previous_); }

  // Parses in the child process of a death test, which must exit with code 91, and returns the
  // report the child left in the folder it shares with the parent. The parent goes on, so one test
  // can try many faults.
  std::string FatalReport(const std::string& text) {
    // Without this, a child that wrote nothing would be judged by the report of the case before.
    std::filesystem::remove("error.txt");
    EXPECT_EXIT(
        {
          std::freopen("out.txt", "w", stdout);
          GndParseGroundEffects(text);
        },
        ::testing::ExitedWithCode(91), "");
    return ReadFile("error.txt");
  }

  TempFolder folder_;
  std::filesystem::path previous_;
};

i16 Power(u16 surface, u16 club, u16 column) { return GndGetPowerRow(surface, club)[column]; }

TEST_F(GroundFx, AComputedAllRowFillsTheClubsByTheirCoefficients) {
  std::vector<Section> s = Sections();
  // C in the All row asks for the column to be computed from the 1W and SW cells. Only column 0 is
  // given here; the others keep their 100.
  s[1].power["All"] = {"C"};
  s[1].power["1W"] = {"100"};
  s[1].power["SW"] = {"60"};
  s[1].power["Putt"] = {"77"};
  s[1].power["7I"] = {"5"};  // overwritten: C computes every club from 1 to 16
  GndParseGroundEffects(Text(s));
  // trunc(100 + (c0 - ck) x (60 - 100) / (c0 - c17)) with c0 1.56, c17 1.35 of the club table:
  // 2W 1.53 -> 94.29, 5I 1.41 -> 71.43, 7I 1.39 -> 67.62, PW 1.36 -> 61.90.
  EXPECT_EQ(Power(1, 1, 0), 94);
  EXPECT_EQ(Power(1, 11, 0), 71);
  EXPECT_EQ(Power(1, 13, 0), 67);
  EXPECT_EQ(Power(1, 16, 0), 61);
  EXPECT_EQ(Power(1, 0, 0), 100);
  EXPECT_EQ(Power(1, 17, 0), 60);
  EXPECT_EQ(Power(1, 18, 0), 77);
  // The All row keeps the marker itself, not a computed number.
  EXPECT_EQ(Power(1, kGndAllRow, 0), kGndCompute);
}

TEST_F(GroundFx, MissingCellsFillInEqualStepsBetweenTheClubsGiven) {
  std::vector<Section> s = Sections();
  // The empty cell replaces the default 100, which would otherwise overwrite every club in the
  // column. An empty All cell is what leaves the gaps to be filled.
  s[0].power["All"] = {""};
  s[0].power["1W"] = {"100"};
  s[0].power["7W"] = {"93"};
  s[0].power["1I"] = {"80"};
  s[0].power["7I"] = {"50"};
  s[0].power["8I"] = {"45"};
  s[0].power["SW"] = {"30"};
  s[0].power["Putt"] = {"77"};
  GndParseGroundEffects(Text(s));
  // 1W 100 to 7W 93 over 6 steps of -7/6: 98.83, 97.67, 96.5, 95.33, 94.17, truncated.
  const int woods[] = {100, 98, 97, 96, 95, 94, 93};
  // The fraction must be carried from club to club and cut only at the end: carrying on from the
  // truncated 98 would give 96 for the third wood instead of 97.
  for (u16 k = 0; k < 7; ++k) EXPECT_EQ(Power(0, k, 0), woods[k]) << k;
  // 1I 80 to 7I 50: steps of -5; 8I 45; 9I and PW between 45 and SW 30: 40, 35.
  const int irons[] = {80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30};
  for (u16 k = 7; k <= 17; ++k) EXPECT_EQ(Power(0, k, 0), irons[k - 7]) << k;
  EXPECT_EQ(Power(0, 18, 0), 77);  // the putter as read
}

TEST_F(GroundFx, ANumberOrUnsetInTheAllRowReachesEveryClubAndThePutter) {
  std::vector<Section> s = Sections();
  s[4].power["All"] = {"55", "N"};
  s[4].power["Putt"] = {"77", "3"};
  // These cells must lose to the All row, and so must the putter's, unlike in a column with C or
  // an empty All cell, where the putter keeps its own value.
  s[4].power["1W"] = {"99", "4"};
  GndParseGroundEffects(Text(s));
  for (u16 k = 0; k < kGndClubCount; ++k) {
    EXPECT_EQ(Power(4, k, 0), 55) << k;
    EXPECT_EQ(Power(4, k, 1), kGndUnset) << k;
  }
}

TEST_F(GroundFx, CellsAreTruncatedAndFractionsRead) {
  std::vector<Section> s = Sections();
  s[0].power["All"] = {"12.7", "-3.9", ".5", "+8", "N", "C"};
  // C in column 5 needs both end clubs. With 20 at each end the difference is zero, so every club
  // between them gets 20 whatever its coefficient.
  s[0].power["1W"] = {"", "", "", "", "", "20"};
  s[0].power["SW"] = {"", "", "", "", "", "20"};
  GndParseGroundEffects(Text(s));
  EXPECT_EQ(Power(0, 5, 0), 12);
  // Truncation goes towards zero: -3.9 becomes -3, where rounding down would give -4.
  EXPECT_EQ(Power(0, 5, 1), -3);
  EXPECT_EQ(Power(0, 5, 2), 0);
  EXPECT_EQ(Power(0, 5, 3), 8);
  EXPECT_EQ(Power(0, 5, 4), kGndUnset);
  EXPECT_EQ(Power(0, 5, 5), 20);
}

TEST_F(GroundFx, ThreeSurfacesAreBlendedFromTheirNeighbours) {
  std::vector<Section> s = Sections();
  s[1].tc = "5";
  s[1].gl = "10, 20, 30,";
  s[1].power["All"] = {"100", "N"};
  s[4].tc = "15";
  s[4].gl = "30, 40, 50,";
  s[4].power["All"] = {"50", "40"};
  // GOOD_SAND (5) and PLUGGED_SAND (7) are the two sources of MEDIUM_SAND (6).
  s[5].power["All"] = {"80"};
  s[7].power["All"] = {"40"};
  s[4].spin["All"] = {"50"};
  // The sections of the blended surfaces are not read: garbage there changes nothing.
  s[2].power["All"] = {"7"};
  GndParseGroundEffects(Text(s));
  // LIGHT_ROUGH 0.67 x FAIRWAY + 0.33 x HEAVY: 67 + 16.5; unset reads 100: 67 + 13.2.
  EXPECT_EQ(Power(2, 3, 0), 83);
  // The fairway's N counts as 100 here: 67 + 0.33 x 40 = 80.2, cut to 80.
  EXPECT_EQ(Power(2, 3, 1), 80);
  // MEDIUM_ROUGH 0.45 / 0.55: 45 + 27.5; MEDIUM_SAND half and half of 80 and 40.
  EXPECT_EQ(Power(3, 3, 0), 72);
  EXPECT_EQ(Power(6, 3, 0), 60);
  EXPECT_EQ(GndGetSpinRow(2, 3)[0], 83);  // 67 + 0.33 x 50
  EXPECT_NEAR(GndGetTimingLimit(2), 0.67 * 0.05 + 0.33 * 0.15, 1e-6);
  // Index 2 is the third number of gl: 0.45 x 0.30 + 0.55 x 0.50 = 0.41.
  EXPECT_NEAR(GndGetRoughRate(3, 2), 0.45 * 0.30 + 0.55 * 0.50, 1e-6);
}

TEST_F(GroundFx, SpinFactorAndTermAndTheGeneralValues) {
  std::vector<Section> s = Sections();
  // The factor comes from column 1 (50) and the term from column 3 (10). An N in either, as on
  // surface 8, gives the neutral value: factor 1, term 0.
  s[9].spin["All"] = {"100", "50", "3", "10"};
  s[8].spin["All"] = {"100", "N", "0", "N"};
  GndParseGroundEffects(Text(s));
  // (50 / 100)^(-1/20) = 2^(1/20) = 1.0352649; 10 / -20.
  EXPECT_NEAR(GndGetSpinFactor(9, 4), 1.0352649238, 1e-9);
  EXPECT_DOUBLE_EQ(GndGetSpinTerm(9, 4), -0.5);
  EXPECT_DOUBLE_EQ(GndGetSpinFactor(8, 4), 1.0);
  EXPECT_DOUBLE_EQ(GndGetSpinFactor(0, 4), 1.0);  // 100 is no change
  EXPECT_DOUBLE_EQ(GndGetSpinTerm(8, 4), 0.0);
  const GndGeneral& g = GndGetGeneral();
  EXPECT_DOUBLE_EQ(g.lightRoughClosedness, 300);
  EXPECT_DOUBLE_EQ(g.heavyRoughClosedness, 900);
  // The duff values are stored in hundredths: 30 becomes 0.30, 1500 becomes 15 and 2000 becomes
  // 20.
  EXPECT_DOUBLE_EQ(g.duffShotPower, 0.30);
  EXPECT_DOUBLE_EQ(g.duffShotLoft, 15.0);
  EXPECT_DOUBLE_EQ(g.duffShotDirection, 20.0);
  EXPECT_EQ(g.camScale, kGndDefaultCamScale);
  EXPECT_EQ(g.spinTime, kGndDefaultSpinTime);
  // Given, the two keys reach the camera and the disc.
  GndParseGroundEffects(Text(s, kMisc + "CamScale = 40000\r\nCDSpinTime = 250\r\n"));
  EXPECT_EQ(GndGetGeneral().camScale, 40000u);
  EXPECT_EQ(GndGetGeneral().spinTime, 250u);
  // The general values outlive the test, so the last text loaded is the one without the two extra
  // keys.
  GndParseGroundEffects(Text(s));
}

TEST_F(GroundFx, BothSectionAliasesReadTheSame) {
  std::vector<Section> s = Sections();
  s[10].power["All"] = {"66"};
  const std::string usual = Text(s);
  std::string aliased = Replace(usual, "TEEMARK2_MISC", "MISCELLANEOUS");
  // The section keeps its place under either name, so EXTRA2 is still surface 10.
  aliased = Replace(aliased, "EXTRA1", "EXTRA2");
  GndParseGroundEffects(aliased);
  EXPECT_EQ(Power(10, 0, 0), 66);
  EXPECT_DOUBLE_EQ(GndGetGeneral().heavyRoughClosedness, 900);
}

TEST_F(GroundFx, EveryFaultEndsTheProgramWithItsMessage) {
  const std::string good = Text(Sections());
  std::vector<Section> noDriver = Sections();
  // Column 1 has an empty All cell and no club values at all, so there is nothing to interpolate
  // between.
  noDriver[5].power["All"] = {"100", ""};
  std::vector<Section> computedNoWedge = Sections();
  computedNoWedge[5].spin["All"] = {"C"};
  // The driver alone is not enough for C; the missing SW cell is the fault.
  computedNoWedge[5].spin["1W"] = {"5"};
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // Each message gives the last header reached, not the one that is missing, followed by what was
  // being looked for. The whole report is compared, so wording and line breaks count.
  const std::string p = "Error in GROUNDFX.TXT at ";
  const std::vector<Case> cases = {
      {"no misc section", Replace(good, "TEEMARK2_MISC", "OTHER"),
       p + "MISCELLANEOUS header scanning for \"MISCELLANEOUS\""},
      {"no key", Replace(good, "DuffShotLoft =", "DuffShotLoft:"),
       p + "TEEMARK2_MISC header scanning for \"DuffShotLoft =\""},
      {"no number", Replace(good, "DuffShotPower = 30", "DuffShotPower = x"),
       p + "TEEMARK2_MISC header for value of DuffShotPower"},
      {"a section missing", Replace(good, "PATH", "PAT"), p + "PLUGGED_SAND header scanning for \"PATH\""},
      {"no tc", Replace(good, "tc = 5\r\ngl", "tc 5\r\ngl"), p + "TEE header scanning for \"tc =\""},
      {"bad gl", Replace(good, "= 0, 0, 0,", "= 0, x, 0,"), p + "TEE header for value of gl"},
      {"no column bar", Replace(good, "All \xB3 100\xB3", "All       100\xB3"),
       p + "TEE power table; can't find column 0 (All)"},
      {"a bad cell", Replace(good, "1W  \xB3    \xB3", "1W  \xB3    \xB3xxxxx"),
       p + "TEE power table; column 1 invalid (1W)"},
      {"a bad line end", Replace(good, "\xB3\r\n1I", "\xB3 x\r\n1I"),
       p + "TEE power table: Invalid end of line (7W)"},
      {"a row missing", Replace(good, "PW  ", "QW  "), p + "TEE power table scanning for \"PW\""},
      {"interpolation without a driver", Text(noDriver),
       p + "GOOD_SAND power table;\n     Interpolation needs values for 1 Wood and S.Wedge in column 1"},
      {"C without a wedge", Text(computedNoWedge),
       p + "GOOD_SAND spin table;\n     Interpolation needs values for 1 Wood and S.Wedge in column 0"},
      {"a zero camera scale", Text(Sections(), kMisc + "CamScale = 0\r\n"),
       p + "TEEMARK2_MISC header for value of CamScale"},
      {"no END", Replace(good, "END", "FIN"), p + "SEMIROUGH header scanning for \"END\""},
      {"an empty file", "", p + "MISCELLANEOUS header scanning for \"MISCELLANEOUS\""},
  };
  for (const Case& c : cases) EXPECT_EQ(FatalReport(c.text), c.message) << c.what;
}

TEST_F(GroundFx, CutAndGarbledFilesLoadOrGiveTheirMessageNeverACrash) {
  // The demo file cut at every length, then 300 copies with bytes changed at random: each
  // either loads or answers a fault that names its place (the sanitizers watch every read),
  // and a fault leaves the tables of the last good load.
  const std::string good = MkGroundEffectsText();
  std::string fault;
  // This form returns false and fills in the fault instead of ending the program, so thousands of
  // texts can be tried in one process.
  ASSERT_TRUE(GndParseGroundEffectsText(good, &fault)) << fault;
  // A sample cell to compare after the cuts, to show that failed loads left the tables alone.
  const i16 before = Power(kGndHeavyRough, 11, 0);
  int loaded = 0;
  for (size_t n = 0; n < good.size(); ++n) {
    fault.clear();
    if (GndParseGroundEffectsText(good.substr(0, n), &fault)) {
      ++loaded;
    } else {
      ASSERT_EQ(fault.rfind("Error in GROUNDFX.TXT at ", 0), 0u) << "cut at " << n << ": " << fault;
    }
  }
  EXPECT_LE(loaded, 2);  // only the cuts inside the last line end keep "END"
  EXPECT_EQ(Power(kGndHeavyRough, 11, 0), before);
  // A fixed seed gives the same 300 texts on every run, so the round number in a failure is enough
  // to repeat it. The unsigned multiplication wraps, which is well defined.
  uint32_t random = 2026;
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    for (int flips = 0; flips < 4; ++flips) {
      random = random * 1664525u + 1013904223u;
      // Upper bits choose both the place and the new byte. The literal has 14 characters counting
      // the written \0, so a zero byte inside the text is tried too. A place can be hit twice, so
      // a round changes at most four bytes.
      text[(random >> 8) % text.size()] = "\xB3\xBA\r\n .NC-+9xE\0"[(random >> 24) % 14];
    }
    fault.clear();
    // A changed text may still load and then replaces the tables, so no cell is compared after
    // this loop.
    if (!GndParseGroundEffectsText(text, &fault)) {
      ASSERT_EQ(fault.rfind("Error in GROUNDFX.TXT at ", 0), 0u) << "round " << round << ": " << fault;
    }
  }
}

TEST_F(GroundFx, TheDemoFileLoadsEncipheredWithNeutralTeeAndCostlyRough) {
  ASSERT_TRUE(MkWriteGroundEffectsFile(folder_.path(), true));
  const std::string path = folder_ / "GROUNDFX.TXT";
  ASSERT_NE(ReadFile(path).substr(0, 4), "TEEM");  // enciphered
  GndLoadGroundEffectsFile(path.c_str());
  for (u16 surface : {kGndTee, kGndFairway}) {
    for (u16 k = 0; k < kGndClubCount; ++k) {
      const auto row = GndGetPowerRow(surface, k);
      EXPECT_EQ(row[0], 100);
      for (u16 c = 1; c <= 3; ++c) EXPECT_EQ(row[c], 0);
      EXPECT_EQ(GndGetSpinRow(surface, k)[0], 100);
      EXPECT_EQ(GndGetSpinRow(surface, k)[2], 0);
    }
    EXPECT_DOUBLE_EQ(GndGetRoughRate(surface, 0), 0.0);
    EXPECT_DOUBLE_EQ(GndGetTimingLimit(surface), 0.05);
  }
  for (u16 surface = 0; surface < kGndSurfaceCount; ++surface) {
    for (u16 k = 0; k < kGndClubCount; ++k) {
      const auto row = GndGetPowerRow(surface, k);
      for (u16 c = 1; c <= 3; ++c) EXPECT_LT(row[c], 100) << surface << " " << k;
      // Tee, fairway and semirough may keep full power, and the putter (club 18) is exempt
      // everywhere; every other club must lose power on the remaining surfaces.
      if (surface != kGndTee && surface != kGndFairway && surface != kGndSemiRough && k < 18) {
        EXPECT_LT(row[0], 100) << surface << " " << k;
      }
    }
  }
  // Heavy rough computes its clubs from 1W 53 and SW 74: 5I 53 + 0.15 x 21 / 0.21 = 68.
  EXPECT_EQ(Power(kGndHeavyRough, 11, 0), 68);
  EXPECT_EQ(GndGetGeneral().camScale, 33100u);
  EXPECT_EQ(GndGetGeneral().spinTime, 1000u);
  // The plain copy reads the same.
  ASSERT_TRUE(MkWriteGroundEffectsFile(folder_.path(), false));
  // The same call reads both copies: the loader is not told whether the file is enciphered.
  GndLoadGroundEffectsFile(path.c_str());
  EXPECT_EQ(Power(kGndHeavyRough, 11, 0), 68);
}

TEST_F(GroundFx, CoursesWithoutTheirOwnFileUseTheProgramsOneOrEndTheGame) {
  std::vector<Section> s = Sections();
  s[1].power["All"] = {"77"};
  WriteFile(folder_ / "GROUNDFX.TXT", Text(s));
  for (const u32 course : {0u, 1u, 2u}) {
    // Puts the fairway back to 100 before each course, so a 77 can only come from the load that
    // follows.
    GndParseGroundEffects(Text(Sections()));
    CrsSetCurrentCourse(course);
    GndLoadGroundEffects();
    EXPECT_EQ(Power(kGndFairway, 3, 0), 77) << course;
  }
  // The program's own GROUNDFX.TXT is still in the folder, so this shows that course 5 does not
  // fall back on it. A missing file exits with 57, a faulty one with 91.
  CrsSetCurrentCourse(5);
  std::filesystem::remove("error.txt");
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        GndLoadGroundEffects();
      },
      ::testing::ExitedWithCode(57), "");
  EXPECT_NE(ReadFile("error.txt").find("course05\\GENERAL\\GROUNDFX.TXT"), std::string::npos)
      << ReadFile("error.txt");
}

TEST_F(GroundFx, BracedListsReadTheirValuesAndRefuseFaults) {
  // The brace after // belongs to a comment and must be skipped, as must the word before the list
  // and the comma and x between the values. The last brace is left for GndExpectOpenBrace.
  const std::string text = "name // { not this\n  { 1, -2 +3 x 40 }  {";
  GndCursor c{text.data(), text.data() + text.size()};
  i32 values[4] = {};
  // The size is in bytes, so the array asks for exactly four values. The result is 0 on success
  // and 80 on any fault.
  EXPECT_EQ(GndReadBracedValues(&c, values, sizeof values), 0);
  EXPECT_EQ(values[0], 1);
  EXPECT_EQ(values[1], -2);
  EXPECT_EQ(values[2], 3);
  EXPECT_EQ(values[3], 40);
  EXPECT_EQ(GndExpectOpenBrace(&c), 0);
  EXPECT_EQ(GndExpectCloseBrace(&c), 80);  // the end of the text
  // In order: too few values, too many, a single slash that starts no comment, a minus apart from
  // its digits, no opening brace, and the text ending before the closing one.
  const char* const faults[] = {"{ 1 2 }", "{ 1 2 3 4 5 }", "{ 1 / 2 3 4 }", "{ 1 - 2 3 }", "1 2 3 4}", "{ 1 2 3"};
  for (const char* f : faults) {
    const std::string t = f;
    GndCursor fc{t.data(), t.data() + t.size()};
    EXPECT_EQ(GndReadBracedValues(&fc, values, sizeof values), 80) << f;
  }
}

}  // namespace

