// The photo database as mkdata writes it, the choice of photograph on the demo course's holes,
// the choice's rules on small databases, and the reader's answers to damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cameras.h"
#include "containers.h"
#include "core/errors.h"
#include "core/memory.h"
#include "scene/photodb.h"
#include "coursetree.h"
#include "play/player.h"

#include "course/landscape.h"
#include "terrainfiles.h"
#include "play/courseplay.h"

// The game's ground: the landscape made from the model, as mkdata writes it.
bool UseGround(const MkHoleModel& hole) {
  const std::vector<uint8_t> bytes = MkEncodeLandscape(MkBuildLandscape(hole));
  return SplUseLandscape(bytes, "test landscape") == 1;
}

namespace {

constexpr i32 kMetre = 0x10000;

i32 Fixed(double metres) { return static_cast<i32>(std::lround(metres * 65536.0)); }

PhotoDbRecord FromMk(const MkCamera& c) {
  PhotoDbRecord r;
  r.photoNumber = static_cast<u16>(c.photoNumber);
  r.viewField = c.aimScreenX;
  r.camera.eye = {c.eyeX, c.eyeY, c.eyeZ};
  r.camera.yawSin = c.yawSin;
  r.camera.yawCos = c.yawCos;
  r.camera.pitchSin = c.pitchSin;
  r.camera.pitchCos = c.pitchCos;
  r.camera.scaleX = c.scaleX;
  r.camera.scaleY = c.scaleY;
  return r;
}

// A new player in the table, current, with his photograph and handedness (the fixtures clear
// the table).
void SetPlayer(u16 photo = 0, u16 rightHanded = 1) {
  if (PlrGetNumPlayers() == 0) {
    PlrResetAll();
    PlrAddPlayerFromDetails();
  }
  PlrSetPhoto(photo);
  PlrSetCurrentPlayerDetail(2, rightHanded);
}

// The ground under a point as the game sees it.
WorldPos Grounded(double x, double z) {
  WorldPos p{Fixed(x), 0, Fixed(z)};
  p.y = SplGetGroundHeight(&p);
  return p;
}

class PhotoTree : public CourseTree {
 protected:
  void SetUp() override {
    CourseTree::SetUp();
    CamInit();
    for (int hole = 1; hole <= 18; ++hole) {
      MkCrushFiles files;
      char name[32];
      std::snprintf(name, sizeof name, "%02d0001.JPG", hole);
      ASSERT_TRUE(MkBuildCrushByName({{name, {1, 2, 3}}}, &files));
      char base[64];
      std::snprintf(base, sizeof base, "cd/TEEMARK/course03/HOLE%02d/HOLE%02d", hole, hole);
      ASSERT_TRUE(MkWriteCrushFiles(Path(std::string(base) + ".IND"),
                                    Path(std::string(base) + ".CMP"), files));
    }
    ASSERT_EQ(CrsOpenCourse(3, 0), 1);
  }
  void TearDown() override {
    PlrClearAll(1);
    PhoFreeIndex();
    CourseTree::TearDown();
  }

  // The hole's database as mkdata writes it, for the cameras placed on `model`.
  void WriteDatabase(u8 hole, const MkHoleModel& model) {
    const std::vector<uint8_t> bytes = MkEncodePhotoDatabase(hole, MkPlaceCameras(model));
    testsupport::WriteFile(DatabasePath(hole), std::string(bytes.begin(), bytes.end()));
  }

  // Loads the hole as the hole loader does (ground, hole file, photo database), the ground and
  // the cameras made from `model`.
  void LoadHole(u8 hole, const MkHoleModel& model) {
    WriteDatabase(hole, model);
    UseGround(model);
    CrsSetCurrentHole(hole);
    ASSERT_EQ(CrsLoadHoleFile(), 0);
    HoleRecord* record = CrsGetHoleRecord();
    ASSERT_EQ(PhoLoadDatabase(hole, &record->blocks[kCrsHoleBlockPhotoDatabase],
                              &record->photoCount),
              0);
  }

  std::string DatabasePath(u8 hole) const {
    char name[64];
    std::snprintf(name, sizeof name, "course03/GENERAL/HOLE%02u.DBF", hole);
    return Path(name);
  }
};

// A demo hole with its ground made flat (within the 0.6 m of tee platforms, greens and
// bunkers), so that the choice can be shown on the demo layout whatever ground module runs.
MkHoleModel Flattened(const MkHoleModel& hole) {
  MkHoleModel flat = hole;
  flat.baseHeight = 0;
  flat.slopeX = flat.slopeZ = 0;
  flat.hills.clear();
  flat.water.clear();
  flat.green.tiltX = flat.green.tiltZ = 0;
  return flat;
}

// The points every hole must be shown from: the five tees and the centre line's fairway.
// The places every hole's photographs promise to show: the tees and the green (every 2 m;
// the rest of the ground is shown where balls stop most, not everywhere).
std::vector<MkPoint> PlayPoints(const MkHoleModel& hole, double step = 2.0) {
  std::vector<MkPoint> points(hole.tees.begin(), hole.tees.end());
  const double x0 = std::floor(hole.extent.minX / step) * step;
  const double z0 = std::floor(hole.extent.minZ / step) * step;
  for (double x = x0; x <= hole.extent.maxX; x += step) {
    for (double z = z0; z <= hole.extent.maxZ; z += step) {
      if (std::hypot(x - hole.green.centre.x, z - hole.green.centre.z) > 60.0) continue;
      if (hole.SurfaceAt(x, z) == kMkSurfaceGreen) points.push_back({x, z});
    }
  }
  return points;
}

// What the game's choice promises for the photograph it returns, checked again here with the
// camera module: the point more than 10 pixels inside, the golfer's box inside the frame and
// 30 to 150 pixels tall.
void ExpectShows(u16 photo, const WorldPos& p, const std::string& where) {
  CamSetSlot(PhoGetCameraPtr(photo), 0);
  CamScreenPoint at;
  ASSERT_EQ(CamProjectPoint(&p, &at, 0), 0) << where;
  EXPECT_GT(at.x, 10) << where;
  EXPECT_LT(at.x, 629) << where;
  EXPECT_GT(at.y, 10) << where;
  EXPECT_LT(at.y, 469) << where;
  const i32 depth = CamGetLastDepth();
  PlrSetBallPosition(&p);
  i16 left = 0, right = 0, height = 0;
  ASSERT_EQ(PlrGetGolferScreenBox(&left, &right, &height, depth), 0) << where;
  EXPECT_GT(left, 0) << where;
  EXPECT_LT(right, 639) << where;
  EXPECT_GE(height, 30) << where;
  EXPECT_LE(height, 150) << where;
}

// The aim rule of the real players module: the view must look along the line from the ball
// to the pin within 50 degrees. True when some ordinary photograph of the database shows the
// point that way too.
bool SomeViewLooksAlongTheLine(const MkHoleModel& hole, const std::vector<MkCamera>& cameras,
                               const MkPoint& p) {
  const double y = hole.HeightAt(p.x, p.z);
  for (const MkCamera& c : cameras) {
    if (c.reverse) continue;
    int64_t x = 0, sy = 0;
    int32_t depth = 0;
    if (!MkCameraProject(c, p.x, y, p.z, &x, &sy, &depth) || depth >= -4 * kMetre) continue;
    if (x <= 10 || x >= 629 || sy <= 10 || sy >= 469) continue;
    if (std::abs(c.EyeX() - p.x) > 32 || std::abs(c.EyeZ() - p.z) > 32) continue;
    if (std::hypot(hole.pin.x - p.x, hole.pin.z - p.z) < 1.5) return true;
    const double aim = std::atan2(hole.pin.x - p.x, p.z - hole.pin.z);
    const double view = std::atan2(p.x - c.EyeX(), c.EyeZ() - p.z);
    double d = (aim - view) * 180 / 3.14159265358979;
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    if (std::abs(d) <= 50) return true;
  }
  return false;
}

// ---- the records mkdata writes -----------------------------------------------------------------

TEST(PhotoDatabaseFile, TheDemoDatabaseReadsBackSortedWithEveryCamera) {
  for (const MkHoleModel& hole : MkGetDemoCourse().holes) {
    const std::vector<MkCamera> cameras = MkPlaceCameras(hole);
    const std::vector<uint8_t> file = MkEncodePhotoDatabase(hole.number, cameras);
    u16 count = 0;
    char problem[256] = "";
    ASSERT_EQ(PhoCheckDatabase(file, "HOLE.DBF", &count, problem, sizeof problem), 0) << problem;
    ASSERT_EQ(count, cameras.size());
    size_t reverse = 0;
    for (const MkCamera& c : cameras) reverse += c.reverse ? 1 : 0;
    EXPECT_GE(reverse, 1u) << hole.number;
    EXPECT_GE(cameras.size() - reverse, 10u) << hole.number;
    for (u16 i = 0; i < count; ++i) {
      const PhotoDbRecord r = PhoDecodeRecord(
          std::span<const u8>(file).subspan(12 + 34 * i).first<kPhoRecordBytes>());
      const MkCamera* match = nullptr;
      for (const MkCamera& c : cameras) {
        if (c.photoNumber == r.photoNumber) match = &c;
      }
      ASSERT_NE(match, nullptr);
      const PhotoDbRecord expected = FromMk(*match);
      EXPECT_EQ(r.viewField, expected.viewField);
      EXPECT_EQ(r.camera.eye.z, expected.camera.eye.z);
      EXPECT_EQ(r.camera.yawSin, expected.camera.yawSin);
      EXPECT_EQ(r.camera.pitchCos, expected.camera.pitchCos);
      EXPECT_EQ(r.camera.scaleY, expected.camera.scaleY);
      EXPECT_EQ(match->reverse, r.photoNumber >= kMkFirstReversePhoto);
      EXPECT_LE(r.photoNumber > kMkOrdinaryPhotoLimit, match->reverse);
      // Eye 2 to 6 m over the model's ground.
      const double above = match->EyeY() - hole.HeightAt(match->EyeX(), match->EyeZ());
      EXPECT_GE(above, 2.0);
      EXPECT_LE(above, 6.0);
    }
  }
}

TEST(PhotoDatabaseFile, MkdataCamerasAreTheGamesOwnBitForBit) {
  CamInit();
  std::mt19937 random(5);
  std::uniform_real_distribution<double> any(-300.0, 300.0);
  for (int i = 0; i < 200; ++i) {
    const double e[3] = {any(random), any(random) / 30, any(random)};
    const double t[3] = {any(random), any(random) / 30, any(random)};
    const MkCamera mk = MkMakeCamera(e[0], e[1], e[2], t[0], t[1], t[2]);
    const WorldPos eye{Fixed(e[0]), Fixed(e[1]), Fixed(e[2])};
    const WorldPos target{Fixed(t[0]), Fixed(t[1]), Fixed(t[2])};
    CamSetFromEyeTarget(&eye, &target, static_cast<f32>(50.0 * 3.14159265358979 / 180.0), 0);
    const CameraSlot& game = *CamGetSlot(0);
    ASSERT_EQ(game.yawSin, mk.yawSin);
    ASSERT_EQ(game.yawCos, mk.yawCos);
    ASSERT_EQ(game.pitchSin, mk.pitchSin);
    ASSERT_EQ(game.pitchCos, mk.pitchCos);
    ASSERT_EQ(game.scaleX, mk.scaleX);
    for (int k = 0; k < 20; ++k) {
      const double p[3] = {any(random), any(random) / 20, any(random)};
      const WorldPos world{Fixed(p[0]), Fixed(p[1]), Fixed(p[2])};
      CamScreenPoint at;
      const ClipCode code = CamProjectPoint(&world, &at, 0);
      int64_t x = 0, y = 0;
      int32_t depth = 0;
      const bool front = MkCameraProject(mk, p[0], p[1], p[2], &x, &y, &depth);
      ASSERT_EQ(front, code != kClipBehind);
      if (!front) continue;
      EXPECT_EQ(depth, CamGetLastDepth());
      EXPECT_EQ(std::clamp<int64_t>(x, -32768, 32767), at.x);
      EXPECT_EQ(std::clamp<int64_t>(y, -32768, 32767), at.y);
    }
    // The renderer's ray through a pixel meets the pixel again.
    const double px = 17.5 + i * 3, py = 400.5 - i;
    double d[3];
    MkCameraRay(mk, px, py, d);
    int64_t x = 0, y = 0;
    ASSERT_TRUE(MkCameraProject(mk, mk.EyeX() + 20 * d[0], mk.EyeY() + 20 * d[1],
                                mk.EyeZ() + 20 * d[2], &x, &y));
    EXPECT_NEAR(static_cast<double>(x), px, 1.0);
    EXPECT_NEAR(static_cast<double>(y), py, 1.0);
  }
}

TEST(PhotoDatabaseFile, DamagedFilesAreRefusedWithTheirReason) {
  const std::vector<uint8_t> good =
      MkEncodePhotoDatabase(3, MkPlaceCameras(MkGetDemoCourse().holes[2]));
  const auto with = [&](auto change) {
    std::vector<uint8_t> f = good;
    change(f);
    return f;
  };
  const auto put16 = [](std::vector<uint8_t>& f, size_t at, int v) {
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "shorter than its header"},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 11), "shorter than its header"},
      {"last record cut", std::vector<uint8_t>(good.begin(), good.end() - 1), "record count"},
      {"count too big", with([&](auto& f) { put16(f, 6, good.size()); }), "record count"},
      {"no records", with([&](auto& f) { put16(f, 6, 0); }), "no photographs"},
      {"negative count", with([&](auto& f) { put16(f, 6, 0x8001); }), "no photographs"},
      // The first record with the last: neighbours may share an eye z, the ends do not.
      {"out of z order", with([&](auto& f) { std::swap_ranges(f.begin() + 12, f.begin() + 46, f.end() - 34); }),
       "not sorted"},
      {"number twice", with([&](auto& f) { put16(f, 46, f[12] | (f[13] << 8)); }), "twice"},
      {"no scale", with([&](auto& f) { std::fill(f.begin() + 12 + 26, f.begin() + 12 + 30, 0); }),
       "projection scale"},
      {"no heading", with([&](auto& f) { std::fill(f.begin() + 12 + 18, f.begin() + 12 + 22, 0); }),
       "heading"},
  };
  for (const Case& c : cases) {
    u16 count = 77;
    char problem[256] = "";
    EXPECT_EQ(PhoCheckDatabase(c.file, "X:\\HOLE03.DBF", &count, problem, sizeof problem),
              kErrIncompatibleFile)
        << c.name;
    EXPECT_NE(std::strstr(problem, "X:\\HOLE03.DBF"), nullptr) << c.name << ": " << problem;
    EXPECT_NE(std::strstr(problem, c.reason), nullptr) << c.name << ": " << problem;
    EXPECT_EQ(count, 77) << c.name;
  }
  // Trailing bytes are not the database's business.
  std::vector<uint8_t> longer = good;
  longer.push_back(0xEE);
  u16 count = 0;
  char problem[256] = "";
  EXPECT_EQ(PhoCheckDatabase(longer, "X", &count, problem, sizeof problem), 0);
  // Garbled bytes anywhere: an answer, never a crash or a read past the file.
  std::mt19937 random(11);
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> f(good.begin(), good.begin() + random() % good.size());
    for (int k = 0; k < 6 && !f.empty(); ++k) f[random() % f.size()] = static_cast<uint8_t>(random());
    PhoCheckDatabase(f, "X", &count, problem, sizeof problem);
  }
}

// ---- loading ---------------------------------------------------------------------------------

TEST_F(PhotoTree, TheHolesDatabaseLoadsWithItsCamerasAndIndex) {
  SetPlayer();
  const MkHoleModel& model = MkGetDemoCourse().holes[4];
  LoadHole(5, model);
  const std::vector<MkCamera> cameras = MkPlaceCameras(model);
  EXPECT_EQ(PhoGetRecordCount(), cameras.size());
  EXPECT_EQ(CrsGetHoleRecord()->photoCount, cameras.size());
  for (const MkCamera& c : cameras) {
    const u16 photo = static_cast<u16>(c.photoNumber);
    CameraSlot camera;
    ASSERT_EQ(PhoGetCamera(photo, CrsGetHoleDataHandle(0), &camera), 0);
    EXPECT_EQ(camera.eye.x, c.eyeX);
    EXPECT_EQ(camera.scaleX, c.scaleX);
    WorldPos eye;
    EXPECT_EQ(PhoGetPhotoEye(photo, &eye), CamGetRecordYaw(&camera));
    EXPECT_EQ(eye.z, c.eyeZ);
  }
  PhoSetCameraFromPhoto(7);
  EXPECT_EQ(CamGetSlot(0)->eye.y, PhoGetCameraPtr(7)->eye.y);
  EXPECT_EQ(CamGetSlot(1)->scaleY, 2 * PhoGetCameraPtr(7)->scaleX);
  {
    SetPlayer(7);
    for (const MkCamera& c : cameras) {
      if (c.photoNumber == 7) {
        EXPECT_EQ(PhoGetCurrentPhotoField(), c.aimScreenX);
      }
    }
    SetPlayer();
  }
  CrushHeader header;
  MemHandle types = 0, offsets = 0;
  PhoGetIndex(&header, &types, &offsets);
  EXPECT_NE(types, 0);
  EXPECT_NE(offsets, 0);
  // The file names the photo loader and the renderer agree on.
  char name[256];
  PhoBuildPhotoPath(5, 12, name, sizeof name);
  EXPECT_STREQ(name, "D:\\TEEMARK\\course03\\HOLE05\\050012.JPG");
  PhoBuildIndexPath(5, name, sizeof name);
  EXPECT_STREQ(name, "D:\\TEEMARK\\course03\\HOLE05\\HOLE05.IND");
  // Keys carry the photo, hole and course; the view flag is left clear.
  PhotoKey key = 0;
  const WorldPos tee = Grounded(model.tees[3].x, model.tees[3].z);
  ASSERT_EQ(PhoFindPhotoKey(&tee, &key, kPhoKindOrdinary, 0), 0);
  EXPECT_EQ(PhoKeyHole(key), 5);
  EXPECT_EQ(PhoKeyCourse(key), 3);
  EXPECT_EQ(key & kPhoKeyViewFlag, 0u);
  PhoUpdateKeyFlag(&key);  // system option 2 is off: cleared
  EXPECT_EQ(key & kPhoKeyViewFlag, 0u);
}

TEST_F(PhotoTree, ADamagedDatabaseOnDiscEndsTheProgramNamingIt) {
  WriteDatabase(2, MkGetDemoCourse().holes[1]);
  std::string bytes = testsupport::ReadFile(DatabasePath(2));
  bytes.resize(bytes.size() - 20);
  testsupport::WriteFile(DatabasePath(2), bytes);
  CrsSetCurrentHole(2);
  HoleRecord* record = CrsGetHoleRecord();
  EXPECT_FATAL(PhoLoadDatabase(2, &record->blocks[1], &record->photoCount), 91);
  EXPECT_NE(CrashText().find("HOLE02.DBF is shorter than its record count says"), std::string::npos)
      << CrashText();
}

TEST_F(PhotoTree, AMissingDatabaseOrIndexEndsTheProgramNamingIt) {
  WriteDatabase(6, MkGetDemoCourse().holes[5]);
  CrsSetCurrentHole(4);
  HoleRecord* record = CrsGetHoleRecord();
  EXPECT_FATAL(PhoLoadDatabase(4, &record->blocks[1], &record->photoCount), 91);
  EXPECT_NE(CrashText().find("HOLE04.DBF"), std::string::npos) << CrashText();
  std::filesystem::remove(Path("cd/TEEMARK/course03/HOLE06/HOLE06.IND"));
  CrsSetCurrentHole(6);
  EXPECT_FATAL(PhoLoadDatabase(6, &record->blocks[1], &record->photoCount), 91);
  EXPECT_NE(CrashText().find("HOLE06.IND"), std::string::npos) << CrashText();
}

TEST_F(PhotoTree, AskingForAPhotoTheDatabaseLacksIsFatal) {
  LoadHole(1, MkGetDemoCourse().holes[0]);
  EXPECT_FATAL(PhoGetRecordIndex(998), 91);
  EXPECT_EQ(CrashText(), "Unable to find photo offset from photo number!");
  CrsFreeHole();
  EXPECT_FATAL(PhoGetRecordIndex(1), 91);
  EXPECT_EQ(CrashText(), "Photo database not loaded, or memory corrupted!");
}

// ---- the choice on the demo course ---------------------------------------------------------------

// Every tee and every point of the green of every hole get a photograph that shows the golfer
// well (the rest of the ground is shown where balls stop most, not everywhere). The holes are made flat here, so that this holds whichever ground module
// answers the heights; the next test runs on the demo ground itself.
TEST_F(PhotoTree, EveryTeeAndGreenPointGetsAGoodPhotographOnFlattenedHoles) {
  SetPlayer();
  for (const MkHoleModel& demo : MkGetDemoCourse().holes) {
    const MkHoleModel hole = Flattened(demo);
    const u8 number = static_cast<u8>(hole.number);
    LoadHole(number, hole);
    for (const MkPoint& point : PlayPoints(hole)) {
      const WorldPos p = Grounded(point.x, point.z);
      const std::string where =
          "hole " + std::to_string(number) + " at " + std::to_string(point.x) + "," +
          std::to_string(point.z);
      u16 photo = 0;
      ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0), 0) << where;
      EXPECT_LE(photo, kMkOrdinaryPhotoLimit);
      ExpectShows(photo, p, where);
    }
  }
}

// Degrees between the line from the point to the pin and the view from the photograph's eye
// to the point, worked here from the two bearings alone (atan2(dx, -dz) each).
double DegreesAcrossTheLine(u16 photo, const WorldPos& p) {
  WorldPos pin;
  CrsGetPinPos(&pin);
  const CameraSlot* camera = PhoGetCameraPtr(photo);
  const double aim = std::atan2(static_cast<double>(pin.x) - p.x, static_cast<double>(p.z) - pin.z);
  const double view = std::atan2(static_cast<double>(p.x) - camera->eye.x,
                                 static_cast<double>(camera->eye.z) - p.z);
  double d = (aim - view) * 180 / 3.14159265358979;
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return std::abs(d);
}

TEST_F(PhotoTree, EveryTeeAndGreenPointGetsAGoodPhotographOnTheDemoGround) {
  ASSERT_TRUE(UseGround(MkGetDemoCourse().holes[0]));
  SetPlayer();
  for (const MkHoleModel& hole : MkGetDemoCourse().holes) {
    const u8 number = static_cast<u8>(hole.number);
    LoadHole(number, hole);
    const std::vector<MkCamera> cameras = MkPlaceCameras(hole);
    for (const MkPoint& point : PlayPoints(hole)) {
      const WorldPos p = Grounded(point.x, point.z);
      const std::string where = "hole " + std::to_string(number) + " at " +
                                std::to_string(point.x) + "," + std::to_string(point.z);
      u16 photo = 0;
      ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0), 0) << where;
      // The choice skips a view more than 50 whole degrees across the line (the angle is
      // truncated, so anything under 51 passes).
      EXPECT_LT(DegreesAcrossTheLine(photo, p), 51.0) << where << ", photograph " << photo;
      ExpectShows(photo, p, where);
      EXPECT_TRUE(SomeViewLooksAlongTheLine(hole, cameras, point)) << where;
    }
  }
}

TEST(PhotoPlacement, EveryGreenAndTeePointIsShownLookingTowardThePin) {
  // The placement's promise on the model's own ground, for every point it promises to show,
  // checked with the game's rules as they stand (10 pixels, 32 m, 50 degrees).
  for (const MkHoleModel& hole : MkGetDemoCourse().holes) {
    const std::vector<MkCamera> cameras = MkPlaceCameras(hole);
    for (const MkPoint& p : PlayPoints(hole)) {
      EXPECT_TRUE(SomeViewLooksAlongTheLine(hole, cameras, {p.x, p.z}))
          << "hole " << hole.number << " at " << p.x << "," << p.z;
    }
  }
}

TEST_F(PhotoTree, PositionsBeyondTheCamerasInZGetNoPhotograph) {
  SetPlayer();
  const MkHoleModel& model = MkGetDemoCourse().holes[8];
  LoadHole(9, model);
  i32 lowest = 0x7FFFFFFF, highest = -0x7FFFFFFF;
  for (const MkCamera& c : MkPlaceCameras(model)) {
    lowest = std::min(lowest, c.eyeZ);
    highest = std::max(highest, c.eyeZ);
  }
  for (const i32 z : {highest + 33 * kMetre, lowest - 33 * kMetre}) {
    WorldPos p = Grounded(model.pin.x, z / 65536.0);
    u16 photo = 4321;
    EXPECT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0), kErrNoPhotoForPosition);
    EXPECT_EQ(PhoFindForPosition(&p, &photo, kPhoKindBall, 0), kErrNoPhotoForPosition);
    EXPECT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary | kPhoKindAskAny, 0),
              kErrNoPhotoForPosition);
    EXPECT_EQ(photo, 4321);
  }
  // The choice gives back what it borrowed: camera slot 0, the ball, and "MemLock" (an
  // allocation would be fatal under a hold).
  PhoSetCameraFromPhoto(3);
  const CameraSlot before = *CamGetSlot(0);
  const WorldPos ball{1, 2, 3};
  PlrSetBallPosition(&ball);
  const WorldPos tee = Grounded(model.tees[1].x, model.tees[1].z);
  u16 photo = 0;
  ASSERT_EQ(PhoFindForPosition(&tee, &photo, kPhoKindOrdinary, 2), 0);
  EXPECT_EQ(std::memcmp(CamGetSlot(0), &before, sizeof before), 0);
  WorldPos after;
  PlrGetBallPosition(&after);
  EXPECT_EQ(after.x, 1);
  EXPECT_EQ(after.z, 3);
  MemHandle block = 0;
  EXPECT_EQ(MemAllocateMemory(16, &block, static_cast<void**>(nullptr), MID_PHOTO, 0), 0);
  MemFreeMemory(&block);
  EXPECT_EQ(PhoFindForPosition(&tee, &photo, kPhoKindOrdinary | kPhoKindAskAny, 0), 0);
}

// ---- the rules on small databases ----------------------------------------------------------------

class ChoiceRules : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    CamInit();
    CrsInit();
    ground_ = Grounded(0, 0).y;
    HoleRecord* hole = CrsGetHoleRecord();
    hole->pin = {0, ground_, -200 * kMetre};
    hole->photoParams = {999, 0};
  }
  void TearDown() override {
    PlrClearAll(1);
    CrsShutdown();
  }

  // A camera `height` m over the ground at (x, z) looking along -z, level.
  PhotoDbRecord Camera(u16 number, double x, double z, double height = 3.0) const {
    const double y = ground_ / 65536.0;
    MkCamera c = MkMakeCamera(x, y + height, z, x, y + height, z - 30);
    c.photoNumber = number;
    return FromMk(c);
  }
  void Use(const std::vector<PhotoDbRecord>& records) {
    HoleRecord* hole = CrsGetHoleRecord();
    MemFreeMemory(&hole->blocks[kCrsHoleBlockPhotoDatabase]);
    u8* block = nullptr;
    ASSERT_EQ(MemAllocateMemory(static_cast<u32>(records.size() * kPhoRecordBytes),
                                &hole->blocks[kCrsHoleBlockPhotoDatabase], &block, MID_PHOTO, 0),
              0);
    for (size_t i = 0; i < records.size(); ++i) {
      PhoEncodeRecord(records[i],
                      std::span<u8, kPhoRecordBytes>(block + i * kPhoRecordBytes, kPhoRecordBytes));
    }
    hole->photoCount = static_cast<u16>(records.size());
  }
  WorldPos At(double x, double z) const { return {Fixed(x), ground_, Fixed(z)}; }

  i32 ground_ = 0;
};

TEST_F(ChoiceRules, EqualCostsKeepTheEarlierRecord) {
  SetPlayer();
  // Two cameras in the same place: the same cost for every position.
  Use({Camera(40, -3, 0), Camera(12, -3, 0), Camera(25, -3, 0)});
  const WorldPos p = At(0, -12);
  u16 photo = 0;
  ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0), 0);
  EXPECT_EQ(photo, 40);
  ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindBall, 0), 0);
  EXPECT_EQ(photo, 40);
  // The current view ranks the player's photograph among the three: the second is rank 2.
  SetPlayer(12);
  ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindCurrent, 0), 0);
  EXPECT_EQ(photo, 12);
  EXPECT_EQ(PhoGetLastRank(), 2);
  EXPECT_EQ(PhoGetViewRank(), 0);  // his ball is not where the test asked
  // The next view moves on one, and past the third comes back to the first.
  ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindNext, 0), 0);
  EXPECT_EQ(photo, 25);
  EXPECT_EQ(PhoGetLastRank(), 3);
  SetPlayer(25);
  ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindNext, 0), 0);
  EXPECT_EQ(photo, 40);
}

TEST_F(ChoiceRules, TheNextViewWithOnePhotographGivesItAgainAtRankZero) {
  Use({Camera(3, -3, 0), Camera(4, 200, 10)});  // the second is far off in x
  SetPlayer(3);
  const WorldPos p = At(0, -12);
  u16 photo = 0;
  ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindNext, 0), 0);
  EXPECT_EQ(photo, 3);
  EXPECT_EQ(PhoGetLastRank(), 0);
}

TEST_F(ChoiceRules, APositionTenPixelsFromAnEdgeIsRejected) {
  Use({Camera(1, 0, 0)});
  SetPlayer();
  CameraSlot camera = Camera(1, 0, 0).camera;
  CamSetSlot(&camera, 0);
  // Walk the position across the left edge of the frame, 20 m in front, and find where its
  // screen x becomes 10 and 11.
  for (const i16 wanted : {10, 11}) {
    WorldPos p = At(0, -20);
    CamScreenPoint at;
    for (p.x = -20 * kMetre;; p.x += 64) {
      CamSetSlot(&camera, 0);
      CamProjectPoint(&p, &at, 0);
      if (at.x >= wanted) break;
    }
    ASSERT_EQ(at.x, wanted);
    u16 photo = 0;
    EXPECT_EQ(PhoFindForPosition(&p, &photo, kPhoKindBall, 0),
              wanted == 10 ? kErrNoPhotoForPosition : 0)
        << wanted;
  }
  // Nearer than 4 m in front is skipped whatever the frame says.
  const WorldPos near = At(0, -3.9);
  u16 photo = 0;
  EXPECT_EQ(PhoFindForPosition(&near, &photo, kPhoKindBall, 0), kErrNoPhotoForPosition);
}

TEST_F(ChoiceRules, TheGolferMustStandWithHisSwingInsideTheFrame) {
  Use({Camera(1, 0, 0)});
  // 12 m in front and a little left of the middle: a right-handed swing reaches off the
  // left edge, a left-handed one fits.
  WorldPos p = At(-4.5, -12);
  u16 photo = 0;
  SetPlayer();
  EXPECT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0), kErrNoPhotoForPosition);
  EXPECT_EQ(PhoFindForPosition(&p, &photo, kPhoKindBall, 0), 0);
  SetPlayer(0, 0);  // left-handed
  EXPECT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0), 0);
  // Too near to be drawn (5 m: 157 per cent) is refused too, though the ball shows.
  Use({Camera(1, 0, 0, 1.0)});
  SetPlayer();
  p = At(0.5, -5.0);
  EXPECT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0), kErrNoPhotoForPosition);
  EXPECT_EQ(PhoFindForPosition(&p, &photo, kPhoKindBall, 0), 0);
}

TEST_F(ChoiceRules, AGolferInFrontOfThePinCostsTheView) {
  // Both cameras show the golfer at the same size; in the first he stands between the camera
  // and the pin, in the second the pin stands clear of his swing. The second wins though it
  // comes later.
  HoleRecord* hole = CrsGetHoleRecord();
  hole->pin = At(0, -25);
  Use({Camera(1, 1.5, 0), Camera(2, 5.0, 0)});
  SetPlayer();
  const WorldPos p = At(2.5, -12);
  u16 photo = 0;
  ASSERT_EQ(PhoFindForPosition(&p, &photo, kPhoKindOrdinary, 0), 0);
  EXPECT_EQ(photo, 2);
}

TEST_F(ChoiceRules, PositionInViewTellsOnScreenFromOffScreen) {
  Use({Camera(1, 0, 0)});
  PhoSetCameraFromPhoto(1);
  const WorldPos ahead = At(0, -12);
  const WorldPos behind = At(0, 12);
  const WorldPos aside = At(-40, -12);
  EXPECT_EQ(PhoIsPositionInView(0, &ahead, 0), 1);
  EXPECT_EQ(PhoIsPositionInView(0, &behind, 0), 0);
  EXPECT_EQ(PhoIsPositionInView(0, &aside, 0), 0);
}

TEST(PhotoKeys, FieldsGoWhereTheyBelong) {
  const PhotoKey key = PhoMakeKey(0xBEEF, 17, 203);
  EXPECT_EQ(PhoKeyPhoto(key), 0xBEEF);
  EXPECT_EQ(PhoKeyHole(key), 17);
  EXPECT_EQ(PhoKeyCourse(key), 203);
  EXPECT_EQ(key >> 16, (17u | (203u << 5)));
  EXPECT_EQ(PhoKeyHole(PhoMakeKey(1, 40, 3)), 40 & 31);
}

}  // namespace
