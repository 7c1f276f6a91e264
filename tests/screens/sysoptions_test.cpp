// The system options screen: its windows as the table lays them out, the page tabs, the
// switches (flags and the two one-of-two pairs), the slider scales and what a slider writes,
// the questions asked before sound or commentary is switched on where they cannot start, and
// the back button that writes SYSOPTS.CFG and returns to the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <string>

#include "core/automsg.h"
#include "core/options.h"
#include "core/textids.h"
#include "display/font.h"
#include "play/game.h"
#include "screens/screenfixture.h"
#include "screens/sysoptions.h"
#include "support/fatal.h"
#include "support/process.h"
#include "window/gadget.h"
#include "window/slider.h"
#include "window/wingeom.h"

namespace {

using screentest::ScreenTest;

class SystemOptions : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    saved_ = OptEncodeRecord();
    SysOptSetHooksForTests(nullptr);
  }
  void TearDown() override {
    SysOptSetHooksForTests(nullptr);
    OptDecodeRecord(saved_);
    ScreenTest::TearDown();
  }
  static bool Shown(WindowID wid) { return (WinGetRecord(Handle(wid)).style & kWsHidden) == 0; }
  static bool Ticked(WindowID wid) { return GadGetRadioState(Handle(wid)) != 0; }
  static void Click(WindowID wid) { WinSendMessage(Handle(wid), kWmLeftUp, 0, 0); }
  static std::array<u16, 2> At(WindowID wid) {
    const WindowRecord& r = WinGetRecord(Handle(wid));
    return {static_cast<u16>(r.x), static_cast<u16>(r.y)};
  }

  std::array<u8, kOptFileSize> saved_{};
};

TEST_F(SystemOptions, StandsAsItsTableSaysWithTheGamePageShown) {
  ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
  EXPECT_EQ(ScrGetFont(), 0);
  const WindowRecord& screen = WinGetRecord(Handle(730));
  EXPECT_EQ(screen.classId, 215);
  EXPECT_EQ(screen.style & kWsHidden, kWsHidden);
  EXPECT_EQ(PictureOf(730), "SYSBACK.TGA");
  EXPECT_EQ(Text(Handle(732)).text, kTxtSystemOptionsTitle);
  EXPECT_EQ(Text(Handle(733)).text, kTxtSystemOptionsSubtitle);
  // Tabs in FUTBCN12, everything else in FUTBCN10.
  EXPECT_EQ(Text(Handle(734)).text, kTxtGameTab);
  EXPECT_EQ(Text(Handle(734)).font, 8);
  EXPECT_EQ(Text(Handle(736)).text, kTxtSoundTab);
  EXPECT_EQ(Text(Handle(738)).font, 6);
  struct Expected {
    WindowID wid;
    u16 classId, x, y;
    WindowID parent;
  };
  for (const Expected& e : {Expected{734, 233, 94, 108, 730}, Expected{736, 233, 94, 130, 730},
                            Expected{741, 20, 72, 106, 730}, Expected{740, 20, 213, 108, 730},
                            Expected{738, 235, 424, 381, 730}, Expected{735, 1, 230, 98, 730},
                            Expected{737, 1, 230, 98, 730}, Expected{750, 234, 247 + 111 + 5, 133, 735},
                            Expected{761, 234, 437 + 57 + 5, 249, 735},
                            Expected{766, 236, 358, 318, 735}, Expected{770, 234, 247 + 91 + 5, 133, 737},
                            Expected{771, 238, 360, 130, 737}, Expected{772, 237, 511, 129, 737},
                            Expected{784, 237, 511, 213, 737}, Expected{790, 238, 387, 260, 737},
                            Expected{791, 238, 387, 291, 737}}) {
    SCOPED_TRACE(e.wid);
    const WindowRecord& r = WinGetRecord(Handle(e.wid));
    EXPECT_EQ(r.classId, e.classId);
    EXPECT_EQ(r.x, e.x);
    EXPECT_EQ(r.y, e.y);
    EXPECT_EQ(WinGetParent(Handle(e.wid)), Handle(e.parent));
  }
  EXPECT_TRUE(Shown(735));
  EXPECT_FALSE(Shown(737));
  EXPECT_NE(WinGetRecord(Handle(734)).style & kWsSelected, 0u);
  EXPECT_EQ(WinGetRecord(Handle(736)).style & kWsSelected, 0u);
}

TEST_F(SystemOptions, TheSoundTabSwapsThePagesAndMovesTheMarkers) {
  ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
  Click(736);
  EXPECT_TRUE(Shown(737));
  EXPECT_FALSE(Shown(735));
  // The marker 22 left of and 2 above the tab, the end piece at the tab's right end.
  EXPECT_EQ(At(741), (std::array<u16, 2>{72, 128}));
  EXPECT_EQ(At(740), (std::array<u16, 2>{213, 130}));
  Click(734);
  EXPECT_TRUE(Shown(735));
  EXPECT_FALSE(Shown(737));
  EXPECT_EQ(At(741), (std::array<u16, 2>{72, 106}));
}

TEST_F(SystemOptions, EachPairTicksExactlyOneForTheStoredValue) {
  for (const u16 value : {0, 1}) {
    OptSetOption(11, value);
    OptSetOption(12, value);
    ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
    SCOPED_TRACE(value);
    EXPECT_EQ(Ticked(760), value == 0);
    EXPECT_EQ(Ticked(761), value == 1);
    EXPECT_EQ(Ticked(763), value == 0);
    EXPECT_EQ(Ticked(764), value == 1);
  }
}

// Option 12 set to 1 swaps the pointer's buttons (a left-handed mouse), so the switch that
// stands for 0, ticked by the defaults, is the right hand.
TEST_F(SystemOptions, TheMouseHandSwitchesNameTheHandTheirValueGives) {
  OptSetOption(12, 0);
  ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
  EXPECT_TRUE(Ticked(763));
  // The labels are texts 76 (763's) and 77 (764's) of the language file.
  EXPECT_EQ(std::string(WinGetTextFromID(76)), "Right");
  EXPECT_EQ(std::string(WinGetTextFromID(77)), "Left");
  Click(764);
  EXPECT_EQ(OptGetOption(12), 1);
  EXPECT_TRUE(Ticked(764));
}

TEST_F(SystemOptions, APairActsOnlyWhenTheClickChangesTheOption) {
  OptSetOption(11, 0);
  ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
  Click(760);  // already the stored choice: nothing changes, it stays ticked
  EXPECT_EQ(OptGetOption(11), 0);
  EXPECT_TRUE(Ticked(760));
  EXPECT_FALSE(Ticked(761));
  Click(761);
  EXPECT_EQ(OptGetOption(11), 1);
  EXPECT_TRUE(Ticked(761));
  EXPECT_FALSE(Ticked(760));
  Click(761);
  EXPECT_EQ(OptGetOption(11), 1);
  EXPECT_TRUE(Ticked(761));
}

TEST_F(SystemOptions, EachFlagSwitchFlipsItsOwnOption) {
  // The switch windows and the options the screen's table gives them.
  const std::array<std::pair<WindowID, SystemOption>, 13> switches = {{
      {750, 3}, {751, 4}, {752, 5}, {753, 6}, {754, 7}, {755, 8}, {756, 9}, {757, 10},
      {758, 23}, {759, 24}, {773, 19}, {776, 20}, {779, 21}}};
  for (const auto& [wid, option] : switches) {
    SCOPED_TRACE(wid);
    OptSetOption(option, 1);
    ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
    EXPECT_TRUE(Ticked(wid));
    const auto before = OptEncodeRecord();
    Click(wid);
    EXPECT_EQ(OptGetOption(option), 0);
    EXPECT_FALSE(Ticked(wid));
    // Nothing else moved: flipping the option back gives the record as it was.
    OptSetOption(option, 1);
    EXPECT_EQ(OptEncodeRecord(), before);
  }
}

TEST_F(SystemOptions, SliderScalesFromTheirRules) {
  // Volumes: step i is 4 i up to 31 and the last step 127; the first step is (volume + 1) / 4.
  struct Case {
    u16 step;
    u32 value;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{16, 64}, Case{31, 124}, Case{32, 127}}) {
    EXPECT_EQ(GscVolumeStepValue(c.step), c.value) << c.step;
  }
  for (const auto& [volume, step] : {std::pair<u16, u16>{0, 0}, {2, 0}, {3, 1}, {64, 16},
                                     {126, 31}, {127, 32}}) {
    EXPECT_EQ(GscVolumeStartStep(volume), step) << volume;
  }
  OptSetOption(13, 127);
  OptSetOption(14, 0);
  OptSetOption(25, 45);   // 9 steps of 5
  OptSetOption(26, 60);   // 3 steps of 20
  ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
  EXPECT_EQ(GadGetSliderPosition(Handle(771)), 32);
  EXPECT_EQ(GadGetSliderValue(Handle(771)), 127u);
  EXPECT_EQ(GadGetSliderPosition(Handle(774)), 0);
  EXPECT_EQ(GadGetSliderPosition(Handle(790)), 9);
  EXPECT_EQ(GadGetSliderPosition(Handle(791)), 3);
  u16 steps = 0;
  MemHandle table = 0;
  ASSERT_EQ(GadGetSliderSteps(Handle(790), &steps, &table), 0);
  EXPECT_EQ(steps, 21);
  ASSERT_EQ(GadGetSliderSteps(Handle(791), &steps, &table), 0);
  EXPECT_EQ(steps, 6);
}

TEST_F(SystemOptions, MovingASliderWritesItsStepValueIntoItsOption) {
  OptSetOption(13, 124);  // step 31
  OptSetOption(26, 100);  // step 5, the last
  ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
  WinSendMessage(Handle(771), kWmCommand, kGadSliderStepUp, 0);
  EXPECT_EQ(OptGetOption(13), 127);
  WinSendMessage(Handle(771), kWmCommand, kGadSliderStepDown, 0);
  WinSendMessage(Handle(771), kWmCommand, kGadSliderStepDown, 0);
  EXPECT_EQ(OptGetOption(13), 120);
  WinSendMessage(Handle(791), kWmCommand, kGadSliderStepDown, 0);
  EXPECT_EQ(OptGetOption(26), 80);
  WinSendMessage(Handle(790), kWmCommand, kGadSliderStepUp, 0);
  EXPECT_EQ(OptGetOption(25), GadGetSliderValue(Handle(790)));
}

// The commentary slider (790) moved left from its last step leaves nothing of its thumb: after
// three steps its row of pixels across the slider is what a repaint of the whole screen on a
// cleared picture draws there, and nothing of the slider's rectangle is left undrawn (the
// fixture's fill colour). The track is a piece repeated along it; its last stretch, shorter
// than a piece, was never drawn, and the thumb that had stood there stayed in part.
TEST_F(SystemOptions, ASliderMovedLeftLeavesNothingOfItsThumbBehind) {
  OptSetOption(25, 100);  // the last of its 21 steps: the thumb at the track's right end
  ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
  WinSendMessage(Handle(730), kWmShow, 1, 0);
  WinSendMessage(Handle(730), kWmEnable, 1, 0);
  Click(736);  // the sound page
  WinRepaintAll();
  const WindowRecord slider = WinGetRecord(Handle(790));
  const auto pixels = [&] {
    std::vector<u16> out;
    for (int y = slider.y; y < slider.y + slider.h; ++y) {
      for (int x = slider.x; x < slider.x + slider.w; ++x) out.push_back(Back(x, y));
    }
    return out;
  };
  for (int i = 0; i < 3; ++i) WinSendMessage(Handle(790), kWmCommand, kGadSliderStepDown, 0);
  ASSERT_EQ(OptGetOption(25), 85);
  const std::vector<u16> moved = pixels();
  std::fill(surfaces_.back.begin(), surfaces_.back.end(), wintest::kScreenFill);
  WinRepaintAll();
  const std::vector<u16> fresh = pixels();
  EXPECT_EQ(std::count(fresh.begin(), fresh.end(), wintest::kScreenFill), 0) << "a part of the slider left undrawn";
  int differ = 0;
  for (size_t i = 0; i < moved.size(); ++i) differ += moved[i] != fresh[i] ? 1 : 0;
  EXPECT_EQ(differ, 0) << "pixels of the slider that a fresh repaint draws otherwise";
}

TEST_F(SystemOptions, ASliderOfAnotherWindowStopsTheProgram) {
  testsupport::ExpectFatal(
      [] {
        ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
        WinHandle stray = 0;
        WinCreateWindow(&stray, 799, 238, kWsEnabled, 10, 10, 100, 15, Handle(737), 4);
        GadDefineSliderBar(stray, 0, 3, 0);
        WinSendMessage(stray, kWmCommand, kGadSliderStepUp, 0);
      },
      "An invalid slider bar has been operated in the volume controls");
}

// The question before sound or commentary is switched on where it cannot start now.
u16 g_answer = 0;
int g_asked = 0;
int g_ended = 0;
std::string g_question;

TEST_F(SystemOptions, SwitchingSoundOnWithoutASoundCardAsksFirst) {
  static const SysOptHooksForTests hooks{
      [] { return u16{0}; }, [] { return u16{0}; },
      [](const char* text) {
        ++g_asked;
        g_question = text;
        return g_answer;
      },
      [] { ++g_ended; }};
  SysOptSetHooksForTests(&hooks);
  struct Case {
    WindowID wid;
    SystemOption option;
    TextID note;
  };
  for (const Case& c : {Case{770, 18, kTxtSoundRestartNote}, Case{782, 22, kTxtCommentaryRestartNote}}) {
    SCOPED_TRACE(c.wid);
    OptSetOption(c.option, 0);
    ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
    g_asked = g_ended = 0;
    g_answer = 0;
    std::filesystem::remove(kOptFileName);
    Click(c.wid);  // No: nothing changes, nothing is written
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(g_question, std::string(WinGetTextFromID(kTxtQuitQuestion)) + "\n   " +
                              WinGetTextFromID(c.note));
    EXPECT_EQ(g_ended, 0);
    EXPECT_EQ(OptGetOption(c.option), 0);
    EXPECT_FALSE(Ticked(c.wid));
    EXPECT_FALSE(std::filesystem::exists(kOptFileName));
    g_answer = 1;
    Click(c.wid);  // Yes: saved with the switch on, and the program ends
    EXPECT_EQ(g_ended, 1);
    const std::string file = testsupport::ReadFile(kOptFileName);
    ASSERT_EQ(file.size(), kOptFileSize);
    // Option 18 is bit 4 of byte 5, option 22 bit 0 of byte 6.
    const int bit = c.option == 18 ? static_cast<u8>(file[5]) & 0x10 : static_cast<u8>(file[6]) & 0x01;
    EXPECT_NE(bit, 0);
  }
}

TEST_F(SystemOptions, WithSoundAvailableTheSwitchFlipsWithoutAsking) {
  static const SysOptHooksForTests hooks{[] { return u16{1}; }, [] { return u16{1}; },
                                         [](const char*) {
                                           ++g_asked;
                                           return u16{1};
                                         },
                                         [] { ++g_ended; }};
  SysOptSetHooksForTests(&hooks);
  OptSetOption(22, 1);
  ASSERT_EQ(GscCreateSystemOptionsScreen(), 0);
  g_asked = g_ended = 0;
  Click(782);
  EXPECT_EQ(OptGetOption(22), 0);
  Click(782);
  EXPECT_EQ(OptGetOption(22), 1);
  EXPECT_EQ(g_asked, 0);
  EXPECT_EQ(g_ended, 0);
}

TEST_F(SystemOptions, BackWritesTheOptionsAndReturnsToTheMainMenu) {
  OptSetOption(13, 96);
  ScreenSetCurrentID(kScrMainMenu);
  GamEnterSystemOptions();
  ASSERT_EQ(ScreenGetCurrentID(), 730);
  ASSERT_EQ(ScreenGetPreviousID(), kScrMainMenu);
  WinSendMessage(Handle(771), kWmCommand, kGadSliderStepUp, 0);  // 100
  std::filesystem::remove(kOptFileName);
  Click(738);
  const auto record = OptEncodeRecord();
  EXPECT_EQ(record[7], 100);  // the first volume byte
  EXPECT_EQ(testsupport::ReadFile(kOptFileName),
            std::string(reinterpret_cast<const char*>(record.data()), record.size()));
  EXPECT_EQ(ScreenGetCurrentID(), kScrMainMenu);
  EXPECT_FALSE(WinWindowIDExists(730));
  EXPECT_TRUE(WinWindowIDExists(kScrMainMenu));
}

}  // namespace
