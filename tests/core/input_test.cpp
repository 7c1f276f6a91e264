// The keyboard, the swing's mouse samples and the pointer, driven through the real device path.

#include "core/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/entry.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/system.h"
#include "support/reset.h"

namespace {

uint64_t g_nanos = 0;

constexpr uint64_t kMs = 1000000u;
constexpr uint64_t kStartMs = 1000;

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nanos = kStartMs * kMs;
    os::SetTestClock(&g_nanos);
    PtrResetMotion();
    PtrResetStatus();
    ASSERT_EQ(InpInitDirectInput(), 1u);
    KeySetAcquired();
  }
  void TearDown() override {
    InpReleaseDirectInput();
    os::SetTestClock(nullptr);
  }

  // Milliseconds since the program clock started.
  static void At(uint64_t ms) { g_nanos = (kStartMs + ms) * kMs; }
  // The devices started again at `ms`: samples are timed from there (stillness before a
  // report is kept as zero samples, so a test starts the device just before its first report).
  static void StartDevicesAt(uint64_t ms) {
    InpReleaseDirectInput();
    At(ms);
    ASSERT_EQ(InpInitDirectInput(), 1u);
  }

  static void Key(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    in::HandleEvent(event);
  }
  static void Press(SDL_Scancode scancode) {
    Key(scancode, true);
    ASSERT_EQ(KeyIsKeyReady(), 1) << SDL_GetScancodeName(scancode);
  }
  static void Motion(int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    in::HandleEvent(event);
  }
  static void Button(uint8_t button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    in::HandleEvent(event);
  }
  struct Read {
    u16 buttons = 0;
    u16 x = 0;
    u16 y = 0;
  };
  static Read ReadPointer() {
    Read r;
    PtrReadPointer(&r.buttons, &r.x, &r.y);
    return r;
  }
};

// ---- scan-code tables ---------------------------------------------------------------------

TEST(InputChars, TheScanCodeTablesGiveTheKeyboardsCharacters) {
  const struct {
    u8 code;
    bool shift, caps;
    u8 ch;
  } cases[] = {
      {0x01, false, false, 27},   {0x01, true, false, 27},    {0x0E, false, false, 8},
      {0x1C, true, true, 13},     {0x39, true, false, ' '},   {0x02, false, false, '1'},
      {0x02, true, false, '!'},   {0x03, true, false, '"'},   {0x04, true, false, 0xA3},
      {0x0B, false, false, '0'},  {0x0B, true, false, ')'},   {0x0C, true, false, '_'},
      {0x0D, true, false, '+'},   {0x10, false, false, 'q'},  {0x10, true, false, 'Q'},
      {0x1A, true, false, '{'},   {0x1B, false, false, ']'},  {0x1E, false, true, 'A'},
      {0x1E, true, true, 'a'},    {0x27, true, false, ':'},   {0x28, true, false, '@'},
      {0x29, false, false, '#'},  {0x29, true, false, '~'},   {0x2B, false, false, '\\'},
      {0x2B, true, false, '|'},   {0x2D, true, false, 'X'},   {0x2D, false, false, 'x'},
      {0x32, false, true, 'M'},   {0x33, true, false, '<'},   {0x35, true, false, '?'},
      {0x02, false, true, '1'},   {0x02, true, true, '!'},    {0x3B, false, false, 0xBB},
      {0x44, true, false, 0xC4},  {0x47, false, false, 0xC7}, {0x48, false, false, 0xC8},
      {0x4B, false, false, 0xCB}, {0x4D, false, false, 0xCD}, {0x4F, false, false, 0xCF},
      {0x50, false, false, 0xD0}, {0x53, false, false, 0xD3}, {0x4A, false, false, 0x4A},
      {0x4E, true, false, 0x4E},  {0x57, false, false, 5},    {0x58, false, false, 6},
      {0x00, false, false, 0},    {0x0F, false, false, 0},    {0x2A, false, false, 0},
      {0x3A, false, false, 0},    {0x49, false, false, 0},    {0xBD, false, false, 0},
      {0xBE, false, false, 0},    {0xFF, true, true, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyCharFromScanCode(c.code, c.shift, c.caps), c.ch)
        << "code " << int(c.code) << " shift " << c.shift << " caps " << c.caps;
  }
}

// ---- keyboard -----------------------------------------------------------------------------

TEST_F(Input, HoldingAKeyIsOnePressAndPressingAgainIsASecond) {
  Key(SDL_SCANCODE_G, true);
  EXPECT_EQ(KeyIsKeyReady(), 1);
  EXPECT_EQ(KeyIsKeyReady(), 0) << "still held: no new press";
  EXPECT_EQ(KeyIsKeyReady(), 0);
  Key(SDL_SCANCODE_G, false);
  EXPECT_EQ(KeyIsKeyReady(), 0);
  Press(SDL_SCANCODE_G);
  EXPECT_EQ(KeyGetLastChar(), 'g');
}

TEST_F(Input, CapsLockInvertsShiftForLettersOnly) {
  Press(SDL_SCANCODE_CAPSLOCK);
  EXPECT_EQ(KeyGetLastChar(), 0);
  EXPECT_EQ(KeyGetCapsLock(), 1);
  Key(SDL_SCANCODE_CAPSLOCK, false);

  Press(SDL_SCANCODE_A);
  EXPECT_EQ(KeyGetLastChar(), 'A');
  Key(SDL_SCANCODE_A, false);

  Key(SDL_SCANCODE_LSHIFT, true);
  EXPECT_EQ(KeyIsKeyReady(), 0) << "a shift key alone is no press";
  Press(SDL_SCANCODE_A);
  EXPECT_EQ(KeyGetLastChar(), 'a');
  Key(SDL_SCANCODE_A, false);
  Press(SDL_SCANCODE_1);
  EXPECT_EQ(KeyGetLastChar(), '!');
  Key(SDL_SCANCODE_1, false);
  Key(SDL_SCANCODE_LSHIFT, false);

  Press(SDL_SCANCODE_CAPSLOCK);
  KeyGetLastChar();
  EXPECT_EQ(KeyGetCapsLock(), 0);
}

TEST_F(Input, ArrowsFoldOntoTheKeypadCodesAndAreTakenOnce) {
  Press(SDL_SCANCODE_UP);
  EXPECT_EQ(KeyGetKeyState(0x48), 0x80);
  EXPECT_EQ(KeyWaitForKey(), 0x48);
  EXPECT_EQ(KeyGetKeyState(0x48), 0) << "codes above 0x46 lose their state byte when taken";
  Key(SDL_SCANCODE_UP, false);
  KeyIsKeyReady();

  Press(SDL_SCANCODE_LEFT);
  EXPECT_EQ(KeyGetLastChar(), 0xCB);
  Key(SDL_SCANCODE_LEFT, false);

  // Keypad 8 and the up arrow are one key to the game: the same code, and each press a press of
  // its own even when one is let go and the other pressed between two polls.
  Key(SDL_SCANCODE_KP_8, true);
  EXPECT_EQ(KeyIsKeyReady(), 1);
  Key(SDL_SCANCODE_KP_8, false);
  Key(SDL_SCANCODE_UP, true);
  ASSERT_EQ(KeyIsKeyReady(), 1);  // else the wait below would wait for good
  EXPECT_EQ(KeyWaitForKey(), 0x48);
}

// Two keys pressed before a poll come in the order they were pressed, neither lost: the press
// held first comes first (the lowest code down, taken before, kept the A back behind the Esc and
// lost a second tap between polls altogether).
TEST_F(Input, PressesComeInTheOrderTheyWereMade) {
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_ESCAPE, true);
  ASSERT_EQ(KeyIsKeyReady(), 1);
  EXPECT_EQ(KeyGetLastChar(), 'a');
  ASSERT_EQ(KeyIsKeyReady(), 1);
  EXPECT_EQ(KeyGetLastChar(), 27);
  EXPECT_EQ(KeyIsKeyReady(), 0);
}

// The shift counts as it stood when the key went down, not as it stands when the game reads:
// "Go" typed by an X client before a poll (the shift let go before the G) is "Go", and a shift
// pressed after a letter went down does not make it a capital.
TEST_F(Input, TheShiftIsTheOneDownWhenTheKeyWentDown) {
  Key(SDL_SCANCODE_LSHIFT, true);
  Key(SDL_SCANCODE_G, true);
  Key(SDL_SCANCODE_LSHIFT, false);
  Key(SDL_SCANCODE_G, false);
  Key(SDL_SCANCODE_O, true);
  Key(SDL_SCANCODE_RSHIFT, true);
  Key(SDL_SCANCODE_O, false);
  std::string typed;
  while (KeyIsKeyReady() != 0) typed.push_back(static_cast<char>(KeyGetLastChar()));
  EXPECT_EQ(typed, "Go");
  Key(SDL_SCANCODE_RSHIFT, false);
  // Clearing everything forgets the presses still waiting, too.
  Key(SDL_SCANCODE_X, true);
  Key(SDL_SCANCODE_X, false);
  KeyClearAll();
  EXPECT_EQ(KeyIsKeyReady(), 0);
}

TEST_F(Input, KeyStateShiftAndClearing) {
  Key(SDL_SCANCODE_RSHIFT, true);
  Press(SDL_SCANCODE_2);
  EXPECT_EQ(KeyIsShiftDown(), 1);
  EXPECT_EQ(KeyGetKeyState(0x03), 0x80);
  KeyClearLastKey();
  EXPECT_EQ(KeyGetKeyState(0x03), 0x80);
  KeyClearAll();
  EXPECT_EQ(KeyGetKeyState(0x03), 0);
  EXPECT_EQ(KeyIsShiftDown(), 0);
}

TEST_F(Input, AFailedKeyboardReadAcquiresTheKeyboardAgain) {
  in::UnacquireKeyboard();
  Key(SDL_SCANCODE_B, true);
  EXPECT_EQ(KeyIsKeyReady(), 0);
  EXPECT_TRUE(in::KeyboardAcquired());
  EXPECT_EQ(KeyIsKeyReady(), 1);
  EXPECT_EQ(InpReacquireKeyboard(), 1u);
  InpReleaseDirectInput();
  EXPECT_EQ(InpReacquireKeyboard(), 0u);
}

TEST_F(Input, WithoutTheFocusTheKeyboardIsNotRead) {
  in::SetHeadlessForTests(false);
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  in::HandleEvent(event);
  Key(SDL_SCANCODE_B, true);
  EXPECT_EQ(KeyIsKeyReady(), 0);
  InpReleaseDirectInput();
  EXPECT_EQ(InpInitDirectInput(), 0u) << "devices cannot be acquired without the focus";
}

TEST_F(Input, WaitingForAKeyPumpsUntilTheScriptTypesIt) {
  in::LoadScript("key b\nkey Escape\n", "wait");
  EXPECT_EQ(KeyGetLastChar(), 'b');
  EXPECT_EQ(KeyReadLastChar(), 27);
}

TEST_F(Input, WaitingForAKeyOrButtonEndsOnAButton) {
  Button(SDL_BUTTON_RIGHT, true);
  KeyWaitKeyOrButton();
  u16 buttons = 0;
  InpGetMouseButtons(&buttons);
  EXPECT_EQ(buttons, 2);
  KeyClearAcquired();
  EXPECT_EQ(KeyIsAcquired(), 0);
  KeyWaitKeyOrButton();  // a keyboard not started is not waited for
}

// ---- pointer ------------------------------------------------------------------------------

TEST_F(Input, TheDivisorKeepsItsRemainderAndTheClipHolds) {
  PtrSetPosition(638, 240);
  PtrSetDivisors(2, 1);
  Motion(5, 0);
  Read r = ReadPointer();
  EXPECT_EQ(r.x, 639);
  // The remainder 1 carries: 1 - 2 = -1 moves nothing, where -2 alone would move one left.
  At(10);
  Motion(-2, 0);
  r = ReadPointer();
  EXPECT_EQ(r.x, 639);
  At(20);
  Motion(-3, 0);
  r = ReadPointer();
  EXPECT_EQ(r.x, 637);  // -1 + -3 = -4
  At(30);
  Motion(0, -7);
  r = ReadPointer();
  EXPECT_EQ(r.y, 233);
}

TEST_F(Input, TheEffectiveClipIsTheIntersectionOfBothRectangles) {
  PtrSetClipRect(100, 100, 200, 200);
  PtrSetOuterClipRect(150, 0, 639, 479);
  PtrSetPosition(10, 10);
  Read r = ReadPointer();
  EXPECT_EQ(r.x, 150);
  EXPECT_EQ(r.y, 100);
  Motion(500, 500);
  r = ReadPointer();
  EXPECT_EQ(r.x, 200);
  EXPECT_EQ(r.y, 200);
  PtrSetClipRect(0, 0, 639, 479);
  PtrSetOuterClipRect(0, 0, 639, 479);
  At(10);
  Motion(1000, 1000);
  r = ReadPointer();
  EXPECT_EQ(r.x, 639);
  EXPECT_EQ(r.y, 479);
}

TEST_F(Input, SettingThePositionDiscardsPendingMotion) {
  Motion(30, 30);
  PtrSetPosition(50, 60);
  const Read r = ReadPointer();
  EXPECT_EQ(r.x, 50);
  EXPECT_EQ(r.y, 60);
}

TEST_F(Input, TheButtonFlagSwapsTheButtonsAndReadsDoNotFlipThem) {
  PtrSetButtonFlag(0);
  Button(SDL_BUTTON_LEFT, true);
  EXPECT_EQ(ReadPointer().buttons, 2);
  // No new records: the buttons stay as they are, read after read.
  EXPECT_EQ(ReadPointer().buttons, 2);
  EXPECT_EQ(ReadPointer().buttons, 2);
  At(10);
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_RIGHT, true);
  // Each change is a read of its own: the left let go, then the right down.
  EXPECT_EQ(ReadPointer().buttons, 0);
  EXPECT_EQ(ReadPointer().buttons, 1);
  PtrSetButtonFlag(1);
  EXPECT_EQ(ReadPointer().buttons, 2);
}

// A quick click (xdotool's, or a light finger on a busy machine) puts its press and release
// in one pass of the window loop, often under one time stamp: the pointer shows the press in one
// read and the release in the next, so that a button sees a click; the motion after them waits
// for the read after.
TEST_F(Input, AQuickClickIsAPressReadAndThenAReleaseRead) {
  StartDevicesAt(5);
  PtrSetDivisors(1, 1);
  const u16 x0 = 320;
  PtrSetPosition(static_cast<i16>(x0), 240);
  At(10);
  Motion(4, 0);
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  At(14);
  Motion(2, 0);
  const Read press = ReadPointer();
  EXPECT_EQ(press.buttons, 1);
  EXPECT_EQ(press.x, x0 + 4);
  const Read release = ReadPointer();
  EXPECT_EQ(release.buttons, 0);
  EXPECT_EQ(release.x, x0 + 4);
  const Read after = ReadPointer();
  EXPECT_EQ(after.buttons, 0);
  EXPECT_EQ(after.x, x0 + 6);
  // The swing's samples keep them apart too.
  Button(SDL_BUTTON_RIGHT, true);
  Button(SDL_BUTTON_RIGHT, false);
  i16 sample[3] = {};
  ASSERT_NE(InpReadMouseBuffer(sample), 0);
  EXPECT_EQ(sample[2], 2);
  ASSERT_NE(InpReadMouseBuffer(sample), 0);
  EXPECT_EQ(sample[2], 0);
}

TEST_F(Input, PointerStatus) {
  u32 status = 0;
  PtrGetMouseStatus(&status);
  EXPECT_EQ(status, 0xFFFFFFFFu);
  EXPECT_EQ(PtrShutdown(), 0);
}

// ---- swing samples ------------------------------------------------------------------------

// A sample is one report: its X and Y together; two reports of one millisecond (a motion and a
// press at 110 ms) are two samples, so that neither is cut to the other's limit.
TEST_F(Input, ASampleIsTheRecordsOfOneReport) {
  StartDevicesAt(95);
  At(100);
  Motion(3, 4);
  At(110);
  Motion(1, 0);
  Button(SDL_BUTTON_LEFT, true);
  i16 sample[3] = {};
  EXPECT_EQ(InpReadMouseBuffer(sample), 3);  // two records of four taken: 2 left + 1
  EXPECT_EQ(sample[0], 3);
  EXPECT_EQ(sample[1], 4);
  EXPECT_EQ(sample[2], 0);
  EXPECT_EQ(InpReadMouseBuffer(sample), 2);
  EXPECT_EQ(sample[0], 1);
  EXPECT_EQ(sample[1], 0);
  EXPECT_EQ(sample[2], 0);
  EXPECT_EQ(InpReadMouseBuffer(sample), 1);
  EXPECT_EQ(sample[0], 0);
  EXPECT_EQ(sample[1], 0);
  EXPECT_EQ(sample[2], 1);
  EXPECT_EQ(InpReadMouseBuffer(sample), 0);
}

TEST_F(Input, AStillMouseGivesAZeroSampleAfterOneAndAHalfPeriods) {
  StartDevicesAt(95);
  At(100);
  Motion(2, 2);
  Button(SDL_BUTTON_LEFT, true);
  i16 sample[3] = {};
  ASSERT_NE(InpReadMouseBuffer(sample), 0);  // the motion
  ASSERT_NE(InpReadMouseBuffer(sample), 0);  // the press, a report of its own
  At(137);
  EXPECT_EQ(InpReadMouseBuffer(sample), 0);
  At(138);
  sample[0] = sample[1] = 99;
  EXPECT_EQ(InpReadMouseBuffer(sample), 1);
  EXPECT_EQ(sample[0], 0);
  EXPECT_EQ(sample[1], 0);
  EXPECT_EQ(sample[2], 1) << "the buttons as the events left them";
  At(140);
  EXPECT_EQ(InpReadMouseBuffer(sample), 0);
  At(162);  // the clock moved one period, to 125 ms: the next is due after 162.5
  EXPECT_EQ(InpReadMouseBuffer(sample), 0);
  At(163);
  EXPECT_EQ(InpReadMouseBuffer(sample), 1);
}

TEST_F(Input, SamplesAreTimedFromTheDevicesStartNotTheClocks) {
  InpReleaseDirectInput();
  At(600000);  // ten minutes after the clock's start
  ASSERT_EQ(InpInitDirectInput(), 1u);
  i16 sample[3] = {};
  EXPECT_EQ(InpReadMouseBuffer(sample), 0) << "no backlog of zero samples";
  At(600038);
  EXPECT_EQ(InpReadMouseBuffer(sample), 1);
  EXPECT_EQ(InpReadMouseBuffer(sample), 0);
}

TEST_F(Input, SamplingCarriesOnAcrossTheHourWhereTicksPass32Bits) {
  // 2^32 ticks is 3599.99 s after the clock's start.
  StartDevicesAt(3599985);
  At(3599990);
  Motion(1, 1);
  i16 sample[3] = {};
  ASSERT_NE(InpReadMouseBuffer(sample), 0);
  At(3600030);
  EXPECT_EQ(InpReadMouseBuffer(sample), 1);
  EXPECT_EQ(InpReadMouseBuffer(sample), 0) << "one zero sample, not a flood";
  At(3600040);
  Motion(5, 0);
  ASSERT_NE(InpReadMouseBuffer(sample), 0);
  EXPECT_EQ(sample[0], 5);
}

// A swing read late (a busy machine) is sampled as the hand made it: each report its own
// sample at the time it happened, and the pause between them kept as zero samples, however late
// the program reads. Worked by hand from the report times: reports at 100, 108 and 116 ms, the
// hand still until 200 (zero samples at 141 and 166: each is due once 1.5 periods, 37.5 ms, have
// passed since the last), reports at 200 and 208, then still until the read at 300 (zero
// samples at 233, 258 and 283).
TEST_F(Input, ABacklogReadLateKeepsItsReportsApartAndItsPauses) {
  StartDevicesAt(95);
  for (const uint64_t ms : {100, 108, 116, 200, 208}) {
    At(ms);
    Motion(4, 0);
  }
  At(300);
  std::vector<int> motions;
  i16 sample[3] = {};
  std::vector<ProgramTicks> times;
  while (InpReadMouseBuffer(sample) != 0) {
    motions.push_back(sample[0]);
    times.push_back(InpGetSampleTime());
  }
  EXPECT_EQ(motions, (std::vector<int>{4, 4, 4, 0, 0, 4, 4, 0, 0, 0}));
  ASSERT_EQ(times.size(), 10u);
  // Each report is timed when it happened, not when it was read.
  const auto ms = [&](size_t i) { return static_cast<double>(times[i]) / 1193.046; };
  EXPECT_NEAR(ms(0), 100, 1);
  EXPECT_NEAR(ms(2), 116, 1);
  EXPECT_NEAR(ms(5), 200, 1);
  EXPECT_NEAR(ms(6), 208, 1);
}

TEST_F(Input, AccumulatedReadingSumsEverySampleAndAFullBufferLosesTheNewest) {
  for (int i = 0; i < 70; ++i) {
    At(100 + i);
    Motion(1, 2);  // two records each: the buffer of 64 takes the first 32 motions
  }
  i16 dx = 0, dy = 0;
  u16 buttons = 7;
  InpReadMouseAccumulated(&dx, &dy, &buttons);
  EXPECT_EQ(dx, 32);
  EXPECT_EQ(dy, 64);
  EXPECT_EQ(buttons, 0);
  buttons = 7;
  InpReadMouseAccumulated(&dx, &dy, &buttons);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(buttons, 7) << "no sample: the buttons go out as they came in";
}

TEST_F(Input, FlushingAndClearingForgetWhatWasNotTaken) {
  At(10);
  Motion(9, 9);
  At(20);
  Motion(9, 9);
  EXPECT_EQ(InpFlushMouseBuffer(), 0);
  i16 sample[3] = {};
  EXPECT_EQ(InpReadMouseBuffer(sample), 0);

  At(30);
  Motion(1, 0);
  Button(SDL_BUTTON_LEFT, true);
  At(40);
  Motion(2, 0);
  ASSERT_EQ(InpReadMouseBuffer(sample), 3);  // the motion at 30 ms, then its press: two reports
  EXPECT_EQ(sample[2], 0);
  ASSERT_EQ(InpReadMouseBuffer(sample), 2);
  EXPECT_EQ(sample[2], 1);
  InpClearMouseDeltas();
  EXPECT_EQ(InpReadMouseBuffer(sample), 0) << "the sample at 40 ms was dropped";
  At(50);
  Motion(1, 0);
  ASSERT_NE(InpReadMouseBuffer(sample), 0);
  EXPECT_EQ(sample[2], 0) << "the button word was cleared";
}

// The swing's flush drops the movement but not what the buttons did: a press flushed away is
// still held (the next sample carries it), and a release flushed away lets it go. (The plain
// flush forgets a press but not a release: APlainFlushForgetsAPressButNotARelease.)
TEST_F(Input, AFlushKeepsTheButtonsAsTheHandLeftThem) {
  // The movement read after a flush (zero samples keep the time up to it) and the buttons of
  // its sample.
  const auto next = [](int* moved, i16* buttons) {
    i16 sample[3] = {};
    *moved = 0;
    for (int i = 0; i < 20 && *moved == 0 && InpReadMouseBuffer(sample) != 0; ++i) {
      *moved += sample[0];
      *buttons = sample[2];
    }
  };
  int moved = 0;
  i16 buttons = -1;
  At(10);
  Motion(9, 9);
  Button(SDL_BUTTON_LEFT, true);
  EXPECT_EQ(InpFlushMouseMovement(), 0);
  At(40);
  Motion(1, 0);
  At(60);
  next(&moved, &buttons);
  EXPECT_EQ(moved, 1) << "the flushed movement is gone";
  EXPECT_EQ(buttons, 1) << "the flushed press is held";
  Button(SDL_BUTTON_LEFT, false);
  EXPECT_EQ(InpFlushMouseMovement(), 0);
  At(80);
  Motion(1, 0);
  At(100);
  next(&moved, &buttons);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(buttons, 0) << "the flushed release let it go";
}

// The plain flush (every screen that places the pointer makes one, PtrSetPosition) forgets a
// press in the records it drops, so that a click that ended one screen does not reach the next,
// but never a release: the button word left held after the hand had let go made the window
// system take the player's next click on a freshly opened panel for the end of that old press,
// and the click was lost. Each case: what the pointer had read before the flush, what the
// flushed records did, and the buttons the next read gives (the hand's, where a release was
// among them).
TEST_F(Input, APlainFlushForgetsAPressButNotARelease) {
  struct Change {
    uint8_t button;
    bool down;
  };
  struct Case {
    const char* what;
    std::vector<Change> read;     // taken by the pointer before the flush
    std::vector<Change> flushed;  // still in the buffer when it is flushed
    u16 after;
  };
  const Case cases[] = {
      {"a press read, its release flushed", {{SDL_BUTTON_LEFT, true}}, {{SDL_BUTTON_LEFT, false}}, 0},
      {"a press flushed", {}, {{SDL_BUTTON_LEFT, true}}, 0},
      {"a whole click flushed", {}, {{SDL_BUTTON_LEFT, true}, {SDL_BUTTON_LEFT, false}}, 0},
      {"a held button let go and pressed again", {{SDL_BUTTON_LEFT, true}},
       {{SDL_BUTTON_LEFT, false}, {SDL_BUTTON_LEFT, true}}, 1},
      {"a held button, nothing flushed", {{SDL_BUTTON_LEFT, true}}, {}, 1},
      {"the right button read, its release flushed", {{SDL_BUTTON_RIGHT, true}}, {{SDL_BUTTON_RIGHT, false}}, 0},
      {"both held, the left let go", {{SDL_BUTTON_LEFT, true}, {SDL_BUTTON_RIGHT, true}},
       {{SDL_BUTTON_LEFT, false}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartDevicesAt(5);
    for (const Change& change : c.read) {
      Button(change.button, change.down);
      ReadPointer();
    }
    for (const Change& change : c.flushed) Button(change.button, change.down);
    PtrSetPosition(100, 100);
    EXPECT_EQ(ReadPointer().buttons, c.after);
    // And so it stays until the hand does something.
    EXPECT_EQ(ReadPointer().buttons, c.after);
    // Let go of everything for the next case.
    Button(SDL_BUTTON_LEFT, false);
    Button(SDL_BUTTON_RIGHT, false);
    ReadPointer();
    ReadPointer();
  }
}

// A quick click whose press and release both came before one read: the pointer's read stops at
// the press (so that no screen misses the click) and the release waits among the records fetched.
// A flush there, from the screen the press opened or closed (placing the pointer, waiting for the
// buttons), drops those records but never the release in them: held on, the window system took
// the player's next click for the end of that press, and the click was lost. For each flush:
// the buttons the next reads give, and a second click that is a whole click again.
TEST_F(Input, AFlushTakesTheReleaseWaitingBehindTheReadPress) {
  struct Case {
    const char* what;
    void (*flush)();
  };
  const Case cases[] = {
      {"placing the pointer", [] { PtrSetPosition(100, 100); }},
      {"the plain flush", [] { InpFlushMouseBuffer(); }},
      {"the pointer's flush", [] { PtrFlushMouse(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartDevicesAt(5);
    Button(SDL_BUTTON_LEFT, true);
    Button(SDL_BUTTON_LEFT, false);
    ASSERT_EQ(ReadPointer().buttons, 1) << "the press, read alone";
    c.flush();
    EXPECT_EQ(ReadPointer().buttons, 0) << "the release, taken with the flushed records";
    EXPECT_EQ(ReadPointer().buttons, 0);
    // The next click reads as a press, then a release.
    Button(SDL_BUTTON_LEFT, true);
    Button(SDL_BUTTON_LEFT, false);
    EXPECT_EQ(ReadPointer().buttons, 1);
    EXPECT_EQ(ReadPointer().buttons, 0);
  }
}

// Records fetched but not read that hold a press after a release: the plain flush forgets the
// press, as it forgets one among the device's records, so that the click that ended one screen
// does not reach the next.
TEST_F(Input, APlainFlushForgetsAPressWaitingBehindAReadRelease) {
  StartDevicesAt(5);
  Button(SDL_BUTTON_LEFT, true);
  ASSERT_EQ(ReadPointer().buttons, 1);
  Button(SDL_BUTTON_LEFT, false);
  Button(SDL_BUTTON_LEFT, true);
  ASSERT_EQ(ReadPointer().buttons, 0) << "the release, read alone; the press waits";
  InpFlushMouseBuffer();
  EXPECT_EQ(ReadPointer().buttons, 0);
  EXPECT_EQ(ReadPointer().buttons, 0);
}

// With a real window the game's pointer follows where the system pointer is, whatever kind of
// motion took it there: a tablet, a remote desktop or a virtual machine's pointer integration
// reports jumps (a place, no movement), a mouse reports movement and the place it led to. Where
// the game holds its pointer back (a clip, the aim's slow drag) or puts it somewhere itself, the
// system pointer is put where the game's stands. The swing reads the raw movement, and the
// system pointer is put back where the game's pointer stood after it.
std::vector<std::pair<int, int>> g_warps;

TEST_F(Input, ThePointerFollowsTheSystemPointersPlace) {
  in::SetPointerWarpHook([](int x, int y) { g_warps.emplace_back(x, y); });
  in::SetPointerFollowsSystem(true);
  const auto place = [](int x, int y, int dx, int dy) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    in::HandleEvent(event);
  };
  using Point = std::pair<int, int>;
  const auto at = [] {
    const Read r = ReadPointer();
    return Point{r.x, r.y};
  };
  PtrSetPosition(320, 240);
  EXPECT_EQ(g_warps, (std::vector<Point>{{320, 240}})) << "the game placed its pointer: the system's goes there";
  g_warps.clear();

  struct Case {
    const char* what;
    Point to;        // the system pointer's new place
    Point motion;    // the movement its device reported
    Point divisors;
    std::array<i16, 4> clip;
    Point expected;
    std::vector<Point> warps;
  };
  const std::array<i16, 4> whole = {0, 0, 639, 479};
  const Case cases[] = {
      {"a jump without movement (tablet, remote desktop)", {500, 400}, {0, 0}, {1, 1}, whole, {500, 400}, {}},
      {"a mouse's movement is not counted twice", {510, 390}, {10, -10}, {1, 1}, whole, {510, 390}, {}},
      {"held inside the clip: the system pointer is put back", {300, 50}, {0, 0}, {1, 1}, {100, 100, 200, 200},
       {200, 100}, {{200, 100}}},
      // From 200, 100 (where the last case left both): 30 and -9 at a third are 10 and -3.
      {"slowed to a third: the system pointer is put where the game's is", {230, 91}, {30, -9}, {3, 3},
       {0, 0, 639, 479}, {210, 97}, {{210, 97}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtrSetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    PtrSetDivisors(static_cast<i16>(c.divisors.first), static_cast<i16>(c.divisors.second));
    g_warps.clear();
    place(c.to.first, c.to.second, c.motion.first, c.motion.second);
    EXPECT_EQ(at(), c.expected);
    EXPECT_EQ(g_warps, c.warps);
    EXPECT_EQ(at(), c.expected) << "no new place: the pointer stays";
  }
  PtrSetClipRect(0, 0, 639, 479);
  PtrSetDivisors(1, 1);

  // The swing reads the raw movement: places are not followed meanwhile, and afterwards the
  // system pointer is put where the game's pointer stood.
  const Point before = at();
  InpStartSwingSampling();
  EXPECT_FALSE(in::PointerFollowsSystem());
  place(40, 40, 0, 0);
  g_warps.clear();
  InpEndSwingSampling();
  EXPECT_TRUE(in::PointerFollowsSystem());
  EXPECT_EQ(g_warps, (std::vector<Point>{before}));
  EXPECT_EQ(at(), before);
  place(600, 20, 0, 0);
  EXPECT_EQ(at(), (Point{600, 20}));
  in::SetPointerFollowsSystem(false);
  in::SetPointerWarpHook(nullptr);
}

TEST_F(Input, ImmediateButtons) {
  u16 buttons = 9;
  InpGetMouseButtons(&buttons);
  EXPECT_EQ(buttons, 0);
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_RIGHT, true);
  InpGetMouseButtons(&buttons);
  EXPECT_EQ(buttons, 3);
  in::UnacquireMouse();
  InpGetMouseButtons(&buttons);
  EXPECT_EQ(buttons, 0);
  EXPECT_TRUE(in::MouseAcquired()) << "a failed read acquires the mouse again";
}

TEST_F(Input, TimerPeriodsAdvanceTheTimerByOnePeriodOnly) {
  u32 timer = 0;
  At(500);
  InpStartTimer(&timer);
  At(524);
  EXPECT_EQ(InpTimerPeriods(&timer, kInpSamplePeriod), 0);
  At(580);  // 80 ms: 95443 ticks, three periods
  EXPECT_EQ(InpTimerPeriods(&timer, kInpSamplePeriod), 3);
  EXPECT_EQ(InpTimerPeriods(&timer, kInpSamplePeriod), 2);
  EXPECT_EQ(InpTimerPeriods(&timer, kInpSamplePeriod), 1);
  EXPECT_EQ(InpTimerPeriods(&timer, kInpSamplePeriod), 0);
  EXPECT_EQ(InpTimerPeriods(&timer, 0), 0);
  EXPECT_EQ(InpTimerPeriods(&timer, -5), 0);
}

TEST_F(Input, TimerPeriodsSurviveTheWrapOfTheLow32Bits) {
  u32 timer = 0;
  At(3599900);
  InpStartTimer(&timer);
  At(3600110);  // 210 ms later, past 2^32 ticks: 250539 ticks, eight periods
  EXPECT_EQ(InpTimerPeriods(&timer, kInpSamplePeriod), 8);
}

TEST_F(Input, SwingDeltasAreClampedToTheRangeAndScaledTo256) {
  const i16 range[4] = {-256, 512, -200, 100};
  InpSetMouseRange(range);
  const struct {
    i16 dx, dy, ndx, ndy;
  } cases[] = {
      {-300, 0, -256, 0}, {128, 0, 64, 0},    {600, 0, 256, 0},  {-128, -100, -128, -128},
      {0, 50, 0, 128},    {0, 1000, 0, 256},  {1, -1, 0, -1},    {-1, 99, -1, 253},
  };
  for (const auto& c : cases) {
    i16 dx = c.dx, dy = c.dy;
    InpNormaliseSwingDelta(&dx, &dy);
    EXPECT_EQ(dx, c.ndx) << c.dx;
    EXPECT_EQ(dy, c.ndy) << c.dy;
  }
  const i16 uncalibrated[4] = {0, 0, -256, 256};
  InpSetMouseRange(uncalibrated);
  i16 dx = 40, dy = 40;
  InpNormaliseSwingDelta(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 40);
}

TEST(InputScale, ScaleAxis) {
  EXPECT_EQ(InpScaleAxis(10, 3, 4, 5), 12);
  EXPECT_EQ(InpScaleAxis(-10, 3, 4, 0), -7);
  EXPECT_EQ(InpScaleAxis(30000, 30000, 1, 0), 32767);
  EXPECT_EQ(InpScaleAxis(10, 3, 0, 5), 5);
}

// ---- interval statistics ------------------------------------------------------------------

TEST_F(Input, SteadyReportsAreSummedAndAShorterIntervalStartsAfresh) {
  u32 t = 5000;
  for (int i = 0; i < 20; ++i) InpMeasureMouseRate(t += 10);
  const u32 steady = InpGetMouseRateCount();
  EXPECT_GE(steady, 15u);
  EXPECT_EQ(InpGetMouseRateSum(), steady * 11930u);  // 10 ms = 11930 ticks

  // A longer interval is left out while it is among the last three.
  InpMeasureMouseRate(t += 30);
  InpMeasureMouseRate(t += 10);
  InpMeasureMouseRate(t += 10);
  EXPECT_EQ(InpGetMouseRateCount(), steady);
  InpMeasureMouseRate(t += 10);
  EXPECT_EQ(InpGetMouseRateCount(), steady + 1);

  // Shorter reports: counted while a longer one is among the last three, then a fresh start.
  InpMeasureMouseRate(t += 5);
  InpMeasureMouseRate(t += 5);
  EXPECT_EQ(InpGetMouseRateCount(), steady + 3);
  InpMeasureMouseRate(t += 5);
  EXPECT_EQ(InpGetMouseRateCount(), 1u);
  EXPECT_EQ(InpGetMouseRateSum(), 5965u);
}

TEST_F(Input, TheStatisticsStopAtAThousandIntervals) {
  u32 t = 0xFFFFFF00u;  // the millisecond count wraps on the way
  for (int i = 0; i < 1200; ++i) InpMeasureMouseRate(t += 10);
  EXPECT_EQ(InpGetMouseRateCount(), 1000u);
  EXPECT_EQ(InpGetMouseRateSum(), 1000u * 11930u);
}

// The period a live swing keeps: ticks are ms x 1193.046, truncated (8 ms 9544, 25 ms 29826).
// A pointer moved once a second (a tablet's jumps, a driver that places it at each menu) gives
// intervals alike too, but a second is no sampling rate: the swing keeps the still hand's 25 ms.
TEST(SwingSamplePeriod, IsTheMousesRateButNeverLongerThan25ms) {
  struct Case {
    const char* name;
    int reports;
    u32 intervalMs;
    u32 period;
  };
  const Case cases[] = {
      {"no reports yet", 0, 0, 29826},
      {"too few alike yet", 11, 8, 29826},  // the first three intervals hold the start's long one
      {"a 125 Hz mouse", 40, 8, 9544},
      {"a 40 Hz mouse", 40, 25, 29826},
      {"a 30 Hz mouse", 40, 33, 29826},
      {"a pointer placed once a second", 40, 1000, 29826},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateResetAll();
    u32 t = 1000;
    for (int i = 0; i < c.reports; ++i) InpMeasureMouseRate(t += c.intervalMs);
    EXPECT_EQ(InpSwingSamplePeriod(), c.period);
  }
}

TEST_F(Input, SamplesFeedTheStatistics) {
  StartDevicesAt(95);
  i16 sample[3] = {};
  for (int i = 0; i < 12; ++i) {
    At(100 + 8 * i);
    Motion(1, 0);
    ASSERT_NE(InpReadMouseBuffer(sample), 0);
  }
  EXPECT_GE(InpGetMouseRateCount(), 8u);
  EXPECT_EQ(InpGetMouseRateSum() / InpGetMouseRateCount(), 9544u);  // 8 ms
}

// ---- the whole path: script, pump, pointer, keys ------------------------------------------

TEST_F(Input, AScriptClicksAndTypesThroughThePumpAndThePolls) {
  in::LoadScript("click 100 50\ntext Hi\nkey Escape\nquit\n", "e2e");
  std::vector<u16> buttons;
  std::string typed;
  Read atPress;
  for (int frame = 0; frame < 60 && !in::ScriptWantsQuit(); ++frame) {
    g_nanos += 10 * kMs;
    SysPumpMessages();
    const Read r = ReadPointer();
    if (buttons.empty() || buttons.back() != r.buttons) {
      buttons.push_back(r.buttons);
      if (r.buttons == 1) atPress = r;
    }
    if (KeyIsKeyReady() != 0) typed.push_back(static_cast<char>(KeyGetLastChar()));
  }
  EXPECT_TRUE(in::ScriptWantsQuit());
  EXPECT_EQ(buttons, (std::vector<u16>{0, 1, 0}));
  EXPECT_EQ(atPress.x, 100);
  EXPECT_EQ(atPress.y, 50);
  EXPECT_EQ(typed, "Hi\x1B");
}

TEST_F(Input, AScriptReachesAPositionWithASlowPointer) {
  PtrSetDivisors(3, 2);
  in::LoadScript("moveto 10 470\nquit\n", "slow");
  Read r;
  for (int frame = 0; frame < 20 && !in::ScriptWantsQuit(); ++frame) {
    g_nanos += 10 * kMs;
    SysPumpMessages();
    r = ReadPointer();
  }
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 470);
}

}  // namespace

namespace {

constexpr const char* kSwingScript =
    "wait 100\nmove 5 0\nwait 25\nmove 6 1\nmove 1 0\nwait 100\ndown left\nwait 25\nmove -3 0\n";

// The samples a script's mouse gives when the program clock advances by the given steps (ms),
// pumping the script and reading every due sample after each step, as the swing does (`swing`)
// or as the calibration does, which reads outside the swing's sampling.
std::vector<std::array<i16, 3>> ScriptedSamples(const std::vector<int>& steps, const char* script = kSwingScript,
                                                bool swing = true) {
  testsupport::ResetAll();
  g_nanos = kStartMs * kMs;
  PtrResetMotion();
  PtrResetStatus();
  EXPECT_EQ(InpInitDirectInput(), 1u);
  if (swing) InpStartSwingSampling();
  in::LoadScript(script, "swing");
  std::vector<std::array<i16, 3>> samples;
  uint64_t now = 0;
  for (const int step : steps) {
    now += static_cast<uint64_t>(step);
    g_nanos = (kStartMs + now) * kMs;
    in::PumpScript();
    i16 s[3] = {};
    while (InpReadMouseBuffer(s) != 0) samples.push_back({s[0], s[1], s[2]});
  }
  return samples;
}

}  // namespace

TEST_F(Input, AScriptedMouseGivesTheSameSamplesHoweverTheClockRuns) {
  // Worked from the script's times: (5, 0) at 100 ms; the two moves of 125 ms as one sample
  // (7, 1); the gap to 225 ms owes zero samples at 150, 175 and 200 (each more than one and a
  // half periods before 225); the button alone at 225; (-3, 0) with the button at 250.
  const std::vector<std::array<i16, 3>> expected = {
      {5, 0, 0}, {7, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-3, 0, 1}};
  std::vector<int> even(400, 3);
  std::vector<int> irregular;
  for (int i = 0; i < 300; ++i) irregular.push_back(1 + (i * 37) % 61);  // 1 to 61 ms, unsteady
  std::vector<int> slow(60, 45);
  for (const auto* steps : {&even, &irregular, &slow}) {
    std::vector<std::array<i16, 3>> got = ScriptedSamples(*steps);
    ASSERT_GE(got.size(), expected.size());
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
  }
  // The script's clock is what the samples carry: the last at 250 ms.
  EXPECT_GE(InpGetSampleTime(), static_cast<ProgramTicks>(250) * 1193046 / 1000);
  InpEndSwingSampling();
}

// The calibration reads every sample outside the swing's sampling and takes the median of the
// last three; a zero sample the script never asked for (a loaded machine slow between a move
// and its wait) made a hand at speed read as still. Worked from the script's times with the
// still-hand rule (a zero sample once 1.5 periods, 37.5 ms, have passed since the last): moves
// at 0, 15 and 30 ms are 15 ms apart, so no zero sample comes between them; the asked-for pause
// to 130 ms gives zero samples at 55, 80 and 105 (due at 67.5, 92.5 and 117.5), none at 130
// (due at 142.5), where the last move comes. After the script's last line its clock runs on
// with real time: a still hand's zero samples, nothing else.
TEST_F(Input, OutsideTheSwingAScriptedMouseKeepsTheScriptsTimeHoweverLateTheProgramRuns) {
  const char* script = "move -60 0\nwait 15\nmove -60 0\nwait 15\nmove -60 0\nwait 100\nmove 60 0\nwait 15\n";
  const std::vector<std::array<i16, 3>> expected = {{-60, 0, 0}, {-60, 0, 0}, {-60, 0, 0}, {0, 0, 0},
                                                    {0, 0, 0},   {0, 0, 0},   {60, 0, 0}};
  std::vector<int> quick(300, 3);
  std::vector<int> loaded(40, 80);  // every pass of the loop five periods late
  std::vector<int> irregular;
  for (int i = 0; i < 200; ++i) irregular.push_back(1 + (i * 37) % 97);  // 1 to 97 ms, unsteady
  for (const auto* steps : {&quick, &loaded, &irregular}) {
    std::vector<std::array<i16, 3>> got = ScriptedSamples(*steps, script, false);
    ASSERT_GE(got.size(), expected.size()) << "steps of " << steps->front() << " ms";
    const std::vector<std::array<i16, 3>> after(got.begin() + static_cast<std::ptrdiff_t>(expected.size()), got.end());
    got.resize(expected.size());
    EXPECT_EQ(got, expected) << "steps of " << steps->front() << " ms";
    for (const auto& sample : after) EXPECT_EQ(sample, (std::array<i16, 3>{0, 0, 0}));
  }
}

// A script that hands the mouse over (release) leaves the sampling on the program's clock, which
// counts from another moment than the script's (here the script starts 5 s into the program):
// the next read owes no backlog of zero samples for the difference, and the hand's first report
// is its first sample.
TEST_F(Input, AfterTheScriptsReleaseTheRealMouseOwesNoZeroSamples) {
  At(5000);
  in::LoadScript("move 5 0\nwait 15\nrelease\n", "release");
  i16 sample[3] = {};
  for (int frame = 0; frame < 10; ++frame) {
    g_nanos += 10 * kMs;
    in::PumpScript();
    if (!in::ScriptActive()) break;
    while (InpReadMouseBuffer(sample) != 0) {
    }
  }
  ASSERT_FALSE(in::ScriptActive());
  int backlog = 0;
  while (InpReadMouseBuffer(sample) != 0 && backlog < 1000) ++backlog;
  EXPECT_EQ(backlog, 0) << "zero samples owed for the time between the two clocks";
  Motion(3, 0);
  ASSERT_NE(InpReadMouseBuffer(sample), 0);
  EXPECT_EQ(sample[0], 3);
  EXPECT_EQ(InpReadMouseBuffer(sample), 0);
}

// ---- the mouse's own counts, whatever the window ------------------------------------------------

namespace {

// The one window the display made (the tests make one at a time).
SDL_Window* TheWindow() {
  for (Uint32 id = 1; id < 100000; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

// The fastest sample each way, as the calibration measures it: the median of the last three
// samples of the axis, taken by a sample of that sign when it passes the extreme so far (from
// -25 and 25).
std::array<int, 4> CalibrationFigures(const std::vector<std::array<int, 3>>& samples) {
  std::array<int, 4> extremes = {-25, 25, -25, 25};
  std::array<int, 3> lastX{}, lastY{};
  auto median = [](std::array<int, 3> v) {
    std::sort(v.begin(), v.end());
    return v[1];
  };
  for (const std::array<int, 3>& s : samples) {
    lastX = {lastX[1], lastX[2], s[0]};
    lastY = {lastY[1], lastY[2], s[1]};
    if (s[0] < 0) extremes[0] = std::min(extremes[0], median(lastX));
    if (s[0] > 0) extremes[1] = std::max(extremes[1], median(lastX));
    if (s[1] < 0) extremes[2] = std::min(extremes[2], median(lastY));
    if (s[1] > 0) extremes[3] = std::max(extremes[3], median(lastY));
  }
  return extremes;
}

}  // namespace

// Full screen, SDL's renderer rescaled each report's relative motion to the 640 x 480 picture
// after the event filter had noted the report's time: a report of 80 counts reached the game as
// 50 on a 1024 x 768 screen (640/1024 of it) and as 35 on a 1920 x 1080 one (the picture 2.25
// times larger), no report met its noted time any more, every one took the time of the pump
// that read it, and the reports of one pump merged into one sample. The same reports go here
// through SDL's own queue, its filter and the renderer's scaling, as the window loop pumps them,
// with the window the size of each screen (the offscreen driver's stand-in for full screen:
// the renderer scales by the window's size alone). Every screen gives the mouse's own counts,
// one sample per report at the report's own time: the calibration's figures are the sweeps'
// fastest reports (80 and 60 counts, by the median of three above) and the swing's samples the
// reports as made.
TEST_F(Input, EveryScreenSizeGivesTheMousesOwnCountsEachReportAtItsOwnTime) {
  struct Screen {
    const char* name;
    int width, height;
  };
  const Screen screens[] = {{"640x480 window", 640, 480}, {"1024x768 full screen", 1024, 768},
                            {"1920x1080 full screen", 1920, 1080}};
  // The calibration's sweeps (right, left, back, forward: each rises to its fastest and falls
  // back), then a swing: the button pressed, a slide back, the sweep through, the release.
  std::vector<std::array<int, 3>> reports;  // dx, dy, and 1 = press, 2 = release
  for (const int v : {20, 50, 80, 80, 80, 50, 20}) reports.push_back({v, 0, 0});
  for (const int v : {-20, -50, -80, -80, -80, -50, -20}) reports.push_back({v, 0, 0});
  for (const int v : {15, 40, 60, 60, 60, 40}) reports.push_back({0, v, 0});
  for (const int v : {-15, -40, -60, -60, -60, -40}) reports.push_back({0, v, 0});
  reports.push_back({0, 0, 1});
  for (int i = 0; i < 12; ++i) reports.push_back({9, 1, 0});
  for (int i = 0; i < 8; ++i) reports.push_back({-43, -3, 0});
  reports.push_back({0, 0, 2});
  for (int i = 0; i < 4; ++i) reports.push_back({-43, 0, 0});

  setenv("TEEMARK_WINDOWED", "1", 1);
  std::vector<std::array<int, 3>> firstSamples;
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    testsupport::ResetAll();
    g_nanos = kStartMs * kMs;
    os::SetTestClock(&g_nanos);
    in::SetHeadlessForTests(false);
    ASSERT_TRUE(disp::CreateMainWindow("The Teemark", nullptr));
    SDL_Window* window = TheWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, screen.width, screen.height);
    StartDevicesAt(0);
    disp::PumpEvents();  // the resize reaches the renderer; the filter is in place from here
    ASSERT_EQ(SDL_GetWindowID(window), SDL_GetWindowID(TheWindow()));

    // Each report 8 ms after the last (a 125 Hz mouse); the window loop pumps a batch of them at
    // once, late, as a busy machine does, and the samples are read after each pump.
    std::vector<std::array<int, 3>> samples;
    std::vector<double> sampleMs;
    std::vector<uint64_t> reportMs;
    uint64_t ms = 10;
    auto readAll = [&] {
      i16 sample[3] = {};
      u16 buttons = 0;
      while (InpReadMouseBuffer(sample) != 0) {
        if (sample[0] == 0 && sample[1] == 0 && sample[2] == buttons) continue;  // a pause kept
        buttons = static_cast<u16>(sample[2]);
        samples.push_back({sample[0], sample[1], sample[2]});
        sampleMs.push_back(static_cast<double>(InpGetSampleTime()) / 1193.046);
      }
    };
    for (size_t i = 0; i < reports.size(); ++i) {
      At(ms);
      reportMs.push_back(ms);
      SDL_Event event{};
      if (reports[i][2] == 0) {
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(window);
        event.motion.x = 320;
        event.motion.y = 240;
        event.motion.xrel = reports[i][0];
        event.motion.yrel = reports[i][1];
      } else {
        event.type = reports[i][2] == 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = reports[i][2] == 1 ? SDL_PRESSED : SDL_RELEASED;
      }
      ASSERT_EQ(SDL_PushEvent(&event), 1);
      ms += 8;
      if (i % 10 == 9 || i + 1 == reports.size()) {
        At(ms - 4);  // the batch read late, just before the next report comes
        disp::PumpEvents();
        readAll();
      }
    }
    disp::DestroyMainWindow();

    // The swing's samples: each report as made, the press and the release their own samples.
    std::vector<std::array<int, 3>> expected;
    int buttons = 0;
    for (const std::array<int, 3>& r : reports) {
      if (r[2] != 0) buttons = r[2] == 1 ? 1 : 0;
      expected.push_back({r[0], r[1], buttons});
    }
    EXPECT_EQ(samples, expected);
    ASSERT_EQ(sampleMs.size(), reportMs.size());
    for (size_t i = 1; i < sampleMs.size(); ++i) {
      EXPECT_NEAR(sampleMs[i] - sampleMs[0], static_cast<double>(reportMs[i] - reportMs[0]), 1.0) << "report " << i;
    }
    // The calibration's figures: the fastest report each way, whatever the screen.
    EXPECT_EQ(CalibrationFigures(samples), (std::array<int, 4>{-80, 80, -60, 60}));
  }
  unsetenv("TEEMARK_WINDOWED");
  in::SetHeadlessForTests(true);
}
