#include "scene/depthmask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "course/depth.h"
#include "solidworld.h"

namespace {

using namespace solidworld;

// A tree 20 m straight ahead of a camera at 1.5 m, 8 m high and 2 m half-wide; its picture is
// 8 columns wide, opaque in columns 0 to 3 only. Column 0 lies at +W (the right, seen from the
// camera), so the right half of the tree hides what stands behind it and the left half is air.
class DepthMask : public SolidWorld {
 protected:
  void SetUp() override {
    SolidWorld::SetUp();
    MkHoleSolids s;
    MkShapePicture shape = Filled(kMkSolidTree, 1, 8, 16, 0);
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 4; ++column) shape.pixels[static_cast<size_t>(row * 8 + column)] = 1;
    }
    s.shapes.push_back(shape);
    s.pictures = {Picture(1, 0, 0, -20, 8, 2)};
    Load(s);
    Look(At(0, 1.5, 0), At(0, 1.5, -100));
    ColBuildViewSolids(0);
  }
  void TearDown() override {
    MemFreeMemory(&mask_);
    SolidWorld::TearDown();
  }

  // A mask of the rectangle filled with 255, then built; the result.
  u16 Build(i16 left, i16 top, i16 right, i16 bottom, double depthMetres, i32 mode) {
    const u32 size = static_cast<u32>((right - left + 1) * (bottom - top + 1));
    MemFreeMemory(&mask_);
    u8* bytes = nullptr;
    EXPECT_EQ(MemAllocateMemory(size, &mask_, &bytes, MID_PHOTO, 0), 0);
    std::fill(bytes, bytes + size, 255);
    i16 rectangle[4] = {left, top, right, bottom};
    return ColBuildDepthMask(mask_, rectangle, depthMetres * 65536.0, 0, mode);
  }
  std::vector<u8> Mask() const {
    const u8* p = Pointer<const u8>(mask_);
    return {p, p + MemGetSizeofMemoryBlock(mask_)};
  }
  // Where a point of the world lands on the screen.
  static CamScreenPoint Screen(double x, double y, double z) {
    WorldPos p = At(x, y, z);
    CamScreenPoint s;
    CamProjectPoint(&p, &s, 0);
    return s;
  }

  MemHandle mask_ = 0;
};

TEST_F(DepthMask, NothingInFrontLeavesTheMaskUntouched) {
  const CamScreenPoint c = Screen(1, 1.5, -20);
  // In front of the tree.
  EXPECT_EQ(Build(static_cast<i16>(c.x - 3), static_cast<i16>(c.y - 3), static_cast<i16>(c.x + 2),
                  static_cast<i16>(c.y + 2), -10, 3),
            0);
  for (u8 b : Mask()) EXPECT_EQ(b, 255);
  // Behind the tree but where its picture is air.
  const CamScreenPoint air = Screen(-1, 1.5, -20);
  EXPECT_EQ(Build(static_cast<i16>(air.x - 2), air.y, static_cast<i16>(air.x + 2), air.y, -40, 3), 0);
  for (u8 b : Mask()) EXPECT_EQ(b, 255);
}

TEST_F(DepthMask, ASpriteAsFarAsTheTreeIsNotHiddenButOneBehindItIs) {
  // At the eye's height straight at the opaque half, the ray meets the tree at 20 m.
  const CamScreenPoint c = Screen(1, 1.5, -20);
  EXPECT_EQ(Build(c.x, c.y, c.x, c.y, -20, 3), 0);
  EXPECT_EQ(Mask()[0], 255);
  // A metre behind it: hidden by a picture, which sets bit 0.
  EXPECT_EQ(Build(c.x, c.y, c.x, c.y, -21, 3) & 1, 1);
  EXPECT_EQ(Mask()[0], 0);
}

TEST_F(DepthMask, OnlyTheOpaqueHalfOfThePictureHides) {
  // A strip across the whole tree, behind it. For a picture that turns to the camera the ray at
  // bearing a meets its plane 20 tan(a) m off its centre; offsets 0 .. 2 m are opaque.
  const CamScreenPoint from = Screen(-3, 1.5, -20);
  const CamScreenPoint to = Screen(3, 1.5, -20);
  EXPECT_NE(Build(from.x, from.y, to.x, from.y, -30, 3), 0);
  const std::vector<u8> mask = Mask();
  const CameraSlot* camera = CamGetSlot(0);
  int hidden = 0;
  for (i16 x = from.x; x <= to.x; ++x) {
    const double offset = 20.0 * (x - 320) / camera->scaleX;  // tan(a) = dx / scale
    const u8 byte = mask[static_cast<size_t>(x - from.x)];
    if (offset > 0.1 && offset < 1.9) {
      EXPECT_EQ(byte, 0) << "offset " << offset;
    } else if (offset < -0.1 || offset > 2.1) {
      EXPECT_EQ(byte, 255) << "offset " << offset;
    }
    hidden += byte == 0 ? 1 : 0;
  }
  EXPECT_GT(hidden, 10);
}

TEST_F(DepthMask, MovingARingRectangleOneColumnWorksOutOneColumn) {
  const CamScreenPoint c = Screen(1, 3, -20);
  const i16 x = static_cast<i16>(c.x - 3), y = static_cast<i16>(c.y - 3);
  Build(x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5), -30, 1);
  EXPECT_EQ(ColGetMaskColumnsComputed(), 6u);
  Build(static_cast<i16>(x + 1), y, static_cast<i16>(x + 6), static_cast<i16>(y + 5), -30, 1);
  EXPECT_EQ(ColGetMaskColumnsComputed(), 1u);
  Build(x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5), -30, 1);
  EXPECT_EQ(ColGetMaskColumnsComputed(), 1u);
  // The same place at the same or a nearer depth reuses every column; a farther one does not.
  Build(x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5), -30, 1);
  EXPECT_EQ(ColGetMaskColumnsComputed(), 0u);
  Build(x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5), -25, 1);
  EXPECT_EQ(ColGetMaskColumnsComputed(), 0u);
  Build(x, y, static_cast<i16>(x + 5), static_cast<i16>(y + 5), -35, 1);
  EXPECT_EQ(ColGetMaskColumnsComputed(), 6u);
  // Two rows down: every column gets its new rows.
  Build(x, static_cast<i16>(y + 2), static_cast<i16>(x + 5), static_cast<i16>(y + 7), -35, 1);
  EXPECT_EQ(ColGetMaskColumnsComputed(), 6u);
  // A new view empties the rings.
  ColBuildViewSolids(0);
  Build(x, static_cast<i16>(y + 2), static_cast<i16>(x + 5), static_cast<i16>(y + 7), -35, 1);
  EXPECT_EQ(ColGetMaskColumnsComputed(), 6u);
}

TEST_F(DepthMask, TheRingsGiveWhatAFreshMaskGives) {
  // A wandering sprite over the tree's edges, top and foot, at changing depths: the cached
  // masks of modes 1 and 2 must equal masks worked out whole (mode 3) every step.
  const CamScreenPoint centre = Screen(0, 4, -20);
  const CamScreenPoint corner = Screen(2.2, 8.2, -20);
  const CamScreenPoint foot = Screen(0, -0.2, -20);
  std::mt19937 random(14);
  std::uniform_int_distribution<int> dx(-corner.x + centre.x - 4, corner.x - centre.x + 4);
  std::uniform_int_distribution<int> dy(corner.y - centre.y - 4, foot.y - centre.y + 4);
  std::uniform_int_distribution<int> step(-3, 3);
  // Depths well before or behind the tree (its pixels lie 20 to 21.2 m away): a picture run
  // takes one distance for its rows, so a depth within that band may fall either way.
  std::uniform_real_distribution<double> before(-18, -16), behind(-30, -26);
  auto depth = [&](std::mt19937& r) { return r() % 2 ? before(r) : behind(r); };
  for (const auto& size : {std::pair<int, int>{6, 6}, {1, 2}}) {
    const i32 mode = size.first == 6 ? 1 : 2;
    int x = centre.x + dx(random), y = centre.y + dy(random);
    for (int i = 0; i < 400; ++i) {
      if (i % 40 == 0) {
        x = centre.x + dx(random);
        y = centre.y + dy(random);
      } else {
        x += step(random);
        y += step(random);
      }
      const int w = 1 + static_cast<int>(random() % static_cast<unsigned>(size.first));
      const int h = 1 + static_cast<int>(random() % static_cast<unsigned>(size.second));
      const double d = depth(random);
      const i16 r[4] = {static_cast<i16>(x), static_cast<i16>(y), static_cast<i16>(x + w - 1),
                        static_cast<i16>(y + h - 1)};
      const u16 fresh = Build(r[0], r[1], r[2], r[3], d, 3);
      const std::vector<u8> expected = Mask();
      const u16 cached = Build(r[0], r[1], r[2], r[3], d, mode);
      ASSERT_EQ(Mask(), expected) << "mode " << mode << " step " << i << " rect " << r[0] << ","
                                  << r[1] << " " << w << "x" << h << " depth " << d << " tree "
                                  << centre.x << "," << corner.y << ".." << foot.y;
      ASSERT_EQ(cached, fresh) << "mode " << mode << " step " << i;
    }
  }
}

TEST_F(DepthMask, ARectangleTooBigForItsRingIsWorkedOutWhole) {
  const CamScreenPoint c = Screen(1, 3, -20);
  const ColMaskBuffer before = *ColGetMaskBuffer(1);
  const u16 big = Build(static_cast<i16>(c.x - 10), static_cast<i16>(c.y - 10),
                        static_cast<i16>(c.x + 10), static_cast<i16>(c.y + 10), -30, 1);
  const std::vector<u8> mask = Mask();
  EXPECT_EQ(big, Build(static_cast<i16>(c.x - 10), static_cast<i16>(c.y - 10),
                       static_cast<i16>(c.x + 10), static_cast<i16>(c.y + 10), -30, 3));
  EXPECT_EQ(mask, Mask());
  EXPECT_EQ(ColGetMaskBuffer(1)->firstColumn, before.firstColumn);
  EXPECT_EQ(ColGetMaskBuffer(1)->columns, 6);
  EXPECT_EQ(ColGetMaskBuffer(0)->cells, 0) << "mode 3 lets its buffer go";
}

// The scene of a depth image: a wall 10 m off all round, its top 1 m above the ground.
TEST_F(DepthMask, TheSceneHidesTheRowsBelowANearerOccluder) {
  ColFreeHoleSolids();  // no pictures: the scene alone
  constexpr u16 kColumns = 200;
  constexpr f32 kWidth = 0.01f;
  std::vector<u8> image(48 + 2 * kColumns + 8 * kColumns);
  std::array<u8, kCameraSlotBytes> camera{};
  CamEncodeSlot(*CamGetSlot(0), camera);
  std::copy(camera.begin(), camera.end(), image.begin());
  const i16 viewport[6] = {320, 240, 0, 639, 0, 479};
  for (int i = 0; i < 6; ++i) {
    image[28 + 2 * i] = static_cast<u8>(viewport[i]);
    image[29 + 2 * i] = static_cast<u8>(static_cast<u16>(viewport[i]) >> 8);
  }
  auto put32 = [&](size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) image[at + static_cast<size_t>(i)] = static_cast<u8>(v >> (8 * i));
  };
  auto putF = [&](size_t at, f32 f) {
    u32 bits;
    std::memcpy(&bits, &f, 4);
    put32(at, bits);
  };
  putF(40, kWidth);
  image[44] = static_cast<u8>(kColumns);
  image[45] = 0;
  for (u16 k = 0; k <= kColumns; ++k) {
    image[46 + 2 * k] = static_cast<u8>(k);
    image[47 + 2 * k] = static_cast<u8>(k >> 8);
  }
  const size_t entries = 48 + 2 * kColumns;
  for (u16 k = 0; k < kColumns; ++k) {
    putF(entries + 8 * k, static_cast<f32>(std::pow(10 * 65536.0, 2)));
    putF(entries + 8 * k + 4, static_cast<f32>(std::atan2(-0.5, 10.0)));
  }
  MemHandle file = Block(image);
  SplLoadDepthBuffer(file, 0);
  MemFreeMemory(&file);

  const CamScreenPoint top = Screen(0, 1.0, -10);  // the wall's top straight ahead
  const i16 y0 = static_cast<i16>(top.y - 5), y1 = static_cast<i16>(top.y + 5);
  // Nearer than the wall: nothing hides it.
  EXPECT_EQ(Build(320, y0, 320, y1, -5, 3), 0);
  for (u8 b : Mask()) EXPECT_EQ(b, 255);
  // Behind it: the rows from the wall's top down are hidden, and their count is in the result.
  const u16 result = Build(320, y0, 320, y1, -20, 3);
  const std::vector<u8> mask = Mask();
  for (int r = 0; r <= 3; ++r) EXPECT_EQ(mask[static_cast<size_t>(r)], 255) << "row " << r;
  for (int r = 6; r <= 10; ++r) EXPECT_EQ(mask[static_cast<size_t>(r)], 0) << "row " << r;
  EXPECT_GE(result, 5);
  // Wholly below the wall's top: the whole column.
  const u16 below = Build(320, static_cast<i16>(top.y + 10), 320, static_cast<i16>(top.y + 20), -20, 3);
  EXPECT_GE(below, 11);
  for (u8 b : Mask()) EXPECT_EQ(b, 0);
  SplFreeDepthSlots();
}

}  // namespace

namespace {

TEST_F(DepthMask, ARingWhoseBookkeepingIsWrongIsFatal) {
  // A ring that claims columns to the left of the rectangle while holding too few to its right:
  // the rectangle's slot would lie past the ring's end.
  const CamScreenPoint c = Screen(1, 3, -20);
  Build(c.x, c.y, static_cast<i16>(c.x + 5), static_cast<i16>(c.y + 5), -30, 1);
  ColMaskBuffer* ring = ColGetMaskBuffer(1);
  ring->firstColumn = static_cast<i16>(ring->firstColumn - 3);
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        Build(c.x, c.y, static_cast<i16>(c.x + 5), static_cast<i16>(c.y + 5), -30, 1);
      },
      ::testing::ExitedWithCode(91), "");
  EXPECT_NE(testsupport::ReadFile(root_ / "run/error.txt").find("caught in the act!"), std::string::npos);
}

}  // namespace
