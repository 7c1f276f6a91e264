// The keyboard, the mouse swing's samples and the screen pointer.

#include "core/input.h"

#include <algorithm>
#include <array>
#include <deque>
#include <cstdlib>
#include <limits>

#include "core/clock.h"
#include "core/entry.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/statereset.h"

namespace {

// ---- scan-code tables ---------------------------------------------------------------------

constexpr u8 kNoChar = 'X';
constexpr u8 kPound = 0xA3;  // the pound sign in the program's code page (Windows-1252)

struct CharTables {
  std::array<u8, 256> plain{};
  std::array<u8, 256> shifted{};
};

constexpr CharTables MakeCharTables() {
  CharTables t;
  for (int code = 0; code < 256; ++code) {
    const u8 value = code <= 0xBD ? kNoChar : 0;
    t.plain[code] = value;
    t.shifted[code] = value;
  }
  auto both = [&t](int code, u8 value) {
    t.plain[code] = value;
    t.shifted[code] = value;
  };
  auto row = [&t](int first, const char* plain, const char* shifted) {
    for (int i = 0; plain[i] != '\0'; ++i) {
      t.plain[first + i] = static_cast<u8>(plain[i]);
      t.shifted[first + i] = static_cast<u8>(shifted[i]);
    }
  };
  both(0x01, 27);
  both(0x0E, 8);
  both(0x1C, 13);
  both(0x39, ' ');
  row(0x02, "1234567890-=", "!\"#$%^&*()_+");
  t.shifted[0x04] = kPound;
  row(0x10, "qwertyuiop[]", "QWERTYUIOP{}");
  row(0x1E, "asdfghjkl;'#", "ASDFGHJKL:@~");
  row(0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?");
  for (int code = 0x3B; code <= 0x44; ++code) both(code, static_cast<u8>(code + 0x80));
  for (const int code : {0x47, 0x48, 0x4B, 0x4D, 0x4F, 0x50, 0x53}) both(code, static_cast<u8>(code + 0x80));
  both(0x4A, 0x4A);
  both(0x4E, 0x4E);
  both(0x57, 5);
  both(0x58, 6);
  return t;
}
constexpr CharTables kChars = MakeCharTables();

// ---- state --------------------------------------------------------------------------------

constexpr u32 kMouseBufferRecords = 64;

struct Keyboard {
  std::array<u8, in::kKeyCount> state{};
  u8 lastKey = 0;
  u16 lastShift = 0;  // a shift key was down when the last key was pressed
  u16 ready = 0;
  u16 capsLock = 0;
  u16 acquiredWord = 0;  // keyboard started
};

struct Devices {
  u32 keyboardAcquired = 0;
  u32 mouseAcquired = 0;
};

struct MouseSamples {
  std::array<in::MouseRecord, kMouseBufferRecords> events{};
  u32 eventsLeft = 0;
  u32 nextEvent = 0;
  u16 buttons = 0;
  // Kept in 64 bits: a 32-bit count of ticks wraps after an hour.
  ProgramTicks sampleClock = 0;
  // Set by InpStartSwingSampling: the sample clock starts at the first report that comes.
  bool clockUnset = false;
  // Between InpStartSwingSampling and InpEndSwingSampling: the swing is the reader.
  bool swingSampling = false;
  // While a script drives the mouse: the records taken from the device but not yet sampled.
  std::deque<in::MouseRecord> scripted;
  // Whether sampleClock counts the script's time (a script drives the mouse) or the program's.
  bool onScriptClock = false;
  // InpSetRawMotion: a reader other than the swing wants the raw movement (the calibration).
  bool rawAsked = false;
  std::array<i16, 4> range = {-256, 256, -256, 256};
};

struct MouseRate {
  std::array<u32, 2> lastIntervals = {0x10000, 0x10000};
  u32 low = 0x10000000;
  u32 high = 0x10000000;
  u32 sum = 0;
  u32 count = 0;
  bool haveLastReport = false;
  u32 lastReportMs = 0;
};

struct Pointer {
  u16 buttonFlag = 1;
  i16 x = 320;
  i16 y = 240;
  i16 divisorX = 1;
  i16 divisorY = 1;
  i16 remainderX = 0;
  i16 remainderY = 0;
  std::array<i16, 4> clip = {0, 0, 639, 479};
  std::array<i16, 4> outerClip = {0, 0, 639, 479};
  std::array<i16, 4> effective = {0, 0, 639, 479};
  u32 status = 0;
  // Where the system pointer was last seen or put (while the game's pointer follows it).
  i32 systemX = 320;
  i32 systemY = 240;
};

Keyboard gKeys;
Devices gDevices;
MouseSamples gMouse;
MouseRate gRate;
Pointer gPointer;

i16 ClampI16(i64 value) {
  return static_cast<i16>(std::clamp<i64>(value, std::numeric_limits<i16>::min(),
                                          std::numeric_limits<i16>::max()));
}

void RecomputeClip() {
  gPointer.effective = {
      std::max(gPointer.clip[0], gPointer.outerClip[0]),
      std::max(gPointer.clip[1], gPointer.outerClip[1]),
      std::min(gPointer.clip[2], gPointer.outerClip[2]),
      std::min(gPointer.clip[3], gPointer.outerClip[3]),
  };
}

// The input script reaches screen positions through motion alone; it asks here where the
// pointer is and how much motion a pixel costs.
bool PointerForScript(int* x, int* y, int* divisorX, int* divisorY) {
  *x = gPointer.x;
  *y = gPointer.y;
  *divisorX = gPointer.divisorX;
  *divisorY = gPointer.divisorY;
  return true;
}

void ReacquireMouse() {
  gDevices.mouseAcquired = in::DevicesExist() && in::AcquireMouse() ? 1 : 0;
}

}  // namespace

// ---- devices ------------------------------------------------------------------------------

u32 InpInitDirectInput() {
  if (!in::Init()) return 0;
  in::SetPointerQuery(&PointerForScript);
  if (!in::SetMouseBufferSize(kMouseBufferRecords)) return 0;
  gDevices.keyboardAcquired = in::AcquireKeyboard() ? 1 : 0;
  gDevices.mouseAcquired = in::AcquireMouse() ? 1 : 0;
  // The samples are timed from here: a clock left at 0 would owe the swing a zero-motion
  // sample for every 25 ms since the clock's start.
  gMouse.sampleClock = SysGetTicks();
  return gDevices.keyboardAcquired != 0 && gDevices.mouseAcquired != 0 ? 1 : 0;
}

void InpReleaseDirectInput() {
  in::UnacquireKeyboard();
  in::UnacquireMouse();
  in::SetPointerQuery(nullptr);
  in::Shutdown();
  gDevices.keyboardAcquired = 0;
  gDevices.mouseAcquired = 0;
}

u32 InpReacquireKeyboard() {
  if (!in::DevicesExist()) return 0;
  gDevices.keyboardAcquired = in::AcquireKeyboard() ? 1 : 0;
  return 1;
}

// ---- keyboard -----------------------------------------------------------------------------

void InpPollKeyboard() {
  if (!in::HasFocus()) return;
  gKeys.state.fill(0);
  // A press offered at one poll and not taken lapses at the next (a reader that only looks, as
  // the music's fade, leaves it to nobody).
  gKeys.ready = 0;
  if (!in::Succeeded(in::GetKeyboardState(gKeys.state))) {
    gKeys.state.fill(0);
    gDevices.keyboardAcquired = 0;
    InpReacquireKeyboard();
    return;
  }
  // The presses come in the order they were made, each with its shift: on a loaded machine a
  // pass may come after a whole word was typed, and the state it reads shows at most which keys
  // are down now.
  in::KeyPress press;
  if (!in::TakeKeyPress(&press)) return;
  u32 code = press.code;
  // The arrow keys count as the keypad's arrows, whose codes the character tables know.
  switch (code) {
    case in::kDikUp: code = in::kDikNumpad8; break;
    case in::kDikLeft: code = in::kDikNumpad4; break;
    case in::kDikRight: code = in::kDikNumpad6; break;
    case in::kDikDown: code = in::kDikNumpad2; break;
    default: break;
  }
  gKeys.state[code] = 0x80;
  gKeys.lastKey = static_cast<u8>(code);
  gKeys.lastShift = press.shift ? 1 : 0;
  gKeys.ready = 1;
}

u16 KeyIsKeyReady() {
  InpPollKeyboard();
  return gKeys.ready;
}

u8 KeyWaitForKey() {
  while (gKeys.ready == 0) {
    os::Sleep(0);
    SysPumpMessages();
    InpPollKeyboard();
  }
  const u8 code = gKeys.lastKey;
  gKeys.ready = 0;
  gKeys.lastKey = 0;
  if (code == in::kDikCapital) KeyToggleCapsLock();
  // Function and cursor keys are taken once: their state byte goes with the press.
  if (code > 0x46) gKeys.state[code] = 0;
  return code;
}

u8 KeyCharFromScanCode(u8 code, bool shiftHeld, bool capsLock) {
  const u8 plain = kChars.plain[code];
  if (plain == kNoChar) return 0;
  const bool letter = plain >= 'a' && plain <= 'z';
  const bool shifted = letter ? (capsLock != shiftHeld) : shiftHeld;
  return shifted ? kChars.shifted[code] : plain;
}

u8 KeyGetLastChar() {
  const u8 code = KeyWaitForKey();
  return KeyCharFromScanCode(code, gKeys.lastShift != 0, gKeys.capsLock != 0);
}

u8 KeyReadLastChar() { return KeyGetLastChar(); }

void KeyClearLastKey() {
  gKeys.ready = 0;
  gKeys.lastKey = 0;
  gKeys.lastShift = 0;
}

void KeyClearAll() {
  KeyClearLastKey();
  in::DropKeyPresses();
  gKeys.state.fill(0);
}

u8 KeyGetKeyState(u8 scanCode) { return gKeys.state[scanCode]; }

u16 KeyIsShiftDown() {
  return gKeys.state[in::kDikLeftShift] != 0 || gKeys.state[in::kDikRightShift] != 0 ? 1 : 0;
}

void KeyToggleCapsLock() { gKeys.capsLock ^= 1; }

u16 KeyGetCapsLock() { return gKeys.capsLock; }

void KeyWaitAnyKey() {
  KeyWaitForKey();
  KeyClearAll();
}

void KeyWaitKeyOrButton() {
  if (gKeys.acquiredWord == 0) return;
  for (;;) {
    if (KeyIsKeyReady() != 0) break;
    u16 buttons = 0;
    InpGetMouseButtons(&buttons);
    if (buttons != 0) break;
    // Our devices hear of keys and buttons only through the event pump.
    os::Sleep(0);
    SysPumpMessages();
  }
  KeyClearLastKey();
}

u16 KeyIsAcquired() { return gKeys.acquiredWord; }
void KeySetAcquired() { gKeys.acquiredWord = 1; }
void KeyClearAcquired() { gKeys.acquiredWord = 0; }

// ---- mouse, swing side --------------------------------------------------------------------

void InpStartTimer(u32* timer) { *timer = static_cast<u32>(SysGetTicks()); }

i16 InpTimerPeriods(u32* timer, i32 period) {
  if (period <= 0) return 0;
  // The timer holds the low 32 bits of the clock; the unsigned difference survives the wrap.
  const u32 elapsed = static_cast<u32>(SysGetTicks()) - *timer;
  const u32 periods = elapsed / static_cast<u32>(period);
  if (periods == 0) return 0;
  *timer += static_cast<u32>(period);
  return ClampI16(periods);
}

void InpGetMouseButtons(u16* buttons) {
  *buttons = 0;
  in::MouseState state;
  if (!in::Succeeded(in::GetMouseState(&state))) {
    ReacquireMouse();
    return;
  }
  if ((state.buttons[0] & 0x80) != 0) *buttons |= 1;
  if ((state.buttons[1] & 0x80) != 0) *buttons |= 2;
}

namespace {

// One buffered record into a sample: motion summed, a button's change applied.
void AddRecord(const in::MouseRecord& record, i32* dx, i32* dy, u16* buttons) {
  const bool down = (record.data & 0x80) != 0;
  switch (record.offset) {
    case in::kMouseOffsetX: *dx += static_cast<i32>(record.data); break;
    case in::kMouseOffsetY: *dy += static_cast<i32>(record.data); break;
    case in::kMouseOffsetButton0: *buttons = down ? (*buttons | 1) : (*buttons & ~1u); break;
    case in::kMouseOffsetButton1: *buttons = down ? (*buttons | 2) : (*buttons & ~2u); break;
    default: break;
  }
}

ProgramTicks ScriptTicks(i64 ms) { return static_cast<ProgramTicks>(ms) * 1193046 / 1000; }

// The sample clock meets a report (or, with none, the present) at `at`. The first sets the clock;
// after that, where the hand was still for more than one and a half periods since the last
// sample, a zero-motion sample is due and the clock steps one period, so a pause keeps its length.
bool StillSampleDue(ProgramTicks at) {
  if (gMouse.clockUnset) {
    gMouse.clockUnset = false;
    gMouse.sampleClock = at;
    return false;
  }
  if (at > gMouse.sampleClock && 2 * (at - gMouse.sampleClock) > 3 * kInpSamplePeriod) {
    gMouse.sampleClock += kInpSamplePeriod;
    return true;
  }
  return false;
}

// The scripted mouse: every time is the script's, never the wall clock's. A moment is sampled
// only once the script's clock has passed it (nothing more can arrive for it), and the
// zero-motion samples that keep time fill the gaps between the records' times, so one script
// gives one list of samples however the program was paced while it ran.
u16 ReadScriptedSample(i16 sample[3]) {
  std::array<in::MouseRecord, kMouseBufferRecords> batch{};
  for (;;) {
    u32 count = 0;
    if (!in::Succeeded(in::GetMouseData(batch, &count))) {
      ReacquireMouse();
      break;
    }
    if (count == 0) break;
    gMouse.scripted.insert(gMouse.scripted.end(), batch.begin(), batch.begin() + count);
  }
  const bool finished = in::ScriptFinished();
  const i64 horizon = in::ScriptClockMs();
  if (!gMouse.scripted.empty()) {
    const u32 stamp = gMouse.scripted.front().timeStamp;
    if (!finished && static_cast<i64>(stamp) >= horizon) return 0;
    const ProgramTicks at = ScriptTicks(stamp);
    if (StillSampleDue(at)) return 1;
    i32 dx = 0;
    i32 dy = 0;
    u16 buttons = gMouse.buttons;
    while (!gMouse.scripted.empty() && gMouse.scripted.front().timeStamp == stamp) {
      const in::MouseRecord record = gMouse.scripted.front();
      gMouse.scripted.pop_front();
      AddRecord(record, &dx, &dy, &buttons);
    }
    gMouse.buttons = buttons;
    sample[0] = ClampI16(dx);
    sample[1] = ClampI16(dy);
    sample[2] = static_cast<i16>(buttons);
    gMouse.sampleClock = std::max(gMouse.sampleClock, at);
    InpMeasureMouseRate(stamp);
    return 1;
  }
  if (horizon < 0) return 0;
  // As the device's clock starts when the swing starts reading a still mouse, so a script's
  // pause before its first movement is kept time by still samples, as a player's is.
  return StillSampleDue(ScriptTicks(horizon)) ? 1 : 0;
}

}  // namespace

u16 InpReadMouseBuffer(i16 sample[3]) {
  if (gMouse.swingSampling && in::ScriptActive()) {
    sample[0] = 0;
    sample[1] = 0;
    sample[2] = static_cast<i16>(gMouse.buttons);
    return ReadScriptedSample(sample);
  }
  // A scripted mouse keeps the script's time as a hand keeps its own: its records carry the
  // script's clock, and the still-hand test below reads that clock too, so a busy machine that
  // runs late between a script's move and the wait after it makes no pause the script never
  // asked for (the calibration's median of three would take such zero samples for the hand).
  const i64 scriptMs = in::ScriptActive() ? in::ScriptClockMs() : -1;
  const bool onScriptClock = scriptMs >= 0;
  if (onScriptClock != gMouse.onScriptClock) {
    // The two clocks count from different moments: time is kept afresh from the next report.
    gMouse.onScriptClock = onScriptClock;
    gMouse.clockUnset = true;
  }
  const ProgramTicks now = onScriptClock ? ScriptTicks(scriptMs) : SysGetTicks();
  const u32 nowMs = onScriptClock ? static_cast<u32>(scriptMs) : os::GetTickCount();
  sample[0] = 0;
  sample[1] = 0;
  sample[2] = static_cast<i16>(gMouse.buttons);
  // A clock that went backwards (the 32-bit millisecond count wrapped) restarts the sampling.
  if (now < gMouse.sampleClock) gMouse.sampleClock = now;

  if (gMouse.eventsLeft == 0) {
    u32 count = 0;
    gMouse.nextEvent = 0;
    if (!in::Succeeded(in::GetMouseData(gMouse.events, &count))) {
      ReacquireMouse();
      return 0;
    }
    gMouse.eventsLeft = count;
    // No report: a hand still long enough gives a zero-motion sample that keeps the swing's time.
    if (count == 0) return StillSampleDue(now) ? 1 : 0;
  }

  // One sample is one report of the mouse (its records share the first one's time stamp and
  // sequence), and it is timed when the hand moved (the record's stamp), not when it is read: a
  // swing read late, on a busy machine, keeps its samples apart and its pauses as they were. Two
  // reports of one millisecond stay two samples: merged, their sum would be cut to the
  // calibrated limit and the counts beyond it lost. A script's moves of one moment are one
  // sample, as the script's time says they were made together.
  const u32 stamp = gMouse.events[gMouse.nextEvent].timeStamp;
  const u32 report = gMouse.events[gMouse.nextEvent].sequence;
  const i32 ageMs = std::max<i32>(static_cast<i32>(nowMs - stamp), 0);
  const ProgramTicks ageTicks = static_cast<ProgramTicks>(ageMs) * 1193046 / 1000;
  const ProgramTicks at = now > ageTicks ? now - ageTicks : 0;
  // The hand was still between this report and the last: the pause is kept.
  if (StillSampleDue(at)) return 1;
  i32 dx = 0;
  i32 dy = 0;
  u16 buttons = gMouse.buttons;
  while (gMouse.eventsLeft > 0 && gMouse.events[gMouse.nextEvent].timeStamp == stamp &&
         (onScriptClock || gMouse.events[gMouse.nextEvent].sequence == report)) {
    const in::MouseRecord& record = gMouse.events[gMouse.nextEvent];
    const u16 before = buttons;
    AddRecord(record, &dx, &dy, &buttons);
    ++gMouse.nextEvent;
    --gMouse.eventsLeft;
    // A button change ends the sample: a quick click's press and release (one stamp apart or
    // none) are two samples, so that no reader sees the button as if it had never moved.
    if (buttons != before) break;
  }
  gMouse.buttons = buttons;
  sample[0] = ClampI16(dx);
  sample[1] = ClampI16(dy);
  sample[2] = static_cast<i16>(buttons);
  gMouse.sampleClock = std::max(gMouse.sampleClock, at);
  InpMeasureMouseRate(stamp);
  return static_cast<u16>(std::min<u32>(gMouse.eventsLeft + 1, 0xFFFF));
}

void InpReadMouseAccumulated(i16* dx, i16* dy, u16* buttons) {
  i32 sumX = 0;
  i32 sumY = 0;
  i16 sample[3];
  while (InpReadMouseBuffer(sample) != 0) {
    sumX += sample[0];
    sumY += sample[1];
    *buttons = static_cast<u16>(sample[2]);
  }
  *dx = ClampI16(sumX);
  *dy = ClampI16(sumY);
}

namespace {

// The pointer's read: the samples available now, summed, up to and including the first that
// changes the buttons. The window system looks at the buttons once a pass, so a click whose
// press and release both arrived since the last pass would otherwise never be seen: the press
// is seen in this pass and the release in the next.
void ReadUntilButtonChange(i16* dx, i16* dy, u16* buttons) {
  i32 sumX = 0;
  i32 sumY = 0;
  const u16 start = *buttons;
  i16 sample[3];
  while (InpReadMouseBuffer(sample) != 0) {
    sumX += sample[0];
    sumY += sample[1];
    *buttons = static_cast<u16>(sample[2]);
    if (*buttons != start) break;
  }
  *dx = ClampI16(sumX);
  *dy = ClampI16(sumY);
}

}  // namespace

void InpSetMouseRange(const i16 range[4]) {
  for (int i = 0; i < 4; ++i) gMouse.range[i] = range[i];
}

void InpNormaliseSwingDelta(i16* dx, i16* dy) {
  // Each side scales by its own limit; a limit of 0 (no calibration) passes no motion.
  auto normalise = [](i16 value, i16 negativeLimit, i16 positiveLimit) -> i16 {
    const i32 limit = value < 0 ? -std::abs(static_cast<i32>(negativeLimit))
                                : std::abs(static_cast<i32>(positiveLimit));
    if (limit == 0) return 0;
    i32 v = value;
    if (value < 0) v = std::max(v, limit);
    if (value > 0) v = std::min(v, limit);
    return static_cast<i16>(v * 256 / std::abs(limit));
  };
  *dx = normalise(*dx, gMouse.range[0], gMouse.range[1]);
  *dy = normalise(*dy, gMouse.range[2], gMouse.range[3]);
}

i16 InpScaleAxis(i32 value, i32 numerator, i32 denominator, i32 offset) {
  if (denominator == 0) return ClampI16(offset);
  return ClampI16(static_cast<i64>(value) * numerator / denominator + offset);
}

namespace {

// Empties the buffer; with `keepButtons` what the buttons did in it stays in the button word,
// without it only what they let go of.
void FlushMouse(bool keepButtons) {
  i32 dx = 0, dy = 0;
  u16 buttons = gMouse.buttons;
  // The plain flush takes the releases of the records fetched but not read yet too: a pointer
  // read stops at a button change, so a quick click's release waits there behind its press.
  // Dropped, it left the button held for the window system, which then took the player's next
  // click for the end of that press, and the click did nothing. (The swing's flush leaves them:
  // the swing starts from the buttons the pointer last read.)
  for (; gMouse.eventsLeft > 0; --gMouse.eventsLeft) {
    const in::MouseRecord& record = gMouse.events[gMouse.nextEvent++];
    if (!keepButtons) AddRecord(record, &dx, &dy, &buttons);
  }
  gMouse.nextEvent = 0;
  gMouse.scripted.clear();
  SysPumpMessages();
  u32 count = 0;
  std::array<in::MouseRecord, kMouseBufferRecords> discard{};
  if (!in::Succeeded(in::GetMouseData(discard, &count))) {
    ReacquireMouse();
    count = 0;
  }
  for (u32 i = 0; i < count && i < discard.size(); ++i) AddRecord(discard[i], &dx, &dy, &buttons);
  // Without `keepButtons` only the releases are taken: a button held before and still down
  // after stays held, one pressed in the flushed records is forgotten.
  gMouse.buttons = keepButtons ? buttons : static_cast<u16>(gMouse.buttons & buttons);
}

}  // namespace

u16 InpFlushMouseBuffer() {
  FlushMouse(false);
  return 0;
}

u16 InpFlushMouseMovement() {
  FlushMouse(true);
  return 0;
}

namespace {

// The swing and the calibration read the mouse's raw movement; the pointer follows the system's
// again once neither does, from where the game's pointer stands.
void UpdateRawMotion() {
  const bool wasFollowing = in::PointerFollowsSystem();
  in::SetRawMotion(gMouse.swingSampling || gMouse.rawAsked);
  if (!wasFollowing && in::PointerFollowsSystem()) {
    gPointer.systemX = gPointer.x;
    gPointer.systemY = gPointer.y;
    in::WarpPointer(gPointer.x, gPointer.y);
  }
}

}  // namespace

void InpStartSwingSampling() {
  InpFlushMouseMovement();
  gMouse.scripted.clear();
  gMouse.clockUnset = true;
  gMouse.swingSampling = true;
  UpdateRawMotion();
}

void InpEndSwingSampling() {
  gMouse.swingSampling = false;
  gMouse.scripted.clear();
  UpdateRawMotion();
}

void InpSetRawMotion(u16 on) {
  gMouse.rawAsked = on != 0;
  UpdateRawMotion();
}

ProgramTicks InpGetSampleTime() { return gMouse.sampleClock; }

void InpClearMouseDeltas() {
  gMouse.eventsLeft = 0;
  gMouse.nextEvent = 0;
  gMouse.buttons = 0;
}

void InpMeasureMouseRate(u32 reportTimeMs) {
  if (gRate.count >= 1000) return;
  // Milliseconds by unsigned difference (GetTickCount wraps), then ticks.
  const u32 elapsedMs = gRate.haveLastReport ? reportTimeMs - gRate.lastReportMs : reportTimeMs;
  gRate.haveLastReport = true;
  gRate.lastReportMs = reportTimeMs;
  const double ticks = static_cast<double>(elapsedMs) * 1193.046;
  const u32 interval = ticks >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<u32>(ticks);
  const u32 m = std::max({interval, gRate.lastIntervals[0], gRate.lastIntervals[1]});
  gRate.lastIntervals[1] = gRate.lastIntervals[0];
  gRate.lastIntervals[0] = interval;
  if (m < gRate.low) {
    gRate.count = 1;
    gRate.sum = m;
    gRate.low = m - m / 4;
    gRate.high = gRate.low + 2 * (m / 4);
  } else if (m < gRate.high) {
    ++gRate.count;
    gRate.sum += m;
  }
}

u32 InpGetMouseRateSum() { return gRate.sum; }
u32 InpGetMouseRateCount() { return gRate.count; }

u32 InpSwingSamplePeriod() {
  if (gRate.count <= 10) return kInpSamplePeriod;
  return std::clamp<u32>(gRate.sum / gRate.count, 1, kInpSamplePeriod);
}

// ---- pointer ------------------------------------------------------------------------------

void PtrResetMotion() {
  gRate.low = 0x10000000;
  gRate.high = 0x10000000;
  gRate.lastIntervals = {0x10000, 0x10000};
  SysResetClock();
}

u16 PtrResetStatus() {
  gPointer.status = 0xFFFFFFFFu;
  return 0;
}

void PtrGetMouseStatus(u32* status) { *status = gPointer.status; }

u16 PtrShutdown() { return 0; }

void PtrReadPointer(u16* buttons, u16* x, u16* y) {
  i16 dx = 0;
  i16 dy = 0;
  // Start from the module's own (unswapped) button word: the caller's word may hold the
  // swapped buttons of the last read, and swapping it again would flip the buttons.
  u16 b = gMouse.buttons;
  ReadUntilButtonChange(&dx, &dy, &b);

  const i32 divisorX = gPointer.divisorX > 0 ? gPointer.divisorX : 1;
  const i32 divisorY = gPointer.divisorY > 0 ? gPointer.divisorY : 1;
  // Following the system pointer, the movement is the change of its place (its relative records
  // tell the same movement again, and nothing of a jump); otherwise the relative records.
  const bool follow = in::PointerFollowsSystem();
  int placeX = 0;
  int placeY = 0;
  const bool moved = follow && in::TakePointerPlace(&placeX, &placeY);
  if (follow) {
    dx = 0;
    dy = 0;
  }
  i32 px = gPointer.x;
  i32 py = gPointer.y;
  if (moved && divisorX == 1 && divisorY == 1) {
    px = placeX;
    py = placeY;
    gPointer.remainderX = gPointer.remainderY = 0;
  } else {
    const i32 moveX = gPointer.remainderX + (moved ? placeX - gPointer.systemX : dx);
    const i32 moveY = gPointer.remainderY + (moved ? placeY - gPointer.systemY : dy);
    gPointer.remainderX = static_cast<i16>(moveX % divisorX);
    gPointer.remainderY = static_cast<i16>(moveY % divisorY);
    px += moveX / divisorX;
    py += moveY / divisorY;
  }
  // Right and bottom first, so that an empty clip rectangle still gives one answer.
  px = std::max<i32>(std::min<i32>(px, gPointer.effective[2]), gPointer.effective[0]);
  py = std::max<i32>(std::min<i32>(py, gPointer.effective[3]), gPointer.effective[1]);
  gPointer.x = static_cast<i16>(px);
  gPointer.y = static_cast<i16>(py);
  if (moved) {
    // A pointer slowed or held inside its clip puts the system pointer where it stands, so that
    // both agree (the box being typed in holds it, the aim's drag slows it).
    gPointer.systemX = placeX;
    gPointer.systemY = placeY;
    if (px != placeX || py != placeY) {
      gPointer.systemX = px;
      gPointer.systemY = py;
      in::WarpPointer(px, py);
    }
  }

  if (gPointer.buttonFlag == 0) b = static_cast<u16>(((b & 1) << 1) | ((b & 2) >> 1));
  *buttons = b;
  *x = static_cast<u16>(gPointer.x);
  *y = static_cast<u16>(gPointer.y);
}

void PtrSetClipRect(i16 left, i16 top, i16 right, i16 bottom) {
  gPointer.clip = {left, top, right, bottom};
  RecomputeClip();
}

void PtrSetOuterClipRect(i16 left, i16 top, i16 right, i16 bottom) {
  gPointer.outerClip = {left, top, right, bottom};
  RecomputeClip();
}

void PtrSetPosition(i16 x, i16 y) {
  PtrFlushMouse();
  gPointer.x = x;
  gPointer.y = y;
  // The system pointer goes there too (when the game's follows it).
  gPointer.systemX = x;
  gPointer.systemY = y;
  in::WarpPointer(x, y);
}

void PtrSetDivisors(i16 x, i16 y) {
  gPointer.divisorX = x;
  gPointer.divisorY = y;
}

void PtrSetButtonFlag(u16 flag) { gPointer.buttonFlag = flag; }

void PtrFlushMouse() { InpFlushMouseBuffer(); }

// ---- tests --------------------------------------------------------------------------------

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kCoreInputReset(kStateLayerCore, [] {
  gKeys = Keyboard{};
  gDevices = Devices{};
  gMouse = MouseSamples{};
  gRate = MouseRate{};
  gPointer = Pointer{};
});
