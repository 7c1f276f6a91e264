// The golfer drawn behind what stands nearer: the demo set's driver swing at a ball 8 m in front
// of a camera over flat ground, with a tree (a picture solid, opaque all over) between the
// camera and the golfer's body. Where the tree stands in front no pixel of the golfer reaches
// the back buffer, in 5-6-5 and 5-5-5 alike; without the tree the same columns show him.
#include <gtest/gtest.h>

#include <string>

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/setup.h"
#include "course/solidworld.h"
#include "scene/viewsolids.h"
#include "display/draw.h"
#include "play/player.h"
#include "support/memoryscreen.h"

namespace {

using namespace solidworld;

constexpr u16 kBack = 0x1234;

class GolferHidden : public SolidWorld, public ::testing::WithParamInterface<ScrPixelFormat> {
 protected:
  void SetUp() override {
    SolidWorld::SetUp();
    testsupport::UseMemoryBackBuffer(&screen_);
    ScrSelectDrawSet(GetParam());
    const std::string swings = std::string(TEEMARK_DATA_DIR) + "/SWINGS/";
    GcfSetDataPath(3, swings.c_str());
    SetupAddSwing(1);
    SetupAddSwing(2);
    Look(At(0, 1.6, 0), At(0, 0, -20));
    PlrResetAll();
    PlrAddPlayerFromDetails();
    PlrSetCurrentPlayerDetail(11, 1);
    ASSERT_EQ(AnimLoadSwingTable(1), 0);
    const WorldPos ball = At(0, 0, -8);
    PlrSetBallPosition(&ball);
  }
  void TearDown() override {
    AnimFreeGolferAnims();
    AnimFreeSwingTable();
    PlrClearAll(1);
    ScrSelectDrawSet(ScrPixelFormat::k565);
    testsupport::UseMemoryBackBuffer(nullptr);
    SolidWorld::TearDown();
  }
  // Draws the address frame on a fresh back buffer; the golfer's pixels in columns x0 .. x1.
  int GolferPixels(int x0, int x1) {
    std::fill(screen_.pixels.begin(), screen_.pixels.end(), kBack);
    AnimSetForceReload(1);
    EXPECT_EQ(AnimLoadSwingAnimation(1), 0);
    EXPECT_EQ(AnimDrawFrame(0), 0);
    int n = 0;
    for (int y = 0; y < 480; ++y) {
      for (int x = x0; x <= x1; ++x) n += screen_.At(x, y) != kBack ? 1 : 0;
    }
    return n;
  }
  static i16 Column(double x, double z) {
    WorldPos p = At(x, 0.8, z);
    CamScreenPoint s;
    CamProjectPoint(&p, &s, 0);
    return s.x;
  }

  testsupport::MemoryBackBuffer screen_;
};

TEST_P(GolferHidden, ATreeInFrontHidesHimAndOnlyWhereItStands) {
  // His body stands about 0.7 m left of the ball; the tree 6 m out covers 0.3 to 0.9 m left of
  // the line to the ball (0.4 to 1.2 m at his distance).
  const i16 left = Column(-0.9, -6), right = Column(-0.3, -6);
  Load(MkHoleSolids{});
  ColBuildViewSolids(0);
  const int open = GolferPixels(left + 2, right - 2);
  ASSERT_GT(open, 100) << "the golfer's body stands in those columns";
  const int ball = GolferPixels(right + 6, 639);

  MkHoleSolids s;
  s.shapes.push_back(Filled(kMkSolidTree, 1, 8, 16, 1));
  s.pictures = {Picture(1, -0.6, 0, -6, 4, 0.3)};
  Load(s);
  ColBuildViewSolids(0);
  EXPECT_EQ(GolferPixels(left + 2, right - 2), 0);
  // Right of the tree (the club and the ball's side) he is drawn as before.
  EXPECT_EQ(GolferPixels(right + 6, 639), ball);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, GolferHidden, ::testing::Values(ScrPixelFormat::k565, ScrPixelFormat::k555));

}  // namespace
