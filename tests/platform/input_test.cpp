// The DirectInput-like devices over SDL events, and the input script that stands in for them.

#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/system.h"

namespace {

uint64_t g_nanos = 0;

void SetMs(uint64_t ms) { g_nanos = ms * 1000000u; }

class InputDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMs(1000);
    os::SetTestClock(&g_nanos);
  }
  void TearDown() override {
    os::SetTestClock(nullptr);
  }

  static void InitAndAcquire() {
    ASSERT_TRUE(in::Init());
    ASSERT_TRUE(in::AcquireKeyboard());
    ASSERT_TRUE(in::AcquireMouse());
  }

  static void Key(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat ? 1 : 0;
    in::HandleEvent(event);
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
  static void Focus(bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    in::HandleEvent(event);
  }
  static void Text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof(event.text.text), "%s", utf8);
    in::HandleEvent(event);
  }
  static std::array<uint8_t, 256> Keys() {
    std::array<uint8_t, 256> keys{};
    EXPECT_EQ(in::GetKeyboardState(keys), in::Status::kOk);
    return keys;
  }
  static std::vector<in::MouseRecord> ReadAll(in::Status* status = nullptr) {
    std::array<in::MouseRecord, 200> out{};
    uint32_t count = 0;
    const in::Status s = in::GetMouseData(out, &count);
    if (status) *status = s;
    return {out.begin(), out.begin() + count};
  }
};

// ---- the scan-code table ------------------------------------------------------------------

TEST(InputKeyTable, MapsTheKeysTheGameReadsToTheirDirectInputCodes) {
  const struct {
    SDL_Scancode scancode;
    uint8_t dik;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},    {SDL_SCANCODE_1, 0x02},        {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_MINUS, 0x0C},     {SDL_SCANCODE_EQUALS, 0x0D},   {SDL_SCANCODE_BACKSPACE, 0x0E},
      {SDL_SCANCODE_Q, 0x10},         {SDL_SCANCODE_P, 0x19},        {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
      {SDL_SCANCODE_RETURN, 0x1C},    {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_L, 0x26},
      {SDL_SCANCODE_APOSTROPHE, 0x28}, {SDL_SCANCODE_GRAVE, 0x29},   {SDL_SCANCODE_LSHIFT, 0x2A},
      {SDL_SCANCODE_BACKSLASH, 0x2B}, {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C},
      {SDL_SCANCODE_M, 0x32},         {SDL_SCANCODE_SLASH, 0x35},    {SDL_SCANCODE_RSHIFT, 0x36},
      {SDL_SCANCODE_SPACE, 0x39},     {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B},
      {SDL_SCANCODE_F10, 0x44},       {SDL_SCANCODE_KP_7, 0x47},     {SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_KP_MINUS, 0x4A},  {SDL_SCANCODE_KP_4, 0x4B},     {SDL_SCANCODE_KP_6, 0x4D},
      {SDL_SCANCODE_KP_PLUS, 0x4E},   {SDL_SCANCODE_KP_1, 0x4F},     {SDL_SCANCODE_KP_2, 0x50},
      {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_F11, 0x57},      {SDL_SCANCODE_F12, 0x58},
      {SDL_SCANCODE_UP, 0xC8},        {SDL_SCANCODE_LEFT, 0xCB},     {SDL_SCANCODE_RIGHT, 0xCD},
      {SDL_SCANCODE_DOWN, 0xD0},      {SDL_SCANCODE_DELETE, 0xD3},   {SDL_SCANCODE_KP_ENTER, 0x9C},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in::DikFromScancode(c.scancode), c.dik) << SDL_GetScancodeName(c.scancode);
  }
}

TEST(InputKeyTable, UnknownAndOutOfRangeScanCodesGiveNoKey) {
  EXPECT_EQ(in::DikFromScancode(SDL_SCANCODE_UNKNOWN), 0);
  EXPECT_EQ(in::DikFromScancode(SDL_SCANCODE_AUDIOPLAY), 0);
  EXPECT_EQ(in::DikFromScancode(-1), 0);
  EXPECT_EQ(in::DikFromScancode(SDL_NUM_SCANCODES), 0);
  EXPECT_EQ(in::DikFromScancode(100000), 0);
}

TEST(InputKeyTable, NoTwoKeysShareACodeExceptTheTwoBackslashPositions) {
  std::array<int, 256> owner{};
  owner.fill(-1);
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const uint8_t dik = in::DikFromScancode(sc);
    if (dik == 0) continue;
    if (owner[dik] >= 0) {
      EXPECT_EQ(dik, 0x2B) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)) << " and "
                           << SDL_GetScancodeName(static_cast<SDL_Scancode>(owner[dik]));
    }
    owner[dik] = sc;
  }
}

// ---- keyboard -----------------------------------------------------------------------------

TEST_F(InputDevices, KeyEventsSetAndClearTheStateByteOfTheirCode) {
  InitAndAcquire();
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_LEFT, true);
  auto keys = Keys();
  EXPECT_EQ(keys[0x1E], 0x80);
  EXPECT_EQ(keys[0xCB], 0x80);
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_A, true, /*repeat=*/true);  // auto-repeat is not a new press
  Key(SDL_SCANCODE_AUDIOPLAY, true);            // not in the table: ignored
  keys = Keys();
  EXPECT_EQ(keys[0x1E], 0);
  EXPECT_EQ(keys[0xCB], 0x80);
  int down = 0;
  for (const uint8_t b : keys) down += b != 0;
  EXPECT_EQ(down, 1);
}

// A quick tap on a busy machine: press and release reach the device before the game reads it
// (xdotool's key, a person's tap during a long frame). The read sees it down once, the next read
// up; a key held across reads is released as soon as it goes up, and a tap read before it goes
// up is released by that up.
TEST_F(InputDevices, ATapBetweenTwoReadsIsSeenDownByTheFirstAndUpByTheNext) {
  InitAndAcquire();
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_ESCAPE, false);
  EXPECT_EQ(Keys()[0x01], 0x80);
  EXPECT_EQ(Keys()[0x01], 0);
  Key(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(Keys()[0x1C], 0x80);
  EXPECT_EQ(Keys()[0x1C], 0x80);
  Key(SDL_SCANCODE_RETURN, false);
  EXPECT_EQ(Keys()[0x1C], 0);
  // Tapped twice before a read: one press seen, then up.
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, false);
  EXPECT_EQ(Keys()[0x1E], 0x80);
  EXPECT_EQ(Keys()[0x1E], 0);
}

// The presses in the order the events brought them, each with the shift as it stood at that
// moment; auto-repeat and the shift keys alone are none; at most 64 wait (the newer are dropped,
// as a full device buffer does), and losing the focus drops them.
TEST_F(InputDevices, PressesQueueInTheirOrderWithTheShiftOfTheirMoment) {
  in::SetHeadlessForTests(false);
  InitAndAcquire();
  auto takeAll = [] {
    std::vector<std::pair<int, bool>> out;
    in::KeyPress p;
    while (in::TakeKeyPress(&p)) out.emplace_back(p.code, p.shift);
    return out;
  };
  Key(SDL_SCANCODE_LSHIFT, true);
  Key(SDL_SCANCODE_S, true);
  Key(SDL_SCANCODE_S, true, /*repeat=*/true);
  Key(SDL_SCANCODE_LSHIFT, false);
  Key(SDL_SCANCODE_S, false);
  Key(SDL_SCANCODE_S, true);
  Key(SDL_SCANCODE_S, false);
  Key(SDL_SCANCODE_T, true);
  Key(SDL_SCANCODE_RSHIFT, true);
  Key(SDL_SCANCODE_T, false);
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_RSHIFT, false);
  // DirectInput codes: S 0x1F, T 0x14, Escape 0x01.
  EXPECT_EQ(takeAll(), (std::vector<std::pair<int, bool>>{{0x1F, true}, {0x1F, false}, {0x14, false}, {0x01, true}}));
  for (int i = 0; i < 70; ++i) {
    Key(i % 2 == 0 ? SDL_SCANCODE_A : SDL_SCANCODE_B, true);
    Key(i % 2 == 0 ? SDL_SCANCODE_A : SDL_SCANCODE_B, false);
  }
  const auto many = takeAll();
  ASSERT_EQ(many.size(), in::kKeyPressesMax);
  EXPECT_EQ(many.back().first, 0x30) << "the 64th press, a B, is the last kept";
  Key(SDL_SCANCODE_A, true);
  Focus(false);
  Focus(true);
  InitAndAcquire();
  EXPECT_TRUE(takeAll().empty()) << "a press made before the focus went away is not typed after it";
}

TEST_F(InputDevices, ReadsFailWithoutDevicesOrAcquisition) {
  std::array<uint8_t, 256> keys{};
  in::MouseState state;
  EXPECT_EQ(in::GetKeyboardState(keys), in::Status::kNoDevice);
  EXPECT_FALSE(in::AcquireKeyboard());
  ASSERT_TRUE(in::Init());
  EXPECT_EQ(in::GetKeyboardState(keys), in::Status::kNotAcquired);
  EXPECT_EQ(in::GetMouseState(&state), in::Status::kNotAcquired);
  EXPECT_TRUE(in::AcquireKeyboard());
  EXPECT_EQ(in::GetKeyboardState(keys), in::Status::kOk);
  in::Shutdown();
  EXPECT_FALSE(in::KeyboardAcquired());
  EXPECT_EQ(in::GetKeyboardState(keys), in::Status::kNoDevice);
}

TEST_F(InputDevices, LosingTheFocusUnacquiresAndAcquiringFailsUntilItComesBack) {
  in::SetHeadlessForTests(false);
  InitAndAcquire();
  Key(SDL_SCANCODE_RETURN, true);
  Motion(3, 0);
  Focus(false);
  EXPECT_FALSE(in::HasFocus());
  std::array<uint8_t, 256> keys{};
  EXPECT_FALSE(in::Succeeded(in::GetKeyboardState(keys)));
  in::Status status;
  EXPECT_TRUE(ReadAll(&status).empty());
  EXPECT_FALSE(in::Succeeded(status));
  EXPECT_FALSE(in::AcquireKeyboard());
  EXPECT_FALSE(in::AcquireMouse());

  Focus(true);
  InitAndAcquire();
  EXPECT_EQ(Keys()[0x1C], 0) << "a key held while the focus went away does not stay down";
  EXPECT_TRUE(ReadAll().empty()) << "motion buffered before the loss is gone";
}

TEST_F(InputDevices, HeadlessTheFocusCannotBeLost) {
  in::SetHeadlessForTests(true);
  InitAndAcquire();
  Focus(false);
  EXPECT_TRUE(in::HasFocus());
  Key(SDL_SCANCODE_RETURN, true);
  EXPECT_EQ(Keys()[0x1C], 0x80);
}

// ---- buffered mouse -----------------------------------------------------------------------

TEST_F(InputDevices, MotionAndButtonsBecomeTimeStampedRecords) {
  InitAndAcquire();
  SetMs(5000);
  Motion(7, -3);
  SetMs(5016);
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_RIGHT, true);
  SetMs(5040);
  Button(SDL_BUTTON_LEFT, false);
  Motion(0, 2);

  const auto records = ReadAll();
  ASSERT_EQ(records.size(), 6u);
  const struct {
    uint32_t offset, data, time;
  } expected[] = {
      {in::kMouseOffsetX, 7, 5000},       {in::kMouseOffsetY, static_cast<uint32_t>(-3), 5000},
      {in::kMouseOffsetButton0, 0x80, 5016}, {in::kMouseOffsetButton1, 0x80, 5016},
      {in::kMouseOffsetButton0, 0, 5040},    {in::kMouseOffsetY, 2, 5040},
  };
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].offset, expected[i].offset) << i;
    EXPECT_EQ(records[i].data, expected[i].data) << i;
    EXPECT_EQ(records[i].timeStamp, expected[i].time) << i;
    // One number per report: the motion's X and Y share theirs.
    if (i == 1) {
      EXPECT_EQ(records[i].sequence, records[i - 1].sequence) << i;
    } else if (i > 1) {
      EXPECT_EQ(records[i].sequence, records[i - 1].sequence + 1) << i;
    }
  }
  EXPECT_TRUE(ReadAll().empty());
}

TEST_F(InputDevices, OneReadReturnsAtMost64RecordsAndTheRestFollow) {
  InitAndAcquire();
  for (int i = 0; i < 32; ++i) Motion(1, 1);  // 64 records
  std::array<in::MouseRecord, 10> small{};
  uint32_t count = 0;
  EXPECT_EQ(in::GetMouseData(small, &count), in::Status::kOk);
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(ReadAll().size(), 54u);

  for (int i = 0; i < 32; ++i) Motion(1, 1);
  const auto all = ReadAll();  // a 200-record span still gets 64 at most
  EXPECT_EQ(all.size(), 64u);
}

TEST_F(InputDevices, AFullBufferKeepsTheOldestRecordsAndReportsTheOverflowOnce) {
  InitAndAcquire();
  for (int i = 1; i <= 70; ++i) Motion(i, 0);
  in::Status status;
  const auto records = ReadAll(&status);
  EXPECT_EQ(status, in::Status::kBufferOverflow);
  EXPECT_TRUE(in::Succeeded(status));
  ASSERT_EQ(records.size(), 64u);
  EXPECT_EQ(records.front().data, 1u);
  EXPECT_EQ(records.back().data, 64u);
  EXPECT_TRUE(ReadAll(&status).empty());
  EXPECT_EQ(status, in::Status::kOk);
}

TEST_F(InputDevices, ASmallerBufferOverflowsSooner) {
  InitAndAcquire();
  EXPECT_FALSE(in::SetMouseBufferSize(0));
  EXPECT_FALSE(in::SetMouseBufferSize(65));
  ASSERT_TRUE(in::SetMouseBufferSize(8));
  for (int i = 0; i < 10; ++i) Motion(1, 0);
  in::Status status;
  EXPECT_EQ(ReadAll(&status).size(), 8u);
  EXPECT_EQ(status, in::Status::kBufferOverflow);
}

TEST_F(InputDevices, NothingIsBufferedWhileTheMouseIsNotAcquiredAndUnacquiringDiscards) {
  ASSERT_TRUE(in::Init());
  Motion(5, 5);
  ASSERT_TRUE(in::AcquireMouse());
  EXPECT_TRUE(ReadAll().empty());
  Motion(5, 5);
  in::UnacquireMouse();
  ASSERT_TRUE(in::AcquireMouse());
  EXPECT_TRUE(ReadAll().empty());
}

TEST_F(InputDevices, TheImmediateStateSumsMotionAndHoldsTheButtons) {
  InitAndAcquire();
  Motion(4, 1);
  Motion(-1, 2);
  Button(SDL_BUTTON_RIGHT, true);
  in::MouseState state;
  ASSERT_EQ(in::GetMouseState(&state), in::Status::kOk);
  EXPECT_EQ(state.x, 3);
  EXPECT_EQ(state.y, 3);
  EXPECT_EQ(state.buttons[0], 0);
  EXPECT_EQ(state.buttons[1], 0x80);
  ASSERT_EQ(in::GetMouseState(&state), in::Status::kOk);
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.buttons[1], 0x80);
  EXPECT_EQ(ReadAll().size(), 5u) << "the immediate read leaves the buffer alone";
}

TEST_F(InputDevices, TypedTextArrivesInTheProgramsCodePage) {
  Text("a\xC2\xA3\xE2\x82\xAC");  // a, pound sign, euro sign
  Text("\xE4\xB8\xAD");           // not in the code page: dropped
  std::string typed;
  uint8_t ch = 0;
  while (in::ReadTypedChar(&ch)) typed.push_back(static_cast<char>(ch));
  EXPECT_EQ(typed, "a\xA3\x80");
}

// ---- the script parser --------------------------------------------------------------------

TEST(InputScriptParser, ReadsEveryCommand) {
  const struct {
    const char* line;
    in::ScriptOp op;
    int32_t a, b;
    int scancode;
    const char* text;
  } cases[] = {
      {"wait 1500            # let 1.5 s pass", in::ScriptOp::kWait, 1500, 0, 0, ""},
      {"ready", in::ScriptOp::kReady, 0, 0, 0, ""},
      {"moveto 320 240", in::ScriptOp::kMoveTo, 320, 240, 0, ""},
      {"  move 5 -3", in::ScriptOp::kMove, 5, -3, 0, ""},
      {"down left", in::ScriptOp::kDown, 0, 0, 0, ""},
      {"up right", in::ScriptOp::kUp, 1, 0, 0, ""},
      {"click 410 300", in::ScriptOp::kClick, 410, 300, 0, ""},
      {"click 639 479", in::ScriptOp::kClick, 639, 479, 0, ""},
      {"key Return", in::ScriptOp::kKey, 0, 0, SDL_SCANCODE_RETURN, ""},
      {"key Escape", in::ScriptOp::kKey, 0, 0, SDL_SCANCODE_ESCAPE, ""},
      {"key a", in::ScriptOp::kKey, 0, 0, SDL_SCANCODE_A, ""},
      {"key F1", in::ScriptOp::kKey, 0, 0, SDL_SCANCODE_F1, ""},
      {"keydown Left", in::ScriptOp::kKeyDown, 0, 0, SDL_SCANCODE_LEFT, ""},
      {"keyup Left Shift", in::ScriptOp::kKeyUp, 0, 0, SDL_SCANCODE_LSHIFT, ""},
      {"text Jane", in::ScriptOp::kText, 0, 0, 0, "Jane"},
      {"text Mary Ann  # a comment", in::ScriptOp::kText, 0, 0, 0, "Mary Ann"},
      {"text a#b", in::ScriptOp::kText, 0, 0, 0, "a#b"},
      {"text \xC2\xA3" "5", in::ScriptOp::kText, 0, 0, 0, "\xA3" "5"},
      {"shot out/menu.bmp", in::ScriptOp::kShot, 0, 0, 0, "out/menu.bmp"},
      {"quit\r", in::ScriptOp::kQuit, 0, 0, 0, ""},
      {"until out/go 90000", in::ScriptOp::kUntil, 90000, 0, 0, "out/go"},
      {"cue rest 60000", in::ScriptOp::kCue, 60000, 0, 0, "rest"},
      {"settle 30000", in::ScriptOp::kSettle, 30000, 0, 0, ""},
      {"", in::ScriptOp::kNone, 0, 0, 0, ""},
      {"   # only a comment", in::ScriptOp::kNone, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    in::ScriptCommand command;
    std::string error;
    ASSERT_TRUE(in::ParseScriptLine(c.line, &command, &error)) << c.line << ": " << error;
    EXPECT_EQ(command.op, c.op) << c.line;
    EXPECT_EQ(command.a, c.a) << c.line;
    EXPECT_EQ(command.b, c.b) << c.line;
    EXPECT_EQ(command.scancode, c.scancode) << c.line;
    EXPECT_EQ(command.text, c.text) << c.line;
  }
}

TEST(InputScriptParser, RefusesBadLinesWithAReason) {
  const char* bad[] = {
      "jump 3",          "wait",           "wait -5",         "wait 1.5",
      "wait 10 20",      "wait ten",       "moveto 320",      "moveto 640 0",
      "moveto 0 480",    "moveto -1 0",    "click 1 2 3",     "move 5",
      "move 40000 0",    "down middle",    "up",              "key",
      "key NoSuchKey",   "keydown",        "key VolumeUp",   "text",
      "text caf\xC3\xA9", "text \xFF\xFE",  "shot",            "quit now",
      "ready now",       "until go",       "until 5000",      "until go -1",
      "until go 5 s",     "cue rest",       "cue 5000",        "cue rest -1",
      "settle",          "settle -1",      "settle 5 s",      "settle soon",
  };
  for (const char* line : bad) {
    in::ScriptCommand command;
    std::string error;
    EXPECT_FALSE(in::ParseScriptLine(line, &command, &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
    EXPECT_EQ(command.op, in::ScriptOp::kNone) << line;
  }
}

TEST_F(InputDevices, BadScriptLinesAreReportedByNumberAndSkipped) {
  ::testing::internal::CaptureStderr();
  const bool clean = in::LoadScript("wait 10\nfly away\n# note\nkey Return\nmoveto 999 1\nquit\n",
                                    "demo.txt");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(clean);
  EXPECT_NE(err.find("demo.txt:2:"), std::string::npos) << err;
  EXPECT_NE(err.find("fly away"), std::string::npos) << err;
  EXPECT_NE(err.find("demo.txt:5:"), std::string::npos) << err;
  const auto& commands = in::ScriptCommands();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_EQ(commands[0].line, 1);
  EXPECT_EQ(commands[1].op, in::ScriptOp::kKey);
  EXPECT_EQ(commands[1].line, 4);
  EXPECT_EQ(commands[2].op, in::ScriptOp::kQuit);
}

TEST_F(InputDevices, AScriptThatCannotBeReadLeavesInputIdle) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(in::LoadScriptFile("/nonexistent/teemark/script.txt"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/nonexistent/teemark/script.txt"), std::string::npos);
  EXPECT_TRUE(in::ScriptActive());
  InitAndAcquire();
  Key(SDL_SCANCODE_A, true);  // the real keyboard stays ignored
  EXPECT_EQ(Keys()[0x1E], 0);
}

// ---- the script driving the devices -------------------------------------------------------

// One frame of a game loop: pump, then read the keyboard and the mouse, 10 ms later the next.
struct Frame {
  std::array<uint8_t, 256> keys{};
  std::vector<in::MouseRecord> records;
};

Frame RunFrame() {
  Frame frame;
  g_nanos += 10 * 1000000u;
  in::PumpScript();
  EXPECT_TRUE(in::Succeeded(in::GetKeyboardState(frame.keys)));
  std::array<in::MouseRecord, 64> out{};
  uint32_t count = 0;
  EXPECT_TRUE(in::Succeeded(in::GetMouseData(out, &count)));
  frame.records.assign(out.begin(), out.begin() + count);
  return frame;
}

TEST_F(InputDevices, AScriptedKeyIsHeldForOneFrameAndReleasedForTheNext) {
  in::LoadScript("key Return\nkey Return\nkeydown Left\nwait 100\nkeyup Left\n", "keys");
  InitAndAcquire();
  std::vector<int> returnDown;
  std::vector<int> leftDown;
  for (int i = 0; i < 20; ++i) {
    const Frame f = RunFrame();
    returnDown.push_back(f.keys[0x1C] != 0);
    leftDown.push_back(f.keys[0xCB] != 0);
  }
  // Down, up, down, up: two presses that a poll per frame sees apart.
  EXPECT_EQ(std::vector<int>(returnDown.begin(), returnDown.begin() + 5),
            (std::vector<int>{1, 0, 1, 0, 0}));
  int held = 0;
  for (const int d : leftDown) held += d;
  EXPECT_GE(held, 10);  // keydown, then 100 ms of 10 ms frames
  EXPECT_LE(held, 12);
  EXPECT_EQ(leftDown.back(), 0);
  EXPECT_TRUE(in::ScriptFinished());
}

TEST_F(InputDevices, ScriptedTextPressesShiftWithTheKeyAndQueuesTheCharacters) {
  in::LoadScript("text aB\xC2\xA3", "text");
  InitAndAcquire();
  std::vector<std::pair<bool, bool>> seen;  // (shift, key) for the frames a key is down
  for (int i = 0; i < 8; ++i) {
    const Frame f = RunFrame();
    for (const uint8_t code : {0x1E, 0x30, 0x04}) {
      if (f.keys[code] != 0) seen.emplace_back(f.keys[0x2A] != 0, code);
    }
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(false, true));
  EXPECT_EQ(seen[1], std::make_pair(true, true));
  EXPECT_EQ(seen[2], std::make_pair(true, true));
  std::string typed;
  uint8_t ch = 0;
  while (in::ReadTypedChar(&ch)) typed.push_back(static_cast<char>(ch));
  EXPECT_EQ(typed, "aB\xA3");
}

TEST_F(InputDevices, TheScriptWaitsFromTheProgramsStart) {
  SetMs(0);
  in::LoadScript("wait 300\nkey a\n", "wait");
  InitAndAcquire();
  int firstDown = -1;
  for (int frame = 1; frame <= 40 && firstDown < 0; ++frame) {
    if (RunFrame().keys[0x1E] != 0) firstDown = frame;
  }
  EXPECT_EQ(firstDown, 30);  // 10 ms frames: the first at or after 300 ms
}

TEST_F(InputDevices, RealEventsAreIgnoredWhileAScriptRuns) {
  in::LoadScript("wait 100000\n", "idle");
  InitAndAcquire();
  Key(SDL_SCANCODE_A, true);
  Motion(10, 10);
  Button(SDL_BUTTON_LEFT, true);
  Text("x");
  const Frame f = RunFrame();
  EXPECT_EQ(f.keys[0x1E], 0);
  EXPECT_TRUE(f.records.empty());
  uint8_t ch = 0;
  EXPECT_FALSE(in::ReadTypedChar(&ch));
}

TEST_F(InputDevices, AClickMovesByRelativeMotionThenPressesAndReleasesOnLaterFrames) {
  in::LoadScript("click 100 50\nmove 5 -3\n", "click");
  InitAndAcquire();
  std::vector<in::MouseRecord> all;
  std::vector<int> frameOf;
  for (int i = 0; i < 8; ++i) {
    const Frame f = RunFrame();
    for (const auto& r : f.records) {
      all.push_back(r);
      frameOf.push_back(i);
    }
  }
  // Without a pointer to ask, the script starts from the screen's centre.
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0].offset, in::kMouseOffsetX);
  EXPECT_EQ(static_cast<int32_t>(all[0].data), 100 - 320);
  EXPECT_EQ(all[1].offset, in::kMouseOffsetY);
  EXPECT_EQ(static_cast<int32_t>(all[1].data), 50 - 240);
  EXPECT_EQ(all[2].offset, in::kMouseOffsetButton0);
  EXPECT_EQ(all[2].data, 0x80u);
  EXPECT_EQ(all[3].offset, in::kMouseOffsetButton0);
  EXPECT_EQ(all[3].data, 0u);
  EXPECT_EQ(static_cast<int32_t>(all[4].data), 5);
  EXPECT_EQ(static_cast<int32_t>(all[5].data), -3);
  EXPECT_LT(frameOf[1], frameOf[2]);
  EXPECT_LT(frameOf[2], frameOf[3]) << "press and release must not share a read";
}

// A pointer that moves at half speed and stops at x 200.
int g_px = 320;
int g_py = 240;
bool SlowPointer(int* x, int* y, int* divX, int* divY) {
  *x = g_px;
  *y = g_py;
  *divX = 2;
  *divY = 2;
  return true;
}

TEST_F(InputDevices, MoveToAsksThePointerAndScalesByItsDivisors) {
  g_px = 320;
  g_py = 240;
  in::SetPointerQuery(&SlowPointer);
  in::LoadScript("moveto 300 250\nmoveto 100 250\nkey a\n", "moveto");
  InitAndAcquire();
  std::vector<std::pair<int, int>> moves;
  for (int i = 0; i < 12; ++i) {
    const Frame f = RunFrame();
    int dx = 0, dy = 0;
    for (const auto& r : f.records) {
      if (r.offset == in::kMouseOffsetX) dx += static_cast<int32_t>(r.data);
      if (r.offset == in::kMouseOffsetY) dy += static_cast<int32_t>(r.data);
    }
    if (dx != 0 || dy != 0) moves.emplace_back(dx, dy);
    // The game's pointer: half the motion, clipped at x 200.
    g_px = std::max(200, g_px + dx / 2);
    g_py += dy / 2;
  }
  ASSERT_GE(moves.size(), 2u);
  EXPECT_EQ(moves[0], std::make_pair(-40, 20));
  EXPECT_EQ(moves[1], std::make_pair(-400, 0));
  EXPECT_LE(moves.size(), 3u) << "a clipped pointer does not make the script push for ever";
  EXPECT_TRUE(in::ScriptFinished());
}

TEST_F(InputDevices, AStateChangeNobodyReadsIsLetGoAfterTheTimeout) {
  in::LoadScript("keydown a\nquit\n", "timeout");
  ASSERT_TRUE(in::Init());  // the keyboard is never acquired, so never read
  in::PumpScript();
  g_nanos += (in::kScriptReadTimeoutMs - 1) * 1000000u;
  in::PumpScript();
  EXPECT_FALSE(in::ScriptWantsQuit());
  g_nanos += 2 * 1000000u;
  in::PumpScript();
  EXPECT_TRUE(in::ScriptWantsQuit());
}

// Start-up that pumps and watches only the keyboard (as the music's fade does): "ready" holds
// the script through it, and the wait after it counts from the first frame that reads the
// pointer.
TEST_F(InputDevices, ReadyHoldsTheScriptUntilTheGameReadsThePointer) {
  in::LoadScript("ready\nwait 50\nkey a\n", "ready");
  InitAndAcquire();
  std::array<uint8_t, 256> keys{};
  for (int step = 0; step < 300; ++step) {  // three seconds of 10 ms start-up steps
    g_nanos += 10 * 1000000u;
    in::PumpScript();
    ASSERT_TRUE(in::Succeeded(in::GetKeyboardState(keys)));
    ASSERT_EQ(keys[0x1E], 0) << "step " << step;
  }
  // The main loop: the key comes 50 ms after the first frame that read the pointer, that is on
  // the frame 50 ms (five frames) after the one following that read.
  int firstDown = -1;
  for (int frame = 1; frame <= 20 && firstDown < 0; ++frame) {
    if (RunFrame().keys[0x1E] != 0) firstDown = frame;
  }
  EXPECT_EQ(firstDown, 7);
}

TEST_F(InputDevices, ReadyGivesUpAfterItsOwnLongerTimeout) {
  in::LoadScript("ready\nquit\n", "ready");
  ASSERT_TRUE(in::Init());  // the mouse is never acquired, so never read
  in::PumpScript();
  g_nanos += in::kScriptReadTimeoutMs * 1000000u;
  in::PumpScript();
  EXPECT_FALSE(in::ScriptWantsQuit()) << "the ordinary timeout must not end the wait";
  g_nanos += (in::kScriptReadyTimeoutMs - in::kScriptReadTimeoutMs) * 1000000u;
  in::PumpScript();
  EXPECT_TRUE(in::ScriptWantsQuit());
}

// A motion fed long before the game first reads it (fed at the first pump, read a second
// later): the next step must not look at the pointer in the same breath as that read, or it
// finds the pointer not yet moved and takes it for clipped.
TEST_F(InputDevices, TheHoldAfterALateReadCountsFromTheRead) {
  g_px = 320;
  g_py = 240;
  in::SetPointerQuery(&SlowPointer);
  in::LoadScript("moveto 330 250\nmoveto 320 240\nkey a\n", "late");
  InitAndAcquire();
  in::PumpScript();  // the motion to 330, 250 is fed and waits for a read
  g_nanos += 1000 * 1000000u;
  std::vector<std::pair<int, int>> moves;
  for (int i = 0; i < 10; ++i) {
    std::array<in::MouseRecord, 64> out{};
    uint32_t count = 0;
    ASSERT_TRUE(in::Succeeded(in::GetMouseData(out, &count)));
    int dx = 0, dy = 0;
    for (uint32_t r = 0; r < count; ++r) {
      if (out[r].offset == in::kMouseOffsetX) dx += static_cast<int32_t>(out[r].data);
      if (out[r].offset == in::kMouseOffsetY) dy += static_cast<int32_t>(out[r].data);
    }
    if (dx != 0 || dy != 0) moves.emplace_back(dx, dy);
    // The same pass reads the buttons too, before it has moved its pointer.
    in::MouseState state;
    ASSERT_TRUE(in::Succeeded(in::GetMouseState(&state)));
    // The game moves its pointer after the reads, before its next pump.
    g_px += dx / 2;
    g_py += dy / 2;
    g_nanos += 10 * 1000000u;
    in::PumpScript();
  }
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0], std::make_pair(20, 20));
  EXPECT_EQ(moves[1], std::make_pair(-20, -20));
  EXPECT_EQ(g_px, 320);
  EXPECT_EQ(g_py, 240);
}

std::vector<std::string> g_shots;
void RecordShot(const char* file) { g_shots.emplace_back(file); }

TEST_F(InputDevices, ShotCallsTheDisplaysHookAndQuitStaysSet) {
  g_shots.clear();
  in::SetScreenshotHook(&RecordShot);
  in::LoadScript("shot out/first.bmp\nwait 50\nshot out/second shot.bmp\nquit\n", "shots");
  in::PumpScript();
  EXPECT_EQ(g_shots, std::vector<std::string>{"out/first.bmp"});
  EXPECT_FALSE(in::ScriptWantsQuit());
  g_nanos += 60 * 1000000u;
  in::PumpScript();
  EXPECT_EQ(g_shots, (std::vector<std::string>{"out/first.bmp", "out/second shot.bmp"}));
  EXPECT_TRUE(in::ScriptWantsQuit());
  in::PumpScript();
  EXPECT_TRUE(in::ScriptWantsQuit());
  EXPECT_TRUE(in::ScriptFinished());
}

// "until" holds the script until its file appears, or gives up at its limit; the script's clock
// runs on through it as through a wait, and takes its whole time when it ends.
TEST_F(InputDevices, UntilHoldsTheScriptTillItsFileAppearsOrItsLimit) {
  const std::filesystem::path cue = std::filesystem::temp_directory_path() / ("teemark-cue-" + std::to_string(getpid()));
  std::filesystem::remove(cue);
  struct Case {
    bool made;          // the file is made 300 ms in
    int64_t quitAtMs;   // when quit is reached, counted from the start
  } cases[] = {{true, 300}, {false, 1000}};
  for (const Case& c : cases) {
    SetMs(0);
    in::LoadScript("until " + cue.string() + " 1000\nquit\n", "until");
    int64_t quitAt = -1;
    for (int64_t ms = 0; ms <= 1500 && quitAt < 0; ms += 10) {
      SetMs(static_cast<uint64_t>(ms));
      if (c.made && ms == 300) std::ofstream(cue).put('\n');
      in::PumpScript();
      if (in::ScriptWantsQuit()) quitAt = ms;
      if (ms == 200) {
        EXPECT_EQ(in::ScriptClockMs(), 200);
      }
    }
    // Found at the first look after it is made: the looks fall every 50 ms from the start.
    EXPECT_EQ(quitAt, c.quitAtMs) << c.made;
    EXPECT_EQ(in::ScriptClockMs(), c.quitAtMs) << c.made;
    std::filesystem::remove(cue);
  }
}

// "cue" holds the script until the program raises the cue, going on at the next pump after it,
// or gives up at its limit. A raise no earlier step took counts even when it came before the
// script got to the step; each step takes the raises so far, so the next waits for a new one.
TEST_F(InputDevices, ACueHoldsTheScriptTillTheProgramRaisesItOrItsLimit) {
  struct Case {
    const char* name;
    std::vector<int64_t> raises;  // ms from the start, before that pump
    int64_t quitAtMs;             // when quit is reached
    bool other = false;           // another cue raised at 300 ms
  } cases[] = {
      // Raised at 300 ms: the second step waits on for a raise of its own, at 500 ms.
      {"raised twice", {300, 500}, 500},
      // Raised before the first pump: taken by the first step; the second gives up at its
      // limit, 1000 ms after the first step ended.
      {"raised before", {0}, 1000},
      // Never raised: each step gives up 1000 ms after it began.
      {"never", {}, 2000},
      // Another cue's name does not end the wait.
      {"other", {}, 2000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMs(0);
    in::LoadScript("cue rest 1000\ncue rest 1000\nquit\n", "cue");
    ::testing::internal::CaptureStderr();
    int64_t quitAt = -1;
    for (int64_t ms = 0; ms <= 2500 && quitAt < 0; ms += 10) {
      SetMs(static_cast<uint64_t>(ms));
      for (const int64_t at : c.raises) {
        if (at == ms) in::RaiseScriptCue("rest");
      }
      if (c.other && ms == 300) in::RaiseScriptCue("flight");
      in::PumpScript();
      if (in::ScriptWantsQuit()) quitAt = ms;
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(quitAt, c.quitAtMs);
    // A step that gave up says so.
    EXPECT_EQ(err.find("cue rest not raised") != std::string::npos, c.quitAtMs >= 1000) << err;
  }
}

// "settle" holds the script until a pass of the window loop that began after the step has found
// nothing to do (in::NoteIdlePass, at the pass's end; the step begins at the pump the pass
// starts with), going on at the next pump, or gives up at its limit. Passes are 10 ms apart.
TEST_F(InputDevices, SettleHoldsTheScriptTillAWholeIdlePassOrItsLimit) {
  struct Case {
    const char* name;
    int64_t idleFromMs;  // the passes from this one on end idle (-1: none)
    int64_t quitAtMs;
  } cases[] = {
      // Idle from the start: the pass the step began in does not count, the next does (10 ms);
      // the pump after it (20 ms) goes on.
      {"idle", 0, 20},
      // Busy until 500 ms: the idle pass there ends the wait at the next pump.
      {"busy a while", 500, 510},
      // Never idle: the step gives up at its limit, 1000 ms after it began.
      {"never", -1, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMs(0);
    in::LoadScript("settle 1000\nquit\n", "settle");
    ::testing::internal::CaptureStderr();
    int64_t quitAt = -1;
    for (int64_t ms = 0; ms <= 2500 && quitAt < 0; ms += 10) {
      SetMs(static_cast<uint64_t>(ms));
      in::PumpScript();
      if (in::ScriptWantsQuit()) quitAt = ms;
      if (c.idleFromMs >= 0 && ms >= c.idleFromMs) in::NoteIdlePass();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(quitAt, c.quitAtMs);
    // A step that gave up says so.
    EXPECT_EQ(err.find("did not settle") != std::string::npos, c.idleFromMs < 0) << err;
  }
}

TEST_F(InputDevices, AShotWithoutAHookIsReportedNotFatal) {
  in::LoadScript("shot a.bmp\nquit\n", "nohook");
  ::testing::internal::CaptureStderr();
  in::PumpScript();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("nohook:1:"), std::string::npos) << err;
  EXPECT_TRUE(in::ScriptWantsQuit());
}

}  // namespace

// ---- the game's verbs (test build) ----------------------------------------------------------

#ifdef TEEMARK_TEST_BUILD

// What the game's hook was handed, and what it answers: "not now" for the first `busy` calls.
struct VerbHook {
  static inline std::vector<std::string> lines;
  static inline int busy = 0;
  static int Answer(const char* line) {
    lines.emplace_back(line);
    return busy-- > 0 ? in::kGameVerbNotNow : in::kGameVerbDone;
  }
};

TEST(InputScriptParser, TheGamesVerbsAreKeptWholeForTheGame) {
  for (const char* line : {"place 10 -20", "place pin 3", "STRIKE 0.8 -2 0.1", "plan", "plan pin 4 30"}) {
    SCOPED_TRACE(line);
    in::ScriptCommand c;
    std::string error;
    ASSERT_TRUE(in::ParseScriptLine(line, &c, &error)) << error;
    EXPECT_EQ(c.op, in::ScriptOp::kGame);
    EXPECT_EQ(c.text, line);
  }
  in::ScriptCommand c;
  std::string error;
  EXPECT_FALSE(in::ParseScriptLine("placed 1 2", &c, &error));  // only the verbs' own names
}

// The verb waits for the game: it is asked again while it answers "not now", the lines after it
// wait with it, and without a hook the line is skipped rather than held.
TEST_F(InputDevices, AGameVerbIsAskedAgainUntilTheGameTakesItAndTheScriptWaitsForIt) {
  VerbHook::lines.clear();
  VerbHook::busy = 3;
  in::LoadScript("plan pin 2\nkey a\n", "verbs");
  in::SetGameVerbHook(&VerbHook::Answer);
  InitAndAcquire();
  int firstDown = -1;
  for (int frame = 1; frame <= 100 && firstDown < 0; ++frame) {
    if (RunFrame().keys[0x1E] != 0) firstDown = frame;
  }
  ASSERT_EQ(VerbHook::lines.size(), 4u);
  for (const std::string& line : VerbHook::lines) EXPECT_EQ(line, "plan pin 2");
  // Three "not now" answers 50 ms apart, then the key on a later frame.
  EXPECT_GE(firstDown, 15);
  in::SetGameVerbHook(nullptr);

  in::LoadScript("place 1 2\nkey a\n", "nohook");
  bool down = false;
  for (int frame = 0; frame < 10 && !down; ++frame) down = RunFrame().keys[0x1E] != 0;
  EXPECT_TRUE(down);
}

// A game that never takes the verb does not hold the script for ever.
TEST_F(InputDevices, AGameVerbTheGameNeverTakesIsGivenUpAfterItsTime) {
  VerbHook::lines.clear();
  VerbHook::busy = 1 << 30;
  in::LoadScript("strike 1 0 0\nquit\n", "never");
  in::SetGameVerbHook(&VerbHook::Answer);
  InitAndAcquire();
  RunFrame();
  EXPECT_FALSE(in::ScriptWantsQuit());
  g_nanos += (in::kScriptGameVerbWaitMs + 100) * 1000000u;
  RunFrame();
  RunFrame();
  EXPECT_TRUE(in::ScriptWantsQuit());
  in::SetGameVerbHook(nullptr);
}

// A hand's block is one command holding its own lines, which the script itself never steps; a
// line a hand cannot make, an "end" without a hand and a hand without its end are reported by
// line number and left out (an unclosed hand with all its lines: half a swing is no swing).
TEST_F(InputDevices, AHandsBlockIsGatheredAndItsFaultsReported) {
  ::testing::internal::CaptureStderr();
  const bool clean = in::LoadScript(
      "hand\ndown left\nwait 50\nmove 18 0\nkey a\nup left\nend\nend\nquit\nhand\nmove 1 0\n", "hands.txt");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(clean);
  EXPECT_NE(err.find("hands.txt:5:"), std::string::npos) << err;   // a key is no hand's
  EXPECT_NE(err.find("hands.txt:8:"), std::string::npos) << err;   // end without a hand
  EXPECT_NE(err.find("hands.txt:10:"), std::string::npos) << err;  // the hand never ends
  const auto& commands = in::ScriptCommands();
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].op, in::ScriptOp::kHand);
  EXPECT_EQ(commands[0].line, 1);
  std::vector<in::ScriptOp> ops;
  for (const in::ScriptCommand& c : commands[0].block) ops.push_back(c.op);
  EXPECT_EQ(ops, (std::vector<in::ScriptOp>{in::ScriptOp::kDown, in::ScriptOp::kWait, in::ScriptOp::kMove,
                                            in::ScriptOp::kUp}));
  EXPECT_EQ(commands[0].block[2].a, 18);
  EXPECT_EQ(commands[1].op, in::ScriptOp::kQuit);
}

// A hand moves on its own clock, as a person's does, and its reports wait until the game pumps
// its events, as a real mouse's wait in the X server's connection. A game that pumps nothing for a
// second (a comment's words waited for at a swing's press) gets the swing's reports at its next
// pump as one burst; each still keeps the time the hand made it (20 ms apart, as the block's waits
// say), so they stay the swing's own samples rather than merge into one. The press is pumped at
// once, so the program knows how far the hand's clock stands from its own, as a real server's is
// learnt from reports read promptly.
TEST_F(InputDevices, AHandsReportsPumpedLateKeepTheTimesTheHandMadeThem) {
  setenv("TEEMARK_WINDOWED", "1", 1);
  in::SetHeadlessForTests(false);
  ASSERT_TRUE(disp::CreateMainWindow("The Teemark", nullptr));
  InitAndAcquire();
  ASSERT_TRUE(in::LoadScript("hand\ndown left\nwait 20\nmove 5 0\nwait 20\nmove 7 0\nwait 20\nup left\nend\n"
                             "wait 100000\n", "late.txt"));
  auto waitFor = [](size_t reports) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (in::HandReportsWaiting() < reports && std::chrono::steady_clock::now() < giveUp) {
      SDL_Delay(2);
    }
    return in::HandReportsWaiting() >= reports;
  };
  std::vector<in::MouseRecord> records;
  auto readAll = [&records] {
    std::array<in::MouseRecord, 64> out{};
    uint32_t count = 0;
    while (in::GetMouseData(out, &count) == in::Status::kOk && count > 0) records.insert(records.end(), out.begin(), out.begin() + count);
  };
  disp::PumpEvents();  // the script starts the hand; the test clock stands still while it plays
  ASSERT_TRUE(waitFor(1));
  disp::PumpEvents();  // the press, read at once
  readAll();
  ASSERT_TRUE(waitFor(3));
  SetMs(1000 + 1000);  // a second without a pump
  disp::PumpEvents();
  readAll();
  disp::DestroyMainWindow();
  unsetenv("TEEMARK_WINDOWED");
  in::SetHeadlessForTests(true);

  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].offset, in::kMouseOffsetButton0);
  EXPECT_EQ(records[0].data, in::kMouseButtonDown);
  EXPECT_EQ(records[1].offset, in::kMouseOffsetX);
  EXPECT_EQ(static_cast<int32_t>(records[1].data), 5);
  EXPECT_EQ(static_cast<int32_t>(records[2].data), 7);
  EXPECT_EQ(records[3].offset, in::kMouseOffsetButton0);
  EXPECT_EQ(records[3].data, 0u);
  for (size_t i = 1; i < records.size(); ++i) {
    EXPECT_EQ(records[i].timeStamp - records[i - 1].timeStamp, 20u) << "record " << i;
  }
}

#endif  // TEEMARK_TEST_BUILD
