// The lessons' demonstration swings: recorded on the lesson hole, written where the lessons look
// for them, accepted by the lessons' reader and replayed to where they came to rest.
#include "lessonswings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "sim/ballflight.h"
#include "play/shotfiles.h"
#include "sim/swing.h"
#include "screens/lesson.h"
#include "screens/lessonscripts.h"
#include "support/lessonfolder.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names of the demonstration steps (kinds 0 and 1) of every compiled script.
std::set<std::string> DemonstrationNames() {
  std::set<std::string> names;
  auto add = [&](std::span<const LessonRecord> script) {
    for (const LessonRecord& step : script) {
      if (LesRecordKind(&step) <= kLesKindDemoFlight) names.insert(LesRecordName(&step));
    }
  };
  for (u16 hand = 0; hand < 2; ++hand) add(LesGetIntroScript(hand));
  for (u16 lesson = 5; lesson <= 28; ++lesson) {
    for (u16 variant = 0; variant < 4; ++variant) add(LesGetPracticeScript(lesson, variant));
  }
  return names;
}

// Every demonstration the scripts name has its recording in both lesson folders of the demo
// data, and the lessons' reader accepts it: version word 769, course 0, hole 1 (the lessons'
// own acceptance rules), with a shot block the swing's parser reads.
TEST(LessonSwings, EveryDemonstrationIsRecordedInBothFolders) {
  const std::set<std::string> names = DemonstrationNames();
  ASSERT_FALSE(names.empty());
  std::set<std::string> scripted;
  for (const MkScriptedSwing& s : MkLessonDemoSwings()) scripted.insert(s.name);
  EXPECT_EQ(scripted, names);
  for (const char* folder : {"/LESSONS/", "/cd/TEEMARK/LESSONS/"}) {
    for (const std::string& name : names) {
      const std::vector<uint8_t> bytes = ReadBytes(std::string(TEEMARK_DATA_DIR) + folder + name + ".rec");
      ASSERT_GT(bytes.size(), kShotHeaderSize) << folder << name;
      EXPECT_EQ(LesCheckRecordedHeader(bytes), 0) << name;
      ShotHeader header;
      ASSERT_EQ(DecodeShotHeader(bytes, &header), 0);
      EXPECT_EQ(header.courseNumber, 0);
      EXPECT_EQ(header.hole, 1);
      MouShotRecord record;
      std::array<i16, kMouMaxSamples> samples{};
      EXPECT_EQ(MouParseShotRecord(std::span(bytes).subspan(kShotHeaderSize), &record, samples), 0) << name;
      EXPECT_TRUE(record.hasFinal) << name;
    }
  }
}

class LessonSwingReplay : public testsupport::LessonFolderTest {
 protected:
  LessonSwingReplay() : LessonFolderTest("lessonswing") {}
};

// Each scripted swing, recorded: the header holds its club, the ball at its tee and the aim it
// was given; the lessons' reader replays the file and the replayed shot comes to rest where it
// was recorded.
TEST_F(LessonSwingReplay, RecordedShotsReplayToTheirRest) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  int targeted = 0;
  for (const MkScriptedSwing& s : MkLessonDemoSwings()) {
    const MkRecordedSwing rec = MkRecordSwing(hole, s, 300);
    ShotHeader header;
    ASSERT_EQ(DecodeShotHeader(rec.file, &header), 0);
    EXPECT_EQ(header.club, s.club) << s.name;
    EXPECT_EQ(header.start[0], static_cast<i32>(std::lround(s.x * 65536))) << s.name;
    EXPECT_EQ(header.start[2], static_cast<i32>(std::lround(s.z * 65536))) << s.name;
    EXPECT_EQ(header.aimScreenX, 300);
    if (s.target > 0) ++targeted;
    EXPECT_GT(rec.length, 1.0) << s.name;
    {
      std::ofstream out(folder_ / "CD" / "LESSONS" / (s.name + ".rec"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(rec.file.data()), static_cast<std::streamsize>(rec.file.size()));
    }
    ASSERT_EQ(LesPlayRecordedSwing(s.name.c_str()), 0) << s.name;
    WorldPos rest{};
    ASSERT_EQ(MouGetRecordedRest(&rest), 1);
    EXPECT_NEAR(rest.x / 65536.0, rec.restX, 0.01) << s.name;
    EXPECT_NEAR(rest.z / 65536.0, rec.restZ, 0.01) << s.name;
  }
  EXPECT_GT(targeted, 0);
}

// Each demonstration, flown through the game's flight from its lesson's tee on the lesson hole,
// comes to rest where its lesson wants it: the drive from the tee on the fairway, at least 200 m
// out (the landing area of a par 4 of some 420 m) and short of the brow 300 m out; the iron from
// the rough, the chip from the fairway and the splash out of the bunker on the green; a putt in
// the hole or within a metre of it. A demonstration is shown in full, so its flight also ends
// within 20 s of game time (a drive of 250 m is in the air some 7 s and rolls a few more).
TEST_F(LessonSwingReplay, EachDemonstrationRestsWhereItsLessonWantsIt) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  int drives = 0, putts = 0, toTheGreen = 0;
  for (const MkScriptedSwing& s : MkLessonDemoSwings()) {
    const MkRecordedSwing rec = MkRecordSwing(hole, s, 320);
    const uint16_t from = hole.SurfaceAt(s.x, s.z);
    const uint16_t at = hole.SurfaceAt(rec.restX, rec.restZ);
    const double toPin = std::hypot(rec.restX - hole.pin.x, rec.restZ - hole.pin.z);
    SCOPED_TRACE(s.name + " from " + std::to_string(s.x) + ", " + std::to_string(s.z) + " rests at " +
                 std::to_string(rec.restX) + ", " + std::to_string(rec.restZ));
    EXPECT_LE(rec.flightMs, 20000u);
    if (from == kMkSurfaceTee) {
      ++drives;
      EXPECT_EQ(at, kMkSurfaceFairway) << std::hex << at;
      EXPECT_GE(rec.length, 200.0);
      EXPECT_GT(rec.restZ, -300.0);
    } else if (from == kMkSurfaceGreen) {
      ++putts;
      EXPECT_TRUE(MkSurfaceClass(rec.lie) == kBflLieClassHoled || toPin < 1.0) << std::hex << rec.lie << " " << toPin;
    } else {
      ++toTheGreen;
      EXPECT_EQ(at, kMkSurfaceGreen) << std::hex << at << " " << toPin << " m from the pin";
    }
  }
  EXPECT_GT(drives, 0);
  EXPECT_GT(putts, 0);
  EXPECT_GT(toTheGreen, 0);
}

// The same script gives the same file: the data is made again bit for bit.
TEST_F(LessonSwingReplay, RecordingIsRepeatable) {
  const MkHoleModel& hole = MkGetDemoCourse().holes[0];
  const MkScriptedSwing s = MkLessonDemoSwings().back();
  EXPECT_EQ(MkRecordSwing(hole, s, 320).file, MkRecordSwing(hole, s, 320).file);
}

}  // namespace

namespace {

// The aim of a recorded swing is the pin's column of the photograph behind the ball: of an eye
// behind the ball near the line to the pin, one farther off that line, one beyond the ball
// (it cannot see the shot) and a reverse view, the first is taken. A missing or cut file gives
// the screen's middle, 320.
TEST_F(LessonSwingReplay, TheAimIsThatOfThePhotographBehindTheBall) {
  MkHoleModel hole = MkGetDemoCourse().holes[0];
  hole.pin = {6.0, -420.0};
  struct Eye {
    uint16_t photo, aim;
    double x, z;
  };
  // The ball at (7, -414) putts to the pin at (6, -420): "behind" is towards +z.
  const Eye eyes[] = {{3, 111, 7.5, -402.0}, {4, 222, 20.0, -400.0}, {5, 333, 6.5, -425.0}, {1001, 444, 7.0, -405.0}};
  std::vector<uint8_t> file(12, 0);
  file[6] = static_cast<uint8_t>(std::size(eyes));
  for (const Eye& e : eyes) {
    std::vector<uint8_t> r(34, 0);
    r[0] = static_cast<uint8_t>(e.photo), r[1] = static_cast<uint8_t>(e.photo >> 8);
    r[4] = static_cast<uint8_t>(e.aim), r[5] = static_cast<uint8_t>(e.aim >> 8);
    const int32_t x = static_cast<int32_t>(e.x * 65536), z = static_cast<int32_t>(e.z * 65536);
    for (int i = 0; i < 4; ++i) {
      r[6 + i] = static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * i));
      r[14 + i] = static_cast<uint8_t>(static_cast<uint32_t>(z) >> (8 * i));
    }
    file.insert(file.end(), r.begin(), r.end());
  }
  const std::string path = (folder_ / "HOLE01.DBF").string();
  auto write = [&](const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write(file);
  EXPECT_EQ(MkAimScreenXFor(path, hole, 7.0, -414.0), 111);
  // Without the first, the other eye behind the ball.
  std::vector<uint8_t> without(file);
  without.erase(without.begin() + 12, without.begin() + 12 + 34);
  without[6] = 3;
  write(without);
  EXPECT_EQ(MkAimScreenXFor(path, hole, 7.0, -414.0), 222);
  // Cut inside its records: only the whole records count.
  write(std::vector<uint8_t>(file.begin(), file.begin() + 12 + 20));
  EXPECT_EQ(MkAimScreenXFor(path, hole, 7.0, -414.0), 320);
  write(std::vector<uint8_t>(file.begin(), file.begin() + 5));
  EXPECT_EQ(MkAimScreenXFor(path, hole, 7.0, -414.0), 320);
  EXPECT_EQ(MkAimScreenXFor((folder_ / "NONE.DBF").string(), hole, 7.0, -414.0), 320);
}

}  // namespace
