#include "play/swingspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "anim/swingtable.h"
#include "core/setup.h"
#include "lebytes.h"
#include "sim/ballflight.h"
#include "play/player.h"
#include "solidworld.h"

namespace {

using namespace solidworld;

// The ball 20 m in front of a camera at 1.5 m looking along -z. A swing table of two swings
// gives stance half-widths of 1 m (full swings) and 0.5 m (putts) at the ball's scale; a
// right-handed golfer stands 0.75 x 1 m to the -x side of the ball (the camera's left), and the
// slope is tried 0.5, 0.75 and 1 m out that way at -30, 0 and +30 degrees.
class SwingSpace : public SolidWorld {
 protected:
  void SetUp() override {
    SolidWorld::SetUp();
    BflInitClubTable();
    camera_ = Camera();
    // Stance bytes are hundredths of a metre at the golfer's size, scaled by the sprite scale
    // over the depth scale at the ball: bytes 100 / k and 50 / k give 1 m and 0.5 m there.
    const WorldPos ball = At(0, 0, -20);
    CamScreenPoint at;
    ASSERT_EQ(CamProjectPoint(&ball, &at, 0), 0);
    const i32 q = CamDepthScale(CamGetLastDepth());
    const double k = CamSpriteScale(static_cast<u16>(q)) / static_cast<double>(q);
    std::vector<uint8_t> table;
    MkAppendU16(table, 514);
    MkAppendU16(table, 2);
    MkAppendU16(table, 200);
    for (const auto& [width, mask] : {std::pair{100.0, 0x7FFFFu ^ (1u << 18)}, std::pair{50.0, 1u << 18}}) {
      std::vector<uint8_t> record(86, 0);
      record[0] = 'S';
      record[1] = 'W';
      record[6] = static_cast<uint8_t>(std::lround(width / k));
      record[9] = static_cast<uint8_t>(table.size() / 86);
      MkPutU32(record, 82, mask);
      table.insert(table.end(), record.begin(), record.end());
    }
    // Whatever golfer a new player is given, his set reads this table.
    for (const char* set : {"MPLR0001", "MPLR0002", "FPLR0001"}) {
      std::filesystem::create_directories(swings_.path() + "/" + set);
      testsupport::WriteFile(swings_.path() + "/" + set + "/SWING.BIN", std::string(table.begin(), table.end()));
    }
    GcfSetDataPath(3, (swings_.path() + "/").c_str());
    SetupAddSwing(1);
    SetupAddSwing(2);
    SetupAddSwing(0x81);
    AnimFreeSwingTable();
    ASSERT_EQ(AnimLoadSwingTable(1), 0);
    ASSERT_EQ(AnimGetSwingCount(), 2);
  }
  void TearDown() override {
    PlrClearAll(1);
    AnimFreeSwingTable();
    SolidWorld::TearDown();
  }
  static CameraSlot Camera() {
    CamInit();
    const WorldPos eye = At(0, 1.5, 0), target = At(0, 1.5, -100);
    CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
    return *CamGetSlot(0);
  }
  // Ground rising `rise` metres between 0.6 and 0.9 m to the -x side of the ball (or +x).
  static void Slope(double rise, double side = -1) {
    MkLandscape land;
    land.regions.push_back(MkMakeLandRegion(-40, 40, -60, 20, 14, [=](double x, double) {
      return rise * std::clamp((side * x - 0.6) / 0.3, 0.0, 1.0);
    }));
    SplFreeLandscape();
    SplUseLandscape(MkEncodeLandscape(land), "SLOPE.LND");
  }
  u16 Check(u8* verdict) {
    const WorldPos ball = At(0, 0, -20);
    return ColCheckSwingSpaceFrom(&ball, &camera_, verdict);
  }
  // A new player in the table, current, playing left-handed.
  static void LeftHanded() {
    PlrResetAll();
    PlrAddPlayerFromDetails();
    PlrSetCurrentPlayerDetail(2, 0);
  }

  CameraSlot camera_;
  testsupport::TempFolder swings_;
};

TEST_F(SwingSpace, OpenLevelGroundHasRoom) {
  Load(MkHoleSolids{});
  u8 verdict[2] = {0, 0x80};
  EXPECT_EQ(Check(verdict), 1);
  EXPECT_EQ(verdict[1], 0x80);
}

TEST_F(SwingSpace, AStancePointTooHighLeavesNoRoom) {
  Load(MkHoleSolids{});
  // 0.9 m up 1 m out is steeper than 40 degrees (tan 40 = 0.839); 0.7 m is not.
  Slope(0.9);
  u8 verdict[2] = {0, 0x80};
  EXPECT_EQ(Check(verdict), 0);
  EXPECT_EQ(verdict[1], 0x80 | kColNoRoom) << "bit 7 is kept";
  Slope(0.7);
  verdict[1] = 0;
  EXPECT_EQ(Check(verdict), 1);
  // The caller may skip the slope.
  Slope(0.9);
  u8 skip[2] = {1, 0};
  EXPECT_EQ(Check(skip), 1);
  // A left-handed golfer stands on the other side.
  LeftHanded();
  verdict[1] = 0;
  EXPECT_EQ(Check(verdict), 1);
  Slope(0.9, +1);
  EXPECT_EQ(Check(verdict), 0);
  EXPECT_EQ(verdict[1], kColNoRoom);
}

TEST_F(SwingSpace, WaterUnderTheBallOrTheFarStanceGivesNoVerdict) {
  for (const double x : {0.0, -1.0}) {
    MkHoleSolids s;
    // A small pond plate 0.4 m across, level, at 0.1 m.
    s.coll.push_back(Primitive(kMkSolidPlate, {0.04, 0.04, 0.04}, {x, 0.1, -20}, kMkMaterialWater,
                               {90, 0, 0}));
    Load(s);
    u8 verdict[2] = {0, 0x55};
    EXPECT_EQ(Check(verdict), 0) << x;
    EXPECT_EQ(verdict[1], 0x55) << x;
  }
}

TEST_F(SwingSpace, TheFlagPoleNeverBlocksButASolidThereDoes) {
  // A solid blocks when its top stands 0.15 m over the golfer's feet and the golfer is within
  // its scale plus 0.25 m of its centre on every axis: the pole (record 0) put there does not.
  MkHoleSolids s = MkBuildNeutralSolids();
  s.coll.front().position = {-0.75, 0.3, -20};
  Load(s);
  u8 verdict[2] = {0, 0};
  EXPECT_EQ(Check(verdict), 1);
  s.coll.push_back(Primitive(kMkSolidBox, {0.1, 0.1, 0.1}, {-0.75, 0.3, -20}, kMkMaterialWood));
  Load(s);
  EXPECT_EQ(Check(verdict), 0);
  EXPECT_EQ(verdict[1], kColNoRoom);
  // The same box 0.4 m farther along the view is clear of the golfer.
  s.coll.back().position = {-0.75, 0.3, -20.4};
  Load(s);
  verdict[1] = 0;
  EXPECT_EQ(Check(verdict), 1);
}

TEST_F(SwingSpace, APictureInTheGolfersBodyBlocksIt) {
  struct Case {
    const char* name;
    double alongView;  // metres in front of the golfer, toward the camera's view
    uint16_t facing;
    uint8_t a, b;
    u16 room;
    u8 code;
  };
  for (const Case& c : {Case{"tree 0.3 m along the view", 0.3, 1, 13, 14, 0, kColBodyBlocked},
                        Case{"tree 0.6 m along the view", 0.6, 1, 13, 14, 1, 0},
                        Case{"tree 0.3 m behind", -0.3, 1, 14, 13, 0, kColBodyBlocked},
                        Case{"fixed picture", 0.3, 0, 17, 17, 0, kColBodyBlocked},
                        Case{"fixed picture, 0.6 m", 0.6, 0, 17, 17, 1, 0},
                        Case{"post turning to the camera", 0.2, 1, 17, 17, 0, kColNoRoom}}) {
    SCOPED_TRACE(c.name);
    MkHoleSolids s;
    s.shapes.push_back(Filled(kMkSolidTree, 1, 20, 40, 1));
    MkPictureSolid p = Picture(1, -0.75, 0, -20 - c.alongView, 8, c.facing ? 2 : 2, c.a, c.b);
    if (c.name[0] == 'p') p.halfWidth = 0.1;  // a thin post
    p.facesCamera = c.facing;
    s.pictures.push_back(p);
    Load(s);
    u8 verdict[2] = {0, 0};
    EXPECT_EQ(Check(verdict), c.room);
    EXPECT_EQ(verdict[1], c.code);
  }
}

TEST(InEllipse, ADiscReachesIntoTheEllipseRoundAPoint) {
  // Forward along -z; the ellipse 0.3 m across and 0.65 m along.
  const i32 f[3] = {0, 0, -65536};
  const i32 across = static_cast<i32>(0.3 * 65536), along = static_cast<i32>(0.65 * 65536);
  struct Case {
    double dx, dz, radius;
    u16 inside;
  };
  // A disc reaches in when its nearest point lies inside: (x / 0.3)^2 + (z / 0.65)^2 <= 1.
  for (const Case& c : {Case{0, -0.6, 0, 1},       // along, inside
                        Case{0, -0.7, 0, 0},       // along, beyond 0.65
                        Case{0, -0.7, 0.1, 1},     // its disc reaches back in
                        Case{0.28, 0, 0, 1},       // across, inside
                        Case{0.32, 0, 0, 0},       // across, beyond 0.3
                        Case{0.25, -0.4, 0, 0},    // a corner: 0.69 + 0.38 > 1
                        Case{0.1, 0.2, 0.5, 1},    // within the disc itself
                        Case{0, 0, 0, 1}}) {       // the point itself (no length)
    i32 d[3] = {static_cast<i32>(c.dx * 65536), 0, static_cast<i32>(c.dz * 65536)};
    EXPECT_EQ(ColInEllipse(d, f, across, along, static_cast<i32>(c.radius * 65536)), c.inside)
        << c.dx << ", " << c.dz << " r " << c.radius;
  }
  // Far off: 40 m along with an ellipse 50 m long, which 32-bit products would wrap.
  i32 far[3] = {0, 0, -40 * 65536};
  EXPECT_EQ(ColInEllipse(far, f, 50 * 65536, 50 * 65536, 0), 1);
  i32 beyond[3] = {0, 0, -60 * 65536};
  EXPECT_EQ(ColInEllipse(beyond, f, 50 * 65536, 50 * 65536, 0), 0);
}

}  // namespace
