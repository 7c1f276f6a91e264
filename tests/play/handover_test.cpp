// The hand-overs between the set-up screens on a fixture window tree: what the screen left and
// the screen entered receive, where the pointer goes and which screen is current.
#include <gtest/gtest.h>

#include <vector>

#include "core/automsg.h"
#include "core/input.h"
#include "display/screen.h"
#include "play/game.h"
#include "window/fixture.h"

namespace {

using wintest::g_received;

class HandOver : public wintest::WindowTest {
 protected:
  // The screen left (the main menu) and the screen entered with its default control.
  void Build(WindowID to, WindowID control) {
    from_ = Create(kScrMainMenu, kWinRootHandle, 0, 0, 640, 480, 4);
    to_ = Create(to, kWinRootHandle, 0, 0, 640, 480, 4);
    WinSendMessage(to_, kWmHide, 0, 0);
    Create(control, to_, 100, 200, 40, 20);
    ScreenSetCurrentID(kScrMainMenu);
    g_received.clear();
  }
  // The screens' own messages among 6, 16, 24, 40 and 96, in order.
  std::vector<std::pair<WinHandle, WindowMessage>> ScreenMessages() const {
    std::vector<std::pair<WinHandle, WindowMessage>> out;
    for (const auto& r : g_received) {
      if ((r.hwnd == from_ || r.hwnd == to_) &&
          (r.msg == 6 || r.msg == 16 || r.msg == 24 || r.msg == 40 || r.msg == 96)) {
        out.push_back({r.hwnd, r.msg});
      }
    }
    return out;
  }
  WinHandle from_ = 0;
  WinHandle to_ = 0;
};

TEST_F(HandOver, EachEntryHidesTheOldScreenShowsTheNewAndMakesItCurrent) {
  struct Case {
    void (*enter)();
    WindowID screen;
    WindowID control;
  };
  const Case cases[] = {{GamEnterCourseSelect, kScrCourseSelect, 1012},
                        {GamEnterTournamentScreen, kScrTournament, 6050},
                        {GamEnterMatchScreen, kScrMatch, 898},
                        {GamEnterPlayOptions, kScrPlayOptions, 998}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    Build(c.screen, c.control);
    c.enter();
    // Disable and hide the old, enable and show the new (the network's control state is 3
    // outside a network game, so the screen is enabled).
    EXPECT_EQ(ScreenMessages(), (std::vector<std::pair<WinHandle, WindowMessage>>{
                                    {from_, 24}, {from_, 40}, {to_, 6}, {to_, 96}}));
    EXPECT_EQ(ScreenGetCurrentID(), c.screen);
    EXPECT_TRUE(WinIsWindowIDVisible(c.screen));
    EXPECT_FALSE(WinIsWindowIDVisible(kScrMainMenu));
    // The pointer is centred on the default control (100 + 20, 200 + 10).
    u16 buttons = 0, x = 0, y = 0;
    PtrReadPointer(&buttons, &x, &y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 210);
    EXPECT_EQ(ScrGetCursor(), 0);  // the busy cursor is gone
    WinHandle a = from_, b = to_;
    WinDestroyWindow(&a);
    WinDestroyWindow(&b);
  }
}

}  // namespace
