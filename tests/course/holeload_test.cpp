// A whole hole of the demo course loaded as the game loads it (landscape, collision lists and
// solids, borders, hole file, photo database, first photograph), and the landscape's walk of a
// screen ray to the ground, checked against a fine march along the same ray.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "course/borders.h"
#include "cameras.h"
#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/prefetch.h"
#include "core/setup.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/depth.h"
#include "course/landscape.h"
#include "scene/photocache.h"
#include "scene/photodb.h"
#include "scene/sky.h"
#include "course/solids.h"
#include "support/process.h"
#include "coursemodel.h"
#include "play/player.h"
#include "platform/files.h"
#include "terrainfiles.h"
#include "play/courseplay.h"

namespace {

constexpr i32 kMetre = 0x10000;

CameraSlot SlotOf(const MkCamera& c) {
  CameraSlot slot;
  slot.eye = {c.eyeX, c.eyeY, c.eyeZ};
  slot.yawSin = c.yawSin;
  slot.yawCos = c.yawCos;
  slot.pitchSin = c.pitchSin;
  slot.pitchCos = c.pitchCos;
  slot.scaleX = c.scaleX;
  slot.scaleY = c.scaleY;
  return slot;
}

// ---- a whole hole ------------------------------------------------------------------------------

class DemoHoleLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    // The borders are read from aidata\ of the start folder.
    testsupport::LinkTree(TEEMARK_DATA_DIR, tree_);
    std::filesystem::current_path(tree_.path());
    fs::ClearDrives();
    fs::SetDriveRoot('C', tree_.path(), fs::DriveClass::Fixed);
    fs::SetDriveRoot('D', tree_ / "cd", fs::DriveClass::CdRom);
    GcfSetDataPath(0, "C:\\DATA\\");
    GcfSetDataPath(2, "C:\\coursexx\\");
    GcfSetDataPath(7, "D:\\TEEMARK\\");
    SetupSetCourseInstalled(3, 1);
    CamInit();
    PrefInit();
    SplBuildCurveTable();
    CrsInit();
    PhoInitCache();
  }
  void TearDown() override {
    PlrClearAll(1);
    PhoFreeCache();
    SplFreeDepthSlots();
    SkyFree();
    CrsShutdown();
    PrefFree();
    GcfSetDataPath(0, "");
    GcfSetDataPath(2, "");
    GcfSetDataPath(7, "");
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
    std::filesystem::current_path(previous_);
  }

  // A new player in the table: the hole loader puts him on the tee and chooses his photograph.
  void AddNewPlayer() {
    PlrResetAll();
    PlrAddPlayerFromDetails();
  }

  testsupport::TempFolder tree_;
  std::filesystem::path previous_;
};

TEST_F(DemoHoleLoad, TheFirstHoleLoadsWithLandscapeDatabaseSolidsAndPhotograph) {
  CrsLoadCourseData(3);
  ASSERT_EQ(CrsGetCurrentCourse(), 3u);
  const MkHoleModel& model = MkGetDemoCourse().holes[0];
  const std::vector<MkCamera> cameras = MkPlaceCameras(model);
  AddNewPlayer();
  CrsSetCurrentHole(1);
  ASSERT_EQ(CrsLoadHole(), 0);

  // The landscape: the model's ground under the pin, which the hole file's pin stands on.
  const HoleRecord* hole = CrsGetHoleRecord();
  EXPECT_EQ(SplHasLandscape(), 1);
  EXPECT_NE(hole->blocks[kCrsHoleBlockLandscape], 0);
  const MkLandscape land = MkBuildLandscape(model);
  EXPECT_NEAR(hole->pin.y / 65536.0, MkLandscapeHeight(land, model.pin.x, model.pin.z), 0.001);
  EXPECT_EQ(BorderHasNoData(), 0);

  // The photo database with every camera, its index open for the loader.
  EXPECT_NE(hole->blocks[kCrsHoleBlockPhotoDatabase], 0);
  EXPECT_EQ(hole->photoCount, cameras.size());
  EXPECT_EQ(PhoGetRecordCount(), cameras.size());

  // The solids the landscape loader handed over.
  EXPECT_EQ(ColGetLoadedHole(), 1);
  EXPECT_GE(ColGetCollCount(), 1);
  EXPECT_EQ(ColGetBmapCount(), model.objects.size());

  // The first photograph: decoded, with its depth image, current, its camera in slot 0.
  PhotoKey key = 0;
  PhoGetCurrentKey(&key);
  const u16 first = PlrGetPhotoNumber();
  ASSERT_NE(first, 0);
  EXPECT_EQ(PlrGetLie(), 0x8003);  // on the tee, in play
  EXPECT_EQ(key & ~kPhoKeyViewFlag, PhoMakeKey(first, 1, 3));
  const PhotoCacheSlot* slot = PhoFindCacheSlot(key);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(MemGetSizeofMemoryBlock(slot->picture), 640u * 480u * 2u);
  EXPECT_NE(slot->depth, 0);
  EXPECT_NE(*SplGetDepthSlotHandle(0), 0);
  EXPECT_EQ(PrefGetCount(), 0);
  EXPECT_EQ(FilGetOpenHandleCount(), 0);
  EXPECT_EQ(CamGetSlot(0)->eye.z, PhoGetCameraPtr(first)->eye.z);

  // The next hole replaces landscape, database and solids; the cached photograph of the first
  // stays, named by its hole.
  CrsSetCurrentHole(2);
  ASSERT_EQ(CrsLoadHole(), 0);
  EXPECT_EQ(ColGetLoadedHole(), 2);
  EXPECT_EQ(ColGetBmapCount(), MkGetDemoCourse().holes[1].objects.size());
  EXPECT_EQ(CrsGetHoleRecord()->photoCount, MkPlaceCameras(MkGetDemoCourse().holes[1]).size());
  PhoGetCurrentKey(&key);
  ASSERT_NE(PlrGetPhotoNumber(), 0);
  EXPECT_EQ(PlrGetHole(), 2);
  EXPECT_EQ(key & ~kPhoKeyViewFlag, PhoMakeKey(PlrGetPhotoNumber(), 2, 3));
  EXPECT_NE(PhoFindCacheSlot(PhoMakeKey(first, 1, 3)), nullptr);
  CrsFreeHole();
  EXPECT_EQ(ColGetLoadedHole(), kColNoHole);
}

TEST_F(DemoHoleLoad, WithNobodyOnTheTeeNoPhotographIsLoaded) {
  CrsLoadCourseData(3);
  CrsSetCurrentHole(3);
  ASSERT_EQ(CrsLoadHole(), 0);
  EXPECT_EQ(ColGetLoadedHole(), 3);
  EXPECT_GT(CrsGetHoleRecord()->photoCount, 0);
  for (u16 i = 0; i < PhoGetCacheSlotCount(); ++i) EXPECT_EQ(PhoGetCacheSlot(i)->picture, 0);
  CrsFreeHole();
}

// ---- the ray walk ------------------------------------------------------------------------------

class RayWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    CamInit();
    SplBuildCurveTable();
    const std::vector<uint8_t> bytes = MkEncodeLandscape(MkBuildLandscape(Hole()));
    ASSERT_EQ(SplUseLandscape(bytes, "demo hole 1"), 1);
    cameras_ = MkPlaceCameras(Hole());
  }
  void TearDown() override { SplFreeLandscape(); }

  static const MkHoleModel& Hole() { return MkGetDemoCourse().holes[0]; }

  // The far end of the screen point's ray, 800 m deep in the camera's view.
  static WorldPos FarPoint(CamScreenPoint screen, i16 slot) {
    WorldPos far;
    far.z = -800 * kMetre;
    CamScreenToWorld(screen, &far, slot);
    return far;
  }

  // The first point of the segment under the ground, by a march in steps of 1 cm.
  static bool MarchToGround(const WorldPos& eye, const WorldPos& far, WorldPos* hit) {
    const f64 dx = static_cast<f64>(far.x) - eye.x;
    const f64 dy = static_cast<f64>(far.y) - eye.y;
    const f64 dz = static_cast<f64>(far.z) - eye.z;
    const f64 length = std::sqrt(dx * dx + dy * dy + dz * dz) / kMetre;
    const int steps = static_cast<int>(length * 100);
    for (int i = 1; i <= steps; ++i) {
      const f64 t = static_cast<f64>(i) / steps;
      WorldPos p{static_cast<i32>(eye.x + dx * t), static_cast<i32>(eye.y + dy * t),
                 static_cast<i32>(eye.z + dz * t)};
      const i32 ground = SplGetGroundHeight(&p);
      if (ground == kSplOffLandscapeHeight) return false;
      if (p.y < ground) {
        *hit = p;
        return true;
      }
    }
    return false;
  }

  std::vector<MkCamera> cameras_;
};

f64 Distance(const WorldPos& a, const WorldPos& b) {
  const f64 dx = (static_cast<f64>(a.x) - b.x) / kMetre;
  const f64 dy = (static_cast<f64>(a.y) - b.y) / kMetre;
  const f64 dz = (static_cast<f64>(a.z) - b.z) / kMetre;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST_F(RayWalk, ScreenRaysOfADemoCameraMeetTheGroundWhereAFineMarchDoes) {
  int checked = 0;
  for (const MkCamera& camera : cameras_) {
    if (camera.reverse || checked >= 40) continue;
    const CameraSlot slot = SlotOf(camera);
    CamSetSlot(&slot, 0);
    for (CamScreenPoint screen : {CamScreenPoint{320, 300}, CamScreenPoint{80, 420},
                                  CamScreenPoint{560, 380}, CamScreenPoint{320, 470}}) {
      SCOPED_TRACE("photo " + std::to_string(camera.photoNumber) + " at " +
                   std::to_string(screen.x) + "," + std::to_string(screen.y));
      const WorldPos far = FarPoint(screen, 0);
      WorldPos expected;
      if (!MarchToGround(slot.eye, far, &expected)) continue;
      WorldPos found = far;
      ASSERT_EQ(SplFindGroundAlongRay(0, &found, nullptr), 1);
      const f64 range = Distance(slot.eye, expected);
      EXPECT_LT(Distance(found, expected), std::max(0.25, range * 0.01)) << "range " << range;
      // The point found lies on the ground and on the ray: it projects back to its pixel.
      EXPECT_EQ(found.y, SplGetGroundHeight(&found));
      CamScreenPoint back;
      ASSERT_EQ(CamProjectPoint(&found, &back, 0), 0);
      EXPECT_NEAR(back.x, screen.x, 2);
      EXPECT_NEAR(back.y, screen.y, 2);
      ++checked;
    }
  }
  EXPECT_GE(checked, 40);
}

TEST_F(RayWalk, TheHighestGroundOnScreenAlongARay) {
  const MkCamera& camera = cameras_.front();
  const CameraSlot slot = SlotOf(camera);
  CamSetSlot(&slot, 0);
  // Along the view axis, from the eye to 400 m ahead at the eye's height.
  WorldPos far{0, 0, -400 * kMetre};
  CamCameraToWorld(&far, &far, 0);
  far.y = slot.eye.y;
  i16 row = 0;
  WorldPos kept = far;
  ASSERT_EQ(SplFindGroundAlongRay(0, &kept, &row), 1);
  EXPECT_EQ(kept.x, far.x);  // the far point is left alone
  EXPECT_EQ(kept.z, far.z);
  // The ground at the nodes projects no higher than the fine samples' highest, and the walk's
  // nodes every few metres come within a few rows of it.
  i32 best = 480;
  for (int i = 1; i <= 4000; ++i) {
    const f64 t = i / 4000.0;
    WorldPos p{static_cast<i32>(slot.eye.x + (static_cast<f64>(far.x) - slot.eye.x) * t), 0,
               static_cast<i32>(slot.eye.z + (static_cast<f64>(far.z) - slot.eye.z) * t)};
    p.y = SplGetGroundHeight(&p);
    if (p.y == kSplOffLandscapeHeight) continue;
    CamScreenPoint at;
    if (CamProjectPoint(&p, &at, 0) != -1) best = std::min<i32>(best, at.y);
  }
  EXPECT_GE(row, best);
  EXPECT_LE(row, best + 4);
}

TEST_F(RayWalk, RaysThatFindNoGround) {
  const CameraSlot base = SlotOf(cameras_.front());
  CamSetSlot(&base, 0);
  // Up into the sky.
  WorldPos far = FarPoint({320, 5}, 0);
  far.y = base.eye.y + 300 * kMetre;
  WorldPos kept = far;
  EXPECT_EQ(SplFindGroundAlongRay(0, &kept, nullptr), 0);
  EXPECT_EQ(kept.x, far.x);
  EXPECT_EQ(kept.y, far.y);
  EXPECT_EQ(kept.z, far.z);

  // A camera under the ground at its own position.
  CameraSlot buried = base;
  buried.eye.y = SplGetGroundHeight(&base.eye) - kMetre;
  CamSetSlot(&buried, 1);
  far = FarPoint({320, 400}, 1);
  i16 row = 0;
  EXPECT_EQ(SplFindGroundAlongRay(1, &far, nullptr), 0);
  EXPECT_EQ(SplFindGroundAlongRay(1, &far, &row), 0);
  EXPECT_EQ(row, 480);

  // A camera off the landscape, and a slot that does not exist.
  CameraSlot away = base;
  away.eye.x = 30000 * kMetre;
  CamSetSlot(&away, 2);
  far = FarPoint({320, 400}, 2);
  EXPECT_EQ(SplFindGroundAlongRay(2, &far, nullptr), 0);
  EXPECT_EQ(SplFindGroundAlongRay(9, &far, nullptr), 0);
  EXPECT_EQ(SplFindGroundAlongRay(-1, &far, nullptr), 0);

  // No landscape at all.
  SplFreeLandscape();
  far = FarPoint({320, 400}, 0);
  EXPECT_EQ(SplFindGroundAlongRay(0, &far, nullptr), 0);
}

// The camera module's screen-to-ground query walks the same ray.
TEST_F(RayWalk, TheCameraFindsTheGroundUnderAScreenPoint) {
  const CameraSlot slot = SlotOf(cameras_.front());
  CamSetSlot(&slot, 0);
  WorldPos ground;
  CamScreenToGround({320, 400}, &ground, 0);
  EXPECT_EQ(ground.y, SplGetGroundHeight(&ground));
  CamScreenPoint back;
  ASSERT_EQ(CamProjectPoint(&ground, &back, 0), 0);
  EXPECT_NEAR(back.y, 400, 2);
}

}  // namespace
