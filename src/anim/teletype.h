// Timed text channels: a text shown word by word, like a teletype, in a window of four lines,
// while a spoken version of it may play. Lessons and hole previews use them for commentary.
//
// Five channels (0 to 4) each have a fixed window id, line width in pixels and pacing. A text
// comes from one section of a text file: a line "[Name] word" starts the section (the word after
// the name goes to a shared buffer the callers read), and the next line holding "[" ends it.
// In the text, "~" pauses, "#1500#" makes the next word due 1500 ms after the load, "\" breaks
// the line, and a newline reads as a space. The channel wraps words at its width in font 12,
// scrolls its lines up, and its update reports when the text and the speech have both ended.
//
// Times are the low 32 bits of the program clock (1193 ticks a millisecond), compared by
// unsigned difference so that the hourly wrap does no harm. Limits: a text keeps at most 2047
// bytes, a display line 99 characters, the word buffer kTtyWordBufferSize - 1; longer ones are
// cut. Main thread only.
#pragma once

#include <array>

#include "core/types.h"
#include "display/font.h"
#include "window/window.h"

inline constexpr u8 kTtyChannelCount = 5;
inline constexpr u16 kTtyLines = 4;
inline constexpr u32 kTtyTextSize = 2048;
inline constexpr u32 kTtyLineSize = 100;
inline constexpr u32 kTtyWordBufferSize = 64;
inline constexpr u16 kTtyFont = kFontFutL10;
inline constexpr u16 kTtyLineStep = 13;

// What TtyUpdateChannel reports.
enum : i16 {
  kTtyRunning = 0,
  kTtyTextDoneSpeaking = 1,  // the text has ended, the speech still plays
  kTtyRunningSpeechDone = 2,
  kTtyAllDone = 3,
};

// Channels 0, 1, 2 and 4; channel 3 (the hole preview's) has its own.
void TtyInitChannels();
void TtyInitPreviewChannel();
// Loads one section of a text file into the channel and starts it. A file that cannot be
// opened, or a section that gives no text, leaves the channel idle. Lines still shown from an
// earlier text stay; the new text starts on a line below them.
void TtyLoadChannelText(u8 channel, const char* fileName, const char* sectionName);
// Shows what is due, repaints the channel's window and reports (see the enum). The speech
// block, when the text and the speech are done, is unlocked and freed.
i16 TtyUpdateChannel(u8 channel, MemHandle* speech);
// Empties the lines, makes the channel idle, forgets the speech and stops the effect voices.
void TtyClearChannel(u8 channel);
// Empties the lines shown (held ones too) and nothing else: a running text goes on typing on
// the empty box, and the speech and the sound effects play on.
void TtyClearLines(u8 channel);
// Ends the text and the speech as a clear does but keeps the lines shown: the next text starts
// on a line of its own below them. With hold, the lines shown now stay at the top when later
// lines scroll (at most all but one line; a clear lets them go).
void TtyEndKeepingLines(u8 channel, bool hold);
const char* TtyGetTextBuffer();
// Writes `value` over the first `field` in what the channel has still to type: a figure its
// text leaves for the game to fill, such as a length in the player's units. The text is cut to
// the channel's size; nothing changes when the field is not there.
void TtyFillChannelField(u8 channel, const char* field, const char* value);
// 1 while the channel has no text running (nothing loaded, or its text has ended).
u16 TtyIsChannelIdle(u8 channel);
// Waits for the previous speech to end, frees *block, then reads the whole file into a new
// locked block (MID_GAME). The file's length, or 0 when it cannot be read.
u32 TtyLoadTextFile(const char* fileName, MemHandle* block);
// Plays the samples as speech (none for count 0) and sets the speech's end: now + count x 2 /
// 22.05 ms. Returns that duration in ticks.
i32 TtyStartSpeech(u32 sampleCount, MemHandle* samples);
// 1 once the clock has passed the speech's end (which is then forgotten), else 0.
u16 TtyIsSpeechDone();

// The window procedure of the channels' windows (1225, 1226, 1227, 1279 and 297).
i16 TtyWindowProc(WinHandle hwnd, WindowMessage msg, u16 wParam, u32 lParam);
// Redraws a channel's window: the background copied from the picture behind it, then the text.
void TtyDrawChannel(u8 channel, WindowID wid, u8 colour);

// ---- for tests --------------------------------------------------------------------------------

struct TtyChannelView {
  std::array<std::array<char, kTtyLineSize>, kTtyLines> lines{};
  u16 idle = 1;
  u16 waiting = 0;
  u32 startTime = 0;
  u32 nextTime = 0;
  u16 column = 0;
  u16 lineWidth = 0;
  u16 width = 0;
  WindowID windowId = 0;
  u32 textLength = 0;
  u32 readPosition = 0;
};
TtyChannelView TtyGetChannelForTests(u8 channel);
