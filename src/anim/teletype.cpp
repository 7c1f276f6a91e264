#include "anim/teletype.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "anim/animservices.h"
#include "anim/preview.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/services.h"
#include "display/draw.h"
#include "display/font.h"
#include "platform/input.h"
#include "platform/system.h"
#include "core/lessonstate.h"
#include "sound/manager.h"
#include "window/winclasses.h"
#include "window/winlooks.h"
#include "window/winloop.h"
#include "platform/statereset.h"

namespace {

// A teletype window's command (message 273) to itself: type on, once a pass of the main loop.
constexpr u16 kTtyCmdStep = 3;

struct TeletypeChannel {
  std::array<char, kTtyTextSize> text{};
  std::array<std::array<char, kTtyLineSize>, kTtyLines> lines{};
  u32 read = 0;  // index into the text
  u16 lineCount = kTtyLines;
  u32 startTime = 0;
  u32 nextTime = 0;
  u16 atLineStart = 0;
  u16 waiting = 0;
  u16 idle = 1;
  u16 column = 0;
  u16 lineWidth = 0;
  u16 width = 0;
  WindowID windowId = 0;
  u32 wordDelay = 0;
  u32 pause = 0;
  u16 held = 0;  // the oldest lines that stay at the top when the rest scroll
};

std::array<TeletypeChannel, kTtyChannelCount> g_channels{};
u32 g_speechEnd = 0;  // 0: no speech
std::array<char, kTtyWordBufferSize> g_wordBuffer{};
// The lesson talk's words have all been typed since its text was loaded: its script cue is
// raised once a talk.
bool g_talkTypedOut = false;

constexpr u32 kTicksPerMs = 1193;
constexpr u16 kForceScroll = 32767;

// The channel windows and the windows whose pictures lie behind them.
constexpr WindowID kWidChannel0 = 1227;
constexpr WindowID kWidChannel1 = 1225;
constexpr WindowID kWidChannel2 = 1226;
constexpr WindowID kWidChannel3 = 297;
constexpr WindowID kWidChannel4 = 1279;
constexpr WindowID kWidFlyBy = 290;
constexpr WindowID kWidPanel = 1237;
constexpr WindowID kWidPanel4 = 1221;
constexpr WindowID kWidLessonPanel = 1224;
constexpr WindowID kWidLessonNext = 1280;
constexpr u8 kLessonKindTalk = 4;
constexpr u8 kTalkChannel = 1;  // the lesson step's words, in kWidChannel1

void Configure(u8 channel, u16 width, WindowID wid, u32 wordDelay, u32 pause) {
  TeletypeChannel& c = g_channels[channel];
  c.lineCount = kTtyLines;
  c.held = 0;
  c.width = width;
  c.windowId = wid;
  c.wordDelay = wordDelay;
  c.pause = pause;
  c.idle = 1;
}

TeletypeChannel* Channel(u8 channel) {
  return channel < kTtyChannelCount ? &g_channels[channel] : nullptr;
}

u32 Now() { return SysGetTicks32(); }

// 1 while the speech's end has not yet passed.
bool SpeechPlays() { return TtyIsSpeechDone() == 0; }

u16 CharWidth(char c) {
  const char text[2] = {c, '\0'};
  u16 width = 0;
  u16 height = 0;
  ScrGetTextExtent(text, &width, &height);
  return width;
}

bool EndsWord(char c) {
  return c == '\0' || c == ' ' || c == '-' || c == '\\' || c == '#' || c == '~' || c == '\n';
}

char* CurrentLine(TeletypeChannel& c) { return c.lines[kTtyLines - 1].data(); }

void Append(TeletypeChannel& c, const char* from, u32 count) {
  char* line = CurrentLine(c);
  const u32 length = static_cast<u32>(std::strlen(line));
  count = std::min<u32>(count, kTtyLineSize - 1 - length);
  std::memcpy(line + length, from, count);
  line[length + count] = '\0';
  c.column = static_cast<u16>(length + count);
}

void Scroll(TeletypeChannel& c) {
  // Held lines move up with the rest until they reach the top; from then on the line after
  // them is the one that goes.
  const u16 from = c.lines[0][0] != '\0' ? std::min<u16>(c.held, kTtyLines - 1) : 0;
  for (u16 i = from; i + 1 < kTtyLines; ++i) c.lines[i] = c.lines[i + 1];
  c.lines[kTtyLines - 1].fill('\0');
  c.column = 0;
  c.lineWidth = 0;
  c.atLineStart = 1;
}

// One item at the read position: a control, a space or hyphen, or a whole word. False when the
// text has ended.
bool ShowNextItem(TeletypeChannel& c) {
  const char* text = c.text.data();
  const char at = text[c.read];
  if (at == '\0') return false;
  if (at == '~') {
    c.waiting = 1;
    ++c.read;
    c.nextTime += c.pause;
    return true;
  }
  if (at == '#') {
    const char* close = std::strchr(text + c.read + 1, '#');
    if (close == nullptr) {
      // A timing without its closing mark would run to the end: the text ends here.
      c.read = static_cast<u32>(std::strlen(text));
      return false;
    }
    const long milliseconds = std::strtol(text + c.read + 1, nullptr, 10);
    c.nextTime = static_cast<u32>(std::max(milliseconds, 0L) * kTicksPerMs);
    c.read = static_cast<u32>(close - text) + 1;
    c.waiting = 1;
    return true;
  }
  c.nextTime += c.wordDelay;
  if (at == '\\') {
    ++c.read;
    c.lineWidth = kForceScroll;
    return true;
  }
  if (at == ' ' || at == '-' || at == '\n') {
    if (at != '-' && c.atLineStart) {
      ++c.read;
      return true;
    }
    c.atLineStart = 0;
    const char shown = at == '\n' ? ' ' : at;
    c.lineWidth = static_cast<u16>(std::min<u32>(c.lineWidth + CharWidth(shown), kForceScroll));
    if (c.lineWidth >= c.width || c.column + 1u >= kTtyLineSize) {
      c.lineWidth = std::max<u16>(c.lineWidth, static_cast<u16>(c.width + 1));
      return true;
    }
    Append(c, &shown, 1);
    ++c.read;
    return true;
  }
  // A word: its characters' widths, up to where it ends.
  const bool lineEmpty = c.column == 0;
  c.atLineStart = 0;
  u32 length = 0;
  u32 width = c.lineWidth;
  u32 fits = 0;  // the characters that fit on the line
  while (!EndsWord(text[c.read + length])) {
    width += CharWidth(text[c.read + length]);
    ++length;
    if (width < c.width && c.column + length < kTtyLineSize) fits = length;
  }
  if (fits == length) {
    c.lineWidth = static_cast<u16>(width);
    Append(c, text + c.read, length);
    c.read += length;
    return true;
  }
  if (lineEmpty && fits > 0) {
    // A word wider than a whole line would never fit: it is cut at the line's width and the
    // rest goes on the next line.
    Append(c, text + c.read, fits);
    c.read += fits;
    c.lineWidth = kForceScroll;
    return true;
  }
  if (lineEmpty) {
    // Not even one character fits an empty line: it is shown alone rather than waiting for ever.
    Append(c, text + c.read, 1);
    c.read += 1;
    c.lineWidth = kForceScroll;
    return true;
  }
  // The word waits for the next line.
  c.lineWidth = static_cast<u16>(std::min<u32>(std::max<u32>(width, c.width + 1u), kForceScroll));
  return true;
}

void Repaint(const TeletypeChannel& c) {
  if (c.windowId == 0 || !WinWindowIDExists(c.windowId)) return;
  WinSendMessageToWindowID(c.windowId, kWmPaint, 0, 0);
}

bool SameName(const char* a, size_t length, const char* b) {
  if (std::strlen(b) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Copies the part of the source window's picture that starts at (offsetX, offsetY) onto the
// target window. Nothing is drawn when the source window, its picture, or the part is missing.
void CopyBackground(WindowID source, u16 offsetX, u16 offsetY, WindowID target) {
  if (!WinWindowIDExists(source) || !WinWindowIDExists(target)) return;
  const WinHandle from = WinGetWinHandleFromWindowID(source);
  const WindowRecord& to = WinGetRecord(WinGetWinHandleFromWindowID(target));
  BitmapInfo picture;
  if (WinGetWindowImage(from, &picture) != kErrNone || picture.pixels == 0) return;
  const u16 bytes = WinFormatBytes(picture.format);
  if (bytes != ScrGetDrawBytesPerPixel()) return;
  if (offsetX >= picture.width || offsetY >= picture.height) return;
  const u32 need = static_cast<u32>(picture.width) * picture.height * bytes;
  if (MemGetSizeofMemoryBlock(picture.pixels) < need) return;
  const i16 w = static_cast<i16>(std::min<u32>(to.w, picture.width - offsetX));
  const i16 h = static_cast<i16>(std::min<u32>(to.h, picture.height - offsetY));
  const u8* pixels = nullptr;
  MemGetPointerFromID(picture.pixels, &pixels);
  ScrSourcePart part;
  part.x = static_cast<i16>(offsetX);
  part.y = static_cast<i16>(offsetY);
  part.rowWidth = static_cast<i16>(picture.width);
  ScrXYWH destination;
  destination.x = static_cast<i16>(to.x);
  destination.y = static_cast<i16>(to.y);
  destination.width = w;
  destination.height = h;
  ScrBlitBitmapPart(pixels, part, destination);
}

void DrawBackground(u8 channel, WindowID wid) {
  if (!LesIsLessonActive()) {
    if (EcbIsPlaying()) {
      CopyBackground(kWidFlyBy, 12, 214, wid);
    } else if (channel != 4) {
      CopyBackground(kWidPanel, 9, 16, wid);
    } else {
      CopyBackground(kWidPanel4, 221, 414, wid);
    }
    return;
  }
  // The lesson panel's talk and feedback windows stand at (24, 376) and (24, 440) of the
  // screen, over the panel (at 10, 368) from these points of its picture.
  if (channel == 1) CopyBackground(kWidLessonPanel, 14, 8, wid);
  if (channel == 2) CopyBackground(kWidLessonPanel, 14, 72, wid);
  if (channel == 0) CopyBackground(kWidPanel, 9, 16, wid);
}

void DrawText(u8 channel, WindowID wid, u8 colour) {
  const WindowRecord& window = WinGetRecord(WinGetWinHandleFromWindowID(wid));
  const u16 previous = ScrGetFont();
  ScrSetFont(kTtyFont);
  ScrSetTextColour(colour);
  ScrSetTextSecondColour(12);
  const TeletypeChannel& c = g_channels[channel];
  // The lines written so far run from the bottom line up (the newest is the last). The lesson
  // panel's two boxes show theirs from the window's top, as many of the newest as the window
  // holds, so that a single line stands at the top of its own box rather than at the foot of a
  // four-line window, in the box below; the hole preview's box too, whose lines stand under its
  // picture rather than at its foot with the box's upper half empty.
  u16 first = 0;
  const bool fromTop = channel == 1 || channel == 2 || channel == 3;
  if (fromTop) {
    while (first < kTtyLines && c.lines[first][0] == '\0') ++first;
    const u16 fits = static_cast<u16>(std::max<u16>(1, window.h / kTtyLineStep));
    first = static_cast<u16>(std::max<i32>(first, kTtyLines - fits));
  }
  for (u16 i = first; i < kTtyLines; ++i) {
    if (c.lines[i][0] == '\0') continue;
    const u16 row = fromTop ? static_cast<u16>(i - first) : i;
    ScrDrawTextLine(c.lines[i].data(), static_cast<i16>(window.x),
                    static_cast<i16>(window.y + row * kTtyLineStep), nullptr);
  }
  ScrSetFont(previous);
}

bool Shown(WindowID wid) { return WinWindowIDExists(wid) && WinIsWindowIDVisible(wid); }

}  // namespace

void TtyInitChannels() {
  Configure(0, 196, kWidChannel0, 59652, 596523);
  Configure(1, 143, kWidChannel1, 59652, 596523);
  Configure(2, 143, kWidChannel2, 10, 10);
  Configure(4, 196, kWidChannel4, 10, 10);
}

void TtyInitPreviewChannel() {
  Configure(3, 236, kWidChannel3, 10, 894784);
  g_channels[3].waiting = 0;
}

void TtyLoadChannelText(u8 channel, const char* fileName, const char* sectionName) {
  TeletypeChannel* c = Channel(channel);
  if (c == nullptr) return;
  if (channel == kTalkChannel) g_talkTypedOut = false;
  u32 write = 0;
  bool inside = false;
  FilStream* stream = nullptr;
  if (FilOpenStream(&stream, fileName, kFilRead) != kErrNone || stream == nullptr) {
    c->idle = 1;
    return;
  }
  c->text.fill('\0');
  char line[256];
  while (FilStreamGets(line, sizeof line, stream) != nullptr) {
    const char* open = std::strchr(line, '[');
    if (open != nullptr) {
      inside = false;
      const char* close = std::strchr(open + 1, ']');
      if (close == nullptr) continue;
      const size_t nameLength = static_cast<size_t>(close - open - 1);
      if (!SameName(open + 1, nameLength, sectionName)) continue;
      inside = true;
      // The word after "]" and one more character, up to the next space or newline.
      g_wordBuffer.fill('\0');
      if (close[1] != '\0') {
        const char* word = close + 2;
        size_t n = 0;
        while (word[n] != '\0' && word[n] != ' ' && word[n] != '\n' && n + 1 < kTtyWordBufferSize) {
          g_wordBuffer[n] = word[n];
          ++n;
        }
      }
      continue;
    }
    if (!inside) continue;
    // A section longer than the text keeps its first 2047 bytes.
    const size_t room = kTtyTextSize - 1 - write;
    const size_t n = std::min(std::strlen(line), room);
    std::memcpy(c->text.data() + write, line, n);
    write += static_cast<u32>(n);
  }
  FilCloseStream(stream);
  c->text[write] = '\0';
  if (write == 0) {
    // A section that gives no text leaves the channel idle rather than running over old text.
    c->idle = 1;
    return;
  }
  if (c->text[write - 1] == '\n') c->text[write - 1] = '\0';
  // Lines of an earlier text that were not cleared stay shown: the new words start on a line
  // of their own rather than run on after its last word without a space.
  if (CurrentLine(*c)[0] != '\0') Scroll(*c);
  c->column = 0;
  c->lineWidth = 0;
  c->atLineStart = 1;
  c->read = 0;
  c->waiting = 0;
  c->idle = 0;
  c->startTime = Now();
  c->nextTime = 0;
}

u16 TtyIsChannelIdle(u8 channel) {
  const TeletypeChannel* c = Channel(channel);
  return c == nullptr || c->idle ? 1 : 0;
}

i16 TtyUpdateChannel(u8 channel, MemHandle* speech) {
  CoreServiceSound();
  TeletypeChannel* c = Channel(channel);
  if (c == nullptr || c->idle) return SpeechPlays() ? kTtyTextDoneSpeaking : kTtyAllDone;
  const u32 elapsed = SysTicksSince32(Now(), c->startTime);
  // Both are offsets from the load: plain comparison of the two offsets is safe.
  if (c->waiting && elapsed <= c->nextTime) return kTtyRunning;
  c->waiting = 0;
  bool shown = false;
  bool ended = false;
  u32 guard = 0;
  // Words are measured in the channel's font.
  const u16 previousFont = ScrGetFont();
  ScrSetFont(kTtyFont);
  while (elapsed > c->nextTime && c->lineWidth <= c->width && guard++ < 4 * kTtyTextSize) {
    if (!ShowNextItem(*c)) {
      ended = true;
      break;
    }
    shown = true;
  }
  ScrSetFont(previousFont);
  if (!ended && c->text[c->read] == '\0') ended = true;
  c->waiting = 1;
  if (ended) {
    // The last words of the text are painted too.
    if (shown) Repaint(*c);
    if (SpeechPlays()) return kTtyTextDoneSpeaking;
    c->idle = 1;
    if (speech != nullptr && *speech != 0) {
      MemUnLockMemoryBlock(*speech);
      MemFreeMemory(speech);
    }
    return kTtyAllDone;
  }
  if (c->lineWidth > c->width) Scroll(*c);
  Repaint(*c);
  return SpeechPlays() ? kTtyRunning : kTtyRunningSpeechDone;
}

void TtyEndKeepingLines(u8 channel, bool hold) {
  TeletypeChannel* c = Channel(channel);
  if (c == nullptr) return;
  if (hold) {
    u16 shown = 0;
    for (const auto& line : c->lines) shown = static_cast<u16>(shown + (line[0] != '\0' ? 1 : 0));
    c->held = std::min<u16>(shown, kTtyLines - 1);
  }
  if (CurrentLine(*c)[0] != '\0') Scroll(*c);
  c->column = 0;
  c->lineWidth = 0;
  c->atLineStart = 1;
  c->idle = 1;
  g_speechEnd = 0;
  SndStopAllEffects();
}

void TtyClearChannel(u8 channel) {
  TeletypeChannel* c = Channel(channel);
  if (c == nullptr) return;
  TtyClearLines(channel);
  c->idle = 1;
  g_speechEnd = 0;
  SndStopAllEffects();
}

void TtyClearLines(u8 channel) {
  TeletypeChannel* c = Channel(channel);
  if (c == nullptr) return;
  c->held = 0;
  for (auto& line : c->lines) line.fill('\0');
  c->column = 0;
  c->lineWidth = 0;
  c->atLineStart = 1;
}

const char* TtyGetTextBuffer() { return g_wordBuffer.data(); }

void TtyFillChannelField(u8 channel, const char* field, const char* value) {
  TeletypeChannel* c = Channel(channel);
  if (c == nullptr || field == nullptr || field[0] == '\0' || value == nullptr) return;
  char* const text = c->text.data();
  const size_t read = std::min<size_t>(c->read, std::strlen(text));
  char* const at = std::strstr(text + read, field);
  if (at == nullptr) return;
  const std::string after = at + std::strlen(field);
  const std::string filled = std::string(text, at) + value + after;
  const size_t n = std::min<size_t>(filled.size(), kTtyTextSize - 1);
  std::memcpy(text, filled.data(), n);
  text[n] = '\0';
}

u32 TtyLoadTextFile(const char* fileName, MemHandle* block) {
  while (!TtyIsSpeechDone()) os::Sleep(1);
  if (*block != 0) {
    MemUnLockMemoryBlock(*block);
    MemFreeMemory(block);
  }
  int handle = -1;
  char name[1024];
  std::strncpy(name, fileName, sizeof name - 1);
  name[sizeof name - 1] = '\0';
  if (FilOpen(&handle, name, kFilRead) != kErrNone) return 0;
  const i32 length = FilLength(handle);
  if (length <= 0 ||
      MemAllocateMemory(static_cast<u32>(length), block, static_cast<void**>(nullptr), MID_GAME,
                        0) != kErrNone) {
    FilClose(handle);
    return 0;
  }
  u8* data = nullptr;
  MemGetPointerFromID(*block, &data);
  const i32 read = FilRead(handle, data, static_cast<u32>(length));
  FilClose(handle);
  if (read != length) {
    MemFreeMemory(block);
    return 0;
  }
  MemLockMemoryBlock(*block);
  return static_cast<u32>(length);
}

i32 TtyStartSpeech(u32 sampleCount, MemHandle* samples) {
  const u32 now = Now();
  g_speechEnd = now;
  if (sampleCount == 0) return 0;
  // A phrase of one part, ended by a part whose word is 0.
  SndSpeechPhrase phrase[2] = {};
  phrase[0].negativeBytes = -static_cast<i32>(sampleCount);
  if (samples != nullptr && *samples != 0) {
    const void* data = nullptr;
    MemGetPointerFromID(*samples, &data);
    phrase[0].data = data;
  }
  SndPlaySpeech(phrase, 0);
  // Two bytes a sample at 22050 a second, in milliseconds, then in ticks.
  const double milliseconds = static_cast<double>(sampleCount) * 2.0 / 22.05;
  const i32 duration = static_cast<i32>(milliseconds * 1193.0465);
  g_speechEnd = now + static_cast<u32>(duration);
  return duration;
}

u16 TtyIsSpeechDone() {
  if (g_speechEnd == 0) return 1;
  if (static_cast<i32>(Now() - g_speechEnd) > 0) {
    g_speechEnd = 0;
    return 1;
  }
  return 0;
}

i16 TtyWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam) {
  const WindowID wid = WinGetWindowIDFromWinHandle(hwnd);
  switch (msg) {
    case kWmPaint:
      switch (wid) {
        case kWidChannel0:
          TtyDrawChannel(0, wid, 20);
          return 0;
        case kWidChannel4:
          TtyDrawChannel(4, wid, 70);
          return 0;
        case kWidChannel3:
          TtyDrawChannel(3, wid, 20);
          return 0;
        case kWidChannel1:
        case kWidChannel2:
          // The two lesson channels share one panel: both backgrounds, then both texts.
          if (Shown(kWidChannel1)) DrawBackground(1, kWidChannel1);
          if (Shown(kWidChannel2)) DrawBackground(2, kWidChannel2);
          if (Shown(kWidChannel1)) DrawText(1, kWidChannel1, 20);
          if (Shown(kWidChannel2)) DrawText(2, kWidChannel2, 33);
          return 0;
        default:
          return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
      }
    case kWmDestroy:
    case kWmDisable:
    case kWmHide:
      WinRemoveDelayedMessages(hwnd, kWmCommand);
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    case kWmCommand:
      if (wParam == kTtyCmdStep) {
        if (WinIsWindowVisible(hwnd) && LesIsLessonActive()) {
          const u16 step = AnimGetServices().stepLessonText();
          WinRemoveDelayedMessages(hwnd, kWmCommand);
          const TeletypeChannel& talk = g_channels[kTalkChannel];
          const bool typedOut = talk.idle != 0 || talk.text[talk.read] == '\0';
          if (typedOut && !g_talkTypedOut) {
            // The roads' cue "talk": the talk stands whole in its window. The script's next
            // command runs at the next pump, so a talk that ends as its words do still moves on
            // only at the next pass: the talk is on the screen when the road looks at it.
            g_talkTypedOut = true;
            in::RaiseScriptCue("talk");
            WinPostDelayedMessage(0, hwnd, kWmCommand, kTtyCmdStep, 0);
            return 0;
          }
          if (step == kTtyAllDone) {
            // The talk is over: a talk step still current goes on to the next step. A step
            // that followed at once (a talk that does not wait) has its own end, and the swing
            // of a demonstration must not be stepped past from here.
            if (LesGetLessonKind() == kLessonKindTalk && WinWindowIDExists(kWidLessonNext)) {
              WinSendMessageToWindowID(kWidLessonNext, kWmLeftUp, 0, 0);
            }
            return 0;
          }
          // Once a pass of the main loop: the text advances as the loop runs.
          WinPostDelayedMessage(0, hwnd, kWmCommand, kTtyCmdStep, 0);
        }
        return 0;
      }
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
    default:
      return WinBitmapWindowProc(hwnd, msg, wParam, lParam);
  }
}

void TtyDrawChannel(u8 channel, WindowID wid, u8 colour) {
  if (channel >= kTtyChannelCount || !Shown(wid)) return;
  DrawBackground(channel, wid);
  DrawText(channel, wid, colour);
}

TtyChannelView TtyGetChannelForTests(u8 channel) {
  TtyChannelView view;
  const TeletypeChannel* c = Channel(channel);
  if (c == nullptr) return view;
  view.lines = c->lines;
  view.idle = c->idle;
  view.waiting = c->waiting;
  view.startTime = c->startTime;
  view.nextTime = c->nextTime;
  view.column = c->column;
  view.lineWidth = c->lineWidth;
  view.width = c->width;
  view.windowId = c->windowId;
  view.textLength = static_cast<u32>(std::strlen(c->text.data()));
  view.readPosition = c->read;
  return view;
}

// Joins the tests' one reset of every module (platform/statereset.h).
const StateReset kTeletypeReset(kStateLayerAnim, [] {
  g_channels = {};
  g_speechEnd = 0;
  g_wordBuffer.fill('\0');
  g_talkTypedOut = false;
});
