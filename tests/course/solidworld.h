// A hole of hand-made solids on level ground, for the tests of the ball path, the view lists,
// the depth masks and the swing-space test: the solids are written with mkdata's own encoders,
// their pictures into a temporary disc folder, and loaded through the game's loader. Course 3,
// hole 5; ground at 0 m everywhere; the pin far away unless a test puts it somewhere.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/pending.h"
#include "scene/flag.h"
#include "course/camera.h"
#include "course/course.h"
#include "course/landscape.h"
#include "course/materials.h"
#include "course/solids.h"
#include "scene/viewsolids.h"
#include "materials.h"
#include "platform/files.h"
#include "solids.h"
#include "support/process.h"
#include "terrainfiles.h"

namespace solidworld {

inline i32 Fix(double metres) { return static_cast<i32>(std::lround(metres * 65536.0)); }
inline WorldPos At(double x, double y, double z) { return {Fix(x), Fix(y), Fix(z)}; }

inline MemHandle Block(const std::vector<uint8_t>& bytes) {
  MemHandle handle = 0;
  void* data = nullptr;
  EXPECT_EQ(MemAllocateMemory(static_cast<u32>(bytes.size()), &handle, &data, MID_FILELOAD, 0), 0);
  std::memcpy(data, bytes.data(), bytes.size());
  return handle;
}

template <typename T>
T* Pointer(MemHandle handle) {
  T* p = nullptr;
  EXPECT_EQ(MemGetPointerFromID(handle, &p), 0);
  return p;
}

// A picture of one value everywhere.
inline MkShapePicture Filled(uint16_t kind, uint16_t number, int width, int height, uint8_t value) {
  MkShapePicture shape;
  shape.kind = kind;
  shape.number = number;
  shape.width = width;
  shape.height = height;
  shape.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), value);
  return shape;
}

// An upright picture, its foot at (x, y, z), turning to the camera unless a heading is given.
inline MkPictureSolid Picture(uint16_t number, double x, double y, double z, double height,
                              double halfWidth, uint8_t a = kMkMaterialFoliage,
                              uint8_t b = kMkMaterialWood) {
  MkPictureSolid p;
  p.kind = kMkSolidTree;
  p.number = number;
  p.height = height;
  p.halfWidth = halfWidth;
  p.position = {x, y, z};
  p.materialA = a;
  p.materialB = b;
  return p;
}

// A primitive of the COLL table.
inline MkCollSolid Primitive(uint16_t kind, std::array<double, 3> scale, std::array<double, 3> at,
                             uint8_t material, std::array<double, 3> rotation = {0, 0, 0}) {
  MkCollSolid s;
  s.kind = kind;
  s.scale = scale;
  s.position = at;
  s.material = material;
  s.rotation = rotation;
  return s;
}

class SolidWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(root_ / "run");
    std::filesystem::create_directories(root_ / "cd/TEEMARK/course03/HOLE05");
    std::filesystem::current_path(root_ / "run");  // where a fatal error writes error.txt
    fs::ClearDrives();
    fs::SetDriveRoot('C', root_.path(), fs::DriveClass::Fixed);
    fs::SetDriveRoot('D', root_ / "cd", fs::DriveClass::CdRom);
    GcfSetDataPath(7, "D:\\TEEMARK\\");
    ColParseMaterials(MkMaterialsText());
    CrsSetCurrentCourse(3);
    CrsSetCurrentHole(5);
    const std::vector<uint8_t> land = MkEncodeLandscape(MkBuildNeutralLandscape());
    SplUseLandscape(land, "FLAT.LND");
    CrsGetHoleRecord()->pin = At(0, 0, -900);
    CamInit();
    FlgSetShownForTests(1);
  }
  void TearDown() override {
    ColFreeHoleSolids();
    SplFreeLandscape();
    FlgSetShownForTests(1);
    GcfSetDataPath(7, "");
    fs::ClearDrives();
    fs::SetDriveRoot('C', "/", fs::DriveClass::Fixed);
    std::filesystem::current_path(previous_);
  }

  // Writes the pictures and loads the tables (the pole first: pass what follows it).
  void Load(MkHoleSolids solids) {
    if (solids.coll.empty() || solids.coll.front().kind != kMkSolidCylinder) {
      MkHoleSolids withPole = MkBuildNeutralSolids();
      withPole.coll.front().position = {0, 1.15, -900};
      for (MkCollSolid& s : solids.coll) withPole.coll.push_back(s);
      withPole.vertices = solids.vertices;
      withPole.faceWords = solids.faceWords;
      withPole.pictures = solids.pictures;
      withPole.shapes = solids.shapes;
      solids = withPole;
    }
    for (const MkShapePicture& shape : solids.shapes) {
      const std::vector<uint8_t> bytes = MkEncodeShape(shape);
      testsupport::WriteFile(root_ / ("cd/TEEMARK/course03/HOLE05/" +
                                      MkShapeFileName(shape.kind, shape.number)),
                             std::string(bytes.begin(), bytes.end()));
    }
    ColFreeHoleSolids();
    ColLoadHoleSolids(Block(MkEncodeCollTable(solids)), Block(MkEncodePictureTable(solids.pictures)),
                      Block({0xFF, 0xFF}), Block({0xFF, 0xFF}));
    ASSERT_EQ(ColGetLoadedHole(), 5);
  }

  // Camera slot 0 at the eye looking at the target, 640 x 480.
  void Look(WorldPos eye, WorldPos target, f32 fov = 0.8f) {
    CamSetFromEyeTarget(&eye, &target, fov, 0);
  }

  testsupport::TempFolder root_;
  std::filesystem::path previous_;
};

}  // namespace solidworld
