// Club distance files: the club maxima, the putt table and its inverse, the putting bar's
// notches, the distances from a lie and the default stance word.
#include "sim/clubdist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cipher.h"
#include "clubdistances.h"
#include "core/memory.h"
#include "core/options.h"
#include "groundfx.h"
#include "platform/system.h"
#include "sim/groundfx.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

constexpr i32 kMetre = 65536;

// A file with club n at (n + 1) x 10 m and putts of `putter` / 25 per power step.
std::string Cfg(i32 putter, std::vector<i32> putts = {}) {
  if (putts.empty()) {
    for (int k = 0; k <= 25; ++k) putts.push_back(static_cast<i32>(static_cast<i64>(putter) * k / 25));
  }
  std::string text = "ClubMaxDistances\r\n";
  for (int n = 0; n < 18; ++n) text += std::to_string((n + 1) * 10 * kMetre) + " ";
  text += std::to_string(putts[25]) + "\r\nDistances\r\n";
  for (const i32 p : putts) text += std::to_string(p) + "\r\n";
  return text + "End\r\n";
}

class ClubDistances : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::FLAGS_gtest_death_test_style = "fast";
    os::MarkMainThread();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    OptSetOption(11, 0);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(ClubDistances, AFileGivesTheClubsAndTheInversePuttTable) {
  ASSERT_TRUE(MouParseClubDistances(Cfg(25 * kMetre)));
  EXPECT_EQ(MouGetClubMaxDistance(0), 10 * kMetre);
  EXPECT_EQ(MouGetClubMaxDistance(17), 180 * kMetre);
  EXPECT_EQ(MouGetClubMaxDistance(18), 25 * kMetre);
  EXPECT_EQ(MouGetClubMaxDistance(19), 0);
  // Entry k + 1 is reached at power (k + 1) / 25 exactly; halfway through a step halfway.
  for (u16 k = 0; k < 25; ++k) {
    EXPECT_DOUBLE_EQ(MouGetPowerForDistance(MouGetPuttDistance(k + 1)), (k + 1) / 25.0) << k;
  }
  EXPECT_DOUBLE_EQ(MouGetPowerForDistance(3 * kMetre + kMetre / 2), 3.5 / 25.0);
  EXPECT_DOUBLE_EQ(MouGetPowerForDistance(0), 0.0);
  EXPECT_DOUBLE_EQ(MouGetPowerForDistance(25 * kMetre + 1), 0.0);  // beyond the last
}

TEST_F(ClubDistances, EqualNeighbouringPuttsDoNotDivideByZero) {
  std::vector<i32> putts = {0, 0};
  for (int k = 2; k <= 25; ++k) putts.push_back(k * kMetre);
  putts[6] = putts[5];
  ASSERT_TRUE(MouParseClubDistances(Cfg(0, putts)));
  EXPECT_DOUBLE_EQ(MouGetPowerForDistance(0), 0.0);  // the flat first step, at its start
  EXPECT_DOUBLE_EQ(MouGetPowerForDistance(5 * kMetre), 5 / 25.0);
  for (i32 d = 0; d <= 25 * kMetre; d += kMetre / 8) {
    const f64 p = MouGetPowerForDistance(d);
    ASSERT_TRUE(std::isfinite(p)) << d;
    ASSERT_GE(p, 0.0);
    ASSERT_LE(p, 1.0);
  }
}

// A putter notch at power p (0 < p < 1) from the bar's curve: trunc(p^0.7 x 200 + 101) + 138.
u16 PutterNotch(f64 p) { return static_cast<u16>(static_cast<int>(std::pow(p, 0.7) * 200 + 101) + 138); }

TEST_F(ClubDistances, NotchesAreTwoMetresApartBelowAHundredFeetAndTwoAndAHalfFromIt) {
  // A 25 m putter: notches every 2 m, the n-th at power 2n / 25; 13 x 2 = 26 m is past reach.
  ASSERT_TRUE(MouParseClubDistances(Cfg(25 * kMetre)));
  f32 scale = 0;
  MouNotches notches{};
  MouGetDistanceBarScale(&scale, &notches);
  EXPECT_FLOAT_EQ(scale, 2.0f);
  for (u16 n = 1; n <= 12; ++n) EXPECT_EQ(notches[n - 1], PutterNotch(2.0 * n / 25.0)) << n;
  for (u16 n = 13; n <= 19; ++n) EXPECT_EQ(notches[n - 1], kMouNoNotch) << n;
  // Exactly 30.48 m (1997537 in 16.16) switches to 2.5 m; just below it does not.
  ASSERT_TRUE(MouParseClubDistances(Cfg(kMouLongPutterReach)));
  MouGetDistanceBarScale(&scale, &notches);
  EXPECT_FLOAT_EQ(scale, 2.5f);
  EXPECT_EQ(notches[0], PutterNotch(2.5 * kMetre / kMouLongPutterReach));
  ASSERT_TRUE(MouParseClubDistances(Cfg(kMouLongPutterReach - 1)));
  MouGetDistanceBarScale(&scale, &notches);
  EXPECT_FLOAT_EQ(scale, 2.0f);
  // A 40 m putter: the 16th notch at 40 m is full power, linear: 101 + 0.8 x 250 + 138.
  ASSERT_TRUE(MouParseClubDistances(Cfg(40 * kMetre)));
  MouGetDistanceBarScale(&scale, &notches);
  EXPECT_EQ(notches[15], 439);
  EXPECT_EQ(notches[16], kMouNoNotch);
  // Imperial: 10 feet a notch; 3.048 m of 40 m.
  OptSetOption(11, 1);
  MouGetDistanceBarScale(&scale, &notches);
  EXPECT_FLOAT_EQ(scale, 10.0f);
  EXPECT_EQ(notches[0], PutterNotch(static_cast<f64>(kMouFeetStep) / (40 * kMetre)));
  EXPECT_EQ(notches[12], PutterNotch(13.0 * kMouFeetStep / (40 * kMetre)));  // 39.6 m
  EXPECT_EQ(notches[13], kMouNoNotch);  // 14 x 3.048 = 42.7 m
  OptSetOption(11, 0);
  // Another club than the putter is linear all the way: 2 m of 40 m is p 0.05, q 0.04.
  MouBuildPuttNotches(&notches, 2 * kMetre, false);
  EXPECT_EQ(notches[0], 101 + 10 + 138);
}

TEST_F(ClubDistances, FaultyFilesAreRefusedAndFatalWithTheirName) {
  const std::string good = Cfg(25 * kMetre);
  struct Case {
    const char* what;
    std::string text;
  };
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"no ClubMaxDistances", replace(good, "ClubMax", "ClubMin")},
      {"numbers on the keyword's line", replace(good, "ClubMaxDistances\r\n", "ClubMaxDistances 1\r\n")},
      {"a club missing", replace(good, "655360 ", "")},
      {"no Distances", replace(good, "\r\nDistances", "\r\nDistancez")},
      {"a putt missing", replace(good, "\r\n0\r\n", "\r\n")},
      {"a word among the putts", replace(good, "\r\n0\r\n", "\r\nzero\r\n")},
      {"putter and last putt differ", replace(good, "1638400\r\nDistances", "1638401\r\nDistances")},
      {"no End", replace(good, "End", "Fin")},
  };
  ASSERT_TRUE(MouParseClubDistances(good));
  for (const Case& c : cases) {
    EXPECT_FALSE(MouParseClubDistances(c.text)) << c.what;
    EXPECT_EQ(MouGetClubMaxDistance(18), 25 * kMetre) << c.what;  // the tables stay as they were
  }
  WriteFile(folder_ / "03_066.CFG", cases[7].text);
  const std::string path = folder_ / "03_066.CFG";
  std::filesystem::remove("error.txt");
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        MouLoadClubDistancesFile(path.c_str());
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(ReadFile("error.txt"), "Bad distances file: " + path);
}

TEST_F(ClubDistances, CutAndGarbledFilesLoadOrAreRefusedNeverACrash) {
  const std::string good = Cfg(25 * kMetre);
  int loaded = 0;
  for (size_t n = 0; n <= good.size(); ++n) loaded += MouParseClubDistances(good.substr(0, n));
  EXPECT_LE(loaded, 4);  // only cuts after "End"
  uint32_t random = 77;
  for (int round = 0; round < 300; ++round) {
    std::string text = good;
    for (int flips = 0; flips < 3; ++flips) {
      random = random * 1664525u + 1013904223u;
      text[(random >> 8) % text.size()] = "0123456789-+\r\n Ex\0"[(random >> 24) % 18];
    }
    if (MouParseClubDistances(text)) {
      EXPECT_EQ(MouGetClubMaxDistance(18), MouGetPuttDistance(25));
      f32 scale;
      MouNotches notches;
      MouGetDistanceBarScale(&scale, &notches);
      for (i32 d = -kMetre; d < 30 * kMetre; d += kMetre) ASSERT_FALSE(std::isnan(MouGetPowerForDistance(d)));
    }
  }
}

TEST_F(ClubDistances, TheDemoFilesMatchAFreshComputationAndLookLikeGolf) {
  TempFolder start;
  ASSERT_TRUE(MkWriteClubDistanceFiles(start.path(), MkGetDemoCourse()));
  for (const int ground : kMkGroundSettings) {
    char name[64];
    std::snprintf(name, sizeof name, "/cd/TEEMARK/course03/GENERAL/03_%03d.CFG", ground);
    const std::string path = start.path() + name;
    ASSERT_NE(ReadFile(path).substr(0, 4), "Club");  // enciphered
    MouLoadClubDistancesFile(path.c_str());
    const MkClubDistances fresh = MkComputeClubDistances(ground);
    for (u8 c = 0; c < 19; ++c) EXPECT_EQ(MouGetClubMaxDistance(c), fresh.clubs[c]) << ground << " " << int(c);
    for (u16 k = 0; k <= 25; ++k) EXPECT_EQ(MouGetPuttDistance(k), fresh.putts[k]) << ground << " " << k;
    // A driver goes 180 to 300 m, longer than a 5-iron, longer than a sand wedge; a full putt
    // runs 10 to 70 m.
    EXPECT_GT(MouGetClubMaxDistance(0), 180 * kMetre);
    EXPECT_LT(MouGetClubMaxDistance(0), 300 * kMetre);
    EXPECT_GT(MouGetClubMaxDistance(0), MouGetClubMaxDistance(11));
    EXPECT_GT(MouGetClubMaxDistance(11), MouGetClubMaxDistance(17));
    EXPECT_GT(MouGetClubMaxDistance(18), 10 * kMetre);
    EXPECT_LT(MouGetClubMaxDistance(18), 70 * kMetre);
    EXPECT_EQ(MouGetPuttDistance(0), 0);
  }
  // Unchanged inputs leave the files alone.
  const std::string path = start.path() + "/course03/GENERAL/03_000.CFG";
  const auto written = std::filesystem::last_write_time(path);
  ASSERT_TRUE(MkWriteClubDistanceFiles(start.path(), MkGetDemoCourse()));
  EXPECT_EQ(std::filesystem::last_write_time(path), written);
}

TEST_F(ClubDistances, FromALieTheMaximumIsScaledByTheLiesPower) {
  ASSERT_TRUE(GndParseGroundEffectsText(MkGroundEffectsText(), nullptr));
  ASSERT_TRUE(MouParseClubDistances(Cfg(25 * kMetre)));
  std::array<i32, kMouClubCount> d{};
  MouGetClubDistancesForLie(d, kGndFairway);
  for (u8 c = 0; c < 19; ++c) EXPECT_EQ(d[c], MouGetClubMaxDistance(c)) << int(c);
  // Heavy rough (class 4): 5-iron at 120 m, power 68 (the demo file's 53..74 by coefficient:
  // 53 + 0.15 x 21 / 0.21 = 68): 120 x 1.12 x 0.68 = 91.39 m.
  MouGetClubDistancesForLie(d, kGndHeavyRough);
  EXPECT_EQ(GndGetPowerRow(kGndHeavyRough, 11)[0], 68);
  EXPECT_EQ(d[11], std::lround(120.0 * kMetre * 1.12 * 0.68));
  // Sand is not a rough: no 1.12. Good sand's 5-iron: 47 + 0.15 x 38 / 0.21 = 74.1 -> 74.
  MouGetClubDistancesForLie(d, kGndGoodSand);
  EXPECT_EQ(d[11], std::lround(120.0 * kMetre * 0.74));
}

TEST_F(ClubDistances, DefaultShotSettingTable) {
  struct Case {
    u16 before;
    u8 club, lieClass;
    u16 after;
  };
  // Tee height in bits 12-14, ball position in 6-11 (signed), open stance in 0-5 (signed).
  // On the tee the ball goes forward 12 x w1 (driver weight by coefficient, 1 for the driver,
  // (1.41 - 1.35) / 0.21 = 0.29 for the 5-iron) and the tee is 3; in sand with the wedge or
  // with the shot flag the stance opens 12 and the ball goes back 8 (field 56).
  const Case cases[] = {
      {0x0000, 0, 0, 0x3000 | (12 << 6)},  {0x0000, 11, 0, 0x3000 | (3 << 6)},
      {0x0000, 17, 0, 0x3000},             {0x8123, 18, 0, 0x8000},
      {0x0000, 17, 5, (56 << 6) | 12},     {0x0000, 17, 7, (56 << 6) | 12},
      {0x0000, 13, 5, 0x0000},             {0x8000, 13, 1, 0x8000 | (56 << 6) | 12},
      {0x7FFF, 4, 1, 0x0000},              {0x0000, 17, 8, 0x0000},
  };
  for (const Case& c : cases) {
    u16 setting = c.before;
    MouDefaultShotSetting(&setting, c.club, c.lieClass);
    EXPECT_EQ(setting, c.after) << int(c.club) << " " << int(c.lieClass);
  }
  for (u8 club = 0; club < 18; ++club) {
    u16 setting = 0;
    MouDefaultShotSetting(&setting, club, 0);
    EXPECT_EQ(setting >> 12, 3) << int(club);
  }
}

}  // namespace
