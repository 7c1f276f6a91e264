/*
 * Simulates shots to build the distance table of a ground setting, formats it as text and writes
 * it enciphered into two folders. MkWriteClubDistanceFiles first compares a stored key with a
 * fresh one from Key and returns early when they match and the files exist; otherwise it computes,
 * formats and writes one table per ground setting. The flights run on the simulation's shared
 * state, so PrepareWorld must come before the RestDistance calls that depend on it, with a Level
 * object alive around them.
 */
#include "clubdistances.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>

#include "../flightlab/flightworld.h"
#include "cipher.h"
#include "materials.h"
#include "sim/ballflight.h"
#include "sim/matchsettings.h"
#include "sim/wind.h"

namespace {

// Raise when the computation changes in a way the probe flight would not show.
constexpr int kClubDistanceVersion = 2;
constexpr double kPi = 3.1415927;

// Where a ball launched from the origin at `power` comes to rest, in 16.16 metres from the
// start. `tilt` turns the launch up (radians).
int RestDistance(int club, double power, double tilt) {
  const WorldPos start = FlwAt(0.0, 0.0);
  BflSetBallStart(&start);
  BflLaunchBall(static_cast<i16>(club), power, 0.0, 0.0, 0.0, 1);
  if (tilt != 0.0) BflAdjustLaunchVector(1.0, tilt);
  // A ball still moving after 5000 steps is measured where it is then, which keeps the loop
  // finite.
  for (int guard = 0; BflStep(0) == 0 && guard < 5000; ++guard) {
  }
  WorldPos rest;
  BflGetBallPosition(&rest);
  // Only the horizontal offset counts; height is left out. A rest 3 m along x and 4 m along z
  // gives 5 m, returned as 327680.
  const double metres = std::hypot((rest.x - start.x) / 65536.0, (rest.z - start.z) / 65536.0);
  return static_cast<int>(metres * 65536.0);
}

// Level ground without the random scatter of its slope, so that the same flight always ends
// in the same place; the scatter setting is put back afterwards.
class Level {
 public:
  Level() : scatter_(SplGetSlopeScatterEnabled()) { SplSetSlopeScatterEnabled(0); }
  ~Level() { SplSetSlopeScatterEnabled(scatter_); }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

 private:
  u16 scatter_;
};

void PrepareWorld(int ground, uint16_t surface) {
  FlwStart();
  // The reset comes first so that it cannot overwrite the options set below.
  MatchResetSettings();
  MatchSetOption(8, 0);
  MatchSetOption(9, 0);
  MatchSetOption(10, static_cast<u16>(ground));
  WndSetActive(0);
  FlwUseFlat(surface);
  BflSetGroundTables();
}

// Folds its inputs into a 64-bit FNV-1a hash, given as 16 hex digits. The two probe flights run on
// each call, so even finding the files up to date costs two simulations and changes the world
// settings.
std::string Key() {
  uint64_t h = 1469598103934665603ull;
  auto add = [&](const std::string& bytes) {
    for (const char c : bytes) {
      h ^= static_cast<uint8_t>(c);
      h *= 1099511628211ull;
    }
  };
  add(MkMaterialsText());
  add(std::to_string(kClubDistanceVersion));
  const Level level;
  // One driver and one putt stand for the flight code.
  PrepareWorld(66, kMkSurfaceFairway);
  add(std::to_string(RestDistance(0, 71.0 / 72.0, 0.0)));
  PrepareWorld(66, kMkSurfaceGreen);
  add(std::to_string(RestDistance(18, 0.5, -(1 - 0.5) * kPi / 18)));
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

MkClubDistances MkComputeClubDistances(int ground) {
  MkClubDistances d;
  const Level level;
  PrepareWorld(ground, kMkSurfaceFairway);
  for (int club = 0; club < 18; ++club) d.clubs[club] = RestDistance(club, 71.0 / 72.0, 0.0);
  PrepareWorld(ground, kMkSurfaceGreen);
  d.putts[0] = 0;
  for (int k = 1; k <= 25; ++k) {
    const double power = k / 25.0 * 100.0 / 72.0;
    // Below full power the launch is lowered by up to 10 degrees: k = 9 gives power 0.5 and a tilt
    // of -pi / 36, which is 5 degrees down. From about k = 18, where the power reaches 1, there is
    // none.
    const double tilt = power < 1.0 ? -(1.0 - power) * kPi / 18.0 : 0.0;
    d.putts[k] = RestDistance(18, power, tilt);
  }
  d.clubs[18] = d.putts[25];
  return d;
}

std::string MkClubDistancesText(const MkClubDistances& distances) {
  std::string text = "ClubMaxDistances\r\n";
  // Six numbers go on a row, so the 19 clubs fill three rows and leave one number on a fourth; the
  // line break added after the loop ends that row.
  for (size_t i = 0; i < distances.clubs.size(); ++i) {
    text += std::to_string(distances.clubs[i]) + (i % 6 == 5 ? "\r\n" : " ");
  }
  text += "\r\nDistances\r\n";
  for (size_t i = 0; i < distances.putts.size(); ++i) {
    text += std::to_string(distances.putts[i]) + (i % 6 == 5 ? "\r\n" : " ");
  }
  return text + "\r\nEnd\r\n";
}

bool MkWriteClubDistanceFiles(const std::string& start, const MkCourseModel& course) {
  char number[8];
  std::snprintf(number, sizeof number, "%02d", course.number);
  const std::string folders[] = {start + "/course" + number + "/GENERAL",
                                 start + "/cd/TEEMARK/course" + number + "/GENERAL"};
  const std::string keyFile = start + "/.clubdistances.key";
  const std::string key = Key();
  bool current = ReadText(keyFile) == key;
  for (const std::string& folder : folders) {
    for (const int ground : kMkGroundSettings) {
      char name[32];
      std::snprintf(name, sizeof name, "/%s_%03d.CFG", number, ground);
      current = current && std::filesystem::exists(folder + name);
    }
  }
  if (current) return true;
  for (const int ground : kMkGroundSettings) {
    const std::string text = MkClubDistancesText(MkComputeClubDistances(ground));
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    char name[32];
    std::snprintf(name, sizeof name, "/%s_%03d.CFG", number, ground);
    for (const std::string& folder : folders) {
      std::error_code ignored;
      std::filesystem::create_directories(folder, ignored);
      if (!MkWriteEncipheredFile(folder + name, bytes)) {
        std::fprintf(stderr, "mkdata: cannot write %s%s\n", folder.c_str(), name);
        return false;
      }
    }
  }
  // The key goes last: a run that fails earlier leaves the old key, so changed inputs are still
  // noticed next time.
  std::ofstream out(keyFile, std::ios::binary | std::ios::trunc);
  out << key;
  return static_cast<bool>(out);
}
