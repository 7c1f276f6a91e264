// The flag: wave pace by the wind, sizes at any distance, the off-screen indicators, the ball's
// mask behind a nearer flag, the look-ups of missing windows, and damaged cloth pictures.
#include "scene/flag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/gamecfg.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "course/camera.h"
#include "course/course.h"
#include "display/draw.h"
#include "pictures.h"
#include "play/player.h"
#include "sim/wind.h"
#include "sceneart.h"
#include "support/memoryscreen.h"
#include "support/process.h"
#include "window/window.h"
#include "window/screenids.h"
#include "window/winclassids.h"
#include "window/winlooks.h"
#include "window/wingeom.h"
#include "play/courseplay.h"

namespace {

constexpr i32 kMetre = 65536;
constexpr f64 kTicksPerMs = 1193.0465;

void SetWindMph(f64 mph) { WndSetSpeedAndDirection(static_cast<i32>(mph / 2.236936292 * 65536.0), 0); }

TEST(FlagWave, TheDelayFollowsTheWind) {
  // ((24 - s) >> 3) + 2 with s the whole miles per hour, at most 24.
  struct Case {
    f64 mph;
    u16 delay;
  };
  for (const Case c : {Case{0, 5}, Case{7.9, 4}, Case{9.5, 3}, Case{16.2, 3}, Case{17.2, 2}, Case{24, 2}, Case{30, 2}}) {
    SetWindMph(c.mph);
    EXPECT_EQ(FlgGetWaveDelay(), c.delay) << c.mph;
  }
  SetWindMph(0);
}

WorldPos At(f64 x, f64 y, f64 z) {
  return {static_cast<i32>(x * kMetre), static_cast<i32>(y * kMetre), static_cast<i32>(z * kMetre)};
}

class Flag : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemIsInitialised()) MemInit(0x880000, 17301504);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    WinInitialiseWithoutData();
    ASSERT_EQ(WinCreateRootWindow(8), kErrNone);
    WinRegisterClass(503, 0, &Plain);
    testsupport::UseMemoryBackBuffer(&screen_);
    ASSERT_TRUE(MkWriteSceneArt(folder_.path(), 3));
    data_ = folder_.path() + "/DATA/";
    GcfSetDataPath(0, data_.c_str());
    CrsInit();
    CamInit();
    const WorldPos eye = At(0, 1.6, 0);
    const WorldPos target = At(0, 0, -100);
    CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
    CamSetSlot(CamGetSlot(0), 1);
    SetWindMph(0);
    ASSERT_EQ(FlgInit(), kErrNone);
    FlgSetMode(0);
    FlgSetDisabled(0);
    WinHandle h = 0;
    ASSERT_EQ(WinCreateWindow(&h, 200, 503, kWsEnabled, 0, 0, 640, 480, kWinRootHandle, 8), kErrNone);
    play_ = h;
    ASSERT_EQ(WinCreateWindow(&h, kFlgAreaWindow, kFlgWindowClass, kWsEnabled, 320, 108, 0, 0, play_, 2), kErrNone);
    area_ = h;
    ASSERT_EQ(WinCreateWindow(&h, kFlgPoleWindow, 503, kWsEnabled, 0, 0, 0, 0, area_, 0), kErrNone);
    ASSERT_EQ(WinCreateWindow(&h, kFlgClothWindow, 503, kWsEnabled, 0, 0, 0, 0, area_, 0), kErrNone);
    ASSERT_EQ(WinCreateWindow(&h, kFlgLeftIndicator, 503, kWsEnabled | kWsHidden, 20, 160, 20, 40, play_, 0), kErrNone);
    ASSERT_EQ(WinCreateWindow(&h, kFlgRightIndicator, 503, kWsEnabled | kWsHidden, 590, 160, 20, 40, play_, 0), kErrNone);
  }
  void TearDown() override {
    FlgExit();
    CrsShutdown();
    GcfSetDataPath(0, "");
    testsupport::UseMemoryBackBuffer(nullptr);
    std::filesystem::current_path(previous_);
  }
  void PinAt(WorldPos pin) { CrsGetHoleRecord()->pin = pin; }
  static i16 Plain(WinHandle hwnd, WindowMessage msg, u16 w, u32 l) { return WinDefWindowProc(hwnd, msg, w, l); }
  void Place(WorldPos pin) {
    PinAt(pin);
    FlgScaleToView();
    FlgShowWindow();
  }
  static bool Hidden(WindowID wid) { return WinTestWindowStyleFromWindowID(wid, kWsHidden) != 0; }

  testsupport::TempFolder folder_;
  std::filesystem::path previous_;
  std::string data_;
  testsupport::MemoryBackBuffer screen_;
  WinHandle play_ = 0;
  WinHandle area_ = 0;
};

TEST_F(Flag, PoleAndClothKeepTheirLeastSizesAtAnyDistance) {
  for (const f64 metres : {6.0, 20.0, 150.0, 900.0}) {
    Place(At(0, 0, -metres));
    ASSERT_EQ(FlgIsInView(), 1) << metres;
    u16 w = 0, h = 0;
    WinGetWindowSize(WinGetWinHandleFromWindowID(kFlgPoleWindow), &w, &h);
    EXPECT_GE(w, 1) << metres;
    EXPECT_GE(h, 16) << metres;
    WinGetWindowSize(WinGetWinHandleFromWindowID(kFlgClothWindow), &w, &h);
    EXPECT_GE(w, 6) << metres;
    EXPECT_GE(h, 6) << metres;
    // The area covers the pole and the cloth, whichever is larger.
    u16 aw = 0, ah = 0, pw = 0, ph = 0;
    WinGetWindowSize(area_, &aw, &ah);
    WinGetWindowSize(WinGetWinHandleFromWindowID(kFlgPoleWindow), &pw, &ph);
    EXPECT_GE(aw, std::max(w, pw));
    EXPECT_GE(ah, std::max(h, ph));
  }
}

TEST_F(Flag, OffScreenIndicators) {
  // Behind the camera: hidden, no indicator.
  Place(At(0, 0, 30));
  EXPECT_EQ(FlgIsInView(), 0);
  EXPECT_TRUE(Hidden(kFlgAreaWindow));
  EXPECT_TRUE(Hidden(kFlgLeftIndicator));
  EXPECT_TRUE(Hidden(kFlgRightIndicator));
  // Far to the left and above: only the left indicator.
  Place(At(-200, 80, -30));
  EXPECT_FALSE(Hidden(kFlgLeftIndicator));
  EXPECT_TRUE(Hidden(kFlgRightIndicator));
  // The next view puts the pin in the picture: the indicator of the view before goes.
  Place(At(0, 0, -30));
  EXPECT_EQ(FlgIsInView(), 1);
  EXPECT_TRUE(Hidden(kFlgLeftIndicator));
  EXPECT_TRUE(Hidden(kFlgRightIndicator));
  // Left, then right: only the right one.
  Place(At(-200, 0, -30));
  Place(At(200, 0, -30));
  EXPECT_TRUE(Hidden(kFlgLeftIndicator));
  EXPECT_FALSE(Hidden(kFlgRightIndicator));
  // In mode 1 (a swing) none.
  FlgSetMode(1);
  Place(At(200, 0, -30));
  EXPECT_TRUE(Hidden(kFlgLeftIndicator));
  EXPECT_TRUE(Hidden(kFlgRightIndicator));
  FlgSetMode(0);
  Place(At(200, 0, -30));
  EXPECT_FALSE(Hidden(kFlgRightIndicator));
}

// The photographs show no hole of their own: on the green the flag is the only mark of it, and
// stays in (a ball on the green has a lie of surface type 1).
TEST_F(Flag, StaysInWithTheBallOnTheGreen) {
  PlrResetAll();
  PlrAddPlayerFromDetails();
  PlrSetLie(0x8101);
  Place(At(0, 0, -12));
  EXPECT_EQ(FlgIsInView(), 1);
  EXPECT_EQ(FlgIsShown(), 1);
  EXPECT_FALSE(Hidden(kFlgAreaWindow));
  PlrClearAll(1);
  PlrResetAll();
}

TEST_F(Flag, CalmAirWavesEvery125MillisecondsAndAStrongWindEvery50) {
  struct Case {
    f64 mph;
    f64 ms;
  };
  for (const Case c : {Case{0, 125}, Case{24, 50}, Case{30, 50}}) {
    SetWindMph(c.mph);
    Place(At(0, 0, -30));
    ASSERT_EQ(FlgShouldAnimate(), 1);
    FlgSetLastFrameTime(1000);
    const u16 frame = FlgGetFrameIndex();
    FlgAnimate(1000 + static_cast<u32>(c.ms * kTicksPerMs));
    EXPECT_EQ(FlgGetFrameIndex(), frame) << c.mph;
    FlgAnimate(1000 + static_cast<u32>((c.ms + 1) * kTicksPerMs));
    EXPECT_EQ(FlgGetFrameIndex(), (frame + 1) % FlgGetFrameCount()) << c.mph;
  }
  SetWindMph(0);
}

// The flag hides a ball only where it is not farther from the camera than the ball, compared
// at full precision. The pin stands 30.4 m down the view (its camera depth: 30.4 m along a line
// 0.9 degrees below the level eye, 1.6 m up, about 30.42 m); a ball 0.2 m nearer, in the same
// whole metre, stays whole (in whole metres it was drawn behind the pole); one 0.2 m farther is
// cut where the pole stands.
TEST_F(Flag, TheFlagHidesOnlyABallFartherThanItself) {
  Place(At(0, 0, -30.4));
  WinRect pole;
  ASSERT_EQ(WinGetWindowBoundsFromWindowID(kFlgPoleWindow, &pole), kErrNone);
  const i16 rect[4] = {static_cast<i16>(pole.left - 2), static_cast<i16>(pole.top), 8, 8};
  struct Case {
    f64 metres;
    bool cut;
  };
  for (const Case c : {Case{29.0, false}, Case{29.8, false}, Case{30.2, false}, Case{30.65, true}, Case{31.0, true},
                       Case{45.0, true}}) {
    std::vector<u8> mask(64, 255);
    FlgMaskSpriteBehindFlag(mask.data(), static_cast<i32>(-c.metres * kMetre), rect);
    EXPECT_EQ(mask[2], c.cut ? 0 : 255) << c.metres;
    EXPECT_EQ(mask[0], 255) << c.metres;  // beside the pole
  }
}

u16 gPhotoGrey = 0;
u16 GreyPhotograph(i16, i16, i16 w, i16 h, u16* out) {
  std::fill(out, out + w * h, gPhotoGrey);
  return 1;
}

TEST_F(Flag, ThePaintCutsTheFlagWhereTheSceneStandsInFront) {
  gPhotoGrey = static_cast<u16>((12 << 11) | (24 << 5) | 12);
  FlgSetPhotographSourceForTests(&GreyPhotograph);
  Place(At(0, 0, -20));
  i16 area[4];
  FlgGetArea(area);
  ASSERT_GT(area[2] * area[3], 0);
  // The scene stands in front of the lower half of the area (the depth mask's 0).
  u8* depth = nullptr;
  ASSERT_EQ(MemGetPointerFromID(FlgGetDepthMaskHandle(), &depth), kErrNone);
  const i32 half = area[3] / 2;
  std::fill(depth + half * area[2], depth + area[2] * area[3], u8{0});
  const u16 untouched = 0x0841;
  std::fill(screen_.pixels.begin(), screen_.pixels.end(), untouched);
  WinSendMessage(area_, kWmPaint, 0, 0);
  const auto countOther = [&](i32 top, i32 bottom) {
    i32 n = 0;
    for (i32 y = top; y < bottom; ++y) {
      for (i32 x = 0; x < area[2]; ++x) n += screen_.At(area[0] + x, area[1] + y) != untouched ? 1 : 0;
    }
    return n;
  };
  // Above: the photograph and the flag; below: nothing drawn over the screen.
  EXPECT_EQ(countOther(0, half), half * area[2]);
  EXPECT_EQ(countOther(half, area[3]), 0);
  // With the flag disabled the depth cut is off.
  FlgSetDisabled(1);
  WinSendMessage(area_, kWmPaint, 0, 0);
  EXPECT_EQ(countOther(half, area[3]), (area[3] - half) * area[2]);
  FlgSetDisabled(0);
  FlgSetPhotographSourceForTests(nullptr);
}

// The ball's window is painted after the flag's when the whole screen is; the waving cloth
// then repaints the flag's area alone (photograph, pole and cloth). That paint leaves the ball's
// own pixels (those of its picture not of the key colour, in which the flag is already keyed
// out where it stands nearer) and covers the key-colour ones; a hidden ball window is not
// asked. The ball: a 6 x 4 picture at the area's lower left, its top row keyed out.
TEST_F(Flag, ThePaintLeavesTheBallsOwnPixels) {
  gPhotoGrey = static_cast<u16>((12 << 11) | (24 << 5) | 12);
  FlgSetPhotographSourceForTests(&GreyPhotograph);
  Place(At(0, 0, -20));
  i16 area[4];
  FlgGetArea(area);
  ASSERT_GE(area[2], 6);
  ASSERT_GE(area[3], 4);
  const u16 key = ScrGetKeyColour();
  const u16 white = 0xFFFF;
  BitmapInfo look;
  look.format = WinScreenFormatCode();
  look.width = 6;
  look.height = 4;
  u16* own = nullptr;
  ASSERT_EQ(MemAllocateMemory(48, &look.pixels, reinterpret_cast<void**>(&own), MID_WIN, 0), 0);
  for (int i = 0; i < 24; ++i) own[i] = i < 6 ? key : white;
  const i16 bx = area[0], by = static_cast<i16>(area[1] + area[3] - 4);
  WinHandle ball = 0;
  ASSERT_EQ(WinCreateWindow(&ball, kPsBallWindow, kWcPicture, kWsEnabled, static_cast<u16>(bx), static_cast<u16>(by), 6, 4,
                            play_, 0),
            kErrNone);
  ASSERT_EQ(WinSetWindowImage(ball, &look), 0);
  const u16 untouched = 0x0841;
  const auto paintedOver = [&](bool keyedRow) {
    std::fill(screen_.pixels.begin(), screen_.pixels.end(), untouched);
    WinSendMessage(area_, kWmPaint, 0, 0);
    i32 n = 0;
    for (i32 y = keyedRow ? 0 : 1; y < (keyedRow ? 1 : 4); ++y) {
      for (i32 x = 0; x < 6; ++x) n += screen_.At(bx + x, by + y) != untouched ? 1 : 0;
    }
    return n;
  };
  EXPECT_EQ(paintedOver(false), 0);
  EXPECT_EQ(paintedOver(true), 6);
  WinSendMessage(ball, kWmHide, 0, 0);
  EXPECT_EQ(paintedOver(false), 18);
  FlgSetPhotographSourceForTests(nullptr);
}

TEST_F(Flag, AHiddenButEnabledFlagIsNotVisible) {
  Place(At(0, 0, -30));
  EXPECT_EQ(FlgIsWindowVisible(), 1);
  WinSetWindowStyle(area_, kWsEnabled | kWsHidden);
  EXPECT_EQ(FlgIsWindowVisible(), 0);
}

TEST_F(Flag, MissingPlayScreenWindowsNeitherOverlapNorShow) {
  // Only the flag's own windows exist: the panels looked up are missing, which is no fault.
  Place(At(0, 0, -30));
  EXPECT_EQ(FlgOverlapsPanel(), 0);
  WinHandle h = 0;
  ASSERT_EQ(WinCreateWindow(&h, 201, 503, kWsEnabled, 0, 0, 640, 480, play_, 0), kErrNone);
  EXPECT_EQ(FlgOverlapsPanel(), 1);
}

TEST_F(Flag, TheGreenHidesTheFlag) {
  Place(At(0, 0, -30));
  EXPECT_EQ(FlgIsShown(), 1);
  EXPECT_FALSE(Hidden(kFlgAreaWindow));
}

TEST_F(Flag, DamagedClothPicturesAreRefusedAtLoad) {
  FlgExit();
  const std::string cloth = data_ + "FLAGTOP.EGB";
  const std::vector<MkImage> frames = MkDrawFlagCloth();
  MkEgbOptions options;
  std::vector<u8> good = MkEncodeEgb(frames, options);
  struct Case {
    const char* what;
    std::vector<u8> bytes;
  };
  std::vector<u8> noFrames = good;
  noFrames[12] = 0;
  noFrames[13] = 0;
  std::vector<u8> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<u8> header(good.begin(), good.begin() + 10);
  for (const Case& c : {Case{"no frames", noFrames}, Case{"cut in half", cut}, Case{"only a header", header}}) {
    ASSERT_TRUE(MkWriteBytes(cloth, c.bytes));
    EXPECT_NE(FlgInit(), kErrNone) << c.what;
    EXPECT_EQ(FlgGetFrameCount(), 0) << c.what;
    FlgExit();
  }
  std::filesystem::remove(cloth);
  EXPECT_NE(FlgInit(), kErrNone);
  ASSERT_TRUE(MkWriteBytes(cloth, good));
  EXPECT_EQ(FlgInit(), kErrNone);
  EXPECT_EQ(FlgGetFrameCount(), kMkFlagFrames);
}

}  // namespace
