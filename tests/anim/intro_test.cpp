// The opening's skip: a button or Esc ends it, however short the click.
#include "anim/intro.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/input.h"
#include "platform/input.h"
#include "platform/system.h"

namespace {

uint64_t g_nanos = 0;

class IntroSkip : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nanos = 1000u * 1000000u;
    os::SetTestClock(&g_nanos);
    ASSERT_EQ(InpInitDirectInput(), 1u);
    KeySetAcquired();
  }
  void TearDown() override {
    InpReleaseDirectInput();
    os::SetTestClock(nullptr);
  }
  static void Button(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    in::HandleEvent(event);
  }
  static void Later(uint64_t ms) { g_nanos += ms * 1000000u; }
};

// The opening looks for a skip once a pass; a quick click made between two looks (pressed and let
// go before the second) is no button down at that look, and 6 quick clicks of 7 went unseen. A
// click is a click however short it is: the press is taken from the mouse's buffer.
TEST_F(IntroSkip, APressAndReleaseBetweenTwoLooksSkips) {
  EXPECT_EQ(IntroSkipRequested(), kErrNone) << "nothing pressed yet";
  Later(20);
  Button(true);
  Later(30);
  Button(false);
  Later(20);
  EXPECT_EQ(IntroSkipRequested(), kErrEscapePressed);
  Later(20);
  EXPECT_EQ(IntroSkipRequested(), kErrNone) << "the click is taken once";
}

// A button held at the look skips as before; a motion alone does not.
TEST_F(IntroSkip, AHeldButtonSkipsAndAMotionDoesNot) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = 12;
  in::HandleEvent(motion);
  Later(20);
  EXPECT_EQ(IntroSkipRequested(), kErrNone);
  Button(true);
  Later(20);
  EXPECT_EQ(IntroSkipRequested(), kErrEscapePressed);
  Later(20);
  EXPECT_EQ(IntroSkipRequested(), kErrEscapePressed) << "still down";
}

}  // namespace
