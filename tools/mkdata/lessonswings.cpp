#include "lessonswings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>

#include "../flightlab/swinglab.h"
#include "course/borders.h"
#include "cameras.h"
#include "core/bytes.h"
#include "core/memory.h"
#include "core/utility.h"
#include "groundfx.h"
#include "materials.h"
#include "pictures.h"
#include "sim/ballflight.h"
#include "sim/clubdist.h"
#include "play/player.h"
#include "play/shotfiles.h"
#include "sim/swing.h"
#include "screens/lesson.h"
#include "screens/lessonscripts.h"
#include "solids.h"
#include "terrainfiles.h"
#include "videos.h"

namespace {

// Raise when the recording changes in a way the key would not show.
constexpr int kRecorderVersion = 1;
constexpr double kM = 65536.0;
constexpr uint16_t kReplaySeed = 0x1E55;

// What a demonstration from a lesson tee plays, by the ground it stands on.
MkScriptedSwing SwingFrom(const MkHoleModel& hole, const std::string& name, double x, double z) {
  MkScriptedSwing s;
  s.name = name;
  s.x = x;
  s.z = z;
  const double toPin = std::hypot(hole.pin.x - x, hole.pin.z - z);
  switch (hole.SurfaceAt(x, z)) {
    case kMkSurfaceTee:  // the full drive
      s.club = 0;
      s.v = 1.0;
      break;
    case kMkSurfaceGreen:  // a putt to the pin
      s.club = 18;
      s.v = 1.2;
      s.target = toPin;
      break;
    case kMkSurfaceSand:  // the splash out to the pin
      s.club = 17;
      s.v = 1.0;
      s.target = toPin;
      break;
    case kMkSurfaceFairway:  // the chip and run, shot-setting flag on, as the chip lesson plays it
      s.club = 15;
      s.v = 1.0;
      s.target = toPin;
      s.shotFlag = true;
      break;
    default:  // from the rough beside the fairway: the iron the lesson chooses, at the green
      s.club = 4;
      s.v = 1.2;
      s.target = toPin;
      break;
  }
  return s;
}

// The lesson hole as the game's modules hold it: landscape, borders, trees, the pin, no wind,
// the demo ground effects at the lessons' ground setting, and a human player to swing.
void UseHole(const MkHoleModel& hole) {
  FlwStart();
  FlwLoadDemoGroundEffects();
  GndResetParams();
  MatchResetSettings();
  MatchSetOption(8, 0);
  MatchSetOption(9, 0);
  MatchSetOption(10, 66);
  WndSetActive(0);
  FlwUseLandscape(MkBuildLandscape(hole));
  FlwUseBorders(MkBuildBorders(hole), false, 0);
  FlwUseSolids(MkBuildHoleSolids(hole), hole.number);
  CrsGetHoleRecord()->wind = 0;
  FlwSetPin(hole.pin.x, hole.pin.z);
  BflSetGroundTables();
  PlrResetAll();
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlayerRecord record;
  record.details = PlrGetDetailsBuffer();
  std::snprintf(record.details.name.data(), record.details.name.size(), "%s", "Teemark");
  u16 slot = 0;
  if (PlrAddPlayer(&record, nullptr, &slot) == kErrNone) PlrSetCurrentPlayer(slot, 0);
}

struct Flight {
  WorldPos start{}, rest{};
  double length = 0;
  uint16_t lie = 0;
  uint16_t setting = 0;
  uint16_t surface = 0;
  uint32_t ms = 0;
};

// One shot of the swing at swing-speed value v, aimed `turn` radians right of the pin, flown
// to rest.
Flight Fly(const MkHoleModel& hole, const MkScriptedSwing& s, double v, double turn = 0) {
  Flight f;
  f.start = FlwAt(s.x, s.z);
  f.surface = BorderGetSurfaceCode(&f.start);
  BflSetBallStart(&f.start);
  PlrSetBallPosition(&f.start);
  PlrSetLie(f.surface);
  PlrSetClub(static_cast<u8>(s.club));
  MouShotInputs in;
  in.club = static_cast<u8>(s.club);
  in.lieClass = MkSurfaceClass(f.surface);
  in.shotSetting = s.shotFlag ? 0x8000 : 0;
  MouDefaultShotSetting(&in.shotSetting, in.club, in.lieClass);
  f.setting = in.shotSetting;
  const double bearing = std::atan2(hole.pin.x - s.x, -(hole.pin.z - s.z)) + turn;
  MouSetupShotFrom(in, bearing);
  MouLaunchSwing(v, s.slice, s.fade, 0.0, s.timing);
  for (int guard = 0; BflStep(0) == 0 && guard < 20000; ++guard) {
  }
  BflGetBallPosition(&f.rest);
  f.length = std::hypot((f.rest.x - f.start.x) / kM, (f.rest.z - f.start.z) / kM);
  f.lie = BflGetLie();
  f.ms = BflGetComputedTimeMs();
  return f;
}

uint64_t Fnv(uint64_t h, const std::string& bytes) {
  for (const char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string Key(const MkHoleModel& hole, const std::vector<MkScriptedSwing>& swings) {
  uint64_t h = 1469598103934665603ull;
  char text[256];
  std::snprintf(text, sizeof text, "v%d %u %u %u|", kRecorderVersion, kMouVersion, kShotHeaderMagic, kShotHeaderSize);
  h = Fnv(h, text);
  h = Fnv(h, MkMaterialsText());
  h = Fnv(h, MkGroundEffectsText());
  std::snprintf(text, sizeof text, "%.6f %.6f %zu %zu|", hole.pin.x, hole.pin.z, hole.objects.size(), hole.areas.size());
  h = Fnv(h, text);
  // The land and what stands on it: a flight crosses more than its two ends.
  for (const MkHoleModel::Hill& hill : hole.hills) {
    std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f|", hill.x, hill.z, hill.radius, hill.height);
    h = Fnv(h, text);
  }
  for (const MkObject& o : hole.objects) {
    std::snprintf(text, sizeof text, "%d %.4f %.4f %.4f %.4f|", static_cast<int>(o.kind), o.at.x, o.at.z, o.height, o.crownRadius);
    h = Fnv(h, text);
  }
  for (const MkArea& area : hole.areas) {
    for (const MkPoint& p : area.outline) {
      std::snprintf(text, sizeof text, "%04x %.4f %.4f|", area.surface, p.x, p.z);
      h = Fnv(h, text);
    }
  }
  std::snprintf(text, sizeof text, "%.6f %.6f %.6f|", hole.baseHeight, hole.slopeX, hole.slopeZ);
  h = Fnv(h, text);
  for (const MkScriptedSwing& s : swings) {
    std::snprintf(text, sizeof text, "%s %.4f %.4f %d %.4f %.4f %.4f %.4f %.4f %d %.6f %04x|", s.name.c_str(), s.x, s.z,
                  s.club, s.v, s.target, s.timing, s.slice, s.fade, s.shotFlag ? 1 : 0, hole.HeightAt(s.x, s.z),
                  hole.SurfaceAt(s.x, s.z));
    h = Fnv(h, text);
  }
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

}  // namespace

std::vector<MkScriptedSwing> MkLessonDemoSwings() {
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  std::vector<MkScriptedSwing> swings;
  auto add = [&](const LessonRecord& step, const WorldPos& tee) {
    const u8 kind = LesRecordKind(&step);
    if (kind != kLesKindDemo && kind != kLesKindDemoFlight) return;
    const std::string name = LesRecordName(&step);
    for (const MkScriptedSwing& s : swings) {
      if (s.name == name) return;
    }
    swings.push_back(SwingFrom(hole, name, tee.x / kM, tee.z / kM));
  };
  for (u16 hand = 0; hand < 2; ++hand) {
    for (const LessonRecord& step : LesGetIntroScript(hand)) add(step, LesIntroTee());
  }
  for (u16 lesson = 5; lesson <= 28; ++lesson) {
    WorldPos tee{};
    LesGetLessonTable(lesson, &tee, nullptr, nullptr);
    for (u16 variant = 0; variant < 4; ++variant) {
      for (const LessonRecord& step : LesGetPracticeScript(lesson, variant)) add(step, tee);
    }
  }
  return swings;
}

MkRecordedSwing MkRecordSwing(const MkHoleModel& hole, const MkScriptedSwing& swing, uint16_t aimScreenX) {
  UseHole(hole);
  const u16 scatter = SplGetSlopeScatterEnabled();
  SplSetSlopeScatterEnabled(0);
  double v = swing.v;
  double turn = 0;
  if (swing.target > 0) {
    // The lie and stance bend a shot off its aim: the aim is turned until the ball comes to
    // rest on the line to the pin, and the length grows with v, so a bisection closes in on the
    // target within the allowed range.
    const double toPin = std::atan2(hole.pin.x - swing.x, -(hole.pin.z - swing.z));
    for (int pass = 0; pass < 3; ++pass) {
      double lo = 0.02, hi = swing.v;
      v = hi;
      if (Fly(hole, swing, hi, turn).length > swing.target) {
        for (int i = 0; i < 24; ++i) {
          const double mid = (lo + hi) / 2;
          (Fly(hole, swing, mid, turn).length < swing.target ? lo : hi) = mid;
        }
        v = (lo + hi) / 2;
      }
      const Flight f = Fly(hole, swing, v, turn);
      const double went = std::atan2((f.rest.x - f.start.x) / kM, -(f.rest.z - f.start.z) / kM);
      turn -= std::remainder(went - toPin, 2 * 3.14159265358979);
    }
  }
  // The swing as the replay plays it: the seed of the swing header fixed, so the file is the
  // same on every run.
  UtlSeedRandom(kReplaySeed);
  const Flight f = Fly(hole, swing, v, turn);
  const MouLaunchValues& launch = MouGetLastLaunch();
  MouSetAISwingHeader(static_cast<f32>(v), static_cast<f32>(launch.speed), static_cast<f32>(swing.timing), 0);
  MouSwingHeader& header = MouGetSwingHeader();
  header.slice = static_cast<f32>(swing.slice);
  header.fade = static_cast<f32>(swing.fade);
  header.direction = 0;
  header.seed = kReplaySeed;
  header.wind = {};
  MemHandle block = MouBuildShotRecord();
  u8* data = nullptr;
  MemGetPointerFromID(block, &data);
  const u32 size = MemGetSizeofMemoryBlock(block);

  ShotHeader h;
  std::snprintf(h.playerName.data(), h.playerName.size(), "%s", "Teemark");
  std::snprintf(h.courseName.data(), h.courseName.size(), "%s", MkGetDemoCourse().shortName.c_str());
  h.courseNumber = 0;  // the lessons accept recorded swings of course 0 only
  h.swingSlider = 66;
  WorldPos pin{};
  CrsGetPinPos(&pin);
  h.startToPin = static_cast<i32>(std::hypot((pin.x - f.start.x) / kM, (pin.z - f.start.z) / kM) * kM);
  h.restToPin = static_cast<i32>(std::hypot((pin.x - f.rest.x) / kM, (pin.z - f.rest.z) / kM) * kM);
  h.shotLength = static_cast<i32>(f.length * kM);
  h.hole = 1;
  h.club = static_cast<u8>(swing.club);
  h.start = {f.start.x, f.start.y, f.start.z};
  h.aimScreenX = aimScreenX;
  h.lie = f.surface;
  h.shotSetting = f.setting;
  h.handFlags = 2;  // right-handed
  MkRecordedSwing out;
  out.file.resize(kShotHeaderSize + size);
  EncodeShotHeader(h, std::span<u8, kShotHeaderSize>(out.file.data(), kShotHeaderSize));
  std::copy(data, data + size, out.file.begin() + kShotHeaderSize);
  MemFreeMemory(&block);
  out.v = v;
  out.restX = f.rest.x / kM;
  out.restZ = f.rest.z / kM;
  out.length = f.length;
  out.lie = f.lie;
  out.flightMs = f.ms;
  SplSetSlopeScatterEnabled(scatter);
  PlrResetAll();
  return out;
}

uint16_t MkAimScreenXFor(const std::string& databaseFile, const MkHoleModel& hole, double x, double z) {
  std::vector<uint8_t> bytes;
  {
    std::FILE* file = std::fopen(databaseFile.c_str(), "rb");
    if (file == nullptr) return 320;
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
  }
  constexpr size_t kHeader = 12, kRecord = 34;
  if (bytes.size() < kHeader) return 320;
  const size_t count = std::min<size_t>(static_cast<uint16_t>(ReadLeU16(bytes.data() + 6)), (bytes.size() - kHeader) / kRecord);
  // The photograph a player sees at address stands behind the ball, looking along the line to
  // the pin: the eye nearest a point a few metres back along that line.
  const double toPin = std::max(1e-6, std::hypot(hole.pin.x - x, hole.pin.z - z));
  const double backX = x - (hole.pin.x - x) / toPin * 8.0, backZ = z - (hole.pin.z - z) / toPin * 8.0;
  double best = 1e300;
  uint16_t aim = 320;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* r = bytes.data() + kHeader + i * kRecord;
    if (ReadLeU16(r) >= kMkFirstReversePhoto) continue;
    const double eyeX = ReadLeI32(r + 6) / kM, eyeZ = ReadLeI32(r + 14) / kM;
    // Only an eye behind the ball (the ball between it and the pin) sees the shot.
    const double along = (x - eyeX) * (hole.pin.x - x) + (z - eyeZ) * (hole.pin.z - z);
    if (along <= 0) continue;
    const double d = std::hypot(eyeX - backX, eyeZ - backZ);
    if (d < best) {
      best = d;
      aim = ReadLeU16(r + 4);
    }
  }
  return aim;
}

bool MkWriteDemoSwings(const std::string& start, const MkCourseModel& course) {
  const MkHoleModel& hole = course.holes[0];
  const std::vector<MkScriptedSwing> swings = MkLessonDemoSwings();
  const std::vector<std::string> folders = {start + "/LESSONS", start + "/cd/TEEMARK/LESSONS"};
  const std::string keyFile = start + "/.demoswings.key";
  char number[8];
  std::snprintf(number, sizeof number, "%02d", course.number);
  const std::string database = start + "/course" + number + "/GENERAL/HOLE01.DBF";
  std::string key = Key(hole, swings);
  // The aims come from the photo database: a new one asks for new files.
  for (const MkScriptedSwing& s : swings) key += ":" + std::to_string(MkAimScreenXFor(database, hole, s.x, s.z));
  bool current = MkReadTextFile(keyFile) == key;
  for (const std::string& folder : folders) {
    for (const MkScriptedSwing& s : swings) current = current && MkFileExists(folder + "/" + s.name + ".rec");
  }
  if (current) return true;
  for (const MkScriptedSwing& s : swings) {
    const MkRecordedSwing recorded = MkRecordSwing(hole, s, MkAimScreenXFor(database, hole, s.x, s.z));
    for (const std::string& folder : folders) {
      if (!MkWriteBytes(folder + "/" + s.name + ".rec", recorded.file)) return false;
    }
  }
  return MkWriteTextFile(keyFile, key);
}
