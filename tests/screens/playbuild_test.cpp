// Building the play screen from the demo data: the windows stand at the table's places under
// their ids and classes, in order; the after-shot panel's buttons and styles follow its kind,
// the match result and the screen-control state; the in-game menu builds the rows its mask asks
// for and stops the program on a count that does not match; a missing or damaged picture ends
// the build with the reader's error naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "anim/golfer.h"
#include "anim/shadow.h"
#include "anim/swingtable.h"
#include "core/errors.h"
#include "core/setup.h"
#include "course/camera.h"
#include "scene/flag.h"
#include "core/gamecfg.h"
#include "screens/gameinit.h"
#include "screens/clubpanel.h"
#include "screens/fbbar.h"
#include "sim/clubdist.h"
#include "core/options.h"
#include "core/memory.h"
#include "core/memoryids.h"
#include "screens/playscreen.h"
#include "play/dropback.h"
#include "play/player.h"
#include "screens/lesson.h"
#include "window/screenids.h"
#include "window/winclassids.h"
#include "support/process.h"
#include "window/buttons.h"
#include "window/gadget.h"
#include "window/looksfixture.h"
#include "window/wingeom.h"

namespace {

const std::string kDemoData = std::string(TEEMARK_DATA_DIR) + "/DATA/";

// A death test's end other than a clean exit with 0.
bool Failed(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

class PlayBuild : public wintest::DemoLooksTest {
 protected:
  void SetUp() override {
    DemoLooksTest::SetUp();
    ASSERT_EQ(WinLoadPushButtonPictures(), 0);
    ASSERT_EQ(WinLoadButtonPictureSets(), 0);
    ASSERT_EQ(WinLoadLabelledControlPictures(), 0);
    ASSERT_EQ(GadInitialise(), 0);
    GamRegisterClasses();
    ASSERT_EQ(FlgInit(), 0);
  }
  void TearDown() override {
    FlgExit();
    GadShutdown();
    WinFreeButtonPictures();
    DemoLooksTest::TearDown();
  }
  static WindowRecord At(WindowID wid) { return WinGetRecord(WinGetWinHandleFromWindowID(wid)); }
};
using PlayBuildDeathTest = PlayBuild;

TEST_F(PlayBuild, WindowsStandAtTheirPlacesUnderTheirIdsAndClasses) {
  ASSERT_EQ(GscCreatePlayScreen(), 0);
  struct Expected {
    WindowID wid;
    u16 classId;
    u16 x, y;
    WindowID parent;
  };
  // From the screen's table (x, y as created; pictures size the windows), but the camera box
  // (338) and the distance panel (284) stand 31 pixels higher, clear of the swing bar.
  const Expected table[] = {
      {200, 214, 0, 0, 1},     {340, 36, 320, 108, 200}, {341, 32, 320, 108, 340},
      {342, 86, 320, 80, 340}, {343, 32, 20, 160, 200},  {345, 32, 590, 160, 200},
      {242, 31, 0, 0, 200},    {246, 87, 0, 0, 200},     {218, 46, 520, 100, 200},
      {290, 33, 250, 50, 200}, {297, 143, 262, 264, 290}, {250, 88, 0, 0, 200},
      {224, 2, 11, 8, 200},    {225, 34, 19, 20, 224},   {201, 2, 40, 7, 200},
      {269, 2, 213, 27, 200},  {284, 2, 510, 420, 200},  {285, 2, 517, 422, 284},
      {287, 4, 548, 424, 284}, {277, 2, 83, 452, 200},   {278, 34, 86, 455, 277},
      {266, 55, 248, 440, 200}, {204, 48, 248, 440, 200}, {359, 93, 138, 460, 200},
      {206, 49, 14, 452, 200}, {248, 34, 14, 452, 206},  {207, 58, 524, 7, 200},
      {210, 34, 547, 11, 207}, {211, 34, 519, 11, 207},  {209, 2, 585, 11, 207},
      {338, 32, 439, 420, 200}, {339, 34, 475, 422, 338}, {215, 2, 603, 471, 200},
      {212, 89, 594, 441, 200}, {213, 4, 596, 448, 212}, {350, 32, 460, 302, 200},
      {325, 91, 580, 308, 350}, {326, 150, 618, 306, 350}, {327, 150, 618, 306, 350},
      {214, 2, 460, 325, 200}, {216, 32, 460, 238, 200}, {352, 151, 567, 246, 216},
      {336, 152, 591, 246, 216}, {337, 2, 590, 267, 216}, {329, 153, 480, 263, 216},
      {330, 153, 529, 256, 216}, {331, 2, 492, 256, 216}, {332, 2, 494, 281, 216},
      {230, 250, 0, 60, 200},  {244, 35, 360, 60, 200},  // the inset: below the top plates, not over the wind box
  };
  WinHandle previous = 0;
  for (const Expected& e : table) {
    ASSERT_TRUE(WinWindowIDExists(e.wid)) << e.wid;
    const WindowRecord r = At(e.wid);
    EXPECT_EQ(r.classId, e.classId) << e.wid;
    EXPECT_EQ(r.x, e.x) << e.wid;
    EXPECT_EQ(r.y, e.y) << e.wid;
    EXPECT_EQ(WinGetWindowIDFromWinHandle(r.parent), e.parent) << e.wid;
    // Built in the table's order: each later window takes a later slot of the empty table.
    if (e.parent == 200) {
      if (previous != 0) {
        EXPECT_GT(r.hwnd, previous) << e.wid;
      }
      previous = r.hwnd;
    }
  }
  // 249 stands right of 248, and 206 covers both texts.
  EXPECT_EQ(At(249).x, At(248).x + At(248).w);
  EXPECT_EQ(At(206).w, At(248).w + At(249).w);
  // The screen and the 3-D view are hidden; the view is enabled; the replay symbol is not built
  // without a saved-round player; the trace windows only with the trace display.
  EXPECT_NE(At(200).style & kWsHidden, 0u);
  EXPECT_EQ(At(230).style & (kWsHidden | kWsEnabled), u32{kWsHidden | kWsEnabled});
  EXPECT_FALSE(WinWindowIDExists(321));
  EXPECT_FALSE(WinWindowIDExists(203));
  // Camera viewport 2 is the video frame's inside.
  const WindowRecord frame = At(244);
  const ViewportSlot* viewport = CamGetViewport(2);
  ASSERT_NE(viewport, nullptr);
  EXPECT_EQ(frame.w, 232);
  EXPECT_EQ(frame.h, 176);
  // Inside the 4-pixel edge: 364..587 by 64..231.
  EXPECT_EQ(viewport->clipLeft, 364);
  EXPECT_EQ(viewport->clipRight, 364 + 224 - 1);
  EXPECT_EQ(viewport->clipTop, 64);
  EXPECT_EQ(viewport->clipBottom, 64 + 168 - 1);
}

// The club bag opened by the club button holds the club distance panel; the pointer over a line
// finds that line (not the view under the bag), and its click chooses the line's club, whose
// name the club button then shows.
TEST_F(PlayBuild, ALineOfTheOpenBagChoosesItsClub) {
  ASSERT_EQ(GscCreatePlayScreen(), 0);
  PlrResetAll();
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrAddPlayerFromDetails();
  PlrSetLie(0x8003);
  // A camera for the swing chosen with the club.
  CamInit();
  const WorldPos eye{0, 65536 * 51 + 39322, 0}, target{0, 65536 * 50, -65536 * 20};
  CamSetFromEyeTarget(&eye, &target, 0.8f, 0);
  const WorldPos ball{0, 65536 * 50, -65536 * 4};
  PlrSetBallPosition(&ball);
  // The demo golfer, reloaded for the club chosen.
  GcfSetDataPath(3, (std::string(TEEMARK_DATA_DIR) + "/SWINGS/").c_str());
  SetupAddSwing(1);
  PlrSetCurrentPlayerDetail(11, 1);
  ASSERT_EQ(AnimLoadSwingTable(1), 0);
  ASSERT_EQ(GscCreateClubDistancePanel(WinGetWinHandleFromWindowID(kPsClubBag)), 0);
  const WinHandle screen = WinGetWinHandleFromWindowID(kPsScreen);
  WinSendMessage(screen, kWmShow, 0, 0);
  WinSendMessage(screen, kWmEnable, 0, 0);
  WinSendMessageToWindowID(kPsView, kWmEnable, 0, 0);
  WinSendMessageToWindowID(kPsClubButton, kWmLeftUp, 0, 0);
  ASSERT_EQ(WinIsWindowIDVisible(kPsClubBag), 1);
  // The twelfth line (index 11): column 1, row 5 -> 551, 403.
  const CdpLinePlace place = CdpGetLinePlace(11);
  WinHandle found = 0;
  WinFindWindowAtPoint(kWinRootHandle, &found, WinMakePoint(static_cast<u16>(place.x + 40), static_cast<u16>(place.y + 6)));
  EXPECT_EQ(WinGetWindowIDFromWinHandle(found), kCdpFirstLine + 11);
  const u8 club = PlrGetNthBagClub(12);
  ASSERT_NE(club, PlrGetClub());
  WinSendMessageToWindowID(static_cast<WindowID>(kCdpFirstLine + 11), kWmLeftUp, 0, 0);
  EXPECT_EQ(PlrGetClub(), club);
  EXPECT_EQ(AnimGetFrameTotal(), 1) << "the golfer at address for the new club";
  const auto selected = [](u16 index) {
    return WinTestWindowStyle(WinGetWinHandleFromWindowID(static_cast<WindowID>(kCdpFirstLine + index)), kWsSelected) != 0;
  };
  EXPECT_TRUE(selected(11));
  // On the green the club stays the putter, whatever line is clicked (a click there chooses
  // nothing), and the mark stays on the putter's line: the last of the bag.
  PlrSetLie(0x8101);
  const u16 putterLine = static_cast<u16>(PlrCountClubs(0) - 1);
  ASSERT_EQ(PlrGetNthBagClub(static_cast<u16>(putterLine + 1)), 18);
  PlrSetClub(18);
  WinSendMessageToWindowID(kCdpPanel, kWmCommand, kGadRadioSelect, WinGetWinHandleFromWindowID(kCdpFirstLine + putterLine));
  WinSendMessageToWindowID(static_cast<WindowID>(kCdpFirstLine + 3), kWmLeftUp, 0, 0);
  EXPECT_EQ(PlrGetClub(), 18);
  EXPECT_TRUE(selected(putterLine));
  EXPECT_FALSE(selected(3));
  AnimFreeGolferAnims();
  AnimFreeSwingTable();
  GcfSetDataPath(3, "");
  PlrResetAll();
}

// With the putter, a labelling player (level below 2, system option 4 on) and metric units,
// a putter that reaches 30.48 m or more puts 2.5 m between notches: the odd notches 1, 3, ..
// 17 carry the labels 5, 10, .. 45 ("%2u" of (i + 1) x 2.5); the even ones none, and past
// notch 5 only the odd notches show. Another club hides them all.
TEST_F(PlayBuild, ThePuttersLabelsCountInTwoAndAHalfMetres) {
  ASSERT_EQ(GscCreatePlayScreen(), 0);
  PlrResetAll();
  PlrNewPlayerDetails(kPlrTypeHuman);
  PlrAddPlayerFromDetails();
  PlrSetCurrentPlayerDetail(5, 0);
  OptSetOption(4, 1);
  OptSetOption(11, 0);
  // Club n at (n + 1) x 10 m, the putter reaching 50 m in 25 even steps.
  std::string text = "ClubMaxDistances\r\n";
  for (int n = 0; n < 18; ++n) text += std::to_string((n + 1) * 10 * 65536) + " ";
  text += std::to_string(50 * 65536) + "\r\nDistances\r\n";
  for (int k = 0; k <= 25; ++k) text += std::to_string(50 * 65536 * k / 25) + "\r\n";
  ASSERT_TRUE(MouParseClubDistances(text + "End\r\n"));
  PlrSetClub(18);
  WinSendMessageToWindowID(kFbbBarWindow, kWmCommand, 42, 0);
  for (u16 i = 0; i < kFbbNotchCount; ++i) {
    SCOPED_TRACE(i);
    const WindowID label = static_cast<WindowID>(kFbbFirstLabel + i);
    const bool odd = (i & 1) != 0;
    EXPECT_EQ(WinIsWindowIDVisible(label) != 0, odd);
    EXPECT_EQ(WinIsWindowIDVisible(static_cast<WindowID>(kFbbFirstNotch + i)) != 0, odd || i <= 5);
    if (!odd) continue;
    char expected[8];
    std::snprintf(expected, sizeof expected, "%2u", static_cast<unsigned>((i + 1) * 5 / 2));
    const WinHandle hwnd = WinGetWinHandleFromWindowID(label);
    u32 length = 0;
    ASSERT_EQ(WinGetWindowTextLength(hwnd, &length), 0);
    std::string shown(length, '\0');
    WinGetWindowText(hwnd, shown.data());
    EXPECT_EQ(std::string(shown.c_str()), expected);
  }
  PlrSetClub(0);
  WinSendMessageToWindowID(kFbbBarWindow, kWmCommand, 42, 0);
  for (u16 i = 0; i < kFbbNotchCount; ++i) {
    EXPECT_FALSE(WinIsWindowIDVisible(static_cast<WindowID>(kFbbFirstLabel + i))) << i;
    EXPECT_FALSE(WinIsWindowIDVisible(static_cast<WindowID>(kFbbFirstNotch + i))) << i;
  }
  PlrResetAll();
}

// The bar (138, 460, 480 x 20) clears the mask where its picture is drawn: a rectangle beside
// it leaves the mask as it was, and so does one over its left end, where the picture is clear
// up to the scale; one across the scale loses the bytes over the bar, and only those.
TEST_F(PlayBuild, TheBarMasksOnlyWhereItStands) {
  ASSERT_EQ(GscCreatePlayScreen(), 0);
  struct Case {
    i16 rect[4];
    bool touches;
  };
  const Case cases[] = {
      {{20, 400, 120, 440}, false},   // above and left of it
      {{100, 450, 200, 470}, false},  // over its clear left end
      {{300, 450, 400, 470}, true},   // across the scale, over its top half
      {{618, 460, 640, 480}, false},  // right of its last column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect[0]);
    const i32 w = c.rect[2] - c.rect[0], h = c.rect[3] - c.rect[1];
    MemHandle mask = 0;
    u8* bytes = nullptr;
    ASSERT_EQ(MemAllocateMemory(static_cast<u32>(w * h), &mask, &bytes, MID_WIN, 0), 0);
    std::fill(bytes, bytes + w * h, 0xFF);
    FbbMaskBarArea(mask, c.rect);
    ASSERT_EQ(MemGetPointerFromID(mask, &bytes), 0);
    int cleared = 0, outside = 0, over = 0;
    for (i32 y = 0; y < h; ++y) {
      for (i32 x = 0; x < w; ++x) {
        const i32 sx = c.rect[0] + x, sy = c.rect[1] + y;
        const bool onBar = sx >= 138 && sx < 618 && sy >= 460 && sy < 480;
        over += onBar ? 1 : 0;
        if (bytes[y * w + x] != 0xFF) {
          ++cleared;
          outside += onBar ? 0 : 1;
        }
      }
    }
    EXPECT_EQ(outside, 0);
    if (c.touches) {
      EXPECT_GT(cleared, over * 8 / 10) << "the bar is opaque but for its rim";
    } else {
      EXPECT_EQ(cleared, 0);
    }
    MemFreeMemory(&mask);
  }
}

TEST_F(PlayBuild, AfterShotButtonsByKindMatchResultAndControlState) {
  struct Case {
    u32 flags;
    i32 control;
    u8 option;
    const char* background;
    std::vector<std::pair<WindowID, u32>> styles;  // wid, style
    WindowID continueClass;
    u16 continueX, continueY;
    TextID continueText;
  };
  const Case cases[] = {
      // Normal kind, this machine drives: retake, mulligan (with mulligans), save, pick up off,
      // continue at 272, 332 with OK.
      {0, 3, 1, "AFTERBK.EGB", {{256, 2}, {258, 2}, {254, 2}, {260, 0}, {262, 2}}, 56, 272, 332, 4},
      // No mulligans: 258 disabled; another machine drives: everything inactive, continue hidden.
      {1, 1, 0, "AFTERBKN.EGB", {{256, 0}, {258, 0}, {254, 0}, {260, 0}, {262, 1}}, 56, 272, 332, 4},
      // Kind 3: the continue button higher up.
      {3, 2, 0, "AFTERBKU.EGB", {{256, 2}, {258, 0}, {254, 2}, {260, 0}, {262, 2}}, 56, 272, 257, 4},
      // Match results: class 94 at 262, 332 with texts 273, 274, 275.
      {32, 2, 0, "AFTERBK.EGB", {{262, 2}}, 94, 262, 332, 273},
      {64, 2, 0, "AFTERBK.EGB", {{262, 2}}, 94, 262, 332, 274},
      {1 | 128, 2, 0, "AFTERBKN.EGB", {{262, 2}}, 94, 262, 332, 275},
  };
  for (const Case& c : cases) {
    const PsAfterShotLayout layout = PsGetAfterShotLayout(c.flags, c.control, c.option);
    EXPECT_STREQ(layout.background, c.background) << c.flags;
    for (const auto& [wid, style] : c.styles) {
      bool found = false;
      for (u16 i = 0; i < layout.count; ++i) {
        if (layout.buttons[i].wid != wid) continue;
        found = true;
        EXPECT_EQ(layout.buttons[i].style, style) << c.flags << " " << wid;
        if (wid == 262) {
          EXPECT_EQ(layout.buttons[i].classId, c.continueClass) << c.flags;
          EXPECT_EQ(layout.buttons[i].x, c.continueX) << c.flags;
          EXPECT_EQ(layout.buttons[i].y, c.continueY) << c.flags;
          EXPECT_EQ(layout.buttons[i].text, c.continueText) << c.flags;
        }
      }
      EXPECT_TRUE(found) << c.flags << " " << wid;
    }
  }
  // The lost ball (kind 2): retake, mulligan, replay 295 and drop 296; no save, pick-up or
  // continue.
  const PsAfterShotLayout lost = PsGetAfterShotLayout(2, 2, 1);
  ASSERT_EQ(lost.count, 4);
  EXPECT_EQ(lost.buttons[2].wid, 295);
  EXPECT_EQ(lost.buttons[2].y, 241);
  EXPECT_EQ(lost.buttons[3].wid, 296);
  EXPECT_EQ(lost.buttons[3].y, 181);
  EXPECT_STREQ(lost.background, "AFTERBKU.EGB");
}

// The golfer's shadow lies on the ground: every panel of the play screen stands in front of it,
// in a paint of the whole screen (children in list order) as in the shadow's own paint at each
// frame of his swing, which leaves what stands in front of it whole. The shadow's window was
// once built late in the list, after the plan inset, the lie box and the Swing button: a golfer
// at the view's left edge darkened a band across the inset's frame. Expected, from the screen's
// picture and not from the build's order: each panel's whole rectangle is shielded from the
// shadow's paint, and each panel comes after the shadow in the screen's list.
TEST_F(PlayBuild, EveryPanelStandsInFrontOfTheGolfersShadow) {
  ASSERT_EQ(GscCreatePlayScreen(), 0);
  ASSERT_TRUE(WinWindowIDExists(kShdWindowId));
  const WinHandle shadow = WinGetWinHandleFromWindowID(kShdWindowId);
  const WinHandle screen = WinGetWinHandleFromWindowID(kPsScreen);
  ASSERT_EQ(WinGetRecord(shadow).parent, screen);
  u16 count = 0;
  const u16* slots = WinGetChildSlots(screen, &count);
  ASSERT_NE(slots, nullptr);
  const auto slotOf = [&](WinHandle hwnd) { return std::find(slots, slots + count, hwnd) - slots; };
  const WindowID panels[] = {kPsPlanView,  kPsSwingButton, kPsOptionsButton, kPsLiePicture, kPsClubButton,
                             kPsWindPanel, kPsStancePanel, kPsViewToggle,    kPsChipBar,    kPsPreview};
  for (const WindowID wid : panels) {
    ASSERT_TRUE(WinWindowIDExists(wid)) << wid;
    EXPECT_GT(slotOf(WinGetWinHandleFromWindowID(wid)), slotOf(shadow)) << wid;
  }
  // The panels shown at an address with a picture of their own: the mask the shadow's paint
  // alone takes covers each of them whole.
  for (const WindowID wid : {kPsSwingButton, kPsOptionsButton, kPsLiePicture, kPsWindPanel}) {
    SCOPED_TRACE(wid);
    const WindowRecord r = At(wid);
    ASSERT_EQ(r.style & kWsHidden, 0u);
    ASSERT_GT(r.w, 0);
    ASSERT_GT(r.h, 0);
    std::vector<u8> front(static_cast<size_t>(r.w) * r.h, 0);
    WinMaskWindowsInFront(shadow, r.x, r.y, r.w, r.h, front.data(), kPsSceneWindows, kPsSceneWindowCount);
    EXPECT_EQ(std::count(front.begin(), front.end(), u8{255}), static_cast<std::ptrdiff_t>(front.size()));
  }
}

// The practice hole's header and level buttons stand on the play screen beside the drop panel:
// made (twice, as each practice start makes them) and taken away again, they leave the drop's
// arrows and texts as the screen built them (the hint over Swing once had the forward arrow's
// id, and the header's removal before each making destroyed the arrow).
TEST_F(PlayBuild, ThePracticeHolesHeaderLeavesTheDropPanelWhole) {
  ASSERT_EQ(GscCreatePlayScreen(), 0);
  const struct {
    WindowID wid;
    u16 classId;
  } drop[] = {{kDrpPanel, kWcGamePanel}, {kDrpForward, kWcDropPanelButton}, {kDrpBackward, kWcDropPanelButton},
              {kDrpConfirm, kWcDropPanel}, {kDrpCancel, kWcDropPanel}};
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(LesCreateLessonHeader(), 0);
    ASSERT_EQ(LesCreateLevelButtons(), 0);
    EXPECT_EQ(At(kLesSwingHint).classId, 34);
  }
  LesDestroyLessonHeader();
  EXPECT_FALSE(WinWindowIDExists(kLesSwingHint));
  for (const auto& d : drop) {
    ASSERT_TRUE(WinWindowIDExists(d.wid)) << d.wid;
    EXPECT_EQ(At(d.wid).classId, d.classId) << d.wid;
  }
}

TEST_F(PlayBuild, AMenuOfMaskZeroBuildsOnlyItsWindow) {
  ASSERT_EQ(GscCreatePlayScreen(), 0);
  const WinHandle screen = WinGetWinHandleFromWindowID(200);
  ASSERT_EQ(GscCreateOptionsScreen(screen, 0, 0), 0);
  ASSERT_TRUE(WinWindowIDExists(kPsMenu));
  u16 count = 0;
  const u16* slots = WinGetChildSlots(WinGetWinHandleFromWindowID(kPsMenu), &count);
  for (u16 i = 0; i < count; ++i) EXPECT_EQ(slots[i], 0) << i;
}

TEST_F(PlayBuild, MenuRowsStackUpwardsAndTheDistanceRowTakesItsOwnId) {
  ASSERT_EQ(GscCreatePlayScreen(), 0);
  const WinHandle screen = WinGetWinHandleFromWindowID(200);
  // Bits 1 (distance), 2 (quit) and 8 (options: window 238) together.
  ASSERT_EQ(GscCreateOptionsScreen(screen, 3, 1 | 2 | 8), 0);
  EXPECT_EQ(At(240).classId, 50);
  EXPECT_EQ(At(238).classId, 34);
  // The rows from y 420 up by the strip's height less 2; the items 18, 3 inside their strip.
  const WindowRecord quit = At(240);
  const WindowRecord options = At(238);
  EXPECT_EQ(quit.x, 14 + 18);
  EXPECT_LT(options.y, quit.y);
  EXPECT_EQ(quit.y - options.y, 25 - 2);
}

TEST_F(PlayBuildDeathTest, AMenuCountThatDoesNotMatchItsMaskIsFatal) {
  ASSERT_EQ(GscCreatePlayScreen(), 0);
  const WinHandle screen = WinGetWinHandleFromWindowID(200);
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        GscCreateOptionsScreen(screen, 2, 2);
        std::exit(0);
      },
      Failed, "");
  EXPECT_NE(testsupport::ReadFile("error.txt").find("Option count and required option list mismatch!"),
            std::string::npos);
}

// Each of the screen's own pictures, missing or cut short, ends the build naming the file.
class MissingPlayPicture : public PlayBuild, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingPlayPicture, EndsTheBuildNamingIt) {
  const std::string folder = std::filesystem::current_path().string() + "/DATA/";
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(kDemoData)) {
    std::filesystem::create_symlink(entry.path(), folder + entry.path().filename().string());
  }
  const std::string name = GetParam();
  const bool damaged = name.front() == '!';
  const std::string file = damaged ? name.substr(1) : name;
  std::filesystem::remove(folder + file);
  if (damaged) {
    const std::string bytes = testsupport::ReadFile(kDemoData + file);
    testsupport::WriteFile(folder + file, bytes.substr(0, 30));
  }
  GcfSetDataPath(0, folder.c_str());
  EXPECT_EXIT(
      {
        std::freopen("out.txt", "w", stdout);
        GscCreatePlayScreen();
        std::exit(0);
      },
      Failed, "");
  EXPECT_NE(testsupport::ReadFile("error.txt").find(folder + file), std::string::npos)
      << testsupport::ReadFile("error.txt");
}

INSTANTIATE_TEST_SUITE_P(Files, MissingPlayPicture,
                         ::testing::Values("HOLENR.TGA", "!NAME_SM.TGA", "LIES0001.EGB",
                                           "!WIND0001.EGB", "FBBAR.P24", "!NOTCH.TGA",
                                           "CLBBAG.TGA", "!STNCBOX.TGA", "TEES.EGB", "AIM.ANM",
                                           "!VIDEDGE.P24", "FLAGTOP.P24", "!CBGP0001.EGB",
                                           "ECBEDGE.TGA", "!FOOTLEFT.EGB"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::string out = name.front() == '!' ? "damaged_" : "missing_";
                           for (char c : name) {
                             if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                           }
                           return out;
                         });

}  // namespace
