// The play screen's arithmetic: the shot-setting word's fields as the stance panel reads and
// writes them, where the club distance panel puts its lines and what distance they show, and
// the FB bar's mode and meter positions.
#include <gtest/gtest.h>

#include "display/draw.h"
#include "screens/clubpanel.h"
#include "screens/fbbar.h"
#include "screens/playscreen.h"
#include "support/memoryscreen.h"
#include "window/fixture.h"
#include "window/wingeom.h"

namespace {

// Bits 0-5 the stance, 6-11 the ball position (each a signed 6-bit field), 12-14 the tee step,
// bit 15 the shot flag; the values worked by hand from the bit layout.
TEST(ShotSettingWord, FieldsReadAndWriteTheirOwnBitsOnly) {
  struct Case {
    u16 word;
    i16 stance;
    i16 position;
    u16 tee;
  };
  const Case cases[] = {
      {0x3000, 0, 0, 3},                 // the word at start: tee step 3
      {0x0010, 16, 0, 0},                // open 16
      {0x0030, -16, 0, 0},               // 0x30 = 48 = -16 in six bits
      {0x0400, 0, 16, 0},                // 16 << 6
      {0x0C00, 0, -16, 0},               // 48 << 6
      {0x8000 | 0x5000 | 0x0C00 | 0x0004, 4, -16, 5},
      {0x003C, -4, 0, 0},                // 60 = -4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PsGetStanceField(c.word, 0), c.stance) << std::hex << c.word;
    EXPECT_EQ(PsGetStanceField(c.word, 6), c.position) << std::hex << c.word;
    EXPECT_EQ(PsGetTeeStep(c.word), c.tee) << std::hex << c.word;
  }
  // Writing one field leaves the others, and the shot flag, as they were.
  u16 w = 0x8000 | 0x5000 | 0x0400 | 0x0008;
  w = PsSetStanceField(w, 0, -12);
  EXPECT_EQ(w, 0x8000 | 0x5000 | 0x0400 | 0x0034);
  w = PsSetStanceField(w, 6, -8);
  EXPECT_EQ(PsGetStanceField(w, 6), -8);
  EXPECT_EQ(PsGetStanceField(w, 0), -12);
  w = PsSetTeeStep(w, 0);
  EXPECT_EQ(w & 0xF000, 0x8000);
  EXPECT_EQ(PsGetStanceField(w, 6), -8);
}

TEST(ClubDistancePanel, LinesFillTwoColumnsThenRowsAndShowMetresOrYards) {
  // x = 467 + 84 (i mod 2), y = 328 + 15 (i div 2): the fourteenth line at 551, 418.
  EXPECT_EQ(CdpGetLinePlace(0).x, 467);
  EXPECT_EQ(CdpGetLinePlace(0).y, 328);
  EXPECT_EQ(CdpGetLinePlace(1).x, 551);
  EXPECT_EQ(CdpGetLinePlace(1).y, 328);
  EXPECT_EQ(CdpGetLinePlace(2).x, 467);
  EXPECT_EQ(CdpGetLinePlace(2).y, 343);
  EXPECT_EQ(CdpGetLinePlace(13).x, 551);
  EXPECT_EQ(CdpGetLinePlace(13).y, 418);
  // 100 m: 100 in metres; x 1.0936133 = 109.36 yards, shown 109.
  EXPECT_EQ(CdpShownDistance(100 * 65536, false), 100u);
  EXPECT_EQ(CdpShownDistance(100 * 65536, true), 109u);
  // Half a metre rounds up; 0.4 down.
  EXPECT_EQ(CdpShownDistance(65536 * 3 / 2, false), 2u);
  EXPECT_EQ(CdpShownDistance(65536 * 14 / 10, false), 1u);
}

TEST(FbBar, ModeByOptionLevelAndDetailTen) {
  struct Case {
    u16 option4, level, detail10Unset, mode;
  };
  // Option 4 off: 5 whatever the player; levels 0 and 1: 10 (shown, labelled); level 2: 5
  // without detail 10, 6 with it (shown, never labelled).
  const Case cases[] = {{0, 0, 0, 5}, {0, 2, 0, 5}, {0, 1, 1, 5}, {1, 0, 0, 10}, {1, 1, 1, 10},
                        {1, 2, 1, 5}, {1, 2, 0, 6}};
  for (const Case& c : cases) {
    const u16 mode = FbbBarModeFor(c.option4, c.level, c.detail10Unset);
    EXPECT_EQ(mode, c.mode) << c.option4 << " " << c.level << " " << c.detail10Unset;
    EXPECT_EQ((mode & kFbbModeShown) != 0, c.mode != 5);
    EXPECT_EQ((mode & kFbbModeLabelled) != 0, c.mode == 10);
  }
}

// The meter draws into a back buffer in plain memory through a palette whose entry i packs to a
// pixel of its own (blue = 8 i), so that each pixel says which colour index drew it.
class FbBarMeter : public wintest::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    testsupport::UseMemoryBackBuffer(&buffer_);
    auto table = ScrGetPaletteTable(0);
    for (int i = 0; i < 256; ++i) {
      table[i * 3] = static_cast<u8>(i * 8);
      table[i * 3 + 1] = static_cast<u8>(i / 32 * 4);
      table[i * 3 + 2] = 0;
    }
    ScrSelectPalette(0);
    MouResetFbBarMarks();
  }
  void TearDown() override {
    testsupport::UseMemoryBackBuffer(nullptr);
    WindowTest::TearDown();
  }
  // The colour index at a meter position of row y's line `line` (0..2), or -1 when untouched.
  int IndexAt(i16 position, int y) {
    const u16 pixel = buffer_.At(position + kFbbBarX, y);
    if (pixel == 0) return -1;
    for (int i = 1; i < 256; ++i) {
      if (ScrColourToPixel(static_cast<u8>(i)) == pixel) return i;
    }
    return -2;
  }
  testsupport::MemoryBackBuffer buffer_;
};

// The bar is a picture: enabling its screen with all the screen's children leaves it disabled,
// so that, hidden along the screen's foot between swings, it takes no click (an enabled window
// catches the pointer whether shown or not) from the buttons standing there.
TEST_F(FbBarMeter, EnablingTheScreenLeavesTheHiddenBarOutOfThePointersWay) {
  WinRegisterClass(kFbbBarClass, 4, &FbbBarProc);
  const WinHandle screen = Create(200, kWinRootHandle, 0, 0, 640, 480, 4);
  // The bar is made before the button, as the screens make it: it comes first in the screen's
  // list, the hit test's order.
  WinHandle bar = 0;
  ASSERT_EQ(WinCreateWindow(&bar, kFbbBarWindow, kFbbBarClass, 20 | kWsHidden, kFbbBarX, 460, 480, 20, screen, 0), 0);
  const WinHandle button = Create(204, screen, 250, 442, 132, 34);
  WinSendMessage(screen, kWmDisable, 1, 0);
  WinSendMessage(screen, kWmEnable, 1, 0);
  EXPECT_EQ(WinTestWindowStyle(button, kWsEnabled), 1);
  EXPECT_EQ(WinTestWindowStyle(bar, kWsEnabled), 0);
  WinHandle found = 0;
  WinFindWindowAtPoint(kWinRootHandle, &found, WinMakePoint(300, 470));
  EXPECT_EQ(found, button);
}

TEST_F(FbBarMeter, PositionsFollowTheValueAndStayOnTheBar) {
  // 101 + 250 v above 0, 101 + 94 v below; the putter's curve 200 (1.25 v)^0.7 + 101 below 0.8.
  EXPECT_EQ(MouFbBarPosition(0.0, false), 101);
  EXPECT_EQ(MouFbBarPosition(0.8, false), 301);
  EXPECT_EQ(MouFbBarPosition(0.8, true), 301);
  EXPECT_EQ(MouFbBarPosition(0.4, false), 201);
  EXPECT_EQ(MouFbBarPosition(-0.5, false), 54);
  // 200 x 0.5^0.7 + 101 = 200 x 0.61557 + 101 = 224.1
  EXPECT_EQ(MouFbBarPosition(0.4, true), 224);
  // An overswing of 2 would reach 601 (x 739) and a deep down swing -87: both stay on the bar.
  EXPECT_EQ(MouFbBarPosition(2.0, false), kFbbBarWidth - 1);
  EXPECT_EQ(MouFbBarPosition(-2.0, false), 0);
}

TEST_F(FbBarMeter, AFullBackSwingFillsToTheFullMarkAndOverswingBeyond) {
  MouUpdateFbBarForClub(0, 0, 0.8, 0.0, 1);
  // Rows 460, 461, 462 in colours 21, 22, 23 from 105 to 300; 301 in the overswing's 24-26.
  for (int line = 0; line < 3; ++line) {
    EXPECT_EQ(IndexAt(105, 460 + line), 21 + line);
    EXPECT_EQ(IndexAt(300, 460 + line), 21 + line);
    EXPECT_EQ(IndexAt(301, 460 + line), 24 + line);
    EXPECT_EQ(IndexAt(302, 460 + line), -1);
  }
  // The zero point's neighbourhood is left alone; a second value of 0 draws no marker.
  for (i16 p = 98; p <= 104; ++p) EXPECT_EQ(IndexAt(p, 460), -1) << p;
  i32 mark = 0, peak = 0;
  MouGetFbBarRow(0, &mark, &peak);
  EXPECT_EQ(mark, 302);
  EXPECT_EQ(peak, 302);
  // Further on: an overswing of 1.0 (position 351) continues in the overswing colours.
  MouUpdateFbBarForClub(0, 0, 1.0, 0.0, 1);
  EXPECT_EQ(IndexAt(351, 460), 24);
  EXPECT_EQ(IndexAt(352, 460), -1);
}

TEST_F(FbBarMeter, ADownSwingClearsRightOfZeroAndPaintsLeftOfIt) {
  MouUpdateFbBarForClub(0, 0, 0.8, 0.0, 1);
  // The first down-swing sample starts three short of the peak (302 - 3 = 299): 200..299 clear.
  MouUpdateFbBarForClub(0, 1, 0.396, 0.0, 1);  // 101 + 99 = 200
  EXPECT_EQ(IndexAt(200, 460), 1);
  EXPECT_EQ(IndexAt(299, 461), 1);
  EXPECT_EQ(IndexAt(300, 460), 21);  // past the restart point the back swing still shows
  EXPECT_EQ(IndexAt(199, 460), 21);
  // On below zero: 105..199 cleared, left of the zero point painted 21-23, 98..104 untouched.
  MouUpdateFbBarForClub(0, 1, -0.5, 0.0, 1);  // 101 - 47 = 54
  EXPECT_EQ(IndexAt(105, 460), 1);
  EXPECT_EQ(IndexAt(54, 460), 21);
  EXPECT_EQ(IndexAt(97, 462), 23);
  EXPECT_EQ(IndexAt(53, 460), -1);
  for (i16 p = 98; p <= 104; ++p) EXPECT_EQ(IndexAt(p, 460), -1) << p;
}

TEST_F(FbBarMeter, TheSecondValueIsAOnePixelMarkerInTheOverswingColours) {
  MouUpdateFbBarForClub(1, 0, 0.0, 0.2, 1);  // 101 + 50 = 151, row 1 at y 443
  EXPECT_EQ(IndexAt(151, 443), 24);
  EXPECT_EQ(IndexAt(151, 445), 26);
  EXPECT_EQ(IndexAt(150, 443), -1);
  EXPECT_EQ(IndexAt(152, 443), -1);
  EXPECT_EQ(IndexAt(151, 460), -1);
}

}  // namespace
