// The DirectInput-like keyboard and buffered mouse, from SDL events or an input script.

#include "platform/input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/servertimes.h"
#include "platform/system.h"
#include "platform/statereset.h"

namespace in {
namespace {

// ---- the scan-code table ------------------------------------------------------------------

struct KeyPair {
  SDL_Scancode scancode;
  uint8_t dik;
};

// Physical keys, so that the game sees the same code for a key whatever the desktop layout.
// The key left of Return on ISO keyboards reports NONUSHASH; it sits where the US backslash is.
constexpr KeyPair kKeyPairs[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},     {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},          {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},          {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},          {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},          {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},          {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},     {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},        {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},          {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},          {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},          {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},          {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},          {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},      {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},          {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},          {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},          {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},          {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},  {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},      {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},  {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},          {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},          {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},          {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},          {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},     {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},     {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},       {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},   {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},         {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},         {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},         {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},         {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},       {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},   {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},       {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},       {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},       {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},        {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},        {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},  {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},      {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},      {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},         {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},       {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},        {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},   {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},     {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},       {SDL_SCANCODE_APPLICATION, 0xDD},
};

constexpr std::array<uint8_t, SDL_NUM_SCANCODES> MakeDikTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> table{};
  for (const KeyPair& pair : kKeyPairs) table[pair.scancode] = pair.dik;
  return table;
}
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kDikTable = MakeDikTable();

// ---- Windows-1252 -------------------------------------------------------------------------

// The code points of bytes 0x80 to 0x9F; 0 where the code page leaves a byte undefined.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The Windows-1252 byte of a code point; 0 when the code page has none.
uint8_t Cp1252FromCodePoint(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<uint8_t>(cp);
  for (size_t i = 0; i < kCp1252High.size(); ++i) {
    if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

// Decodes UTF-8 into code points; false on a malformed sequence.
bool DecodeUtf8(std::string_view text, std::vector<uint32_t>* out) {
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(extra) >= text.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    out->push_back(cp);
    i += 1 + extra;
  }
  return true;
}

// ---- devices ------------------------------------------------------------------------------

struct Devices {
  bool exist = false;
  bool keyboardAcquired = false;
  bool mouseAcquired = false;
  bool focused = true;  // until the window says otherwise
  int headlessOverride = -1;

  std::array<uint8_t, kKeyCount> keys{};
  // A tap whose press and release both arrive before the next read (a quick key on a busy
  // machine: one pump holds both events) stays down for that one read, else it is never seen.
  std::array<uint8_t, kKeyCount> unread{};
  std::array<uint8_t, kKeyCount> upAfterRead{};
  // Every press in the order made, with the shift keys as they stood at that moment: a state
  // read between passes cannot tell two taps apart, nor which came first, nor whether a shift let
  // go before the letter's release was down at its press.
  std::array<KeyPress, kKeyPressesMax> presses{};
  uint32_t pressHead = 0;
  uint32_t pressCount = 0;
  bool shiftLeft = false;  // as the events have it now, not as the sticky state shows it
  bool shiftRight = false;

  std::array<MouseRecord, kMouseBufferCapacity> ring{};
  uint32_t ringHead = 0;  // index of the oldest record
  uint32_t ringCount = 0;
  uint32_t bufferSize = kMouseBufferCapacity;
  bool overflow = false;
  uint32_t sequence = 0;
  uint32_t buttonPresses = 0;
  MouseState immediate;

  std::array<uint8_t, 64> typed{};
  uint32_t typedHead = 0;
  uint32_t typedCount = 0;

  // The system pointer: whether the game's pointer follows it (a real window), whether a reader
  // wants the mouse's raw motion instead (relative mode), where it was last reported (the
  // window's 640 x 480 coordinates) and whether that place is new, and how to put it somewhere.
  bool followSystem = false;
  bool rawWanted = false;
  int placeX = 0;
  int placeY = 0;
  bool placeFresh = false;
  PointerWarpHook warp = nullptr;
};
Devices gDev;

// Relative mode is for the readers of raw motion; otherwise the system pointer moves freely and
// the game's pointer stands where it is.
bool RelativeWanted() { return gDev.rawWanted || !gDev.followSystem; }

bool IsHeadless() {
  if (gDev.headlessOverride >= 0) return gDev.headlessOverride != 0;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return true;
  return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

uint32_t ScriptStamp();
bool ScriptDriving();

void ClearMouseBuffer() {
  gDev.ringHead = 0;
  gDev.ringCount = 0;
  gDev.overflow = false;
}

// The records of one report (a motion's X and Y) share its sequence number, as DirectInput's
// records of one report do: a reader tells two reports of one millisecond apart by it.
void PushMouseRecord(uint32_t offset, uint32_t data, uint32_t stamp, uint32_t report) {
  if (!gDev.mouseAcquired) return;
  if (gDev.ringCount >= gDev.bufferSize) {
    // DirectInput keeps what it has and drops the newcomer; the reader learns of the loss.
    gDev.overflow = true;
    return;
  }
  MouseRecord& record = gDev.ring[(gDev.ringHead + gDev.ringCount) % kMouseBufferCapacity];
  record.offset = offset;
  record.data = data;
  record.timeStamp = stamp;
  record.sequence = report;
  ++gDev.ringCount;
}

void PushTyped(uint8_t ch) {
  if (gDev.typedCount >= gDev.typed.size()) return;
  gDev.typed[(gDev.typedHead + gDev.typedCount) % gDev.typed.size()] = ch;
  ++gDev.typedCount;
}

void ClearKeyPresses() {
  gDev.pressHead = 0;
  gDev.pressCount = 0;
  gDev.shiftLeft = false;
  gDev.shiftRight = false;
}

// A press waits for the game; beyond kKeyPressesMax the newcomer is dropped, as a full device
// buffer does.
void PushKeyPress(uint8_t dik) {
  if (dik == kDikLeftShift || dik == kDikRightShift) return;
  if (gDev.pressCount >= gDev.presses.size()) return;
  gDev.presses[(gDev.pressHead + gDev.pressCount) % gDev.presses.size()] = {dik, gDev.shiftLeft || gDev.shiftRight};
  ++gDev.pressCount;
}

void LoseFocus() {
  gDev.focused = false;
  if (IsHeadless()) return;
  ClearKeyPresses();
  // A foreground device is taken away with the focus; no key stays down behind our back.
  gDev.keyboardAcquired = false;
  if (gDev.mouseAcquired) UnacquireMouse();
  gDev.keys.fill(0);
  gDev.unread.fill(0);
  gDev.upAfterRead.fill(0);
  gDev.immediate = MouseState{};
}

int ButtonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
  }
}

// ---- when a mouse event happened ------------------------------------------------------------

// A swing is timed by its mouse reports, so each record carries the time the hand moved, not
// the time the program got round to reading it: on a busy machine the reports of a whole swing
// can reach the program at once, and stamped on arrival they would merge into a few huge
// samples. SDL stamps an event when it is pumped, so under X the server's own time of each raw
// motion and button report is taken as SDL passes it by (an event filter sees it at once), and
// the event is matched with it when it is dispatched. Elsewhere SDL's stamp is the best there is.
//
// The filter marks the event itself with the number of its note (in the event's stamp, which
// the filter is the last to set): what SDL does to an event after the filter has seen it (the
// renderer rescales a full screen's relative motion to the 640 x 480 picture) or events it drops
// (a change of relative mode flushes the queued motion) cannot then pair a report with another's
// time. Matched by their values, a full screen's rescaled motion met no note at all, every
// report took the time of the pump that read it, and a swing's reports merged into one sample.
struct EventTimes {
  struct Entry {
    uint32_t mark = 0;        // the mark the filter put on the event; 0 for an empty slot
    uint32_t pushedAt = 0;    // os::GetTickCount when SDL queued it
    uint32_t serverTime = 0;  // the server's time of the report, when known
    bool known = false;
  };
  // The notes by mark: a note outlives its event's dispatch by this many later events at least.
  std::array<Entry, 1024> notes{};
  uint32_t nextMark = 0;
  int32_t lastMotion = -1;  // the slot of the motion noted last (its raw report follows it)
  bool buttonTimePending = false;
  uint32_t buttonTime = 0;
  bool haveOffset = false;
  uint32_t offset = 0;  // GetTickCount minus server time: the smallest seen, so the least delayed
  bool installed = false;
};
EventTimes gTimes;
// A mark has its top bit set: SDL's own stamps (milliseconds since its start) never reach it
// within 24 days, so an event the filter never saw is not taken for one it did.
constexpr uint32_t kMarkBit = 0x80000000u;

uint32_t NoteEvent(uint32_t type) {
  const uint32_t mark = kMarkBit | (gTimes.nextMark++ & ~kMarkBit);
  EventTimes::Entry& entry = gTimes.notes[mark % gTimes.notes.size()];
  entry = EventTimes::Entry{};
  entry.mark = mark;
  entry.pushedAt = os::GetTickCount();
  if (type == SDL_MOUSEMOTION) {
    gTimes.lastMotion = static_cast<int32_t>(mark % gTimes.notes.size());
  } else {
    gTimes.lastMotion = -1;
    if (gTimes.buttonTimePending) {
      entry.serverTime = gTimes.buttonTime;
      entry.known = true;
      gTimes.buttonTimePending = false;
    }
  }
  return mark;
}

// SDL queues the motion of a raw report just before it hands the report on, and hands a button
// report on before it queues the button's event: a raw motion's time belongs to the motion noted
// last, a button's to the button noted next.
void NoteServerTime(ServerReport kind, uint32_t time) {
  switch (kind) {
    case ServerReport::kRawMotion:
      if (gTimes.lastMotion >= 0 && !gTimes.notes[static_cast<size_t>(gTimes.lastMotion)].known) {
        gTimes.notes[static_cast<size_t>(gTimes.lastMotion)].serverTime = time;
        gTimes.notes[static_cast<size_t>(gTimes.lastMotion)].known = true;
      }
      gTimes.lastMotion = -1;
      break;
    case ServerReport::kButton:
      gTimes.buttonTimePending = true;
      gTimes.buttonTime = time;
      break;
    case ServerReport::kNone:
      break;
  }
}

void NoteServerReport(const SDL_SysWMmsg* msg) {
  uint32_t time = 0;
  const ServerReport kind = ReadServerReport(msg, &time);
  NoteServerTime(kind, time);
}

int SDLCALL WatchEvent(void*, SDL_Event* event) {
  switch (event->type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      event->common.timestamp = NoteEvent(event->type);
      return 1;
    case SDL_SYSWMEVENT:
      NoteServerReport(event->syswm.msg);
      return 0;  // read here; nothing else wants it
    default:
      return 1;
  }
}

// The server's time as GetTickCount's: the offset is the smallest gap seen between a report and
// its queueing (a report is queued after it happens); a server that started again (a gap a
// minute larger) starts the offset afresh.
uint32_t FromServerTime(uint32_t serverTime, uint32_t pushedAt) {
  const uint32_t candidate = pushedAt - serverTime;
  const int32_t change = static_cast<int32_t>(candidate - gTimes.offset);
  if (!gTimes.haveOffset || change < 0 || change > 60000) {
    gTimes.haveOffset = true;
    gTimes.offset = candidate;
  }
  return serverTime + gTimes.offset;
}

// The time of a real mouse event, GetTickCount's clock.
uint32_t RealEventStamp(const SDL_Event& event) {
  const uint32_t mark = event.common.timestamp;
  if ((mark & kMarkBit) != 0) {
    EventTimes::Entry& entry = gTimes.notes[mark % gTimes.notes.size()];
    if (entry.mark == mark) {
      entry.mark = 0;  // one event, one time
      return entry.known ? FromServerTime(entry.serverTime, entry.pushedAt) : entry.pushedAt;
    }
    return os::GetTickCount();  // a note long overwritten: the event is old news, now
  }
  // Not seen by the filter: SDL's own stamp, moved onto GetTickCount's clock (an event made by
  // hand, without a stamp, happens now).
  if (event.common.timestamp == 0) return os::GetTickCount();
  return os::GetTickCount() - (SDL_GetTicks() - event.common.timestamp);
}

// ---- the hand (test build) -------------------------------------------------------------------

// A hand's events carry one of these as their mouse ("which"), its last report the second: no
// device SDL numbers comes near them (its own mice count from 0, a touch is all ones).
constexpr uint32_t kHandMouse = 0x48414E44u;  // "HAND"
constexpr uint32_t kHandMouseLast = kHandMouse + 1;

// A report the hand has made and the game has not yet pumped: its event and the hand's time of
// it, on GetTickCount's clock (standing for the X server's time of a real report).
struct HandReport {
  SDL_Event event{};
  uint32_t time = 0;
};

// The thread's only shared state is `stop` and `reports` (under the mutex) and `playing`;
// everything else is the main thread's. The thread never touches SDL: as the X server does, it
// only makes reports, and the game's pump hands them into SDL's queue (FeedHand).
struct HandState {
  std::thread thread;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop = false;
  std::vector<HandReport> reports;
  std::atomic<bool> playing{false};
  uint32_t window = 0;
  // Where the hand began, on GetTickCount's clock and on the script's: a report made `e` ms after
  // the start is stamped `startScript + e`.
  uint32_t startTick = 0;
  int64_t startScript = 0;
  uint32_t lastStamp = 0;
  bool played = false;  // a hand has played under this script: cues print their time

  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
    playing = false;
    reports.clear();
  }
  ~HandState() { Stop(); }
};
HandState gHand;

bool FromHand(const SDL_Event& event) {
  uint32_t which = 0;
  if (event.type == SDL_MOUSEMOTION) which = event.motion.which;
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) which = event.button.which;
  return which == kHandMouse || which == kHandMouseLast;
}

// The hand's report on the script's clock: the time the filter noted, counted from the hand's
// start. Never older than the report before it, so no two reports trade places.
uint32_t HandStamp(uint32_t tick) {
  const uint32_t since = tick - gHand.startTick;
  const int64_t stamp = gHand.startScript + static_cast<int64_t>(since < 0x80000000u ? since : 0);
  gHand.lastStamp = std::max(gHand.lastStamp, static_cast<uint32_t>(stamp));
  return gHand.lastStamp;
}

void NoteHandReport(const SDL_Event& event, uint32_t tick) {
  const bool last = (event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which) == kHandMouseLast;
#ifdef TEEMARK_TEST_BUILD
  if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    std::printf("hand: %s %u\n", event.type == SDL_MOUSEBUTTONDOWN ? "down" : "up", tick);
  }
  if (last) std::printf("hand: last %u\n", tick);
  std::fflush(stdout);
#else
  static_cast<void>(tick);
#endif
  if (last) RaiseScriptCue("hand-end");
}

// The one path every event takes, real or scripted.
void Dispatch(const SDL_Event& event) {
  // While a script drives the mouse its records carry the script's own time (its waits summed),
  // so that the same script gives the same samples however fast the machine feeds it; a hand's
  // carry the time each was made, on the script's clock.
  const bool mouse = event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL ||
                     event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP;
  const bool hand = FromHand(event);
  const uint32_t tick = hand ? RealEventStamp(event) : 0;
  const uint32_t stamp = !mouse ? 0 : hand ? HandStamp(tick) : ScriptDriving() ? ScriptStamp() : RealEventStamp(event);
  const uint32_t report = mouse ? ++gDev.sequence : 0;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (event.key.repeat != 0) break;
      const uint8_t dik = DikFromScancode(event.key.keysym.scancode);
      if (dik == 0) break;
      if (dik == kDikLeftShift) gDev.shiftLeft = event.type == SDL_KEYDOWN;
      if (dik == kDikRightShift) gDev.shiftRight = event.type == SDL_KEYDOWN;
      if (event.type == SDL_KEYDOWN) {
        PushKeyPress(dik);
        gDev.keys[dik] = 0x80;
        gDev.unread[dik] = 1;
        gDev.upAfterRead[dik] = 0;
      } else if (gDev.unread[dik] != 0) {
        gDev.upAfterRead[dik] = 1;
      } else {
        gDev.keys[dik] = 0;
      }
      break;
    }
    case SDL_TEXTINPUT: {
      std::vector<uint32_t> cps;
      const std::string_view text(event.text.text, strnlen(event.text.text, sizeof(event.text.text)));
      if (!DecodeUtf8(text, &cps)) break;
      for (const uint32_t cp : cps) {
        const uint8_t ch = Cp1252FromCodePoint(cp);
        if (ch != 0) PushTyped(ch);
      }
      break;
    }
    case SDL_MOUSEMOTION:
      // Where the system pointer now stands, whatever kind of motion took it there (a mouse's
      // movement, a tablet's or a remote desktop's jump, a program's warp).
      if (!ScriptDriving() && gDev.followSystem && !gDev.rawWanted) {
        gDev.placeX = event.motion.x;
        gDev.placeY = event.motion.y;
        gDev.placeFresh = true;
      }
      if (event.motion.xrel != 0) PushMouseRecord(kMouseOffsetX, static_cast<uint32_t>(event.motion.xrel), stamp, report);
      if (event.motion.yrel != 0) PushMouseRecord(kMouseOffsetY, static_cast<uint32_t>(event.motion.yrel), stamp, report);
      if (gDev.mouseAcquired) {
        gDev.immediate.x += event.motion.xrel;
        gDev.immediate.y += event.motion.yrel;
      }
      break;
    case SDL_MOUSEWHEEL: {
      int32_t notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) break;
      PushMouseRecord(kMouseOffsetZ, static_cast<uint32_t>(notches * kWheelDelta), stamp, report);
      if (gDev.mouseAcquired) gDev.immediate.z += notches * kWheelDelta;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int index = ButtonIndex(event.button.button);
      if (index < 0) break;
      const uint8_t data = event.type == SDL_MOUSEBUTTONDOWN ? kMouseButtonDown : 0;
      PushMouseRecord(kMouseOffsetButton0 + static_cast<uint32_t>(index), data, stamp, report);
      gDev.immediate.buttons[index] = data;
      if (data != 0 && gDev.mouseAcquired) ++gDev.buttonPresses;
      break;
    }
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LoseFocus();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) gDev.focused = true;
      break;
    default:
      break;
  }
  if (hand) NoteHandReport(event, tick);
}

// ---- the input script ---------------------------------------------------------------------

enum class Device : uint8_t { kNone, kKeyboard, kMouse };

struct Script {
  bool loaded = false;  // TEEMARK_INPUT has been looked at
  bool active = false;
  bool busy = false;
  bool quit = false;
  std::string name;
  std::vector<ScriptCommand> commands;
  size_t pc = 0;
  int phase = 0;
  int64_t stepStart = 0;  // ms since the program's start when the last command ended
  int64_t waitUntil = 0;
  int64_t untilEnd = 0;   // "until": when it gives up on its file, "cue": on its cue
  // "cue": how often each cue has been raised, and how many of those raises the script's cue
  // steps have taken.
  struct Cue {
    uint64_t raised = 0;
    uint64_t taken = 0;
  };
  std::map<std::string, Cue, std::less<>> cues;
  // "settle": the pumps counted when the step began, and whether an idle pass has ended since
  // with a pump after that count (so the pass began after the step did).
  uint64_t settlePump = 0;
  bool settled = false;
  int64_t scriptMs = 0;   // the script's time: the waits begun so far, summed

  // The state change being held until the game has read it.
  Device awaiting = Device::kNone;
  uint64_t readsAtFeed = 0;
  int64_t fedAt = 0;
  int64_t timeout = 0;
  bool readSeen = false;
  uint64_t pumpsAtRead = 0;
  int64_t readAt = 0;

  // moveto and click.
  int estimateX = 320;
  int estimateY = 240;
  int attempts = 0;
  int lastX = -1;
  int lastY = -1;

  ScreenshotHook shot = nullptr;
  ScreenshotHook observer = nullptr;
  PointerQuery pointer = nullptr;
  GameVerbHook game = nullptr;
  int64_t gameVerbEnd = 0;  // a game verb the game cannot take yet is asked again until then
  bool warnedNoShot = false;
};
Script gScript;

uint32_t ScriptStamp() {
  return gScript.active ? static_cast<uint32_t>(gScript.scriptMs) : os::GetTickCount();
}

bool ScriptDriving() { return gScript.active; }

// The filter that notes when each real mouse report happened; once, with the window up (or, for
// a script's hand, as the hand begins: its reports are noted as a real mouse's, headless too).
void InstallEventTimes(bool forHand = false) {
  if (gTimes.installed || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (!forHand && (gScript.active || IsHeadless())) return;
  gTimes.installed = true;
  SDL_EventFilter existing = nullptr;
  void* data = nullptr;
  // Somebody else's filter: SDL's stamps are kept.
  if (SDL_GetEventFilter(&existing, &data) == SDL_TRUE && existing != &WatchEvent) return;
  SDL_SetEventFilter(&WatchEvent, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

#ifdef TEEMARK_TEST_BUILD
// TEEMARK_POINTER_TRACE (test build): "pointer: X Y DX DY" on stdout each time the game's pointer
// has moved or changed its speed (the counts a pixel costs), looked at once a pump. What drives the game from outside with real input (the
// new player's tour under Xvfb) reads it to bring the pointer where it aims however the game
// moved it meanwhile: a screen that opens puts the pointer on its default control and drops
// the motion still in its buffer, and a busy machine may open it in the middle of a move.
void TracePointer() {
  static const bool wanted = [] {
    const char* value = std::getenv("TEEMARK_POINTER_TRACE");
    return value != nullptr && *value != '\0' && *value != '0';
  }();
  static std::array<int, 4> last = {-1, -1, -1, -1};
  std::array<int, 4> now = {0, 0, 1, 1};
  if (!wanted || gScript.pointer == nullptr || !gScript.pointer(&now[0], &now[1], &now[2], &now[3])) return;
  if (now == last) return;
  last = now;
  std::printf("pointer: %d %d %d %d\n", now[0], now[1], now[2], now[3]);
  std::fflush(stdout);
}
#endif

uint64_t gKeyboardReads = 0;
uint64_t gMouseReads = 0;
uint64_t gPumps = 0;

constexpr int kMoveAttempts = 4;

int64_t ScriptNow() { return static_cast<int64_t>(os::ClockMs()); }

void EnsureScriptLoaded() {
  if (gScript.loaded) return;
  gScript.loaded = true;
  const char* path = std::getenv("TEEMARK_INPUT");
  if (path != nullptr && path[0] != '\0' && LoadScriptFile(path)) {
    // The script's time starts when the game first looks at its input, not at the process's
    // start: a start-up slowed by a busy machine must not eat into the script's first wait.
    gScript.stepStart = ScriptNow();
  }
}

// A device read has happened: a state change waiting on it has now been seen by the game.
void NoteRead(Device device) {
  if (device == Device::kKeyboard) ++gKeyboardReads;
  if (device == Device::kMouse) ++gMouseReads;
  if (gScript.awaiting == device && !gScript.readSeen) {
    gScript.readSeen = true;
    gScript.pumpsAtRead = gPumps;
    gScript.readAt = ScriptNow();
  }
}

void Await(Device device, int64_t now, int64_t timeout = kScriptReadTimeoutMs) {
  gScript.awaiting = device;
  gScript.readsAtFeed = device == Device::kKeyboard ? gKeyboardReads : gMouseReads;
  gScript.fedAt = now;
  gScript.timeout = timeout;
  gScript.readSeen = false;
}

// The hold counts from the read, not from the feed: a change fed long before the game first
// reads (during start-up) must still give the game a pass to act on it before the next step
// looks at the pointer.
bool AwaitOver(int64_t now) {
  if (gScript.awaiting == Device::kNone) return true;
  if (now - gScript.fedAt >= gScript.timeout) return true;
  if (!gScript.readSeen) return false;
  return gPumps > gScript.pumpsAtRead || now - gScript.readAt >= kScriptHoldMs;
}

void FeedKey(int scancode, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  event.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  Dispatch(event);
}

void FeedText(uint8_t ch) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Windows-1252 back to UTF-8: the event carries what SDL would have delivered.
  uint32_t cp = ch;
  if (ch >= 0x80 && ch < 0xA0) cp = kCp1252High[ch - 0x80];
  char* text = event.text.text;
  if (cp < 0x80) {
    text[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    text[0] = static_cast<char>(0xC0 | (cp >> 6));
    text[1] = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    text[0] = static_cast<char>(0xE0 | (cp >> 12));
    text[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    text[2] = static_cast<char>(0x80 | (cp & 0x3F));
  }
  Dispatch(event);
}

void FeedMotion(int32_t dx, int32_t dy) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  gScript.estimateX = std::clamp(gScript.estimateX + dx, 0, 639);
  gScript.estimateY = std::clamp(gScript.estimateY + dy, 0, 479);
  event.motion.x = gScript.estimateX;
  event.motion.y = gScript.estimateY;
  Dispatch(event);
}

void FeedButton(int button, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.clicks = 1;
  event.button.x = gScript.estimateX;
  event.button.y = gScript.estimateY;
  Dispatch(event);
}

// How a character of "text" is typed on the keyboard the game's scan-code tables describe.
struct Typing {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  bool shift = false;
};

Typing TypingOf(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (ch - 'a')), false};
  if (ch >= 'A' && ch <= 'Z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (ch - 'A')), true};
  if (ch >= '1' && ch <= '9') return {static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (ch - '1')), false};
  switch (ch) {
    case '0': return {SDL_SCANCODE_0, false};
    case '!': return {SDL_SCANCODE_1, true};
    case '"': return {SDL_SCANCODE_2, true};
    case 0xA3: return {SDL_SCANCODE_3, true};  // the pound sign
    case '$': return {SDL_SCANCODE_4, true};
    case '%': return {SDL_SCANCODE_5, true};
    case '^': return {SDL_SCANCODE_6, true};
    case '&': return {SDL_SCANCODE_7, true};
    case '*': return {SDL_SCANCODE_8, true};
    case '(': return {SDL_SCANCODE_9, true};
    case ')': return {SDL_SCANCODE_0, true};
    case '-': return {SDL_SCANCODE_MINUS, false};
    case '_': return {SDL_SCANCODE_MINUS, true};
    case '=': return {SDL_SCANCODE_EQUALS, false};
    case '+': return {SDL_SCANCODE_EQUALS, true};
    case '[': return {SDL_SCANCODE_LEFTBRACKET, false};
    case '{': return {SDL_SCANCODE_LEFTBRACKET, true};
    case ']': return {SDL_SCANCODE_RIGHTBRACKET, false};
    case '}': return {SDL_SCANCODE_RIGHTBRACKET, true};
    case ';': return {SDL_SCANCODE_SEMICOLON, false};
    case ':': return {SDL_SCANCODE_SEMICOLON, true};
    case '\'': return {SDL_SCANCODE_APOSTROPHE, false};
    case '@': return {SDL_SCANCODE_APOSTROPHE, true};
    case '#': return {SDL_SCANCODE_GRAVE, false};
    case '~': return {SDL_SCANCODE_GRAVE, true};
    case '\\': return {SDL_SCANCODE_BACKSLASH, false};
    case '|': return {SDL_SCANCODE_BACKSLASH, true};
    case ',': return {SDL_SCANCODE_COMMA, false};
    case '<': return {SDL_SCANCODE_COMMA, true};
    case '.': return {SDL_SCANCODE_PERIOD, false};
    case '>': return {SDL_SCANCODE_PERIOD, true};
    case '/': return {SDL_SCANCODE_SLASH, false};
    case '?': return {SDL_SCANCODE_SLASH, true};
    case ' ': return {SDL_SCANCODE_SPACE, false};
    default: return {};
  }
}

// Where the game's pointer is and how fast it moves: from the game when it told us how to
// ask, else from our own estimate.
void QueryPointer(int* x, int* y, int* divX, int* divY) {
  *divX = 1;
  *divY = 1;
  if (gScript.pointer != nullptr && gScript.pointer(x, y, divX, divY)) {
    *divX = std::max(*divX, 1);
    *divY = std::max(*divY, 1);
    return;
  }
  *x = gScript.estimateX;
  *y = gScript.estimateY;
  *divX = 1;
  *divY = 1;
}

// One step towards a screen position; true once there (or when the pointer will not move:
// clipped, or not read at all).
bool StepMoveTo(int targetX, int targetY, int64_t now) {
  int x = 0, y = 0, divX = 1, divY = 1;
  QueryPointer(&x, &y, &divX, &divY);
  if (x == targetX && y == targetY) return true;
  if (gScript.attempts >= kMoveAttempts) return true;
  if (gScript.attempts > 0 && x == gScript.lastX && y == gScript.lastY) return true;
  gScript.lastX = x;
  gScript.lastY = y;
  ++gScript.attempts;
  FeedMotion((targetX - x) * divX, (targetY - y) * divY);
  Await(Device::kMouse, now);
  return false;
}

// ---- the game's verbs ----------------------------------------------------------------------

// The names the test build's script hands to the game.
constexpr std::string_view kGameVerbs[] = {"place", "strike", "plan", "computer"};

// Hands a game verb to the game's hook; true when the step is over (carried out, refused, or
// given up on after kScriptGameVerbWaitMs of "not now").
bool StepGameVerb(const ScriptCommand& cmd, int64_t now) {
  if (gScript.game == nullptr) {
    std::fprintf(stderr, "%s:%d: the game takes no script verbs now; \"%s\" is skipped\n", gScript.name.c_str(),
                 cmd.line, cmd.text.c_str());
    return true;
  }
  if (gScript.phase++ == 0) gScript.gameVerbEnd = now + kScriptGameVerbWaitMs;
  const bool over = gScript.game(cmd.text.c_str()) != kGameVerbNotNow;
  // Time spent waiting for the game counts in the script's clock, as an "until" does.
  if (over || now >= gScript.gameVerbEnd) gScript.scriptMs += now - gScript.stepStart;
  if (over) return true;
  if (now >= gScript.gameVerbEnd) {
    std::fprintf(stderr, "%s:%d: the game did not take \"%s\" within %lld ms; it is skipped\n",
                 gScript.name.c_str(), cmd.line, cmd.text.c_str(), static_cast<long long>(kScriptGameVerbWaitMs));
    return true;
  }
  gScript.waitUntil = now + kScriptUntilPollMs;
  return false;
}

// ---- the steps: one handler an operation ---------------------------------------------------
//
// Each carries out the next step of its command and answers true when the command is done;
// gScript.phase counts the steps already taken within the command.

bool StepNothing(const ScriptCommand&, int64_t) { return true; }

bool StepWait(const ScriptCommand& cmd, int64_t) {
  if (gScript.phase++ == 0) {
    gScript.waitUntil = gScript.stepStart + cmd.a;
    gScript.scriptMs += cmd.a;
    return false;
  }
  return true;
}

// Nothing is fed: the step ends once the game reads the pointer, which its main loop does and
// its start-up does not.
bool StepReady(const ScriptCommand&, int64_t now) {
  if (gScript.phase++ == 0) {
    Await(Device::kMouse, now, kScriptReadyTimeoutMs);
    return false;
  }
  return true;
}

bool StepMove(const ScriptCommand& cmd, int64_t now) {
  if (gScript.phase++ == 0) {
    FeedMotion(cmd.a, cmd.b);
    Await(Device::kMouse, now);
    return false;
  }
  return true;
}

// moveto and click: phase 0 starts the approach, 1 repeats it until there, 2 presses, 3 releases.
bool StepPoint(const ScriptCommand& cmd, int64_t now) {
  int& phase = gScript.phase;
  if (phase == 0) {
    gScript.attempts = 0;
    gScript.lastX = -1;
    gScript.lastY = -1;
    phase = 1;
  }
  if (phase == 1) {
    if (!StepMoveTo(cmd.a, cmd.b, now)) return false;
    if (cmd.op == ScriptOp::kMoveTo) return true;
    phase = 2;
  }
  if (phase == 2 || phase == 3) {
    FeedButton(0, phase == 2);
    Await(Device::kMouse, now);
    ++phase;
    return false;
  }
  return true;
}

bool StepButton(const ScriptCommand& cmd, int64_t now) {
  if (gScript.phase++ == 0) {
    FeedButton(cmd.a, cmd.op == ScriptOp::kDown);
    Await(Device::kMouse, now);
    return false;
  }
  return true;
}

// key: down, then up, each read by the game before the next.
bool StepKey(const ScriptCommand& cmd, int64_t now) {
  if (gScript.phase < 2) {
    FeedKey(cmd.scancode, gScript.phase == 0);
    Await(Device::kKeyboard, now);
    ++gScript.phase;
    return false;
  }
  return true;
}

// keydown, keyup: the one change.
bool StepKeyChange(const ScriptCommand& cmd, int64_t now) {
  if (gScript.phase++ == 0) {
    FeedKey(cmd.scancode, cmd.op == ScriptOp::kKeyDown);
    Await(Device::kKeyboard, now);
    return false;
  }
  return true;
}

bool StepText(const ScriptCommand& cmd, int64_t now) {
  int& phase = gScript.phase;
  const size_t index = static_cast<size_t>(phase / 2);
  if (index >= cmd.text.size()) return true;
  const uint8_t ch = static_cast<uint8_t>(cmd.text[index]);
  const Typing typing = TypingOf(ch);
  if (phase % 2 == 0) {
    // Shift goes down with the key, so that the one poll that sees the key sees both.
    if (typing.shift) FeedKey(SDL_SCANCODE_LSHIFT, true);
    FeedKey(typing.scancode, true);
    FeedText(ch);
  } else {
    FeedKey(typing.scancode, false);
    if (typing.shift) FeedKey(SDL_SCANCODE_LSHIFT, false);
  }
  Await(Device::kKeyboard, now);
  ++phase;
  return false;
}

bool StepShot(const ScriptCommand& cmd, int64_t) {
  if (gScript.observer != nullptr) gScript.observer(cmd.text.c_str());
  if (gScript.shot != nullptr) {
    gScript.shot(cmd.text.c_str());
#ifdef TEEMARK_TEST_BUILD
    // "SHOT <file>": where a shot falls among the lines the game prints, for the tests that
    // take a shot on a cue and read what it should show from the lines before it.
    std::printf("SHOT %s\n", cmd.text.c_str());
    std::fflush(stdout);
#endif
  } else if (!gScript.warnedNoShot) {
    gScript.warnedNoShot = true;
    std::fprintf(stderr, "%s:%d: no screenshot hook is registered; \"shot %s\" is skipped\n", gScript.name.c_str(),
                 cmd.line, cmd.text.c_str());
  }
  return true;
}

bool StepQuit(const ScriptCommand&, int64_t) {
  gScript.quit = true;
  return true;
}

// A script that sets a situation up and leaves the rest to a person (or to xdotool). The mouse
// the game holds is handed over as the game would have taken it from a person: while the script
// drove, the window never went into relative mode, and without it the real pointer stops at the
// display's edge and leaves the window (a swing's sweep came through cut short or not at all).
bool StepRelease(const ScriptCommand&, int64_t) {
  gScript.active = false;
  gScript.pc = gScript.commands.size();
  if (gDev.mouseAcquired) SetRelativeMouseMode(RelativeWanted());
  return true;
}

// A raise no earlier cue step took, even one that came before the script got here (a screen that
// starts its show before the script's first step); the step takes them all.
bool StepCue(const ScriptCommand& cmd, int64_t now) {
  Script::Cue& cue = gScript.cues[cmd.text];
  if (gScript.phase++ == 0) gScript.untilEnd = now + cmd.a;
  if (cue.raised > cue.taken || now >= gScript.untilEnd) {
    if (cue.raised == cue.taken) {
      std::fprintf(stderr, "%s:%d: cue %s not raised within %d ms\n", gScript.name.c_str(), cmd.line, cmd.text.c_str(),
                   cmd.a);
    }
    cue.taken = cue.raised;
    gScript.scriptMs += now - gScript.stepStart;
    return true;
  }
  // Looked at again at the next pump or read of the input a millisecond on.
  gScript.waitUntil = now + 1;
  return false;
}

// An idle pass that began after this step did: the step begins at a pump, and a pass begins with
// one, so the pass counted is one that has pumped since.
bool StepSettle(const ScriptCommand& cmd, int64_t now) {
  if (gScript.phase++ == 0) {
    gScript.untilEnd = now + cmd.a;
    gScript.settlePump = gPumps;
    gScript.settled = false;
  }
  if (gScript.settled || now >= gScript.untilEnd) {
    if (!gScript.settled) {
      std::fprintf(stderr, "%s:%d: the program did not settle within %d ms\n", gScript.name.c_str(), cmd.line, cmd.a);
    }
    gScript.scriptMs += now - gScript.stepStart;
    return true;
  }
  gScript.waitUntil = now + 1;
  return false;
}

// A wait whose end the test decides (it makes the file once the program has shown what it waits
// for), so that a slow machine waits longer and a fast one not at all.
bool StepUntil(const ScriptCommand& cmd, int64_t now) {
  if (gScript.phase++ == 0) gScript.untilEnd = now + cmd.a;
  std::error_code ignored;
  if (now >= gScript.untilEnd || std::filesystem::exists(cmd.text, ignored)) {
    gScript.scriptMs += now - gScript.stepStart;
    return true;
  }
  gScript.waitUntil = std::min(now + kScriptUntilPollMs, gScript.untilEnd);
  return false;
}

// The hand's thread: each line's report made at its time on the hand's clock (the block's waits
// summed from `startTick`), whatever the game does meanwhile; the report waits for the game's
// next pump as a real one waits in the X server's connection.
void PlayHand(std::vector<ScriptCommand> block, uint32_t window, uint32_t startTick) {
  size_t last = block.size();
  for (size_t i = 0; i < block.size(); ++i) {
    if (block[i].op != ScriptOp::kWait) last = i;
  }
  auto due = std::chrono::steady_clock::now();
  uint32_t elapsed = 0;
  for (size_t i = 0; i < block.size(); ++i) {
    const ScriptCommand& line = block[i];
    if (line.op == ScriptOp::kWait) {
      due += std::chrono::milliseconds(line.a);
      elapsed += static_cast<uint32_t>(line.a);
      continue;
    }
    {
      std::unique_lock<std::mutex> lock(gHand.mutex);
      if (gHand.wake.wait_until(lock, due, [] { return gHand.stop; })) break;
    }
    SDL_Event event{};
    const uint32_t which = i == last ? kHandMouseLast : kHandMouse;
    if (line.op == ScriptOp::kMove) {
      event.type = SDL_MOUSEMOTION;
      event.motion.windowID = window;
      event.motion.which = which;
      event.motion.xrel = line.a;
      event.motion.yrel = line.b;
    } else {
      const bool down = line.op == ScriptOp::kDown;
      event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      event.button.windowID = window;
      event.button.which = which;
      event.button.button = line.a == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
      event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      event.button.clicks = 1;
    }
    const std::lock_guard<std::mutex> lock(gHand.mutex);
    gHand.reports.push_back(HandReport{event, startTick + elapsed});
  }
  gHand.playing = false;
}

// Starts the block's hand and goes on at once; a hand still playing is waited for first, its time
// counted as an "until"'s.
bool StepHand(const ScriptCommand& cmd, int64_t now) {
  if (gHand.playing) {
    gScript.waitUntil = now + 1;
    return false;
  }
  gScript.scriptMs += now - gScript.stepStart;
  if (gHand.thread.joinable()) gHand.thread.join();
  if (gHand.window == 0 || cmd.block.empty()) {
    std::fprintf(stderr, "%s:%d: no window for a hand to move in, or nothing for it to do; the hand is skipped\n",
                 gScript.name.c_str(), cmd.line);
    return true;
  }
  InstallEventTimes(true);
  gHand.startTick = os::GetTickCount();
  gHand.startScript = gScript.scriptMs;
  gHand.lastStamp = 0;
  gHand.played = true;
  gHand.stop = false;
  gHand.playing = true;
  gHand.thread = std::thread(PlayHand, cmd.block, gHand.window, gHand.startTick);
  return true;
}

using StepHandler = bool (*)(const ScriptCommand&, int64_t);

// By ScriptOp, in its order.
constexpr StepHandler kStepHandlers[] = {
    StepNothing,    // kNone
    StepWait,       // kWait
    StepReady,      // kReady
    StepPoint,      // kMoveTo
    StepMove,       // kMove
    StepButton,     // kDown
    StepButton,     // kUp
    StepPoint,      // kClick
    StepKey,        // kKey
    StepKeyChange,  // kKeyDown
    StepKeyChange,  // kKeyUp
    StepText,       // kText
    StepShot,       // kShot
    StepQuit,       // kQuit
    StepRelease,    // kRelease
    StepUntil,      // kUntil
    StepCue,        // kCue
    StepSettle,     // kSettle
    StepGameVerb,   // kGame
    StepHand,       // kHand
    StepNothing,    // kEnd
};
static_assert(std::size(kStepHandlers) == static_cast<size_t>(ScriptOp::kEnd) + 1);

bool Step(const ScriptCommand& cmd, int64_t now) {
  const size_t op = static_cast<size_t>(cmd.op);
  return op < std::size(kStepHandlers) ? kStepHandlers[op](cmd, now) : true;
}

void AdvanceScript() {
  EnsureScriptLoaded();
  if (!gScript.active || gScript.busy) return;
  gScript.busy = true;
  const int64_t now = ScriptNow();
  while (gScript.pc < gScript.commands.size()) {
    if (!AwaitOver(now)) break;
    gScript.awaiting = Device::kNone;
    if (now < gScript.waitUntil) break;
    if (Step(gScript.commands[gScript.pc], now)) {
      ++gScript.pc;
      gScript.phase = 0;
      gScript.stepStart = now;
    }
  }
  gScript.busy = false;
}

// ---- parsing ------------------------------------------------------------------------------

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// '#' starts a comment at the start of a line or after a blank, so "text a#b" keeps its '#'.
std::string_view StripComment(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

bool ParseInt(std::string_view word, int64_t low, int64_t high, int32_t* out) {
  int64_t value = 0;
  const char* first = word.data();
  const char* last = word.data() + word.size();
  if (first != last && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || first == last) return false;
  if (value < low || value > high) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char ca = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    const char cb = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (ca != cb) return false;
  }
  return true;
}

int ScancodeFromName(std::string_view name) {
  const std::string text(name);
  SDL_Scancode scancode = SDL_GetScancodeFromName(text.c_str());
  if (scancode == SDL_SCANCODE_UNKNOWN) {
    const SDL_Keycode key = SDL_GetKeyFromName(text.c_str());
    if (key != SDLK_UNKNOWN) scancode = SDL_GetScancodeFromKey(key);
  }
  return scancode;
}

}  // namespace

// ---- key codes ----------------------------------------------------------------------------

uint8_t DikFromScancode(int scancode) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kDikTable[static_cast<size_t>(scancode)];
}

// ---- devices ------------------------------------------------------------------------------

bool Init() {
  EnsureScriptLoaded();
  gDev.exist = true;
  return true;
}

void Shutdown() {
  gHand.Stop();
  ClearKeyPresses();
  UnacquireKeyboard();
  UnacquireMouse();
  gDev.exist = false;
}

bool DevicesExist() { return gDev.exist; }

bool AcquireKeyboard() {
  if (!gDev.exist || !HasFocus()) return false;
  gDev.keyboardAcquired = true;
  return true;
}

void UnacquireKeyboard() { gDev.keyboardAcquired = false; }

bool AcquireMouse() {
  if (!gDev.exist || !HasFocus()) return false;
  if (!gDev.mouseAcquired) {
    gDev.mouseAcquired = true;
    gDev.immediate.x = gDev.immediate.y = gDev.immediate.z = 0;
    SetRelativeMouseMode(RelativeWanted());
  }
  return true;
}

void UnacquireMouse() {
  if (!gDev.mouseAcquired) return;
  gDev.mouseAcquired = false;
  ClearMouseBuffer();
  SetRelativeMouseMode(false);
}

bool KeyboardAcquired() { return gDev.keyboardAcquired; }
bool MouseAcquired() { return gDev.mouseAcquired; }

Status GetKeyboardState(std::span<uint8_t, kKeyCount> state) {
  AdvanceScript();
  if (!gDev.exist) return Status::kNoDevice;
  if (!gDev.keyboardAcquired) return Status::kNotAcquired;
  if (!HasFocus()) {
    gDev.keyboardAcquired = false;
    return Status::kInputLost;
  }
  std::copy(gDev.keys.begin(), gDev.keys.end(), state.begin());
  for (uint32_t k = 0; k < kKeyCount; ++k) {
    if (gDev.upAfterRead[k] != 0) gDev.keys[k] = 0;
  }
  gDev.unread.fill(0);
  gDev.upAfterRead.fill(0);
  NoteRead(Device::kKeyboard);
  return Status::kOk;
}

bool TakeKeyPress(KeyPress* press) {
  if (!gDev.exist || !gDev.keyboardAcquired || !HasFocus() || gDev.pressCount == 0) return false;
  *press = gDev.presses[gDev.pressHead];
  gDev.pressHead = (gDev.pressHead + 1) % gDev.presses.size();
  --gDev.pressCount;
  return true;
}

void DropKeyPresses() {
  gDev.pressHead = 0;
  gDev.pressCount = 0;
}

bool SetMouseBufferSize(uint32_t records) {
  if (records == 0 || records > kMouseBufferCapacity) return false;
  // Keep the newest records that still fit.
  while (gDev.ringCount > records) {
    gDev.ringHead = (gDev.ringHead + 1) % kMouseBufferCapacity;
    --gDev.ringCount;
  }
  gDev.bufferSize = records;
  return true;
}

Status GetMouseData(std::span<MouseRecord> out, uint32_t* count) {
  AdvanceScript();
  *count = 0;
  if (!gDev.exist) return Status::kNoDevice;
  if (!gDev.mouseAcquired) return Status::kNotAcquired;
  if (!HasFocus()) {
    UnacquireMouse();
    return Status::kInputLost;
  }
  const uint32_t wanted = static_cast<uint32_t>(std::min<size_t>(out.size(), kMouseBufferCapacity));
  const uint32_t n = std::min(wanted, gDev.ringCount);
  for (uint32_t i = 0; i < n; ++i) {
    out[i] = gDev.ring[gDev.ringHead];
    gDev.ringHead = (gDev.ringHead + 1) % kMouseBufferCapacity;
  }
  gDev.ringCount -= n;
  *count = n;
  NoteRead(Device::kMouse);
  if (gDev.overflow) {
    gDev.overflow = false;
    return Status::kBufferOverflow;
  }
  return Status::kOk;
}

Status GetMouseState(MouseState* state) {
  AdvanceScript();
  *state = MouseState{};
  if (!gDev.exist) return Status::kNoDevice;
  if (!gDev.mouseAcquired) return Status::kNotAcquired;
  if (!HasFocus()) {
    UnacquireMouse();
    return Status::kInputLost;
  }
  *state = gDev.immediate;
  gDev.immediate.x = gDev.immediate.y = gDev.immediate.z = 0;
  NoteRead(Device::kMouse);
  return Status::kOk;
}

uint32_t MouseButtonPresses() {
  AdvanceScript();
  return gDev.buttonPresses;
}

bool ReadTypedChar(uint8_t* ch) {
  AdvanceScript();
  if (gDev.typedCount == 0) return false;
  *ch = gDev.typed[gDev.typedHead];
  gDev.typedHead = (gDev.typedHead + 1) % gDev.typed.size();
  --gDev.typedCount;
  return true;
}

bool HasFocus() {
  EnsureScriptLoaded();
  if (gScript.active || IsHeadless()) return true;
  return gDev.focused;
}

void SetRelativeMouseMode(bool on) {
  if (gScript.active || IsHeadless() || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);  // unsupported drivers just refuse
}

void SetPointerFollowsSystem(bool on) {
  gDev.followSystem = on;
  gDev.placeFresh = false;
  if (gDev.mouseAcquired) SetRelativeMouseMode(RelativeWanted());
}

bool PointerFollowsSystem() { return gDev.followSystem && !gDev.rawWanted && !gScript.active; }

void SetRawMotion(bool on) {
  if (gDev.rawWanted == on) return;
  gDev.rawWanted = on;
  gDev.placeFresh = false;
  if (gDev.mouseAcquired) SetRelativeMouseMode(RelativeWanted());
}

bool TakePointerPlace(int* x, int* y) {
  if (!gDev.placeFresh || !PointerFollowsSystem()) return false;
  gDev.placeFresh = false;
  *x = gDev.placeX;
  *y = gDev.placeY;
  return true;
}

void SetPointerWarpHook(PointerWarpHook hook) { gDev.warp = hook; }

void WarpPointer(int x, int y) {
  if (!PointerFollowsSystem()) return;
  // What was reported before is stale: the pointer is put where the game wants it.
  gDev.placeFresh = false;
  gDev.placeX = x;
  gDev.placeY = y;
  if (gDev.warp != nullptr) gDev.warp(x, y);
}

// ---- events -------------------------------------------------------------------------------

void HandleEvent(const SDL_Event& event) {
  EnsureScriptLoaded();
  InstallEventTimes();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_WINDOWEVENT:
      // The script is the only keyboard and mouse, with the hand it moves.
      if (gScript.active && !FromHand(event)) return;
      Dispatch(event);
      break;
    default:
      break;
  }
}

int64_t ScriptClockMs() {
  if (!gScript.active) return -1;
  const int64_t now = ScriptNow();
  if (gScript.pc >= gScript.commands.size()) return gScript.scriptMs + std::max<int64_t>(0, now - gScript.stepStart);
  const ScriptCommand& cmd = gScript.commands[gScript.pc];
  if (cmd.op == ScriptOp::kWait && gScript.phase > 0) {
    const int64_t elapsed = std::clamp<int64_t>(now - gScript.stepStart, 0, cmd.a);
    return gScript.scriptMs - cmd.a + elapsed;
  }
  // An "until" adds its time only at its end; until then the clock runs on as in a wait.
  if ((cmd.op == ScriptOp::kUntil || cmd.op == ScriptOp::kCue || cmd.op == ScriptOp::kSettle) && gScript.phase > 0) {
    return gScript.scriptMs + std::clamp<int64_t>(now - gScript.stepStart, 0, gScript.untilEnd - gScript.stepStart);
  }
  return gScript.scriptMs;
}

void PumpScript() {
  ++gPumps;
  AdvanceScript();
#ifdef TEEMARK_TEST_BUILD
  TracePointer();
#endif
}

// ---- the input script ---------------------------------------------------------------------

void SetScreenshotHook(ScreenshotHook hook) { gScript.shot = hook; }
void SetShotObserver(ScreenshotHook hook) { gScript.observer = hook; }
bool LayoutCheckWanted() {
  const char* wanted = std::getenv("TEEMARK_LAYOUT");
  return wanted != nullptr && *wanted != '\0' && *wanted != '0';
}
bool LayoutListAllWanted() { return std::getenv("TEEMARK_LAYOUT_ALL") != nullptr; }
void SetPointerQuery(PointerQuery query) { gScript.pointer = query; }
void SetGameVerbHook(GameVerbHook hook) { gScript.game = hook; }

bool IsGameVerb(std::string_view verb) {
#ifdef TEEMARK_TEST_BUILD
  for (const std::string_view name : kGameVerbs) {
    if (EqualsNoCase(verb, name)) return true;
  }
#else
  static_cast<void>(verb);
  static_cast<void>(kGameVerbs);
#endif
  return false;
}

void RaiseScriptCue(std::string_view name) {
  EnsureScriptLoaded();
  if (!gScript.active) return;
  const auto found = gScript.cues.find(name);
  if (found == gScript.cues.end()) {
    gScript.cues.emplace(std::string(name), Script::Cue{1, 0});
  } else {
    ++found->second.raised;
  }
#ifdef TEEMARK_TEST_BUILD
  std::printf("CUE %.*s\n", static_cast<int>(name.size()), name.data());
  if (gHand.played) std::printf("hand: cue %.*s %u\n", static_cast<int>(name.size()), name.data(), os::GetTickCount());
  std::fflush(stdout);
#endif
}

void SetHandWindow(uint32_t windowId) { gHand.window = windowId; }

size_t HandReportsWaiting() {
  const std::lock_guard<std::mutex> lock(gHand.mutex);
  return gHand.reports.size();
}

void FeedHand() {
#ifdef TEEMARK_TEST_BUILD
  std::vector<HandReport> reports;
  {
    const std::lock_guard<std::mutex> lock(gHand.mutex);
    reports.swap(gHand.reports);
  }
  // As SDL's X pump does with a real report: a raw motion's event is queued and then its time
  // noted; a button's time is noted and then its event queued. SDL_PushEvent runs the event
  // filter and watchers, so the report is marked and scaled as a real mouse's is.
  for (HandReport& report : reports) {
    const bool motion = report.event.type == SDL_MOUSEMOTION;
    if (!motion) NoteServerTime(ServerReport::kButton, report.time);
    if (SDL_PushEvent(&report.event) != 1) {
      std::fprintf(stderr, "the hand's report was not queued: %s\n", SDL_GetError());
      gTimes.buttonTimePending = false;
      continue;
    }
    if (motion) NoteServerTime(ServerReport::kRawMotion, report.time);
  }
#endif
}

void NoteIdlePass() {
  if (gScript.active && gPumps > gScript.settlePump) gScript.settled = true;
}

bool ScriptWantsQuit() {
  AdvanceScript();
  return gScript.quit;
}

bool ScriptActive() {
  EnsureScriptLoaded();
  return gScript.active;
}

bool ScriptFinished() { return gScript.active && gScript.pc >= gScript.commands.size(); }

namespace {

// ---- the script's verbs: a table of their words, operations and argument shapes --------------

// What a verb's line holds after the verb.
enum class Shape : uint8_t {
  kNothing,      // ready, quit, release
  kTime,         // wait, settle: milliseconds
  kNameAndTime,  // until, cue: a word, then a limit in milliseconds
  kPoint,        // moveto, click: a screen position
  kMotion,       // move: a relative motion
  kButton,       // down, up: left or right
  kKey,          // key, keydown, keyup: a key's name (the rest of the line)
  kText,         // text: the characters to type (the rest of the line)
  kRest,         // shot: a file name (the rest of the line)
};

struct VerbRule {
  std::string_view word;
  ScriptOp op;
  Shape shape;
  const char* usage;  // the error for a line of the wrong shape, where one message serves
};

constexpr VerbRule kVerbRules[] = {
    {"wait", ScriptOp::kWait, Shape::kTime, "wait takes one time in milliseconds (0 to 86400000)"},
    {"until", ScriptOp::kUntil, Shape::kNameAndTime,
     "until takes a file name and a time limit in milliseconds (0 to 86400000)"},
    {"cue", ScriptOp::kCue, Shape::kNameAndTime,
     "cue takes a cue's name and a time limit in milliseconds (0 to 86400000)"},
    {"settle", ScriptOp::kSettle, Shape::kTime, "settle takes a time limit in milliseconds (0 to 86400000)"},
    {"ready", ScriptOp::kReady, Shape::kNothing, "ready takes nothing"},
    {"moveto", ScriptOp::kMoveTo, Shape::kPoint, nullptr},
    {"click", ScriptOp::kClick, Shape::kPoint, nullptr},
    {"move", ScriptOp::kMove, Shape::kMotion, "move takes a relative motion: DX DY (-32768 to 32767)"},
    {"down", ScriptOp::kDown, Shape::kButton, nullptr},
    {"up", ScriptOp::kUp, Shape::kButton, nullptr},
    {"key", ScriptOp::kKey, Shape::kKey, nullptr},
    {"keydown", ScriptOp::kKeyDown, Shape::kKey, nullptr},
    {"keyup", ScriptOp::kKeyUp, Shape::kKey, nullptr},
    {"text", ScriptOp::kText, Shape::kText, "text needs the characters to type"},
    {"shot", ScriptOp::kShot, Shape::kRest, "shot needs a file name"},
    {"quit", ScriptOp::kQuit, Shape::kNothing, "quit takes nothing"},
    {"release", ScriptOp::kRelease, Shape::kNothing, "release takes nothing"},
#ifdef TEEMARK_TEST_BUILD
    {"hand", ScriptOp::kHand, Shape::kNothing, "hand takes nothing: its lines follow, up to end"},
    {"end", ScriptOp::kEnd, Shape::kNothing, "end takes nothing"},
#endif
};

constexpr int32_t kLongestWaitMs = 86400000;

// A line split for the handlers: its words (the verb first) and what follows the verb.
struct VerbLine {
  std::vector<std::string_view> words;
  std::string_view rest;
  std::string_view verb() const { return words[0]; }
  size_t args() const { return words.size() - 1; }
};

// Each handler fills the command's arguments or writes the error; false on an error.
bool ParseTime(const VerbLine& l, const VerbRule& rule, ScriptCommand* c, std::string* error) {
  if (l.args() != 1 || !ParseInt(l.words[1], 0, kLongestWaitMs, &c->a)) return *error = rule.usage, false;
  return true;
}

bool ParseNameAndTime(const VerbLine& l, const VerbRule& rule, ScriptCommand* c, std::string* error) {
  if (l.args() != 2 || !ParseInt(l.words[2], 0, kLongestWaitMs, &c->a)) return *error = rule.usage, false;
  c->text = std::string(l.words[1]);
  return true;
}

bool ParsePoint(const VerbLine& l, const VerbRule&, ScriptCommand* c, std::string* error) {
  const std::string verb(l.verb());
  if (l.args() != 2) return *error = verb + " takes a screen position: X Y", false;
  if (!ParseInt(l.words[1], 0, 639, &c->a) || !ParseInt(l.words[2], 0, 479, &c->b)) {
    return *error = verb + " needs X from 0 to 639 and Y from 0 to 479", false;
  }
  return true;
}

bool ParseMotion(const VerbLine& l, const VerbRule& rule, ScriptCommand* c, std::string* error) {
  if (l.args() != 2 || !ParseInt(l.words[1], -32768, 32767, &c->a) || !ParseInt(l.words[2], -32768, 32767, &c->b)) {
    return *error = rule.usage, false;
  }
  return true;
}

bool ParseButton(const VerbLine& l, const VerbRule&, ScriptCommand* c, std::string* error) {
  if (l.args() != 1) return *error = std::string(l.verb()) + " takes one button: left or right", false;
  if (EqualsNoCase(l.words[1], "left")) {
    c->a = 0;
  } else if (EqualsNoCase(l.words[1], "right")) {
    c->a = 1;
  } else {
    return *error = "unknown button \"" + std::string(l.words[1]) + "\" (left or right)", false;
  }
  return true;
}

bool ParseKey(const VerbLine& l, const VerbRule&, ScriptCommand* c, std::string* error) {
  const std::string name(l.rest);
  if (name.empty()) return *error = std::string(l.verb()) + " needs a key name (Escape, Return, Left, a, F1 ...)", false;
  const int scancode = ScancodeFromName(l.rest);
  if (scancode == SDL_SCANCODE_UNKNOWN) return *error = "unknown key name \"" + name + "\"", false;
  if (DikFromScancode(scancode) == 0) return *error = "the key \"" + name + "\" is not one the game can read", false;
  c->scancode = scancode;
  return true;
}

// The characters in Windows-1252, each one the game's keyboard can type.
bool ParseText(const VerbLine& l, const VerbRule& rule, ScriptCommand* c, std::string* error) {
  if (l.rest.empty()) return *error = rule.usage, false;
  std::vector<uint32_t> cps;
  if (!DecodeUtf8(l.rest, &cps)) return *error = "text is not valid UTF-8", false;
  for (const uint32_t cp : cps) {
    const uint8_t ch = Cp1252FromCodePoint(cp);
    if (ch == 0 || TypingOf(ch).scancode == SDL_SCANCODE_UNKNOWN) {
      char hex[16];
      std::snprintf(hex, sizeof(hex), "%04X", cp);
      return *error = "text holds a character the game's keyboard cannot type (U+" + std::string(hex) + ")", false;
    }
    c->text.push_back(static_cast<char>(ch));
  }
  return true;
}

bool ParseRest(const VerbLine& l, const VerbRule& rule, ScriptCommand* c, std::string* error) {
  if (l.rest.empty()) return *error = rule.usage, false;
  c->text = std::string(l.rest);
  return true;
}

bool ParseNothing(const VerbLine& l, const VerbRule& rule, ScriptCommand*, std::string* error) {
  if (l.args() != 0) return *error = rule.usage, false;
  return true;
}

using VerbHandler = bool (*)(const VerbLine&, const VerbRule&, ScriptCommand*, std::string*);

// By Shape, in its order.
constexpr VerbHandler kShapeHandlers[] = {ParseNothing, ParseTime, ParseNameAndTime, ParsePoint, ParseMotion,
                                          ParseButton,  ParseKey,  ParseText,        ParseRest};
static_assert(std::size(kShapeHandlers) == static_cast<size_t>(Shape::kRest) + 1);

}  // namespace

bool ParseScriptLine(std::string_view line, ScriptCommand* command, std::string* error) {
  *command = ScriptCommand{};
  const std::string_view body = Trim(StripComment(line));
  if (body.empty()) return true;
  VerbLine l{Words(body), {}};
  // The rest of the line after the command word, for names and texts that hold blanks.
  l.rest = Trim(body.substr(l.verb().size()));
  for (const VerbRule& rule : kVerbRules) {
    if (!EqualsNoCase(l.verb(), rule.word)) continue;
    if (!kShapeHandlers[static_cast<size_t>(rule.shape)](l, rule, command, error)) {
      *command = ScriptCommand{};
      return false;
    }
    command->op = rule.op;
    return true;
  }
  if (IsGameVerb(l.verb())) {
    command->op = ScriptOp::kGame;
    command->text = std::string(body);
    return true;
  }
  *error = "unknown command \"" + std::string(l.verb()) + "\"";
  return false;
}

bool LoadScript(std::string_view text, std::string_view name) {
  gHand.Stop();
  gScript.loaded = true;
  gScript.active = true;
  gScript.quit = false;
  gScript.name = std::string(name);
  gScript.commands.clear();
  gScript.pc = 0;
  gScript.phase = 0;
  gScript.stepStart = 0;
  gScript.waitUntil = 0;
  gScript.untilEnd = 0;
  gScript.cues.clear();
  gScript.scriptMs = 0;
  gScript.awaiting = Device::kNone;
  gScript.estimateX = 320;
  gScript.estimateY = 240;
  bool clean = true;
  int lineNumber = 0;
  size_t pos = 0;
  // A hand's block gathers its lines until its "end"; only a hand's own moves belong there.
  std::optional<ScriptCommand> hand;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    ++lineNumber;
    ScriptCommand command;
    std::string error;
    if (!ParseScriptLine(line, &command, &error)) {
      // Reported below.
    } else if (command.op == ScriptOp::kNone) {
      // A blank line or a comment.
    } else if (hand && command.op == ScriptOp::kEnd) {
      gScript.commands.push_back(std::move(*hand));
      hand.reset();
    } else if (hand && (command.op == ScriptOp::kMove || command.op == ScriptOp::kDown ||
                        command.op == ScriptOp::kUp || command.op == ScriptOp::kWait)) {
      command.line = lineNumber;
      hand->block.push_back(std::move(command));
    } else if (hand) {
      error = "a hand moves, presses, lets go and waits only (move, down, up, wait) before its end";
    } else if (command.op == ScriptOp::kEnd) {
      error = "end without a hand before it";
    } else {
      command.line = lineNumber;
      if (command.op == ScriptOp::kHand) {
        hand = std::move(command);
      } else {
        gScript.commands.push_back(std::move(command));
      }
    }
    if (!error.empty()) {
      std::fprintf(stderr, "%s:%d: %s; the line is skipped: %.*s\n", gScript.name.c_str(), lineNumber,
                   error.c_str(), static_cast<int>(Trim(line).size()), Trim(line).data());
      clean = false;
    }
    if (end == text.size()) break;
    pos = end + 1;
  }
  if (hand) {
    std::fprintf(stderr, "%s:%d: the hand has no end; it is skipped with its lines\n", gScript.name.c_str(),
                 hand->line);
    clean = false;
  }
  return clean;
}

bool LoadScriptFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: the input script cannot be read; keyboard and mouse stay idle\n", path);
    LoadScript("", path);
    return false;
  }
  std::ostringstream content;
  content << file.rdbuf();
  return LoadScript(content.str(), path);
}

const std::vector<ScriptCommand>& ScriptCommands() { return gScript.commands; }

// ---- tests --------------------------------------------------------------------------------

// Joins the tests' one reset of every module (platform/statereset.h).
const StateResetThreads kPlatformInputThreads([] { gHand.Stop(); });
const StateReset kPlatformInputReset(kStateLayerPlatform, [] {
  gHand.Stop();
  gHand.window = 0;
  gHand.lastStamp = 0;
  gHand.played = false;
  gDev = Devices{};
  gTimes.notes.fill({});
  gTimes.nextMark = 0;
  gTimes.installed = false;
  gTimes.lastMotion = -1;
  gTimes.buttonTimePending = false;
  gTimes.haveOffset = false;
  gScript = Script{};
  gScript.loaded = true;  // tests load their scripts themselves
  gKeyboardReads = 0;
  gMouseReads = 0;
  gPumps = 0;
});

void SetHeadlessForTests(bool headless) { gDev.headlessOverride = headless ? 1 : 0; }

}  // namespace in
