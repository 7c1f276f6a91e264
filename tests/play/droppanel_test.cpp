// The drop panel on a screen of the demo data's looks: its four controls are made hidden with
// their pictures and texts, and shown and enabled it stands as one box under the play window with the two
// arrows on its left and the two texts on its right.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/memory.h"
#include "display/draw.h"
#include "display/picture.h"
#include "play/dropback.h"
#include "screens/screenfixture.h"
#include "window/wingeom.h"

namespace {

// The texts are drawn in palette colours: the fixture takes the game's palette as the screen
// does at start-up, else every index is black.
class DropPanel : public screentest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    MemHandle block = 0;
    const std::string path = std::string(TEEMARK_DATA_DIR) + "/DATA/TEEMARK.PCX";
    ASSERT_EQ(ScrLoadPcxPalette(path.c_str(), &block), 0);
    const u8* bytes = nullptr;
    ASSERT_EQ(MemGetPointerFromID(block, &bytes), 0);
    const auto table = ScrGetPaletteTable(0);
    std::copy(bytes, bytes + table.size(), table.begin());
    MemFreeMemory(&block);
  }
  void TearDown() override {
    const auto table = ScrGetPaletteTable(0);
    std::fill(table.begin(), table.end(), u8{0});
    ScreenTest::TearDown();
  }
};

TEST_F(DropPanel, ItIsMadeHiddenAndShowsAsOneBox) {
  const WinHandle screen = Create(200, kWinRootHandle, 0, 0, 640, 480, 16);
  ASSERT_EQ(DrpCreateDropBackWindows(screen), 0);
  for (const WindowID wid : {kDrpPanel, kDrpForward, kDrpBackward, kDrpConfirm, kDrpCancel}) {
    ASSERT_TRUE(WinWindowIDExists(wid)) << wid;
    EXPECT_EQ(WinIsWindowIDVisible(wid), 0) << wid;
  }
  EXPECT_EQ(PictureOf(kDrpForward), "FORWARD.TGA");
  EXPECT_EQ(PictureOf(kDrpBackward), "BACKWARD.TGA");
  EXPECT_EQ(TextOfWindow(kDrpConfirm), WinGetTextFromID(4));
  EXPECT_EQ(TextOfWindow(kDrpCancel), WinGetTextFromID(5));
  WinRepaintAll();
  const std::vector<u16> before = surfaces_.back;
  for (const WindowID wid : {kDrpPanel, kDrpForward, kDrpBackward, kDrpConfirm, kDrpCancel}) {
    WinSendMessageToWindowID(wid, kWmShow, 0, 0);
    WinSendMessageToWindowID(wid, kWmEnable, 0, 0);
  }
  WinRepaintAll();
  // Every control lies inside the panel's box, and the box is painted.
  u16 px = 0, py = 0, pw = 0, ph = 0;
  ASSERT_EQ(WinGetWindowRectFromWindowID(kDrpPanel, &px, &py, &pw, &ph), 0);
  EXPECT_GT(pw, 100);
  EXPECT_GT(ph, 40);
  for (const WindowID wid : {kDrpForward, kDrpBackward, kDrpConfirm, kDrpCancel}) {
    u16 x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(WinGetWindowRectFromWindowID(wid, &x, &y, &w, &h), 0);
    EXPECT_GE(x, px) << wid;
    EXPECT_GE(y, py) << wid;
    EXPECT_LE(x + w, px + pw) << wid;
    EXPECT_LE(y + h, py + ph) << wid;
  }
  int changed = 0;
  for (int y = py; y < py + ph; ++y) {
    for (int x = px; x < px + pw; ++x) changed += surfaces_.back[y * 640 + x] != before[y * 640 + x] ? 1 : 0;
  }
  EXPECT_GT(changed, pw * ph / 2);
  // A look at it for the developer: TEEMARK_DROP_PANEL_BMP names a file for the screen.
  if (const char* out = std::getenv("TEEMARK_DROP_PANEL_BMP")) {
    std::FILE* f = std::fopen(out, "wb");
    const u32 size = 54 + 640 * 480 * 3;
    u8 head[54] = {'B', 'M'};
    auto put = [&](int at, u32 v) { for (int i = 0; i < 4; ++i) head[at + i] = static_cast<u8>(v >> (8 * i)); };
    put(2, size); put(10, 54); put(14, 40); put(18, 640); put(22, 480);
    head[26] = 1; head[28] = 24;
    std::fwrite(head, 1, 54, f);
    for (int y = 479; y >= 0; --y) {
      for (int x = 0; x < 640; ++x) {
        const u16 v = surfaces_.back[y * 640 + x];
        const u8 bgr[3] = {static_cast<u8>((v & 31) * 255 / 31), static_cast<u8>(((v >> 5) & 63) * 255 / 63),
                           static_cast<u8>((v >> 11) * 255 / 31)};
        std::fwrite(bgr, 1, 3, f);
      }
    }
    std::fclose(f);
  }
}

// The confirm and cancel texts are drawn: on the panel's near-black field (14, 18, 24 in the
// demo art) the text's own colour 32 is near-white (246, 242, 230 in the demo palette), so
// the glyphs are the light pixels of each text's box; "Cancel" has more ink than "OK". Under
// the pointer the text takes colour 47, the light gold (255, 230, 130) of every caption under
// the pointer in the demo palette: the glyphs turn gold (red and green high, blue near half)
// and no near-white pixel is left.
TEST_F(DropPanel, ConfirmAndCancelTextsPaintAndLightUnderThePointer) {
  const WinHandle screen = Create(200, kWinRootHandle, 0, 0, 640, 480, 16);
  ASSERT_EQ(DrpCreateDropBackWindows(screen), 0);
  for (const WindowID wid : {kDrpPanel, kDrpForward, kDrpBackward, kDrpConfirm, kDrpCancel}) {
    WinSendMessageToWindowID(wid, kWmShow, 0, 0);
    WinSendMessageToWindowID(wid, kWmEnable, 0, 0);
  }
  WinRepaintAll();
  struct Counts {
    int light = 0;
    int gold = 0;  // colour 47, a caption under the pointer: (255, 230, 130)
  };
  const auto count = [&](WindowID wid) {
    u16 x = 0, y = 0, w = 0, h = 0;
    EXPECT_EQ(WinGetWindowRectFromWindowID(wid, &x, &y, &w, &h), 0);
    Counts c;
    for (int row = y; row < y + h; ++row) {
      for (int col = x; col < x + w; ++col) {
        const u16 v = Back(col, row);
        const int r = (v >> 11) * 255 / 31, g = ((v >> 5) & 63) * 255 / 63, b = (v & 31) * 255 / 31;
        if (r > 200 && g > 200 && b > 180) ++c.light;
        if (r > 200 && g > 200 && b >= 100 && b <= 160) ++c.gold;
      }
    }
    return c;
  };
  const Counts ok = count(kDrpConfirm);
  const Counts cancel = count(kDrpCancel);
  EXPECT_GT(ok.light, 15);
  EXPECT_GT(cancel.light, ok.light);
  EXPECT_EQ(ok.gold, 0);
  // The text sits centred in its box: ink on both halves.
  u16 x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(WinGetWindowRectFromWindowID(kDrpCancel, &x, &y, &w, &h), 0);
  int left = 0, right = 0;
  for (int row = y; row < y + h; ++row) {
    for (int col = x; col < x + w; ++col) {
      const u16 v = Back(col, row);
      if ((v >> 11) > 25) (col < x + w / 2 ? left : right) += 1;
    }
  }
  EXPECT_GT(left, 5);
  EXPECT_GT(right, 5);

  WinSendMessageToWindowID(kDrpConfirm, kWmPointerEnter, 0, 0);
  const Counts lit = count(kDrpConfirm);
  EXPECT_GT(lit.gold, 15);
  EXPECT_EQ(lit.light, 0);
  EXPECT_EQ(count(kDrpCancel).light, cancel.light);
  WinSendMessageToWindowID(kDrpConfirm, kWmPointerLeave, 0, 0);
  EXPECT_EQ(count(kDrpConfirm).light, ok.light);
  EXPECT_EQ(count(kDrpConfirm).gold, 0);
}

}  // namespace
