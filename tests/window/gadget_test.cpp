// Radio buttons, radio groups, filled rectangles and slider bars, driven through their window
// messages as the input pass and the screens drive them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "window/gadget.h"
#include "window/gadgetfixture.h"
#include "window/slider.h"
#include "window/wingeom.h"

namespace {

using gadgettest::GadgetTest;

// ---- radio buttons and groups -------------------------------------------------------------------

TEST_F(GadgetTest, RadioClicksToggleAndTheGroupSelectsOneOnCommand21) {
  const WinHandle group = Make(22, 10, 10, 200, 100, kWinRootHandle, 3);
  std::vector<WinHandle> buttons;
  for (u16 i = 0; i < 3; ++i) {
    buttons.push_back(Make(18, static_cast<u16>(20 + 30 * i), 20, 0, 0, group));
    GadSetRadioState(buttons.back(), i);
  }
  // Sized to one 16 x 16 frame of the picture the style picks.
  u16 w = 0, h = 0;
  WinGetWindowSize(buttons[0], &w, &h);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 16);

  // A click toggles, whether or not the button was selected.
  EXPECT_EQ(GadGetRadioState(buttons[0]), 0);
  WinSendMessage(buttons[0], kWmLeftUp, buttons[0], 0);
  EXPECT_EQ(GadGetRadioState(buttons[0]), 1);
  WinSendMessage(buttons[0], kWmLeftUp, buttons[0], 0);
  EXPECT_EQ(GadGetRadioState(buttons[0]), 0);
  // Clicks alone do not make the group exclusive.
  WinSendMessage(buttons[0], kWmLeftUp, buttons[0], 0);
  WinSendMessage(buttons[1], kWmLeftUp, buttons[1], 0);
  EXPECT_EQ(GadGetRadioState(buttons[0]), 1);
  EXPECT_EQ(GadGetRadioState(buttons[1]), 1);

  WinSendMessage(group, kWmCommand, kGadRadioSelect, buttons[2]);
  EXPECT_EQ(GadGetRadioState(buttons[0]), 0);
  EXPECT_EQ(GadGetRadioState(buttons[1]), 0);
  EXPECT_EQ(GadGetRadioState(buttons[2]), 1);
  EXPECT_EQ(GadGetSelectedChild(group), buttons[2]);
  EXPECT_EQ(WinGetWindowStyle(buttons[0]) & kWsSelected, 0u);
}

TEST_F(GadgetTest, RadioGroupPassesEnableToChildrenOnlyWithWParam1) {
  const WinHandle group = Make(22, 10, 10, 200, 100, kWinRootHandle, 1);
  const WinHandle button = Make(18, 20, 20, 0, 0, group);
  WinSendMessage(group, kWmDisable, 1, 0);
  EXPECT_EQ(WinGetWindowStyle(button) & kWsEnabled, 0u);
  EXPECT_NE(WinGetWindowStyle(group) & kWsEnabled, 0u);
  WinSendMessage(group, kWmDisable, 0, 0);
  EXPECT_EQ(WinGetWindowStyle(group) & kWsEnabled, 0u);
  WinSendMessage(group, kWmEnable, 0, 0);
  EXPECT_NE(WinGetWindowStyle(group) & kWsEnabled, 0u);
  EXPECT_EQ(WinGetWindowStyle(button) & kWsEnabled, 0u);
}

TEST_F(GadgetTest, SelectedRadioPaintsItsSecondFrame) {
  const WinHandle button = Make(18, 100, 100, 0, 0);
  GadSetRadioState(button, 0);
  WinSendMessage(button, kWmPaint, 0, 0);
  const u16 off = Pixel(107, 107);
  WinSendMessage(button, kWmCommand, kGadRadioSetState, 1);
  WinSendMessage(button, kWmPaint, 0, 0);
  EXPECT_NE(Pixel(107, 107), off);
  // The picture's corners are key colour: what lay under them stays.
  EXPECT_EQ(Pixel(100, 100), gadgettest::kBackground);
}

// ---- filled rectangles --------------------------------------------------------------------------

TEST_F(GadgetTest, Code20PlacesTheRectangleAroundAWindow) {
  const WinHandle target = Make(1, 5, 5, 10, 10);
  const WinHandle rect = Make(20, 0, 0, 1, 1);
  WinSendMessage(rect, kWmCommand, kGadRectSurround, target);
  u16 x = 0, y = 0, w = 0, h = 0;
  WinGetWindowRect(rect, &x, &y, &w, &h);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 12);
  WinSendMessage(rect, kWmCommand, kGadRectPutAway, 0);
  EXPECT_FALSE(WinIsWindowVisible(rect));
  EXPECT_EQ(WinGetWindowStyle(rect) & kWsEnabled, 0u);
  // Enable and disable leave its style alone.
  WinSendMessage(rect, kWmEnable, 0, 0);
  EXPECT_EQ(WinGetWindowStyle(rect) & kWsEnabled, 0u);
}

TEST_F(GadgetTest, FrameThicknessIsClampedTo1To250) {
  struct Case {
    i16 thickness;
    int drawn;  // the frame's width in pixels
  };
  // A 600 x 600 frame at (0, 0): the top bar covers rows 0 to drawn - 1, the left bar columns 0
  // to drawn - 1 below it; between the side bars the inside stays background.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{40, 40}, Case{300, 250}}) {
    SCOPED_TRACE(c.thickness);
    screen_.back.assign(640 * 480, gadgettest::kBackground);
    const WinHandle rect = Make(20, 0, 0, 600, 600);
    GadSetRectInfo(rect, kGadRectFramed, 200, c.thickness);
    WinSendMessage(rect, kWmPaint, 0, 0);
    EXPECT_EQ(Pixel(300, c.drawn - 1), Colour(200));
    EXPECT_EQ(Pixel(300, c.drawn), gadgettest::kBackground);
    EXPECT_EQ(Pixel(c.drawn - 1, 300), Colour(200));
    EXPECT_EQ(Pixel(c.drawn, 300), gadgettest::kBackground);
    WinHandle gone = rect;
    WinDestroyWindow(&gone);
  }
}

TEST_F(GadgetTest, FilledFramedAndBevelledRectanglesPaintTheirLayers) {
  const WinHandle filled = Make(20, 10, 10, 20, 20);
  GadSetRectInfo(filled, kGadRectFilled | kGadRectFramed, 100, 150);
  WinSendMessage(filled, kWmPaint, 0, 0);
  EXPECT_EQ(Pixel(10, 10), Colour(150));  // the frame in the second value's colour
  EXPECT_EQ(Pixel(11, 11), Colour(100));  // the fill
  const WinHandle bevel = Make(20, 50, 10, 20, 20);
  GadSetRectInfo(bevel, kGadRectBevelled, 100, 150);
  WinSendMessage(bevel, kWmPaint, 0, 0);
  EXPECT_EQ(Pixel(50, 10), Colour(1));
  EXPECT_EQ(Pixel(51, 11), Colour(150));
  EXPECT_EQ(Pixel(52, 12), Colour(1));
  EXPECT_EQ(Pixel(53, 13), Colour(100));
  EXPECT_EQ(GadGetRectColour(bevel), 100);
  GadSetRectColour(bevel, 7);
  EXPECT_EQ(GadGetRectColour(bevel), 7);
}

TEST_F(GadgetTest, FrameBarsOfNegativeSizeDrawNothing) {
  // 10 x 4 with thickness 3: the side bars would be -2 high; only the top and bottom bars draw,
  // and nothing outside the rectangle changes.
  GadFrameRect(200, 50, 50, 10, 4, 3);
  for (int y = 45; y < 60; ++y) {
    for (int x = 45; x < 65; ++x) {
      const bool inside = x >= 50 && x < 60 && y >= 50 && y < 54;
      EXPECT_EQ(Pixel(x, y), inside ? Colour(200) : gadgettest::kBackground) << x << "," << y;
    }
  }
}

// ---- sliders ------------------------------------------------------------------------------------

// A screen's slider class: records the commands the slider gets, then the slider's own handling.
std::vector<u16> g_commands;
i16 RecordingSliderProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg == kWmCommand) g_commands.push_back(wParam);
  return GadSliderBarProc(hwnd, msg, wParam, lParam);
}
constexpr u16 kRecordingSliderClass = 310;

class SliderTest : public GadgetTest {
 protected:
  void SetUp() override {
    GadgetTest::SetUp();
    WinRegisterClass(kRecordingSliderClass, 2, &RecordingSliderProc);
    g_commands.clear();
  }

  // A horizontal slider at (100, 50), 200 wide: arrows of 17, so the track runs from x 117 for
  // 166 pixels; the thumb is 12 wide.
  WinHandle Horizontal(u16 steps, u16 position) {
    const WinHandle slider = Make(kRecordingSliderClass, 100, 50, 200, 17);
    EXPECT_EQ(GadDefineSliderBar(slider, 0, steps, position), 0);
    return slider;
  }
  // A vertical slider at (300, 100), 150 high: the track runs from y 117 for 116 pixels; the
  // thumb is 12 high.
  WinHandle Vertical(u16 steps, u16 position) {
    const WinHandle slider = Make(kRecordingSliderClass, 300, 100, 17, 150);
    EXPECT_EQ(GadDefineSliderBar(slider, kGadSliderVertical, steps, position), 0);
    return slider;
  }
  static void Fill(WinHandle slider, std::vector<u32> values) {
    u16 count = 0;
    MemHandle table = 0;
    ASSERT_EQ(GadGetSliderSteps(slider, &count, &table), 0);
    ASSERT_EQ(count, values.size());
    u8* data = nullptr;
    MemGetPointerFromID(table, &data);
    std::memcpy(data, values.data(), values.size() * 4);
    GadUpdateSliderThumb(slider);
  }
  static u16 ThumbX(WinHandle slider) { return WinGetRecord(GadGetSliderChild(slider, 3)).x; }
  static u16 ThumbY(WinHandle slider) { return WinGetRecord(GadGetSliderChild(slider, 3)).y; }
};

TEST_F(SliderTest, DefinitionPlacesArrowsTrackAndThumb) {
  const WinHandle slider = Horizontal(3, 0);
  const WindowRecord first = WinGetRecord(GadGetSliderChild(slider, 0));
  const WindowRecord second = WinGetRecord(GadGetSliderChild(slider, 1));
  const WindowRecord track = WinGetRecord(GadGetSliderChild(slider, 2));
  const WindowRecord thumb = WinGetRecord(GadGetSliderChild(slider, 3));
  EXPECT_EQ(std::tuple(first.x, first.y, first.w, first.h), std::tuple(100, 50, 17, 17));
  EXPECT_EQ(std::tuple(second.x, second.y), std::tuple(283, 50));  // 100 + 200 - 17
  EXPECT_EQ(std::tuple(track.x, track.y, track.w, track.h), std::tuple(117, 50, 166, 17));
  EXPECT_EQ(std::tuple(thumb.w, thumb.h), std::tuple(12, 17));
  EXPECT_EQ(GadGetArrowDirection(GadGetSliderChild(slider, 0)), 0);
  EXPECT_EQ(GadGetArrowDirection(GadGetSliderChild(slider, 1)), 1);
  EXPECT_EQ(GadIsSecondArrow(GadGetSliderChild(slider, 1)), 1);
  EXPECT_EQ(GadGetArrowState(GadGetSliderChild(slider, 0)), 1);
  EXPECT_EQ(GadIsSliderHorizontal(slider), 1);

  const WinHandle vertical = Vertical(3, 0);
  EXPECT_EQ(GadGetArrowDirection(GadGetSliderChild(vertical, 0)), 2);
  EXPECT_EQ(WinGetRecord(GadGetSliderChild(vertical, 0)).y, 233);  // 100 + 150 - 17
  EXPECT_EQ(GadGetArrowDirection(GadGetSliderChild(vertical, 1)), 3);
  EXPECT_EQ(WinGetRecord(GadGetSliderChild(vertical, 1)).y, 100);
  const WindowRecord vtrack = WinGetRecord(GadGetSliderChild(vertical, 2));
  EXPECT_EQ(std::tuple(vtrack.x, vtrack.y, vtrack.w, vtrack.h), std::tuple(300, 117, 17, 116));
}

TEST_F(SliderTest, SetValueSearchesTheTableInItsOwnOrder) {
  struct Case {
    std::vector<u32> values;
    i32 value;
    u16 position;
  };
  // Ascending: the first entry at or above the value; descending: the first at or below;
  // none: the last position.
  const Case cases[] = {
      {{10, 20, 30}, 25, 2}, {{10, 20, 30}, 5, 0}, {{10, 20, 30}, 99, 2},
      {{10, 20, 30}, 20, 1}, {{30, 20, 10}, 25, 1}, {{30, 20, 10}, 5, 2},
      {{30, 20, 10}, 40, 0}, {{7}, 100, 0},
  };
  for (const Case& c : cases) {
    const WinHandle slider = Horizontal(static_cast<u16>(c.values.size()), 0);
    Fill(slider, c.values);
    GadSetSliderValue(slider, c.value);
    EXPECT_EQ(GadGetSliderPosition(slider), c.position) << c.value;
    EXPECT_EQ(GadGetSliderValue(slider), c.values[c.position]);
  }
}

TEST_F(SliderTest, ContinuousValuesAndPercentages) {
  const WinHandle slider = Horizontal(0, 0);
  GadSetSliderLimit(slider, 10, 0);
  GadSetSliderLimit(slider, 20, 1);
  u32 minimum = 0, maximum = 0;
  GadGetSliderLimits(slider, &minimum, &maximum);
  EXPECT_EQ(minimum, 10u);
  EXPECT_EQ(maximum, 20u);
  struct Case {
    i32 percentage;
    u16 position;  // percentage x 65535 / 100, at most 100
  };
  for (const Case c : {Case{0, 0}, Case{50, 32767}, Case{100, 65535}, Case{150, 65535},
                       Case{-1, 65535}}) {
    GadSetSliderValue(slider, c.percentage);
    EXPECT_EQ(GadGetSliderPosition(slider), c.position) << c.percentage;
  }
  // A continuous slider keeps the position GadSetSliderSteps gives it. Position 32768: 10 +
  // 32768 x 10 / 65535 = 10 + 327680 / 65535 = 15 (5.00008 truncated); 32767 gives 14.
  GadSetSliderSteps(slider, 0, 32768);
  EXPECT_EQ(GadGetSliderValue(slider), 15u);
  GadSetSliderSteps(slider, 0, 32767);
  EXPECT_EQ(GadGetSliderValue(slider), 14u);
  // The whole 32-bit range: 4294967295 = 65535 x 65537, so position 32767 reads 32767 x 65537
  // exactly; a 32-bit product would have wrapped.
  GadSetSliderLimit(slider, 0, 0);
  GadSetSliderLimit(slider, 0xFFFFFFFFu, 1);
  EXPECT_EQ(GadGetSliderValue(slider), 32767u * 65537u);
  GadSetSliderSteps(slider, 0, 65535);
  EXPECT_EQ(GadGetSliderValue(slider), 0xFFFFFFFFu);
}

TEST_F(SliderTest, StepsAndPagesMoveByTheirSizes) {
  struct Case {
    u16 steps;
    u16 start;
    u16 code;
    u16 expected;
    u16 changed;
  };
  // Stepped: arrows move 1, pages count / 4 (at least 1); the ends do not move.
  const Case cases[] = {
      {3, 0, kGadSliderPageUp, 1, 1},    {12, 0, kGadSliderPageUp, 3, 1},
      {12, 11, kGadSliderPageUp, 11, 0}, {12, 10, kGadSliderPageUp, 11, 1},
      {12, 2, kGadSliderPageDown, 0, 1}, {12, 5, kGadSliderPageDown, 2, 1},
      {3, 0, kGadSliderStepDown, 0, 0},  {3, 1, kGadSliderStepDown, 0, 1},
      {3, 2, kGadSliderStepUp, 2, 0},    {3, 1, kGadSliderStepUp, 2, 1},
  };
  for (const Case& c : cases) {
    const WinHandle slider = Horizontal(c.steps, c.start);
    Fill(slider, std::vector<u32>(c.steps, 0));
    EXPECT_EQ(WinSendMessage(slider, kWmCommand, c.code, 0), c.changed)
        << c.steps << " " << c.start << " " << c.code;
    EXPECT_EQ(GadGetSliderPosition(slider), c.expected);
  }
  // Continuous: 2 x 65535 / 166 = 789 for an arrow, 10 x 65535 / 166 = 3947 for a page.
  const WinHandle slider = Horizontal(0, 0);
  EXPECT_EQ(GadStepSlider(slider, kGadSliderStepUp), 1);
  EXPECT_EQ(GadGetSliderPosition(slider), 789);
  EXPECT_EQ(GadStepSlider(slider, kGadSliderPageDown), 1);
  EXPECT_EQ(GadGetSliderPosition(slider), 0);
  EXPECT_EQ(GadStepSlider(slider, kGadSliderStepDown), 0);
  GadSetSliderSteps(slider, 0, 65000);
  EXPECT_EQ(GadStepSlider(slider, kGadSliderPageUp), 1);
  EXPECT_EQ(GadGetSliderPosition(slider), 65535);
  EXPECT_EQ(GadStepSlider(slider, kGadSliderPageUp), 0);
}

TEST_F(SliderTest, AContinuousSliderWithoutTrackDoesNotStep) {
  // Two 17-pixel arrows fill 34 pixels: the track has no length to measure a step by.
  const WinHandle slider = Make(kRecordingSliderClass, 100, 50, 34, 17);
  GadDefineSliderBar(slider, 0, 0, 0);
  EXPECT_EQ(WinGetRecord(GadGetSliderChild(slider, 2)).w, 0);
  EXPECT_EQ(GadStepSlider(slider, kGadSliderStepUp), 0);
  EXPECT_EQ(GadStepSlider(slider, kGadSliderPageUp), 0);
  EXPECT_EQ(GadGetSliderPosition(slider), 0);
}

TEST_F(SliderTest, ThumbFollowsThePositionAndAVerticalOneCountsUpward) {
  const WinHandle slider = Horizontal(3, 1);
  Fill(slider, {10, 20, 30});
  // Track 117..283, thumb 12: x = 117 + 154 x 50 / 100 = 194.
  EXPECT_EQ(ThumbX(slider), 194);
  GadSetSliderPosition(slider, 2);
  EXPECT_EQ(ThumbX(slider), 271);
  GadSetSliderPosition(slider, 9);  // at most the last position
  EXPECT_EQ(GadGetSliderPosition(slider), 2);

  const WinHandle vertical = Vertical(3, 0);
  Fill(vertical, {10, 20, 30});
  // Track 117..233, thumb 12 high: position 0 at y = 117 + 104 = 221, the bottom.
  EXPECT_EQ(ThumbY(vertical), 221);
  GadSetSliderPosition(vertical, 2);
  EXPECT_EQ(ThumbY(vertical), 117);
  EXPECT_EQ(GadIsPastThumb(vertical, WinMakePoint(305, 116)), 1);
  EXPECT_EQ(GadIsPastThumb(vertical, WinMakePoint(305, 117)), 0);
}

TEST_F(SliderTest, ArrowsAndTrackSendTheirCommandsToTheSlider) {
  const WinHandle slider = Horizontal(12, 5);
  Fill(slider, std::vector<u32>(12, 0));
  const WinHandle first = GadGetSliderChild(slider, 0);
  const WinHandle second = GadGetSliderChild(slider, 1);
  WinSendMessage(second, kWmLeftDown, 0, 0);
  EXPECT_EQ(GadGetArrowState(second), 2);
  WinSendMessage(second, kWmLeftUp, second, 0);
  EXPECT_EQ(GadGetArrowState(second), 1);
  EXPECT_EQ(GadGetSliderPosition(slider), 6);
  WinSendMessage(first, kWmLeftDown, 0, 0);
  WinSendMessage(first, kWmLeftUp, first, 0);
  EXPECT_EQ(GadGetSliderPosition(slider), 5);
  // The thumb stands at 117 + 154 x 45 / 100 = 186: a click right of its left edge pages up.
  const WinHandle track = GadGetSliderChild(slider, 2);
  WinSendMessage(track, kWmLeftUp, track, WinMakePoint(186, 55));
  EXPECT_EQ(GadGetSliderPosition(slider), 8);
  WinSendMessage(track, kWmLeftUp, track, WinMakePoint(120, 55));
  EXPECT_EQ(GadGetSliderPosition(slider), 5);
  EXPECT_EQ(g_commands, (std::vector<u16>{kGadSliderArrowDown, kGadSliderStepUp,
                                          kGadSliderArrowDown, kGadSliderStepDown,
                                          kGadSliderPageUp, kGadSliderPageDown}));
  // A disabled arrow shows its disabled frame whatever state it is given.
  WinSendMessage(first, kWmDisable, 0, 0);
  WinSendMessage(first, kWmCommand, kGadArrowSetState, 2);
  EXPECT_EQ(GadGetArrowState(first), 0);
}

TEST_F(SliderTest, DraggingClipsThePointerAndSnapsToAStep) {
  const WinHandle slider = Horizontal(3, 0);
  Fill(slider, {10, 20, 30});
  const WinHandle thumb = GadGetSliderChild(slider, 3);
  ASSERT_EQ(ThumbX(slider), 117);
  // Grabbed 3 pixels into the thumb: x may run from 117 + 3 to 117 + 166 - 12 + 3, y over the
  // track's rows 50..66.
  WinSendMessage(thumb, kWmLeftDown, 0, WinMakePoint(120, 55));
  EXPECT_EQ(GadIsSliderDragging(), 1);
  i16 l = 0, t = 0, r = 0, b = 0;
  GadGetDragClipForTests(&l, &t, &r, &b);
  EXPECT_EQ(std::tuple(l, t, r, b), std::tuple(120, 50, 274, 66));
  // Held messages reach the slider, which hands them to the thumb.
  WinSendMessage(slider, kWmLeftHeld, thumb, WinMakePoint(200, 55));
  EXPECT_EQ(ThumbX(slider), 197);
  // Released at thumb x 197: (197 - 117) x 100 / 154 = 51 %, 3 x 51 / 100 = position 1,
  // and the thumb snaps to it (194).
  WinSendMessage(slider, kWmLeftUp, thumb, WinMakePoint(200, 55));
  EXPECT_EQ(GadIsSliderDragging(), 0);
  EXPECT_EQ(GadGetSliderPosition(slider), 1);
  EXPECT_EQ(ThumbX(slider), 194);
  EXPECT_EQ(g_commands.back(), kGadSliderDragEnd);

  const WinHandle vertical = Vertical(3, 0);
  Fill(vertical, {10, 20, 30});
  const WinHandle vthumb = GadGetSliderChild(vertical, 3);
  ASSERT_EQ(ThumbY(vertical), 221);
  // Grabbed 4 pixels down: x over the track's columns 300..316, y from 117 + 4 to
  // 117 + 116 - 12 + 4.
  WinSendMessage(vthumb, kWmLeftDown, 0, WinMakePoint(305, 225));
  GadGetDragClipForTests(&l, &t, &r, &b);
  EXPECT_EQ(std::tuple(l, t, r, b), std::tuple(300, 121, 316, 225));
  WinSendMessage(vthumb, kWmLeftHeld, vthumb, WinMakePoint(305, 121));
  WinSendMessage(vthumb, kWmLeftUp, vthumb, WinMakePoint(305, 121));
  // Thumb at y 117: (116 - 0 - 12) x 100 / 104 = 100 %: the top position.
  EXPECT_EQ(GadGetSliderPosition(vertical), 2);
}

TEST_F(SliderTest, ValueTableGoesWithTheSlider) {
  u32 before = MemGetUsage(nullptr);
  WinHandle slider = Horizontal(12, 0);
  Fill(slider, std::vector<u32>(12, 1));
  GadSetSliderSteps(slider, 5, 9);
  EXPECT_EQ(GadGetSliderPosition(slider), 4);  // at or beyond the new count: count - 1
  WinDestroyWindow(&slider);
  EXPECT_EQ(MemGetUsage(nullptr), before);
}

TEST_F(SliderTest, HandleListInsertsEntriesAndFreesTheirHandlesWithIt) {
  const u32 before = MemGetUsage(nullptr);
  WinHandle list = Make(26, 100, 50, 200, 17);
  GadDefineSliderBar(list, 0, 0, 0);
  MemHandle a = 0, b = 0;
  ASSERT_EQ(MemAllocateMemory(10, &a, static_cast<void**>(nullptr), MID_WIN, 0), 0);
  ASSERT_EQ(MemAllocateMemory(10, &b, static_cast<void**>(nullptr), MID_WIN, 0), 0);
  EXPECT_EQ(WinSendMessage(list, kWmCommand, kGadHandleListInsert, a), 0);
  EXPECT_EQ(WinSendMessage(list, kWmCommand, kGadHandleListInsert, b), 0);  // index 0: first
  u16 count = 0;
  MemHandle table = 0;
  GadGetSliderSteps(list, &count, &table);
  ASSERT_EQ(count, 2);
  const u8* data = nullptr;
  MemGetPointerFromID(table, &data);
  u32 values[2] = {};
  std::memcpy(values, data, sizeof values);
  EXPECT_EQ(values[0] & 0xFFFF, b);
  EXPECT_EQ(values[1] & 0xFFFF, a);
  EXPECT_EQ(WinSendMessage(list, kWmCommand, kGadHandleListQuery, 0), 0);
  WinDestroyWindow(&list);
  EXPECT_EQ(MemGetUsage(nullptr), before);
}

// ---- fatal checks -------------------------------------------------------------------------------

TEST_F(SliderTest, AVerticalDefinitionOnAWideWindowIsFatal) {
  const WinHandle slider = Make(14, 10, 10, 100, 17);
  EXPECT_EXIT(GadDefineSliderBar(slider, kGadSliderVertical, 3, 0),
              ::testing::ExitedWithCode(91), "");
  EXPECT_EQ(testsupport::ReadFile("error.txt"),
            "The slider bar definition probably contradicts the creation");
}

TEST_F(SliderTest, AGadgetRoutineGivenAnotherWindowIsFatal56) {
  const WinHandle radio = Make(18, 10, 10, 0, 0);
  const WinHandle continuous = Horizontal(0, 0);
  u16 count = 0;
  MemHandle table = 0;
  EXPECT_EXIT(GadGetSliderValue(radio), ::testing::ExitedWithCode(56), "");
  EXPECT_EXIT(GadGetRadioState(continuous), ::testing::ExitedWithCode(56), "");
  EXPECT_EXIT(GadGetSliderSteps(continuous, &count, &table), ::testing::ExitedWithCode(56), "");
  const WinHandle stepped = Horizontal(3, 0);
  EXPECT_EXIT(GadSetSliderLimit(stepped, 1, 0), ::testing::ExitedWithCode(56), "");
  EXPECT_EXIT(GadSetRectColour(radio, 1), ::testing::ExitedWithCode(56), "");
}

}  // namespace
