// Golfer shadows: the .SHD reader against mkdata's writer and damaged copies, and the drape of
// a demo golfer's shadow over flat ground seen from a camera.
#include "anim/shadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <vector>

#include "anim/golfer.h"
#include "anim/swingtable.h"
#include "core/bytes.h"
#include "core/gamecfg.h"
#include "core/setup.h"
#include "core/memoryids.h"
#include "core/memory.h"
#include "core/options.h"
#include "course/camera.h"
#include "scene/flag.h"
#include "play/player.h"
#include "golfer.h"
#include "sceneart.h"
#include "support/memoryscreen.h"
#include "window/window.h"
#include "window/winlooks.h"

namespace {

constexpr i32 kMetre = 65536;
constexpr f64 kGround = 50.0;  // the height the landscape answers where there is none

// Twelve frames of the first demo golfer's iron swing, cast by mkdata's golfer module.
const MkShadow& Golfer() {
  static const MkShadow shadow = [] {
    std::vector<MkGolferPose> poses;
    for (int f = 0; f < 12; ++f) poses.push_back(MkSwingPose(MkClubKind::kIron, f * 4));
    return MkRenderGolferShadow(MkDemoGolferLooks()[0], MkClubKind::kIron, poses, 0);
  }();
  return shadow;
}
std::vector<u8> GolferFile() { return MkEncodeShadow(Golfer()); }

TEST(ShadowFile, TheWriterRoundTripsThroughTheReader) {
  const MkShadow& shadow = Golfer();
  const std::vector<u8> file = MkEncodeShadow(shadow);
  ShdHeader h;
  ASSERT_EQ(ShdCheckFile(file, &h), kErrNone);
  EXPECT_EQ(h.frameCount, 12);
  EXPECT_EQ(h.footX, shadow.footX);
  EXPECT_EQ(h.footY, shadow.footY);
  EXPECT_EQ(h.tableOffset, 46u);
  EXPECT_EQ(h.dataSize, file.size() - 46);
  std::array<u8, kShdFrameBytes> out{};
  for (u16 f = 0; f < 12; ++f) {
    ASSERT_EQ(ShdDecodeFrame(file, f, out), kErrNone);
    for (u32 i = 0; i < kShdFrameBytes; ++i) ASSERT_EQ(out[i], shadow.frames[f][i] >> 2) << f << " " << i;
  }
  // A frame past the last is the last.
  std::array<u8, kShdFrameBytes> last{};
  ASSERT_EQ(ShdDecodeFrame(file, 11, last), kErrNone);
  ASSERT_EQ(ShdDecodeFrame(file, 400, out), kErrNone);
  EXPECT_EQ(out, last);
}

TEST(ShadowFile, EveryCutIsRefused) {
  const std::vector<u8> file = GolferFile();
  std::array<u8, kShdFrameBytes> out{};
  for (size_t n = 0; n < file.size(); n += (n < 200 ? 1 : 97)) {
    const std::vector<u8> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_NE(ShdCheckFile(cut, nullptr), kErrNone) << n;
    EXPECT_NE(ShdDecodeFrame(cut, 0, out), kErrNone) << n;
  }
}

TEST(ShadowFile, DamagedHeadersAndTablesAreRefused) {
  struct Case {
    const char* what;
    size_t at;
    u32 value;
    bool word;  // 32 bits, else 16
  };
  const std::vector<u8> good = GolferFile();
  const u32 size = static_cast<u32>(good.size());
  const Case cases[] = {
      {"mark 262", 4, 262, false},
      {"no frames", 22, 0, false},
      {"more frames than the table holds", 22, 5000, false},
      {"the table inside the header", 32, 20, true},
      {"the table past the end", 32, size, true},
      {"a frame inside the header", 46 + 6 * 3, 10, true},
      {"a frame past the end", 46 + 6 * 5, size + 100, true},
      {"more data than the file", 42, size, true},
      {"a huge data size", 42, 0xFFFFFFF0u, true},
  };
  for (const Case& c : cases) {
    std::vector<u8> bad = good;
    if (c.word) WriteLeU32(bad.data() + c.at, c.value);
    else WriteLeU16(bad.data() + c.at, static_cast<u16>(c.value));
    EXPECT_NE(ShdCheckFile(bad, nullptr), kErrNone) << c.what;
  }
}

TEST(ShadowFile, ADecoderStopsAtTheFramesEnd) {
  // One frame whose data is a single copy packet claiming 128 bytes of which 3 are there.
  std::vector<u8> file(46 + 6, 0);
  WriteLeU16(file.data() + 4, kShdMark);
  WriteLeU16(file.data() + 22, 1);
  WriteLeU32(file.data() + 32, 46);
  WriteLeU32(file.data() + 46, 52);
  for (u8 b : {u8{0x7F}, u8{8}, u8{16}, u8{24}}) file.push_back(b);
  WriteLeU32(file.data() + 42, static_cast<u32>(file.size() - 46));
  std::array<u8, kShdFrameBytes> out{};
  ASSERT_EQ(ShdDecodeFrame(file, 0, out), kErrNone);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[2], 6);
  EXPECT_EQ(out[3], 63);  // the rest casts no shadow
  EXPECT_EQ(out[kShdFrameBytes - 1], 63);
}

TEST(ShadowBox, ABoxOverTwoHundredSeventyRowsKeepsTheMiddle) {
  struct Case {
    i32 top, bottom, wantTop, wantBottom;
  };
  for (const Case c : {Case{0, 480, 105, 375}, Case{10, 300, 20, 290}, Case{0, 270, 0, 270}, Case{5, 100, 5, 100}}) {
    i32 top = c.top, bottom = c.bottom;
    ShdLimitBoxRows(&top, &bottom);
    EXPECT_EQ(top, c.wantTop);
    EXPECT_EQ(bottom, c.wantBottom);
  }
}

WorldPos At(f64 x, f64 y, f64 z) {
  return {static_cast<i32>(x * kMetre), static_cast<i32>(y * kMetre), static_cast<i32>(z * kMetre)};
}

u16 gGrey = 0;
u16 GreyPhotograph(i16, i16, i16 w, i16 h, u16* out) {
  std::fill(out, out + w * h, gGrey);
  return 1;
}

class ShadowDrape : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    WinInitialiseWithoutData();
    ASSERT_EQ(WinCreateRootWindow(4), kErrNone);
    testsupport::UseMemoryBackBuffer(&screen_);
    OptSetOption(8, 1);
    CamInit();
    Look(At(0, kGround + 1.6, 0), At(0, kGround, -20));
    Stand(At(0.4, kGround, -8));
    gGrey = static_cast<u16>((16 << 11) | (32 << 5) | 16);
    FlgSetPhotographSourceForTests(&GreyPhotograph);
    ASSERT_EQ(ShdUseFileForTests(GolferFile()), 1);
  }
  void TearDown() override {
    ShdFreeShadows();
    FlgSetPhotographSourceForTests(nullptr);
    PlrClearAll(1);
    testsupport::UseMemoryBackBuffer(nullptr);
  }
  void Look(WorldPos eye, WorldPos target) { CamSetFromEyeTarget(&eye, &target, 0.8f, 0); }
  void Stand(WorldPos ball) {
    if (PlrGetNumPlayers() == 0) {
      PlrResetAll();
      PlrAddPlayerFromDetails();
    }
    PlrSetBallPosition(&ball);
    ball_ = ball;
  }
  // The texel the index map gives at a screen point (kShdNoTexel outside the box).
  u16 TexelAt(i16 x, i16 y) const {
    i16 box[4];
    ShdGetBox(box);
    if (x < box[0] || y < box[1] || x >= box[2] || y >= box[3]) return kShdNoTexel;
    return ShdGetIndexMap()[(y - box[1]) * (box[2] - box[0]) + (x - box[0])];
  }

  testsupport::MemoryBackBuffer screen_;
  WorldPos ball_;
};

TEST_F(ShadowDrape, TheFootTexelLiesUnderTheBall) {
  ASSERT_EQ(ShdBuildMap(), 1);
  CamScreenPoint at;
  ASSERT_EQ(CamProjectPoint(&ball_, &at, 0), 0);
  const u16 t = TexelAt(at.x, at.y);
  ASSERT_NE(t, kShdNoTexel);
  // Texel (u, v) = index % 128, index / 128; the golfer's feet stand at the file's foot texel.
  EXPECT_NEAR(t % 128, Golfer().footX, 4);
  EXPECT_NEAR(t / 128, Golfer().footY, 4);
}

TEST_F(ShadowDrape, TheGolferIsCutOutOfHisShadow) {
  // With no golfer drawn there is no frame and the farthest depth.
  EXPECT_EQ(AnimGetGolferDepth(), std::numeric_limits<i32>::min());
  MemHandle probe = 0;
  ASSERT_EQ(MemAllocateMemory(16, &probe, static_cast<void**>(nullptr), MID_MAT7, 0), kErrNone);
  EXPECT_EQ(AnimBlitGolferFrame(probe, 0, 0, 4, 4, 0), kErrBadSpriteFrame);
  MemFreeMemory(&probe);
  // The demo set's driver swing at the ball, at address; loading it takes its own shadow.
  const std::string swings = std::string(TEEMARK_DATA_DIR) + "/SWINGS/";
  GcfSetDataPath(3, swings.c_str());
  SetupAddSwing(1);
  ASSERT_EQ(AnimLoadSwingTable(1), 0);
  ASSERT_EQ(AnimLoadSwingAnimation(1), 0);
  ASSERT_EQ(ShdIsReady(), 1);
  ASSERT_EQ(AnimDrawFrame(0), 0);
  i16 gx = 0;
  u16 gy = 0, gw = 0, gh = 0, hotX = 0, hotY = 0;
  AnimGetGolferPos(&gx, &gy);
  AnimGetFrameSize(&gw, &gh);
  AnimGetHotSpot(&hotX, &hotY);
  ASSERT_GT(gh, 10);
  // He stands at the ball's depth, his hot spot (the ball under the club) on the ball's pixel.
  CamScreenPoint at;
  ASSERT_EQ(CamProjectPoint(&ball_, &at, 0), 0);
  // (His depth is that of the stance point the scene felt, a hair beside the ball.)
  EXPECT_NEAR(AnimGetGolferDepth(), CamGetLastDepth(), -CamGetLastDepth() / 100);
  EXPECT_NEAR(gx + hotX, at.x, 1);
  EXPECT_NEAR(static_cast<i16>(gy) + hotY, at.y, 1);
  ASSERT_EQ(ShdBuildMap(), 1);
  ASSERT_EQ(ShdDraw(0), 1);
  i16 box[4];
  ShdGetBox(box);
  const i32 w = box[2] - box[0];
  const u16* picture = ShdGetPicture();
  // The middle of his body, where the shadow would fall on the ground behind him, is left to him.
  MemHandle mask = 0;
  u8* m = nullptr;
  ASSERT_EQ(MemAllocateMemory(static_cast<u32>(gw) * gh, &mask, &m, MID_MAT7, 0), kErrNone);
  ASSERT_EQ(AnimBlitGolferFrame(mask, gx, static_cast<i16>(gy), static_cast<i16>(gw), static_cast<i16>(gh), 0), kErrNone);
  MemGetPointerFromID(mask, &m);
  i32 covered = 0, keyed = 0;
  for (i32 y = 0; y < gh; ++y) {
    for (i32 x = 0; x < gw; ++x) {
      const i32 sx = gx + x, sy = gy + y;
      if (m[y * gw + x] == 0 || sx < box[0] || sx >= box[2] || sy < box[1] || sy >= box[3]) continue;
      ++covered;
      keyed += picture[(sy - box[1]) * w + (sx - box[0])] == ScrGetKeyColour() ? 1 : 0;
    }
  }
  MemFreeMemory(&mask);
  AnimFreeGolferAnims();
  AnimFreeSwingTable();
  EXPECT_GT(covered, 100);
  EXPECT_EQ(keyed, covered);
}

TEST_F(ShadowDrape, GroundBesideTheBallIsDarkerAndTheRestStaysClear) {
  ASSERT_EQ(ShdBuildMap(), 1);
  ASSERT_EQ(ShdDraw(0), 1);
  i16 box[4];
  ShdGetBox(box);
  const i32 w = box[2] - box[0], h = box[3] - box[1];
  const u16* picture = ShdGetPicture();
  i32 darker = 0, brighter = 0, key = 0;
  for (i32 i = 0; i < w * h; ++i) {
    const u16 p = picture[i];
    if (p == ScrGetKeyColour()) {
      ++key;
      continue;
    }
    if ((p >> 11) < 16 && ((p >> 5) & 63) < 32) ++darker;
    if ((p >> 11) > 16 || ((p >> 5) & 63) > 32) ++brighter;
  }
  EXPECT_GT(darker, 20);
  EXPECT_EQ(brighter, 0);
  // The shading table darkens by (l + 48) / 63: the darkest level 0 takes 16 to 12.
  EXPECT_GT(key + darker, 0);
}

TEST_F(ShadowDrape, AGridPointBehindTheCameraEndsItsEdges) {
  // The ball 1.3 m ahead: the grid's rows toward the camera (v near 127) lie behind it.
  Stand(At(0, kGround, -1.3));
  ASSERT_EQ(ShdBuildMap(), 1);
  i16 box[4];
  ShdGetBox(box);
  const i32 n = (box[2] - box[0]) * (box[3] - box[1]);
  const u16* index = ShdGetIndexMap();
  i32 mapped = 0;
  for (i32 i = 0; i < n; ++i) {
    if (index[i] == kShdNoTexel) continue;
    ++mapped;
    // Rows 0 to 2 (+4 to +2 steps of 0.45 m toward the camera, v 127 to 95) stand behind it
    // or less than 1 m in front: no texel of theirs is reached.
    EXPECT_LT(index[i] / 128, 96) << i;
  }
  EXPECT_GT(mapped, 0);
}

TEST_F(ShadowDrape, AMarkOtherThan261DrawsNothing) {
  std::vector<u8> bad = GolferFile();
  WriteLeU16(bad.data() + 4, 260);
  ShdFreeShadows();
  EXPECT_EQ(ShdUseFileForTests(bad), 0);
  EXPECT_EQ(ShdIsReady(), 0);
  EXPECT_EQ(ShdBuildMap(), 0);
  EXPECT_EQ(ShdDraw(0), 0);
}

TEST_F(ShadowDrape, OptionEightOffBuildsNothing) {
  OptSetOption(8, 0);
  EXPECT_EQ(ShdBuildMap(), 0);
  OptSetOption(8, 1);
}

TEST_F(ShadowDrape, TheWindowShowsTheShadowOverThePhotograph) {
  ASSERT_EQ(ShdCreateWindow(kWinRootHandle), kErrNone);
  const WinHandle hwnd = WinGetWinHandleFromWindowID(kShdWindowId);
  EXPECT_NE(WinGetWindowStyle(hwnd) & kWsHidden, 0u);
  std::fill(screen_.pixels.begin(), screen_.pixels.end(), gGrey);
  WinSendMessage(hwnd, kWmPaint, 0, 3);
  EXPECT_EQ(WinGetWindowStyle(hwnd) & kWsHidden, 0u);
  i16 box[4];
  ShdGetBox(box);
  u16 x = 0, y = 0;
  WinGetWindowPos(hwnd, &x, &y);
  EXPECT_EQ(x, box[0]);
  EXPECT_EQ(y, box[1]);
  i32 darker = 0;
  for (u16 p : screen_.pixels) darker += p != gGrey;
  EXPECT_GT(darker, 20);
  WinHandle gone = hwnd;
  WinDestroyWindow(&gone);
}

// The golfer's paint sends the shadow's paint alone at each frame of his swing, between paints of
// the whole screen: a panel that stands in front of the view (the plan inset, the lie box) keeps
// its pixels where the shadow lies behind it, and the ground beside the panel is darkened as
// before. Expected: the pixels the shadow darkens without the panel (the test above), none of
// them under the panel, the same ones beside it.
TEST_F(ShadowDrape, APaintAloneLeavesAPanelInFrontOfItWhole) {
  ASSERT_EQ(ShdCreateWindow(kWinRootHandle), kErrNone);
  const WinHandle hwnd = WinGetWinHandleFromWindowID(kShdWindowId);
  std::fill(screen_.pixels.begin(), screen_.pixels.end(), gGrey);
  WinSendMessage(hwnd, kWmPaint, 0, 3);
  const std::vector<u16> alone = screen_.pixels;
  i16 box[4];
  ShdGetBox(box);
  const i32 middle = (box[0] + box[2]) / 2;
  const auto darker = [&](const std::vector<u16>& pixels, i32 c0, i32 c1) {
    int n = 0;
    for (i32 r = box[1]; r < box[3]; ++r) {
      for (i32 c = c0; c < c1; ++c) n += pixels[static_cast<size_t>(r) * 640 + c] != gGrey;
    }
    return n;
  };
  ASSERT_GT(darker(alone, box[0], middle), 0);
  ASSERT_GT(darker(alone, middle, box[2]), 0);
  // The panel over the box's left half, made after the shadow's window: in front of it. It paints
  // a picture of its own (a window that paints nothing covers nothing).
  constexpr u16 kPanelClass = 300;
  WinRegisterClass(kPanelClass, 4, &WinDefWindowProc);
  WinHandle panel = 0;
  ASSERT_EQ(WinCreateWindow(&panel, 4400, kPanelClass, kWsEnabled, static_cast<u16>(box[0]), static_cast<u16>(box[1]),
                            static_cast<u16>(middle - box[0]), static_cast<u16>(box[3] - box[1]), kWinRootHandle, 2),
            0);
  BitmapInfo look;
  look.format = WinScreenFormatCode();
  look.width = static_cast<u16>(middle - box[0]);
  look.height = static_cast<u16>(box[3] - box[1]);
  void* pixels = nullptr;
  ASSERT_EQ(MemAllocateMemory(static_cast<u32>(look.width) * look.height * 2, &look.pixels, &pixels, MID_WIN, 0), 0);
  ASSERT_EQ(WinSetWindowImage(panel, &look), 0);
  for (const int frame : {3, 3, 7}) {
    SCOPED_TRACE(frame);
    std::fill(screen_.pixels.begin(), screen_.pixels.end(), gGrey);
    WinSendMessage(hwnd, kWmPaint, 0, static_cast<u32>(frame));
    EXPECT_EQ(darker(screen_.pixels, box[0], middle), 0) << "under the panel";
    if (frame == 3) {
      EXPECT_EQ(darker(screen_.pixels, middle, box[2]), darker(alone, middle, box[2])) << "beside it";
    }
  }
  WinDestroyWindow(&panel);
  WinHandle gone = hwnd;
  WinDestroyWindow(&gone);
}

}  // namespace
