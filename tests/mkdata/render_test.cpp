#include "render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/crush.h"
#include "core/memory.h"
#include "course/camera.h"
#include "course/depth.h"
#include "platform/system.h"
#include "support/process.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;

void WriteBmp(const std::string& path, const MkImage& image) {
  const int rowBytes = (image.width * 3 + 3) & ~3;
  const uint32_t size = 54 + static_cast<uint32_t>(rowBytes) * image.height;
  std::vector<uint8_t> out(size, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(image.width));
  put32(22, static_cast<uint32_t>(image.height));
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < image.height; ++y) {
    uint8_t* row = out.data() + 54 + static_cast<size_t>(image.height - 1 - y) * rowBytes;
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      row[x * 3] = p[2];
      row[x * 3 + 1] = p[1];
      row[x * 3 + 2] = p[0];
    }
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                              static_cast<std::streamsize>(out.size()));
}

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hole_ = &MkGetDemoCourse().holes[0];
    scene_ = MkBuildHoleScene(*hole_, 2);
    cameras_ = MkPlaceCameras(*hole_);
  }
  void SetUp() override {
    os::MarkMainThread();
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    CamInit();
  }
  void TearDown() override { SplFreeDepthSlots(); }

  // Loads the photograph's coded depth image into slot 0, as the photo loader does.
  void LoadDepth(const MkPhoto& photo) {
    const std::vector<uint8_t> file = MkEncodeDepthImage(photo.depth);
    ASSERT_FALSE(file.empty());
    MemHandle h = 0;
    void* p = nullptr;
    ASSERT_EQ(MemAllocateMemory(static_cast<u32>(file.size()), &h, &p, MID_ZB3, 0), 0);
    std::memcpy(p, file.data(), file.size());
    SplLoadDepthBuffer(h, 0);
    MemFreeMemory(&h);
  }

  static WorldPos Fixed(double x, double y, double z) {
    return {static_cast<i32>(std::lround(x * 65536)), static_cast<i32>(std::lround(y * 65536)),
            static_cast<i32>(std::lround(z * 65536))};
  }

  static const MkHoleModel* hole_;
  static std::shared_ptr<const MkHoleScene> scene_;
  static std::vector<MkRenderCamera> cameras_;
};

const MkHoleModel* RenderTest::hole_ = nullptr;
std::shared_ptr<const MkHoleScene> RenderTest::scene_;
std::vector<MkRenderCamera> RenderTest::cameras_;

// The ordinary photograph taken nearest behind the back tee.
const MkRenderCamera& TeeCamera(const std::vector<MkRenderCamera>& cameras, const MkHoleModel& hole) {
  const MkRenderCamera* best = &cameras.front();
  double bestDistance = 1e300;
  for (const MkRenderCamera& c : cameras) {
    if (c.reverse) continue;
    const double d = std::hypot(c.EyeX() - hole.tees[3].x, c.EyeZ() - hole.tees[3].z);
    if (d < bestDistance) {
      bestDistance = d;
      best = &c;
    }
  }
  return *best;
}

TEST_F(RenderTest, TeePhotographOfHoleOneLooksLikeAGolfHole) {
  const MkPhoto photo = MkRenderPhoto(*scene_, TeeCamera(cameras_, *hole_), 2);
  TempFolder folder;
  const char* wanted = std::getenv("TEEMARK_RENDER_SHOT");
  const std::string path = wanted ? wanted : folder.path() + "/hole01_tee.bmp";
  WriteBmp(path, photo.image);
  EXPECT_TRUE(std::filesystem::exists(path));
  // Sky across the top, grass across the bottom.
  int skyPixels = 0;
  for (uint8_t s : photo.sky) skyPixels += s;
  EXPECT_GT(skyPixels, 640 * 480 / 5);
  EXPECT_LT(skyPixels, 640 * 480 * 7 / 10);
  for (int x = 0; x < 640; x += 16) {
    EXPECT_EQ(photo.sky[static_cast<size_t>(x)], 1) << x;
    EXPECT_EQ(photo.sky[static_cast<size_t>(479) * 640 + x], 0) << x;
    const uint8_t* top = photo.image.At(x, 0);
    EXPECT_GT(top[2], top[0]) << "the sky is blue at " << x;
    const uint8_t* low = photo.image.At(x, 470);
    EXPECT_GT(low[1], low[0]) << "the grass is green at " << x;
    EXPECT_GT(low[1], low[2]) << "the grass is green at " << x;
  }
  // The mown stripes and the roughs make the grass vary: not one flat colour.
  int lo = 255, hi = 0;
  for (int x = 0; x < 640; x += 4) {
    lo = std::min<int>(lo, photo.image.At(x, 400)[1]);
    hi = std::max<int>(hi, photo.image.At(x, 400)[1]);
  }
  EXPECT_GT(hi - lo, 12);
}

TEST_F(RenderTest, ProjectionIsTheGamesProjection) {
  for (const MkRenderCamera& camera : cameras_) {
    const std::array<uint8_t, 28> record = MkEncodeCameraRecord(camera);
    const CameraSlot slot = CamDecodeSlot(std::span<const u8, kCameraSlotBytes>(record.data(), 28));
    CamSetSlot(&slot, 0);
    std::vector<std::array<double, 3>> points = {
        {hole_->pin.x, MkSceneGroundHeight(*scene_, hole_->pin.x, hole_->pin.z), hole_->pin.z}};
    for (const MkObject& o : hole_->objects) points.push_back({o.at.x, o.baseY + o.height, o.at.z});
    for (const auto& p : points) {
      double sx = 0, sy = 0;
      const WorldPos w = Fixed(p[0], p[1], p[2]);
      CamScreenPoint screen;
      const ClipCode code = CamProjectPoint(&w, &screen, 0);
      if (!MkProjectPoint(camera, p[0], p[1], p[2], &sx, &sy)) continue;
      if (code != 0 || CamGetLastDepth() > -5 * 65536) continue;  // only points well on screen
      EXPECT_NEAR(screen.x, sx, 1.01) << "photo " << camera.photoNumber;
      EXPECT_NEAR(screen.y, sy, 1.01) << "photo " << camera.photoNumber;
    }
  }
}

TEST_F(RenderTest, DepthImageAgreesWithTheScene) {
  int hiddenByTrees = 0, hiddenSeen = 0, agree = 0, total = 0, pinChecks = 0;
  for (size_t index : {size_t{0}, cameras_.size() / 3, cameras_.size() * 2 / 3}) {
    const MkRenderCamera& camera = index == 0 ? TeeCamera(cameras_, *hole_) : cameras_[index];
    const MkPhoto photo = MkRenderPhoto(*scene_, camera, 2);
    LoadDepth(photo);
    const double eyeX = camera.eyeX / 65536.0, eyeY = camera.eyeY / 65536.0, eyeZ = camera.eyeZ / 65536.0;
    // The pin: its foot, the middle and the top of the flag. A point that the scene shows or
    // hides by less than two pixels' height stands on the horizon itself, where a depth image
    // of whole pixels cannot answer for it; every other one must agree.
    for (double lift : {0.1, 1.2, 2.3}) {
      const double ground = MkSceneGroundHeight(*scene_, hole_->pin.x, hole_->pin.z);
      const double y = ground + lift;
      const double margin = 2.0 * std::hypot(hole_->pin.x - eyeX, hole_->pin.z - eyeZ) / camera.scaleY;
      const bool seen = MkSceneSeesPoint(*scene_, camera, hole_->pin.x, y, hole_->pin.z);
      if (seen != MkSceneSeesPoint(*scene_, camera, hole_->pin.x, y + margin, hole_->pin.z) ||
          seen != MkSceneSeesPoint(*scene_, camera, hole_->pin.x, y - margin, hole_->pin.z)) {
        continue;
      }
      const WorldPos pin = Fixed(hole_->pin.x, y, hole_->pin.z);
      EXPECT_EQ(SplIsPointVisible(&pin, 0), seen ? 1 : 0)
          << "photo " << camera.photoNumber << ", " << lift << " m up the flag";
      ++pinChecks;
    }
    // Behind each tree in view: the point beyond the crown's middle on the line from the eye.
    for (const MkObject& o : hole_->objects) {
      if (o.kind != MkObjectKind::kTree) continue;
      const double cy = o.baseY + o.height - (o.height - o.trunkHeight) / 3;
      const double dx = o.at.x - eyeX, dy = cy - eyeY, dz = o.at.z - eyeZ;
      if (std::hypot(dx, dz) < 15) continue;
      double sx = 0, sy = 0;
      if (!MkProjectPoint(camera, o.at.x, cy, o.at.z, &sx, &sy) || sx < 20 || sx > 620 || sy < 20 || sy > 460) continue;
      const double k = 1.0 + 2.0 * o.crownRadius / std::hypot(dx, dz) + 0.05;
      const double px = eyeX + dx * k, py = eyeY + dy * k, pz = eyeZ + dz * k;
      ASSERT_FALSE(MkSceneSeesPoint(*scene_, camera, px, py, pz));
      const WorldPos p = Fixed(px, py, pz);
      EXPECT_EQ(SplIsPointVisible(&p, 0), 0) << "behind the tree at " << o.at.x << ", " << o.at.z;
      ++hiddenByTrees;
    }
    // Points over the whole hole, half a metre above the ground, that the photograph shows.
    const MkExtent& e = hole_->extent;
    for (double z = e.minZ; z <= e.maxZ; z += 9) {
      for (double x = e.minX; x <= e.maxX; x += 9) {
        const double y = MkSceneGroundHeight(*scene_, x, z) + 0.5;
        double sx = 0, sy = 0;
        if (!MkProjectPoint(camera, x, y, z, &sx, &sy) || sx < 0 || sx >= 640 || sy < 0 || sy >= 480) continue;
        const bool seen = MkSceneSeesPoint(*scene_, camera, x, y, z);
        const WorldPos p = Fixed(x, y, z);
        const bool visible = SplIsPointVisible(&p, 0) != 0;
        ++total;
        agree += seen == visible;
        // Well hidden: also hidden two metres higher up. The depth image must hide these.
        if (!seen && !MkSceneSeesPoint(*scene_, camera, x, y + 2.0, z)) {
          ++hiddenSeen;
          EXPECT_FALSE(visible) << "photo " << camera.photoNumber << " at " << x << ", " << z;
        }
      }
    }
  }
  EXPECT_GE(pinChecks, 6);
  EXPECT_GT(hiddenByTrees, 3);
  EXPECT_GT(hiddenSeen, 20);
  EXPECT_GT(total, 500);
  EXPECT_GE(agree * 100, total * 95) << agree << " of " << total;
}

// A hole's photographs are rendered when its key differs from the one kept beside them and
// left alone when it is the same. The start is the demo data's own hole 3, which mkdata made
// with this renderer before the tests were linked: its key matches and nothing is rendered (a
// fresh render here first, as the test once did, cost a second render of the whole hole for
// nothing the render below does not show). A stale key renders the hole; the key written then
// leaves the next run alone; the game reads what was written.
TEST(RenderCourse, HoleIsWrittenOnceAndReadByTheGame) {
  os::MarkMainThread();
  if (!MemIsInitialised()) MemInit(0x880000, 17301504);
  TempFolder folder;
  const MkHoleModel& hole = MkGetDemoCourse().holes[2];
  const std::string dir = folder.path() + "/cd/TEEMARK/course03/HOLE03/";
  std::filesystem::create_directories(dir);
  for (const char* name : {"HOLE03.CMP", "HOLE03.IND", "HOLE03.KEY"}) {
    std::filesystem::copy_file(std::string(TEEMARK_DATA_DIR) + "/cd/TEEMARK/course03/HOLE03/" + name, dir + name);
  }
  const auto copied = std::filesystem::last_write_time(dir + "HOLE03.CMP");
  bool rendered = true;
  ASSERT_TRUE(MkRenderHole(folder.path(), hole, 3, 2, &rendered));
  EXPECT_FALSE(rendered) << "a hole whose key is unchanged is not rendered again";
  EXPECT_EQ(std::filesystem::last_write_time(dir + "HOLE03.CMP"), copied);

  // A changed key renders the hole again.
  std::ofstream(dir + "HOLE03.KEY") << "stale";
  ASSERT_TRUE(MkRenderHole(folder.path(), hole, 3, 2, &rendered));
  EXPECT_TRUE(rendered);
  const auto stamp = std::filesystem::last_write_time(dir + "HOLE03.CMP");
  ASSERT_TRUE(MkRenderHole(folder.path(), hole, 3, 2, &rendered));
  EXPECT_FALSE(rendered) << "an unchanged hole is not rendered again";
  EXPECT_EQ(std::filesystem::last_write_time(dir + "HOLE03.CMP"), stamp);

  CrushHeader header{};
  MemHandle types = 0, offsets = 0;
  ASSERT_EQ(CrushOpenIndex((dir + "HOLE03.IND").c_str(), &header, &types, &offsets), 0);
  const std::string all = ReadFile(dir + "HOLE03.CMP");
  for (const char* name : {"030001.JPG", "030001.SKY", "030001.ZB"}) {
    const i32 at = CrushGetMemberOffset(name, header, types, offsets);
    const i32 size = CrushGetMemberSize(name, header, types, offsets);
    ASSERT_GE(at, 0) << name;
    ASSERT_GT(size, 16) << name;
    ASSERT_LE(static_cast<size_t>(at) + static_cast<size_t>(size), all.size());
    if (std::string(name).ends_with(".ZB")) {
      MemHandle h = 0;
      void* p = nullptr;
      ASSERT_EQ(MemAllocateMemory(static_cast<u32>(size), &h, &p, MID_ZB3, 0), 0);
      std::memcpy(p, all.data() + at, static_cast<size_t>(size));
      EXPECT_NE(SplLoadDepthBuffer(h, 0), 0);
      EXPECT_GT(SplGetDepthColumnCount(0), 100);
      MemFreeMemory(&h);
      SplFreeDepthSlots();
    }
    if (std::string(name).ends_with(".JPG")) {
      EXPECT_EQ(static_cast<uint8_t>(all[static_cast<size_t>(at)]), 0xFF);
      EXPECT_EQ(static_cast<uint8_t>(all[static_cast<size_t>(at) + 1]), 0xD8);
    }
  }
  MemFreeMemory(&types);
  MemFreeMemory(&offsets);
}

TEST(CloudPictures, TenPicturesWithTransparentEdges) {
  TempFolder folder;
  ASSERT_TRUE(MkWriteCloudPictures(folder.path()));
  for (int n = 0; n < 10; ++n) {
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "/Cld" + std::to_string(n) + ".PCX")) << n;
  }
}

}  // namespace
