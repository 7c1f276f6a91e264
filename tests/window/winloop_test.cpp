// Delayed messages on their 64-bit clock, posted from any thread, and the input pass driven
// through the real pointer and keyboard path.
#include "window/winloop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/input.h"
#include "fixture.h"
#include "platform/input.h"
#include "window/window.h"

namespace {

using wintest::g_received;
using wintest::Received;
using wintest::WindowTest;

constexpr uint64_t kMs = 1000000u;

class DelayedTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    nanos_ = 1000 * kMs;
    os::SetTestClock(&nanos_);
  }
  void At(uint64_t ms) { nanos_ = ms * kMs; }
  std::vector<WindowMessage> DeliverAll(int passes) {
    std::vector<WindowMessage> got;
    for (int i = 0; i < passes; ++i) {
      g_received.clear();
      WinDeliverDelayedMessages(1);
      for (const Received& r : g_received) got.push_back(r.msg);
    }
    return got;
  }
  uint64_t nanos_ = 0;
};

TEST_F(DelayedTest, OnceBothAreDueTheyGoInPostingOrderOneAPass) {
  const WinHandle hwnd = Create(10);
  WinPostDelayedMessage(100, hwnd, 901, 0, 0);
  WinPostDelayedMessage(50, hwnd, 902, 0, 0);
  At(1200);
  g_received.clear();
  WinDeliverDelayedMessages(1);
  EXPECT_EQ(g_received, (std::vector<Received>{{hwnd, 901, 0, 0}}));
  EXPECT_EQ(DeliverAll(2), (std::vector<WindowMessage>{902}));
}

TEST_F(DelayedTest, TheEarlierDueTimeGoesFirstWhileTheOtherIsNotYetDue) {
  const WinHandle hwnd = Create(10);
  WinPostDelayedMessage(100, hwnd, 901, 0, 0);
  WinPostDelayedMessage(50, hwnd, 902, 0, 0);
  At(1049);
  EXPECT_TRUE(DeliverAll(1).empty());
  At(1050);
  EXPECT_EQ(DeliverAll(3), (std::vector<WindowMessage>{902}));
  At(1100);
  EXPECT_EQ(DeliverAll(3), (std::vector<WindowMessage>{901}));
  EXPECT_EQ(WinCountDelayedMessages(), 0);
}

TEST_F(DelayedTest, RemovalMatchesWindowMessageAndParameterWithWildcards) {
  const WinHandle a = Create(10);
  const WinHandle b = Create(11);
  struct Post {
    WinHandle hwnd;
    WindowMessage msg;
    u16 wParam;
  };
  const Post posts[] = {{a, kWmHover, 0}, {b, kWmHover, 0}, {a, 901, 1}, {a, 901, 2}, {b, 901, 1}};
  for (const Post& p : posts) WinPostDelayedMessage(0, p.hwnd, p.msg, p.wParam, 0);
  WinRemoveDelayedMessages(kWinAny, kWmHover);
  EXPECT_EQ(WinCountDelayedMessages(), 3);
  WinRemoveDelayedMessagesParam(a, 901, 2);
  EXPECT_EQ(WinCountDelayedMessages(), 2);
  WinRemoveDelayedMessagesParam(kWinAny, 901, kWinAny);
  EXPECT_EQ(WinCountDelayedMessages(), 0);
  for (const Post& p : posts) WinPostDelayedMessage(0, p.hwnd, p.msg, p.wParam, 0);
  WinRemoveDelayedMessages(a, kWinAny);
  g_received.clear();
  // The rest keep their order.
  EXPECT_EQ(DeliverAll(3), (std::vector<WindowMessage>{kWmHover, 901}));
}

TEST_F(DelayedTest, ADueTimeAcrossTheWrapOfTheLowWordIsCarriedIntoTheHighWord) {
  const WinHandle hwnd = Create(10);
  const uint64_t wrap = uint64_t{1} << 32;
  At(wrap - 100);
  WinPostDelayedMessage(200, hwnd, 901, 0, 0);
  u32 high = 0;
  u32 low = 0;
  WinGetClock(&high, &low);
  EXPECT_EQ(high, 0u);
  EXPECT_EQ(low, 0xFFFFFF9Cu);
  At(wrap - 1);
  EXPECT_TRUE(DeliverAll(1).empty());
  At(wrap + 50);
  EXPECT_TRUE(DeliverAll(1).empty());  // low word 50 is below the due 100, but one wrap later
  WinGetClock(&high, &low);
  EXPECT_EQ(high, 1u);
  EXPECT_EQ(low, 50u);
  At(wrap + 100);
  EXPECT_EQ(DeliverAll(1), (std::vector<WindowMessage>{901}));
}

TEST_F(DelayedTest, AProcedureMayPostAndRemoveWhileItsMessageIsDelivered) {
  static WinHandle self = 0;
  WinRegisterClass(302, 0, [](WinHandle hwnd, WindowMessage msg, u16 w, u32 l) -> i16 {
    if (msg == 901) {
      WinRemoveDelayedMessages(hwnd, 903);
      WinPostDelayedMessage(0, hwnd, 902, 0, 0);
    }
    return wintest::RecordingProc(hwnd, msg, w, l);
  });
  self = Create(10, kWinRootHandle, 0, 0, 1, 1, 0, 302);
  WinPostDelayedMessage(0, self, 901, 0, 0);
  WinPostDelayedMessage(0, self, 903, 0, 0);
  EXPECT_EQ(DeliverAll(3), (std::vector<WindowMessage>{901, 902}));
}

TEST_F(DelayedTest, MessagesPostedFromOtherThreadsAllArriveInEachThreadsOrder) {
  os::SetTestClock(nullptr);
  const WinHandle hwnd = Create(10);
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, hwnd] {
      for (int i = 0; i < kEach; ++i) {
        WinPostDelayedMessage(0, hwnd, static_cast<WindowMessage>(1000 + t), static_cast<u16>(i), 0);
      }
    });
  }
  // The main thread delivers while they post.
  std::vector<Received> got;
  while (got.size() < kThreads * kEach) {
    g_received.clear();
    WinDeliverDelayedMessages(1);
    got.insert(got.end(), g_received.begin(), g_received.end());
    if (g_received.empty()) std::this_thread::yield();
  }
  for (std::thread& t : threads) t.join();
  std::vector<int> next(kThreads, 0);
  for (const Received& r : got) {
    const int t = r.msg - 1000;
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(r.wParam, next[t]++);
  }
  EXPECT_EQ(WinCountDelayedMessages(), 0);
}

// ---- the input pass ------------------------------------------------------------------------------------

class InputPassTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    nanos_ = 1000 * kMs;
    os::SetTestClock(&nanos_);
    PtrResetMotion();
    PtrResetStatus();
    ASSERT_EQ(InpInitDirectInput(), 1u);
    KeySetAcquired();
    screen_ = Create(100, kWinRootHandle, 0, 0, 640, 480, 2);
    a_ = Create(101, screen_, 100, 100, 200, 100);
    b_ = Create(102, screen_, 400, 100, 200, 100);
    PtrSetPosition(320, 240);
    g_received.clear();
  }
  void TearDown() override {
    InpReleaseDirectInput();
    WindowTest::TearDown();
  }

  // One pass without the system pump; returns what the windows received.
  std::vector<Received> Pass(u16* idle = nullptr) {
    g_received.clear();
    const u16 result = WinProcessInput(kWinSkipPump);
    if (idle) *idle = result;
    return g_received;
  }
  static void Motion(int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    in::HandleEvent(event);
  }
  static void Button(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    in::HandleEvent(event);
  }
  static void Key(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    in::HandleEvent(event);
  }
  static u32 Pt(u16 x, u16 y) { return WinMakePoint(x, y); }

  uint64_t nanos_ = 0;
  WinHandle screen_ = 0;
  WinHandle a_ = 0;
  WinHandle b_ = 0;
};

TEST_F(InputPassTest, TheFirstPassEntersTheWindowUnderThePointerWithoutMotion) {
  u16 idle = 9;
  EXPECT_EQ(Pass(&idle), (std::vector<Received>{{screen_, kWmPointerEnter, 0, Pt(320, 240)}}));
  EXPECT_EQ(idle, 0);
  // Still and no buttons: idle, and the hover posted by the first pass stays pending alone.
  EXPECT_TRUE(Pass(&idle).empty());
  EXPECT_EQ(idle, 1);
  EXPECT_EQ(WinCountDelayedMessages(), 1);
}

TEST_F(InputPassTest, EnterAndLeaveFollowThePointerAndHoverFires500msAfterTheLastMotion) {
  Pass();
  Motion(-120, -90);  // to 200, 150 in pad A
  EXPECT_EQ(Pass(), (std::vector<Received>{{screen_, kWmPointerLeave, 0, Pt(200, 150)},
                                           {a_, kWmPointerEnter, 0, Pt(200, 150)}}));
  EXPECT_EQ(WinGetInputWindow(), a_);
  nanos_ += 300 * kMs;
  Motion(5, 0);  // still inside A: no enter, but the hover starts again
  EXPECT_TRUE(Pass().empty());
  nanos_ += 499 * kMs;
  EXPECT_TRUE(Pass().empty());
  nanos_ += 1 * kMs;
  EXPECT_EQ(Pass(), (std::vector<Received>{{a_, kWmHover, 0, 0}}));
}

TEST_F(InputPassTest, PressAndReleaseOverOneWindowClicksItAndOverAnotherDoesNot) {
  Pass();
  Motion(-120, -90);
  Pass();
  Button(true);
  EXPECT_EQ(Pass(), (std::vector<Received>{{a_, kWmLeftDown, 0, Pt(200, 150)}}));
  EXPECT_EQ(WinGetCaptureWindow(), a_);
  EXPECT_EQ(Pass(), (std::vector<Received>{{a_, kWmLeftHeld, a_, Pt(200, 150)}}));
  EXPECT_EQ(Pass(), (std::vector<Received>{{a_, kWmLeftHeld, a_, Pt(200, 150)}}));
  Button(false);
  EXPECT_EQ(Pass(), (std::vector<Received>{{a_, kWmLeftUp, a_, Pt(200, 150)}}));
  u16 idle = 0;
  EXPECT_TRUE(Pass(&idle).empty());
  EXPECT_EQ(WinGetButtonState(), kBtnIdle);

  Button(true);
  Pass();
  Motion(300, 0);  // dragged to 500, 150 in pad B
  EXPECT_EQ(Pass(), (std::vector<Received>{{a_, kWmPointerLeave, 0, Pt(500, 150)},
                                           {b_, kWmPointerEnter, 0, Pt(500, 150)},
                                           {b_, kWmLeftHeld, a_, Pt(500, 150)}}));
  Button(false);
  EXPECT_TRUE(Pass().empty());
  EXPECT_EQ(WinGetButtonState(), kBtnLeftReleased);
}

// A panel that opens places the pointer on its default button (the pointer's records are
// dropped then). When the release of the click that opened it was among them, the button word
// stayed held: the player's first click on another of its buttons was read as the end of that
// old press, captured by the window it began on, and nothing was clicked (only a second click
// was). The release dropped with the records still lets the button go.
TEST_F(InputPassTest, TheFirstClickAfterAWindowPlacedThePointerIsTaken) {
  Pass();
  Motion(-120, -90);  // over A
  Pass();
  Button(true);
  EXPECT_EQ(Pass(), (std::vector<Received>{{a_, kWmLeftDown, 0, Pt(200, 150)}}));
  Button(false);
  PtrSetPosition(500, 150);  // a panel opens and puts the pointer on its default button, B
  Pass();
  EXPECT_EQ(WinGetInputWindow(), b_);
  Pass();
  EXPECT_EQ(WinGetButtonState(), kBtnIdle);
  Button(true);
  EXPECT_EQ(Pass(), (std::vector<Received>{{b_, kWmLeftDown, 0, Pt(500, 150)}}));
  Button(false);
  EXPECT_EQ(Pass(), (std::vector<Received>{{b_, kWmLeftUp, b_, Pt(500, 150)}}));
}

// The same dropped release once swallowed Esc on a screen that had just placed the pointer
// (Choose players after the match set-up's Next): the pass held the button for down, and a key
// waits for the buttons. Let go, the key reaches the new screen's window. (A letter here: the
// fixture's screen has the message box's id, to which the root hands Esc.)
TEST_F(InputPassTest, AKeyRightAfterAWindowPlacedThePointerReachesIt) {
  Pass();
  Button(true);
  Pass();
  Button(false);
  PtrSetPosition(500, 150);  // the next screen opens, the pointer on its default control, B
  Pass();
  Key(SDL_SCANCODE_Q, true);
  Key(SDL_SCANCODE_Q, false);
  std::vector<Received> got;
  for (int i = 0; i < 3; ++i) {
    for (const Received& r : Pass()) got.push_back(r);
  }
  EXPECT_EQ(got, (std::vector<Received>{{b_, kWmChar, 'q', 0}, {screen_, kWmChar, 'q', 0}}));
}

// A key pressed while a button is down waits: no button message goes while it waits (the
// release included), and once the buttons are at rest the key goes to the window under the
// pointer. (The keyboard offers a press only in the poll that first sees it: read then and
// dropped, an Esc pressed while the aim was being dragged did nothing.)
TEST_F(InputPassTest, AKeyTakesThePlaceOfTheButtonMessageAndWaitsUntilTheButtonsAreAtRest) {
  Pass();
  Button(true);
  Pass();  // 44 to the screen
  Key(SDL_SCANCODE_A, true);
  u16 idle = 1;
  EXPECT_TRUE(Pass(&idle).empty());  // no 48 while the key waits, and the key is not handed on
  EXPECT_EQ(idle, 0);
  EXPECT_TRUE(Pass(&idle).empty()) << "still held: the key still waits";
  EXPECT_EQ(idle, 0);
  Key(SDL_SCANCODE_A, false);
  Button(false);
  EXPECT_TRUE(Pass().empty()) << "the release says nothing while the key waits";
  EXPECT_EQ(WinGetButtonState(), kBtnLeftReleased);
  EXPECT_EQ(Pass(), (std::vector<Received>{{screen_, kWmChar, 'a', 0}}));
  EXPECT_EQ(WinGetButtonState(), kBtnIdle);
  EXPECT_TRUE(Pass(&idle).empty());
  EXPECT_EQ(idle, 1);
  Key(SDL_SCANCODE_A, true);
  // At rest the key is read in the pass that sees it.
  EXPECT_EQ(Pass(), (std::vector<Received>{{screen_, kWmChar, 'a', 0}}));
  EXPECT_EQ(WinGetButtonState(), kBtnIdle);
  // Letting go of the key says nothing.
  Key(SDL_SCANCODE_A, false);
  EXPECT_TRUE(Pass().empty());
}

// A window that takes the keys it hears, as the play screen takes Esc (the fixture's recording
// windows hand a key on to their parent and on to the root, which hands Esc to the message box's
// id: the fixture's screen has it, and Esc would go round for ever).
i16 KeyTakingProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  if (msg != kWmChar) return wintest::RecordingProc(hwnd, msg, wParam, lParam);
  g_received.push_back({hwnd, msg, wParam, lParam});
  return 0;
}

// Esc is the one key that does not wait for a held left button: it lets go of what the press is
// doing (the aiming cross, up while the button is held, goes as Esc is pressed; it once stayed up
// until the release and Esc looked dead). The press's messages then go on as before: held, and the
// release over the window it began on. Only Esc: a letter pressed meanwhile still waits.
TEST_F(InputPassTest, EscUnderAHeldButtonGoesAtOnceAndThePressGoesOn) {
  constexpr u16 kKeyTakingClass = 302;
  WinRegisterClass(kKeyTakingClass, 0, &KeyTakingProc);
  const WinHandle pad = Create(103, screen_, 100, 300, 200, 100, 0, kKeyTakingClass);
  Pass();
  Motion(-120, 110);  // over the pad, at 200, 350
  Pass();
  Button(true);
  EXPECT_EQ(Pass(), (std::vector<Received>{{pad, kWmLeftDown, 0, Pt(200, 350)}}));
  EXPECT_EQ(Pass(), (std::vector<Received>{{pad, kWmLeftHeld, pad, Pt(200, 350)}}));
  // Esc's character is 27; the window under the pointer hears it in the pass that reads it, the
  // button still down, in place of that pass's held message.
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_ESCAPE, false);
  EXPECT_EQ(Pass(), (std::vector<Received>{{pad, kWmChar, 27, 0}}));
  EXPECT_EQ(WinGetButtonState(), kBtnLeftHeld);
  EXPECT_EQ(Pass(), (std::vector<Received>{{pad, kWmLeftHeld, pad, Pt(200, 350)}}));
  // A letter under the same press waits for the release, as any key but Esc.
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, false);
  EXPECT_TRUE(Pass().empty());
  EXPECT_TRUE(Pass().empty());
  Button(false);
  EXPECT_TRUE(Pass().empty());
  EXPECT_EQ(Pass(), (std::vector<Received>{{pad, kWmChar, 'a', 0}}));
  EXPECT_EQ(WinGetButtonState(), kBtnIdle);
}

// A window whose press flushes the mouse, as a screen does that loads, waits for the buttons or
// places the pointer when it is pressed.
i16 FlushingProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  g_received.push_back({hwnd, msg, wParam, lParam});
  if (msg == kWmLeftDown) PtrFlushMouse();
  return 0;
}

// A quick click whose press and release both come between two passes (xdotool's click, a player's
// quick tap on a loaded machine): the pass reads the press alone, and the release waits behind it.
// Flushed away there by what the press set off, the button stayed down for the window system: the
// click never ended, and the player's next click, elsewhere, was read as that old press's end and
// did nothing (the first click on Options after a drag Esc had taken back, the first OK on a
// replayed shot's panel). Both clicks must be whole clicks.
TEST_F(InputPassTest, AQuickClickWhosePressFlushesTheMouseEndsAndTheNextClickIsTaken) {
  constexpr u16 kFlushingClass = 303;
  WinRegisterClass(kFlushingClass, 0, &FlushingProc);
  const WinHandle pad = Create(103, screen_, 100, 300, 200, 100, 0, kFlushingClass);
  Pass();
  Motion(-120, 110);  // over the pad, at 200, 350
  Pass();
  Button(true);
  Button(false);
  EXPECT_EQ(Pass(), (std::vector<Received>{{pad, kWmLeftDown, 0, Pt(200, 350)}}));
  EXPECT_EQ(Pass(), (std::vector<Received>{{pad, kWmLeftUp, pad, Pt(200, 350)}}));
  Pass();
  EXPECT_EQ(WinGetButtonState(), kBtnIdle);
  Motion(0, -200);  // over A, at 200, 150
  Pass();
  Button(true);
  Button(false);
  EXPECT_EQ(Pass(), (std::vector<Received>{{a_, kWmLeftDown, 0, Pt(200, 150)}}));
  EXPECT_EQ(Pass(), (std::vector<Received>{{a_, kWmLeftUp, a_, Pt(200, 150)}}));
}

TEST_F(InputPassTest, ShiftAndAArriveAsCapitalA) {
  Pass();
  Key(SDL_SCANCODE_LSHIFT, true);
  Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Pass(), (std::vector<Received>{{screen_, kWmChar, 65, 0}}));
}

// A loaded machine: the X client types at its own pace while the game's passes come seldom, so
// that many key events wait between two passes. Each character is sent as an X client sends it:
// a capital as Shift down, letter down, Shift up, letter up (the shift let go before the letter),
// a small letter or a blank as down, up. Whatever the number of events between passes, every
// character arrives at the window, in its order and with its case: the expected text is the
// typed text itself. (Read as the keys' state at each pass, two taps between passes gave one
// character, a doubled letter one, and a capital whose shift was let go before the pass came
// small or not at all.)
TEST_F(InputPassTest, EveryCharacterTypedBetweenStarvedPassesArrivesInItsOrder) {
  const std::string texts[] = {"Golfer", "Hello host", "Bobby Lee", "ssss", "AAbb", "NoOnE"};
  auto scancode = [](char c) {
    if (c == ' ') return SDL_SCANCODE_SPACE;
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
  };
  // Events between two passes: 1 (a quiet machine) up to the whole text before the first pass.
  for (const int eventsPerPass : {1, 2, 3, 5, 7, 1000}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(testing::Message() << '"' << text << "\", " << eventsPerPass << " events a pass");
      Pass();
      std::string arrived;
      auto passAndCollect = [&] {
        for (const Received& r : Pass()) {
          if (r.hwnd == screen_ && r.msg == kWmChar) arrived.push_back(static_cast<char>(r.wParam));
        }
      };
      int events = 0;
      auto send = [&](SDL_Scancode code, bool down) {
        Key(code, down);
        if (++events % eventsPerPass == 0) passAndCollect();
      };
      for (const char c : text) {
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital) send(SDL_SCANCODE_LSHIFT, true);
        send(scancode(c), true);
        if (capital) send(SDL_SCANCODE_LSHIFT, false);
        send(scancode(c), false);
      }
      // The passes that follow drain what waits, one key a pass.
      for (size_t i = 0; i < text.size() + 2; ++i) passAndCollect();
      EXPECT_EQ(arrived, text);
    }
  }
}

TEST_F(InputPassTest, SkipBitsLeaveThePointerKeysAndDelayedMessagesAlone) {
  Pass();
  Motion(-120, -90);
  Key(SDL_SCANCODE_B, true);
  WinPostDelayedMessage(0, a_, 901, 0, 0);
  g_received.clear();
  WinProcessInput(kWinSkipPump | kWinSkipPointer | kWinSkipKeyboard | kWinSkipDelayed);
  EXPECT_TRUE(g_received.empty());
  WinProcessInput(kWinSkipPump);
  EXPECT_EQ(g_received, (std::vector<Received>{{screen_, kWmPointerLeave, 0, Pt(200, 150)},
                                               {a_, kWmPointerEnter, 0, Pt(200, 150)},
                                               {a_, kWmChar, 'b', 0},
                                               {screen_, kWmChar, 'b', 0},
                                               {a_, 901, 0, 0}}));
}

TEST_F(InputPassTest, TheScriptsQuitEndsTheMainLoopThroughTheRoot) {
  ASSERT_TRUE(in::LoadScript("quit\n", "test"));
  EXPECT_EQ(WinMainLoop(), 0);
  EXPECT_EQ(WinGetQuitFlag(), 1);
}

// The wait outside the main loop runs on the real program clock (the input pass's tests fix it).
TEST(Wait, RunsForItsTicksOfTheProgramClock) {
  // 40 ms is 40 x 1193 ticks at least; the wait returns soon after (generous for a busy CI).
  const ProgramTicks start = SysGetTicks();
  WinWaitMilliseconds(40);
  const ProgramTicks waited = SysGetTicks() - start;
  EXPECT_GE(waited, 40u * 1193u);
  EXPECT_LT(waited, 2000u * 1193u);
  const ProgramTicks zero = SysGetTicks();
  WinWaitMilliseconds(0);
  EXPECT_LT(SysGetTicks() - zero, 200u * 1193u);
}

}  // namespace
